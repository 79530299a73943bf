#pragma once
// The report layer: a report is a list of bands laid out on A4 pages in
// millimetres. Prepare() turns it into a prepared document (pages of placed
// texts and a page-free flow of paragraphs and table rows) that the tests
// read without pixels, the painter draws (preview, printer, PDF) and the
// exporters write (XLSX, ODT, HTML, RTF).
//
// Texts carry placeholders in square brackets: "[Name]" is replaced by the
// field of the band's data set or, failing that, by the report variable of
// that name; names are compared without regard to case. A variable's value
// is a plain text: it is never evaluated, and brackets inside it are not
// replaced again.

#include "platform/core/Types.h"
#include "platform/core/Variant.h"

#include <deque>
#include <memory>
#include <vector>

namespace report {

enum TTextAlign { taLeft, taCenter, taRight };

// A piece of a text in one style; a subscript is set smaller and lowered.
struct TRun {
    String Text;
    bool Subscript = false;
    bool Bold = false;  // in addition to the object's own style
};

// A text object of a band. Positions and sizes are millimetres from the
// band's top left corner.
struct TTextObject {
    String Name;
    double Left = 0, Top = 0, Width = 0, Height = 5;
    // The text as runs; SetText makes it one plain run.
    std::vector<TRun> Runs;
    // A bold label printed at the start of the first line; the text flows on
    // after it (its leading blanks, which kept room for the label, dropped).
    String Label;
    String FontName = QStringLiteral("Times New Roman");
    double FontSize = 11;  // points
    bool Bold = false, Italic = false;
    TTextAlign Align = taLeft;
    bool WordWrap = false;
    // Grows to the height of its wrapped text; objects below it move down.
    bool Stretch = false;
    // A framed table cell: its texts keep 1 mm from the frame.
    bool Frame = false;
    // The room (mm) across and down between a framed text and its frame.
    static constexpr double FramePadX = 1.0, FramePadY = 0.6;
    // printf-like format ("%2.5f", "%8.8g ") for the numeric values of the
    // placeholders; empty: numbers in the general format.
    String DisplayFormat;

    TTextObject& SetText(const String& text);
    String Text() const;  // the runs joined
};

// A data set the report reads: named columns, rows of values.
class TReportDataSet {
public:
    std::vector<String> Fields;
    std::vector<std::vector<Variant>> Rows;
    // The column of a name (case-insensitive), -1 when absent.
    int FieldIndex(const String& name) const;
    void AddRow(std::vector<Variant> values) { Rows.push_back(std::move(values)); }
};

// A cross-tab: rows grouped by two row fields in the order of the data set,
// value columns from cell fields, no column fields and no totals.
struct TCrossCell {
    String Field;
    String Title;          // "\r\n" or "\n\r" or "\n" break it into lines
    String DisplayFormat;  // empty: the value as text
    double Width = 30;
};
struct TCrossTab {
    const TReportDataSet* DataSet = nullptr;
    String RowField1, RowField2;
    String CornerTitle1, CornerTitle2;
    double RowWidth1 = 25, RowWidth2 = 20;
    std::vector<TCrossCell> Cells;
    String FontName = QStringLiteral("Arial");
    double FontSize = 10;
};

// One line of the cross-tab as computed from the data set: the texts of
// its cells, and how many lines each of the two row cells spans (0 where
// the line lies under a merged cell above).
struct TCrossRow {
    String Row1, Row2;
    int Span1 = 1, Span2 = 1;
    std::vector<String> Values;
};
std::vector<TCrossRow> BuildCrossRows(const TCrossTab& ct);

enum TBandKind {
    bkTitle,       // once, at the start
    bkHeader,      // the column header of the next data band, repeated on every page it runs over
    bkMasterData,  // once per row of its data set
    bkCrossTab,    // a band holding a cross-tab; it splits over pages
    bkSummary,     // once, at the end
    bkChild        // follows its parent band
};

struct TBand {
    String Name;
    TBandKind Kind = bkTitle;
    double Height = 5;
    bool Visible = true;
    // A deque: references to added objects stay valid.
    std::deque<TTextObject> Objects;
    const TReportDataSet* DataSet = nullptr;  // bkMasterData
    std::unique_ptr<TCrossTab> CrossTab;      // bkCrossTab
    // Printed after this band; a hidden child is skipped and the chain goes
    // on with its own child.
    std::unique_ptr<TBand> Child;

    TTextObject& Add(const String& name, double left, double top, double width, double height, const String& text);
    TBand& AddChild(const String& name, double height);
};

// ------------------------------------------------------------ prepared form

struct TPlacedText {
    String Name;      // the object's name; cross-tab cells "Cross.<row>.<col>"
    String BandName;
    double X = 0, Y = 0, W = 0, H = 0;  // mm on the page
    std::vector<TRun> Runs;             // substituted
    std::vector<String> Lines;          // the lines as wrapped (plain texts only)
    String Label;
    String FontName;
    double FontSize = 11;
    bool Bold = false, Italic = false, Frame = false;
    TTextAlign Align = taLeft;
    // A text that shows one number of the data set (with a fixed text
    // before or after it, as "[U20]%"): the number and the spreadsheet
    // format that shows it as printed.
    bool IsNumber = false;
    double Number = 0;
    String NumberFormat;
    String Text() const;  // label, then the runs joined
};

struct TPage {
    std::vector<TPlacedText> Texts;
    std::vector<String> Bands;  // names of the bands printed on the page, in order
    // The texts of a band or an object name on this page.
    const TPlacedText* Find(const String& name) const;
};

// The page-free flow the exporters write: a paragraph line (pieces side by
// side) or a table row.
struct TFlowCell {
    String Text;
    std::vector<TRun> Runs;
    String Label;
    int ColSpan = 1, RowSpan = 1;  // RowSpan 0: covered by a cell above
    bool Bold = false, Italic = false;
    TTextAlign Align = taLeft;
    double X = 0, W = 0;  // mm within the printable width
    // The number the text shows, for spreadsheet cells, and the format
    // that shows it as printed (empty: the spreadsheet's general one).
    double Number = 0;
    bool IsNumber = false;
    String NumberFormat;
};
struct TFlowLine {
    bool Table = false;   // framed cells in a table
    int TableId = 0;      // lines of one table share it
    bool TitleRow = false;
    std::vector<TFlowCell> Cells;
};

struct TPreparedReport {
    double PageWidth = 210, PageHeight = 297;
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
    std::vector<TPage> Pages;
    std::vector<TFlowLine> Flow;
    // All texts of all pages, for a quick look.
    std::vector<String> AllTexts() const;
};

class TReport {
public:
    TReport();
    ~TReport();
    String Name;
    double PageWidth = 210, PageHeight = 297;
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
    std::vector<std::unique_ptr<TBand>> Bands;

    TBand& AddBand(const String& name, TBandKind kind, double height);
    // A band or a child band of that name (case-insensitive); nullptr when none.
    TBand* FindBand(const String& name) const;
    // A text object of that name in any band; nullptr when none.
    TTextObject* FindObject(const String& name) const;

    // Variables, by case-insensitive name.
    void SetVariable(const String& name, const String& value);
    String Variable(const String& name) const;
    bool HasVariable(const String& name) const;
    void ClearVariables();

    // The text with its placeholders replaced (row: the data set's row, -1 none).
    String Substitute(const String& text, const TReportDataSet* ds = nullptr, int row = -1,
                      const String& displayFormat = String()) const;

    // Lays the bands out; the result stays until the next Prepare.
    const TPreparedReport& Prepare();
    const TPreparedReport& Prepared() const { return FPrepared; }

private:
    std::vector<std::pair<String, String>> FVariables;
    TPreparedReport FPrepared;
};

// The font family a report font name is drawn with.
String ReportFontFamily(const String& name);

}  // namespace report
