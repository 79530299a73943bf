#pragma once
// Inside the report layer: text measurement in millimetres, independent of
// the screen, and the formatting of a data set value.

#include "platform/core/Types.h"

#include <QFont>
#include <vector>

class Variant;
class QFontMetricsF;

namespace report {

// The Qt font of a report font: the mapped family at a point size, without
// hinting, so that widths scale with the device.
QFont ReportFont(const String& name, double size, bool bold, bool italic);

class TTextMeasure {
public:
    TTextMeasure(const String& name, double size, bool bold, bool italic);
    double LineHeight() const { return FLineHeight; }
    double Ascent() const { return FAscent; }
    double Width(const String& text) const;
    // Breaks the text at its line breaks and between words so that each line
    // fits the width (the first line after an indent); a word longer than a
    // line is broken between characters.
    std::vector<String> Wrap(const String& text, double width, double firstIndent = 0) const;

private:
    QFont FFont;
    const QFontMetricsF* FMetrics = nullptr;
    double FLineHeight = 0, FAscent = 0;
};

// A value as a text: floats through the display format (printf-like) or in
// the general format, Null as nothing, other values as their text.
String FormatValue(const Variant& v, const String& displayFormat);

}  // namespace report
