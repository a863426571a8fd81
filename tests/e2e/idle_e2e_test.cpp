// On a bare server and under a window manager alike: the idle viewer sleeps
// (with nothing to do none of its threads wakes, in every state a person
// leaves it in), and the mouse wheel scrolls the picture.
#include <dirent.h>

#include <fstream>
#include <string>

#include "viewer_fixture.h"

namespace kelvo::test {
namespace {

// The voluntary context switches of every thread of a process: each time one
// of them went to sleep, having woken before.
long SleepsOf(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr) return -1;
    long total = 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::atol(line.c_str() + 24);
    }
    closedir(folder);
    return total;
}

TEST_P(BothDesktops, TheIdleViewerDoesNotWakeInAnyState) {
    dir_.Write("GOOD.GIF", PictureFile(64, 48));
    dir_.Write("NOTGIF.GIF", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'});
    // On a loaded machine what the last action asked for may still be under
    // way in the first window of 1.5 s; a viewer that wakes by itself wakes
    // in every one.
    const auto wakeUps = [&](const char* state) {
        std::this_thread::sleep_for(300ms);
        long woke = 0;
        for (int window = 0; window < 3; ++window) {
            const long before = SleepsOf(viewer_->Pid());
            std::this_thread::sleep_for(1500ms);
            const long after = SleepsOf(viewer_->Pid());
            ASSERT_GE(before, 0);
            woke = after - before;
            if (woke <= 1) return;
        }
        ADD_FAILURE() << "the viewer woke " << woke << " times in 1.5 s, three times running, with " << state;
    };
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    wakeUps("the About dialog up");
    PressIn(Dialog(), {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the About dialog stays";
    PressIn(frame_, {"F10", "f"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 2; })) << "no pull-down";
    wakeUps("a pull-down open");
    PressIn(frame_, {"Escape", "Escape"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the pull-down stays";
    std::string dialog = OpenDialog({"F10", "f", "o"});
    ASSERT_FALSE(dialog.empty());
    wakeUps("the Open dialog up");
    PressIn(dialog, {"Tab", "n", "Return"});
    std::string report;
    ASSERT_TRUE(WaitUntil([&] { return !(report = FindWindow("^File Error$")).empty(); })) << "no report box";
    wakeUps("a message box up");
    PressIn(report, {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the report box stays";
    dialog = OpenDialog({"F10", "f", "o"});
    ASSERT_FALSE(dialog.empty());
    PressIn(dialog, {"Tab", "g", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return Title().find("GOOD.GIF") != std::string::npos; })) << Title();
    ASSERT_TRUE(WaitUntil([&] { return Shown().size() == 1; })) << "the Open dialog stays";
    wakeUps("a picture shown");
}

// Three lines a notch: down over the picture, across with Shift, and with
// the sideways wheel (buttons 4 to 7: up, down, left, right).
TEST_P(BothDesktops, TheWheelScrollsThePicture) {
    ShowLargePicture();
    ASSERT_FALSE(HasFatalFailure());
    const int w = client_.width, h = client_.height;
    const std::string x = std::to_string(client_.left + w / 2), y = std::to_string(client_.top + h / 2);
    ASSERT_EQ(RunX11Tool({"xdotool", "mousemove", x, y, "click", "--repeat", "2", "--delay", "50", "5"}), 0);
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 0, 6)) << "after two notches down";
    ASSERT_EQ(RunX11Tool({"xdotool", "keydown", "shift", "click", "5", "keyup", "shift"}), 0);
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 3, 6)) << "after a notch down with Shift";
    ASSERT_EQ(RunX11Tool({"xdotool", "click", "7"}), 0);
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 6, 6)) << "after a notch right";
    ASSERT_EQ(RunX11Tool({"xdotool", "click", "4"}), 0);
    EXPECT_TRUE(ShowsPicture(0, 0, w, h, 6, 3)) << "after a notch up";
}

INSTANTIATE_TEST_SUITE_P(Desktops, BothDesktops, ::testing::Bool(), DesktopName);

}  // namespace
}  // namespace kelvo::test
