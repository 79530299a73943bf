// The ANSI code page, the stream routines, the tab-separated text and CSV
// writers and the reader of the tab-separated texts.

#include "gridext/DBGridLxImpExp.h"

#include "platform/core/Utf8.h"

#include <array>
#include <QHash>

// ------------------------------------------------------------- ANSI code page

namespace {

// Byte to character of the code page. A lone byte above 0x7F is never valid
// UTF-8, so the platform's text decoding reads it in its legacy code page:
// one table for both, and every byte has its own character.
struct TAnsiTable {
    std::array<char16_t, 256> ToChar{};
    QHash<char16_t, char> ToByte;
    TAnsiTable() {
        for (int b = 0; b < 256; ++b) {
            const String s = b < 0x80 ? String(QChar(char16_t(b))) : DecodeText(QByteArray(1, static_cast<char>(b)));
            ToChar[b] = s.isEmpty() ? char16_t(b) : s.at(0).unicode();
            ToByte.insert(ToChar[b], static_cast<char>(b));
        }
    }
};

const TAnsiTable& AnsiTable() {
    static const TAnsiTable table;
    return table;
}

}  // namespace

QByteArray StringToAnsi(const String& Text) {
    const TAnsiTable& t = AnsiTable();
    QByteArray out;
    out.reserve(Text.size());
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            const auto it = t.ToByte.constFind(u);
            out += it == t.ToByte.constEnd() ? '?' : *it;
        }
    }
    return out;
}

String AnsiToString(const QByteArray& Bytes) {
    const TAnsiTable& t = AnsiTable();
    String out;
    out.reserve(Bytes.size());
    for (const char b : Bytes) out += QChar(t.ToChar[static_cast<unsigned char>(b)]);
    return out;
}

bool IsAnsiText(const String& Text) {
    const TAnsiTable& t = AnsiTable();
    for (const QChar c : Text)
        if (c.unicode() >= 0x80 && !t.ToByte.contains(c.unicode())) return false;
    return true;
}

void WriteAnsiText(TStream* Stream, const String& Text) {
    const QByteArray bytes = StringToAnsi(Text);
    Stream->WriteBuffer(bytes.constData(), bytes.size());
}

void WriteWideText(TStream* Stream, const String& Text) {
    QByteArray bytes;
    bytes.reserve(Text.size() * 2);
    for (const QChar c : Text) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    Stream->WriteBuffer(bytes.constData(), bytes.size());
}

void WriteZeroByte(TStream* Stream) {
    const char zero = 0;
    Stream->WriteBuffer(&zero, 1);
}

void WriteWideZero(TStream* Stream) {
    const char zero[2] = {0, 0};
    Stream->WriteBuffer(zero, 2);
}

// ------------------------------------------------------------- export bands

void TGridExportFormatLx::Start(TStream* Stream, const TExportLayoutLx& Layout) {
    FStream = Stream;
    FLayout = Layout;
}

void ExportTableAs(TGridExportFormatLx& Format, const TExportTableLx& Table, TStream* Stream) {
    Format.Start(Stream, Table.Layout);
    if (Table.HasTitles) Format.WriteTitle(Table.Titles);
    for (const auto& r : Table.Records) Format.WriteRecord(r);
    for (std::size_t f = 0; f < Table.Footers.size(); ++f) Format.WriteFooter(Table.Footers[f], static_cast<int>(f));
    Format.WriteEnd();
}

std::vector<TExportCellLx> ExportCells(const std::vector<String>& Texts) {
    std::vector<TExportCellLx> cells(Texts.size());
    for (std::size_t i = 0; i < Texts.size(); ++i) cells[i].Text = Texts[i];
    return cells;
}

// ----------------------------------------------------------- text formats

TTextExportFormatLx::TTextExportFormatLx(TTextExportKindLx Kind) : Separator(Kind == tekCSV ? u';' : u'\t'), FKind(Kind) {}

void TTextExportFormatLx::Start(TStream* Stream, const TExportLayoutLx& Layout) {
    TGridExportFormatLx::Start(Stream, Layout);
    FirstRec = true;
    FirstCell = true;
}

void TTextExportFormatLx::WriteText(const String& Text) {
    if (FKind == tekUnicodeText)
        WriteWideText(FStream, Text);
    else
        WriteAnsiText(FStream, Text);
}

void TTextExportFormatLx::WriteRecordSeparator() {
    if (FirstRec)
        FirstRec = false;
    else
        WriteText(QStringLiteral("\r\n"));
    FirstCell = true;
}

void TTextExportFormatLx::WriteCellSeparator() {
    if (FirstCell)
        FirstCell = false;
    else
        WriteText(String(QChar(Separator)));
}

void TTextExportFormatLx::WriteCellText(const String& Text) {
    if (FKind == tekCSV) {
        String quoted = Text;
        quoted.replace(u'"', QStringLiteral("\"\""));
        WriteText(u'"' + quoted + u'"');
    } else {
        WriteText(Text);
    }
}

void TTextExportFormatLx::WriteRow(const std::vector<TExportCellLx>& Cells) {
    WriteRecordSeparator();
    for (const auto& c : Cells) WriteCell(c.Text);
}

void TTextExportFormatLx::WriteTitle(const std::vector<TExportCellLx>& Titles) { WriteRow(Titles); }
void TTextExportFormatLx::WriteRecord(const std::vector<TExportCellLx>& Cells) {
    WriteRecordSeparator();
    for (const auto& c : Cells) WriteCell(FKind != tekCSV && c.PreferEditText ? c.EditText : c.Text);
}
void TTextExportFormatLx::WriteFooter(const std::vector<TExportCellLx>& Cells, int) { WriteRow(Cells); }

// ------------------------------------------------------------- text import

namespace {
constexpr qsizetype kImportChunk = 64 * 1024;
}

TTextImportReaderLx::TTextImportReaderLx(TStream* Stream, bool Unicode) : FStream(Stream), FUnicode(Unicode) {}

void TTextImportReaderLx::FormatError() const {
    throw EGridImportFormatError((FUnicode ? QStringLiteral("TDBGridLxImportAsUnicodeText.CheckState: ")
                                           : QStringLiteral("TDBGridLxImportAsText.CheckState: ")) +
                                 QStringLiteral("Неверный формат текста"));
}

void TTextImportReaderLx::ReadLineEnds() {
    const std::int64_t start = FStream->Position();
    const qsizetype width = FUnicode ? 2 : 1;
    bool cr = false, lf = false, crlf = false;
    // An ANSI text is UTF-8 until a byte says otherwise.
    bool utf8 = !FUnicode;
    bool first = true;
    std::int64_t mark = 0;
    char16_t previous = 0;
    QByteArray chunk(kImportChunk, Qt::Uninitialized);
    // What a chunk's end cut: the odd byte of a UTF-16 unit, or the first
    // bytes of a UTF-8 character.
    QByteArray carry;
    // Up to the end of the text (its 0 or the input's end), or until both
    // are settled: the row ends by its first CR LF, the code page by its
    // first byte that is no UTF-8.
    for (bool end = false; !end && (!crlf || utf8);) {
        const std::int64_t got = FStream->Read(chunk.data(), chunk.size());
        const bool last = got <= 0;
        const QByteArray bytes = carry + chunk.left(last ? 0 : static_cast<qsizetype>(got));
        const qsizetype whole = bytes.size() / width * width;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        qsizetype i = 0;
        while (i < whole && (!crlf || utf8)) {
            const char16_t u = FUnicode ? static_cast<char16_t>(p[i] | (p[i + 1] << 8)) : char16_t(p[i]);
            if (first && FUnicode && u == 0xFEFF) mark = 2;
            if (first && !FUnicode && whole >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) mark = 3;
            first = false;
            if (u == 0) {
                end = true;
                break;
            }
            qsizetype size = width;
            if (utf8 && u >= 0x80) {
                char32_t code = 0;
                size = DecodeUtf8(p + i, p + whole, code);
                // A character the chunk's end cut is looked at again with
                // the next chunk.
                if (size == 0 && !last && whole - i < 4) break;
                if (size == 0) {
                    utf8 = false;
                    size = 1;
                }
            }
            if (u == u'\n') {
                lf = true;
                crlf = crlf || previous == u'\r';
            }
            cr = cr || u == u'\r';
            previous = u;
            i += size;
        }
        if (last) break;
        carry = bytes.mid(i);
    }
    FRowEnd = crlf || (!lf && !cr) ? reCrLf : lf ? reLf : reCr;
    FUtf8 = utf8;
    FStream->SetPosition(start + mark);
}

// One character into FLastChar; false when no complete character remains.
bool TTextImportReaderLx::ReadTextChar() {
    if (FPendingCount > 0) {
        FLastChar = FPending[0];
        FPending[0] = FPending[1];
        --FPendingCount;
        return true;
    }
    const qsizetype width = FUnicode ? 2 : 1;
    if (FBuffer.size() - FBufferPos < width) {
        // Keep the odd byte of a UTF-16 unit that a chunk boundary split.
        QByteArray rest = FBuffer.mid(FBufferPos);
        QByteArray chunk(kImportChunk, Qt::Uninitialized);
        const std::int64_t got = FStream->Read(chunk.data(), chunk.size());
        chunk.truncate(got > 0 ? static_cast<qsizetype>(got) : 0);
        FBuffer = rest + chunk;
        FBufferPos = 0;
        if (FBuffer.size() < width) return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(FBuffer.constData() + FBufferPos);
    FLastChar = FUnicode ? static_cast<char16_t>(p[0] | (p[1] << 8)) : char16_t(p[0]);
    FBufferPos += width;
    return true;
}

void TTextImportReaderLx::AppendToCell(char16_t Char) {
    if (FUnicode)
        FLastString += QChar(Char);
    else
        FCellBytes += static_cast<char>(Char);
}

TTextImportReaderLx::TImportTextSreamState TTextImportReaderLx::CheckState() {
    // A 0 ends the input for good: nothing after it is read.
    if (FEos) return FLastState = itssEof;
    const TImportTextSreamState previous = FLastState;
    const bool cellStart = previous == itssTab || previous == itssNewLine;
    if (!ReadTextChar()) {
        FEos = true;
        return FLastState = itssEof;
    }
    switch (FLastChar) {
    case u'\t':
        if (cellStart) {
            // An empty cell: the TAB is read again by the next call.
            FPending[0] = u'\t';
            FPendingCount = 1;
            FLastChar = 0;
            return FLastState = itssChar;
        }
        return FLastState = itssTab;
    case u'\r':
    case u'\n': {
        // The row's end, or a lone LF that is text of its cell.
        const char16_t first = FLastChar;
        if (first == u'\n' && FRowEnd != reLf) return FLastState = itssChar;
        if (first == u'\r' && FRowEnd != reCr && (FRowEnd == reLf || !ReadTextChar() || FLastChar != u'\n'))
            FormatError();
        if (cellStart) {
            // An empty cell: the row's end is read again by the next call.
            FPending[0] = first;
            FPending[1] = u'\n';
            FPendingCount = first == u'\r' && FRowEnd == reCrLf ? 2 : 1;
            FLastChar = 0;
            return FLastState = itssChar;
        }
        return FLastState = itssNewLine;
    }
    case 0:
        FEos = true;
        return FLastState = itssEof;
    default:
        return FLastState = itssChar;
    }
}

// Takes the ordinary characters that stand in the buffer at once: the same
// as one CheckState per character, without the steps between.
void TTextImportReaderLx::ReadPlainRun() {
    if (FPendingCount > 0 || FEos) return;
    const auto* p = reinterpret_cast<const unsigned char*>(FBuffer.constData());
    const qsizetype start = FBufferPos;
    qsizetype i = start;
    if (FUnicode) {
        for (; i + 1 < FBuffer.size(); i += 2) {
            const char16_t u = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
            if (u == u'\t' || u == u'\r' || u == 0 || (u == u'\n' && FRowEnd == reLf)) break;
            FLastString += QChar(u);
            FLastChar = u;
        }
    } else {
        for (; i < FBuffer.size(); ++i)
            if (p[i] == '\t' || p[i] == '\r' || p[i] == 0 || (p[i] == '\n' && FRowEnd == reLf)) break;
        if (i > start) {
            FCellBytes.append(FBuffer.constData() + start, i - start);
            FLastChar = p[i - 1];
        }
    }
    if (i > start) {
        FBufferPos = i;
        FLastState = itssChar;
    }
}

TTextImportReaderLx::TImportTextSreamState TTextImportReaderLx::ReadTextCell() {
    FLastString.clear();
    FCellBytes.clear();
    if (FLastState == itssChar && FLastChar != 0) AppendToCell(FLastChar);
    for (;;) {
        ReadPlainRun();
        const TImportTextSreamState s = CheckState();
        if (s != itssChar) {
            // The separators are ASCII, so a cell holds whole characters.
            if (!FUnicode) FLastString = FUtf8 ? String::fromUtf8(FCellBytes) : AnsiToString(FCellBytes);
            return s;
        }
        if (FLastChar != 0) AppendToCell(FLastChar);
    }
}

void TTextImportReaderLx::ReadPrefix() {
    ReadLineEnds();
    FLastState = itssNewLine;
    CheckState();
}

bool TTextImportReaderLx::ReadRecord(const std::function<void(int, const String&)>& Cell) {
    if (FLastState == itssEof) return false;
    int position = 0;
    if (FLastState == itssChar) {
        ReadTextCell();
        if (Cell) Cell(position, FLastString);
        position = 1;
    }
    while (FLastState == itssChar || FLastState == itssTab) {
        ReadTextCell();
        if (Cell) Cell(position, FLastString);
        ++position;
    }
    CheckState();
    return true;
}

std::vector<std::vector<String>> ReadTextRows(TStream* Stream, bool Unicode, int MaxCells) {
    std::vector<std::vector<String>> rows;
    TTextImportReaderLx reader(Stream, Unicode);
    reader.ReadPrefix();
    std::vector<String> row;
    while (reader.ReadRecord([&](int index, const String& text) {
        if (index < MaxCells) row.push_back(text);
    })) {
        rows.push_back(std::move(row));
        row.clear();
    }
    return rows;
}
