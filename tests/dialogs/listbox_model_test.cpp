// The list box model and geometry without a window: sorted insertion, the
// selection across insertions and deletions, keys and letters, scrolling,
// and the rows under a point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/listbox_layout.h"
#include "controls/listbox_model.h"
#include "platform.h"

namespace kelvo::test {
namespace {

using namespace platform::controls;

ListBoxModel Filled(std::initializer_list<const char*> texts, int where = LIT_END) {
    ListBoxModel model;
    for (const char* t : texts) model.Insert(where, t);
    return model;
}

TEST(ListBoxModel, SortedInsertionIgnoresCaseThenBreaksTiesByBytes) {
    ListBoxModel model;
    // What the Open dialog inserts: drives, the parent, subdirectories, in search order.
    const std::vector<std::pair<const char*, int>> inserts = {
        {"[-C-]", 0}, {"[gifs]", 1}, {"[..]", 1}, {"[GIFS]", 2}, {"[Old]", 4}, {"[apple]", 2}, {"[-A-]", 0}, {"[b]", 4},
    };
    for (const auto& [text, index] : inserts) EXPECT_EQ(model.Insert(LIT_SORTASCENDING, text), index) << text;
    EXPECT_EQ(model.Items(),
              (std::vector<std::string>{"[-A-]", "[-C-]", "[..]", "[apple]", "[b]", "[GIFS]", "[gifs]", "[Old]"}));
    // A prefix sorts first; an equal entry goes after its equals.
    EXPECT_EQ(CompareForSort("CAT", "cat.gif"), -1);
    EXPECT_EQ(model.Insert(LIT_SORTASCENDING, "[b]"), 5);

    EXPECT_EQ(model.Insert(LIT_END, "zzz"), 9);
    EXPECT_EQ(model.Insert(0, "first"), 0);
    EXPECT_EQ(model.Insert(500, "past the end"), 11);
    EXPECT_EQ(model.Insert(-7, "x"), kInsertInvalid);
    EXPECT_EQ(model.Count(), 12);
}

TEST(ListBoxModel, RefusesEntriesPastTheLimit) {
    ListBoxModel model;
    for (size_t i = 0; i < ListBoxModel::kMaxItems; ++i) ASSERT_GE(model.Insert(LIT_END, ""), 0);
    EXPECT_EQ(model.Insert(LIT_SORTASCENDING, "one more"), kInsertFull);
    EXPECT_EQ(model.Count(), static_cast<int>(ListBoxModel::kMaxItems));
}

TEST(ListBoxModel, TheSelectedEntryStaysSelectedAcrossChanges) {
    ListBoxModel model = Filled({"b", "d", "f"}, LIT_SORTASCENDING);
    EXPECT_EQ(model.Selection(), LIT_NONE);
    EXPECT_TRUE(model.Select(1));
    EXPECT_FALSE(model.Select(1));   // no change
    EXPECT_FALSE(model.Select(3));   // out of range
    EXPECT_FALSE(model.Select(-1));
    model.Insert(LIT_SORTASCENDING, "a");
    EXPECT_EQ(model.Selection(), 2);  // "d" still
    model.Insert(LIT_SORTASCENDING, "e");
    EXPECT_EQ(model.Selection(), 2);
    EXPECT_TRUE(model.Delete(0));
    EXPECT_EQ(model.Selection(), 1);
    EXPECT_FALSE(model.Select(0, false));  // not the selected entry
    EXPECT_TRUE(model.Delete(1));
    EXPECT_EQ(model.Selection(), LIT_NONE);
    EXPECT_FALSE(model.Delete(9));
    model.Select(0);
    EXPECT_TRUE(model.Select(LIT_NONE, false));
    EXPECT_EQ(model.Selection(), LIT_NONE);
    model.Select(0);
    model.DeleteAll();
    EXPECT_EQ(model.Selection(), LIT_NONE);
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.Text(0), nullptr);
}

TEST(ListBoxModel, KeysMoveTheSelectionWithinTheList) {
    ListBoxModel model;
    for (int i = 0; i < 20; ++i) model.Insert(LIT_END, "item" + std::to_string(i));
    const int rows = 6;
    EXPECT_EQ(model.KeyTarget(ListKey::down, rows), 0);  // nothing selected: the top entry shown
    model.SetTop(4, rows);
    EXPECT_EQ(model.KeyTarget(ListKey::down, rows), 4);
    EXPECT_EQ(model.KeyTarget(ListKey::end, rows), 19);
    EXPECT_EQ(model.KeyTarget(ListKey::home, rows), 0);
    model.Select(10);
    struct Case {
        ListKey key;
        int to;
    };
    for (const Case& c : {Case{ListKey::up, 9}, Case{ListKey::down, 11}, Case{ListKey::pageUp, 5},
                          Case{ListKey::pageDown, 15}, Case{ListKey::home, 0}, Case{ListKey::end, 19}}) {
        EXPECT_EQ(model.KeyTarget(c.key, rows), c.to);
    }
    model.Select(0);
    EXPECT_EQ(model.KeyTarget(ListKey::up, rows), 0);
    EXPECT_EQ(model.KeyTarget(ListKey::pageUp, rows), 0);
    model.Select(19);
    EXPECT_EQ(model.KeyTarget(ListKey::down, rows), 19);
    EXPECT_EQ(model.KeyTarget(ListKey::pageDown, rows), 19);
    EXPECT_EQ(ListBoxModel{}.KeyTarget(ListKey::down, rows), std::nullopt);
}

TEST(ListBoxModel, LettersFindTheNextEntryRoundTheList) {
    ListBoxModel model = Filled({"Apple", "banana", "Berry", "cherry", "blue"});
    EXPECT_EQ(model.LetterTarget('b'), 1);
    model.Select(1);
    EXPECT_EQ(model.LetterTarget('B'), 2);
    model.Select(2);
    EXPECT_EQ(model.LetterTarget('b'), 4);
    model.Select(4);
    EXPECT_EQ(model.LetterTarget('b'), 1);  // round again
    EXPECT_EQ(model.LetterTarget('a'), 0);
    EXPECT_EQ(model.LetterTarget('z'), std::nullopt);
    model.Select(0);
    EXPECT_EQ(model.LetterTarget('a'), 0);  // the selected one, last
}

TEST(ListBoxModel, ScrollingShowsTheLeastNeeded) {
    ListBoxModel model;
    for (int i = 0; i < 10; ++i) model.Insert(LIT_END, "x");
    const int rows = 4;
    model.ShowEntry(5, rows);
    EXPECT_EQ(model.Top(), 2);
    model.ShowEntry(3, rows);
    EXPECT_EQ(model.Top(), 2);  // already shown
    model.ShowEntry(0, rows);
    EXPECT_EQ(model.Top(), 0);
    model.SetTop(9, rows);
    EXPECT_EQ(model.Top(), 6);  // a full last page
    model.SetTop(-3, rows);
    EXPECT_EQ(model.Top(), 0);
    model.SetTop(5, 20);
    EXPECT_EQ(model.Top(), 0);  // everything fits
}

TEST(ListBoxLayout, RowsRunDownFromTheTopBesideTheScrollBar) {
    // 87 x 56 units of the Open dialog in a 13-pel font: 174 x 105 pels, rows of 15.
    const ListBoxGeometry g = LayoutListBox(174, 105, 15, 16);
    EXPECT_EQ(g.rows, (platform::graphics::Rect{1, 1, 157, 104}));
    EXPECT_EQ(g.scrollBar, (platform::graphics::Rect{157, 1, 173, 104}));
    EXPECT_EQ(g.visibleRows, 6);
    EXPECT_EQ(RowRect(g, 0), (platform::graphics::Rect{1, 89, 157, 104}));
    EXPECT_EQ(RowRect(g, 6).top, 14);  // the cut seventh row
    struct Case {
        int y;
        int offset;
    };
    for (const Case& c : {Case{103, 0}, Case{89, 0}, Case{88, 1}, Case{104, -1}, Case{118, -1}, Case{119, -2},
                          Case{14, 5}, Case{13, 6}, Case{0, 6}, Case{-20, 8}}) {
        EXPECT_EQ(RowOffsetAt(g, c.y), c.offset) << c.y;
    }
    // A box too small for anything still has one row and no room for a bar.
    const ListBoxGeometry tiny = LayoutListBox(2, 2, 15, 16);
    EXPECT_EQ(tiny.visibleRows, 1);
    EXPECT_TRUE(tiny.scrollBar.IsEmpty());
}

}  // namespace
}  // namespace kelvo::test
