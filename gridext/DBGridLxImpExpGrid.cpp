/*
 * Walks a data grid's selection to write it out as text, CSV, RTF or typed values, and walks it in
 * the same way to read such input into its fields. The base export class chooses the columns,
 * moves the data set from record to record and calls write steps that the subclasses turn into one
 * format. The base import class does the same with read steps and can add records for input rows
 * left over. Both disable the data set's controls during the walk. The clipboard functions run
 * several exports for a copy and one import for a paste, and the last function hooks them into the
 * grid.
 */
#include "gridext/DBGridLxImpExpGrid.h"

#include "grid/DBGridLxCenter.h"

#include "gridext/DBGridLxImpExp.h"
#include "grid/DBGridLx.h"
#include "grid/DBGridLxSelection.h"

#include "platform/db/DB.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Dialogs.h"

#include <exception>
#include <functional>
#include <memory>

namespace {

// The columns a selection of the type covers, in order: the visible ones
// (records, all), the selected ones, those of the rectangle, or for no
// selection the visible ones from the current column on.
TColumnsLxList SelectionColumns(TCustomDBGridLx* Grid, TDBGridLxSelectionType Type) {
    TDBGridLxSelection* sel = Grid->Selection();
    TDBGridColumnsLx* all = Grid->Columns();
    TColumnsLxList cols;
    // An empty range to begin with: a type that sets no bounds yields no columns.
    int from = 0, to = -1;
    switch (Type) {
        case gstRecordBookmarks:
        case gstAll: return Grid->VisibleColumns();
        case gstColumns: return *sel->Columns();
        case gstRectangle:
            from = sel->Rect()->LeftCol();
            to = sel->Rect()->RightCol();
            break;
        case gstNon:
            from = Grid->SelectedIndex();
            to = all->Count() - 1;
            break;
    }
    // The bounds are clamped to the existing columns, so a start of -1 begins at 0. Hidden columns
    // are left out: a rectangle over columns 1 to 3 with 2 hidden gives 1 and 3.
    for (int i = std::max(0, from); i <= to && i < all->Count(); ++i)
        if (all->GetColumn(i)->Visible()) cols.Add(all->GetColumn(i));
    return cols;
}

// Runs Step on every record of the grid's rectangle from its top row
// down to its bottom row (to the end of the data set when the bottom lies
// above the top); Step answers false to stop early.
void ForRectangleRecords(TCustomDBGridLx* Grid, const std::function<bool()>& Step) {
    // Moves the data set's cursor and does not bring it back; the callers save the place and
    // disable the controls around it.
    TDataSet* ds = Grid->DataSet();
    TDBGridLxSelectionRect* rect = Grid->Selection()->Rect();
    const TBookmark bottom = rect->BottomRow();
    ds->GotoBookmark(rect->TopRow());
    while (!ds->Eof()) {
        if (!Step()) return;
        // The bottom is tested after the step and before the move, so the bottom record is
        // included and a rectangle of one record gets exactly one step.
        if (ds->CompareBookmarks(ds->Bookmark(), bottom) == 0) return;
        ds->Next();
    }
}

// A footer without a field name of its own works on its column's field. The result is nullptr when
// there is no data set or no such field, which callers have to test.
TField* FooterField(TCustomDBGridLx* Grid, TColumnLx* Col, int Row) {
    TColumnFooterLx* footer = Col->UsedFooter(Row);
    TDataSet* ds = Grid->DataSet();
    if (!ds) return nullptr;
    return ds->FindField(footer->FieldName().isEmpty() ? Col->FieldName() : footer->FieldName());
}

// The text of a sum over the exported records: by the field's type, in the
// field's own display format when it has one.
String SumText(TField* f, Currency v) {
    // Without a display format an integer sum is rounded to a whole number, so 12 is written as
    // "12". A float sum uses the field's own precision, or 15 digits when the field is no
    // TFloatField. Types not listed give an empty text.
    const String& format = f->DisplayFormat();
    const TFormatSettings& fs = FormatSettings();
    switch (f->DataType()) {
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
            return format.isEmpty() ? String::number(Round(v.ToDouble())) : FormatFloat(format, v.ToDouble());
        case ftFloat: case ftCurrency: {
            if (!format.isEmpty()) return FormatFloat(format, v.ToDouble());
            auto* ff = dynamic_cast<TFloatField*>(f);
            const bool cur = ff && ff->Currency();
            return FloatToStrF(v.ToDouble(), cur ? ffCurrency : ffGeneral, ff ? ff->Precision() : 15,
                               cur ? fs.CurrencyDecimals : 0);
        }
        case ftBCD: case ftFMTBcd: {
            // Sums of these types are formatted as Currency and do not pass through a double,
            // unlike the cases above.
            if (!format.isEmpty()) return FormatCurr(format, v);
            auto* bf = dynamic_cast<TBCDField*>(f);
            const bool cur = bf && bf->Currency();
            return CurrToStrF(v, cur ? ffCurrency : ffGeneral, cur ? fs.CurrencyDecimals : 0);
        }
        default: return String();
    }
}

// What the RTF writer needs of the grid beyond the cells: its look and its
// canvas's pixels per inch, which turn column widths into lengths.
TExportLayoutLx ExportLayout(TCustomDBGridLx* Grid, const TColumnsLxList* Cols) {
    TExportLayoutLx layout;
    // A device that reports no resolution leaves the layout's default of 96, so widths are not
    // converted with zero.
    const int ppi = GetDeviceCaps(Grid->Canvas()->Handle(), LOGPIXELSX);
    if (ppi > 0) layout.PixelsPerInch = ppi;
    layout.Flat = Grid->Flat();
    // Without columns the layout describes an empty document, for which the resolution and the
    // flat look are enough.
    if (!Cols) return layout;
    layout.TitleFont = Grid->TitleFont();
    layout.FixedColor = Grid->FixedColor();
    layout.VTitleMargin = Grid->VTitleMargin();
    for (TColumnLx* c : *Cols) layout.ColumnWidths.push_back(c->Width());
    if (Grid->UseMultiTitle()) {
        // One path for each column, even an empty one if no leaf belongs to it, so that TitlePaths
        // and ColumnWidths share their indexes. The node's address is its Id: two columns under
        // the same parent both list that parent's address, which shows that they share a title
        // cell.
        for (TColumnLx* c : *Cols) {
            std::vector<TExportTitleNodeLx> path;
            for (const TLeafCol& leaf : Grid->LeafFieldArr())
                if (leaf.FColumn == c)
                    for (const THeadTreeNode* n = leaf.FLeaf; n; n = n->Host) path.push_back({n, n->Text, n->Height});
            layout.TitlePaths.push_back(std::move(path));
        }
    }
    return layout;
}

// A number the grids prefer in its edit format goes out as its edit text.
String TextCellText(TCustomDBGridLx* Grid, TColumnLx* Column, TColCellParamsLx* CellParams) {
    // Both conditions are needed: the grid centre's preference and a numeric field. A column
    // without a field fails the cast and goes out with its display text.
    TDBGridLxCenter* centre = Grid->Center();
    if (centre && centre->PreferEditFormatForNumberFields() && dynamic_cast<TNumericField*>(Column->Field()))
        return Column->EditText();
    return CellParams->FText;
}

// The cells point at the titles' own fonts, so they are good for immediate writing while the
// columns exist, not for keeping.
std::vector<TExportCellLx> TitleCells(TColumnsLxList* Cols) {
    std::vector<TExportCellLx> cells;
    for (TColumnLx* c : *Cols)
        cells.push_back(
            {c->Title()->Caption(), c->Title()->Alignment(), c->Title()->Color(), c->Title()->Font(), false, String()});
    return cells;
}

}  // namespace

// ---------------------------------------------------------------- export walk

TDBGridLxExport::TDBGridLxExport() : FColCellParamsLx(std::make_unique<TColCellParamsLx>()) {}
TDBGridLxExport::~TDBGridLxExport() = default;

// Adds the current record to the running footer values. ExportToStream calls it once for each
// exported record, after sizing FooterValues for all footer rows and columns.
void TDBGridLxExport::CalcFooterValues() {
    const int n = FExpCols->Count();
    for (int r = 0; r < FDBGridLx->FooterRowCount(); ++r) {
        for (int i = 0; i < n; ++i) {
            TColumnLx* c = (*FExpCols)[i];
            TColumnFooterLx* footer = c->UsedFooter(r);
            TField* f = FooterField(FDBGridLx, c, r);
            if (!f) continue;
            // The values lie footer row by footer row: with 3 columns, column 2 of footer row 1 is
            // entry 2 + 1 * 3 = 5. FooterValueText uses the same formula.
            Currency& v = FooterValues[static_cast<std::size_t>(i + r * n)];
            // A null field adds nothing to a sum, but its record still counts in a count footer.
            if (footer->ValueType() == fvtSum && !f->IsNull())
                v = v + Currency::FromDouble(f->AsFloat());
            else if (footer->ValueType() == fvtCount)
                v = v + Currency::FromInt(1);
        }
    }
}

// Builds each cell's look from the column, lets the grid's event and then the column's hook change
// it, and hands the result to the subclass through WriteDataCell.
void TDBGridLxExport::WriteRecord(TColumnsLxList* ColumnsList) {
    TColCellParamsLx* p = FColCellParamsLx.get();
    for (TColumnLx* c : *ColumnsList) {
        // A copy, so that the event and the hook can change the font for this cell without
        // changing the column's.
        TFont font;
        font.Assign(c->Font());
        p->FRow = -1;
        p->FCol = -1;
        p->FState = TGridDrawState();
        p->FFont = &font;
        p->FBackground = c->Color();
        p->FAlignment = c->Alignment();
        p->FImageIndex = c->GetImageIndex();
        p->FText = c->DisplayText();
        p->FCheckboxState = c->CheckboxState();
        TColor background = c->Color();
        FDBGridLx->FireGetCellParams(c, &font, TGridDrawState(), background);
        c->GetColCellParams(false, p);
        // The grid's colour wins over one the column's hook put in.
        p->FBackground = background;
        WriteDataCell(c, p);
        // The parameter object is used again for the next cell, while the local font ends here. A
        // WriteDataCell that needs the font later has to copy it, as KeepCell does.
        p->FFont = nullptr;
    }
}

// Position counts within the exported columns, not the grid's. A count is written as a plain
// number whatever the field's type; a sum goes by the field, and gives an empty text if the field
// is not found.
String TDBGridLxExport::FooterValueText(int FooterNo, int Position) {
    TColumnLx* c = (*FExpCols)[Position];
    const Currency v = FooterValues[static_cast<std::size_t>(Position + FooterNo * FExpCols->Count())];
    if (c->UsedFooter(FooterNo)->ValueType() == fvtCount) return FloatToStr(v.ToDouble());
    TField* f = FooterField(FDBGridLx, c, FooterNo);
    return f ? SumText(f, v) : String();
}

void TDBGridLxExport::WriteFooter(TColumnsLxList* ColumnsList, int FooterNo) {
    for (int i = 0; i < ColumnsList->Count(); ++i) {
        TColumnLx* c = (*ColumnsList)[i];
        TColumnFooterLx* footer = c->UsedFooter(FooterNo);
        TFont font;
        font.Assign(footer->Font());
        TColor background = footer->Color();
        TAlignment alignment = footer->Alignment();
        String text;
        // Sums and counts come from the records just exported, other footers from the grid. With
        // two records selected that hold 5 and 7, the sum written is 12, whatever the grid's own
        // footer shows for all records.
        if (footer->ValueType() == fvtSum || footer->ValueType() == fvtCount)
            text = FooterValueText(FooterNo, i);
        else
            FDBGridLx->GetFooterValue(FooterNo, c, text);
        // The event comes last and may change font, colour, alignment and text. It gets the
        // column's index in the grid, whereas WriteFooterCell below gets the position among the
        // exported columns.
        FDBGridLx->FireGetFooterParams(c->Index(), FooterNo, c, &font, background, alignment, TGridDrawState(), text);
        WriteFooterCell(i, FooterNo, text, alignment, background, &font, c);
    }
}

void TDBGridLxExport::ExportToStream(TStream* AStream, bool IsExportAll) {
    TCustomDBGridLx* g = FDBGridLx;
    FStream = AStream;
    TDataSet* ds = g->DataSet();
    const TDBGridLxSelectionType type = IsExportAll ? gstAll : g->Selection()->SelectionType();
    // Leaves before WriteStart, so nothing is written for a closed data set. The RTF export
    // notices this by its FStarted flag.
    if (!ds || !ds->Active()) return;
    TColumnsLxList cols;
    // Without a selection just the current cell is exported, with no title and no footers. An
    // empty data set or no current column writes nothing.
    if (type == gstNon) {
        if (ds->IsEmpty() || g->SelectedIndex() < 0) return;
        cols.Add(g->Columns()->GetColumn(g->SelectedIndex()));
    } else {
        cols = SelectionColumns(g, type);
    }
    // The list lives as long as this export.
    struct TExpColsGuard {
        // FExpCols points at the local list above. The guard clears it on each way out, an
        // exception included, so the exporter keeps no pointer to a list that has ended.
        TColumnsLxList*& Ref;
        ~TExpColsGuard() { Ref = nullptr; }
    } guard{FExpCols};
    if (!FExpCols) FExpCols = &cols;
    TDBGridLxSelection* sel = g->Selection();
    // The controls are disabled before the first move, so the grid does not follow the cursor
    // through the records. Both this and the saved place are undone in the handler below as well
    // as at the normal end.
    ds->DisableControls();
    g->SaveBookmark();
    try {
        if (type == gstNon) {
            WriteStart();
            WriteRecord(&cols);
        } else {
            // Zeroes the sums and sizes them for the chosen columns; this has to come before the
            // walk, since CalcFooterValues writes by index.
            FooterValues.assign(static_cast<std::size_t>(g->FooterRowCount() * FExpCols->Count()), Currency());
            WriteStart();
            if (g->Options().Contains(dgTitles)) WriteTitle(&cols);
            switch (type) {
                case gstRecordBookmarks: {
                    TBookmarkListLx* rows = sel->Rows();
                    for (int i = 0; i < rows->Count(); ++i) {
                        ds->GotoBookmark(rows->Items(i));
                        CalcFooterValues();
                        WriteRecord(&cols);
                    }
                    break;
                }
                case gstRectangle:
                    ForRectangleRecords(g, [&] {
                        WriteRecord(&cols);
                        CalcFooterValues();
                        return true;
                    });
                    break;
                // Selected columns and the whole grid both cover every record of the data set;
                // they differ in the columns chosen above.
                default:
                    for (ds->First(); !ds->Eof(); ds->Next()) {
                        WriteRecord(&cols);
                        CalcFooterValues();
                    }
                    break;
            }
            // The footers follow the walk because their sums are complete only then.
            for (int r = 0; r < g->FooterRowCount(); ++r) WriteFooter(&cols, r);
        }
    } catch (...) {
        // The place is restored while the controls are still disabled, so they are shown the old
        // record again and not the end of the walk.
        g->RestoreBookmark();
        ds->EnableControls();
        throw;
    }
    g->RestoreBookmark();
    ds->EnableControls();
    // Runs after the data set has been put back, so an error in finishing the format leaves the
    // grid as it was. A failed walk does not get here.
    WriteEnd();
}

void TDBGridLxExport::ExportToFile(const String& FileName, bool IsExportAll) {
    // Written whole at the end: a failed export keeps the old file.
    TMemoryStream m;
    ExportToStream(&m, IsExportAll);
    m.SaveToFile(FileName);
}

// ---------------------------------------------------------------- text formats

void TDBGridLxExportAsText::WriteTitle(TColumnsLxList* ColumnsList) { FFormat.WriteTitle(TitleCells(ColumnsList)); }

// The separator opens a row instead of closing it. The format leaves it out before the first row,
// and so no line break follows the last one.
void TDBGridLxExportAsText::WriteRecord(TColumnsLxList* ColumnsList) {
    WriteRecordSeparator();
    TDBGridLxExport::WriteRecord(ColumnsList);
}

void TDBGridLxExportAsText::WriteDataCell(TColumnLx* Column, TColCellParamsLx* CellParams) {
    WriteCellSeparator();
    FFormat.WriteCellText(TextCellText(FDBGridLx, Column, CellParams));
}

void TDBGridLxExportAsText::WriteFooter(TColumnsLxList* ColumnsList, int FooterNo) {
    WriteRecordSeparator();
    TDBGridLxExport::WriteFooter(ColumnsList, FooterNo);
}

void TDBGridLxExportAsText::WriteFooterCell(int, int, const String& Text, TAlignment, TColor, TFont*, TColumnLx*) {
    WriteCellSeparator();
    FFormat.WriteCellText(Text);
}

// The format is started here and not from within the walk, so it is ready even when the walk
// leaves early. A default layout is enough, because the text formats look at nothing but texts.
void TDBGridLxExportAsText::ExportToStream(TStream* AStream, bool IsExportAll) {
    FFormat.Start(AStream, TExportLayoutLx());
    TDBGridLxExport::ExportToStream(AStream, IsExportAll);
}

void TDBGridLxExportAsText::WriteRecordSeparator() { FFormat.WriteRecordSeparator(); }
void TDBGridLxExportAsText::WriteCellSeparator() { FFormat.WriteCellSeparator(); }

// CSV takes the cell's text as the events left it; the preference for the edit format that the
// tab-separated texts follow is not applied here.
void TDBGridLxExportAsCSV::WriteDataCell(TColumnLx*, TColCellParamsLx* CellParams) {
    WriteCellSeparator();
    FFormat.WriteCellText(CellParams->FText);
}

// From here the steps are those of the ANSI text export, and a change to one of the two usually
// belongs in the other; the encoding is left to FFormat.
void TDBGridLxExportAsUnicodeText::WriteTitle(TColumnsLxList* ColumnsList) {
    FFormat.WriteTitle(TitleCells(ColumnsList));
}

void TDBGridLxExportAsUnicodeText::WriteRecord(TColumnsLxList* ColumnsList) {
    WriteRecordSeparator();
    TDBGridLxExport::WriteRecord(ColumnsList);
}

void TDBGridLxExportAsUnicodeText::WriteDataCell(TColumnLx* Column, TColCellParamsLx* CellParams) {
    WriteCellSeparator();
    FFormat.WriteCellText(TextCellText(FDBGridLx, Column, CellParams));
}

void TDBGridLxExportAsUnicodeText::WriteFooter(TColumnsLxList* ColumnsList, int FooterNo) {
    WriteRecordSeparator();
    TDBGridLxExport::WriteFooter(ColumnsList, FooterNo);
}

void TDBGridLxExportAsUnicodeText::WriteFooterCell(int, int, const String& Text, TAlignment, TColor, TFont*,
                                                   TColumnLx*) {
    WriteCellSeparator();
    FFormat.WriteCellText(Text);
}

void TDBGridLxExportAsUnicodeText::ExportToStream(TStream* AStream, bool IsExportAll) {
    FFormat.Start(AStream, TExportLayoutLx());
    TDBGridLxExport::ExportToStream(AStream, IsExportAll);
}

void TDBGridLxExportAsUnicodeText::WriteRecordSeparator() { FFormat.WriteRecordSeparator(); }
void TDBGridLxExportAsUnicodeText::WriteCellSeparator() { FFormat.WriteCellSeparator(); }

// ---------------------------------------------------------------- RTF

TDBGridLxExportAsRTF::TDBGridLxExportAsRTF() = default;
TDBGridLxExportAsRTF::~TDBGridLxExportAsRTF() = default;

void TDBGridLxExportAsRTF::WriteStart() {
    // Tells ExportToStream that the walk began the document. The layout is made here because
    // FExpCols is set by the walk and is still empty before it.
    FStarted = true;
    FFormat.Start(FStream, ExportLayout(FDBGridLx, FExpCols));
}

void TDBGridLxExportAsRTF::WriteEnd() { FFormat.WriteEnd(); }

void TDBGridLxExportAsRTF::WriteTitle(TColumnsLxList* ColumnsList) { FFormat.WriteTitle(TitleCells(ColumnsList)); }

// Collects a cell for the row being built. The cell holds a bare font pointer, so the font is
// copied: the caller's is a local that ends before the row is written. FBandFonts owns the copies,
// and moving the unique_ptr does not move the font.
void TDBGridLxExportAsRTF::KeepCell(const String& Text, TAlignment Alignment, TColor Background, const TFont* Font) {
    auto font = std::make_unique<TFont>();
    if (Font) font->Assign(const_cast<TFont*>(Font));
    FBand.push_back({Text, Alignment, Background, font.get(), false, String()});
    FBandFonts.push_back(std::move(font));
}

// A row is written whole: its definition needs the shading of every cell
// before the first cell's text.
void TDBGridLxExportAsRTF::WriteRecord(TColumnsLxList* ColumnsList) {
    // Cells and fonts are cleared together, the cells first, since they point at the fonts.
    FBand.clear();
    FBandFonts.clear();
    TDBGridLxExport::WriteRecord(ColumnsList);
    FFormat.WriteRecord(FBand);
}

void TDBGridLxExportAsRTF::WriteDataCell(TColumnLx*, TColCellParamsLx* CellParams) {
    KeepCell(CellParams->FText, CellParams->FAlignment, CellParams->FBackground, CellParams->FFont);
}

void TDBGridLxExportAsRTF::WriteFooter(TColumnsLxList* ColumnsList, int FooterNo) {
    FBand.clear();
    FBandFonts.clear();
    TDBGridLxExport::WriteFooter(ColumnsList, FooterNo);
    FFormat.WriteFooter(FBand, FooterNo);
}

void TDBGridLxExportAsRTF::WriteFooterCell(int, int, const String& Text, TAlignment Alignment, TColor Background,
                                           TFont* AFont, TColumnLx*) {
    KeepCell(Text, Alignment, Background, AFont);
}

void TDBGridLxExportAsRTF::ExportToStream(TStream* AStream, bool IsExportAll) {
    // Reset for each run, so an exporter used a second time does not take the earlier document for
    // this one.
    FStarted = false;
    TDBGridLxExport::ExportToStream(AStream, IsExportAll);
    if (FStarted) return;
    // Nothing to write: the document all the same, its head and the brace.
    FFormat.Start(AStream, ExportLayout(FDBGridLx, nullptr));
    FFormat.WriteEnd();
}

// ---------------------------------------------------------------- VCLDBIF

TDBGridLxExportAsVCLDBIF::TDBGridLxExportAsVCLDBIF() = default;
TDBGridLxExportAsVCLDBIF::~TDBGridLxExportAsVCLDBIF() = default;

void TDBGridLxExportAsVCLDBIF::WriteStart() {
    // The writer is made here because the walk sets FStream and chooses the columns; WriteDataCell
    // and WriteEnd rely on it.
    FWriter = std::make_unique<TVCLDBIFWriterLx>(FStream);
    std::vector<bool> visible;
    for (TColumnLx* c : *FExpCols) visible.push_back(c->Visible());
    FWriter->WriteStart(visible);
}

void TDBGridLxExportAsVCLDBIF::WriteEnd() { FWriter->WriteEnd(); }

void TDBGridLxExportAsVCLDBIF::WriteDataCell(TColumnLx* Column, TColCellParamsLx*) {
    TField* f = Column->Field();
    // A lookup column is written as the texts of its key fields, not as the text it shows, so a
    // paste can set the keys directly. Keys 7 and x go out as one value holding both, in the order
    // of KeyFields.
    if (f && f->Lookup()) {
        std::vector<String> keys;
        if (f->DataSet())
            for (TField* k : f->DataSet()->GetFieldList(f->KeyFields())) keys.push_back(k->AsString());
        FWriter->WriteValue(VCLDBIFLookupValue(keys));
    } else {
        FWriter->WriteValue(VCLDBIFFieldValue(f));
    }
}

namespace {

// ---------------------------------------------------------------- import walk

TModalResult AskImportError(String Message) {
    // A message quoting a huge pasted value would make a box beyond the screen.
    constexpr int kLongest = 300;
    if (Message.size() > kLongest) Message = Message.left(kLongest) + QChar(0x2026);
    return static_cast<TModalResult>(MessageDlg(QStringLiteral("Ошибка при вставке значения:\n") + Message +
                                                    QStringLiteral("\n\nИгнорировать ошибку?"),
                                                mtError, TMsgDlgButtons{mbYes, mbNo, mbAll}));
}

// The field's data set in edit (or insert) state, or nullptr.
TDataSet* Editing(TField* f) {
    // A record already being edited or inserted is left in that state, so the cells of one row go
    // into the same edit. The state is tested again after Edit, and callers skip the value on
    // nullptr.
    TDataSet* ds = f ? f->DataSet() : nullptr;
    if (!ds || !ds->CanModify()) return nullptr;
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    return ds->State() == dsEdit || ds->State() == dsInsert ? ds : nullptr;
}

// What an import says of a value its field does not take.
String ValueRefused(const String& Text, const TField* f) {
    return QStringLiteral("Значение «%1» не подходит для поля «%2»").arg(Text, f->DisplayName());
}

// One cell of the tab-separated texts into its column: nothing when the
// column takes no value; else its data set is put into edit mode (a data
// set that refuses that ends the import) and the step that writes the
// value, which a field may refuse, is returned.
std::function<void()> TextDataCellStep(TColumnLx* Col, const String& Text) {
    TField* f = Col->Field();
    if (!f || !Col->CanModify(false)) return {};
    if (f->Lookup() && f->KeyFields().isEmpty()) return {};
    // Called here and not inside the returned step: an error in entering edit mode then passes
    // AssignValue by and is not offered for ignoring.
    if (!Editing(f)) return {};
    if (f->Lookup())
        return [f, Text] {
            // The text is searched in the lookup data set without regard to case, and its
            // beginning is enough: "ab" can find "Abc". The record's key values are then copied
            // pair by pair into this data set's key fields. A text that is not found leaves the
            // keys unchanged.
            TDataSet* lookup = f->LookupDataSet();
            if (!lookup ||
                !lookup->Locate(f->LookupResultField(), Variant(Text), TLocateOptions{loCaseInsensitive, loPartialKey}))
                return;
            const std::vector<TField*> keys = f->DataSet()->GetFieldList(f->KeyFields());
            const std::vector<TField*> from = lookup->GetFieldList(f->LookupKeyFields());
            for (std::size_t i = 0; i < keys.size() && i < from.size(); ++i) keys[i]->SetValue(from[i]->Value());
        };
    if (Col->GetColumnType() == ctKeyPickList)
        return [Col, f, Text] {
            // Translates the shown text into the key at the same position: with the texts Yes and
            // No and the keys 1 and 0, "No" stores 0. A text not in the list, or one without a
            // key, clears the field.
            const int i = Col->PickList()->IndexOf(Text);
            if (i < 0 || i >= Col->KeyList()->Count()) f->Clear();
            else f->SetText(Col->KeyList()->Strings(i));
        };
    return [Col, f, Text] {
        // The text as it stands, blanks included. A text the column's
        // editor would not take is refused whole: with its odd characters
        // dropped it would be another value ("1.5" into an integer column
        // would read 15); only blanks around it may go.
        String text = Text;
        // Two attempts: the text as it is, then without its outer blanks. For an integer column "
        // 15 " can pass as "15" on the second, while "1.5" fails both and raises the error the
        // person is asked about.
        if (Col->GetAcceptableEditText(text) != text) {
            text = Text.trimmed();
            if (Col->GetAcceptableEditText(text) != text) throw Exception(ValueRefused(Text, f));
        }
        f->SetText(text);
    };
}

// Leaves the data set browsing: a changed record is posted; one that
// cannot be posted is given up.
void Settle(TDataSet* ds) {
    // Does nothing while browsing, so it can be called after any step. On a failed post the record
    // is cancelled before the error goes on, so that the cursor can still be moved.
    if (ds->State() != dsEdit && ds->State() != dsInsert) return;
    try {
        ds->Post();
    } catch (...) {
        ds->Cancel();
        throw;
    }
}

}  // namespace

TDBGridLxImport::TDBGridLxImport() = default;
TDBGridLxImport::~TDBGridLxImport() = default;

// Runs one write and decides what its error means for the rest of the import. EAbort is caught
// first and passed on, since it means a stop that was already decided.
void TDBGridLxImport::AssignValue(bool& IgnoreAll, const std::function<void()>& Step) {
    try {
        Step();
    } catch (EAbort&) {
        throw;
    } catch (Exception& e) {
        if (IgnoreAll) return;
        const TModalResult r = AskImportError(e.Message());
        // "All" silences every later error of this import, because the flag belongs to the caller
        // and stays set. "Yes" skips this one value; any other answer, closing the box included,
        // raises EAbort and ends the walk.
        if (r == mrAll) IgnoreAll = true;
        else if (r != mrYes) Abort();
    }
}

void TDBGridLxImport::ReadRecord(TColumnsLxList* ColumnsList) {
    for (TColumnLx* c : *ColumnsList) ReadDataCell(c);
}

void TDBGridLxImport::ImportFromStream(TStream* AStream, bool IsImportAll) {
    TCustomDBGridLx* Grid = FDBGridLx;
    FStream = AStream;
    Eos = false;
    TDataSet* ds = Grid->DataSet();
    if (!ds || !ds->Active()) return;
    // Importing everything is done as an import without a selection, from the first record and the
    // first visible column, so it covers all visible columns and may add records. SetSelectedIndex
    // counts hidden columns too, hence the column's own Index.
    if (IsImportAll) {
        Grid->ClearSelection();
        ds->First();
        if (Grid->VisibleColumns().Count() > 0) Grid->SetSelectedIndex(Grid->VisibleColumns()[0]->Index());
    }
    // Used when the person is already inserting: at the end of the data set new rows are appended,
    // elsewhere they are inserted at the cursor.
    bool appendMode = ds->Eof();
    bool insertMode = ds->State() == dsInsert;
    // Fixed now, because insertMode may be switched on later. A record still being inserted has no
    // place to come back to, so none is saved for it.
    const bool restore = !insertMode;
    if (restore) Grid->SaveBookmark();
    ds->DisableControls();
    TDBGridLxSelection* sel = Grid->Selection();
    TColumnsLxList cols;
    struct TImpColsGuard {
        TColumnsLxList*& Ref;
        ~TImpColsGuard() { Ref = nullptr; }
    } guard{FImpCols};
    // New records, one per input row. A record the user is inserting is
    // posted (or, left untouched, given up) by the first insertion, and the
    // rows go into new records of their own.
    const auto addRecords = [&] {
        // Each pass reads one input row, even if it ends in Cancel, so the loop moves towards the
        // end of the input.
        while (!Eos) {
            if (appendMode) ds->Append();
            else ds->Insert();
            ReadRecord(FImpCols);
            // A row of which nothing could be written makes no record.
            if (ds->State() == dsInsert && !ds->Modified()) {
                ds->Cancel();
                continue;
            }
            Settle(ds);
            // Insert puts a record before the current one, so the cursor steps past each new
            // record to keep the input's order: before r, row x gives x r, the step returns to r,
            // and row y gives x y r.
            if (!appendMode) ds->Next();
        }
    };
    // Cleans up after the walk; a record the data set refuses to post is
    // given up and its error passed on, unless another one is on its way.
    // A record the user is inserting stays as the user left it until the
    // first new row posts it: when the input is refused, holds nothing, or
    // the record cannot be posted, it is the user's to complete.
    bool keepUsersRecord = insertMode;
    const auto finish = [&](bool Failing) {
        std::exception_ptr refused;
        try {
            if (!keepUsersRecord) Settle(ds);
        } catch (...) {
            refused = std::current_exception();
        }
        // True only if the walk started while browsing and then went on to append.
        if (restore && insertMode) {
            // The walk went on into new records: the grid stays on the last
            // one added, and the saved place is let go.
            const TBookmark here = ds->Bookmark();
            Grid->RestoreBookmark();
            if (ds->BookmarkValid(here)) ds->GotoBookmark(here);
        } else if (restore) {
            Grid->RestoreBookmark();
        }
        ds->EnableControls();
        // Rethrown after the place and the controls are restored. When the walk itself failed, its
        // own error is thrown by the handler and this one is dropped.
        if (refused && !Failing) std::rethrow_exception(refused);
    };
    try {
        const TDBGridLxSelectionType type = sel->SelectionType();
        cols = SelectionColumns(Grid, type);
        FImpCols = &cols;
        // Read before any record is touched: input refused here changes no data, and for empty
        // input Eos is already set and the branches below write nothing.
        ReadPrefix();
        if (insertMode) {
            if (!Eos) {
                // Posting the person's record may fail. The flag is cleared after it and not
                // before, so that on failure finish leaves that record open.
                ds->CheckBrowseMode();
                keepUsersRecord = false;
                addRecords();
            }
        } else if (type == gstRecordBookmarks) {
            TBookmarkListLx* rows = sel->Rows();
            // Input rows and selected records are paired in order until either runs out: surplus
            // rows are not used, surplus records stay unchanged. Moving to the next record posts
            // the last one, and finish settles the final one.
            for (int i = 0; i < rows->Count() && !Eos; ++i) {
                ds->GotoBookmark(rows->Items(i));
                ReadRecord(FImpCols);
            }
        } else if (type == gstRectangle) {
            ForRectangleRecords(Grid, [&] {
                // Tested before the read, so that records of the rectangle below the last input
                // row are left alone.
                if (Eos) return false;
                ReadRecord(FImpCols);
                return true;
            });
        } else if (type == gstColumns || type == gstAll) {
            for (ds->First(); !ds->Eof() && !Eos; ds->Next()) ReadRecord(FImpCols);
        } else {
            // Goes back to the starting record. Restoring uses up the saved place, so it is saved
            // again at once for finish.
            Grid->RestoreBookmark();
            Grid->SaveBookmark();
            // Without a selection the rows overwrite records from the current one down. With 5
            // input rows and 3 records left, three are overwritten and two remain for the
            // appending below, if the grid allows it.
            while (!ds->Eof() && !Eos) {
                ReadRecord(FImpCols);
                ds->Next();
            }
            if (!Eos && Grid->AllowedOperations().Contains(alopAppendLx)) {
                // Settled before the modes change: if this post fails, finish still sees an
                // ordinary walk and returns to the saved place.
                Settle(ds);
                insertMode = appendMode = true;
                addRecords();
            }
        }
    } catch (...) {
        finish(true);
        throw;
    }
    finish(false);
    // Reached after a walk without errors; a failed one has left through the handler above.
    ReadEnd();
}

void TDBGridLxImport::ImportFromFile(const String& FileName, bool IsImportAll) {
    TMemoryStream m;
    m.LoadFromFile(FileName);
    m.SetPosition(0);
    ImportFromStream(&m, IsImportAll);
}

// ---------------------------------------------------------------- text readers

TDBGridLxImportAsText::TDBGridLxImportAsText() = default;
TDBGridLxImportAsText::~TDBGridLxImportAsText() = default;

void TDBGridLxImportAsText::ReadPrefix() {
    // A new reader for each import, since it keeps its own buffer and state over FStream. False
    // chooses the ANSI reader, which the Unicode import below replaces by true.
    FReader = std::make_unique<TTextImportReaderLx>(FStream, false);
    FReader->ReadPrefix();
    Eos = FReader->Eos();
}

void TDBGridLxImportAsText::ReadRecord(TColumnsLxList* ColumnsList) {
    // The input row sets the pace, not the column list: a row with fewer cells leaves the
    // remaining columns as they are. Each text is handed to ReadDataCell through FLastString.
    FReader->ReadRecord([&](int Index, const String& Text) {
        if (Index >= ColumnsList->Count()) return;  // surplus cells are dropped
        FLastString = Text;
        ReadDataCell((*ColumnsList)[Index]);
    });
    Eos = FReader->Eos();
}

void TDBGridLxImportAsText::ReadDataCell(TColumnLx* Column) {
    // An empty step means the column takes no value; the cell is then passed over without a
    // question.
    if (const auto step = TextDataCellStep(Column, FLastString)) AssignValue(FIgnoreAll, step);
}

void TDBGridLxImportAsText::ImportFromStream(TStream* AStream, bool IsImportAll) {
    // The answer "All" holds for one import, so it is forgotten before the next.
    FIgnoreAll = false;
    TDBGridLxImport::ImportFromStream(AStream, IsImportAll);
}

TDBGridLxImportAsUnicodeText::TDBGridLxImportAsUnicodeText() = default;
TDBGridLxImportAsUnicodeText::~TDBGridLxImportAsUnicodeText() = default;

void TDBGridLxImportAsUnicodeText::ReadPrefix() {
    FReader = std::make_unique<TTextImportReaderLx>(FStream, true);
    FReader->ReadPrefix();
    Eos = FReader->Eos();
}

// Pairs cells and columns as the ANSI reader does: by position, with cells beyond the last column
// dropped.
void TDBGridLxImportAsUnicodeText::ReadRecord(TColumnsLxList* ColumnsList) {
    FReader->ReadRecord([&](int Index, const String& Text) {
        if (Index >= ColumnsList->Count()) return;
        FLastString = Text;
        ReadDataCell((*ColumnsList)[Index]);
    });
    Eos = FReader->Eos();
}

void TDBGridLxImportAsUnicodeText::ReadDataCell(TColumnLx* Column) {
    if (const auto step = TextDataCellStep(Column, FLastString)) AssignValue(FIgnoreAll, step);
}

void TDBGridLxImportAsUnicodeText::ImportFromStream(TStream* AStream, bool IsImportAll) {
    FIgnoreAll = false;
    TDBGridLxImport::ImportFromStream(AStream, IsImportAll);
}

// ---------------------------------------------------------------- VCLDBIF reader

TDBGridLxImportAsVCLDBIF::TDBGridLxImportAsVCLDBIF() = default;
TDBGridLxImportAsVCLDBIF::~TDBGridLxImportAsVCLDBIF() = default;

void TDBGridLxImportAsVCLDBIF::ReadPrefix() {
    // Damaged input is refused before anything is written: the whole input
    // is read through once first.
    const std::int64_t start = FStream->Position();
    ReadVCLDBIF(FStream);
    // Back to where the input began, which need not be the start of the stream, so that the second
    // pass reads the same bytes.
    FStream->SetPosition(start);
    FReader = std::make_unique<TVCLDBIFReaderLx>(FStream);
    FReader->ReadPrefix();
    Eos = FReader->Eos();
}

void TDBGridLxImportAsVCLDBIF::ReadNextValue() {
    FReader->ReadNextValue();
    Eos = FReader->Eos();
}

// Each record takes ColCount values, matched to the columns by position:
// surplus values are skipped, surplus columns stay as they are.
void TDBGridLxImportAsVCLDBIF::ReadRecord(TColumnsLxList* ColumnsList) {
    // The value passed in is not used, because ReadDataCell takes it from the reader's LastValue.
    // An unassigned value brings no call, and its column keeps what it has.
    FReader->ReadRecord([&](int Index, const TVCLDBIFValueLx&) {
        if (Index < ColumnsList->Count()) ReadDataCell((*ColumnsList)[Index]);
    });
    Eos = FReader->Eos();
}

void TDBGridLxImportAsVCLDBIF::ReadDataCell(TColumnLx* Column) {
    const TVCLDBIFValueLx& value = FReader->LastValue();
    TField* f = Column->Field();
    if (!f || !Column->CanModify(false)) return;
    if (f->Lookup()) {
        // Key I takes item I; a missing item is no refused value but a
        // broken input, which ends the import.
        const std::vector<TField*> keys = f->DataSet()->GetFieldList(f->KeyFields());
        const std::vector<String> texts = VCLDBIFLookupKeyTexts(value);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Thrown outside AssignValue, so the person is not asked: with two keys and the single
            // item "7", the first key takes "7" and the second ends the import.
            if (i >= texts.size()) throw EListError(ValueRefused(value.Value.AsString(), f));
            if (Editing(keys[i])) AssignValue(FIgnoreAll, [&] { keys[i]->SetText(texts[i]); });
        }
        return;
    }
    // A data set that will not edit ends the import; a value the field
    // refuses is asked about.
    if (Editing(f)) AssignValue(FIgnoreAll, [&] { f->SetValue(value.Value); });
}

void TDBGridLxImportAsVCLDBIF::ImportFromStream(TStream* AStream, bool IsImportAll) {
    FIgnoreAll = false;
    TDBGridLxImport::ImportFromStream(AStream, IsImportAll);
}

// ---------------------------------------------------------------- entry points

TDBGridLxExportClass ExportClassOfKind(TGridExportKindLx Kind) {
    // Gives a factory, not an exporter; the callers make a fresh object from it for each export. A
    // value outside the enumeration falls through to the plain text below.
    switch (Kind) {
        case gekText: return ExportClassOf<TDBGridLxExportAsText>();
        case gekUnicodeText: return ExportClassOf<TDBGridLxExportAsUnicodeText>();
        case gekCSV: return ExportClassOf<TDBGridLxExportAsCSV>();
        case gekRTF: return ExportClassOf<TDBGridLxExportAsRTF>();
        case gekVCLDBIF: return ExportClassOf<TDBGridLxExportAsVCLDBIF>();
    }
    return ExportClassOf<TDBGridLxExportAsText>();
}

// The grid has to be set before the stream call, since the walk reads its columns and data set
// from it. The exporter lives for this one call; the stream stays the caller's.
void ExportGridAs(const TDBGridLxExportClass& ExportClass, TCustomDBGridLx* Grid, TStream* Stream, bool IsExportAll) {
    std::unique_ptr<TDBGridLxExport> exporter = ExportClass();
    exporter->FDBGridLx = Grid;
    exporter->ExportToStream(Stream, IsExportAll);
}

void ExportGridAs(TGridExportKindLx Kind, TCustomDBGridLx* Grid, TStream* Stream, bool IsExportAll) {
    ExportGridAs(ExportClassOfKind(Kind), Grid, Stream, IsExportAll);
}

void ExportGridToFile(TGridExportKindLx Kind, TCustomDBGridLx* Grid, const String& FileName, bool IsExportAll) {
    std::unique_ptr<TDBGridLxExport> exporter = ExportClassOfKind(Kind)();
    exporter->FDBGridLx = Grid;
    exporter->ExportToFile(FileName, IsExportAll);
}

TDBGridLxImportClass ImportClassOfKind(TGridImportKindLx Kind) {
    switch (Kind) {
        case gikUnicodeText: return ImportClassOf<TDBGridLxImportAsUnicodeText>();
        case gikVCLDBIF: return ImportClassOf<TDBGridLxImportAsVCLDBIF>();
        case gikText: break;
    }
    return ImportClassOf<TDBGridLxImportAsText>();
}

void ImportGridAs(const TDBGridLxImportClass& ImportClass, TCustomDBGridLx* Grid, TStream* Stream, bool IsImportAll) {
    std::unique_ptr<TDBGridLxImport> importer = ImportClass();
    importer->FDBGridLx = Grid;
    importer->ImportFromStream(Stream, IsImportAll);
}

void ImportGridAs(TGridImportKindLx Kind, TCustomDBGridLx* Grid, TStream* Stream, bool IsImportAll) {
    ImportGridAs(ImportClassOfKind(Kind), Grid, Stream, IsImportAll);
}

void ImportGridFromFile(TGridImportKindLx Kind, TCustomDBGridLx* Grid, const String& FileName, bool IsImportAll) {
    std::unique_ptr<TDBGridLxImport> importer = ImportClassOfKind(Kind)();
    importer->FDBGridLx = Grid;
    importer->ImportFromFile(FileName, IsImportAll);
}

// ---------------------------------------------------------------- clipboard

namespace {
struct TGridFormats {
    Word VCLDBIF, Csv, Rtf;
};
// The function-local static registers the formats on the first call and gives the same numbers
// afterwards. InitDBGridLxImpExpGrid makes that first call early to fix the moment of
// registration.
const TGridFormats& GridFormats() {
    static const TGridFormats f = [] {
        TGridFormats r;
        r.VCLDBIF = RegisterClipboardFormat(QStringLiteral("VCLDBIF"));
        r.Csv = RegisterClipboardFormat(QStringLiteral("Csv"));
        r.Rtf = RegisterClipboardFormat(QStringLiteral("Rich Text Format"));
        return r;
    }();
    return f;
}

}  // namespace

Word ClipboardFormatVCLDBIF() { return GridFormats().VCLDBIF; }
Word ClipboardFormatCsv() { return GridFormats().Csv; }
Word ClipboardFormatRtf() { return GridFormats().Rtf; }

void CopyGridSelectionToClipboard(TCustomDBGridLx* Grid, bool IsExportAll) {
    struct TStep {
        TGridExportKindLx Kind;
        Word Format;
        // How many zero bytes end the entry: one for single-byte texts, two for a UTF-16 text,
        // none for the typed format, which has an end mark of its own.
        int Zeros;
    };
    const TStep steps[] = {{gekText, CF_TEXT, 1},
                           {gekUnicodeText, CF_UNICODETEXT, 2},
                           {gekCSV, ClipboardFormatCsv(), 1},
                           {gekRTF, ClipboardFormatRtf(), 1},
                           {gekVCLDBIF, ClipboardFormatVCLDBIF(), 0}};
    TDataSet* ds = Grid->DataSet();
    TClipboard* cb = Clipboard();
    // Held open over all five formats, so that they reach the clipboard as one copy. It is closed
    // on failure too.
    cb->Open();
    // Each export disables and enables the controls itself; this outer pair keeps them still
    // between the walks as well.
    if (ds) ds->DisableControls();
    try {
        TMemoryStream m;
        for (const TStep& s : steps) {
            m.Clear();
            // A copy of nothing replaces the clipboard all the same: empty
            // texts and an empty document. Only the typed format is left
            // out then, since a paste refuses an empty one.
            ExportGridAs(s.Kind, Grid, &m, IsExportAll);
            if (s.Kind == gekVCLDBIF && m.Size() == 0) continue;
            // The bytes are kept without the closing zeros, because the MIME entries below take
            // them so. CSV is re-encoded as UTF-8 there, while RTF is plain ASCII and goes out
            // unchanged.
            QByteArray bytes = m.ToByteArray();
            cb->SetBuffer(s.Format, bytes + QByteArray(s.Zeros, '\0'));
            // What other programs of the desktop read.
            if (s.Kind == gekCSV) cb->SetMimeBuffer(QStringLiteral("text/csv"), AnsiToString(bytes).toUtf8());
            if (s.Kind == gekRTF) cb->SetMimeBuffer(QStringLiteral("text/rtf"), bytes);
        }
    } catch (...) {
        if (ds) ds->EnableControls();
        cb->Close();
        throw;
    }
    if (ds) ds->EnableControls();
    cb->Close();
}

// Names the same three formats that a paste looks for, and the two have to be changed together.
// CSV and RTF are written by a copy but not read back.
bool ClipboardHasGridData() {
    TClipboard* cb = Clipboard();
    return cb->HasFormat(ClipboardFormatVCLDBIF()) || cb->HasFormat(CF_UNICODETEXT) || cb->HasFormat(CF_TEXT);
}

void PasteGridSelectionFromClipboard(TCustomDBGridLx* Grid, bool IsImportAll) {
    TClipboard* cb = Clipboard();
    struct TStep {
        Word Format;
        TGridImportKindLx Kind;
    };
    // The order is the preference: typed values first, since they need no parsing of shown texts,
    // then UTF-16, and the ANSI text last because it may lack characters.
    const TStep steps[] = {{ClipboardFormatVCLDBIF(), gikVCLDBIF},
                           {CF_UNICODETEXT, gikUnicodeText},
                           {CF_TEXT, gikText}};
    for (const TStep& s : steps) {
        if (!cb->HasFormat(s.Format)) continue;
        // The first format present is read, even an empty one: an empty
        // text pastes nothing, an empty typed entry is refused.
        const QByteArray bytes = cb->GetBuffer(s.Format);
        TMemoryStream m;
        m.WriteBuffer(bytes.constData(), bytes.size());
        m.SetPosition(0);
        ImportGridAs(s.Kind, Grid, &m, IsImportAll);
        return;
    }
}

// The copy comes first, so if it raises an error nothing is deleted. If the person declines the
// deletion, the copy stays on the clipboard.
void CutGridSelectionToClipboard(TCustomDBGridLx* Grid, bool IsExportAll) {
    CopyGridSelectionToClipboard(Grid, IsExportAll);
    DeleteGridSelection(Grid, IsExportAll);
}

namespace {
// Clears cells of the current record and leaves it in edit state; the caller posts it with Settle.
// Columns that cannot be modified are passed over.
void ClearSelectedCells(const TColumnsLxList& Cols) {
    for (TColumnLx* c : Cols) {
        if (!c->CanModify(false)) continue;
        TField* f = c->Field();
        if (!f) continue;
        std::vector<TField*> targets{f};
        // A lookup field holds no data of its own, so clearing it means clearing the key fields it
        // is looked up by.
        if (f->Lookup()) targets = f->DataSet()->GetFieldList(f->KeyFields());
        for (TField* t : targets) {
            TDataSet* ds = t->DataSet();
            if (!ds || !ds->CanModify()) continue;
            if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
            if (ds->State() == dsEdit || ds->State() == dsInsert) t->Clear();
        }
    }
}
}  // namespace

void DeleteGridSelection(TCustomDBGridLx* Grid, bool IsDeleteAll) {
    TDataSet* ds = Grid->DataSet();
    if (!ds || !ds->Active()) return;
    TDBGridLxSelection* sel = Grid->Selection();
    const TDBGridLxSelectionType type = IsDeleteAll ? gstAll : sel->SelectionType();
    // Without a selection nothing is deleted, not even the current record.
    if (type == gstNon) return;
    String question;
    if (type == gstRecordBookmarks)
        question = sel->Rows()->Count() < 2 ? QStringLiteral("Удалить запись?")
                                           : QStringLiteral("Удалить все выбранные записи?");
    else if (type == gstRectangle)
        question = QStringLiteral("Очистить выделенные ячейки?");
    else if (type == gstAll)
        // Every record goes: asked as for several selected records.
        question = QStringLiteral("Удалить все выбранные записи?");
    // Asked before anything is touched. For selected columns the question is empty, so their cells
    // are cleared without one.
    if (!question.isEmpty() && Grid->Options().Contains(dgConfirmDelete) &&
        MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) == mrCancel)
        return;
    // Deleted records leave nothing to return to.
    const bool restore = type == gstRectangle || type == gstColumns;
    if (restore) Grid->SaveBookmark();
    ds->DisableControls();
    try {
        switch (type) {
            case gstRecordBookmarks: {
                TBookmarkListLx* rows = sel->Rows();
                // Works on a copy of the bookmarks, so that deleting cannot shift the list under
                // the loop. It runs from the last to the first and skips bookmarks that are no
                // longer valid.
                std::vector<TBookmark> marks;
                for (int i = 0; i < rows->Count(); ++i) marks.push_back(rows->Items(i));
                for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
                    if (!ds->BookmarkValid(*it)) continue;
                    ds->GotoBookmark(*it);
                    ds->Delete();
                }
                // The selection's bookmarks name records that are gone, so the selection is
                // dropped with them.
                Grid->ClearSelection();
                break;
            }
            case gstRectangle: {
                const TColumnsLxList cols = SelectionColumns(Grid, gstRectangle);
                ForRectangleRecords(Grid, [&] {
                    ClearSelectedCells(cols);
                    // Posted record by record, before the move to the next: a record that is
                    // refused stops the walk here, with the earlier ones already stored.
                    Settle(ds);
                    return true;
                });
                break;
            }
            case gstColumns:
                for (ds->First(); !ds->Eof(); ds->Next()) {
                    ClearSelectedCells(*sel->Columns());
                    Settle(ds);
                }
                break;
            default:
                // The loop has no Next, because after a Delete the cursor stands on the record
                // that followed; a Next would skip every second one.
                ds->First();
                while (!ds->IsEmpty() && !ds->Eof()) ds->Delete();
                break;
        }
    } catch (...) {
        // Settling may fail in its turn. That second error is swallowed so that the clean-up is
        // finished and the throw below passes on the first one.
        try {
            Settle(ds);
        } catch (...) {
        }
        if (restore) Grid->RestoreBookmark();
        ds->EnableControls();
        throw;
    }
    if (restore) Grid->RestoreBookmark();
    ds->EnableControls();
}

void InitDBGridLxImpExpGrid() {
    // The named formats are registered once, when the program starts, in
    // their fixed order.
    GridFormats();
    // The grid reaches copy, paste, cut and delete through these pointers. They are set without a
    // test, so an earlier entry is replaced, unlike the find command's, which is kept.
    DBGridLxClipboardProcs.Copy = CopyGridSelectionToClipboard;
    DBGridLxClipboardProcs.Paste = PasteGridSelectionFromClipboard;
    DBGridLxClipboardProcs.Cut = CutGridSelectionToClipboard;
    DBGridLxClipboardProcs.Delete = DeleteGridSelection;
    DBGridLxClipboardProcs.HasGridData = ClipboardHasGridData;
}
