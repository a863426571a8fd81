// The list box class (WC_LISTBOX), single selection: the LM_ messages over a
// ListBoxModel, a vertical scroll bar (a WC_SCROLLBAR child) for lists longer
// than the box, selection by mouse, arrows, Page Up/Down, Home/End and first
// letter, and WM_CONTROL notifications to the owner with the list's id in the
// low word of mp1: LN_SELECT on every change of selection, LN_ENTER on Enter
// or a double click. Every change goes through the model, then the scroll bar
// and the picture follow it, and a notification, if any, is sent last: the
// owner's answer to it may refill the list. Where the rows lie is
// listbox_layout.h, which painting, hit-testing and scrolling share.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "common/anchor.h"
#include "controls/builtin.h"
#include "controls/control_support.h"
#include "controls/listbox_layout.h"
#include "controls/listbox_model.h"
#include "platform/host/dialogs.h"
#include "text/utf8.h"
#include "window/control.h"
#include "window/dispatch.h"
#include "window/queue.h"
#include "window/window_table.h"

namespace platform::controls {
namespace {

// Turns window messages into calls on a ListBoxModel that sits in a state object attached to the
// window at WM_CREATE. Mouse, keyboard and LM_SELECTITEM selections all pass through
// SelectAndShow, while scrolling only moves the top entry. Refresh is the common last step that
// brings the scroll bar and the picture into line with the model. ReadListBox reaches the same
// state from the host side, on the thread that owns the window.
constexpr size_t kMaxItemText = 32767;
constexpr USHORT kScrollBarId = 0xFFFF;

// What a list box window keeps beside its model.
struct ListBoxState {
    ListBoxModel model;
    // Stays 0 if the child could not be created; Refresh and PlaceScrollBar then skip it and the
    // list works without a bar.
    HWND scrollBar = 0;
    bool focused = false;
    // True from button down to button up; only then do mouse moves select entries.
    bool tracking = false;
};

// Measured afresh on each call, so there is no stored geometry to keep up to date. The window
// rectangle starts at 0,0 in the lower left corner, which makes xRight and yTop the width and
// height.
ListBoxGeometry GeometryOf(HWND hwnd) {
    RECTL rect{};
    WinQueryWindowRect(hwnd, &rect);
    return LayoutListBox(static_cast<int>(rect.xRight), static_cast<int>(rect.yTop),
                         ControlFont().Metrics().lineHeight, window::look::kScrollBarThickness);
}

void Notify(HWND hwnd, USHORT code) {
    // The facts are a copy, so the window table is not locked while the owner handles the message.
    const WindowFacts facts = QueryWindowFacts(hwnd);
    WinSendMsg(NotifyTarget(hwnd), WM_CONTROL, MPFROM2SHORT(facts.id, code), MPFROMHWND(hwnd));
}

// The scroll bar's range, position and enabled state, and a repaint.
void Refresh(HWND hwnd, ListBoxState& state) {
    const ListBoxGeometry g = GeometryOf(hwnd);
    // Setting the top to itself clamps it again, because deletions and a taller box lower the
    // highest top allowed. With 10 entries, growing from 4 to 6 visible rows brings a top of 6
    // down to 4.
    state.model.SetTop(state.model.Top(), g.visibleRows);
    if (state.scrollBar != 0) {
        // The highest top entry, which is also the end of the bar's range: 10 entries in 4 rows
        // give 6, and 3 entries give 0.
        const int last = std::max(state.model.Count() - g.visibleRows, 0);
        // Only a new range resets the bar: that ends a slider drag under way,
        // and the list answers every step of a drag.
        if (WinSendMsg(state.scrollBar, SBM_QUERYRANGE, 0, 0) == MRFROM2SHORT(0, last)) {
            WinSendMsg(state.scrollBar, SBM_SETPOS, MPFROMSHORT(state.model.Top()), 0);
        } else {
            WinSendMsg(state.scrollBar, SBM_SETSCROLLBAR, MPFROMSHORT(state.model.Top()), MPFROM2SHORT(0, last));
        }
        // When everything fits the bar is disabled but not hidden, so the rows keep their width.
        WinEnableWindow(state.scrollBar, last > 0 ? TRUE : FALSE);
    }
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void PlaceScrollBar(HWND hwnd, const ListBoxState& state) {
    if (state.scrollBar == 0) return;
    const graphics::Rect r = GeometryOf(hwnd).scrollBar;
    // Window positions count from the lower left corner, hence r.bottom. Without SWP_ZORDER the 0
    // for the sibling window is ignored.
    WinSetWindowPos(state.scrollBar, 0, static_cast<SHORT>(r.left), static_cast<SHORT>(r.bottom),
                    static_cast<SHORT>(r.Width()), static_cast<SHORT>(r.Height()), SWP_MOVE | SWP_SIZE);
}

// Selects `index`, scrolls it into view and tells the owner when the
// selection changed.
void SelectAndShow(HWND hwnd, ListBoxState& state, int index) {
    // False when the entry is already selected, so dragging within one row sends no repeated
    // LN_SELECT.
    const bool changed = state.model.Select(index);
    state.model.ShowEntry(index, GeometryOf(hwnd).visibleRows);
    // Needed even without a new selection, since ShowEntry may have scrolled a selected entry back
    // into view.
    Refresh(hwnd, state);
    if (changed) Notify(hwnd, LN_SELECT);
}

// The entry under window point y; with scrollPastEdges, a point above or
// below the rows scrolls by one row and takes the entry at that edge. nullopt
// when no entry is there.
std::optional<int> EntryAt(HWND hwnd, ListBoxState& state, int y, bool scrollPastEdges) {
    const ListBoxGeometry g = GeometryOf(hwnd);
    int offset = 0;
    // y grows upward and rows.top is exclusive, so y equal to rows.top is already above the rows.
    // Only y is tested, so a drag may stray sideways.
    if (y >= g.rows.top || y < g.rows.bottom) {
        if (!scrollPastEdges) return std::nullopt;
        const bool above = y >= g.rows.top;
        // One row for each call, clamped at the ends of the list. With entry 5 on top and the
        // pointer above, entry 4 becomes the top and is the one returned.
        state.model.SetTop(state.model.Top() + (above ? -1 : 1), g.visibleRows);
        offset = above ? 0 : g.visibleRows - 1;
        Refresh(hwnd, state);
    } else {
        // May equal visibleRows when the point is on the cut row at the bottom; SelectAndShow then
        // scrolls that entry fully into view.
        offset = RowOffsetAt(g, y);
    }
    const int index = state.model.Top() + offset;
    // The point is in the blank area below the last entry.
    if (index >= state.model.Count()) return std::nullopt;
    return index;
}

MRESULT QueryItemText(const ListBoxState& state, MPARAM mp1, MPARAM mp2) {
    // The cast to SHORT keeps negative indices negative: 0xFFFF becomes -1, which Text rejects,
    // and not 65535.
    const int index = static_cast<SHORT>(SHORT1FROMMP(mp1));
    // The room includes the terminating zero, so at most room - 1 bytes of text are copied.
    const size_t room = SHORT2FROMMP(mp1);
    auto* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
    if (buffer == nullptr || room == 0) return 0;
    const std::string* text = state.model.Text(index);
    if (text == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    // The cut never splits a character.
    size_t count = std::min(text->size(), room - 1);
    if (count < text->size()) {
        size_t start = 0;
        // Steps over whole characters while they fit. With room for 3 bytes, count is 2; for a
        // text beginning with "a" and a two-byte character, the second would end at 3, so only the
        // "a" is copied.
        while (start < text->size()) {
            const size_t next = start + text::DecodeAt(*text, start).length;
            if (next > count) break;
            start = next;
        }
        count = start;
    }
    std::memcpy(buffer, text->data(), count);
    buffer[count] = '\0';
    return count;
}

MRESULT InsertItem(HWND hwnd, ListBoxState& state, MPARAM mp1, MPARAM mp2) {
    const auto* text = static_cast<const char*>(PVOIDFROMMP(mp2));
    if (text == nullptr) return static_cast<MRESULT>(static_cast<USHORT>(LIT_ERROR));
    // Reading stops at the terminator or after kMaxItemText bytes. The model stores its own copy,
    // so the sender keeps its buffer.
    const int index =
        state.model.Insert(static_cast<SHORT>(SHORT1FROMMP(mp1)), std::string_view(text, strnlen(text, kMaxItemText)));
    if (index >= 0) Refresh(hwnd, state);
    // Passing through USHORT keeps an error code within 16 bits, where a direct cast would extend
    // its sign across the whole result.
    return static_cast<MRESULT>(static_cast<USHORT>(index));
}

// Inverting makes the dots visible on plain and highlighted rows alike, but a pel inverted twice
// would vanish. The vertical sides therefore start at bottom + 2 and end below top - 1, clear of
// the horizontal ones.
void DrawDotted(window::Canvas& canvas, const graphics::Rect& r) {
    for (int32_t x = r.left; x < r.right; x += 2) {
        canvas.Invert({x, r.bottom, x + 1, r.bottom + 1});
        canvas.Invert({x, r.top - 1, x + 1, r.top});
    }
    for (int32_t y = r.bottom + 2; y < r.top - 1; y += 2) {
        canvas.Invert({r.left, y, r.left + 1, y + 1});
        canvas.Invert({r.right - 1, y, r.right, y + 1});
    }
}

void PaintListBox(HWND hwnd, const ListBoxState& state) {
    const ListBoxGeometry g = GeometryOf(hwnd);
    const text::Font& font = ControlFont();
    const text::FontMetrics& m = font.Metrics();
    const bool enabled = window::IsEnabledForInput(hwnd);
    const ListBoxModel& model = state.model;
    window::Paint(hwnd, [&](window::Canvas& canvas) {
        canvas.Fill(canvas.Bounds(), window::look::kWindow);
        canvas.Outline(canvas.Bounds(), window::look::kBorder);
        // The baseline's height above a row's lower edge: the font's descent plus half of any
        // spare height.
        const int baseline = (g.rowHeight - m.lineHeight) / 2 + m.descent;
        // Goes one row beyond visibleRows to draw the cut row at the bottom; its rectangle is
        // empty when the rows fit exactly, which ends the loop.
        for (int offset = 0; offset <= g.visibleRows; ++offset) {
            const int index = model.Top() + offset;
            if (index >= model.Count()) break;
            const graphics::Rect row = graphics::Intersect(RowRect(g, offset), g.rows);
            if (row.IsEmpty()) break;
            const bool selected = index == model.Selection();
            if (selected) canvas.Fill(row, window::look::kHighlight);
            const uint32_t colour = !enabled ? window::look::kDisabledText
                                             : (selected ? window::look::kHighlightText : window::look::kText);
            // Placed by the uncut row: the trimmed rectangle of a cut row has a raised bottom,
            // which would push its text up.
            canvas.Text(font, *model.Text(index), row.left + kListTextInset, RowRect(g, offset).bottom + baseline,
                        colour);
        }
        if (state.focused) {
            // With no selection the mark sits on the top entry, where the arrow and page keys
            // would start. In an empty list it frames the blank first row.
            const int caret = model.Selection() != LIT_NONE ? model.Selection() : model.Top();
            const int offset = caret - model.Top();
            if (offset >= 0 && offset < g.visibleRows) DrawDotted(canvas, RowRect(g, offset));
        }
    });
}

std::optional<ListKey> ListKeyOf(USHORT key) {
    switch (key) {
        case VK_UP:
            return ListKey::up;
        case VK_DOWN:
            return ListKey::down;
        case VK_PAGEUP:
            return ListKey::pageUp;
        case VK_PAGEDOWN:
            return ListKey::pageDown;
        case VK_HOME:
            return ListKey::home;
        case VK_END:
            return ListKey::end;
        default:
            return std::nullopt;
    }
}

MRESULT HandleChar(HWND hwnd, ListBoxState& state, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    const USHORT key = VirtualKeyOf(mp1, mp2);
    const std::optional<ListKey> listKey = ListKeyOf(key);
    // Characters typed with Ctrl or Alt, and the space, are left for the owner.
    const bool letter = key == 0 && (flags & KC_CHAR) != 0 && (flags & (KC_CTRL | KC_ALT)) == 0 &&
                        SHORT1FROMMP(mp2) > ' ';
    // The release of a key the list uses is consumed like its press. Other releases, Enter's
    // included, go to the owner.
    if (!IsKeyDown(mp1)) return (listKey || letter) ? TRUE : ForwardKey(hwnd, mp1, mp2);
    if (listKey) {
        // An empty list has no target, yet the key still counts as used.
        if (const auto target = state.model.KeyTarget(*listKey, GeometryOf(hwnd).visibleRows)) {
            SelectAndShow(hwnd, state, *target);
        }
        return TRUE;
    }
    if (letter) {
        if (const auto target = state.model.LetterTarget(SHORT1FROMMP(mp2))) SelectAndShow(hwnd, state, *target);
        return TRUE;
    }
    if (key == VK_ENTER || key == VK_NEWLINE) {
        // The dialog comes first: it presses a default button if it has one.
        if (ForwardKey(hwnd, mp1, mp2) != FALSE) return TRUE;
        Notify(hwnd, LN_ENTER);
        return TRUE;
    }
    return ForwardKey(hwnd, mp1, mp2);
}

// Moves the view only; the selection stays and may go out of sight.
void Scroll(HWND hwnd, ListBoxState& state, MPARAM mp2) {
    const int rows = GeometryOf(hwnd).visibleRows;
    const int top = state.model.Top();
    switch (SHORT2FROMMP(mp2)) {
        case SB_LINEUP:
            state.model.SetTop(top - 1, rows);
            break;
        case SB_LINEDOWN:
            state.model.SetTop(top + 1, rows);
            break;
        case SB_PAGEUP:
            // A page is the full number of visible rows, and SetTop clamps whatever overshoots.
            state.model.SetTop(top - rows, rows);
            break;
        case SB_PAGEDOWN:
            state.model.SetTop(top + rows, rows);
            break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION:
            state.model.SetTop(static_cast<SHORT>(SHORT1FROMMP(mp2)), rows);
            break;
        default:
            return;
    }
    // Compared after clamping, so scrolling against either end of the list repaints nothing.
    if (state.model.Top() != top) Refresh(hwnd, state);
}

MRESULT ListBoxProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto state = std::make_shared<ListBoxState>();
        // Attached before the bar is created, so a message that reaches the list meanwhile finds
        // its state.
        window::SetControlState(hwnd, state);
        // The list is both parent and owner, so the bar's WM_VSCROLL comes here. It starts without
        // a size and PlaceScrollBar gives it one.
        state->scrollBar = WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, hwnd,
                                           HWND_TOP, kScrollBarId, nullptr, nullptr);
        PlaceScrollBar(hwnd, *state);
        Refresh(hwnd, *state);
        return 0;
    }
    const auto state = window::ControlState<ListBoxState>(hwnd);
    // Messages that come before WM_CREATE has attached the state get the default handling.
    if (state == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    ListBoxModel& model = state->model;
    switch (msg) {
        case LM_QUERYITEMCOUNT:
            return static_cast<MRESULT>(model.Count());
        case LM_INSERTITEM:
            return InsertItem(hwnd, *state, mp1, mp2);
        case LM_DELETEITEM:
            // Deleting the selected entry clears the selection without an LN_SELECT. The answer is
            // the number of entries left, even if nothing was deleted.
            if (model.Delete(static_cast<SHORT>(SHORT1FROMMP(mp1)))) Refresh(hwnd, *state);
            return static_cast<MRESULT>(model.Count());
        case LM_DELETEALL:
            model.DeleteAll();
            Refresh(hwnd, *state);
            return TRUE;
        case LM_SELECTITEM: {
            const int index = static_cast<SHORT>(SHORT1FROMMP(mp1));
            const bool select = SHORT1FROMMP(mp2) != FALSE;
            // The range is checked here because Select answers false both for a bad index and for
            // an entry already selected.
            if (select && model.Text(index) == nullptr) return FALSE;
            if (select) {
                SelectAndShow(hwnd, *state, index);
            } else if (model.Select(index, false)) {
                Refresh(hwnd, *state);
                Notify(hwnd, LN_SELECT);
            }
            return TRUE;
        }
        case LM_QUERYSELECTION:
            // Single selection: the start index does not matter.
            return static_cast<MRESULT>(static_cast<USHORT>(model.Selection()));
        case LM_QUERYITEMTEXT:
            return QueryItemText(*state, mp1, mp2);
        case LM_QUERYITEMTEXTLENGTH: {
            const std::string* text = model.Text(static_cast<SHORT>(SHORT1FROMMP(mp1)));
            return text == nullptr ? static_cast<MRESULT>(static_cast<USHORT>(LIT_ERROR)) : text->size();
        }
        case LM_SETTOPINDEX:
            model.SetTop(static_cast<SHORT>(SHORT1FROMMP(mp1)), GeometryOf(hwnd).visibleRows);
            Refresh(hwnd, *state);
            return TRUE;
        case LM_QUERYTOPINDEX:
            // An empty list has a top of 0 in the model, which is no entry's index.
            return static_cast<MRESULT>(static_cast<USHORT>(model.Count() == 0 ? LIT_NONE : model.Top()));
        case WM_PAINT:
            PaintListBox(hwnd, *state);
            return 0;
        case WM_SIZE:
            PlaceScrollBar(hwnd, *state);
            Refresh(hwnd, *state);
            return 0;
        case WM_VSCROLL:
            Scroll(hwnd, *state, mp2);
            return 0;
        case WM_BUTTON1DOWN: {
            WinSetFocus(HWND_DESKTOP, hwnd);
            state->tracking = true;
            // A press on blank space keeps the selection, but tracking is on, so dragging onto an
            // entry still selects it.
            if (const auto index = EntryAt(hwnd, *state, static_cast<SHORT>(SHORT2FROMMP(mp1)), false)) {
                SelectAndShow(hwnd, *state, *index);
            }
            return TRUE;
        }
        case WM_MOUSEMOVE:
            if (state->tracking) {
                // The signed y matters here: a point below the window is negative and must scroll
                // down.
                if (const auto index = EntryAt(hwnd, *state, static_cast<SHORT>(SHORT2FROMMP(mp1)), true)) {
                    SelectAndShow(hwnd, *state, *index);
                }
            }
            return TRUE;
        case WM_BUTTON1UP:
            state->tracking = false;
            return TRUE;
        case WM_BUTTON1DBLCLK: {
            WinSetFocus(HWND_DESKTOP, hwnd);
            const auto index = EntryAt(hwnd, *state, static_cast<SHORT>(SHORT2FROMMP(mp1)), false);
            if (!index) return TRUE;
            // Any LN_SELECT goes out before LN_ENTER, so the owner already knows the entry when it
            // is told to act on it.
            SelectAndShow(hwnd, *state, *index);
            Notify(hwnd, LN_ENTER);
            return TRUE;
        }
        case WM_CHAR:
            return HandleChar(hwnd, *state, mp1, mp2);
        case WM_SETFOCUS:
            state->focused = SHORT1FROMMP(mp2) != FALSE;
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void RegisterListBoxClass() { window::RegisterBuiltInClass("#LISTBOX", ListBoxProcedure, CS_SIZEREDRAW); }

}  // namespace platform::controls

namespace platform::host {

// A list box's contents are read on its own thread, in one go, so a reader on
// another thread sees one consistent state.
std::optional<ListBoxContents> ReadListBox(HWND listBox) {
    HMQ queue = 0;
    {
        // The inner block releases the table before the read: waiting for another thread with the
        // lock held could block that thread for good.
        auto windows = window::Windows().Lock();
        const window::Window* w = windows.Find(listBox);
        if (w == nullptr || w->windowClass->name != WC_LISTBOX) return std::nullopt;
        queue = w->queue;
    }
    std::optional<ListBoxContents> contents;
    const auto read = [&]() -> MRESULT {
        // The window may have gone since the lookup; contents then stays empty and the caller gets
        // nullopt.
        if (const auto state = window::ControlState<controls::ListBoxState>(listBox)) {
            const controls::ListBoxModel& model = state->model;
            contents = ListBoxContents{model.Items(), model.Selection(), model.Top()};
        }
        return 0;
    };
    if (queue == platform::CurrentQueue()) {
        read();
    } else if (const auto target = window::FindQueue(queue)) {
        // The lambda writes to this function's locals, so the call must not return before it has
        // run.
        window::RunOnQueueThread(*target, read);
    }
    return contents;
}

}  // namespace platform::host
