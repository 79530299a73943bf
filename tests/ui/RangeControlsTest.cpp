// Scroll bar, track bar, up-down and month calendar.

#include "platform/core/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"

#include <QCalendarWidget>
#include <QScrollBar>
#include <QProxyStyle>
#include <QSlider>
#include <QStyleFactory>
#include <memory>
#include <gtest/gtest.h>

#include "tests/support/FormFixture.h"
#include "tests/support/ScrollBarParts.h"
#include "tests/support/TestSupport.h"

using namespace TestHooks;

namespace {

class RangeTest : public TFormFixture {
protected:
};

TEST_F(RangeTest, ScrollBarCodesThroughTheParent) {
    auto* sb = new TScrollBar(Form);
    sb->SetParent(Form);
    sb->SetParams(50, 0, 100);
    sb->SetSmallChange(2);
    sb->SetLargeChange(10);
    QStringList log;
    sb->OnScroll = [&](TObject*, TScrollCode code, int& pos) {
        log << QStringLiteral("%1:%2").arg(int(code)).arg(pos);
        if (code == scTrack && pos > 90) pos = 90;  // the handler may hold the thumb back
    };
    int changes = 0;
    sb->OnChange = [&](TObject*) { ++changes; };
    Form->Show();
    struct Case { int code; int pos; int expected; } cases[] = {
        {SB_LINEDOWN, 0, 52}, {SB_LINEUP, 0, 50}, {SB_PAGEDOWN, 0, 60}, {SB_PAGEUP, 0, 50},
        {SB_THUMBTRACK, 77, 77}, {SB_THUMBTRACK, 95, 90}, {SB_TOP, 0, 0}, {SB_LINEUP, 0, 0},
        {SB_BOTTOM, 0, 100}, {SB_ENDSCROLL, 0, 100},
    };
    for (const Case& c : cases) {
        // What the window sends its parent; the parent gives it back as CN_HSCROLL.
        Form->Perform(WM_HSCROLL, MakeWParam(Word(c.code), Word(c.pos)), reinterpret_cast<LPARAM>(sb->Handle()));
        EXPECT_EQ(sb->Position(), c.expected) << c.code;
    }
    EXPECT_EQ(log.size(), 10);
    EXPECT_EQ(log[5], QStringLiteral("5:95"));
    EXPECT_EQ(changes, 8);  // LINEUP at the top and ENDSCROLL change nothing
    // The user's click on the bar's arrow takes the same road.
    sb->Bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(sb->Position(), 98);
    EXPECT_EQ(sb->Bar()->value(), 98);
    sb->SetPageSize(20);
    EXPECT_EQ(sb->Bar()->maximum(), 81);  // Max - PageSize + 1
    EXPECT_THROW(sb->SetParams(0, 10, 5), EInvalidOperation);
    sb->SetKind(sbVertical);
    EXPECT_EQ(sb->Bar()->orientation(), Qt::Vertical);
}

// A horizontal scroll bar on a window read from the right reads from the
// right: Min puts its thumb at the right end, the left arrow and the thumb
// dragged to the left end go towards Max. Left to right the other way round;
// the reading direction does not turn a vertical bar.
TEST_F(RangeTest, AScrollBarReadsTheWayItsWindowDoes) {
    struct TLocaleBack {
        ~TLocaleBack() { SetSysLocaleMiddleEast(false); }
    } back;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        SetSysLocaleMiddleEast(rtl);
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        auto* h = new TScrollBar(Form);
        h->SetParent(Form);
        h->SetBounds(10, 10, 200, 17);
        h->SetParams(0, 0, 100);
        h->SetPageSize(10);
        auto* v = new TScrollBar(Form);
        v->SetParent(Form);
        v->SetKind(sbVertical);
        v->SetBounds(250, 10, 17, 200);
        v->SetParams(0, 0, 100);
        v->SetPageSize(10);
        Form->Show();
        ProcessEvents();
        ASSERT_EQ(h->ReadsFromTheRight(), rtl);
        EXPECT_FALSE(v->ReadsFromTheRight());
        QRect left = ScrollBarPart(h->Bar(), QStyle::SC_ScrollBarSubLine);
        QRect right = ScrollBarPart(h->Bar(), QStyle::SC_ScrollBarAddLine);
        if (left.left() > right.left()) std::swap(left, right);
        const TThumbSpan start = ShownThumb(h->Bar());
        if (rtl) EXPECT_LE(right.left() - start.Last, 3) << "at the right";
        else EXPECT_LE(start.First - left.right(), 3) << "at the left";
        ASSERT_TRUE(ClickScreen(CentreOf(rtl ? left : right)));
        ProcessEvents();
        EXPECT_EQ(h->Position(), 1);
        const int y = CentreOf(left).Y, to = rtl ? left.left() : right.right();
        const TPoint p(ShownThumb(h->Bar()).Centre(), y);
        ASSERT_TRUE(PressScreen(p));
        for (int i = 1; i <= 8; ++i) DragScreen(TPoint(p.X + (to - p.X) * i / 8, y));
        ReleaseScreen(TPoint(to, y));
        ProcessEvents();
        EXPECT_EQ(h->Position(), 91);  // Max less the page, less one
        // The vertical bar runs down either way.
        const TThumbSpan top = ShownThumb(v->Bar());
        ASSERT_TRUE(ClickScreen(CentreOf(ScrollBarPart(v->Bar(), QStyle::SC_ScrollBarAddLine))));
        ProcessEvents();
        EXPECT_EQ(v->Position(), 1);
        EXPECT_LE(top.First - ScrollBarPart(v->Bar(), QStyle::SC_ScrollBarSubLine).bottom(), 3) << "at the top";
        delete h;
        delete v;
        Form->Hide();
    }
}

TEST_F(RangeTest, ScrollBarThumbBeyondSixteenBitsAndItsFollower) {
    auto* sb = new TScrollBar(Form);
    sb->SetParent(Form);
    sb->SetKind(sbVertical);
    sb->SetParams(0, 0, 100000);
    std::vector<std::pair<int, int>> seen;  // code, the bar's position then
    sb->ScrollHook = [&](TWMScroll& m) { seen.emplace_back(m.ScrollCode(), sb->Position()); };
    Form->Show();
    // A thumb dragged past 65535 lands where it was let go, not 65536 lower.
    sb->Bar()->setSliderPosition(70000);
    EXPECT_EQ(sb->Position(), 70000);
    EXPECT_EQ(sb->TrackPosition(), 70000);
    sb->Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(sb->Position(), 70001);
    // The follower saw each notification after the bar had moved.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(SB_THUMBTRACK, 70000));
    EXPECT_EQ(seen[1], std::make_pair(SB_LINEDOWN, 70001));
    // A follower may let go of the bar while it is told.
    sb->ScrollHook = [&](TWMScroll&) { sb->ScrollHook = nullptr; };
    sb->Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_FALSE(bool(sb->ScrollHook));
    EXPECT_EQ(sb->Position(), 70002);
}

TEST_F(RangeTest, TrackBarPositionAndChange) {
    auto* t = new TTrackBar(Form);
    t->SetParent(Form);
    t->SetMax(20);
    int changes = 0;
    t->OnChange = [&](TObject*) { ++changes; };
    Form->Show();
    t->SetPosition(5);
    t->SetPosition(5);
    t->SetPosition(99);
    EXPECT_EQ(t->Position(), 20);
    EXPECT_EQ(changes, 2);
    t->SetFocus();
    PressKey(VK_LEFT);
    EXPECT_EQ(t->Position(), 19);
    EXPECT_EQ(changes, 3);
    t->SetMax(10);  // the position follows the range
    EXPECT_EQ(t->Position(), 10);
}

TEST_F(RangeTest, UpDownStepsTheAssociate) {
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    e->SetBounds(10, 10, 80, 21);
    auto* u = new TUpDown(Form);
    u->SetParent(Form);
    u->SetMin(0);
    u->SetMax(1500);
    u->SetIncrement(500);
    u->SetPosition(900);
    u->SetAssociate(e);
    std::vector<TUDBtnType> clicks;
    u->OnClick = [&](TObject*, TUDBtnType b) { clicks.push_back(b); };
    EXPECT_EQ(e->Width(), 80 - u->Width());  // the buttons sit beside the edit
    EXPECT_EQ(u->Left(), e->Left() + e->Width());
    const QChar sep = FormatSettings().ThousandSeparator;
    EXPECT_EQ(e->Text(), QStringLiteral("900"));
    Form->Show();
    Click(u, TPoint(5, 3));  // the upper half
    EXPECT_EQ(u->Position(), 1400);
    EXPECT_EQ(e->Text(), QStringLiteral("1") + sep + QStringLiteral("400"));
    Click(u, TPoint(5, 3));
    EXPECT_EQ(u->Position(), 1500);  // held at Max
    u->SetWrap(true);
    Click(u, TPoint(5, 3));
    EXPECT_EQ(u->Position(), 0);
    Click(u, TPoint(5, 18));  // the lower half
    EXPECT_EQ(u->Position(), 1500);
    ASSERT_EQ(clicks.size(), 4u);
    EXPECT_EQ(clicks[3], btPrev);
    e->SetText(QStringLiteral("700"));  // the edit's number is the position
    EXPECT_EQ(u->Position(), 700);
    e->SetFocus();
    PressKey(VK_DOWN);
    EXPECT_EQ(u->Position(), 200);
    u->OnChanging = [](TObject*, bool& allow) { allow = false; };
    PressKey(VK_UP);
    EXPECT_EQ(u->Position(), 200);
}

TEST_F(RangeTest, MonthCalendarClickLimitsAndWheel) {
    auto* c = new TMonthCalendar(Form);
    c->SetParent(Form);
    c->SetDate(EncodeDate(2026, 12, 12));
    int clicks = 0;
    c->OnClick = [&](TObject*) { ++clicks; };
    Form->Show();
    EXPECT_EQ(c->Calendar()->selectedDate(), QDate(2026, 12, 12));
    struct Case { int delta; double expected; } wheel[] = {
        {-120, EncodeDate(2026, 12, 13)}, {-240, EncodeDate(2026, 12, 15)}, {120, EncodeDate(2026, 12, 14)},
        {60, EncodeDate(2026, 12, 14)}, {60, EncodeDate(2026, 12, 13)},  // half notches add up
    };
    for (const Case& w : wheel) {
        Wheel(c, TPoint(50, 50), w.delta);
        EXPECT_EQ(c->Date(), w.expected) << w.delta;
    }
    EXPECT_EQ(c->Calendar()->selectedDate(), QDate(2026, 12, 13));
    EXPECT_EQ(clicks, 0);
    emit c->Calendar()->clicked(QDate(2026, 12, 20));  // what a release on a day emits
    EXPECT_EQ(c->Date(), EncodeDate(2026, 12, 20));
    EXPECT_EQ(clicks, 1);
    c->SetMaxDate(EncodeDate(2026, 12, 18));
    EXPECT_EQ(c->Date(), EncodeDate(2026, 12, 18));
    c->SetMinDate(EncodeDate(2026, 12, 1));
    c->SetDate(EncodeDate(2026, 11, 5));
    EXPECT_EQ(c->Date(), EncodeDate(2026, 12, 1));
    EXPECT_THROW(c->SetMinDate(EncodeDate(2027, 1, 1)), EInvalidOperation);
}

// A tall scroll bar's dotted groove, as the program's style paints it band
// by band, shows dot for dot what Qt's own Windows style paints in one go:
// the pages of an enabled bar and the whole groove of a disabled one, in
// both reading directions.
TEST_F(RangeTest, ATallGrooveShowsTheSameDotsAsOneFill) {
    for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode == bdLeftToRight ? "left to right" : "right to left");
        Form->SetBiDiMode(mode);
        TScrollBar* bars[2];
        for (int i = 0; i < 2; ++i) {
            bars[i] = new TScrollBar(Form);
            bars[i]->SetParent(Form);
            bars[i]->SetKind(sbVertical);
            // An odd top, so that a pattern begun anew at each band would show.
            bars[i]->SetBounds(20 + 40 * i, 13, 17, 261);
            bars[i]->SetParams(50, 0, 100);
            bars[i]->SetLargeChange(10);
        }
        bars[1]->SetEnabled(false);
        Form->Show();
        TestHooks::ProcessEvents();
        for (TScrollBar* bar : bars) {
            QWidget* w = bar->Handle();
            ASSERT_NE(qobject_cast<QProxyStyle*>(w->style()), nullptr) << "the program's own style paints the bar";
            const TPoint at = bar->ClientToScreen(TPoint(0, 0));
            const TRect place(at.X, at.Y, at.X + bar->Width(), at.Y + bar->Height());
            const QImage banded = TestHooks::GrabScreen(place);
            if (!SnapshotFolder().isEmpty())
                banded.save(SnapshotFolder() + QStringLiteral("ui_groove_%1_%2.png")
                                                   .arg(mode == bdLeftToRight ? QStringLiteral("ltr") : QStringLiteral("rtl"),
                                                        bar == bars[0] ? QStringLiteral("enabled") : QStringLiteral("disabled")));
            // The groove is dotted: two colours in turn along its middle column.
            const int x = banded.width() / 2, y = banded.height() / 4;
            EXPECT_NE(banded.pixel(x, y), banded.pixel(x, y + 1));
            std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Windows")));
            w->setStyle(plain.get());
            w->update();
            TestHooks::ProcessEvents();
            const QImage once = TestHooks::GrabScreen(place);
            w->setStyle(nullptr);
            EXPECT_EQ(banded, once) << (bar == bars[0] ? "enabled" : "disabled");
        }
        for (TScrollBar* bar : bars) delete bar;
        Form->Hide();
    }
}

}  // namespace
