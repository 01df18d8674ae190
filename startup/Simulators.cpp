#include "startup/Simulators.h"

#include <array>

namespace pellugo {

namespace {

// Microsoft Flight Simulator 2024's folders are those its maker's support
// pages give for the rolling cache, which lies beside the launch lists:
// Microsoft Store "%LOCALAPPDATA%\Packages\Microsoft.Limitless_8wekyb3d8bbwe\LocalCache",
// Steam "%APPDATA%\Microsoft Flight Simulator 2024"
// (flightsimulator.zendesk.com, article 360019202439, "Rolling Cache").
// Its Steam app id is 2537590. The 2020 simulator's are likewise
// "Microsoft.FlightSimulator_8wekyb3d8bbwe\LocalCache" and
// "Microsoft Flight Simulator", Steam app id 1250410. The two load no
// dll.xml.
constexpr std::array Table{
    SimulatorLocation{"fsx", "Microsoft Flight Simulator X", UserFolder::AppData, "Microsoft\\FSX\\", true, true, 314160, 32},
    SimulatorLocation{"fsx-se", "Microsoft Flight Simulator X: Steam Edition (beside the boxed one)", UserFolder::AppData,
                      "Microsoft\\FSX-SE\\", true, true, 314160, 32},
    SimulatorLocation{"p3d4", "Prepar3D v4", UserFolder::AppData, "Lockheed Martin\\Prepar3D v4\\", true, true, 0, 64},
    SimulatorLocation{"p3d5", "Prepar3D v5", UserFolder::AppData, "Lockheed Martin\\Prepar3D v5\\", true, true, 0, 64},
    SimulatorLocation{"p3d6", "Prepar3D v6", UserFolder::AppData, "Lockheed Martin\\Prepar3D v6\\", true, true, 0, 64},
    SimulatorLocation{"msfs2020-store", "Microsoft Flight Simulator (2020), Microsoft Store", UserFolder::LocalAppData,
                      "Packages\\Microsoft.FlightSimulator_8wekyb3d8bbwe\\LocalCache\\", true, false, 0, 64},
    SimulatorLocation{"msfs2020", "Microsoft Flight Simulator (2020), Steam", UserFolder::AppData,
                      "Microsoft Flight Simulator\\", true, false, 1250410, 64},
    SimulatorLocation{"msfs2024-store", "Microsoft Flight Simulator 2024, Microsoft Store", UserFolder::LocalAppData,
                      "Packages\\Microsoft.Limitless_8wekyb3d8bbwe\\LocalCache\\", true, false, 0, 64},
    SimulatorLocation{"msfs2024", "Microsoft Flight Simulator 2024, Steam", UserFolder::AppData,
                      "Microsoft Flight Simulator 2024\\", true, false, 2537590, 64},
};

} // namespace

std::span<const SimulatorLocation> knownSimulators()
{
    return Table;
}

const SimulatorLocation *simulatorById(std::string_view id)
{
    for (const SimulatorLocation &location : Table) {
        if (location.id == id)
            return &location;
    }
    return nullptr;
}

std::string settingsFolderOf(const SimulatorLocation &location, std::string_view userFolder)
{
    // Joined as start-up joins the designed folder: as plain text.
    return std::string(userFolder) + "\\" + std::string(location.folder);
}

} // namespace pellugo
