// The drag box and the move arrow: placement, orientation, hiding, the
// shared instances and the layered look.

#include "controls/GridsLxDrag.h"

#include "platform/gfx/Graphics.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A form that stands in for the grid the windows are shown for.
struct TDragFixture : ::testing::Test {
    // Made anew for every test. The expected positions are worked out from its client points.
    TForm* Form = nullptr;
    void SetUp() override {
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(120, 80, 300, 260);
        Form->Show();
        // Lets the show be handled before a test turns client points into screen points.
        TestHooks::ProcessEvents();
    }
    void TearDown() override {
        // The two shared windows outlive the test. They are hidden before the form goes, so that
        // none stays on the screen or starts the next test already visible.
        GetSharedGridMoveLine()->Hide();
        GetSharedGridDragBox()->Hide();
        delete Form;
    }
};

TRect BoundsOf(TControl* c) { return c->BoundsRect(); }

// The picture of the window with the colour-keyed pixels shown as gray, so
// that what the user sees can be checked in the snapshot.
void SaveKeyedPicture(TWinControl* w, const String& name) {
    const String folder = SnapshotFolder();
    if (folder.isEmpty()) return;
    QWidget* widget = w->Handle();
    QImage img = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion mask = widget->mask();
    // An empty mask means that the window has none and shows in full, so nothing is grayed out.
    if (!mask.isEmpty()) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!mask.contains(QPoint(x, y))) img.setPixel(x, y, qRgb(128, 128, 128));
    }
    // Scaled up so single pixels can be seen.
    img.scaled(img.width() * 8, img.height() * 8).save(folder + name + ".png");
}

}  // namespace

TEST_F(TDragFixture, NewWindowsHaveTheirDefaults) {
    TGridDragBoxLx box(nullptr);
    EXPECT_EQ(box.AlphaBlendValue(), 200);
    // Zero stands for no colour key: in the last test a box with this value and full opacity is
    // not layered.
    EXPECT_EQ(box.TransparentColorValue(), 0);
    EXPECT_EQ(box.Color(), cl3DDkShadow);
    EXPECT_EQ(box.BorderWidth(), 0);
    EXPECT_FALSE(box.Visible());

    TGridMoveLineLx line(nullptr);
    EXPECT_EQ(line.Width(), 7);
    EXPECT_EQ(line.Height(), 7);
    // White is both the window colour and the key 0xFFFFFF, so the ground is cut away and only the
    // red shapes are seen. The arrow needs no alpha for that and stays at 255.
    EXPECT_EQ(line.Color(), clWhite);
    EXPECT_EQ(line.AlphaBlendValue(), 255);
    EXPECT_EQ(line.TransparentColorValue(), 0xFFFFFF);
    EXPECT_TRUE(line.IsVert());
    EXPECT_FALSE(line.Visible());
    // Seven shapes for each direction exist from the start, whichever one is in use: the line and
    // two triangles built from bars 7, 5 and 3 pixels long. They are looked up by component name,
    // so renaming one breaks this test.
    const char* names[] = {"sHigh7", "sHigh5", "sHigh3", "sLine",   "sLow3",   "sLow5",   "sLow7",
                           "hLeft7", "hLeft5", "hLeft3", "hLine", "hRight3", "hRight5", "hRight7"};
    for (const char* n : names) {
        auto* s = dynamic_cast<TShape*>(line.FindComponent(QString::fromLatin1(n)));
        ASSERT_NE(s, nullptr) << n;
        EXPECT_EQ(s->Pen()->Color(), clRed) << n;
        EXPECT_EQ(s->Parent(), &line) << n;
    }
}

TEST_F(TDragFixture, VerticalArrowForAColumnDrop) {
    TGridMoveLineLx* line = GetSharedGridMoveLine();
    const TPoint at(50, 30);
    line->StartShow(Form, at, true, 200);
    const TPoint screen = Form->ClientToScreen(at);
    EXPECT_TRUE(line->Visible());
    // The window is 7 wide and shifted by 3, so its middle column lies on the asked x. Its height
    // is 200 + 8 = 208, starting 4 above the point.
    EXPECT_EQ(BoundsOf(line), Bounds(screen.X - 3, screen.Y - 4, 7, 208));
    // The line stretches; the triangles keep their 3-pixel size.
    struct { TShape* s; TRect r; bool shown; } cases[] = {
        {line->sHigh7, Bounds(0, 0, 7, 1), true},   {line->sHigh5, Bounds(1, 1, 5, 1), true},
        {line->sHigh3, Bounds(2, 2, 3, 1), true},   {line->sLine, Bounds(3, 3, 1, 202), true},
        {line->sLow3, Bounds(2, 205, 3, 1), true},  {line->sLow5, Bounds(1, 206, 5, 1), true},
        {line->sLow7, Bounds(0, 207, 7, 1), true},  {line->hLine, Bounds(3, 3, 1, 1), false},
        {line->hRight7, Bounds(6, 0, 1, 7), false},
    };
    // The shapes fill the height without a gap: three rows of triangle, 202 of line and three more
    // rows. The shapes of the other direction keep their places and are only made invisible.
    for (auto& c : cases) {
        EXPECT_EQ(BoundsOf(c.s), c.r) << c.s->Name().toStdString();
        EXPECT_EQ(c.s->Visible(), c.shown) << c.s->Name().toStdString();
    }
    SaveKeyedPicture(line, "grid_move_line_vertical");
}

TEST_F(TDragFixture, HorizontalArrowForARowDrop) {
    TGridMoveLineLx* line = GetSharedGridMoveLine();
    line->StartShow(Form, TPoint(10, 40), false, 120);
    const TPoint screen = Form->ClientToScreen(TPoint(10, 40));
    EXPECT_FALSE(line->IsVert());
    // Lying down, the length goes into the width, 120 + 8 = 128, while the shift stays 3 across
    // and 4 up as for the vertical arrow. The line takes 122 of it, and the right triangle starts
    // at 125.
    EXPECT_EQ(BoundsOf(line), Bounds(screen.X - 3, screen.Y - 4, 128, 7));
    EXPECT_EQ(BoundsOf(line->hLine), Bounds(3, 3, 122, 1));
    EXPECT_EQ(BoundsOf(line->hRight3), Bounds(125, 2, 1, 3));
    EXPECT_EQ(BoundsOf(line->hRight7), Bounds(127, 0, 1, 7));
    EXPECT_TRUE(line->hLeft7->Visible());
    EXPECT_FALSE(line->sLine->Visible());
    SaveKeyedPicture(line, "grid_move_line_horizontal");
}

TEST_F(TDragFixture, ColourKeyLeavesOnlyTheRedShapes) {
    TGridMoveLineLx* line = GetSharedGridMoveLine();
    line->StartShow(Form, TPoint(60, 20), true, 40);
    const QRegion mask = line->Handle()->mask();
    ASSERT_FALSE(mask.isEmpty());
    // A length of 40 gives 48 rows, 0 to 47. Row 2 is three pixels wide, x from 2 to 4, so (3, 2)
    // is kept and (1, 2) is not. The lower triangle mirrors this from row 45 on, and between the
    // triangles only x = 3 is left.
    struct { int x, y; bool kept; } px[] = {
        {0, 0, true}, {6, 0, true}, {3, 2, true}, {3, 20, true}, {0, 20, false}, {6, 20, false}, {1, 2, false},
        {0, 47, true}, {2, 45, true}, {0, 45, false},
    };
    for (auto& p : px) EXPECT_EQ(mask.contains(QPoint(p.x, p.y)), p.kept) << p.x << "," << p.y;
}

TEST_F(TDragFixture, TemporaryHideKeepsVisibleAndShowingAgainRestoresTheArrow) {
    TGridMoveLineLx* line = GetSharedGridMoveLine();
    line->StartShow(Form, TPoint(50, 30), true, 200);
    const TPoint pos = line->BoundsRect().TopLeft();
    // The window shrinks to nothing at the same corner and still counts as visible, so hiding for
    // a moment does not go through Hide.
    line->TemporaryHide();
    EXPECT_TRUE(line->Visible());
    EXPECT_EQ(BoundsOf(line), TRect(pos.X, pos.Y, pos.X, pos.Y));
    // The shapes are laid out again from the new length and not stretched from the collapsed size:
    // 100 gives a line of 102 and a last bar at row 107.
    line->StartShow(Form, TPoint(50, 30), true, 100);
    EXPECT_EQ(BoundsOf(line->sLine), Bounds(3, 3, 1, 102));
    EXPECT_EQ(BoundsOf(line->sLow7), Bounds(0, 107, 7, 1));
    line->Show();  // does nothing
    line->Hide();
    EXPECT_FALSE(line->Visible());
    // Only StartShow brings the arrow up. A plain Show after Hide leaves it hidden, as there is no
    // control or point to place it by.
    line->Show();
    EXPECT_FALSE(line->Visible());
}

TEST_F(TDragFixture, MovingFollowsTheControlsClientPoint) {
    TGridMoveLineLx* line = GetSharedGridMoveLine();
    line->StartShow(Form, TPoint(50, 30), true, 200);
    // Moving works out the same shift as showing does and keeps the size.
    line->MoveToFor(Form, TPoint(90, 30));
    const TPoint s = Form->ClientToScreen(TPoint(90, 30));
    EXPECT_EQ(BoundsOf(line), Bounds(s.X - 3, s.Y - 4, 7, 208));

    TGridDragBoxLx* box = GetSharedGridDragBox();
    box->StartShow(Form, TPoint(20, 10), 64, 24);
    const TPoint b = Form->ClientToScreen(TPoint(20, 10));
    EXPECT_TRUE(box->Visible());
    // The box has no shift: its corner lies exactly on the point.
    EXPECT_EQ(BoundsOf(box), Bounds(b.X, b.Y, 64, 24));
    box->MoveToFor(Form, TPoint(40, 12));
    const TPoint b2 = Form->ClientToScreen(TPoint(40, 12));
    EXPECT_EQ(BoundsOf(box), Bounds(b2.X, b2.Y, 64, 24));
    // The form with a width and a height resizes while moving. The StartShow below gets just one
    // size, which is the height, so the width of 80 set here remains.
    box->MoveToFor(Form, TPoint(0, 0), 80, 30);
    EXPECT_EQ(BoundsOf(box), Bounds(Form->ClientOrigin().X, Form->ClientOrigin().Y, 80, 30));
    box->StartShow(Form, TPoint(5, 5), 50);  // keeps the width
    EXPECT_EQ(box->Width(), 80);
    EXPECT_EQ(box->Height(), 50);
    SaveKeyedPicture(box, "grid_drag_box");
}

TEST_F(TDragFixture, SharedWindowsAreMadeOnceAndOwnedByTheApplication) {
    TGridDragBoxLx* box = GetSharedGridDragBox();
    TGridMoveLineLx* line = GetSharedGridMoveLine();
    EXPECT_EQ(GetSharedGridDragBox(), box);
    EXPECT_EQ(GetSharedGridMoveLine(), line);
    // The two window types are compared through their common base, as pointers to unrelated
    // classes cannot be compared directly.
    EXPECT_NE(static_cast<TWinControl*>(box), static_cast<TWinControl*>(line));
    // The application owns both, so the tests hide them but must not delete them.
    EXPECT_EQ(box->Owner(), Application);
    EXPECT_EQ(line->Owner(), Application);
}

TEST_F(TDragFixture, LayeredStyleFollowsOpacityAndColourKey) {
    TGridDragBoxLx box(nullptr);
    box.StartShow(Form, TPoint(0, 0), 30, 20);
    EXPECT_TRUE(box.WindowExStyle() & WS_EX_LAYERED);
    EXPECT_TRUE(box.WindowExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_EQ(box.WindowStyle() & WS_POPUP, WS_POPUP);
    // 200 of 255 is about 0.784. The margin allows for rounding on the way to the window system.
    EXPECT_NEAR(box.Handle()->windowOpacity(), 200 / 255.0, 0.01);
    // With full opacity and no key nothing needs a layered window, so the style goes away. A
    // colour key alone, set next, brings it back.
    box.SetAlphaBlendValue(255);
    EXPECT_FALSE(box.WindowExStyle() & WS_EX_LAYERED);
    EXPECT_DOUBLE_EQ(box.Handle()->windowOpacity(), 1.0);
    box.SetTransparentColorValue(clRed);
    EXPECT_TRUE(box.WindowExStyle() & WS_EX_LAYERED);
    // The box shows no red, so the key cuts nothing away.
    EXPECT_TRUE(box.Handle()->mask().contains(QPoint(10, 10)));
}
