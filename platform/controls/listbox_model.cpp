// The list box model. Entries are kept in a vector: sorted insertion finds its
// place by binary search (the program inserts every entry sorted), which on a
// sorted list is where a linear scan would put it, after its equals.
#include "controls/listbox_model.h"

#include <algorithm>

#include "common/ascii.h"
#include "platform/window.h"
#include "text/utf8.h"

namespace platform::controls {
// Orders entries for sorted insertion and keeps the selection on its entry while others come and
// go. Strings that differ only in case are ordered by their bytes, so "B" comes before "b" and
// only identical strings give 0. The model does not store how many rows are visible, so callers
// pass that in and follow changes with SetTop or ShowEntry.
int CompareForSort(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = ascii::ToLower(static_cast<unsigned char>(a[i]));
        const unsigned char y = ascii::ToLower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int ListBoxModel::Insert(int where, std::string_view text) {
    if (items_.size() >= kMaxItems) return kInsertFull;
    size_t at = 0;
    if (where == LIT_END) {
        at = items_.size();
    } else if (where == LIT_SORTASCENDING) {
        // The binary search relies on the entries already being in CompareForSort order.
        const auto it = std::upper_bound(items_.begin(), items_.end(), text, [](std::string_view t, const std::string& e) {
            return CompareForSort(t, e) < 0;
        });
        at = static_cast<size_t>(it - items_.begin());
    } else if (where < 0) {
        return kInsertInvalid;
    } else {
        at = std::min(static_cast<size_t>(where), items_.size());
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::string(text));
    const int index = static_cast<int>(at);
    // An entry inserted at or before the selected one pushes it down: with 2 selected, inserting
    // at 2 makes it 3. No selection is -1, below any index, and stays so.
    if (selection_ >= index) ++selection_;
    return index;
}

bool ListBoxModel::Delete(int index) {
    if (index < 0 || index >= Count()) return false;
    items_.erase(items_.begin() + index);
    if (selection_ == index) {
        selection_ = LIT_NONE;
    } else if (selection_ > index) {
        --selection_;
    }
    // Only keeps the top on an existing entry; filling the page again is left to the next SetTop.
    if (top_ >= Count()) top_ = std::max(Count() - 1, 0);
    return true;
}

void ListBoxModel::DeleteAll() {
    items_.clear();
    selection_ = LIT_NONE;
    top_ = 0;
}

const std::string* ListBoxModel::Text(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &items_[static_cast<size_t>(index)];
}

bool ListBoxModel::Select(int index, bool select) {
    if (!select) {
        if (index != LIT_NONE && index != selection_) return false;
        const bool changed = selection_ != LIT_NONE;
        selection_ = LIT_NONE;
        return changed;
    }
    if (index < 0 || index >= Count() || index == selection_) return false;
    selection_ = index;
    return true;
}

void ListBoxModel::SetTop(int index, int rows) {
    // Never below 0, so the clamp's limits stay in order when the list is shorter than the page.
    const int lastTop = std::max(Count() - std::max(rows, 1), 0);
    top_ = std::clamp(index, 0, lastTop);
}

void ListBoxModel::ShowEntry(int index, int rows) {
    rows = std::max(rows, 1);
    if (index < top_) {
        SetTop(index, rows);
    } else if (index >= top_ + rows) {
        // Puts the entry in the last row: index 9 with 4 rows gives a top of 6.
        SetTop(index - rows + 1, rows);
    }
}

std::optional<int> ListBoxModel::KeyTarget(ListKey key, int rows) const {
    if (items_.empty()) return std::nullopt;
    const int last = Count() - 1;
    // One entry less than a page, so paging keeps a row of context: 4 rows move by 3.
    const int page = std::max(rows - 1, 1);
    if (key == ListKey::end) return last;
    if (selection_ == LIT_NONE) return key == ListKey::home ? 0 : std::min(top_, last);
    switch (key) {
        case ListKey::up:
            return std::max(selection_ - 1, 0);
        case ListKey::down:
            return std::min(selection_ + 1, last);
        case ListKey::pageUp:
            return std::max(selection_ - page, 0);
        case ListKey::pageDown:
            return std::min(selection_ + page, last);
        case ListKey::home:
            return 0;
        case ListKey::end:
            break;
    }
    return last;
}

std::optional<int> ListBoxModel::LetterTarget(char32_t ch) const {
    const int count = Count();
    const char32_t wanted = ascii::ToLower(ch);
    // Starting from -1 makes the first step look at entry 0. With 5 entries and 3 selected, the
    // order is 4, 0, 1, 2, 3.
    const int start = selection_ == LIT_NONE ? -1 : selection_;
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        const std::string& text = items_[static_cast<size_t>(index)];
        if (!text.empty() && ascii::ToLower(text::DecodeAt(text, 0).codePoint) == wanted) return index;
    }
    return std::nullopt;
}

}  // namespace platform::controls
