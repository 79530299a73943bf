// Drawing a prepared report through QPainter: the same code serves the
// preview, the printer and the PDF file.
#include "platform/report/ReportOutput.h"

#include "platform/gfx/PrintSupport.h"
#include "platform/report/ReportText.h"

#include "platform/core/SysUtils.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPagedPaintDevice>

#include <cmath>

namespace report {

namespace {

// Draws the pages of a prepared report, whose texts are placed in millimetres, on whatever device
// a QPainter is open on. RenderPage is the shared path: it takes the scale from the painter's
// device and gives each placed text to DrawText, which draws either styled runs through DrawRuns
// or lines that are already broken. RenderPageImage, ExportPdf and PrintReport set up a device of
// the report's page size, open a painter on it and call RenderPage with a 0-based page. PDF and
// print failures leave as an Exception.
struct TScale {
    double s;  // device pixels per millimetre
    double operator()(double mm) const { return mm * s; }
};

// Draws runs on one line starting at x (device), baseline y; returns the end.
double DrawRuns(QPainter& p, const TPlacedText& t, const std::vector<TRun>& runs, double x, double y, bool measureOnly) {
    for (const TRun& r : runs) {
        // A subscript is set at 70 % of the size, 10 pt becoming 7 pt, and sits lower by 35 % of
        // its own smaller ascent.
        QFont f = ReportFont(t.FontName, r.Subscript ? t.FontSize * 0.7 : t.FontSize, t.Bold || r.Bold, t.Italic);
        p.setFont(f);
        const QFontMetricsF fm(f, p.device());
        const double yy = r.Subscript ? y + fm.ascent() * 0.35 : y;
        if (!measureOnly) p.drawText(QPointF(x, yy), r.Text);
        x += fm.horizontalAdvance(r.Text);
    }
    return x;
}

void DrawText(QPainter& p, const TPlacedText& t, TScale sc) {
    const QRectF box(sc(t.X), sc(t.Y), sc(t.W), sc(t.H));
    if (t.Frame) {
        QPen pen(Qt::black);
        // The frame is 0.2 mm wide but at least one pixel: about 4.7 pixels at 600 dpi, while the
        // 0.76 at 96 dpi is raised to 1.
        pen.setWidthF(std::max(1.0, sc(0.2)));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }
    p.setPen(Qt::black);
    const double padX = t.Frame ? sc(TTextObject::FramePadX) : 0;
    const QFont font = ReportFont(t.FontName, t.FontSize, t.Bold, t.Italic);
    p.setFont(font);
    const QFontMetricsF fm(font, p.device());
    const double lineH = fm.height();
    const int lineCount = t.Lines.empty() ? 1 : int(t.Lines.size());
    double top = box.top() + (t.Frame ? sc(TTextObject::FramePadY) : 0);
    // Centres the lines in the frame, yet never above the top padding: two 20-pixel lines in a
    // 100-pixel box start 30 down, while six would start at -10 and so keep the padding.
    if (t.Frame) top = std::max(top, box.top() + (box.height() - lineCount * lineH) / 2);
    auto startX = [&](double width) {
        switch (t.Align) {
            case taCenter: return box.left() + (box.width() - width) / 2;
            case taRight: return box.right() - padX - width;
            default: return box.left() + padX;
        }
    };
    if (t.Lines.empty()) {
        // The first pass only measures, because centring and right alignment need the whole width
        // before the first run is placed.
        const double w = DrawRuns(p, t, t.Runs, 0, 0, true);
        DrawRuns(p, t, t.Runs, startX(w), top + fm.ascent(), false);
        return;
    }
    double labelW = 0;
    if (!t.Label.isEmpty()) {
        QFont bold = ReportFont(t.FontName, t.FontSize, true, t.Italic);
        p.setFont(bold);
        const QFontMetricsF bm(bold, p.device());
        p.drawText(QPointF(box.left() + padX, top + fm.ascent()), t.Label);
        labelW = bm.horizontalAdvance(t.Label + u' ');
        p.setFont(font);
    }
    for (size_t i = 0; i < t.Lines.size(); ++i) {
        const String& line = t.Lines[i];
        const double y = top + double(i) * lineH + fm.ascent();
        double x = startX(fm.horizontalAdvance(line));
        // The first line shares its row with the bold label, so a start that falls on the label
        // moves to just after it and its space.
        if (i == 0 && labelW > 0) x = std::max(x, box.left() + padX + labelW);
        p.drawText(QPointF(x, y), line);
    }
}

}  // namespace

void RenderPage(const TPreparedReport& r, int page, QPainter& p) {
    if (page < 0 || page >= int(r.Pages.size())) return;
    const TScale sc{p.device()->logicalDpiX() / 25.4};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const TPlacedText& t : r.Pages[page].Texts) DrawText(p, t, sc);
    p.restore();
}

QImage RenderPageImage(const TPreparedReport& r, int page, double dpi) {
    const int w = int(std::lround(r.PageWidth / 25.4 * dpi));
    const int h = int(std::lround(r.PageHeight / 25.4 * dpi));
    QImage img(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    // RenderPage reads its scale back from this density, so it must be set before the painter
    // opens; 96 dpi gives 3780 dots per metre.
    const int dpm = int(dpi / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    RenderPage(r, page, p);
    return img;
}

void ExportPdf(const TPreparedReport& r, const String& fileName, const String& title) {
    WriteFileAtomically(fileName, [&](const String& temp) {
        QPdfWriter w(temp);
        w.setPageSize(QPageSize(QSizeF(r.PageWidth, r.PageHeight), QPageSize::Millimeter));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        w.setResolution(600);
        w.setCreator(QStringLiteral("Компарирование сопротивлений"));
        w.setTitle(title);
        QPainter p;
        if (!p.begin(&w)) throw Exception(QStringLiteral("Не удалось создать файл PDF."));
        for (int i = 0; i < int(r.Pages.size()); ++i) {
            // The writer opens with its first page ready, so a new one is asked for only from the
            // second on.
            if (i) w.newPage();
            RenderPage(r, i, p);
        }
        if (!p.end()) throw Exception(QStringLiteral("Не удалось записать файл PDF."));
    });
}

void PrintReport(const TPreparedReport& r, TPlatformPrinter& printer) {
    printer.SetFullPage(true);
    printer.Device()->setPageSize(QPageSize(QSizeF(r.PageWidth, r.PageHeight), QPageSize::Millimeter));
    int from = printer.FromPage(), to = printer.ToPage();
    // Pages count from 1 here, and zero or less means no limit: with 5 pages, 0 to 0 prints 1 to
    // 5, and 2 to 9 prints 2 to 5.
    if (from <= 0) from = 1;
    if (to <= 0 || to > int(r.Pages.size())) to = int(r.Pages.size());
    // Only a job the printer took is a print: every step that fails says so
    // and names the printer (or the file).
    const String target = printer.OutputFileName().isEmpty()
                              ? QStringLiteral("на принтере «%1»").arg(printer.PrinterName())
                              : QStringLiteral("в файл «%1»").arg(printer.OutputFileName());
    if (!printer.BeginJob()) throw Exception(printer.JobError());
    QPagedPaintDevice* device = printer.Device();
    QPainter p;
    if (!p.begin(device)) {
        printer.AbortJob();
        throw Exception(QStringLiteral("Печать не выполнена: не удалось начать печать %1.").arg(target));
    }
    for (int i = from; i <= to; ++i) {
        if (i > from && !device->newPage()) {
            // Once the job has begun, a failure must abort it before throwing; the painter is
            // ended first, as it is still active on the job's device.
            p.end();
            printer.AbortJob();
            throw Exception(QStringLiteral("Печать не выполнена: не удалось начать страницу %1 (печать %2).").arg(i).arg(target));
        }
        RenderPage(r, i - 1, p);
    }
    if (!p.end()) {
        printer.AbortJob();
        throw Exception(QStringLiteral("Печать не выполнена: не удалось завершить печать %1.").arg(target));
    }
    if (!printer.EndJob()) throw Exception(printer.JobError());
}

}  // namespace report
