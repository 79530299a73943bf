// Tool tips of cut-off titles and cells, data rows as tall as their texts,
// leaving the grid with a pending insert, the previous record's value and
// the drop-down box settings.

#include "GridFixture.h"

#include "grid/DBGridLxEditor.h"
#include "platform/ui/StdCtrls.h"

using namespace TestHooks;

namespace {

class TGridHintsTest : public TGridTest {
protected:
    TColumnLx* Col(int i) { return Grid->Columns()->GetColumn(i); }
    // The fixture's rows with a long name in the first record, on a grid.
    void MakeGridWithName(int Rows, const String& Name) {
        MakeData(Rows);
        Data->Edit();
        Data->FieldByName("name")->SetAsString(Name);
        Data->Post();
        MakeGrid();
    }
    // The hint request the framework sends for a point in the grid.
    THintInfo AskHint(TPoint At) {
        THintInfo info;
        info.HintControl = Grid;
        info.CursorPos = At;
        info.CursorRect = Grid->ClientRect();
        info.HintPos = Grid->ClientToScreen(TPoint(At.X, At.Y + 20));
        info.HintMaxWidth = 300;
        Grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    }
    TPoint CellPoint(int Column, int Row) {
        const TRect r = Grid->CellBoundsRect(Grid->DataToGridColumn(Column), Row);
        return TPoint(r.Left + 3, r.Top + 3);
    }
    // A grid read either way whose first record's name is cut in a column
    // with tool tips and an edit button that always shows; the points (in
    // client coordinates) over that cell's text and over its button.
    struct TCutCellWithButton {
        TColumnLx* Name;
        TRect Cell;
        TPoint OverText, OverButton;
    };
    TCutCellWithButton MakeCutCellWithButton(bool Rtl, int Rows) {
        SetSysLocaleMiddleEast(Rtl);
        MakeGridWithName(Rows, "очень длинное имя");
        Grid->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
        TColumnLx* name = Col(1);
        name->PickList()->Add("n1");
        name->SetAlwaysShowEditButton(true);
        name->SetWidth(70);
        name->SetToolTips(true);
        Grid->SetShowHint(true);
        ProcessEvents();
        const int bw = name->EditButtonsWidth();
        const TRect cell = Grid->CellBoundsRect(Grid->DataToGridColumn(1), 1);
        const int y = Centre(cell).Y;
        return {name, cell, TPoint(Rtl ? cell.Right - 10 : cell.Left + 10, y),
                TPoint(Rtl ? cell.Left + bw / 2 : cell.Right - bw / 2, y)};
    }
};

}  // namespace

TEST_F(TGridHintsTest, CutOffCellsAndTitlesShowTheirFullText) {
    MakeGridWithName(3, "очень длинное имя");
    Col(1)->SetWidth(40);
    Col(1)->SetToolTips(true);
    Col(1)->Title()->SetCaption("Наименование прибора");
    Col(1)->Title()->SetToolTips(true);
    Col(2)->Title()->SetHint("Сопротивление|Длинное пояснение");
    ProcessEvents();

    // A cut-off data cell: its full text where the cell is.
    const TPoint p = CellPoint(1, 1);
    THintInfo info = AskHint(p);
    EXPECT_EQ(info.HintStr, "очень длинное имя");
    const TRect cell = Grid->CellBoundsRect(Grid->DataToGridColumn(1), 1);
    EXPECT_EQ(info.CursorRect, cell);
    EXPECT_EQ(info.HintPos, Grid->ClientToScreen(TPoint(cell.Left - 1, cell.Top - 1)));
    EXPECT_EQ(info.HintData, Grid->HintFont());
    EXPECT_NE(info.HintWindowClass, nullptr);  // the tool-tips window
    // A text that fits shows nothing; nor does a column without tool tips.
    EXPECT_EQ(AskHint(CellPoint(1, 2)).HintStr, "");
    EXPECT_EQ(AskHint(CellPoint(0, 1)).HintStr, "");
    // A title that does not fit, and a title's own hint (its short part).
    EXPECT_EQ(AskHint(CellPoint(1, 0)).HintStr, "Наименование прибора");
    EXPECT_EQ(AskHint(CellPoint(2, 0)).HintStr, "Сопротивление");
    // Shown at once over tool-tip cells, after the usual pause elsewhere.
    auto pauseAt = [&](TPoint At) {
        MoveMouseScreen(Grid->ClientToScreen(At));
        int pause = -1;
        Grid->Perform(CM_HINTSHOWPAUSE, 0, reinterpret_cast<LPARAM>(&pause));
        return pause;
    };
    EXPECT_EQ(pauseAt(p), 0);
    EXPECT_EQ(pauseAt(CellPoint(0, 1)), Application->HintPause());
    EXPECT_EQ(pauseAt(CellPoint(2, 0)), Application->HintPause());
    // The grid's event may take over.
    Grid->OnDataHintShow = [](TCustomDBGridLx*, TPoint, TGridCoord, TPoint, TColumnLx*, TDBGridLxDataHintParams& P,
                              bool& Processed) {
        P.HintStr = "своё";
        Processed = true;
    };
    EXPECT_EQ(AskHint(CellPoint(0, 2)).HintStr, "своё");
}

// A multi-level title shows its own caption as a tool tip in its own band,
// never in the band it shares with its neighbours.
TEST_F(TGridHintsTest, AMultiLevelTitleTellsItsCaptionInItsOwnBand) {
    MakeGridWithName(3, "имя");
    Grid->SetUseMultiTitle(true);
    Col(1)->Title()->SetCaption("Прибор|Наименование прибора");
    Col(2)->Title()->SetCaption("Прибор|Значение");
    Col(1)->Title()->SetToolTips(true);
    Col(1)->SetWidth(40);
    ProcessEvents();
    const TRect cell = Grid->CellBoundsRect(Grid->DataToGridColumn(1), 0);
    const THintInfo low = AskHint(TPoint(cell.Left + 3, cell.Bottom - 3));
    EXPECT_EQ(low.HintStr, "Наименование прибора");
    EXPECT_EQ(low.CursorRect.Bottom, cell.Bottom);
    EXPECT_GT(low.CursorRect.Top, cell.Top + 3) << "the leaf's own band";
    EXPECT_EQ(AskHint(TPoint(cell.Left + 3, cell.Top + 3)).HintStr, "") << "the shared band above";
}

TEST_F(TGridHintsTest, ToolTipShowsOnTheScreenThroughTheHintPath) {
    MakeGridWithName(2, "очень длинное имя");
    Col(1)->SetWidth(40);
    Col(1)->SetToolTips(true);
    Grid->SetShowHint(true);
    ProcessEvents();
    const TPoint at = Grid->ClientToScreen(CellPoint(1, 1));
    Application->ActivateHint(at);
    ASSERT_NE(Application->HintWindow(), nullptr);
    EXPECT_EQ(Application->HintWindow()->Caption(), "очень длинное имя");
    QWidget* w = Application->HintWindow()->Handle();
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->isVisible());
    const TRect cell = Grid->CellBoundsRect(Grid->DataToGridColumn(1), 1);
    const TPoint expected = Grid->ClientToScreen(TPoint(cell.Left - 1, cell.Top - 1));
    EXPECT_EQ(w->mapToGlobal(QPoint(0, 0)), QPoint(expected.X, expected.Y));
    Application->CancelHint();
}

namespace {

// The application's hint settings, put back when a test ends, and no hint
// left on the screen.
struct THintSettings {
    int Pause = Application->HintPause(), HidePause = Application->HintHidePause();
    ~THintSettings() {
        Application->CancelHint();
        Application->SetHintPause(Pause);
        Application->SetHintHidePause(HidePause);
    }
};

bool ToolTipShown() {
    THintWindow* w = Application->HintWindow();
    return w && w->View() && w->View()->isVisible();
}

}  // namespace

// A cut-off cell's tool tip shows as soon as the mouse rests on it: the
// application asks the grid for the pause there, and the grid's program
// hears the question.
TEST_F(TGridHintsTest, ACutCellsToolTipShowsWithoutThePause) {
    THintSettings keep;
    Application->SetHintPause(60000);
    MakeGridWithName(2, "очень длинное имя");
    Col(1)->SetWidth(40);
    Col(1)->SetToolTips(true);
    Grid->SetShowHint(true);
    int asked = 0;
    Grid->OnHintShowPause = [&](TCustomDBGridLx*, TPoint, TGridCoord, TPoint, TColumnLx*, int&, bool&) { ++asked; };
    ProcessEvents();
    MoveMouseScreen(Grid->ClientToScreen(CellPoint(1, 1)));
    ASSERT_TRUE(WaitFor(ToolTipShown, 3000)) << "long before the application's pause of a minute";
    EXPECT_EQ(Application->HintWindow()->Caption(), "очень длинное имя");
    EXPECT_GT(asked, 0);
}

// A tool tip laid over its own cell lets the mouse pass: moving on inside
// the cell keeps it, the cell being still under the mouse; moving to
// another cell takes it away.
TEST_F(TGridHintsTest, AToolTipOverItsCellLetsTheMousePass) {
    THintSettings keep;
    MakeGridWithName(2, "очень длинное имя");
    Col(1)->SetWidth(40);
    Col(1)->SetToolTips(true);
    Grid->SetShowHint(true);
    ProcessEvents();
    const TPoint at = Grid->ClientToScreen(CellPoint(1, 1));
    MoveMouseScreen(at);
    ASSERT_TRUE(WaitFor(ToolTipShown, 3000));
    const TPoint on(at.X + 1, at.Y);
    QWidget* tip = Application->HintWindow()->View();
    ASSERT_TRUE(QRect(tip->mapToGlobal(QPoint(0, 0)), tip->size()).contains(QPoint(on.X, on.Y))) << "the tip covers it";
    MoveMouseScreen(on);
    ProcessEvents();
    EXPECT_TRUE(ToolTipShown());
    MoveMouseScreen(Grid->ClientToScreen(CellPoint(0, 2)));
    EXPECT_TRUE(WaitFor([] { return !ToolTipShown(); }, 3000));
}

// The program's OnDataHintShow sees the time-outs the application gives a
// tool tip and may change them: the tip goes after the HideTimeout the
// program leaves (the application's HintHidePause when it leaves it as it
// is), and comes back no more while the mouse stays on the cell.
TEST_F(TGridHintsTest, AToolTipGoesAfterTheHideTimeOutItsProgramLeaves) {
    const struct {
        const char* Name;
        int AppHidePause;
        int ProgramHide;  // -1: the program leaves it
    } cases[] = {
        {"the program's time", 60000, 300},
        {"the application's time", 300, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THintSettings keep;
        Application->SetHintHidePause(c.AppHidePause);
        MakeGridWithName(2, "очень длинное имя");
        Col(1)->SetWidth(40);
        Col(1)->SetToolTips(true);
        Grid->SetShowHint(true);
        int seenHide = -1, seenReshow = -1;
        Grid->OnDataHintShow = [&](TCustomDBGridLx*, TPoint, TGridCoord, TPoint, TColumnLx*, TDBGridLxDataHintParams& P,
                                   bool&) {
            seenHide = P.HideTimeout;
            seenReshow = P.ReshowTimeout;
            if (c.ProgramHide >= 0) P.HideTimeout = c.ProgramHide;
        };
        ProcessEvents();
        const TPoint at = Grid->ClientToScreen(CellPoint(1, 1));
        MoveMouseScreen(at);
        ASSERT_TRUE(WaitFor(ToolTipShown, 3000));
        EXPECT_EQ(Application->HintWindow()->Caption(), "очень длинное имя");
        EXPECT_EQ(seenHide, c.AppHidePause);
        EXPECT_EQ(seenReshow, 0);
        EXPECT_TRUE(WaitFor([] { return !ToolTipShown(); }, 3000)) << "far sooner than a minute";
        // A move inside the cell does not bring it back.
        MoveMouseScreen(TPoint(at.X + 1, at.Y));
        EXPECT_FALSE(WaitFor(ToolTipShown, 200));
        TearDown();
    }
}

// A program that sets ReshowTimeout is asked again for the tool tip while
// the mouse rests on the cell: the tip shows what it says the next time.
TEST_F(TGridHintsTest, AToolTipIsAskedAgainAfterItsReshowTimeOut) {
    THintSettings keep;
    Application->SetHintPause(10);
    MakeGridWithName(2, "n");
    Grid->SetShowHint(true);
    int asked = 0;
    Grid->OnDataHintShow = [&](TCustomDBGridLx*, TPoint, TGridCoord, TPoint, TColumnLx*, TDBGridLxDataHintParams& P,
                               bool& Processed) {
        ++asked;
        P.HintStr = QStringLiteral("показание %1").arg(asked);
        P.ReshowTimeout = 50;
        Processed = true;
    };
    ProcessEvents();
    MoveMouseScreen(Grid->ClientToScreen(CellPoint(1, 1)));
    ASSERT_TRUE(WaitFor(ToolTipShown, 3000));
    EXPECT_TRUE(WaitFor([] { return ToolTipShown() && Application->HintWindow()->Caption() == "показание 3"; }, 3000));
}

namespace {

// Counts the times a widget is hidden: a tool tip that goes and comes back
// between two looks still counts.
class THideCounter : public QObject {
public:
    int Hides = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) ++Hides;
        return false;
    }
};

// The tool tip on the screen, in the grid's client coordinates.
TRect ToolTipPlace(TControl* Grid) {
    QWidget* tip = Application->HintWindow()->View();
    const TPoint o = Grid->ClientToScreen(TPoint(0, 0));
    const QPoint p = tip->mapToGlobal(QPoint(0, 0));
    return TRect(p.x() - o.X, p.y() - o.Y, p.x() - o.X + tip->width(), p.y() - o.Y + tip->height());
}

}  // namespace

// The tool tip of a cut cell and of a cut title stands over its cell, its
// text where the cell's begins (at the cell's left, or at its right when
// the grid reads from the right), and stays while the mouse moves on inside
// the cell, without going away for a moment; in another cell it goes.
TEST_F(TGridHintsTest, AToolTipStaysOverItsCellWhileTheMouseMovesInsideInBothDirections) {
    const struct {
        const char* Name;
        bool Rtl;
        int Row;  // 0 the title, 1 the first record
        const char* Text;
    } cases[] = {
        {"data cell, left to right", false, 1, "очень длинное имя"},
        {"title, left to right", false, 0, "Наименование прибора"},
        {"data cell, right to left", true, 1, "очень длинное имя"},
        {"title, right to left", true, 0, "Наименование прибора"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THintSettings keep;
        SetSysLocaleMiddleEast(c.Rtl);
        MakeGridWithName(2, "очень длинное имя");
        Grid->SetBiDiMode(c.Rtl ? bdRightToLeft : bdLeftToRight);
        Col(1)->SetWidth(40);
        Col(1)->SetToolTips(true);
        Col(1)->Title()->SetCaption("Наименование прибора");
        Col(1)->Title()->SetToolTips(true);
        Grid->SetShowHint(true);
        ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), c.Rtl);
        const TRect cell = Grid->CellBoundsRect(Grid->DataToGridColumn(1), c.Row);
        const TPoint at = Grid->ClientToScreen(Centre(cell));
        MoveMouseScreen(at);
        ASSERT_TRUE(WaitFor(ToolTipShown, 3000));
        EXPECT_EQ(Application->HintWindow()->Caption(), QString::fromUtf8(c.Text));
        const TRect tip = ToolTipPlace(Grid);
        if (c.Rtl) EXPECT_EQ(tip.Right, cell.Right + 1);
        else EXPECT_EQ(tip.Left, cell.Left - 1);
        EXPECT_EQ(tip.Top, cell.Top - 1);
        THideCounter hides;
        Application->HintWindow()->View()->installEventFilter(&hides);
        for (const int dx : {2, -3, 4, -8}) {
            MoveMouseScreen(TPoint(at.X + dx, at.Y + (dx > 0 ? 1 : -1)));
            ProcessEvents();
            EXPECT_TRUE(ToolTipShown()) << "moved by " << dx;
        }
        EXPECT_EQ(hides.Hides, 0) << "the tip never went";
        EXPECT_EQ(ToolTipPlace(Grid).Left, tip.Left);
        MoveMouseScreen(Grid->ClientToScreen(CellPoint(0, 2)));
        EXPECT_TRUE(WaitFor([] { return !ToolTipShown(); }, 3000));
        Application->HintWindow()->View()->removeEventFilter(&hides);
        TearDown();
        SetSysLocaleMiddleEast(false);
    }
}

// A cell whose edit button always shows gives the tool tip of its cut text
// over the text, none over the button: the button stands at the cell's
// right end, or at its left end when the grid reads from the right.
TEST_F(TGridHintsTest, NoToolTipOverACellsButtonInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        THintSettings keep;
        const TCutCellWithButton c = MakeCutCellWithButton(rtl, 2);
        ASSERT_GT(c.Name->EditButtonsWidth(), 0);
        const TRect cell = c.Cell;
        const int y = c.OverText.Y;
        const int overButton = c.OverButton.X;
        const int overText = c.OverText.X;
        // The button is where the mouse is meant to be over it: its face
        // there, not the cell's white.
        const QImage img = Picture();
        const int ox = Grid->ClientToScreen(TPoint(0, 0)).X - Grid->Handle()->mapToGlobal(QPoint(0, 0)).x();
        EXPECT_NE(At(img, overButton + ox, cell.Top + 3), ColorToRGB(clWindow));
        EXPECT_EQ(At(img, overText + ox, cell.Top + 3), ColorToRGB(clWindow));
        Snapshot(rtl ? "grid-tool-tip-button-rtl" : "grid-tool-tip-button-ltr");
        MoveMouseScreen(Grid->ClientToScreen(TPoint(overText, y)));
        ASSERT_TRUE(WaitFor(ToolTipShown, 3000));
        EXPECT_EQ(Application->HintWindow()->Caption(), "очень длинное имя");
        const TRect tip = ToolTipPlace(Grid);
        if (rtl) EXPECT_EQ(tip.Right, cell.Right + 1);
        else EXPECT_EQ(tip.Left, cell.Left - 1);
        MoveMouseScreen(Grid->ClientToScreen(TPoint(overButton, y)));
        EXPECT_TRUE(WaitFor([] { return !ToolTipShown(); }, 3000));
        EXPECT_FALSE(WaitFor(ToolTipShown, 300)) << "no tip comes over the button";
        TearDown();
        SetSysLocaleMiddleEast(false);
    }
}

// A cut cell's tool tip goes when the mouse leaves the program's windows
// (onto the desktop), as it goes when the mouse leaves the cell, and shows
// again when the mouse comes back onto the same cell, either reading way.
// A tip standing beside the program's windows (a right-aligned value cut by
// the grid's far edge shows where its whole column ends) lets the mouse
// through as any tip does: the mouse going onto it has left the program.
TEST_F(TGridHintsTest, AToolTipGoesWithTheMouseOutOfTheProgramAndComesBackWithItInBothDirections) {
    const struct {
        const char* Name;
        bool OntoTheTip;
    } ways[] = {
        {"onto the desktop", false},
        {"onto a tip beside the program", true},
    };
    for (const auto& way : ways)
        for (const bool rtl : {false, true}) {
            SCOPED_TRACE(way.Name);
            SCOPED_TRACE(rtl ? "right to left" : "left to right");
            THintSettings keep;
            SetSysLocaleMiddleEast(rtl);
            MakeGridWithName(2, "очень длинное имя");
            // Desktop on both sides of the form.
            const TRect screen = Screen->Monitors(0).BoundsRect;
            Form->SetBounds(screen.Left + (screen.Width() - Form->Width()) / 2, Form->Top(), Form->Width(),
                            Form->Height());
            Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
            Col(1)->SetWidth(40);
            Col(1)->SetToolTips(true);
            Col(2)->SetWidth(500);
            Col(2)->SetAlignment(taRightJustify);
            Col(2)->SetToolTips(true);
            Grid->SetShowHint(true);
            ProcessEvents();
            ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
            const int column = way.OntoTheTip ? 2 : 1;
            const TPoint at = Grid->ClientToScreen(Centre(Grid->CellBoundsRect(Grid->DataToGridColumn(column), 1)));
            MoveMouseScreen(at);
            ASSERT_TRUE(WaitFor(ToolTipShown, 3000));
            // The desktop beside the form, where no window of the program
            // is, or the tip standing there.
            TPoint away(rtl ? Form->Left() - 60 : Form->Left() + Form->Width() + 60, at.Y);
            if (way.OntoTheTip) {
                QWidget* tip = Application->HintWindow()->View();
                away = Centre(ScreenRectOfWidget(tip));
                ASSERT_FALSE(ScreenRectOfWidget(Form->Handle()).Contains(away)) << "the tip stands beside the form";
                ASSERT_EQ(WindowAtScreen(away), tip);
            } else {
                ASSERT_EQ(WindowAtScreen(away), nullptr);
            }
            MoveMouseScreen(away);
            ProcessEvents();
            EXPECT_FALSE(ToolTipShown()) << "the tip goes with the mouse";
            MoveMouseScreen(at);
            EXPECT_TRUE(WaitFor(ToolTipShown, 3000)) << "back on the same cell, the tip shows again";
            TearDown();
            SetSysLocaleMiddleEast(false);
        }
}

// A turn of the wheel or a key that moves the rows under a cut cell's tool
// tip takes the tip away: it would tell of a record no longer there.
TEST_F(TGridHintsTest, AToolTipGoesWhenTheWheelOrAKeyMovesTheRowsUnderItInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        THintSettings keep;
        SetSysLocaleMiddleEast(rtl);
        MakeGridWithName(30, "очень длинное имя");
        Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        Col(1)->SetWidth(40);
        Col(1)->SetToolTips(true);
        Grid->SetShowHint(true);
        Grid->SetFocus();
        ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        const TPoint at = Grid->ClientToScreen(Centre(Grid->CellBoundsRect(Grid->DataToGridColumn(1), 1)));
        const TPoint aside = Grid->ClientToScreen(CellPoint(0, 2));
        // The first record at the top, the last one shown current, and the
        // tip over the first record's name.
        const auto tipOverTheFirstRecord = [&] {
            Data->First();
            ProcessEvents();
            Data->MoveBy(Grid->VisibleDataRowsCount() - 1);
            ProcessEvents();
            MoveMouseScreen(aside);
            ProcessEvents();
            MoveMouseScreen(at);
            return CellText(1, 0) == "очень длинное имя" && WaitFor(ToolTipShown, 3000) &&
                   Application->HintWindow()->Caption() == "очень длинное имя";
        };
        ASSERT_TRUE(tipOverTheFirstRecord());
        EXPECT_TRUE(WheelScreen(at, -120));
        ProcessEvents();
        EXPECT_EQ(CellText(1, 0), "n2") << "the rows moved under the tip";
        EXPECT_FALSE(ToolTipShown()) << "after the wheel";
        ASSERT_TRUE(tipOverTheFirstRecord());
        PressKey(VK_DOWN);
        ProcessEvents();
        EXPECT_EQ(CellText(1, 0), "n2") << "the rows moved under the tip";
        EXPECT_FALSE(ToolTipShown()) << "after the key";
        TearDown();
        SetSysLocaleMiddleEast(false);
    }
}

// A tool tip is written in the hint's own text colour, whatever colour the
// cell's font has: the cut text of a red column shows dark on the tip.
TEST_F(TGridHintsTest, AToolTipIsWrittenInTheHintsTextColour) {
    THintSettings keep;
    MakeGridWithName(2, "очень длинное имя");
    Col(1)->SetWidth(40);
    Col(1)->SetToolTips(true);
    Col(1)->Font()->SetColor(clRed);
    Grid->SetShowHint(true);
    ProcessEvents();
    MoveMouseScreen(Grid->ClientToScreen(CellPoint(1, 1)));
    ASSERT_TRUE(WaitFor(ToolTipShown, 3000));
    ProcessEvents();
    const QImage tip = GrabScreen(ScreenRectOfWidget(Application->HintWindow()->View()));
    // Inside the tip's border.
    const TRect text(2, 2, tip.width() - 2, tip.height() - 2);
    const int red = CountWhere(tip, text, [](QRgb p) { return qRed(p) > qGreen(p) + 80 && qRed(p) > qBlue(p) + 80; });
    const int dark = CountWhere(tip, text, [](QRgb p) { return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90; });
    EXPECT_EQ(red, 0);
    EXPECT_GT(dark, 30) << "the text is there, in the text colour";
}

// A window system that hands a tool tip the input meant for what lies
// under it (an X server that has lost the tip's input shape): a click on
// the tip over a cut cell makes the cell's row current, a press on the
// cell's button under the tip opens the cell's list, a double click
// reaches the grid and a turn of the wheel scrolls it, as if the tip were
// not there, either reading way.
TEST_F(TGridHintsTest, InputOnAToolTipReachesTheCellUnderItInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        THintSettings keep;
        const TCutCellWithButton c = MakeCutCellWithButton(rtl, 3);
        int doubleClicks = 0;
        Grid->OnDblClick = [&](TObject*) { ++doubleClicks; };
        TestHooks::TInputShapesLost lost;
        const TPoint overText = Grid->ClientToScreen(c.OverText);
        const TPoint overButton = Grid->ClientToScreen(c.OverButton);
        // The tip over the first record's cell, from its text to beyond the
        // cell's button, while the last record is the current one.
        const auto tipOverTheCell = [&] {
            MoveMouseScreen(Grid->ClientToScreen(Centre(Grid->CellBoundsRect(Grid->DataToGridColumn(0), 2))));
            ProcessEvents();
            MoveMouseScreen(overText);
            if (!WaitFor(ToolTipShown, 3000)) return false;
            QWidget* tip = Application->HintWindow()->View();
            return WindowAtScreen(overText) == tip && WindowAtScreen(overButton) == tip;
        };
        Data->Last();
        ASSERT_TRUE(tipOverTheCell());
        EXPECT_TRUE(ClickScreen(overText));
        ProcessEvents();
        EXPECT_EQ(Data->RecNo(), 1) << "the row under the tip became current";
        EXPECT_FALSE(ToolTipShown());
        // The button under the tip: its press opens the list.
        Data->First();
        ASSERT_TRUE(tipOverTheCell());
        EXPECT_TRUE(ClickScreen(overButton));
        auto* e = dynamic_cast<TDBGridInplaceEdit*>(Grid->InplaceEditor());
        EXPECT_TRUE(WaitFor([&] { return e && e->ListVisible(); }, 3000)) << "the cell's list opened";
        PressKey(VK_ESCAPE);
        PressKey(VK_ESCAPE);
        ProcessEvents();
        // A double click on the tip is the grid's.
        Data->Last();
        ASSERT_TRUE(tipOverTheCell());
        EXPECT_TRUE(DoubleClickScreen(overText));
        ProcessEvents();
        EXPECT_EQ(doubleClicks, 1);
        // A turn of the wheel on the tip moves the grid's current record.
        Grid->SetEditorMode(false);
        Data->First();
        ASSERT_TRUE(tipOverTheCell());
        EXPECT_TRUE(WheelScreen(overText, -120));
        ProcessEvents();
        EXPECT_EQ(Data->RecNo(), 2);
        TearDown();
        SetSysLocaleMiddleEast(false);
    }
}

// A right-aligned value in a column that the grid's far edge cuts shows its
// tool tip though the text would fit the whole column; where the grid ends
// at the edge of the screen, the tip asked for beyond it shows whole at
// that edge, over the cell's row. Read from the right, the far edge is the
// left one.
TEST_F(TGridHintsTest, ARightAlignedValueCutByTheGridsEdgeShowsItsTipOnTheScreenInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        THintSettings keep;
        Application->SetHintPause(10);
        SetSysLocaleMiddleEast(rtl);
        MakeData(3);
        const int W = 400;
        MakeGrid(W, 200);
        // The grid's far edge on the screen's edge.
        const TRect screen = Screen->Monitors(0).BoundsRect;
        Form->SetBounds(rtl ? screen.Left : screen.Right - W, 50, W + 40, 240);
        Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        Grid->SetShowHint(true);
        for (int i = 0; i < 3; ++i) Col(i)->SetWidth(150);
        TColumnLx* val = Col(2);
        val->SetAlignment(taRightJustify);
        val->SetToolTips(true);
        ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        const TRect cell = Grid->CellBoundsRect(Grid->DataToGridColumn(2), 1);
        ASSERT_LT(cell.Width(), 150) << "the grid's edge cuts the column";
        MoveMouseScreen(Grid->ClientToScreen(Centre(cell)));
        ASSERT_TRUE(WaitFor(ToolTipShown, 3000));
        EXPECT_EQ(Application->HintWindow()->Caption(), "1,5");
        const TRect tip = ScreenRectOfWidget(Application->HintWindow()->View());
        EXPECT_GE(tip.Left, screen.Left);
        EXPECT_LE(tip.Right, screen.Right);
        EXPECT_EQ(rtl ? tip.Left : tip.Right, rtl ? screen.Left : screen.Right) << "at the screen's edge";
        EXPECT_EQ(tip.Top, Grid->ClientToScreen(TPoint(0, cell.Top - 1)).Y);
        // A value that fits a column the edge does not cut: no tip.
        Col(0)->SetAlignment(taRightJustify);
        Col(0)->SetToolTips(true);
        MoveMouseScreen(Grid->ClientToScreen(Centre(Grid->CellBoundsRect(Grid->DataToGridColumn(0), 1))));
        EXPECT_TRUE(WaitFor([] { return !ToolTipShown(); }, 3000));
        EXPECT_FALSE(WaitFor(ToolTipShown, 300));
        TearDown();
        SetSysLocaleMiddleEast(false);
    }
}

// The tool tip of a data cell is written in the grid's hint font: a
// program's handler changes that font through Params; a font of its own
// put in its place is not used.
TEST_F(TGridHintsTest, ADataCellsTipIsWrittenInTheGridsHintFont) {
    THintSettings keep;
    Application->SetHintPause(10);
    MakeGridWithName(3, "n");
    Grid->SetShowHint(true);
    TFont own;
    own.SetSize(30);
    Grid->OnDataHintShow = [&](TCustomDBGridLx*, TPoint, TGridCoord, TPoint, TColumnLx*, TDBGridLxDataHintParams& P,
                               bool& Processed) {
        P.HintStr = "показание";
        P.HintFont->SetStyle(TFontStyles{fsBold});
        P.HintFont = &own;
        Processed = true;
    };
    ProcessEvents();
    MoveMouseScreen(Grid->ClientToScreen(CellPoint(1, 1)));
    ASSERT_TRUE(WaitFor(ToolTipShown, 3000));
    EXPECT_EQ(Application->HintWindow()->Caption(), "показание");
    TFont* shown = Application->HintWindow()->Font();
    EXPECT_EQ(shown->Size(), Screen->HintFont()->Size());
    EXPECT_TRUE(shown->Style().Contains(fsBold));
}

TEST_F(TGridHintsTest, CheckBoxCellsShowTheirStatesText) {
    MakeData(2);
    MakeGrid();
    TColumnLx* flag = Col(3);
    ASSERT_EQ(flag->GetColumnType(), ctCheckboxes);
    flag->PickList()->SetText("нет\nда\n");
    flag->SetToolTips(true);
    ProcessEvents();
    EXPECT_EQ(AskHint(CellPoint(3, 1)).HintStr, "нет");
    EXPECT_EQ(AskHint(CellPoint(3, 2)).HintStr, "да");
}

TEST_F(TGridHintsTest, RowsAreAsTallAsTheirTexts) {
    MakeGridWithName(3, "один два три четыре");
    const int std = Grid->StdDefaultRowHeight();
    // Without automatic heights the event is not asked.
    Grid->OnGetRowHeight = [](TObject*, int& H) { H += 5; };
    EXPECT_EQ(Grid->CalcDataRowHeight(0), std);
    Grid->OnGetRowHeight = nullptr;
    Col(1)->SetWidth(50);
    Col(1)->SetWordWrap(true);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoFitRowHeight});
    Grid->UpdateAllDataRowHeights();
    ProcessEvents();
    const int tall = Grid->GetRowHeights(1);
    EXPECT_GT(tall, 2 * std - 4);  // two lines or more
    EXPECT_EQ(Grid->GetRowHeights(2), std);
    EXPECT_EQ(Grid->GetRowHeights(3), std);
    // Measured again, the heights stay: fitting is idempotent.
    Grid->UpdateAllDataRowHeights();
    EXPECT_EQ(Grid->GetRowHeights(1), tall);
    Grid->OnGetRowHeight = [](TObject*, int& H) { H += 5; };
    Grid->UpdateAllDataRowHeights();
    EXPECT_EQ(Grid->GetRowHeights(2), std + 5);
    // Without visible columns nothing needs height but what the event gives.
    Grid->OnGetRowHeight = nullptr;
    for (int i = 0; i < Grid->Columns()->Count(); ++i) Col(i)->SetVisible(false);
    EXPECT_EQ(Grid->CalcCurrentRecordRowHeight(), 0);
}

// Rows that fit their texts keep doing so when a row border is dragged:
// the dragged height does not become the height of every row.
TEST_F(TGridHintsTest, RowsThatFitTheirTextsKeepFittingAfterARowIsSized) {
    MakeGridWithName(3, "один два три четыре");
    const int std = Grid->StdDefaultRowHeight();
    Col(1)->SetWidth(50);
    Col(1)->SetWordWrap(true);
    Grid->SetRowSizingAllowed(true);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoFitRowHeight});
    Grid->UpdateAllDataRowHeights();
    ProcessEvents();
    const int tall = Grid->GetRowHeights(1);
    ASSERT_GT(tall, std);
    const TRect ind = Grid->CellBoundsRect(0, 3);
    const TPoint border((ind.Left + ind.Right) / 2, ind.Bottom);
    ASSERT_TRUE(Grid->IsSizingPoint(border.X, border.Y));
    TestHooks::MouseDown(Grid, border);
    TestHooks::MouseMove(Grid, TPoint(border.X, border.Y + 8), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, TPoint(border.X, border.Y + 8));
    ProcessEvents();
    EXPECT_EQ(Grid->RowHeight(), 0) << "the rows' height is not taken from one of them";
    EXPECT_EQ(Grid->GetRowHeights(1), tall);
    EXPECT_EQ(Grid->GetRowHeights(2), std);
}

TEST_F(TGridHintsTest, LeavingTheGridDropsAnEmptyNewRecord) {
    MakeData(3);
    MakeGrid();
    auto* other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(0, 210, 100, 21);
    Grid->SetFocus();
    ProcessEvents();
    Data->Insert();
    ProcessEvents();
    other->SetFocus();
    ProcessEvents();
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(Data->RecordCount(), 3);
    // A new record that has a value is kept.
    Grid->SetFocus();
    ProcessEvents();
    Data->Insert();
    Data->FieldByName("id")->SetAsInteger(9);
    other->SetFocus();
    ProcessEvents();
    EXPECT_NE(Data->State(), dsBrowse);
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 9);
}

TEST_F(TGridHintsTest, PreviousRecordsValueIsCopied) {
    MakeData(3);
    MakeGrid();
    Grid->SetFocus();
    Grid->SetSelectedIndex(1);
    ProcessEvents();
    Grid->SetValueFromPrevRecord();  // the first record has none
    EXPECT_EQ(Data->State(), dsBrowse);
    Data->Next();
    ProcessEvents();
    Grid->SetValueFromPrevRecord();
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "n1");
    EXPECT_EQ(Data->RecNo(), 2);
    EXPECT_TRUE(Grid->EditorMode());
    ASSERT_TRUE(Grid->CellEditor());
    EXPECT_EQ(Grid->CellEditor()->Text(), "n1");
    Col(1)->SetReadOnly(true);
    Data->Cancel();
    Grid->SetValueFromPrevRecord();
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "n2");
}

TEST_F(TGridHintsTest, DropDownBoxSettings) {
    MakeData(1);
    MakeGrid();
    TColumnLx* a = Grid->Columns()->Add();
    a->SetFieldName("name");
    TColumnLx* b = Grid->Columns()->Add();
    b->SetFieldName("val");
    TColumnLx* copy = Grid->Columns()->Add();
    EXPECT_TRUE(a->DropDownBox()->AutoFitColWidths());
    EXPECT_EQ(a->DropDownBox()->Options(), TDBLookupGridLxOptions{dlgColLinesLx});
    EXPECT_EQ(a->DropDownBox()->GetOwner(), a);
    auto* list = new TDataSource(nullptr);
    a->DropDownBox()->SetListSource(list);
    a->DropDownBox()->SetRows(4);
    a->DropDownBox()->SetWidth(-1);
    a->DropDownBox()->SetSizable(true);
    a->DropDownBox()->SpecRow()->SetCellsText("все");
    b->DropDownBox()->Assign(a->DropDownBox());
    EXPECT_EQ(b->DropDownBox()->Rows(), 4);
    EXPECT_EQ(b->DropDownBox()->Width(), -1);
    EXPECT_TRUE(b->DropDownBox()->Sizable());
    EXPECT_EQ(b->DropDownBox()->ListSource(), list);
    EXPECT_EQ(b->DropDownBox()->SpecRow()->CellsText(), "");  // not copied
    // A column copied from another takes its editor settings.
    a->SetAutoDropDown(true);
    a->EditButtons()->Add()->SetStyle(ebsMinusLx);
    a->MRUList()->Items()->Add("x");
    copy->Assign(a);
    EXPECT_TRUE(copy->AutoDropDown());
    ASSERT_EQ(copy->EditButtons()->Count(), 1);
    EXPECT_EQ(copy->EditButtons()->GetEditButton(0)->Style(), ebsMinusLx);
    EXPECT_EQ(copy->DropDownBox()->Rows(), 4);
    EXPECT_EQ(copy->MRUList()->Items()->Count(), 1);
    // The source goes: every box that used it forgets it.
    delete list;
    EXPECT_EQ(a->DropDownBox()->ListSource(), nullptr);
    EXPECT_EQ(b->DropDownBox()->ListSource(), nullptr);
    EXPECT_EQ(copy->DropDownBox()->ListSource(), nullptr);
}

namespace {

// A footer cell whose text is cut shows it whole at once, after the
// program had its say on the text; a footer without tool tips shows none.
TEST_F(TGridHintsTest, CutOffFooterCellsShowTheirFullText) {
    MakeGridWithName(3, "n");
    Grid->SetFooterRowCount(1);
    Col(1)->SetWidth(40);
    Col(1)->Footer()->SetValueType(fvtStaticText);
    Col(1)->Footer()->SetValue("Итого за смену");
    Col(1)->Footer()->SetToolTips(true);
    Col(2)->Footer()->SetValueType(fvtStaticText);
    Col(2)->Footer()->SetValue("Сумма сопротивлений");
    Grid->OnGetFooterParams = [](TObject*, int, int, TColumnLx*, TFont*, TColor&, TAlignment&, TGridDrawState,
                                 String& Text) {
        if (Text == "Итого за смену") Text += " (все)";
    };
    ProcessEvents();
    const int y = Grid->ClientHeight() - 4;
    const TRect c1 = Grid->CellBoundsRect(Grid->DataToGridColumn(1), Grid->MouseCoord(3, y).Y);
    const TPoint p(c1.Left + 3, y);
    int areaCol = 0, areaRow = 0;
    ASSERT_EQ(Grid->GetCellType(Grid->MouseCoord(p.X, p.Y).X, Grid->MouseCoord(p.X, p.Y).Y, areaCol, areaRow).Vert,
              gctFooterLx);
    THintInfo info = AskHint(p);
    EXPECT_EQ(info.HintStr, "Итого за смену (все)");
    EXPECT_EQ(info.CursorRect, c1);
    MoveMouseScreen(Grid->ClientToScreen(p));
    int pause = -1;
    Grid->Perform(CM_HINTSHOWPAUSE, 0, reinterpret_cast<LPARAM>(&pause));
    EXPECT_EQ(pause, 0);
    const TRect c2 = Grid->CellBoundsRect(Grid->DataToGridColumn(2), Grid->MouseCoord(3, y).Y);
    EXPECT_EQ(AskHint(TPoint(c2.Left + 3, y)).HintStr, "");
}

}  // namespace
