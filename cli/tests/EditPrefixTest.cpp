#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/tests/support/CliRun.h"
#include "document/tests/support/Loaded.h"
#include "document/tests/support/TableTest.h"
#include "document/tests/support/TempFolder.h"
#include "document/tests/support/TreeDump.h"
#include "host/tests/support/TempPrefix.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// The Path values of the add-on blocks, as list prints them, one per line.
std::string pathsIn(const fs::path &list)
{
    std::string paths;
    const auto loaded = loadFile(list);
    loaded->tree.walk([&](const Item &item, std::size_t depth) {
        if (depth == 1 && item.name() == "Path")
            paths += loaded->tree.value(item) + "\n";
    });
    return paths;
}

// A PATH given on Linux and the Path the list then holds (HOST standing for
// the prefix's drive_c); `status` 1 when the simulator cannot be given it,
// and `written` then what the refusal says after the path.
struct PathCase : TableRow {
    std::string given;
    int status;
    const char *written;
};

class LinuxPaths : public testing::TestWithParam<PathCase> {};

TEST_P(LinuxPaths, AreWrittenInTheirWindowsFormAsTheBrowseButtonWritesThem)
{
    const PathCase &row = GetParam();
    const TempPrefix prefix;
    prefix.touch(prefix.driveC() / "Tools/Radio/deck.exe");
    // Without Z:, only drive C: reaches the host.
    fs::remove(prefix.prefix() / "dosdevices/z:");
    const fs::path list = prefix.root() / "work/exe.xml";
    std::string given = row.given;
    if (given.starts_with("HOST"))
        given.replace(0, 4, prefix.driveC().string());

    const CliRun added =
        runCliWith(prefix.environment(), {"add", "--file", list.string(), "--name", "Deck", "--path", given});
    EXPECT_EQ(added.status, row.status) << added.err;
    if (row.status != 0) {
        EXPECT_NE(added.err.find(list.string() + ": The simulator could not reach " + given + row.written),
                  std::string::npos)
            << added.err;
        EXPECT_FALSE(fs::exists(list));
        return;
    }
    EXPECT_EQ(pathsIn(list), std::string(row.written) + "\n");
    // The same host path picks the block it added.
    const CliRun disabled = runCliWith(prefix.environment(), {"disable", "--file", list.string(), "--path", given});
    EXPECT_EQ(disabled.status, 0) << disabled.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxPaths,
    testing::Values(PathCase{{"HostPathOnDriveC"}, "HOST/Tools/Radio/deck.exe", 0, "C:\\Tools\\Radio\\deck.exe"},
                    PathCase{{"HostPathNotThereYet"}, "HOST/Tools/New/tool.exe", 0, "C:\\Tools\\New\\tool.exe"},
                    PathCase{{"HostPathWithDots"}, "HOST/Tools/../Tools/Radio/deck.exe", 0,
                             "C:\\Tools\\Radio\\deck.exe"},
                    PathCase{{"WindowsPathAsGiven"}, "D:\\Tools\\deck.exe", 0, "D:\\Tools\\deck.exe"},
                    PathCase{{"RelativePathAsGiven"}, "Tools/deck.exe", 0, "Tools/deck.exe"},
                    PathCase{{"HostPathNoDriveReaches"}, "/opt/tools/deck.exe", 1, ": no drive of the Wine prefix"},
                    PathCase{{"HostPathWithANameWindowsDoesNotAllow"}, "HOST/Tools/back\\slash.exe", 1,
                             ": the name \"back\\slash.exe\" holds the character '\\'"}),
    RowLabel());

TEST(LinuxPaths, SetPathTakesAHostPathToo)
{
    const TempPrefix prefix;
    const fs::path list = prefix.root() / "work/exe.xml";
    const FixedEnvironment env = prefix.environment();
    ASSERT_EQ(runCliWith(env, {"add", "--file", list.string(), "--name", "A", "--path", "C:\\a.exe"}).status, 0);
    const CliRun set =
        runCliWith(env, {"set", "--file", list.string(), "--index", "1", "Path", (prefix.driveC() / "b.exe").string()});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(pathsIn(list), "C:\\b.exe\n");
}

// Without --file, the verbs work on the list the editor would open: the
// settings folder's exe.xml, with -d its dll.xml.
TEST(DefaultList, IsTheOneWhereNames)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotAppData);
    const fs::path folder = prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX";
    fs::create_directories(folder);
    const FixedEnvironment env = prefix.environment();

    const CliRun exe = runCliWith(env, {"add", "--name", "Deck", "--path", "C:\\deck.exe"});
    EXPECT_EQ(exe.status, 0) << exe.err;
    EXPECT_EQ(exe.out, (folder / "exe.xml").string() + ": added add-on block 1 \"Deck\"\n");
    const CliRun dll = runCliWith(env, {"-d", "add", "--name", "Panel", "--path", "C:\\panel.dll"});
    EXPECT_EQ(dll.status, 0) << dll.err;
    EXPECT_EQ(dump(loadFile(folder / "dll.xml")->tree),
              "Descr=Launch\nFilename=dll.xml\nDisabled=False\nLaunch.ManualLoad=False\n"
              "Launch.Addon=\n  Disabled=False\n  ManualLoad=False\n  Name=Panel\n  Path=C:\\panel.dll\n");
    EXPECT_EQ(runCliWith(env, {"list"}).out, "1\tFalse\tDeck\tC:\\\\deck.exe\n");
    EXPECT_EQ(runCliWith(env, {"-d", "list"}).out, "1\tFalse\tPanel\tC:\\\\panel.dll\n");

    // A variable naming no Wine prefix is exit status 1, as for where, and
    // nothing is written anywhere.
    FixedEnvironment broken = env;
    broken.variables["WINEPREFIX"] = (prefix.root() / "missing").string();
    const CliRun refused = runCliWith(broken, {"add", "--name", "Other", "--path", "C:\\other.exe"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("is not a Wine prefix"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(prefix.root() / "work/exe.xml"));
}

TEST(WhereJson, HoldsTheSameFactsAsTheText)
{
    const TempPrefix prefix;
    prefix.writeReg("user.reg", PilotAppData);
    prefix.touch(prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX/exe.xml");
    prefix.touch(prefix.driveC() / "users/pilot/AppData/Roaming/Microsoft/FSX/fsx.cfg");
    const FixedEnvironment env = prefix.environment();

    const CliRun text = runCliWith(env, {"where"});
    const CliRun json = runCliWith(env, {"where", "--json"});
    EXPECT_EQ(json.status, text.status);
    const Json facts = Json::parse(json.out);
    EXPECT_EQ("mode: " + facts.at("mode").get<std::string>() + "\n"
                  + "wine prefix: " + facts.at("winePrefix").get<std::string>() + "\n"
                  + "settings folder: " + facts.at("settingsFolder").get<std::string>() + "\n"
                  + "launch file: " + facts.at("launchFile").get<std::string>() + "\n"
                  + "exists: " + (facts.at("exists").get<bool>() ? "yes" : "no") + "\n"
                  + "browse folder: " + facts.at("browseFolder").get<std::string>() + "\n"
                  + "language: " + facts.at("language").get<std::string>() + " ("
                  + facts.at("languageId").get<std::string>() + ")\n"
                  + "prefix from: " + facts.at("prefixFrom").get<std::string>() + "\n",
              text.out);

    const CliRun allText = runCliWith(env, {"where", "--all"});
    const Json all = Json::parse(runCliWith(env, {"where", "--all", "--json"}).out);
    std::string lines;
    const auto yesNo = [](const Json &list) { return list.is_null() ? "-" : list.get<bool>() ? "yes" : "no"; };
    const auto orDash = [](const Json &text) { return text.is_null() ? "-" : text.get<std::string>(); };
    for (const Json &location : all)
        lines += location.at("system").get<std::string>() + "\t" + location.at("id").get<std::string>()
            + "\tfolder " + (location.at("folder").get<bool>() ? "yes" : "no") + "\texe.xml "
            + yesNo(location.at("exeList")) + "\tdll.xml " + yesNo(location.at("dllList")) + "\t"
            + orDash(location.at("settingsFolder")) + "\t" + orDash(location.at("hostFolder")) + "\tinstalled "
            + (location.at("installed").get<bool>() ? "yes" : "no") + "\n";
    EXPECT_EQ(lines, allText.out);
}

} // namespace
} // namespace pellugo
