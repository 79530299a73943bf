// Built as fuzz_text_import by the line comparison_fuzzer(text_import LIBS gridext) in fuzz/CMakeLists.txt.
//
// The bytes are a tab-separated text a paste or an import reads: byte 0
// picks ANSI or UTF-16LE, the rest is the text. Whatever it holds, reading
// never crashes or hangs: it is refused with the format message exactly
// when a CR ends no row before the first 0 character (a CR without its LF
// in a text with CR LF, any CR in a text of LF rows), and otherwise gives
// rows whose cells hold no TAB, CR or 0, and an LF only in a text with
// CR LF. An ANSI text that is UTF-8 up to its first 0 is read as UTF-8,
// any other as the code page. Written back as text of the same kind, the
// rows read the same (the writer cannot show a last row that is one empty
// cell, a first cell that starts with a byte-order mark, a single row whose
// cells hold LF, a character the code page lacks, nor code-page bytes that
// happen to be UTF-8).

#include "gridext/DBGridLxImpExp.h"
#include "platform/core/Utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Broken(const char* What) {
    std::fprintf(stderr, "property broken: %s\n", What);
    std::abort();
}

std::vector<std::vector<String>> ReadAll(const QByteArray& Bytes, bool Unicode) {
    TMemoryStream in;
    in.WriteBuffer(Bytes.constData(), Bytes.size());
    in.SetPosition(0);
    return ReadTextRows(&in, Unicode);
}

// Whether the bytes are UTF-8 throughout, and hold a character beyond ASCII.
bool Utf8BeyondAscii(const QByteArray& Bytes, bool& Valid) {
    const auto* p = reinterpret_cast<const unsigned char*>(Bytes.constData());
    const auto* end = p + Bytes.size();
    bool beyond = false;
    Valid = true;
    while (p < end) {
        char32_t code = 0;
        const int n = DecodeUtf8(p, end, code);
        if (n == 0) {
            Valid = false;
            return false;
        }
        beyond = beyond || n > 1;
        p += n;
    }
    return beyond;
}

// The characters the reader sees, up to the first 0.
String Characters(const QByteArray& Bytes, bool Unicode) {
    String text;
    if (Unicode) {
        for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2)
            text += QChar(static_cast<char16_t>(static_cast<std::uint8_t>(Bytes[i]) |
                                                (static_cast<std::uint8_t>(Bytes[i + 1]) << 8)));
    } else {
        const qsizetype zero = Bytes.indexOf('\0');
        const QByteArray bytes = zero < 0 ? Bytes : Bytes.left(zero);
        bool valid = false;
        Utf8BeyondAscii(bytes, valid);
        text = valid ? String::fromUtf8(bytes) : AnsiToString(bytes);
    }
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

bool LoneCR(const String& Text) {
    for (qsizetype i = 0; i < Text.size(); ++i)
        if (Text[i] == u'\r' && (i + 1 == Text.size() || Text[i + 1] != u'\n')) return true;
    return false;
}

// A CR that ends no row: rows end with CR LF when the text holds one, else
// with LF when it holds one, else with CR.
bool RefusedCR(const String& Text, bool& CrLf) {
    CrLf = Text.contains(QStringLiteral("\r\n"));
    if (CrLf) return LoneCR(Text);
    return Text.contains(u'\n') && Text.contains(u'\r');
}

bool StartsWithMark(const String& Text, bool Unicode) {
    return Unicode ? Text.startsWith(QChar(0xFEFF)) : StringToAnsi(Text.left(3)) == QByteArray("\xEF\xBB\xBF");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 1) return 0;
    const bool unicode = Data[0] & 1;
    const QByteArray input(reinterpret_cast<const char*>(Data + 1), static_cast<qsizetype>(Size - 1));
    bool crlf = false;
    const bool refused = RefusedCR(Characters(input, unicode), crlf);
    std::vector<std::vector<String>> rows;
    try {
        rows = ReadAll(input, unicode);
    } catch (const EGridImportFormatError& e) {
        if (e.Message() != (unicode ? QStringLiteral("TDBGridLxImportAsUnicodeText.CheckState: Неверный формат текста")
                                     : QStringLiteral("TDBGridLxImportAsText.CheckState: Неверный формат текста"))) Broken("a refused text carries the format message");
        if (!refused) Broken("only a CR that ends no row is refused");
        return 0;
    }
    if (refused) Broken("a CR that ends no row is refused");
    bool lf = false;
    for (const auto& row : rows) {
        if (row.empty()) Broken("every row holds a cell");
        for (const String& cell : row) {
            if (cell.contains(u'\t') || cell.contains(u'\r') || cell.contains(QChar(0)))
                Broken("cells hold no TAB, CR or 0");
            if (cell.contains(u'\n') && !crlf) Broken("a cell holds an LF only in a text with CR LF");
            lf = lf || cell.contains(u'\n');
        }
    }
    // What the writer cannot show.
    if (!rows.empty() && StartsWithMark(rows.front().front(), unicode)) return 0;
    if (rows.size() == 1 && lf) return 0;
    if (!unicode)
        for (const auto& row : rows)
            for (const String& cell : row)
                if (!IsAnsiText(cell)) return 0;

    TMemoryStream out;
    TTextExportFormatLx format(unicode ? tekUnicodeText : tekText);
    format.Start(&out, {});
    for (const auto& row : rows) format.WriteRecord(ExportCells(row));
    format.WriteEnd();
    bool valid = false;
    if (!unicode && Utf8BeyondAscii(out.ToByteArray(), valid) && valid) return 0;
    if (!rows.empty() && rows.back() == std::vector<String>{String()}) rows.pop_back();
    if (ReadAll(out.ToByteArray(), unicode) != rows) Broken("rows written as text read the same");
    return 0;
}
