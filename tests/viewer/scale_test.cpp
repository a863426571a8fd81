// The viewer on a screen of UI scale 2: every window shows what it shows at
// scale 1 with each pel a 2 x 2 square of native pels, while the program's
// own sizes stay those of scale 1. Text is the exception: it is drawn from the
// font at twice its size, so the windows that carry text are compared by the
// size of their ink, not pel for pel.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

#include "platform/host/display.h"
#include "viewer/viewer_fixture.h"

namespace kelvo::test {
namespace {

using platform::host::BitmapPels;

// A top-level window's pels and the places of its children that carry text,
// in its own pels from its lower-left corner.
struct Shot {
    BitmapPels pels;
    std::vector<RECTL> text;
};

bool CarriesText(HWND hwnd) {
    const std::string cls = automation::ClassName(hwnd);
    if (cls == "#MENU" || cls == "#LISTBOX" || cls == "#BUTTON" || cls == "#TITLEBAR") return true;
    return cls == "#STATIC" && !automation::WindowText(hwnd).empty();
}

void CollectText(HWND parent, const RECTL& top, std::vector<RECTL>& text) {
    for (HWND child : automation::FindWindows({.parent = parent})) {
        if (!CarriesText(child)) {
            CollectText(child, top, text);
            continue;
        }
        const RECTL r = automation::DesktopRect(child);
        text.push_back({r.xLeft - top.xLeft, r.yBottom - top.yBottom, r.xRight - top.xLeft, r.yTop - top.yBottom});
    }
}

Shot Take(HWND topLevel) {
    Shot shot;
    shot.pels = automation::SnapshotWindow(topLevel).value_or(BitmapPels{});
    CollectText(topLevel, automation::DesktopRect(topLevel), shot.text);
    return shot;
}

void Save(std::ofstream& out, const Shot& shot) {
    const int32_t head[3] = {shot.pels.width, shot.pels.height, static_cast<int32_t>(shot.text.size())};
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    out.write(reinterpret_cast<const char*>(shot.pels.pels.data()),
              static_cast<std::streamsize>(shot.pels.pels.size() * sizeof(uint32_t)));
    out.write(reinterpret_cast<const char*>(shot.text.data()),
              static_cast<std::streamsize>(shot.text.size() * sizeof(RECTL)));
}

Shot Load(std::ifstream& in) {
    int32_t head[3] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    Shot shot;
    shot.pels.width = head[0];
    shot.pels.height = head[1];
    shot.pels.pels.resize(static_cast<size_t>(head[0]) * static_cast<size_t>(head[1]));
    shot.text.resize(static_cast<size_t>(head[2]));
    in.read(reinterpret_cast<char*>(shot.pels.pels.data()),
            static_cast<std::streamsize>(shot.pels.pels.size() * sizeof(uint32_t)));
    in.read(reinterpret_cast<char*>(shot.text.data()), static_cast<std::streamsize>(shot.text.size() * sizeof(RECTL)));
    return shot;
}

bool Inside(const std::vector<RECTL>& rects, int x, int y) {
    return std::any_of(rects.begin(), rects.end(),
                       [&](const RECTL& r) { return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop; });
}

// The box, in `pels`, of the pels inside `r` (scaled by `scale`) that differ
// from the colour most of them have; empty when all are alike.
RECTL Ink(const BitmapPels& pels, const RECTL& r, int scale) {
    std::map<uint32_t, int> counts;
    for (LONG y = r.yBottom * scale; y < r.yTop * scale; ++y)
        for (LONG x = r.xLeft * scale; x < r.xRight * scale; ++x) ++counts[PelAt(pels, x, y)];
    const uint32_t ground =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    RECTL box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (LONG y = r.yBottom * scale; y < r.yTop * scale; ++y)
        for (LONG x = r.xLeft * scale; x < r.xRight * scale; ++x) {
            if (PelAt(pels, x, y) == ground) continue;
            box = {std::min(box.xLeft, x), std::min(box.yBottom, y), std::max(box.xRight, x + 1),
                   std::max(box.yTop, y + 1)};
        }
    return box.xLeft > box.xRight ? RECTL{} : box;
}

void ExpectDoubled(const std::string& name, const Shot& one, const Shot& two) {
    SCOPED_TRACE(name);
    ASSERT_GT(one.pels.width, 0);
    ASSERT_EQ(two.pels.width, 2 * one.pels.width);
    ASSERT_EQ(two.pels.height, 2 * one.pels.height);
    ASSERT_EQ(two.text.size(), one.text.size());
    for (size_t i = 0; i < one.text.size(); ++i) {
        const RECTL& a = one.text[i];
        const RECTL& b = two.text[i];
        ASSERT_TRUE(a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop)
            << "the program's own sizes changed";
    }
    int wrong = 0;
    for (int y = 0; y < one.pels.height; ++y) {
        for (int x = 0; x < one.pels.width; ++x) {
            if (Inside(one.text, x, y)) continue;
            const uint32_t pel = PelAt(one.pels, x, y);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    if (PelAt(two.pels, 2 * x + dx, 2 * y + dy) != pel && ++wrong <= 5) {
                        ADD_FAILURE() << "pel (" << x << ", " << y << ") is not a 2 x 2 square";
                    }
        }
    }
    EXPECT_EQ(wrong, 0);
    // Text: ink of about twice the height and width, drawn sharp, so not the
    // scale-1 ink doubled.
    int sharp = 0;
    for (const RECTL& r : one.text) {
        const RECTL small = Ink(one.pels, r, 1);
        const RECTL large = Ink(two.pels, r, 2);
        if (small.yTop - small.yBottom < 5) continue;
        const double high = double(large.yTop - large.yBottom) / double(small.yTop - small.yBottom);
        const double wide = double(large.xRight - large.xLeft) / double(small.xRight - small.xLeft);
        EXPECT_NEAR(high, 2.0, 0.35) << "text of " << small.yTop - small.yBottom << " pels high";
        EXPECT_NEAR(wide, 2.0, 0.35) << "text of " << small.xRight - small.xLeft << " pels wide";
        for (LONG y = r.yBottom; y < r.yTop && sharp == 0; ++y) {
            for (LONG x = r.xLeft; x < r.xRight; ++x) {
                if (PelAt(two.pels, 2 * x + 1, 2 * y) != PelAt(two.pels, 2 * x, 2 * y)) {
                    ++sharp;
                    break;
                }
            }
        }
    }
    if (!one.text.empty()) {
        EXPECT_GT(sharp, 0) << "the text is the scale-1 text enlarged";
    }
}

class ScaleTest : public ViewerTest {
protected:
    // The About dialog, the frame with a picture larger than its client
    // area scrolled a line each way, and the Open dialog, at the given scale.
    std::vector<Shot> Scene(int scale) {
        std::vector<Shot> shots;
        EXPECT_TRUE(platform::host::SetHeadlessScale(scale));
        dir_.Write("PIC.GIF", PictureFile(900, 700));
        Start();
        if (Front() == 0) return shots;
        shots.push_back(Take(Front()));
        Press(VK_NEWLINE);
        OpenFile("PIC.GIF");
        // Scrolled, so that moved pels are shown too.
        Press(VK_DOWN);
        Press(VK_RIGHT);
        shots.push_back(Take(frame_));
        ChooseFromFileMenu(U'o');
        if (Front() != 0) shots.push_back(Take(Front()));
        return shots;
    }
};

TEST_F(ScaleTest, AtScaleTwoEveryPelIsASquareAndTextIsDrawnAtTwiceItsSize) {
    const std::string saved = dir_.File("scale-1.shots");
    // The scale is the display's for the whole process: scale 1 is shot in
    // a child, before this process starts anything.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::ofstream out(saved, std::ios::binary);
        const std::vector<Shot> shots = Scene(1);
        const int32_t count = static_cast<int32_t>(shots.size());
        out.write(reinterpret_cast<const char*>(&count), sizeof count);
        for (const Shot& s : shots) Save(out, s);
        out.close();
        std::fflush(nullptr);
        _exit(out ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(saved, std::ios::binary);
    int32_t count = 0;
    in.read(reinterpret_cast<char*>(&count), sizeof count);
    ASSERT_EQ(count, 3) << "scale 1 did not reach the Open dialog";
    std::vector<Shot> one;
    for (int i = 0; i < count; ++i) one.push_back(Load(in));

    const std::vector<Shot> two = Scene(2);
    ASSERT_EQ(two.size(), one.size());
    const char* names[] = {"About", "frame", "Open"};
    for (size_t i = 0; i < one.size(); ++i) ExpectDoubled(names[i], one[i], two[i]);
    if (const char* keep = getenv("KELVO_SCALE_SHOTS")) {
        for (size_t i = 0; i < one.size(); ++i) {
            automation::WritePng(one[i].pels, std::string(keep) + "/" + names[i] + "-1.png", nullptr);
            automation::WritePng(two[i].pels, std::string(keep) + "/" + names[i] + "-2.png", nullptr);
        }
    }
}

}  // namespace
}  // namespace kelvo::test
