#pragma once
// A workbook of one sheet as the XLSX export lays it out, in plain data.
// The export fills it; the writer, a library of its own loaded on the
// first export, writes it with the spreadsheet library, so that a program
// that never exports does not load that library and what it needs.

#include <string>
#include <vector>

namespace report::xlsx {

struct TFormat {
    bool Table = false;  // a thin border round the cell
    std::string FontName;  // empty: the workbook's standard font
    double FontSize = 11;  // points
    bool Bold = false;
    bool Italic = false;
    int Align = 0;  // 0 left, 1 centre, 2 right
    bool Wrap = false;
    std::string NumberFormat;  // empty: none
};

struct TCell {
    unsigned Row = 0;
    unsigned short FirstCol = 0, LastCol = 0;
    unsigned Rows = 1;  // rows the cell spans
    int Format = 0;     // an index in TSheet::Formats
    bool IsNumber = false;
    double Number = 0;
    std::string Text;  // UTF-8
};

struct TSheet {
    std::string Name;  // UTF-8
    // The workbook's standard font, which also measures the columns: a
    // column of w characters is w digits of it wide. Empty: the library's.
    std::string FontName;
    double FontSize = 11;
    int Paper = 9;     // A4
    bool Landscape = false;
    double MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;  // inches
    bool FitToPageWidth = false;  // printed on one page across, as many down as it takes
    // Rows printed again at the top of every page (0-based, inclusive);
    // none when RepeatFirstRow is negative.
    int RepeatFirstRow = -1, RepeatLastRow = -1;
    std::vector<double> ColumnWidths;                                         // characters
    // In the order of their first use, which numbers them in the file.
    std::vector<TFormat> Formats;
    std::vector<TCell> Cells;  // in writing order
    std::vector<std::pair<unsigned, double>> RowHeights;  // row, points
};

// The writer's entry point: 0 when the file was written, 1 when the
// workbook could not be made, 2 when it could not be written.
using TWriteFunction = int (*)(const TSheet& Sheet, const char* FileName);

}  // namespace report::xlsx

// The name the writer library exports its entry point under.
#define COMPARISON_XLSX_WRITE_SYMBOL "ComparisonWriteXlsx"
