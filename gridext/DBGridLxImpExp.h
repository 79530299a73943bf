#pragma once
// Grid contents as bytes: the tab-separated texts (ANSI and UTF-16LE), CSV
// and RTF that a copy or an export writes, the typed interchange format
// "VCLDBIF" that carries field values between grids, and the readers of the
// tab-separated texts and of "VCLDBIF" that a paste or an import runs.
//
// Nothing here knows the grid. The grid's walk over its selection hands the
// writers one band at a time (the title row, each record, each footer row)
// as cell texts with their look, or as typed values; the readers hand back
// one input row at a time as cell texts or typed values, which the grid
// writes into its fields. The order of the calls is the grid's:
//   Start, [WriteTitle], WriteRecord per record, WriteFooter per footer row,
//   WriteEnd.

#include "platform/core/Classes.h"
#include "platform/core/Variant.h"
#include "platform/gfx/Colors.h"

#include <cstdint>
#include <functional>
#include <vector>

class TField;
class TFont;

// A format error of the input of a paste or an import.
COMPARISON_DECLARE_EXCEPTION(EGridImportFormatError, Exception)

// ------------------------------------------------------------ stream routines

// The system ANSI code page: Windows-1251, the encoding the platform reads
// old files in; a character outside it becomes '?'.
QByteArray StringToAnsi(const String& Text);
String AnsiToString(const QByteArray& Bytes);
// Whether every character of the text survives StringToAnsi.
bool IsAnsiText(const String& Text);

// The bytes of the text in the ANSI code page, no terminator.
void WriteAnsiText(TStream* Stream, const String& Text);
// The UTF-16LE code units of the text, no byte-order mark, no terminator.
void WriteWideText(TStream* Stream, const String& Text);
void WriteZeroByte(TStream* Stream);
void WriteWideZero(TStream* Stream);

// ------------------------------------------------------------- export bands

// One cell of a band as the grid shows it: the text after the grid's and
// the column's cell-parameter events, its alignment, its colour and font.
// The text formats read only Text.
struct TExportCellLx {
    String Text;
    TAlignment Alignment = taLeftJustify;
    TColor Background = clWindow;
    const TFont* Font = nullptr;  // not owned; nullptr: the default font
    // A number the grids prefer in its edit format: the tab-separated
    // texts take EditText instead of Text.
    bool PreferEditText = false;
    String EditText;
};

// One node of the grid's multi-level title tree on a column's way up.
struct TExportTitleNodeLx {
    const void* Id = nullptr;  // the same node for every column under it
    String Text;
    int Height = 0;            // of the node's own band, in pixels
};

// What a format needs of the grid beyond the cells.
struct TExportLayoutLx {
    std::vector<int> ColumnWidths;  // of the exported columns, in pixels
    int PixelsPerInch = 96;         // of the grid's canvas
    bool Flat = false;
    // With multi-level titles: per exported column, the title tree's nodes
    // from the column's leaf up to and including the root. Empty without.
    std::vector<std::vector<TExportTitleNodeLx>> TitlePaths;
    const TFont* TitleFont = nullptr;  // the grid's, for the upper bands
    TColor FixedColor = clBtnFace;
    int VTitleMargin = 10;             // pixels
};

// The write steps of one export format.
class TGridExportFormatLx {
public:
    virtual ~TGridExportFormatLx() = default;
    // Starts an export into Stream (kept, not owned).
    virtual void Start(TStream* Stream, const TExportLayoutLx& Layout);
    virtual void WriteTitle(const std::vector<TExportCellLx>& Titles) {}
    virtual void WriteRecord(const std::vector<TExportCellLx>& Cells) {}
    virtual void WriteFooter(const std::vector<TExportCellLx>& Cells, int FooterRow) {}
    virtual void WriteEnd() {}
protected:
    TStream* FStream = nullptr;
    TExportLayoutLx FLayout;
};

enum TTextExportKindLx { tekText, tekUnicodeText, tekCSV };

// The tab-separated ANSI text, the same as UTF-16LE, and CSV (ANSI, ';',
// every cell in quotes with inner quotes doubled). CR LF stands between
// rows, never after the last; tabs and line breaks inside a cell are
// written as they are.
class TTextExportFormatLx : public TGridExportFormatLx {
public:
    explicit TTextExportFormatLx(TTextExportKindLx Kind);
    void Start(TStream* Stream, const TExportLayoutLx& Layout) override;
    void WriteTitle(const std::vector<TExportCellLx>& Titles) override;
    void WriteRecord(const std::vector<TExportCellLx>& Cells) override;
    void WriteFooter(const std::vector<TExportCellLx>& Cells, int FooterRow) override;

    // The steps the bands are made of, for a walk that writes cell by cell.
    void WriteRecordSeparator();  // and starts a row
    void WriteCellSeparator();    // nothing before the first cell of a row
    void WriteCellText(const String& Text);  // quoted in CSV
    void WriteCell(const String& Text) {
        WriteCellSeparator();
        WriteCellText(Text);
    }
    TTextExportKindLx Kind() const { return FKind; }
    // Between the cells of a row: TAB, in CSV ';'.
    char16_t Separator;
private:
    void WriteRow(const std::vector<TExportCellLx>& Cells);
    void WriteText(const String& Text);
    TTextExportKindLx FKind;
    bool FirstRec = true;
    bool FirstCell = true;
};

// An RTF document of one table row per band: borders, shading, widths in
// twips, fonts and colours from the cells, multi-level titles as merged
// cells. Every text is escaped (\ { } and line breaks); a character beyond
// ASCII is written as its byte of the ANSI code page (\'hh, the code page
// named in the head), one the code page lacks as \uN with '?' for readers
// without Unicode, so the document is always well formed, plain ASCII, and
// keeps its texts.
class TRtfExportFormatLx : public TGridExportFormatLx {
public:
    TRtfExportFormatLx();
    ~TRtfExportFormatLx() override;
    void Start(TStream* Stream, const TExportLayoutLx& Layout) override;
    void WriteTitle(const std::vector<TExportCellLx>& Titles) override;
    void WriteRecord(const std::vector<TExportCellLx>& Cells) override;
    void WriteFooter(const std::vector<TExportCellLx>& Cells, int FooterRow) override;
    // Writes the head (colour and font tables), the body and the closing
    // brace to the stream given to Start. Nothing reaches that stream before.
    void WriteEnd() override;

    // The text as RTF: \ { } escaped, TAB as \tab, line breaks as \line,
    // other control characters left out, beyond ASCII \'hh of the code
    // page or, for what it lacks, \uN?.
    static QByteArray EscapeText(const String& Text);
private:
    void Line(const QByteArray& Bytes);
    void Put(const QByteArray& Bytes);
    int ColorIndex(TColor Color);
    int FontIndex(const String& Name);
    QByteArray CellRun(const TFont* Font, const String& Text, TColor Background);
    QByteArray CellEdges(int Column);
    void WriteRowDefinition(const std::vector<TColor>& Shading);
    void WriteCellBody(TAlignment Alignment, const TExportCellLx& Cell);
    void WriteBand(const std::vector<TExportCellLx>& Cells);
    void WriteMultiTitle(const std::vector<TExportCellLx>& Titles);
    TMemoryStream FCacheStream;
    std::vector<TColorRef> ColorTblList;
    std::vector<String> FontTblList;
    std::vector<int> FEdges;  // right edge of each column, in twips
};

// Writes one export of whole bands, in the grid's order: Start, the title
// row (with HasTitles), the records, the footer rows, WriteEnd.
struct TExportTableLx {
    bool HasTitles = true;
    std::vector<TExportCellLx> Titles;
    std::vector<std::vector<TExportCellLx>> Records;
    std::vector<std::vector<TExportCellLx>> Footers;
    TExportLayoutLx Layout;
};
void ExportTableAs(TGridExportFormatLx& Format, const TExportTableLx& Table, TStream* Stream);
// Cells of plain texts, for callers that have nothing but the texts.
std::vector<TExportCellLx> ExportCells(const std::vector<String>& Texts);

// --------------------------------------------------------------- text import

// The tokenizer of the tab-separated texts: TAB separates cells, CR LF
// rows, a 0 character or the end of the input ends it. A CR without its LF
// is refused with "TDBGridLxImportAsText.CheckState: Неверный формат
// текста" (the UTF-16 reader names TDBGridLxImportAsUnicodeText). A lone LF is text of its cell,
// as the writers write a cell of several lines. A text that holds no CR LF
// at all (one written on another system) has its rows at its LF, or at its
// CR when it has no LF either. A byte-order mark at the start is no text.
// The ANSI reader takes a text that is UTF-8 throughout (up to its 0) as
// UTF-8, as the platform reads a text file (DecodeText); any other as the
// ANSI code page. Quotes are ordinary characters: the writers do not quote. The stream is
// read in chunks from its position on, so it may stand past the last row
// taken.
class TTextImportReaderLx {
public:
    TTextImportReaderLx(TStream* Stream, bool Unicode);
    // Reads the first character of the input.
    void ReadPrefix();
    // Reads one input row, handing each cell's text with its 0-based
    // position to Cell (an empty line is one empty cell). False when the
    // input was already used up and no row was read.
    bool ReadRecord(const std::function<void(int Index, const String& Text)>& Cell);
    bool Eos() const { return FEos; }
private:
    enum TImportTextSreamState { itssChar, itssTab, itssNewLine, itssEof };
    // What ends a row of this input.
    enum TRowEnd { reCrLf, reLf, reCr };
    // Looks through the input for its row ends, its byte-order mark and,
    // in the ANSI reader, whether it is UTF-8; the stream is left at the
    // first character of the text.
    void ReadLineEnds();
    bool ReadTextChar();
    void ReadPlainRun();
    // A character of the cell being read: a UTF-16 unit, or in the ANSI
    // reader a byte, decoded when the cell is complete.
    void AppendToCell(char16_t Char);
    TImportTextSreamState CheckState();
    TImportTextSreamState ReadTextCell();
    [[noreturn]] void FormatError() const;
    TStream* FStream;
    bool FUnicode;
    bool FUtf8 = false;
    bool FEos = false;
    TRowEnd FRowEnd = reCrLf;
    char16_t FLastChar = 0;
    TImportTextSreamState FLastState = itssNewLine;
    String FLastString;
    QByteArray FCellBytes;  // the ANSI reader's cell before decoding
    QByteArray FBuffer;
    qsizetype FBufferPos = 0;
    // Characters stepped back over, read again before the stream.
    char16_t FPending[2] = {0, 0};
    int FPendingCount = 0;
};

// The whole input as rows of cell texts; at most MaxCells cells of a row
// are kept (the rest are read and dropped).
std::vector<std::vector<String>> ReadTextRows(TStream* Stream, bool Unicode, int MaxCells = 1 << 16);

// ------------------------------------------------------------------ VCLDBIF

enum TVCLDBIFTagLx : std::uint8_t {
    vtagEnd = 0, vtagNoField = 1, vtagNull = 2, vtagInteger = 3, vtagFloat = 4,
    vtagAnsiString = 5, vtagBytes = 6, vtagWideString = 7
};

// One value: Unassigned (no field, an unknown tag, or past the end), Null,
// a 32-bit integer, a double, or a string (tags 5 and 6 hold the ANSI bytes
// decoded, tag 7 the UTF-16 text).
struct TVCLDBIFValueLx {
    std::uint8_t Tag = vtagNoField;
    Variant Value;
    bool operator==(const TVCLDBIFValueLx& o) const;
};

struct TVCLDBIFColumnLx {
    String FieldName;
    bool Visible = true;
};

// The tag a field of the type is written with (Null is tested before).
TVCLDBIFTagLx VCLDBIFTagOfFieldType(int DataType);
// The value of a field (not a lookup field): tag 2 for Null, else by type;
// a binary field's bytes as they are. A string value the ANSI code page
// cannot hold goes as tag 7, so that a copy between grids keeps it.
TVCLDBIFValueLx VCLDBIFFieldValue(const TField* Field);
// A lookup column's value: the comma text of its key fields' texts, tag 7.
TVCLDBIFValueLx VCLDBIFLookupValue(const std::vector<String>& KeyTexts);
// The key texts of such a value (split as comma text), in key-field order.
std::vector<String> VCLDBIFLookupKeyTexts(const TVCLDBIFValueLx& Value);

class TVCLDBIFWriterLx {
public:
    explicit TVCLDBIFWriterLx(TStream* Stream) : FStream(Stream) {}
    // The header: signature, version 1, the column count, and per column its
    // visible flag and an empty field name.
    void WriteStart(const std::vector<bool>& Visible);
    void WriteValue(const TVCLDBIFValueLx& Value);
    void WriteEnd();
private:
    TStream* FStream;
};

// Reads "VCLDBIF" from the stream's position. Every format error, a
// truncated value and a length that is negative, beyond the input or odd
// for a wide text included, raises EGridImportFormatError
// "TDBGridLxImportAsVCLDBIF.ReadPrefix: Неверный формат VCLDBIF"; nothing is allocated beyond what the input holds.
class TVCLDBIFReaderLx {
public:
    explicit TVCLDBIFReaderLx(TStream* Stream) : FStream(Stream) {}
    // The header and the first value (read ahead).
    void ReadPrefix();
    int ColCount() const { return static_cast<int>(FColumns.size()); }
    const std::vector<TVCLDBIFColumnLx>& Columns() const { return FColumns; }
    bool UseFieldNames() const { return FUseFieldNames; }
    std::uint8_t Version() const { return FVersion; }
    bool Eos() const { return FEos; }
    const TVCLDBIFValueLx& LastValue() const { return FLastValue; }
    void ReadNextValue();
    // One record: ColCount values, each handed with its position to Cell
    // unless it is Unassigned. False when the input was already at its end.
    bool ReadRecord(const std::function<void(int Index, const TVCLDBIFValueLx& Value)>& Cell);
private:
    [[noreturn]] void FormatError() const;
    void ReadExact(void* Buffer, std::int64_t Count);
    std::int64_t Remaining();
    TStream* FStream;
    std::vector<TVCLDBIFColumnLx> FColumns;
    bool FUseFieldNames = false;
    std::uint8_t FVersion = 0;
    bool FEos = false;
    TVCLDBIFValueLx FLastValue;
};

struct TVCLDBIFDataLx {
    std::vector<TVCLDBIFColumnLx> Columns;
    std::vector<std::vector<TVCLDBIFValueLx>> Records;  // ColCount values each
};
// The whole input; raises as the reader does.
TVCLDBIFDataLx ReadVCLDBIF(TStream* Stream);
void WriteVCLDBIF(TStream* Stream, const TVCLDBIFDataLx& Data);
