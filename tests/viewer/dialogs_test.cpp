// The Open dialog, the image information dialog and the About dialog, driven
// with real keys and clicks; drive C: stands for the test's own folder, so
// that its paths are short and known.
#include "tests/viewer/viewer_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/host/kernel.h"
#include "support/ordinary_user.h"

namespace kelvo::test {
namespace {

// Tests put files and folders under dir_, start the viewer in one of them, then read the dialogs
// through their item ids. In the Open dialog, 101 shows the directory, 102 the file name or
// pattern, 103 lists drives and directories, and 104 lists the files.
class DialogTest : public ViewerTest {
protected:
    // The base sets up first; the drive is then mapped before a test calls Start, so the viewer
    // meets C: as the test folder from its first path on.
    void SetUp() override {
        ViewerTest::SetUp();
        platform::host::MapDriveC(dir_.path().string());
    }

    // Missing parents are made too, and a directory that already exists is no error, so calls may
    // overlap.
    void MakeDir(const std::string& relative) { std::filesystem::create_directories(dir_.path() / relative); }
    void MakeFile(const std::string& relative, const std::vector<uint8_t>& bytes = PictureFile(8, 8)) {
        dir_.Write(relative, bytes);
    }
    // The viewer takes its current directory from the process, so the chdir has to come before
    // Start. An empty `relative` stands for the folder itself, the root of C:. A failed ASSERT
    // here leaves only this helper, not the calling test.
    void StartIn(const std::string& relative) {
        ASSERT_EQ(chdir((dir_.path() / relative).c_str()), 0);
        Start();
        Press(VK_NEWLINE);
    }

    // Opens the Open dialog; the focus is then on the drive and directory list.
    HWND OpenDialog() {
        // Front gives 0 when no dialog is open, which is how the tests also check that one has
        // closed.
        ChooseFromFileMenu(U'o');
        const HWND dialog = Front();
        EXPECT_NE(dialog, 0u);
        return dialog;
    }

    // The search is limited to the children of `dialog`, so the same id in another window is not
    // picked up.
    static std::string ItemText(HWND dialog, USHORT id) {
        return automation::WindowText(automation::FindWindow({.id = id, .parent = dialog}));
    }

    // Asks the list box for its count and then for each text by index, so the result keeps the
    // order on screen, and comparing it with a vector checks the sorting as well.
    static std::vector<std::string> ListItems(HWND dialog, USHORT id) {
        const HWND list = automation::FindWindow({.id = id, .parent = dialog});
        std::vector<std::string> items;
        const SHORT count = static_cast<SHORT>(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0));
        for (SHORT i = 0; i < count; ++i) {
            // Cleared for each entry, so a query that fills in nothing gives an empty string and
            // not the text of the entry before.
            char text[300] = "";
            WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
            items.push_back(text);
        }
        return items;
    }
};

struct PathCase {
    const char* name;
    const char* directory;  // below C:, with slashes
    const char* shown;
};

// The root case has an empty directory, which would leave nothing to read in a failure message, so
// it prints as "root".
void PrintTo(const PathCase& c, std::ostream* os) { *os << (*c.directory ? c.directory : "root"); }

class DialogPathTest : public DialogTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DialogPathTest, ShowsTheShortenedCurrentDirectory) {
    // The root exists already; only a named directory has to be made.
    if (*GetParam().directory) MakeDir(GetParam().directory);
    StartIn(GetParam().directory);
    const HWND dialog = OpenDialog();
    EXPECT_EQ(ItemText(dialog, 101), GetParam().shown);
    EXPECT_EQ(ItemText(dialog, 102), "*.GIF");
}

// The length counted is that after C:\. PICTURES\GIF is 8 + 1 + 3 = 12 and stays whole;
// PICTURES\GIFS is 13, so leading components give way to "..". The last component is kept even
// beyond nine characters, as PICTURES.OLD with 12 shows, but no more than its last 18: the 24 of
// VERY-LONG-DIRECTORY-NAME lose "VERY-L".
INSTANTIATE_TEST_SUITE_P(
    Shortening, DialogPathTest,
    ::testing::Values(PathCase{"Root", "", "C:\\"},
                      PathCase{"TwelveCharactersShowWhole", "PICTURES/GIF", "C:\\PICTURES\\GIF"},
                      PathCase{"ThirteenKeepWhatFitsInNine", "PICTURES/GIFS", "C:\\..\\GIFS"},
                      PathCase{"ALastComponentOfNineFits", "ABCDE/FGHIJ.KLM", "C:\\..\\FGHIJ.KLM"},
                      PathCase{"ALongerLastComponentStaysWhole", "OLD/PICTURES.OLD", "C:\\..\\PICTURES.OLD"},
                      // A last component too long for the field keeps its end.
                      PathCase{"ALastComponentTooLongKeepsItsEnd", "A/VERY-LONG-DIRECTORY-NAME",
                               "C:\\..\\ONG-DIRECTORY-NAME"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DialogTest, ListsHoldTheDrivesTheSubdirectoriesAndTheGifFilesSorted) {
    MakeDir("HERE/zeta");
    MakeDir("HERE/Alpha");
    MakeDir("HERE/.hidden");
    MakeFile("HERE/dog.gif");
    MakeFile("HERE/CAT.GIF");
    MakeFile("HERE/Bird.Gif");
    MakeFile("HERE/README.TXT");
    StartIn("HERE");
    HWND dialog = OpenDialog();
    EXPECT_EQ(ListItems(dialog, 103), (std::vector<std::string>{"[-C-]", "[..]", "[Alpha]", "[zeta]"}));
    EXPECT_EQ(ListItems(dialog, 104), (std::vector<std::string>{"Bird.Gif", "CAT.GIF", "dog.gif"}));
    Press(VK_ESC);
    // At the root: the drives and the directories, no [..].
    ASSERT_EQ(DosChDir("C:\\", 0), NO_ERROR);
    // A new dialog reads the current directory when it opens, so the DosChDir above is enough to
    // move it to the root.
    dialog = OpenDialog();
    EXPECT_EQ(ListItems(dialog, 103), (std::vector<std::string>{"[-C-]", "[HERE]"}));
    EXPECT_TRUE(ListItems(dialog, 104).empty());
}

// Selecting an entry only changes the pattern in 102; the directory in 101 and the file list
// follow when Enter is pressed.
TEST_F(DialogTest, SelectingPreviewsAndEnterMovesIntoADirectory) {
    MakeDir("TOP/GIFS");
    MakeFile("TOP/GIFS/CAT.GIF");
    StartIn("TOP");
    const HWND dialog = OpenDialog();
    // The list opens with nothing selected, so the first Down lands on [-C-], the second on [..]
    // and the third on [GIFS].
    const std::vector<std::pair<USHORT, std::string>> steps = {{VK_DOWN, "C:\\*.GIF"}, {VK_DOWN, "..\\*.GIF"}, {VK_DOWN, "GIFS\\*.GIF"}};
    for (const auto& [key, preview] : steps) {
        Press(key);
        EXPECT_EQ(ItemText(dialog, 102), preview);
        EXPECT_EQ(ItemText(dialog, 101), "C:\\TOP");
    }
    Press(VK_NEWLINE);
    EXPECT_EQ(ItemText(dialog, 101), "C:\\TOP\\GIFS");
    EXPECT_EQ(ItemText(dialog, 102), "*.GIF");
    EXPECT_EQ(ListItems(dialog, 104), (std::vector<std::string>{"CAT.GIF"}));
    // Open with the file picked.
    automation::PressKey(VK_TAB);
    // Tab has moved the focus to the file list, where the first Down picks the first file and its
    // name replaces the pattern.
    automation::PressKey(VK_DOWN);
    automation::WaitIdle();
    EXPECT_EQ(ItemText(dialog, 102), "CAT.GIF");
    const HWND open = automation::FindWindow({.text = "Open", .parent = dialog});
    ASSERT_TRUE(automation::Click(open, automation::Centre(open)));
    automation::WaitIdle();
    // Open joins the directory now entered with the picked name, so the full path shows that the
    // move into GIFS took effect.
    EXPECT_STREQ(szGlobalFileName, "C:\\TOP\\GIFS\\CAT.GIF");
    EXPECT_EQ(Title(), "KELVO - C:\\TOP\\GIFS\\CAT.GIF");
}

TEST_F(DialogTest, ADoubleClickOnAFileAtTheRootOpensIt) {
    MakeFile("CAT.GIF");
    StartIn("");
    const HWND dialog = OpenDialog();
    const HWND files = automation::FindWindow({.id = 104, .parent = dialog});
    // Window coordinates count upwards from the bottom edge, so the height less 6 is a point six
    // pels below the top, inside the first row.
    const RECTL r = automation::DesktopRect(files);
    // The first entry is at the top of the list.
    ASSERT_TRUE(automation::DoubleClick(files, {10, (r.yTop - r.yBottom) - 6}));
    automation::WaitIdle();
    EXPECT_EQ(Front(), 0u);
    EXPECT_STREQ(szGlobalFileName, "C:\\CAT.GIF");
}

TEST_F(DialogTest, OpenWithNothingPickedNamesThePattern) {
    MakeDir("GIFS");
    StartIn("GIFS");
    const HWND dialog = OpenDialog();
    // The first Tab goes from the directory list to the file list, the second to the Open button.
    // No Down is pressed in between, so 102 still holds the pattern.
    automation::PressKey(VK_TAB);
    automation::PressKey(VK_TAB);
    automation::PressKey(VK_NEWLINE);  // the Open button
    automation::WaitIdle();
    (void)dialog;
    EXPECT_STREQ(szGlobalFileName, "C:\\GIFS\\*.GIF");
    // The viewer then cannot open it, and says so once.
    Press(VK_NEWLINE);
    // The boxes are counted after Enter has closed the report, so a count of one also shows that
    // no second report followed.
    const auto boxes = automation::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "C:\\GIFS\\*.GIF cannot be opened: no such file");
    EXPECT_EQ(Front(), 0u);
}

TEST_F(DialogTest, CancelKeepsTheFileNameButTheNextDialogStartsWhereThisOneWasLeft) {
    MakeDir("TOP/GIFS");
    StartIn("TOP");
    // A marker no dialog would produce: if Cancel wrote to the name, the comparison below would
    // show it.
    strcpy(szGlobalFileName, "KEPT");
    HWND dialog = OpenDialog();
    // Passes [-C-] and [..] to reach [GIFS]. Entering it changes the current directory, which
    // Cancel does not undo, and so the next dialog opens there.
    for (int i = 0; i < 3; ++i) automation::PressKey(VK_DOWN);
    Press(VK_NEWLINE);
    ASSERT_EQ(ItemText(dialog, 101), "C:\\TOP\\GIFS");
    const HWND cancel = automation::FindWindow({.text = "Cancel", .parent = dialog});
    ASSERT_TRUE(automation::Click(cancel, automation::Centre(cancel)));
    automation::WaitIdle();
    EXPECT_EQ(Front(), 0u);
    EXPECT_STREQ(szGlobalFileName, "KEPT");
    dialog = OpenDialog();
    EXPECT_EQ(ItemText(dialog, 101), "C:\\TOP\\GIFS");
}

TEST_F(DialogTest, ADirectoryBeginningWithADashIsTakenForADrive) {
    MakeDir("TOP/-F-");
    StartIn("TOP");
    const HWND dialog = OpenDialog();
    // The directory -F- has the same list text as a drive F: would have, and it stands among the
    // drives, ahead of [..].
    EXPECT_EQ(ListItems(dialog, 103), (std::vector<std::string>{"[-C-]", "[-F-]", "[..]"}));
    automation::PressKey(VK_DOWN);
    Press(VK_DOWN);
    EXPECT_EQ(ItemText(dialog, 102), "F:\\*.GIF");
    // No drive F: the dialog shows the drive text alone and only the drives.
    Press(VK_NEWLINE);
    EXPECT_EQ(ItemText(dialog, 101), "F:\\");
    // Even [..] is gone, but [-C-] remains, so there is still a way back to a drive that exists.
    EXPECT_EQ(ListItems(dialog, 103), (std::vector<std::string>{"[-C-]"}));
}

TEST_F(DialogTest, ANotificationWithNothingSelectedChangesNothing) {
    MakeDir("TOP/GIFS");
    StartIn("TOP");
    const HWND dialog = OpenDialog();
    // The messages are posted by hand because keys and clicks would select an entry first. Here
    // the list has no selection, and the dialog must not take that answer for the index of an
    // entry.
    WinPostMsg(dialog, WM_CONTROL, MPFROM2SHORT(103, LN_ENTER), 0);
    WinPostMsg(dialog, WM_CONTROL, MPFROM2SHORT(103, LN_SELECT), 0);
    automation::WaitIdle();
    EXPECT_EQ(ItemText(dialog, 101), "C:\\TOP");
    EXPECT_EQ(ItemText(dialog, 102), "*.GIF");
}

TEST_F(DialogTest, ALongFileNameOpensWhole) {
    // The name has 59 characters, with spaces and a lower-case extension; none of it may be cut or
    // altered on the way to szGlobalFileName.
    const std::string name = "A picture whose name is far longer than eight and three.gif";
    MakeFile(name, PictureFile(16, 16));
    StartIn("");
    OpenDialog();
    // Enter in the file list opens the selected file directly, without going through the Open
    // button.
    automation::PressKey(VK_TAB);
    automation::PressKey(VK_DOWN);
    Press(VK_NEWLINE);
    EXPECT_EQ(std::string(szGlobalFileName), "C:\\" + name);
    EXPECT_EQ(Front(), 0u);
    EXPECT_EQ(automation::MessageBoxes().size(), 0u);
}

// Host names may hold backslashes, which the program's paths use between
// folders: such a name is listed with '/' in their place, and picking it
// opens that file, not the one its backslashes would lead to.
TEST_F(DialogTest, ANameWithBackslashesOpensTheFileListedAndNoOther) {
    // Both map entries have the same colour and all 64 pels use index 0, so one pel of the window
    // tells which file was opened.
    const auto solid = [](Rgb colour) {
        GifWriter gif;
        gif.Header(8, 8, std::vector<Rgb>{colour, colour}, 0)
            .Image({.width = 8, .height = 8})
            .Pixels(2, std::vector<uint8_t>(64, 0))
            .Trailer();
        return gif.Bytes();
    };
    // Z has to exist: with it, Z\..\S.GIF read as a path would lead to the red S.GIF, and a wrong
    // opening would succeed and show red.
    MakeDir("HERE/Z");
    MakeDir("HERE/a\\b");
    MakeFile("HERE/S.GIF", solid({255, 0, 0}));
    MakeFile("HERE/Z\\..\\S.GIF", solid({0, 0, 255}));
    MakeFile("HERE/a\\b/IN.GIF");
    StartIn("HERE");
    HWND dialog = OpenDialog();
    EXPECT_EQ(ListItems(dialog, 104), (std::vector<std::string>{"S.GIF", "Z/../S.GIF"}));
    const std::vector<std::string> dirs = ListItems(dialog, 103);
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), "[a/b]"), dirs.end());
    automation::PressKey(VK_TAB);
    automation::PressKey(VK_DOWN);
    automation::PressKey(VK_DOWN);
    Press(VK_NEWLINE);
    EXPECT_EQ(Title(), "KELVO - C:\\HERE\\Z/../S.GIF");
    // Blue belongs to the file whose name holds the backslashes; the title alone could not prove
    // which file was read.
    EXPECT_EQ(PelAt(Client(), automation::Centre(client_).x, automation::Centre(client_).y), (Rgb{0, 0, 255}.Packed()));

    // The folder "a\b" is entered as the one folder.
    dialog = OpenDialog();
    // Steps down until the preview names the folder, so the test does not depend on whether [a/b]
    // or [Z] is listed first. At the end of the list Down no longer changes the preview, and the
    // assertion inside then stops the loop.
    while (ItemText(dialog, 102) != "a/b\\*.GIF" && ListItems(dialog, 103).size() > 1) {
        const std::string before = ItemText(dialog, 102);
        Press(VK_DOWN);
        ASSERT_NE(ItemText(dialog, 102), before) << "no [a/b] entry";
    }
    Press(VK_NEWLINE);
    EXPECT_EQ(ItemText(dialog, 101), "C:\\HERE\\a/b");
    EXPECT_EQ(ListItems(dialog, 104), (std::vector<std::string>{"IN.GIF"}));
}

struct InfoCase {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<std::string> texts;  // items 201 (after C:\), 202, 203, 204, 205, 206
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class InfoDialogTest : public DialogTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoDialogTest, ShowsTheScreenDescriptor) {
    MakeFile("PIC.GIF", GetParam().file);
    StartIn("");
    OpenFile("PIC.GIF");
    while (Front() != 0) Press(VK_NEWLINE);  // the reports of a short file
    ASSERT_FALSE(ItemDisabled(501));
    // F10 moves to the menu bar, the first i opens a menu and the second chooses from it. The
    // result is 0 if no dialog came up.
    const auto openInfo = [this] {
        automation::PressKey(VK_F10);
        automation::PressChar(U'i');
        automation::PressChar(U'i');
        automation::WaitIdle();
        return Front();
    };
    HWND info = openInfo();
    ASSERT_NE(info, 0u);
    const std::vector<std::string>& texts = GetParam().texts;
    EXPECT_EQ(ItemText(info, 201), "C:\\" + texts[0]);
    // The ids run in step with the texts: item 202 is compared with texts[1], and item 206 with
    // texts[5].
    for (USHORT id = 202; id <= 206; ++id) EXPECT_EQ(ItemText(info, id), texts[id - 201u]) << "item " << id;
    // Esc leaves it open; Enter closes it.
    Press(VK_ESC);
    EXPECT_EQ(Front(), info);
    Press(VK_NEWLINE);
    EXPECT_EQ(Front(), 0u);
    // Help does nothing visible; Ok closes it.
    info = openInfo();
    ASSERT_NE(info, 0u);
    const HWND help = automation::FindWindow({.id = 209, .parent = info});
    ASSERT_TRUE(automation::Click(help, automation::Centre(help)));
    automation::WaitIdle();
    EXPECT_EQ(Front(), info);
    const HWND ok = automation::FindWindow({.id = DID_OK, .parent = info});
    ASSERT_TRUE(automation::Click(ok, automation::Centre(ok)));
    automation::WaitIdle();
    EXPECT_EQ(Front(), 0u);
}

// A file with a screen descriptor and a trailer but no map and no image. Screen writes no
// signature, so the six bytes GIF87a are put in front afterwards.
std::vector<uint8_t> ScreenOnly(uint16_t width, uint16_t height, uint8_t flags) {
    GifWriter gif;
    gif.Screen({.width = width, .height = height, .flags = flags}).Trailer();
    std::vector<uint8_t> bytes = gif.Bytes();
    bytes.insert(bytes.begin(), {'G', 'I', 'F', '8', '7', 'a'});
    return bytes;
}

// In 0x77 the top bit is clear, so there is no global map (N), and the low three bits are 7,
// giving 7 + 1 = 8 bits and 2^8 = 256 colours. In 0x00 they are 0, giving 1 bit and 2 colours.
INSTANTIATE_TEST_SUITE_P(
    Values, InfoDialogTest,
    ::testing::Values(InfoCase{"EightBits", ScreenOnly(320, 200, 0x77), {"PIC.GIF", "320", "200", "N", "8", "256"}},
                      InfoCase{"WithAGlobalMap", PictureFile(8, 8), {"PIC.GIF", "8", "8", "Y", "8", "256"}},
                      InfoCase{"OneBit", ScreenOnly(640, 480, 0x00), {"PIC.GIF", "640", "480", "N", "1", "2"}}),
    [](const auto& p) { return std::string(p.param.name); });

// The wheel over a list scrolls the list three rows a notch; the selection
// stays.
TEST_F(DialogTest, TheWheelOverTheFileListScrollsIt) {
    // F10 to F39 all have two digits, so sorting by name keeps them in numeric order.
    for (int i = 0; i < 30; ++i) MakeFile("F" + std::to_string(10 + i) + ".GIF");
    StartIn("");
    const HWND dialog = OpenDialog();
    const HWND files = automation::FindWindow({.id = 104, .parent = dialog});
    const auto top = [&] { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(files, LM_QUERYTOPINDEX, 0, 0))); };
    ASSERT_EQ(top(), 0);
    // Negative notches scroll towards the end: two of them at three rows each bring row 6 to the
    // top, and one back gives 6 - 3 = 3.
    ASSERT_TRUE(automation::Wheel(files, automation::Centre(files), -2));
    automation::WaitIdle();
    EXPECT_EQ(top(), 6);
    ASSERT_TRUE(automation::Wheel(files, automation::Centre(files), 1));
    automation::WaitIdle();
    EXPECT_EQ(top(), 3);
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(files, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0))),
              LIT_NONE);
}

TEST_F(DialogTest, TheAboutDialogClosesOnlyWithOk) {
    StartIn("");
    ChooseFromFileMenu(U'b');
    const HWND about = Front();
    ASSERT_NE(about, 0u);
    EXPECT_NE(automation::FindWindow({.text = "trademarks of CompuServe, Inc.", .parent = about}), 0u);
    Press(VK_ESC);
    EXPECT_EQ(Front(), about);
    const HWND ok = automation::FindWindow({.text = "Ok", .parent = about});
    ASSERT_TRUE(automation::Click(ok, automation::Centre(ok)));
    automation::WaitIdle();
    EXPECT_EQ(Front(), 0u);
}


// The way back out of a directory the dialog cannot name (a path over 255
// bytes) or search (mode 0311, for a user other than root): such a change is
// refused with a report before it is made, and a dialog that starts in one
// (the program was started there) moves up to the nearest directory it can
// show, with [..] wherever that is not the root.
struct DeadEndCase {
    const char* name;
    std::string inside;  // the directory the dead end is in, below C:
    std::string deadEnd;  // its name
    // True takes away read permission but leaves search, so the directory can be entered but not
    // listed. Root is not held to such modes, hence the change of user in SetUp.
    bool locked;
    std::string report;
};

void PrintTo(const DeadEndCase& c, std::ostream* os) { *os << c.name; }

class DeadEndTest : public DialogTest, public ::testing::WithParamInterface<DeadEndCase> {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        const DeadEndCase& c = GetParam();
        // INSIDE gives the too-long case a starting point one level deeper than the dead end.
        MakeDir(c.inside + "/" + c.deadEnd + "/INSIDE");
        MakeFile(c.inside + "/CAT.GIF");
        if (c.locked) {
            ASSERT_EQ(chmod((dir_.path() / c.inside / c.deadEnd).c_str(), 0311), 0);
            // Comes last, after the folders are made and the mode is set, so only the viewer's own
            // work is done with the lesser rights.
            user_.emplace(dir_.path());
            ASSERT_TRUE(user_->acting()) << "cannot act as an ordinary user";
        }
    }
    // Ends the acting as another user while the fixture is still whole, before the test folder is
    // destroyed with it.
    void TearDown() override { user_.reset(); }

    // What a dialog in `inside` shows.
    void ExpectShowsInside(HWND dialog) {
        const std::string inside = WithBackslashes(GetParam().inside);
        char text[300];
        // The length goes in as the size of the buffer, so it must be set before each call.
        USHORT length = sizeof text;
        ASSERT_EQ(DosQCurDir(0, text, &length), NO_ERROR);
        EXPECT_EQ(text, inside);
        const std::string last = inside.substr(inside.rfind('\\') + 1);
        // Both directories are over the 12 characters shown whole. PICTURES has 8 characters and
        // appears in full; of the 200 X only the last 18 are left, the same limit as in the
        // shortening cases above.
        EXPECT_EQ(ItemText(dialog, 101), "C:\\..\\" + last.substr(last.size() > 18 ? last.size() - 18 : 0));
        EXPECT_EQ(ListItems(dialog, 103), (std::vector<std::string>{"[-C-]", "[..]", "[" + GetParam().deadEnd + "]"}));
        EXPECT_EQ(ListItems(dialog, 104), (std::vector<std::string>{"CAT.GIF"}));
    }

    std::optional<OrdinaryUser> user_;
};

TEST_P(DeadEndTest, EnteringIsRefusedWithAReport) {
    StartIn(GetParam().inside);
    const HWND dialog = OpenDialog();
    // The third entry is the dead end itself, after [-C-] and [..].
    for (int i = 0; i < 3; ++i) automation::PressKey(VK_DOWN);
    Press(VK_NEWLINE);
    const auto boxes = automation::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "File Error");
    EXPECT_EQ(boxes[0].text, GetParam().report);
    Press(VK_NEWLINE);
    EXPECT_EQ(Front(), dialog);
    // The refusal must leave the current directory, both lists and the directory text as they
    // were, not just show a report.
    ExpectShowsInside(dialog);
    // The way up is open: [..] is the second entry.
    automation::PressKey(VK_DOWN);
    // Two Downs reach [..] because the list has nothing selected again after the report.
    automation::PressKey(VK_DOWN);
    Press(VK_NEWLINE);
    char text[300];
    USHORT length = sizeof text;
    ASSERT_EQ(DosQCurDir(0, text, &length), NO_ERROR);
    // The parent is what stands before the last slash: DEEP in one case, TOP\GIFS in the other.
    EXPECT_EQ(text, WithBackslashes(GetParam().inside.substr(0, GetParam().inside.rfind('/'))));
}

TEST_P(DeadEndTest, ADialogStartedInsideOpensInTheDirectoryAbove) {
    const std::string inside = (dir_.path() / GetParam().inside).string();
    // Into the dead end step by step, as the shell would have done.
    ASSERT_EQ(chdir(inside.c_str()), 0);
    // The locked directory is the starting point itself, so the dialog has one level to climb. In
    // the too-long case the start is INSIDE, below a directory whose own path is already too long,
    // so it has to climb two.
    if (GetParam().locked) {
        ASSERT_EQ(chdir(GetParam().deadEnd.c_str()), 0);
    } else {
        ASSERT_EQ(chdir((GetParam().deadEnd + "/INSIDE").c_str()), 0);
    }
    Start();
    Press(VK_NEWLINE);
    const HWND dialog = OpenDialog();
    ExpectShowsInside(dialog);
    Press(VK_ESC);
    // Every later dialog too.
    ExpectShowsInside(OpenDialog());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DeadEndTest,
    ::testing::Values(DeadEndCase{"PathTooLong", "DEEP/" + std::string(200, 'X'), std::string(60, 'Y'), false,
                                  "The path of " + std::string(60, 'Y') + " would be longer than 255 characters"},
                      DeadEndCase{"Unreadable", "TOP/GIFS/PICTURES", "LOCKED", true, "The directory LOCKED cannot be read"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kelvo::test
