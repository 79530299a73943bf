#pragma once
// Reading export files back: a PDF through pdftotext, a member of a zip
// package (XLSX, ODT) through unzip, and the text of an RTF file.

#include "platform/core/Types.h"

#include <QByteArray>

#include <map>
#include <vector>

// The text of a PDF (pdftotext -layout); empty when the tool failed.
String PdfText(const String& fileName);
// The bytes of one member of a zip package; empty when absent.
QByteArray ZipMember(const String& fileName, const String& member);
// Walks an RTF text: braces must balance and never go below zero, every
// backslash must start a known escape (\\, \{, \}, a control word or \uN).
// Returns the plain text with \uN decoded; sets ok to false on a fault.
String RtfPlainText(const QByteArray& rtf, bool& ok);

// One cell of the first sheet of a workbook as a spreadsheet program reads
// it: a number (its <v> read in the C locale, as the file format wants it)
// or a text (a shared string by its index, or an inline one).
struct TSheetCell {
    int Row = 0;       // 1-based, from the cell's reference
    String Ref;        // "B7"
    bool IsNumber = false;
    double Number = 0;
    String Text;
};
// The cells of xl/worksheets/sheet1.xml. A cell whose value does not read
// as its type says (a number with a decimal comma, a shared string index
// out of range) makes error name it; empty when all read.
std::vector<TSheetCell> SheetCells(const String& fileName, String& error);

// The look of a workbook's cells and its printing as a spreadsheet program
// reads them from xl/styles.xml and the sheet: per cell (by reference) its
// font and number format, the columns' widths in characters, and the page
// set-up.
struct TSheetLook {
    std::map<String, String> CellFont;          // "B7" -> "Arial"
    std::map<String, String> CellNumberFormat;  // "B7" -> "0.00000\"%\"" (built-in formats by their id)
    std::vector<double> ColumnWidths;           // as the file gives them, in column order
    bool FitToPage = false;
    int FitToWidth = -1, FitToHeight = -1;  // -1: not given
    String Paper, Orientation;
    // The rows printed again at the top of every page (1-based, from the
    // workbook's print titles of the sheet); 0 when none.
    int RepeatFirstRow = 0, RepeatLastRow = 0;
};
TSheetLook SheetLook(const String& fileName);
// The width in millimetres a spreadsheet program gives a column whose file
// width (padding included) is w, at 7-pixel digits and 96 dots per inch.
double SheetColumnMm(double width);

// An OpenDocument text as an office suite lays it out: the page of its
// standard master page, its declared fonts, each paragraph with its text
// and font, each table with its width and column widths. Lengths in mm.
struct TOdtParagraph {
    String Text;
    String Font;
    double Size = 0;  // points
    int Table = -1;   // the index of the table it stands in, -1 none
    bool HeaderRow = false;  // in the table's header rows, repeated on each page
};
struct TOdtTable {
    double Width = 0;
    std::vector<double> Columns;
};
struct TOdtDocument {
    double PageWidth = 0, PageHeight = 0;
    double MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
    String Orientation;
    std::vector<String> FontFaces;  // of content.xml and styles.xml
    std::vector<TOdtParagraph> Paragraphs;
    std::vector<TOdtTable> Tables;
    // The paragraph whose text holds that text; nullptr when none.
    const TOdtParagraph* Find(const String& text) const;
};
// Reads content.xml and styles.xml; error names what did not read. Without
// styles.xml the page's lengths are NaN.
TOdtDocument ReadOdt(const String& fileName, String& error);
// The title of a PDF (pdfinfo); empty when it has none or the tool failed.
String PdfTitle(const String& fileName);
