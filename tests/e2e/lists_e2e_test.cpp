// The Open dialog's lists in the real binary on an X server: a slider dragged
// in the small steps of a real mouse, the way out of a directory whose path
// is too long, and names in other scripts drawn as the headless display
// draws them.
#include "e2e/viewer_fixture.h"

namespace kelvo::test {
namespace {

// Where the Open dialog's file list is on the screen: item 104 lies at 101, 35
// (from the lower-left) and is 87 x 56 dialog units in a dialog of 194 x 168,
// and its scroll bar is the kScrollBar pels inside its right edge. Found from
// the dialog's place and size, not its pels, so that it does not matter how
// far the dialog has been painted.
struct FileList {
    Rect box;      // within a pel or two: a little inside the border
    int barX = 0;  // the middle of the scroll bar
    int sliderY = 0;  // the middle of the slider while the list shows its top
};

constexpr int kScrollBar = 16;

FileList FileListOf(const Rect& dialog) {
    const auto x = [&](int units) { return dialog.left + (units * dialog.width + 97) / 194; };
    const auto y = [&](int units) { return dialog.top + ((168 - units) * dialog.height + 84) / 168; };
    FileList list;
    list.box = {x(101) + 2, y(35 + 56) + 2, x(101 + 87) - x(101) - 4, y(35) - y(35 + 56) - 4};
    list.barX = x(101 + 87) - 1 - kScrollBar / 2;
    list.sliderY = y(35 + 56) + 1 + kScrollBar + kScrollBar / 2;
    return list;
}

// Pels dark enough to be text.
int TextPels(const Picture& p) {
    return static_cast<int>(std::count_if(p.pels.begin(), p.pels.end(), [](uint32_t pel) { return (pel & 0xFF) < 0x80; }));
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
    // What the screen shows in the rectangle once three screenshots in a row,
    // 100 ms apart, agree.
    std::optional<Picture> Settled(const Rect& r) const {
        std::optional<Picture> last;
        int same = 0;
        for (int i = 0; i < 60; ++i) {
            std::this_thread::sleep_for(100ms);
            const auto screen = Screenshot();
            if (!screen) continue;
            Picture now = Crop(*screen, r.left, r.top, r.width, r.height);
            same = last && last->pels == now.pels ? same + 1 : 0;
            if (same == 2) return now;
            last = std::move(now);
        }
        return std::nullopt;
    }

    // Waits until the settled rectangle satisfies `wanted`; the last settled
    // pels in *shown.
    bool SettlesTo(const Rect& r, const std::function<bool(const Picture&)>& wanted, std::optional<Picture>* shown) const {
        return WaitUntil([&] {
            *shown = Settled(r);
            return shown->has_value() && wanted(**shown);
        });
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
    const FileList list = FileListOf(Geometry(dialog));
    const Rect& area = list.box;
    // The names are drawn once the dialog has filled its lists.
    std::optional<Picture> atTop, stepped, back, jumped;
    ASSERT_TRUE(SettlesTo(area, [](const Picture& p) { return TextPels(p) > 100; }, &atTop)) << "no names shown";
    const auto differs = [](const std::optional<Picture>& from) {
        return [&from](const Picture& p) { return p.pels != from->pels; };
    };
    const auto equals = [](const std::optional<Picture>& to) {
        return [&to](const Picture& p) { return p.pels == to->pels; };
    };

    DragDown(list.barX, list.sliderY, 40, 40);
    ASSERT_TRUE(SettlesTo(area, differs(atTop), &stepped)) << "the drag did not move the list";
    DragDown(list.barX, list.sliderY + 40, -40, 1);
    ASSERT_TRUE(SettlesTo(area, equals(atTop), &back)) << "one jump back up does not reach the top";
    DragDown(list.barX, list.sliderY, 40, 1);
    EXPECT_TRUE(SettlesTo(area, equals(stepped), &jumped))
        << "40 steps of a pel moved the list otherwise than one jump of 40";
}

// The viewer started in a directory whose path is too long for the dialog
// opens it in the nearest directory above that it can show; a change into
// one is refused with a report, and a file can still be opened.
TEST_P(ListsE2eTest, TheWayBackOutOfAPathTooLongStaysOpen) {
    const std::string fits = "DEEP/" + std::string(200, 'X');
    const std::string tooLong = fits + "/" + std::string(60, 'Y');
    std::filesystem::create_directories(dir_.path() / tooLong / "INSIDE");
    dir_.Write(fits + "/CAT.GIF", PictureFile(64, 48));
    ASSERT_GT(dir_.PathUnderC(tooLong).size(), 3u + 255u);
    ASSERT_LT(dir_.PathUnderC(fits).size(), 3u + 255u);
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
    const std::string path = dir_.PathUnderC(fits + "/CAT.GIF");
    const std::string title = "KELVO - ..." + path.substr(path.size() - 68);
    EXPECT_TRUE(WaitUntil([&] { return Title() == title; })) << Title();
    EXPECT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays";
}

// 目录 holds 日本.gif, an Arabic and a Devanagari name (shaped: joined
// letters read from the right, a conjunct) and 子目录: the lists and the path
// text draw them with the glyphs of installed fonts, the very pels the
// headless display draws. The same dialog with 本日.gif instead differs
// (empty boxes would not).
TEST_P(ListsE2eTest, NamesInOtherScriptsShowTheSamePelsAsHeadless) {
    const std::string folder = "\xE7\x9B\xAE\xE5\xBD\x95";                  // 目录
    const std::string subfolder = "\xE5\xAD\x90\xE7\x9B\xAE\xE5\xBD\x95";   // 子目录
    const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC.gif";               // 日本.gif
    const std::string swapped = "\xE6\x9C\xAC\xE6\x97\xA5.gif";            // 本日.gif
    std::filesystem::create_directories(dir_.path() / folder / subfolder);
    std::filesystem::create_directories(dir_.path() / "SUB" / folder / subfolder);
    dir_.Write(folder + "/" + name, PictureFile(16, 16));
    dir_.Write("SUB/" + folder + "/" + swapped, PictureFile(16, 16));
    for (const char* shaped : {"\xD8\xB5\xD9\x88\xD8\xB1\xD8\xA9 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85.gif",  // صورة سلام.gif
                               "\xE0\xA4\x9A\xE0\xA4\xBF\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0.gif"}) {  // चित्र.gif
        dir_.Write(folder + "/" + shaped, PictureFile(16, 16));
        dir_.Write("SUB/" + folder + "/" + shaped, PictureFile(16, 16));
    }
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
