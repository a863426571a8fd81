// Message box wrapping and layout.
#include "dialogs/msgbox/message_box_layout.h"

#include <algorithm>

#include "text/utf8.h"

namespace platform::dialogs {
namespace {

// Appends the lines of one paragraph (no line feed in it).
void WrapParagraph(std::string_view paragraph, int maxWidth, const MeasureText& measure,
                   std::vector<std::string>& lines) {
    std::string line;
    size_t at = 0;
    // Set once the paragraph has produced a line. The final test then gives a blank paragraph one
    // empty line, but adds no stray one after a last word that was cut up completely.
    bool any = false;
    while (at < paragraph.size()) {
        while (at < paragraph.size() && paragraph[at] == ' ') ++at;
        if (at == paragraph.size()) break;
        size_t end = paragraph.find(' ', at);
        if (end == std::string_view::npos) end = paragraph.size();
        std::string_view word = paragraph.substr(at, end - at);
        at = end;

        // The candidate is measured whole, with a run of blanks shrunk to one. At 10 pels a
        // character and a limit of 50, "ab cd" just fits, and "ef" after it would need 80, so it
        // starts a new line.
        const std::string joined = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (measure(joined) <= maxWidth) {
            line = joined;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
            any = true;
        }
        // A word too wide on a line of its own is cut between characters.
        while (measure(word) > maxWidth) {
            // The first character is taken unmeasured, so the word shrinks on each pass even when
            // one character exceeds the limit. At 10 pels a character and a limit of 25, "abcdef"
            // gives "ab" and "cd", and "ef" is left to start the next line.
            size_t cut = text::DecodeAt(word, 0).length;
            while (cut < word.size()) {
                const size_t next = cut + text::DecodeAt(word, cut).length;
                if (measure(word.substr(0, next)) > maxWidth) break;
                cut = next;
            }
            lines.emplace_back(word.substr(0, cut));
            any = true;
            word.remove_prefix(cut);
        }
        line = std::string(word);
    }
    if (!line.empty() || !any) lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int maxWidth, const MeasureText& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        // A feed at the very end still leaves an empty paragraph after it, so "a\n" gives two
        // lines and empty text gives one.
        const size_t feed = text.find('\n', start);
        std::string_view paragraph = text.substr(start, feed == std::string_view::npos ? text.npos : feed - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        WrapParagraph(paragraph, maxWidth, measure, lines);
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    return lines;
}

int MaxLineWidth(const text::FontMetrics& font, SIZEL desktop) {
    const int byCharacters = 60 * std::max(font.averageCharWidth, 1);
    // With an average width of 8, a 640 pel desktop gives 384 against 480 and this limit wins; at
    // 1024 it is 614 and the 60 characters win.
    const int byDesktop = static_cast<int>(std::max<LONG>(desktop.cx * 3 / 5, 1));
    return std::min(byCharacters, byDesktop);
}

MessageBoxLayout LayoutMessageBox(const std::vector<int>& lineWidths, const MessageBoxMetrics& metrics,
                                  const graphics::Rect& near, SIZEL desktop) {
    MessageBoxLayout layout;
    const int lineHeight = std::max(metrics.font.lineHeight, 1);
    const int margin = metrics.margin;
    int textWidth = 0;
    for (int w : lineWidths) textWidth = std::max(textWidth, w);
    const int lineCount = static_cast<int>(lineWidths.size());

    const int captionHeight = std::max(metrics.captionHeight, 0);
    const int width = std::max({textWidth, metrics.captionWidth, metrics.buttonWidth * 3}) + 2 * margin;
    // Summed in 64 bits so that a very long text cannot overflow before the height is capped to
    // the desktop. Three lines of 16, a button of 20 and margins of 8 make 48 + 20 + 24 = 92.
    const int64_t textHeight = int64_t{lineHeight} * lineCount;
    const int64_t height64 = textHeight + metrics.buttonHeight + 3 * int64_t{margin} + captionHeight;
    const int height = static_cast<int>(std::min<int64_t>(height64, std::max<LONG>(desktop.cy, 1)));

    const graphics::Rect centreOn = near.IsEmpty() ? graphics::Rect{0, 0, static_cast<int32_t>(desktop.cx),
                                                                    static_cast<int32_t>(desktop.cy)}
                                                   : near;
    int left = centreOn.left + static_cast<int>(centreOn.Width() - width) / 2;
    int bottom = centreOn.bottom + static_cast<int>(centreOn.Height() - height) / 2;
    // The upper bound is held at 0 because clamp needs low <= high; a box wider than the desktop
    // starts at the left edge.
    left = std::clamp(left, 0, std::max<int>(static_cast<int>(desktop.cx) - width, 0));
    bottom = std::clamp(bottom, 0, std::max<int>(static_cast<int>(desktop.cy) - height, 0));
    layout.box = {left, bottom, left + width, bottom + height};

    layout.button = {(width - metrics.buttonWidth) / 2, margin, (width - metrics.buttonWidth) / 2 + metrics.buttonWidth,
                     margin + metrics.buttonHeight};
    layout.baselineOffset = metrics.font.descent;
    if (captionHeight > 0) layout.caption = {0, std::max(height - captionHeight, 0), width, height};
    // Lines run down from the top margin; those that fall below the button's
    // row on a box cut to the desktop are left out.
    int top = height - captionHeight - margin;
    for (int i = 0; i < lineCount; ++i) {
        // y grows upwards. In the box 92 high, the lines span 68-84, 52-68 and 36-52, one margin
        // above the button's top at 28.
        const graphics::Rect line{margin, top - lineHeight, margin + textWidth, top};
        // Stopping here can leave fewer rectangles than widths, but rectangle i still belongs to
        // text line i.
        if (line.bottom < layout.button.top) break;
        layout.lines.push_back(line);
        top -= lineHeight;
    }
    return layout;
}

}  // namespace platform::dialogs
