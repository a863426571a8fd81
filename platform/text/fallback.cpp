// Fontconfig's sorted list of fonts for the DejaVu Sans pattern, with each
// font's character set; a character goes to the first font that covers it.
// The list is made on the first character that needs it, under one lock.
#include "text/fallback.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/no_destructor.h"
#include "text/fontconfig_ptr.h"

namespace platform::text {
namespace {

// Distinct characters whose answer is kept at once; past it the answers are
// asked for again, so a flood of rare characters never grows memory.
constexpr size_t kAnswerLimit = 4096;

struct Candidate {
    FontFile file;
    const FcCharSet* charset;  // owned by the font set
};

struct Fallbacks {
    std::mutex mutex;
    bool asked = false;
    FcFontSetPtr sorted;
    std::vector<Candidate> candidates;
    std::unordered_map<char32_t, std::optional<FontFile>> answers;

    // Called with mutex held.
    void AskOnce() {
        if (asked) return;
        asked = true;
        FcConfig* config = SharedFontConfig();
        if (config == nullptr) return;
        FcPatternPtr pattern(FcPatternCreate());
        if (!pattern) return;
        FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
        DescribeFontFace(config, pattern.get());
        FcResult result = FcResultNoMatch;
        // Untrimmed: a font is a candidate even where an earlier one covers
        // most of what it has.
        sorted.reset(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
        if (!sorted) return;
        for (int i = 0; i < sorted->nfont; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcChar8* path = nullptr;
            FcCharSet* charset = nullptr;
            FcBool scalable = FcFalse;
            int index = 0;
            if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch ||
                FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch)
                continue;
            // Only outlines scale to every size the platform draws at.
            if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
            (void)FcPatternGetInteger(font, FC_INDEX, 0, &index);
            candidates.push_back({{reinterpret_cast<const char*>(path), index}, charset});
        }
    }

    std::optional<FontFile> Find(char32_t codePoint) {
        std::lock_guard lock(mutex);
        if (auto found = answers.find(codePoint); found != answers.end()) return found->second;
        AskOnce();
        std::optional<FontFile> answer;
        for (const Candidate& candidate : candidates) {
            if (FcCharSetHasChar(candidate.charset, static_cast<FcChar32>(codePoint))) {
                answer = candidate.file;
                break;
            }
        }
        if (answers.size() >= kAnswerLimit) answers.clear();
        answers.emplace(codePoint, answer);
        return answer;
    }
};

}  // namespace

std::optional<FontFile> FallbackFontFor(char32_t codePoint) {
    static NoDestructor<Fallbacks> fallbacks;
    return fallbacks->Find(codePoint);
}

}  // namespace platform::text
