#include <cctype>
#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "document/tests/support/TableTest.h"
#include "host/Environment.h"
#include "addons/AddonStatus.h"
#include "startup/Texts.h"

namespace pellugo {
namespace {

using namespace pellugo::test;

struct LangIdCase : TableRow {
    std::uint32_t id;
    bool german;
};

class LanguageChoiceTest : public testing::TestWithParam<LangIdCase> {};

TEST_P(LanguageChoiceTest, GermanExactlyForPrimaryLanguageSeven)
{
    EXPECT_EQ(isGermanLanguage(GetParam().id), GetParam().german);
    EXPECT_EQ(makeTexts(GetParam().id, "exe.xml", "u").german, GetParam().german);
}

INSTANTIATE_TEST_SUITE_P(Ids, LanguageChoiceTest,
                         testing::Values(LangIdCase{"GermanGermany", 0x0407, true},
                                         LangIdCase{"GermanSwitzerland", 0x0807, true},
                                         LangIdCase{"GermanAustria", 0x0C07, true},
                                         LangIdCase{"GermanLuxembourg", 0x1007, true},
                                         LangIdCase{"GermanLiechtenstein", 0x1407, true},
                                         LangIdCase{"GermanNeutral", 0x0007, true},
                                         LangIdCase{"EnglishUS", 0x0409, false},
                                         LangIdCase{"French", 0x040C, false},
                                         LangIdCase{"Dutch", 0x0413, false},
                                         LangIdCase{"Zero", 0x0000, false}),
                         RowLabel());

struct LocaleCase : TableRow {
    const char *locale;
    std::uint32_t id;
};

class LocaleNameTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleNameTest, MapsToTheWindowsLanguage)
{
    EXPECT_EQ(langIdFromLocaleName(GetParam().locale), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Names, LocaleNameTest,
                         testing::Values(LocaleCase{"GermanUtf8", "de_DE.UTF-8", 0x0407},
                                         LocaleCase{"LanguageOnly", "de", 0x0407},
                                         LocaleCase{"AustriaEuro", "de_AT@euro", 0x0C07},
                                         LocaleCase{"Switzerland", "de_CH.UTF-8", 0x0807},
                                         LocaleCase{"UpperCaseLanguage", "DE_de", 0x0407},
                                         LocaleCase{"EnglishUS", "en_US.UTF-8", 0x0409},
                                         LocaleCase{"French", "fr_FR.UTF-8", 0x040C},
                                         LocaleCase{"Dutch", "nl_NL", 0x0413},
                                         LocaleCase{"C", "C", 0x0409},
                                         LocaleCase{"CUtf8", "C.UTF-8", 0x0409},
                                         LocaleCase{"Posix", "POSIX", 0x0409},
                                         LocaleCase{"Unknown", "xx_YY", 0x0409}),
                         RowLabel());

struct VariablesCase : TableRow {
    std::map<std::string, std::string, std::less<>> variables;
    bool german;
};

class SystemLanguageTest : public testing::TestWithParam<VariablesCase> {};

TEST_P(SystemLanguageTest, TheSystemLocaleDecidesNotTheMessageLanguage)
{
    FixedEnvironment env;
    env.variables = GetParam().variables;
    EXPECT_EQ(isGermanLanguage(env.systemLangId()), GetParam().german);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, SystemLanguageTest,
    testing::Values(VariablesCase{"NoneSet", {}, false},
                    VariablesCase{"Lang", {{"LANG", "de_DE.UTF-8"}}, true},
                    VariablesCase{"EnglishSystemGermanMessages",
                                  {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, false},
                    VariablesCase{"GermanSystemEnglishMessages",
                                  {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANGUAGE", "en"}},
                                  true},
                    VariablesCase{"LanguageListIgnored", {{"LANGUAGE", "de"}, {"LANG", "C"}}, false},
                    VariablesCase{"LcAllFirst", {{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, false},
                    VariablesCase{"LcCtypeBeforeLang", {{"LC_CTYPE", "de_AT.UTF-8"}, {"LANG", "en_US.UTF-8"}}, true},
                    VariablesCase{"EmptyCountsAsUnset", {{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, true}),
    RowLabel());

TEST(LanguageTest, InjectedIdWins)
{
    FixedEnvironment env;
    env.variables["LANG"] = "en_US.UTF-8";
    env.langId = 0x0C07;
    EXPECT_EQ(env.systemLangId(), 0x0C07u);
}

// One text in one language. The texts are made for the launch file named,
// and the messages name it whole.
struct TextCase : TableRow {
    std::uint32_t langId;
    const char *launchFile;
    std::string Texts::*text;
    const char *expected;
};

class LanguageTexts : public testing::TestWithParam<TextCase> {};

TEST_P(LanguageTexts, AreUtf8AndNameTheLaunchFile)
{
    const TextCase &row = GetParam();
    EXPECT_EQ(makeTexts(row.langId, row.launchFile, "https://maker.example/").*row.text, row.expected);
}

constexpr std::uint32_t German = 0x0407;
constexpr std::uint32_t English = 0x0409;

// German and English side by side; German spelled out in UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Texts, LanguageTexts,
    testing::Values(
        TextCase{"GermanButton1Caption", German, "exe.xml", &Texts::button1Caption, "&Neues AddOn"},
        TextCase{"EnglishButton1Caption", English, "dll.xml", &Texts::button1Caption, "&New AddOn"},
        TextCase{"GermanButton2Caption", German, "exe.xml", &Texts::button2Caption, "&L\xC3\xB6sche AddOn"},
        TextCase{"EnglishButton2Caption", English, "dll.xml", &Texts::button2Caption, "&Del AddOn"},
        TextCase{"GermanButton4Caption", German, "exe.xml", &Texts::button4Caption, "&Ende"},
        TextCase{"EnglishButton4Caption", English, "dll.xml", &Texts::button4Caption, "E&xit"},
        TextCase{"GermanButton5Caption", German, "exe.xml", &Texts::button5Caption, "L\xC3\xB6sche &Struktur"},
        TextCase{"EnglishButton5Caption", English, "dll.xml", &Texts::button5Caption, "&Clear Structure"},
        TextCase{"GermanButton3Hint", German, "exe.xml", &Texts::button3Hint,
                 "\xC3\x96" "ffnet ein Fenster zum Suchen des AddOns"},
        TextCase{"EnglishButton3Hint", English, "dll.xml", &Texts::button3Hint, "Opens a window to search the addon"},
        TextCase{"GermanButton4Hint", German, "exe.xml", &Texts::button4Hint,
                 "Beendet das Programm mit der Abfrage zum Speichern der Struktur"},
        TextCase{"EnglishButton4Hint", English, "dll.xml", &Texts::button4Hint,
                 "Closes the program with a request for saving the structure"},
        TextCase{"GermanLabel3Caption", German, "exe.xml", &Texts::label3Caption,
                 "Hinweis zum \xC3\x84ndern der dll.xml"},
        TextCase{"EnglishLabel3Caption", English, "dll.xml", &Texts::label3Caption,
                 "Hint for making changes in dll.xml"},
        TextCase{"GermanLabel3Hint", German, "exe.xml", &Texts::label3Hint,
                 "Erzeugen Sie eine neue Verkn\xC3\xBCpfung.\r\n"
                 "Erg\xC3\xA4nzen Sie in den Eigenschaften die Startoption -d am Ende der Befehlszeile"},
        TextCase{"EnglishLabel3Hint", English, "dll.xml", &Texts::label3Hint,
                 "Create a new link.\r\n"
                 "Add the start option -d in the properties of the link at the end of the command line"},
        TextCase{"GermanSaveQuestion", German, "exe.xml", &Texts::MsgSaveQuestion,
                 "Struktur in Datei exe.xml speichern?"},
        TextCase{"EnglishSaveQuestion", English, "dll.xml", &Texts::MsgSaveQuestion,
                 "Save tree items to dll.xml file?"},
        TextCase{"GermanLoadError", German, "exe.xml", &Texts::MsgLoadError, "Die Datei ist leer oder fehlerhaft!"},
        TextCase{"EnglishLoadError", English, "dll.xml", &Texts::MsgLoadError, "File is empty or incorrect!"},
        TextCase{"GermanNotFound", German, "exe.xml", &Texts::MsgNotFound,
                 "Datei exe.xml wurde nicht gefunden oder ist leer, neue Struktur wurde erzeugt!"},
        TextCase{"EnglishNotFound", English, "dll.xml", &Texts::MsgNotFound,
                 "File dll.xml not found or empty, new structure is created!"}),
    RowLabel());

TEST(TextsTest, LogoHintIsARightsNoticeThenTheMakersAddressInBothLanguages)
{
    for (const std::uint32_t id : {German, English}) {
        const std::string hint = makeTexts(id, "exe.xml", "https://maker.example/").image1Hint;
        const std::size_t lineBreak = hint.find("\r\n");
        ASSERT_NE(lineBreak, std::string::npos) << hint;
        EXPECT_NE(hint.substr(0, lineBreak).find("Pellugo"), std::string::npos) << hint;
        EXPECT_EQ(hint.substr(lineBreak + 2), "https://maker.example/");
    }
    EXPECT_EQ(makerUrl(), PELLUGO_MAKER_URL);
}

// Alt and a letter presses a button: one letter each, none twice in a
// language, whatever the captions' case.
TEST(TextsTest, EveryButtonHasItsOwnMnemonic)
{
    for (const std::uint32_t id : {German, English}) {
        const Texts texts = makeTexts(id, "exe.xml", "u");
        std::map<char, std::string> seen;
        for (const std::string *caption : {&texts.button1Caption, &texts.button2Caption, &texts.button3Name,
                                           &texts.button4Caption, &texts.button5Caption}) {
            const std::size_t amp = caption->find('&');
            ASSERT_NE(amp, std::string::npos) << *caption;
            ASSERT_EQ(caption->find('&', amp + 1), std::string::npos) << *caption;
            ASSERT_LT(amp + 1, caption->size()) << *caption;
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>((*caption)[amp + 1])));
            ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(letter))) << *caption;
            const auto [other, fresh] = seen.emplace(letter, *caption);
            EXPECT_TRUE(fresh) << *caption << " and " << other->second;
        }
    }
}

struct NameCase : TableRow {
    std::uint32_t langId;
    const char *item;
    bool inAddonBlock;
    const char *addon;
    const char *valueName;
    const char *deleteName;
};

class ControlNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ControlNameTest, NamesTheItemAndItsAddon)
{
    const NameCase &row = GetParam();
    const Texts texts = makeTexts(row.langId, "exe.xml", "u");
    EXPECT_EQ(valueFieldName(texts, row.item, row.inAddonBlock, row.addon), row.valueName);
    EXPECT_EQ(deleteButtonName(texts, row.addon), row.deleteName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ControlNameTest,
    testing::Values(
        NameCase{"English", English, "Path", true, "Weather Engine", "Path of Weather Engine",
                 "Delete add-on Weather Engine"},
        NameCase{"German", German, "Path", true, "Weather Engine", "Path von Weather Engine",
                 "AddOn Weather Engine l\xC3\xB6schen"},
        NameCase{"EnglishNoName", English, "Disabled", true, "", "Disabled of an add-on without a name",
                 "Delete the add-on without a name"},
        NameCase{"GermanNoName", German, "Disabled", true, "", "Disabled eines AddOns ohne Namen",
                 "AddOn ohne Namen l\xC3\xB6schen"},
        NameCase{"HeaderItem", English, "Filename", false, "", "Filename", "Delete the add-on without a name"}),
    RowLabel());

// What the tree says of a block while the simulator runs, in both languages;
// German spelled out in UTF-8 bytes.
struct RunCase : TableRow {
    Mode mode;
    std::vector<ProgramRun> runs;
    std::optional<bool> loaded;
    const char *english;      // the mark
    const char *german;
    const char *englishTip;   // a part of the tooltip; "" for none at all
    const char *germanTip;
};

class RunTexts : public testing::TestWithParam<RunCase> {};

TEST_P(RunTexts, SayWhetherTheProgramRunsAndWhoStartedIt)
{
    const RunCase &row = GetParam();
    AddonStatus addon;
    addon.runs = row.runs;
    addon.loaded = row.loaded;
    const Texts english = makeTexts(English, "exe.xml", "");
    const Texts german = makeTexts(German, "exe.xml", "");
    EXPECT_EQ(runMark(english, addon, row.mode), row.english);
    EXPECT_EQ(runMark(german, addon, row.mode), row.german);
    const std::string englishTip = runTip(english, addon, row.mode);
    const std::string germanTip = runTip(german, addon, row.mode);
    if (*row.englishTip == '\0') {
        EXPECT_EQ(englishTip, "");
        EXPECT_EQ(germanTip, "");
    } else {
        EXPECT_NE(englishTip.find(row.englishTip), std::string::npos) << englishTip;
        EXPECT_NE(germanTip.find(row.germanTip), std::string::npos) << germanTip;
    }
}

ProgramRun runOf(long id, bool after, std::optional<bool> bySimulator)
{
    ProgramRun run;
    run.process.id = id;
    run.afterSimulator = after;
    run.startedBySimulator = bySimulator;
    return run;
}

INSTANTIATE_TEST_SUITE_P(
    Marks, RunTexts,
    testing::Values(
        RunCase{{"NotRunning"}, Mode::Exe, {}, std::nullopt, "does not run", "l\xC3\xA4uft nicht", "does not run", "l\xC3\xA4uft nicht"},
        RunCase{{"StartedBySimulator"}, Mode::Exe, {runOf(7, true, true)}, std::nullopt, "runs", "l\xC3\xA4uft",
                "(process 7), started by the simulator", "(Prozess 7), vom Simulator gestartet"},
        RunCase{{"AfterButNotBySimulator"}, Mode::Exe, {runOf(7, true, false)}, std::nullopt, "runs", "l\xC3\xA4uft",
                "after the simulator but not by it", "nach dem Simulator, aber nicht von ihm"},
        RunCase{{"AfterButStarterUnknown"}, Mode::Exe, {runOf(7, true, std::nullopt)}, std::nullopt, "runs",
                "l\xC3\xA4uft", "whether by it, Wine does not show", "ob von ihm, zeigt Wine nicht"},
        RunCase{{"BeforeSimulator"}, Mode::Exe, {runOf(7, false, false)}, std::nullopt, "runs", "l\xC3\xA4uft",
                "before the simulator", "vor dem Simulator"},
        RunCase{{"LibraryLoaded"}, Mode::Dll, {}, true, "loaded", "geladen", "has loaded", "hat diese Bibliothek geladen"},
        RunCase{{"LibraryNotLoaded"}, Mode::Dll, {}, false, "not loaded", "nicht geladen", "has not loaded",
                "nicht geladen"},
        RunCase{{"LibrariesUnknown"}, Mode::Dll, {}, std::nullopt, "", "", "", ""}),
    RowLabel());

} // namespace
} // namespace pellugo
