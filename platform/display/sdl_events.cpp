/*
 * Turns SDL input into InputEvents on the caller's queue, times held resizes and lets other
 * threads reach the event loop. A key-down passes through Key into held_ and leaves through Text,
 * with its character, or through Flush without one, so whoever drains SDL must call Flush once no
 * text can follow. Only CrossThreadEvents guards its state, with an atomic flag and a mutex;
 * KeyPairing and ResizeSettling have no lock and belong to one thread.
 */
#include "display/sdl_events.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "display/sdl_keys.h"
#include "text/utf8.h"

namespace platform::display {

void KeyPairing::Key(const SDL_KeyboardEvent& event, WindowId window, std::deque<InputEvent>& out) {
    if (inFocusChange_) return;
    // A key-down still held goes out before this event, which keeps the order typed; a quick press
    // and release therefore gives down, then up.
    Flush(out);
    const Uint16 mod = event.keysym.mod;
    InputEvent key{.type = event.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp,
                   .window = window,
                   .shift = (mod & KMOD_SHIFT) != 0,
                   .ctrl = (mod & KMOD_CTRL) != 0,
                   .alt = (mod & KMOD_ALT) != 0,
                   .repeat = event.repeat != 0};
    key.key = VirtualKeyOf(event.keysym.sym, key.shift);
    const int scancode = static_cast<int>(event.keysym.scancode);
    if (key.type == EventType::KeyUp) {
        // SDL sends no text with a release, so the character comes from the press. The scancode
        // finds it even if Shift changed in between and altered the keysym.
        if (auto found = downCharacters_.find(scancode); found != downCharacters_.end()) {
            key.character = found->second;
            downCharacters_.erase(found);
        }
        out.push_back(key);
        return;
    }
    // Provisional: Text overwrites this character, here and in downCharacters_, if text arrives
    // while the key is held.
    key.character = FallbackCharacter(key.key, event.keysym.sym, key.ctrl);
    held_ = key;
    heldScancode_ = scancode;
    downCharacters_[scancode] = key.character;
}

void KeyPairing::Text(const SDL_TextInputEvent& event, WindowId window, std::deque<InputEvent>& out) {
    const std::string_view text(event.text);
    for (size_t offset = 0; offset < text.size();) {
        const text::Decoded decoded = text::DecodeAt(text, offset);
        offset += decoded.length;
        // Only the first code point joins the held key. Text "ab" behind one press gives that key
        // with 'a', then a separate key-down with 'b' and no key set.
        if (held_) {
            // The text of the key just pressed: one event carries both.
            held_->character = decoded.codePoint;
            downCharacters_[heldScancode_] = decoded.codePoint;
            Flush(out);
            continue;
        }
        const SDL_Keymod mod = SDL_GetModState();
        out.push_back({.type = EventType::KeyDown,
                       .window = window,
                       .character = decoded.codePoint,
                       .shift = (mod & KMOD_SHIFT) != 0,
                       .ctrl = (mod & KMOD_CTRL) != 0,
                       .alt = (mod & KMOD_ALT) != 0});
    }
}

void KeyPairing::Flush(std::deque<InputEvent>& out) {
    if (!held_) return;
    out.push_back(*held_);
    held_.reset();
}

void ResizeSettling::Hold(WindowId window, int width, int height) {
    const auto due = Clock::now() + kSettle;
    if (const auto found = held_.find(window); found != held_.end()) {
        // Only the deadline moves. After 800 to 900 to 800 wide, fromWidth is still 800, so
        // ExposeAfter can tell that the size came back.
        found->second.due = due;
        return;
    }
    held_[window] = Held{.window = window, .due = due, .fromWidth = width, .fromHeight = height};
}

bool ResizeSettling::NoteExpose(WindowId window) {
    const auto found = held_.find(window);
    if (found == held_.end()) return false;
    found->second.exposed = true;
    return true;
}

std::optional<ResizeSettling::Held> ResizeSettling::Take(WindowId window) {
    const auto found = held_.find(window);
    if (found == held_.end()) return std::nullopt;
    const Held held = found->second;
    held_.erase(found);
    return held;
}

std::vector<ResizeSettling::Held> ResizeSettling::TakeDue(bool all) {
    const auto now = Clock::now();
    std::vector<Held> due;
    for (auto it = held_.begin(); it != held_.end();) {
        if (all || it->second.due <= now) {
            due.push_back(it->second);
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

std::optional<std::chrono::milliseconds> ResizeSettling::Wait(std::optional<std::chrono::milliseconds> limit) const {
    if (held_.empty()) return limit;
    Clock::time_point first = Clock::time_point::max();
    for (const auto& [window, held] : held_) first = std::min(first, held.due);
    // Rounded up, so that 0.4 ms left waits 1 ms; rounding down would give 0 and wake the caller
    // before anything is due.
    const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now());
    // An overdue resize gives 0, not a negative wait. A limit passed in must not be negative, as
    // clamp needs ordered bounds.
    return std::clamp(untilDue, std::chrono::milliseconds(0), limit.value_or(std::chrono::milliseconds(INT_MAX)));
}

void CrossThreadEvents::Start() {
    // SDL returns -1 when no event types are left; wakeEvent_ then stays SDL_USEREVENT.
    if (const Uint32 type = SDL_RegisterEvents(1); type != static_cast<Uint32>(-1)) wakeEvent_ = type;
}

bool CrossThreadEvents::IsWake(const SDL_Event& event) {
    if (event.type != wakeEvent_) return false;
    // acq_rel: whatever the waker did before its Wake is seen from here on.
    wakeQueued_.exchange(false, std::memory_order_acq_rel);
    return true;
}

void CrossThreadEvents::Wake() {
    // One wake event in SDL's queue at a time serves any number of wakes, and
    // keeps a flood of posts from filling the queue.
    if (wakeQueued_.exchange(true, std::memory_order_acq_rel)) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    // Without a queued event nothing would reach IsWake to clear the flag, and every later Wake
    // would return early.
    if (SDL_PushEvent(&event) != 1) wakeQueued_.store(false, std::memory_order_release);
}

void CrossThreadEvents::Inject(const InputEvent& event) {
    {
        std::lock_guard lock(injectedMutex_);
        injected_.push_back(event);
    }
    // The event is stored before the wake, so the woken thread finds it in TakeInjected.
    Wake();
}

bool CrossThreadEvents::TakeInjected(std::deque<InputEvent>& out) {
    std::lock_guard lock(injectedMutex_);
    if (injected_.empty()) return false;
    out.insert(out.end(), injected_.begin(), injected_.end());
    injected_.clear();
    return true;
}

}  // namespace platform::display
