#pragma once
// A shown form holding one data grid over an in-memory data set of known
// rows: the grid without a frame, so widget pixels are client pixels.

#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLx.h"

#include "platform/db/MemDataSet.h"
#include "platform/ui/Forms.h"
#include "platform/ui/QtHost.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/ScrollBarParts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <functional>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

// A lookup field "unit" of the data set (before it opens): the key fields
// of the data set matched to the lookup's key fields, and its result field.
inline TWideStringField* AddUnitLookup(TDataSet* Data, TDataSet* Lookup, const char* KeyFields,
                                       const char* LookupKeyFields, const char* ResultField) {
    auto* unit = new TWideStringField(Data);
    unit->SetFieldName("unit");
    unit->SetFieldKind(fkLookup);
    unit->SetLookupDataSet(Lookup);
    unit->SetKeyFields(KeyFields);
    unit->SetLookupKeyFields(LookupKeyFields);
    unit->SetLookupResultField(ResultField);
    unit->SetDataSet(Data);
    return unit;
}

// The middle of a rectangle.
inline TPoint Centre(const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

// How many points of R in a picture pass Test.
inline int CountWhere(const QImage& Img, const TRect& R, const std::function<bool(QRgb)>& Test) {
    int n = 0;
    for (int y = std::max(0, R.Top); y < std::min(Img.height(), R.Bottom); ++y)
        for (int x = std::max(0, R.Left); x < std::min(Img.width(), R.Right); ++x) n += Test(Img.pixel(x, y));
    return n;
}

// A text as gtest prints it readably.
inline std::string S(const String& s) { return s.toStdString(); }

// The protected surface the tests look at.
class TTestDBGrid : public TDBGridLx {
public:
    explicit TTestDBGrid(TComponent* AOwner) : TDBGridLx(AOwner) {}
    using TCustomGridLx::GetColWidths;
    using TCustomGridLx::GetRowHeights;
    using TCustomGridLx::GetTabStops;
    using TCustomGridLx::SetColWidths;
    using TCustomGridLx::TopRow;
    using TCustomGridLx::Row;
    using TCustomGridLx::RowCount;
    using TCustomGridLx::SetEditorMode;
    using TCustomGridLx::ColWidthsUpdated;
    using TCustomGridLx::ContraRowCount;
    using TCustomGridLx::ScrollDataPixels;
    void AcceptCellEditTextForTest(const String& Text) { AcceptCellEditText(Col(), Row(), Text); }
    TGridState GridState() const { return FGridState; }
    // The base grid's confirmation of a row drop, when a test decides it.
    std::function<bool(int& Origin, int& Destination)> OnConfirmRowDrop;
    bool ConfirmRowDrop(int& Origin, int& Destination, const TPoint& MousePt) override {
        if (OnConfirmRowDrop) return OnConfirmRowDrop(Origin, Destination);
        return TDBGridLx::ConfirmRowDrop(Origin, Destination, MousePt);
    }
    // Would a double click at the point reach the cell?
    bool AllowsCellDoubleClickAt(TPoint P) {
        const TGridCoord c = MouseCoord(P.X, P.Y);
        return AllowsCellDoubleClick(c, mbLeft, TShiftState(), P, P);
    }
};

class TGridTest : public ::testing::Test {
protected:
    // Rows: id, name (text 20), val (float), flag (boolean), d (date).
    void MakeData(int Rows) {
        Data = new TMemDataSet(nullptr);
        Data->FieldDefs()->Add("id", ftInteger);
        Data->FieldDefs()->Add("name", ftWideString, 20);
        Data->FieldDefs()->Add("val", ftFloat);
        Data->FieldDefs()->Add("flag", ftBoolean);
        Data->FieldDefs()->Add("d", ftDate);
        Data->Open();
        for (int i = 1; i <= Rows; ++i) {
            Data->Append();
            Data->FieldByName("id")->SetAsInteger(i);
            Data->FieldByName("name")->SetAsString(QStringLiteral("n%1").arg(i));
            Data->FieldByName("val")->SetAsFloat(i * 1.5);
            Data->FieldByName("flag")->SetAsBoolean(i % 2 == 0);
            Data->FieldByName("d")->SetAsDateTime(45000 + i);
            Data->Post();
        }
        Data->First();
    }
    void MakeGrid(int W = 400, int H = 200, bool Bind = true) {
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(50, 50, W + 40, H + 40);
        Source = new TDataSource(Form);
        Source->SetDataSet(Data);
        Grid = new TTestDBGrid(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, W, H);
        if (Bind) Grid->SetDataSource(Source);
        Form->Show();
        TestHooks::ProcessEvents();
    }
    void TearDown() override {
        // A modifier of the last key sent stays noted until the next input
        // (by the layer and by Qt): the next test starts with none held. Qt
        // reads a Shift key's own event as a change of Shift, so the key goes
        // with Shift held to leave it let go.
        if (Form && Grid && Grid->HandleAllocated()) TestHooks::PressKeyTo(Grid, VK_SHIFT, TShiftState{ssShift});
        NoteInputModifiers(Qt::NoModifier);
        delete Form;
        Form = nullptr;
        delete Data;
        Data = nullptr;
        TestHooks::ProcessEvents();
    }
    QImage Picture() {
        TestHooks::ProcessEvents();
        return Grid->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static TColor At(const QImage& img, int x, int y) {
        const QRgb p = img.pixel(x, y);
        return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    }
    void Snapshot(const char* Name) {
        const String folder = SnapshotFolder();
        if (!folder.isEmpty()) TestHooks::SaveWindowPicture(Grid, folder, Name);
    }
    // Text of a data cell: the record of data row Row read in place.
    String CellText(int Column, int DataRow) {
        String t;
        if (Grid->EnterInstantReadRow(DataRow)) {
            t = Grid->Columns()->GetColumn(Column)->DisplayText();
            Grid->LeaveInstantReadRow();
        }
        return t;
    }
    // Screen places a person clicks: the middle of a data cell, of a
    // record's indicator cell.
    TPoint Cell(int DataCol, int DataRow) {
        const TRect r = Grid->CellBoundsRect(DataCol + Grid->IndicatorOffset(), DataRow + Grid->TopDataOffset());
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    TPoint Indicator(int DataRow) {
        const TRect r = Grid->CellBoundsRect(0, DataRow + Grid->TopDataOffset());
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Drags the title of grid column From over the first data row to grid
    // column To's right end and drops it there: over the data rows the moving
    // column follows the pointer at once, over the titles only on its timer.
    void DragTitlePast(int From, int To) {
        const TRect from = Grid->CellBoundsRect(From, 0), to = Grid->CellBoundsRect(To, 1);
        const int y = (from.Top + from.Bottom) / 2, y1 = (to.Top + to.Bottom) / 2;
        TestHooks::MouseDown(Grid, TPoint(from.Left + 10, y));
        TestHooks::MouseMove(Grid, TPoint(to.Left + 5, y1), TShiftState{ssLeft});
        TestHooks::MouseMove(Grid, TPoint(to.Right - 3, y1), TShiftState{ssLeft});
        TestHooks::MouseUp(Grid, TPoint(to.Right - 3, y1));
        TestHooks::ProcessEvents();
    }
    // The in-title condition list of Column, open as a shown top-level
    // window; null (with the failure reported) when it is not.
    QWidget* OpenTitleList(TColumnLx* Column) {
        EXPECT_TRUE(Grid->InTitleFilterListboxVisible());
        EXPECT_EQ(Grid->InTitleFilterListboxColumn(), Column);
        if (!Grid->InTitleFilterListboxVisible()) return nullptr;
        QWidget* list = Grid->InTitleFilterListbox()->Handle();
        EXPECT_TRUE(list->isWindow());
        EXPECT_TRUE(list->isVisible());
        return list;
    }
    TMemDataSet* Data = nullptr;
    TForm* Form = nullptr;
    TDataSource* Source = nullptr;
    TTestDBGrid* Grid = nullptr;
};

// The screen rectangle of a window's widget.
inline TRect ScreenRectOfWidget(QWidget* W) {
    const QPoint p = W->mapToGlobal(QPoint(0, 0));
    return TRect(p.x(), p.y(), p.x() + W->width(), p.y() + W->height());
}

// A drop-down must be a shown top-level window right under the cell
// editor E, seen there by a person: at least as wide as the cell, or, when
// Size is given, at exactly that size (a window that keeps its own size).
inline void ExpectDropDownUnderCell(TWinControl* List, TWinControl* E, TSize Size = TSize()) {
    QWidget* w = List->Handle();
    ASSERT_TRUE(w->isWindow());
    ASSERT_TRUE(w->isVisible());
    const TRect r = ScreenRectOfWidget(w);
    const TPoint cell = E->ClientToScreen(TPoint(0, 0));
    EXPECT_EQ(r.Top, cell.Y + E->Height());
    EXPECT_EQ(r.Left, cell.X);
    if (Size.cx > 0) {
        EXPECT_EQ(r.Width(), Size.cx);
        EXPECT_EQ(r.Height(), Size.cy);
    } else {
        EXPECT_GE(r.Width(), E->Width());
    }
    EXPECT_EQ(TestHooks::WindowAtScreen(TPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2)), w);
}

// The screen over a grid and its open drop-down saved as Name.png when
// snapshots are asked for.
inline void SaveDropDownScreen(TWinControl* Grid, TWinControl* List, const char* Name) {
    const String folder = SnapshotFolder();
    if (folder.isEmpty()) return;
    const TRect r = ScreenRectOfWidget(List->Handle());
    const TPoint g = Grid->ClientToScreen(TPoint(0, 0));
    TestHooks::GrabScreen(TRect(g.X, g.Y, std::max(g.X + 400, r.Right + 4), std::max(g.Y + 200, r.Bottom + 4)))
        .save(folder + "/" + Name + ".png");
}

// A click on a part of the grid's own vertical or horizontal bar.
inline void ClickScrollBarPart(TWinControl* Grid, int Which, QStyle::SubControl Part) {
    QScrollBar* bar = Grid->ScrollBarWidget(Which);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(TestHooks::ClickScreen(CentreOf(ScrollBarPart(bar, Part))));
    TestHooks::ProcessEvents();
}
