// The data-aware edit on a form: bound to a field of an in-memory data set
// (show, type, post, read-only rules, validation, Esc) and on its own.

#include "controls/DBCtrlsLx.h"

#include "platform/db/MemDataSet.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/FormFixture.h"

#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// Opens the handler the character filter lives in.
class TProbeDBEdit : public TDBEditLx {
public:
    using TDBEditLx::TDBEditLx;
    using TCustomDBEditLx::DefaultHandler;
};

// The edit starts unbound and without the focus, and a test calls Bind when it wants the data set
// behind it. A second plain edit exists to take the focus away, because leaving is the step that
// writes the typed text.
class DBEditTest : public TFormFixture {
protected:
    DBEditTest() : TFormFixture(320, 200) {}
    void SetUp() override {
        TFormFixture::SetUp();
        DataSet = new TMemDataSet(Form);
        DataSet->SetName("Goods");
        DataSet->FieldDefs()->Add("ID", ftInteger);
        // The sizes 12 and 8 differ on purpose, since the length tests switch between Name and
        // Code and must see the limit change.
        DataSet->FieldDefs()->Add("Name", ftWideString, 12);
        DataSet->FieldDefs()->Add("Price", ftFloat);
        DataSet->FieldDefs()->Add("Code", ftWideString, 8);
        DataSet->Open();
        const struct {
            int Id;
            const char* Name;
        } rows[] = {{1, "bolt"}, {2, "nut"}};
        // Price becomes 1.5 for "bolt" and 3.0 for "nut"; Code is left unset in both rows.
        for (const auto& r : rows) {
            DataSet->Append();
            DataSet->FieldByName("ID")->SetAsInteger(r.Id);
            DataSet->FieldByName("Name")->SetAsString(r.Name);
            DataSet->FieldByName("Price")->SetAsFloat(r.Id * 1.5);
            DataSet->Post();
        }
        // Appending leaves the cursor on "nut", and the tests expect to start on "bolt".
        DataSet->First();
        Source = new TDataSource(Form);
        Source->SetDataSet(DataSet);
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Edit = new TProbeDBEdit(Form);
        Edit->SetName("EditName");
        Edit->SetParent(Form);
        Edit->SetBounds(10, 40, 150, 21);
        Form->Show();
        // With the focus elsewhere, the first Enter is a real focus change and runs the entry
        // logic.
        Other->SetFocus();
        ProcessEvents();
    }
    // May be called again on a bound edit, as ReadOnlyRules does on each pass.
    void Bind(const char* FieldName) {
        Edit->SetDataSource(Source);
        Edit->SetDataField(FieldName);
    }
    void Enter() {
        Edit->SetFocus();
        ProcessEvents();
    }
    // Moving the focus to the other edit makes this one write its text, so checks on the field's
    // new value come after this call.
    void Leave() {
        Other->SetFocus();
        ProcessEvents();
    }
    TMemDataSet* DataSet = nullptr;
    TDataSource* Source = nullptr;
    TEdit* Other = nullptr;
    TProbeDBEdit* Edit = nullptr;
};

TEST_F(DBEditTest, IndependentEditKeepsItsOwnValue) {
    int updates = 0;
    // The handler leaves its flag as it came in, so the edit still stores the value itself.
    Edit->OnUpdateData = [&](TObject*, bool&) { ++updates; };
    EXPECT_TRUE(Edit->IsDataIndependent());
    EXPECT_EQ(Edit->Text(), "");
    EXPECT_EQ(VarType(Edit->Value()), varUString) << "the text as a string, not Null";
    Enter();
    TypeText("abc");
    EXPECT_EQ(Edit->Text(), "abc");
    Leave();
    EXPECT_EQ(updates, 1);
    // Reads the stored value and not just the text, to show that leaving really wrote it.
    EXPECT_EQ(SafeVarToStr(Edit->DataLink()->DataIndependentValue), "abc");
    EXPECT_EQ(Edit->Text(), "abc");
    // Unchanged, leaving again does not post.
    Enter();
    Leave();
    EXPECT_EQ(updates, 1);
    // Null written by code shows empty and is kept as an empty string.
    Edit->SetValue(Variant::Null());
    EXPECT_EQ(Edit->Text(), "");
    EXPECT_EQ(VarType(Edit->DataLink()->DataIndependentValue), varUString);
}

TEST_F(DBEditTest, BoundEditShowsTypesAndPosts) {
    Bind("Name");
    EXPECT_FALSE(Edit->IsDataIndependent());
    EXPECT_EQ(Edit->Text(), "bolt");
    EXPECT_EQ(Edit->MaxLength(), 12) << "from the field's size";
    Enter();
    EXPECT_EQ(DataSet->State(), dsBrowse) << "entering alone does not edit";
    EXPECT_EQ(Edit->SelLength(), 4) << "all selected on entry";
    // Entry selected "bolt", so the typing replaces it; with the caret merely placed, the text
    // would be a mix of both words.
    TypeText("screw");
    EXPECT_EQ(DataSet->State(), dsEdit);
    EXPECT_EQ(Edit->Text(), "screw");
    EXPECT_EQ(DataSet->FieldByName("Name")->AsString(), "bolt") << "not before the record is written";
    Leave();
    EXPECT_EQ(DataSet->FieldByName("Name")->AsString(), "screw");
    // Ends the edit of the record first, so that the following move starts from browse state.
    DataSet->Post();
    DataSet->Next();
    EXPECT_EQ(Edit->Text(), "nut") << "follows the record";
    // Coming back shows that "screw" is read from the record and is not a leftover in the edit.
    DataSet->First();
    EXPECT_EQ(Edit->Text(), "screw");
}

TEST_F(DBEditTest, DisplayAndEditFormatsFollowTheFocus) {
    auto* price = static_cast<TFloatField*>(DataSet->FieldByName("Price"));
    // The quoted suffix is in the display format alone, so the two texts differ whatever decimal
    // separator is in force. For the same reason the expected texts are taken from the field and
    // not spelled out.
    price->SetDisplayFormat("0.00 'руб'");
    price->SetEditFormat("0.##");
    Bind("Price");
    const String display = price->DisplayText();
    ASSERT_TRUE(display.endsWith(" руб"));
    EXPECT_EQ(Edit->Text(), display);
    Enter();
    EXPECT_EQ(Edit->Text(), price->Text());
    EXPECT_NE(Edit->Text(), display);
    Leave();
    EXPECT_EQ(Edit->Text(), display);
}

TEST_F(DBEditTest, ReadOnlyRules) {
    // Prepare puts one obstacle in place. Typed says whether the letter should arrive, and the
    // data set must enter dsEdit in exactly the same cases.
    struct TCase {
        const char* Name;
        std::function<void()> Prepare;
        bool Typed;
    } cases[] = {
        {"plain", [] {}, true},
        {"ReadOnly property", [&] { Edit->SetReadOnly(true); }, false},
        {"read-only data set", [&] { DataSet->SetReadOnly(true); }, false},
        {"read-only field", [&] { DataSet->FieldByName("Name")->SetReadOnly(true); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The edit and the data set are shared by the cases, so all three switches are cleared
        // before the next obstacle is set.
        Edit->SetReadOnly(false);
        DataSet->SetReadOnly(false);
        DataSet->FieldByName("Name")->SetReadOnly(false);
        Bind("Name");
        c.Prepare();
        Enter();
        Edit->SelectAll();
        TypeText("x");
        EXPECT_EQ(Edit->Text() == "x", c.Typed);
        EXPECT_EQ(DataSet->State() == dsEdit, c.Typed);
        // Esc drops the typed "x" before the focus moves, so the plain case writes nothing. Cancel
        // then ends dsEdit, and the next case finds "bolt" in browse state again.
        PressKey(VK_ESCAPE);
        Leave();
        DataSet->Cancel();
        EXPECT_EQ(DataSet->FieldByName("Name")->AsString(), "bolt");
    }
}

// The clipboard keys and Ctrl+Z as a person uses them on a bound edit: a
// copy leaves the record alone, Ctrl+Z takes back a paste alone (the typing
// before it stays, and so it is written), and a read-only edit takes no
// paste, cut or undo.
TEST_F(DBEditTest, ClipboardKeysAndCtrlZReachTheField) {
    Bind("Name");
    Enter();
    // Different text is put there first, so "bolt" on the clipboard can come only from the copy.
    Clipboard()->SetAsText("старое");
    PressKey('C', TShiftState{ssCtrl});
    EXPECT_EQ(Clipboard()->AsText(), "bolt");
    EXPECT_EQ(DataSet->State(), dsBrowse);
    // Drops the selection made on entry; otherwise the next letter would replace "bolt" and not
    // follow it.
    PressKey(VK_END);
    TypeText("ы");
    // The pasted text makes nine characters, which stays inside the field's limit of 12.
    PressKey(VK_INSERT, TShiftState{ssShift});
    ASSERT_EQ(Edit->Text(), "boltыbolt");
    PressKey('Z', TShiftState{ssCtrl});
    EXPECT_EQ(Edit->Text(), "boltы");
    Leave();
    EXPECT_EQ(DataSet->FieldByName("Name")->AsString(), "boltы");
    // Back to browse state, so that the last check of this test speaks for the read-only keys
    // alone.
    DataSet->Post();

    Edit->SetReadOnly(true);
    Enter();
    Clipboard()->SetAsText("x");
    for (Word key : {Word('V'), Word('X'), Word('Z')}) {
        PressKey(key, TShiftState{ssCtrl});
        EXPECT_EQ(Edit->Text(), "boltы") << char(key);
    }
    EXPECT_EQ(DataSet->State(), dsBrowse);
}

TEST_F(DBEditTest, InvalidCharactersBeepAndConversionErrorsReload) {
    Bind("Price");
    Enter();
    Edit->SelectAll();
    // The counter may already stand above zero, so the test compares the difference: "4" is silent
    // and "x" beeps once.
    const int beeps = MessageBeepCount();
    TypeText("4x");
    EXPECT_EQ(Edit->Text(), "4") << "a letter does not go into a number field";
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    Leave();
    EXPECT_EQ(DataSet->FieldByName("Price")->AsFloat(), 4.0);
    DataSet->Post();
    // A value the field refuses: the error propagates and the field's
    // value comes back into the edit.
    EXPECT_ANY_THROW(Edit->SetText("1..2"));
    EXPECT_EQ(DataSet->FieldByName("Price")->AsFloat(), 4.0);
    // The focus is on the other edit by now, so the display text is expected here, not the edit
    // text.
    EXPECT_EQ(Edit->Text(), DataSet->FieldByName("Price")->DisplayText());
}

TEST_F(DBEditTest, ExitWithABadValueKeepsTheFocusAndTheText) {
    Bind("Price");
    // The handler sees the new value, so -3 is refused while it is being written on exit.
    DataSet->FieldByName("Price")->OnValidate = [](TField* f) {
        if (f->AsFloat() < 0) throw Exception("negative");
    };
    Enter();
    Edit->SelectAll();
    TypeText("-3");
    TMessageBoxRecorder boxes;
    // The error may surface here as an exception or be dealt with on the way; both are accepted,
    // and the message is compared if it arrives.
    try {
        Other->SetFocus();
        ProcessEvents();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "negative");
    }
    EXPECT_TRUE(Edit->Focused()) << "the focus stays";
    EXPECT_EQ(Edit->Text(), "-3");
    // Both characters of "-3" are selected, ready to be typed over.
    EXPECT_EQ(Edit->SelLength(), 2);
    DataSet->Cancel();
}

TEST_F(DBEditTest, EscapeRestoresTheFieldValue) {
    Bind("Name");
    Enter();
    TypeText("zzz");
    ASSERT_EQ(Edit->Text(), "zzz");
    PressKey(VK_ESCAPE);
    EXPECT_EQ(Edit->Text(), "bolt");
    EXPECT_EQ(Edit->SelLength(), 4) << "and selected all";
    // The restored text must not count as typed by the user.
    EXPECT_FALSE(Edit->Modified());
}

TEST_F(DBEditTest, MaxLengthFollowsTheFieldSize) {
    Bind("Name");
    EXPECT_EQ(Edit->MaxLength(), 12);
    Edit->SetDataField("Code");
    EXPECT_EQ(Edit->MaxLength(), 8) << "equal to the old field's size: follows";
    // 5 matches neither field's size, so it is taken as set by hand. The earlier 12 matched Name
    // and was therefore replaced by 8.
    Edit->SetMaxLength(5);
    Edit->SetDataField("Name");
    EXPECT_EQ(Edit->MaxLength(), 5) << "an own length survives";
}

TEST_F(DBEditTest, UpdateDataEventCanWriteAndHandle) {
    Bind("Name");
    int calls = 0;
    Edit->OnUpdateData = [&](TObject*, bool& Handled) {
        ++calls;
        // Changes the text while it is being posted; the count of one call below shows that this
        // does not start a second post.
        Edit->SetText(Edit->Text().toUpper());  // no recursive posting
        // Not handled means the edit goes on to write the text itself, now "WASHER" instead of
        // "washer".
        Handled = false;
    };
    Enter();
    TypeText("washer");
    Leave();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(DataSet->FieldByName("Name")->AsString(), "WASHER");

    // A handler that handles it keeps the field untouched.
    Edit->OnUpdateData = [&](TObject*, bool& Handled) { Handled = true; };
    Enter();
    TypeText("pin");
    Leave();
    EXPECT_EQ(DataSet->FieldByName("Name")->AsString(), "WASHER");
    // The record was not posted in between, so this drops "WASHER" as well.
    DataSet->Cancel();
}

TEST_F(DBEditTest, EditStateOfTheDataSetOpensTheEditWithUpdateDataHandler) {
    // A field the link cannot modify: the link does not edit, but a handler
    // that takes the value itself makes the window editable in dsEdit.
    DataSet->FieldByName("Name")->SetReadOnly(true);
    Bind("Name");
    DataSet->Edit();
    EXPECT_FALSE(Edit->DataLink()->Editing());
    // The qualified call asks the window's own flag. It is true here although the edit's ReadOnly
    // property is still false.
    EXPECT_TRUE(Edit->TCustomEdit::ReadOnly());
    Edit->OnUpdateData = [](TObject*, bool& Handled) { Handled = true; };
    // The property was false already; the call is made for the recalculation, which now finds the
    // handler.
    Edit->SetReadOnly(false);  // re-decides
    EXPECT_FALSE(Edit->TCustomEdit::ReadOnly());
    Edit->SetReadOnly(true);
    EXPECT_TRUE(Edit->TCustomEdit::ReadOnly()) << "ReadOnly wins";
    DataSet->Cancel();
}

TEST_F(DBEditTest, ReturnTabAndLineFeedCharacters) {
    // Return and Tab pass only with their own option on, while a line feed is dropped even with
    // both on.
    struct TCase {
        Word Char;
        bool WantReturns, WantTabs;
        bool Passes;
    } cases[] = {
        {13, false, false, false}, {13, true, false, true}, {9, false, false, false},
        {9, false, true, true},    {10, true, true, false},
    };
    for (const TCase& c : cases) {
        Edit->SetWantReturns(c.WantReturns);
        Edit->SetWantTabs(c.WantTabs);
        // The message goes straight to the handler, so nothing in the keyboard route can take the
        // character first.
        TMessage m(WM_CHAR, c.Char);
        Edit->DefaultHandler(m);
        // Dropped characters become 0; the others reach the window.
        EXPECT_EQ(m.WParam != 0, c.Passes) << c.Char;
    }
}

TEST_F(DBEditTest, DialogCodes) {
    EXPECT_EQ(Edit->Perform(WM_GETDLGCODE), 137);
    Edit->SetWantTabs(true);
    // WantTabs adds 2 to the 137 above. It stays on below, so the last code holds both additions.
    EXPECT_EQ(Edit->Perform(WM_GETDLGCODE), 139);
    Edit->SetWantReturns(true);
    EXPECT_EQ(Edit->Perform(WM_GETDLGCODE), 139 | DLGC_WANTALLKEYS);
}

TEST_F(DBEditTest, ExplicitAlignmentAndMask) {
    Bind("Price");
    EXPECT_EQ(Edit->Alignment(), taRightJustify) << "from the number field";
    Edit->SetAlignment(taCenter);
    EXPECT_EQ(Edit->Alignment(), taCenter);
    // This mark tells a chosen alignment from one taken from the field, which is why the switch to
    // Name leaves it centred.
    EXPECT_TRUE(Edit->AssignedValues().Contains(evAlignmentLx));
    Edit->SetDataField("Name");
    EXPECT_EQ(Edit->Alignment(), taCenter) << "an explicit value stays";

    DataSet->FieldByName("Code")->SetEditMask("000;0;_");
    Edit->SetDataField("Code");
    EXPECT_EQ(Edit->EditMask(), "000;0;_") << "the field's mask";
    // An empty mask set by code counts as a choice too. Going to Name and back makes the edit meet
    // the field's mask again, so the final check is a real one.
    Edit->SetEditMask("");
    Edit->SetDataField("Name");
    Edit->SetDataField("Code");
    EXPECT_EQ(Edit->EditMask(), "") << "an explicit mask wins";
}

}  // namespace
