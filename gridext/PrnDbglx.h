#pragma once
// Grid printing: the routines every printed text goes through, and the size
// of the check-box glyph that printed check-box columns use. They work on
// any canvas in that canvas's own units, so one call measures and draws on a
// 600-dpi printer page and on a screen alike.

#include "platform/ui/StdCtrls.h"

class TCanvas;

// The size in screen pixels of one check-box glyph of the system; set when
// the application starts (LoadCheckBoxSize).
extern int CheckBoxWidth;
extern int CheckBoxHeight;
void LoadCheckBoxSize();

// Measures (MeasureOnly) or draws Text inside ARect, inset by HorzInset on
// the left and right and VertInset at the top and bottom. Measuring answers
// the text height plus the font's external leading plus twice VertInset;
// drawing answers 0. RightToLeftAlignment mirrors the alignment and the
// margins; RightToLeftReading sets the reading order.
int WriteTextInRect(TCanvas* ACanvas, const TRect& ARect, bool FillRect, int HorzInset, int VertInset,
                    const String& Text, TAlignment Alignment, TTextLayout Layout, bool WordWrap,
                    bool EndEllipsis, int LeftMargin, int RightMargin, bool MeasureOnly,
                    bool RightToLeftAlignment, bool RightToLeftReading);

// The width of Text in the canvas's font (the widest line of a text with
// line breaks).
int CalcTextWidth(TCanvas* ACanvas, const String& Text);

inline int IfThenInt(bool Condition, int A, int B) { return Condition ? A : B; }

// ================================================================ the grid printing component
//
// TPrintDBGridLx prints one data grid onto a virtual printer: the real one
// (Print) or the recording printer of the preview window (Preview). It owns
// the page margins, a page header and footer with macros, a grid title,
// rich texts printed before and after the grid and the layout options.
// Everything that needs the grid itself goes through the protected
// "grid part" hooks below, which the grid's printing fills in.

#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"

#include <memory>
#include <vector>

class QByteArray;
class QTextDocument;
class TFont;
class TFiler;
class TPrintDBGridLx;
class TRichEditStrings;
class TVirtualPrinter;
class TfPrnDBGridLxSetupDialog;
class TDBGridLx;
class TColumnLx;
struct TGridPrintJob;

enum TPrintDBGridLxOption {
    pghFitGridToPageWidth, pghColored, pghRowAutoStretch, pghFitingByColWidths, pghOptimalColWidths
};
using TPrintDBGridLxOptions = TSet<TPrintDBGridLxOption>;
enum TMeasureUnits { MM, Inches };
enum TPageColontitleLineType { pcltNon, pcltSingleLine, pcltDoubleLine };

// ---------------------------------------------------------------- page settings

// The four margins, measured from the paper's edges, in the component's
// unit (centimetres with MM, inches with Inches); 2.0 each by default.
class TPageParams : public TPersistent {
public:
    Currency BottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(Currency v) { FBottomMargin = v; }
    Currency RightMargin() const { return FRightMargin; }
    void SetRightMargin(Currency v) { FRightMargin = v; }
    Currency LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(Currency v) { FLeftMargin = v; }
    Currency TopMargin() const { return FTopMargin; }
    void SetTopMargin(Currency v) { FTopMargin = v; }
    void Assign(TPersistent* Source) override;
    // Each margin is stored only when it differs from 2.0.
    void DefineProperties(TFiler* Filer) override;
private:
    Currency FBottomMargin = Currency::FromInt(2);
    Currency FRightMargin = Currency::FromInt(2);
    Currency FLeftMargin = Currency::FromInt(2);
    Currency FTopMargin = Currency::FromInt(2);
};

// A page header or footer: three texts (left, centred, right), a font and
// the rules between it and the grid.
class TPageColontitle : public TPersistent {
public:
    TPageColontitle();
    ~TPageColontitle() override;
    TStrings* CenterText() const { return FCenterText.get(); }
    void SetCenterText(TStrings* v);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* v);
    TStrings* LeftText() const { return FLeftText.get(); }
    void SetLeftText(TStrings* v);
    TPageColontitleLineType LineType() const { return FLineType; }
    void SetLineType(TPageColontitleLineType v) { FLineType = v; }
    TStrings* RightText() const { return FRightText.get(); }
    void SetRightText(TStrings* v);
    void Assign(TPersistent* Source) override;

protected:
    // The texts when they have lines, the font when it is not the default
    // one, the line when there is one.
    void DefineProperties(TFiler* Filer) override;

private:
    std::unique_ptr<TStrings> FCenterText;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TStrings> FLeftText;
    TPageColontitleLineType FLineType = pcltNon;
    std::unique_ptr<TStrings> FRightText;
};

// ---------------------------------------------------------------- rich texts

// A string list whose lines are the paragraphs of a formatted text, so that
// the text keeps its formatting, loads and saves as RTF and is laid out on
// printer pages range by range.
class TRichEditStrings : public TStrings {
public:
    TRichEditStrings();
    ~TRichEditStrings() override;

    int Count() const override;
    String Get(int Index) const override;
    void Put(int Index, const String& S) override;
    void Insert(int Index, const String& S) override;
    void Delete(int Index) override;
    void Clear() override;
    void SetText(const String& Text) override;
    // From another rich text: its formatting too.
    void Assign(TPersistent* Source) override;

    // False (the default): streams hold RTF; True: plain text.
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool v) { FPlainText = v; }
    // RTF first (unless PlainText); what is not RTF loads as plain text,
    // its encoding told by a byte-order mark (UTF-16 LE or BE, UTF-8), else
    // Windows-1251. Line feeds and carriage returns become line breaks.
    void LoadFromStream(TStream* Stream);
    // RTF (or UTF-8 text with PlainText) at the stream's position.
    void SaveToStream(TStream* Stream);
    // The same through a file (EFOpenError / EFCreateError when it cannot
    // be opened).
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);

    // The text itself (owned; the printing back end lays it out).
    QTextDocument* Document() const { return FDocument.get(); }
    // Takes the content of another document (a saved copy).
    void SetDocument(std::unique_ptr<QTextDocument> Doc);
    // Characters in the text (the paragraph separators counted).
    int CharacterCount() const;

private:
    bool LineExists(int Index) const;
    std::unique_ptr<QTextDocument> FDocument;
    bool FPlainText = false;
};

// RTF of the subset the rich texts use: groups, \par \line \tab, \b \i \ul
// \strike \fs \f \cf \plain \pard \ql \qc \qr \qj, font and colour tables,
// \'hh (Windows-1251), \uN with \ucN, and {\*...}, other destinations and
// \binN data skipped. False when the bytes are not RTF (no "{\rtf" at the start);
// broken RTF reads as far as it goes. Never hangs, never recurses.
bool ReadRtf(const QByteArray& Bytes, QTextDocument* Doc);
// The document as RTF that ReadRtf reads back with the same formatting.
QByteArray WriteRtf(const QTextDocument* Doc);

// Replaces every occurrence of Name (letter case ignored, parts of words
// found) by Value; the search goes on after each inserted value, so a value
// that contains the name is not replaced again. An empty name does nothing.
void ReplaceRichText(TRichEditStrings* Text, const String& Name, const String& Value);

// ---------------------------------------------------------------- print job state

// The values of one print job, in printer pixels (or the logical units of the
// fit mapping once the grid is scaled to the page width).
struct TPrintJobState {
    TVirtualPrinter* Printer = nullptr;
    TCanvas* Canvas = nullptr;  // the drawing canvas
    int ScreenResX = 96, ScreenResY = 96;
    int PrinterResX = 600, PrinterResY = 600;
    double HorzScale = 1, VertScale = 1;  // printer / screen resolution
    TRect PrintArea;     // the space for the grid
    TRect RichTextArea;  // the print area once the header and footer are placed
    TRect HeaderRect, FooterRect;
    int LineWidth = 1;
    int HorzTextInset = 0, VertTextInset = 0, VertHalfInset = 0;
    // Columns: widths in printer pixels, each limited to the area's width,
    // and for each horizontal page the index of its last column.
    std::vector<int> ColWidths, PageColWidths, PageEnds;
    // Row-panel mode: the printed width of a record's panel, which holds
    // every column (0: the columns stand side by side).
    int RowPanelWidth = 0;
    int GridWidth = 0, FitLeft = 0, FitRight = 0;
    bool FitMapping = false;
    // Page flow.
    int PageCounter = 1;
    int VertOffset = 0;  // from the rich-text area's top
    bool FirstPage = true;
    bool Counting = false;
    // Rows and titles: the least data row height, whether data texts wrap
    // when drawn, the title row and grid title heights, and the sum of the
    // page column widths (the grid title is centred over it).
    int MinRowHeight = 0;
    bool DrawWrapped = false;
    int TitleRowHeight = 0;
    int GridTitleHeight = 0;
    int FullTitleWidth = 0;
};

// Rounding of the page arithmetic: to the nearest integer, halves to even.
int PrintRound(double v);

// Page metrics: resolutions, scales (printer dpi / screen dpi per axis, so a
// printer below the screen's resolution prints smaller, never wider), the
// print area from the margins (measured from the paper's edges), the line
// width and the text insets. FlatGrid: the grid draws flat (smaller insets).
void CalcPageMetrics(TPrintJobState& S, TVirtualPrinter* APrinter, TPageParams* Page, TMeasureUnits Units,
                     int ScreenResX, int ScreenResY, bool FlatGrid);
// The printed width of a column of that width on screen (its grid line
// included).
int PrintColumnWidth(int ScreenWidth, double Scale);
// Narrows the widths proportionally into Available when they need more; the
// last column gives up what rounding leaves over. Narrower grids stay.
void FitColumnWidths(std::vector<int>& Widths, int Available);
// Page column widths and page ends of S.ColWidths over the print area; no
// columns: one page without columns (PageEnds {-1}); row panels: one page.
void SplitHorizontalPages(TPrintJobState& S);
// With fitting to the page width: when the grid (line width plus the column
// widths, or the row panel's width) is wider than the print area, the canvas gets a mapping that
// shrinks the drawing by area / grid width and the area is expressed in the
// new units. Answers whether a mapping is set.
bool ApplyFitToPageWidth(TPrintJobState& S);
// Sets the mapping of ApplyFitToPageWidth again (on every new page).
void SetFitMapping(TPrintJobState& S);

// ---------------------------------------------------------------- text engine

// One range of a rich text laid out on a page: the first character that did
// not fit and the height used in pixels.
struct TRichTextRange {
    int NextChar = 0;
    int UsedHeight = 0;
};

// Every printed text is measured and drawn through this engine. The default
// one draws with WriteTextInRect and lays rich texts out with Qt's text
// engine at the printer's resolution; tests put in one of fixed metrics.
class TPrintTextEngine {
public:
    virtual ~TPrintTextEngine() = default;
    virtual int WriteText(TCanvas* ACanvas, const TRect& ARect, bool FillRect, int HorzInset, int VertInset,
                          const String& Text, TAlignment Alignment, TTextLayout Layout, bool WordWrap,
                          bool EndEllipsis, int LeftMargin, int RightMargin, bool MeasureOnly,
                          bool RightToLeftAlignment, bool RightToLeftReading);
    virtual int TextWidth(TCanvas* ACanvas, const String& Text);
    // Lays out the text from StartChar into Rect (pixels at the given
    // resolution): whole lines that fit; draws them on Render unless it is
    // nullptr.
    virtual TRichTextRange FormatRichRange(TRichEditStrings* Text, int StartChar, const TRect& Rect, int DpiX,
                                           int DpiY, TCanvas* Render);
};
TPrintTextEngine* DefaultPrintTextEngine();

// Optimal column widths: what a column title needs (at least 10; with
// multi-level titles only the lowest level, the part after the last "|",
// counts) and what a cell text needs, each with the text insets.
int PrintTitleWidthNeed(TPrintTextEngine* Engine, TCanvas* ACanvas, const String& Caption, bool MultiLevel,
                        int HorzTextInset);
int PrintTextWidthNeed(TPrintTextEngine* Engine, TCanvas* ACanvas, const String& Text, int HorzTextInset);

// ---------------------------------------------------------------- header and footer macros

// The page header and footer macros, in replacement order.
enum TPrintMacro { pmPage, pmShortDate, pmDate, pmLongDate, pmTime, pmPages, pmMacroCount };
// The macro texts ("&[Page]" ...).
String PrintMacroText(TPrintMacro Macro);
// The current values (the unit's six macro values).
String PrintMacroValue(TPrintMacro Macro);
// Date and time from Now() (the replaceable clock) and the page count.
void SetMacroValues(int PageCount);
// The text with the six macros replaced, "&[Page]" by PageNumber.
String ExpandMacros(const String& Text, int PageNumber);
// Replaces Macro in Source by Value; a macro right after the escape
// character stays as written in the macro table.
String ReplaceMacro(const String& Source, const String& Macro, const String& Value, QChar Escape, bool ReplaceAll,
                    bool IgnoreCase);
// The lines' text without the line break after the last line.
String StringsTextNoLastBreak(TStrings* Strings);

// ---------------------------------------------------------------- the component

class TPrintDBGridLx : public TComponent {
public:
    explicit TPrintDBGridLx(TComponent* AOwner);
    ~TPrintDBGridLx() override;

    // The rich texts, made on first read; setting copies (formatting too
    // when the source is a rich text).
    TStrings* AfterGridText();
    void SetAfterGridText(TStrings* v);
    TStrings* BeforeGridText();
    void SetBeforeGridText(TStrings* v);
    // The grid to print (not owned; forgotten when it is freed).
    TDBGridLx* DBGridLx() const { return FDBGridLx; }
    void SetDBGridLx(TDBGridLx* v);
    TPrintDBGridLxOptions Options() const { return FOptions; }
    void SetOptions(const TPrintDBGridLxOptions& v) { FOptions = v; }
    TPageParams* Page() const { return FPage.get(); }
    void SetPage(TPageParams* v) { FPage->Assign(v); }
    TPageColontitle* PageFooter() const { return FPageFooter.get(); }
    void SetPageFooter(TPageColontitle* v) { FPageFooter->Assign(v); }
    TPageColontitle* PageHeader() const { return FPageHeader.get(); }
    void SetPageHeader(TPageColontitle* v) { FPageHeader->Assign(v); }
    const String& PrintFontName() const { return FPrintFontName; }
    void SetPrintFontName(const String& v) { FPrintFontName = v; }
    TStrings* Title() const { return FTitle.get(); }
    void SetTitle(TStrings* v);
    TMeasureUnits Units() const { return FUnits; }
    // Converts the margins to the new unit (not while loading).
    void SetUnits(TMeasureUnits v);

    TNotifyEvent OnAfterPrint;
    TNotifyEvent OnBeforePrint;
    TNotifyEvent OnPrinterSetupDialog;

    void Print();
    void Preview();
    void SetupAndPreview(TObject* Sender);
    // One print job on the printer.
    void PrintTo(TVirtualPrinter* APrinter);
    // The set-up dialog filled from the component; true and the settings
    // stored when the user confirms valid settings, false and nothing
    // changed otherwise.
    bool PrinterSetupDialog();
    // Name/value pairs (name, value, name, value ...) replaced in the rich
    // texts while printing; an empty or odd list raises EInvalidArgument.
    void SetSubstitutes(const std::vector<String>& NamesAndValues);
    TStrings* SubstitutesNames() const { return FSubstitutesNames.get(); }
    TStrings* SubstitutesValues() const { return FSubstitutesValues.get(); }
    // Replaces every substitute name in both rich texts.
    void ApplySubstitutes();

    // Prints a rich text from the job's vertical offset across as many pages
    // as it needs; a page on which nothing fits any more ends the text.
    void PrintRichText(TPrintJobState& S, TRichEditStrings* Text);
    // Measures or prints the page header (or footer) in ARect; answers its
    // height.
    int PrintColontitle(TPrintJobState& S, const TRect& ARect, bool Header, bool MeasureOnly);
    // Starts a new page: counts it while counting, else a new printer page
    // with its header and footer.
    void StartNewPage(TPrintJobState& S);
    // Prints the header and footer of the current page.
    void PrintColontitles(TPrintJobState& S);
    // A header or footer text asks for "&[Pages]" (exact case).
    bool NeedsPageCount() const;
    // The font with PrintFontName applied.
    void ApplyPrintFont(TFont* AFont) const;

    // Measuring and drawing of texts (nullptr: the default engine).
    TPrintTextEngine* TextEngine() const;
    void SetTextEngine(TPrintTextEngine* v) { FTextEngine = v; }

    void DefineProperties(TFiler* Filer) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // ---- the grid's part of a print job (PrnDbglxGrid.cpp)
    // The bound grid can print: a data source with an active dataset.
    virtual bool GridCanPrint();
    // Pixels per inch of the grid's canvas.
    virtual void GridScreenResolution(int& X, int& Y);
    // Whether the grid is drawn flat (smaller text insets).
    virtual bool GridFlat();
    // Remembers the dataset's current record before the before-print
    // handler runs; GridSaveDataSet then disables its controls and goes to
    // the first record. GridRestoreDataSet goes back to the remembered
    // record and enables what was disabled; it runs also after a failure.
    virtual void GridSavePosition();
    virtual void GridSaveDataSet();
    virtual void GridRestoreDataSet();
    // The printed columns and their widths into S.ColWidths (before fitting).
    virtual void GridPrepareColumns(TPrintJobState& S);
    // Minimum row, title row and grid title heights, once the header and
    // footer are placed; answers the height the titles take at the top.
    virtual int GridMeasureTitles(TPrintJobState& S);
    // The rows, block by block, from S.VertOffset; starts pages through
    // StartNewPage and leaves S.VertOffset below the last row.
    virtual void GridPrintRows(TPrintJobState& S);
    // Back to the first row after the counting pass.
    virtual void GridRewind(TPrintJobState& S);
    // The grid is laid out right to left.
    virtual bool GridRightToLeft();

    // ---- group rows: while grouping is active the row walk reads the rows
    // the grid shows (group rows and the records of expanded groups, in the
    // grid's order) instead of the records. By default they come from the
    // bound grid's group tree; the grid's grouping must work and show a row.
    virtual bool GroupingActive();
    virtual int GroupTreeRowCount();
    // Makes tree row RecNo readable; true when it is a group row (a data
    // row under a group is read like a record, a group row reads its first
    // record). One row is held at a time: reading another lets the last go.
    virtual bool ReadGroupTreeRow(int RecNo);
    virtual void ReleaseGroupTreeRow();
    // Measures (answers the height) or prints the group row that was read
    // last across the page's columns FirstCol..LastCol.
    virtual int PrintGroupRow(TPrintJobState& S, const TRect& ARect, int FirstCol, int LastCol, bool MeasureOnly);

    // Pen, brush and the fit mapping of a new page.
    void PrepareCanvas(TPrintJobState& S);
    // The canvas font from AFont (its size in points kept on the device,
    // PrintFontName applied unless PrintFont is false).
    void AssignCanvasFont(TPrintJobState& S, TFont* AFont, bool PrintFont = true) const;

private:
    friend struct TGridPrintJob;
    void RunPageSequence(TPrintJobState& S);
    struct TGridPrintJobDeleter {
        void operator()(TGridPrintJob* p) const;
    };
    // The grid's part of the running job (PrnDbglxGrid.cpp).
    std::unique_ptr<TGridPrintJob, TGridPrintJobDeleter> FJob;
    bool FInJob = false;
    bool FPreviewed = false;
    // The grid row read in place for the walk over the group tree, -1: none.
    int FGroupReadRow = -1;
    std::unique_ptr<TRichEditStrings> FAfterGridText;
    std::unique_ptr<TRichEditStrings> FBeforeGridText;
    TDBGridLx* FDBGridLx = nullptr;
    TPrintDBGridLxOptions FOptions;
    std::unique_ptr<TPageParams> FPage;
    std::unique_ptr<TPageColontitle> FPageFooter;
    std::unique_ptr<TPageColontitle> FPageHeader;
    String FPrintFontName;
    std::unique_ptr<TStringList> FSubstitutesNames;
    std::unique_ptr<TStringList> FSubstitutesValues;
    std::unique_ptr<TStringList> FTitle;
    TMeasureUnits FUnits = MM;
    TPrintTextEngine* FTextEngine = nullptr;
};

// The shared set-up dialog (made on first use, owned by the application).
TfPrnDBGridLxSetupDialog* PrnDBGridLxSetupDialog();
