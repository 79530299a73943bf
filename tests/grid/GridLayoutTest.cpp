// The grid on a window: default and defined columns, the row buffer that
// follows the data set, scrolling by records, widths and titles.

#include "GridFixture.h"

#include "platform/db/SqliteDataSet.h"
#include "platform/ui/Messages.h"

// Drives a grid and compares what it shows with the data set behind it. The tests change one side,
// by key, wheel, scroll message, data set call or grid property, and read the result as record
// number, current row, buffer size or cell text. Grid rows count the title row, while the data
// rows given to CellText() start at 0, so with titles shown data row 0 is grid row 1. Where a
// change may pass through the message queue, ProcessEvents() runs before the checks.
TEST_F(TGridTest, DefaultColumnsComeFromTheFieldsWithTheirLabels) {
    MakeData(30);
    MakeGrid();
    ASSERT_EQ(Grid->Columns()->Count(), 5);
    EXPECT_EQ(Grid->Columns()->State(), csDefault);
    EXPECT_EQ(Grid->Columns()->GetColumn(1)->FieldName(), "name");
    EXPECT_EQ(Grid->Columns()->GetColumn(1)->Title()->Caption(), "name");
    Data->FieldByName("name")->SetDisplayLabel(QStringLiteral("Имя"));
    EXPECT_EQ(Grid->Columns()->GetColumn(1)->Title()->Caption(), QStringLiteral("Имя"));
    // Indicator plus one grid column per field; titles above the data.
    EXPECT_EQ(Grid->IndicatorOffset(), 1);
    EXPECT_EQ(Grid->ColCount(), 6);
    EXPECT_EQ(Grid->TopDataOffset(), 1);
    EXPECT_EQ(Grid->Columns()->GetColumn(3)->GetColumnType(), ctCheckboxes);
}

// No grid row stands before the titles, shown or not: the data rows follow
// the title rows directly.
TEST_F(TGridTest, NoRowStandsBeforeTheTitles) {
    MakeData(3);
    MakeGrid();
    for (bool titles : {true, false}) {
        SCOPED_TRACE(titles ? "with titles" : "without titles");
        TDBGridOptions o = Grid->Options();
        if (titles)
            o.Include(dgTitles);
        else
            o.Exclude(dgTitles);
        Grid->SetOptions(o);
        EXPECT_EQ(Grid->TitleOffset(), 0);
        EXPECT_EQ(Grid->TitleRowCount(), titles ? 1 : 0);
        EXPECT_EQ(Grid->TopDataOffset(), Grid->TitleRowCount());
    }
}

TEST_F(TGridTest, DefinedColumnsReplaceTheDefaultOnesAndKeepTheirOrder) {
    // The decimal comma expected in "1,50" comes from this profile, so it has to stay alive until
    // the cells are read.
    TRussianProfile profile;
    MakeData(5);
    MakeGrid();
    Grid->Columns()->BeginUpdate();
    Grid->Columns()->Clear();
    TColumnLx* a = Grid->Columns()->Add();
    a->SetFieldName("val");
    a->SetDisplayFormat("0.00");
    TColumnLx* b = Grid->Columns()->Add();
    b->SetFieldName("name");
    b->Title()->SetCaption(QStringLiteral("Наименование"));
    TColumnLx* c = Grid->Columns()->Add();
    c->SetFieldName("no_such_field");
    Grid->Columns()->EndUpdate();
    EXPECT_EQ(Grid->Columns()->State(), csCustomized);
    EXPECT_EQ(Grid->Columns()->Count(), 3);
    EXPECT_EQ(Grid->ColCount(), 4);
    EXPECT_EQ(CellText(0, 0), "1,50");
    EXPECT_EQ(CellText(1, 2), "n3");
    // A column without its field shows empty cells and paints without harm.
    EXPECT_EQ(c->Field(), nullptr);
    EXPECT_EQ(CellText(2, 0), "");
    Picture();
    EXPECT_GT(Grid->PaintedDataCells(), 0);
}

TEST_F(TGridTest, RowBufferIsSizedToTheWindowAndFollowsScrolling) {
    MakeData(100);
    MakeGrid(400, 200);
    const int step = Grid->StdDefaultRowHeight() + 1;
    // Each row takes one extra pixel for its grid line, and the division drops a partly visible
    // row. With both heights at 17, (200 - 18) / 18 gives 10 rows.
    const int expected = (200 - (Grid->TitleRowHeight() + 1)) / step;
    EXPECT_EQ(Grid->DataLink()->BufferCount(), expected);
    // The buffer holds data rows only; the extra one is the title row.
    EXPECT_EQ(Grid->RowCount(), expected + 1);
    EXPECT_EQ(Grid->Row(), 1);
    // The simulated keys need the grid to have the focus.
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    TestHooks::PressKey(VK_DOWN);
    EXPECT_EQ(Data->RecNo(), 2);
    EXPECT_EQ(Grid->Row(), 2);
    TestHooks::PressKey(VK_NEXT);
    EXPECT_EQ(Data->RecNo(), 2 + Grid->VisibleDataRowsCount());
    // Past the end of the window the buffer scrolls: the current record is
    // always the grid's current row.
    for (int i = 0; i < 40; ++i) TestHooks::PressKey(VK_DOWN);
    // With 10 visible rows this is 2 + 10 + 40 = 52, well short of the 100 records, so the end of
    // the data does not cut the moves short.
    EXPECT_EQ(Data->RecNo(), 2 + Grid->VisibleDataRowsCount() + 40);
    EXPECT_EQ(Grid->Row() - Grid->TopDataOffset(), Grid->DataLink()->ActiveRecord());
    // In this data id equals the record number, so the text proves that the row shows the current
    // record and not a stale one.
    EXPECT_EQ(CellText(0, Grid->DataLink()->ActiveRecord()), QString::number(Data->RecNo()));
    TestHooks::PressKey(VK_END, TShiftState{ssCtrl});
    EXPECT_EQ(Data->RecNo(), 100);
    EXPECT_EQ(CellText(0, Grid->Row() - 1), "100");
    TestHooks::PressKey(VK_HOME, TShiftState{ssCtrl});
    EXPECT_EQ(Data->RecNo(), 1);
    EXPECT_EQ(Grid->Row(), 1);
}

TEST_F(TGridTest, WheelAndScrollBarMoveTheRecords) {
    MakeData(50);
    MakeGrid(400, 200);
    TestHooks::Wheel(Grid, TPoint(100, 100), -120);
    EXPECT_EQ(Data->RecNo(), 2);
    TestHooks::Wheel(Grid, TPoint(100, 100), 120);
    EXPECT_EQ(Data->RecNo(), 1);
    Grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(Data->RecNo(), 1 + Grid->VisibleDataRowsCount());
    Grid->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(Data->RecNo(), 50);
    // The message packs the scroll code into the low word and the thumb position into the high
    // word; position 20 means record 20.
    Grid->Perform(WM_VSCROLL, WPARAM(SB_THUMBPOSITION | (20 << 16)), 0);
    EXPECT_EQ(Data->RecNo(), 20);
    TScrollInfo si;
    si.fMask = SIF_ALL;
    Grid->GetScrollInfo(SB_VERT, si);
    EXPECT_EQ(si.nPos, 20);
    EXPECT_EQ(si.nMin, 1);
    // A scroll bar can reach at most nMax - nPage + 1, so the range is stretched by a page to make
    // the last record reachable. With a page of 10, nMax is 59 and 59 - 10 + 1 = 50.
    EXPECT_EQ(si.nMax, 50 + int(si.nPage) - 1);
}

TEST_F(TGridTest, InsertsAndDeletesByCodeRelayTheRows) {
    MakeData(2);
    MakeGrid(400, 300);
    EXPECT_EQ(Grid->RowCount(), 3);
    Data->Last();
    Data->Append();
    Data->FieldByName("id")->SetAsInteger(3);
    Data->FieldByName("name")->SetAsString("new");
    Data->Post();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(CellText(1, 2), "new");
    // Title row plus two old records puts the new one at grid row 3.
    EXPECT_EQ(Grid->Row(), 3);
    Data->First();
    Data->Delete();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(CellText(1, 0), "n2");
    EXPECT_EQ(Grid->Row(), 1);
}

TEST_F(TGridTest, ClosedOrFreedDataSetLeavesAnEmptyGrid) {
    MakeData(10);
    MakeGrid();
    Data->Close();
    TestHooks::ProcessEvents();
    // Without data the grid keeps the title row and one blank data row, which paints no data
    // cells.
    EXPECT_EQ(Grid->RowCount(), 2);
    Picture();
    EXPECT_EQ(Grid->PaintedDataCells(), 0);
    Data->Open();
    Data->Append();
    Data->FieldByName("name")->SetAsString("again");
    Data->Post();
    TestHooks::ProcessEvents();
    // Data row 0 is expected here, so the appended record is the first one after reopening.
    EXPECT_EQ(CellText(1, 0), "again");
    delete Data;
    Data = nullptr;
    TestHooks::ProcessEvents();
    // The source still exists at this point; only its data set is gone, and the link has to notice
    // that by itself.
    EXPECT_FALSE(Grid->DataLink()->Active());
    Picture();
    EXPECT_EQ(Grid->PaintedDataCells(), 0);
    delete Source;
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->DataSource(), nullptr);
    Picture();
}

TEST_F(TGridTest, FieldsChangedRelayOutTheDefaultColumns) {
    MakeData(3);
    MakeGrid();
    Data->Close();
    // The definition is added while the data set is closed, and the field appears on reopening.
    Data->FieldDefs()->Add("extra", ftInteger);
    Data->Open();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->Columns()->Count(), 6);
    Data->FieldByName("val")->SetVisible(false);
    TestHooks::ProcessEvents();
    // Hiding a field removes its default column from the collection, whereas hiding a column
    // itself leaves it counted.
    EXPECT_EQ(Grid->Columns()->Count(), 5);
}

TEST_F(TGridTest, SqliteDataSetShowsItsRows) {
    // Declared first so that it is destroyed last: the query and the connection go before the
    // folder that holds the database file.
    TTempFolder dir;
    TSqliteConnection conn(nullptr);
    conn.Open(dir.File("t.sqlite"));
    conn.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, v REAL, miss BIT)");
    for (int i = 1; i <= 40; ++i)
        conn.ExecSQL("INSERT INTO t (name, v, miss) VALUES (?, ?, ?)",
                     {Variant(QStringLiteral("r%1").arg(i)), Variant(i / 4.0), Variant(i % 3 == 0)});
    TSqliteQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQL("select * from t order by id");
    q.Open();
    MakeData(0);
    MakeGrid(400, 200, false);
    // The fixture's source is pointed at the query before the grid gets it, so the grid builds its
    // four columns from the table's fields.
    Source->SetDataSet(&q);
    Grid->SetDataSource(Source);
    TestHooks::ProcessEvents();
    ASSERT_EQ(Grid->Columns()->Count(), 4);
    EXPECT_EQ(CellText(1, 1), "r2");
    EXPECT_EQ(Grid->Columns()->GetColumn(3)->GetColumnType(), ctCheckboxes);
    TestHooks::Wheel(Grid, TPoint(100, 100), -120);
    EXPECT_EQ(q.RecNo(), 2);
    // The query is a local and dies before the fixture's source, so it is detached while both
    // still exist.
    Source->SetDataSet(nullptr);
    TestHooks::ProcessEvents();
}

TEST_F(TGridTest, PositionMemoryBringsTheRecordBackToItsRow) {
    MakeData(100);
    MakeGrid(400, 220);
    const int c = Grid->DataLink()->RecordCount();
    // The loop below steps until the current record is in buffer row 7, which exists only if the
    // buffer has at least eight rows.
    ASSERT_GE(c, 10);
    Data->MoveBy(30);
    while (Grid->DataLink()->ActiveRecord() != 7) Data->MoveBy(Grid->DataLink()->ActiveRecord() < 7 ? 1 : -1);
    const int recNo = Data->RecNo();
    Grid->SaveBookmark();
    Grid->SaveBookmark();  // a second save nests instead of overwriting
    EXPECT_EQ(Data->RecNo(), recNo);
    Data->First();
    // Each save is matched by one restore; the moves to the first and last record in between make
    // sure that both restores have work to do.
    Grid->RestoreBookmark();
    Data->Last();
    Grid->RestoreBookmark();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Data->RecNo(), recNo);
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), 7);
    // Buffer rows hold consecutive records: if row 7 shows recNo, row 0 shows the one seven
    // earlier.
    EXPECT_EQ(Grid->DataRowToRecNo(0), recNo - 7);
    // Checked again because looking up another row's record number must not move the active
    // record.
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), 7);
    Grid->RestoreBookmark();  // nothing saved: nothing happens
    EXPECT_EQ(Data->RecNo(), recNo);
    // Runs of delimiters separate words: "34" starts at the seventh character.
    EXPECT_EQ(FindNthWordStart(2, ",,12,,34", ","), 7);
    EXPECT_EQ(ExtractNthWord(3, ",,12,,34", ","), "");
    EXPECT_EQ(ExtractNthWord(2, ",,12,,34", ","), "34");
}

TEST_F(TGridTest, FrozenAndContraColumnsStayInPlace) {
    MakeData(20);
    MakeGrid(300, 200);
    // Five columns of 90 need 450 pixels in a window of 300, so there is something to scroll.
    for (int i = 0; i < 5; ++i) Grid->Columns()->GetColumn(i)->SetWidth(90);
    Grid->SetFrozenCols(1);
    Grid->SetContraColCountProp(1);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->FixedCols(), 2);
    EXPECT_EQ(Grid->ContraColCount(), 1);
    // Contra columns are left out of ColCount: indicator plus five fields is 6, less one contra
    // column is 5. The contra column is then addressed by index 5, just past the ordinary ones.
    EXPECT_EQ(Grid->ColCount(), 5);
    // The contra column (the last field) is at the right edge, the frozen one
    // after the indicator, whatever the horizontal scrolling.
    const TRect contra = Grid->CellBoundsRect(5, 1);
    EXPECT_NEAR(contra.Right, Grid->ClientWidth(), 1);
    Grid->SetLeftCol(3);
    TestHooks::ProcessEvents();
    // The frozen column begins right after the indicator and its one-pixel line, even with the
    // left column at 3.
    EXPECT_EQ(Grid->CellBoundsRect(1, 1).Left, Grid->GetColWidths(0) + 1);
    EXPECT_NEAR(Grid->CellBoundsRect(5, 1).Right, Grid->ClientWidth(), 1);
    int ac = 0, ar = 0;
    EXPECT_EQ(Grid->GetCellType(5, 1, ac, ar).Horz, gctDataColLx);
    // The call also gives the position within the area: grid column 5 less the indicator is data
    // column 4.
    EXPECT_EQ(ac, 4);
    Picture();
    EXPECT_GT(Grid->PaintedDataCells(), 0);
}

TEST_F(TGridTest, ScrollBarSettingsAndLineColours) {
    MakeData(50);
    MakeGrid(400, 200);
    TScrollInfo si;
    si.fMask = SIF_ALL;
    EXPECT_TRUE(Grid->VertScrollBar()->IsScrollBarShowing());
    Grid->VertScrollBar()->SetVisibleMode(sbNeverShowLx);
    Grid->GetScrollInfo(SB_VERT, si);
    // Never showing the bar is done by collapsing its range to a single position.
    EXPECT_EQ(si.nMax, si.nMin);
    EXPECT_FALSE(Grid->VertScrollBar()->IsScrollBarShowing());
    // Back to automatic, so that the ignored thumb drag below is due to tracking and not to the
    // hidden bar.
    Grid->VertScrollBar()->SetVisibleMode(sbAutoShowLx);
    // A dragged thumb moves the records only while tracking.
    Grid->VertScrollBar()->SetTracking(false);
    Grid->Perform(WM_VSCROLL, WPARAM(SB_THUMBTRACK | (30 << 16)), 0);
    EXPECT_EQ(Data->RecNo(), 1);
    Grid->HorzScrollBar()->SetVisible(false);
    EXPECT_EQ(Grid->ScrollBars(), ssNone);
    // Line colours: a flat grid's dark lines are gray.
    EXPECT_NE(dynamic_cast<TDBGridhLineColorsLx*>(Grid->GridLineColors()), nullptr);
    Grid->SetFlat(true);
    EXPECT_EQ(Grid->GridLineColors()->GetDarkColor(), TColor(0x808080));
    Grid->GridLineColors()->SetDarkColor(clRed);
    // A colour set explicitly wins over the gray that the flat style supplies.
    EXPECT_EQ(Grid->GridLineColors()->GetDarkColor(), clRed);
}
