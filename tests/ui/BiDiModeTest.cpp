// The bidirectional mode of controls: which right-to-left rules a mode
// turns on, how children follow their parent, and what the window shows
// (extended style, Qt layout direction, the vertical bar on the left).

#include "platform/gfx/Gdi.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"

#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/FormFixture.h"

namespace {

// The locale switch is process-wide, so TearDown turns it off again for the cases that follow.
// Without it a right-to-left mode has no effect, as the last row of the first test shows.
class BiDiModeTest : public TFormFixture {
protected:
    void SetUp() override {
        TFormFixture::SetUp();
        SetSysLocaleMiddleEast(true);
    }
    void TearDown() override {
        TFormFixture::TearDown();
        SetSysLocaleMiddleEast(false);
    }
};

TEST_F(BiDiModeTest, ModesTurnOnTheirRules) {
    struct Case { TBiDiMode mode; bool locale, align, reading, bar; };
    const Case cases[] = {
        {bdLeftToRight, true, false, false, false},
        {bdRightToLeft, true, true, true, true},
        {bdRightToLeftNoAlign, true, false, true, true},
        {bdRightToLeftReadingOnly, true, false, true, false},
        {bdRightToLeft, false, false, false, false},  // a left-to-right locale ignores the mode
    };
    for (const Case& k : cases) {
        SetSysLocaleMiddleEast(k.locale);
        auto* p = new TPanel(Form);
        p->SetBiDiMode(k.mode);
        EXPECT_EQ(p->UseRightToLeftAlignment(), k.align) << k.mode;
        EXPECT_EQ(p->UseRightToLeftReading(), k.reading) << k.mode;
        EXPECT_EQ(p->UseRightToLeftScrollBar(), k.bar) << k.mode;
        // One rule is enough: bdRightToLeftReadingOnly has reading alone and still counts as
        // right-to-left.
        EXPECT_EQ(p->IsRightToLeft(), k.align || k.reading || k.bar) << k.mode;
        // DT_LEFT is 0, so a bit found here was added by the mode: bdRightToLeft gives both,
        // bdRightToLeftNoAlign only DT_RTLREADING.
        EXPECT_EQ(p->DrawTextBiDiModeFlags(DT_LEFT) & (DT_RIGHT | DT_RTLREADING),
                  (k.align ? UINT(DT_RIGHT) : 0u) | (k.reading ? UINT(DT_RTLREADING) : 0u));
        // Alignment is mirrored, not forced to the right: a DT_RIGHT passed in loses its bit where
        // align holds.
        EXPECT_EQ(p->DrawTextBiDiModeFlags(DT_RIGHT) & DT_RIGHT, k.align ? 0u : UINT(DT_RIGHT));
        delete p;
    }
}

TEST_F(BiDiModeTest, ChildrenFollowTheParentUntilSetThemselves) {
    auto* outer = new TPanel(Form);
    outer->SetParent(Form);
    auto* a = new TEdit(Form);
    a->SetParent(outer);
    auto* b = new TEdit(Form);
    b->SetParent(outer);
    // Setting a mode outright, even left-to-right, ends the following of the parent, which is why
    // b keeps its mode when the form changes below.
    b->SetBiDiMode(bdLeftToRight);
    EXPECT_FALSE(b->ParentBiDiMode());
    Form->Show();
    // Only the form is set: the mode has to pass through outer to reach a.
    Form->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(outer->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(a->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(b->BiDiMode(), bdLeftToRight);
    // A control put on a right-to-left parent takes the mode at once.
    auto* c = new TEdit(Form);
    c->SetParent(outer);
    EXPECT_EQ(c->BiDiMode(), bdRightToLeft);
    // Following again takes the parent's present mode at once, without a further change of the
    // parent.
    b->SetParentBiDiMode(true);
    EXPECT_EQ(b->BiDiMode(), bdRightToLeft);
}

TEST_F(BiDiModeTest, TheWindowCarriesTheMode) {
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    e->SetBounds(10, 10, 120, 21);
    Form->Show();
    ASSERT_TRUE(e->HandleAllocated());
    EXPECT_EQ(e->WindowExStyle() & (WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT), 0u);
    EXPECT_EQ(e->View()->layoutDirection(), Qt::LeftToRight);
    e->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(e->WindowExStyle() & (WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT),
              WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT);
    EXPECT_EQ(e->View()->layoutDirection(), Qt::RightToLeft);
    // Going from the full mode to a narrower one shows that the bar and alignment bits are taken
    // away again, not just added.
    e->SetBiDiMode(bdRightToLeftReadingOnly);
    EXPECT_EQ(e->WindowExStyle() & (WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT), WS_EX_RTLREADING);
}

class Scroller : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

TEST_F(BiDiModeTest, TheVerticalBarMovesToTheLeft) {
    auto* s = new Scroller(Form);
    s->SetParent(Form);
    s->SetBounds(10, 10, 200, 100);
    // This mode moves the bar but leaves alignment alone, so the bar's side is tested apart from
    // the text's.
    s->SetBiDiMode(bdRightToLeftNoAlign);
    Form->Show();
    s->ShowScrollBar(SB_VERT, true);
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = 100;
    si.nPage = 10;
    s->SetScrollInfo(SB_VERT, si);
    ASSERT_TRUE(s->ScrollBarVisible(SB_VERT));
    QScrollBar* bar = s->ScrollBarWidget(SB_VERT);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry().left(), 0);
    EXPECT_EQ(s->NonClient().Left, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(s->NonClient().Right, 0);
    s->SetBiDiMode(bdLeftToRight);
    // Fetched anew, so that the check does not rely on the widget outliving the change of mode.
    bar = s->ScrollBarWidget(SB_VERT);
    ASSERT_NE(bar, nullptr);
    // QRect::right() is left + width - 1, so the last column of the 200 wide control is 199.
    EXPECT_EQ(bar->geometry().right(), 199);
}

}  // namespace
