// Keyboard navigation over a dialog's items. Every search walks the items
// once round from the current one, so it ends on any table.
#include "dialogs/navigation.h"

namespace platform::dialogs {
namespace {

// Steps from `from` through [first, last) round to `from` again (exclusive),
// returning the first index that `accept` takes.
template <typename Accept>
std::optional<size_t> WalkRound(size_t first, size_t last, size_t from, bool backward, Accept accept) {
    const size_t count = last - first;
    // The last step, equal to `count`, comes back to `from` itself, so a sole acceptable item is
    // its own successor.
    for (size_t step = 1; step <= count; ++step) {
        // Adding twice the count keeps the unsigned sum from dropping below zero. In the range 2
        // to 5, one step back from 2 is (0 + 6 - 1) % 3 = 2, which is index 4.
        const size_t offset = backward ? (from - first + count * 2 - step) % count : (from - first + step) % count;
        if (accept(first + offset)) return first + offset;
    }
    return std::nullopt;
}

}  // namespace

std::optional<size_t> InitialFocus(std::span<const NavItem> items) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].tabStop && items[i].canFocus) return i;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].canFocus) return i;
    }
    return std::nullopt;
}

std::optional<size_t> NextTabStop(std::span<const NavItem> items, std::optional<size_t> current, bool backward) {
    if (items.empty()) return std::nullopt;
    auto accept = [&](size_t i) { return items[i].tabStop && items[i].canFocus; };
    // With no valid current item there is nothing to step off, so the scan starts on the end item
    // itself.
    if (!current || *current >= items.size()) {
        for (size_t step = 0; step < items.size(); ++step) {
            const size_t i = backward ? items.size() - 1 - step : step;
            if (accept(i)) return i;
        }
        return std::nullopt;
    }
    return WalkRound(0, items.size(), *current, backward, accept);
}

std::optional<size_t> NextInGroup(std::span<const NavItem> items, size_t current, bool backward) {
    if (current >= items.size()) return std::nullopt;
    size_t first = current;
    while (first > 0 && !items[first].groupStart) --first;
    // Starting one past the current item keeps its own group mark from ending the group. With
    // marks at 0 and 3 among five items, current 1 gives the range 0 to 3, and current 3 gives 3
    // to 5.
    size_t last = current + 1;
    while (last < items.size() && !items[last].groupStart) ++last;
    return WalkRound(first, last, current, backward, [&](size_t i) { return items[i].canFocus; });
}

EnterTarget ChooseEnterTarget(std::span<const NavItem> items, std::optional<size_t> focus) {
    // A focused push button takes Enter even when another one is the default.
    if (focus && *focus < items.size() && items[*focus].pushButton) return {EnterAction::press, *focus};
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].pushButton && items[i].isDefault && items[i].canFocus) return {EnterAction::press, i};
    }
    // Index 0 also stands for no focus, so it does not prove that item 0 has it.
    return {EnterAction::toFocusedControl, focus.value_or(0)};
}

}  // namespace platform::dialogs
