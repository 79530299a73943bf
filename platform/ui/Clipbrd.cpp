#include "platform/ui/Clipbrd.h"

#include "platform/core/Classes.h"

#include <QHash>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <map>

namespace {

const QString kPrefix = QStringLiteral("application/x-comparison-");

struct TFormatTable {
    std::map<Word, String> Names;  // id -> name as first registered
    Word Next = 0xC000;
};
TFormatTable& Formats() {
    static TFormatTable t;
    return t;
}

QClipboard* System() { return QGuiApplication::clipboard(); }

// CF_TEXT holds the system ANSI code page, Windows-1251, whatever the
// desktop's locale: its bytes and the plain text it stands for are
// converted through that code page, never through the locale's encoding.
struct TAnsiCodePage {
    char16_t ToChar[256] = {};
    QHash<char16_t, char> ToByte;
    TAnsiCodePage() {
        for (int b = 0; b < 256; ++b) {
            // A lone byte above 0x7F is no UTF-8: DecodeText reads it in
            // the code page.
            const String s = b < 0x80 ? String(QChar(char16_t(b))) : DecodeText(QByteArray(1, static_cast<char>(b)));
            ToChar[b] = s.isEmpty() ? char16_t(b) : s.at(0).unicode();
            ToByte.insert(ToChar[b], static_cast<char>(b));
        }
    }
};
const TAnsiCodePage& AnsiCodePage() {
    static const TAnsiCodePage page;
    return page;
}
QByteArray ToAnsi(const String& Text) {
    const TAnsiCodePage& page = AnsiCodePage();
    QByteArray out;
    out.reserve(Text.size());
    for (const QChar c : Text) {
        const auto it = page.ToByte.constFind(c.unicode());
        out += it == page.ToByte.constEnd() ? '?' : *it;
    }
    return out;
}
String FromAnsi(const QByteArray& Bytes) {
    const TAnsiCodePage& page = AnsiCodePage();
    String out;
    out.reserve(Bytes.size());
    for (const char b : Bytes) out += QChar(page.ToChar[static_cast<unsigned char>(b)]);
    return out;
}

}  // namespace

Word RegisterClipboardFormat(const String& Name) {
    if (Name.isEmpty()) return 0;
    TFormatTable& t = Formats();
    for (const auto& [id, n] : t.Names)
        if (n.compare(Name, Qt::CaseInsensitive) == 0) return id;
    if (t.Next == 0xFFFF) return 0;  // the id space is spent, as the system's is
    const Word id = t.Next++;
    t.Names[id] = Name;
    return id;
}

String GetClipboardFormatName(Word Format) {
    auto it = Formats().Names.find(Format);
    return it == Formats().Names.end() ? String() : it->second;
}

String ClipboardFormatMimeType(Word Format) {
    if (Format == CF_TEXT) return kPrefix + QStringLiteral("cf-text");
    if (Format == CF_UNICODETEXT) return kPrefix + QStringLiteral("cf-unicodetext");
    String name = GetClipboardFormatName(Format);
    if (name.isEmpty()) return String();
    // MIME types allow no blanks; the lower-cased name keeps the ids of
    // "Csv" and "csv" on one type as the names are one format.
    static const QRegularExpression bad(QStringLiteral("[^a-z0-9.+_-]"));
    return kPrefix + name.toLower().replace(bad, QStringLiteral("-"));
}

TClipboard::TClipboard() = default;
TClipboard::~TClipboard() = default;

void TClipboard::Open() {
    if (FOpenCount++ == 0) {
        FEmptied = false;
        FPending.reset();
    }
}

void TClipboard::Close() {
    if (FOpenCount == 0) return;
    if (--FOpenCount == 0) Commit();
}

QMimeData* TClipboard::Pending() {
    // Outside Open every write replaces the content; inside, the first
    // write empties the clipboard and the next ones add to it.
    if (!FPending) FPending = std::make_unique<QMimeData>();
    FEmptied = true;
    return FPending.get();
}

void TClipboard::Commit() {
    if (!FPending) return;
    System()->setMimeData(FPending.release());
}

void TClipboard::Clear() {
    FPending = std::make_unique<QMimeData>();
    FEmptied = true;
    if (FOpenCount == 0) Commit();
}

bool TClipboard::HasFormat(Word Format) const {
    const QMimeData* d = FPending ? FPending.get() : System()->mimeData();
    if (!d) return false;
    if ((Format == CF_TEXT || Format == CF_UNICODETEXT) && d->hasText()) return true;
    const String mime = ClipboardFormatMimeType(Format);
    return !mime.isEmpty() && d->hasFormat(mime);
}

String TClipboard::AsText() const {
    const QMimeData* d = FPending ? FPending.get() : System()->mimeData();
    return d ? d->text() : String();
}

void TClipboard::SetAsText(const String& Value) {
    Pending()->setText(Value);
    if (FOpenCount == 0) Commit();
}

QByteArray TClipboard::GetBuffer(Word Format) const {
    const QMimeData* d = FPending ? FPending.get() : System()->mimeData();
    if (!d) return QByteArray();
    const String mime = ClipboardFormatMimeType(Format);
    if (!mime.isEmpty() && d->hasFormat(mime)) return d->data(mime);
    // Text of other programs comes with its own line ends (a lone LF on
    // this desktop): its reader tells them from the rows of our own texts.
    if (Format == CF_TEXT && d->hasText()) {
        QByteArray b = ToAnsi(d->text());
        b.append('\0');
        return b;
    }
    if (Format == CF_UNICODETEXT && d->hasText()) {
        const String t = d->text();
        QByteArray b(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
        b.append('\0').append('\0');
        return b;
    }
    return QByteArray();
}

void TClipboard::SetBuffer(Word Format, const QByteArray& Bytes) {
    const String mime = ClipboardFormatMimeType(Format);
    if (mime.isEmpty()) return;
    QMimeData* d = Pending();
    d->setData(mime, Bytes);
    // The text formats are also offered as plain text (up to the terminator)
    // so that any program can paste them.
    if (Format == CF_UNICODETEXT) {
        const int n = int(Bytes.size() / 2);
        String t = String(reinterpret_cast<const QChar*>(Bytes.constData()), n);
        const int z = int(t.indexOf(QChar(0)));
        d->setText(z >= 0 ? t.left(z) : t);
    } else if (Format == CF_TEXT && !d->hasFormat(ClipboardFormatMimeType(CF_UNICODETEXT))) {
        const int z = int(Bytes.indexOf('\0'));
        d->setText(FromAnsi(z >= 0 ? Bytes.left(z) : Bytes));
    }
    if (FOpenCount == 0) Commit();
}

void TClipboard::SetMimeBuffer(const String& MimeType, const QByteArray& Bytes) {
    if (MimeType.isEmpty()) return;
    Pending()->setData(MimeType, Bytes);
    if (FOpenCount == 0) Commit();
}

TClipboard* Clipboard() {
    static TClipboard c;
    return &c;
}

namespace {
String& KeptSelection() {
    static String s;
    return s;
}
}  // namespace

void SetPrimarySelection(const String& Text) {
    QClipboard* c = QGuiApplication::clipboard();
    if (c->supportsSelection())
        c->setText(Text, QClipboard::Selection);
    else
        KeptSelection() = Text;
}

String PrimarySelection() {
    QClipboard* c = QGuiApplication::clipboard();
    return c->supportsSelection() ? c->text(QClipboard::Selection) : KeptSelection();
}
