// Grid printing: page settings, page geometry, the header and footer
// macros, and the default text engine.
#include "gridext/PrnDbglx.h"

#include "grid/FilerFonts.h"
#include "gridext/PrntsLx.h"
#include "platform/core/Filer.h"
#include "platform/gfx/Graphics.h"

#include <array>
#include <cmath>

// ---------------------------------------------------------------- page settings

void TPageParams::Assign(TPersistent* Source) {
    // Copies the four margins when Source is another TPageParams; a source of some other class is
    // left to the base class to handle.
    if (auto* p = dynamic_cast<TPageParams*>(Source)) {
        FBottomMargin = p->FBottomMargin;
        FRightMargin = p->FRightMargin;
        FLeftMargin = p->FLeftMargin;
        FTopMargin = p->FTopMargin;
        return;
    }
    TPersistent::Assign(Source);
}

void TPageParams::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    // A margin equal to 2 is not written, so loading leaves that field as it stands. The skipped
    // value and the value a new object starts with therefore have to agree.
    const Currency two = Currency::FromInt(2);
    // The reader and writer hold a reference to the field, not a copy, so this object has to
    // outlive the call that runs them. Values pass through the stream as floating point and come
    // back as Currency.
    auto define = [&](const char* name, Currency& field) {
        Filer->DefineProperty(
            QString::fromLatin1(name), [&field](TReader* R) { field = Currency::FromDouble(R->ReadFloat()); },
            [&field](TWriter* W) { W->WriteFloat(field.ToDouble()); }, field != two);
    };
    define("BottomMargin", FBottomMargin);
    define("LeftMargin", FLeftMargin);
    define("RightMargin", FRightMargin);
    define("TopMargin", FTopMargin);
}

TPageColontitle::TPageColontitle()
    : FCenterText(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>()),
      FLeftText(std::make_unique<TStringList>()), FRightText(std::make_unique<TStringList>()) {}

TPageColontitle::~TPageColontitle() = default;

// The setters hand the contents on to the objects made in the constructor and do not keep the
// pointer, so the caller still owns v.
void TPageColontitle::SetCenterText(TStrings* v) { FCenterText->Assign(v); }
void TPageColontitle::SetFont(TFont* v) { FFont->Assign(v); }
void TPageColontitle::SetLeftText(TStrings* v) { FLeftText->Assign(v); }
void TPageColontitle::SetRightText(TStrings* v) { FRightText->Assign(v); }

void TPageColontitle::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    // Each text is stored as one string holding all its lines, and an empty list is left out of
    // the stream.
    auto text = [Filer](const char* Name, TStrings* Lines) {
        Filer->DefineProperty(
            QString::fromLatin1(Name), [Lines](TReader* R) { Lines->SetText(R->ReadString()); },
            [Lines](TWriter* W) { W->WriteString(Lines->Text()); }, Lines->Count() > 0);
    };
    text("CenterText", FCenterText.get());
    // The font has no default to compare with, so it is written every time.
    Filer->DefineProperty(
        QStringLiteral("Font"), [this](TReader* R) { ReadFontValueLx(R, FFont.get()); },
        [this](TWriter* W) { WriteFontValueLx(W, FFont.get()); }, true);
    text("LeftText", FLeftText.get());
    Filer->DefineProperty(
        QStringLiteral("LineType"),
        [this](TReader* R) {
            const std::int64_t v = R->ReadInteger();
            // The number is checked while still a 64-bit integer; casting first could turn an
            // out-of-range value into one that looks valid.
            if (v < pcltNon || v > pcltDoubleLine) throw EReadError(QStringLiteral("Invalid property value"));
            FLineType = TPageColontitleLineType(v);
        },
        [this](TWriter* W) { W->WriteInteger(FLineType); }, FLineType != pcltNon);
    text("RightText", FRightText.get());
}

void TPageColontitle::Assign(TPersistent* Source) {
    // Going through the setters fills this object's own lists and font, so the two page titles
    // share nothing that either of them owns.
    if (auto* c = dynamic_cast<TPageColontitle*>(Source)) {
        SetLeftText(c->LeftText());
        SetCenterText(c->CenterText());
        SetRightText(c->RightText());
        SetFont(c->Font());
        SetLineType(c->LineType());
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- geometry

int PrintRound(double v) { return static_cast<int>(std::nearbyint(v)); }

void CalcPageMetrics(TPrintJobState& S, TVirtualPrinter* APrinter, TPageParams* Page, TMeasureUnits Units,
                     int ScreenResX, int ScreenResY, bool FlatGrid) {
    // The printer's origin is the corner of its printable area, while margins count from the
    // paper's edge. The unprintable border is taken to be equal on both sides, hence the half.
    const int offsetX = (APrinter->FullPageWidth() - APrinter->PageWidth()) / 2;
    const int offsetY = (APrinter->FullPageHeight() - APrinter->PageHeight()) / 2;
    // A resolution of zero or less falls back to 96 for the screen and 600 for the printer, which
    // keeps the divisions below defined.
    S.ScreenResX = ScreenResX > 0 ? ScreenResX : 96;
    S.ScreenResY = ScreenResY > 0 ? ScreenResY : 96;
    S.PrinterResX = APrinter->PixelsPerInchX() > 0 ? APrinter->PixelsPerInchX() : 600;
    S.PrinterResY = APrinter->PixelsPerInchY() > 0 ? APrinter->PixelsPerInchY() : 600;
    // Printer over screen, also when the printer has the lower resolution:
    // a column then prints narrower in pixels, as wide on paper.
    S.HorzScale = static_cast<double>(S.PrinterResX) / S.ScreenResX;
    S.VertScale = static_cast<double>(S.PrinterResY) / S.ScreenResY;
    const double divisor = Units == MM ? 2.54 : 1.0;
    // With margins in inches, 600 dpi, a full width of 5100 and a printable width of 4900, offsetX
    // is 100. A margin of 1 then gives Left = 600 - 100 = 500 and Right = 4900 - 600 + 100 = 4400.
    // A margin narrower than the unprintable border gives a negative Left.
    S.PrintArea.Left = PrintRound(S.PrinterResX * Page->LeftMargin().ToDouble() / divisor) - offsetX;
    S.PrintArea.Top = PrintRound(S.PrinterResY * Page->TopMargin().ToDouble() / divisor) - offsetY;
    S.PrintArea.Right =
        APrinter->PageWidth() - PrintRound(S.PrinterResX * Page->RightMargin().ToDouble() / divisor) + offsetX;
    S.PrintArea.Bottom =
        APrinter->PageHeight() - PrintRound(S.PrinterResY * Page->BottomMargin().ToDouble() / divisor) + offsetY;
    // The rule thickness follows the mean resolution: (600 + 600) / 200 = 6 pixels. The lower
    // limit of 1 keeps lines visible on coarse devices.
    S.LineWidth = std::max(1, (S.PrinterResX + S.PrinterResY) / 200);
    // PrintRound takes halves to the even number in the default rounding mode: at 600 over 96 dpi
    // the scale is 6.25, and 12.5 becomes 12.
    S.HorzTextInset = PrintRound(2 * S.HorzScale);
    S.VertTextInset = FlatGrid ? PrintRound(S.VertScale) : PrintRound(2 * S.VertScale);
    S.VertHalfInset = FlatGrid ? PrintRound(S.VertScale / 2) : PrintRound(S.VertScale);
    // Has to follow the four edges above, since it is a copy and does not track later changes to
    // PrintArea.
    S.RichTextArea = S.PrintArea;
}

// One screen pixel is added before scaling: 64 pixels at a scale of 6.25 give 65 * 6.25 = 406.25,
// so 406.
int PrintColumnWidth(int ScreenWidth, double Scale) { return PrintRound((ScreenWidth + 1) * Scale); }

void FitColumnWidths(std::vector<int>& Widths, int Available) {
    // Summed in 64 bits, as are the products below, so that wide columns times a wide page cannot
    // overflow an int.
    long long total = 0;
    for (int w : Widths) total += w;
    // Widths are only ever shrunk: columns that already fit keep their size and do not stretch to
    // fill the page.
    if (Widths.empty() || Available <= 0 || total <= Available) return;
    long long sum = 0;
    for (int& w : Widths) {
        // Rounded to the nearest pixel, halves up (MulDiv).
        w = static_cast<int>((2LL * w * Available + total) / (2 * total));
        sum += w;
    }
    // Rounding up in several columns can overshoot, and the last column pays for it. Three columns
    // of 100 into 200 become 67 each, 201 in all, so the last ends at 66.
    if (sum > Available) Widths.back() -= static_cast<int>(sum - Available);
}

void SplitHorizontalPages(TPrintJobState& S) {
    // PageEnds holds the index of the last column on each page across; PageColWidths holds the
    // width each column really prints with.
    S.PageColWidths.clear();
    S.PageEnds.clear();
    const int areaWidth = std::max(1, S.PrintArea.Width());
    if (S.RowPanelWidth > 0) {
        // Every column is in the record's panel: the panel is not split.
        S.PageColWidths = S.ColWidths;
        S.PageEnds.push_back(static_cast<int>(S.ColWidths.size()) - 1);
        return;
    }
    int edge = S.PrintArea.Left + S.LineWidth;
    for (std::size_t i = 0; i < S.ColWidths.size(); ++i) {
        // A column wider than the page is cut to the page width, as it could not fit on any page.
        const int w = std::min(S.ColWidths[i], areaWidth);
        S.PageColWidths.push_back(w);
        edge += w;
        // The test on i keeps the first column from ending a page before itself, which would
        // record a page with no columns. The column that did not fit opens the next page, so edge
        // restarts with its width already counted.
        if (edge > S.PrintArea.Right && i > 0) {
            S.PageEnds.push_back(static_cast<int>(i) - 1);
            edge = S.PrintArea.Left + w + S.LineWidth;
        }
    }
    // The last page is closed here, because the loop records a page only when a later column
    // overflows it.
    S.PageEnds.push_back(static_cast<int>(S.ColWidths.size()) - 1);
}

void SetFitMapping(TPrintJobState& S) {
    // Works from the stored grid width and fit edges alone, so it can be applied again without
    // calculating the fit anew.
    if (!S.FitMapping || !S.Canvas) return;
    const int fitWidth = S.FitRight - S.FitLeft;
    const double ratio = static_cast<double>(S.PrinterResX) / S.PrinterResY;
    S.Canvas->SetWindowOrg(TPoint(0, 0));
    // GridWidth logical units are laid over fitWidth device pixels. Both heights use the same
    // ratio, so the two axes shrink alike.
    S.Canvas->SetMapping(TSize(S.GridWidth, static_cast<int>(S.GridWidth * ratio)),
                         TSize(fitWidth, static_cast<int>(fitWidth * ratio)));
}

bool ApplyFitToPageWidth(TPrintJobState& S) {
    // The grid is as wide as its columns, or the record panel, plus one rule.
    S.GridWidth = S.LineWidth;
    if (S.RowPanelWidth > 0) S.GridWidth += S.RowPanelWidth;
    else
        for (int w : S.ColWidths) S.GridWidth += w;
    // The device edges are kept before PrintArea is rewritten below, since SetFitMapping needs
    // them unscaled.
    S.FitLeft = S.PrintArea.Left;
    S.FitRight = S.PrintArea.Right;
    const int fitWidth = S.FitRight - S.FitLeft;
    S.FitMapping = fitWidth > 0 && fitWidth < S.GridWidth;
    if (!S.FitMapping) return false;
    SetFitMapping(S);
    // Drawing is now in grid units, so the area is enlarged by the factor the mapping shrinks it.
    // With edges 100 and 4100 and a grid of 8000, the factor is 8000 / 4000 = 2 and the edges
    // become 200 and 8200, just as wide as the grid.
    S.PrintArea = TRect(MulDiv(S.PrintArea.Left, S.GridWidth, fitWidth), MulDiv(S.PrintArea.Top, S.GridWidth, fitWidth),
                        MulDiv(S.PrintArea.Right, S.GridWidth, fitWidth),
                        MulDiv(S.PrintArea.Bottom, S.GridWidth, fitWidth));
    S.RichTextArea = S.PrintArea;
    return true;
}

// ---------------------------------------------------------------- macros

namespace {

// Indexed by TPrintMacro, so the order here has to follow that enumeration. The closing bracket
// keeps the page macro from matching inside the page count macro.
const std::array<const char*, pmMacroCount> MacroTexts = {"&[Page]", "&[ShortDate]", "&[Date]",
                                                          "&[LongDate]", "&[Time]", "&[Pages]"};
// Shared by all callers in the program. The date, time and page count stay empty until
// SetMacroValues runs; the page number is set by ExpandMacros.
std::array<String, pmMacroCount> MacroValues;

}  // namespace

String PrintMacroText(TPrintMacro Macro) { return QString::fromLatin1(MacroTexts[Macro]); }
String PrintMacroValue(TPrintMacro Macro) { return MacroValues[Macro]; }

void SetMacroValues(int PageCount) {
    // The clock is read once, so that date and time belong to the same moment even around
    // midnight.
    const TDateTime now = Now();
    MacroValues[pmShortDate] = FormatDateTime(QStringLiteral("ddddd"), now);
    MacroValues[pmDate] = MacroValues[pmShortDate];
    MacroValues[pmLongDate] = FormatDateTime(QStringLiteral("dddddd"), now);
    MacroValues[pmTime] = FormatDateTime(QStringLiteral("tt"), now);
    MacroValues[pmPages] = IntToStr(PageCount);
}

String ReplaceMacro(const String& Source, const String& Macro, const String& Value, QChar Escape, bool ReplaceAll,
                    bool IgnoreCase) {
    // An empty macro would be found at every position without moving the search forward.
    if (Macro.isEmpty()) return Source;
    // Searched in the text itself (upper-casing may change lengths).
    const Qt::CaseSensitivity cs = IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    String result;
    qsizetype from = 0;
    while (from < Source.size()) {
        const qsizetype at = Source.indexOf(Macro, from, cs);
        if (at < 0) break;
        result += Source.mid(from, at - from);
        // An occurrence right after the escape character is copied as it stands, escape included:
        // with & as escape, &&[Page] stays &&[Page].
        result += at > 0 && Source.at(at - 1) == Escape ? Macro : Value;
        // The search goes on behind the match in Source, so a value that contains the macro is not
        // expanded again.
        from = at + Macro.size();
        if (!ReplaceAll) break;
    }
    result += Source.mid(from);
    return result;
}

String ExpandMacros(const String& Text, int PageNumber) {
    MacroValues[pmPage] = IntToStr(PageNumber);
    String s = Text;
    // Macros are replaced one after another, each in the result of those before it.
    for (int m = 0; m < pmMacroCount; ++m)
        s = ReplaceMacro(s, PrintMacroText(static_cast<TPrintMacro>(m)), MacroValues[m], QLatin1Char('&'), true, true);
    return s;
}

String StringsTextNoLastBreak(TStrings* Strings) {
    String t = Strings->Text();
    // Only one break goes, so an intended empty line at the end stays: two breaks leave one.
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    return t;
}

// ---------------------------------------------------------------- default text engine

int TPrintTextEngine::WriteText(TCanvas* ACanvas, const TRect& ARect, bool FillRect, int HorzInset, int VertInset,
                                const String& Text, TAlignment Alignment, TTextLayout Layout, bool WordWrap,
                                bool EndEllipsis, int LeftMargin, int RightMargin, bool MeasureOnly,
                                bool RightToLeftAlignment, bool RightToLeftReading) {
    return WriteTextInRect(ACanvas, ARect, FillRect, HorzInset, VertInset, Text, Alignment, Layout, WordWrap,
                           EndEllipsis, LeftMargin, RightMargin, MeasureOnly, RightToLeftAlignment,
                           RightToLeftReading);
}

int TPrintTextEngine::TextWidth(TCanvas* ACanvas, const String& Text) { return CalcTextWidth(ACanvas, Text); }

TPrintTextEngine* DefaultPrintTextEngine() {
    // One shared engine that lives until the program ends; callers must not delete it.
    static TPrintTextEngine engine;
    return &engine;
}

int PrintTitleWidthNeed(TPrintTextEngine* Engine, TCanvas* ACanvas, const String& Caption, bool MultiLevel,
                        int HorzTextInset) {
    String text = Caption;
    // Only the lowest level counts: Address|City is measured as City. Without a bar lastIndexOf
    // gives -1, and mid(0) keeps the whole caption.
    if (MultiLevel) text = text.mid(text.lastIndexOf(QLatin1Char('|')) + 1);
    // The inset is needed on both sides of the text, and even an empty caption gets 10 pixels.
    return std::max(10, Engine->TextWidth(ACanvas, text) + 2 * HorzTextInset);
}

int PrintTextWidthNeed(TPrintTextEngine* Engine, TCanvas* ACanvas, const String& Text, int HorzTextInset) {
    return Engine->TextWidth(ACanvas, Text) + 2 * HorzTextInset;
}
