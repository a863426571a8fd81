/*
 * Divides a line into pieces that can each be shaped with one face, direction and script, and
 * works out how those pieces follow each other on screen. The shaper first uses the character
 * tests to decide which characters keep their neighbour's face. It then passes the faces and
 * levels to SplitRuns, which resolves scripts itself, and walks the runs in the order VisualOrder
 * returns. DrawsLettersApart is asked last, once per run, to choose the shaping features. Nothing
 * here keeps state between calls.
 */
#include "text/runs.h"

#include <algorithm>

namespace platform::text {
namespace {

// Both ends belong to the range, so a single character is written twice.
struct Range {
    char32_t first;
    char32_t last;
};

// Unicode's Default_Ignorable_Code_Point.
constexpr Range kDefaultIgnorable[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool OfNoScript(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// Each character's script, with those of no script of their own given the
// script before them (at the start, the first one after them).
std::vector<hb_script_t> ResolvedScripts(std::u32string_view line) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(line.size(), HB_SCRIPT_COMMON);
    hb_script_t current = HB_SCRIPT_COMMON;
    // line.size() means that no character with a script of its own has been found yet.
    size_t firstReal = line.size();
    for (size_t i = 0; i < line.size(); ++i) {
        const hb_script_t own = hb_unicode_script(unicode, line[i]);
        if (!OfNoScript(own)) {
            current = own;
            if (firstReal == line.size()) firstReal = i;
        }
        scripts[i] = current;
    }
    // Characters before the first real script take that script: in "(a" the bracket becomes Latin.
    // A line such as "123" has none and stays Common throughout.
    if (firstReal < line.size()) std::fill(scripts.begin(), scripts.begin() + static_cast<std::ptrdiff_t>(firstReal),
                                           scripts[firstReal]);
    return scripts;
}

}  // namespace

bool IsCombiningMark(char32_t codePoint) {
    if (codePoint < 0x0300) return false;  // no mark comes before the combining diacritics
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), codePoint)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

bool IsDefaultIgnorable(char32_t codePoint) {
    // Quick way out for ASCII and other low characters; it relies on the table's first entry being
    // the lowest.
    if (codePoint < kDefaultIgnorable[0].first) return false;
    return std::any_of(std::begin(kDefaultIgnorable), std::end(kDefaultIgnorable),
                       [&](const Range& r) { return codePoint >= r.first && codePoint <= r.last; });
}

// Extends the last run while face, level and resolved script all match, else starts a new one. The
// runs therefore cover the line without gaps, each starting where the one before ends; an empty
// line gives none. faces and levels must be at least as long as the line.
std::vector<Run> SplitRuns(std::u32string_view line, const std::vector<FaceIndex>& faces,
                           const std::vector<uint8_t>& levels) {
    const std::vector<hb_script_t> scripts = ResolvedScripts(line);
    std::vector<Run> runs;
    for (size_t i = 0; i < line.size(); ++i) {
        if (!runs.empty()) {
            Run& last = runs.back();
            if (last.face == faces[i] && last.level == levels[i] && last.script == scripts[i]) {
                last.end = i + 1;
                continue;
            }
        }
        runs.push_back(Run{i, i + 1, faces[i], levels[i], scripts[i]});
    }
    return runs;
}

// For levels 0, 1, 2, 2, 1 the pass at 2 gives 0, 1, 3, 2, 4 and the pass at 1 gives 0, 4, 2, 3,
// 1: the level 2 runs are reversed twice and read left to right again.
std::vector<size_t> VisualOrder(const std::vector<Run>& runs) {
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (runs.empty()) return order;
    uint8_t highest = 0;
    // Stays at this value when no level is odd; the highest level is then below it, and nothing is
    // reversed.
    uint8_t lowestOdd = UINT8_MAX;
    for (const Run& run : runs) {
        highest = std::max(highest, run.level);
        if (run.level % 2 == 1) lowestOdd = std::min(lowestOdd, run.level);
    }
    for (unsigned level = highest; level >= lowestOdd && level > 0; --level) {
        for (size_t i = 0; i < order.size();) {
            // Levels are read through order, since earlier passes may have moved the runs.
            if (runs[order[i]].level < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < order.size() && runs[order[end]].level >= level) ++end;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
    return order;
}

bool DrawsLettersApart(hb_script_t script) {
    switch (script) {
        case HB_SCRIPT_COMMON:
        case HB_SCRIPT_INHERITED:
        case HB_SCRIPT_UNKNOWN:
        case HB_SCRIPT_LATIN:
        case HB_SCRIPT_GREEK:
        case HB_SCRIPT_CYRILLIC:
        case HB_SCRIPT_ARMENIAN:
        case HB_SCRIPT_GEORGIAN:
        case HB_SCRIPT_HAN:
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA:
        case HB_SCRIPT_BOPOMOFO:
        case HB_SCRIPT_HANGUL:
            return true;
        // Other scripts, Arabic and Devanagari among them, keep HarfBuzz's default features.
        default:
            return false;
    }
}

}  // namespace platform::text
