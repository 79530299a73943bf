// A person sizes an open drop-down list by the grip in its corner: the list
// follows the mouse on the grip's sides while its other two edges stay where
// they were, so a list opened under or over its edit keeps touching it, in
// whole rows, whichever way the edit reads.

#include "controls/DBCtrlsLx.h"

#include "platform/gfx/Gdi.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/FormFixture.h"
#include "tests/support/ReadingSide.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

class DropDownSizeGripTest : public TFormFixture {
protected:
    DropDownSizeGripTest() : TFormFixture(420, 160) {}
    void SetUp() override {
        TFormFixture::SetUp();
        FWasMiddleEast = SysLocaleMiddleEast();
        SetSysLocaleMiddleEast(true);
    }
    void TearDown() override {
        TFormFixture::TearDown();
        SetSysLocaleMiddleEast(FWasMiddleEast);
    }
    bool FWasMiddleEast = false;
};

TEST_F(DropDownSizeGripTest, TheListFollowsItsGripAndKeepsItsOtherEdges) {
    const TRect work = Screen->WorkAreaRect();
    for (const bool rtl : {false, true}) {
        for (const bool above : {false, true}) {
            SCOPED_TRACE(std::string(rtl ? "right to left, " : "left to right, ") +
                         (above ? "opened over the edit" : "opened under the edit"));
            // Near the bottom of the work area the list has room only above.
            Form->SetBounds(200, above ? work.Bottom - 160 : 60, 420, 160);
            Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
            auto* combo = new TDBComboBoxLx(Form);
            for (int i = 1; i <= 30; ++i) combo->Items()->Add(QStringLiteral("Пункт %1").arg(i));
            combo->SetParent(Form);
            combo->SetBounds(120, 60, 200, 21);
            combo->DropDownBox()->SetSizable(true);
            combo->DropDownBox()->SetRows(8);
            Form->Show();
            ProcessEvents();
            ASSERT_EQ(combo->UseRightToLeftAlignment(), rtl);
            combo->SetFocus();
            PressKey(VK_DOWN, {ssAlt});
            ProcessEvents();
            ASSERT_TRUE(combo->ListVisible());
            TPopupListboxLx* list = combo->PopupListbox();
            TSizeGripLx* grip = list->SizeGrip();
            ASSERT_TRUE(grip->Visible());
            const TRect edit = ScreenRectOf(combo);
            const TRect opened = ScreenRectOf(list);
            ASSERT_EQ(above ? opened.Bottom : opened.Top, above ? edit.Top : edit.Bottom);
            // The grip in the corner away from the edit, on the side the list
            // reads towards its end.
            EXPECT_EQ(grip->Position(), above ? (rtl ? sgpTopLeft : sgpTopRight)
                                              : (rtl ? sgpBottomLeft : sgpBottomRight));
            const int out = rtl ? -1 : 1, away = above ? -1 : 1;
            const TRect g = ScreenRectOf(grip);
            // Inside the grip's triangle, near the corner.
            const TPoint from(rtl ? g.Left + 4 : g.Right - 4, above ? g.Top + 4 : g.Bottom - 4);
            ASSERT_EQ(WindowAtScreen(from), list->Handle()) << "the grip is seen at its place";
            const int row = list->ItemHeight();
            // Forty pixels outwards and two rows and a little more away from
            // the edit: the list takes two whole rows more.
            const TPoint to(from.X + out * 40, from.Y + away * (2 * row + 3));
            ASSERT_TRUE(PressScreen(from));
            DragScreen(TPoint(from.X + out * 20, from.Y + away * row));
            DragScreen(to);
            ReleaseScreen(to);
            ProcessEvents();
            TRect sized = ScreenRectOf(list);
            EXPECT_EQ(sized.Height(), opened.Height() + 2 * row);
            EXPECT_EQ(sized.Width(), opened.Width() + 40);
            EXPECT_EQ(above ? sized.Bottom : sized.Top, above ? edit.Top : edit.Bottom) << "still at the edit";
            EXPECT_EQ(rtl ? sized.Right : sized.Left, rtl ? opened.Right : opened.Left) << "its edit's side stays";
            // The grip went along to its corner.
            const TRect g2 = ScreenRectOf(grip);
            EXPECT_EQ(WindowAtScreen(TPoint(rtl ? g2.Left + 4 : g2.Right - 4, above ? g2.Top + 4 : g2.Bottom - 4)),
                      list->Handle());
            EXPECT_EQ(above ? g2.Top - sized.Top : sized.Bottom - g2.Bottom, above ? g.Top - opened.Top
                                                                                    : opened.Bottom - g.Bottom);
            const String folder = SnapshotFolder();
            if (!folder.isEmpty() && rtl && above)
                GrabScreen(TRect(opened.Left - 60, opened.Top - 80, opened.Right + 60, edit.Bottom + 10))
                    .save(folder + "/controls_list_grip_sized_above_right_to_left.png");
            // Dragged far out and away: the list stops at the work area's
            // edges, in whole rows.
            const TPoint from1(rtl ? g2.Left + 4 : g2.Right - 4, above ? g2.Top + 4 : g2.Bottom - 4);
            const TPoint out1(from1.X + out * 2000, from1.Y + away * 2000);
            ASSERT_TRUE(PressScreen(from1));
            DragScreen(out1);
            ReleaseScreen(out1);
            ProcessEvents();
            sized = ScreenRectOf(list);
            EXPECT_EQ(rtl ? sized.Left : sized.Right, rtl ? work.Left : work.Right) << "at the work area's side";
            EXPECT_EQ(rtl ? sized.Right : sized.Left, rtl ? opened.Right : opened.Left) << "its edit's side stays";
            if (above) {
                EXPECT_GE(sized.Top, work.Top);
                EXPECT_LT(sized.Top, work.Top + row) << "up to the work area's top";
                EXPECT_EQ(sized.Bottom, edit.Top);
            } else {
                EXPECT_LE(sized.Bottom, work.Bottom);
                EXPECT_GT(sized.Bottom, work.Bottom - row) << "down to the work area's bottom";
                EXPECT_EQ(sized.Top, edit.Bottom);
            }
            // Dragged far across the list: it keeps one row and its least
            // width, still at its edit and on its edit's side.
            const TRect g3 = ScreenRectOf(grip);
            const TPoint from2(rtl ? g3.Left + 4 : g3.Right - 4, above ? g3.Top + 4 : g3.Bottom - 4);
            const TPoint far(from2.X - out * 3000, from2.Y - away * 3000);
            ASSERT_TRUE(PressScreen(from2));
            DragScreen(far);
            ReleaseScreen(far);
            ProcessEvents();
            sized = ScreenRectOf(list);
            EXPECT_LT(sized.Height(), 2 * row + 8);
            EXPECT_LE(sized.Width(), GetSystemMetrics(SM_CXVSCROLL) + 4);
            EXPECT_EQ(above ? sized.Bottom : sized.Top, above ? edit.Top : edit.Bottom) << "still at the edit";
            EXPECT_EQ(rtl ? sized.Right : sized.Left, rtl ? opened.Right : opened.Left) << "its edit's side stays";
            PressKey(VK_ESCAPE);
            ProcessEvents();
            delete combo;
            ProcessEvents();
        }
    }
}

}  // namespace
