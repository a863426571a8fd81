// The cost of text in a repaint: a list box of the Open dialog's size full of
// names, repainted whole on the headless display, and the width and drawing
// of one name alone. Names in Latin letters only, and names in several
// scripts (Arabic, Devanagari, Chinese, mixed directions).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "graphics/surface.h"
#include "platform.h"
#include "platform/host/automation.h"
#include "text/font.h"

namespace {

namespace automation = platform::automation;

const std::vector<std::string> kLatinNames = {
    "[-C-]", "[..]", "[GIFS]", "[OLD PICTURES]", "CAT.GIF", "DOG.GIF", "LANDSCAP.GIF", "PORTRAIT.GIF",
    "SEVERAL.GIF", "a very long name of a picture.gif", "Caf\xC3\xA9 \xC3\x85ngstr\xC3\xB6m.gif", "WAVE.GIF",
    "ZEBRA.GIF", "holiday-2026-08-14.gif", "scan0001.gif", "scan0002.gif", "scan0003.gif", "map of europe.gif",
    "logo.gif", "x.gif"};

const std::vector<std::string> kOtherNames = {
    "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85.gif",                                  // Arabic
    "[\xD8\xB5\xD9\x88\xD8\xB1]",                                            // Arabic folder
    "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87.gif",  // Devanagari
    "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAF.gif",
    "\xE6\x97\xA5\xE6\x9C\xAC.gif",                                          // Chinese
    "photo \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A 2026.gif",                       // mixed directions
    "CAT.GIF", "DOG.GIF", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1.gif",
    "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.gif"};

MRESULT OwnerProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

// A list box of 87 x 56 dialog units (174 x 105 pels), the Open dialog's, on
// its own window on the headless display; the benchmark thread is its window
// thread.
void ListRepaint(benchmark::State& state, const std::vector<std::string>& names) {
    if (!automation::UseHeadlessDisplay()) {
        state.SkipWithError("no headless display");
        return;
    }
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "BENCHOWNER", OwnerProc, CS_SIZEREDRAW, 0);
    const HWND owner = WinCreateWindow(HWND_DESKTOP, "BENCHOWNER", "", WS_VISIBLE, 100, 100, 400, 300, 0, HWND_TOP,
                                       1, nullptr, nullptr);
    const HWND list = WinCreateWindow(owner, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP, 10, 10, 174, 105, owner,
                                      HWND_TOP, 103, nullptr, nullptr);
    for (const std::string& name : names)
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(name.c_str()));
    automation::RunUntilIdle();
    for (auto _ : state) {
        WinInvalidateRect(list, nullptr, FALSE);
        automation::RunUntilIdle();
    }
    WinDestroyWindow(owner);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

const platform::text::Font& Font13() {
    std::string error;
    return *platform::text::SharedFont(13, &error);
}

void NameWidths(benchmark::State& state, const std::vector<std::string>& names) {
    const platform::text::Font& font = Font13();
    for (auto _ : state)
        for (const std::string& name : names) benchmark::DoNotOptimize(font.TextWidth(name));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}

// Names never measured before: more distinct texts than any cache keeps.
void FreshNameWidths(benchmark::State& state, const std::vector<std::string>& names) {
    const platform::text::Font& font = Font13();
    std::vector<std::string> fresh;
    for (int round = 0; round < 100; ++round)
        for (const std::string& name : names) fresh.push_back(std::to_string(round) + name);
    for (auto _ : state)
        for (const std::string& name : fresh) benchmark::DoNotOptimize(font.TextWidth(name));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fresh.size()));
}

void NameDrawing(benchmark::State& state, const std::vector<std::string>& names) {
    const platform::text::Font& font = Font13();
    platform::graphics::Surface surface(400, 20, 0x00FFFFFF);
    for (auto _ : state)
        for (const std::string& name : names)
            font.Draw(surface, name, 2, 5, 0, surface.Bounds());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}

BENCHMARK_CAPTURE(ListRepaint, latin, kLatinNames)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ListRepaint, scripts, kOtherNames)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(NameWidths, latin, kLatinNames)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(NameWidths, scripts, kOtherNames)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FreshNameWidths, latin, kLatinNames)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FreshNameWidths, scripts, kOtherNames)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(NameDrawing, latin, kLatinNames)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(NameDrawing, scripts, kOtherNames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
