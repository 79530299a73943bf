// Where drop-downs open, the size grip in their corner and the drop-down
// month calendar.

#include "controls/ToolCtrlsLx.h"

#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"
#include "tests/controls/PictureChecks.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ScopedDesktop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QCalendarWidget>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Pins the screen: 1024 wide, the work area WorkBottom pixels high.
struct TScreenScope {
    // Copied before the constructor body runs, so it holds the metrics from before this scope, and
    // a nested scope gives back those of the outer one.
    TMetricsProfile Saved = MetricsProfile();
    // The default of 738 leaves the lowest 30 of the 768 pixels outside the work area. Width and
    // height are fixed too, as the expected numbers in the tests depend on them.
    explicit TScreenScope(int WorkBottom = 738) {
        TMetricsProfile p = Saved;
        p.ScreenWidth = 1024;
        p.ScreenHeight = 768;
        p.WorkAreaHeight = WorkBottom;
        SetMetricsProfile(p);
    }
    // Metrics are global to the process, so without this the pinned screen would leak into the
    // tests that run next.
    ~TScreenScope() { SetMetricsProfile(Saved); }
};

// A drop-down that records the sides it is told about.
class TSideRecorder : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Kept in order of arrival and compared as a whole, so the test also fixes that the vertical
    // side is told before the horizontal one and that neither comes twice.
    std::vector<int> Sides;
protected:
    // The side message stops here. The rest must go on to the base class, or the control would no
    // longer react to its ordinary messages.
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == WM_DROPDOWNSIDELX) Sides.push_back(static_cast<int>(Message.WParam));
        else TCustomControl::Dispatch(Message);
    }
};

// Each row fixes the point, the size left after shrinking and the two sides reported for one
// position of the edit. The sides tell in which direction the drop-down extends from the edit,
// which is where a size grip has to sit.
TEST(DropDownPlacement, NearRectWithinTheWorkArea) {
    struct TCase {
        const char* Name;
        TRect Edit;
        int WorkBottom;
        int W, H;
        // The alignment gives a first left edge, which is then pushed back onto the screen. Right
        // aligned: 400 - 150 = 250. Centred: 300 + (100 - 150) / 2 = 275. Right aligned at 110
        // gives -40, moved to 0, and the side turns to right. Left aligned at 950 would end at
        // 1100, so it moves to 1024 - 150 = 874, and the side turns to left.
        TDropDownAlign Align;
        TPoint Point;
        int NewW, NewH;
        std::vector<int> Sides;
    };
    // Below is taken when the height fits there, otherwise the roomier side. With the edit at 500
    // to 521 and the work area ending at 621, 100 pixels are free below and 500 above, so the top
    // is 500 - 300 = 200. With 200 above and 100 below neither holds 300, so the height shrinks to
    // 200. With 150 below and 100 above it stays below, cut to 150.
    const TCase cases[] = {
        {"below", TRect(100, 100, 200, 121), 738, 150, 300, daLeft, TPoint(100, 121), 150, 300,
         {sgcpToBottom, sgcpToRight}},
        {"above, room for all", TRect(100, 500, 200, 521), 621, 150, 300, daLeft, TPoint(100, 200), 150, 300,
         {sgcpToTop, sgcpToRight}},
        {"above, shrunk", TRect(100, 200, 200, 221), 321, 150, 300, daLeft, TPoint(100, 0), 150, 200,
         {sgcpToTop, sgcpToRight}},
        {"below, shrunk", TRect(100, 100, 200, 121), 271, 150, 300, daLeft, TPoint(100, 121), 150, 150,
         {sgcpToBottom, sgcpToRight}},
        {"wider than the screen", TRect(100, 100, 200, 121), 738, 1200, 100, daLeft, TPoint(0, 121), 1024, 100,
         {sgcpToBottom, sgcpToLeft}},
        {"right aligned", TRect(300, 100, 400, 121), 738, 150, 100, daRight, TPoint(250, 121), 150, 100,
         {sgcpToBottom, sgcpToLeft}},
        {"centred", TRect(300, 100, 400, 121), 738, 150, 100, daCenter, TPoint(275, 121), 150, 100,
         {sgcpToBottom, sgcpToRight}},
        {"right aligned past the left edge", TRect(10, 100, 110, 121), 738, 150, 100, daRight, TPoint(0, 121), 150,
         100, {sgcpToBottom, sgcpToRight}},
        {"past the right edge", TRect(950, 100, 1020, 121), 738, 150, 100, daLeft, TPoint(874, 121), 150, 100,
         {sgcpToBottom, sgcpToLeft}},
    };
    for (const TCase& c : cases) {
        // Inside the loop because each row has its own work area; the old metrics are back before
        // the next row pins its own.
        TScreenScope screen(c.WorkBottom);
        TSideRecorder dropDown(nullptr);
        dropDown.SetBounds(0, 0, c.W, c.H);
        // No row expects this point, so a placement that left it unset would fail.
        TPoint p(-1, -1);
        PlaceDropDownNearRect(c.Edit, &dropDown, c.Align, p);
        EXPECT_EQ(p, c.Point) << c.Name;
        EXPECT_EQ(dropDown.Width(), c.NewW) << c.Name;
        EXPECT_EQ(dropDown.Height(), c.NewH) << c.Name;
        EXPECT_EQ(dropDown.Sides, c.Sides) << c.Name;
    }
}

// The edit is a child, so its position has to be turned into screen coordinates first: left 50 +
// 10 = 60, and bottom 60 + 20 + 21 = 101, where the drop-down begins.
TEST(DropDownPlacement, UnderControlUsesTheEditsScreenBounds) {
    TScreenScope screen;
    TWinControl panel(nullptr);  // a top-level window at (50, 60)
    panel.SetBounds(50, 60, 300, 200);
    TWinControl edit(nullptr);
    edit.SetParent(&panel);
    edit.SetBounds(10, 20, 100, 21);
    TSideRecorder dropDown(nullptr);
    dropDown.SetBounds(0, 0, 120, 80);
    TPoint p;
    PlaceDropDownUnderControl(&edit, &dropDown, daLeft, p);
    EXPECT_EQ(p, TPoint(60, 101));
}

// ---------------------------------------------------------------- size grip

TEST(SizeGrip, ChangePositionMirrorsTheCorner) {
    // The order must match the rows of the expected table, as the loop uses one index for both.
    const TSizeGripPostion corners[] = {sgpTopLeft, sgpTopRight, sgpBottomRight, sgpBottomLeft};
    // Rows: corners above; columns: to left, to right, to top, to bottom.
    const TSizeGripPostion expected[4][4] = {
        {sgpTopLeft, sgpTopRight, sgpTopLeft, sgpBottomLeft},
        {sgpTopLeft, sgpTopRight, sgpTopRight, sgpBottomRight},
        {sgpBottomLeft, sgpBottomRight, sgpTopRight, sgpBottomRight},
        {sgpBottomLeft, sgpBottomRight, sgpTopLeft, sgpBottomLeft},
    };
    // A change moves the grip along one axis and keeps the other: bottom right sent to the left
    // becomes bottom left, sent to the top it becomes top right. Asking for a side it is already
    // on changes nothing.
    for (int c = 0; c < 4; ++c)
        for (int side = 0; side < 4; ++side) {
            // A fresh grip for each pair, since the result depends on the corner it starts from.
            TSizeGripLx grip(nullptr);
            grip.SetPosition(corners[c]);
            // The column number is cast to the enum, so the table relies on its values running
            // left, right, top, bottom from 0.
            grip.ChangePosition(static_cast<TSizeGripChangePosition>(side));
            EXPECT_EQ(grip.Position(), expected[c][side]) << "corner " << c << " side " << side;
        }
}

// A new grip is a 17 by 17 triangle for the bottom right corner. The second half sets each corner
// in turn and checks the outline and the resize cursor that follow from it.
TEST(SizeGrip, DefaultsRegionAndCursor) {
    TSizeGripLx grip(nullptr);
    EXPECT_EQ(grip.Position(), sgpBottomRight);
    EXPECT_TRUE(grip.TriangleWindow());
    EXPECT_EQ(grip.Width(), 17);
    EXPECT_EQ(grip.Height(), 17);
    EXPECT_EQ(grip.Color(), clBtnFace);
    EXPECT_TRUE(grip.ControlStyle().Contains(csCaptureMouse));
    struct TCase {
        TSizeGripPostion Corner;
        std::vector<TPoint> Points;
        TCursor Cursor;
    };
    // The middle point is the right angle, lying in the corner itself, and the other two end the
    // long edge. The points are compared in order. The top corners end their edge a pixel short,
    // at 16 or 1 in place of 17 or 0.
    const TCase cases[] = {
        {sgpBottomRight, {TPoint(0, 17), TPoint(17, 17), TPoint(17, 0)}, crSizeNWSE},
        {sgpBottomLeft, {TPoint(17, 17), TPoint(0, 17), TPoint(0, 0)}, crSizeNESW},
        {sgpTopLeft, {TPoint(16, 0), TPoint(0, 0), TPoint(0, 16)}, crSizeNWSE},
        {sgpTopRight, {TPoint(17, 16), TPoint(17, 0), TPoint(1, 0)}, crSizeNESW},
    };
    TWinControl parent(nullptr);
    parent.SetBounds(0, 0, 100, 80);
    parent.HandleNeeded();
    for (const TCase& c : cases) {
        TSizeGripLx g(nullptr);
        g.SetParent(&parent);
        g.SetPosition(c.Corner);
        EXPECT_EQ(g.RegionPoints(), c.Points) << c.Corner;
        EXPECT_EQ(g.Cursor(), c.Cursor) << c.Corner;
        // Without the triangle there is no outline to cut the window to, so the list of points is
        // empty.
        g.SetTriangleWindow(false);
        EXPECT_TRUE(g.RegionPoints().empty());
    }
}

// The corner position comes from the parent's size less the grip's 17 pixels: 200 - 17 = 183 and
// 150 - 17 = 133.
TEST(SizeGrip, StaysGluedToItsCorner) {
    TWinControl parent(nullptr);
    parent.SetBounds(0, 0, 200, 150);
    TSizeGripLx grip(nullptr);
    grip.SetParent(&parent);
    grip.UpdatePosition();
    EXPECT_EQ(grip.BoundsRect(), TRect(183, 133, 200, 150));
    // Asking for other bounds of the same size does not move the grip: it returns to its corner
    // without a call of UpdatePosition.
    grip.SetBounds(10, 10, 17, 17);  // someone else moves it
    EXPECT_EQ(grip.BoundsRect(), TRect(183, 133, 200, 150));
    const struct {
        TSizeGripPostion Corner;
        TPoint At;
    } cases[] = {{sgpTopLeft, TPoint(0, 0)}, {sgpTopRight, TPoint(183, 0)}, {sgpBottomLeft, TPoint(0, 133)}};
    for (const auto& c : cases) {
        grip.SetPosition(c.Corner);
        grip.UpdatePosition();
        EXPECT_EQ(TPoint(grip.Left(), grip.Top()), c.At) << c.Corner;
    }
    // The last corner set above is the bottom left, so widening the parent from 200 to 300 still
    // leaves the grip at 0, 133.
    parent.SetBounds(0, 0, 300, 150);  // the parent does not move the grip itself
    grip.UpdatePosition();
    EXPECT_EQ(TPoint(grip.Left(), grip.Top()), TPoint(0, 133));
}

// The grip as the screen shows it in each corner of a list, read either
// way: stripes parallel to its long edge, the first along it, each next
// one a pixel nearer the corner, in highlight, shadow, shadow and face,
// four times over; the rest of the corner is the face.
TEST(SizeGrip, DrawsItsStripesTowardsItsCorner) {
    const TRightToLeftAllowed rightToLeft;
    // Per corner: the point of stripe k (0 the first) at step t along it.
    struct TCase {
        TSizeGripPostion Corner;
        std::function<TPoint(int k, int t)> Stripe;
    };
    // The width of a vertical scroll bar serves as the side of the square that is grabbed and as
    // the base of the stripe formulas.
    const int W = GetSystemMetrics(SM_CXVSCROLL);
    // With a W of 17, stripe 0 in the bottom right corner passes through (13, 4) at step 3, where
    // x + y = 17. Stripe 1 passes through (13, 5), one pixel nearer the corner. The formulas are
    // in screen pixels and are the same for both reading directions.
    const TCase cases[] = {
        {sgpBottomRight, [W](int k, int t) { return TPoint(W - 1 - t, 1 + t + k); }},  // x + y = W + k
        {sgpBottomLeft, [](int k, int t) { return TPoint(t, t + 1 + k); }},            // y - x = 1 + k
        {sgpTopRight, [](int k, int t) { return TPoint(t + 1 + k, t); }},              // x - y = 1 + k
        {sgpTopLeft, [W](int k, int t) { return TPoint(W - 2 - k - t, t); }},          // x + y = W - 2 - k
    };
    const TColor cycle[4] = {clBtnHighlight, clBtnShadow, clBtnShadow, clBtnFace};
    for (const bool rtl : {false, true}) {
        TForm host(nullptr);
        host.SetBorderStyle(bsNone);
        // A colour of its own for the host, so that what shows beside the triangle cannot pass for
        // one of the stripe colours.
        host.SetColor(clTeal);
        host.SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        host.SetBounds(300, 300, 120, 90);
        host.Show();
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(rtl ? "right to left, corner " : "left to right, corner ") +
                         std::to_string(c.Corner));
            auto* grip = new TSizeGripLx(&host);
            grip->SetParent(&host);
            grip->SetPosition(c.Corner);
            grip->UpdatePosition();
            // Showing and painting go through the event queue, so it has to run before the screen
            // is grabbed.
            TestHooks::ProcessEvents();
            const TPoint at = grip->ClientToScreen(TPoint(0, 0));
            const QImage seen = TestHooks::GrabScreen(TRect(at.X, at.Y, at.X + W, at.Y + W));
            // Eight stripes cover two full rounds of the four colours. Steps 3 and 6 keep away
            // from the ends of the stripes, which get shorter towards the corner.
            for (int k = 0; k < 8; ++k)
                for (const int t : {3, 6}) {
                    const TPoint p = c.Stripe(k, t);
                    EXPECT_TRUE(ShowsColor(seen, p.X, p.Y, cycle[k % 4])) << "stripe " << k << " at " << t;
                }
            // Across the long edge from the first stripe: the face, or the
            // host where the triangle leaves off.
            const TPoint outside = c.Stripe(-3, 6);
            EXPECT_FALSE(ShowsColor(seen, outside.X, outside.Y, clBtnHighlight));
            EXPECT_FALSE(ShowsColor(seen, outside.X, outside.Y, clBtnShadow));
            // Removed before the next corner is tried, so that one grip at a time is on the host.
            delete grip;
        }
    }
}

// A top-level parent with a grip, dragged by messages at screen points.
struct TGripDrag {
    // Without a parent of its own, so its bounds are screen coordinates and can be compared with
    // the work area directly.
    TWinControl Parent{nullptr};
    // Created with Parent as its owner and not deleted here.
    TSizeGripLx* Grip;
    // Counts the calls of OnParentResized.
    int Resized = 0;
    TGripDrag(TSizeGripPostion Corner, const TRect& Bounds) {
        Parent.SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
        Grip = new TSizeGripLx(&Parent);
        Grip->SetParent(&Parent);
        Grip->SetPosition(Corner);
        Grip->UpdatePosition();
        // The handler captures the address of this struct, so an object of this type must not be
        // copied or moved while the grip lives.
        Grip->OnParentResized = [this](TObject*) { ++Resized; };
    }
    // Mouse messages carry client coordinates, and the grip travels with the parent's corner
    // during a drag. The point is therefore converted anew for each message. The Word casts keep
    // the low 16 bits, so a negative coordinate survives the packing.
    LPARAM At(const TPoint& Screen) const {
        const TPoint c = Grip->ScreenToClient(Screen);
        return MakeLParam(Word(c.X), Word(c.Y));
    }
    void Press(const TPoint& Screen) { Grip->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(Screen)); }
    // Claims the left button is down even when nothing was pressed before, which lets a test tell
    // the button flag and the capture apart.
    void Move(const TPoint& Screen) { Grip->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(Screen)); }
    void Release(const TPoint& Screen) { Grip->Perform(WM_LBUTTONUP, 0, At(Screen)); }
};

// Each row drags by a distance from a point inside the grip, so where exactly it was gripped does
// not enter the result. The corner opposite the grip stays where it was.
TEST(SizeGrip, DraggingResizesTheParentWithinTheWorkArea) {
    TScreenScope screen;
    struct TCase {
        const char* Name;
        TSizeGripPostion Corner;
        TPoint Delta;
        TRect Expected;
    };
    // Bottom right by (30, 20): 300 + 30 = 330 and 250 + 20 = 270. Top left by (-30, -20): 100 -
    // 30 = 70 and 100 - 20 = 80, with 300 and 250 kept. Dragged too far, the moving edges stop at
    // 1024 and 738, or at 0 and 0.
    const TCase cases[] = {
        {"bottom-right grows", sgpBottomRight, TPoint(30, 20), TRect(100, 100, 330, 270)},
        {"bottom-right shrinks", sgpBottomRight, TPoint(-50, -40), TRect(100, 100, 250, 210)},
        {"bottom-right stops at the work area", sgpBottomRight, TPoint(2000, 2000), TRect(100, 100, 1024, 738)},
        {"top-left keeps the bottom-right corner", sgpTopLeft, TPoint(-30, -20), TRect(70, 80, 300, 250)},
        {"top-left stops at the work area", sgpTopLeft, TPoint(-500, -500), TRect(0, 0, 300, 250)},
        {"top-right", sgpTopRight, TPoint(10, -10), TRect(100, 90, 310, 250)},
        {"bottom-left", sgpBottomLeft, TPoint(-10, 10), TRect(90, 100, 300, 260)},
    };
    for (const TCase& c : cases) {
        TGripDrag d(c.Corner, TRect(100, 100, 300, 250));
        // Taken in screen coordinates before the drag, since the same client point lies elsewhere
        // on the screen once the parent has been resized.
        const TPoint start = d.Grip->ClientToScreen(TPoint(5, 5));
        // The press has to come first: it takes the mouse capture, without which a move is
        // ignored.
        d.Press(start);
        EXPECT_TRUE(d.Grip->MouseCapture()) << c.Name;
        d.Move(TPoint(start.X + c.Delta.X, start.Y + c.Delta.Y));
        d.Release(TPoint(start.X + c.Delta.X, start.Y + c.Delta.Y));
        EXPECT_EQ(d.Parent.BoundsRect(), c.Expected) << c.Name;
        // One press, move and release together report a single resize.
        EXPECT_EQ(d.Resized, 1) << c.Name;
        // The grip went along to its corner.
        const TRect g = d.Grip->BoundsRect();
        const bool right = c.Corner == sgpTopRight || c.Corner == sgpBottomRight;
        const bool bottom = c.Corner == sgpBottomLeft || c.Corner == sgpBottomRight;
        EXPECT_EQ(g.Left, right ? d.Parent.ClientWidth() - 17 : 0) << c.Name;
        EXPECT_EQ(g.Top, bottom ? d.Parent.ClientHeight() - 17 : 0) << c.Name;
    }
}

// Two conditions are tested one at a time: first a move without the button, then a move that has
// the button flag but comes after the release has given up the capture.
TEST(SizeGrip, MovesWithoutTheButtonOrCaptureDoNothing) {
    TScreenScope screen;
    TGripDrag d(sgpBottomRight, TRect(100, 100, 300, 250));
    const TPoint start = d.Grip->ClientToScreen(TPoint(5, 5));
    d.Grip->Perform(WM_MOUSEMOVE, 0, d.At(TPoint(start.X + 30, start.Y + 30)));
    d.Press(start);
    d.Release(start);
    d.Move(TPoint(start.X + 30, start.Y + 30));  // no capture any more
    EXPECT_EQ(d.Parent.BoundsRect(), TRect(100, 100, 300, 250));
    EXPECT_EQ(d.Resized, 0);
}

// ---------------------------------------------------------------- month calendar

class TComboOwner : public TComponent, public IComboEditLx {
public:
    TComboOwner() : TComponent(nullptr) {}
    // One entry for each close, holding whether the date was accepted. An empty list means that
    // the calendar has not asked to be closed.
    std::vector<bool> Closes;
    // Only records the call and leaves the calendar open, so a test can still read its date
    // afterwards.
    void CloseUp(bool Accept) override { Closes.push_back(Accept); }
};

struct TOpenCalendar {
    // Declared before the calendar, which needs it as its owner and reports its closing to it.
    TComboOwner Owner;
    TPopupMonthCalendarLx* Calendar;
    TOpenCalendar() {
        Calendar = new TPopupMonthCalendarLx(&Owner);
        // A fixed date, so that the sheet and the expected days do not depend on the day the test
        // runs.
        Calendar->SetDate(EncodeDate(2026, 12, 15));
        Calendar->SetBounds(100, 100, 10, 10);
        Calendar->HandleNeeded();
        Calendar->Show();
        // The Qt view is laid out while events run, and the helpers below measure its cells.
        TestHooks::ProcessEvents();
    }
    QCalendarWidget* Widget() const { return Calendar->Calendar(); }
    // Client point of the centre of a widget point.
    TPoint ClientOf(const QPoint& WidgetPoint) const {
        // Goes by way of the screen, because the Qt widget and the control's client area each
        // count from an origin of their own.
        const QPoint g = Widget()->mapToGlobal(WidgetPoint);
        return Calendar->ScreenToClient(TPoint(g.x(), g.y()));
    }
    // Looks a day up by the number shown in the sheet and returns the centre of its cell as a
    // client point. Row 0 holds the day names, so the search starts at row 1.
    TPoint DayCell(int Day) const {
        auto* view = Widget()->findChild<QAbstractItemView*>();
        auto* model = view->model();
        for (int r = 1; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex i = model->index(r, c);
                if (model->data(i).toInt() != Day) continue;
                // The sheet also shows the end of the month before and the start of the month
                // after. A 30 in row 1 or 2 belongs to the former, a 3 in row 5 to the latter.
                if ((Day > 20 && r < 3) || (Day < 8 && r > 3)) continue;  // a day of another month
                // The cell's rectangle is relative to the view's viewport, hence the step to the
                // widget before ClientOf.
                const QPoint centre = view->viewport()->mapTo(Widget(), view->visualRect(i).center());
                return ClientOf(centre);
            }
        // Means not found. It lies outside the client area, so it cannot be mistaken for a cell.
        return TPoint(-1, -1);
    }
    // Finds a part of the Qt calendar by its object name; as with DayCell, (-1, -1) means there is
    // none.
    TPoint ChildCentre(const char* Name) const {
        auto* w = Widget()->findChild<QWidget*>(QString::fromLatin1(Name));
        return w ? ClientOf(w->mapTo(Widget(), w->rect().center())) : TPoint(-1, -1);
    }
    // Takes a client point and sends the messages to the control, not to the Qt widget inside it.
    void Click(const TPoint& P) {
        Calendar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(Word(P.X), Word(P.Y)));
        Calendar->Perform(WM_LBUTTONUP, 0, MakeLParam(Word(P.X), Word(P.Y)));
    }
};

// The raised frame is 2 pixels on each side, so the client area is 4 smaller than the window both
// ways. Without the 3D look the frame width is 0 and the window gets a plain border style instead.
TEST(PopupMonthCalendar, WindowAndFrame) {
    TComboOwner owner;
    TPopupMonthCalendarLx cal(&owner);
    EXPECT_FALSE(cal.Visible());
    EXPECT_TRUE(cal.Ctl3D());
    EXPECT_TRUE(cal.ControlStyle().Contains(csReplicatable));
    EXPECT_EQ(cal.BorderWidth(), 2);
    // The styles and sizes below are those of a created window.
    cal.HandleNeeded();
    EXPECT_TRUE(cal.WindowStyle() & WS_POPUP);
    EXPECT_FALSE(cal.WindowStyle() & WS_BORDER);
    EXPECT_EQ(cal.WindowExStyle(), WS_EX_TOOLWINDOW);
    EXPECT_EQ(cal.ClientWidth(), cal.Width() - 4);
    EXPECT_EQ(cal.ClientHeight(), cal.Height() - 4);
    EXPECT_GT(cal.Width(), 100);
    cal.SetCtl3D(false);
    EXPECT_EQ(cal.BorderWidth(), 0);
    EXPECT_TRUE(cal.WindowStyle() & WS_BORDER);
}

TEST(PopupMonthCalendar, KeysCloseThroughTheOwner) {
    struct TCase {
        Word Key;
        std::vector<bool> Closes;
    };
    // Return accepts, Escape cancels and an arrow key stays with the calendar, so the owner hears
    // nothing of it.
    const TCase cases[] = {{VK_RETURN, {true}}, {VK_ESCAPE, {false}}, {VK_LEFT, {}}};
    for (const TCase& c : cases) {
        TOpenCalendar o;
        o.Calendar->Perform(WM_KEYDOWN, c.Key);
        EXPECT_EQ(o.Owner.Closes, c.Closes) << c.Key;
        // A second calendar, because the closes of the first would still be in its owner's list.
        TOpenCalendar w;
        const LRESULT r = w.Calendar->Perform(CM_WANTSPECIALKEY, c.Key);
        EXPECT_EQ(w.Owner.Closes, c.Closes) << c.Key;
        // The answer is nonzero for just those keys that close the calendar, which claims them
        // before they are treated as dialog keys.
        EXPECT_EQ(r != 0, !c.Closes.empty()) << c.Key;
    }
    TOpenCalendar o;
    const LRESULT code = o.Calendar->Perform(WM_GETDLGCODE);
    // Masked, so further bits in the answer do not matter.
    EXPECT_EQ(code & (DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS),
              DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS);
}

TEST(PopupMonthCalendar, ClickOnADayAcceptsIt) {
    TOpenCalendar o;
    const TPoint day = o.DayCell(22);
    // Stops here when the cell is missing, as a click at (-1, -1) would test something else.
    ASSERT_NE(day, TPoint(-1, -1));
    TDateTime at = 0;
    // Besides the kind of place, the hit test hands back the date under the point.
    EXPECT_EQ(o.Calendar->HitTest(day, &at), MCHT_CALENDARDATE);
    EXPECT_EQ(at, EncodeDate(2026, 12, 22));
    o.Click(day);
    EXPECT_EQ(o.Owner.Closes, std::vector<bool>{true});
    EXPECT_EQ(o.Calendar->Date(), EncodeDate(2026, 12, 22));
}

// The same outcome as above, but by Qt mouse events sent to the view itself, the way they arrive
// from a real mouse.
TEST(PopupMonthCalendar, RealClickOnADayAcceptsIt) {
    TOpenCalendar o;
    auto* view = o.Widget()->findChild<QAbstractItemView*>();
    auto* model = view->model();
    QPoint cell(-1, -1);
    // Stops at the first row holding a 9. The sheet has 42 cells, and with two days of November in
    // front and 31 of December, nine are left for January, so another 9 may stand in the last row.
    for (int r = 2; r < model->rowCount() && cell.x() < 0; ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->data(model->index(r, c)).toInt() == 9) cell = view->visualRect(model->index(r, c)).center();
    ASSERT_GE(cell.x(), 0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The last but one argument is the state of the buttons after the event: left while
        // pressing, none once released.
        QMouseEvent e(type, QPointF(cell), QPointF(view->viewport()->mapToGlobal(cell)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    EXPECT_EQ(o.Owner.Closes, std::vector<bool>{true});
    EXPECT_EQ(o.Calendar->Date(), EncodeDate(2026, 12, 9));
}

TEST(PopupMonthCalendar, ClicksElsewhereDoNotAccept) {
    TOpenCalendar o;
    const TPoint prev = o.ChildCentre("qt_calendar_prevmonth");
    const TPoint next = o.ChildCentre("qt_calendar_nextmonth");
    EXPECT_EQ(o.Calendar->HitTest(prev), MCHT_TITLEBTNPREV);
    EXPECT_EQ(o.Calendar->HitTest(next), MCHT_TITLEBTNNEXT);
    o.Click(prev);
    // One month back and one forward again, so the sheet shows December for the checks that
    // follow.
    o.Click(next);
    EXPECT_TRUE(o.Owner.Closes.empty());
    // The row of day names.
    auto* view = o.Widget()->findChild<QAbstractItemView*>();
    // Row 0 of the model is the line of day names; column 3 is just one of them.
    const QModelIndex header = view->model()->index(0, 3);
    const TPoint names = o.ClientOf(view->viewport()->mapTo(o.Widget(), view->visualRect(header).center()));
    EXPECT_EQ(o.Calendar->HitTest(names), MCHT_CALENDARDAY);
    o.Click(names);
    // Still empty, so the single false at the end comes from the press outside alone.
    EXPECT_TRUE(o.Owner.Closes.empty());
    // A press outside the client area closes without accepting.
    o.Calendar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(Word(-5), Word(-5)));
    EXPECT_EQ(o.Owner.Closes, std::vector<bool>{false});
}

TEST(PopupMonthCalendar, FocusLossClosesLater) {
    TOpenCalendar o;
    o.Calendar->Perform(WM_KILLFOCUS, 0);
    EXPECT_TRUE(o.Owner.Closes.empty()) << "posted, not at once";
    // The close waits in the message queue and reaches the owner when the events run.
    TestHooks::ProcessEvents();
    EXPECT_EQ(o.Owner.Closes, std::vector<bool>{false});
}

// The distance sits in the high word, 120 to a notch. Turning by -120 goes one day on, from the
// 15th to the 16th; 240 is two notches the other way, back to the 14th. Moving the date this way
// does not close the calendar.
TEST(PopupMonthCalendar, WheelMovesOneDayPerNotch) {
    TOpenCalendar o;
    o.Calendar->Perform(WM_MOUSEWHEEL, MakeWParam(0, Word(-120)), 0);
    EXPECT_EQ(o.Calendar->Date(), EncodeDate(2026, 12, 16));
    o.Calendar->Perform(WM_MOUSEWHEEL, MakeWParam(0, Word(240)), 0);
    EXPECT_EQ(o.Calendar->Date(), EncodeDate(2026, 12, 14));
    EXPECT_TRUE(o.Owner.Closes.empty());
}

TEST(PopupMonthCalendar, Snapshot) {
    // When empty, no picture is written, but the checks on the colours still run.
    const String folder = SnapshotFolder();
    // The calendar drops from a window of the program that has the focus;
    // its colours are those of an active window.
    TForm host(nullptr);
    host.SetBounds(0, 0, 200, 200);
    host.Show();
    host.SetFocus();
    TestHooks::ProcessEvents();
    TOpenCalendar o;
    const QImage picture = TestHooks::WindowPicture(o.Calendar);
    EXPECT_EQ(picture.size(), QSize(o.Calendar->Width(), o.Calendar->Height()));
    // Its raised frame, and the 15th in the highlight colour.
    EXPECT_TRUE(ShowsColor(picture, 0, 0, cl3DLight));
    // The frame is two lines thick: the pixel at 0, 0 is of the outer one, the pixel at 1, 1 of
    // the inner one.
    EXPECT_TRUE(ShowsColor(picture, 1, 1, clBtnHighlight));
    EXPECT_TRUE(ShowsColor(picture, o.Calendar->Width() - 1, o.Calendar->Height() - 1, cl3DDkShadow));
    // DayCell gives a client point, while the picture includes the frame, so the point has to be
    // converted.
    const TPoint day = PicturePoint(o.Calendar, o.Calendar, o.DayCell(15));
    // Of the 100 pixels around the centre more than 20 must be in the highlight colour; the digits
    // take up some of the others.
    EXPECT_GT(CountColor(picture, TRect(day.X - 5, day.Y - 5, day.X + 5, day.Y + 5), clHighlight), 20);
    if (!folder.isEmpty()) {
        EXPECT_FALSE(TestHooks::SaveWindowPicture(o.Calendar, folder, "controls_popup_calendar").isEmpty());
    }
}

}  // namespace
