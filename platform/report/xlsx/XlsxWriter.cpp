// The XLSX writer library: a TSheet written with the spreadsheet library.
// Loaded by the export on its first XLSX file (see XlsxSheet.h).
#include "platform/report/xlsx/XlsxSheet.h"

#include <xlsxwriter.h>

#include <algorithm>

// Turns the plain sheet description into a workbook held in memory, which reaches the disk only
// when it is closed at the end. Page setup and column widths come first, then the formats are
// built as a list parallel to the sheet's, and the cells pick theirs from it by index. The result
// separates a workbook that could not be created (1) from one that failed on closing (2).
extern "C" __attribute__((visibility("default"))) int ComparisonWriteXlsx(const report::xlsx::TSheet& Sheet,
                                                                         const char* FileName) {
    lxw_workbook* wb = workbook_new(FileName);
    if (!wb) return 1;
    if (!Sheet.FontName.empty()) {
        // The standard format is the workbook's first; a name of its own
        // takes it off the theme's font.
        lxw_format* standard = STAILQ_FIRST(wb->formats);
        format_set_font_name(standard, Sheet.FontName.c_str());
        format_set_font_size(standard, Sheet.FontSize);
        format_set_font_scheme(standard, "");
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, Sheet.Name.c_str());
    worksheet_set_paper(ws, uint8_t(Sheet.Paper));
    if (Sheet.Landscape) worksheet_set_landscape(ws);
    else worksheet_set_portrait(ws);
    worksheet_set_margins(ws, Sheet.MarginLeft, Sheet.MarginRight, Sheet.MarginTop, Sheet.MarginBottom);
    if (Sheet.FitToPageWidth) worksheet_fit_to_pages(ws, 1, 0);
    // The larger of the two rows keeps the range valid: first 2 with last -1 repeats row 2 alone,
    // where a cast -1 would become a huge unsigned row.
    if (Sheet.RepeatFirstRow >= 0)
        worksheet_repeat_rows(ws, lxw_row_t(Sheet.RepeatFirstRow), lxw_row_t(std::max(Sheet.RepeatFirstRow, Sheet.RepeatLastRow)));
    for (size_t i = 0; i < Sheet.ColumnWidths.size(); ++i)
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), Sheet.ColumnWidths[i], nullptr);
    std::vector<lxw_format*> formats;
    formats.reserve(Sheet.Formats.size());
    for (const report::xlsx::TFormat& s : Sheet.Formats) {
        lxw_format* f = workbook_add_format(wb);
        if (s.Table) format_set_border(f, LXW_BORDER_THIN);
        if (!s.FontName.empty()) {
            format_set_font_name(f, s.FontName.c_str());
            format_set_font_size(f, s.FontSize);
        }
        if (s.Bold) format_set_bold(f);
        if (s.Italic) format_set_italic(f);
        format_set_align(f, s.Align == 1 ? LXW_ALIGN_CENTER : s.Align == 2 ? LXW_ALIGN_RIGHT : LXW_ALIGN_LEFT);
        // Horizontal and vertical alignment are separate properties of a format, so this call does
        // not undo the one before.
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (s.Wrap) format_set_text_wrap(f);
        if (!s.NumberFormat.empty()) format_set_num_format(f, s.NumberFormat.c_str());
        formats.push_back(f);
    }
    for (const report::xlsx::TCell& c : Sheet.Cells) {
        // An index outside the list gives a null format, which leaves the cell with the workbook's
        // default.
        lxw_format* f = c.Format >= 0 && size_t(c.Format) < formats.size() ? formats[size_t(c.Format)] : nullptr;
        // Merging comes before the value because it writes its own text, here empty, into the top
        // left cell, which the write below then replaces. Row 4 with 3 rows merges rows 4 to 6.
        if (c.LastCol > c.FirstCol || c.Rows > 1)
            worksheet_merge_range(ws, c.Row, c.FirstCol, lxw_row_t(c.Row + c.Rows - 1), c.LastCol, "", f);
        if (c.IsNumber) worksheet_write_number(ws, c.Row, c.FirstCol, c.Number, f);
        else worksheet_write_string(ws, c.Row, c.FirstCol, c.Text.c_str(), f);
    }
    for (const auto& [row, height] : Sheet.RowHeights) worksheet_set_row(ws, row, height, nullptr);
    // Closing writes the file and also frees the workbook with its formats, so none of these
    // pointers may be used afterwards.
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 2;
}
