// The in-memory display: a fixed desktop, each window kept as a surface, input
// injected by the automation API, snapshots of one window or of the whole
// desktop composed in stacking order. Deterministic, and safe to call from
// any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "display/display.h"
#include "display/pels.h"

namespace platform::display {

class HeadlessDisplay final : public Display {
public:
    static constexpr int kDesktopWidth = 1280;
    static constexpr int kDesktopHeight = 1024;
    static constexpr uint32_t kDesktopColour = 0x00808080;   // where no window is
    static constexpr uint32_t kUnpaintedColour = display::kUnpaintedColour;

    struct WindowState {
        WindowKind kind = WindowKind::Frame;
        ULONG frameParts = 0;
        graphics::Rect bounds{};
        std::string title{};
        bool visible = false;
        WindowId owner = 0;
        std::optional<Icon> icon{};
    };

    // A desktop of kDesktopWidth x kDesktopHeight window system pels, each
    // `scale` native pels a side.
    explicit HeadlessDisplay(int scale = 1) : scale_(scale) {}

    DisplayKind Kind() const override { return DisplayKind::Headless; }
    SIZEL DesktopSize() const override { return {kDesktopWidth * scale_, kDesktopHeight * scale_}; }
    int Scale() const override { return scale_; }
    WindowId CreateWindow(const WindowSpec& wanted, std::string* error) override;
    bool DestroyWindow(WindowId window) override;
    bool SetTitle(WindowId window, std::string_view title) override;
    bool SetIcon(WindowId window, const Icon& icon) override;
    bool Show(WindowId window, bool visible) override;
    bool SetBounds(WindowId window, const graphics::Rect& bounds) override;
    bool Present(WindowId window, const graphics::Surface& surface, const graphics::Rect& damage) override;
    bool Raise(WindowId window) override;
    bool Activate(WindowId window) override;
    bool WindowManagerDrawsTitles() override { return true; }
    bool Wait(std::chrono::milliseconds timeout) override;
    void Wake() override;
    std::optional<InputEvent> Poll() override;
    void Inject(const InputEvent& event) override;

    // What the automation API reads.
    std::optional<WindowState> Query(WindowId window) const;
    // Every window, bottom of the stacking order first.
    std::vector<WindowId> StackingOrder() const;
    // Events injected and not yet polled.
    size_t PendingEventCount() const;
    // The window holding the native input focus, 0 if none.
    WindowId FocusWindow() const;
    // The window's pels as last presented (hidden windows too).
    std::optional<graphics::Surface> SnapshotWindow(WindowId window) const;
    // The desktop as a person would see it: the visible windows over the
    // desktop colour, in stacking order.
    graphics::Surface SnapshotDesktop() const;

private:
    struct Window {
        WindowState state;
        graphics::Surface pels;
    };

    Window* Find(WindowId window);
    const Window* Find(WindowId window) const;
    void MoveFocus(WindowId to);  // mutex held

    const int scale_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<WindowId, Window> windows_;
    std::vector<WindowId> stacking_;  // bottom first
    std::deque<InputEvent> events_;
    WindowId nextId_ = 1;
    WindowId focus_ = 0;
    bool woken_ = false;
};

}  // namespace platform::display
