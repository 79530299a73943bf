// Preparing a report: placeholders replaced, texts wrapped and measured,
// bands placed on pages, the page-free flow for the exporters.
#include "platform/report/Report.h"
#include "platform/report/ReportText.h"

#include "platform/core/SysUtils.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace report {

// ------------------------------------------------------------ small pieces

TTextObject& TTextObject::SetText(const String& text) {
    Runs.assign(1, TRun{text});
    return *this;
}

String TTextObject::Text() const {
    String s;
    for (const TRun& r : Runs) s += r.Text;
    return s;
}

String TPlacedText::Text() const {
    String s = Label;
    if (!Label.isEmpty()) s += u' ';
    if (!Lines.empty()) {
        for (size_t i = 0; i < Lines.size(); ++i) s += (i ? QStringLiteral("\n") : String()) + Lines[i];
        return s;
    }
    for (const TRun& r : Runs) s += r.Text;
    return s;
}

int TReportDataSet::FieldIndex(const String& name) const {
    for (size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

const TPlacedText* TPage::Find(const String& name) const {
    for (const TPlacedText& t : Texts)
        if (t.Name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

std::vector<String> TPreparedReport::AllTexts() const {
    std::vector<String> out;
    for (const TPage& p : Pages)
        for (const TPlacedText& t : p.Texts) out.push_back(t.Text());
    return out;
}

TTextObject& TBand::Add(const String& name, double left, double top, double width, double height,
                        const String& text) {
    TTextObject o;
    o.Name = name;
    o.Left = left;
    o.Top = top;
    o.Width = width;
    o.Height = height;
    o.SetText(text);
    Objects.push_back(std::move(o));
    return Objects.back();
}

TBand& TBand::AddChild(const String& name, double height) {
    Child = std::make_unique<TBand>();
    Child->Name = name;
    Child->Kind = bkChild;
    Child->Height = height;
    return *Child;
}

TReport::TReport() = default;
TReport::~TReport() = default;

TBand& TReport::AddBand(const String& name, TBandKind kind, double height) {
    auto b = std::make_unique<TBand>();
    b->Name = name;
    b->Kind = kind;
    b->Height = height;
    Bands.push_back(std::move(b));
    return *Bands.back();
}

TBand* TReport::FindBand(const String& name) const {
    for (const auto& b : Bands)
        for (TBand* c = b.get(); c; c = c->Child.get())
            if (c->Name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

TTextObject* TReport::FindObject(const String& name) const {
    for (const auto& b : Bands)
        for (TBand* c = b.get(); c; c = c->Child.get())
            for (TTextObject& o : c->Objects)
                if (o.Name.compare(name, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

void TReport::SetVariable(const String& name, const String& value) {
    for (auto& [n, v] : FVariables)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    FVariables.emplace_back(name, value);
}

String TReport::Variable(const String& name) const {
    for (const auto& [n, v] : FVariables)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return String();
}

bool TReport::HasVariable(const String& name) const {
    for (const auto& [n, v] : FVariables)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void TReport::ClearVariables() { FVariables.clear(); }

String FormatValue(const Variant& v, const String& displayFormat) {
    if (v.IsNullOrEmpty()) return String();
    const int t = v.VarType();
    const bool isFloat = t == varDouble || t == varSingle || t == varCurrency;
    if (isFloat) {
        const double d = v.AsDouble();
        if (!std::isfinite(d)) return String();
        if (!displayFormat.isEmpty()) return Format(displayFormat, {d});
        return FloatToStr(d);
    }
    return v.AsString();
}

String TReport::Substitute(const String& text, const TReportDataSet* ds, int row, const String& displayFormat) const {
    String out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c != u'[') {
            out += c;
            ++i;
            continue;
        }
        const int close = text.indexOf(u']', i + 1);
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        const String name = text.mid(i + 1, close - i - 1).trimmed();
        bool found = false;
        if (ds && row >= 0 && row < int(ds->Rows.size())) {
            const int f = ds->FieldIndex(name);
            if (f >= 0 && f < int(ds->Rows[row].size())) {
                out += FormatValue(ds->Rows[row][f], displayFormat);
                found = true;
            }
        }
        if (!found && HasVariable(name)) {
            out += Variable(name);
            found = true;
        }
        // An unknown name stays as written, so that a missing variable shows.
        if (!found) out += text.mid(i, close - i + 1);
        i = close + 1;
    }
    return out;
}

// ------------------------------------------------------------ cross-tab rows

std::vector<TCrossRow> BuildCrossRows(const TCrossTab& ct) {
    std::vector<TCrossRow> rows;
    if (!ct.DataSet) return rows;
    const TReportDataSet& ds = *ct.DataSet;
    const int f1 = ds.FieldIndex(ct.RowField1), f2 = ds.FieldIndex(ct.RowField2);
    auto valueAt = [&](const std::vector<Variant>& r, int f) {
        return f >= 0 && f < int(r.size()) ? r[f] : Variant::Null();
    };
    // One line per row of the data set, in its order: rows with equal
    // fields are not summed, each stays a line of its own.
    for (const auto& r : ds.Rows) {
        TCrossRow cr;
        cr.Row1 = FormatValue(valueAt(r, f1), String());
        cr.Row2 = FormatValue(valueAt(r, f2), String());
        for (const TCrossCell& c : ct.Cells) cr.Values.push_back(FormatValue(valueAt(r, ds.FieldIndex(c.Field)), c.DisplayFormat));
        rows.push_back(std::move(cr));
    }
    // Equal neighbours share one cell: the first row field over the whole
    // run, the second one within its first field's run.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j].Row1 == rows[i].Row1) ++j;
        rows[i].Span1 = int(j - i);
        for (size_t k = i + 1; k < j; ++k) rows[k].Span1 = 0;
        for (size_t a = i; a < j;) {
            size_t b = a + 1;
            while (b < j && rows[b].Row2 == rows[a].Row2) ++b;
            rows[a].Span2 = int(b - a);
            for (size_t k = a + 1; k < b; ++k) rows[k].Span2 = 0;
            a = b;
        }
        i = j;
    }
    return rows;
}

// ------------------------------------------------------------ layout

namespace {

String NormaliseBreaks(String s) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

std::vector<String> SplitLines(const String& s) {
    const QStringList parts = s.split(u'\n');
    return std::vector<String>(parts.begin(), parts.end());
}

bool PlainRuns(const std::vector<TRun>& runs) {
    for (const TRun& r : runs)
        if (r.Subscript || r.Bold) return false;
    return true;
}

// The spreadsheet format showing a number as the printf-like format does
// ("%2.5f" gives "0.00000", "%g" and none the general format), with the
// fixed texts around it as literals.
String SpreadsheetFormat(const String& displayFormat, const String& before, const String& after) {
    String code = QStringLiteral("General");
    static const QRegularExpression fixed(QStringLiteral("^%[-+ 0#]*\\d*(?:\\.(\\d+))?([fdeEgG])\\s*$"));
    const auto m = fixed.match(displayFormat);
    if (m.hasMatch()) {
        const QChar kind = m.captured(2).at(0);
        const int decimals = m.captured(1).isEmpty() ? 6 : std::min(30, m.captured(1).toInt());
        if (kind == u'f') code = decimals > 0 ? QStringLiteral("0.") + String(decimals, u'0') : QStringLiteral("0");
        else if (kind == u'd') code = QStringLiteral("0");
        else if (kind == u'e' || kind == u'E')
            code = (decimals > 0 ? QStringLiteral("0.") + String(decimals, u'0') : QStringLiteral("0")) +
                   QStringLiteral("E+00");
    }
    auto literal = [](String t) {
        t.remove(u'"');
        return t.isEmpty() ? t : u'"' + t + u'"';
    };
    return literal(before) + code + literal(after);
}

// When the text is one placeholder of a numeric field of the data set with
// fixed texts around it, the number and the format that prints it so.
bool NumberOfText(const String& text, const TReportDataSet* ds, int row, const String& displayFormat, double& value,
                  String& format) {
    if (!ds || row < 0 || row >= int(ds->Rows.size())) return false;
    const int open = text.indexOf(u'['), close = text.indexOf(u']');
    if (open < 0 || close < open || text.indexOf(u'[', open + 1) >= 0) return false;
    const int f = ds->FieldIndex(text.mid(open + 1, close - open - 1).trimmed());
    if (f < 0 || f >= int(ds->Rows[row].size())) return false;
    const Variant& v = ds->Rows[row][f];
    if (v.IsNullOrEmpty() || !v.IsNumeric()) return false;
    value = v.AsDouble();
    if (!std::isfinite(value)) return false;
    format = SpreadsheetFormat(displayFormat, text.left(open), text.mid(close + 1));
    return true;
}

class TLayout {
public:
    TLayout(TReport& r, TPreparedReport& out) : R(r), Out(out) {
        Out = TPreparedReport{};
        Out.PageWidth = r.PageWidth;
        Out.PageHeight = r.PageHeight;
        Out.MarginLeft = r.MarginLeft;
        Out.MarginTop = r.MarginTop;
        Out.MarginRight = r.MarginRight;
        Out.MarginBottom = r.MarginBottom;
        Bottom = r.PageHeight - r.MarginBottom;
        Width = r.PageWidth - r.MarginLeft - r.MarginRight;
    }

    void Run() {
        NewPage();
        for (const auto& b : R.Bands) {
            switch (b->Kind) {
                case bkHeader: Header = b.get(); HeaderPrinted = false; break;
                case bkMasterData: MasterData(*b); Header = nullptr; break;
                case bkCrossTab: CrossTab(*b); break;
                default: Chain(*b); break;
            }
        }
        // A header whose data band never came still prints.
        if (Header && !HeaderPrinted) PrintBand(*Header, nullptr, -1, true);
    }

private:
    TReport& R;
    TPreparedReport& Out;
    double Y = 0, Bottom = 0, Width = 0;
    const TBand* Header = nullptr;
    bool HeaderPrinted = false;
    int NextTableId = 1;
    int TableId = 0;  // the table the flow is in, 0 none

    TPage& Page() { return Out.Pages.back(); }
    void NewPage() {
        Out.Pages.emplace_back();
        Y = R.MarginTop;
    }

    // The band's texts placed at (0, 0) with growth applied; returns its height.
    double Place(const TBand& b, const TReportDataSet* ds, int row, std::vector<TPlacedText>& texts) {
        std::vector<double> growth(b.Objects.size(), 0);
        texts.clear();
        for (const TTextObject& o : b.Objects) {
            TPlacedText t;
            t.Name = o.Name;
            t.BandName = b.Name;
            t.X = o.Left;
            t.Y = o.Top;
            t.W = o.Width;
            t.H = o.Height;
            t.FontName = o.FontName;
            t.FontSize = o.FontSize;
            t.Bold = o.Bold;
            t.Italic = o.Italic;
            t.Frame = o.Frame;
            t.Align = o.Align;
            t.Label = o.Label;
            for (const TRun& run : o.Runs) {
                TRun s = run;
                s.Text = NormaliseBreaks(R.Substitute(run.Text, ds, row, o.DisplayFormat));
                t.Runs.push_back(std::move(s));
            }
            if (o.Runs.size() == 1 && o.Label.isEmpty())
                t.IsNumber = NumberOfText(o.Runs[0].Text, ds, row, o.DisplayFormat, t.Number, t.NumberFormat);
            if (PlainRuns(t.Runs)) {
                TTextMeasure m(t.FontName, t.FontSize, t.Bold, t.Italic);
                String text;
                for (const TRun& run : t.Runs) text += run.Text;
                const double pad = t.Frame ? TTextObject::FramePadX : 0;
                double indent = 0;
                if (!t.Label.isEmpty()) {
                    TTextMeasure lb(t.FontName, t.FontSize, true, t.Italic);
                    indent = lb.Width(t.Label + u' ');
                    // The blanks that kept room for the label are no text.
                    int k = 0;
                    while (k < text.size() && text[k] == u' ') ++k;
                    text = text.mid(k);
                }
                t.Lines = o.WordWrap ? m.Wrap(text, t.W - 2 * pad, indent) : SplitLines(text);
                if (o.Stretch) {
                    const double need = double(t.Lines.size()) * m.LineHeight() + (t.Frame ? 2 * TTextObject::FramePadY : 0);
                    if (need > t.H) {
                        growth[texts.size()] = need - t.H;
                        t.H = need;
                    }
                }
            }
            texts.push_back(std::move(t));
        }
        // Objects below a grown one move down by its growth, and by what
        // moved that one down.
        std::vector<size_t> order(texts.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t c) { return b.Objects[a].Top < b.Objects[c].Top; });
        std::vector<double> shift(texts.size(), 0);
        for (size_t oi = 0; oi < order.size(); ++oi) {
            const size_t i = order[oi];
            for (size_t oj = 0; oj < oi; ++oj) {
                const size_t j = order[oj];
                if (b.Objects[j].Top + b.Objects[j].Height <= b.Objects[i].Top + 0.01)
                    shift[i] = std::max(shift[i], shift[j] + growth[j]);
            }
            texts[i].Y += shift[i];
        }
        // The band keeps the room it had below its objects.
        double origBottom = 0, placedBottom = 0;
        for (const TTextObject& o : b.Objects) origBottom = std::max(origBottom, o.Top + o.Height);
        for (const TPlacedText& t : texts) placedBottom = std::max(placedBottom, t.Y + t.H);
        return std::max(b.Height, placedBottom + std::max(0.0, b.Height - origBottom));
    }

    void Emit(std::vector<TPlacedText>& texts, double h, const String& band) {
        for (TPlacedText& t : texts) {
            t.X += R.MarginLeft;
            t.Y += Y;
            Page().Texts.push_back(t);
        }
        Page().Bands.push_back(band);
        Y += h;
    }

    void Flow(const std::vector<TPlacedText>& texts, bool titleRow) {
        // Texts on one level form a line: framed ones a table row.
        std::vector<const TPlacedText*> sorted;
        for (const TPlacedText& t : texts) sorted.push_back(&t);
        std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
            if (std::abs(a->Y - b->Y) > 0.5) return a->Y < b->Y;
            return a->X < b->X;
        });
        for (size_t i = 0; i < sorted.size();) {
            size_t j = i + 1;
            while (j < sorted.size() && std::abs(sorted[j]->Y - sorted[i]->Y) <= 0.5) ++j;
            TFlowLine line;
            line.Table = sorted[i]->Frame;
            line.TitleRow = titleRow;
            for (size_t k = i; k < j; ++k) line.Cells.push_back(FlowCell(*sorted[k]));
            AddFlow(std::move(line));
            i = j;
        }
    }

    TFlowCell FlowCell(const TPlacedText& t) {
        TFlowCell c;
        // The flow keeps the texts unwrapped: the exporters' programs wrap.
        c.Runs = t.Runs;
        c.Label = t.Label;
        if (!c.Label.isEmpty() && !c.Runs.empty()) {
            String& first = c.Runs.front().Text;
            int k = 0;
            while (k < first.size() && first[k] == u' ') ++k;
            first = first.mid(k);
        }
        for (const TRun& r : c.Runs) c.Text += r.Text;
        c.Bold = t.Bold;
        c.Italic = t.Italic;
        c.Align = t.Align;
        c.X = t.X;
        c.W = t.W;
        double v = 0;
        if (t.IsNumber) {
            c.IsNumber = true;
            c.Number = t.Number;
            c.NumberFormat = t.NumberFormat;
        } else if (c.Label.isEmpty() && TryStrToFloat(c.Text.trimmed(), v)) {
            c.IsNumber = true;
            c.Number = v;
        } else if (c.Label.isEmpty()) {
            PercentOfText(c);
        }
        return c;
    }

    // A number followed by "%" (a result as the window shows it, "0,000035%")
    // is that number, shown with its digits and its sign as printed.
    static void PercentOfText(TFlowCell& c) {
        static const QRegularExpression percent(QStringLiteral("^\\s*([-+]?\\d+)(?:[.,](\\d+))?(\\s*%)\\s*$"));
        const auto m = percent.match(c.Text);
        double v = 0;
        if (!m.hasMatch() || !TryStrToFloat(c.Text.trimmed().chopped(m.captured(3).size()).trimmed(), v)) return;
        c.IsNumber = true;
        c.Number = v;
        c.NumberFormat = SpreadsheetFormat(QStringLiteral("%.%1f").arg(m.captured(2).size()), String(), m.captured(3));
    }

    void AddFlow(TFlowLine line) {
        if (line.Table) {
            if (!TableId) TableId = NextTableId++;
            line.TableId = TableId;
        } else {
            TableId = 0;
        }
        Out.Flow.push_back(std::move(line));
    }

    // Prints a band; repeat: a header reprinted on a new page (not in the flow).
    void PrintBand(const TBand& b, const TReportDataSet* ds, int row, bool titleRow, bool repeat = false) {
        std::vector<TPlacedText> texts;
        const double h = Place(b, ds, row, texts);
        if (Y + h > Bottom + 0.01 && Y > R.MarginTop + 0.01) {
            NewPage();
            if (!repeat && Header && HeaderPrinted && &b != Header) PrintBand(*Header, nullptr, -1, true, true);
        }
        if (!repeat) Flow(texts, titleRow);
        Emit(texts, h, b.Name);
        if (&b == Header) HeaderPrinted = true;
    }

    void Chain(const TBand& b) {
        for (const TBand* c = &b; c; c = c->Child.get())
            if (c->Visible) PrintBand(*c, nullptr, -1, false);
    }

    double BandHeight(const TBand& b, const TReportDataSet* ds, int row) {
        std::vector<TPlacedText> texts;
        return Place(b, ds, row, texts);
    }

    void MasterData(const TBand& b) {
        const TReportDataSet* ds = b.DataSet;
        const int n = ds ? int(ds->Rows.size()) : 0;
        if (Header) {
            // The header keeps with the first row.
            const double first = n ? BandHeight(b, ds, 0) : 0;
            if (Y + BandHeight(*Header, nullptr, -1) + first > Bottom + 0.01 && Y > R.MarginTop + 0.01) NewPage();
            PrintBand(*Header, nullptr, -1, true);
        }
        for (int i = 0; i < n; ++i)
            if (b.Visible) PrintBand(b, ds, i, false);
        for (const TBand* c = b.Child.get(); c; c = c->Child.get())
            if (c->Visible) PrintBand(*c, nullptr, -1, false);
    }

    // ------------------------------------------------------------ cross-tab

    struct TColumn {
        double X, W;
    };

    void CrossTab(const TBand& b) {
        if (!b.Visible || !b.CrossTab) return;
        const TCrossTab& ct = *b.CrossTab;
        const std::vector<TCrossRow> rows = BuildCrossRows(ct);
        std::vector<TColumn> cols;
        double x = 0;
        auto addCol = [&](double w) {
            cols.push_back({x, w});
            x += w;
        };
        addCol(ct.RowWidth1);
        addCol(ct.RowWidth2);
        for (const TCrossCell& c : ct.Cells) addCol(c.Width);
        // Centre the table on the page.
        const double left = std::max(0.0, (Width - x) / 2);
        for (TColumn& c : cols) c.X += left;

        TTextMeasure m(ct.FontName, ct.FontSize, false, false);
        TTextMeasure mb(ct.FontName, ct.FontSize, true, false);
        std::vector<String> titles{ct.CornerTitle1, ct.CornerTitle2};
        for (const TCrossCell& c : ct.Cells) titles.push_back(NormaliseBreaks(c.Title));
        int titleLines = 1;
        for (const String& t : titles) titleLines = std::max(titleLines, int(t.count(u'\n')) + 1);
        const double titleH = titleLines * mb.LineHeight() + 2 * TTextObject::FramePadY;
        const double rowH = m.LineHeight() + 2 * TTextObject::FramePadY;

        auto cell = [&](const String& name, const TColumn& col, double y, double h, const String& text, bool bold,
                        TTextAlign align) {
            TPlacedText t;
            t.Name = name;
            t.BandName = b.Name;
            t.X = R.MarginLeft + col.X;
            t.Y = y;
            t.W = col.W;
            t.H = h;
            t.FontName = ct.FontName;
            t.FontSize = ct.FontSize;
            t.Bold = bold;
            t.Frame = true;
            t.Align = align;
            t.Runs.assign(1, TRun{text});
            t.Lines = SplitLines(text);
            return t;
        };
        auto printTitles = [&](bool toFlow) {
            std::vector<TPlacedText> texts;
            for (size_t c = 0; c < cols.size(); ++c)
                texts.push_back(cell(QStringLiteral("Cross.title.%1").arg(c), cols[c], Y, titleH, titles[c], true, taCenter));
            if (toFlow) {
                std::vector<TPlacedText> local = texts;
                for (TPlacedText& t : local) t.X -= R.MarginLeft;
                Flow(local, true);
            }
            for (TPlacedText& t : texts) Page().Texts.push_back(std::move(t));
            Page().Bands.push_back(b.Name);
            Y += titleH;
        };

        // The titles keep with the first line.
        if (Y + titleH + (rows.empty() ? 0 : rowH) > Bottom + 0.01 && Y > R.MarginTop + 0.01) NewPage();
        printTitles(true);
        // The flow keeps whole merged cells; the pages split them.
        for (size_t i = 0; i < rows.size(); ++i) {
            TFlowLine line;
            line.Table = true;
            const TCrossRow& r = rows[i];
            auto flowCell = [&](const String& text, int span, const TColumn& col, TTextAlign align) {
                TPlacedText t = cell(String(), col, 0, rowH, text, false, align);
                t.X -= R.MarginLeft;  // the flow counts from the margin
                TFlowCell fc = FlowCell(t);
                fc.RowSpan = span;
                return fc;
            };
            line.Cells.push_back(flowCell(r.Row1, r.Span1, cols[0], taCenter));
            line.Cells.push_back(flowCell(r.Row2, r.Span2, cols[1], taCenter));
            for (size_t c = 0; c < r.Values.size(); ++c) line.Cells.push_back(flowCell(r.Values[c], 1, cols[c + 2], taRight));
            AddFlow(std::move(line));
        }
        size_t i = 0;
        while (i < rows.size()) {
            int fit = int((Bottom - Y + 0.01) / rowH);
            if (fit <= 0) {
                NewPage();
                printTitles(false);
                continue;
            }
            const size_t end = std::min(rows.size(), i + size_t(fit));
            for (size_t k = i; k < end; ++k) {
                const TCrossRow& r = rows[k];
                const double y = Y + double(k - i) * rowH;
                // A merged cell starts at its own first line or at the top of
                // a page it runs on to, and ends at its last line or the page's.
                auto spanHere = [&](auto spanOf, auto textOf, int level) {
                    if (spanOf(rows[k]) == 0 && k != i) return;
                    size_t last = k + 1;
                    while (last < end && spanOf(rows[last]) == 0) ++last;
                    const TColumn& col = cols[level];
                    String text = textOf(r);
                    Page().Texts.push_back(cell(QStringLiteral("Cross.%1.%2").arg(k).arg(level), col, y,
                                                double(last - k) * rowH, text, false, taCenter));
                };
                spanHere([](const TCrossRow& x) { return x.Span1; }, [](const TCrossRow& x) { return x.Row1; }, 0);
                spanHere([](const TCrossRow& x) { return x.Span2; },
                         [](const TCrossRow& x) { return x.Row2; }, 1);
                for (size_t c = 0; c < r.Values.size(); ++c)
                    Page().Texts.push_back(
                        cell(QStringLiteral("Cross.%1.%2").arg(k).arg(c + 2), cols[c + 2], y, rowH, r.Values[c], false, taRight));
            }
            Y += double(end - i) * rowH;
            i = end;
            if (i < rows.size()) {
                NewPage();
                printTitles(false);
            }
        }
        Y += 2;
        for (const TBand* c = b.Child.get(); c; c = c->Child.get())
            if (c->Visible) PrintBand(*c, nullptr, -1, false);
    }
};

}  // namespace

const TPreparedReport& TReport::Prepare() {
    TLayout(*this, FPrepared).Run();
    return FPrepared;
}

}  // namespace report
