// Columns: multi-level captions and their bands, cell texts of the field
// types and display formats, check boxes and lists, defaults, widths and
// auto-fit, the cell-to-record mapping and the write-back of edited text.

#include "GridFixture.h"

#include "platform/core/Filer.h"
#include "platform/gfx/Graphics.h"

#include <QStringList>

namespace {

// The path of a leaf: its band captions from the top, then its own text.
QString LeafPath(THeadTreeNode* leaf, THeadTreeNode* root) {
    QStringList parts;
    for (THeadTreeNode* n = leaf; n && n != root; n = n->Host) parts.prepend(n->Text);
    return parts.join(QLatin1Char('/'));
}

struct TCaptionCase {
    std::vector<const char*> Captions;
    std::vector<const char*> Paths;
};

}  // namespace

class TGridColumnsTest : public TGridTest {
protected:
    void Define(const std::vector<std::pair<const char*, QString>>& Cols) {
        Grid->Columns()->BeginUpdate();
        Grid->Columns()->Clear();
        for (auto& [field, caption] : Cols) {
            TColumnLx* c = Grid->Columns()->Add();
            c->SetFieldName(field);
            if (!caption.isNull()) c->Title()->SetCaption(caption);
        }
        Grid->Columns()->EndUpdate();
    }
};

TEST_F(TGridColumnsTest, CaptionsSplitIntoBands) {
    MakeData(3);
    MakeGrid(600, 200);
    Grid->SetUseMultiTitle(true);
    const std::vector<TCaptionCase> cases = {
        {{"A|X", "A|Y", "B"}, {"A/X", "A/Y", "B"}},
        {{"A|X", "B", "A|Z"}, {"A/X", "B", "A/Z"}},
        {{"A|B|C", "A|B|D"}, {"A/B/C", "A/B/D"}},
        {{"A|B|C", "A|D"}, {"A/B/C", "A/D"}},
        {{"A", "A|B"}, {"A", "A/B"}},
        {{"A|B", "A"}, {"A/B", "A/"}},
        {{"A|"}, {"A|"}},
        {{"|A||", "B"}, {"|A||", "B"}},
        {{"A|X|1", "B|X|2"}, {"A/X/1", "B/X/2"}},
        {{"A||X", "A|Y"}, {"A/X", "A/Y"}},
    };
    for (const TCaptionCase& c : cases) {
        std::vector<std::pair<const char*, QString>> cols;
        for (const char* cap : c.Captions) cols.push_back({"name", QString::fromUtf8(cap)});
        Define(cols);
        const std::vector<TLeafCol>& leaves = Grid->LeafFieldArr();
        ASSERT_EQ(leaves.size(), c.Paths.size());
        for (std::size_t i = 0; i < leaves.size(); ++i)
            EXPECT_EQ(LeafPath(leaves[i].FLeaf, Grid->HeadTree()), QString::fromUtf8(c.Paths[i]))
                << "case starting " << c.Captions[0] << ", leaf " << i;
        Picture();
    }
    // Two separate groups "A" (the first case of separation) are two nodes.
    Define({{"name", "A|X"}, {"name", "B"}, {"name", "A|Z"}});
    EXPECT_NE(Grid->LeafFieldArr()[0].FLeaf->Host, Grid->LeafFieldArr()[2].FLeaf->Host);
}

TEST_F(TGridColumnsTest, BandHeightsFollowTheTallestSubtree) {
    MakeData(3);
    MakeGrid(600, 200);
    Grid->SetUseMultiTitle(true);
    Define({{"name", "A|B|C"}, {"val", "D"}, {"id", ""}});
    const std::vector<TLeafCol>& l = Grid->LeafFieldArr();
    THeadTreeNode* c = l[0].FLeaf;
    THeadTreeNode* b = c->Host;
    THeadTreeNode* a = b->Host;
    // The leaf beside the two-level group is as tall as the group's bands
    // plus the group's leaf; an empty caption is one line high.
    EXPECT_EQ(l[1].FLeaf->Height, a->Height + b->Height + c->Height);
    EXPECT_EQ(l[2].FLeaf->Height, l[1].FLeaf->Height);
    EXPECT_GT(a->Height, 0);
    EXPECT_EQ(a->Height, b->Height);
    const int before = Grid->TitleRowHeight();
    // A group over a hidden column and a visible one is as wide as the visible one.
    Define({{"name", "G|X"}, {"val", "G|Y"}});
    Grid->Columns()->GetColumn(0)->SetVisible(false);
    THeadTreeNode* g = Grid->LeafFieldArr()[1].FLeaf->Host;
    EXPECT_EQ(g->Width, Grid->Columns()->GetColumn(1)->Width());
    EXPECT_LT(Grid->TitleRowHeight(), before);
}

TEST_F(TGridColumnsTest, DisplayTextsOfFieldTypesAndFormats) {
    TRussianProfile profile;
    MakeData(2);
    MakeGrid();
    Data->Edit();
    Data->FieldByName("val")->SetAsFloat(1234.5678);
    Data->FieldByName("d")->SetAsDateTime(EncodeDate(2024, 2, 29));
    Data->Post();
    struct TCase {
        const char* Field;
        const char* Format;
        QString Expected;
    };
    const TCase cases[] = {
        {"id", "", "1"},
        {"id", "000", "001"},
        {"val", "", "1234,5678"},
        {"val", "0.00", "1234,57"},
        {"val", "#,##0.0", QStringLiteral("1 234,6")},
        {"d", "", "29.02.2024"},
        {"d", "yyyy-mm-dd", "2024-02-29"},
        {"name", "", "n1"},
        {"name", "0.00", ""},  // a format on a text field shows nothing
    };
    for (const TCase& c : cases) {
        Define({{c.Field, QString()}});
        Grid->Columns()->GetColumn(0)->SetDisplayFormat(c.Format);
        EXPECT_EQ(CellText(0, 0).replace(QChar(0xA0), QLatin1Char(' ')), c.Expected) << c.Field << " " << c.Format;
    }
    Data->Edit();
    Data->FieldByName("name")->Clear();
    Data->Post();
    Define({{"name", QString()}});
    EXPECT_EQ(CellText(0, 0), "");
}

TEST_F(TGridColumnsTest, CheckBoxStatesAndWrites) {
    MakeData(3);
    MakeGrid();
    Define({{"id", QString()}, {"name", QString()}, {"flag", QString()}});
    TColumnLx* num = Grid->Columns()->GetColumn(0);
    TColumnLx* text = Grid->Columns()->GetColumn(1);
    TColumnLx* flag = Grid->Columns()->GetColumn(2);
    num->SetCheckboxes(true);
    text->SetCheckboxes(true);
    EXPECT_EQ(flag->GetColumnType(), ctCheckboxes);
    struct TCase {
        Variant Value;
        TCheckBoxState State;
    };
    for (const TCase& c : {TCase{Variant(1), cbChecked}, TCase{Variant(2), cbUnchecked}, TCase{Variant::Null(), cbGrayed}}) {
        Data->Edit();
        Data->FieldByName("id")->SetAsVariant(c.Value);
        EXPECT_EQ(num->CheckboxState(), c.State);
        Data->Cancel();
    }
    Data->Edit();
    num->SetCheckboxState(cbChecked);
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
    Data->Cancel();
    // A text column without a key list is never read past the list's end.
    Data->Edit();
    Data->FieldByName("name")->SetAsString("y");
    EXPECT_EQ(text->CheckboxState(), cbGrayed);
    text->KeyList()->SetText("Y;y\nN\n");
    EXPECT_EQ(text->CheckboxState(), cbChecked);
    Data->FieldByName("name")->SetAsString("n");
    EXPECT_EQ(text->CheckboxState(), cbUnchecked);
    Data->FieldByName("name")->SetAsString("x");
    EXPECT_EQ(text->CheckboxState(), cbGrayed);
    text->SetCheckboxState(cbUnchecked);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "N");
    text->SetCheckboxState(cbChecked);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "Y");
    Data->Cancel();
    // Stepping a check box toggles it.
    const bool before = Data->FieldByName("flag")->AsBoolean();
    flag->SetNextFieldValue(1);
    EXPECT_NE(Data->FieldByName("flag")->AsBoolean(), before);
    Data->Cancel();
}

TEST_F(TGridColumnsTest, PickAndKeyListsMapValuesToTexts) {
    MakeData(3);
    MakeGrid();
    Define({{"id", QString()}});
    TColumnLx* c = Grid->Columns()->GetColumn(0);
    c->KeyList()->SetText("1\n2\n");
    c->PickList()->SetText("A\nB\n");
    EXPECT_EQ(CellText(0, 1), "B");
    EXPECT_EQ(CellText(0, 2), "");
    c->SetNotInKeyListIndex(0);
    EXPECT_EQ(CellText(0, 2), "A");
    // A key list longer than the pick list never reads past the pick list.
    c->KeyList()->SetText("1\n2\n3\n");
    c->SetNotInKeyListIndex(-1);
    EXPECT_EQ(CellText(0, 2), "");
    // Stepping a pick list forward from the last item wraps to the first.
    Define({{"name", QString()}});
    TColumnLx* p = Grid->Columns()->GetColumn(0);
    p->PickList()->SetText("n1\nn2\nn3\n");
    EXPECT_EQ(p->GetColumnType(), ctPickList);
    Data->Last();
    p->SetNextFieldValue(1);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "n1");
    Data->Cancel();
    // A numeric null steps to 0.
    Define({{"val", QString()}});
    Data->Edit();
    Data->FieldByName("val")->Clear();
    Grid->Columns()->GetColumn(0)->SetNextFieldValue(1);
    EXPECT_EQ(Data->FieldByName("val")->AsFloat(), 0.0);
    Data->Cancel();
}

TEST_F(TGridColumnsTest, ColumnDefaultsApplyUntilAColumnSetsItsOwn) {
    MakeData(3);
    MakeGrid();
    Define({{"name", QString()}, {"val", QString()}});
    TColumnLx* a = Grid->Columns()->GetColumn(0);
    TColumnLx* b = Grid->Columns()->GetColumn(1);
    Grid->ColumnDefValues()->Title()->SetColor(clYellow);
    Grid->ColumnDefValues()->SetLayout(tlCenter);
    Grid->ColumnDefValues()->SetEndEllipsis(true);
    Grid->ColumnDefValues()->Title()->SetAlignment(taCenter);
    b->Title()->SetColor(clAqua);
    b->SetLayout(tlBottom);
    EXPECT_EQ(a->Title()->Color(), clYellow);
    EXPECT_EQ(b->Title()->Color(), clAqua);
    EXPECT_EQ(a->Layout(), tlCenter);
    EXPECT_EQ(b->Layout(), tlBottom);
    EXPECT_TRUE(a->EndEllipsis());
    EXPECT_EQ(a->Title()->Alignment(), taCenter);
    // Colour and font follow the grid until set.
    Grid->SetColor(clInfoBk);
    EXPECT_EQ(a->Color(), clInfoBk);
    Grid->Font()->SetSize(12);
    EXPECT_EQ(a->Font()->Size(), 12);
    a->Font()->SetSize(9);
    Grid->Font()->SetSize(14);
    EXPECT_EQ(a->Font()->Size(), 9);
    EXPECT_EQ(b->Font()->Size(), 14);
    EXPECT_EQ(b->Alignment(), taRightJustify);  // the float field's
    const QImage img = Picture();
    EXPECT_EQ(At(img, Grid->CellBoundsRect(2, 0).Left + 3, Grid->CellBoundsRect(2, 0).Top + 2), clAqua);
}

TEST_F(TGridColumnsTest, WidthsFlowBackAndAutoFitSharesTheClientWidth) {
    MakeData(3);
    MakeGrid(400, 200);
    Define({{"id", QString()}, {"name", QString()}, {"val", QString()}});
    TColumnLx* a = Grid->Columns()->GetColumn(0);
    TColumnLx* b = Grid->Columns()->GetColumn(1);
    TColumnLx* c = Grid->Columns()->GetColumn(2);
    // A border dragged in the grid lands in the column, within its limits.
    b->SetMinWidth(40);
    Grid->SetColWidths(2, 90);
    EXPECT_EQ(b->Width(), 90);
    Grid->SetColWidths(2, 10);
    EXPECT_EQ(b->Width(), 40);
    EXPECT_EQ(Grid->GetColWidths(2), 40);
    b->SetMinWidth(0);
    a->SetWidth(50);
    b->SetWidth(100);
    c->SetWidth(50);
    Grid->SetAutoFitColWidths(true);
    TestHooks::ProcessEvents();
    const int avail = Grid->ClientWidth() - Grid->CalcIndicatorColWidth() - 4;
    EXPECT_EQ(a->Width() + b->Width() + c->Width(), avail);
    EXPECT_NEAR(b->Width(), 2 * a->Width(), 2);
    // A limit that narrows a fitted column sets its width: the right
    // neighbour takes what it gave up, the others keep theirs.
    const int oldA = a->Width(), oldB = b->Width(), oldC = c->Width();
    a->SetMaxWidth(30);
    Grid->RequestRelayout();
    // The shares are whole pixels: the fit may round a pixel away.
    EXPECT_LE(a->Width(), 30);
    EXPECT_GE(a->Width(), 29);
    EXPECT_EQ(a->Width() + b->Width() + c->Width(), avail);
    EXPECT_NEAR(b->Width(), oldB + oldA - 30, 2);
    EXPECT_NEAR(c->Width(), oldC, 2);
    // A width set in code on a middle column: the same, and it lasts
    // through a later fit.
    const int midB = b->Width(), midC = c->Width();
    b->SetWidth(midB - 40);
    Grid->RequestRelayout();
    EXPECT_NEAR(b->Width(), midB - 40, 2);
    EXPECT_NEAR(c->Width(), midC + 40, 2);
    EXPECT_EQ(a->Width() + b->Width() + c->Width(), avail);
}

TEST_F(TGridColumnsTest, HidingTheCurrentColumnMovesTheCursorToTheFirstShown) {
    MakeData(3);
    MakeGrid(400, 200);
    for (const bool fit : {false, true})
        for (const int current : {2, 3}) {
            SCOPED_TRACE(testing::Message() << "fit " << fit << " current " << current);
            Define({{"id", QString()}, {"name", QString()}, {"val", QString()}, {"flag", QString()}});
            Grid->SetAutoFitColWidths(fit);
            Grid->Columns()->GetColumn(0)->SetVisible(false);
            TestHooks::ProcessEvents();
            Grid->SetSelectedIndex(current);
            ASSERT_EQ(Grid->SelectedIndex(), current);
            Grid->Columns()->GetColumn(current)->SetVisible(false);
            TestHooks::ProcessEvents();
            EXPECT_EQ(Grid->SelectedIndex(), 1);
            EXPECT_EQ(Grid->Col(), Grid->IndicatorOffset());
            // Inside a change of several columns the move waits for the layout.
            Grid->SetSelectedIndex(2);
            Grid->Columns()->BeginUpdate();
            Grid->Columns()->GetColumn(2)->SetVisible(false);
            Grid->Columns()->GetColumn(1)->SetVisible(false);
            Grid->Columns()->GetColumn(0)->SetVisible(true);
            Grid->Columns()->EndUpdate();
            TestHooks::ProcessEvents();
            EXPECT_EQ(Grid->SelectedIndex(), 0);
        }
}

TEST_F(TGridColumnsTest, AutoFitWithZeroWidthsNeverDividesByZero) {
    MakeData(3);
    MakeGrid(400, 200);
    Define({{"id", QString()}, {"name", QString()}});
    for (int i = 0; i < 2; ++i) Grid->Columns()->GetColumn(i)->SetWidth(0);
    Grid->SetAutoFitColWidths(true);
    TestHooks::ProcessEvents();
    for (int i = 0; i < 2; ++i) EXPECT_GE(Grid->Columns()->GetColumn(i)->Width(), 0);
    Picture();
    // A zero-width grid column dragged wider again: the old width was 0.
    Grid->SetColWidths(1, 0);
    Grid->SetColWidths(1, 25);
    EXPECT_GE(Grid->Columns()->GetColumn(0)->FInitWidth, 0);
    Grid->SetMinAutoFitWidth(0);
    Grid->SetBounds(0, 0, 0, 200);
    TestHooks::ProcessEvents();
    Picture();
    EXPECT_EQ(SafeMulDiv(10, 20, 0), 0);
    EXPECT_EQ(SafeMulDiv(10, 25, 100), 3);
}

TEST_F(TGridColumnsTest, CellsMapToAreasAndRecords) {
    MakeData(20);
    MakeGrid(400, 200);
    Grid->SetFooterRowCount(1);
    TestHooks::ProcessEvents();
    struct TCase {
        int Col, Row;
        int Horz, Vert, AreaCol, AreaRow;
    };
    const int footer = Grid->RowCount();
    const TCase cases[] = {
        {0, 0, gctIndicatorLx, gctTitleLx, 0, 0},
        {1, 0, gctDataColLx, gctTitleLx, 0, 0},
        {3, 1, gctDataColLx, gctDataRowLx, 2, 0},
        {0, 4, gctIndicatorLx, gctDataRowLx, 0, 3},
        {2, footer, gctDataColLx, gctFooterLx, 1, 0},
    };
    for (const TCase& c : cases) {
        int ac = -1, ar = -1;
        const TCellTypeLx t = Grid->GetCellType(c.Col, c.Row, ac, ar);
        EXPECT_EQ(t.Horz, c.Horz);
        EXPECT_EQ(t.Vert, c.Vert);
        EXPECT_EQ(ac, c.AreaCol);
        EXPECT_EQ(ar, c.AreaRow);
    }
    EXPECT_EQ(Grid->ContraRowCount(), 1);
    // A data row reads its own record without moving the data set.
    Data->MoveBy(5);
    const int active = Grid->DataLink()->ActiveRecord();
    EXPECT_EQ(CellText(0, active), "6");
    EXPECT_EQ(CellText(0, active + 1), "7");
    EXPECT_EQ(Data->RecNo(), 6);
    EXPECT_EQ(CellText(0, 1000), "");
    // Field lookup ignores case.
    EXPECT_EQ(Grid->FindFieldColumn("NAME"), Grid->Columns()->GetColumn(1));
    EXPECT_EQ(Grid->FindFieldColumn("nothing"), nullptr);
    EXPECT_THROW(Grid->GetFieldColumns("nothing"), EInvalidGridOperationLx);
}

TEST_F(TGridColumnsTest, TypedTextIsWrittenBackIntoTheField) {
    MakeData(5);
    MakeGrid(400, 200);
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    Grid->SetSelectedIndex(1);  // name
    // The first character opens the editor, which receives it queued.
    TestHooks::TypeText("a");
    TestHooks::ProcessEvents();
    TestHooks::TypeText("bc");
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->InplaceEditor());
    EXPECT_EQ(Data->State(), dsEdit);
    TestHooks::PressKey(VK_DOWN);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Data->State(), dsBrowse);
    Data->First();
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "abc");
    // Enter writes the text into the field while the record stays in edit.
    Grid->SetSelectedIndex(2);  // val
    TestHooks::TypeText("7");
    TestHooks::ProcessEvents();
    TestHooks::PressKey(VK_RETURN);
    EXPECT_EQ(Data->FieldByName("val")->AsFloat(), 7.0);
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(Data->FieldByName("val")->AsFloat(), 1.5);
}

TEST_F(TGridColumnsTest, KeyAndPickListWriteBack) {
    MakeData(3);
    MakeGrid(400, 200);
    Define({{"id", QString()}, {"name", QString()}});
    TColumnLx* key = Grid->Columns()->GetColumn(0);
    key->KeyList()->SetText("1\n2\n");
    key->PickList()->SetText(QStringLiteral("один\nдва\nтри\n"));
    TColumnLx* pick = Grid->Columns()->GetColumn(1);
    pick->PickList()->SetText("a\nb\n");
    int asked = 0;
    key->OnNotInList = [&](TObject*, const String&, bool& Accept) {
        ++asked;
        Accept = false;
    };
    pick->OnNotInList = [&](TObject*, const String&, bool& Accept) {
        ++asked;
        Accept = false;
    };
    Data->Edit();
    Grid->SetSelectedIndex(0);
    // "два" maps to its key.
    Grid->AcceptCellEditTextForTest(QStringLiteral("ДВА"));
    Grid->UpdateData();
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 2);
    // "три" has no key: Null, never a key left from before.
    Grid->AcceptCellEditTextForTest(QStringLiteral("три"));
    Grid->UpdateData();
    EXPECT_TRUE(Data->FieldByName("id")->IsNull());
    Grid->AcceptCellEditTextForTest(QStringLiteral("пять"));
    Grid->UpdateData();
    EXPECT_TRUE(Data->FieldByName("id")->IsNull());
    EXPECT_EQ(asked, 1);
    // A refused pick-list text is still written.
    Grid->SetSelectedIndex(1);
    Grid->AcceptCellEditTextForTest("zzz");
    Grid->UpdateData();
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "zzz");
    EXPECT_EQ(asked, 2);
    Data->Cancel();
}

TEST_F(TGridColumnsTest, HugeTextsNulsAndOddCaptionsPaint) {
    MakeData(3);
    MakeGrid(400, 200);
    Data->Close();
    Data->FieldDefs()->Clear();
    Data->FieldDefs()->Add("id", ftInteger);
    Data->FieldDefs()->Add("name", ftWideString, 2000000);
    Data->FieldDefs()->Add("val", ftFloat);
    Data->Open();
    Data->Append();
    Data->FieldByName("id")->SetAsInteger(1);
    Data->FieldByName("name")->SetAsString(String(1000000, QLatin1Char('x')));
    Data->Post();
    Data->Append();
    Data->FieldByName("id")->SetAsInteger(2);
    Data->FieldByName("name")->SetAsString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    Data->Post();
    Grid->Columns()->GetColumn(1)->Title()->SetCaption("|A||");
    Grid->SetUseMultiTitle(true);
    Grid->Columns()->GetColumn(2)->SetWidth(0);
    Grid->Columns()->GetColumn(1)->SetWordWrap(true);
    Grid->SetRowLines(3);
    Picture();
    EXPECT_GT(Grid->PaintedDataCells(), 0);
    EXPECT_EQ(Grid->LeafFieldArr()[1].FLeaf->Text, "|A||");
}

TEST_F(TGridColumnsTest, FittingRowHeightsToTextIsStable) {
    MakeData(3);
    MakeGrid(400, 200);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghFitRowHeightToText});
    Grid->SetRowLines(2);
    const int h = Grid->StdDefaultRowHeight();
    for (int i = 0; i < 3; ++i) Grid->RequestRelayout();
    EXPECT_EQ(Grid->StdDefaultRowHeight(), h);
    EXPECT_EQ(Grid->RowLines(), 2);
}

TEST_F(TGridColumnsTest, RightToLeftGridWritesLeftAlignedTextAtTheRight) {
    MakeData(3);
    MakeGrid(400, 200);
    Define({{"name", QString()}});
    TColumnLx* c = Grid->Columns()->GetColumn(0);
    c->SetWidth(150);
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgIndicator});
    Data->Last();
    TestHooks::ProcessEvents();
    auto inkColumns = [&](const QImage& img) {
        // Columns of dark text pixels in the first data row.
        const int y0 = Grid->TitleRowHeight() + 2, y1 = y0 + Grid->StdDefaultRowHeight() - 3;
        int minX = 10000, maxX = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 80) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        return std::make_pair(minX, maxX);
    };
    const auto ltr = inkColumns(Picture());
    EXPECT_LT(ltr.first, 20);
    const bool wasMiddleEast = SysLocaleMiddleEast();
    SetSysLocaleMiddleEast(true);
    Grid->SetBiDiMode(bdRightToLeft);
    ASSERT_TRUE(Grid->UseRightToLeftAlignment());
    const QImage rtlImg = Picture();
    Snapshot("grid_right_to_left");
    SetSysLocaleMiddleEast(wasMiddleEast);
    // The vertical bar moved to the left; the cell is at the right edge and
    // its text at the cell's right.
    const auto rtl = inkColumns(rtlImg);
    EXPECT_GT(rtl.second, rtlImg.width() - 20);
    EXPECT_GE(rtl.first, rtlImg.width() - 151);  // the cell and its line only
}

TEST_F(TGridColumnsTest, StorageInterceptorsAndTheStreamedColumns) {
    MakeData(3);
    MakeGrid();
    Define({{"id", QString()}, {"name", QStringLiteral("Имя|Полное")}, {"val", QString()}});
    TDBGridColumnsLx* cols = Grid->Columns();
    auto ci = CreatePropertyInterceptor(cols);
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->GetPropertyValue("ColumnsIndex"), "\"id\",\"name\",\"val\"");
    ci->SetPropertyValue("ColumnsIndex", "\"val\",\"nothing\",\"id\"");
    EXPECT_EQ(cols->GetColumn(0)->FieldName(), "val");
    EXPECT_EQ(cols->GetColumn(1)->FieldName(), "id");
    EXPECT_EQ(cols->GetColumn(2)->FieldName(), "name");
    auto wi = CreatePropertyInterceptor(cols->GetColumn(2));
    ASSERT_NE(wi, nullptr);
    wi->SetPropertyValue("Width", "77");
    EXPECT_EQ(cols->GetColumn(2)->Width(), 77);
    EXPECT_EQ(Grid->GetColWidths(3), 77);
    // The form interceptor rescales to the screen; a second registration
    // for forms replaces the first.
    Form->SetBounds(10, 20, 800, 600);
    auto fi = CreatePropertyInterceptor(Form);
    ASSERT_NE(fi, nullptr);
    SetStorageScreenPixelsPerInch(120);
    fi->Readed();
    EXPECT_EQ(Form->Width(), 1000);
    SetStorageScreenPixelsPerInch(96);
    fi->SetPropertyValue("PixelsPerInch", "0");
    fi->Readed();  // a stored 0 never divides
    struct TOther : TStoragePropertyInterceptor {
        using TStoragePropertyInterceptor::TStoragePropertyInterceptor;
    };
    RegisterPropertyInterceptor<TCustomForm, TOther>();
    EXPECT_NE(dynamic_cast<TOther*>(CreatePropertyInterceptor(Form).get()), nullptr);
    RegisterPropertyInterceptor<TCustomForm, TFormStoragePropertyInterceptor>();
    std::int64_t key = 0;
    EXPECT_TRUE(IdentToHKEY("HKEY_CURRENT_USER", key));
    EXPECT_EQ(key, 0x80000001LL);
    String name;
    EXPECT_TRUE(HKEYToIdent(0x80000006LL, name));
    EXPECT_EQ(name, "HKEY_DYN_DATA");
    // The streamed "Columns" property gives the defined columns back.
    cols->GetColumn(1)->SetWidth(55);
    cols->GetColumn(1)->Title()->SetCaption("tab\there");
    TMemoryStream stream;
    WritePersistent(&stream, Grid);
    auto* copy = new TTestDBGrid(Form);
    copy->Columns()->Add()->SetFieldName("flag");
    stream.SetPosition(0);
    ReadPersistent(&stream, copy);
    TDBGridColumnsLx* read = copy->Columns();
    ASSERT_EQ(read->Count(), 3);
    EXPECT_EQ(read->State(), csCustomized);
    EXPECT_EQ(copy->ColCount(), 4);  // laid out again once read
    EXPECT_EQ(read->GetColumn(1)->FieldName(), "id");
    EXPECT_EQ(read->GetColumn(1)->Width(), 55);
    EXPECT_EQ(read->GetColumn(1)->Title()->Caption(), "tab\there");
    EXPECT_EQ(read->GetColumn(2)->Title()->Caption(), QStringLiteral("Имя|Полное"));
    // Columns made from the fields are not stored: the copy keeps its own.
    Define({{"val", QString()}});
    Grid->Columns()->SetState(csDefault);
    TMemoryStream second;
    WritePersistent(&second, Grid);
    second.SetPosition(0);
    ReadPersistent(&second, copy);
    EXPECT_EQ(read->Count(), 3);
}

TEST_F(TGridColumnsTest, SortMarkersKeepTheirIndexesAndArePainted) {
    MakeData(3);
    MakeGrid(500, 200);
    Define({{"id", QString()}, {"name", QString()}, {"val", QString()}});
    TColumnTitleLx* a = Grid->Columns()->GetColumn(0)->Title();
    TColumnTitleLx* b = Grid->Columns()->GetColumn(1)->Title();
    TColumnTitleLx* c = Grid->Columns()->GetColumn(2)->Title();
    // Single-sort mode: marking B clears A.
    a->SetSortMarker(smDownLx);
    b->SetSortMarker(smUpLx);
    EXPECT_EQ(a->SortMarker(), smNoneLx);
    EXPECT_EQ(a->SortIndex(), 0);
    EXPECT_EQ(b->SortIndex(), 1);
    ASSERT_EQ(Grid->SortMarkedColumns().Count(), 1);
    // Multi-sort: indexes 1, 2, 3; unmarking the middle one closes the gap.
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghMultiSortMarking});
    b->SetSortMarker(smNoneLx);
    a->SetSortMarker(smDownLx);
    b->SetSortMarker(smDownLx);
    c->SetSortMarker(smUpLx);
    EXPECT_EQ(c->SortIndex(), 3);
    b->SetSortMarker(smNoneLx);
    EXPECT_EQ(a->SortIndex(), 1);
    EXPECT_EQ(c->SortIndex(), 2);
    // Writing index 1 on C swaps A and C.
    c->SetSortIndex(1);
    EXPECT_EQ(c->SortIndex(), 1);
    EXPECT_EQ(a->SortIndex(), 2);
    EXPECT_EQ(Grid->SortMarkedColumns()[0], Grid->Columns()->GetColumn(2));
    // Three clicks keeping others: down, up, off.
    b->SetNextSortMarkerValue(true);
    b->SetNextSortMarkerValue(true);
    EXPECT_EQ(b->SortMarker(), smUpLx);
    b->SetNextSortMarkerValue(true);
    EXPECT_EQ(b->SortMarker(), smNoneLx);
    const QImage img = Picture();
    // The arrow of C is drawn in its title's right part.
    const TRect t = Grid->CellBoundsRect(3, 0);
    int dark = 0;
    for (int y = t.Top + 2; y < t.Bottom - 2; ++y)
        for (int x = t.Right - 14; x < t.Right - 2; ++x)
            if (qGray(img.pixel(x, y)) < 160) ++dark;
    EXPECT_GT(dark, 5);
    // A 16 pixel column with one marked column keeps 2 pixels for it.
    Grid->SetOptionsLx(Grid->OptionsLx() - TDBGridLxOptions{dghMultiSortMarking});
    a->SetSortMarker(smUpLx);
    ASSERT_EQ(Grid->SortMarkedColumns().Count(), 1);
    EXPECT_EQ(c->SortMarker(), smNoneLx);
    Grid->Columns()->GetColumn(0)->SetWidth(16);
    EXPECT_EQ(a->GetSortMarkingWidth(), 2);
}

TEST_F(TGridColumnsTest, ScrollBarIsNeededForTwoRecordsInOneRow) {
    MakeData(2);
    MakeGrid(300, 200);
    Grid->SetBounds(0, 0, 300, Grid->TitleRowHeight() + Grid->StdDefaultRowHeight() + 4);
    TestHooks::ProcessEvents();
    ASSERT_EQ(Grid->VisibleDataRowsCount(), 1);
    EXPECT_TRUE(Grid->VertScrollBar()->IsScrollBarShowing());
}
