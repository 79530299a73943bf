// Typing into a closed cell at full speed, as a barcode scanner or a fast
// typist does: the first character opens the cell's editor (or its
// drop-down), and every character after it keeps its place, whether the keys
// come without the program looking between them or wait while it is busy.
// And Ctrl+A in the cell's and the filter row's editors: the whole text
// selected, replaced by what is typed next.

#include "GridEditorHelpers.h"
#include "GridFilterFixture.h"

#include "controls/CalculatorLx.h"
#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxSelection.h"
#include "gridext/DBLookupGridsLx.h"
#include "platform/core/SysUtils.h"

#include <functional>

using namespace TestHooks;

namespace {

// How the keys come: typed one after the other with no event loop between
// them, or all queued while the program was busy.
enum TKeysArrive { kaTyped, kaQueued };

// The key that types Ch, for keys queued as a keyboard queues them.
void QueueChar(QChar Ch) {
    if (Ch == u'+')
        QueueKeyPress(VK_OEM_PLUS, TShiftState{ssShift});
    else if (Ch == u'=')
        QueueKeyPress(VK_OEM_PLUS);
    else
        QueueKeyPress(Word(Ch.toUpper().unicode()));
}

void Keys(const String& Text, TKeysArrive How) {
    if (How == kaTyped) {
        TypeText(Text);
    } else {
        for (QChar ch : Text) QueueChar(ch);
    }
    ProcessEvents();
}

struct TTypingCase;
void PrintTo(const TTypingCase& Case, std::ostream* Os);

struct TTypingCase {
    const char* Name;
    const char* Field;
    // Makes the grid's column what the case needs.
    std::function<void(TTestDBGrid*, TColumnLx*)> Setup;
    const char* Typed;
    // What shows after the keys: the cell's text and the part of it selected
    // (the completed rest of a list entry).
    const char* Shown;
    const char* Selected;
};

void PrintTo(const TTypingCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class TGridTypingTest : public TGridTest, public ::testing::WithParamInterface<std::tuple<TTypingCase, TKeysArrive>> {
protected:
    void SetUp() override {
        Saved = FormatSettings();
        SetFormatSettings(TFormatSettings::Russian());
    }
    void TearDown() override {
        TGridTest::TearDown();
        delete Units;
        Units = nullptr;
        SetFormatSettings(Saved);
    }
    TFormatSettings Saved;
    TMemDataSet* Units = nullptr;
};

// Rows with a lookup "unit" over a list whose texts share their first letters.
TMemDataSet* LookupData(TMemDataSet*& Units) {
    Units = new TMemDataSet(nullptr);
    Units->FieldDefs()->Add("code", ftInteger);
    Units->FieldDefs()->Add("title", ftWideString, 10);
    Units->Open();
    const std::pair<int, const char*> rows[] = {{0, "alpha"}, {1, "beta"}, {2, "bcd"}};
    for (const auto& [code, title] : rows) {
        Units->Append();
        Units->FieldByName("code")->SetAsInteger(code);
        Units->FieldByName("title")->SetAsString(title);
        Units->Post();
    }
    auto* data = new TMemDataSet(nullptr);
    data->FieldDefs()->Add("id", ftInteger);
    data->FieldDefs()->Add("code", ftInteger);
    AddUnitLookup(data, Units, "code", "code", "title");
    data->Open();
    for (int i = 1; i <= 2; ++i) {
        data->Append();
        data->FieldByName("id")->SetAsInteger(i);
        data->FieldByName("code")->SetAsInteger(0);
        data->Post();
    }
    data->First();
    return data;
}

const TTypingCase TypingCases[] = {
    {"TextCell", "name", nullptr, "qwerty", "qwerty", ""},
    {"RecordPanelCell", "name", [](TTestDBGrid* g, TColumnLx*) { g->RowPanel()->SetActive(true); }, "qwerty", "qwerty",
     ""},
    {"PickListDroppingDown", "name",
     [](TTestDBGrid*, TColumnLx* c) {
         c->PickList()->SetText("abcdef\nbcx\n");
         c->SetAutoDropDown(true);
     },
     "abc", "abcdef", "def"},
    {"LookupCompleting", "unit", nullptr, "bc", "bcd", "d"},
    {"LookupDroppingDown", "unit", [](TTestDBGrid*, TColumnLx* c) { c->SetAutoDropDown(true); }, "bc", "bcd", "d"},
};

}  // namespace

TEST_P(TGridTypingTest, EveryCharacterKeepsItsPlace) {
    const auto& [k, how] = GetParam();
    if (QString::fromLatin1(k.Field) == "unit")
        Data = LookupData(Units);
    else
        MakeData(3);
    MakeGrid();
    TColumnLx* c = Grid->FindFieldColumn(k.Field);
    ASSERT_TRUE(c);
    if (k.Setup) k.Setup(Grid, c);
    ProcessEvents();
    Grid->SetFocus();
    ProcessEvents();
    Grid->SetSelectedIndex(c->Index());
    ProcessEvents();
    ASSERT_FALSE(Grid->CellEditor() && Grid->CellEditor()->Visible()) << "the cell is closed";
    Keys(k.Typed, how);
    TDBGridInplaceEdit* e = Grid->CellEditor();
    ASSERT_TRUE(e && e->Visible());
    EXPECT_EQ(e->Text().toStdString(), k.Shown);
    EXPECT_EQ(e->SelText().toStdString(), k.Selected);
    if (c->AutoDropDown()) {
        EXPECT_TRUE(e->ListVisible()) << "the first character dropped the list down";
        PressKey(VK_RETURN);
        ProcessEvents();
    }
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_EQ(Data->FieldByName(k.Field)->AsString().toStdString(), k.Shown);
}

INSTANTIATE_TEST_SUITE_P(Places, TGridTypingTest,
                         ::testing::Combine(::testing::ValuesIn(TypingCases), ::testing::Values(kaTyped, kaQueued)),
                         [](const ::testing::TestParamInfo<TGridTypingTest::ParamType>& Info) {
                             return std::string(std::get<0>(Info.param).Name) +
                                    (std::get<1>(Info.param) == kaTyped ? "Typed" : "Queued");
                         });

namespace {

class TGridTypingCalculatorTest : public TGridTest, public ::testing::WithParamInterface<TKeysArrive> {};

}  // namespace

// A number column whose calculator drops down on typing: the character that
// drops it down is the calculator's first key, the rest follow it there.
TEST_P(TGridTypingCalculatorTest, TheCalculatorTakesEveryCharacterInOrder) {
    MakeData(3);
    MakeGrid();
    TColumnLx* c = Grid->FindFieldColumn("val");
    c->SetButtonStyle(cbsDropDown);
    c->SetAutoDropDown(true);
    c->SetWidth(150);
    Grid->SetFocus();
    ProcessEvents();
    Grid->SetSelectedIndex(c->Index());
    ProcessEvents();
    Keys("73+5=", GetParam());
    TDBGridInplaceEdit* e = Grid->CellEditor();
    ASSERT_TRUE(e && e->ListVisible());
    auto* calc = static_cast<TPopupCalculatorLx*>(e->PopupCalculator());
    ExpectDropDownUnderCell(calc, e);
    EXPECT_EQ(calc->DisplayText().toStdString(), "78");
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_EQ(e->Text().toStdString(), "78");
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_EQ(Data->FieldByName("val")->AsFloat(), 78.0);
}

INSTANTIATE_TEST_SUITE_P(Keys, TGridTypingCalculatorTest, ::testing::Values(kaTyped, kaQueued),
                         [](const ::testing::TestParamInfo<TKeysArrive>& Info) {
                             return std::string(Info.param == kaTyped ? "Typed" : "Queued");
                         });

namespace {
class TGridTypingFilterTest : public TGridFilterTest, public ::testing::WithParamInterface<TKeysArrive> {};
}  // namespace

// Up from the first record and a condition typed at once: the filter row's
// editor takes the focus with Up, and the characters follow in their order.
TEST_P(TGridTypingFilterTest, UpIntoTheFilterRowAndAConditionTypedAtOnce) {
    MakeData(5);
    MakeGrid(400, 160);
    ShowFilterRow();
    Grid->SetFocus();
    ProcessEvents();
    Click(Grid, Cell(Col("name")->Index(), 0));
    ASSERT_TRUE(Data->Bof());
    if (GetParam() == kaTyped)
        PressKey(VK_UP);
    else
        QueueKeyPress(VK_UP);
    Keys("n4", GetParam());
    ASSERT_TRUE(Grid->FilterEditing());
    EXPECT_EQ(Grid->FilterEdit()->Text().toStdString(), "n4");
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_EQ(Grid->FilterCellText(Col("name")->Index()).toStdString(), "n4");
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 4);
    EXPECT_EQ(Data->State(), dsBrowse) << "nothing was typed into the record";
}

INSTANTIATE_TEST_SUITE_P(Keys, TGridTypingFilterTest, ::testing::Values(kaTyped, kaQueued),
                         [](const ::testing::TestParamInfo<TKeysArrive>& Info) {
                             return std::string(Info.param == kaTyped ? "Typed" : "Queued");
                         });

namespace {

struct TSelectAllCase {
    const char* Name;
    const char* Field;
    std::function<void(TColumnLx*)> Setup;
    const char* Typed;
    const char* Shown;
};

void PrintTo(const TSelectAllCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class TGridSelectAllTest : public TGridFilterTest, public ::testing::WithParamInterface<TSelectAllCase> {
protected:
    void SetUp() override {
        TGridFilterTest::SetUp();
        Saved = FormatSettings();
        SetFormatSettings(TFormatSettings::Russian());
    }
    void TearDown() override {
        TGridFilterTest::TearDown();
        SetFormatSettings(Saved);
    }
    TFormatSettings Saved;
};

const TSelectAllCase SelectAllCases[] = {
    {"TextCell", "name", nullptr, "xy", "xy"},
    {"NumberCell", "val", nullptr, "7", "7"},
    {"DateCell", "d", nullptr, "01.02.2023", "01.02.2023"},
    {"PickListCell", "name", [](TColumnLx* c) { c->PickList()->SetText("n1\nzeta\n"); }, "z", "zeta"},
};

}  // namespace

// Ctrl+A in a cell's editor selects the whole text and typing replaces it;
// the grid's own Ctrl+A (every record) is not what the cell's editor means.
TEST_P(TGridSelectAllTest, CtrlAInTheCellSelectsItsTextAndTypingReplacesIt) {
    const TSelectAllCase& k = GetParam();
    MakeData(3);
    MakeGrid();
    TColumnLx* c = Grid->FindFieldColumn(k.Field);
    if (k.Setup) k.Setup(c);
    Grid->SetFocus();
    ProcessEvents();
    Grid->SetSelectedIndex(c->Index());
    ProcessEvents();
    PressKey(VK_F2);
    TDBGridInplaceEdit* e = Grid->CellEditor();
    ASSERT_TRUE(e && e->Visible());
    const String before = e->Text();
    ASSERT_EQ(e->SelLength(), 0);
    PressKey('A', TShiftState{ssCtrl});
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(e->SelLength(), int(before.size()));
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon) << "no records selected";
    TypeText(k.Typed);
    ProcessEvents();
    EXPECT_EQ(e->Text().toStdString(), k.Shown);
}

INSTANTIATE_TEST_SUITE_P(Cells, TGridSelectAllTest, ::testing::ValuesIn(SelectAllCases),
                         [](const ::testing::TestParamInfo<TSelectAllCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// Ctrl+A in the filter row's editor selects the condition typed there.
TEST_F(TGridFilterTest, CtrlAInTheFilterRowSelectsTheConditionAndTypingReplacesIt) {
    MakeData(5);
    MakeGrid(400, 160);
    ShowFilterRow();
    Grid->SetFocus();
    ProcessEvents();
    ClickFilterCell("name", false);
    ASSERT_TRUE(Grid->FilterEditing());
    TInplaceFilterEditLx* edit = Grid->FilterEdit();
    TypeText("n1");
    ASSERT_EQ(edit->Text(), "n1");
    ASSERT_EQ(edit->SelLength(), 0);
    PressKey('A', TShiftState{ssCtrl});
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 2);
    TypeText("n3");
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_EQ(Grid->FilterCellText(Col("name")->Index()).toStdString(), "n3");
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 3);
}
