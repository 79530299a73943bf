// Line counts, extents, tab stops, moving lines and the grid errors.

#include "GridTestGrid.h"
#include "platform/core/Filer.h"

#include <gtest/gtest.h>

namespace {

// Builds a list in the layout the grid keeps: entry 0 is the count and the values follow, so
// List({1, 2}) is {2, 1, 2} and the value of line i sits at i + 1. A list that was never created,
// or was emptied, is {} and not a lone zero, which is why the tests write {} for it.
TIntegerArray List(std::initializer_list<int> values) {
    TIntegerArray l;
    l.push_back(int(values.size()));
    l.insert(l.end(), values.begin(), values.end());
    return l;
}

// Turns the grid's own exception into its text. If nothing is thrown, the result is "(none)",
// which matches no expected text. Other exception types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EInvalidGridOperationLx& e) {
        return e.Message().toStdString();
    }
    return "(none)";
}

}  // namespace

TEST(GridCounts, ErrorTexts) {
    TTestGrid g;
    // Three cases share this list, and it must still be empty at the end, so a refused resize may
    // not leave a count entry behind.
    TIntegerArray empty;
    struct TCase {
        const char* name;
        std::function<void()> op;
        const char* text;
    };
    // The test grid has five columns and five rows, one of each fixed, so the valid indexes are 0
    // to 4. The last case inserts a line at index 10 and still gets the text about deleted lines,
    // since that text also covers a start beyond the end.
    const TCase cases[] = {
        {"fixed columns = columns", [&] { g.SetFixedCols(5); }, "Fixed column count must be less than column count"},
        {"fixed rows = rows", [&] { g.SetFixedRows(7); }, "Fixed row count must be less than row count"},
        {"negative fixed columns", [&] { g.SetFixedCols(-1); }, "Grid index out of range"},
        {"negative fixed rows", [&] { g.SetFixedRows(-1); }, "Grid index out of range"},
        {"negative contra columns", [&] { g.SetContraColCount(-1); }, "FContraColCount can not be negative."},
        {"negative contra rows", [&] { g.SetContraRowCount(-1); }, "FContraRowCount can not be negative."},
        {"width beyond the columns", [&] { g.SetColWidths(5, 10); }, "Grid index out of range"},
        {"negative row", [&] { g.SetRowHeights(-1, 10); }, "Grid index out of range"},
        {"tab stop beyond the columns", [&] { g.SetTabStops(5, false); }, "Grid index out of range"},
        {"tab stop read beyond", [&] { g.GetTabStops(9); }, "Grid index out of range"},
        {"current cell outside", [&] { g.MoveCurrentCell(5, 1, true, false, false); }, "Grid index out of range"},
        {"list index beyond its count", [&] { TTestGrid::ResizeExtentArray(empty, 1, 1, 0); }, "Grid index out of range"},
        {"list below zero", [&] { TTestGrid::ResizeExtentArray(empty, 0, -1, 0); }, "Too many rows or columns deleted"},
        {"list too large", [&] { TTestGrid::ResizeExtentArray(empty, 0, 0x7FFFFFE, 0); }, "Grid too large for operation"},
        {"line count change beyond", [&] { g.ChangeLineCount(10, 1, true); }, "Too many rows or columns deleted"},
    };
    // The cases run one after another on the same grid. A half-done change by one of them would
    // carry over to the next and show in the checks below.
    for (const TCase& c : cases) EXPECT_EQ(ErrorOf(c.op), c.text) << c.name;
    // Nothing changed on the way.
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.ContraColCount(), 0);
    EXPECT_EQ(g.ContraRowCount(), 0);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Current(), TGridCoord(1, 1));
    // A refused write must not create the list either, since an existing list changes what later
    // count changes have to do.
    EXPECT_TRUE(g.ColWidthsList().empty());
    EXPECT_TRUE(g.TabStopsList().empty());
    EXPECT_TRUE(empty.empty());
}

TEST(GridCounts, ExtentListChanges) {
    struct TCase {
        const char* name;
        TIntegerArray before;
        int index, amount;
        TIntegerArray after;
    };
    // The new entries are filled with 9. ResizeExtentArray does not move anything: everything from
    // index on is filled again, so {1, 2, 3} grown by one at index 1 becomes {1, 9, 9, 9} and
    // loses the 2 and 3. Growing at the end keeps all entries. Reaching zero entries gives {},
    // without a count.
    const TCase cases[] = {
        {"nothing", List({1, 2}), 1, 0, List({1, 2})},
        {"grow at the end", List({1, 2}), 2, 2, List({1, 2, 9, 9})},
        {"from an empty list", {}, 0, 3, List({9, 9, 9})},
        {"middle change refills, no shift", List({1, 2, 3}), 1, 1, List({1, 9, 9, 9})},
        {"shrink keeps the entries before", List({1, 2, 3}), 3, -1, List({1, 2})},
        {"to nothing", List({1, 2}), 2, -2, {}},
    };
    for (const TCase& c : cases) {
        TIntegerArray l = c.before;
        TTestGrid::ResizeExtentArray(l, c.index, c.amount, 9);
        EXPECT_EQ(l, c.after) << c.name;
    }
    // The entry is taken out and put back at its new index, and those between close up. Moving 0
    // to 2 turns {1, 2, 3, 4} into {2, 3, 1, 4}; moving 3 to 0 then brings the 4 to the front.
    TIntegerArray l = List({1, 2, 3, 4});
    TTestGrid::MoveExtentArrayEntry(l, 0, 2);
    EXPECT_EQ(l, List({2, 3, 1, 4}));
    TTestGrid::MoveExtentArrayEntry(l, 3, 0);
    EXPECT_EQ(l, List({4, 2, 3, 1}));
    EXPECT_TRUE(TTestGrid::ExtentArraysEqual({}, {}));
    EXPECT_FALSE(TTestGrid::ExtentArraysEqual({}, List({1})));
    EXPECT_TRUE(TTestGrid::ExtentArraysEqual(List({1, 2}), List({1, 2})));
    EXPECT_FALSE(TTestGrid::ExtentArraysEqual(List({1, 2}), List({1, 3})));
}

TEST(GridCounts, ShiftingKeepsTheFollowingEntries) {
    TIntegerArray l = List({1, 2, 3});
    // In contrast to ResizeExtentArray, the entries from the index on are kept and pushed back: 2
    // and 3 end up behind the two new nines. The negative amount then removes three entries
    // starting at index 0.
    TTestGrid::ShiftExtentArray(l, 1, 2, 9);
    EXPECT_EQ(l, List({1, 9, 9, 2, 3}));
    TTestGrid::ShiftExtentArray(l, 0, -3, 9);
    EXPECT_EQ(l, List({2, 3}));
    // From index 1 only one entry is left, so taking two is refused. The check has to come before
    // any change, as the list stays whole.
    EXPECT_EQ(ErrorOf([&] { TTestGrid::ShiftExtentArray(l, 1, -2, 9); }), "Too many rows or columns deleted");
    EXPECT_EQ(l, List({2, 3}));
}

TEST(GridCounts, ZeroColumnsGiveOneAndLowerTheFixedCount) {
    TTestGrid g;
    // Counts below one are raised to one. Fixed lines must stay fewer than all lines, so the fixed
    // count drops to 0 and the current cell moves to column 0.
    g.SetColCount(0);
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.FixedCols(), 0);
    EXPECT_EQ(g.Current().X, 0);
    g.SetRowCount(-3);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
}

TEST(GridCounts, FirstWidthCreatesTheWholeList) {
    TTestGrid g;
    g.SetContraColCount(1);
    // No list exists until a width is set on its own. The first one creates entries for all
    // columns, contra included: 5 + 1 = 6, with the default 64 everywhere else.
    g.SetColWidths(0, 30);
    EXPECT_EQ(g.ColWidthsList(), List({30, 64, 64, 64, 64, 64}));
    EXPECT_EQ(g.GetColWidths(0), 30);
    EXPECT_EQ(g.GetColWidths(5), 64);
    EXPECT_EQ(g.GetColWidths(6), 64);  // beyond the total: the default
    g.SetRowHeights(2, 40);
    EXPECT_EQ(g.RowHeightsList(), List({24, 24, 40, 24, 24}));
    // A new default height throws the individual heights away, so row 2 goes from 40 to 18.
    g.SetDefaultRowHeight(18);
    EXPECT_TRUE(g.RowHeightsList().empty());
    EXPECT_EQ(g.GetRowHeights(2), 18);
}

TEST(GridCounts, TabStops) {
    TTestGrid g;
    // Without a list every column is a tab stop. The list keeps 1 for yes and 0 for no, and
    // columns added later come in as 1.
    EXPECT_TRUE(g.GetTabStops(4));
    g.SetTabStops(2, false);
    EXPECT_EQ(g.TabStopsList(), List({1, 1, 0, 1, 1}));
    EXPECT_FALSE(g.GetTabStops(2));
    g.SetColCount(7);
    EXPECT_EQ(g.TabStopsList(), List({1, 1, 0, 1, 1, 1, 1}));
}

TEST(GridCounts, ContraCountsResizeExistingLists) {
    TTestGrid g;
    g.SetColWidths(1, 10);
    // Only lists that exist are resized: the widths grow to 5 + 2 = 7 entries, while the row
    // heights, never set, stay empty.
    g.SetContraColCount(2);
    EXPECT_EQ(g.ColWidthsList(), List({64, 10, 64, 64, 64, 64, 64}));
    EXPECT_TRUE(g.RowHeightsList().empty());
    EXPECT_EQ(g.TotalColCount(), 7);
    g.SetContraColCount(0);
    EXPECT_EQ(g.ColWidthsList(), List({64, 10, 64, 64, 64}));
    // A count the lists cannot take is refused without a message.
    g.SetContraColCount(0x7FFFFFE);
    // No exception reaches the caller here, unlike with SetRowCount in the next test, so the
    // unchanged count is the sign of the refusal. The widths must match that count.
    EXPECT_EQ(g.ContraColCount(), 0);
    EXPECT_EQ(g.ColWidthsList(), List({64, 10, 64, 64, 64}));
}

TEST(GridCounts, FailedGridSizeRestoresTheCounts) {
    TTestGrid g;
    g.SetRowHeights(1, 30);
    // The failure comes out as an exception, and by then the count, the heights and the current
    // cell have to be back at their old values, or the list and the count would no longer fit
    // together.
    EXPECT_EQ(ErrorOf([&] { g.SetRowCount(0x7FFFFFF); }), "Grid too large for operation");
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.RowHeightsList(), List({24, 30, 24, 24, 24}));
    EXPECT_EQ(g.Current(), TGridCoord(1, 1));
}

TEST(GridCounts, ShrinkingMovesTheCurrentCell) {
    TTestGrid g;
    g.SetColCount(8);
    // Writing through the reference moves the cell without going through the grid's own move, so
    // it does not count as a size change.
    g.Current() = TGridCoord(6, 4);
    g.Anchor() = TGridCoord(6, 4);
    g.SetColCount(4);
    g.SetRowCount(3);
    EXPECT_EQ(g.Current(), TGridCoord(3, 2));
    EXPECT_EQ(g.Anchor(), TGridCoord(3, 2));
    // One notice for each of the three count calls: to 8 columns, to 4 columns and to 3 rows.
    EXPECT_EQ(g.SizeChanges, 3);
}

TEST(GridCounts, LineCountChangeWithContraRowsKeepsTheirHeights) {
    TTestGrid g;
    g.SetContraRowCount(1);
    g.SetRowHeights(5, 40);  // the contra row
    g.SetRowHeights(2, 30);
    // The two new rows go in before the contra row, so its height of 40 moves from index 5 to
    // index 7 instead of landing on a normal row.
    g.SetRowCount(7);
    EXPECT_EQ(g.RowHeightsList(), List({24, 24, 30, 24, 24, 24, 24, 40}));
    EXPECT_EQ(g.GetRowHeights(7), 40);
    g.Current() = TGridCoord(1, 6);
    g.SetRowCount(5);  // deletes rows 5 and 6
    EXPECT_EQ(g.RowHeightsList(), List({24, 24, 30, 24, 24, 40}));
    EXPECT_EQ(g.Current().Y, 4);
    // The insertion at row 1 pushes the 30 from index 2 to index 4, and the current row from 4 to
    // 6.
    g.ChangeLineCount(1, 2, true);  // inserts two rows before the current one
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.RowHeightsList(), List({24, 24, 24, 24, 30, 24, 24, 40}));
    EXPECT_EQ(g.Current().Y, 6);
    // Rows 2, 3 and 4 go, the 30 among them. The current row 6 moves up by three to 3, and the
    // contra height stays last.
    g.ChangeLineCount(2, -3, true);  // the current row lies after the deleted ones
    EXPECT_EQ(g.Current().Y, 3);
    EXPECT_EQ(g.RowHeightsList(), List({24, 24, 24, 24, 40}));
}

TEST(GridCounts, ContraColumnsGoThroughTheLineCountChange) {
    TTestGrid g;
    g.SetContraColCount(1);
    g.SetTabStops(5, false);
    g.SetColWidths(5, 50);
    // The contra column moves from index 5 to 6 and takes its width and its tab stop along. The
    // new normal column 5 starts as a tab stop.
    g.SetColCount(6);
    EXPECT_EQ(g.ColCount(), 6);
    EXPECT_EQ(g.GetColWidths(6), 50);
    EXPECT_FALSE(g.GetTabStops(6));
    EXPECT_TRUE(g.GetTabStops(5));
}

TEST(GridCounts, FixedCountResetsThePosition) {
    TTestGrid g;
    g.Current() = TGridCoord(3, 3);
    // A change of the fixed count sends the current cell, the anchor and the scroll position back
    // to the first cell that is not fixed. The row goes from 3 to 1 too, although only columns
    // changed.
    g.SetFixedCols(2);
    EXPECT_EQ(g.Current(), TGridCoord(2, 1));
    EXPECT_EQ(g.TopLeft(), TGridCoord(2, 1));
    EXPECT_EQ(g.Anchor(), TGridCoord(2, 1));
}

TEST(GridCounts, RowSelectKeepsTheAnchorOnTheLastColumn) {
    TTestGrid g;
    // Selecting whole rows rules out the permanent editor, so that option is dropped from the set.
    // The anchor sits on the last column, so that the selection between it and the current cell
    // spans the row, and it follows when columns are added.
    g.SetOptions(g.Options() + goRowSelect + goAlwaysShowEditor);
    EXPECT_FALSE(g.Options().Contains(goAlwaysShowEditor));
    EXPECT_EQ(g.Current(), TGridCoord(1, 1));
    EXPECT_EQ(g.Anchor(), TGridCoord(4, 1));
    EXPECT_EQ(g.SelectionRect(), TGridRect(1, 1, 4, 1));
    g.SetColCount(7);
    EXPECT_EQ(g.Anchor().X, 6);
}

TEST(GridCounts, MovingLinesTakesTheirValuesAlong) {
    TTestGrid g;
    g.SetColWidths(1, 10);
    g.SetColWidths(2, 20);
    g.SetColWidths(3, 30);
    g.SetTabStops(1, false);
    // Column 1 takes its width 10 and its tab stop to index 3, and columns 2 and 3 move one place
    // left. The current cell was in column 1 and goes with it, as does the anchor.
    g.RelocateColumn(1, 3);
    EXPECT_EQ(g.ColWidthsList(), List({64, 20, 30, 10, 64}));
    EXPECT_FALSE(g.GetTabStops(3));
    EXPECT_TRUE(g.GetTabStops(1));
    EXPECT_EQ(g.Current(), TGridCoord(3, 1));
    EXPECT_EQ(g.Anchor(), TGridCoord(3, 1));
    g.Current() = TGridCoord(2, 1);
    g.RelocateColumn(4, 1);  // columns 1..3 shift right
    EXPECT_EQ(g.Current().X, 3);
    EXPECT_EQ(g.ColWidthsList(), List({64, 64, 20, 30, 10}));

    g.SetRowHeights(3, 40);
    g.Current() = TGridCoord(1, 3);
    g.DeleteRowAt(3);  // the current row steps up first
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Current().Y, 2);
    EXPECT_EQ(g.RowHeightsList(), List({24, 24, 24, 24}));
    g.Current() = TGridCoord(1, 0);
    g.DeleteRowAt(0);  // row 0 has nothing above it
    EXPECT_EQ(g.RowCount(), 3);

    // The 64 at index 1, which came from column 4, disappears, and the widths behind it close up.
    g.DeleteColumnAt(1);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.ColWidthsList(), List({64, 20, 30, 10}));
}

TEST(GridCounts, StoredExtents) {
    TTestGrid g, ancestor;
    EXPECT_FALSE(g.ColWidthsStored(nullptr));
    EXPECT_FALSE(g.RowHeightsStored(nullptr));
    // Widths are worth storing if there is a list, it differs from the ancestor's and
    // SaveCellExtents is on. An ancestor with the default widths has no list, so it counts as
    // different.
    g.SetColWidths(2, 33);
    EXPECT_TRUE(g.ColWidthsStored(nullptr));
    EXPECT_TRUE(g.ColWidthsStored(&ancestor));
    ancestor.SetColWidths(2, 33);
    EXPECT_FALSE(g.ColWidthsStored(&ancestor));
    // The contra column adds a sixth entry to the grid's list, but only the five normal columns
    // are written, and without the leading count.
    g.SetContraColCount(1);
    EXPECT_EQ(g.WriteColWidths(), (std::vector<int>{64, 64, 33, 64, 64}));
    g.SaveCellExtents() = false;
    EXPECT_FALSE(g.ColWidthsStored(nullptr));

    TTestGrid h;
    // Six values for five columns: the surplus one is dropped, so the list still fits the grid.
    h.ReadColWidths({5, 6, 7, 8, 9, 10});
    EXPECT_EQ(h.ColWidthsList(), List({5, 6, 7, 8, 9}));
}

TEST(GridCounts, ExtentsStreamAndReadBack) {
    TTestGrid g;
    g.SetColWidths(1, 40);
    g.SetRowHeights(3, 31);
    TMemoryStream m;
    WritePersistent(&m, &g);
    const QByteArray bytes = m.ToByteArray();
    EXPECT_TRUE(bytes.contains("ColWidths"));
    EXPECT_TRUE(bytes.contains("RowHeights"));
    TTestGrid h;
    // Reading starts at the current position, which is the end after writing, so the stream is
    // wound back first.
    m.SetPosition(0);
    ReadPersistent(&m, &h);
    EXPECT_EQ(h.GetColWidths(1), 40);
    EXPECT_EQ(h.GetColWidths(0), g.GetColWidths(0));
    EXPECT_EQ(h.GetRowHeights(3), 31);
    // Nothing individual, or not kept: not written.
    TTestGrid plain;
    TMemoryStream p;
    WritePersistent(&p, &plain);
    EXPECT_FALSE(p.ToByteArray().contains("ColWidths"));
    g.SaveCellExtents() = false;
    TMemoryStream q;
    WritePersistent(&q, &g);
    EXPECT_FALSE(q.ToByteArray().contains("RowHeights"));
}

TEST(GridCounts, CurrentCellAndSelection) {
    TTestGrid g;
    g.SetCol(3);
    EXPECT_EQ(g.Current(), TGridCoord(3, 1));
    EXPECT_EQ(g.Anchor(), TGridCoord(3, 1));
    // With the first flag false the anchor stays at (3, 1), so the move stretches the selection to
    // (4, 3). Without goRangeSelect the same call selects just the new cell.
    g.MoveCurrentCell(4, 3, false, false, false);
    EXPECT_EQ(g.SelectionRect(), TGridRect(3, 1, 4, 3));
    g.SetOptions(g.Options() - goRangeSelect);
    g.MoveCurrentCell(2, 2, false, false, false);
    EXPECT_EQ(g.SelectionRect(), TGridRect(2, 2, 2, 2));
    g.SetRow(4);
    EXPECT_EQ(g.Row(), 4);
}
