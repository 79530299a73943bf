// The ini reader on any file content: every section and key reads, a
// written value reads back as written, and the rewritten file reads back
// to the same values. The file's lines are weighed as the rule says: a
// line that is no UTF-8 reads as Windows-1251 whatever the other lines
// hold; in a file without the UTF-8 mark that holds such a line, a line
// that is UTF-8 only by accident (a character no text holds) reads as
// Windows-1251 too, and so does a line UTF-8 only by small letters standing
// alone ("Р№" is "й") where no other line is UTF-8; nothing reads as U+FFFD that the file did not hold as
// such; a file of Windows-1251 lines alone has nothing to say of UTF-8. A
// file read as Windows-1251 is written back in it, byte for byte where
// nothing changed, while what is written has a form there that brings no
// UTF-8 line into it; else it is written in UTF-8 whole: one encoding.
#include "fuzz/FuzzInput.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Utf8.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

QTemporaryDir* Folder = nullptr;

// What a line of bytes is to the rule: ASCII, UTF-8 whose characters beyond
// ASCII are small Russian letters each alone among ASCII (as "Р" or "С" of
// Windows-1251 and a sign make one), UTF-8 as texts hold it, UTF-8 with a
// character no text holds (as Windows-1251 makes by accident), or no UTF-8.
enum TLineIs { IsAscii, IsPairsUtf8, IsUtf8, IsAccidentalUtf8, IsNotUtf8 };

TLineIs LineIs(QByteArrayView line) {
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    TLineIs is = IsAscii;
    char32_t code;
    bool besideAnother = false;
    for (qsizetype i = 0; i < line.size();) {
        if (p[i] < 0x80) {
            besideAnother = false;
            ++i;
            continue;
        }
        const int n = DecodeUtf8(p + i, p + line.size(), code);
        if (n == 0) return IsNotUtf8;
        is = std::max(is, n == 2 && !LikelyInText(code) ? IsAccidentalUtf8
                          : besideAnother || code < 0x430 || code > 0x45F ? IsUtf8
                                                                          : IsPairsUtf8);
        besideAnother = true;
        i += n;
    }
    return is;
}

// The lines of a file's bytes, cut at CR LF, CR and LF; none after a last break.
std::vector<QByteArrayView> LinesOf(QByteArrayView bytes) {
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines.push_back(bytes.sliced(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.push_back(bytes.sliced(start));
    return lines;
}

// Whether bytes hold a line of UTF-8 beyond ASCII that is not there by
// accident: one of UTF-8 as texts hold it, or one of lone pairs in bytes
// with no line that is no UTF-8 (`Pairs`: such a line counts in any bytes).
bool HoldsUtf8(QByteArrayView bytes, bool Pairs = false) {
    bool pairs = false, notUtf8 = false;
    for (const QByteArrayView line : LinesOf(bytes)) {
        const TLineIs is = LineIs(line);
        if (is == IsUtf8) return true;
        pairs = pairs || is == IsPairsUtf8;
        notUtf8 = notUtf8 || is == IsNotUtf8;
    }
    return pairs && (Pairs || !notUtf8);
}

// A text written into a Windows-1251 file that keeps it so: every
// character has a form there, and its bytes bring no line of UTF-8 in.
bool KeepsWindows1251(const String& text) {
    QByteArray bytes;
    return !text.contains(QChar(0)) && AppendWindows1251(text, bytes) && !HoldsUtf8(bytes, true);
}

QByteArray FileBytes(const String& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Snapshot(TMemIniFile& ini) {
    QStringList out;
    TStringList sections;
    ini.ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i) {
        TStringList values;
        ini.ReadSectionValues(sections.Get(i), &values);
        out << u'[' + sections.Get(i) + u']' << values.ToQStringList();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every input writes the file back, and each writing is synced to the
    // disk: in memory that costs nothing, and the fuzzer runs the reader
    // rather than waiting for the disk.
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    Folder = memory.isDir() && memory.isWritable() ? new QTemporaryDir(QStringLiteral("/dev/shm/fuzz_ini-XXXXXX"))
                                                   : new QTemporaryDir();
    if (!Folder->isValid()) {
        delete Folder;
        Folder = new QTemporaryDir();
    }
    // A folder in memory would stay there until the machine stops.
    std::atexit([] { delete Folder; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const String section = TakeText(in, 64), key = TakeText(in, 64), value = TakeText(in, 256);
    const std::string content = in.ConsumeRemainingBytesAsString();
    const String name = Folder->filePath(QStringLiteral("Comparison.ini"));
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return 0;
        f.write(content.data(), static_cast<qint64>(content.size()));
    }
    TMemIniFile ini(name);
    (void)Snapshot(ini);
    const QByteArrayView input(content.data(), static_cast<qsizetype>(content.size()));
    // Bytes that are no UTF-16, which the rule on lines is about.
    const bool marked = input.startsWith("\xEF\xBB\xBF");
    bool readAsWindows1251 = false;
    if (!ini.Refused() && !input.contains('\0') && !input.startsWith("\xFF\xFE") && !input.startsWith("\xFE\xFF")) {
        const std::vector<QByteArrayView> lines = LinesOf(marked ? input.sliced(3) : input);
        TStringList read;
        ini.GetStrings(&read);
        FUZZ_CHECK(read.Count() == static_cast<int>(lines.size()), "every line of the file is a line read");
        bool notUtf8 = false, utf8 = false, nonAscii = false;
        for (const QByteArrayView line : lines) {
            notUtf8 = notUtf8 || LineIs(line) == IsNotUtf8;
            utf8 = utf8 || LineIs(line) == IsUtf8;
        }
        readAsWindows1251 = !marked;
        for (int i = 0; i < read.Count() && i < static_cast<int>(lines.size()); ++i) {
            const QByteArrayView line = lines[static_cast<std::size_t>(i)];
            const TLineIs is = LineIs(line);
            const String as1251 = DecodeWindows1251(line), text = read.Get(i);
            nonAscii = nonAscii || is != IsAscii;
            if (is == IsNotUtf8) FUZZ_CHECK(text == as1251, "a line that is no UTF-8 reads as Windows-1251");
            if (is == IsAccidentalUtf8 && notUtf8 && !marked)
                FUZZ_CHECK(text == as1251, "a line UTF-8 by accident among lines of Windows-1251 reads as Windows-1251");
            if (is == IsPairsUtf8 && notUtf8 && !utf8 && !marked)
                FUZZ_CHECK(text == as1251, "a line UTF-8 by lone pairs among lines of Windows-1251 reads as Windows-1251");
            if (!line.contains("\xEF\xBF\xBD")) FUZZ_CHECK(!text.contains(QChar(0xFFFD)), "nothing reads as U+FFFD");
            readAsWindows1251 = readAsWindows1251 && text == as1251;
        }
        readAsWindows1251 = readAsWindows1251 && nonAscii;
        if (readAsWindows1251) FUZZ_CHECK(ini.Problem().isEmpty(), "a file of Windows-1251 has nothing to say of UTF-8");
    }
    (void)ini.ReadInteger(section, key, 0);
    (void)ini.ReadFloat(section, key, 0);
    (void)ini.ReadDateTime(section, key, 0);
    (void)ini.ReadBool(section, key, false);

    // Names and values as the program writes them: one line, no blanks at
    // the ends, a name neither empty nor holding '=' or ']' nor starting with ';' or '['.
    const auto clean = [](String t) {
        for (QChar& c : t)
            if (c == u'\r' || c == u'\n') c = u' ';
        while (!t.isEmpty() && t.front().unicode() <= u' ') t.remove(0, 1);
        while (!t.isEmpty() && t.back().unicode() <= u' ') t.chop(1);
        return t;
    };
    const String s = clean(section), k = clean(key), v = clean(value);
    const bool writable = !s.isEmpty() && !k.isEmpty() && !s.contains(u']') && !k.contains(u'=') &&
                          !k.startsWith(u';') && !k.startsWith(u'[') && !(v.size() >= 2 && (v.front() == u'"' || v.front() == u'\''));
    if (writable) {
        ini.WriteString(s, k, v);
        FUZZ_CHECK(ini.ReadString(s, k, QStringLiteral("-")) == v, "value reads back from memory");
    }
    try {
        ini.UpdateFile();
    } catch (const Exception&) {
        return 0;
    }
    const QStringList written = Snapshot(ini);
    if (readAsWindows1251) {
        const QByteArray output = FileBytes(name);
        if (!writable) FUZZ_CHECK(output == input, "a Windows-1251 file nothing was written to keeps its bytes");
        else if (KeepsWindows1251(s) && KeepsWindows1251(k) && KeepsWindows1251(v)) {
            FUZZ_CHECK(!output.startsWith("\xEF\xBB\xBF") && !HoldsUtf8(output), "a Windows-1251 file stays Windows-1251");
            // A byte a character: the file grows by the lines written at
            // most (a blank line, the header and the key, four breaks when
            // the file's last line had none).
            FUZZ_CHECK(output.size() <= input.size() + s.size() + k.size() + v.size() + 11,
                       "a Windows-1251 file keeps its size");
        }
        // Else it may have become UTF-8, then the whole of it: never a
        // file of two encodings.
        if (output.startsWith("\xEF\xBB\xBF")) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const String text = utf8.decode(QByteArrayView(output).sliced(3));
            FUZZ_CHECK(!utf8.hasError(), "a Windows-1251 file written in UTF-8 is UTF-8 throughout");
        } else {
            TMemIniFile again(name);
            TStringList lines;
            again.GetStrings(&lines);
            const std::vector<QByteArrayView> bytes = LinesOf(output);
            FUZZ_CHECK(lines.Count() == static_cast<int>(bytes.size()), "every line written is a line read");
            for (int i = 0; i < lines.Count() && i < static_cast<int>(bytes.size()); ++i)
                FUZZ_CHECK(lines.Get(i) == DecodeWindows1251(bytes[static_cast<std::size_t>(i)]),
                           "a Windows-1251 file written without the mark is Windows-1251 throughout");
        }
    }
    TMemIniFile back(name);
    FUZZ_CHECK(Snapshot(back) == written, "the rewritten file reads back");
    if (writable) FUZZ_CHECK(back.ReadString(s, k, QStringLiteral("-")) == v, "value reads back from the file");
    return 0;
}
