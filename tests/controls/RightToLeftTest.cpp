// The library's controls in right-to-left mode (a right-to-left locale and
// BiDiMode bdRightToLeft): mirrored edits with their buttons at the left,
// numbers kept aligned, and the list box image strip at the right (the
// check box's caption side is tested with the check box).

#include "controls/DBCtrlsLx.h"

#include "platform/db/MemDataSet.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/TestHooks.h"
#include "tests/controls/EditButtonClicks.h"
#include "tests/support/FormFixture.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// Each test starts with a form that already reads right to left, so a control made on it gets its
// direction from its surroundings unless the test sets one itself.
class RightToLeftTest : public TFormFixture {
protected:
    RightToLeftTest() : TFormFixture(320, 200) {}
    void SetUp() override {
        TFormFixture::SetUp();
        // The locale is a setting outside the form, so a test that left it on would change the
        // ones run after it in the same process; TearDown switches it off.
        SetSysLocaleMiddleEast(true);
        Form->SetBiDiMode(bdRightToLeft);
        Form->Show();
    }
    void TearDown() override {
        // The base tears down first, while the locale is still the one the controls ran under.
        TFormFixture::TearDown();
        SetSysLocaleMiddleEast(false);
    }
};

TEST_F(RightToLeftTest, AnEditIsMirroredWithItsButtonsAtTheLeft) {
    auto* e = new TDBEditLx(Form);
    e->SetParent(Form);
    e->SetBounds(10, 10, 200, 21);
    e->EditButton()->SetVisible(true);
    e->SetText(QStringLiteral("Поверка"));
    ProcessEvents();
    ASSERT_TRUE(e->UseRightToLeftAlignment());
    ASSERT_TRUE(e->HandleAllocated());
    TEditButtonControlLx* button = nullptr;
    // The loop stops at the first button control among the edit's children; other child controls
    // give a null cast and are passed over.
    for (int i = 0; i < e->ControlCount() && !button; ++i)
        button = dynamic_cast<TEditButtonControlLx*>(e->Controls(i));
    ASSERT_NE(button, nullptr);
    EXPECT_LE(button->Left(), 2) << "the button stands at the left edge";
    // The room for the button is taken from the left: the text begins at ButtonWidth and runs to
    // the full client width.
    EXPECT_EQ(e->TextAreaRect().Left, e->ButtonWidth());
    EXPECT_EQ(e->TextAreaRect().Right, e->ClientWidth());
    // Masked and compared with the same pair, so one style bit without the other fails.
    EXPECT_EQ(e->WindowExStyle() & (WS_EX_RIGHT | WS_EX_RTLREADING), WS_EX_RIGHT | WS_EX_RTLREADING);
    auto* line = qobject_cast<QLineEdit*>(e->Handle());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->alignment() & Qt::AlignRight);
    EXPECT_EQ(line->layoutDirection(), Qt::RightToLeft);
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) SaveWindowPicture(Form, folder, "controls_dbedit_right_to_left");

    // A number field keeps its alignment: the window is rebuilt unmirrored.
    auto* ds = new TMemDataSet(Form);
    ds->FieldDefs()->Add("N", ftInteger);
    ds->Open();
    auto* src = new TDataSource(Form);
    src->SetDataSet(ds);
    e->SetDataSource(src);
    // Binding to the integer field is what turns the mirroring off. The data set has no record, so
    // the field's type decides and not a value.
    e->SetDataField("N");
    EXPECT_FALSE(e->UseRightToLeftAlignment());
    EXPECT_EQ(e->WindowExStyle() & WS_EX_RIGHT, 0u);
    EXPECT_EQ(e->WindowExStyle() & WS_EX_RTLREADING, WS_EX_RTLREADING) << "the reading order stays";
    // Less than ButtonWidth means that no room is kept for a button at the left any more.
    EXPECT_LT(e->TextAreaRect().Left, e->ButtonWidth());
}

TEST_F(RightToLeftTest, TheListBoxImageStripGoesToTheRight) {
    TImageList images(Form);
    images.SetWidth(16);
    images.SetHeight(16);
    TBitmap red(16, 16);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 16, 16));
    images.Add(&red, nullptr);
    // Each call builds its own list, grabs it and deletes it, so the two pictures differ only by
    // mode and no list outlives the image list on the stack.
    auto picture = [&](TBiDiMode mode) {
        auto* list = new TPopupListboxLx(Form);
        list->SetBiDiMode(mode);
        list->SetColor(clWhite);
        list->SetImageList(&images);
        list->Items()->Add("abc");
        list->SetBounds(0, 0, 160, 40);
        list->HandleNeeded();
        list->Show();
        ProcessEvents();
        const QImage img = list->Handle()->grab().toImage();
        delete list;
        return img;
    };
    const QImage rtl = picture(bdRightToLeft);
    const QImage ltr = picture(bdLeftToRight);
    // Looks at columns x0 up to but not including x1, in the first 16 rows, the height of the
    // image, and stops at the first red pixel.
    auto redIn = [](const QImage& img, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < 16 && y < img.height(); ++y)
                if (QColorToColor(img.pixelColor(x, y)) == clRed) return true;
        return false;
    };
    EXPECT_TRUE(redIn(ltr, 0, 40));
    EXPECT_FALSE(redIn(ltr, 80, ltr.width()));
    // In a picture 160 wide this searches columns 100 to 159.
    EXPECT_TRUE(redIn(rtl, rtl.width() - 60, rtl.width()));
    EXPECT_FALSE(redIn(rtl, 0, 40));
}

TEST_F(RightToLeftTest, TheCalendarDropsDownAlignedToTheEditsRightEdge) {
    auto* e = new TDBDateTimeEditLx(Form);
    e->SetParent(Form);
    e->SetBounds(60, 10, 200, 21);
    ProcessEvents();
    // The button at the left opens it.
    TControl* button = MainButtonOf(e);
    EXPECT_LE(button->ClientToScreen(TPoint(0, 0)).X, e->ClientToScreen(TPoint(2, 0)).X);
    ClickMainButton(e);
    ASSERT_TRUE(e->CalendarVisible());
    QWidget* w = e->DropDownCalendar()->Handle();
    EXPECT_TRUE(w->isVisible());
    // The edit's right edge is 60 + 200 = 260 in the form. Both sides of the comparison are the
    // first column past the edge, so they meet exactly.
    const TPoint editRight = Form->ClientToScreen(TPoint(e->Left() + e->Width(), 0));
    EXPECT_EQ(w->mapToGlobal(QPoint(w->width(), 0)).x(), editRight.X);
    // Escape is pressed with the focus in the edit, so it is the edit that has to close its
    // calendar.
    e->SetFocus();
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(e->CalendarVisible());
}

}  // namespace
