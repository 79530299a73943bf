// The grid's cell editor as a person uses it: typing, completion from the
// pick list, drop-downs opened by keys and by the button as top-level
// windows under the cell, calendar and calculator values written, Esc,
// stepping with the up/down button, and numbers that do not convert.

#include "GridEditorHelpers.h"
#include "GridMenuWatch.h"

#include "controls/CalculatorLx.h"
#include "grid/DBGridLxEditor.h"
#include "gridext/DBLookupGridsLx.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Menus.h"
#include "tests/support/CalendarDay.h"
#include "tests/support/KeyByKey.h"
#include "tests/support/ScopedDesktop.h"

#include <tuple>

using namespace TestHooks;

namespace {

class TGridEditorTest : public TGridTest {
protected:
    void SetUp() override {
        Saved = FormatSettings();
        SetFormatSettings(TFormatSettings::Russian());
    }
    void TearDown() override {
        TGridTest::TearDown();
        SetFormatSettings(Saved);
    }
    // A grid over the fixture's rows with the given column focused and its
    // editor shown.
    TDBGridInplaceEdit* OpenEditor(int Column) { return OpenCellEditor(Grid, Column); }
    // A grid reading as Rtl says whose first row holds 15.03.2024: its date
    // cell clicked where it shows and opened with F2, as a person does.
    void OpenDateCellByClick(bool Rtl, TDBGridInplaceEdit*& E) {
        MakeData(2);
        Data->Edit();
        Data->FieldByName("d")->SetAsDateTime(EncodeDate(2024, 3, 15));
        Data->Post();
        MakeGrid();
        Grid->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), Rtl);
        TColumnLx* c = Grid->FindFieldColumn("d");
        const TRect r = Grid->CellBoundsRect(Grid->DataToGridColumn(c->Index()), Grid->TopDataOffset());
        ASSERT_TRUE(ClickScreen(Grid->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2))));
        ProcessEvents();
        ASSERT_EQ(Grid->SelectedField(), Data->FieldByName("d"));
        PressKey(VK_F2);
        ProcessEvents();
        E = Grid->CellEditor();
        ASSERT_TRUE(E && E->Visible());
        ASSERT_EQ(E->EditStyle(), esDateCalendar);
        ASSERT_EQ(E->Text(), "15.03.2024");
    }
    TColumnLx* Col(int i) { return Grid->Columns()->GetColumn(i); }
    // A grid over Lookup's records; its lookup column "unit".
    TColumnLx* MakeLookupGrid(struct TUnitLookup& Lookup);
    // The drop-down must be a shown top-level window right under the cell.
    void ExpectUnderCell(TWinControl* List, TDBGridInplaceEdit* E) { ExpectDropDownUnderCell(List, E); }
    // A calendar has the size a month needs, whatever the cell's width: a
    // shown top-level window right under the cell, at its own size.
    void ExpectCalendarUnderCell(TPopupMonthCalendarLx* Cal, TDBGridInplaceEdit* E) {
        ExpectDropDownUnderCell(Cal, E, Cal->MinRequiredSize());
    }
    TFormatSettings Saved;
};

}  // namespace

TEST_F(TGridEditorTest, ColumnsChooseTheirEditStyle) {
    MakeData(2);
    MakeGrid();
    struct Case {
        const char* Field;
        TColumnButtonStyleLx Button;
        bool Pick, ReadOnly;
        TEditStyle Style;
    } cases[] = {
        {"name", cbsAuto, false, false, esSimple},       {"name", cbsAuto, true, false, esPickList},
        {"name", cbsAuto, true, true, esSimple},         {"d", cbsAuto, false, false, esDateCalendar},
        {"d", cbsAuto, false, true, esSimple},           {"name", cbsEllipsis, false, false, esEllipsis},
        {"val", cbsUpDown, false, false, esUpDown},      {"val", cbsAltUpDown, false, false, esAltUpDown},
        {"val", cbsDropDown, false, false, esDropDown},  {"val", cbsAltDropDown, false, false, esAltDropDown},
        {"d", cbsAltDropDown, false, false, esAltCalendar}, {"name", cbsNone, true, false, esSimple},
    };
    TColumnLx* c = Grid->Columns()->Add();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.Field) + " " + std::to_string(int(k.Button)));
        c->SetFieldName(k.Field);
        c->SetButtonStyle(k.Button);
        c->PickList()->SetText(k.Pick ? "один\nдва\n" : "");
        c->SetReadOnly(k.ReadOnly);
        EXPECT_EQ(GetColumnEditStyle(c), k.Style);
    }
    // Lists are searched ignoring case, whole or by prefix.
    TStringList l;
    l.SetText("Альфа\nБета\nбраво\n");
    EXPECT_EQ(FindListItemByText(&l, "бета", 0), 1);
    EXPECT_EQ(FindListItemByText(&l, "бе", 0), -1);
    EXPECT_EQ(FindListItemByText(&l, "БР", FindListItemPrefix), 2);
    EXPECT_EQ(FindListItemByText(&l, "x", FindListItemPrefix), -1);
}

TEST_F(TGridEditorTest, TypingCompletesFromThePickListAndEscRestores) {
    MakeData(3);
    MakeGrid();
    Col(1)->PickList()->SetText("Альфа\nБета\nБраво\n");
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->EditStyle(), esPickList);
    EXPECT_GT(e->ButtonsWidth(), 0);
    EXPECT_TRUE(e->ButtonControl(0)->Visible());
    e->SelectAll();
    TypeText("б");
    ProcessEvents();
    EXPECT_EQ(e->Text(), "Бета");
    EXPECT_EQ(e->SelStart(), 1);
    EXPECT_EQ(e->SelLength(), 3);
    TypeText("р");
    ProcessEvents();
    EXPECT_EQ(e->Text(), "Браво");
    EXPECT_EQ(e->SelText(), "аво");
    // A letter that matches nothing is typed as it is.
    TypeText("ж");
    ProcessEvents();
    EXPECT_EQ(e->Text(), "Брж");
    // The first Esc takes the typed text back; the second gives up the edit.
    PressKey(VK_ESCAPE);
    ProcessEvents();
    EXPECT_EQ(e->Text(), "n1");
    PressKey(VK_ESCAPE);
    ProcessEvents();
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "n1");
    e = OpenEditor(1);
    ASSERT_TRUE(e);
    // Typed and confirmed with Enter: the completed item is written.
    e->SelectAll();
    TypeText("а");
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "Альфа");
}

TEST_F(TGridEditorTest, PickListDropsDownUnderTheCellAndIsPickedByKeys) {
    MakeData(3);
    MakeGrid();
    Col(1)->PickList()->SetText("Альфа\nБета\nБраво\nГамма\nДельта\n");
    Col(1)->SetDropDownRows(3);
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    TPopupListboxLx* list = e->PickListBox();
    ExpectUnderCell(list, e);
    // Three rows of the five items, plus the frame.
    EXPECT_EQ(list->ClientHeight(), 3 * list->ItemHeight());
    EXPECT_EQ(list->ItemIndex(), -1);  // "n1" is not in the list
    EXPECT_TRUE(e->ButtonControl(0)->AlwaysDown());
    SaveDropDownScreen(Grid, list, "grid_picklist_dropped");
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    ProcessEvents();
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(e->Text(), "Бета");  // the highlighted item shows as the text
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_FALSE(list->Handle()->isVisible());
    EXPECT_FALSE(e->ButtonControl(0)->AlwaysDown());
    EXPECT_EQ(e->Text(), "Бета");
    EXPECT_EQ(Grid->EditText(), "Бета");
    EXPECT_TRUE(Grid->EditorMode());  // the Enter that picked did not end editing
    PressKey(VK_RETURN);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "Бета");

    // Ctrl+Enter opens it again; Escape closes it and restores the text.
    // Enter in the grid ended editing; the editor comes back on the cell.
    EXPECT_FALSE(Grid->EditorMode());
    e = OpenEditor(1);
    ASSERT_TRUE(e);
    PressKey(VK_RETURN, {ssCtrl});
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    PressKey(VK_DOWN);
    EXPECT_EQ(e->Text(), "Браво");
    PressKey(VK_ESCAPE);
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "Бета");
}

TEST_F(TGridEditorTest, PickListIsPickedByTheMouse) {
    MakeData(3);
    MakeGrid();
    Col(1)->PickList()->SetText("Альфа\nБета\nБраво\n");
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    TEditButtonControlLx* b = e->ButtonControl(0);
    ASSERT_TRUE(ClickScreen(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2))));
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    TPopupListboxLx* list = e->PickListBox();
    ExpectUnderCell(list, e);
    // The third item, clicked where it shows on the screen.
    const TPoint at = list->ClientToScreen(TPoint(10, 2 * list->ItemHeight() + list->ItemHeight() / 2));
    ASSERT_TRUE(ClickScreen(at));
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "Браво");
    PressKey(VK_RETURN);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "Браво");
    e = OpenEditor(1);
    ASSERT_TRUE(e);
    // A second click on the button closes an open list without a choice.
    ASSERT_TRUE(ClickScreen(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2))));
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    ASSERT_TRUE(ClickScreen(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2))));
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "Браво");
}

TEST_F(TGridEditorTest, CalendarDropsDownAndWritesTheDateKeepingTheTime) {
    Data = new TMemDataSet(nullptr);
    Data->FieldDefs()->Add("id", ftInteger);
    Data->FieldDefs()->Add("at", ftDateTime);
    Data->Open();
    Data->Append();
    Data->FieldByName("id")->SetAsInteger(1);
    Data->FieldByName("at")->SetAsDateTime(EncodeDate(2026, 3, 15) + EncodeTime(14, 30, 0, 0));
    Data->Post();
    Data->First();
    MakeGrid();
    Grid->Columns()->GetColumn(1)->SetWidth(180);
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->EditStyle(), esDateCalendar);
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    TPopupMonthCalendarLx* cal = e->PopupMonthCalendar();
    ExpectCalendarUnderCell(cal, e);
    EXPECT_DOUBLE_EQ(cal->Date(), EncodeDate(2026, 3, 15));
    SaveDropDownScreen(Grid, cal, "grid_calendar_dropped");
    // A day clicked where it shows.
    const TPoint day = CalendarDayPoint(cal, EncodeDate(2026, 3, 20));
    ASSERT_GE(day.X, 0);
    ASSERT_TRUE(ClickScreen(cal->ClientToScreen(day)));
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_FALSE(cal->Handle()->isVisible());
    // The day changed; the stored time of day stayed.
    EXPECT_DOUBLE_EQ(Data->FieldByName("at")->AsDateTime(), EncodeDate(2026, 3, 20) + EncodeTime(14, 30, 0, 0));
    // Escape from an open calendar changes nothing.
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    PressKey(VK_RIGHT);
    PressKey(VK_ESCAPE);
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_DOUBLE_EQ(Data->FieldByName("at")->AsDateTime(), EncodeDate(2026, 3, 20) + EncodeTime(14, 30, 0, 0));
}

TEST_F(TGridEditorTest, CalculatorDropsDownAndItsResultIsWritten) {
    MakeData(2);
    MakeGrid();
    Col(2)->SetButtonStyle(cbsDropDown);
    Col(2)->SetWidth(150);
    int clicks = 0;
    Grid->OnEditButtonClick = [&](TObject*) { ++clicks; };
    auto* e = OpenEditor(2);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->EditStyle(), esDropDown);
    TEditButtonControlLx* b = e->ButtonControl(0);
    ASSERT_TRUE(ClickScreen(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2))));
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    EXPECT_EQ(clicks, 1);  // the grid hears of the button
    auto* calc = static_cast<TPopupCalculatorLx*>(e->PopupCalculator());
    ExpectUnderCell(calc, e);
    EXPECT_EQ(calc->GetValue().AsDouble(), 1.5);
    // Keys typed in the cell go to the calculator: 7 + 5 = , then Enter accepts.
    TypeText("7+5=");
    ProcessEvents();
    EXPECT_EQ(calc->DisplayText(), "12");
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "12");
    PressKey(VK_RETURN);
    EXPECT_EQ(Data->FieldByName("val")->AsFloat(), 12.0);
}

// While the calculator is open the cell shows no caret and nothing
// selected; closed either way, the caret is back.
TEST_F(TGridEditorTest, TheCellHidesItsCaretWhileTheCalculatorIsOpen) {
    MakeData(2);
    MakeGrid();
    Col(2)->SetButtonStyle(cbsDropDown);
    Col(2)->SetWidth(150);
    auto* e = OpenEditor(2);
    ASSERT_TRUE(e);
    for (const Word closing : {Word(VK_ESCAPE), Word(VK_RETURN)}) {
        SCOPED_TRACE(closing);
        EXPECT_FALSE(CaretHidden(e->Handle()));
        TEditButtonControlLx* b = e->ButtonControl(0);
        ASSERT_TRUE(ClickScreen(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2))));
        ProcessEvents();
        ASSERT_TRUE(e->ListVisible());
        EXPECT_TRUE(CaretHidden(e->Handle()));
        EXPECT_EQ(e->SelLength(), 0);
        PressKey(closing);
        ProcessEvents();
        EXPECT_FALSE(e->ListVisible());
        EXPECT_FALSE(CaretHidden(e->Handle()));
    }
}

TEST_F(TGridEditorTest, UpDownButtonStepsByIncrementAndListsByOneItem) {
    MakeData(2);
    MakeGrid();
    Col(2)->SetButtonStyle(cbsUpDown);
    Col(2)->SetIncrement(0.5);
    Col(1)->SetButtonStyle(cbsUpDown);
    Col(1)->SetIncrement(2);  // ignored by list columns
    Col(1)->PickList()->SetText("n1\nБ\nВ\nГ\n");
    auto* e = OpenEditor(2);
    ASSERT_TRUE(e);
    bool repeat = false;
    e->ButtonControl(0)->EditButtonDown(true, repeat);
    EXPECT_DOUBLE_EQ(Data->FieldByName("val")->AsFloat(), 2.0);
    e->ButtonControl(0)->EditButtonDown(false, repeat);
    e->ButtonControl(0)->EditButtonDown(false, repeat);
    EXPECT_DOUBLE_EQ(Data->FieldByName("val")->AsFloat(), 1.0);
    EXPECT_EQ(e->Text(), Data->FieldByName("val")->Text());
    // The lower half moves to the next item, the upper half back, one at a time.
    e = OpenEditor(1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Text(), "n1");
    e->ButtonControl(0)->EditButtonDown(false, repeat);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "Б");
    e->ButtonControl(0)->EditButtonDown(false, repeat);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "В");
    e->ButtonControl(0)->EditButtonDown(true, repeat);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "Б");
    EXPECT_EQ(e->Text(), "Б");
}

TEST_F(TGridEditorTest, ANumberThatDoesNotConvertIsRefusedAndTheTextKept) {
    MakeData(2);
    MakeGrid();
    TMessageBoxRecorder boxes;
    auto* e = OpenEditor(2);
    ASSERT_TRUE(e);
    e->SelectAll();
    TypeText("1,2,3");
    ProcessEvents();
    EXPECT_EQ(e->Text(), "1,2,3");
    PressKey(VK_RETURN);
    ProcessEvents();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().Text.contains("1,2,3")) << boxes.Last().Text.toStdString();
    EXPECT_EQ(e->Text(), "1,2,3");
    EXPECT_TRUE(e->Visible());
    EXPECT_DOUBLE_EQ(Data->FieldByName("val")->AsFloat(), 1.5);
    // Leaving the record does not post it either: Esc takes the text back,
    // a second Esc gives up the edit.
    PressKey(VK_ESCAPE);
    ProcessEvents();
    PressKey(VK_ESCAPE);
    ProcessEvents();
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_DOUBLE_EQ(Data->FieldByName("val")->AsFloat(), 1.5);
}

TEST_F(TGridEditorTest, ExtraButtonsSitInTheCellAndAnswerTheirShortCut) {
    MakeData(2);
    MakeGrid();
    TEditButtonLx* plus = Col(1)->EditButtons()->Add();
    plus->SetStyle(ebsPlusLx);
    plus->SetShortCut(ShortCut(VK_F4, TShiftState()));
    int clicked = 0;
    plus->OnClick = [&](TObject*, bool& Handled) {
        ++clicked;
        Handled = true;
    };
    TEditButtonLx* glyph = Col(1)->EditButtons()->Add();
    glyph->SetStyle(ebsGlyphLx);
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->ButtonControlCount(), 3);
    EXPECT_FALSE(e->ButtonControl(0)->Visible());
    EXPECT_TRUE(e->ButtonControl(1)->Visible());
    EXPECT_TRUE(e->ButtonControl(2)->Visible());
    EXPECT_EQ(e->ButtonControl(1)->Style(), ebsPlusLx);
    // Right to left from the cell's right edge, the last button outermost.
    EXPECT_EQ(e->ButtonControl(2)->Left() + e->ButtonControl(2)->Width(), e->ClientWidth());
    EXPECT_LT(e->ButtonControl(1)->Left(), e->ButtonControl(2)->Left());
    EXPECT_EQ(e->TextAreaRect().Right, e->Width() - 2 - e->ButtonsWidth());
    PressKey(VK_F4);
    EXPECT_EQ(clicked, 1);
}

TEST_F(TGridEditorTest, KeyListCellsCompleteAndDeleteByWholeItems) {
    MakeData(2);
    MakeGrid();
    Col(0)->KeyList()->SetText("1\n2\n3\n");
    Col(0)->PickList()->SetText("один\nдва\nтри\n");
    auto* e = OpenEditor(0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Text(), "один");
    e->SelectAll();
    TypeText("т");
    ProcessEvents();
    EXPECT_EQ(e->Text(), "три");
    EXPECT_EQ(e->SelText(), "ри");
    // A letter no item begins with is not typed at all.
    e->SetSelStart(3);
    TypeText("ж");
    ProcessEvents();
    EXPECT_EQ(e->Text(), "три");
    // Backspace only moves the caret; Delete of the whole text empties it.
    PressKey(VK_BACK);
    EXPECT_EQ(e->Text(), "три");
    EXPECT_EQ(e->SelStart(), 2);
    e->SelectAll();
    PressKey(VK_DELETE);
    EXPECT_EQ(e->Text(), "");
    EXPECT_EQ(Grid->EditText(), "");
    e->SelectAll();
    TypeText("д");
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 2);  // the key, not the text
}

TEST_F(TGridEditorTest, PasteKeepsWhatTheFieldAccepts) {
    MakeData(2);
    MakeGrid();
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    Clipboard()->SetAsText("XY");
    e->SetSelStart(1);
    e->SetSelLength(0);
    e->Perform(WM_PASTE);
    EXPECT_EQ(e->Text(), "nXY1");
    EXPECT_EQ(e->SelStart(), 3);
    EXPECT_EQ(Grid->EditText(), "nXY1");
    EXPECT_EQ(Data->State(), dsEdit);
    // Leaving for the next column writes the text into its own field only.
    e = OpenEditor(2);
    ASSERT_TRUE(e);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "nXY1");
    EXPECT_DOUBLE_EQ(Data->FieldByName("val")->AsFloat(), 1.5);
    // Letters do not get into a number.
    Clipboard()->SetAsText("2a5");
    e->SelectAll();
    e->Perform(WM_PASTE);
    EXPECT_EQ(e->Text(), "25");
    // A key list cell takes the item the pasted text begins, or nothing.
    Col(0)->KeyList()->SetText("1\n2\n");
    Col(0)->PickList()->SetText("Альфа\nБета\n");
    e = OpenEditor(0);
    ASSERT_TRUE(e);
    Clipboard()->SetAsText("бе");
    e->SelectAll();
    e->Perform(WM_PASTE);
    EXPECT_EQ(e->Text(), "Бета");
    Clipboard()->SetAsText("ж");
    e->SelectAll();
    e->Perform(WM_PASTE);
    EXPECT_EQ(e->Text(), "Бета");
}

// Text selected with the keys in the cell becomes the primary selection,
// for other programs to paste with the middle button; Ctrl+Z takes back a
// paste by Ctrl+V or Shift+Insert, not only typing.
TEST_F(TGridEditorTest, KeysSelectForOtherProgramsAndCtrlZTakesAPasteBack) {
    MakeData(2);
    MakeGrid();
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->Focused());
    ASSERT_EQ(e->Text(), "n1");
    SetPrimarySelection(String());
    PressKey(VK_END);
    PressKey(VK_LEFT, {ssShift});
    EXPECT_EQ(PrimarySelection(), "1");
    SetPrimarySelection(String());
    PressKey('A', {ssCtrl});
    EXPECT_EQ(PrimarySelection(), "n1");
    PressKey(VK_END);
    TypeText("a");
    ASSERT_EQ(e->Text(), "n1a");
    Clipboard()->SetAsText("XY");
    for (const auto& [how, key, shift] : {std::tuple{"Ctrl+V", Word('V'), TShiftState{ssCtrl}},
                                          std::tuple{"Shift+Insert", Word(VK_INSERT), TShiftState{ssShift}}}) {
        SCOPED_TRACE(how);
        PressKey(key, shift);
        EXPECT_EQ(e->Text(), "n1aXY");
        PressKey('Z', {ssCtrl});
        EXPECT_EQ(e->Text(), "n1a");
    }
}

TEST_F(TGridEditorTest, DoubleClickStepsToTheNextValue) {
    MakeData(2);
    MakeGrid();
    Col(1)->PickList()->SetText("n1\nБ\nВ\n");
    Col(1)->SetDblClickNextVal(true);
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    DoubleClick(e, TPoint(5, 5));
    ProcessEvents();
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "Б");
    EXPECT_EQ(e->Text(), "Б");
    // Without the column's permission a double click only selects.
    Col(1)->SetDblClickNextVal(false);
    DoubleClick(e, TPoint(5, 5));
    ProcessEvents();
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "Б");
}

namespace {

// Units to look up and a data set whose "unit" field shows the prefix of
// the code in Combo_Res.
struct TUnitLookup {
    TMemDataSet Units{nullptr};
    // Rows: pairs of id and Combo_Res.
    TMemDataSet* MakeData(std::initializer_list<std::pair<int, int>> Rows = {{1, 0}}) {
        Units.FieldDefs()->Add("code", ftInteger);
        Units.FieldDefs()->Add("pref", ftWideString, 5);
        Units.Open();
        const std::pair<int, const char*> rows[] = {{0, "Ом"}, {1, "кОм"}, {2, "МОм"}};
        for (const auto& [code, pref] : rows) {
            Units.Append();
            Units.FieldByName("code")->SetAsInteger(code);
            Units.FieldByName("pref")->SetAsString(pref);
            Units.Post();
        }
        auto* data = new TMemDataSet(nullptr);
        data->FieldDefs()->Add("id", ftInteger);
        data->FieldDefs()->Add("Combo_Res", ftInteger);
        AddUnitLookup(data, &Units, "Combo_Res", "code", "pref");
        data->Open();
        for (const auto& [id, key] : Rows) {
            data->Append();
            data->FieldByName("id")->SetAsInteger(id);
            data->FieldByName("Combo_Res")->SetAsInteger(key);
            data->Post();
        }
        return data;
    }
};


TColumnLx* TGridEditorTest::MakeLookupGrid(TUnitLookup& Lookup) {
    Data = Lookup.MakeData();
    MakeGrid();
    return Grid->FindFieldColumn("unit");
}

}  // namespace

// A lookup may change while its key fields may; a column is editable while
// it may be modified and the grid edits.
TEST_F(TGridEditorTest, ALookupIsModifiableThroughItsKeysAndAColumnEditableWhileTheGridEdits) {
    TUnitLookup lookup;
    Data = lookup.MakeData();
    MakeGrid();
    TField* unit = Data->FieldByName("unit");
    TColumnLx* c = Grid->FindFieldColumn("unit");
    ASSERT_TRUE(c);
    EXPECT_TRUE(TCustomDBGridLx::IsFieldModifiable(unit));
    EXPECT_TRUE(Grid->IsColumnEditable(c->Index()));
    Data->FieldByName("Combo_Res")->SetReadOnly(true);
    EXPECT_FALSE(TCustomDBGridLx::IsFieldModifiable(unit));
    EXPECT_FALSE(Grid->IsColumnEditable(c->Index()));
    Data->FieldByName("Combo_Res")->SetReadOnly(false);
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgEditing});
    EXPECT_TRUE(TCustomDBGridLx::IsFieldModifiable(unit));
    EXPECT_FALSE(Grid->IsColumnEditable(c->Index()));
    EXPECT_FALSE(Grid->IsColumnEditable(-1));
}

// A lookup cell shows the list's special row for its key and for keys the
// list does not hold; a double click steps to the next value of the list,
// round from the last to the first.
TEST_F(TGridEditorTest, LookupCellsShowTheSpecialRowAndStepThroughTheList) {
    TUnitLookup lookup;
    Data = lookup.MakeData({{-1, -1}, {1, 1}, {7, 7}});
    Data->First();
    MakeGrid();
    TColumnLx* c = Grid->FindFieldColumn("unit");
    ASSERT_TRUE(c);
    TSpecRowLx* special = c->DropDownSpecRow();
    special->SetCellsText("(нет)");
    special->SetValue(Variant(-1));
    special->SetShowIfNotInKeyList(false);
    special->SetVisible(true);
    EXPECT_EQ(c->DisplayText(), "(нет)");  // the special row's own key
    auto* e = OpenEditor(c->Index());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Text(), "(нет)");
    EXPECT_EQ(Grid->EditKeyValue().AsInteger(), -1);
    Grid->SetEditorMode(false);
    Data->Last();  // key 7: not in the list
    EXPECT_EQ(c->DisplayText(), "");
    special->SetShowIfNotInKeyList(true);
    EXPECT_EQ(c->DisplayText(), "(нет)");
    // Stepping by double click: 1 (кОм) to 2 (МОм), then round to 0 (Ом).
    Data->First();
    Data->Next();
    c->SetDblClickNextVal(true);
    e = OpenEditor(c->Index());
    ASSERT_TRUE(e);
    for (const auto& [key, text] : {std::pair<int, const char*>{2, "МОм"}, {0, "Ом"}}) {
        DoubleClick(e, TPoint(5, 5));
        ProcessEvents();
        EXPECT_EQ(Data->FieldByName("Combo_Res")->AsInteger(), key);
        EXPECT_EQ(Data->FieldByName("unit")->AsString(), text);
    }
}

// The special row's key in a lookup cell: the row's text and key when the
// record goes into editing; when its data source edits on no key the cell
// stays as it is, and the key is no other's either (a button's of the same key).
TEST_F(TGridEditorTest, TheSpecialRowsKeyIsItsOwnAlsoWhenTheRecordDoesNotEdit) {
    TUnitLookup lookups[2];
    for (const bool autoEdit : {true, false}) {
        SCOPED_TRACE(autoEdit);
        if (Form) TGridTest::TearDown();
        Data = lookups[autoEdit ? 0 : 1].MakeData({{1, 1}});
        MakeGrid();
        Source->SetAutoEdit(autoEdit);
        TColumnLx* c = Grid->FindFieldColumn("unit");
        ASSERT_TRUE(c);
        TSpecRowLx* special = c->DropDownSpecRow();
        special->SetCellsText("(нет)");
        special->SetValue(Variant(-1));
        special->SetShortCut(ShortCut(VK_F4, TShiftState()));
        special->SetVisible(true);
        TEditButtonLx* button = c->EditButtons()->Add();
        button->SetShortCut(ShortCut(VK_F4, TShiftState()));
        int clicked = 0;
        button->OnClick = [&](TObject*, bool& Handled) {
            ++clicked;
            Handled = true;
        };
        auto* e = OpenEditor(c->Index());
        ASSERT_TRUE(e);
        ASSERT_EQ(e->Text(), "кОм");
        PressKey(VK_F4);
        ProcessEvents();
        EXPECT_EQ(clicked, 0);
        EXPECT_EQ(e->Text(), autoEdit ? "(нет)" : "кОм");
        EXPECT_EQ(Data->State(), autoEdit ? dsEdit : dsBrowse);
        Grid->SetEditorMode(false);
        if (Data->State() != dsBrowse) Data->Cancel();
    }
    delete Form;  // the grid goes before the lookup data
    Form = nullptr;
}

TEST_F(TGridEditorTest, MRUListOffersRecentTextsWhileTyping) {
    MakeData(2);
    MakeGrid();
    TMRUListLx* mru = Col(1)->MRUList();
    mru->Items()->SetText("Альфа\nАльтаир\nБета\n");
    mru->SetActive(true);
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    e->SelectAll();
    TypeText("ал");
    ProcessEvents();
    ASSERT_TRUE(mru->DroppedDown());
    TMRUListboxLx* list = e->MRUListBox();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Items()->Count(), 2);
    QWidget* w = list->Handle();
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->mapToGlobal(QPoint(0, 0)).y(), e->ClientToScreen(TPoint(0, e->Height())).Y);
    PressKey(VK_DOWN);  // the list is sorted: "Альтаир" first
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_FALSE(mru->DroppedDown());
    EXPECT_EQ(e->Text(), "Альтаир");
    EXPECT_TRUE(Grid->EditorMode());
    PressKey(VK_RETURN);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "Альтаир");
    // A new text written through the editor is remembered.
    e = OpenEditor(1);
    ASSERT_TRUE(e);
    e->SelectAll();
    TypeText("Ал");
    ProcessEvents();
    ASSERT_TRUE(mru->DroppedDown());
    PressKey(VK_ESCAPE);  // closes the list only
    ProcessEvents();
    EXPECT_FALSE(mru->DroppedDown());
    EXPECT_EQ(e->Text(), "Ал");
    TypeText("ь");
    ProcessEvents();
    EXPECT_EQ(e->MRUListBox()->Items()->Count(), 2);
    e->SelectAll();
    TypeText("Гамма");
    ProcessEvents();
    EXPECT_FALSE(mru->DroppedDown());  // nothing begins so
    PressKey(VK_RETURN);
    EXPECT_GE(mru->Items()->IndexOf("Гамма"), 0);
}

// Typed punctuation is the cell's text while the column's MRU list is open,
// though "!", """, "&" and "(" carry the codes of Page Up, Page Down, Up and
// Down; those keys still move the list. Typed at full speed and key by key
// alike, in both reading directions.
TEST_F(TGridEditorTest, TypedPunctuationEntersTheCellWhileKeysMoveTheOpenMRUList) {
    const TRightToLeftAllowed rightToLeft;
    const struct {
        const char* Typed;
        int Matches;  // 0: the list closes
    } cases[] = {{"Иванов (", 1}, {"Петров &", 1}, {"Сидоров \"", 1}, {"Ура!", 1}, {"Иванов !", 0}, {"Иванов", 2}};
    for (const bool rtl : {false, true}) {
        MakeData(2);
        MakeGrid();
        Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        TMRUListLx* mru = Col(1)->MRUList();
        mru->Items()->SetText(QStringLiteral("Иванов (ст.)\nИванов А.\nПетров & сын\nСидоров \"Б\"\nУра!\n"));
        mru->SetActive(true);
        auto* e = OpenEditor(1);
        ASSERT_TRUE(e);
        for (const bool fast : {true, false}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(rtl ? "right to left, " : "left to right, ") +
                             (fast ? "typed at full speed: " : "key by key: ") + c.Typed);
                e->SelectAll();
                const String typed = String::fromUtf8(c.Typed);
                if (fast) TypeText(typed);
                else TypeKeyByKey(typed);
                ProcessEvents();
                EXPECT_EQ(e->Text(), typed) << "every character is in the cell";
                EXPECT_EQ(mru->DroppedDown(), c.Matches > 0);
                if (!mru->DroppedDown()) continue;
                TMRUListboxLx* list = e->MRUListBox();
                EXPECT_EQ(list->Items()->Count(), c.Matches);
                // The keys move the list.
                PressKey(VK_DOWN);
                EXPECT_EQ(list->ItemIndex(), 0);
                if (c.Matches > 1) {
                    PressKey(VK_NEXT);
                    EXPECT_EQ(list->ItemIndex(), c.Matches - 1);
                    PressKey(VK_PRIOR);
                    EXPECT_EQ(list->ItemIndex(), 0);
                }
                const String chosen = list->Items()->Strings(0);
                PressKey(VK_RETURN);
                EXPECT_FALSE(mru->DroppedDown());
                EXPECT_EQ(e->Text(), chosen);
                EXPECT_TRUE(Grid->EditorMode());
            }
        }
        PressKey(VK_ESCAPE);
        ProcessEvents();
        TGridTest::TearDown();
    }
}

// Keys typed ahead, while the column's MRU list still filters, give what
// the same keys give one by one: Down moves in the whole list rather than
// to the next row, Esc closes only the list.
TEST_F(TGridEditorTest, KeysTypedAheadActOnTheWholeMRUList) {
    struct TKey {
        Word Key;
        TShiftState Shift;
    };
    const TShiftState shift{ssShift};
    const struct {
        const char* Name;
        std::vector<TKey> Keys;
        const char* Text;
    } cases[] = {
        {"Sid, Down, Enter", {{'S', shift}, {'I', {}}, {'D', {}}, {VK_DOWN, {}}, {VK_RETURN, {}}}, "Sidorov"},
        {"Iv, Down, Enter", {{'I', shift}, {'V', {}}, {VK_DOWN, {}}, {VK_RETURN, {}}}, "Ivanov A"},
        {"Sid, Esc", {{'S', shift}, {'I', {}}, {'D', {}}, {VK_ESCAPE, {}}}, "Sid"},
    };
    struct TLocaleBack {
        ~TLocaleBack() { SetSysLocaleMiddleEast(false); }
    } localeBack;
    for (const bool rtl : {false, true}) {
        SetSysLocaleMiddleEast(rtl);
        MakeData(3);
        MakeGrid();
        Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        TMRUListLx* mru = Col(1)->MRUList();
        // Oldest first: the first text that filtering looks at matches none
        // or only one of the texts typed.
        mru->Items()->SetText("Ivanov B\nIvanov A\nSidorov\nPetrov\n");
        mru->SetActive(true);
        auto* e = OpenEditor(1);
        ASSERT_TRUE(e);
        const int row = Grid->Row();
        for (const auto& c : cases)
            for (const bool ahead : {false, true}) {
                SCOPED_TRACE(std::string(rtl ? "right to left, " : "left to right, ") +
                             (ahead ? "typed ahead: " : "one by one: ") + c.Name);
                e->SelectAll();
                for (const TKey& k : c.Keys) {
                    if (ahead) {
                        QueueKeyPress(k.Key, k.Shift);
                    } else {
                        PressKey(k.Key, k.Shift);
                        ProcessEvents();
                    }
                }
                // Each key is taken in turn, the next ones waiting meanwhile.
                for (int i = 0; i < 100 && IsKeyDownWaiting(); ++i) ProcessEvents();
                ASSERT_FALSE(IsKeyDownWaiting());
                EXPECT_EQ(Grid->Row(), row);
                ASSERT_TRUE(Grid->EditorMode());
                EXPECT_EQ(e->Text(), c.Text);
                EXPECT_FALSE(mru->DroppedDown());
            }
        PressKey(VK_ESCAPE);
        ProcessEvents();
        TGridTest::TearDown();
    }
}

TEST_F(TGridEditorTest, LookupCellsCompleteFromTheLookupData) {
    TUnitLookup lookup;
    TColumnLx* c = MakeLookupGrid(lookup);
    ASSERT_TRUE(c);
    EXPECT_EQ(GetColumnEditStyle(c), esDataList);
    auto* e = OpenEditor(c->Index());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Text(), "Ом");
    e->SelectAll();
    TypeText("к");
    ProcessEvents();
    EXPECT_EQ(e->Text(), "кОм");
    EXPECT_EQ(e->SelText(), "Ом");
    EXPECT_EQ(Grid->EditKeyValue().AsInteger(), 1);
    // A letter that matches nothing changes nothing.
    TypeText("ж");
    ProcessEvents();
    EXPECT_EQ(e->Text(), "кОм");
    // Enter writes the chosen key, not the text.
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_EQ(Data->FieldByName("Combo_Res")->AsInteger(), 1);
    EXPECT_EQ(Data->FieldByName("unit")->AsString(), "кОм");
    delete Form;  // the grid goes before the lookup data
    Form = nullptr;
}

TEST_F(TGridEditorTest, DropDownsCloseWhenTheFocusLeavesAndOpenOnTheRightValue) {
    MakeData(2);
    MakeGrid();
    auto* other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(0, 210, 100, 21);
    Col(1)->PickList()->SetText("Альфа\nБета\n");
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    PressKey(VK_DOWN);
    other->SetFocus();
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_FALSE(e->PickListBox()->Handle()->isVisible());
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "n1");  // nothing chosen
    // Alt+Up closes an open list accepting its choice.
    e = OpenEditor(1);
    ASSERT_TRUE(e);
    PressKey(VK_DOWN, {ssAlt});
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    PressKey(VK_UP, {ssAlt});
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "Бета");
    // A date text that is no date opens the calendar on the stored date.
    e = OpenEditor(4);
    ASSERT_TRUE(e);
    e->SetText("99.99.9999");
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    EXPECT_DOUBLE_EQ(e->PopupMonthCalendar()->Date(), 45001);
    PressKey(VK_ESCAPE);
    // A string column with the alternative drop-down button has no list.
    Col(1)->SetButtonStyle(cbsAltDropDown);
    e = OpenEditor(1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->EditStyle(), esAltDropDown);
    EXPECT_EQ(e->ActiveList(), nullptr);
    PressKey(VK_DOWN, {ssAlt});
    EXPECT_FALSE(e->ListVisible());
}

// A memo value of several lines edited in its cell: every line reaches the
// field again, whether the row is one line high or tall enough to wrap.
TEST_F(TGridEditorTest, MemoCellsKeepEveryLineWhenEdited) {
    Data = new TMemDataSet(nullptr);
    Data->FieldDefs()->Add("id", ftInteger);
    Data->FieldDefs()->Add("memo", ftWideMemo);
    Data->Open();
    Data->Append();
    Data->FieldByName("id")->SetAsInteger(1);
    Data->FieldByName("memo")->SetAsString("first\nsecond\r\nthird");
    Data->Post();
    Data->First();
    MakeGrid();
    Grid->SetDrawMemoText(true);
    for (int lines : {1, 3}) {
        SCOPED_TRACE(lines);
        Grid->SetRowLines(lines);
        auto* e = OpenEditor(1);
        ASSERT_TRUE(e);
        PressKey(VK_END, {ssCtrl});
        TypeText("!");
        PressKey(VK_RETURN);
        ProcessEvents();
        if (Data->State() != dsBrowse) Data->Post();
        const String v = Data->FieldByName("memo")->AsString();
        EXPECT_EQ(String(v).replace("\r\n", "\n").split('\n'), QStringList({"first", "second", "third!"})) << v.toStdString();
        // Lines pasted over the whole text arrive as lines.
        e = OpenEditor(1);
        ASSERT_TRUE(e);
        Clipboard()->SetAsText("one\r\ntwo\nthree");
        e->SelectAll();
        e->PasteFromClipboard();
        PressKey(VK_RETURN);
        ProcessEvents();
        if (Data->State() != dsBrowse) Data->Post();
        const String p = Data->FieldByName("memo")->AsString();
        EXPECT_EQ(String(p).replace("\r\n", "\n").split('\n'), QStringList({"one", "two", "three"})) << p.toStdString();
        Data->Edit();
        Data->FieldByName("memo")->SetAsString("first\nsecond\r\nthird");
        Data->Post();
    }
}

TEST_F(TGridEditorTest, EnterInTheLookupListLeavesATextTheListDoesNotHold) {
    TUnitLookup lookup;
    TColumnLx* c = MakeLookupGrid(lookup);
    ASSERT_TRUE(c);
    c->OnNotInList = [](TObject*, const String&, bool&) {};
    auto* e = OpenEditor(c->Index());
    ASSERT_TRUE(e);
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    e->SelectAll();
    TypeText("г");
    ProcessEvents();
    EXPECT_EQ(e->Text(), "г");
    ASSERT_TRUE(e->ListVisible());
    // The pointer rests on the list's last row: it is highlighted.
    auto* list = dynamic_cast<TPopupDataGridLx*>(e->ActiveList());
    ASSERT_TRUE(list);
    const TRect rows = list->DataRect();
    MouseMove(list, TPoint(rows.Left + 5, rows.Bottom - 3));
    ProcessEvents();
    PressKey(VK_RETURN);
    ProcessEvents();
    // The list closes without taking its highlighted row: the typed text stays.
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "г");
    EXPECT_TRUE(Grid->EditKeyValue().IsNull());
    EXPECT_EQ(Data->FieldByName("Combo_Res")->AsInteger(), 0);
    // A text the list holds is taken from it as before.
    e->SelectAll();
    TypeText("м");
    ProcessEvents();
    EXPECT_EQ(e->Text(), "МОм");
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(Grid->EditKeyValue().AsInteger(), 2);
    delete Form;  // the grid goes before the lookup data
    Form = nullptr;
}

// A typed text the lookup data lacks is offered to the column: let in (the
// handler adds it to the lookup data), its new key is written; refused,
// the key is emptied.
TEST_F(TGridEditorTest, ALookupTextTheListLacksIsOfferedAndItsNewKeyWritten) {
    TUnitLookup lookup;
    TColumnLx* c = MakeLookupGrid(lookup);
    ASSERT_TRUE(c);
    std::vector<String> offered;
    bool accept = true;
    c->OnNotInList = [&](TObject*, const String& Text, bool& Accept) {
        offered.push_back(Text);
        if (!accept) return;
        lookup.Units.Append();
        lookup.Units.FieldByName("code")->SetAsInteger(9);
        lookup.Units.FieldByName("pref")->SetAsString(Text);
        lookup.Units.Post();
        Accept = true;
    };
    for (const bool let : {true, false}) {
        SCOPED_TRACE(let);
        accept = let;
        offered.clear();
        auto* e = OpenEditor(c->Index());
        ASSERT_TRUE(e);
        e->SelectAll();
        TypeText(let ? "ГОм" : "ТОм");
        ProcessEvents();
        PressKey(VK_RETURN);
        ProcessEvents();
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0], let ? "ГОм" : "ТОм");
        if (let)
            EXPECT_EQ(Data->FieldByName("Combo_Res")->AsInteger(), 9);
        else
            EXPECT_TRUE(Data->FieldByName("Combo_Res")->IsNull());
        // The cell shows what the record holds: the text of the key written,
        // nothing over an empty key (never the refused text).
        EXPECT_EQ(c->DisplayText(), let ? "ГОм" : "");
        Data->Cancel();
    }
    delete Form;  // the grid goes before the lookup data
    Form = nullptr;
}

TEST_F(TGridEditorTest, DeleteEmptiesALookupOnlyWhenItsKeyMayChange) {
    for (const bool keyReadOnly : {true, false}) {
        SCOPED_TRACE(keyReadOnly ? "read-only key" : "modifiable key");
        TUnitLookup lookup;
        Data = lookup.MakeData();
        Data->FieldByName("Combo_Res")->SetReadOnly(keyReadOnly);
        MakeGrid();
        TColumnLx* c = Grid->FindFieldColumn("unit");
        ASSERT_TRUE(c);
        auto* e = OpenEditor(c->Index());
        ASSERT_TRUE(e);
        ASSERT_EQ(e->Text(), "Ом");
        e->SelectAll();
        PressKey(VK_DELETE);
        ProcessEvents();
        if (keyReadOnly) {
            EXPECT_EQ(e->Text(), "Ом");
            EXPECT_EQ(Grid->EditKeyValue().AsInteger(), 0);
            EXPECT_EQ(Data->State(), dsBrowse);
        } else {
            EXPECT_EQ(e->Text(), "");
            EXPECT_EQ(Grid->EditText(), "");
            EXPECT_TRUE(Grid->EditKeyValue().IsNull());
            EXPECT_EQ(Data->State(), dsEdit);
            PressKey(VK_RETURN);
            ProcessEvents();
            EXPECT_TRUE(Data->FieldByName("Combo_Res")->IsNull());
        }
        delete Form;  // the grid goes before the lookup data
        Form = nullptr;
        delete Data;
        Data = nullptr;
    }
}

TEST_F(TGridEditorTest, DeleteOfAWholeKeyListTextWritesNoKey) {
    MakeData(2);
    MakeGrid();
    Col(0)->KeyList()->SetText("1\n2\n3\n");
    Col(0)->PickList()->SetText("один\nдва\nтри\n");
    auto* e = OpenEditor(0);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->Text(), "один");
    e->SelectAll();
    PressKey(VK_DELETE);
    EXPECT_EQ(e->Text(), "");
    EXPECT_EQ(Grid->EditText(), "");
    // The key is worked out from the text when the cell is written.
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_TRUE(Data->FieldByName("id")->IsNull());
}

// The column's MRU list keeps a written text as the column's write handler
// left it.
TEST_F(TGridEditorTest, TheMRUListKeepsTheTextAsWritten) {
    MakeData(2);
    MakeGrid();
    TMRUListLx* mru = Col(1)->MRUList();
    mru->SetActive(true);
    Col(1)->OnUpdateData = [](TObject*, String& Text, Variant&, bool&, bool&) { Text = Text.toUpper(); };
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    e->SelectAll();
    TypeText("gamma");
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "GAMMA");
    EXPECT_EQ(mru->Items()->Text(), "GAMMA\n");
}

// A refresh of the editor's text area that waits in its queue is done with
// the bounds change that Tab to the next cell brings: the waiting one goes.
TEST_F(TGridEditorTest, ABoundsChangeTakesAWaitingRefreshOutOfTheQueue) {
    MakeData(2);
    MakeGrid();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgTabs, dgAlwaysShowEditor});
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    const TRect before = e->BoundsRect();
    PostMessage(e, WM_USER + 102);
    ASSERT_TRUE(HasPostedMessage(e, WM_USER + 102));
    PressKey(VK_TAB);
    ASSERT_EQ(Grid->SelectedIndex(), 2);
    ASSERT_TRUE(e->Visible());
    ASSERT_NE(e->BoundsRect(), before);
    EXPECT_FALSE(HasPostedMessage(e, WM_USER + 102));
}

// Presses beside the text (on the column's picture) leave the caret and
// the selection as they were; the cursor is the arrow there and the I-beam
// over the text.
TEST_F(TGridEditorTest, PressesOnThePictureLeaveTheTextAlone) {
    MakeData(2);
    MakeGrid();
    auto* images = new TCustomImageList(Form, 16, 16);
    Col(1)->SetImageList(images);
    Col(1)->SetShowImageAndText(true);
    Col(1)->SetWidth(120);
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    const TRect text = e->TextAreaRect();
    ASSERT_GT(text.Left, 16);
    e->SelectAll();
    const int length = e->SelLength();
    ASSERT_GT(length, 0);
    const TPoint picture(text.Left - 8, e->Height() / 2);
    Click(e, picture);
    ProcessEvents();
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(e->SelLength(), length);
    MouseMove(e, picture);
    EXPECT_EQ(e->Handle()->cursor().shape(), Qt::ArrowCursor);
    const TPoint inText(text.Left + 4, e->Height() / 2);
    MouseMove(e, inText);
    EXPECT_EQ(e->Handle()->cursor().shape(), Qt::IBeamCursor);
    // A press on the text still places the caret.
    Click(e, inText);
    ProcessEvents();
    EXPECT_EQ(e->SelLength(), 0);
}

// An extra edit button with a menu opens the menu right under itself when
// pressed, and the chosen entry runs.
TEST_F(TGridEditorTest, AnExtraButtonsMenuOpensUnderIt) {
    MakeData(2);
    MakeGrid();
    auto* menu = new TPopupMenu(Form);
    int chosen = 0;
    auto* item = new TMenuItem(menu);
    item->SetCaption(QStringLiteral("Пункт"));
    item->OnClick = [&](TObject*) { ++chosen; };
    menu->Items()->Add(item);
    Col(1)->EditButtons()->Add()->SetDropdownMenu(menu);
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    TEditButtonControlLx* button = e->ButtonControl(1);
    ASSERT_TRUE(button && button->Visible());
    {
        TMenuWatch person({QStringLiteral("Пункт")});
        MouseDown(button, TPoint(3, 3));
        ProcessEvents();
        ASSERT_TRUE(person.Seen.Shown);
        const TPoint under = button->ClientToScreen(TPoint(0, button->Height()));
        EXPECT_EQ(person.Seen.Geometry.topLeft(), QPoint(under.X, under.Y));
    }
    EXPECT_EQ(chosen, 1);
}

// The column opens its editor's drop-down; the MRU list's own filter hears
// the column while the list is filtered.
TEST_F(TGridEditorTest, TheColumnOpensTheDropDownAndFiltersItsMRUList) {
    MakeData(2);
    MakeGrid();
    Col(1)->PickList()->SetText("n1\nn2\n");
    auto* e = OpenEditor(1);
    ASSERT_TRUE(e);
    Col(1)->DropDown();
    ProcessEvents();
    EXPECT_TRUE(e->ListVisible());
    PressKey(VK_ESCAPE);
    TMRUListLx* mru = Col(2)->MRUList();
    mru->Items()->SetText("1,5\n1,75\n2\n");
    mru->SetActive(true);
    std::vector<TObject*> senders;
    mru->OnFilterItem = [&](TObject* Sender, bool& Accept) {
        senders.push_back(Sender);
        if (Accept && mru->Items()->Strings(mru->FilteringIndex()) == "1,75") Accept = false;
    };
    e = OpenEditor(2);
    ASSERT_TRUE(e);
    e->SelectAll();
    TypeText("1");
    ProcessEvents();
    ASSERT_TRUE(mru->DroppedDown());
    EXPECT_EQ(e->MRUListBox()->Items()->Text(), "1,5\n");
    ASSERT_FALSE(senders.empty());
    for (TObject* s : senders) EXPECT_EQ(s, Col(2));
    PressKey(VK_ESCAPE);
}

// A record that cannot be posted for want of a required value sends the
// person to that value: its column becomes the current one and its cell
// opens for editing in the focused grid.
TEST_F(TGridEditorTest, AMissingRequiredValueOpensItsCell) {
    MakeData(3);
    MakeGrid();
    TField* name = Data->FieldByName("name");
    name->SetRequired(true);
    Grid->SetFocus();
    ProcessEvents();
    Grid->SetSelectedIndex(0);
    ASSERT_FALSE(Grid->EditorMode());
    Data->Edit();
    name->Clear();
    EXPECT_THROW(Data->Post(), EDatabaseError);
    ProcessEvents();
    EXPECT_EQ(Grid->SelectedField(), name);
    EXPECT_TRUE(Grid->EditorMode());
    ASSERT_TRUE(Grid->InplaceEditor());
    EXPECT_TRUE(Grid->InplaceEditor()->Visible());
    const TRect cell = Grid->CellBoundsRect(Grid->Col(), Grid->Row());
    EXPECT_EQ(Grid->InplaceEditor()->Left() >= cell.Left && Grid->InplaceEditor()->Left() < cell.Right, true);
    Data->Cancel();
}

// The calendar opens at the size a month needs, however narrow the cell,
// each time it opens.
// The month's name in the title of a date cell's calendar lists the months;
// the calendar stays open on the month chosen there, and a day clicked in it
// is written.
TEST_F(TGridEditorTest, TheMonthNameInTheCalendarsTitleChoosesAMonthAndTheCalendarStays) {
    MakeData(2);
    Data->Edit();
    Data->FieldByName("d")->SetAsDateTime(EncodeDate(2026, 3, 15));
    Data->Post();
    MakeGrid();
    auto* e = OpenEditor(Grid->Columns()->Count() - 1);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->EditStyle(), esDateCalendar);
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    TPopupMonthCalendarLx* cal = e->PopupMonthCalendar();
    ASSERT_TRUE(ChooseMonthFromCalendarTitle(cal, QStringLiteral("май"))) << "the months are listed";
    EXPECT_TRUE(e->ListVisible()) << "the calendar stays open";
    EXPECT_EQ(cal->Calendar()->monthShown(), 5);
    EXPECT_DOUBLE_EQ(Data->FieldByName("d")->AsDateTime(), EncodeDate(2026, 3, 15)) << "nothing chosen yet";
    if (!e->ListVisible()) return;
    const TPoint day = CalendarDayPoint(cal, EncodeDate(2026, 5, 20));
    ASSERT_GE(day.X, 0);
    ASSERT_TRUE(ClickScreen(cal->ClientToScreen(day)));
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_DOUBLE_EQ(Data->FieldByName("d")->AsDateTime(), EncodeDate(2026, 5, 20));
}

// A date cell's calendar whose year box is open (a click on its year) keeps
// the keys for that box, as the date edit's calendar does: the digits typed
// in the cell are the year's, Enter takes the typed year and Esc gives it
// up, both leaving the calendar open and the cell as it was; a calendar
// closed with its year box open opens on its days. In both reading
// directions.
TEST_F(TGridEditorTest, ADateCellsCalendarYearBoxTakesTheKeysTypedInTheCell) {
    const TRightToLeftAllowed rightToLeft;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TDBGridInplaceEdit* e = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenDateCellByClick(rtl, e));
        PressKey(VK_DOWN, {ssAlt});
        ProcessEvents();
        ASSERT_TRUE(e->ListVisible());
        TPopupMonthCalendarLx* cal = e->PopupMonthCalendar();
        ASSERT_TRUE(OpenCalendarYearBox(cal));
        EXPECT_TRUE(e->Focused()) << "the keyboard stays in the cell";
        TypeText("2029");
        PressKey(VK_BACK);
        TypeText("5");
        EXPECT_EQ(e->Text(), "15.03.2024") << "the digits are the year box's";
        PressKey(VK_RETURN);
        ProcessEvents();
        EXPECT_TRUE(e->ListVisible()) << "Enter finishes the year, the calendar stays";
        EXPECT_FALSE(cal->YearBoxOpen());
        EXPECT_EQ(cal->Calendar()->yearShown(), 2025);
        EXPECT_EQ(e->Text(), "15.03.2024");
        EXPECT_TRUE(Grid->EditorMode());
        EXPECT_DOUBLE_EQ(Data->FieldByName("d")->AsDateTime(), EncodeDate(2024, 3, 15));
        // The calendar's own keys work again: the month moves on.
        PressKey(VK_NEXT);
        EXPECT_EQ(cal->Calendar()->monthShown(), 4);
        // Esc in the year box gives up the typed year; the calendar stays.
        const int shown = cal->Calendar()->yearShown();
        ASSERT_TRUE(OpenCalendarYearBox(cal));
        TypeText("1999");
        PressKey(VK_ESCAPE);
        ProcessEvents();
        EXPECT_TRUE(e->ListVisible()) << "Esc closes the year box only";
        EXPECT_FALSE(cal->YearBoxOpen());
        EXPECT_EQ(cal->Calendar()->yearShown(), shown);
        EXPECT_EQ(e->Text(), "15.03.2024");
        // Closed with its year box open, by its button or by Alt+Up, the
        // calendar opens again on its days, and Esc closes it.
        for (const bool byButton : {true, false}) {
            SCOPED_TRACE(byButton ? "closed by its button" : "closed by Alt+Up");
            ASSERT_TRUE(e->ListVisible());
            ASSERT_TRUE(OpenCalendarYearBox(cal));
            TypeText("1987");
            if (byButton) {
                TControl* b = e->ButtonControl(0);
                ASSERT_TRUE(ClickScreen(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2))));
            } else {
                PressKey(VK_UP, {ssAlt});
            }
            ProcessEvents();
            ASSERT_FALSE(e->ListVisible());
            PressKey(VK_DOWN, {ssAlt});
            ProcessEvents();
            ASSERT_TRUE(e->ListVisible());
            EXPECT_FALSE(cal->YearBoxOpen()) << "the calendar opens on its days";
            EXPECT_NE(cal->Calendar()->yearShown(), 1987);
        }
        PressKey(VK_ESCAPE);
        ProcessEvents();
        EXPECT_FALSE(e->ListVisible());
        // Alt+Up took the calendar's day (it opened again on the cell's);
        // the year typed in the box was given up.
        EXPECT_EQ(e->Text(), "15.03.2024");
        EXPECT_DOUBLE_EQ(Data->FieldByName("d")->AsDateTime(), EncodeDate(2024, 3, 15));
        PressKey(VK_ESCAPE);  // the cell ends
        ProcessEvents();
        TGridTest::TearDown();
    }
}

// Typed while a date cell's calendar is down, every character is the
// cell's, and the keys move the calendar (Right to the day shown right of
// the chosen one); with the calendar's year box open every character typed
// is the box's, which takes the digits only, so the cell stays as it was
// (a letter used to enter the cell while "." "a" and "$", by their codes,
// went to the box). Typed at full speed and key by key alike, in both
// reading directions.
TEST_F(TGridEditorTest, TypedCharactersAreTheCellsWhileKeysMoveItsOpenCalendar) {
    const TRightToLeftAllowed rightToLeft;
    const String marks = QStringLiteral(" (пт) \"15%\" & 'март'!");
    for (const bool rtl : {false, true}) {
        String typedTexts[2];
        for (const bool fast : {true, false}) {
            SCOPED_TRACE(std::string(rtl ? "right to left, " : "left to right, ") +
                         (fast ? "typed at full speed" : "key by key"));
            auto type = [fast](const String& Text) {
                if (fast)
                    TypeText(Text);
                else
                    TypeKeyByKey(Text);
                ProcessEvents();
            };
            TDBGridInplaceEdit* e = nullptr;
            ASSERT_NO_FATAL_FAILURE(OpenDateCellByClick(rtl, e));
            PressKey(VK_DOWN, {ssAlt});
            ProcessEvents();
            ASSERT_TRUE(e->ListVisible());
            TPopupMonthCalendarLx* cal = e->PopupMonthCalendar();
            ASSERT_TRUE(cal->Handle()->isVisible());
            PressKey(VK_END);
            type(marks);
            const String text = "15.03.2024" + marks;
            EXPECT_EQ(e->Text(), text) << "every character is the cell's";
            EXPECT_TRUE(e->ListVisible());
            EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2024, 3, 15)) << "the calendar stays on its day";
            // The keys move the calendar.
            // Right goes to the day shown right of the chosen one.
            const int right = cal->Calendar()->layoutDirection() == Qt::RightToLeft ? -1 : 1;
            PressKey(VK_NEXT);
            EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2024, 4, 15));
            PressKey(VK_DOWN);
            EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2024, 4, 22));
            PressKey(VK_RIGHT);
            EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2024, 4, 22 + right));
            PressKey(VK_LEFT);
            PressKey(VK_LEFT);
            PressKey(VK_UP);
            PressKey(VK_PRIOR);
            EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2024, 3, 15 - right));
            EXPECT_EQ(e->Text(), text) << "the keys leave the text alone";
            // The open year box takes what is typed, the digits only.
            ASSERT_TRUE(OpenCalendarYearBox(cal));
            type(QStringLiteral("20.a$ф29"));
            EXPECT_TRUE(cal->YearBoxOpen());
            EXPECT_EQ(e->Text(), text) << "nothing typed in the year box reaches the cell";
            PressKey(VK_RETURN);
            ProcessEvents();
            EXPECT_TRUE(e->ListVisible());
            EXPECT_FALSE(cal->YearBoxOpen());
            EXPECT_EQ(cal->Calendar()->yearShown(), 2029);
            PressKey(VK_ESCAPE);
            ProcessEvents();
            EXPECT_FALSE(e->ListVisible());
            EXPECT_EQ(e->Text(), text);
            typedTexts[fast ? 0 : 1] = e->Text();
            PressKey(VK_ESCAPE);  // the typed text is given up
            PressKey(VK_ESCAPE);  // the cell ends
            ProcessEvents();
            EXPECT_DOUBLE_EQ(Data->FieldByName("d")->AsDateTime(), EncodeDate(2024, 3, 15));
            TGridTest::TearDown();
        }
        EXPECT_EQ(typedTexts[0], typedTexts[1]) << "typed fast and key by key alike";
    }
}

TEST_F(TGridEditorTest, TheCalendarOpensAtItsOwnSizeUnderANarrowCell) {
    MakeData(2);
    MakeGrid(500, 200);
    Grid->FindFieldColumn("d")->SetWidth(70);
    auto* e = OpenEditor(Grid->FindFieldColumn("d")->Index());
    ASSERT_TRUE(e);
    ASSERT_EQ(e->EditStyle(), esDateCalendar);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PressKey(VK_DOWN, {ssAlt});
        ProcessEvents();
        TPopupMonthCalendarLx* cal = e->PopupMonthCalendar();
        ASSERT_TRUE(cal && e->ListVisible());
        EXPECT_GT(cal->Width(), e->Width());
        ExpectCalendarUnderCell(cal, e);
        PressKey(VK_ESCAPE);
        ProcessEvents();
        EXPECT_FALSE(e->ListVisible());
    }
}

// On a screen with less room above and below the cell than a month needs,
// a date cell's calendar still opens whole, over the cell where the room is
// larger, its edge at the cell's edge on the side the grid reads from.
TEST_F(TGridEditorTest, ADateCellsCalendarWithLittleRoomStillShowsAWholeMonth) {
    const TRightToLeftAllowed rightToLeft;
    const TWorkAreaHeight lowScreen(300);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        MakeData(2);
        MakeGrid(500, 200);
        Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        auto* e = OpenEditor(Grid->FindFieldColumn("d")->Index());
        ASSERT_TRUE(e);
        ASSERT_EQ(e->EditStyle(), esDateCalendar);
        // The form moves for 141 pixels to stay above the cell, 139 below.
        const TRect before = ScreenRectOfWidget(e->Handle());
        Form->SetTop(Form->Top() + (300 - before.Height()) / 2 + 1 - before.Top);
        ProcessEvents();
        const TRect cell = ScreenRectOfWidget(e->Handle());
        ASSERT_EQ(cell.Top, 300 - cell.Bottom + 2);
        PressKey(VK_DOWN, {ssAlt});
        ProcessEvents();
        TPopupMonthCalendarLx* cal = e->PopupMonthCalendar();
        ASSERT_TRUE(cal && e->ListVisible());
        const TSize whole = cal->MinRequiredSize();
        ASSERT_GT(whole.cy, cell.Top);
        const TRect shown = ScreenRectOfWidget(cal->Handle());
        EXPECT_EQ(shown.Width(), whole.cx);
        EXPECT_EQ(shown.Height(), whole.cy) << "the whole month shows";
        EXPECT_EQ(shown.Bottom, cell.Top) << "over the cell, where the room is larger";
        EXPECT_EQ(rtl ? shown.Right : shown.Left, rtl ? cell.Right : cell.Left);
        EXPECT_EQ(TestHooks::WindowAtScreen(TPoint(shown.Left + 20, shown.Bottom - 10)), cal->Handle());
        PressKey(VK_ESCAPE);
        ProcessEvents();
        EXPECT_FALSE(e->ListVisible());
        TGridTest::TearDown();
    }
}

// The calculator opens whole under a cell narrower than it, as the calendar
// does: every key shows where it stands, and a click on its "Ok" there
// takes the number typed.
TEST_F(TGridEditorTest, TheCalculatorOpensWholeUnderANarrowCell) {
    MakeData(2);
    MakeGrid(500, 200);
    Col(2)->SetButtonStyle(cbsDropDown);
    Col(2)->SetWidth(70);
    auto* e = OpenEditor(2);
    ASSERT_TRUE(e);
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    auto* calc = static_cast<TPopupCalculatorLx*>(e->PopupCalculator());
    ASSERT_TRUE(calc && e->ListVisible());
    const TPopupCalculatorLx whole(nullptr);
    ExpectDropDownUnderCell(calc, e, TSize(whole.Width(), whole.Height()));
    TypeText("7");
    ProcessEvents();
    ASSERT_EQ(calc->spEqual->Caption(), "Ok");
    TControl* ok = calc->spEqual;
    ASSERT_TRUE(ClickScreen(ok->ClientToScreen(TPoint(ok->Width() - 6, ok->Height() / 2))));
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "7");
}

// A column without a field takes no typed key, even with a write handler
// of its own: the key is refused with a beep. Only a program that opens the
// cell to typing (the editor made writable in edit mode) gets its keys.
TEST_F(TGridEditorTest, AColumnWithoutAFieldRefusesTypedKeysUnlessTheProgramOpensIt) {
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened by the program" : "left as it is");
        MakeData(2);
        MakeGrid();
        Grid->Columns()->SetState(csCustomized);
        TColumnLx* c = Grid->Columns()->Add();
        ASSERT_EQ(c->Field(), nullptr);
        c->OnUpdateData = [](TObject*, String&, Variant&, bool&, bool&) {};
        if (opened)
            c->OnGetCellParams = [](TObject*, bool EditMode, TColCellParamsLx* Params) {
                if (EditMode) Params->FReadOnly = false;
            };
        auto* e = OpenEditor(c->Index());
        ASSERT_TRUE(e);
        const int beeps = MessageBeepCount();
        TypeText("x");
        EXPECT_EQ(MessageBeepCount(), beeps + (opened ? 0 : 1));
        EXPECT_EQ(e->Text(), opened ? "x" : "");
        TGridTest::TearDown();
    }
}
