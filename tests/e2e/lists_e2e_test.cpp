// The Open dialog's lists in the real binary on an X server: a slider dragged
// in the small steps of a real mouse, the way out of a directory whose path
// is too long, and names in other scripts drawn as the headless display
// draws them.
#include "e2e/viewer_fixture.h"

namespace kelvo::test {
namespace {

// The Open dialog's file list: the white box right of the dialog's middle,
// found on the screen; its scroll bar is the kScrollBar pels right of the
// white rows.
struct FileList {
    Rect rows;     // the white area of the rows
    int barX = 0;  // the middle of the scroll bar
};

constexpr int kScrollBar = 16;

std::optional<FileList> FindFileList(const Rect& dialog) {
    const auto screen = Screenshot();
    if (!screen) return std::nullopt;
    const int y = dialog.top + dialog.height * 3 / 5;
    int x = dialog.left + dialog.width / 2;
    while (x < dialog.left + dialog.width && screen->At(x, y) != 0xFFFFFFu) ++x;
    if (x == dialog.left + dialog.width) return std::nullopt;
    FileList list;
    int right = x, top = y, bottom = y;
    while (right + 1 < dialog.left + dialog.width && screen->At(right + 1, y) == 0xFFFFFFu) ++right;
    while (top > dialog.top && screen->At(x, top - 1) == 0xFFFFFFu) --top;
    while (bottom + 1 < dialog.top + dialog.height && screen->At(x, bottom + 1) == 0xFFFFFFu) ++bottom;
    list.rows = {x, top, right - x + 1, bottom - top + 1};
    list.barX = right + 1 + kScrollBar / 2;
    return list;
}

// Button 1 down at (x, y), moved `pels` down in `steps` equal motions, up.
void DragDown(int x, int y, int pels, int steps) {
    std::vector<std::string> argv = {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"};
    for (int i = 0; i < steps; ++i) {
        argv.insert(argv.end(), {"mousemove_relative", "--", "0", std::to_string(pels / steps), "sleep", "0.01"});
    }
    argv.insert(argv.end(), {"mouseup", "1"});
    ASSERT_EQ(RunX11Tool(argv), 0);
}

// Each test runs on a bare server and under a window manager.
class ListsE2eTest : public BothDesktops {
protected:
    // What the screen shows in the rectangle once it has stopped changing.
    std::optional<Picture> Settled(const Rect& r) const {
        std::optional<Picture> last;
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(100ms);
            const auto screen = Screenshot();
            if (!screen) continue;
            Picture now = Crop(*screen, r.left, r.top, r.width, r.height);
            if (last && last->pels == now.pels) return now;
            last = std::move(now);
        }
        return std::nullopt;
    }
};

// A real mouse moves a pel at a time: the slider follows it all the way, as
// it does for one 40-pel jump (5,000 names: about PIC3600 on top, not PIC0092).
TEST_P(ListsE2eTest, TheFileListsSliderFollowsADragInOnePelSteps) {
    for (int i = 0; i < 5000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "PIC%04d.GIF", i);
        std::ofstream(dir_.File(name));
    }
    LaunchAndCloseAbout();
    ASSERT_FALSE(HasFatalFailure());
    const std::string dialog = OpenDialog({"F10", "f", "o"});
    ASSERT_FALSE(dialog.empty());
    std::optional<FileList> list;
    ASSERT_TRUE(WaitUntil([&] { return (list = FindFileList(Geometry(dialog))).has_value(); })) << "no file list";
    const Rect area{list->rows.left, list->rows.top, list->rows.width + kScrollBar, list->rows.height};
    // The slider lies right under the up arrow while the list shows its top.
    const int grabY = list->rows.top + kScrollBar + kScrollBar / 2;
    const auto atTop = Settled(area);
    ASSERT_TRUE(atTop.has_value());

    DragDown(list->barX, grabY, 40, 40);
    const auto stepped = Settled(area);
    ASSERT_TRUE(stepped.has_value());
    EXPECT_NE(stepped->pels, atTop->pels) << "the drag did not move the list";

    DragDown(list->barX, grabY + 40, -40, 1);
    const auto back = Settled(area);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->pels, atTop->pels) << "one jump back up does not reach the top";

    DragDown(list->barX, grabY, 40, 1);
    const auto jumped = Settled(area);
    ASSERT_TRUE(jumped.has_value());
    EXPECT_EQ(stepped->pels, jumped->pels) << "40 steps of a pel moved the list otherwise than one jump of 40";
}

// The viewer started in a directory whose path is too long for the dialog
// opens it in the nearest directory above that it can show; a change into
// one is refused with a report, and a file can still be opened.
TEST_P(ListsE2eTest, TheWayBackOutOfAPathTooLongStaysOpen) {
    const std::string fits = "DEEP/" + std::string(200, 'X');
    const std::string tooLong = fits + "/" + std::string(60, 'Y');
    std::filesystem::create_directories(dir_.path() / tooLong / "INSIDE");
    Write(fits + "/CAT.GIF", PictureFile(64, 48));
    ASSERT_GT(PathOf(tooLong).size(), 3u + 255u);
    ASSERT_LT(PathOf(fits).size(), 3u + 255u);
    // Launch starts the viewer in dir_: its own deepest folder instead.
    const std::filesystem::path start = dir_.path() / tooLong / "INSIDE";
    viewer_ = Viewer::Start(start, dir_.File("kelvo.log"));
    ASSERT_NE(viewer_, nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        frame_ = FindWindow("^KELVO - ");
        return !frame_.empty() && Shown().size() == 2;
    })) << "no frame with the About dialog in front; log:\n" << Log();
    PressIn(Dialog(), {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the About dialog stays";

    const std::string dialog = OpenDialog({"F10", "f", "o"});
    ASSERT_FALSE(dialog.empty());
    // [-C-], [..], [YYY...]: the third entry leads back into the long path.
    PressIn(dialog, {"Down", "Down", "Down", "Return"});
    std::string report;
    ASSERT_TRUE(WaitUntil([&] { return !(report = FindWindow("^File Error$")).empty(); })) << "no report";
    PressIn(report, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Dialog() == dialog && Shown().size() == 2; })) << "the report stays";
    PressIn(dialog, {"Tab", "c", "Return"});
    const std::string path = PathOf(fits + "/CAT.GIF");
    const std::string title = "KELVO - ..." + path.substr(path.size() - 68);
    EXPECT_TRUE(WaitUntil([&] { return Title() == title; })) << Title();
    EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays";
}

// 目录 holds 日本.gif and 子目录: the lists and the path text draw them with the
// glyphs of an installed font, the very pels the headless display draws. The
// same dialog with 本日.gif instead differs (empty boxes would not).
TEST_P(ListsE2eTest, NamesInOtherScriptsShowTheSamePelsAsHeadless) {
    const std::string folder = "\xE7\x9B\xAE\xE5\xBD\x95";                  // 目录
    const std::string subfolder = "\xE5\xAD\x90\xE7\x9B\xAE\xE5\xBD\x95";   // 子目录
    const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC.gif";               // 日本.gif
    const std::string swapped = "\xE6\x9C\xAC\xE6\x97\xA5.gif";            // 本日.gif
    std::filesystem::create_directories(dir_.path() / folder / subfolder);
    std::filesystem::create_directories(dir_.path() / "SUB" / folder / subfolder);
    Write(folder + "/" + name, PictureFile(16, 16));
    Write("SUB/" + folder + "/" + swapped, PictureFile(16, 16));
    const auto headless = [&](const std::string& relative) -> std::optional<Picture> {
        const std::string png = dir_.File("headless.png");
        EXPECT_EQ(RunTool({HEADLESS_OPEN, (dir_.path() / relative).string(), png}), 0);
        std::string why;
        auto pels = ReadPng(png, &why);
        EXPECT_TRUE(pels.has_value()) << why;
        return pels;
    };
    const auto expected = headless(folder);
    const auto other = headless("SUB/" + folder);
    ASSERT_TRUE(expected && other);
    ASSERT_NE(expected->pels, other->pels) << "the names draw as the same glyphs";

    LaunchAndCloseAbout();
    ASSERT_FALSE(HasFatalFailure());
    const std::string dialog = OpenDialog({"F10", "f", "o"});
    ASSERT_FALSE(dialog.empty());
    // [-C-], [..], [SUB] (the fixture's), [目录].
    PressIn(dialog, {"Down", "Down", "Down", "Down", "Return"});
    const Rect d = Geometry(dialog);
    ASSERT_EQ(d.width, expected->width);
    ASSERT_EQ(d.height, expected->height);
    std::optional<Picture> shown;
    EXPECT_TRUE(WaitUntil([&] {
        const auto screen = Screenshot();
        if (!screen) return false;
        shown = Crop(*screen, d.left, d.top, d.width, d.height);
        return shown->pels == expected->pels;
    })) << "the Open dialog on the screen differs from the headless one";
}

INSTANTIATE_TEST_SUITE_P(Desktops, ListsE2eTest, ::testing::Bool(), DesktopName);

}  // namespace
}  // namespace kelvo::test
