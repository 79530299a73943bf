// Ctrl+A in the data-aware edits: the whole text is selected and what is
// typed next replaces it, bound to a field or on their own.

#include "controls/DBCtrlsLx.h"

#include "platform/core/SysUtils.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/FormFixture.h"

#include <gtest/gtest.h>
#include <functional>

using namespace TestHooks;

namespace {

// One edit to try: how to make it, the keys typed over the selection and the text expected
// afterwards. The last two differ where the edit adds characters itself, as 01022023 shown as
// 01.02.2023.
struct TSelectAllCase {
    const char* Name;
    // Makes the edit on the form, showing its first text.
    std::function<TCustomDBEditLx*(TForm*, TDataSource*)> Make;
    const char* Typed;
    const char* Shown;
};

// GoogleTest finds this by its name and argument type and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const TSelectAllCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class TSelectAllKeyTest : public TFormFixture, public ::testing::WithParamInterface<TSelectAllCase> {
protected:
    TSelectAllKeyTest() : TFormFixture(320, 200) {}
    void SetUp() override {
        // Taken before the switch to Russian settings, so TearDown can put back whatever was in
        // force. The switch comes before an edit is made, as the expected date text depends on it.
        Saved = FormatSettings();
        SetFormatSettings(TFormatSettings::Russian());
        TFormFixture::SetUp();
        Data = new TMemDataSet(Form);
        Data->FieldDefs()->Add("Name", ftWideString, 12);
        Data->FieldDefs()->Add("Price", ftFloat);
        Data->FieldDefs()->Add("Made", ftDate);
        Data->Open();
        // One posted record gives each bound edit a text to select; an empty one would stop the
        // test at its check of the first text.
        Data->Append();
        Data->FieldByName("Name")->SetAsString("bolt");
        Data->FieldByName("Price")->SetAsFloat(12.5);
        Data->FieldByName("Made")->SetAsDateTime(EncodeDate(2024, 3, 5));
        Data->Post();
        Source = new TDataSource(Form);
        Source->SetDataSet(Data);
        // A second control to hold the focus first, so that giving it to the tested edit is a real
        // change of focus.
        Other = new TEdit(Form);
        Other->SetParent(Form);
    }
    void TearDown() override {
        TFormFixture::TearDown();
        SetFormatSettings(Saved);
    }
    TFormatSettings Saved;
    TMemDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TEdit* Other = nullptr;
};

// The form owns the edit, so the tests do not delete it. The fixed place is no clash, as each case
// makes one edit.
template <class T>
T* Place(TForm* Form) {
    auto* e = new T(Form);
    e->SetParent(Form);
    e->SetBounds(10, 40, 150, 21);
    return e;
}

// The names become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
const TSelectAllCase SelectAllCases[] = {
    {"TextOnItsOwn",
     [](TForm* f, TDataSource*) {
         auto* e = Place<TDBEditLx>(f);
         e->SetValue(Variant(String("bolt")));
         return e;
     },
     "nut", "nut"},
    {"TextOfAField",
     [](TForm* f, TDataSource* s) {
         auto* e = Place<TDBEditLx>(f);
         e->SetDataSource(s);
         e->SetDataField("Name");
         return e;
     },
     "nut", "nut"},
    {"NumberOfAField",
     [](TForm* f, TDataSource* s) {
         auto* e = Place<TDBNumberEditLx>(f);
         e->SetDataSource(s);
         e->SetDataField("Price");
         return e;
     },
     "7", "7"},
    {"DateOfAField",
     [](TForm* f, TDataSource* s) {
         auto* e = Place<TDBDateTimeEditLx>(f);
         e->SetDataSource(s);
         e->SetDataField("Made");
         return e;
     },
     "01022023", "01.02.2023"},
    {"ComboOnItsOwn",
     [](TForm* f, TDataSource*) {
         auto* e = Place<TDBComboBoxLx>(f);
         e->Items()->SetText("bolt\nnut\nscrew\n");
         e->SetValue(Variant(String("bolt")));
         return e;
     },
     "screw", "screw"},
};

}  // namespace

TEST_P(TSelectAllKeyTest, CtrlASelectsAllAndTypingReplacesIt) {
    const TSelectAllCase& k = GetParam();
    TCustomDBEditLx* e = k.Make(Form, Source);
    Form->Show();
    Other->SetFocus();
    ProcessEvents();
    e->SetFocus();
    ProcessEvents();
    ASSERT_TRUE(e->Focused());
    const String before = e->Text();
    ASSERT_FALSE(before.isEmpty());
    // End drops a selection that entering the edit may have made; the zero length proves that what
    // is selected later comes from Ctrl+A.
    PressKey(VK_END);
    ASSERT_EQ(e->SelLength(), 0);
    PressKey('A', TShiftState{ssCtrl});
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(e->SelLength(), int(before.size())) << "the whole text is selected";
    // Selecting must not alter the text; only the typing that follows may.
    EXPECT_EQ(e->Text(), before);
    // Had the selection been lost, typing "nut" at the end of "bolt" would leave "boltnut" and not
    // "nut".
    TypeText(k.Typed);
    ProcessEvents();
    EXPECT_EQ(e->Text().toStdString(), k.Shown);
}

// The name function makes a failing case readable, for example
// Edits/TSelectAllKeyTest.CtrlASelectsAllAndTypingReplacesIt/DateOfAField, where the default would
// be a bare index.
INSTANTIATE_TEST_SUITE_P(Edits, TSelectAllKeyTest, ::testing::ValuesIn(SelectAllCases),
                         [](const ::testing::TestParamInfo<TSelectAllCase>& Info) {
                             return std::string(Info.param.Name);
                         });
