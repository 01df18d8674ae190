#include "host/Simulators.h"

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
//
// Prepar3D v4 and later read a second exe.xml and dll.xml for all users
// from "%PROGRAMDATA%\Lockheed Martin\Prepar3D vN\" (the "-all" ids), beside
// the current user's in the roaming AppData. The maker's SDK pages put the
// all-users add-on configuration of v4 there ("C:\ProgramData\Lockheed
// Martin\Prepar3D v4\add-ons.cfg",
// prepar3d.com/SDKv4/sdk/add-ons/add-on_configuration_file_formats.html);
// no public page found confirms that exe.xml and dll.xml are read from that
// folder as well, nor the v5 and v6 folder names, which are taken to follow
// v4's pattern as their per-user folders do.
//
// The settings files that say a simulator is installed:
// - FSX: "fsx.cfg" in the user's "Application Data\Microsoft\FSX"
//   (Microsoft knowledge base article 555738, archived at
//   mskb.pkisolutions.com/kb/555738).
// - The Steam Edition beside the boxed one: "fsx_se.cfg"; no public page
//   found confirms the name.
// - Prepar3D: "Prepar3D.cfg"; no public page found confirms the name.
// - Microsoft Flight Simulator 2020 and 2024: "UserCfg.opt" in the folders
//   of the table, both editions (channellfd.com/msfs-usercfg-opt-settings/,
//   gameengineer.net/microsoft-flight-sim-2024-best-usercfg-opt-for-dlss-4-0).
// The lists for all users count as installed when the same version is
// installed for the current user: its per-user folder holds Prepar3D.cfg.
//
// The simulators' own programs, which `status` looks for among the running
// processes:
// - Prepar3D: "Prepar3D.exe", the maker's SDK overview calls it the
//   primary tool (prepar3d.com/SDK/sdk%20overview.html); every version
//   and both lists of a version are run by it.
// - FSX and its Steam Edition: "fsx.exe"; Microsoft Flight Simulator
//   2020: "FlightSimulator.exe"; 2024: "FlightSimulator2024.exe". No public
//   page found confirms these three names.
constexpr std::array Table{
    SimulatorLocation{"fsx", "Microsoft Flight Simulator X", UserFolder::AppData, "Microsoft\\FSX\\", true, true, 314160, 32, "fsx.cfg", "", "fsx.exe"},
    SimulatorLocation{"fsx-se", "Microsoft Flight Simulator X: Steam Edition (beside the boxed one)", UserFolder::AppData,
                      "Microsoft\\FSX-SE\\", true, true, 314160, 32, "fsx_se.cfg", "", "fsx.exe"},
    SimulatorLocation{"p3d4", "Prepar3D v4", UserFolder::AppData, "Lockheed Martin\\Prepar3D v4\\", true, true, 0, 64, "Prepar3D.cfg", "", "Prepar3D.exe"},
    SimulatorLocation{"p3d5", "Prepar3D v5", UserFolder::AppData, "Lockheed Martin\\Prepar3D v5\\", true, true, 0, 64, "Prepar3D.cfg", "", "Prepar3D.exe"},
    SimulatorLocation{"p3d6", "Prepar3D v6", UserFolder::AppData, "Lockheed Martin\\Prepar3D v6\\", true, true, 0, 64, "Prepar3D.cfg", "", "Prepar3D.exe"},
    SimulatorLocation{"p3d4-all", "Prepar3D v4, all users", UserFolder::CommonAppData, "Lockheed Martin\\Prepar3D v4\\",
                      true, true, 0, 64, "Prepar3D.cfg", "p3d4", "Prepar3D.exe"},
    SimulatorLocation{"p3d5-all", "Prepar3D v5, all users", UserFolder::CommonAppData, "Lockheed Martin\\Prepar3D v5\\",
                      true, true, 0, 64, "Prepar3D.cfg", "p3d5", "Prepar3D.exe"},
    SimulatorLocation{"p3d6-all", "Prepar3D v6, all users", UserFolder::CommonAppData, "Lockheed Martin\\Prepar3D v6\\",
                      true, true, 0, 64, "Prepar3D.cfg", "p3d6", "Prepar3D.exe"},
    SimulatorLocation{"msfs2020-store", "Microsoft Flight Simulator (2020), Microsoft Store", UserFolder::LocalAppData,
                      "Packages\\Microsoft.FlightSimulator_8wekyb3d8bbwe\\LocalCache\\", true, false, 0, 64, "UserCfg.opt", "", "FlightSimulator.exe"},
    SimulatorLocation{"msfs2020", "Microsoft Flight Simulator (2020), Steam", UserFolder::AppData,
                      "Microsoft Flight Simulator\\", true, false, 1250410, 64, "UserCfg.opt", "", "FlightSimulator.exe"},
    SimulatorLocation{"msfs2024-store", "Microsoft Flight Simulator 2024, Microsoft Store", UserFolder::LocalAppData,
                      "Packages\\Microsoft.Limitless_8wekyb3d8bbwe\\LocalCache\\", true, false, 0, 64, "UserCfg.opt", "", "FlightSimulator2024.exe"},
    SimulatorLocation{"msfs2024", "Microsoft Flight Simulator 2024, Steam", UserFolder::AppData,
                      "Microsoft Flight Simulator 2024\\", true, false, 2537590, 64, "UserCfg.opt", "", "FlightSimulator2024.exe"},
};

} // namespace

std::string_view shellFolderName(UserFolder folder)
{
    switch (folder) {
    case UserFolder::AppData:
        return "AppData";
    case UserFolder::LocalAppData:
        return "Local AppData";
    case UserFolder::CommonAppData:
        return "Common AppData";
    }
    return "AppData";
}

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
