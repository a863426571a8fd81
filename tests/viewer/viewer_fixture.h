// Runs the viewer's own main on a window thread with the headless display, in
// a temporary folder that becomes the current directory, and drives it with
// real keys and clicks through the automation API.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kelvo.h"
#include "platform/host/automation.h"
#include "support/gif_writer.h"
#include "support/temp_dir.h"
#include "support/test_picture.h"

int KelvoMain(int argc, char* argv[]);

namespace kelvo::test {

namespace automation = platform::automation;

// A file of `count` images that each give one report (a code size of 1).
inline std::vector<uint8_t> BadImages(int count) {
    GifWriter gif;
    gif.Header(8, 8, std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}, 0);
    for (int i = 0; i < count; ++i) gif.Image({.width = 8, .height = 8}).Raw({1});
    return gif.Trailer().Bytes();
}

// A 256-entry colour map of which 765 bytes are missing: a report for each.
inline std::vector<uint8_t> EndsInsideTheColourMap() {
    GifWriter gif;
    return gif.Signature().Screen({.width = 8, .height = 8, .flags = 0xF7}).Raw({1, 2, 3}).Bytes();
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(chdir(dir_.path().c_str()), 0); }

    // Starts the viewer; the About dialog is up afterwards.
    void Start() {
        ASSERT_TRUE(automation::StartProgram(KelvoMain));
        automation::WaitIdle();
        frame_ = automation::MainFrame();
        ASSERT_NE(frame_, 0u);
        client_ = Child(frame_, FID_CLIENT);
        menu_ = Child(frame_, FID_MENU);
        vscroll_ = Child(frame_, FID_VERTSCROLL);
        hscroll_ = Child(frame_, FID_HORZSCROLL);
    }

    static HWND Child(HWND parent, USHORT id) { return automation::FindWindow({.id = id, .parent = parent}); }

    // The dialog or message box in front, 0 when the frame is active.
    HWND Front() const {
        const HWND active = automation::ActiveWindow();
        return active == frame_ ? 0 : active;
    }

    void Press(USHORT vk) {
        automation::PressKey(vk);
        automation::WaitIdle();
    }

    // File, then an item of it by its mnemonic, through the keyboard.
    void ChooseFromFileMenu(char32_t mnemonic) {
        automation::PressKey(VK_F10);
        automation::PressChar(U'f');
        automation::PressChar(mnemonic);
        automation::WaitIdle();
    }

    // Opens the file through the Open dialog: Tab to the file list, its first
    // letter, Enter.
    void OpenFile(const std::string& name) {
        ChooseFromFileMenu(U'o');
        ASSERT_NE(Front(), 0u) << "no Open dialog";
        automation::PressKey(VK_TAB);
        automation::TypeText(name.substr(0, 1));
        automation::PressKey(VK_NEWLINE);
        automation::WaitIdle();
    }

    std::string Title() const { return automation::WindowText(frame_); }

    bool ItemDisabled(USHORT id) const { return automation::MenuItemAttributes(menu_, id, MIA_DISABLED) != 0; }

    // Sizes the frame so that the client area is cx x cy.
    void SetClientSize(LONG cx, LONG cy) {
        const RECTL f = automation::DesktopRect(frame_), c = automation::DesktopRect(client_);
        ASSERT_TRUE(automation::ResizeNative(frame_, cx + (f.xRight - f.xLeft) - (c.xRight - c.xLeft),
                                             cy + (f.yTop - f.yBottom) - (c.yTop - c.yBottom)));
        automation::WaitIdle();
        const RECTL now = automation::DesktopRect(client_);
        ASSERT_EQ(now.xRight - now.xLeft, cx);
        ASSERT_EQ(now.yTop - now.yBottom, cy);
    }

    platform::host::BitmapPels Client() const {
        auto pels = automation::SnapshotWindow(client_);
        EXPECT_TRUE(pels.has_value());
        return pels.value_or(platform::host::BitmapPels{});
    }

    // The client's pels after a full repaint.
    platform::host::BitmapPels Repainted() {
        WinInvalidateRect(client_, nullptr, FALSE);
        automation::WaitIdle();
        return Client();
    }

    TempDir dir_;
    HWND frame_ = 0, client_ = 0, menu_ = 0, vscroll_ = 0, hscroll_ = 0;
};

inline uint32_t PelAt(const platform::host::BitmapPels& pels, int x, int yFromBottom) {
    return pels.pels[static_cast<size_t>(yFromBottom) * static_cast<size_t>(pels.width) + static_cast<size_t>(x)];
}

}  // namespace kelvo::test
