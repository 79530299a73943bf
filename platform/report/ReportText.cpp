// Text measurement of the report layer: every width is taken at a fixed
// fine resolution without hinting and given in millimetres, so a layout is
// the same on the screen, the printer and in a PDF.
#include "platform/report/ReportText.h"

#include "platform/gfx/Graphics.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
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
            // A word wider than a whole line is cut between characters: each
            // piece is the longest start that fits (at least one character).
            // The cut is searched by doubling, then halving, so a piece costs
            // a few measurements of about its own length, and a text of any
            // length breaks in about linear time.
            int from = 0;
            for (;;) {
                const int rest = word.size() - from;
                if (rest <= 1) break;
                int fits = 1, fails = -1;  // -1: the rest may fit whole
                for (int step = 1;; step *= 2) {
                    const int probe = std::min(fits + step, rest);
                    if (Width(word.mid(from, probe)) > avail) {
                        fails = probe;
                        break;
                    }
                    fits = probe;
                    if (probe == rest) break;
                }
                if (fails < 0) break;
                while (fails - fits > 1) {
                    const int mid = fits + (fails - fits) / 2;
                    if (Width(word.mid(from, mid)) <= avail) fits = mid;
                    else fails = mid;
                }
                lines.push_back(word.mid(from, fits));
                from += fits;
                avail = width;
            }
            line = word.mid(from);
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace report
