#include <set>
#include <string>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#include "host/Simulators.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

struct LocationCase : TableRow {
    const char *id;
    const char *userFolder;
    const char *settingsFolder;
    bool dllList;
    unsigned steamAppId;
    unsigned bits;
};

class KnownLocations : public testing::TestWithParam<LocationCase> {};

constexpr const char *Roaming = R"(C:\users\pilot\AppData\Roaming)";
constexpr const char *Local = R"(C:\users\pilot\AppData\Local)";
constexpr const char *Common = R"(C:\ProgramData)";

TEST_P(KnownLocations, GiveTheSettingsFolderBelowTheUsersFolder)
{
    const LocationCase &row = GetParam();
    const SimulatorLocation *location = simulatorById(row.id);
    ASSERT_NE(location, nullptr);
    // The row's user folder says which one the location lies below.
    const UserFolder base = row.userFolder == Roaming ? UserFolder::AppData
                            : row.userFolder == Local ? UserFolder::LocalAppData
                                                      : UserFolder::CommonAppData;
    EXPECT_EQ(location->base, base);
    EXPECT_EQ(settingsFolderOf(*location, row.userFolder), row.settingsFolder);
    EXPECT_TRUE(location->exeList);
    EXPECT_EQ(location->dllList, row.dllList);
    EXPECT_EQ(location->steamAppId, row.steamAppId);
    EXPECT_EQ(location->bits, row.bits);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnownLocations,
    testing::Values(
        LocationCase{{"Fsx"}, "fsx", Roaming, R"(C:\users\pilot\AppData\Roaming\Microsoft\FSX\)", true, 314160, 32},
        LocationCase{{"FsxSteam"}, "fsx-se", Roaming, R"(C:\users\pilot\AppData\Roaming\Microsoft\FSX-SE\)", true, 314160, 32},
        LocationCase{{"P3d4"}, "p3d4", Roaming, R"(C:\users\pilot\AppData\Roaming\Lockheed Martin\Prepar3D v4\)", true, 0, 64},
        LocationCase{{"P3d5"}, "p3d5", Roaming, R"(C:\users\pilot\AppData\Roaming\Lockheed Martin\Prepar3D v5\)", true, 0, 64},
        LocationCase{{"P3d6"}, "p3d6", Roaming, R"(C:\users\pilot\AppData\Roaming\Lockheed Martin\Prepar3D v6\)", true, 0, 64},
        LocationCase{{"P3d4AllUsers"}, "p3d4-all", Common, R"(C:\ProgramData\Lockheed Martin\Prepar3D v4\)", true, 0, 64},
        LocationCase{{"P3d5AllUsers"}, "p3d5-all", Common, R"(C:\ProgramData\Lockheed Martin\Prepar3D v5\)", true, 0, 64},
        LocationCase{{"P3d6AllUsers"}, "p3d6-all", Common, R"(C:\ProgramData\Lockheed Martin\Prepar3D v6\)", true, 0, 64},
        LocationCase{{"Msfs2020Store"}, "msfs2020-store", Local,
                     R"(C:\users\pilot\AppData\Local\Packages\Microsoft.FlightSimulator_8wekyb3d8bbwe\LocalCache\)", false, 0, 64},
        LocationCase{{"Msfs2020Steam"}, "msfs2020", Roaming,
                     R"(C:\users\pilot\AppData\Roaming\Microsoft Flight Simulator\)", false, 1250410, 64},
        LocationCase{{"Msfs2024Store"}, "msfs2024-store", Local,
                     R"(C:\users\pilot\AppData\Local\Packages\Microsoft.Limitless_8wekyb3d8bbwe\LocalCache\)", false, 0, 64},
        LocationCase{{"Msfs2024Steam"}, "msfs2024", Roaming,
                     R"(C:\users\pilot\AppData\Roaming\Microsoft Flight Simulator 2024\)", false, 2537590, 64}),
    RowLabel());

TEST(KnownLocations, TheDesignedFolderComesFirstAndIdsAreUnique)
{
    const auto table = knownSimulators();
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.front().id, "fsx");
    std::set<std::string_view> ids;
    for (const SimulatorLocation &location : table)
        EXPECT_TRUE(ids.insert(location.id).second) << location.id;
    EXPECT_EQ(simulatorById("FSX"), nullptr);  // ids are exact
    EXPECT_EQ(simulatorById(""), nullptr);
}

} // namespace
} // namespace pellugo
