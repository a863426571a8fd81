// The viewer end to end on a bare X server: the Open dialog by mouse,
// scrolling, reports, growing the frame and the information dialog (start-up,
// exit and the Open dialog by keys are the desktop tests', on every desktop).
#include <sys/wait.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "viewer_fixture.h"

namespace kelvo::test {
namespace {

TEST_F(ViewerE2eTest, ArrowKeysScrollALargePictureLineByLine) {
    ShowLargePicture();
    ASSERT_FALSE(HasFatalFailure());
    const int w = client_.width, h = client_.height;
    PressIn(frame_, {"Down"});
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 0, 1)) << "after Down";
    PressIn(frame_, {"Right", "Right"});
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 2, 1)) << "after Right twice";
    PressIn(frame_, {"Up", "Left"});
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 1, 0)) << "after Up and Left";
}

// The vertical bar runs down the client's right edge, as tall as the client:
// its down arrow is the square at its bottom, and its middle is trough below
// the slider while the view is near the top.
TEST_F(ViewerE2eTest, TheVerticalScrollBarsArrowScrollsALineAndItsTroughAPage) {
    ShowLargePicture();
    ASSERT_FALSE(HasFatalFailure());
    const int w = client_.width, h = client_.height;
    const Rect f = Geometry(frame_);
    const int barLeft = client_.left + w, barRight = f.left + f.width;
    ASSERT_GE(barRight - barLeft, 8) << "no room for a vertical scroll bar right of the client";
    const int barX = (barLeft + std::min(barRight, barLeft + 16)) / 2;
    ClickAt(barX, client_.top + h - 5);
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 0, 1)) << "after a click on the down arrow";
    ClickAt(barX, client_.top + h / 2);
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 0, 11)) << "after a click in the trough below the slider";
}

TEST_F(ViewerE2eTest, AFileThatIsNotGif87aIsReportedAndThePictureStays) {
    dir_.Write("GOOD.GIF", PictureFile(64, 48));
    std::vector<uint8_t> notGif = PictureFile(64, 48);
    notGif[4] = '9';
    dir_.Write("NOTGIF.GIF", notGif);
    LaunchAndCloseAbout();
    ASSERT_FALSE(HasFatalFailure());
    std::string dialog = OpenDialog({"F10", "f", "o"});
    PressIn(dialog, {"Tab", "g", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return Title() == "KELVO - " + dir_.PathUnderC("GOOD.GIF"); })) << Title();
    const int left = (client_.width - 64) / 2, top = (client_.height - 48) / 2;
    ASSERT_TRUE(ShowsPicture(left, top, 64, 48, 0, 0));
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays";
    const auto before = Client();
    ASSERT_TRUE(before.has_value());

    dialog = OpenDialog({"F10", "f", "o"});
    PressIn(dialog, {"Tab", "n", "Return"});
    std::string report;
    ASSERT_TRUE(WaitUntil([&] { return !(report = FindWindow("^File Error$")).empty(); })) << "no report box";
    EXPECT_EQ(Shown().size(), 2u) << "only the frame and the report box";
    PressIn(report, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the report box stays";
    EXPECT_TRUE(ShowsPicture(left, top, 64, 48, 0, 0));
    const auto after = Client();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->pels, before->pels);

    // The title follows at the next paint, which a smaller frame brings; the
    // client keeps its top-left corner and loses what the frame loses.
    const Rect f = Geometry(frame_);
    ASSERT_EQ(RunX11Tool({"xdotool", "windowsize", frame_, std::to_string(f.width - 101),
                          std::to_string(f.height - 61)}),
              0);
    client_.width -= 101;
    client_.height -= 61;
    EXPECT_TRUE(WaitUntil([&] { return Title() == "KELVO - " + dir_.PathUnderC("NOTGIF.GIF"); })) << Title();
    EXPECT_TRUE(ShowsPicture((client_.width - 64) / 2, (client_.height - 48) / 2, 64, 48, 0, 0));
}

// File in the menu bar (between the frame's top and the client), Open... as
// the pull-down's first item, then a double click on the only file in the
// file list: the white box right of the dialog's middle.
TEST_F(ViewerE2eTest, TheMouseOpensAFileThroughTheMenuAndADoubleClickInTheFileList) {
    dir_.Write("MOUSE.GIF", PictureFile(64, 48));
    LaunchAndCloseAbout();
    ASSERT_FALSE(HasFatalFailure());
    const Rect f = Geometry(frame_);
    ClickAt(f.left + 15, (f.top + client_.top) / 2);
    std::string pullDown;
    ASSERT_TRUE(WaitUntil([&] { return !(pullDown = Dialog()).empty(); })) << "no pull-down";
    const Rect menu = Geometry(pullDown);
    ClickAt(menu.left + menu.width / 3, menu.top + menu.height / 12);
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] {
        dialog = Dialog();
        return !dialog.empty() && dialog != pullDown && Shown().size() == 2;
    })) << "no Open dialog";

    const Rect d = Geometry(dialog);
    std::optional<Rect> list;
    ASSERT_TRUE(WaitUntil([&] {
        const auto screen = Screenshot();
        if (!screen) return false;
        const int y = d.top + d.height * 3 / 5;
        int x = d.left + d.width / 2;
        while (x < d.left + d.width && screen->At(x, y) != 0xFFFFFFu) ++x;
        if (x == d.left + d.width) return false;
        int top = y;
        while (top > d.top && screen->At(x, top - 1) == 0xFFFFFFu) --top;
        list = Rect{x, top, 0, 0};
        return true;
    })) << "no file list in the Open dialog";
    ClickAt(list->left + 20, list->top + 7, 2);
    ASSERT_TRUE(WaitUntil([&] { return Title() == "KELVO - " + dir_.PathUnderC("MOUSE.GIF"); })) << Title();
    EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays";
    EXPECT_TRUE(ShowsPicture((client_.width - 64) / 2, (client_.height - 48) / 2, 64, 48, 0, 0));
}

// Growing the frame by odd amounts: the client gains them right and bottom,
// and the picture moves to the new middle with the background around it.
TEST_F(ViewerE2eTest, AGrownFrameShowsThePictureCentredInTheLargerClient) {
    dir_.Write("GOOD.GIF", PictureFile(64, 48));
    LaunchAndCloseAbout();
    ASSERT_FALSE(HasFatalFailure());
    OpenThroughTheDialog("GOOD.GIF", "g");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ShowsPicture((client_.width - 64) / 2, (client_.height - 48) / 2, 64, 48, 0, 0));

    const Rect f = Geometry(frame_);
    ASSERT_EQ(RunX11Tool({"xdotool", "windowsize", frame_, std::to_string(f.width + 203),
                          std::to_string(f.height + 97)}),
              0);
    client_.width += 203;
    client_.height += 97;
    const int left = (client_.width - 64) / 2, top = (client_.height - 48) / 2;
    EXPECT_TRUE(ShowsPicture(left, top, 64, 48, 0, 0));
    const auto pels = Client();
    ASSERT_TRUE(pels.has_value());
    const uint32_t background = BackgroundPel();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {left - 1, top}, {left + 64, top + 47}, {left, top - 1}, {left + 63, top + 48},
             {client_.width - 1, client_.height - 1}, {(client_.width - 203 - 64) / 2, top}})
        EXPECT_EQ(pels->At(x, y), background) << "client pel " << x << ", " << y;
}

TEST_F(ViewerE2eTest, TheInformationDialogOpensOverAShownFileAndEnterClosesIt) {
    dir_.Write("GOOD.GIF", PictureFile(64, 48));
    LaunchAndCloseAbout();
    ASSERT_FALSE(HasFatalFailure());
    const std::string open = OpenDialog({"F10", "f", "o"});
    PressIn(open, {"Tab", "g", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return Title() == "KELVO - " + dir_.PathUnderC("GOOD.GIF"); })) << Title();
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays";

    const std::string info = OpenDialog({"F10", "i", "i"});
    ASSERT_FALSE(info.empty());
    EXPECT_NE(info, open) << "the Open dialog's window came back";
    EXPECT_GT(Geometry(info).width, 0);
    PressIn(info, {"Return"});
    EXPECT_TRUE(WaitUntil([&] { return Shown() == std::vector<std::string>{frame_}; }))
        << "the information dialog stays";
}

// A name with a newline, a tab, an escape and DEL in it: the frame's title
// (the window's own text) holds them, the native title the window manager
// shows holds U+FFFD for each, on one line.
TEST_F(ViewerE2eTest, ControlCharactersInAFileNameShowAsReplacementsInTheNativeTitle) {
    const std::string name = "N\nT\tE\x1b" "D\x7f.GIF";
    dir_.Write(name, PictureFile(16, 16));
    LaunchAndCloseAbout();
    ASSERT_FALSE(HasFatalFailure());
    const std::string dialog = OpenDialog({"F10", "f", "o"});
    ASSERT_FALSE(dialog.empty());
    PressIn(dialog, {"Tab", "n", "Return"});
    std::string shown = dir_.PathUnderC(name);
    for (const std::string control : {"\n", "\t", "\x1b", "\x7f"})
        shown.replace(shown.find(control), 1, "\xEF\xBF\xBD");
    std::string title;
    EXPECT_TRUE(WaitUntil([&] { return (title = Outside().Bytes(frame_, "_NET_WM_NAME")) == "KELVO - " + shown; }))
        << title;
    EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays";
}

}  // namespace
}  // namespace kelvo::test
