// Text measurement of the report layer: every width is taken at a fixed
// fine resolution without hinting and given in millimetres, so a layout is
// the same on the screen, the printer and in a PDF.
#include "platform/report/ReportText.h"

#include "platform/gfx/Graphics.h"

#include <QFontMetricsF>
#include <QImage>

#include <map>
#include <memory>
#include <tuple>

namespace report {

namespace {

constexpr double LayoutDpi = 720;
constexpr double MmPerUnit = 25.4 / LayoutDpi;

QPaintDevice* LayoutDevice() {
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = int(LayoutDpi / 0.0254 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return &image;
}

using TKey = std::tuple<String, double, bool, bool>;

const QFontMetricsF& Metrics(const String& name, double size, bool bold, bool italic, QFont& font) {
    // One measuring object per font: a report uses a handful of them.
    static std::map<TKey, std::pair<QFont, std::unique_ptr<QFontMetricsF>>> cache;
    auto& e = cache[TKey(name, size, bold, italic)];
    if (!e.second) {
        e.first = ReportFont(name, size, bold, italic);
        e.second = std::make_unique<QFontMetricsF>(e.first, LayoutDevice());
    }
    font = e.first;
    return *e.second;
}

}  // namespace

String ReportFontFamily(const String& name) { return TFont::MapFontName(name); }

QFont ReportFont(const String& name, double size, bool bold, bool italic) {
    QFont f(ReportFontFamily(name));
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

TTextMeasure::TTextMeasure(const String& name, double size, bool bold, bool italic) {
    const QFontMetricsF& fm = Metrics(name, size, bold, italic, FFont);
    FMetrics = &fm;
    FLineHeight = fm.height() * MmPerUnit;
    FAscent = fm.ascent() * MmPerUnit;
}

double TTextMeasure::Width(const String& text) const {
    return FMetrics->horizontalAdvance(text) * MmPerUnit;
}

std::vector<String> TTextMeasure::Wrap(const String& text, double width, double firstIndent) const {
    std::vector<String> lines;
    const QStringList paragraphs = text.split(u'\n');
    for (const String& para : paragraphs) {
        String line;
        double avail = (lines.empty() ? width - firstIndent : width);
        const QStringList words = para.split(u' ');
        for (int w = 0; w < words.size(); ++w) {
            String word = words[w];
            const String candidate = line.isEmpty() ? word : line + u' ' + word;
            if (Width(candidate) <= avail || (line.isEmpty() && word.isEmpty())) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                lines.push_back(line);
                avail = width;
                line.clear();
            }
            // A word wider than a whole line is cut between characters.
            while (Width(word) > avail && word.size() > 1) {
                int k = word.size() - 1;
                while (k > 1 && Width(word.left(k)) > avail) --k;
                lines.push_back(word.left(k));
                word = word.mid(k);
                avail = width;
            }
            line = word;
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace report
