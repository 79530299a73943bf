// The combo box edit: typing with matching and completion in text mode,
// choosing by typing in key mode, stepping, the drop-down list under the
// edit as a person sees it, read-only and data-aware use.

#include "controls/DBCtrlsLx.h"

#include "platform/db/MemDataSet.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/TestHooks.h"
#include "tests/controls/EditButtonClicks.h"
#include "tests/support/FormFixture.h"
#include "tests/controls/PictureChecks.h"
#include "tests/support/TestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

class DBComboBoxTest : public TFormFixture {
protected:
    DBComboBoxTest() : TFormFixture(320, 260) {}
    void SetUp() override {
        TFormFixture::SetUp();
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Combo = new TDBComboBoxLx(Form);
        Combo->SetParent(Form);
        Combo->SetBounds(10, 40, 150, 21);
        Form->Show();
        Other->SetFocus();
        ProcessEvents();
    }
    void Enter() {
        Combo->SetFocus();
        ProcessEvents();
    }
    void Leave() {
        Other->SetFocus();
        ProcessEvents();
    }
    void SetItems(std::initializer_list<const char*> Items, std::initializer_list<const char*> Keys = {}) {
        TStringList items, keys;
        for (const char* s : Items) items.Add(QString::fromUtf8(s));
        for (const char* s : Keys) keys.Add(QString::fromUtf8(s));
        Combo->SetItems(&items);
        Combo->SetKeyItems(&keys);
    }
    String Selected() const { return Combo->Text().mid(Combo->SelStart(), Combo->SelLength()); }
    QWidget* ListWindow() const {
        TPopupListboxLx* list = Combo->PopupListbox();
        return list->HandleAllocated() ? list->Handle() : nullptr;
    }
    TEdit* Other = nullptr;
    TDBComboBoxLx* Combo = nullptr;
};

TEST_F(DBComboBoxTest, TextModeCompletesTypedPrefix) {
    SetItems({"Apple", "Apricot", "Banana", "a.b"});
    EXPECT_FALSE(Combo->KeyBased());
    Enter();
    const struct {
        const char* Keys;
        const char* Text;
        const char* Selected;
        int ItemIndex;
    } steps[] = {
        {"ap", "Apple", "ple", 0},
        {"r", "Apricot", "icot", 1},
        {"\b", "Apr", "", -1},  // Backspace takes the completion away
        {"x", "Aprx", "", -1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Keys);
        if (s.Keys[0] == '\b') PressKey(VK_BACK);
        else TypeText(QString::fromUtf8(s.Keys));
        EXPECT_EQ(Combo->Text(), QString::fromUtf8(s.Text));
        EXPECT_EQ(Selected(), QString::fromUtf8(s.Selected));
        EXPECT_EQ(Combo->ItemIndex(), s.ItemIndex);
    }
    // The full stop never completes.
    Combo->SetText(String());
    TypeText("a");
    EXPECT_EQ(Combo->Text(), "Apple");
    Combo->SelectAll();
    TypeText("a.");  // "a" completes to Apple, "." replaces the completion
    EXPECT_EQ(Combo->Text(), "A.");
    EXPECT_EQ(Combo->ItemIndex(), -1);
    // Free text stays the value in text mode.
    Combo->SetText("Plum");
    EXPECT_EQ(Combo->Value().AsString(), "Plum");
    Combo->SetText("banana");
    EXPECT_EQ(Combo->ItemIndex(), 2);
}

// A list that drops down on typing: the first key drops it down and the
// keys after it, typed at full speed or waiting while the program was busy,
// complete in their order.
TEST_F(DBComboBoxTest, AutoDropKeepsTheOrderOfFastKeys) {
    SetItems({"Apple", "Apricot", "Banana", "Bark"});
    Combo->DropDownBox()->SetAutoDrop(true);
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued while busy" : "typed without a pause");
        Combo->SetText(String());
        Enter();
        ASSERT_FALSE(Combo->ListVisible());
        if (queued) {
            for (const char k : {'B', 'A', 'R'}) QueueKeyPress(Word(k));
        } else {
            TypeText("bar");
        }
        ProcessEvents();
        EXPECT_TRUE(Combo->ListVisible());
        EXPECT_TRUE(Combo->Focused()) << "the keys stay with the edit";
        EXPECT_EQ(Combo->Text(), "Bark");
        EXPECT_EQ(Selected(), "k");
        PressKey(VK_ESCAPE);
        Leave();
    }
}

TEST_F(DBComboBoxTest, KeyModeChoosesByTyping) {
    SetItems({"Один", "Два", "Три", "Четыре"}, {"1", "2", "3"});
    EXPECT_TRUE(Combo->KeyBased());
    EXPECT_EQ(Combo->ItemsCount(), 3);
    Combo->SetValue(Variant("2"));
    EXPECT_EQ(Combo->Text(), "Два");
    EXPECT_EQ(Combo->ItemIndex(), 1);
    Enter();
    TypeText("т");
    EXPECT_EQ(Combo->Text(), "Три");
    EXPECT_EQ(Combo->Value().AsString(), "3");
    EXPECT_EQ(Selected(), "ри");
    TypeText("x");  // matches nothing: the choice stays
    EXPECT_EQ(Combo->Text(), "Три");
    TypeText("ч");  // beyond the key items: not to be chosen
    EXPECT_EQ(Combo->Text(), "Три");
    EXPECT_EQ(Combo->Value().AsString(), "3");

    // Backspace deletes nothing: it widens the selected tail.
    Combo->SelectAll();
    PressKey(VK_BACK);
    EXPECT_EQ(Combo->Text(), "Три");
    EXPECT_EQ(Selected(), "и");
    PressKey(VK_BACK);
    EXPECT_EQ(Selected(), "ри");

    // New texts for the same keys: the stored key shows its new text.
    Combo->Items()->Put(2, "Три!");
    EXPECT_EQ(Combo->Text(), "Три!");
    EXPECT_EQ(Combo->Value().AsString(), "3");

    // Values that have no usable item show nothing.
    for (const Variant& v : {Variant("9"), Variant::Null()}) {
        Combo->SetValue(v);
        EXPECT_EQ(Combo->Text(), String());
        EXPECT_EQ(Combo->ItemIndex(), -1);
    }
    // Delete clears the choice.
    Combo->SetValue(Variant("1"));
    PressKey(VK_DELETE);
    EXPECT_EQ(Combo->Text(), String());
    EXPECT_TRUE(Combo->Value().IsNull());
}

TEST_F(DBComboBoxTest, KeyBeyondItemsChoosesNothing) {
    // More keys than texts: a key without a text is no choice at all.
    SetItems({"A", "B"}, {"a", "b", "c"});
    Combo->SetValue(Variant("c"));
    EXPECT_EQ(Combo->ItemIndex(), -1);
    EXPECT_EQ(Combo->Text(), String());
    Enter();
    PressKey(VK_DOWN);
    EXPECT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Combo->Value().AsString(), "a");
}

TEST_F(DBComboBoxTest, SteppingWithKeysAndWheel) {
    SetItems({"x", "y", "z"});
    Enter();
    const struct {
        Word Key;
        int From, To;
    } cases[] = {
        {VK_UP, 0, 0}, {VK_UP, -1, 2}, {VK_UP, 2, 1}, {VK_DOWN, 2, 2}, {VK_DOWN, -1, 0}, {VK_DOWN, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.From);
        Combo->SetItemIndex(c.From);
        PressKey(c.Key);
        EXPECT_EQ(Combo->ItemIndex(), c.To);
        EXPECT_EQ(Combo->Text(), c.To >= 0 ? Combo->Items()->Strings(c.To) : String());
    }
    Combo->SetItemIndex(0);
    Wheel(Combo, TPoint(20, 10), -120);
    EXPECT_EQ(Combo->Text(), "y");
    Wheel(Combo, TPoint(20, 10), 120);
    EXPECT_EQ(Combo->Text(), "x");

    // Read-only: keys and wheel change nothing, typing neither.
    Combo->SetReadOnly(true);
    PressKey(VK_DOWN);
    Wheel(Combo, TPoint(20, 10), -120);
    TypeText("z");
    EXPECT_EQ(Combo->Text(), "x");
}

TEST_F(DBComboBoxTest, DropDownListUnderTheEdit) {
    SetItems({"Apple", "Apricot", "Banana"});
    int dropped = 0, closed = 0;
    bool accepted = false;
    Combo->OnDropDown = [&](TObject*) { ++dropped; };
    Combo->OnCloseUp = [&](TObject*, bool Accept) {
        ++closed;
        accepted = Accept;
    };
    Enter();
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Combo->ListVisible());
    EXPECT_EQ(dropped, 1);
    QWidget* w = ListWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow()) << "a pop-up of its own, not a child of the form";
    EXPECT_TRUE(w->isVisible());
    const TPoint editBottomLeft = Combo->ClientToScreen(TPoint(0, Combo->Height()));
    const QRect g = w->frameGeometry();
    EXPECT_NEAR(g.left(), Combo->ClientToScreen(TPoint(0, 0)).X, 3);
    EXPECT_NEAR(g.top(), editBottomLeft.Y, 3);
    EXPECT_GE(g.width(), Combo->Width());
    EXPECT_EQ(Combo->PopupListbox()->RowCount(), 3) << "rows cut to the items";
    EXPECT_TRUE(Combo->Focused()) << "the edit keeps the focus";

    // Keys go to the list; Enter takes its item.
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    EXPECT_EQ(Combo->PopupListbox()->ItemIndex(), 1);
    EXPECT_EQ(Combo->Text(), String()) << "nothing taken yet";
    PressKey(VK_RETURN);
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Combo->Text(), "Apricot");
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(accepted);

    // Escape closes without a change.
    PressKey(VK_DOWN, TShiftState{ssAlt});
    PressKey(VK_DOWN);
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_EQ(Combo->Text(), "Apricot");
    EXPECT_FALSE(accepted);

    // A click on an item takes it.
    ClickMainButton(Combo);
    ASSERT_TRUE(Combo->ListVisible());
    TPopupListboxLx* list = Combo->PopupListbox();
    const TRect third = list->ItemRect(2);
    Click(list, TPoint(third.Left + 5, third.Top + 3));
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_EQ(Combo->Text(), "Banana");

    // Leaving the edit closes the list without taking anything.
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Combo->ListVisible());
    Leave();
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_EQ(Combo->Text(), "Banana");
}

TEST_F(DBComboBoxTest, DropDownWidthRules) {
    SetItems({"a", "a rather long item text that is wider than the edit"});
    Enter();
    Combo->DropDownBox()->SetWidth(-1);
    PressKey(VK_DOWN, TShiftState{ssAlt});
    TPopupListboxLx* list = Combo->PopupListbox();
    ASSERT_TRUE(Combo->ListVisible());
    const int widest = Combo->MeasureCanvas()->TextWidth(Combo->Items()->Strings(1));
    EXPECT_EQ(list->ClientWidth(), widest + 5);
    EXPECT_EQ(list->Handle()->width(), list->Width()) << "the window a person sees";
    PressKey(VK_ESCAPE);

    SetItems({"a", "b"});
    ClickMainButton(Combo);
    ASSERT_TRUE(Combo->ListVisible());
    EXPECT_EQ(list->Width(), Combo->Width()) << "never narrower than the edit";
    EXPECT_EQ(list->RowCount(), 2);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(Combo->Text(), String()) << "Esc closes the list and changes nothing";

    Combo->DropDownBox()->SetWidth(300);
    PressKey(VK_DOWN, TShiftState{ssAlt});
    EXPECT_EQ(list->Width(), 300);
    EXPECT_EQ(list->Handle()->width(), 300);
    PressKey(VK_ESCAPE);

    // AutoDrop: typing opens the list.
    Combo->DropDownBox()->SetAutoDrop(true);
    TypeText("b");

    EXPECT_TRUE(Combo->ListVisible());
    EXPECT_EQ(list->ItemIndex(), 1);
    PressKey(VK_ESCAPE);

    TDropDownBoxLx copy;
    copy.Assign(Combo->DropDownBox());
    EXPECT_EQ(copy.Width(), 300);
    EXPECT_FALSE(copy.AutoDrop()) << "not copied";
}

TEST_F(DBComboBoxTest, BoundToAField) {
    TMemDataSet data(nullptr);
    data.FieldDefs()->Add("K", ftString, 10);
    data.Open();
    data.Append();
    data.FieldByName("K")->SetAsString("2");
    data.Post();
    TDataSource source(nullptr);
    source.SetDataSet(&data);
    SetItems({"Один", "Два", "Три"}, {"1", "2", "3"});
    Combo->SetDataSource(&source);
    Combo->SetDataField("K");
    ProcessEvents();
    EXPECT_EQ(Combo->Text(), "Два");
    EXPECT_EQ(Combo->ItemIndex(), 1);

    Enter();
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Combo->ListVisible());
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_EQ(Combo->Text(), "Три");
    Leave();
    data.Post();
    EXPECT_EQ(data.FieldByName("K")->AsString(), "3") << "the key is stored, not the text";

    // A record moves: the edit follows the field.
    data.Edit();
    data.FieldByName("K")->SetAsString("1");
    data.Post();
    ProcessEvents();
    EXPECT_EQ(Combo->Text(), "Один");

    // Writing the index goes through to the field.
    Combo->SetItemIndex(1);
    data.Post();
    EXPECT_EQ(data.FieldByName("K")->AsString(), "2");

    // Read-only data: nothing to choose.
    data.SetReadOnly(true);
    Enter();
    PressKey(VK_DOWN);
    EXPECT_EQ(Combo->Text(), "Два");
    Combo->SetDataSource(nullptr);
}

TEST_F(DBComboBoxTest, KeyModeMouseAndPaste) {
    SetItems({"Один", "Два", "Три"}, {"1", "2", "3"});
    // A press on the text opens the list; the click that follows keeps it open.
    Click(Combo, TPoint(20, 10));
    EXPECT_TRUE(Combo->Focused());
    EXPECT_TRUE(Combo->ListVisible());
    QWidget* w = ListWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->isVisible());
    Click(Combo, TPoint(20, 10));
    EXPECT_FALSE(Combo->ListVisible()) << "a second click closes it";
    EXPECT_FALSE(w->isVisible());

    // Pasted text chooses as typed text does.
    Clipboard()->SetAsText("Дв");
    Combo->Perform(WM_PASTE);
    EXPECT_EQ(Combo->Text(), "Два");
    EXPECT_EQ(Combo->Value().AsString(), "2");
    Combo->Clear();
    EXPECT_EQ(SafeVarToStr(Combo->Value()), String());
    EXPECT_EQ(Combo->ItemIndex(), -1);
    EXPECT_EQ(Combo->Text(), String());
}

TEST_F(DBComboBoxTest, DragFromButtonIntoList) {
    SetItems({"x", "y", "z"});
    Enter();
    TControl* button = Combo->EditButtonControls()[0].EditButtonControl;
    ASSERT_TRUE(button->Visible());
    // The moves and the release go where the window system sends them.
    ASSERT_TRUE(PressScreen(button->ClientToScreen(TPoint(3, 3))));
    ASSERT_TRUE(Combo->ListVisible());
    TPopupListboxLx* list = Combo->PopupListbox();
    const TRect second = list->ItemRect(1);
    const TPoint inList = list->ClientToScreen(TPoint(second.Left + 4, second.Top + 3));
    DragScreen(inList);
    ReleaseScreen(inList);
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_EQ(Combo->Text(), "y");
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(DBComboBoxTest, EventsAndUpDownButton) {
    int asked = 0;
    Combo->OnGetItemsList = [&](TObject*) {
        ++asked;
        Combo->Items()->Add("filled");
        Combo->Items()->Add("later");
    };
    ClickMainButton(Combo);
    ASSERT_TRUE(Combo->ListVisible());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Combo->PopupListbox()->Count(), 2);
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(Combo->ListVisible());

    std::vector<String> notInList;
    Combo->OnNotInList = [&](TObject*, const String& Text, bool&) { notInList.push_back(Text); };
    Combo->SetText("later");
    Combo->SetText("other");
    EXPECT_EQ(notInList, std::vector<String>{"other"});

    Combo->OnGetItemImageIndex = [](TObject*, int ItemIndex, int& ImageIndex) { ImageIndex = 10 + ItemIndex; };
    Combo->SetItemIndex(0);
    EXPECT_EQ(Combo->GetCurrentImageIndex(), 10);

    // An up-down main button steps instead of dropping down.
    Combo->EditButton()->SetStyle(ebsUpDownLx);
    ProcessEvents();
    ClickMainButton(Combo, bpLowerLx);
    EXPECT_EQ(Combo->Text(), "later");
    ClickMainButton(Combo, bpUpperLx);
    EXPECT_EQ(Combo->Text(), "filled");
    EXPECT_FALSE(Combo->ListVisible());
}

TEST_F(DBComboBoxTest, Snapshot) {
    const String folder = SnapshotFolder();
    SetItems({"Калибратор", "Компаратор", "Магазин сопротивлений"});
    Combo->SetItemIndex(1);
    ClickMainButton(Combo);
    ASSERT_TRUE(Combo->ListVisible());
    ProcessEvents();
    TPopupListboxLx* list = Combo->PopupListbox();
    const QImage picture = WindowPicture(list);
    EXPECT_EQ(picture.size(), QSize(list->Width(), list->Height()));
    // The chosen item shows in the highlight colour, the others do not.
    auto highlighted = [&](int Item) {
        const TRect r = list->ItemRect(Item);
        const TPoint p = PicturePoint(list, list, TPoint(r.Left, r.Top));
        return CountColor(picture, TRect(p.X, p.Y, p.X + r.Width(), p.Y + r.Height()), clHighlight);
    };
    EXPECT_GT(highlighted(1), list->ItemRect(1).Width() * list->ItemRect(1).Height() / 2);
    EXPECT_EQ(highlighted(0), 0);
    EXPECT_EQ(highlighted(2), 0);
    if (!folder.isEmpty()) {
        EXPECT_FALSE(SaveWindowPicture(Form, folder, "controls_dbcombobox").isEmpty());
        EXPECT_FALSE(SaveWindowPicture(list, folder, "controls_dbcombobox_list").isEmpty());
    }
    ClickMainButton(Combo);
    EXPECT_FALSE(Combo->ListVisible()) << "a second click on the button closes it";
}

}  // namespace

namespace {

// A right-to-left edit drops its list on the other side: the list's right
// edge meets the edit's right edge where it would otherwise meet the left.
TEST_F(DBComboBoxTest, RightToLeftDropsTheListOnTheOtherSide) {
    SetItems({"Apple", "Apricot", "Banana"});
    // Room on the screen left of the edit for a list wider than it.
    Form->SetBounds(300, 100, 500, 200);
    Combo->DropDownBox()->SetWidth(260);
    struct TLocale {
        ~TLocale() { SetSysLocaleMiddleEast(false); }
    } restore;
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        SetSysLocaleMiddleEast(rtl);
        Combo->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        Enter();
        PressKey(VK_DOWN, TShiftState{ssAlt});
        ASSERT_TRUE(Combo->ListVisible());
        const QRect g = ListWindow()->frameGeometry();
        const int left = Combo->ClientToScreen(TPoint(0, 0)).X;
        if (rtl)
            EXPECT_NEAR(g.right() + 1, left + Combo->Width(), 3);
        else
            EXPECT_NEAR(g.left(), left, 3);
        PressKey(VK_ESCAPE);
        EXPECT_FALSE(Combo->ListVisible());
    }
}

}  // namespace
