// The grids' shared drawing style and resources as a person sees them: the
// tint of selected records in a focused and in an unfocused grid, the dark
// title of a selected column and indicator of a selected record, the plain
// colours of a display without true colour, a grid's own style.

#include "GridFixture.h"

#include "grid/DBGridLxResources.h"
#include "grid/DBGridLxSelection.h"
#include "grid/DBGridLxStyle.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QPalette>

namespace {


constexpr TColor Tint = TColor(0xEACACA);       // white lightened through the selection colour
constexpr TColor GreyTint = TColor(0xD4D4D4);   // white lightened through the button shadow
constexpr TColor DarkTitle = TColor(0x404040);

class TGridStyleTest : public TGridTest {
protected:
    void Ready(int Rows = 8) {
        MakeData(Rows);
        MakeGrid(400, 200);
        Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect, dgAlwaysShowSelection});
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Other->SetBounds(0, 210, 100, 20);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    TPoint Indicator(int DataRow) { return Centre(Grid->CellBoundsRect(0, DataRow + Grid->TopDataOffset())); }
    // A pixel of a data cell near its left bottom corner, clear of its text.
    TColor CellColor(const QImage& Img, int DataCol, int DataRow) {
        const TRect b = Grid->CellBoundsRect(DataCol + Grid->IndicatorOffset(), DataRow + Grid->TopDataOffset());
        return At(Img, b.Left + 2, b.Bottom - 2);
    }
    // Three records picked with Ctrl on their indicators; the last stays current.
    void SelectThree() {
        TestHooks::Click(Grid, Indicator(1));
        TestHooks::Click(Grid, Indicator(3), mbLeft, TShiftState{ssCtrl});
        TestHooks::Click(Grid, Indicator(5), mbLeft, TShiftState{ssCtrl});
        TestHooks::KeyUp(VK_CONTROL);
        ASSERT_EQ(Grid->SelectedRows()->Count(), 3);
        ASSERT_EQ(Data->FieldByName("id")->AsInteger(), 6);
    }
    TEdit* Other = nullptr;
};

}  // namespace

TEST(GridStyleColours, LightenAndBlend) {
    EXPECT_EQ(LightenColor(clWhite, clWhite, false), TColor(RGB(237, 237, 237)));
    EXPECT_EQ(LightenColor(clWhite, clWhite, true), TColor(RGB(255, 255, 255)));
    EXPECT_EQ(LightenColor(clWindow, clHighlight, true), Tint);
    EXPECT_EQ(LightenColor(clWindow, clBtnShadow, false), GreyTint);
    EXPECT_EQ(BlendColors(clBlack, clWhite, 85), TColor(RGB(85, 85, 85)));
}

// The shared pictures, font, shortcuts and cursors of the grid unit.
TEST(GridStyleResources, StartUpMakesTheSharedObjects) {
    InitDBGridLx();
    ASSERT_TRUE(GridDefaultStyle());
    ASSERT_TRUE(GridIndicatorImages());
    ASSERT_TRUE(GridSortMarkerImages());
    EXPECT_EQ(GridIndicatorImages()->Count(), 7);
    EXPECT_EQ(GridIndicatorImages()->Width(), 6);
    EXPECT_EQ(GridIndicatorImages()->Height(), 11);
    EXPECT_EQ(GridSortMarkerImages()->Count(), 5);
    EXPECT_EQ(GridSortMarkerImages()->Width(), 10);
    EXPECT_EQ(GridSortMarkerImages()->Height(), 9);
    AddWideIndicatorArrow();
    EXPECT_EQ(GridIndicatorImages()->Count(), 7);
    EXPECT_EQ(GridSortIndexFont()->Height(), -8);
    EXPECT_EQ(GridSortIndexFont()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(GridIncSearchShortCut, ShortCut('F', TShiftState{ssCtrl}));
    EXPECT_EQ(GridIncSearchNextShortCut, ShortCut(VK_RETURN, TShiftState{ssCtrl}));
    EXPECT_EQ(GridIncSearchPriorShortCut, ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift}));
    EXPECT_EQ(GridPrevRecordValueShortCut, ShortCut(0xDE, TShiftState{ssCtrl}));
    EXPECT_EQ(GridTitleFilterListShortCut, ShortCut('T', TShiftState{ssCtrl}));
    EXPECT_EQ(GridIncSearchTimeOut, 1500);
    EXPECT_NE(GetScreenCursor(crColumnSelectLx), GetScreenCursor(crDefault));
    try {
        LoadGridCursorResource(QStringLiteral("NOSUCHCURSORLX"));
        ADD_FAILURE() << "a missing cursor must stop the start-up";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot load cursor resource"));
    }
}

// The archive's look: three records picked, the current one in the
// selection colour, the other two lightened; grey once the focus leaves.
TEST_F(TGridStyleTest, SelectedRecordsAreTintedFocusedAndGreyUnfocused) {
    Ready();
    SelectThree();
    QImage img = Picture();
    Snapshot("grid-selection-focused");
    EXPECT_EQ(CellColor(img, 0, 5), TColor(ColorToRGB(clHighlight)));  // the current cell
    EXPECT_EQ(CellColor(img, 2, 5), Tint);                              // the rest of its row
    EXPECT_EQ(CellColor(img, 1, 1), Tint);
    EXPECT_EQ(CellColor(img, 3, 3), Tint);
    EXPECT_EQ(CellColor(img, 1, 2), TColor(ColorToRGB(clWindow)));
    // The indicators of the picked records are dark; the current one's mark
    // is the light arrow.
    const TRect ind = Grid->CellBoundsRect(0, 1 + Grid->TopDataOffset());
    EXPECT_EQ(At(img, ind.Left + 3, ind.Top + 3), DarkTitle);
    const TRect cur = Grid->CellBoundsRect(0, 5 + Grid->TopDataOffset());
    int white = 0;
    for (int y = cur.Top; y < cur.Bottom; ++y)
        for (int x = cur.Right - 11; x < cur.Right; ++x) white += At(img, x, y) == clWhite;
    EXPECT_GE(white, 10) << "the arrow of a selected current record is white";

    Other->SetFocus();
    TestHooks::ProcessEvents();
    ASSERT_FALSE(Grid->IsGridOrEditorFocused());
    img = Picture();
    Snapshot("grid-selection-unfocused");
    EXPECT_EQ(CellColor(img, 0, 5), TColor(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(CellColor(img, 2, 5), GreyTint);
    EXPECT_EQ(CellColor(img, 1, 1), GreyTint);
    EXPECT_EQ(CellColor(img, 1, 2), TColor(ColorToRGB(clWindow)));
}

// A column picked on its title strip: its title dark with white letters.
TEST_F(TGridStyleTest, SelectedColumnHasADarkTitle) {
    Ready();
    const TRect t = Grid->CellBoundsRect(2, 0);
    const QImage before = Picture();
    TestHooks::Click(Grid, TPoint(Centre(t).X, t.Bottom - 2));
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstColumns);
    const QImage img = Picture();
    Snapshot("grid-selected-column");
    EXPECT_NE(At(before, t.Left + 3, t.Top + 3), DarkTitle);
    EXPECT_EQ(At(img, t.Left + 3, t.Top + 3), DarkTitle);
    int light = 0;
    for (int y = t.Top + 2; y < t.Bottom - 2; ++y)
        for (int x = t.Left + 2; x < t.Right - 2; ++x) light += qGray(img.pixel(x, y)) > 180;
    EXPECT_GT(light, 10) << "the caption is white";
    // Other titles keep their colour.
    const TRect o = Grid->CellBoundsRect(3, 0);
    EXPECT_EQ(At(img, o.Left + 3, o.Top + 3), TColor(ColorToRGB(clBtnFace)));
}

// A display of 256 colours: no tints, the plain button face once unfocused
// and the selection colours while focused. The style hears of it from the
// system's colour change.
TEST_F(TGridStyleTest, PaletteDisplayShowsPlainColours) {
    Ready();
    SelectThree();
    const TMetricsProfile saved = MetricsProfile();
    TMetricsProfile palette = saved;
    palette.BitsPerPixel = 8;
    SetMetricsProfile(palette);
    QApplication::setPalette(QApplication::palette());  // a system colour change
    SendMessage(GridDefaultStyle()->WindowHandle(), WM_SYSCOLORCHANGE);
    EXPECT_FALSE(GridDisplayTrueColor());
    Grid->Invalidate();
    QImage img = Picture();
    EXPECT_EQ(CellColor(img, 1, 1), TColor(ColorToRGB(clHighlight)));
    Other->SetFocus();
    TestHooks::ProcessEvents();
    img = Picture();
    EXPECT_EQ(CellColor(img, 1, 1), TColor(ColorToRGB(clBtnFace)));
    SetMetricsProfile(saved);
    SendMessage(GridDefaultStyle()->WindowHandle(), WM_SYSCOLORCHANGE);
    EXPECT_TRUE(GridDisplayTrueColor());
}

// A grid's own style: registered with it, plain selection colours without
// the lightened look; nil and a freed style bring the shared one back.
TEST_F(TGridStyleTest, OwnStyleAndRestoringTheSharedOne) {
    Ready();
    SelectThree();
    EXPECT_EQ(Grid->Style(), GridDefaultStyle());
    EXPECT_TRUE(GridDefaultStyle()->GridInChangeNotification(Grid));
    auto own = std::make_unique<TDBGridLxStyle>();
    own->SetLuminateSelection(false);
    Grid->SetStyle(own.get());
    EXPECT_TRUE(own->GridInChangeNotification(Grid));
    EXPECT_FALSE(GridDefaultStyle()->GridInChangeNotification(Grid));
    QImage img = Picture();
    EXPECT_EQ(CellColor(img, 1, 1), TColor(ColorToRGB(clHighlight)));
    own->SetLuminateSelection(true);  // a change lays the grid out and repaints it
    img = Picture();
    EXPECT_EQ(CellColor(img, 1, 1), Tint);
    Grid->SetStyle(nullptr);
    EXPECT_EQ(Grid->Style(), GridDefaultStyle());
    EXPECT_FALSE(own->GridInChangeNotification(Grid));
    Grid->SetStyle(own.get());
    own.reset();
    EXPECT_EQ(Grid->Style(), GridDefaultStyle());
    EXPECT_TRUE(GridDefaultStyle()->GridInChangeNotification(Grid));
}

void CreateGridDefaultStyle();

// The shared style freed by itself takes its shared reference along: its
// grids are left without a style, and a grid made afterwards gets none
// (not a freed one) until the shared style is made again.
TEST_F(TGridStyleTest, TheSharedStyleFreedLeavesNoReference) {
    Ready();
    TDBGridLxStyle* shared = GridDefaultStyle();
    ASSERT_TRUE(shared);
    delete shared;
    EXPECT_EQ(GridDefaultStyle(), nullptr);
    EXPECT_EQ(Grid->Style(), nullptr);
    auto* later = new TTestDBGrid(Form);
    EXPECT_EQ(later->Style(), nullptr);
    delete later;
    CreateGridDefaultStyle();
    ASSERT_TRUE(GridDefaultStyle());
    Grid->SetStyle(nullptr);
    EXPECT_EQ(Grid->Style(), GridDefaultStyle());
}

// Nested long operations show one hourglass; the balancing pop brings the
// cursor back, a pop too many changes nothing.
TEST(GridSharedRoutines, WaitCursorNestsAndMisuseIsReported) {
    ASSERT_TRUE(Screen);
    Screen->SetCursor(crDefault);
    PushWaitCursor();
    PushWaitCursor();
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    PopWaitCursor();
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    PopWaitCursor();
    EXPECT_EQ(Screen->Cursor(), crDefault);
    Screen->SetCursor(crCross);
    PopWaitCursor();
    EXPECT_EQ(Screen->Cursor(), crCross);
    Screen->SetCursor(crDefault);
    EXPECT_THROW(RaiseGridOperationError("Grid index out of range"), EInvalidGridOperationLx);
    EXPECT_EQ(MakeRect(1, 2, 3, 4), TRect(1, 2, 3, 4));
    EXPECT_EQ(MaxInt2(-1, 2), 2);
    EXPECT_EQ(MinInt2(-1, 2), -1);
    EXPECT_EQ(IfThenInt(false, 1, 2), 2);
}

// One waiting message taken out of a window's queue: the others still
// arrive, in order; a quit request is never taken away.
TEST(GridSharedRoutines, DiscardingOneWaitingMessage) {
    std::vector<std::pair<UINT, WPARAM>> seen;
    HWND w = AllocateHWnd([&](TMessage& m) { seen.emplace_back(m.Msg, m.WParam); });
    constexpr UINT Id = WM_USER + 7;
    DiscardPendingMessage(w, Id);  // nothing queued: nothing happens
    for (WPARAM i = 1; i <= 3; ++i) PostMessage(w, Id, i);
    PostMessage(w, WM_QUIT, 5);
    DiscardPendingMessage(w, Id);
    DiscardPendingMessage(w, WM_QUIT);
    TestHooks::ProcessEvents();
    const std::vector<std::pair<UINT, WPARAM>> expected{{Id, 2}, {Id, 3}, {WM_QUIT, 5}};
    EXPECT_EQ(seen, expected);
    seen.clear();
    PostMessage(w, Id, 9);
    TestHooks::ProcessEvents();
    ASSERT_EQ(seen.size(), 1u) << "a later message is not dropped";
    DeallocateHWnd(w);
}

// The section a grid's column layout is kept under: the form's class, then
// the owners below the form with points between them.
TEST(GridSharedRoutines, StoragePathOfAComponent) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* panel = new TPanel(form.get());
    panel->SetName(QStringLiteral("P"));
    auto* onPanel = new TDBGridLx(panel);
    onPanel->SetName(QStringLiteral("G"));
    auto* onForm = new TDBGridLx(form.get());
    onForm->SetName(QStringLiteral("H"));
    TDBGridLx alone(nullptr);
    alone.SetName(QStringLiteral("Free"));
    struct TCase {
        TComponent* Component;
        const char* Expected;
    };
    for (const TCase& k : {TCase{onPanel, "TFormP.G"}, TCase{onForm, "TFormH"}, TCase{form.get(), "TForm"},
                           TCase{&alone, "Free"}, TCase{nullptr, ""}})
        EXPECT_EQ(ComponentStoragePath(k.Component), QString::fromLatin1(k.Expected));
}
