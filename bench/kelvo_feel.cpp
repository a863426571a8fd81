// kelvo-feel: how quickly the real viewer answers, seen from outside. It runs
// the kelvo binary on a private 1920 x 1200 Xvfb with a 4000 x 3000 GIF87a,
// sends keys through XTest and watches the title and the screen through Xlib:
// Enter on the Open dialog to the title naming the file and to the first
// picture pels (the same file opened again and again), a Down key to the
// first changed pel of the client, and a size change of the frame to the
// whole client repainted with the picture back at its top. Every run's figure
// is printed, then the median, best and worst.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_options.h"
#include "support-x11/spawn.h"
#include "support-x11/xvfb.h"
#include "support/temp_dir.h"
#include "support/test_picture.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using kelvo::test::RunX11Tool;

constexpr int kScreenWidth = 1920, kScreenHeight = 1200;
constexpr int kPictureWidth = 4000, kPictureHeight = 3000;
// The part of the client that is compared: small, so that fetching it over and over adds little to
// the times.
constexpr int kStripWidth = 256, kStripHeight = 8;

// step limits how finely a time can be read: a change shows up only at the next poll.
bool WaitUntil(const std::function<bool()>& done, Clock::duration timeout = 20s, Clock::duration step = 500us) {
    return kelvo::test::PollUntil(done, timeout, step);
}

// Window ids as xdotool prints them, in decimal, for the frame and its dialogs alike; main tells a
// dialog by its id not being the frame's.
std::vector<std::string> Shown() {
    std::string out;
    RunX11Tool({"xdotool", "search", "--onlyvisible", "--classname", "kelvo"}, &out);
    return kelvo::test::NonEmptyLines(out);
}

class Viewer {
public:
    Viewer(const std::string& binary, const std::string& folder)
        : pid_(kelvo::test::SpawnChild({binary}, folder + "/kelvo.log", folder)) {}
    ~Viewer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Reads the root window, so it sees what the screen shows, dialogs over the frame included. The
// display is borrowed and has to outlive it.
class XScreen {
public:
    explicit XScreen(Display* display) : display_(display), root_(DefaultRootWindow(display)) {}

    // Pels of the root window in this area, 0x00RRGGBB, top row first.
    std::vector<uint32_t> Grab(int left, int top, int width, int height) const {
        std::vector<uint32_t> pels;
        // The area has to lie on the screen, or the server answers with an error. On null the
        // vector comes back empty, which no expected strip equals.
        XImage* image = XGetImage(display_, root_, left, top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr) return pels;
        pels.reserve(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pels;
    }
    uint32_t At(int x, int y) const {
        const auto pel = Grab(x, y, 1, 1);
        return pel.empty() ? 0 : pel[0];
    }

    std::string Title(Window window) const {
        char* name = nullptr;
        std::string title;
        if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
        }
        return title;
    }

    // Press and release through XTest, to whichever window has the focus.
    void Key(KeySym key) const {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        // Without the flush the key could stay in Xlib's buffer, and the wait would be timed from
        // a key not yet sent.
        XFlush(display_);
    }

private:
    Display* display_;
    Window root_;
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Every run in the order measured, then the median, best and worst.
void Report(const std::string& what, const std::vector<double>& runs) {
    std::printf("%s, %zu runs (ms):", what.c_str(), runs.size());
    for (const double ms : runs) std::printf(" %.1f", ms);
    const auto [best, worst] = std::minmax_element(runs.begin(), runs.end());
    std::printf("\n    median %.2f ms, best %.2f, worst %.2f\n", Median(runs), *best, *worst);
}

// The load averages, for the figures' context: the machine may be shared.
std::string Load() {
    std::string load;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, f) != nullptr) load = line;
        std::fclose(f);
    }
    if (const auto cut = load.find(' ', load.find(' ', load.find(' ') + 1) + 1); cut != std::string::npos)
        load.resize(cut);
    return load;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "kelvo-feel: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string binary = KELVO_BINARY;
    int opens = 20, scrolls = 20, repaints = 20;
    kelvo::bench::Options options("The real viewer on a private Xvfb, timed from outside through Xlib and XTest.", "kelvo-feel");
    options.Text("--kelvo", binary, "the viewer to time", "BINARY");
    options.Number("--opens", opens, "files opened (20)", 1, 1000000);
    options.Number("--scrolls", scrolls, "scrolls (20)", 1, 1000000);
    options.Number("--repaints", repaints, "repaints (20)", 1, 1000000);
    if (const std::optional<int> status = options.Parse(argc, argv)) return *status;

    std::string why;
    auto xvfb = kelvo::test::Xvfb::Start(&why, kScreenWidth, kScreenHeight);
    if (xvfb == nullptr) return Fail("no Xvfb: " + why);
    xvfb->Export();
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(xvfb->Display().c_str()));
    if (display == nullptr) return Fail("cannot open display " + xvfb->Display());
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &event, &error, &major, &minor)) return Fail("no XTest on the server");
    const XScreen screen(display.get());

    kelvo::test::TempDir dir;
    std::printf("writing a %d x %d GIF87a...\n", kPictureWidth, kPictureHeight);
    if (!kelvo::test::SaveBytes(dir.File("BIG.GIF"), kelvo::test::PictureFile(kPictureWidth, kPictureHeight))) return Fail("cannot write the picture");

    Viewer viewer(binary, dir.path().string());
    if (!viewer.Started()) return Fail("cannot start " + binary);
    // A failure shows what the viewer said.
    const auto fail = [&](const std::string& reason) {
        if (FILE* log = std::fopen(dir.File("kelvo.log").c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, log) != nullptr) std::fprintf(stderr, "kelvo: %s", line);
            std::fclose(log);
        }
        return Fail(reason);
    };
    std::string frameId;
    if (!WaitUntil([&] {
            std::string out;
            RunX11Tool({"xdotool", "search", "--onlyvisible", "--name", "^KELVO - "}, &out);
            const auto ids = kelvo::test::NonEmptyLines(out);
            if (ids.size() == 1) frameId = ids[0];
            return !frameId.empty() && Shown().size() == 2;
        }, 20s, 20ms))
        return fail("no frame with the About dialog");
    const Window frame = std::strtoul(frameId.c_str(), nullptr, 10);
    for (const auto& id : Shown())
        if (id != frameId) {
            RunX11Tool({"xdotool", "windowfocus", "--sync", id});
            RunX11Tool({"xdotool", "key", "Return"});
        }
    if (!WaitUntil([] { return Shown().size() == 1; }, 20s, 20ms)) return fail("the About dialog stays");

    // The whole screen for the frame, as a maximised frame has it.
    RunX11Tool({"xdotool", "windowmove", "--sync", frameId, "0", "0"});
    RunX11Tool({"xdotool", "windowsize", "--sync", frameId, std::to_string(kScreenWidth),
                std::to_string(kScreenHeight)});
    // The client is the white area below the menu bar: the first run of 16
    // white pels down the middle column and along the middle row.
    const auto firstWhiteRun = [](const std::vector<uint32_t>& line) {
        for (size_t i = 0, run = 0; i < line.size(); ++i) {
            run = line[i] == 0xFFFFFFu ? run + 1 : 0;
            if (run == 16) return static_cast<int>(i) - 15;
        }
        return -1;
    };
    int clientTop = -1, clientLeft = -1;
    if (!WaitUntil([&] {
            clientTop = firstWhiteRun(screen.Grab(kScreenWidth / 2, 0, 1, kScreenHeight / 2));
            clientLeft = firstWhiteRun(screen.Grab(0, kScreenHeight / 2, kScreenWidth / 2, 1));
            return clientTop > 0 && clientLeft >= 0;
        }, 20s, 20ms))
        return fail("no blank client after resizing the frame");
    std::printf("screen %d x %d, client from (%d, %d), picture %d x %d; load before: %s\n", kScreenWidth,
                kScreenHeight, clientLeft, clientTop, kPictureWidth, kPictureHeight, Load().c_str());

    const auto strip = [&] { return screen.Grab(clientLeft, clientTop, kStripWidth, kStripHeight); };
    // The picture row the strip shows from column 0 on, if it shows one.
    const auto shownRow = [&](const std::vector<uint32_t>& pels) -> std::optional<int> {
        if (pels.empty()) return std::nullopt;
        for (int row = 0; row < 255; ++row) {
            if (kelvo::test::PicturePel(0, row) != pels[0]) continue;
            for (int y = 0; y < kStripHeight; ++y)
                for (int x = 0; x < kStripWidth; ++x)
                    if (pels[size_t(y) * kStripWidth + size_t(x)] != kelvo::test::PicturePel(x, row + y)) return std::nullopt;
            return row;
        }
        return std::nullopt;
    };
    // A line down, timed to the first changed pel of the strip.
    const auto lineDown = [&]() -> std::optional<double> {
        const auto before = strip();
        const auto start = Clock::now();
        screen.Key(XK_Down);
        if (!WaitUntil([&] { return strip() != before; }, 5s, 100us)) return std::nullopt;
        return Milliseconds(Clock::now() - start);
    };

    // Each open after the first starts from a view moved a line down, so
    // that the picture shown from its top again is the new paint.
    std::vector<double> toTitles, toPictures;
    for (int run = 0; run < opens; ++run) {
        RunX11Tool({"xdotool", "windowfocus", "--sync", frameId});
        if (run > 0) {
            if (!lineDown()) return fail("a Down key changed nothing in the client");
            std::this_thread::sleep_for(50ms);
        }
        RunX11Tool({"xdotool", "key", "--delay", "60", "F10", "f", "o"});
        std::string dialog;
        if (!WaitUntil([&] {
                for (const auto& id : Shown())
                    if (id != frameId) dialog = id;
                return !dialog.empty();
            }, 20s, 20ms))
            return fail("no Open dialog");
        RunX11Tool({"xdotool", "windowfocus", "--sync", dialog});
        RunX11Tool({"xdotool", "key", "--delay", "60", "Tab", "b"});
        std::this_thread::sleep_for(300ms);
        if (shownRow(strip()) == 0) return fail("the picture shows from its top before the file is opened");

        const auto enter = Clock::now();
        screen.Key(XK_Return);
        bool working = false;
        std::optional<Clock::duration> toTitle, toPels;
        WaitUntil([&] {
            const auto now = Clock::now();
            const std::string title = screen.Title(frame);
            if (title.ends_with("Working...")) working = true;
            if (!toTitle && working && title.ends_with("\\BIG.GIF")) toTitle = now - enter;
            if (!toPels && shownRow(strip()) == 0) toPels = now - enter;
            return toTitle && toPels;
        });
        if (!toTitle) return fail("the title never named the file: " + screen.Title(frame));
        if (!toPels) return fail("the picture's first pels never showed in the client");
        toTitles.push_back(Milliseconds(*toTitle));
        toPictures.push_back(Milliseconds(*toPels));
        if (!WaitUntil([] { return Shown().size() == 1; }, 20s, 20ms)) return fail("the Open dialog stays");
    }
    Report("Open to picture: Enter to the title naming the file", toTitles);
    Report("Enter to the picture's first pels in the client", toPictures);

    RunX11Tool({"xdotool", "windowfocus", "--sync", frameId});
    std::this_thread::sleep_for(100ms);
    std::vector<double> times;
    for (int i = 0; i < scrolls; ++i) {
        const auto ms = lineDown();
        if (!ms) return fail("a Down key changed nothing in the client");
        times.push_back(*ms);
        std::this_thread::sleep_for(50ms);
    }
    Report("Down to the first changed client pel (1-line scroll)", times);

    // A frame 4 pels smaller, then back: each size change repaints the whole
    // client with the picture from its top again, after a line down that
    // moved it.
    std::vector<double> sized;
    for (int i = 0; i < repaints; ++i) {
        const int shrink = i % 2 == 0 ? 4 : 0;
        if (!lineDown()) return fail("a Down key changed nothing in the client");
        std::this_thread::sleep_for(50ms);
        const auto start = Clock::now();
        XResizeWindow(display.get(), frame, static_cast<unsigned>(kScreenWidth - shrink),
                      static_cast<unsigned>(kScreenHeight - shrink));
        XFlush(display.get());
        if (!WaitUntil([&] { return shownRow(strip()) == 0; }, 5s, 100us))
            return fail("a size change of the frame did not show the picture from its top");
        sized.push_back(Milliseconds(Clock::now() - start));
        std::this_thread::sleep_for(100ms);
    }
    Report("Size change to the whole client repainted (full repaint)", sized);
    std::printf("load after: %s\n", Load().c_str());
    return 0;
}
