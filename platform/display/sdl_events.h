// The parts of the sdl display's event translation that keep state of their
// own: a key paired with the text SDL sends behind it, native resizes held
// until they settle, and the wake and injected events other threads post.
#pragma once

#include <SDL_events.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "display/display.h"

namespace platform::display {

// A key-down waits for the text event SDL sends right behind it, so that a
// letter key gives one event carrying its character; its key-up carries the
// same character.
class KeyPairing {
public:
    void Key(const SDL_KeyboardEvent& event, WindowId window, std::deque<InputEvent>& out);
    void Text(const SDL_TextInputEvent& event, WindowId window, std::deque<InputEvent>& out);
    // Passes on a key-down still waiting: no text is coming for it.
    void Flush(std::deque<InputEvent>& out);
    // Whether the X event SDL handles now is a focus change. SDL then makes
    // up presses of the modifiers held in the server's key map and releases
    // of every key it had down, whenever one of our windows loses or gains
    // the X focus (as when a pull-down takes it on a bare server and hands it
    // back). Passed on, a made-up Alt press would make the real release that
    // follows look like Alt pressed alone, which closes the menu; they are
    // dropped, so the window system sees the keys as typed.
    void SetInFocusChange(bool inFocusChange) { inFocusChange_ = inFocusChange; }

private:
    std::optional<InputEvent> held_;
    int heldScancode_ = 0;
    std::unordered_map<int, char32_t> downCharacters_;  // by scancode, for the key-up
    bool inFocusChange_ = false;
};

// Native size changes not yet reported. A resize is held until the window
// manager has said whether it maximised the window too, so that a maximise
// that it reports after the new size still comes first: on X until a round
// trip to the server has brought in every event sent with the size, on other
// servers a while. The window's record holds the size meanwhile. An exposure
// meanwhile is held too: the window system's pels still have the size it
// knew, and the resize makes it repaint the window whole.
class ResizeSettling {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSettle{40};

    struct Held {
        WindowId window = 0;
        Clock::time_point due{};
        int fromWidth = 0;  // the size before the first change held
        int fromHeight = 0;
        bool exposed = false;
        // Whether the exposure must still be reported: the window is back at
        // the size the window system knows, so nothing repaints it.
        bool ExposeAfter(int width, int height) const {
            return exposed && width == fromWidth && height == fromHeight;
        }
    };

    // A change from width x height; a later one keeps the first size.
    void Hold(WindowId window, int width, int height);
    bool Holds(WindowId window) const { return held_.count(window) != 0; }
    // Notes an exposure of a window whose resize is held; false when none is.
    bool NoteExpose(WindowId window);
    bool Empty() const { return held_.empty(); }
    WindowId First() const { return held_.empty() ? 0 : held_.begin()->first; }
    // Forgets the window's held resize, returning it.
    std::optional<Held> Take(WindowId window);
    // The resizes that are due (all of them when `all`), forgotten.
    std::vector<Held> TakeDue(bool all = false);
    // How long until the first held resize is due, at most limit (none held: limit).
    std::optional<std::chrono::milliseconds> Wait(std::optional<std::chrono::milliseconds> limit) const;

private:
    std::map<WindowId, Held> held_;
};

// The events other threads post: a wake, and events injected as though the
// user had made them. Each goes through SDL's queue, so that a thread asleep
// in SDL's wait wakes for it.
class CrossThreadEvents {
public:
    // Registers the wake event's type; call once SDL's events are up.
    void Start();
    // Whether the event is a wake (and so handled).
    bool IsWake(const SDL_Event& event);
    void Wake();
    void Inject(const InputEvent& event);
    // Moves the injected events to out; true when there were any.
    bool TakeInjected(std::deque<InputEvent>& out);

private:
    Uint32 wakeEvent_ = SDL_USEREVENT;
    std::atomic<bool> wakeQueued_{false};
    std::mutex injectedMutex_;
    std::deque<InputEvent> injected_;
};

}  // namespace platform::display
