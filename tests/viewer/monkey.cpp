// The viewer monkey (monkey.h). Each step is one random action through real
// input (keys, clicks, drags, wheel turns, resizes, file choices); then the automation API waits until everything is idle (a hang ends
// the process there) and the rules are checked: the title is the title rule's,
// Open and Info are enabled as the viewer state says, a decode in progress
// waits for an answer, and in a quiet moment no file, search, segment,
// window or drawing object is left over from before.
#include "tests/viewer/monkey.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

#include "kelvo.h"
#include "platform/host/automation.h"
#include "platform/host/dialogs.h"
#include "platform/host/kernel.h"
#include "platform/host/window.h"
#include "support/host_counts.h"
#include "tests/viewer/viewer_fixture.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// The first two are menu item ids, asked about through Disabled; the third is a window id that
// tells the Open dialog from other active windows.
constexpr USHORT kOpenItem = 401;
constexpr USHORT kInfoItem = 501;
constexpr USHORT kOpenDialog = 100;

// The result is dropped on purpose, so a name that the file system refuses, such as one that is
// not valid UTF-8, does not stop the run.
void Save(const fs::path& path, const std::vector<uint8_t>& bytes) { (void)SaveBytes(path.string(), bytes); }

// Every pel has index 0, the given colour; the white entry only fills the colour table.
// size_t{width} widens before the multiplication, because two uint16_t values multiply as int and
// 65535 * 65535 does not fit in one.
std::vector<uint8_t> Solid(uint16_t width, uint16_t height, Rgb colour) {
    GifWriter gif;
    gif.Header(width, height, std::vector<Rgb>{colour, {255, 255, 255}}, 1)
        .Image({.width = width, .height = height})
        .Pixels(2, std::vector<uint8_t>(size_t{width} * height, 0));
    return gif.Trailer().Bytes();
}

std::vector<uint8_t> Interlaced(uint16_t width, uint16_t height) {
    GifWriter gif;
    gif.Header(width, height, std::vector<Rgb>{{9, 9, 9}, {200, 10, 10}}, 0)
        .Image({.width = width, .height = height, .flags = ImageFlags(false, true, 1)});
    std::vector<uint8_t> pels(size_t{width} * height);
    // Every third pel in stored order has index 1. The count runs on across rows: at width 97,
    // where 97 % 3 is 1, the pattern shifts by one pel from each stored row to the next.
    for (size_t i = 0; i < pels.size(); ++i) pels[i] = static_cast<uint8_t>(i % 3 == 0);
    return gif.Pixels(2, pels).Trailer().Bytes();
}

// Valid, damaged and refused files, files that are not plain files, odd
// names, and folders to move through.
void MakeFolder(const fs::path& root) {
    fs::create_directories(root / "SUB" / "DEEP");
    fs::create_directories(root / "Z");
    // On a POSIX file system the backslash is an ordinary character, so this is one folder named
    // a\b, not b inside a.
    fs::create_directories(root / "a\\b");
    fs::create_directories(root / "-F-");
    fs::create_directories(root / "DIR.GIF");
    const std::vector<uint8_t> picture = PictureFile(64, 48);
    Save(root / "GOOD.GIF", picture);
    Save(root / "BIG.GIF", PictureFile(1500, 1100));
    Save(root / "TINY.GIF", Solid(1, 1, {0, 200, 0}));
    Save(root / "WIDE.GIF", Solid(2000, 3, {0, 0, 200}));
    Save(root / "INTER.GIF", Interlaced(97, 61));
    std::vector<uint8_t> cut = PictureFile(120, 90, false);
    // Half the bytes are dropped, so the file stops partway through instead of at a proper end.
    cut.resize(cut.size() / 2);
    Save(root / "CUT.GIF", cut);
    Save(root / "NOEND.GIF", PictureFile(40, 30, false));
    Save(root / "BAD.GIF", BadImages(300));
    Save(root / "MAP.GIF", EndsInsideTheColourMap());
    std::vector<uint8_t> gif89 = picture;
    // Byte 4 of the signature is the last digit of the version, so GIF87a becomes GIF89a while the
    // rest of the file stays as it was.
    gif89[4] = '9';
    Save(root / "GIF89.GIF", gif89);
    Save(root / "EMPTY.GIF", {});
    Save(root / "TEXT.gif", {'h', 'e', 'l', 'l', 'o'});
    GifWriter huge;
    // The header claims 30000 by 30000 pels, 900 million, but the trailer follows at once with no
    // image between them.
    Save(root / "HUGE.GIF", huge.Header(30000, 30000, std::vector<Rgb>{{1, 1, 1}, {2, 2, 2}}).Trailer().Bytes());
    Save(root / "S.GIF", Solid(10, 10, {250, 0, 0}));
    // A single file name to POSIX, yet read as a DOS path it goes through Z and back to S.GIF. The
    // two files have different colours, so a mix-up shows in the picture.
    Save(root / "Z\\..\\S.GIF", Solid(10, 10, {0, 0, 250}));
    Save(root / "A picture whose name is much longer than eight and three and runs on.gif", picture);
    Save(root / "\xC3\xA9t\xC3\xA9.gif", picture);
    Save(root / "bad\xFF\xFEutf8.gif", picture);
    Save(root / "new\nline.gif", picture);
    // Looks like a DOS path relative to drive C:, the drive that RunMonkey maps to this folder.
    Save(root / "C:x.gif", picture);
    Save(root / "SUB" / "IN.GIF", Solid(300, 200, {10, 100, 10}));
    Save(root / "SUB" / "DEEP" / "DOWN.GIF", picture);
    Save(root / "a\\b" / "AB.GIF", picture);
    (void)::mkfifo((root / "PIPE.GIF").c_str(), 0600);
    std::error_code ignored;
    // The targets are relative and so are resolved from the link's own folder. LOOP.GIF names
    // itself and can never be opened, DANGLE.GIF names a file that is not made here, and LINK.GIF
    // leads to a good picture.
    fs::create_symlink("LOOP.GIF", root / "LOOP.GIF", ignored);
    fs::create_symlink("NOWHERE.GIF", root / "DANGLE.GIF", ignored);
    fs::create_symlink("GOOD.GIF", root / "LINK.GIF", ignored);
}

// Plays one run: Step sends one action, Play waits for idle, and Check compares the program's
// globals and windows with the rules. All choices draw from random_, so adding, removing or
// reordering a draw changes everything a given seed does afterwards.
class Monkey {
public:
    Monkey(const MonkeyRun& run) : run_(run), random_(run.seed) {}

    MonkeyOutcome Play() {
        automation::StartProgram(KelvoMain);
        automation::WaitIdle();
        frame_ = automation::MainFrame();
        menu_ = automation::FindWindow({.id = FID_MENU, .parent = frame_});
        client_ = automation::FindWindow({.id = FID_CLIENT, .parent = frame_});
        vscroll_ = automation::FindWindow({.id = FID_VERTSCROLL, .parent = frame_});
        hscroll_ = automation::FindWindow({.id = FID_HORZSCROLL, .parent = frame_});
        if (frame_ == 0 || menu_ == 0 || client_ == 0 || vscroll_ == 0 || hscroll_ == 0)
            return Fail("the frame, its menu, its client or a scroll bar is missing");

        const auto start = std::chrono::steady_clock::now();
        // A limit of zero is switched off. With both at zero, only a broken rule or the program's
        // exit ends the loop.
        while ((run_.maxSteps == 0 || outcome_.steps < run_.maxSteps) &&
               (run_.duration == std::chrono::steady_clock::duration{} ||
                std::chrono::steady_clock::now() - start < run_.duration)) {
            Step();
            // Counted before the check, so a failure reports the number of the step that broke the
            // rule, starting from 1.
            ++outcome_.steps;
            automation::WaitIdle();
            // Must come before Check, which reads the frame, menu and scroll bars of a program
            // that is still running.
            if (automation::HasExited()) {
                outcome_.programExited = true;
                return Finish();
            }
            if (!Check()) return outcome_;
        }
        // F3 is meant for the main window, so dialogs, boxes and menus have to be gone first. Key
        // leaves F3 out of its list, which keeps it for this ending.
        Quieten();
        if (!Quiet()) return Fail("the viewer could not be brought back to its main window");
        automation::PressKey(VK_F3);
        return Finish();
    }

private:
    // Gives 0 to n - 1. For n == 0 it gives 0 without drawing a number.
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(random_() % n); }
    // Chance(12) is true for the draws 0 to 11, which is 12 in 100.
    bool Chance(int percent) { return Below(100) < static_cast<size_t>(percent); }
    template <typename T>
    const T& Pick(const std::vector<T>& from) {
        // The list must not be empty: Below(0) is 0, and from[0] would then be out of range.
        return from[Below(from.size())];
    }

    MonkeyOutcome Fail(const std::string& what) {
        outcome_.failure = what;
        return outcome_;
    }
    // The counterpart of Fail for the bool checks: it records the reason, and the false travels up
    // through Check to Play, which returns outcome_.
    bool Failed(const std::string& what) {
        outcome_.failure = what;
        return false;
    }

    // Gives 0 when the frame itself is active, so callers can read 0 as no dialog or box in front.
    HWND Front() const {
        const HWND active = automation::ActiveWindow();
        return active == frame_ ? 0 : active;
    }
    bool Disabled(USHORT item) const { return automation::MenuItemAttributes(menu_, item, MIA_DISABLED) != 0; }

    // Only the frame shows: no dialog, box or pull-down.
    bool Quiet() const {
        const auto shown = automation::FindWindows({.parent = HWND_DESKTOP, .showingOnly = true});
        return shown.size() == 1 && shown[0] == frame_;
    }

    void Step() {
        // The bounds are cumulative. In 100 steps, about 36 are keys, 15 clicks, 5 drags, 4 wheel
        // turns, 5 resizes, 25 file choices and 10 answers to a box.
        const size_t kind = Below(100);
        if (kind < 36) return Key();
        if (kind < 51) return ClickSomewhere();
        if (kind < 56) return DragSomewhere();
        if (kind < 60) return TurnTheWheel();
        if (kind < 65) return Resize();
        if (kind < 90) return ChooseFile();
        AnswerBox();
    }

    void Key() {
        static const std::vector<USHORT> keys = {VK_F10,  VK_ALT,    VK_TAB,      VK_BACKTAB,  VK_NEWLINE, VK_ENTER,
                                                 VK_ESC,  VK_SPACE,  VK_UP,       VK_DOWN,     VK_LEFT,    VK_RIGHT,
                                                 VK_HOME, VK_END,    VK_PAGEUP,   VK_PAGEDOWN, VK_F1,      VK_F2,
                                                 VK_F4,   VK_DELETE, VK_BACKSPACE};
        static const std::vector<char32_t> letters = {U'f', U'i', U'o', U'n', U's', U'a', U'b', U'r',
                                                      U'F', U'I', U'O', U'1', U' ', U'.', U'-', U'['};
        const size_t kind = Below(100);
        if (kind < 50) {
            automation::PressKey(Pick(keys), {.shift = Chance(10), .ctrl = Chance(5)});
        } else if (kind < 90) {
            automation::PressChar(Pick(letters));
        } else if (kind < 99) {
            // Pick returns a reference into this temporary vector, which lives until the end of
            // the full expression, long enough for the call.
            automation::PressChar(Pick(std::vector<char32_t>{U'f', U'i', U'o'}), {.alt = true});
        } else {
            // One key action in 100 gets here, about 0.36% of all steps, so a run of 300 steps
            // sends roughly one.
            automation::PressChar(Chance(50) ? U'x' : U'X', {.alt = Chance(50)});  // Exit is a way out too
        }
    }

    // A showing window and a point inside it, in its own coordinates.
    bool Target(HWND& hwnd, POINTL& at) {
        const auto shown = automation::FindWindows({.showingOnly = true});
        if (shown.empty()) return false;
        hwnd = Pick(shown);
        const RECTL r = automation::DesktopRect(hwnd);
        const LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
        if (cx <= 0 || cy <= 0) return false;
        // Each coordinate runs from 0 to the size less one, so the point is always inside. The
        // size check above keeps a negative size from turning into a huge size_t.
        at = {static_cast<LONG>(Below(static_cast<size_t>(cx))), static_cast<LONG>(Below(static_cast<size_t>(cy)))};
        return true;
    }

    void ClickSomewhere() {
        HWND hwnd = 0;
        POINTL at{};
        if (!Target(hwnd, at)) return;
        if (Chance(12)) {
            automation::DoubleClick(hwnd, at);
        } else {
            automation::Click(hwnd, at, Chance(85) ? 1 : 2);
        }
    }

    // A few notches either way, now and then sideways or with Shift.
    void TurnTheWheel() {
        HWND hwnd = 0;
        POINTL at{};
        if (!Target(hwnd, at)) return;
        // From -3 to 3, and 0 is possible, so a turn may carry no vertical movement at all.
        const int up = static_cast<int>(Below(7)) - 3;
        const int right = Chance(20) ? static_cast<int>(Below(5)) - 2 : 0;
        automation::Wheel(hwnd, at, up, right, {.shift = Chance(20)});
    }

    void DragSomewhere() {
        HWND hwnd = 0;
        POINTL from{}, to{};
        if (!Target(hwnd, from)) return;
        const RECTL r = automation::DesktopRect(hwnd);
        // Target has already found this window's width and height to be positive, so both ranges
        // hold at least one value.
        to = {static_cast<LONG>(Below(static_cast<size_t>(r.xRight - r.xLeft))),
              static_cast<LONG>(Below(static_cast<size_t>(r.yTop - r.yBottom)))};
        automation::Drag(hwnd, from, to, 1 + static_cast<int>(Below(6)));
    }

    void Resize() {
        if (Chance(10)) {
            automation::MaximiseNative(frame_);
            return;
        }
        const bool small = Chance(40);
        // small is drawn once for both sides: the window is either at most 160 by 160 or up to
        // 1400 by 1100, and never less than 1 either way.
        const auto side = [&](size_t large) { return static_cast<LONG>(1 + Below(small ? 160 : large)); };
        automation::ResizeNative(frame_, side(1400), side(1100));
    }

    // Through the Open dialog: opens it, or inside it picks a file, enters a
    // folder, presses Open or cancels.
    void ChooseFile() {
        const HWND front = Front();
        // This step only opens the dialog through the menu. Choosing a file in it is left to a
        // later step, after Play has waited and checked.
        if (front == 0) {
            automation::PressKey(VK_F10);
            automation::PressChar(U'f');
            automation::PressChar(U'o');
            return;
        }
        if (automation::WindowId(front) != kOpenDialog) return AnswerBox();
        // Of 100 draws, 45 go to list 104, 40 to list 103, 8 to Esc and 7 to Enter.
        const size_t kind = Below(100);
        if (kind < 45) return PickFrom(front, 104);
        if (kind < 85) return PickFrom(front, 103);
        automation::PressKey(kind < 93 ? VK_ESC : VK_NEWLINE);
    }

    // Tab to the list, then the arrows to one of its entries, then Enter.
    void PickFrom(HWND dialog, USHORT list) {
        const HWND box = automation::FindWindow({.id = list, .parent = dialog});
        // The wait lets the program handle each Tab before the focus is read again. Six tries at
        // most keep the loop from running on if the list never gets the focus.
        for (int i = 0; i < 6 && automation::FocusWindow() != box; ++i) {
            automation::PressKey(VK_TAB);
            automation::WaitIdle();
        }
        const auto contents = platform::host::ReadListBox(box);
        if (!contents || contents->items.empty()) return;
        // Home gives a known start, so the number of Downs is the index of the entry. With 5
        // entries the draw is 0 to 4, and 3 Downs reach the fourth.
        automation::PressKey(VK_HOME);
        const size_t steps = Below(contents->items.size());
        for (size_t i = 0; i < steps; ++i) automation::PressKey(VK_DOWN);
        automation::PressKey(VK_NEWLINE);
    }

    void AnswerBox() {
        if (!platform::host::OpenMessageBoxes().empty()) {
            automation::PressKey(Chance(80) ? VK_NEWLINE : VK_SPACE);
        } else {
            automation::PressKey(VK_ESC);
        }
    }

    // Answers boxes, closes dialogs and menus.
    void Quieten() {
        // The 200 tries bound the loop, so Play asks Quiet again afterwards to learn whether it
        // worked.
        for (int i = 0; i < 200 && !Quiet(); ++i) {
            const HWND front = Front();
            const bool infoOrAbout = front != 0 && automation::WindowId(front) != kOpenDialog;
            // Boxes and dialogs other than Open get Enter. The Open dialog gets Esc, as Enter
            // there could start another file, and so do menus.
            automation::PressKey(!platform::host::OpenMessageBoxes().empty() || infoOrAbout ? VK_NEWLINE : VK_ESC);
            automation::WaitIdle();
        }
    }

    bool Check() {
        // Read once, so that the checks below judge the same state: 1 is idle, 2 decoding, 3 a
        // picture shown.
        const SHORT status = sStatus;
        if (status < 1 || status > 3) return Failed("the viewer state is " + std::to_string(status));
        // Counts only when two checks in a row see state 2 and then state 3.
        if (status == 3 && lastStatus_ == 2) ++outcome_.decodes;
        lastStatus_ = status;
        // A file that gives no picture (HUGE.GIF) leaves the state it found,
        // idle too; once a picture has been shown there is no way back.
        if (pictureShown_ && status == 1) return Failed("the viewer went back to the idle state");
        pictureShown_ = pictureShown_ || status == 3;

        // A decode in progress at an idle moment waits for an answer.
        if (status == 2 && platform::host::OpenMessageBoxes().empty())
            return Failed("decoding, yet nothing waits for an answer");

        // Holds in both directions: Open must be disabled while decoding and enabled in the other
        // two states.
        if (Disabled(kOpenItem) != (status == 2))
            return Failed(std::string("Open is ") + (Disabled(kOpenItem) ? "disabled" : "enabled") + " in state " +
                          std::to_string(status));
        if (Disabled(kInfoItem) != (status == 1))
            return Failed(std::string("Info is ") + (Disabled(kInfoItem) ? "disabled" : "enabled") + " in state " +
                          std::to_string(status));

        if (!TitleFollowsTheRule()) {
            // The title is rebuilt at the end of every paint: one must make it right.
            WinInvalidateRect(client_, nullptr, FALSE);
            automation::WaitIdle();
            const RECTL r = automation::DesktopRect(client_);
            // An empty client area has nothing to paint, so outside a decode a title that is still
            // old is accepted there.
            if (status == 2 || (r.xRight > r.xLeft && r.yTop > r.yBottom)) {
                if (!TitleFollowsTheRule())
                    return Failed("the title is \"" + automation::WindowText(frame_) + "\" in state " +
                                  std::to_string(status) + " with the file " + szGlobalFileName);
            }
        }
        if (automation::NativeTitle(frame_) != automation::WindowText(frame_))
            return Failed("the native title is not the frame's title");

        if (Quiet() && !ScrollBarsShowTheView()) return false;

        // A decode may still hold its file and memory, so the counts are compared only outside
        // state 2. One bitmap is allowed, since a shown picture may keep it.
        if (status != 2 && Quiet()) {
            const HostCounts counts = CountHost({.windows = true});
            if (counts.files != 0 || counts.segments != 0 || counts.searches != 0 || counts.bitmaps > 1)
                return Failed("left over in a quiet moment: " + Describe(counts));
            // The first quiet moment sets the baseline. Later ones must match it exactly, so even
            // one window or presentation space left behind by an action is caught.
            if (!quiet_) quiet_ = counts;
            if (counts.windows != quiet_->windows || counts.deviceContexts != quiet_->deviceContexts ||
                counts.presentationSpaces != quiet_->presentationSpaces)
                return Failed("a quiet moment has " + Describe(counts) + " where the first had " + Describe(*quiet_));
        }
        return true;
    }

    // Each scroll bar holds the view's range and position, within the range,
    // and is enabled exactly when there is something to scroll.
    bool ScrollBarsShowTheView() {
        const struct {
            HWND bar;
            SHORT position, maximum;
            const char* name;
        } axes[] = {{vscroll_, sVScrollPos, sVScrollMax, "vertical"}, {hscroll_, sHScrollPos, sHScrollMax, "horizontal"}};
        for (const auto& axis : axes) {
            const automation::ScrollBarState bar = automation::ScrollBar(axis.bar);
            std::ostringstream view;
            view << axis.name << " view at " << axis.position << " of 0 to " << axis.maximum << ", its scroll bar at "
                 << bar.position << " of " << bar.first << " to " << bar.last
                 << (automation::IsEnabled(axis.bar) ? ", enabled" : ", disabled");
            // With a maximum of 0, the position must be 0, the bar must run from 0 to 0, and it
            // must be disabled.
            if (axis.position < 0 || axis.position > axis.maximum || bar.first != 0 || bar.last != axis.maximum ||
                bar.position != axis.position || automation::IsEnabled(axis.bar) != (axis.maximum > 0))
                return Failed("the " + view.str());
        }
        return true;
    }

    // "KELVO - " and "Working..." while decoding, else the file's path, cut
    // at the front behind "..." when it does not fit the 80-byte title.
    bool TitleFollowsTheRule() const {
        const std::string title = automation::WindowText(frame_);
        // The program's own title buffer must agree with the text the frame really has.
        if (title != Title) return false;
        const std::string text = sStatus == 2 ? "Working..." : szGlobalFileName;
        const std::string prefix = "KELVO - ";
        if (title.size() >= TITLE_SIZE || title.compare(0, prefix.size(), prefix) != 0) return false;
        const std::string rest = title.substr(prefix.size());
        if (rest == text) return true;
        // For the path C:\SUB\IN.GIF, 13 characters, a title ending in ...IN.GIF passes: the 6
        // characters after the dots equal the path from position 7 on. The path must be longer
        // than the cut form, and at least one character must follow the dots.
        return rest.size() > 3 && rest.compare(0, 3, "...") == 0 && text.size() > rest.size() &&
               text.compare(text.size() - (rest.size() - 3), rest.size() - 3, rest, 3) == 0;
    }

    MonkeyOutcome Finish() {
        // The exit has to come first: only then must the counts below be down to nothing. Play's
        // earlier failure returns skip this, so reports stays 0 for them.
        const int status = automation::WaitForExit();
        outcome_.reports = automation::MessageBoxes().size();
        if (status != 0) return Fail("the program ended with status " + std::to_string(status));
        const HostCounts left = CountHost({.windows = true});
        if (!(left == HostCounts{.windows = 0}))
            return Fail("left over after the program ended: " + Describe(left));
        return outcome_;
    }

    MonkeyRun run_;
    std::mt19937_64 random_;
    MonkeyOutcome outcome_;
    HWND frame_ = 0, menu_ = 0, client_ = 0, vscroll_ = 0, hscroll_ = 0;
    bool pictureShown_ = false;
    // Starts as idle, so the first check cannot count a decode.
    SHORT lastStatus_ = 1;
    // Empty until Check meets its first quiet moment.
    std::optional<HostCounts> quiet_;
};

}  // namespace

// The files are made before the drive is mapped and the program starts. The working directory
// belongs to the whole process and stays changed after the return.
MonkeyOutcome RunMonkey(const MonkeyRun& run, const std::string& folder) {
    MakeFolder(folder);
    platform::host::MapDriveC(folder);
    if (::chdir(folder.c_str()) != 0) return {.failure = "cannot enter " + folder};
    return Monkey(run).Play();
}

}  // namespace kelvo::test
