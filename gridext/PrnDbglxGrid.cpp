// Grid printing: the grid's part of a print job. Which columns are printed
// and how wide, the walk over the printed rows (records, or the rows of a
// group tree, then the footer rows), blocks of rows cut into pages and
// horizontal pages, the titles repeated on every page, and the cells with
// their colours, images, check boxes and footer totals.
#include "gridext/PrnDbglx.h"

#include "gridext/PrntsLx.h"
#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLx.h"
#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxSelection.h"
#include "gridcore/DBGridLxGrouping.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/Forms.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Where the row walk is: a record (InDS, its bookmark) or a group-tree row
// (RecNo), or a footer row (Bmi), or past the last row (Eof).
struct TPrintPos {
    TBookmark Bm;
    int Bmi = -1;
    bool InDS = false;
    bool Eof = false;
    int RecNo = 0;
};

// One node of the printed multi-level titles: a band over the printed
// columns First..Last, or a leaf of one column.
struct TTitleNode {
    String Text;
    int First = 0, Last = 0;
    TColumnLx* Column = nullptr;
    std::vector<std::unique_ptr<TTitleNode>> Children;
    int Total = 0;      // its band plus the tallest subtree below it
    int HeightPrn = 0;  // the printed height of its band
};

int TruncPx(double v) { return static_cast<int>(v); }

// Screen pixels per group level of indent (as the grid shows it).
constexpr int GroupIndentStep = 18;

// What one cell shows.
struct TCellContent {
    String Text;
    TColor Background = clWhite;
    TAlignment Alignment = taLeftJustify;
    int ImageIndex = -1;
    TCheckBoxState CheckState = cbUnchecked;
    bool EndEllipsis = false;
};

}  // namespace

struct TGridPrintJob {
    TPrintDBGridLx* Owner = nullptr;
    TDBGridLx* Grid = nullptr;
    TDataSet* DataSet = nullptr;
    TBookmark Saved;
    bool ControlsDisabled = false;
    TDBGridLxSelectionType SelType = gstNon;
    std::vector<TColumnLx*> Columns;
    // Left edge of each printed column from the grid's left edge.
    std::vector<int> ColLefts;
    TTitleNode Titles;
    bool MultiTitle = false;
    std::vector<Currency> Totals;  // footer row × printed column
    QElapsedTimer SinceMessages;
    TPrintPos Pos;
    std::vector<int> RowHeights;
    // The record cells of the measured block as measuring read them: drawn
    // (on every page across) without reading each value and its display
    // text again. The row being measured, or -1.
    std::vector<std::optional<TCellContent>> BlockContents;
    int MeasuringRow = -1;
    std::vector<TPoint> Points;
    std::vector<int> Counts;
    std::vector<String> LastTexts;
    TColCellParamsLx Params;
    bool Grouping = false;
    // The walk follows the bound grid's own group tree: record rows get
    // its indent in front of their first cell.
    bool TreeRows = false;
    // Every record is a panel holding all columns at their placements.
    bool RowPanel = false;

    TPrintTextEngine* Engine() const { return Owner->TextEngine(); }
    bool Option(TPrintDBGridLxOption o) const { return Owner->Options().Contains(o); }
    int FooterRows() const { return std::max(0, Grid->FooterRowCount()); }

    // ---- the walk

    void ToFooters(TPrintPos& p) const {
        p.InDS = false;
        p.Bm.reset();
        p.Bmi = FooterRows() > 0 ? 0 : -1;
        p.Eof = FooterRows() == 0;
    }

    TPrintPos Start() {
        TPrintPos p;
        if (Grouping) {
            p.InDS = true;
            if (Owner->GroupTreeRowCount() == 0) ToFooters(p);
            return p;
        }
        if (DataSet->Eof()) {
            ToFooters(p);
            return p;
        }
        p.InDS = true;
        if (SelType == gstRecordBookmarks) {
            TBookmarkListLx* rows = Grid->SelectedRows();
            int at = 0;
            if (rows->Count() > 0 && !rows->Find(DataSet->Bookmark(), at)) DataSet->GotoBookmark(rows->Items(0));
        } else if (SelType == gstRectangle) {
            DataSet->GotoBookmark(Grid->Selection()->Rect()->TopRow());
        }
        p.Bm = DataSet->Bookmark();
        return p;
    }

    void PositionAt(const TPrintPos& p) {
        if (Grouping) {
            if (p.InDS) Owner->ReadGroupTreeRow(p.RecNo);
        } else if (p.InDS && p.Bm) {
            DataSet->GotoBookmark(p.Bm);
        }
    }

    bool IsGroupRow(const TPrintPos& p) { return Grouping && p.InDS && Owner->ReadGroupTreeRow(p.RecNo); }

    void Advance(TPrintPos& p) {
        if (p.Eof) return;
        if (!p.InDS) {
            if (p.Bmi < FooterRows() - 1) {
                ++p.Bmi;
            } else {
                p.Eof = true;
                p.Bmi = 0;
            }
            return;
        }
        if (Grouping) {
            Owner->ReleaseGroupTreeRow();
            if (p.RecNo + 1 < Owner->GroupTreeRowCount()) {
                ++p.RecNo;
                Owner->ReadGroupTreeRow(p.RecNo);
            } else {
                ToFooters(p);
            }
            return;
        }
        if (SelType == gstRecordBookmarks && Grid->SelectedRows()->Count() > 0) {
            TBookmarkListLx* rows = Grid->SelectedRows();
            int at = 0;
            // The next selected record in the data set's order.
            if (rows->Find(DataSet->Bookmark(), at)) ++at;
            if (at >= rows->Count()) {
                ToFooters(p);
                return;
            }
            DataSet->GotoBookmark(rows->Items(at));
        } else {
            DataSet->Next();
            if (DataSet->Eof()) {
                ToFooters(p);
                return;
            }
            if (SelType == gstRectangle &&
                DataSet->CompareBookmarks(DataSet->Bookmark(), Grid->Selection()->Rect()->BottomRow()) > 0) {
                ToFooters(p);
                return;
            }
        }
        p.Bm = DataSet->Bookmark();
    }

    void Rewind() {
        if (Grouping) Owner->ReadGroupTreeRow(0);
        else DataSet->First();
    }

    // ---- cells

    // The content of printed column Col at the walk's position (the data
    // set or the group tree positioned there), with the canvas font set.
    TCellContent Content(TPrintJobState& S, int Col, const TPrintPos& p) {
        TColumnLx* c = Columns[Col];
        TCellContent r;
        const bool colored = Option(pghColored);
        if (p.InDS) {
            TColor back = colored ? c->Color() : clWhite;
            Owner->AssignCanvasFont(S, c->Font());
            if (c->PlainCellParams()) {
                // Nothing reads the column's cell parameters: only what the
                // print shows of the cell is read, a picture's index where
                // the column has pictures, a box's state where it shows
                // boxes. The grid's handler colours the cell as ever.
                r.Text = c->DisplayText();
                r.Alignment = c->Alignment();
                if (c->ImageList()) r.ImageIndex = c->GetImageIndex();
                if (c->GetColumnType() == ctCheckboxes) r.CheckState = c->CheckboxState();
                Grid->FireGetCellParams(c, S.Canvas->Font(), TGridDrawState(), back);
                Owner->ApplyPrintFont(S.Canvas->Font());
                r.Background = colored ? back : clWhite;
                r.EndEllipsis = c->EndEllipsis();
                return r;
            }
            c->FillColCellParams(&Params);
            Params.FFont = S.Canvas->Font();
            Grid->FireGetCellParams(c, S.Canvas->Font(), TGridDrawState(), back);
            Params.FBackground = back;
            c->GetColCellParams(false, &Params);
            Owner->ApplyPrintFont(S.Canvas->Font());
            r.Text = Params.FText;
            r.Background = colored ? Params.FBackground : clWhite;
            r.Alignment = Params.FAlignment;
            r.ImageIndex = Params.FImageIndex;
            r.CheckState = Params.FCheckboxState;
            r.EndEllipsis = c->EndEllipsis();
            return r;
        }
        TColumnFooterLx* f = c->UsedFooter(p.Bmi);
        r.Alignment = f->Alignment();
        if (f->ValueType() == fvtSum || f->ValueType() == fvtCount) r.Text = TotalText(Col, p.Bmi);
        else Grid->GetFooterValue(p.Bmi, c, r.Text);
        TColor back = colored ? f->Color() : clWhite;
        Owner->AssignCanvasFont(S, f->Font());
        Grid->FireGetFooterParams(c->Index(), p.Bmi, c, S.Canvas->Font(), back, r.Alignment, TGridDrawState(),
                                  r.Text);
        Owner->ApplyPrintFont(S.Canvas->Font());
        r.Background = colored ? back : clWhite;
        r.EndEllipsis = f->EndEllipsis();
        return r;
    }

    // A cell's content read once a block: measuring row Row reads it and
    // keeps it, drawing that row takes what was kept. A cell whose look the
    // program sets in a cell-params event is read each time, as the event
    // may answer differently; a footer row shows the totals of the records
    // taken before it.
    TCellContent BlockContent(TPrintJobState& S, int Col, int Row, bool Measure) {
        TColumnLx* c = Columns[Col];
        if (!Pos.InDS || Row < 0 || c->OnGetCellParams || Grid->OnGetCellParams) return Content(S, Col, Pos);
        const std::size_t k = static_cast<std::size_t>(Row) * Columns.size() + static_cast<std::size_t>(Col);
        if (Measure) {
            TCellContent r = Content(S, Col, Pos);
            if (BlockContents.size() <= k) BlockContents.resize(k + 1);
            BlockContents[k] = r;
            return r;
        }
        if (k >= BlockContents.size() || !BlockContents[k]) return Content(S, Col, Pos);
        // The canvas font as reading the content leaves it.
        Owner->AssignCanvasFont(S, c->Font());
        Owner->ApplyPrintFont(S.Canvas->Font());
        return *BlockContents[k];
    }

    TField* FooterField(TColumnLx* c, int Row) {
        TColumnFooterLx* f = c->UsedFooter(Row);
        return DataSet->FindField(f->FieldName().isEmpty() ? c->FieldName() : f->FieldName());
    }

    String TotalText(int Col, int Row) {
        TColumnLx* c = Columns[Col];
        TColumnFooterLx* f = c->UsedFooter(Row);
        const Currency total = Totals[static_cast<std::size_t>(Col + Row * static_cast<int>(Columns.size()))];
        if (f->ValueType() == fvtCount)
            return f->DisplayFormat().isEmpty() ? FloatToStr(total.ToDouble())
                                                : FormatFloat(f->DisplayFormat(), total.ToDouble());
        TField* field = FooterField(c, Row);
        return field ? FooterSumText(field, f->DisplayFormat(), total) : String();
    }

    // A record counts as it is taken into a block: only rows that are
    // printed count, each once.
    void AddTotals() {
        const int n = static_cast<int>(Columns.size());
        for (int row = 0; row < FooterRows(); ++row)
            for (int col = 0; col < n; ++col) {
                TColumnLx* c = Columns[col];
                TColumnFooterLx* f = c->UsedFooter(row);
                if (f->ValueType() != fvtSum && f->ValueType() != fvtCount) continue;
                TField* field = FooterField(c, row);
                if (!field) continue;
                Currency& t = Totals[static_cast<std::size_t>(col + row * n)];
                if (f->ValueType() == fvtCount) t = t + Currency::FromInt(1);
                else if (!field->IsNull()) t = t + Currency::FromDouble(field->AsFloat());
            }
    }

    void DrawImage(TPrintJobState& S, TCustomImageList* List, int Index, const TRect& R, TAlignment Align) {
        if (S.Counting || !List || Index < 0 || Index >= List->Count()) return;
        const int w = TruncPx(List->Width() * S.HorzScale), h = TruncPx(List->Height() * S.VertScale);
        int x = R.Left;
        if (Align == taRightJustify) x = R.Right - w;
        else if (Align == taCenter) x = R.Left + (R.Width() - w) / 2;
        const int y = R.Top + (R.Height() - h) / 2;
        TBitmap bmp;
        if (!List->GetBitmap(Index, &bmp)) return;
        const bool clip = x < R.Left || y < R.Top || x + w > R.Right || y + h > R.Bottom;
        int saved = 0;
        if (clip) {
            saved = SaveDC(S.Canvas);
            IntersectClipRect(S.Canvas, R.Left, R.Top, R.Right, R.Bottom);
        }
        S.Canvas->StretchDraw(TRect(x, y, x + w, y + h), &bmp);
        if (clip) RestoreDC(S.Canvas, saved);
    }

    // A plain box with a tick: the same on every printer and in a PDF.
    void DrawCheckBox(TPrintJobState& S, const TRect& R, TCheckBoxState State) {
        const int w = TruncPx((CheckBoxWidth > 0 ? CheckBoxWidth : 13) * S.HorzScale);
        const int h = TruncPx((CheckBoxHeight > 0 ? CheckBoxHeight : 13) * S.VertScale);
        const int x = R.Width() > w ? R.Left + (R.Width() - w) / 2 : R.Left;
        const int y = R.Height() > h ? R.Top + (R.Height() - h) / 2 : R.Top;
        const TRect box(x, y, std::min(x + w, R.Right), std::min(y + h, R.Bottom));
        TCanvas* c = S.Canvas;
        const int penWidth = c->Pen()->Width();
        const TColor brush = c->Brush()->Color();
        const TBrushStyle style = c->Brush()->Style();
        const int pen = std::max(1, S.LineWidth / 2);
        c->Brush()->SetColor(State == cbGrayed ? clSilver : clWhite);
        c->FillRect(box);
        // The frame is stroked (not filled as a band), so that a page shown
        // small keeps it one screen pixel wide.
        c->Pen()->SetWidth(pen);
        const int in = pen / 2;
        const std::vector<TPoint> frame = {TPoint(box.Left + in, box.Top + in), TPoint(box.Right - 1 - in, box.Top + in),
                                           TPoint(box.Right - 1 - in, box.Bottom - 1 - in),
                                           TPoint(box.Left + in, box.Bottom - 1 - in), TPoint(box.Left + in, box.Top + in)};
        c->Polyline(frame);
        if (State != cbUnchecked) {
            const std::vector<TPoint> tick = {TPoint(x + w * 2 / 10, y + h / 2), TPoint(x + w * 4 / 10, y + h * 3 / 4),
                                              TPoint(x + w * 8 / 10, y + h / 4)};
            c->Pen()->SetWidth(std::max(1, S.LineWidth));
            c->Polyline(tick);
        }
        c->Pen()->SetWidth(penWidth);
        c->Brush()->SetColor(brush);
        c->Brush()->SetStyle(style);
    }

    // The height a picture cell needs: the picture's, less when it is wider
    // than the column and shrinks into it.
    int PictureHeight(const TPrintJobState& S, TColumnLx* C) {
        TPicture picture;
        if (!LoadFieldPicture(C->Field(), picture)) return 0;
        double h = picture.Height();
        const int w = picture.Width(), column = C->FullWidth();
        if (column > 0 && w > column) h /= double(w) / column;
        return TruncPx(h * S.VertScale);
    }

    // The picture at the printer's scale, shrunk into the cell with its
    // proportions kept when it does not fit, centred.
    void DrawPicture(TPrintJobState& S, TColumnLx* C, const TRect& R) {
        TPicture picture;
        if (!LoadFieldPicture(C->Field(), picture) || R.Width() <= 0 || R.Height() <= 0) return;
        double w = TruncPx(picture.Width() * S.VertScale), h = TruncPx(picture.Height() * S.VertScale);
        if (w <= 0 || h <= 0) return;
        if (w > R.Width() || h > R.Height()) {
            const double ratio = std::max(w / R.Width(), h / R.Height());
            w /= ratio;
            h /= ratio;
        }
        const int iw = std::max(1, TruncPx(w)), ih = std::max(1, TruncPx(h));
        const int left = R.Left + (R.Width() - iw) / 2, top = R.Top + (R.Height() - ih) / 2;
        S.Canvas->StretchDraw(TRect(left, top, left + iw, top + ih), picture.Graphic());
    }

    // Measures (answers the height) or prints one cell of printed column
    // Col in R at the walk's position; RowIndex is the row's place in its
    // block (-1 when measuring).
    int Cell(TPrintJobState& S, int Col, const TRect& R, int RowIndex, bool Measure) {
        if (Pos.Eof) return 0;
        TColumnLx* c = Columns[Col];
        const bool draw = !Measure && !S.Counting;
        TRect tr(R.Left + S.HorzTextInset, R.Top + S.VertTextInset, R.Right - S.HorzTextInset,
                 R.Bottom - S.VertTextInset);
        if (RowPanel && Measure && Pos.InDS) return PanelHeight(S);
        bool wrap = Measure ? Option(pghRowAutoStretch) : S.DrawWrapped;
        if (RowPanel) wrap = c->WordWrap() && c->InRowLineHeight() > 1;
        TCellContent cc = BlockContent(S, Col, Measure ? MeasuringRow : RowIndex, Measure);
        int least = 0;
        if (Pos.InDS && !Measure && c->HideDuplicates()) {
            const String shown = cc.Text;
            String& last = LastTexts[static_cast<std::size_t>(Col)];
            if (RowIndex > 0 && last == cc.Text) {
                cc.Text.clear();
                cc.ImageIndex = -1;
            }
            last = shown;
        }
        TCanvas* cv = S.Canvas;
        if (draw && cc.Background != clWhite) {
            // The cell as a rectangle in its colour, its outline as wide as
            // the job's lines, so the colour reaches under the lines round it.
            const TColor pen = cv->Pen()->Color();
            cv->Pen()->SetColor(cc.Background);
            cv->Brush()->SetColor(cc.Background);
            cv->Rectangle(R);
            cv->Pen()->SetColor(pen);
        }
        cv->Brush()->SetColor(cc.Background);
        cv->Brush()->SetStyle(bsClear);
        if (Pos.InDS) {
            const int tree = TreeAreaWidth(c);
            if (tree > 0) {
                const int w = TruncPx(tree * S.HorzScale), gap = TruncPx(S.HorzScale);
                if (Owner->GridRightToLeft()) {
                    const TRect area(tr.Right - w, R.Top, tr.Right, R.Bottom);
                    if (draw) PrintTreeArea(S, area, cc.Background, true);
                    tr.Right = area.Left - gap;
                } else {
                    const TRect area(tr.Left, R.Top, tr.Left + w, R.Bottom);
                    if (draw) PrintTreeArea(S, area, cc.Background, false);
                    tr.Left = area.Right + gap;
                }
            }
            TCustomImageList* images = c->ImageList();
            if (images && c->ShowImageAndText() && c->GetColumnType() != ctKeyImageList) {
                const int box = TruncPx((images->Width() + 4) * S.HorzScale);
                const TRect ib(tr.Left, R.Top, tr.Left + box, R.Bottom);
                if (draw) {
                    if (Option(pghColored) && c->Color() != clWhite) {
                        cv->Brush()->SetColor(c->Color());
                        cv->FillRect(ib);
                        cv->Brush()->SetStyle(bsClear);
                    }
                    DrawImage(S, images, cc.ImageIndex, ib, taCenter);
                }
                if (Measure) least = TruncPx((images->Height() + 4) * S.VertScale);
                tr.Left = ib.Right + TruncPx(S.HorzScale);
            }
            const TColumnLxType t = c->GetColumnType();
            if (!Measure && t == ctCheckboxes) {
                if (!S.Counting) DrawCheckBox(S, tr, cc.CheckState);
                return 0;
            }
            if (!Measure && t == ctKeyImageList) {
                DrawImage(S, images, cc.ImageIndex, R, taCenter);
                return 0;
            }
            if (t == ctGraphicData) {
                if (Measure) return std::max(least, PictureHeight(S, c));
                if (!S.Counting) DrawPicture(S, c, R);
                return 0;
            }
        }
        const bool rtl = Owner->GridRightToLeft();
        const int h = Engine()->WriteText(cv, tr, false, 0, 0, cc.Text, cc.Alignment, c->Layout(), wrap,
                                          cc.EndEllipsis, 0, 0, Measure || S.Counting,
                                          c->UseRightToLeftAlignment(), rtl);
        return Measure ? std::max(h + 2 * S.VertTextInset, least) : 0;
    }

    // ---- the tree of a memory table

    // Screen pixels of the tree area in front of column C's value in the
    // record the walk stands on: only the grid's first visible column has
    // one, and only while its memory table shows a tree.
    int TreeAreaWidth(TColumnLx* C) {
        if (!Grid->IsMemTableTreeMode() || Grid->VisibleColumns().Count() == 0 || Grid->VisibleColumns()[0] != C)
            return 0;
        return Grid->GetCellTreeElmentsAreaWidth();
    }

    // The record's tree slots in Area, one a level from the area's leading
    // edge: a connector for each ancestor that has a sibling after it, then
    // the record's own node, each slot filled in the cell's colour first.
    // A grid with footer rows keeps the room but leaves it blank.
    void PrintTreeArea(TPrintJobState& S, const TRect& Area, TColor Back, bool Mirrored) {
        IMemTableLx* t = Grid->IntMemTable();
        if (S.Counting || !t || Grid->FooterRowCount() > 0 || Area.Width() <= 0) return;
        const int level = std::max(0, t->NodeLevel());
        const int slot = std::max(1, TruncPx(GroupIndentStep * S.HorzScale));
        TCanvas* c = S.Canvas;
        const TColor penColor = c->Pen()->Color();
        const TPoint org = c->WindowOrg();
        const TSize windowExt = c->WindowExt(), viewportExt = c->ViewportExt();
        if (Mirrored) {
            // Drawn as for a left-to-right grid and turned over inside the
            // area: the slots run from its right end, the arms point left.
            c->SetWindowOrg(TPoint(Area.Left + Area.Right - org.X, org.Y));
            c->SetMapping(windowExt, TSize(-viewportExt.cx, viewportExt.cy));
        }
        auto paint = [&](int Index, int Kind) {
            const TRect r(Area.Left + Index * slot, Area.Top, Area.Left + (Index + 1) * slot, Area.Bottom);
            c->Brush()->SetColor(Back);
            c->FillRect(r);
            if (Kind >= 0) PaintTreeGlyph(c, r, Kind, false, false, S.VertScale, S.HorzScale, false);
        };
        c->Pen()->SetColor(clBlack);
        for (int i = 1; i < level; ++i) paint(i - 1, t->NodeHasNextSibling(i) ? 11 : -1);
        if (level > 0) {
            const bool sibling = t->NodeHasNextSibling(level);
            int kind = sibling ? 8 : 9;
            if (t->NodeHasChildren()) kind = (t->NodeExpanded() ? 0 : 4) + (sibling ? 0 : 1);
            paint(level - 1, kind);
        }
        if (Mirrored) {
            // The page's own mapping again (the fit to the page width among it).
            c->SetMapping(windowExt, viewportExt);
            c->SetWindowOrg(org);
        }
        c->Pen()->SetColor(penColor);
        c->Brush()->SetColor(Back);
        c->Brush()->SetStyle(bsClear);
    }

    // ---- row panels

    int PanelHeight(const TPrintJobState& S) const { return PrintRound(Grid->GridMasterCellHeight() * S.HorzScale); }

    // The cell of printed column Col inside a panel whose top left corner is
    // (X0, Y0): its placement at the printer's scale.
    TRect PanelCell(const TPrintJobState& S, int Col, int X0, int Y0) const {
        const TColumnLx::TInRowPanelPlacement& p = Columns[static_cast<std::size_t>(Col)]->RowPlacement();
        const int l = X0 + PrintRound(p.Left * S.HorzScale), t = Y0 + PrintRound(p.Top * S.HorzScale);
        return TRect(l, t, l + PrintRound(p.Width * S.HorzScale), t + PrintRound(p.Height * S.HorzScale));
    }

    // The lines of a cell in a panel: its bottom and right edges, and its
    // left edge at the panel's left.
    void AddPanelCellLines(const TRect& R, bool AtLeft) {
        if (AtLeft) AddLine({TPoint(R.Left, R.Top), TPoint(R.Left, R.Bottom)});
        AddLine({TPoint(R.Left, R.Bottom), TPoint(R.Right, R.Bottom), TPoint(R.Right, R.Top)});
    }

    // The titles of the columns at their places in one panel, the band's
    // height high, ending at Bottom.
    void PrintPanelTitles(TPrintJobState& S, int Top) {
        const int x0 = S.PrintArea.Left;
        const bool colored = Option(pghColored);
        const bool rtl = Owner->GridRightToLeft();
        for (int i = 0; i < static_cast<int>(Columns.size()); ++i) {
            TColumnLx* c = Columns[static_cast<std::size_t>(i)];
            const TRect R = Place(S, PanelCell(S, i, x0, Top));
            Owner->AssignCanvasFont(S, c->Title()->Font());
            S.Canvas->Brush()->SetColor(colored ? Grid->FixedColor() : clWhite);
            String caption = c->Title()->Caption();
            if (Grid->TitleImages() && c->Title()->ImageIndex() != -1) {
                caption.clear();
                if (!S.Counting) {
                    if (colored) S.Canvas->FillRect(R);
                    const TRect ir(R.Left + S.HorzTextInset, R.Top, R.Right - S.HorzTextInset, R.Bottom);
                    DrawImage(S, Grid->TitleImages(), c->Title()->ImageIndex(), ir, c->Title()->Alignment());
                }
            }
            if (c->Title()->Orientation() == tohVertical) {
                if (!S.Counting)
                    DrawVerticalCellText(S.Canvas, R, colored, S.HorzTextInset, S.VertTextInset, caption,
                                         c->Title()->Alignment(), tlBottom, c->Title()->EndEllipsis(), false);
            } else {
                Engine()->WriteText(S.Canvas, R, colored && !S.Counting, S.HorzTextInset, S.VertTextInset, caption,
                                    c->Title()->Alignment(), tlTop, false, c->Title()->EndEllipsis(), 0, 0, S.Counting,
                                    rtl, rtl);
            }
            S.Canvas->Brush()->SetStyle(bsClear);
            AddLine({TPoint(R.Left, R.Bottom), TPoint(R.Right, R.Bottom), TPoint(R.Right, R.Top)});
        }
        const TRect panel = Place(S, TRect(x0, Top, x0 + S.RowPanelWidth, Top + S.TitleRowHeight));
        AddLine({TPoint(panel.Left, panel.Top), TPoint(panel.Right, panel.Top), TPoint(panel.Right, panel.Bottom),
                 TPoint(panel.Left, panel.Bottom), TPoint(panel.Left, panel.Top)});
    }

    // ---- lines

    void AddLine(std::initializer_list<TPoint> Points_) {
        Points.insert(Points.end(), Points_.begin(), Points_.end());
        Counts.push_back(static_cast<int>(Points_.size()));
    }

    void DrawLines(TPrintJobState& S) {
        if (!S.Counting && !Counts.empty())
            PolyPolyline(S.Canvas, Points.data(), Counts.data(), static_cast<int>(Counts.size()));
        Points.clear();
        Counts.clear();
    }

    // A rectangle mirrored inside the print area for a right-to-left grid.
    TRect Place(const TPrintJobState& S, const TRect& R) const {
        if (!Owner->GridRightToLeft()) return R;
        const int shift = S.PrintArea.Right + S.PrintArea.Left - R.Left - R.Right;
        return TRect(R.Left + shift, R.Top, R.Right + shift, R.Bottom);
    }

    // ---- the group tree's rows

    // Paints R unless counting; white paper needs no paint.
    void Fill(TPrintJobState& S, const TRect& R, TColor Color) {
        if (S.Counting || ColorToRGB(Color) == ColorToRGB(clWhite) || R.Width() <= 0) return;
        S.Canvas->Brush()->SetColor(Color);
        S.Canvas->FillRect(R);
        S.Canvas->Brush()->SetStyle(bsClear);
    }

    int TreeLevel(int Row) const {
        TGroupDataTreeNodeLx* n = Grid->GroupNodeAtDataRow(Row);
        return n ? n->Level() : 0;
    }

    // The indent of a record row in front of its first cell.
    int RecordIndent(const TPrintJobState& S) const {
        return TreeRows ? TruncPx(Grid->ExtraFirstColumnWidth() * S.HorzScale) : 0;
    }

    // The cells of the groups around tree row Row, in the strip from Left
    // that is Width screen pixels wide; the cell of the group just above
    // the row is at the strip's right end, outer groups further left. Each
    // gets its group level's colour (coloured prints), a line at its right
    // edge and one along its bottom when its group ends with this row.
    void PrintOuterLevels(TPrintJobState& S, int Row, int Left, int Width, int Top, int Bottom) {
        TGroupDataTreeNodeLx* node = Grid->GroupNodeAtDataRow(Row);
        if (!node) return;
        const int next = TreeLevel(Row + 1);  // 0 after the last row
        const bool rtl = Owner->GridRightToLeft();
        TGroupDataTreeNodeLx* outer = node->ParentNode();
        for (int b = 0; b < node->Level() - 1 && outer; ++b, outer = outer->ParentNode()) {
            const int right = Left + TruncPx((Width - GroupIndentStep * b) * S.HorzScale);
            const int left = Left + std::max(0, TruncPx((Width - GroupIndentStep * (b + 1)) * S.HorzScale));
            const TRect cell = Place(S, TRect(left, Top, right, Bottom));
            if (Option(pghColored) && outer->DataGroup()) Fill(S, cell, outer->DataGroup()->Color());
            const int x = rtl ? cell.Left : cell.Right;
            AddLine({TPoint(x, cell.Top), TPoint(x, cell.Bottom)});
            if (next <= outer->Level()) AddLine({TPoint(cell.Left, cell.Bottom), TPoint(cell.Right, cell.Bottom)});
        }
    }

    // A record row's indent in front of its first cell (from Left); the
    // cell itself starts after it.
    void PrintRecordIndent(TPrintJobState& S, int Left, int Top, int Bottom) {
        PrintOuterLevels(S, Pos.RecNo, Left, Grid->ExtraFirstColumnWidth(), Top, Bottom);
        const TRect strip = Place(S, TRect(Left, Top, Left + RecordIndent(S), Bottom));
        const int x = Owner->GridRightToLeft() ? strip.Right : strip.Left;
        AddLine({TPoint(x, Top), TPoint(x, Bottom)});
    }

    // The expand sign of a group row, centred in Cell, in black on white.
    void PrintExpandSign(TPrintJobState& S, const TRect& Cell, bool Expanded) {
        if (S.Counting) return;
        TCanvas* c = S.Canvas;
        const int penWidth = c->Pen()->Width();
        const TColor penColor = c->Pen()->Color();
        // As heavy as the grid's lines, so that it shows at any zoom.
        c->Pen()->SetWidth(std::max(1, S.LineWidth));
        c->Pen()->SetColor(clBlack);
        c->Brush()->SetColor(clWhite);
        PaintTreeGlyph(c, Cell, Expanded ? 3 : 7, false, false, S.VertScale, S.HorzScale, false);
        c->Pen()->SetWidth(penWidth);
        c->Pen()->SetColor(penColor);
        c->Brush()->SetStyle(bsClear);
    }

    // ---- titles

    int MeasureText(TPrintJobState& S, TFont* Font, const String& Text, int Width, bool Wrap, int HorzInset,
                    int VertInset) {
        Owner->AssignCanvasFont(S, Font);
        return Engine()->WriteText(S.Canvas, TRect(0, 0, std::max(1, Width), 1000000), false, HorzInset, VertInset,
                                   Text, taLeftJustify, tlTop, Wrap, false, 0, 0, true, false, false);
    }

    int Width(int First, int Last, const TPrintJobState& S) const {
        return ColLefts[static_cast<std::size_t>(Last)] + S.PageColWidths[static_cast<std::size_t>(Last)] -
               ColLefts[static_cast<std::size_t>(First)];
    }

    void BuildTitleTree() {
        Titles = TTitleNode();
        for (int i = 0; i < static_cast<int>(Columns.size()); ++i) {
            std::vector<String> levels = SplitTitleCaption(Columns[i]->Title()->Caption());
            if (levels.empty()) levels.push_back(String());
            TTitleNode* node = &Titles;
            for (std::size_t k = 0; k < levels.size(); ++k) {
                const bool leaf = k + 1 == levels.size();
                TTitleNode* last = node->Children.empty() ? nullptr : node->Children.back().get();
                // A band goes on over a neighbour with the same upper text.
                if (!leaf && last && !last->Column && last->Last == i - 1 && last->Text == levels[k]) {
                    last->Last = i;
                    node = last;
                    continue;
                }
                auto n = std::make_unique<TTitleNode>();
                n->Text = levels[k];
                n->First = n->Last = i;
                if (leaf) n->Column = Columns[i];
                node->Children.push_back(std::move(n));
                node = node->Children.back().get();
            }
        }
    }

    static bool Vertical(const TTitleNode& Node) {
        return Node.Column && Node.Column->Title()->Orientation() == tohVertical;
    }

    int MeasureTitleNode(TPrintJobState& S, TTitleNode& Node) {
        int total = 0;
        for (auto& ch : Node.Children) {
            TFont* font = ch->Column ? ch->Column->Title()->Font() : Grid->TitleFont();
            const int w = Width(ch->First, ch->Last, S) - PrintRound(4 * S.HorzScale);
            const String text = ch->Text.isEmpty() ? QStringLiteral(" ") : ch->Text;
            int band = 0;
            if (Vertical(*ch)) {
                Owner->AssignCanvasFont(S, font);
                band = DrawVerticalCellText(S.Canvas, TRect(0, 0, w, 0), false, 0, 0, text, taLeftJustify, tlTop,
                                            false, true) +
                       PrintRound(4 * S.VertScale);
            } else {
                band = MeasureText(S, font, text, w, true, 0, 0) + PrintRound(Grid->VTitleMargin() * S.VertScale);
            }
            const int below = MeasureTitleNode(S, *ch);
            ch->Total = band + below;
            total = std::max(total, ch->Total);
        }
        // The slack of a shorter subtree goes into its upper band; leaves
        // reach down to the data.
        for (auto& ch : Node.Children) {
            int sub = 0;
            for (auto& g : ch->Children) sub = std::max(sub, g->Total);
            ch->HeightPrn = total - sub;
        }
        return total;
    }

    void PrintTitleNodes(TPrintJobState& S, TTitleNode& Node, int Top, int First, int Last, int X0) {
        const int pageLeft = ColLefts[static_cast<std::size_t>(First)];
        const int pageRight = pageLeft + Width(First, Last, S);
        const bool colored = Option(pghColored);
        for (auto& ch : Node.Children) {
            if (ch->Last < First || ch->First > Last) continue;
            const int left = ColLefts[static_cast<std::size_t>(ch->First)];
            const int right = left + Width(ch->First, ch->Last, S);
            const int l = std::max(left, pageLeft), r = std::min(right, pageRight);
            const TRect R = Place(S, TRect(X0 + l - pageLeft, Top, X0 + r - pageLeft, Top + ch->HeightPrn));
            TFont* font = ch->Column ? ch->Column->Title()->Font() : Grid->TitleFont();
            Owner->AssignCanvasFont(S, font);
            S.Canvas->Brush()->SetColor(colored ? Grid->FixedColor() : clWhite);
            String text = ch->Text;
            if (ch->Column && Grid->TitleImages() && ch->Column->Title()->ImageIndex() != -1) {
                text.clear();
                if (!S.Counting) {
                    if (colored) S.Canvas->FillRect(R);
                    DrawImage(S, Grid->TitleImages(), ch->Column->Title()->ImageIndex(), R, taCenter);
                }
            }
            if (Vertical(*ch)) {
                if (!S.Counting)
                    DrawVerticalCellText(S.Canvas, R, colored, S.HorzTextInset, S.VertHalfInset, text, taCenter,
                                         tlCenter, false, false);
            } else {
                Engine()->WriteText(S.Canvas, R, colored && !S.Counting, 0, S.VertHalfInset, text, taCenter,
                                    tlCenter, true, false, S.HorzTextInset - (l - left),
                                    S.HorzTextInset - (right - r), S.Counting, Owner->GridRightToLeft(),
                                    Owner->GridRightToLeft());
            }
            S.Canvas->Brush()->SetStyle(bsClear);
            AddLine({TPoint(R.Left, R.Top), TPoint(R.Left, R.Bottom), TPoint(R.Right, R.Bottom)});
            PrintTitleNodes(S, *ch, Top + ch->HeightPrn, First, Last, X0);
        }
    }

    void PrintTitles(TPrintJobState& S, int First, int Last) {
        const int bottom = S.PrintArea.Top + S.VertOffset;
        const int top = bottom - S.TitleRowHeight;
        const int x0 = S.PrintArea.Left;
        const bool colored = Option(pghColored);
        const bool rtl = Owner->GridRightToLeft();
        const int pageWidth = RowPanel ? S.RowPanelWidth : Last >= First ? Width(First, Last, S) : 0;
        if (RowPanel) {
            PrintPanelTitles(S, top);
        } else if (Last >= First) {
            if (MultiTitle) {
                PrintTitleNodes(S, Titles, top, First, Last, x0);
            } else {
                const bool wrap = Grid->TitleHeight() != 0 || Grid->TitleLines() != 0;
                for (int i = First; i <= Last; ++i) {
                    TColumnLx* c = Columns[static_cast<std::size_t>(i)];
                    const int l = x0 + ColLefts[static_cast<std::size_t>(i)] - ColLefts[static_cast<std::size_t>(First)];
                    const TRect R = Place(S, TRect(l, top, l + S.PageColWidths[static_cast<std::size_t>(i)], bottom));
                    Owner->AssignCanvasFont(S, c->Title()->Font());
                    S.Canvas->Brush()->SetColor(colored ? Grid->FixedColor() : clWhite);
                    String caption = c->Title()->Caption();
                    if (Grid->TitleImages() && c->Title()->ImageIndex() != -1) {
                        caption.clear();
                        if (!S.Counting) {
                            if (colored) S.Canvas->FillRect(R);
                            TRect ir(R.Left + S.HorzTextInset, R.Top, R.Right - S.HorzTextInset, R.Bottom);
                            DrawImage(S, Grid->TitleImages(), c->Title()->ImageIndex(), ir, c->Title()->Alignment());
                        }
                    }
                    if (c->Title()->Orientation() == tohVertical) {
                        if (!S.Counting)
                            DrawVerticalCellText(S.Canvas, R, colored, S.HorzTextInset, S.VertTextInset, caption,
                                                 c->Title()->Alignment(), tlBottom, c->Title()->EndEllipsis(), false);
                    } else {
                        Engine()->WriteText(S.Canvas, R, colored && !S.Counting, S.HorzTextInset, S.VertTextInset,
                                            caption, c->Title()->Alignment(), wrap ? tlCenter : tlTop, wrap,
                                            c->Title()->EndEllipsis(), 0, 0, S.Counting, rtl, rtl);
                    }
                    S.Canvas->Brush()->SetStyle(bsClear);
                    AddLine({TPoint(R.Left, R.Bottom), TPoint(R.Right, R.Bottom), TPoint(R.Right, R.Top)});
                }
            }
        }
        if (!RowPanel) {
            const TRect block = Place(S, TRect(x0, top, x0 + pageWidth, bottom));
            AddLine({TPoint(block.Left, block.Bottom), TPoint(block.Left, block.Top), TPoint(block.Right, block.Top),
                     TPoint(block.Right, block.Bottom)});
        }
        if (S.GridTitleHeight > 0) {
            const TRect R = Place(S, TRect(x0, top - S.GridTitleHeight, x0 + pageWidth, top));
            Owner->AssignCanvasFont(S, Grid->TitleFont());
            S.Canvas->Brush()->SetColor(colored ? Grid->FixedColor() : clWhite);
            // Centred over the whole grid, also when it spans pages.
            const int before = !RowPanel && Last >= First ? ColLefts[static_cast<std::size_t>(First)] : 0;
            const int after = S.FullTitleWidth - before - pageWidth;
            Engine()->WriteText(S.Canvas, R, colored && !S.Counting, 0, GridTitleVertInset(S),
                                StringsTextNoLastBreak(Owner->Title()), taCenter, tlTop, true, false,
                                S.HorzTextInset - before, S.HorzTextInset - after, S.Counting, rtl, rtl);
            S.Canvas->Brush()->SetStyle(bsClear);
            AddLine({TPoint(R.Left, R.Bottom), TPoint(R.Left, R.Top), TPoint(R.Right, R.Top),
                     TPoint(R.Right, R.Bottom)});
        }
    }

    int GridTitleVertInset(const TPrintJobState& S) const {
        return MultiTitle ? PrintRound(Grid->VTitleMargin() * S.VertScale / 2) : S.VertTextInset;
    }

    // Pending window messages are handled between cells, so that the window
    // answers and a cancel reaches the printer; a few milliseconds apart is
    // as prompt for the user and keeps a long print from spending its time
    // asking an empty queue.
    void HandleMessages(const TPrintJobState& S) {
        if (S.Counting) return;
        if (SinceMessages.isValid() && SinceMessages.elapsed() < 5) return;
        Application->ProcessMessages();
        SinceMessages.start();
    }

    // ---- blocks

    int RowHeight(TPrintJobState& S) {
        if (Pos.Eof) return S.MinRowHeight;
        int h = 0;
        if (RowPanel) {
            // Records and footer rows alike are panels.
            h = PanelHeight(S);
        } else if (IsGroupRow(Pos)) {
            const int last = static_cast<int>(Columns.size()) - 1;
            h = Owner->PrintGroupRow(S, TRect(0, 0, S.FullTitleWidth, 1000000), 0, last, true);
        } else {
            const int indent = Pos.InDS ? RecordIndent(S) : 0;
            for (int i = 0; i < static_cast<int>(Columns.size()); ++i) {
                const int w = S.PageColWidths[static_cast<std::size_t>(i)] - (i == 0 ? indent : 0);
                h = std::max(h, Cell(S, i, TRect(0, 0, std::max(1, w), 1000000), -1, true));
            }
        }
        return std::max(h, S.MinRowHeight);
    }

    // The rows that fit from Top down to Bottom, starting at Start; answers
    // the position after them. Cut: the first row was cut at Bottom.
    TPrintPos MeasureBlock(TPrintJobState& S, const TPrintPos& Start, int Top, int Bottom, bool& Cut) {
        RowHeights.clear();
        BlockContents.clear();
        Cut = false;
        Pos = Start;
        PositionAt(Pos);
        int bottom = Top;
        try {
            for (;;) {
                MeasuringRow = static_cast<int>(RowHeights.size());
                const int h = RowHeight(S);
                MeasuringRow = -1;
                bottom += h;
                if ((bottom > Bottom || Pos.Eof) && !RowHeights.empty()) break;
                const bool eof = Pos.Eof;
                // A footer row measured further down this block must hold
                // the total of every record taken above it.
                if (Pos.InDS && !Pos.Eof && !IsGroupRow(Pos)) AddTotals();
                Advance(Pos);
                const int over = std::max(0, bottom - Bottom);
                Cut = over > 0;
                RowHeights.push_back(h - over);
                if (eof) break;
            }
        } catch (...) {
            MeasuringRow = -1;
            if (Grouping) Owner->ReleaseGroupTreeRow();
            throw;
        }
        if (Grouping) Owner->ReleaseGroupTreeRow();
        return Pos;
    }

    // Prints the measured block of records as panels, on one page; answers
    // the height used from the rich-text area's top.
    int PrintPanelBlock(TPrintJobState& S, const TPrintPos& Start) {
        if (S.Printer->Aborted()) throw EAbort();
        if (S.FirstPage) S.FirstPage = false;
        else Owner->StartNewPage(S);
        Points.clear();
        Counts.clear();
        std::fill(LastTexts.begin(), LastTexts.end(), String());
        Pos = Start;
        PositionAt(Pos);
        PrintTitles(S, 0, static_cast<int>(Columns.size()) - 1);
        const int x0 = S.PrintArea.Left;
        int y = S.PrintArea.Top + S.VertOffset;
        for (std::size_t row = 0; row < RowHeights.size(); ++row) {
            const int bottom = y + RowHeights[row];
            for (int i = 0; i < static_cast<int>(Columns.size()); ++i) {
                const TColumnLx::TInRowPanelPlacement& p = Columns[static_cast<std::size_t>(i)]->RowPlacement();
                TRect cell = PanelCell(S, i, x0, y);
                cell.Bottom = std::min(cell.Bottom, bottom);
                const TRect R = Place(S, cell);
                Cell(S, i, R, static_cast<int>(row), false);
                AddPanelCellLines(R, Owner->GridRightToLeft() ? p.Left + p.Width >= Grid->GridMasterCellWidth()
                                                              : p.Left == 0);
                HandleMessages(S);
            }
            Advance(Pos);
            y = bottom;
        }
        DrawLines(S);
        return y - S.RichTextArea.Top;
    }

    // Prints the measured block on each horizontal page; answers the height
    // used from the rich-text area's top.
    int PrintBlock(TPrintJobState& S, const TPrintPos& Start) {
        if (RowPanel) return PrintPanelBlock(S, Start);
        int used = 0;
        const int pages = static_cast<int>(S.PageEnds.size());
        for (int page = 0; page < pages; ++page) {
            if (S.Printer->Aborted()) throw EAbort();
            if (S.FirstPage) S.FirstPage = false;
            else Owner->StartNewPage(S);
            const int first = page == 0 ? 0 : S.PageEnds[static_cast<std::size_t>(page - 1)] + 1;
            const int last = S.PageEnds[static_cast<std::size_t>(page)];
            Points.clear();
            Counts.clear();
            std::fill(LastTexts.begin(), LastTexts.end(), String());
            Pos = Start;
            PositionAt(Pos);
            PrintTitles(S, first, last);
            const int x0 = S.PrintArea.Left;
            const int pageWidth = last >= first ? Width(first, last, S) : 0;
            int y = S.PrintArea.Top + S.VertOffset;
            try {
                for (std::size_t row = 0; row < RowHeights.size(); ++row) {
                    const int bottom = y + RowHeights[row];
                    if (IsGroupRow(Pos)) {
                        const TRect R = Place(S, TRect(x0, y, x0 + pageWidth, bottom));
                        Owner->PrintGroupRow(S, R, first, last, false);
                        AddLine({TPoint(R.Left, R.Top), TPoint(R.Left, R.Bottom)});
                        AddLine({TPoint(R.Right, R.Top), TPoint(R.Right, R.Bottom)});
                    } else {
                        int x = x0;
                        const int indent = Pos.InDS ? RecordIndent(S) : 0;
                        for (int i = first; i <= last; ++i) {
                            const int w = S.PageColWidths[static_cast<std::size_t>(i)];
                            TRect cell(x, y, x + w, bottom);
                            if (i == 0 && indent > 0) {
                                PrintRecordIndent(S, x, y, bottom);
                                cell.Left = std::min(x + indent, cell.Right);
                            }
                            const TRect R = Place(S, cell);
                            Cell(S, i, R, static_cast<int>(row), false);
                            const bool edge = Owner->GridRightToLeft() ? i == last : i == first;
                            if (edge)
                                AddLine({TPoint(R.Left, R.Top), TPoint(R.Left, R.Bottom), TPoint(R.Right, R.Bottom),
                                         TPoint(R.Right, R.Top)});
                            else
                                AddLine({TPoint(R.Left, R.Bottom), TPoint(R.Right, R.Bottom), TPoint(R.Right, R.Top)});
                            HandleMessages(S);
                            x += w;
                        }
                    }
                    Advance(Pos);
                    y = bottom;
                }
            } catch (...) {
                if (Grouping) Owner->ReleaseGroupTreeRow();
                throw;
            }
            if (Grouping) Owner->ReleaseGroupTreeRow();
            // A group that goes on over the page still ends the grid on it.
            if (TreeRows && !RowHeights.empty()) {
                const TRect edge = Place(S, TRect(x0, y, x0 + pageWidth, y));
                AddLine({TPoint(edge.Left, edge.Bottom), TPoint(edge.Right, edge.Bottom)});
            }
            DrawLines(S);
            used = y - S.RichTextArea.Top;
        }
        return used;
    }
};

void TPrintDBGridLx::TGridPrintJobDeleter::operator()(TGridPrintJob* p) const { delete p; }

// ---------------------------------------------------------------- the hooks

bool TPrintDBGridLx::GridCanPrint() {
    return FDBGridLx && FDBGridLx->DataSource() && FDBGridLx->DataSource()->DataSet() &&
           FDBGridLx->DataSource()->DataSet()->Active();
}

void TPrintDBGridLx::GridScreenResolution(int& X, int& Y) {
    X = Y = Screen ? Screen->PixelsPerInch() : 96;
}

bool TPrintDBGridLx::GridFlat() { return FDBGridLx && FDBGridLx->Flat(); }

bool TPrintDBGridLx::GridRightToLeft() { return FDBGridLx && FDBGridLx->UseRightToLeftAlignment(); }

void TPrintDBGridLx::GridSavePosition() {
    if (!GridCanPrint() || !FDBGridLx) return;
    FJob.reset(new TGridPrintJob);
    TGridPrintJob& j = *FJob;
    j.Owner = this;
    j.Grid = FDBGridLx;
    j.DataSet = FDBGridLx->DataSource()->DataSet();
    j.Saved = j.DataSet->Bookmark();
}

void TPrintDBGridLx::GridSaveDataSet() {
    if (!FJob) GridSavePosition();
    TGridPrintJob& j = *FJob;
    j.SelType = FDBGridLx->Selection()->SelectionType();
    j.Grouping = GroupingActive();
    j.TreeRows = j.Grouping && FDBGridLx->IsGroupingWorks();
    j.RowPanel = FDBGridLx->RowPanelActive();
    j.DataSet->DisableControls();
    j.ControlsDisabled = true;
    j.Rewind();
}

void TPrintDBGridLx::GridRestoreDataSet() {
    if (!FJob) return;
    TGridPrintJob& j = *FJob;
    if (j.Grouping) ReleaseGroupTreeRow();
    if (j.Saved && j.DataSet->Active() && j.DataSet->BookmarkValid(j.Saved)) j.DataSet->GotoBookmark(j.Saved);
    if (j.ControlsDisabled) j.DataSet->EnableControls();
    FJob.reset();
}

void TPrintDBGridLx::GridPrepareColumns(TPrintJobState& S) {
    if (!FJob) return;
    TGridPrintJob& j = *FJob;
    j.Columns.clear();
    TDBGridLx* g = FDBGridLx;
    if (j.SelType == gstRectangle) {
        TDBGridLxSelectionRect* r = g->Selection()->Rect();
        for (int i = r->LeftCol(); i <= r->RightCol() && i < g->Columns()->Count(); ++i)
            if (i >= 0 && g->Columns()->GetColumn(i)->Visible()) j.Columns.push_back(g->Columns()->GetColumn(i));
    } else if (j.SelType == gstColumns) {
        for (TColumnLx* c : *g->Selection()->Columns()) j.Columns.push_back(c);
    } else {
        for (TColumnLx* c : g->VisibleColumns()) j.Columns.push_back(c);
    }
    const int n = static_cast<int>(j.Columns.size());
    j.Totals.assign(static_cast<std::size_t>(n * j.FooterRows()), Currency());
    S.RowPanelWidth = j.RowPanel ? std::max(1, PrintRound(g->GridMasterCellWidth() * S.HorzScale)) : 0;
    j.LastTexts.assign(static_cast<std::size_t>(n), String());
    S.ColWidths.clear();
    // Under groups the first printed column is the one with the indent,
    // whichever column the grid shows first.
    const int extra = g->ExtraFirstColumnWidth();
    for (TColumnLx* c : j.Columns) {
        int w = c->FullWidth();
        if (j.TreeRows) w = c->Width() + (c == j.Columns.front() ? extra : 0);
        S.ColWidths.push_back(PrintColumnWidth(w, S.HorzScale));
    }
    if (!FOptions.Contains(pghOptimalColWidths) || n == 0) return;

    // Optimal widths: the widest title or text of each column.
    const bool multi = g->UseMultiTitle();
    for (int i = 0; i < n; ++i) {
        TColumnLx* c = j.Columns[static_cast<std::size_t>(i)];
        if (g->TitleImages() && c->Title()->ImageIndex() != -1) {
            S.ColWidths[static_cast<std::size_t>(i)] =
                std::max(10, TruncPx(g->TitleImages()->Width() * S.HorzScale) + 2 * S.HorzTextInset);
        } else {
            AssignCanvasFont(S, c->Title()->Font());
            S.ColWidths[static_cast<std::size_t>(i)] =
                PrintTitleWidthNeed(TextEngine(), S.Canvas, c->Title()->Caption(), multi, S.HorzTextInset);
        }
    }
    TCursor saved = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    struct TRestore {
        TCursor C;
        ~TRestore() { Screen->SetCursor(C); }
    } restore{saved};
    TPrintPos p = j.Start();
    j.PositionAt(p);
    for (int guard = 0; !p.Eof; ++guard) {
        if (!j.IsGroupRow(p)) {
            for (int i = 0; i < n; ++i) {
                TColumnLx* c = j.Columns[static_cast<std::size_t>(i)];
                int need = 0;
                const TColumnLxType t = c->GetColumnType();
                if (p.InDS && t == ctKeyImageList && c->ImageList()) {
                    need = TruncPx(c->ImageList()->Width() * S.HorzScale);
                } else if (p.InDS && t == ctCheckboxes) {
                    need = TruncPx((CheckBoxWidth > 0 ? CheckBoxWidth : 13) * S.HorzScale);
                } else {
                    const TCellContent cc = j.Content(S, i, p);
                    need = TextEngine()->TextWidth(S.Canvas, cc.Text);
                    if (p.InDS && c->ImageList() && c->ShowImageAndText())
                        need += TruncPx(S.HorzScale * c->ImageList()->Width() + S.HorzScale * 4 + S.HorzScale);
                    const int tree = p.InDS ? j.TreeAreaWidth(c) : 0;
                    if (tree > 0) need += TruncPx(S.HorzScale + S.HorzScale * tree);
                }
                if (i == 0 && p.InDS) need += j.RecordIndent(S);
                int& w = S.ColWidths[static_cast<std::size_t>(i)];
                w = std::max(w, need + 2 * S.HorzTextInset);
            }
        }
        j.Advance(p);
    }
    if (j.Grouping) ReleaseGroupTreeRow();
    j.Rewind();
}

int TPrintDBGridLx::GridMeasureTitles(TPrintJobState& S) {
    if (!FJob) return 0;
    TGridPrintJob& j = *FJob;
    TDBGridLx* g = FDBGridLx;
    const int n = static_cast<int>(j.Columns.size());
    j.ColLefts.assign(static_cast<std::size_t>(n), 0);
    S.FullTitleWidth = 0;
    for (int i = 0; i < n; ++i) {
        j.ColLefts[static_cast<std::size_t>(i)] = S.FullTitleWidth;
        S.FullTitleWidth += S.PageColWidths[static_cast<std::size_t>(i)];
    }
    auto lineHeight = [&](TFont* f) { return j.MeasureText(S, f, QStringLiteral("Wg"), 100000, false, 0, 0); };

    // The least data row.
    const int gridLine = lineHeight(g->Font());
    if (g->RowHeight() != 0 || g->RowLines() != 0)
        S.MinRowHeight = g->RowLines() * gridLine + PrintRound(g->RowHeight() * S.VertScale);
    else
        S.MinRowHeight = gridLine + 2 * S.VertTextInset;
    S.MinRowHeight = std::max(1, S.MinRowHeight);
    S.DrawWrapped = gridLine + 2 * S.VertTextInset < S.MinRowHeight || FOptions.Contains(pghRowAutoStretch);

    // The title row.
    j.MultiTitle = g->UseMultiTitle() && n > 0 && !j.RowPanel;
    if (j.RowPanel) {
        S.FullTitleWidth = S.RowPanelWidth;
        S.TitleRowHeight = j.PanelHeight(S);
    } else if (j.MultiTitle) {
        j.BuildTitleTree();
        S.TitleRowHeight = j.MeasureTitleNode(S, j.Titles);
    } else {
        TFont* tallestFont = g->TitleFont();
        int tallest = n > 0 ? 0 : lineHeight(tallestFont);
        for (TColumnLx* c : j.Columns) {
            const int h = lineHeight(c->Title()->Font());
            if (h > tallest) {
                tallest = h;
                tallestFont = c->Title()->Font();
            }
        }
        S.TitleRowHeight = tallest + 2 * S.VertTextInset;
        if (g->TitleHeight() != 0 || g->TitleLines() != 0) {
            // The lines of the tallest title font, its external leading
            // once: a line is what a second line adds to the first.
            const int two = j.MeasureText(S, tallestFont, QStringLiteral("Wg\nWg"), 100000, false, 0, 0);
            const int line = two - tallest, leading = std::max(0, tallest - line);
            S.TitleRowHeight = S.VertTextInset + g->TitleLines() * line + leading +
                               PrintRound(g->TitleHeight() * S.VertScale);
            if (g->Options().Contains(dgRowLines)) S.TitleRowHeight += S.VertHalfInset;
        }
    }

    // The grid title above it.
    S.GridTitleHeight = 0;
    if (FTitle->Count() > 0)
        S.GridTitleHeight = j.MeasureText(S, g->TitleFont(), StringsTextNoLastBreak(FTitle.get()),
                                          std::max(1, S.FullTitleWidth), true, S.HorzTextInset,
                                          j.GridTitleVertInset(S));
    return S.TitleRowHeight + S.GridTitleHeight;
}

void TPrintDBGridLx::GridPrintRows(TPrintJobState& S) {
    if (!FJob) return;
    TGridPrintJob& j = *FJob;
    TPrintPos start = j.Start();
    if (j.Columns.empty()) {
        // Nothing to print in the rows: the titles' outline alone.
        j.RowHeights.clear();
        S.VertOffset = j.PrintBlock(S, start) + S.LineWidth;
        return;
    }
    for (;;) {
        bool cut = false;
        // Measuring the block again on a fresh page takes the same records
        // again: they count once.
        std::vector<Currency> totals;
        if (S.VertOffset > 0) totals = j.Totals;
        TPrintPos next = j.MeasureBlock(S, start, S.PrintArea.Top + S.VertOffset, S.PrintArea.Bottom, cut);
        // A row that does not fit below the text above the grid starts the
        // grid on a new page rather than being cut; only a row taller than
        // a whole page is cut.
        if (cut && S.VertOffset > 0) {
            StartNewPage(S);
            S.FirstPage = true;
            S.VertOffset = 0;
            j.Totals = std::move(totals);
            next = j.MeasureBlock(S, start, S.PrintArea.Top, S.PrintArea.Bottom, cut);
        }
        const int used = j.PrintBlock(S, start);
        S.VertOffset = used + S.LineWidth;
        if (next.Eof) break;
        S.VertOffset = 0;
        start = next;
    }
}

void TPrintDBGridLx::GridRewind(TPrintJobState&) {
    if (!FJob) return;
    FJob->Rewind();
    std::fill(FJob->Totals.begin(), FJob->Totals.end(), Currency());
}

// ---------------------------------------------------------------- group rows

bool TPrintDBGridLx::GroupingActive() {
    return FDBGridLx && FDBGridLx->IsGroupingWorks() && FDBGridLx->ShownRowCount() > 0;
}

int TPrintDBGridLx::GroupTreeRowCount() { return FDBGridLx ? FDBGridLx->ShownRowCount() : 0; }

bool TPrintDBGridLx::ReadGroupTreeRow(int RecNo) {
    if (!FDBGridLx) return false;
    if (RecNo != FGroupReadRow) {
        ReleaseGroupTreeRow();
        if (!FDBGridLx->EnterInstantReadRow(RecNo)) return false;
        FGroupReadRow = RecNo;
    }
    TGroupDataTreeNodeLx* node = FDBGridLx->GroupNodeAtDataRow(RecNo);
    return node && node->NodeType() == dntDataGroupLx;
}

void TPrintDBGridLx::ReleaseGroupTreeRow() {
    if (FGroupReadRow < 0) return;
    FGroupReadRow = -1;
    if (FDBGridLx) FDBGridLx->LeaveInstantReadRow();
}

int TPrintDBGridLx::PrintGroupRow(TPrintJobState& S, const TRect& ARect, int FirstCol, int LastCol,
                                  bool MeasureOnly) {
    (void)LastCol;
    if (!FJob || !FDBGridLx) return 0;
    TGridPrintJob& j = *FJob;
    TGroupDataTreeNodeLx* node = FDBGridLx->GroupNodeAtDataRow(FGroupReadRow);
    if (!node) return 0;
    TGridDataGroupLevelLx* level = node->DataGroup();
    // The level's font as the level gives it: the print font is not put in.
    AssignCanvasFont(S, level ? level->Font() : FDBGridLx->Font(), false);
    const String text = FDBGridLx->GroupRowText(node);
    const bool rtl = GridRightToLeft();
    const int height = TextEngine()->WriteText(S.Canvas, TRect(0, 0, std::max(1, ARect.Width()), 1000000), false, 0,
                                               0, text, taLeftJustify, tlTop, false, false, 0, 0, true, rtl, rtl) +
                       2 * S.VertTextInset;
    if (MeasureOnly) return height;

    const TRect row = j.Place(S, ARect);  // left to right again
    const TColor back = FOptions.Contains(pghColored) && level ? level->Color() : clWhite;
    // Where the text starts on the first page across: after the indent of
    // the outer levels and the expand sign.
    const int textStart = TruncPx(node->Level() * GroupIndentStep * S.HorzScale);
    TRect area = row;
    int leftMargin = 0;
    if (FirstCol == 0) {
        const int outer = (node->Level() - 1) * GroupIndentStep;
        j.PrintOuterLevels(S, FGroupReadRow, row.Left, outer, row.Top, row.Bottom);
        const int boxLeft = std::min(row.Left + TruncPx(outer * S.HorzScale), row.Right);
        const TRect box = j.Place(S, TRect(boxLeft, row.Top, std::min(row.Left + textStart, row.Right), row.Bottom));
        j.Fill(S, box, back);
        // The sign stands beside the text's line also in a taller row.
        const TRect sign(box.Left, box.Top, box.Right, std::min(box.Bottom, box.Top + height));
        if (box.Width() > 0) j.PrintExpandSign(S, sign, node->Expanded());
        // An open group goes on down into its rows' indent.
        if (!node->Expanded()) j.AddLine({TPoint(box.Left, box.Bottom), TPoint(box.Right, box.Bottom)});
        area.Left = std::min(row.Left + textStart, row.Right);
    } else {
        // The text goes on from the page to the left.
        leftMargin = textStart - j.ColLefts[static_cast<std::size_t>(FirstCol)];
    }
    const TRect placed = j.Place(S, area);
    j.Fill(S, placed, back);
    S.Canvas->Brush()->SetStyle(bsClear);
    // A text that ended on an earlier page leaves this one blank.
    const bool reaches = leftMargin >= 0 || S.HorzTextInset + leftMargin + TextEngine()->TextWidth(S.Canvas, text) > 0;
    if (reaches && placed.Width() > 0)
        TextEngine()->WriteText(S.Canvas, placed, false, S.HorzTextInset, S.VertTextInset, text, taLeftJustify, tlTop,
                                false, false, leftMargin, 0, S.Counting, rtl, rtl);
    j.AddLine({TPoint(placed.Left, placed.Bottom), TPoint(placed.Right, placed.Bottom)});
    return 0;
}
