// The RTF writer: one table row per band, the colour and font tables built
// while the body is written, multi-level titles as merged cells.

#include "gridext/DBGridLxImpExp.h"

#include "platform/gfx/Graphics.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

// One shared font, built on first use; CellRun falls back on it for a cell that carries no font.
const TFont& DefaultExportFont() {
    static const TFont font;
    return font;
}

QByteArray Num(std::int64_t v) { return QByteArray::number(static_cast<qlonglong>(v)); }

QByteArray AlignmentWord(TAlignment a) {
    switch (a) {
    case taRightJustify: return QByteArrayLiteral("\\qr");
    case taCenter: return QByteArrayLiteral("\\qc");
    default: return QByteArrayLiteral("\\ql");
    }
}

// Left, top, bottom, right: WriteMultiTitle indexes its noSide sets by the same order, so the two
// must change together.
const QByteArray kBorderWords[4] = {"\\clbrdrl", "\\clbrdrt", "\\clbrdrb", "\\clbrdrr"};

}  // namespace

TRtfExportFormatLx::TRtfExportFormatLx() = default;
TRtfExportFormatLx::~TRtfExportFormatLx() = default;

QByteArray TRtfExportFormatLx::EscapeText(const String& Text) {
    QByteArray out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t u = Text.at(i).unicode();
        switch (u) {
        case u'\\': out += "\\\\"; break;
        case u'{': out += "\\{"; break;
        case u'}': out += "\\}"; break;
        case u'\t': out += "\\tab "; break;
        case u'\r':
            // CR LF is taken as one line break; a lone CR or a lone LF gives one as well.
            if (i + 1 < Text.size() && Text.at(i + 1) == u'\n') ++i;
            out += "\\line ";
            break;
        case u'\n': out += "\\line "; break;
        default:
            if (u < 0x20 || u == 0x7F) break;  // no place for them in a cell
            if (u < 0x80) {
                out += static_cast<char>(u);
                break;
            }
            const QByteArray ansi = StringToAnsi(QString(QChar(u)));
            if (ansi != "?") {
                // The code page's byte, written as its hex escape so that
                // the document stays plain ASCII.
                out += "\\'" + QByteArray::number(static_cast<unsigned char>(ansi[0]), 16).rightJustified(2, '0');
            } else {
                // Beyond the code page: signed 16 bits, as readers take \u,
                // and '?' for readers without Unicode.
                out += "\\u" + Num(static_cast<std::int16_t>(u)) + '?';
            }
        }
    }
    return out;
}

// Must run before anything is written: it empties the cached body and both tables, and turns the
// column widths into the cell edges that CellEdges looks up.
void TRtfExportFormatLx::Start(TStream* Stream, const TExportLayoutLx& Layout) {
    TGridExportFormatLx::Start(Stream, Layout);
    FCacheStream.Clear();
    ColorTblList.clear();
    FontTblList.clear();
    // Black has to be the first entry, because the borders name it by number as \brdrcf0.
    ColorIndex(clBlack);
    ColorIndex(clWhite);
    ColorIndex(clBtnFace);
    const double ppi = FLayout.PixelsPerInch > 0 ? FLayout.PixelsPerInch : 96;
    FEdges.clear();
    std::int64_t edge = 0;
    // \cellx wants the right edge of a cell from the row's start, in twips, so the widths are
    // summed: 64 and 100 pixels at 96 per inch give 960 and 2460. A negative width counts as 0,
    // which keeps the edges from going back, and the 64-bit sum is capped at the largest int.
    for (const int w : FLayout.ColumnWidths) {
        edge += Round(std::max(w, 0) / ppi * 1440);
        FEdges.push_back(static_cast<int>(std::min<std::int64_t>(edge, 0x7FFFFFFF)));
    }
}

// The body is kept in memory because the colour and font tables stand before it in the document
// but are complete only after it.
void TRtfExportFormatLx::Put(const QByteArray& Bytes) { FCacheStream.WriteBuffer(Bytes.constData(), Bytes.size()); }

void TRtfExportFormatLx::Line(const QByteArray& Bytes) { Put(Bytes + "\r\n"); }

// Returns the colour's place in the table, adding it when it is new. Entries are only appended
// during an export, so a number already written into the body stays right.
int TRtfExportFormatLx::ColorIndex(TColor Color) {
    const TColorRef c = ColorToRGB(Color);
    // Keeps just the three channels, so that colours differing in the remaining byte share one
    // entry.
    const TColorRef key = RGB(GetRValue(c), GetGValue(c), GetBValue(c));
    const auto it = std::find(ColorTblList.begin(), ColorTblList.end(), key);
    if (it != ColorTblList.end()) return static_cast<int>(it - ColorTblList.begin());
    ColorTblList.push_back(key);
    return static_cast<int>(ColorTblList.size()) - 1;
}

// Names match without regard to case; the spelling met first is the one that reaches the font
// table.
int TRtfExportFormatLx::FontIndex(const String& Name) {
    for (std::size_t i = 0; i < FontTblList.size(); ++i)
        if (FontTblList[i].compare(Name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    FontTblList.push_back(Name);
    return static_cast<int>(FontTblList.size()) - 1;
}

// Also enters the font and both colours in the tables, so every run must be made before WriteEnd
// writes them. \fs counts half points: size 8 becomes \fs16.
QByteArray TRtfExportFormatLx::CellRun(const TFont* Font, const String& Text, TColor Background) {
    const TFont& f = Font ? *Font : DefaultExportFont();
    QByteArray run = "\\fs" + Num(f.Size() * 2);
    const TFontStyles style = f.Style();
    if (style.Contains(fsBold)) run += "\\b";
    if (style.Contains(fsItalic)) run += "\\i";
    if (style.Contains(fsStrikeOut)) run += "\\strike";
    if (style.Contains(fsUnderline)) run += "\\ul";
    run += "\\f" + Num(FontIndex(f.Name()));
    run += "\\cf" + Num(ColorIndex(f.Color()));
    run += "\\cb" + Num(ColorIndex(Background));
    // The space ends \cb; without it a text such as "25" would be read as more digits of the
    // colour number.
    return run + ' ' + EscapeText(Text);
}

// A column beyond the known widths repeats the last edge; with no widths at all the edge is 0.
QByteArray TRtfExportFormatLx::CellEdges(int Column) {
    const int edge = Column < static_cast<int>(FEdges.size()) ? FEdges[Column] : (FEdges.empty() ? 0 : FEdges.back());
    return "\\cellx" + Num(edge);
}

// \cellx completes a cell's definition, so borders and shading have to come before it. The group
// opened by the last line is closed by the caller together with \row.
void TRtfExportFormatLx::WriteRowDefinition(const std::vector<TColor>& Shading) {
    Line("\\trowd\\trgaph40");
    for (std::size_t c = 0; c < Shading.size(); ++c) {
        for (const QByteArray& side : kBorderWords) Line(side + "\\brdrs\\brdrcf0");
        Line("\\clshdng10000\\clcfpat" + Num(ColorIndex(Shading[c])) + CellEdges(static_cast<int>(c)));
    }
    Line("{\\trrh0");
}

void TRtfExportFormatLx::WriteCellBody(TAlignment Alignment, const TExportCellLx& Cell) {
    const QByteArray s = FLayout.Flat ? "12" : "24";
    Line("\\pard\\intbl{" + AlignmentWord(Alignment) + "\\sb" + s + "\\sa" + s +
         CellRun(Cell.Font, Cell.Text, Cell.Background) + "\\cell}");
}

// The definition comes first and has one \cellx per cell, matched by one \cell per cell in the
// body.
void TRtfExportFormatLx::WriteBand(const std::vector<TExportCellLx>& Cells) {
    std::vector<TColor> shading;
    shading.reserve(Cells.size());
    for (const auto& c : Cells) shading.push_back(c.Background);
    WriteRowDefinition(shading);
    for (const auto& c : Cells) WriteCellBody(c.Alignment, c);
    Line("\\pard\\intbl\\row}");
}

// The multi-level form needs exactly one path per title, since it indexes both by column.
void TRtfExportFormatLx::WriteTitle(const std::vector<TExportCellLx>& Titles) {
    if (!FLayout.TitlePaths.empty() && FLayout.TitlePaths.size() == Titles.size())
        WriteMultiTitle(Titles);
    else
        WriteBand(Titles);
}

void TRtfExportFormatLx::WriteRecord(const std::vector<TExportCellLx>& Cells) { WriteBand(Cells); }

void TRtfExportFormatLx::WriteFooter(const std::vector<TExportCellLx>& Cells, int) { WriteBand(Cells); }

void TRtfExportFormatLx::WriteMultiTitle(const std::vector<TExportCellLx>& Titles) {
    const int n = static_cast<int>(Titles.size());
    // A column without a path stands for a leaf of its own caption.
    std::vector<std::vector<TExportTitleNodeLx>> paths = FLayout.TitlePaths;
    for (int c = 0; c < n; ++c)
        if (paths[c].empty()) paths[c].push_back({&Titles[c], Titles[c].Text, 0});

    // The title grid, bottom-up: each round moves the columns of the lowest
    // reached height one node up; the nodes before the moves are a row when
    // anything moved. The round in which nothing moves is the root's.
    std::vector<std::size_t> at(n, 0);
    std::vector<std::int64_t> acc(n);
    for (int c = 0; c < n; ++c) acc[c] = paths[c][0].Height;
    // These point into paths, which must not be resized from here on.
    std::vector<std::vector<const TExportTitleNodeLx*>> grid;
    // Say A and B are 20 high under a group G of 20, C is 40 high, and all end in a common root.
    // The first round stores A B C and moves A and B; the second stores G G C and moves all three
    // to the root; the third moves nothing and is dropped. Row 0 thus holds the leaves.
    for (bool first = true;; first = false) {
        std::vector<const TExportTitleNodeLx*> row(n);
        for (int c = 0; c < n; ++c) row[c] = &paths[c][at[c]];
        const std::int64_t m = n ? *std::min_element(acc.begin(), acc.end()) : 0;
        bool moved = false;
        for (int c = 0; c < n; ++c) {
            if (acc[c] == m && at[c] + 1 < paths[c].size()) {
                ++at[c];
                acc[c] += paths[c][at[c]].Height;
                moved = true;
            }
        }
        // The first row is kept even if nothing moved, so plain titles still give one row.
        if (moved || first) grid.push_back(std::move(row));
        if (!moved) break;
    }
    const int rows = static_cast<int>(grid.size());
    // Nodes with an Id are equal across columns; one without an Id equals only itself, so it can
    // merge down its own column but not sideways.
    const auto same = [&](int r, int c, const TExportTitleNodeLx* node) {
        const TExportTitleNodeLx* other = grid[r][c];
        return other && (node->Id ? other->Id == node->Id : other == node);
    };

    const double ppi = FLayout.PixelsPerInch > 0 ? FLayout.PixelsPerInch : 96;
    // Half the title margin in twips, less 20, without its sign: a margin of 8 pixels at 96 per
    // inch gives 60 - 20 = 40.
    const QByteArray margin = Num(std::llabs(Round(FLayout.VTitleMargin / 2.0 / ppi * 1440 - 20)));
    std::set<std::pair<int, int>> noSide[4];  // left, top, bottom, right, by (column, row)

    // Goes from the top level down to the leaves. A block is met first at its top left cell, so
    // noSide is filled before the borders of its other cells are written.
    for (int r = rows - 1; r >= 0; --r) {
        Line("\\trowd\\trgaph40");
        for (int c = 0; c < n; ++c) {
            if (const TExportTitleNodeLx* node = grid[r][c]) {
                int down = 1, across = 1;
                for (int j = r - 1; j >= 0 && same(j, c, node); --j) {
                    ++down;
                    grid[j][c] = nullptr;
                }
                for (int i = c + 1; i < n && same(r, i, node); ++i) {
                    ++across;
                    grid[r][i] = nullptr;
                }
                // The two loops above cleared the block's left column and top row; this clears the
                // rest, so that the caption appears once.
                for (int j = r - 1; j > r - down; --j)
                    for (int i = c + 1; i < c + across; ++i) grid[j][i] = nullptr;
                const int bottom = r - down + 1;
                for (int i = c; i < c + across; ++i) {
                    for (int j = r; j >= bottom; --j) {
                        // Sides inside the block lose their border: a title over two rows drops
                        // the bottom of the upper cell and the top of the lower one.
                        if (i != c) noSide[0].insert({i, j});
                        if (j != r) noSide[1].insert({i, j});
                        if (j != bottom) noSide[2].insert({i, j});
                        if (i != c + across - 1) noSide[3].insert({i, j});
                    }
                }
            }
            for (int side = 0; side < 4; ++side)
                if (!noSide[side].count({c, r})) Line(kBorderWords[side] + "\\brdrs\\brdrcf0");
            // Only the leaf row has the columns' own colours and fonts; the levels above take the
            // layout's.
            const TColor shade = r > 0 ? FLayout.FixedColor : Titles[c].Background;
            Line("\\clshdng10000\\clcfpat" + Num(ColorIndex(shade)) + CellEdges(c));
        }
        Line("{\\trrh0");
        for (int c = 0; c < n; ++c) {
            const TFont* font = r > 0 ? FLayout.TitleFont : Titles[c].Font;
            const TColor background = r > 0 ? FLayout.FixedColor : Titles[c].Background;
            // A covered cell still gets an empty \cell, as the row defined n cells; the merging is
            // done by the left-out borders alone.
            if (const TExportTitleNodeLx* node = grid[r][c])
                Line("\\pard\\intbl{\\qc\\sb" + margin + "\\sa" + margin + CellRun(font, node->Text, background) + "\\cell}");
            else
                Line("\\pard\\intbl{\\qc" + CellRun(font, String(), background) + "\\cell}");
        }
        Line("\\pard\\intbl\\row}");
    }
}

// The target stream gets its first bytes here: the tables, then the cached body, then the brace
// that closes the document.
void TRtfExportFormatLx::WriteEnd() {
    // The code page the texts are written in is named, so that a reader on
    // any desktop reads the letters as they were.
    QByteArray head = "{\\rtf0\\ansi\\ansicpg1251\r\n{\\colortbl";
    // Written in list order, so that an entry's place is the number ColorIndex returned.
    for (const TColorRef c : ColorTblList)
        head += "\\red" + Num(GetRValue(c)) + "\\green" + Num(GetGValue(c)) + "\\blue" + Num(GetBValue(c)) + ';';
    head += "}\r\n{\\fonttbl";
    for (std::size_t i = 0; i < FontTblList.size(); ++i)
        head += "\\f" + Num(static_cast<std::int64_t>(i)) + "\\fnil " + EscapeText(FontTblList[i]) + ';';
    head += "}\r\n";
    FStream->WriteBuffer(head.constData(), head.size());
    FStream->WriteBuffer(FCacheStream.Memory(), FCacheStream.Size());
    FStream->WriteBuffer("}", 1);
    FCacheStream.Clear();
}
