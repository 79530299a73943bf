// The column set as a whole: written to a file and read back into another
// grid, restored to its defaults, copied, built from the fields; and the
// width limits of one column.

#include "GridFixture.h"

#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxPaint.h"
#include "controls/PropStorageLx.h"
#include "platform/core/Classes.h"
#include "platform/gfx/Gdi.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Graphics.h"

#include <QTemporaryDir>

class TGridColumnSetTest : public TGridTest {
protected:
    TColumnLx* AddColumn(const char* Field) {
        TColumnLx* c = Grid->Columns()->Add();
        c->SetFieldName(Field);
        return c;
    }
    // A pixel of the second record's cell in grid column Col (the indicator
    // is column 0; the first record is the current, highlighted one).
    TColor DataCellColor(TTestDBGrid* G, int Col) {
        TestHooks::ProcessEvents();
        const QImage img = G->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const TRect r = G->CellBoundsRect(Col, 2);
        return At(img, r.Left + 2, r.Bottom - 3);
    }
};

TEST_F(TGridColumnSetTest, AColumnSetWrittenToAFileIsReadBackIntoAnotherGrid) {
    MakeData(3);
    MakeGrid(600, 200);
    Grid->Columns()->BeginUpdate();
    Grid->Columns()->Clear();
    TColumnLx* a = AddColumn("name");
    TColumnLx* b = AddColumn("val");
    TColumnLx* c = AddColumn("flag");
    a->SetWidth(90);
    a->SetColor(clYellow);
    a->Font()->SetName(QStringLiteral("Arial"));
    a->Font()->SetStyle(TFontStyles().Include(fsBold));
    a->Font()->SetColor(clRed);
    a->Title()->SetCaption(QStringLiteral("Имя"));
    a->Title()->SetColor(clAqua);
    a->Title()->Font()->SetStyle(TFontStyles().Include(fsItalic));
    a->SetButtonStyle(cbsEllipsis);
    a->PickList()->SetText(QStringLiteral("один\nдва"));
    a->SetInRowLinePos(1);
    a->SetInRowLineHeight(2);
    a->SetIncrement(0.5);
    a->SetWordWrap(true);
    a->SetBiDiMode(bdRightToLeftNoAlign);
    b->SetMaxWidth(120);
    b->SetDisplayFormat(QStringLiteral("0.000"));
    b->Footer()->SetValueType(fvtSum);
    b->Footers()->Add();
    b->Footers()->Items(0)->SetValueType(fvtStaticText);
    b->Footers()->Items(0)->SetValue(QStringLiteral("Итого"));
    c->SetVisible(false);
    c->SetTag(7);
    Grid->Columns()->EndUpdate();

    QTemporaryDir dir;
    const String file = dir.path() + "/columns.lxc";
    Grid->Columns()->SaveToFile(file);

    auto* other = new TTestDBGrid(Form);
    other->SetParent(Form);
    other->SetBounds(0, 210, 600, 150);
    other->SetDataSource(Source);
    other->Columns()->Add()->SetFieldName("id");
    other->Columns()->Add()->SetFieldName("d");
    other->Columns()->LoadFromFile(file);

    TDBGridColumnsLx* read = other->Columns();
    ASSERT_EQ(read->Count(), 3);
    EXPECT_EQ(read->State(), csCustomized);
    TColumnLx* ra = read->GetColumn(0);
    TColumnLx* rb = read->GetColumn(1);
    TColumnLx* rc = read->GetColumn(2);
    EXPECT_EQ(ra->FieldName(), "name");
    EXPECT_EQ(ra->Width(), 90);
    EXPECT_EQ(ra->Color(), clYellow);
    EXPECT_EQ(ra->Font()->Name(), "Arial");
    EXPECT_TRUE(ra->Font()->Style().Contains(fsBold));
    EXPECT_EQ(ra->Font()->Color(), clRed);
    EXPECT_EQ(ra->Title()->Caption(), QStringLiteral("Имя"));
    EXPECT_EQ(ra->Title()->Color(), clAqua);
    EXPECT_TRUE(ra->Title()->Font()->Style().Contains(fsItalic));
    EXPECT_EQ(ra->ButtonStyle(), cbsEllipsis);
    EXPECT_EQ(ra->PickList()->Count(), 2);
    EXPECT_EQ(ra->PickList()->Get(1), QStringLiteral("два"));
    EXPECT_EQ(ra->InRowLinePos(), 1);
    EXPECT_EQ(ra->InRowLineHeight(), 2);
    EXPECT_EQ(ra->Increment(), 0.5);
    EXPECT_TRUE(ra->WordWrap());
    EXPECT_EQ(ra->BiDiMode(), bdRightToLeftNoAlign);
    EXPECT_EQ(rb->BiDiMode(), other->BiDiMode());
    EXPECT_EQ(rb->FieldName(), "val");
    EXPECT_EQ(rb->MaxWidth(), 120);
    EXPECT_EQ(rb->DisplayFormat(), "0.000");
    EXPECT_EQ(rb->Footer()->ValueType(), fvtSum);
    ASSERT_EQ(rb->Footers()->Count(), 1);
    EXPECT_EQ(rb->Footers()->Items(0)->Value(), QStringLiteral("Итого"));
    EXPECT_FALSE(rc->Visible());
    EXPECT_EQ(rc->Tag(), 7);
    // What shows: the read grid lays the columns out and paints them.
    TestHooks::ProcessEvents();
    EXPECT_EQ(other->ColCount(), 3);  // indicator, name, val (flag hidden)
    EXPECT_EQ(other->GetColWidths(1), 90);
    EXPECT_EQ(DataCellColor(other, 1), clYellow);
}

TEST_F(TGridColumnSetTest, AColumnSetThatCannotBeReadLeavesTheColumnsAsTheyWere) {
    MakeData(2);
    MakeGrid();
    Grid->Columns()->Clear();
    AddColumn("name")->SetWidth(70);
    TMemoryStream good;
    Grid->Columns()->SaveToStream(&good);
    Grid->Columns()->Clear();
    AddColumn("id");
    AddColumn("val");
    // Cut short at every length: nothing changes and nothing leaks.
    for (std::int64_t n = 0; n < good.Size(); ++n) {
        TMemoryStream cut;
        cut.WriteBuffer(good.Memory(), n);
        cut.SetPosition(0);
        EXPECT_THROW(Grid->Columns()->LoadFromStream(&cut), Exception) << n;
        ASSERT_EQ(Grid->Columns()->Count(), 2) << n;
        EXPECT_EQ(Grid->Columns()->GetColumn(0)->FieldName(), "id");
    }
    QTemporaryDir dir;
    EXPECT_THROW(Grid->Columns()->LoadFromFile(dir.path() + "/none.lxc"), EFOpenError);
    EXPECT_EQ(Grid->Columns()->Count(), 2);
    good.SetPosition(0);
    Grid->Columns()->LoadFromStream(&good);
    ASSERT_EQ(Grid->Columns()->Count(), 1);
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->Width(), 70);
}

TEST_F(TGridColumnSetTest, RestoringDefaultsGivesTheGridsValuesBack) {
    MakeData(2);
    MakeGrid();
    Grid->Columns()->Clear();
    TColumnLx* a = AddColumn("name");
    const int w0 = a->Width();
    a->SetWidth(w0 + 40);
    a->SetColor(clLime);
    a->Font()->SetSize(15);
    a->Title()->SetCaption("x");
    a->PickList()->Add("p");
    a->KeyList()->Add("k");
    a->SetButtonStyle(cbsNone);
    EXPECT_EQ(DataCellColor(Grid, 1), clLime);
    a->RestoreDefaults();
    EXPECT_EQ(a->Width(), w0);
    EXPECT_EQ(a->Color(), Grid->Color());
    EXPECT_EQ(a->Font()->Size(), Grid->Font()->Size());
    EXPECT_EQ(a->Title()->Caption(), a->Title()->DefaultCaption());
    EXPECT_EQ(a->PickList()->Count(), 0);
    EXPECT_EQ(a->KeyList()->Count(), 0);
    EXPECT_EQ(a->ButtonStyle(), cbsAuto);
    EXPECT_TRUE(a->AssignedValues().Empty());
    EXPECT_EQ(DataCellColor(Grid, 1), ColorToRGB(Grid->Color()));
}

TEST_F(TGridColumnSetTest, CopyingAColumnTakesOnlyWhatTheSourceAssigned) {
    MakeData(2);
    MakeGrid();
    Grid->Columns()->Clear();
    TColumnLx* src = AddColumn("name");
    TColumnLx* dst = AddColumn("val");
    dst->SetColor(clLime);
    dst->PickList()->Add("old");
    src->SetAlignment(taCenter);
    src->Footer()->SetValueType(fvtCount);
    dst->Assign(src);
    EXPECT_FALSE(dst->AssignedValues().Contains(cvColor));  // the source follows the grid: so does the copy
    EXPECT_EQ(dst->Color(), Grid->Color());
    EXPECT_EQ(dst->Alignment(), taCenter);
    EXPECT_EQ(dst->FieldName(), "name");
    EXPECT_EQ(dst->PickList()->Count(), 0);
    EXPECT_EQ(dst->Footer()->ValueType(), fvtCount);
    src->SetColor(clFuchsia);
    dst->Assign(src);
    EXPECT_EQ(dst->Color(), clFuchsia);
}

TEST_F(TGridColumnSetTest, WidthLimitsTakeHoldAtOnceAndMinusOneKeepsTheWidth) {
    MakeData(2);
    MakeGrid();
    Grid->Columns()->Clear();
    TColumnLx* a = AddColumn("name");
    a->SetWidth(100);
    a->SetWidth(-1);
    EXPECT_EQ(a->Width(), 100);
    a->SetMaxWidth(60);
    EXPECT_EQ(a->Width(), 60);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->GetColWidths(1), 60);
    a->SetMaxWidth(0);
    a->SetMinWidth(80);
    EXPECT_EQ(a->Width(), 80);
    a->SetMinWidth(50);  // inside the limit: the width stays
    EXPECT_EQ(a->Width(), 80);
    // Limits that cross: a border dragged wider stops at the upper one,
    // narrower at the lower one.
    a->SetMinWidth(80);
    a->SetMaxWidth(50);
    Grid->SetColWidths(1, 100);
    EXPECT_EQ(a->Width(), 50);
    EXPECT_EQ(Grid->GetColWidths(1), 50);
    Grid->SetColWidths(1, 30);
    EXPECT_EQ(a->Width(), 80);
}

TEST_F(TGridColumnSetTest, TheCollectionIsBuiltFromTheFieldsAndNamesItsColumns) {
    MakeData(2);
    MakeGrid();
    TDBGridColumnsLx* cols = Grid->Columns();
    cols->Clear();
    EXPECT_EQ(cols->State(), csDefault);
    cols->AddAllColumns(true);
    ASSERT_EQ(cols->Count(), 5);
    EXPECT_EQ(cols->State(), csCustomized);
    EXPECT_EQ(cols->GetColumn(3)->FieldName(), "flag");
    cols->AddAllColumns(false);
    EXPECT_EQ(cols->Count(), 10);
    TColumnLx* d = cols->AddDefaultColumn();
    EXPECT_TRUE(d->IsDefaultColumn());
    // Held in one update, so the grid does not rebuild its default columns meanwhile.
    cols->BeginUpdate();
    cols->Clear();
    cols->AddDefaultColumn()->SetFieldName("id");
    AddColumn("name");
    EXPECT_EQ(cols->State(), csDefault);  // the first column decides
    cols->GetColumn(0)->FStored = true;
    EXPECT_EQ(cols->State(), csCustomized);
    cols->EndUpdate();
    TStringList names;
    cols->GetColumnNames(&names);
    EXPECT_EQ(names.Text(), "Column_0_id\nColumn_1_name\n");
    EXPECT_FALSE(cols->ExistFooterValueType(fvtSum));
    // Writing an item copies the column given into it; the data link maps
    // each grid data column to its field's place in the data set.
    TDBGridColumnsLx loose(nullptr, CollectionItemFactory<TDBGridColumnLx>());
    TColumnLx* model = loose.Add();
    model->SetFieldName("val");
    model->SetWidth(77);
    cols->SetItems(1, model);
    TestHooks::ProcessEvents();
    EXPECT_EQ(cols->GetColumn(1)->FieldName(), "val");
    EXPECT_EQ(cols->GetColumn(1)->Width(), 77);
    EXPECT_EQ(Grid->DataLink()->GetMappedFieldIndex(0), 0);
    EXPECT_EQ(Grid->DataLink()->GetMappedFieldIndex(1), 2);
    EXPECT_EQ(Grid->DataLink()->GetMappedFieldIndex(2), -1);
    EXPECT_EQ(Grid->DataLink()->GetMappedFieldIndex(-1), -1);
    cols->GetColumn(1)->Footer()->SetValueType(fvtSum);
    EXPECT_TRUE(cols->ExistFooterValueType(fvtSum));
}

TEST_F(TGridColumnSetTest, ColumnsTakeTheFieldsNameAndDefaultColumnsWriteIntoTheField) {
    MakeData(3);
    MakeGrid(600, 200);
    // Columns made from the fields: alignment and read-only state are the field's.
    TestHooks::ProcessEvents();
    TColumnLx* val = Grid->FindFieldColumn("val");
    ASSERT_NE(val, nullptr);
    ASSERT_TRUE(val->IsDefaultColumn());
    val->SetAlignment(taCenter);
    val->SetReadOnly(true);
    EXPECT_EQ(Data->FieldByName("val")->Alignment(), taCenter);
    EXPECT_TRUE(Data->FieldByName("val")->ReadOnly());
    EXPECT_FALSE(val->AssignedValues().Contains(cvAlignment));
    EXPECT_FALSE(val->AssignedValues().Contains(cvReadOnly));
    EXPECT_EQ(val->Alignment(), taCenter);
    // A defined column named in another letter case takes the field's spelling.
    Grid->Columns()->Clear();
    TColumnLx* c = AddColumn("NAME");
    ASSERT_NE(c->Field(), nullptr);
    EXPECT_EQ(c->FieldName(), "name");
    EXPECT_EQ(c->DisplayName(), "name");
    c->SetAlignment(taRightJustify);
    EXPECT_EQ(Data->FieldByName("name")->Alignment(), taLeftJustify);
    EXPECT_EQ(c->Alignment(), taRightJustify);
}

// A column reads in the grid's direction until given its own; numbers keep
// their side where the system reads right to left.
TEST_F(TGridColumnSetTest, TheReadingDirectionFollowsTheGridUntilSet) {
    MakeData(2);
    MakeGrid();
    Grid->Columns()->Clear();
    TColumnLx* name = AddColumn("name");
    TColumnLx* val = AddColumn("val");
    struct TLocale {
        ~TLocale() { SetSysLocaleMiddleEast(false); }
    } restore;
    SetSysLocaleMiddleEast(true);
    EXPECT_EQ(name->BiDiMode(), bdLeftToRight);
    EXPECT_FALSE(name->UseRightToLeftReading());
    Grid->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(name->BiDiMode(), bdRightToLeft);
    EXPECT_TRUE(name->UseRightToLeftAlignment());
    EXPECT_TRUE(name->UseRightToLeftReading());
    EXPECT_TRUE(name->UseRightToLeftScrollBar());
    EXPECT_EQ(name->DrawTextBiDiModeFlagsReadingOnly(), UINT(DT_RTLREADING));
    EXPECT_FALSE(val->UseRightToLeftAlignment());  // a number stays where it is
    EXPECT_TRUE(val->UseRightToLeftReading());
    name->SetBiDiMode(bdRightToLeftReadingOnly);
    Grid->SetBiDiMode(bdLeftToRight);
    EXPECT_EQ(name->BiDiMode(), bdRightToLeftReadingOnly);
    EXPECT_FALSE(name->UseRightToLeftAlignment());
    EXPECT_TRUE(name->UseRightToLeftReading());
    EXPECT_FALSE(name->UseRightToLeftScrollBar());
    SetSysLocaleMiddleEast(false);
    EXPECT_FALSE(name->UseRightToLeftReading());
    name->RestoreDefaults();
    EXPECT_EQ(name->BiDiMode(), bdLeftToRight);
}

// The drop-down list's events live in the column's list grid: asking for
// one makes that grid, and what is set there is what the list fires.
TEST_F(TGridColumnSetTest, TheDropDownBoxEventsAreTheListGridsOwn) {
    MakeData(2);
    MakeGrid();
    Grid->Columns()->Clear();
    TColumnLx* c = AddColumn("name");
    ASSERT_FALSE(c->HasDropDownListGrid());
    EXPECT_FALSE(c->OnDropDownBoxTitleBtnClick());
    ASSERT_TRUE(c->HasDropDownListGrid());
    TCustomDBGridLx* list = c->DropDownListGrid();
    int clicks = 0, sorts = 0, draws = 0, params = 0, checks = 0;
    c->SetOnDropDownBoxTitleBtnClick([&](TObject*, int, TColumnLx*) { ++clicks; });
    c->SetOnDropDownBoxCheckButton([&](TObject*, int, TColumnLx*, bool&) { ++checks; });
    c->SetOnDropDownBoxSortMarkingChanged([&](TObject*) { ++sorts; });
    c->SetOnDropDownBoxDrawColumnCell([&](TObject*, const TRect&, int, TColumnLx*, TGridDrawState) { ++draws; });
    c->SetOnDropDownBoxGetCellParams([&](TObject*, TColumnLx*, TFont*, TColor&, TGridDrawState) { ++params; });
    ASSERT_TRUE(list->OnTitleBtnClick && list->OnSortMarkingChanged && list->OnDrawColumnCell && list->OnGetCellParams &&
                list->OnCheckButton);
    list->OnTitleBtnClick(list, 0, nullptr);
    bool enabled = true;
    list->OnCheckButton(list, 0, nullptr, enabled);
    list->OnSortMarkingChanged(list);
    c->OnDropDownBoxDrawColumnCell()(list, TRect(), 0, nullptr, TGridDrawState());
    TColor color = clWindow;
    c->OnDropDownBoxGetCellParams()(list, nullptr, nullptr, color, TGridDrawState());
    EXPECT_EQ(clicks + sorts + draws + params + checks, 5);
    EXPECT_EQ(c->DropDownListGrid(), list);  // made once
}

// A click on a cell reaches the centre that all grids share, with the cell
// and the place in it.
TEST_F(TGridColumnSetTest, ACellClickReachesTheCentre) {
    MakeData(3);
    MakeGrid();
    TDBGridLxCenter* centre = Grid->Center();
    ASSERT_NE(centre, nullptr);
    struct TRestore {
        TDBGridLxCenter* C;
        ~TRestore() { C->OnCellMouseClick = nullptr; }
    } restore{centre};
    std::vector<std::string> seen;
    centre->OnCellMouseClick = [&](TCustomGridLx* G, TGridCoord Cell, TMouseButton Button, TShiftState, int X, int Y) {
        EXPECT_EQ(G, Grid);
        seen.push_back(std::to_string(Cell.X) + "," + std::to_string(Cell.Y) + (Button == mbRight ? "R" : "L") +
                       "@" + std::to_string(X) + "," + std::to_string(Y));
    };
    const TRect r = Grid->CellRect(2, Grid->TopDataOffset() + 1);
    TestHooks::Click(Grid, TPoint(r.Left + 5, r.Top + 3));
    TestHooks::Click(Grid, TPoint(r.Left + 6, r.Top + 4), mbRight);
    TestHooks::ProcessEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(2) + "," + std::to_string(Grid->TopDataOffset() + 1) +
                                                  "L@5,3",
                                              std::to_string(2) + "," + std::to_string(Grid->TopDataOffset() + 1) +
                                                  "R@6,4"}));
    // Without the centre's handler nothing else happens to the grid.
    centre->OnCellMouseClick = nullptr;
    TestHooks::Click(Grid, TPoint(r.Left + 5, r.Top + 3));
    EXPECT_EQ(seen.size(), 2u);
}

// A column's default width is the field's display width in the column
// font's "0"; a column made from a field keeps a width it is given as the
// field's display width.
TEST_F(TGridColumnSetTest, DefaultWidthsComeFromTheFieldsDisplayWidth) {
    MakeData(2);
    MakeGrid(600, 200);
    TestHooks::ProcessEvents();
    TColumnLx* name = Grid->FindFieldColumn("name");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->IsDefaultColumn());
    TField* f = Data->FieldByName("name");
    TCanvas* c = Grid->Canvas();
    c->Font()->Assign(name->Font());
    const int w0 = c->TextWidth("0");
    EXPECT_EQ(name->Width(), w0 * f->DisplayWidth() + 4);
    name->SetWidth(w0 * 5 + 4);
    EXPECT_EQ(f->DisplayWidth(), 5);
    EXPECT_EQ(name->Width(), w0 * 5 + 4);
    EXPECT_FALSE(name->AssignedValues().Contains(cvWidth));
    // Without a field: the grid's default column width; outside a grid 64.
    Grid->Columns()->Clear();
    EXPECT_EQ(AddColumn("nosuch")->Width(), Grid->DefaultColWidth());
    TDBGridColumnsLx loose(nullptr, CollectionItemFactory<TDBGridColumnLx>());
    EXPECT_EQ(loose.Add()->Width(), 64);
}

// The title defaults follow the grid until set: centred with multi-level
// titles, in the grid's fixed colour; copying defaults leaves the layout,
// the required-field highlight and the footer default of the target.
TEST_F(TGridColumnSetTest, TitleDefaultsFollowTheGridUntilSet) {
    MakeData(2);
    MakeGrid();
    TColumnTitleDefValuesLx* t = Grid->ColumnDefValues()->Title();
    TColumnLx* first = Grid->Columns()->GetColumn(0);
    EXPECT_EQ(t->Alignment(), taLeftJustify);
    Grid->SetUseMultiTitle(true);
    EXPECT_EQ(t->Alignment(), taCenter);
    EXPECT_EQ(first->Title()->Alignment(), taCenter);
    Grid->SetFixedColor(clAqua);
    EXPECT_EQ(first->Title()->Color(), clAqua);
    TestHooks::ProcessEvents();
    const QImage img = Grid->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TRect title = Grid->CellBoundsRect(1, 0);
    int aqua = 0;
    for (int y = title.Top; y < title.Bottom; ++y)
        for (int x = title.Left; x < title.Right; ++x) aqua += At(img, x, y) == clAqua;
    EXPECT_GT(aqua, title.Width() * title.Height() / 2);
    t->SetColor(clAqua);
    EXPECT_TRUE(t->AssignedValues().Contains(cvdpTitleColorLx));
    Grid->SetFixedColor(clLime);
    EXPECT_EQ(t->Color(), clAqua);
    t->SetAlignment(taRightJustify);
    Grid->SetUseMultiTitle(false);
    EXPECT_EQ(t->Alignment(), taRightJustify);

    auto* other = new TTestDBGrid(Form);
    other->ColumnDefValues()->SetLayout(tlBottom);
    other->ColumnDefValues()->Footer()->SetToolTips(true);
    Grid->ColumnDefValues()->SetLayout(tlCenter);
    Grid->ColumnDefValues()->SetHighlightRequired(true);
    Grid->ColumnDefValues()->SetEndEllipsis(true);
    other->ColumnDefValues()->Assign(Grid->ColumnDefValues());
    EXPECT_EQ(other->ColumnDefValues()->Layout(), tlBottom);
    EXPECT_FALSE(other->ColumnDefValues()->HighlightRequired());
    EXPECT_TRUE(other->ColumnDefValues()->Footer()->ToolTips());
    EXPECT_TRUE(other->ColumnDefValues()->EndEllipsis());
    EXPECT_EQ(other->ColumnDefValues()->Title()->Color(), clAqua);
    EXPECT_EQ(other->ColumnDefValues()->Title()->Alignment(), taRightJustify);
}

// Designing the columns starts from the fields: every field gets a stored
// column in field order, whatever columns were there; giving the design up
// brings the grid's own columns from the fields back.
TEST_F(TGridColumnSetTest, DesigningTheColumnsBuildsThemAfreshFromTheFields) {
    MakeData(2);
    MakeGrid(600, 200);
    TDBGridColumnsLx* cols = Grid->Columns();
    ASSERT_EQ(cols->State(), csDefault);
    // A default column set that no longer matches the fields one to one.
    cols->BeginUpdate();
    cols->Clear();
    cols->AddDefaultColumn()->SetFieldName("val");
    cols->AddDefaultColumn()->SetFieldName("id");
    cols->EndUpdate();
    cols->SetState(csCustomized);
    EXPECT_EQ(cols->State(), csCustomized);
    std::vector<String> names;
    for (int i = 0; i < cols->Count(); ++i) {
        names.push_back(cols->GetColumn(i)->FieldName());
        EXPECT_FALSE(cols->GetColumn(i)->IsDefaultColumn());
    }
    EXPECT_EQ(names, (std::vector<String>{"id", "name", "val", "flag", "d"}));
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->ColCount(), 6);
    EXPECT_EQ(CellText(1, 0), "n1") << "the second column shows the names";
    cols->SetState(csDefault);
    TestHooks::ProcessEvents();
    EXPECT_EQ(cols->State(), csDefault);
    EXPECT_EQ(cols->Count(), 5);  // the grid's own, made from the fields again
    // Without a data set there is nothing to design from.
    Grid->SetDataSource(nullptr);
    cols->SetState(csCustomized);
    EXPECT_EQ(cols->State(), csDefault);
    for (int i = 0; i < cols->Count(); ++i) EXPECT_TRUE(cols->GetColumn(i)->FieldName().isEmpty());
}

// A maximised form is stored with the place it comes back to, and a stored
// place read into a maximised form waits for its return.
TEST_F(TGridColumnSetTest, AMaximisedFormKeepsItsNormalPlacementInTheStore) {
    MakeData(1);
    MakeGrid();
    Form->SetBounds(30, 40, 420, 300);
    Form->SetWindowState(wsMaximized);
    TestHooks::ProcessEvents();
    ASSERT_NE(Form->Width(), 420) << "the window system must maximise the form";
    auto fi = CreatePropertyInterceptor(Form);
    ASSERT_NE(fi, nullptr);
    EXPECT_EQ(fi->GetPropertyValue("Left"), "30");
    EXPECT_EQ(fi->GetPropertyValue("Top"), "40");
    EXPECT_EQ(fi->GetPropertyValue("Width"), "420");
    EXPECT_EQ(fi->GetPropertyValue("Height"), "300");
    EXPECT_EQ(fi->GetPropertyValue("WindowState"), "2");
    fi->SetPropertyValue("Left", "50");
    fi->SetPropertyValue("Width", "380");
    const int maxWidth = Form->Width();
    fi->Readed();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Form->WindowState(), wsMaximized);
    EXPECT_EQ(Form->Width(), maxWidth);  // still filling the screen
    Form->SetWindowState(wsNormal);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Form->Left(), 50);
    EXPECT_EQ(Form->Top(), 40);
    EXPECT_EQ(Form->Width(), 380);
    EXPECT_EQ(Form->Height(), 300);
}

// A column made from a field, dragged to another place by its title, takes
// its field along: the data set's field order is the new column order, and
// every cell still shows its own field.
TEST_F(TGridColumnSetTest, AMovedDefaultColumnMovesItsField) {
    MakeData(2);
    MakeGrid(600, 200);
    ASSERT_EQ(Grid->Columns()->State(), csDefault);
    DragTitlePast(1, 3);
    QStringList columns, fields;
    for (int i = 0; i < Grid->Columns()->Count(); ++i) columns << Grid->Columns()->GetColumn(i)->FieldName();
    for (int i = 0; i < Data->Fields()->Count(); ++i) fields << Data->Fields()->Fields(i)->FieldName();
    EXPECT_EQ(columns.join(u',').toStdString(), "name,val,id,flag,d");
    EXPECT_EQ(fields.join(u',').toStdString(), "name,val,id,flag,d");
    EXPECT_EQ(Grid->Columns()->State(), csDefault);
    EXPECT_EQ(CellText(0, 0), "n1");
    EXPECT_EQ(CellText(2, 1), "2");
}

// A column added to a collection without a grid, or to a grid that is not
// laying itself out from the fields, is a defined one.
TEST_F(TGridColumnSetTest, AddedColumnsAreDefinedOnes) {
    TDBGridColumnsLx loose(nullptr, CollectionItemFactory<TDBGridColumnLx>());
    EXPECT_FALSE(loose.Add()->IsDefaultColumn());
    EXPECT_EQ(loose.State(), csCustomized);
    MakeData(2);
    MakeGrid();
    ASSERT_EQ(Grid->Columns()->State(), csDefault);
    TColumnLx* c = AddColumn("val");
    EXPECT_FALSE(c->IsDefaultColumn());
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->Columns()->State(), csCustomized);
    EXPECT_EQ(Grid->Columns()->Count(), 1);
}

// A copy takes the settings the source follows from its grid through its
// own setters: it keeps them when the grid's defaults change later (a click
// on the copy's title sorts nothing once titles become buttons), and a
// saved copy writes no setting that equals the default, so a grid with
// other defaults read it back following its own.
TEST_F(TGridColumnSetTest, ACopyKeepsItsValuesAndStoresNoneEqualToTheDefault) {
    MakeData(3);
    MakeGrid(500, 200);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoSortMarking});
    Grid->Columns()->BeginUpdate();
    Grid->Columns()->Clear();
    TColumnLx* src = AddColumn("name");
    TColumnLx* dst = AddColumn("val");
    Grid->Columns()->EndUpdate();
    src->SetLayout(tlTop);  // assigned, and equal to the default
    dst->Assign(src);
    TMemoryStream saved;
    Grid->Columns()->SaveToStream(&saved);
    Grid->ColumnDefValues()->SetLayout(tlBottom);
    Grid->ColumnDefValues()->SetEndEllipsis(true);
    Grid->ColumnDefValues()->Title()->SetTitleButton(true);
    TestHooks::ProcessEvents();
    EXPECT_EQ(dst->Layout(), tlTop);
    EXPECT_FALSE(dst->EndEllipsis());
    EXPECT_FALSE(dst->Title()->TitleButton());
    EXPECT_TRUE(src->Title()->TitleButton());
    auto clickTitle = [&](int GridCol) {
        const TRect t = Grid->CellBoundsRect(GridCol, 0);
        TestHooks::Click(Grid, TPoint((t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2));
        TestHooks::ProcessEvents();
    };
    clickTitle(2);
    EXPECT_EQ(dst->Title()->SortMarker(), smNoneLx);
    clickTitle(1);
    EXPECT_EQ(src->Title()->SortMarker(), smDownLx);

    auto* other = new TTestDBGrid(Form);
    other->SetParent(Form);
    other->SetBounds(0, 210, 500, 150);
    other->SetDataSource(Source);
    other->ColumnDefValues()->SetLayout(tlCenter);
    other->ColumnDefValues()->SetEndEllipsis(true);
    saved.SetPosition(0);
    other->Columns()->LoadFromStream(&saved);
    ASSERT_EQ(other->Columns()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(other->Columns()->GetColumn(i)->Layout(), tlCenter);
        EXPECT_TRUE(other->Columns()->GetColumn(i)->EndEllipsis());
    }
}

// The sort marks a person set by clicking the titles go with a saved column
// set: the grid that reads it back shows the same marks in the same order.
TEST_F(TGridColumnSetTest, ASavedColumnSetKeepsItsSortMarks) {
    MakeData(3);
    MakeGrid(500, 200);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoSortMarking, dghMultiSortMarking});
    Grid->ColumnDefValues()->Title()->SetTitleButton(true);
    Grid->Columns()->BeginUpdate();
    Grid->Columns()->Clear();
    AddColumn("name");
    AddColumn("val");
    Grid->Columns()->EndUpdate();
    TestHooks::ProcessEvents();
    auto clickTitle = [&](int GridCol, TShiftState Shift) {
        const TRect t = Grid->CellBoundsRect(GridCol, 0);
        TestHooks::Click(Grid, TPoint((t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2), mbLeft, Shift);
        TestHooks::ProcessEvents();
    };
    clickTitle(2, TShiftState());
    clickTitle(1, TShiftState{ssCtrl});
    clickTitle(1, TShiftState{ssCtrl});
    ASSERT_EQ(Grid->Columns()->GetColumn(1)->Title()->SortMarker(), smDownLx);
    ASSERT_EQ(Grid->Columns()->GetColumn(0)->Title()->SortMarker(), smUpLx);
    TMemoryStream saved;
    Grid->Columns()->SaveToStream(&saved);

    auto* other = new TTestDBGrid(Form);
    other->SetParent(Form);
    other->SetBounds(0, 210, 500, 150);
    other->SetDataSource(Source);
    saved.SetPosition(0);
    other->Columns()->LoadFromStream(&saved);
    TestHooks::ProcessEvents();
    TDBGridColumnsLx* read = other->Columns();
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(read->GetColumn(0)->Title()->SortMarker(), smUpLx);
    EXPECT_EQ(read->GetColumn(0)->Title()->SortIndex(), 2);
    EXPECT_EQ(read->GetColumn(1)->Title()->SortMarker(), smDownLx);
    EXPECT_EQ(read->GetColumn(1)->Title()->SortIndex(), 1);
    ASSERT_EQ(other->SortMarkedColumns().Count(), 2);
    EXPECT_EQ(other->SortMarkedColumns()[0], read->GetColumn(1));
    EXPECT_EQ(other->SortMarkedColumns()[1], read->GetColumn(0));
}

// A data set given its own fields keeps them while closed: a column named
// in another letter case binds its field there and takes the field's
// spelling, and its title shows the field's label; a name the data set
// lacks binds nothing.
TEST_F(TGridColumnSetTest, AColumnFindsTheFieldsOfAClosedDataSet) {
    Data = new TMemDataSet(nullptr);
    Data->FieldDefs()->Add("id", ftInteger);
    auto* id = new TIntegerField(Data);
    id->SetFieldName("id");
    id->SetDisplayLabel(QStringLiteral("Номер"));
    id->SetDataSet(Data);
    MakeGrid();
    ASSERT_FALSE(Data->Active());
    TColumnLx* c = AddColumn("ID");
    EXPECT_EQ(c->Field(), id);
    EXPECT_EQ(c->FieldName(), "id");
    EXPECT_EQ(c->Title()->Caption(), QStringLiteral("Номер"));
    TColumnLx* none = AddColumn("nothing");
    EXPECT_EQ(none->Field(), nullptr);
    EXPECT_EQ(none->Title()->Caption(), "nothing");
    // Opened, the grid shows the label over the field's values.
    Data->Open();
    Data->Append();
    id->SetAsInteger(5);
    Data->Post();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->Field(), id);
    EXPECT_EQ(CellText(0, 0), "5");
}

// A descendant's column makes its own parts through the factories, and
// answers as the owner of its drop-down list, through which the drop-down
// box's options reach the list.
namespace {
class TOwnTitle : public TColumnTitleLx {
public:
    using TColumnTitleLx::TColumnTitleLx;
};
class TOwnColumn : public TDBGridColumnLx {
public:
    using TDBGridColumnLx::TDBGridColumnLx;
    int Made = 0;
    TColumnTitleLx* NewTitle() override {
        ++Made;
        return new TOwnTitle(this);
    }
    TColumnFooterLx* NewFooter() override {
        ++Made;
        return TDBGridColumnLx::NewFooter();
    }
    TColumnFootersLx* NewFooters() override {
        ++Made;
        return TDBGridColumnLx::NewFooters();
    }
    TSTColumnFilterLx* NewSTFilter() override {
        ++Made;
        return TDBGridColumnLx::NewSTFilter();
    }
    TEditButtonsLx* NewEditButtons() override {
        ++Made;
        return TDBGridColumnLx::NewEditButtons();
    }
};
}  // namespace

TEST_F(TGridColumnSetTest, ColumnPartsComeFromItsFactoriesAndItOwnsItsList) {
    MakeData(2);
    MakeGrid();
    // A collection of the descendant's columns over the grid.
    TDBGridColumnsLx own(Grid, CollectionItemFactory<TOwnColumn>());
    auto* c = static_cast<TOwnColumn*>(own.Add());
    c->SetFieldName("name");
    TestHooks::ProcessEvents();
    EXPECT_NE(dynamic_cast<TOwnTitle*>(c->Title()), nullptr);
    c->Footer();
    c->Footers();
    c->STFilter();
    c->EditButtons();
    c->Title();
    EXPECT_EQ(c->Made, 5);
    void* owner = nullptr;
    ASSERT_TRUE(c->QueryInterface(typeid(ILookupGridOwner), &owner));
    EXPECT_EQ(owner, static_cast<void*>(static_cast<ILookupGridOwner*>(c)));
    void* none = &owner;
    EXPECT_FALSE(c->QueryInterface(typeid(TColumnLx), &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(c->_AddRef(), -1);
    EXPECT_EQ(c->_Release(), -1);
    auto* list = static_cast<ILookupGridOwner*>(owner);
    ASSERT_EQ(list->LookupGrid(), c->DropDownListGrid());
    ASSERT_NE(list->LookupGrid(), nullptr);
    c->DropDownBox()->SetOptions(TDBLookupGridLxOptions{dlgRowLinesLx});
    EXPECT_EQ(list->LookupGridOptions(), TDBLookupGridLxOptions{dlgRowLinesLx});
    EXPECT_EQ(c->DropDownBox()->Options(), TDBLookupGridLxOptions{dlgRowLinesLx});
    // A list source named through a grid column's box goes when it is freed:
    // the column, as the list's owner, had the grid hear of its removal.
    TColumnLx* shown = Grid->Columns()->GetColumn(0);
    auto* source = new TDataSource(nullptr);
    shown->DropDownBox()->SetListSource(source);
    delete source;
    EXPECT_EQ(shown->DropDownBox()->ListSource(), nullptr);
}

// A column made with its constructor straight into the grid's columns is
// laid out once it is made: the grid shows it.
TEST_F(TGridColumnSetTest, AColumnMadeDirectlyIsLaidOutOnceMade) {
    MakeData(2);
    MakeGrid();
    Grid->Columns()->Clear();
    auto* c = new TDBGridColumnLx(Grid->Columns());
    c->SetFieldName("val");
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->Columns()->Count(), 1);
    EXPECT_EQ(Grid->VisibleColumns().Count(), 1);
    EXPECT_EQ(Grid->ColCount(), 2);
    EXPECT_EQ(CellText(0, 1), QStringLiteral("3"));
}

// Without automatic row heights a column needs the standard height whatever
// its text; with them, a text of three wrapped lines needs three lines and
// the frame and the row line. The measuring helpers keep the canvas's font.
TEST_F(TGridColumnSetTest, RowHeightsAndTheMeasuringHelpers) {
    MakeData(2);
    MakeGrid();
    TColumnLx* name = Grid->FindFieldColumn("name");
    Data->Edit();
    Data->FieldByName("name")->SetAsString(QStringLiteral("один\nдва\nтри"));
    Data->Post();
    name->SetWordWrap(true);
    const int std = Grid->StdDefaultRowHeight();
    EXPECT_EQ(name->CalcRowHeight(), std);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoFitRowHeight});
    TCanvas* c = Grid->Canvas();
    c->Font()->Assign(name->Font());
    const int line = c->TextHeight(QStringLiteral("Wg"));
    const int rowLine = Grid->Options().Contains(dgRowLines) ? Grid->GridLineWidth() : 0;
    EXPECT_EQ(name->CalcRowHeight(), 3 * line + 3 + rowLine);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->GetRowHeights(Grid->TopDataOffset()), 3 * line + 3 + rowLine);

    TFont font;
    TFont* f = &font;
    f->SetName(QStringLiteral("Arial"));
    f->SetHeight(-13);
    f->SetColor(clRed);
    TFontDataLx kept;
    StoreFontData(f, kept);
    f->SetName(QStringLiteral("Courier New"));
    f->SetStyle(TFontStyles{fsBold});
    int changes = 0;
    f->OnChange = [&](TObject*) { ++changes; };
    RestoreFontData(kept, f);
    f->OnChange = nullptr;
    EXPECT_EQ(changes, 2);  // only the name and the style differed
    EXPECT_EQ(f->Name(), "Arial");
    EXPECT_EQ(f->Height(), -13);
    EXPECT_EQ(f->Color(), clRed);
    EXPECT_TRUE(f->Style().Empty());

    int w = 0, h = 0;
    const TRect room(0, 0, 200, line + 4);
    EXPECT_FALSE(CalcTextExceeds(0, c, 2, w, h, false, room, QStringLiteral("abc"), 5));
    EXPECT_EQ(h, line);
    // Taller than the room less the vertical margin plus one.
    EXPECT_TRUE(CalcTextExceeds(0, c, 2, w, h, false, room, QStringLiteral("abc"), 6));
    EXPECT_TRUE(CalcTextExceeds(0, c, 2, w, h, true, TRect(0, 0, 200, 100), String(300, QLatin1Char('x')), 0));
}

// A link without a data set lays its grid out by the default fields; a
// change of the data set's field layout lays the grid out from the data
// set: a column made meanwhile is a default one.
namespace {
class TRelayoutProbeGrid : public TTestDBGrid {
public:
    using TTestDBGrid::TTestDBGrid;
    bool Watch = false;
    std::vector<bool> FromDataSet;
    void RequestRelayout() override {
        if (Watch && !FInside) {
            FInside = true;
            TDBGridColumnsLx probe(this, CollectionItemFactory<TDBGridColumnLx>());
            FromDataSet.push_back(probe.Add()->IsDefaultColumn());
            FInside = false;
        }
        TTestDBGrid::RequestRelayout();
    }
private:
    bool FInside = false;
};
}  // namespace

TEST_F(TGridColumnSetTest, ALayoutChangeOfTheDataSetLaysTheGridOutFromIt) {
    MakeData(2);
    MakeGrid();
    auto* probe = new TRelayoutProbeGrid(Form);
    probe->SetParent(Form);
    probe->SetBounds(0, 210, 400, 100);
    EXPECT_TRUE(probe->DataLink()->UsesDefaultFieldLayout());
    probe->SetDataSource(Source);
    probe->Columns()->Add()->SetFieldName("name");
    TestHooks::ProcessEvents();
    probe->Watch = true;
    Data->FieldByName("name")->SetDisplayLabel(QStringLiteral("Имя"));
    TestHooks::ProcessEvents();
    probe->Watch = false;
    ASSERT_FALSE(probe->FromDataSet.empty());
    EXPECT_TRUE(probe->FromDataSet.front());
    // The title shows the new label.
    EXPECT_EQ(probe->Columns()->GetColumn(0)->Title()->Caption(), QStringLiteral("Имя"));
}
