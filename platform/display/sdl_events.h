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
// servers a while. The window's record holds the size meanwhile.
class ResizeSettling {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSettle{40};

    void Hold(WindowId window) { due_[window] = Clock::now() + kSettle; }
    bool Holds(WindowId window) const { return due_.count(window) != 0; }
    bool Empty() const { return due_.empty(); }
    WindowId First() const { return due_.empty() ? 0 : due_.begin()->first; }
    // Forgets the window's held resize; true when there was one.
    bool Take(WindowId window) { return due_.erase(window) != 0; }
    // The windows whose resize is due (all of them when `all`), forgotten.
    std::vector<WindowId> TakeDue(bool all = false);
    // How long until the first held resize is due, at most limit (none held: limit).
    std::optional<std::chrono::milliseconds> Wait(std::optional<std::chrono::milliseconds> limit) const;

private:
    std::map<WindowId, Clock::time_point> due_;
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
