// The history as both fronts show it: what differs since a copy, in both
// languages with the add-on names first, and the question before a restore.

#include <gtest/gtest.h>

#include "document/ListDiff.h"
#include "document/tests/support/TempFolder.h"
#include "startup/ListHistory.h"
#include "startup/Texts.h"

namespace pellugo {
namespace {

using test::TempFolder;

// The frame is the same for each list, so two lists differ only in the blocks passed in.
std::string list(const std::string &blocks)
{
    return "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n"
           "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n<Descr>Launch</Descr>\n"
        + blocks + "</SimBase.Document>\n";
}

// Name and path go in unescaped, so they must not contain characters such as '&' or '<'.
std::string block(const std::string &name, const std::string &path, const char *disabled = "False")
{
    return "<Launch.Addon><Name>" + name + "</Name><Disabled>" + disabled + "</Disabled><Path>" + path
        + "</Path></Launch.Addon>\n";
}

// Both take the same file name and address, so the language number is the only difference between
// the two.
const Texts English = makeTexts(0x09, "exe.xml", "https://example.org");
const Texts German = makeTexts(0x07, "exe.xml", "https://example.org");

class History : public testing::Test {
protected:
    // The copy holds Radio and Weather; the list in the editor lost Weather,
    // switched Radio off and gained Map.
    History()
    {
        // Radio is block 1 in both files, while Weather and Map are each block 2 of their own
        // file. The expected texts below depend on these positions.
        folder.write("exe.bak", list(block("Radio", "C:\\radio.exe") + block("Weather", "C:\\wx.exe")));
        folder.write("exe.xml", list(block("Radio", "C:\\radio.exe", "True") + block("Map", "C:\\map.exe")));
    }

    TempFolder folder;
    DocumentValues start;
};

TEST_F(History, SaysWhatChangedSinceACopyNamesFirstInBothLanguages)
{
    const CopyContent copy(folder / "exe.bak", start);
    const CopyContent now(folder / "exe.xml", start);
    ASSERT_TRUE(copy.usable() && now.usable());
    // The order of the arguments sets the direction: from the copy to the list of today, so
    // Weather counts as removed and Map as added.
    const ListDiff since = diffLists(copy.version(), now.version());

    // Names and lines come as removed, added, changed. Both blocks are called 2 because Weather is
    // numbered by its place in the copy and Map by its place in the list.
    EXPECT_EQ(differencesText(English, copy, &since),
              "Add-ons: Weather, Map, Radio\n\n"
              "removed add-on block 2 \"Weather\" (C:\\wx.exe)\n"
              "added add-on block 2 \"Map\" (C:\\map.exe)\n"
              "add-on block 1 \"Radio\" (C:\\radio.exe): Disabled changed from \"False\" to \"True\"");
    // Only the wording is translated; the element name Disabled and its values stay as they are in
    // the file.
    EXPECT_EQ(differencesText(German, copy, &since),
              "AddOns: Weather, Map, Radio\n\n"
              "entfernt: AddOn-Block 2 \"Weather\" (C:\\wx.exe)\n"
              "hinzugekommen: AddOn-Block 2 \"Map\" (C:\\map.exe)\n"
              "AddOn-Block 1 \"Radio\" (C:\\radio.exe): Disabled geändert von \"False\" in \"True\"");
    // A list compared with itself gives a diff without entries, which must still produce a
    // sentence and not an empty text.
    const ListDiff none = diffLists(now.version(), now.version());
    EXPECT_EQ(differencesText(English, now, &none), "The list in the editor holds the same as this copy.");
}

TEST_F(History, TheRestoreQuestionNamesTheCopyAndWhatComesBack)
{
    // Asked for the copies of exe.xml, this finds exe.bak beside it and does not count the list
    // itself.
    const std::vector<KeptCopy> copies = keptCopiesOf(folder / "exe.xml", start);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copyHoldsText(English, copies[0]), "2 add-on blocks");
    EXPECT_EQ(copyKindText(German, copies[0].copy.kind), "Sicherung");

    const CopyContent copy(folder / "exe.bak", start);
    const CopyContent now(folder / "exe.xml", start);
    // The diff runs the other way here, from the list to the copy, because a restore turns the one
    // into the other: Weather comes back, Map goes and Radio changes.
    const std::string question = restoreQuestion(English, copies[0], copy, diffLists(now.version(), copy.version()));
    EXPECT_EQ(question.substr(0, question.find(" of ")), "Restore the list from the backup");
    EXPECT_NE(question.find("(exe.bak)?"), std::string::npos) << question;
    EXPECT_NE(question.find("This changes: 1 add-on block comes back, 1 add-on block goes, 1 add-on block changes."),
              std::string::npos)
        << question;
    // The three counts above are all 1 and would read the same with the diff reversed. The order
    // of the names shows the direction: Map, which goes, stands before Weather, which comes back.
    EXPECT_NE(question.find("Add-ons: Map, Weather, Radio"), std::string::npos) << question;
}

// A damaged copy is compared and restored as the recovering reader finds
// it, and says so; one that holds nothing to recover cannot be either.
TEST_F(History, ADamagedCopyOffersWhatCanBeRecovered)
{
    // The second block stops inside its name and the closing tag of the document follows at once.
    // The recovering reader still finds both blocks, hence the 2 expected below.
    folder.write("exe.bak", list(block("Radio", "C:\\radio.exe") + "<Launch.Addon><Name>Cut"));
    const std::vector<KeptCopy> copies = keptCopiesOf(folder / "exe.xml", start);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copyHoldsText(German, copies[0]), "beschädigt, 2 AddOn-Blöcke wiederherstellbar");

    const CopyContent copy(folder / "exe.bak", start);
    // Fatal, because version() is used further down and needs a copy that could be read.
    ASSERT_TRUE(copy.usable());
    EXPECT_TRUE(copy.recovered());
    const CopyContent now(folder / "exe.xml", start);
    const ListDiff since = diffLists(copy.version(), now.version());
    EXPECT_EQ(differencesText(English, copy, &since).rfind("The copy is damaged (", 0), 0u);
    EXPECT_NE(restoreQuestion(English, copies[0], copy, diffLists(now.version(), copy.version()))
                  .find("what comes back is what can be recovered from it: 2 add-on blocks."),
              std::string::npos);

    // The length is given because the text would otherwise end at its first zero byte. The literal
    // is split because the E after \x7f would be taken as another hex digit.
    folder.write("exe.bak", std::string("\x7f" "ELF\0\0\0\0", 8));
    const CopyContent binary(folder / "exe.bak", start);
    EXPECT_FALSE(binary.usable());
    // There is no diff to pass for a copy that cannot be read, so the text has to manage with a
    // null pointer.
    EXPECT_EQ(differencesText(English, binary, nullptr).rfind("This copy cannot be read: ", 0), 0u);
}

} // namespace
} // namespace pellugo
