// The mask engine and the masked edit.

#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"
#include "platform/ui/TestHooks.h"

#include <gtest/gtest.h>

#include "tests/support/FormFixture.h"

using namespace TestHooks;

namespace {

// Checks the mask engine by itself first, then the masked edit on a form. ParseEditMask turns a
// mask into places and literals, and its result converts both ways between the stored Text and the
// EditText on the screen. The later tests use the fixture below, with a masked edit, a plain edit
// to move the focus to and a count of changes, and type through simulated keys. They follow the
// caret over literals and blanks and check which input is refused and how a bad value is reported
// and undone.
TEST(MaskEngineTest, ParsesMasksIntoPlacesAndConvertsTexts) {
    // A mask has three fields parted by semicolons: the places, 1 or 0 for keeping the literals in
    // Text, and the blank character. Blanks come back as spaces: under 99/99/9999;0;_ the value
    // 010203 shows as 01.02.03__ and reads back as 010203 with two spaces.
    struct Case {
        const char* mask;
        const char* value;     // Text put in
        const char* editText;  // what the edit shows
        const char* text;      // Text read back
    } cases[] = {
        {"!99/99/9999;1; ", "01.02.2003", "01.02.2003", "01.02.2003"},
        {"!99/99/9999;1;_", "", "__.__.____", "  .  .    "},
        {"99/99/9999;0;_", "010203", "01.02.03__", "010203  "},
        {"!999;0;_", "7", "__7", "  7"},        // '!': a short value sits at the end
        {"999;0;_", "7", "7__", "7  "},
        {"00:00;1;_", "12:3", "12:3_", "12:3 "},
        {">LL<ll;1;_", "abCD", "ABcd", "ABcd"},  // case of what follows
        {">L<>l;1;_", "aB", "AB", "AB"},         // <> ends the conversion
        {"\\+7(000);1;_", "+7(123)", "+7(123)", "+7(123)"},
        {"#99;1;_", "-5x", "-5_", "-5 "},       // a character the place refuses stays blank
        {"AaCc;0;*", "1b?!", "1b?!", "1b?!"},
        {"0_0;1;_", "1 2", "1 2", "1 2"},        // '_' is a blank literal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const TEditMaskInfo m = ParseEditMask(QString::fromUtf8(c.mask));
        const String edit = m.TextToEditText(QString::fromUtf8(c.value));
        EXPECT_EQ(edit, QString::fromUtf8(c.editText));
        // Goes back from the edit text just made, not from the value, so each case is a full round
        // trip.
        EXPECT_EQ(m.EditTextToText(edit), QString::fromUtf8(c.text));
    }
    const TEditMaskInfo d = ParseEditMask(QStringLiteral("!99/99/9999;1; "));
    // Eight digits and two separators; the '!' takes no place and only sets LeadingBlanks.
    EXPECT_EQ(d.Length(), 10);
    EXPECT_TRUE(d.SaveLiterals);
    EXPECT_EQ(d.Blank, QChar(' '));
    EXPECT_TRUE(d.LeadingBlanks);
    EXPECT_EQ(ParseEditMask(QStringLiteral("000")).Blank, QChar('_'));  // the default blank
    // Gives the index of the first required place that is still blank, or -1. L at index 1 must be
    // filled, while the 9 after it may stay empty.
    EXPECT_EQ(ParseEditMask(QStringLiteral("0L9")).FirstMissing(QStringLiteral("1__")), 1);
    EXPECT_EQ(ParseEditMask(QStringLiteral("0L9")).FirstMissing(QStringLiteral("1a_")), -1);  // optional
    EXPECT_EQ(FormatMaskText(QStringLiteral("000-00;0;_"), QStringLiteral("12345")), QStringLiteral("12345"));
}

class MaskEditTest : public TFormFixture {
protected:
    MaskEditTest() : TFormFixture(300, 200) {}
    void SetUp() override {
        TFormFixture::SetUp();
        Edit = new TMaskEdit(Form);
        Edit->SetParent(Form);
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Other->SetTop(40);
        // Counts each change reported from here on, whether it comes from a key or from code.
        Edit->OnChange = [this](TObject*) { ++Changes; };
    }
    TMaskEdit* Edit = nullptr;
    TEdit* Other = nullptr;
    int Changes = 0;
};

TEST_F(MaskEditTest, TypingFillsBlanksAndSkipsLiterals) {
    Edit->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    EXPECT_TRUE(Edit->IsMasked());
    EXPECT_EQ(Edit->MaxLength(), 10);
    Form->Show();
    Edit->SetFocus();
    Edit->SetSelStart(0);
    TypeText(QStringLiteral("0102"));
    EXPECT_EQ(Edit->EditText(), QStringLiteral("01.02.____"));
    EXPECT_EQ(Edit->SelStart(), 6);  // past the second literal
    TypeText(QStringLiteral("x"));   // refused: a beep, nothing changes
    EXPECT_EQ(Edit->EditText(), QStringLiteral("01.02.____"));
    TypeText(QStringLiteral("2003"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("01.02.2003"));
    // One change for each of the eight digits taken. Setting the mask and the refused x added
    // none.
    EXPECT_EQ(Changes, 8);
    TypeText(QStringLiteral("9"));  // the mask is full
    EXPECT_EQ(Edit->Text(), QStringLiteral("01.02.2003"));
    // Deleting leaves a blank in the place, so the text keeps its length and the literals stay
    // where they are.
    PressKey(VK_BACK);
    EXPECT_EQ(Edit->EditText(), QStringLiteral("01.02.200_"));
    // The caret stands just after the literal at index 2, so one step left has to pass over it to
    // index 1.
    Edit->SetSelStart(3);
    PressKey(VK_LEFT);  // over the literal to the place before it
    EXPECT_EQ(Edit->SelStart(), 1);
    PressKey(VK_DELETE);
    EXPECT_EQ(Edit->EditText(), QStringLiteral("0_.02.200_"));
    Edit->SetSelStart(0);
    // The selection covers "0_.02". Its places turn blank, the literal inside stays, and the 3
    // goes into the first place.
    Edit->SetSelLength(5);
    TypeText(QStringLiteral("3"));  // typing over a selection blanks it first
    EXPECT_EQ(Edit->EditText(), QStringLiteral("3_.__.200_"));
}

TEST_F(MaskEditTest, SaveLiteralsFlagDecidesText) {
    struct Case { const char* mask; const char* text; } cases[] = {
        {"000-00;1;_", "123-45"},
        {"000-00;0;_", "12345"},
    };
    Form->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Edit->SetEditMask(QString::fromUtf8(c.mask));
        // The second round would otherwise start with the digits typed in the first.
        Edit->SetText(String());
        Edit->SetFocus();
        Edit->SetSelStart(0);
        TypeText(QStringLiteral("12345"));
        EXPECT_EQ(Edit->EditText(), QStringLiteral("123-45"));
        EXPECT_EQ(Edit->Text(), QString::fromUtf8(c.text));
    }
    // The last mask of the loop is still set. The three digits replace the first group, and 45
    // behind the literal is left alone.
    Clipboard()->SetAsText(QStringLiteral("987"));
    Edit->SetSelStart(0);
    Edit->PasteFromClipboard();  // a paste types its characters
    EXPECT_EQ(Edit->EditText(), QStringLiteral("987-45"));
}

TEST_F(MaskEditTest, ValidateEditRaisesAndEscAbandons) {
    Edit->SetEditMask(QStringLiteral("00:00;1;_"));
    Edit->SetText(QStringLiteral("10:15"));
    Form->Show();
    Edit->ValidateEdit();  // not modified: no check
    Edit->SetFocus();
    Edit->SetSelStart(3);
    // Each press blanks one place and moves on, so two of them empty both minutes.
    PressKey(VK_DELETE);
    PressKey(VK_DELETE);
    EXPECT_EQ(Edit->EditText(), QStringLiteral("10:__"));
    // The focus is moved away first, so that finding it back on the edit below shows that
    // ValidateEdit put it there.
    Other->SetFocus();
    try {
        Edit->ValidateEdit();
        FAIL() << "no error";
    } catch (const EDBEditError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid input value. Use escape key to abandon changes"));
    }
    EXPECT_TRUE(Edit->Focused());   // the edit takes the focus back
    EXPECT_EQ(Edit->SelStart(), 3);  // at the first blank required place
    // Escape brings back the value from before the typing and clears the modified mark with it.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(Edit->Text(), QStringLiteral("10:15"));
    EXPECT_FALSE(Edit->Modified());
    Edit->SetEditMask(String());  // no mask: a plain edit keeps the value
    EXPECT_FALSE(Edit->IsMasked());
    EXPECT_EQ(Edit->Text(), QStringLiteral("10:15"));
}

}  // namespace
