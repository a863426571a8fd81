// The headless display: windows as surfaces, snapshots composed in stacking
// order, focus, injected input, and the wait that other threads wake.
#include <gtest/gtest.h>

#include <thread>

#include "display/headless.h"
#include "display/pels.h"
#include "platform/host/display.h"

namespace kelvo::test {

using namespace platform::display;

namespace {

namespace graphics = platform::graphics;

using namespace std::chrono_literals;
using graphics::Surface;

constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kBlue = 0x000000FF;

// Rows are stored from the bottom up, so y counts upward and row 0 is the lowest. Nothing checks x
// and y: they must lie inside the surface.
uint32_t At(const Surface& s, int x, int y) { return s.pels[static_cast<size_t>(y * s.width + x)]; }

// The window stays hidden, because creating one does not show it. A failure is reported but does
// not stop the test, so the caller may get id 0.
WindowId Make(HeadlessDisplay& d, graphics::Rect bounds, WindowKind kind = WindowKind::Frame) {
    std::string error;
    const WindowId id = d.CreateWindow({.kind = kind, .bounds = bounds, .title = "w"}, &error);
    EXPECT_NE(id, 0u) << error;
    return id;
}

// The surface takes its size from the bounds, whose order is left, bottom, right, top: {100, 100,
// 300, 200} gives 200 x 100 pels. The contents are presented before the window is shown.
WindowId MakeShown(HeadlessDisplay& d, graphics::Rect bounds, uint32_t colour, WindowKind kind = WindowKind::Frame) {
    const WindowId id = Make(d, bounds, kind);
    const Surface pels(bounds.right - bounds.left, bounds.top - bounds.bottom, colour);
    EXPECT_TRUE(d.Present(id, pels, pels.Bounds()));
    EXPECT_TRUE(d.Show(id, true));
    return id;
}

// Takes events until Poll has none left. It does not wait, so it sees only what is queued already.
std::vector<InputEvent> Drain(HeadlessDisplay& d) {
    std::vector<InputEvent> events;
    while (auto e = d.Poll()) events.push_back(*e);
    return events;
}

TEST(Headless, DesktopComposesVisibleWindowsInStackingOrder) {
    HeadlessDisplay d;
    const WindowId below = MakeShown(d, {100, 100, 300, 200}, kRed);
    // Shares columns 200 to 299 and rows 150 to 199 with the window before it; the pel (250, 175)
    // checked below lies in both.
    const WindowId above = MakeShown(d, {200, 150, 400, 250}, kBlue);
    // Made last, so it ranks above the other two while it stays hidden.
    const WindowId hidden = Make(d, {0, 0, 50, 50});

    Surface desktop = d.SnapshotDesktop();
    ASSERT_EQ(desktop.width, HeadlessDisplay::kDesktopWidth);
    ASSERT_EQ(desktop.height, HeadlessDisplay::kDesktopHeight);
    EXPECT_EQ(At(desktop, 150, 120), kRed);
    EXPECT_EQ(At(desktop, 250, 175), kBlue) << "the later window is on top where they overlap";
    EXPECT_EQ(At(desktop, 399, 249), kBlue);
    EXPECT_EQ(At(desktop, 400, 249), HeadlessDisplay::kDesktopColour) << "the upper-right edge is excluded";
    EXPECT_EQ(At(desktop, 10, 10), HeadlessDisplay::kDesktopColour) << "a hidden window is not on screen";

    ASSERT_TRUE(d.Raise(below));
    desktop = d.SnapshotDesktop();
    EXPECT_EQ(At(desktop, 250, 175), kRed);
    // The order runs from the bottom to the top: raising moves a window to the end and leaves the
    // others as they were.
    EXPECT_EQ((d.StackingOrder()), (std::vector<WindowId>{above, hidden, below}));

    // A window snapshot has the window's own size and pels, hidden or not.
    const std::optional<Surface> alone = d.SnapshotWindow(above);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->width, 200);
    // Window pels count from the window's own lower-left corner: desktop (250, 175) less (200,
    // 150) is (50, 25). On the desktop this pel is now covered by red, so the snapshot cannot be a
    // cut-out of the desktop.
    EXPECT_EQ(At(*alone, 50, 25), kBlue);
    EXPECT_EQ(At(*d.SnapshotWindow(hidden), 0, 0), HeadlessDisplay::kUnpaintedColour);
}

TEST(Headless, PresentPushesOnlyTheDamagedPart) {
    HeadlessDisplay d;
    const WindowId id = MakeShown(d, {0, 0, 20, 10}, kRed);
    const Surface blue(20, 10, kBlue);
    // The surface is blue all over, so a push beyond the damage would show. The right and top
    // edges are excluded: columns 5 to 7 and rows 2 and 3 change.
    ASSERT_TRUE(d.Present(id, blue, {5, 2, 8, 4}));
    const Surface s = *d.SnapshotWindow(id);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(At(s, x, y), x >= 5 && x < 8 && y >= 2 && y < 4 ? kBlue : kRed) << x << "," << y;

    // Damage past the edges, or a smaller surface, is clipped.
    ASSERT_TRUE(d.Present(id, graphics::Surface(3, 3, kBlue), {-10, -10, 100, 100}));
    // The 3 x 3 surface reaches columns and rows 0 to 2, so this is the last pel it covers; it was
    // red until now.
    EXPECT_EQ(At(*d.SnapshotWindow(id), 2, 2), kBlue);
    EXPECT_EQ(At(*d.SnapshotWindow(id), 3, 3), kRed) << "beyond the smaller surface";
    EXPECT_EQ(At(*d.SnapshotWindow(id), 5, 2), kBlue) << "from the earlier present";
}

TEST(Headless, ResizeKeepsTheContentsAtTheTopLeft) {
    HeadlessDisplay d;
    const WindowId id = Make(d, {0, 0, 4, 4});
    Surface s(4, 4, kRed);
    s.pels[static_cast<size_t>(3 * 4 + 0)] = kBlue;  // top-left pel
    ASSERT_TRUE(d.Present(id, s, s.Bounds()));
    // Grows the window from 4 x 4 to 6 x 6 and moves it at the same time.
    ASSERT_TRUE(d.SetBounds(id, {10, 10, 16, 16}));
    const Surface grown = *d.SnapshotWindow(id);
    ASSERT_EQ(grown.width, 6);
    // With rows counted from the bottom, keeping the top-left corner means shifting the old rows
    // up by the growth of 2: the blue pel goes from row 3 to row 5, and the new rows 0 and 1 are
    // unpainted.
    EXPECT_EQ(At(grown, 0, 5), kBlue);
    EXPECT_EQ(At(grown, 3, 2), kRed);
    EXPECT_EQ(At(grown, 5, 5), HeadlessDisplay::kUnpaintedColour);
    EXPECT_EQ(At(grown, 0, 0), HeadlessDisplay::kUnpaintedColour);
    EXPECT_EQ(d.Query(id)->bounds.left, 10);
    EXPECT_TRUE(Drain(d).empty()) << "a change the window system asked for is not reported back";
}

// Every pel of a resized copy is the old pel kept against the top-left
// corner or the fill, whichever way each side changed.
TEST(Headless, AResizedCopyKeepsTheTopLeftPelsAndFillsTheRest) {
    Surface old(4, 3);
    // Numbers the pels 1 to 12. The values differ from each other and from the fill (255), so each
    // result pel tells where it came from.
    for (size_t i = 0; i < old.pels.size(); ++i) old.pels[i] = static_cast<uint32_t>(i + 1);
    // Both sides grow, both shrink, one grows while the other shrinks, in both ways, and nothing
    // changes.
    const std::pair<int32_t, int32_t> sizes[] = {{6, 5}, {2, 2}, {6, 2}, {2, 5}, {4, 3}};
    for (const auto& [width, height] : sizes) {
        const Surface resized = ResizedKeepingTopLeft(old, width, height, kBlue);
        ASSERT_EQ(std::pair(resized.width, resized.height), std::pair(width, height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // The row in the old surface that has the same distance from the top. From height
                // 3 to 5, new row 2 is old row 0 and row 0 gives -2, which is fill; from 3 to 2,
                // new row 0 is old row 1, so the lowest old row is dropped.
                const int32_t oldY = y - (height - old.height);
                const uint32_t expected = x < old.width && oldY >= 0 && oldY < old.height ? old.At(x, oldY) : kBlue;
                ASSERT_EQ(resized.At(x, y), expected) << width << " x " << height << " at " << x << "," << y;
            }
    }
}

TEST(Headless, UnknownWindowsAndBadSizesFailCleanly) {
    HeadlessDisplay d;
    const WindowId gone = Make(d, {0, 0, 10, 10});
    ASSERT_TRUE(d.DestroyWindow(gone));
    const Surface pels(2, 2, 0);
    // The id that CreateWindow returns on failure, one that was valid until its window was
    // destroyed, and one that was not handed out here.
    for (const WindowId id : {WindowId{0}, gone, WindowId{12345}}) {
        EXPECT_FALSE(d.DestroyWindow(id));
        EXPECT_FALSE(d.SetTitle(id, "x"));
        EXPECT_FALSE(d.Show(id, true));
        EXPECT_FALSE(d.SetBounds(id, {0, 0, 5, 5}));
        EXPECT_FALSE(d.Present(id, pels, pels.Bounds()));
        EXPECT_FALSE(d.Raise(id));
        EXPECT_FALSE(d.Activate(id));
        EXPECT_FALSE(d.SetIcon(id, {.width = 1, .height = 1, .argb = {0}}));
        EXPECT_FALSE(d.Query(id));
        EXPECT_FALSE(d.SnapshotWindow(id));
    }
    const WindowId id = Make(d, {0, 0, 10, 10});
    std::string error;
    // No width, a right edge left of the left one, a side of 40000 pels, and an area of 900
    // million pels.
    for (const graphics::Rect bad : {graphics::Rect{0, 0, 0, 10}, graphics::Rect{5, 5, 4, 6}, graphics::Rect{0, 0, 40000, 1}, graphics::Rect{0, 0, 30000, 30000}}) {
        EXPECT_EQ(d.CreateWindow({.bounds = bad}, &error), 0u);
        EXPECT_FALSE(d.SetBounds(id, bad));
    }
    EXPECT_FALSE(error.empty());
    Surface malformed(2, 2, 0);
    // The size now claims 3 x 2 = 6 pels while the buffer still holds 4, so copying by the size
    // would read past its end.
    malformed.width = 3;
    EXPECT_FALSE(d.Present(id, malformed, malformed.Bounds()));
    // A 2 x 2 icon needs four argb values, and this one has a single value.
    EXPECT_FALSE(d.SetIcon(id, {.width = 2, .height = 2, .argb = {0}}));
    EXPECT_TRUE(d.SetIcon(id, {.width = 1, .height = 1, .argb = {0xFF000000}}));
    EXPECT_EQ(d.Query(id)->icon->width, 1);
}

TEST(Headless, FocusFollowsDialogsAndActivationButNeverPopups) {
    HeadlessDisplay d;
    const WindowId frame = MakeShown(d, {0, 0, 100, 100}, kRed);
    EXPECT_EQ(d.FocusWindow(), 0u) << "showing a frame leaves the focus to the window system";
    ASSERT_TRUE(d.Activate(frame));
    // Showing a dialog moves the focus to it without a call to Activate, unlike the frame above.
    const WindowId dialog = MakeShown(d, {10, 10, 50, 50}, kBlue, WindowKind::Dialog);
    EXPECT_EQ(d.FocusWindow(), dialog);
    const WindowId popup = MakeShown(d, {0, 80, 40, 100}, kBlue, WindowKind::PopupMenu);
    // Activating a popup succeeds, yet the focus stays where it was.
    ASSERT_TRUE(d.Activate(popup));
    EXPECT_EQ(d.FocusWindow(), dialog);
    EXPECT_EQ(d.StackingOrder().back(), popup);
    // Hiding the window that has the focus leaves no focus window; the frame does not get it back.
    ASSERT_TRUE(d.Show(dialog, false));
    EXPECT_EQ(d.FocusWindow(), 0u);

    const std::vector<InputEvent> events = Drain(d);
    // Two focus changes and two single events: the frame gains, then loses it before the dialog
    // gains it, and the dialog loses it when hidden. The popup adds none.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(events[0].type == EventType::FocusGained && events[0].window == frame);
    EXPECT_TRUE(events[1].type == EventType::FocusLost && events[1].window == frame);
    EXPECT_TRUE(events[2].type == EventType::FocusGained && events[2].window == dialog);
    EXPECT_TRUE(events[3].type == EventType::FocusLost && events[3].window == dialog);
}

TEST(Headless, InjectedInputComesOutOfPollInOrder) {
    HeadlessDisplay d;
    const WindowId id = MakeShown(d, {0, 0, 100, 100}, kRed);
    // Each event sets the fields its type needs. The others keep their defaults, and the loop
    // below compares some of those too.
    const InputEvent sent[] = {
        {.type = EventType::KeyDown, .window = id, .character = U'a'},
        {.type = EventType::KeyUp, .window = id, .character = U'a'},
        {.type = EventType::KeyDown, .window = id, .key = VirtualKey::F3},
        {.type = EventType::ButtonDown, .window = id, .button = 1, .x = 5, .y = 95},
        {.type = EventType::Resize, .window = id, .width = 300, .height = 200},
    };
    for (const InputEvent& e : sent) d.Inject(e);
    const std::vector<InputEvent> got = Drain(d);
    ASSERT_EQ(got.size(), std::size(sent));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, sent[i].type) << i;
        EXPECT_EQ(got[i].key, sent[i].key) << i;
        EXPECT_EQ(got[i].character, sent[i].character) << i;
        EXPECT_EQ(got[i].y, sent[i].y) << i;
        EXPECT_EQ(got[i].width, sent[i].width) << i;
    }
    EXPECT_FALSE(d.Poll());
}

TEST(Headless, WaitEndsOnWakeOrInputFromAnotherThreadAndLosesNoWake) {
    HeadlessDisplay d;
    EXPECT_FALSE(d.Wait(10ms)) << "nothing arrived";

    // No thread is waiting yet, so the display has to remember the wake for the next Wait.
    d.Wake();
    EXPECT_TRUE(d.Wait(0ms)) << "a wake before the wait is kept";
    EXPECT_FALSE(d.Wait(0ms)) << "and used up by it";

    // The pause makes it likely that Wait is already blocked when the wake comes. The test holds
    // in either order, since an early wake is kept.
    std::thread waker([&] {
        std::this_thread::sleep_for(20ms);
        d.Wake();
    });
    // The minute is only an upper limit: normally this returns after about 20 ms, and a lost wake
    // ends in false instead of a hang.
    EXPECT_TRUE(d.Wait(60s));
    waker.join();

    std::thread injector([&] {
        std::this_thread::sleep_for(20ms);
        // No window was made in this test, so Inject passes on an event for an id the display does
        // not know.
        d.Inject({.type = EventType::Close, .window = 7});
    });
    EXPECT_TRUE(d.Wait(60s));
    injector.join();
    // Wait only tells that something came; the event itself is still queued for Poll.
    const std::optional<InputEvent> close = d.Poll();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->type, EventType::Close);
}

TEST(DisplaySelection, TestsChooseHeadlessBeforeTheFirstOpen) {
    // Holds only if nothing earlier in this process opened a display, which the selection below
    // needs as well.
    EXPECT_EQ(Current(), nullptr);
    ASSERT_TRUE(platform::host::SelectDisplay(platform::host::DisplayKind::Headless));
    std::string error;
    Display* display = Open(&error);
    ASSERT_NE(display, nullptr) << error;
    EXPECT_EQ(display->Kind(), DisplayKind::Headless);
    EXPECT_EQ(Current(), display);
    // A second Open returns the display that is already open instead of making another.
    EXPECT_EQ(Open(&error), display);
    EXPECT_FALSE(platform::host::SelectDisplay(platform::host::DisplayKind::Sdl)) << "the choice is fixed once a display is open";
    EXPECT_NE(dynamic_cast<HeadlessDisplay*>(display), nullptr);
}

}  // namespace
}  // namespace kelvo::test
