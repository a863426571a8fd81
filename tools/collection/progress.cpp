/*
 * Counts the finished files of a batch and shows how far it has come. Done adds to the counts on
 * each call; on a terminal it then goes through Tick, which redraws once kRedraw has passed, and
 * elsewhere it calls Draw when another tenth is reached. Draw works out the rate and the time
 * left, and Line lays out the terminal form. A waiting caller uses SecondsToNextTick to wake in
 * time for Tick.
 */
#include "tools/collection/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace kelvo::collection {
namespace {

constexpr std::chrono::milliseconds kRedraw{200};

int TerminalWidth(std::FILE* out) {
    winsize size{};
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

std::string Duration(double seconds) {
    // Rounds to the nearest second and holds negatives at 0: 59.6 gives 1:00, 3725 gives 1:02:05.
    const long total = std::max(0L, static_cast<long>(seconds + 0.5));
    char text[32];
    if (total >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

}  // namespace

// Without files the display is off, which also keeps Done from dividing by zero. lastDraw_ starts
// one interval back so that the first Tick draws at once.
Progress::Progress(std::FILE* out, bool enabled, size_t totalFiles, uint64_t totalBytes)
    : out_(out),
      enabled_(enabled && totalFiles > 0),
      terminal_(isatty(fileno(out)) != 0),
      totalFiles_(totalFiles),
      totalBytes_(totalBytes),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_ - kRedraw) {}

std::string Progress::Line(size_t done, size_t total, double megabytesPerSecond, double secondsLeft, int width) {
    char figures[128];
    std::snprintf(figures, sizeof figures, "  %zu/%zu files  %.1f MB/s  %s left", done, total, megabytesPerSecond,
                  done == 0 ? "?" : Duration(secondsLeft).c_str());
    // The 3 is the two brackets and the free last column: at width 80 with 40 characters of
    // figures the bar gets 37, and the line takes 79.
    const int barWidth = std::clamp(width - 3 - static_cast<int>(std::string(figures).size()), 10, 50);
    const int filled = total == 0 ? barWidth : static_cast<int>(static_cast<double>(barWidth) * static_cast<double>(done) / static_cast<double>(total));
    std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(barWidth - filled), '.') + "]" + figures;
    // The last column is left free: a terminal moves to the next row once it is written.
    line.resize(std::min(line.size(), static_cast<size_t>(std::max(1, width - 1))));
    return line;
}

void Progress::Done(uint64_t size, uint64_t bytesRead) {
    ++doneFiles_;
    doneSize_ += size;
    readBytes_ += bytesRead;
    if (!enabled_) return;
    if (terminal_) {
        // The last file skips the wait for kRedraw, so the line ends on the full count.
        if (doneFiles_ == totalFiles_) Draw();
        else Tick();
        return;
    }
    // With 25 files the first line comes at the third one: 30 / 25 is 1.
    const int tenths = static_cast<int>(doneFiles_ * 10 / totalFiles_);
    if (tenths > tenthsShown_) {
        tenthsShown_ = tenths;
        Draw();
    }
}

void Progress::Tick() {
    if (!enabled_ || !terminal_) return;
    if (std::chrono::steady_clock::now() - lastDraw_ >= kRedraw) Draw();
}

double Progress::SecondsToNextTick() const {
    if (!enabled_ || !terminal_) return 1.0;
    const auto due = lastDraw_ + kRedraw - std::chrono::steady_clock::now();
    return std::max(0.0, std::chrono::duration<double>(due).count());
}

void Progress::Draw() {
    const auto now = std::chrono::steady_clock::now();
    lastDraw_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double rate = elapsed > 0 ? static_cast<double>(readBytes_) / 1e6 / elapsed : 0;
    // Time left: the bytes still to read, the files still to do read as those
    // done were, at the rate so far; by files while nothing has been read.
    const double filesLeft = static_cast<double>(totalFiles_ - doneFiles_);
    double left = elapsed * filesLeft / static_cast<double>(std::max<size_t>(doneFiles_, 1));
    if (readBytes_ > 0 && doneSize_ > 0) {
        // With 10 of 40 MB done and 5 MB read in 2 s, the share is 0.5, 15 MB are left to read,
        // and that takes 6 s. The min keeps the unsigned subtraction from wrapping.
        const double share = static_cast<double>(readBytes_) / static_cast<double>(doneSize_);
        const double toRead = share * static_cast<double>(totalBytes_ - std::min(doneSize_, totalBytes_));
        left = elapsed * toRead / static_cast<double>(readBytes_);
    }
    if (terminal_) {
        std::fprintf(out_, "\r%s\033[K", Line(doneFiles_, totalFiles_, rate, left, TerminalWidth(out_)).c_str());
        drawn_ = true;
    } else {
        std::fprintf(out_, "%d%%: %zu/%zu files, %.1f MB/s, %s left\n", static_cast<int>(doneFiles_ * 100 / totalFiles_),
                     doneFiles_, totalFiles_, rate, Duration(left).c_str());
    }
    std::fflush(out_);
}

void Progress::Clear() {
    if (!drawn_) return;
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
    drawn_ = false;
}

}  // namespace kelvo::collection
