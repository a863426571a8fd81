// What a single-selection list box holds, without a window: its entries, the
// selection, the first entry shown, and where each key moves the selection.
// Indices are SHORTs on the API side, so a list holds at most kMaxItems.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace platform::controls {

// Insertion results beside an index (LM_INSERTITEM).
inline constexpr int kInsertFull = LIT_MEMERROR;
inline constexpr int kInsertInvalid = LIT_ERROR;

// Case-insensitive order (ASCII letters folded), then byte order to break
// ties; <0, 0 or >0.
int CompareForSort(std::string_view a, std::string_view b);

enum class ListKey { up, down, pageUp, pageDown, home, end };

class ListBoxModel {
public:
    static constexpr size_t kMaxItems = 32767;

    // `where` is an index (0 to Count(), past it means the end), LIT_END or
    // LIT_SORTASCENDING. Returns the new entry's index, kInsertFull when the
    // list is full or kInsertInvalid for another negative `where`. The
    // selected entry stays selected.
    int Insert(int where, std::string_view text);
    // False for an index out of range.
    bool Delete(int index);
    void DeleteAll();

    int Count() const { return static_cast<int>(items_.size()); }
    // nullptr for an index out of range.
    const std::string* Text(int index) const;
    const std::vector<std::string>& Items() const { return items_; }

    // LIT_NONE when nothing is selected.
    int Selection() const { return selection_; }
    // Selects one entry (deselecting any other) or, with select false,
    // deselects it; LIT_NONE with false deselects everything. Returns whether
    // the selection changed; an index out of range changes nothing.
    bool Select(int index, bool select = true);

    int Top() const { return top_; }
    // Clamped so that a full page shows wherever possible; `rows` >= 1.
    void SetTop(int index, int rows);
    // Scrolls the least that shows `index` among `rows` rows.
    void ShowEntry(int index, int rows);

    // Where a key moves the selection, with `rows` entries per page: from no
    // selection every key but End starts at the top entry shown. nullopt for
    // an empty list.
    std::optional<int> KeyTarget(ListKey key, int rows) const;
    // The next entry after the selection (wrapping round, the selected one
    // last) whose first character is `ch`, case-insensitively for ASCII.
    std::optional<int> LetterTarget(char32_t ch) const;

private:
    std::vector<std::string> items_;
    int selection_ = -1;
    int top_ = 0;
};

}  // namespace platform::controls
