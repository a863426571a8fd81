// Top-level surfaces and their presentation. Damage is collected under the
// surface lock and presented by the owner thread, right away when it drew
// itself and otherwise at its next pass through its message loop (which the
// drawing thread wakes).
#include "window/top_level.h"

#include <algorithm>
#include <vector>

#include "common/no_destructor.h"
#include "display/pels.h"
#include "graphics/scale.h"
#include "window/queue.h"

namespace platform::window {
namespace {

// Changed areas of a top-level surface travel from here to the display. AddDamage joins them into
// one rectangle under the surface's mutex, and Flush presents that rectangle and clears it, using
// Device's buffer and scaled coordinates when the UI scale is above 1. Between BeginPaintPresents
// and EndPaintPresents the owner's damage only collects, and the outermost end flushes it. A
// registry shared by all threads maps native ids to handles and holds weak pointers, so it keeps
// no surface alive.
constexpr uint32_t kUnpainted = 0x00FFFFFF;

// Paints under way on this thread.
thread_local int paintDepth = 0;

struct Registry {
    std::mutex mutex;
    std::map<display::WindowId, HWND> byNative;
    std::vector<std::weak_ptr<TopLevel>> all;
};

Registry& registry() {
    static NoDestructor<Registry> instance;
    return *instance;
}

}  // namespace

// The constructing thread becomes the owner, so build this on the thread whose message loop is to
// present it.
TopLevel::TopLevel(HWND window, display::WindowKind windowKind, HMQ hmq)
    : hwnd(window), kind(windowKind), queue(hmq), owner(std::this_thread::get_id()) {
    // A top-level frame made directly has them all; a dialog's template and a
    // message box say which they have.
    if (kind == display::WindowKind::Frame) frameParts = display::kNativeFrameParts;
}

void TopLevel::Resize(int32_t width, int32_t height) {
    std::lock_guard lock(mutex);
    if (width == surface.width && height == surface.height) return;
    // A refused size leaves an empty surface, which Flush does not present; the next accepted size
    // starts from unpainted pels, not from the old contents.
    if (!display::IsSaneWindowSize(width, height)) {
        surface = graphics::Surface();
    } else if (surface.pels.empty()) {
        surface = graphics::Surface(width, height, kUnpainted);
    } else {
        surface = display::ResizedKeepingTopLeft(surface, width, height, kUnpainted);
    }
    damage = graphics::Intersect(damage, surface.Bounds());
}

// Takes no lock itself: call it with the mutex held, as Flush does. Null means there is no scaled
// buffer to present.
graphics::Surface* TopLevel::Device() {
    const int scale = UiScale();
    // Widened to 64 bits before multiplying, so a large size cannot overflow ahead of the check.
    if (scale == 1 || surface.pels.empty() || !display::IsSaneWindowSize(int64_t{surface.width} * scale,
                                                                         int64_t{surface.height} * scale)) {
        device = graphics::Surface();
        return nullptr;
    }
    if (device.width != surface.width * scale || device.height != surface.height * scale) {
        device = graphics::Surface(surface.width * scale, surface.height * scale);
        graphics::ScaleUp(surface, device, scale, surface.Bounds());
    }
    return &device;
}

int UiScale() {
    const display::Display* d = display::Current();
    return d == nullptr ? 1 : std::clamp(d->Scale(), 1, graphics::kMaxScale);
}

void TopLevel::AddDamage(const graphics::Rect& rect) {
    bool own;
    {
        std::lock_guard lock(mutex);
        // One rectangle holds everything: damage from x 0 to 10 joined with 50 to 60 becomes 0 to
        // 60.
        damage = graphics::Union(damage, graphics::Intersect(rect, surface.Bounds()));
        own = std::this_thread::get_id() == owner;
    }
    if (own) {
        // The damage stays recorded until EndPaintPresents flushes it.
        if (paintDepth > 0) return;
        Flush();
    } else if (const auto q = FindQueue(queue)) {
        q->Source().Wake();
    }
}

void BeginPaintPresents() { ++paintDepth; }

void EndPaintPresents() {
    // With two paints nested, the first end goes from 2 to 1 and presents nothing; the second
    // reaches 0 and flushes.
    if (paintDepth > 0) --paintDepth;
    if (paintDepth == 0) FlushOwnTopLevels();
}

void TopLevel::Flush() {
    display::Display* d = display::Current();
    // Held through Present, so that SurfaceTarget::Draw, which takes the same mutex, cannot change
    // the pels midway.
    std::lock_guard lock(mutex);
    if (damage.IsEmpty()) return;
    if (d != nullptr && native != 0 && !surface.pels.empty()) {
        if (UiScale() == 1)
            d->Present(native, surface, damage);
        else if (const graphics::Surface* pels = Device())
            d->Present(native, *pels, graphics::ScaleRect(damage, UiScale()));
    }
    // Cleared even when nothing could be presented, for example before the native window exists;
    // PresentAll marks the whole surface again.
    damage = {};
}

void TopLevel::PresentAll() {
    {
        std::lock_guard lock(mutex);
        damage = surface.Bounds();
    }
    Flush();
}

void RegisterNative(display::WindowId native, HWND hwnd) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.byNative[native] = hwnd;
}

void UnregisterNative(display::WindowId native) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.byNative.erase(native);
}

HWND TopLevelOfNative(display::WindowId native) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.byNative.find(native);
    return found == r.byNative.end() ? 0 : found->second;
}

void TrackTopLevel(const std::shared_ptr<TopLevel>& topLevel) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.all, [](const std::weak_ptr<TopLevel>& t) { return t.expired(); });
    r.all.push_back(topLevel);
}

void ForgetTopLevel(const TopLevel* topLevel) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.all, [topLevel](const std::weak_ptr<TopLevel>& t) {
        // Matches by pointer as well as by expiry, because the caller may still hold the surface
        // alive.
        const auto held = t.lock();
        return held == nullptr || held.get() == topLevel;
    });
}

bool HasUnpresentedDamage() {
    // Strong pointers are copied first, so no surface's mutex is taken while the registry's lock
    // is held.
    std::vector<std::shared_ptr<TopLevel>> all;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        for (const auto& weak : r.all) {
            if (auto t = weak.lock()) all.push_back(std::move(t));
        }
    }
    for (const auto& t : all) {
        std::lock_guard lock(t->mutex);
        // Damage without a native window does not count, since Flush could not present it.
        if (!t->damage.IsEmpty() && t->native.load() != 0) return true;
    }
    return false;
}

void FlushOwnTopLevels() {
    std::vector<std::shared_ptr<TopLevel>> own;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        for (const auto& weak : r.all) {
            if (auto t = weak.lock(); t != nullptr && t->owner == std::this_thread::get_id()) own.push_back(t);
        }
    }
    for (const auto& t : own) t->Flush();
}

}  // namespace platform::window
