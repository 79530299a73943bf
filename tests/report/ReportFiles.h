#pragma once
// Reading export files back: a PDF through pdftotext, a member of a zip
// package (XLSX, ODT) through unzip, and the text of an RTF file.

#include "platform/core/Types.h"

#include <QByteArray>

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
