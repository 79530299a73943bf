// Bitmap buttons, speed buttons, the tool bar and the image.

#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"

#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

#include "tests/support/FormFixture.h"

using namespace TestHooks;

namespace {

class ButtonsTest : public TFormFixture {
protected:
    // Each click adds the button itself to Clicks, so the count runs over all the buttons a test
    // adds. Group 0 means no group. With a width of 23, lefts of 10, 40 and 70 keep the buttons
    // apart.
    TSpeedButton* AddSpeed(int left, int group) {
        auto* b = new TSpeedButton(Form);
        b->SetParent(Form);
        b->SetBounds(left, 10, 23, 22);
        b->SetGroupIndex(group);
        b->OnClick = [this, b](TObject*) { Clicks.push_back(b); };
        return b;
    }
    std::vector<TObject*> Clicks;
};

TEST_F(ButtonsTest, BitBtnKindsSetModalResultAndKeepTheCaption) {
    struct Case { TBitBtnKind kind; TModalResult result; bool isDefault; bool isCancel; const char* caption; } cases[] = {
        {bkOK, mrOk, true, false, "ОК"},
        {bkCancel, mrCancel, false, true, "Отмена"},
        {bkYes, mrYes, true, false, "Да"},
        {bkNo, mrNo, false, true, "Нет"},
        {bkClose, mrNone, false, false, "Закрыть"},
        {bkCustom, mrNone, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        auto* b = new TBitBtn(Form);
        b->SetParent(Form);
        b->SetKind(c.kind);
        EXPECT_EQ(b->ModalResult(), c.result);
        EXPECT_EQ(b->Default(), c.isDefault);
        EXPECT_EQ(b->Cancel(), c.isCancel);
        EXPECT_EQ(b->Caption(), QString::fromUtf8(c.caption));
        delete b;
    }
    auto* b = new TBitBtn(Form);
    b->SetParent(Form);
    b->SetCaption(QStringLiteral("&Применить"));
    b->SetKind(bkOK);
    EXPECT_EQ(b->Caption(), QStringLiteral("&Применить"));  // a caption set stays
    // The click has to come while ShowModal is running, because that call does not return until
    // the form has a modal result; the hook is the place for it. The button's mrOk then becomes
    // the answer of ShowModal.
    TCustomForm::ModalFormHook = [&](TCustomForm*) {
        EXPECT_FALSE(qobject_cast<QPushButton*>(b->View())->icon().isNull());  // the kind's glyph
        Click(b);
    };
    EXPECT_EQ(Form->ShowModal(), mrOk);
    // The hook is static and its lambda refers to this test's b, so it must not outlive the test.
    TCustomForm::ModalFormHook = nullptr;
}

TEST_F(ButtonsTest, SpeedButtonStateMachine) {
    TSpeedButton* b = AddSpeed(10, 0);
    Form->Show();
    // Press, leave with the button held, come back, release inside.
    MouseDown(b, TPoint(5, 5));
    EXPECT_EQ(b->State(), bsDown);
    // The button is 23 wide, so x = 50 is outside it and x = 5 inside. ssLeft tells the control
    // that the mouse button is still held during the move.
    MouseMove(b, TPoint(50, 5), {ssLeft});
    EXPECT_EQ(b->State(), bsUp);
    MouseMove(b, TPoint(5, 5), {ssLeft});
    EXPECT_EQ(b->State(), bsDown);
    MouseUp(b, TPoint(5, 5));
    EXPECT_EQ(b->State(), bsUp);
    ASSERT_EQ(Clicks.size(), 1u);
    // A release outside does not click.
    MouseDown(b, TPoint(5, 5));
    // No move comes before this release: its own position, 60, has to be enough to refuse the
    // click.
    MouseUp(b, TPoint(60, 5));
    EXPECT_EQ(Clicks.size(), 1u);
    EXPECT_FALSE(b->Down());  // no group: never stays down
    b->SetDown(true);
    EXPECT_FALSE(b->Down());
    b->SetEnabled(false);
    EXPECT_EQ(b->State(), bsDisabled);
    // A disabled button ignores the whole press and release, so the count stays at the one click
    // made above.
    MouseDown(b, TPoint(5, 5));
    MouseUp(b, TPoint(5, 5));
    EXPECT_EQ(Clicks.size(), 1u);
}

TEST_F(ButtonsTest, SpeedButtonGroupsAndAllowAllUp) {
    TSpeedButton* a = AddSpeed(10, 1);
    TSpeedButton* b = AddSpeed(40, 1);
    TSpeedButton* other = AddSpeed(70, 2);
    // Set down in group 2 beforehand, to show that the clicks in group 1 do not raise it.
    other->SetDown(true);
    Form->Show();
    Click(a, TPoint(5, 5));
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(a->State(), bsExclusive);
    Click(b, TPoint(5, 5));
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(a->State(), bsUp);
    EXPECT_TRUE(other->Down());  // another group is left alone
    Click(b, TPoint(5, 5));      // the last one down stays down
    EXPECT_TRUE(b->Down());
    // The clicks on a, on b and on b again: the last changed no state but still fired OnClick.
    EXPECT_EQ(Clicks.size(), 3u);
    a->SetAllowAllUp(true);  // for the whole group
    EXPECT_TRUE(b->AllowAllUp());
    // With AllowAllUp a click on the button that is down raises it, where the same click above
    // left it down.
    Click(b, TPoint(5, 5));
    EXPECT_FALSE(b->Down());
    b->SetFlat(true);
    Form->Perform(CM_MOUSEENTER);  // the form is not the button: nothing
    EXPECT_FALSE(b->MouseInControl());
    b->Perform(CM_MOUSEENTER);
    EXPECT_TRUE(b->MouseInControl());
    b->Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(b->MouseInControl());
}

TEST_F(ButtonsTest, ToolBarLaysOutButtonsAndChecks) {
    TImageList images(Form);
    images.SetSize(16, 16);
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    images.AddImage(img);
    auto* bar = new TToolBar(Form);
    bar->SetParent(Form);
    bar->SetImages(&images);
    const TToolButtonStyle styles[] = {tbsButton, tbsSeparator, tbsCheck, tbsCheck, tbsButton};
    std::vector<TToolButton*> buttons;
    int clicks = 0;
    for (TToolButtonStyle st : styles) {
        auto* b = new TToolButton(Form);
        b->SetParent(bar);
        b->SetStyle(st);
        b->SetImageIndex(0);
        b->OnClick = [&](TObject*) { ++clicks; };
        buttons.push_back(b);
    }
    // The two check buttons stand side by side and are both grouped, so they form one run in which
    // pressing one raises the other.
    buttons[2]->SetGrouped(true);
    buttons[3]->SetGrouped(true);
    buttons[4]->SetEnabled(false);
    buttons[4]->SetHint(QStringLiteral("Печать"));
    Form->Show();
    EXPECT_EQ(bar->ButtonCount(), 5);
    // Each place is the sum of the widths before it, 23 for a button and 8 for the separator: 0,
    // 23, 23 + 8 = 31, 31 + 23 = 54, 54 + 23 = 77.
    const int lefts[] = {0, 23, 31, 54, 77};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(buttons[size_t(i)]->Left(), lefts[i]) << i;
    EXPECT_EQ(buttons[1]->Width(), 8);
    Click(buttons[0], TPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    Click(buttons[2], TPoint(5, 5));
    EXPECT_TRUE(buttons[2]->Down());
    Click(buttons[3], TPoint(5, 5));
    EXPECT_TRUE(buttons[3]->Down());
    EXPECT_FALSE(buttons[2]->Down());  // one of a grouped run
    Click(buttons[3], TPoint(5, 5));
    EXPECT_TRUE(buttons[3]->Down());
    Click(buttons[4], TPoint(5, 5));  // disabled
    // Buttons 0, 2, 3 and 3 again make four: the repeated click counts though it changes nothing,
    // and the disabled button adds none.
    EXPECT_EQ(clicks, 4);
    // Taking the separator out closes the gap, so the next button slides from 31 to 23. The vector
    // still holds the deleted pointer, so entry 1 must not be used from here on.
    delete buttons[1];
    EXPECT_EQ(bar->ButtonCount(), 4);
    EXPECT_EQ(buttons[2]->Left(), 23);
    bar->SetShowCaptions(true);
    buttons[0]->SetCaption(QStringLiteral("Пуск измерения"));
    // The size of a caption depends on the font, so only lower bounds are checked: wider than 60
    // and taller than the plain button.
    EXPECT_GT(buttons[0]->Width(), 60);
    EXPECT_GT(buttons[0]->Height(), 22);
}

TEST_F(ButtonsTest, ImagePlacesThePicture) {
    auto* im = new TImage(Form);
    im->SetParent(Form);
    im->SetBounds(0, 0, 100, 50);
    TBitmap bmp(20, 10);
    im->Picture()->SetGraphic(&bmp);
    // A 20 x 10 picture in a 100 x 50 control. Centred, it starts at (100 - 20) / 2 = 40 and (50 -
    // 10) / 2 = 20. Stretched in proportion, both sides grow by 5 and fill the control exactly,
    // which leaves centring nothing to shift.
    struct Case { bool stretch, center, proportional; TRect dest; } cases[] = {
        {false, false, false, TRect(0, 0, 20, 10)},
        {false, true, false, TRect(40, 20, 60, 30)},
        {true, false, false, TRect(0, 0, 100, 50)},
        {true, true, true, TRect(0, 0, 100, 50)},
    };
    for (const Case& c : cases) {
        im->SetStretch(c.stretch);
        im->SetCenter(c.center);
        im->SetProportional(c.proportional);
        EXPECT_EQ(im->DestRect(), c.dest);
    }
    TBitmap tall(10, 100);
    im->Picture()->SetGraphic(&tall);
    im->SetStretch(false);
    im->SetProportional(true);  // shrinks to fit, keeping the shape
    // Center is still on from the last row above. The height 100 shrinks to 50 and the width 10 to
    // 5; the left edge (100 - 5) / 2 = 47.5 is cut to 47, and the right edge is 47 + 5 = 52.
    EXPECT_EQ(im->DestRect(), TRect(47, 0, 52, 50));
    // AutoSize takes the picture's own size, 10 x 100, not the shrunken one drawn before.
    im->SetAutoSize(true);
    EXPECT_EQ(im->Width(), 10);
    EXPECT_EQ(im->Height(), 100);
}

// A control that had the focus when it was disabled (a setting held while
// a run goes) takes the first click once it is enabled again: the check box
// toggles at once, not only after another control has been clicked.
TEST_F(ButtonsTest, AControlDisabledWithTheFocusTakesTheNextClick) {
    auto* box = new TCheckBox(Form);
    box->SetParent(Form);
    box->SetBounds(10, 10, 120, 17);
    box->SetCaption(QStringLiteral("без термостата"));
    // Never clicked or focused by the test: it is there as another control that could take the
    // focus while the box is disabled.
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(10, 40, 100, 21);
    Form->Show();
    ProcessEvents();
    box->SetFocus();
    ProcessEvents();
    ASSERT_TRUE(box->Focused());
    box->SetEnabled(false);
    ProcessEvents();
    box->SetEnabled(true);
    ProcessEvents();
    // The point lies 40 pixels in from the box's left edge and is kept in screen coordinates, so
    // both clicks land on the same place.
    const TPoint at = box->ClientToScreen(TPoint(40, 8));
    ASSERT_TRUE(ClickScreen(at));
    ProcessEvents();
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(box->Focused());
    // A second click must undo the first, which shows that the control keeps working after the one
    // that follows enabling.
    ASSERT_TRUE(ClickScreen(at));
    ProcessEvents();
    EXPECT_FALSE(box->Checked());
}

}  // namespace
