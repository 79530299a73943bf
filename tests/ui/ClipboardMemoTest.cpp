// The clipboard with named formats, and the memo.

#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"

#include <gtest/gtest.h>

#include "tests/support/FormFixture.h"

using namespace TestHooks;

namespace {

TEST(ClipboardTest, RegisteredFormatsKeepTheirIdsAndBytes) {
    const Word csv = RegisterClipboardFormat(QStringLiteral("Csv"));
    const Word rtf = RegisterClipboardFormat(QStringLiteral("Rich Text Format"));
    const Word dbif = RegisterClipboardFormat(QStringLiteral("VCLDBIF"));
    EXPECT_GE(csv, 0xC000);
    EXPECT_NE(csv, rtf);
    EXPECT_NE(rtf, dbif);
    EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("csv")), csv);  // names ignore case
    EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("Csv")), csv);
    EXPECT_EQ(GetClipboardFormatName(rtf), QStringLiteral("Rich Text Format"));
    EXPECT_EQ(ClipboardFormatMimeType(rtf), QStringLiteral("application/x-comparison-rich-text-format"));

    // Between Open and Close the first write empties, the next ones add.
    Clipboard()->SetAsText(QStringLiteral("старое"));
    Clipboard()->Open();
    const QByteArray text("a\tb\0", 4);
    const QByteArray bin("\x01\x00\x02\xFF", 4);
    Clipboard()->SetBuffer(CF_TEXT, text);
    Clipboard()->SetBuffer(QStringLiteral("Csv"), QByteArray("a;b", 4));
    Clipboard()->SetBuffer(dbif, bin);
    Clipboard()->Close();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_TRUE(Clipboard()->HasFormat(csv));
    EXPECT_TRUE(Clipboard()->HasFormat(dbif));
    EXPECT_FALSE(Clipboard()->HasFormat(rtf));
    EXPECT_EQ(Clipboard()->GetBuffer(CF_TEXT), text);
    EXPECT_EQ(Clipboard()->GetBuffer(dbif), bin);  // bytes as handed over, zeros included
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("a\tb"));

    // A write outside Open replaces everything.
    Clipboard()->SetAsText(QStringLiteral("Привет"));
    EXPECT_FALSE(Clipboard()->HasFormat(dbif));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    const QByteArray u = Clipboard()->GetBuffer(CF_UNICODETEXT);
    ASSERT_EQ(u.size(), 14);  // six UTF-16 characters and the two-byte terminator
    EXPECT_EQ(String(reinterpret_cast<const QChar*>(u.constData()), 6), QStringLiteral("Привет"));
    Clipboard()->Clear();
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard()->GetBuffer(0x7777), QByteArray());  // unknown format
}

class MemoTest : public TFormFixture {
protected:
    MemoTest() : TFormFixture(300, 200) {}
    void SetUp() override {
        TFormFixture::SetUp();
        Memo = new TMemo(Form);
        Memo->SetParent(Form);
        Memo->OnChange = [this](TObject*) { ++Changes; };
    }
    TMemo* Memo = nullptr;
    int Changes = 0;
};

TEST_F(MemoTest, LinesTextAndChangeRule) {
    Form->Show();
    Memo->SetText(QStringLiteral("один\r\nдва"));
    EXPECT_EQ(Changes, 1);  // through CM_TEXTCHANGED only, not EN_CHANGE as well
    EXPECT_FALSE(Memo->Modified());
    ASSERT_EQ(Memo->Lines()->Count(), 2);
    EXPECT_EQ(Memo->Lines()->Strings(1), QStringLiteral("два"));
    Memo->Lines()->Add(QStringLiteral("три"));
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(Memo->Text(), QStringLiteral("один\r\nдва\r\nтри\r\n"));
    Memo->Lines()->Delete(0);
    Memo->Lines()->Insert(1, QStringLiteral("x"));
    EXPECT_EQ(Memo->Text(), QStringLiteral("два\r\nx\r\nтри\r\n"));
    EXPECT_EQ(Memo->Lines()->Count(), 3);
    EXPECT_EQ(Memo->Lines()->Strings(1), QStringLiteral("x"));
    Memo->Lines()->Clear();
    EXPECT_EQ(Memo->Lines()->Count(), 0);
    EXPECT_EQ(Memo->Text(), String());
}

TEST_F(MemoTest, TypingEnterArrowsAndPositionsCountingBreaksAsTwo) {
    Form->Show();
    Memo->SetFocus();
    TypeText(QStringLiteral("ab"));
    PressKey(VK_RETURN);
    TypeText(QStringLiteral("cd"));
    EXPECT_EQ(Memo->Text(), QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(Changes, 5);
    EXPECT_TRUE(Memo->Modified());
    EXPECT_EQ(Memo->SelStart(), 6);
    PressKey(VK_UP);
    EXPECT_EQ(Memo->SelStart(), 2);
    PressKey(VK_HOME, {ssShift});
    EXPECT_EQ(Memo->SelStart(), 0);
    EXPECT_EQ(Memo->SelLength(), 2);
    EXPECT_EQ(Memo->SelText(), QStringLiteral("ab"));
    Memo->SetSelStart(4);  // the start of the second line
    PressKey(VK_BACK);     // joins the lines
    EXPECT_EQ(Memo->Text(), QStringLiteral("abcd"));
    EXPECT_EQ(Memo->Perform(EM_GETLINECOUNT), 1);
    Memo->SetReadOnly(true);
    TypeText(QStringLiteral("z"));
    EXPECT_EQ(Memo->Text(), QStringLiteral("abcd"));
    Memo->SetReadOnly(false);
    Memo->SetMaxLength(5);
    PressKey(VK_END);
    PressKey(VK_RETURN);  // a break is two characters: it does not fit
    EXPECT_EQ(Memo->Text(), QStringLiteral("abcd"));
}

TEST_F(MemoTest, WantReturnsAndWordWrapStyles) {
    struct Case { bool wantReturns; LRESULT wantAll; } cases[] = {{true, DLGC_WANTALLKEYS}, {false, 0}};
    Form->Show();
    for (const Case& c : cases) {
        Memo->SetWantReturns(c.wantReturns);
        EXPECT_EQ(Memo->Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS, c.wantAll);
    }
    EXPECT_TRUE(Memo->WindowStyle() & ES_MULTILINE);
    Memo->SetWordWrap(false);
    EXPECT_TRUE(Memo->WindowStyle() & ES_AUTOHSCROLL);
    Memo->SetScrollBars(ssVertical);
    Memo->SetText(QStringLiteral("abc"));
    Memo->SelectAll();
    Memo->CopyToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("abc"));
    Memo->SetSelStart(3);
    Memo->PasteFromClipboard();
    EXPECT_EQ(Memo->Text(), QStringLiteral("abcabc"));
}

}  // namespace

namespace {

class EditSelectionTest : public TFormFixture {};

// A text selected with the keys in an edit becomes the primary selection,
// for other programs to paste with the middle button: Shift with the arrows
// or End, and Ctrl+A also where the whole text already stood selected.
// A password's text is never offered.
TEST_F(EditSelectionTest, KeysSelectForOtherPrograms) {
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    e->SetBounds(10, 10, 150, 21);
    Form->Show();
    e->SetFocus();
    TypeText(QStringLiteral("Образец 12"));
    SetPrimarySelection(String());
    PressKey(VK_LEFT, TShiftState{ssShift});
    PressKey(VK_LEFT, TShiftState{ssShift});
    EXPECT_EQ(PrimarySelection(), QStringLiteral("12"));
    PressKey(VK_HOME);
    PressKey(VK_END, TShiftState{ssShift});
    EXPECT_EQ(PrimarySelection(), QStringLiteral("Образец 12"));
    SetPrimarySelection(String());
    PressKey('A', TShiftState{ssCtrl});
    EXPECT_EQ(PrimarySelection(), QStringLiteral("Образец 12"));
    e->SetPasswordChar(WideChar('*'));
    SetPrimarySelection(String());
    PressKey(VK_HOME);
    PressKey(VK_END, TShiftState{ssShift});
    EXPECT_EQ(PrimarySelection(), String());
}

// Ctrl+Z takes back a paste by Ctrl+V or Shift+Insert alone: the typing
// before it and after it are steps of their own, in the Latin and the
// Cyrillic letters alike.
TEST_F(EditSelectionTest, CtrlZTakesBackAPasteAsAStepOfItsOwn) {
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    e->SetBounds(10, 10, 150, 21);
    Form->Show();
    e->SetFocus();
    Clipboard()->SetAsText(QStringLiteral("Шаг"));
    struct Paste { const char* how; Word key; TShiftState shift; };
    for (const Paste& p : {Paste{"Ctrl+V", 'V', TShiftState{ssCtrl}}, Paste{"Shift+Insert", VK_INSERT, TShiftState{ssShift}}}) {
        SCOPED_TRACE(p.how);
        e->Clear();
        TypeText(QStringLiteral("ab"));
        PressKey(p.key, p.shift);
        TypeText(QStringLiteral("в"));
        ASSERT_EQ(e->Text(), QStringLiteral("abШагв"));
        PressKey('Z', TShiftState{ssCtrl});
        EXPECT_EQ(e->Text(), QStringLiteral("abШаг"));
        PressKey('Z', TShiftState{ssCtrl});
        EXPECT_EQ(e->Text(), QStringLiteral("ab"));
        EXPECT_EQ(e->SelStart(), 2);
        PressKey('Z', TShiftState{ssCtrl});
        EXPECT_EQ(e->Text(), String());
        // A paste over a selection comes back as the selected text.
        TypeText(QStringLiteral("где"));
        PressKey(VK_LEFT, TShiftState{ssShift});
        PressKey(p.key, p.shift);
        ASSERT_EQ(e->Text(), QStringLiteral("гдШаг"));
        PressKey('Z', TShiftState{ssCtrl});
        EXPECT_EQ(e->Text(), QStringLiteral("где"));
    }
}

}  // namespace
