// Another client of the X server: what a window manager or a stray program
// may do to the viewer's windows behind its back (close requests, windows
// destroyed or put out of sight), through a connection of its own.
#pragma once

#include <memory>
#include <string>

struct _XDisplay;

namespace kelvo::test {

class OutsideClient {
public:
    // Connected to the server DISPLAY names; nullptr when it cannot connect.
    static std::unique_ptr<OutsideClient> Connect();
    ~OutsideClient();
    OutsideClient(const OutsideClient&) = delete;
    OutsideClient& operator=(const OutsideClient&) = delete;

    // Each takes a window id as xdotool prints it and returns once the server
    // has done it; false when the server refused.

    // WM_DELETE_WINDOW, as a window manager sends it for a close button.
    bool RequestClose(const std::string& window);
    bool Destroy(const std::string& window);
    // Into a window of this client's that is never mapped: the window stays
    // mapped but is no longer viewable, as inside a window manager's frame
    // that is not shown yet.
    bool HideInUnmappedParent(const std::string& window);
    // Back on the root at (x, y).
    bool ToRoot(const std::string& window, int x, int y);

    // The bytes of a window's property of 8-bit items (a UTF8_STRING such as
    // _NET_WM_NAME), empty when it has none.
    std::string Bytes(const std::string& window, const std::string& property);

    // What the window manager's frame adds round the window on each side, as
    // "left, right, top, bottom" (the order of _NET_FRAME_EXTENTS, which not
    // every window manager sets); "0, 0, 0, 0" on a bare server.
    std::string FrameExtents(const std::string& window);

    // Whether the server stacks `upper` above `lower`, each taken with the
    // window manager's frame around it where there is one.
    bool StackedAbove(const std::string& upper, const std::string& lower);

private:
    explicit OutsideClient(_XDisplay* display) : display_(display) {}
    bool Synced();

    _XDisplay* display_;
    unsigned long hiddenParent_ = 0;
};

}  // namespace kelvo::test
