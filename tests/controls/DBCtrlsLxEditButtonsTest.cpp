// The data-aware edit's buttons (layout, presses, drop-down cycle, shortcut
// keys, menus) and its most-recently-used list under the text.

#include "controls/DBCtrlsLx.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/ExtCtrls.h"

#include "platform/ui/TestHooks.h"
#include "tests/controls/PictureChecks.h"
#include "tests/support/KeyByKey.h"
#include "tests/support/FormFixture.h"
#include "tests/support/ScopedDesktop.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// Counts the drop-down cycle.
class TDropEdit : public TDBEditLx {
public:
    using TDBEditLx::TDBEditLx;
    int Drops = 0;
    std::vector<bool> CloseUps;
    void DropDown() override {
        TDBEditLx::DropDown();
        ++Drops;
        FDroppedDown = true;
    }
    void CloseUp(bool Accept) override {
        TDBEditLx::CloseUp(Accept);
        CloseUps.push_back(Accept);
        FDroppedDown = false;
    }
};

class DBEditButtonsTest : public TFormFixture {
protected:
    DBEditButtonsTest() : TFormFixture(360, 220) {}
    void SetUp() override {
        TFormFixture::SetUp();
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Edit = new TDropEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 40, 200, 21);
        Form->Show();
        ProcessEvents();
    }
    TEditButtonControlLx* Control(int Index) const {
        return Edit->EditButtonControls()[std::size_t(Index)].EditButtonControl;
    }
    TEdit* Other = nullptr;
    TDropEdit* Edit = nullptr;
};

TEST_F(DBEditButtonsTest, MainButtonStandsLeftOfTheExtraButtons) {
    Edit->EditButton()->SetVisible(true);
    for (int w : {15, 16, 18}) Edit->EditButtons()->Add()->SetWidth(w);
    ASSERT_EQ(Edit->EditButtonControls().size(), 4u);
    int sum = 0;
    for (int i = 0; i < 4; ++i) {
        sum += Control(i)->Width() + Edit->EditButtonControls()[std::size_t(i)].ButtonLine->Width();
        if (i > 0) {
            EXPECT_LT(Control(i - 1)->Left(), Control(i)->Left()) << i;
        }
    }
    EXPECT_EQ(Control(3)->Left() + Control(3)->Width(), Edit->ClientWidth());
    EXPECT_EQ(Edit->ButtonWidth(), sum);
    EXPECT_EQ(Control(1)->Width(), 15);
    EXPECT_EQ(Control(0)->Width(), GetSystemMetrics(SM_CXVSCROLL)) << "width 0: the scroll-bar width";
    EXPECT_EQ(Edit->TextAreaRect().Right, Edit->ClientWidth() - sum) << "the text stops before the buttons";
}

TEST_F(DBEditButtonsTest, ButtonHeightsAndWidths) {
    struct TCase {
        bool Flat;
        int Width;
        int EditHeight;
        int ExpectWidth, ExpectHeight;
    } cases[] = {
        {false, 17, 44, 17, 17},  // area 40 > 1.5 x 17: the width itself
        {true, 17, 44, 17, 26},   // flat: 1.5 x 17 = 25.5 rounds to 26
        {false, 17, 21, 17, 17},  // the whole area
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Flat << " " << c.EditHeight);
        Edit->SetAutoSize(false);
        Edit->SetFlat(c.Flat);
        Edit->SetHeight(c.EditHeight);
        Edit->EditButton()->SetVisible(true);
        Edit->EditButton()->SetWidth(c.Width);
        Edit->Perform(WM_SIZE);
        EXPECT_EQ(Control(0)->Width(), c.ExpectWidth);
        EXPECT_EQ(Control(0)->Height(), std::min(c.ExpectHeight, Edit->ClientHeight()));
        EXPECT_EQ(Edit->EditButtonControls()[0].ButtonLine->Visible(), c.Flat && !AreThemesActive());
    }
    Edit->SetFlat(true);
    Edit->EditButton()->SetWidth(0);
    EXPECT_EQ(Control(0)->Width(), FlatButtonWidth());
    Edit->EditButton()->SetVisible(false);
    EXPECT_EQ(Edit->ButtonWidth(), 0) << "an invisible button takes no room";
}

// Read from the right, the buttons and their lines stand where the mirror
// image puts them, with or without the 3-D look, and each button shows
// there whole, as it does read from the left.
TEST_F(DBEditButtonsTest, ButtonsReadFromTheRightStandAtTheMirroredPlaces) {
    struct TLayout {
        std::vector<TRect> Bounds;  // each control, then its line
        QImage Picture;
        TPoint Client;  // the client origin in the picture
        int ClientWidth = 0;
        QImage At(const TRect& R) const { return Picture.copy(Client.X + R.Left, Client.Y + R.Top, R.Width(), R.Height()); }
    };
    const auto layout = [this](bool Rtl, bool Ctl3D, bool Flat) {
        SetSysLocaleMiddleEast(Rtl);
        Form->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
        auto* e = new TDBEditLx(Form);
        e->SetParent(Form);
        e->SetCtl3D(Ctl3D);
        e->SetFlat(Flat);
        e->SetBounds(10, 100, 160, 21);
        e->EditButton()->SetVisible(true);
        e->EditButtons()->Add()->SetStyle(ebsEllipsisLx);
        e->EditButtons()->Add()->SetWidth(12);
        ProcessEvents();
        EXPECT_EQ(e->UseRightToLeftAlignment(), Rtl);
        TLayout l;
        for (const TEditButtonControlLineRec& rec : e->EditButtonControls()) {
            l.Bounds.push_back(rec.EditButtonControl->BoundsRect());
            l.Bounds.push_back(rec.ButtonLine->BoundsRect());
        }
        l.Picture = WindowPicture(Form);
        l.Client = PicturePoint(Form, e, TPoint(0, 0));
        l.ClientWidth = e->ClientWidth();
        delete e;
        return l;
    };
    struct TLocaleBack {
        ~TLocaleBack() { SetSysLocaleMiddleEast(false); }
    } localeBack;
    for (const bool ctl3D : {true, false})
        for (const bool flat : {false, true}) {
            SCOPED_TRACE(testing::Message() << "Ctl3D " << ctl3D << ", flat " << flat);
            const TLayout ltr = layout(false, ctl3D, flat);
            const TLayout rtl = layout(true, ctl3D, flat);
            const int cw = ltr.ClientWidth;
            ASSERT_EQ(rtl.ClientWidth, cw);
            ASSERT_EQ(rtl.Bounds.size(), ltr.Bounds.size());
            for (std::size_t i = 0; i < ltr.Bounds.size(); ++i) {
                SCOPED_TRACE(i);
                const TRect& l = ltr.Bounds[i];
                const TRect mirrored(cw - l.Right, l.Top, cw - l.Left, l.Bottom);
                EXPECT_EQ(rtl.Bounds[i], mirrored);
                if (i % 2 == 0) EXPECT_EQ(rtl.At(mirrored), ltr.At(l)) << "the button shows whole there";
            }
        }
}

TEST_F(DBEditButtonsTest, PressOpensAndTheNextClickCloses) {
    Edit->EditButton()->SetVisible(true);
    TEditButtonControlLx* b = Control(0);
    const TPoint mid(b->Width() / 2, b->Height() / 2);
    Click(b, mid);
    EXPECT_EQ(Edit->Drops, 1);
    EXPECT_TRUE(Edit->CloseUps.empty()) << "the click of the opening press does not close";
    EXPECT_TRUE(b->AlwaysDown());
    EXPECT_TRUE(Edit->Focused()) << "a press focuses the edit";
    Click(b, mid);
    EXPECT_EQ(Edit->Drops, 1);
    EXPECT_EQ(Edit->CloseUps, std::vector<bool>{false});
    EXPECT_FALSE(b->AlwaysDown());

    // Up-down buttons never drop down.
    Edit->EditButton()->SetStyle(ebsUpDownLx);
    Click(b, TPoint(mid.X, 2));
    EXPECT_EQ(Edit->Drops, 1);
}

TEST_F(DBEditButtonsTest, ShortcutKeysPressTheirButton) {
    struct TCase {
        TShortCut ShortCut;
        Word Key;
        TShiftState Shift;
    } cases[] = {
        {AltDownShortCutLx, VK_DOWN, TShiftState{ssAlt}},
        {ShortCut(VK_F4, TShiftState()), VK_F4, TShiftState()},
    };
    Edit->EditButton()->SetVisible(true);
    Edit->SetFocus();
    ProcessEvents();
    for (const TCase& c : cases) {
        Edit->EditButton()->SetShortCut(c.ShortCut);
        const int before = Edit->Drops;
        PressKey(c.Key, c.Shift);
        EXPECT_EQ(Edit->Drops, before + 1) << c.Key;
        Edit->CloseUp(false);
    }
    // An extra button's shortcut clicks that button.
    int clicks = 0;
    TEditButtonLx* extra = Edit->EditButtons()->Add();
    extra->SetShortCut(ShortCut(VK_F2, TShiftState()));
    extra->OnClick = [&](TObject*, bool&) { ++clicks; };
    PressKey(VK_F2);
    EXPECT_EQ(clicks, 1);
    extra->SetEnabled(false);
    PressKey(VK_F2);
    EXPECT_EQ(clicks, 1) << "a disabled button is not pressed";
}

TEST_F(DBEditButtonsTest, HandledButtonDownKeepsTheMenuShut) {
    TPopupMenu menu(Form);
    menu.Items()->Add(new TMenuItem(&menu));
    int popups = 0;
    TPopupMenu::PopupHook = [&](TPopupMenu*, TPoint) -> TMenuItem* {
        ++popups;
        return nullptr;
    };
    Edit->EditButton()->SetVisible(true);
    Edit->EditButton()->SetDropdownMenu(&menu);
    bool handle = true;
    Edit->OnButtonDown = [&](TObject*, bool, bool&, bool& Handled) { Handled = handle; };
    Click(Control(0), TPoint(3, 3));
    EXPECT_EQ(popups, 0);
    handle = false;
    Click(Control(0), TPoint(3, 3));
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(Edit->Drops, 0) << "a menu button does not drop down";
    TPopupMenu::PopupHook = nullptr;
}

// The click that closes a button's menu waits in the queue when the menu
// ends; it is taken out there, so the menu does not open a second time,
// while a click elsewhere still arrives.
TEST_F(DBEditButtonsTest, TheClickThatEndsAButtonsMenuDoesNotOpenItAgain) {
    TPopupMenu menu(Form);
    menu.Items()->Add(new TMenuItem(&menu));
    Edit->EditButton()->SetVisible(true);
    Edit->EditButton()->SetDropdownMenu(&menu);
    ProcessEvents();
    TControl* button = Control(0);
    const TPoint onButton = button->ClientToScreen(TPoint(button->Width() / 2, button->Height() / 2));
    const TPoint onOther = Other->ClientToScreen(TPoint(5, 5));
    int popups = 0;
    TPoint closingClick = onButton;
    TPopupMenu::PopupHook = [&](TPopupMenu*, TPoint) -> TMenuItem* {
        // The person clicks while the menu is open: the click closes it and
        // waits for the program.
        if (++popups == 1) EXPECT_TRUE(QueueClickScreen(closingClick));
        return nullptr;
    };
    struct TScope {
        ~TScope() { TPopupMenu::PopupHook = nullptr; }
    } scope;
    Click(button, TPoint(3, 3));
    ProcessEvents();
    EXPECT_EQ(popups, 1) << "the closing click on the button is taken out of the queue";
    EXPECT_TRUE(Edit->Focused());

    popups = 0;
    closingClick = onOther;
    Click(button, TPoint(3, 3));
    ProcessEvents();
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(Other->Focused()) << "a click elsewhere still arrives";
}

// A descendant's own factories take effect once it renews the parts.
class TVisibleButtonEdit : public TDBEditLx {
public:
    explicit TVisibleButtonEdit(TComponent* AOwner) : TDBEditLx(AOwner) { RenewFactoryParts(); }
    TEditButtonLx* NewEditButton() override { return new TVisibleEditButtonLx(static_cast<TWinControl*>(this)); }
};

TEST_F(DBEditButtonsTest, DescendantFactories) {
    auto* e = new TVisibleButtonEdit(Form);
    e->SetParent(Form);
    e->SetBounds(10, 80, 150, 21);
    ProcessEvents();
    EXPECT_TRUE(e->EditButton()->Visible());
    EXPECT_EQ(e->EditButton()->ShortCut(), AltDownShortCutLx);
    EXPECT_GT(e->ButtonWidth(), 0);
    EXPECT_EQ(e->DataLink()->Control(), e);
    e->SetText("x");
    EXPECT_EQ(SafeVarToStr(e->DataLink()->DataIndependentValue), "x") << "the new link is wired";
}

// A press dragged off the main button and let go elsewhere gives no click;
// the next click on the button then closes the drop-down it opened.
TEST_F(DBEditButtonsTest, APressDraggedOffTheButtonLetsTheNextClickClose) {
    Edit->EditButton()->SetVisible(true);
    ProcessEvents();
    TControl* b = Control(0);
    const TPoint on = b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2));
    const TPoint off(on.X + 60, on.Y + 60);
    ASSERT_TRUE(PressScreen(on));
    DragScreen(off);
    ReleaseScreen(off);
    ProcessEvents();
    EXPECT_EQ(Edit->Drops, 1);
    EXPECT_TRUE(Edit->CloseUps.empty());
    ASSERT_TRUE(ClickScreen(on));
    ProcessEvents();
    EXPECT_EQ(Edit->CloseUps, std::vector<bool>{false});
}

// A button's menu opens under its bottom-left corner, or under its
// bottom-right one for a menu aligned right; a button with an action runs it
// and drops nothing down.
TEST_F(DBEditButtonsTest, MenuPlaceAndAction) {
    Edit->EditButton()->SetVisible(true);
    ProcessEvents();
    TControl* b = Control(0);
    for (const bool right : {false, true}) {
        TPopupMenu menu(Form);
        menu.Items()->Add(new TMenuItem(&menu));
        if (right) menu.SetAlignment(paRight);
        TPoint at(-1, -1);
        TPopupMenu::PopupHook = [&](TPopupMenu*, TPoint P) -> TMenuItem* {
            at = P;
            return nullptr;
        };
        Edit->EditButton()->SetDropdownMenu(&menu);
        Click(b, TPoint(3, 3));
        TPopupMenu::PopupHook = nullptr;
        Edit->EditButton()->SetDropdownMenu(nullptr);
        EXPECT_EQ(at, b->ClientToScreen(TPoint(right ? b->Width() : 0, b->Height()))) << right;
    }
    // An extra button's menu, unless its own press handler took the press.
    TPopupMenu extraMenu(Form);
    extraMenu.Items()->Add(new TMenuItem(&extraMenu));
    int popups = 0;
    TPopupMenu::PopupHook = [&](TPopupMenu*, TPoint) -> TMenuItem* {
        ++popups;
        return nullptr;
    };
    TEditButtonLx* extra = Edit->EditButtons()->Add();
    extra->SetDropdownMenu(&extraMenu);
    bool handle = true;
    extra->OnDown = [&](TObject*, bool, bool&, bool& Handled) { Handled = handle; };
    ProcessEvents();
    Click(Control(1), TPoint(3, 3));
    EXPECT_EQ(popups, 0);
    handle = false;
    Click(Control(1), TPoint(3, 3));
    EXPECT_EQ(popups, 1);
    TPopupMenu::PopupHook = nullptr;
    EXPECT_EQ(Edit->Drops, 0);

    TAction action(Form);
    int runs = 0;
    action.OnExecute = [&](TObject*) { ++runs; };
    Edit->EditButton()->SetAction(&action);
    Click(b, TPoint(3, 3));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Edit->Drops, 0);
}

// The buttons follow the edit: the separator of a flat edit takes the edit's
// colour, or the button face while the border is active; a disabled edit
// disables every button; a wider edit moves them with its right edge.
TEST_F(DBEditButtonsTest, ButtonsFollowTheEditsState) {
    Edit->SetFlat(true);
    Edit->SetColor(clYellow);
    Edit->EditButton()->SetVisible(true);
    Edit->EditButtons()->Add();
    ProcessEvents();
    if (AreThemesActive()) GTEST_SKIP() << "no separator lines with themes";
    TShape* line = Edit->EditButtonControls()[0].ButtonLine;
    ASSERT_TRUE(line->Visible());
    EXPECT_FALSE(Edit->BorderActive());
    EXPECT_EQ(line->Pen()->Color(), clYellow);
    Edit->SetFocus();
    ProcessEvents();
    EXPECT_EQ(line->Pen()->Color(), clBtnFace);
    EXPECT_TRUE(Control(0)->Active());
    const int left = Control(1)->Left();
    Edit->SetWidth(Edit->Width() + 50);
    ProcessEvents();
    EXPECT_EQ(Control(1)->Left(), left + 50);
    Edit->SetEnabled(false);
    EXPECT_FALSE(Control(0)->Enabled());
    EXPECT_FALSE(Control(1)->Enabled());
    Edit->SetEnabled(true);
    EXPECT_TRUE(Control(1)->Enabled());
}

// ---------------------------------------------------------------- MRU list

class DBEditMRUTest : public DBEditButtonsTest {
protected:
    void SetUp() override {
        DBEditButtonsTest::SetUp();
        Edit->MRUList()->SetActive(true);
        for (const char* s : {"apple", "apricot", "banana"}) Edit->MRUList()->Items()->Add(s);
        Edit->SetFocus();
        ProcessEvents();
    }
    TMRUListboxLx* List() const { return static_cast<TMRUListboxLx*>(Edit->MRUListControl()); }
    bool Open() const { return Edit->MRUList()->DroppedDown(); }
};

TEST_F(DBEditMRUTest, TypingOpensAndFiltersEmptyingCloses) {
    TypeText("a");
    ASSERT_TRUE(Open());
    EXPECT_EQ(List()->Items()->Count(), 2);
    EXPECT_TRUE(List()->Visible());
    EXPECT_GE(List()->Top(), Edit->ClientToScreen(TPoint(0, Edit->ClientHeight())).Y) << "below the text";
    TypeText("pr");
    EXPECT_EQ(List()->Items()->Count(), 1);
    TypeText("x");
    EXPECT_FALSE(Open()) << "nothing matches";
    for (int i = 0; i < 4; ++i) PressKey(VK_BACK);
    EXPECT_EQ(Edit->Text(), "");
    EXPECT_FALSE(Open()) << "an empty text closes it";
    PressKey(VK_BACK);
    ASSERT_TRUE(Open()) << "Backspace on the empty text opens it";
    EXPECT_EQ(List()->Items()->Count(), 3);
}

TEST_F(DBEditMRUTest, KeysWhileOpen) {
    struct TCase {
        const char* Name;
        std::vector<Word> Keys;
        const char* Text;
    } cases[] = {
        {"Down, Enter accepts", {VK_DOWN, VK_RETURN}, "apple"},
        {"Down twice, Enter", {VK_DOWN, VK_DOWN, VK_RETURN}, "apricot"},
        {"Escape keeps the text", {VK_DOWN, VK_ESCAPE}, "a"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Edit->SetText("");
        TypeText("a");
        ASSERT_TRUE(Open());
        for (Word k : c.Keys) PressKey(k);
        EXPECT_FALSE(Open());
        EXPECT_EQ(Edit->Text(), c.Text);
        EXPECT_TRUE(Edit->Focused());
    }
    // Alt+Down does not reach the open list.
    Edit->SetText("");
    TypeText("a");
    PressKey(VK_DOWN, TShiftState{ssAlt});
    EXPECT_EQ(List()->ItemIndex(), -1);
}

// Typed punctuation is text while the list is open, though "!", """, "&" and
// "(" carry the codes of Page Up, Page Down, Up and Down; those keys still
// move the list. Typed at full speed and key by key alike, in both reading
// directions.
TEST_F(DBEditMRUTest, TypedPunctuationEntersTheTextWhileKeysMoveTheOpenList) {
    Edit->MRUList()->Items()->SetText(
        QStringLiteral("Иванов (ст.)\nИванов А.\nПетров & сын\nСидоров \"Б\"\nУра!\n"));
    const TRightToLeftAllowed rightToLeft;
    const struct {
        const char* Typed;
        int Matches;  // 0: the list closes
        const char* Taken;  // Down, Enter
    } cases[] = {
        {"Иванов (", 1, "Иванов (ст.)"},   {"Петров &", 1, "Петров & сын"}, {"Сидоров \"", 1, "Сидоров \"Б\""},
        {"Ура!", 1, "Ура!"},               {"Иванов !", 0, nullptr},        {"Иванов", 2, nullptr},
    };
    for (const bool rtl : {false, true}) {
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        ASSERT_EQ(Edit->UseRightToLeftAlignment(), rtl);
        for (const bool fast : {true, false}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(rtl ? "right to left, " : "left to right, ") +
                             (fast ? "typed at full speed: " : "key by key: ") + c.Typed);
                Edit->SetText("");
                const String typed = String::fromUtf8(c.Typed);
                if (fast) TypeText(typed);
                else TypeKeyByKey(typed);
                ProcessEvents();
                EXPECT_EQ(Edit->Text(), typed) << "every character is in the text";
                EXPECT_EQ(Open(), c.Matches > 0);
                if (!Open()) continue;
                EXPECT_EQ(List()->Items()->Count(), c.Matches);
                EXPECT_TRUE(List()->Handle()->isVisible());
                // The keys move the list.
                PressKey(VK_DOWN);
                EXPECT_EQ(List()->ItemIndex(), 0);
                if (c.Matches > 1) {
                    PressKey(VK_NEXT);
                    EXPECT_EQ(List()->ItemIndex(), c.Matches - 1);
                    PressKey(VK_PRIOR);
                    EXPECT_EQ(List()->ItemIndex(), 0);
                    PressKey(VK_UP);
                    EXPECT_EQ(List()->ItemIndex(), 0);
                }
                const String chosen = List()->Items()->Strings(0);
                PressKey(VK_RETURN);
                EXPECT_FALSE(Open());
                EXPECT_EQ(Edit->Text(), chosen);
                if (c.Taken) EXPECT_EQ(Edit->Text(), String::fromUtf8(c.Taken));
            }
        }
    }
}

// Keys typed ahead, while the list still filters, give what the same keys
// give one by one: the list's keys act on every matching text, though the
// filtering of each text gave way to the keys waiting behind it.
TEST_F(DBEditMRUTest, KeysTypedAheadActOnTheWholeList) {
    // Oldest first: the first text that filtering looks at matches none or
    // only one of the texts typed below.
    Edit->MRUList()->Items()->SetText("Ivanov B\nIvanov A\nSidorov\nPetrov\n");
    struct TKey {
        Word Key;
        TShiftState Shift;
    };
    const TShiftState shift{ssShift}, ctrl{ssCtrl};
    const struct {
        const char* Name;
        std::vector<TKey> Keys;
        const char* Text;
        bool Open;
    } cases[] = {
        {"Sid, Down, Enter", {{'S', shift}, {'I', {}}, {'D', {}}, {VK_DOWN, {}}, {VK_RETURN, {}}}, "Sidorov", false},
        {"Iv, Down, Enter", {{'I', shift}, {'V', {}}, {VK_DOWN, {}}, {VK_RETURN, {}}}, "Ivanov A", false},
        {"Iv, Ctrl+End, Enter", {{'I', shift}, {'V', {}}, {VK_END, ctrl}, {VK_RETURN, {}}}, "Ivanov B", false},
        {"Iv, Page Down, Enter", {{'I', shift}, {'V', {}}, {VK_NEXT, {}}, {VK_RETURN, {}}}, "Ivanov B", false},
        {"Sid, Esc", {{'S', shift}, {'I', {}}, {'D', {}}, {VK_ESCAPE, {}}}, "Sid", false},
        {"Sid, Down", {{'S', shift}, {'I', {}}, {'D', {}}, {VK_DOWN, {}}}, "Sid", true},
        {"Backspace, Down, Enter", {{VK_BACK, {}}, {VK_DOWN, {}}, {VK_RETURN, {}}}, "Ivanov A", false},
    };
    struct TLocaleBack {
        ~TLocaleBack() { SetSysLocaleMiddleEast(false); }
    } localeBack;
    for (const bool rtl : {false, true}) {
        SetSysLocaleMiddleEast(rtl);
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        ASSERT_EQ(Edit->UseRightToLeftAlignment(), rtl);
        for (const auto& c : cases)
            for (const bool ahead : {false, true}) {
                SCOPED_TRACE(std::string(rtl ? "right to left, " : "left to right, ") +
                             (ahead ? "typed ahead: " : "one by one: ") + c.Name);
                Edit->SetText("");
                ProcessEvents();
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
                EXPECT_EQ(Edit->Text(), c.Text);
                EXPECT_EQ(Open(), c.Open);
                if (Open()) {
                    EXPECT_EQ(List()->Items()->Count(), 1);
                    EXPECT_EQ(List()->ItemIndex(), 0);
                    PressKey(VK_ESCAPE);
                }
            }
    }
}

// The open list is as high as the texts that match, up to its Rows, while
// the typing narrows and widens them; a height given with the grip is
// remembered as its Rows.
TEST_F(DBEditMRUTest, TheOpenListIsAsHighAsTheTextsThatMatch) {
    for (const char* s : {"apron", "apt", "apex"}) Edit->MRUList()->Items()->Add(s);
    TypeText("a");
    ASSERT_TRUE(Open());
    const int rowHeight = List()->ItemHeight();
    const int five = List()->Height();
    EXPECT_EQ(List()->Items()->Count(), 5);
    TypeText("pr");
    ASSERT_EQ(List()->Items()->Count(), 2);
    EXPECT_EQ(List()->Height(), five - 3 * rowHeight);
    PressKey(VK_BACK);
    PressKey(VK_BACK);
    EXPECT_EQ(List()->Height(), five);

    // The grip takes it two rows lower; then it follows the matches up to
    // those rows.
    TSizeGripLx* grip = List()->SizeGrip();
    // Inside its triangle, at the list's bottom-right corner.
    const TPoint from = grip->ClientToScreen(TPoint(grip->Width() * 3 / 4, grip->Height() * 3 / 4));
    ASSERT_TRUE(PressScreen(from));
    DragScreen(TPoint(from.X, from.Y - 2 * rowHeight));
    ReleaseScreen(TPoint(from.X, from.Y - 2 * rowHeight));
    ProcessEvents();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Edit->MRUList()->Rows(), 3);
    EXPECT_EQ(List()->Height(), five - 2 * rowHeight);
    TypeText("pr");
    EXPECT_EQ(List()->Height(), five - 3 * rowHeight);
    PressKey(VK_BACK);
    PressKey(VK_BACK);
    EXPECT_EQ(List()->Height(), five - 2 * rowHeight) << "three rows, as the grip left it";
}

// The mouse on the open list: a click on a text takes it (read from either
// side), a press dragged off the list takes nothing; a click in the edit
// leaves the list open, a click on another part of the window closes it; the
// wheel over the edit scrolls the list.
TEST_F(DBEditMRUTest, TheMouseAndTheOpenList) {
    for (int i = 1; i <= 12; ++i) Edit->MRUList()->Items()->Add(QStringLiteral("ap%1").arg(i, 2, 10, QChar('0')));
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(250, 150, 80, 40);
    struct TLocaleBack {
        ~TLocaleBack() { SetSysLocaleMiddleEast(false); }
    } localeBack;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        SetSysLocaleMiddleEast(rtl);
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        Edit->SetText("");
        TypeText("ap");
        ASSERT_TRUE(Open());
        const TRect third = List()->ItemRect(2);  // "ap03"
        ASSERT_TRUE(ClickScreen(List()->ClientToScreen(TPoint(third.Left + third.Width() / 2, third.Top + 2))));
        ProcessEvents();
        EXPECT_FALSE(Open());
        EXPECT_EQ(Edit->Text(), "ap03");
        EXPECT_TRUE(Edit->Focused());

        Edit->SetText("");
        TypeText("ap");
        ASSERT_TRUE(Open());
        EXPECT_EQ(List()->TopIndex(), 0);
        Wheel(Edit, TPoint(20, 5), -120);
        ProcessEvents();
        EXPECT_TRUE(Open());
        EXPECT_GT(List()->TopIndex(), 0) << "the wheel over the edit scrolls the list";
        const TRect second = List()->ItemRect(List()->TopIndex() + 1);
        const TPoint on = List()->ClientToScreen(TPoint(second.Left + second.Width() / 2, second.Top + 2));
        ASSERT_TRUE(PressScreen(on));
        DragScreen(TPoint(on.X, on.Y + 400));
        ReleaseScreen(TPoint(on.X, on.Y + 400));
        ProcessEvents();
        EXPECT_FALSE(Open());
        EXPECT_EQ(Edit->Text(), "ap") << "a press let go off the list takes nothing";

        TypeText("0");
        ASSERT_TRUE(Open());
        Click(Edit, TPoint(Edit->ClientWidth() / 2, 5));
        ProcessEvents();
        EXPECT_TRUE(Open()) << "a click in the edit";
        Click(panel, TPoint(5, 5));
        ProcessEvents();
        EXPECT_FALSE(Open()) << "a click elsewhere in the window";
    }
}

// Texts filtered anew show from the first with none chosen: reopened after
// the wheel scrolled it, or narrowed by typing after a text was chosen
// (Enter then takes nothing), read from either side.
TEST_F(DBEditMRUTest, ANewlyFilteredListStartsAtItsTopWithNothingChosen) {
    for (int i = 1; i <= 12; ++i) Edit->MRUList()->Items()->Add(QStringLiteral("ap%1").arg(i, 2, 10, QChar('0')));
    struct TLocaleBack {
        ~TLocaleBack() { SetSysLocaleMiddleEast(false); }
    } localeBack;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        SetSysLocaleMiddleEast(rtl);
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        Edit->SetText("");
        TypeText("a");
        ASSERT_TRUE(Open());
        Wheel(Edit, TPoint(20, 5), -120);
        ProcessEvents();
        ASSERT_GT(List()->TopIndex(), 0);
        PressKey(VK_ESCAPE);
        PressKey(VK_BACK);
        TypeText("a");
        ASSERT_TRUE(Open());
        EXPECT_EQ(List()->TopIndex(), 0) << "reopened at its top";
        EXPECT_EQ(List()->ItemIndex(), -1);
        PressKey(VK_DOWN);
        ASSERT_EQ(List()->ItemIndex(), 0);
        Wheel(Edit, TPoint(20, 5), -120);
        TypeText("p0");
        ASSERT_TRUE(Open());
        EXPECT_EQ(List()->TopIndex(), 0);
        EXPECT_EQ(List()->ItemIndex(), -1) << "nothing chosen among the new texts";
        PressKey(VK_RETURN);
        EXPECT_FALSE(Open());
        EXPECT_EQ(Edit->Text(), "ap0");
    }
}

// The list is sorted; Ctrl+End and Ctrl+Home move to its ends while End and
// Home stay the edit's; a chosen text is taken whole and selected.
TEST_F(DBEditMRUTest, SortedListAndItsEnds) {
    Edit->MRUList()->Items()->SetText("apt\napex\nbanana\napron\n");
    TypeText("ap");
    ASSERT_TRUE(Open());
    EXPECT_EQ(List()->Items()->Text(), "apex\napron\napt\n");
    PressKey(VK_END, TShiftState{ssCtrl});
    EXPECT_EQ(List()->ItemIndex(), 2);
    PressKey(VK_HOME, TShiftState{ssCtrl});
    EXPECT_EQ(List()->ItemIndex(), 0);
    PressKey(VK_HOME);
    EXPECT_EQ(List()->ItemIndex(), 0);
    EXPECT_EQ(Edit->SelStart(), 0) << "Home moved the caret";
    PressKey(VK_END, TShiftState{ssCtrl});
    PressKey(VK_RETURN);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Edit->Text(), "apt");
    EXPECT_EQ(Edit->SelLength(), 3);
}

// With a text chosen, Enter and Esc are the list's, not the window's
// default and cancel buttons'; once the list is shut, Enter is the default
// button's again.
TEST_F(DBEditMRUTest, EnterAndEscWithAChosenTextAreTheLists) {
    auto* ok = new TButton(Form);
    ok->SetParent(Form);
    ok->SetBounds(10, 100, 60, 25);
    ok->SetDefault(true);
    auto* cancel = new TButton(Form);
    cancel->SetParent(Form);
    cancel->SetBounds(80, 100, 60, 25);
    cancel->SetCancel(true);
    int oks = 0, cancels = 0;
    ok->OnClick = [&](TObject*) { ++oks; };
    cancel->OnClick = [&](TObject*) { ++cancels; };
    ProcessEvents();
    Edit->SetFocus();
    TypeText("a");
    ASSERT_TRUE(Open());
    PressKey(VK_DOWN);
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Edit->Text(), "a");
    PressKey(VK_BACK);
    TypeText("a");
    ASSERT_TRUE(Open());
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_EQ(Edit->Text(), "apple");
    EXPECT_EQ(oks + cancels, 0);
    PressKey(VK_RETURN);
    EXPECT_EQ(oks, 1);
}

// A pasted text opens the list as a typed one does, a text set by code
// does not; the list takes the edit's colour and font, rows as high as the
// font's text.
TEST_F(DBEditMRUTest, PastingOpensInTheEditsColourAndFont) {
    Edit->SetText("a");
    ProcessEvents();
    EXPECT_FALSE(Open()) << "a text set by code";
    Edit->SetText("");
    Edit->SetColor(clYellow);
    Edit->Font()->SetSize(14);
    Clipboard()->SetAsText("ap");
    PressKey('V', TShiftState{ssCtrl});
    ProcessEvents();
    EXPECT_EQ(Edit->Text(), "ap");
    ASSERT_TRUE(Open());
    EXPECT_EQ(List()->Color(), clYellow);
    EXPECT_EQ(List()->Font()->Size(), 14);
    EXPECT_EQ(List()->ItemHeight(), List()->GetTextHeight());
    const QImage picture = WindowPicture(List());
    EXPECT_GT(CountColor(picture, TRect(0, 0, picture.width(), picture.height()), clYellow), 0);
}

// Without room below the edit the list opens above it.
TEST_F(DBEditMRUTest, TheListOpensAboveWithoutRoomBelow) {
    Form->SetBounds(0, Screen->Height() - 120, 360, 100);
    ProcessEvents();
    TypeText("a");
    ASSERT_TRUE(Open());
    EXPECT_LE(List()->Top() + List()->Height(), Edit->ClientToScreen(TPoint(0, 0)).Y);
}

// The edit's own drop-down closes its MRU list, and typing while that
// drop-down is open opens no MRU list.
TEST_F(DBEditMRUTest, TheEditsOwnDropDownShutsTheList) {
    auto* combo = new TDBComboBoxLx(Form);
    combo->SetParent(Form);
    combo->SetBounds(10, 100, 200, 21);
    for (const char* s : {"a1", "a2", "b"}) combo->Items()->Add(s);
    combo->MRUList()->SetActive(true);
    combo->MRUList()->Items()->Add("ax");
    ProcessEvents();
    combo->SetFocus();
    ProcessEvents();
    TypeText("a");
    ASSERT_TRUE(combo->MRUList()->DroppedDown());
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ProcessEvents();
    EXPECT_TRUE(combo->ListVisible());
    EXPECT_FALSE(combo->MRUList()->DroppedDown());
    TypeText("x");
    ProcessEvents();
    EXPECT_FALSE(combo->MRUList()->DroppedDown());
    PressKey(VK_ESCAPE);
}

TEST_F(DBEditMRUTest, TheListIsAsWideAsTheFormattingRectangle) {
    Edit->MRUList()->SetWidth(300);
    TypeText("a");
    ASSERT_TRUE(Open());
    TRect fr;
    Edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
    EXPECT_EQ(List()->Width(), fr.Width());
    EXPECT_EQ(List()->Parent(), Edit) << "the edit is its parent, its window a pop-up";
    EXPECT_TRUE(List()->Handle()->isWindow());
    EXPECT_TRUE(List()->Handle()->isVisible());
}

// A key press waiting in the queue stops the filtering (the next text
// filters anew) and then arrives as typed.
TEST_F(DBEditMRUTest, AWaitingKeyStopsTheFilteringAndThenArrives) {
    for (int i = 0; i < 300; ++i) Edit->MRUList()->Items()->Add(QStringLiteral("a%1").arg(i));
    TStringList out;
    QueueKeyPress('P');
    EXPECT_FALSE(Edit->MRUList()->FilterItemsTo(&out, "a")) << "a key is waiting";
    EXPECT_EQ(out.Count(), 1) << "stopped after the first text";
    EXPECT_EQ(Edit->Text(), "") << "the key was only looked at";
    ProcessEvents();
    EXPECT_EQ(Edit->Text(), "p") << "and arrives afterwards";
    EXPECT_TRUE(Edit->MRUList()->FilterItemsTo(&out, "a")) << "nothing is waiting now";
    EXPECT_EQ(out.Count(), 302);
}

TEST_F(DBEditMRUTest, LeavingClosesAndRemembersTheText) {
    TypeText("cherry");
    EXPECT_FALSE(Open());
    TypeText("");
    Edit->SetText("");
    TypeText("b");
    ASSERT_TRUE(Open());
    Other->SetFocus();
    ProcessEvents();
    EXPECT_FALSE(Open());
    EXPECT_GE(Edit->MRUList()->Items()->IndexOf("b"), 0) << "AutoAdd keeps what was posted";
}

}  // namespace
