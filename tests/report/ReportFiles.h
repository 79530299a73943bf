#pragma once
// Reading export files back: a PDF through pdftotext, a member of a zip
// package (XLSX, ODT) through unzip, and the text of an RTF file.

#include "platform/core/Types.h"

#include <QByteArray>

// The text of a PDF (pdftotext -layout); empty when the tool failed.
String PdfText(const String& fileName);
// The bytes of one member of a zip package; empty when absent.
QByteArray ZipMember(const String& fileName, const String& member);
// Walks an RTF text: braces must balance and never go below zero, every
// backslash must start a known escape (\\, \{, \}, a control word or \uN).
// Returns the plain text with \uN decoded; sets ok to false on a fault.
String RtfPlainText(const QByteArray& rtf, bool& ok);
