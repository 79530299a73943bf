#pragma once
// The grid's side of export, import and the clipboard: the exporters walk
// the grid's selection (records, a rectangle of cells, whole columns, or
// all) and hand it to the writers of DBGridLxImpExp.h; the importers walk it
// and write what the readers hand back into the grid's fields; and the
// clipboard commands run them.

#include "gridext/DBGridLxImpExp.h"

#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"

#include <memory>

class TCustomDBGridLx;
class TColumnLx;
class TColumnsLxList;
class TColCellParamsLx;
class TFont;
class TStream;

// ---------------------------------------------------------------- export

// One export of a grid. The base class walks the selection: which columns
// and records are written, in which order, with which cell parameters and
// footer values; a format class overrides the write steps. An exporter is
// made for one export (ExportGridAs).
class TDBGridLxExport : public TObject {
public:
    TDBGridLxExport();
    ~TDBGridLxExport() override;
    // Adds the current record to the footer values.
    virtual void CalcFooterValues();
    virtual void WriteStart() {}
    virtual void WriteEnd() {}
    virtual void WriteTitle(TColumnsLxList* ColumnsList) {}
    // Fills the cell parameters of each column (after the grid's and the
    // column's cell-parameter events) and writes the cell.
    virtual void WriteRecord(TColumnsLxList* ColumnsList);
    virtual void WriteDataCell(TColumnLx* Column, TColCellParamsLx* CellParams) {}
    // Takes each footer cell's text and look (after the grid's footer event)
    // and writes the cell.
    virtual void WriteFooter(TColumnsLxList* ColumnsList, int FooterNo);
    virtual void WriteFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment, TColor Background,
                                 TFont* AFont, TColumnLx* Column) {}
    // Writes from the stream's position: the selection, or everything with
    // IsExportAll. Nothing at all when nothing is selected and the data set
    // is empty or missing.
    virtual void ExportToStream(TStream* AStream, bool IsExportAll);
    // The file is created or replaced only when the whole export succeeded.
    virtual void ExportToFile(const String& FileName, bool IsExportAll);

    TCustomDBGridLx* FDBGridLx = nullptr;  // set by the caller, not owned
protected:
    // The text of a sum or count footer over the exported records.
    String FooterValueText(int FooterNo, int Position);
    std::unique_ptr<TColCellParamsLx> FColCellParamsLx;
    TColumnsLxList* FExpCols = nullptr;  // only during one export
    TStream* FStream = nullptr;
    // Column position + footer row x column count.
    std::vector<Currency> FooterValues;
};

// Tab-separated ANSI text; CR LF between rows, never after the last.
class TDBGridLxExportAsText : public TDBGridLxExport {
public:
    TDBGridLxExportAsText() : TDBGridLxExportAsText(tekText) {}
    void WriteTitle(TColumnsLxList* ColumnsList) override;
    void WriteRecord(TColumnsLxList* ColumnsList) override;
    void WriteDataCell(TColumnLx* Column, TColCellParamsLx* CellParams) override;
    void WriteFooter(TColumnsLxList* ColumnsList, int FooterNo) override;
    void WriteFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment, TColor Background,
                         TFont* AFont, TColumnLx* Column) override;
    void ExportToStream(TStream* AStream, bool IsExportAll) override;
    virtual void WriteRecordSeparator();
    virtual void WriteCellSeparator();
protected:
    explicit TDBGridLxExportAsText(TTextExportKindLx Kind) : FFormat(Kind) {}
    TTextExportFormatLx FFormat;  // the bytes, and where in a row it is
};

// The same as UTF-16LE.
class TDBGridLxExportAsUnicodeText : public TDBGridLxExport {
public:
    TDBGridLxExportAsUnicodeText() : FFormat(tekUnicodeText) {}
    void WriteTitle(TColumnsLxList* ColumnsList) override;
    void WriteRecord(TColumnsLxList* ColumnsList) override;
    void WriteDataCell(TColumnLx* Column, TColCellParamsLx* CellParams) override;
    void WriteFooter(TColumnsLxList* ColumnsList, int FooterNo) override;
    void WriteFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment, TColor Background,
                         TFont* AFont, TColumnLx* Column) override;
    void ExportToStream(TStream* AStream, bool IsExportAll) override;
    virtual void WriteRecordSeparator();
    virtual void WriteCellSeparator();
private:
    TTextExportFormatLx FFormat;
};

// ANSI, ';'-separated, every cell quoted with inner quotes doubled.
class TDBGridLxExportAsCSV : public TDBGridLxExportAsText {
public:
    TDBGridLxExportAsCSV() : TDBGridLxExportAsText(tekCSV) { FFormat.Separator = FSeparator; }
    void WriteDataCell(TColumnLx* Column, TColCellParamsLx* CellParams) override;
protected:
    char FSeparator = ';';
};

// An RTF document of one table row per band (TRtfExportFormatLx); the head
// goes out after the body succeeded. With nothing to write, a document
// with its tables and nothing in it.
class TDBGridLxExportAsRTF : public TDBGridLxExport {
public:
    TDBGridLxExportAsRTF();
    ~TDBGridLxExportAsRTF() override;
    void WriteStart() override;
    void WriteEnd() override;
    void WriteTitle(TColumnsLxList* ColumnsList) override;
    void WriteRecord(TColumnsLxList* ColumnsList) override;
    void WriteDataCell(TColumnLx* Column, TColCellParamsLx* CellParams) override;
    void WriteFooter(TColumnsLxList* ColumnsList, int FooterNo) override;
    void WriteFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment, TColor Background,
                         TFont* AFont, TColumnLx* Column) override;
    void ExportToStream(TStream* AStream, bool IsExportAll) override;
private:
    void KeepCell(const String& Text, TAlignment Alignment, TColor Background, const TFont* Font);
    TRtfExportFormatLx FFormat;
    bool FStarted = false;
    std::vector<TExportCellLx> FBand;
    std::vector<std::unique_ptr<TFont>> FBandFonts;
};

// Typed values ("VCLDBIF"): no titles, no footers.
class TDBGridLxExportAsVCLDBIF : public TDBGridLxExport {
public:
    TDBGridLxExportAsVCLDBIF();
    ~TDBGridLxExportAsVCLDBIF() override;
    void WriteStart() override;
    void WriteEnd() override;
    void WriteDataCell(TColumnLx* Column, TColCellParamsLx* CellParams) override;
private:
    std::unique_ptr<TVCLDBIFWriterLx> FWriter;
};

// Makes an exporter of one format class.
using TDBGridLxExportClass = std::function<std::unique_ptr<TDBGridLxExport>()>;
template <class T>
TDBGridLxExportClass ExportClassOf() {
    return [] { return std::unique_ptr<TDBGridLxExport>(std::make_unique<T>()); };
}

// ---------------------------------------------------------------- import

// One import into a grid. The base class walks the grid's selection and
// chooses between overwriting records and adding new ones; a format class
// reads the input. An importer is made for one import (ImportGridAs).
class TDBGridLxImport : public TObject {
public:
    TDBGridLxImport();
    ~TDBGridLxImport() override;
    virtual void ReadPrefix() {}
    virtual void ReadEnd() {}
    // One input row into the columns, in order.
    virtual void ReadRecord(TColumnsLxList* ColumnsList);
    virtual void ReadDataCell(TColumnLx* Column) {}
    // Reads from the stream's position into the selected cells, or from the
    // current record down (new records at the end when the grid may
    // append). Whatever happens, the data set is back in browse state
    // afterwards: what was written is posted, a record that cannot be
    // posted is cancelled. A record the user is inserting is posted before
    // the first row goes into a new record; left unchanged it is given up
    // then, and it stays as it is when nothing is added or it cannot be
    // posted.
    virtual void ImportFromStream(TStream* AStream, bool IsImportAll);
    virtual void ImportFromFile(const String& FileName, bool IsImportAll);

    TCustomDBGridLx* FDBGridLx = nullptr;  // set by the caller, not owned
protected:
    // Runs one assignment. A value the field refuses is reported ("Ошибка
    // при вставке значения"): the user skips it, all such (IgnoreAll), or
    // stops the import.
    static void AssignValue(bool& IgnoreAll, const std::function<void()>& Step);
    TStream* FStream = nullptr;
    TColumnsLxList* FImpCols = nullptr;  // only during one import
    bool Eos = false;                    // set by the reader
};

// Tab-separated ANSI text: TAB between cells, CR LF between rows.
class TDBGridLxImportAsText : public TDBGridLxImport {
public:
    TDBGridLxImportAsText();
    ~TDBGridLxImportAsText() override;
    void ReadPrefix() override;
    void ReadRecord(TColumnsLxList* ColumnsList) override;
    // FLastString into the column: a lookup by its text, a key pick list
    // by its item, else the field's text; a text the column's editor would
    // change is refused.
    void ReadDataCell(TColumnLx* Column) override;
    void ImportFromStream(TStream* AStream, bool IsImportAll) override;
private:
    std::unique_ptr<TTextImportReaderLx> FReader;  // the tokenizer
    String FLastString;
    bool FIgnoreAll = false;
};

// The same as UTF-16LE.
class TDBGridLxImportAsUnicodeText : public TDBGridLxImport {
public:
    TDBGridLxImportAsUnicodeText();
    ~TDBGridLxImportAsUnicodeText() override;
    void ReadPrefix() override;
    void ReadRecord(TColumnsLxList* ColumnsList) override;
    void ReadDataCell(TColumnLx* Column) override;
    void ImportFromStream(TStream* AStream, bool IsImportAll) override;
private:
    std::unique_ptr<TTextImportReaderLx> FReader;
    String FLastString;
    bool FIgnoreAll = false;
};

// Typed values ("VCLDBIF"), matched to the columns by position. Damaged
// input is refused before anything is written.
class TDBGridLxImportAsVCLDBIF : public TDBGridLxImport {
public:
    TDBGridLxImportAsVCLDBIF();
    ~TDBGridLxImportAsVCLDBIF() override;
    void ReadPrefix() override;
    void ReadRecord(TColumnsLxList* ColumnsList) override;
    void ReadDataCell(TColumnLx* Column) override;
    void ImportFromStream(TStream* AStream, bool IsImportAll) override;
    void ReadNextValue();
private:
    std::unique_ptr<TVCLDBIFReaderLx> FReader;  // the header, LastValue, the names
    bool FIgnoreAll = false;
};

// Makes an importer of one format class.
using TDBGridLxImportClass = std::function<std::unique_ptr<TDBGridLxImport>()>;
template <class T>
TDBGridLxImportClass ImportClassOf() {
    return [] { return std::unique_ptr<TDBGridLxImport>(std::make_unique<T>()); };
}

enum TGridExportKindLx { gekText, gekUnicodeText, gekCSV, gekRTF, gekVCLDBIF };
enum TGridImportKindLx { gikText, gikUnicodeText, gikVCLDBIF };

// An importer of the class, given the grid, run over the stream and freed.
void ImportGridAs(const TDBGridLxImportClass& ImportClass, TCustomDBGridLx* Grid, TStream* Stream, bool IsImportAll);
TDBGridLxImportClass ImportClassOfKind(TGridImportKindLx Kind);

// An exporter of the class, given the grid, run over the stream and freed.
void ExportGridAs(const TDBGridLxExportClass& ExportClass, TCustomDBGridLx* Grid, TStream* Stream, bool IsExportAll);
TDBGridLxExportClass ExportClassOfKind(TGridExportKindLx Kind);

// Writes the grid's selection (everything with IsExportAll) to the stream
// from its position. Nothing at all is written when nothing is selected
// and the data set is empty or missing, except for RTF: a document with
// its colour and font tables and nothing in it.
void ExportGridAs(TGridExportKindLx Kind, TCustomDBGridLx* Grid, TStream* Stream, bool IsExportAll);
// The same into a file, created or replaced; the file is written only
// when the whole export succeeded (ExportToFile).
void ExportGridToFile(TGridExportKindLx Kind, TCustomDBGridLx* Grid, const String& FileName, bool IsExportAll);

// Reads the stream from its position into the grid, as ImportFromStream
// of the kind's importer.
void ImportGridAs(TGridImportKindLx Kind, TCustomDBGridLx* Grid, TStream* Stream, bool IsImportAll);
void ImportGridFromFile(TGridImportKindLx Kind, TCustomDBGridLx* Grid, const String& FileName, bool IsImportAll);

// The clipboard's named formats of the grids: "VCLDBIF", "Csv" and
// "Rich Text Format", registered in that order on first use.
Word ClipboardFormatVCLDBIF();
Word ClipboardFormatCsv();
Word ClipboardFormatRtf();

// Copy puts the selection on the clipboard as text, Unicode text, "Csv",
// "Rich Text Format" and "VCLDBIF", replacing what was there; a copy of
// nothing puts the empty texts and the empty document, and no "VCLDBIF".
// Other programs find the texts as text/plain, text/csv and text/rtf as
// well.
void CopyGridSelectionToClipboard(TCustomDBGridLx* Grid, bool IsExportAll);
// Paste takes "VCLDBIF", else the Unicode text, else the ANSI text; an
// empty text pastes nothing, an empty "VCLDBIF" entry is refused with the
// format's message.
void PasteGridSelectionFromClipboard(TCustomDBGridLx* Grid, bool IsImportAll);
void CutGridSelectionToClipboard(TCustomDBGridLx* Grid, bool IsExportAll);
// Deletes the selected records, or clears the selected cells, after the
// grid's confirmation (with dgConfirmDelete).
void DeleteGridSelection(TCustomDBGridLx* Grid, bool IsDeleteAll);
// Whether the clipboard holds something paste can read.
bool ClipboardHasGridData();

// Installs the clipboard commands and the deletion of the selection as the
// grids' own.
void InitDBGridLxImpExpGrid();
