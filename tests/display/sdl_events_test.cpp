// How the sdl display turns SDL's window events into InputEvents. Xvfb runs
// no window manager, so the events a manager would cause are pushed into
// SDL's queue as it would report them.
#include <SDL.h>

#include <gtest/gtest.h>

#include <tuple>

#include "sdl_fixture.h"

namespace kelvo::test {

using namespace platform::display;

namespace {

// The tests push events by SDL's own window id, which is a different number from the display's
// WindowId, so the window is found by its title. The first match wins, so titles must be unique.
// Ids 1 to 63 are tried; 0 means not found, as SDL does not use it for a window.
Uint32 SdlIdOfTitle(const char* title) {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w != nullptr && std::string(SDL_GetWindowTitle(w)) == title)
            return id;
    return 0;
}

// The meaning of data1 and data2 depends on the event: width and height for a size change, x and y
// for a move. The assertion ends only this helper, not the test that called it.
void PushWindowEvent(Uint32 window, SDL_WindowEventID what, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = static_cast<Uint8>(what);
    event.window.data1 = data1;
    event.window.data2 = data2;
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // an error.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST_F(SdlDisplayTest, MaximiseComesFirstThenOneResizeToTheFinalSize) {
    const WindowId id = ShowFrame({0, 0, 200, 100}, "maximise");
    const Uint32 sdl = SdlIdOfTitle("maximise");
    ASSERT_NE(sdl, 0u);
    // The condition is never true, so this collects for the whole 200 ms and drops what showing
    // the window caused. Otherwise those events could be counted with the pushed ones.
    Collect([](const std::vector<InputEvent>&) { return false; }, 200ms);

    struct Case {
        const char* name;
        bool maximiseFirst;
        int width;
        int height;
    } cases[] = {{"sizes first", false, 1280, 1000}, {"maximise first", true, 900, 700}};
    for (const Case& c : cases) {
        if (c.maximiseFirst) PushWindowEvent(sdl, SDL_WINDOWEVENT_MAXIMIZED);
        // An intermediate size that must not be reported: the first case passes through 640 x 500
        // on the way to 1280 x 1000.
        PushWindowEvent(sdl, SDL_WINDOWEVENT_SIZE_CHANGED, c.width / 2, c.height / 2);
        PushWindowEvent(sdl, SDL_WINDOWEVENT_SIZE_CHANGED, c.width, c.height);
        if (!c.maximiseFirst) PushWindowEvent(sdl, SDL_WINDOWEVENT_MAXIMIZED);
        std::vector<InputEvent> events = Collect([](const std::vector<InputEvent>& so_far) {
            return std::any_of(so_far.begin(), so_far.end(), [](const InputEvent& e) { return e.type == EventType::Resize; });
        });
        // The first Collect ends at the first resize. Another 100 ms lets a second one arrive,
        // which would make the count below 3.
        const std::vector<InputEvent> later = Collect([](const std::vector<InputEvent>&) { return false; }, 100ms);
        events.insert(events.end(), later.begin(), later.end());
        std::vector<InputEvent> got;
        for (const InputEvent& e : events)
            if (e.type == EventType::Maximise || e.type == EventType::Resize) got.push_back(e);
        ASSERT_EQ(got.size(), 2u) << c.name;
        EXPECT_EQ(got[0].type, EventType::Maximise) << c.name;
        EXPECT_EQ(got[1].type, EventType::Resize) << c.name;
        EXPECT_EQ(got[1].window, id) << c.name;
        EXPECT_EQ(got[1].width, c.width) << c.name;
        EXPECT_EQ(got[1].height, c.height) << c.name;
    }

    // A window manager that moves the window as it maximises it: the move
    // rides on the resize, so nothing reports the old size at the new place.
    PushWindowEvent(sdl, SDL_WINDOWEVENT_MAXIMIZED);
    // One move before the size change and one after it, with different heights, so the check below
    // shows that the last one, 20, counts.
    PushWindowEvent(sdl, SDL_WINDOWEVENT_MOVED, 0, 19);
    PushWindowEvent(sdl, SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 800);
    PushWindowEvent(sdl, SDL_WINDOWEVENT_MOVED, 0, 20);
    const std::vector<InputEvent> moved = Collect([](const std::vector<InputEvent>& so_far) {
        return std::any_of(so_far.begin(), so_far.end(), [](const InputEvent& e) { return e.type == EventType::Resize; });
    });
    std::vector<EventType> kinds;
    for (const InputEvent& e : moved)
        if (e.type == EventType::Maximise || e.type == EventType::Resize || e.type == EventType::Move)
            kinds.push_back(e.type);
    EXPECT_EQ(kinds, (std::vector<EventType>{EventType::Maximise, EventType::Resize}));
    // back() on an empty vector is undefined, so the test must stop here if nothing came.
    ASSERT_FALSE(moved.empty());
    const InputEvent& resize = moved.back();
    // SDL gives the top edge, counted down from the top of the desktop; an InputEvent gives the
    // bottom edge, counted up. So y is the desktop height less 20 less the window height 800: on a
    // desktop 1024 high, 204.
    EXPECT_EQ(std::tuple(resize.x, resize.y, resize.width, resize.height),
              std::tuple(0, static_cast<int>(display_->DesktopSize().cy) - 20 - 800, 1000, 800));

    PushWindowEvent(sdl, SDL_WINDOWEVENT_CLOSE);
    const std::vector<InputEvent> closing = Collect([](const std::vector<InputEvent>& events) {
        return std::any_of(events.begin(), events.end(), [](const InputEvent& e) { return e.type == EventType::Close; });
    });
    EXPECT_TRUE(std::any_of(closing.begin(), closing.end(),
                            [&](const InputEvent& e) { return e.type == EventType::Close && e.window == id; }));
}

// An exposure while a resize is held is the resize's: the window system
// repaints the window whole at its new size. Back at the size it knew, it
// would repaint nothing, so the exposure comes after the resize.
TEST_F(SdlDisplayTest, AnExposureDuringAResizeComesOnlyWhenTheSizeIsBack) {
    const WindowId id = ShowFrame({0, 0, 200, 100}, "exposed");
    const Uint32 sdl = SdlIdOfTitle("exposed");
    ASSERT_NE(sdl, 0u);
    Collect([](const std::vector<InputEvent>&) { return false; }, 200ms);
    // The cases build on each other and must keep their order. The first leaves the window at 300
    // x 150; the second goes through 320 x 160 and ends at that same size, so the resize is still
    // reported but the exposure has to follow it.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sizes;
        std::vector<EventType> expected;
    } cases[] = {
        {"a new size", {{300, 150}}, {EventType::Resize}},
        {"back to the size before", {{320, 160}, {300, 150}}, {EventType::Resize, EventType::Expose}},
    };
    for (const Case& c : cases) {
        for (const auto& [width, height] : c.sizes) PushWindowEvent(sdl, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
        // Pushed straight after the sizes, so that it arrives while the resize is still held.
        PushWindowEvent(sdl, SDL_WINDOWEVENT_EXPOSED);
        std::vector<InputEvent> events = Collect([](const std::vector<InputEvent>& so_far) {
            return std::any_of(so_far.begin(), so_far.end(), [](const InputEvent& e) { return e.type == EventType::Resize; });
        });
        // The exposure comes after the resize that ended the first Collect, so it may only be
        // found here. In the first case this time shows that none follows.
        const std::vector<InputEvent> later = Collect([](const std::vector<InputEvent>&) { return false; }, 100ms);
        events.insert(events.end(), later.begin(), later.end());
        std::vector<EventType> got;
        for (const InputEvent& e : events)
            if (e.window == id && (e.type == EventType::Resize || e.type == EventType::Expose)) got.push_back(e.type);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace kelvo::test
