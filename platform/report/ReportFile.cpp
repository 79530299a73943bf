// Prepared reports saved to a file and loaded back: the pages as placed and
// the flow the exporters write, so that a protocol shown once can be looked
// at, printed and exported again without the data it was made from.
#include "platform/report/ReportOutput.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>

#include <cmath>

namespace report {

namespace {

// Written without its terminating zero, as nine raw bytes at the very start of the file, so it can
// be compared before a stream is set up.
const char Signature[] = "CMPREPORT";
constexpr quint32 FormatVersion = 1;

// What a file may hold: beyond this it is damaged (or not ours).
constexpr quint32 MaxItems = 1000000;
// Bounds each coordinate, width and height, in millimetres. A page side has the tighter limit
// below.
constexpr double MaxMillimetres = 100000;
constexpr double MaxPageSide = 2000;
constexpr double MaxFontSize = 1000;

const String BadFile = QStringLiteral("Файл не является подготовленным отчётом или повреждён.");

// A count followed by the items is how each list in the format is stored; TReader::Runs reads the
// same three fields in the same order.
void WriteRuns(QDataStream& s, const std::vector<TRun>& runs) {
    s << quint32(runs.size());
    for (const TRun& r : runs) s << r.Text << r.Subscript << r.Bold;
}

// The field order here is the file format. TReader::Text must read the same fields in the same
// sequence and widths, so a change to either needs the other changed and a new FormatVersion.
void WriteText(QDataStream& s, const TPlacedText& t) {
    s << t.Name << t.BandName << t.X << t.Y << t.W << t.H;
    WriteRuns(s, t.Runs);
    s << quint32(t.Lines.size());
    for (const String& l : t.Lines) s << l;
    s << t.Label << t.FontName << t.FontSize << t.Bold << t.Italic << t.Frame << qint32(t.Align) << t.IsNumber
      << t.Number << t.NumberFormat;
}

// Mirrored by TReader::Cell. The int fields go through qint32 so that their size in the file
// doesn't depend on the platform.
void WriteCell(QDataStream& s, const TFlowCell& c) {
    s << c.Text;
    WriteRuns(s, c.Runs);
    s << c.Label << qint32(c.ColSpan) << qint32(c.RowSpan) << c.Bold << c.Italic << qint32(c.Align) << c.X << c.W
      << c.Number << c.IsNumber << c.NumberFormat;
}

// Reads field by field; the first value out of its range (or a stream
// that ends) makes the whole file bad.
class TReader {
public:
    explicit TReader(QDataStream& s) : S(s) {}
    // Combines both ways to fail: a value out of range clears Good, while a short stream shows in
    // the stream's status. Good is never set back to true, so callers may read on and check later.
    bool Ok() const { return Good && S.status() == QDataStream::Ok; }

    void Read(String& v) { S >> v; }
    void Read(bool& v) { S >> v; }
    void Length(double& v, bool allowNegative = true) {
        S >> v;
        // NaN and infinity need their own test, since a NaN compares false with either limit and
        // would pass them.
        if (!std::isfinite(v) || std::abs(v) > MaxMillimetres || (!allowNegative && v < 0)) Good = false;
    }
    void Number(double& v) {
        S >> v;
        if (!std::isfinite(v)) Good = false;
    }
    void Align(TTextAlign& a) {
        qint32 v = 0;
        S >> v;
        // The check relies on taLeft and taRight being the lowest and highest alignment values; an
        // alignment added outside that range would be refused here.
        if (v < taLeft || v > taRight) Good = false;
        a = TTextAlign(v);
    }
    void Span(int& v, int least) {
        qint32 n = 0;
        S >> n;
        if (n < least || n > qint32(MaxItems)) Good = false;
        v = n;
    }
    // A count of items; the items themselves then end the loop early when
    // the stream runs out, so a huge count costs nothing.
    quint32 Count() {
        quint32 n = 0;
        S >> n;
        if (n > MaxItems) Good = false;
        // A bad count yields 0, so the caller's loop is skipped and the failure comes out at its
        // next check of Ok().
        return Ok() ? n : 0;
    }
    void Runs(std::vector<TRun>& runs) {
        for (quint32 i = 0, n = Count(); i < n && Ok(); ++i) {
            TRun r;
            S >> r.Text >> r.Subscript >> r.Bold;
            runs.push_back(std::move(r));
        }
    }
    void Text(TPlacedText& t) {
        Read(t.Name);
        Read(t.BandName);
        Length(t.X);
        Length(t.Y);
        Length(t.W, false);
        Length(t.H, false);
        Runs(t.Runs);
        for (quint32 i = 0, n = Count(); i < n && Ok(); ++i) {
            String l;
            Read(l);
            t.Lines.push_back(std::move(l));
        }
        Read(t.Label);
        Read(t.FontName);
        S >> t.FontSize;
        // Written as a negated condition so that NaN, which fails both comparisons, is refused
        // too.
        if (!(t.FontSize > 0 && t.FontSize <= MaxFontSize)) Good = false;
        Read(t.Bold);
        Read(t.Italic);
        Read(t.Frame);
        Align(t.Align);
        Read(t.IsNumber);
        Number(t.Number);
        Read(t.NumberFormat);
    }
    void Cell(TFlowCell& c) {
        Read(c.Text);
        Runs(c.Runs);
        Read(c.Label);
        Span(c.ColSpan, 1);
        // A row span of 0 is valid: it marks a cell covered by a merged one above it, as
        // BuildCrossRows sets it. A column span starts at 1.
        Span(c.RowSpan, 0);
        Read(c.Bold);
        Read(c.Italic);
        Align(c.Align);
        Length(c.X);
        Length(c.W, false);
        Number(c.Number);
        Read(c.IsNumber);
        Read(c.NumberFormat);
    }

private:
    QDataStream& S;
    bool Good = true;
};

}  // namespace

QByteArray SavePreparedReport(const TPreparedReport& r) {
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // The stream version and byte order fix how strings and numbers are encoded.
    // LoadPreparedReport sets the same pair, and changing one side alone makes files unreadable.
    s.setVersion(QDataStream::Qt_6_0);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData(Signature, sizeof(Signature) - 1);
    s << FormatVersion << r.PageWidth << r.PageHeight << r.MarginLeft << r.MarginTop << r.MarginRight << r.MarginBottom;
    s << quint32(r.Pages.size());
    for (const TPage& p : r.Pages) {
        s << quint32(p.Texts.size());
        for (const TPlacedText& t : p.Texts) WriteText(s, t);
        s << quint32(p.Bands.size());
        for (const String& b : p.Bands) s << b;
    }
    s << quint32(r.Flow.size());
    for (const TFlowLine& l : r.Flow) {
        s << l.Table << qint32(l.TableId) << l.TitleRow << quint32(l.Cells.size());
        for (const TFlowCell& c : l.Cells) WriteCell(s, c);
    }
    return bytes;
}

bool LoadPreparedReport(const QByteArray& bytes, TPreparedReport& out) {
    const qsizetype head = qsizetype(sizeof(Signature) - 1);
    if (bytes.size() < head || !bytes.startsWith(QByteArray(Signature, head))) return false;
    // The stream keeps its own shared copy of the array, so passing a temporary is fine.
    QDataStream s(bytes.mid(head));
    s.setVersion(QDataStream::Qt_6_0);
    s.setByteOrder(QDataStream::LittleEndian);
    TReader in(s);
    quint32 version = 0;
    s >> version;
    // Checked before anything else is read, because the fields that follow have a known meaning
    // only for this version.
    if (version != FormatVersion) return false;
    // Filled apart from the caller's object, so a file that turns out bad halfway leaves out
    // unchanged.
    TPreparedReport r;
    in.Length(r.PageWidth, false);
    in.Length(r.PageHeight, false);
    in.Length(r.MarginLeft, false);
    in.Length(r.MarginTop, false);
    in.Length(r.MarginRight, false);
    in.Length(r.MarginBottom, false);
    // A sheet of paper, with room between its margins.
    if (!(r.PageWidth > 0 && r.PageHeight > 0 && r.PageWidth <= MaxPageSide && r.PageHeight <= MaxPageSide) ||
        r.MarginLeft + r.MarginRight >= r.PageWidth || r.MarginTop + r.MarginBottom >= r.PageHeight)
        return false;
    for (quint32 i = 0, n = in.Count(); i < n && in.Ok(); ++i) {
        TPage p;
        for (quint32 k = 0, m = in.Count(); k < m && in.Ok(); ++k) {
            TPlacedText t;
            in.Text(t);
            p.Texts.push_back(std::move(t));
        }
        for (quint32 k = 0, m = in.Count(); k < m && in.Ok(); ++k) {
            String b;
            in.Read(b);
            p.Bands.push_back(std::move(b));
        }
        r.Pages.push_back(std::move(p));
    }
    for (quint32 i = 0, n = in.Count(); i < n && in.Ok(); ++i) {
        TFlowLine l;
        qint32 table = 0;
        in.Read(l.Table);
        s >> table;
        l.TableId = table;
        in.Read(l.TitleRow);
        for (quint32 k = 0, m = in.Count(); k < m && in.Ok(); ++k) {
            TFlowCell c;
            in.Cell(c);
            l.Cells.push_back(std::move(c));
        }
        r.Flow.push_back(std::move(l));
    }
    // Whatever follows the flow is not ours.
    if (!in.Ok() || !s.atEnd()) return false;
    out = std::move(r);
    return true;
}

void SavePreparedReportFile(const TPreparedReport& r, const String& fileName) {
    const QByteArray bytes = SavePreparedReport(r);
    WriteFileAtomically(fileName, [&](const String& temp) {
        QFile f(temp);
        // The flush belongs to the check: write() may only fill the buffer, and an error found
        // when the file closes in its destructor would go unnoticed.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
            throw Exception(QStringLiteral("ошибка записи."));
    });
}

TPreparedReport LoadPreparedReportFile(const String& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл «%1».").arg(fileName));
    // A prepared report of thousands of pages stays far below this.
    constexpr qint64 MaxBytes = 256LL * 1024 * 1024;
    // Tested before readAll, so an oversized file is refused without being loaded into memory.
    if (f.size() > MaxBytes) throw Exception(BadFile);
    TPreparedReport r;
    if (!LoadPreparedReport(f.readAll(), r)) throw Exception(BadFile);
    return r;
}

}  // namespace report
