#pragma once
// The clipboard with named formats. A format is a number: the standard text
// formats CF_TEXT and CF_UNICODETEXT, or one registered by name
// (RegisterClipboardFormat answers the same id for the same name for the
// life of the process). A named format's bytes are stored on the system
// clipboard under a MIME type of our own, "application/x-comparison-<name>",
// so other instances of the program find them there.
//
// Between Open and Close the writes gather and the first one empties the
// clipboard; they reach the system clipboard together on the last Close.
// A write outside Open replaces the clipboard's content at once.

#include "platform/core/Types.h"

#include <QByteArray>
#include <memory>

class QMimeData;

constexpr Word CF_TEXT = 1;
constexpr Word CF_UNICODETEXT = 13;

// Registers a format by name and answers its id (0xC000 and up). Names
// are compared without regard to case, as the system does.
Word RegisterClipboardFormat(const String& Name);
// The name of a registered format (empty for an unknown id).
String GetClipboardFormatName(Word Format);
// The MIME type a format is stored under.
String ClipboardFormatMimeType(Word Format);

class TClipboard {
public:
    TClipboard();
    ~TClipboard();
    void Open();
    void Close();
    void Clear();
    bool HasFormat(Word Format) const;
    // The clipboard's text (whatever text another program put there too).
    String AsText() const;
    void SetAsText(const String& Value);
    // The bytes of a format as they were handed over (CF_TEXT and
    // CF_UNICODETEXT read from plain text come with their 0 terminators;
    // CF_TEXT is in the ANSI code page, Windows-1251, whatever the locale,
    // and so is the plain text a CF_TEXT handed over alone stands for).
    QByteArray GetBuffer(Word Format) const;
    void SetBuffer(Word Format, const QByteArray& Bytes);
    // The same by format name (registering it when new).
    QByteArray GetBuffer(const String& FormatName) const { return GetBuffer(RegisterClipboardFormat(FormatName)); }
    void SetBuffer(const String& FormatName, const QByteArray& Bytes) { SetBuffer(RegisterClipboardFormat(FormatName), Bytes); }
    // Bytes under a MIME type of the desktop (text/csv, text/rtf ...), for
    // other programs; gathered like the formats between Open and Close.
    void SetMimeBuffer(const String& MimeType, const QByteArray& Bytes);
private:
    QMimeData* Pending();
    void Commit();
    int FOpenCount = 0;
    bool FEmptied = false;
    std::unique_ptr<QMimeData> FPending;
};

// The one clipboard of the program.
TClipboard* Clipboard();

// The primary selection of the window system: the text selected last, which
// other programs paste with the middle button. Where the window system keeps
// none (the offscreen platform), the program keeps it itself.
void SetPrimarySelection(const String& Text);
String PrimarySelection();
