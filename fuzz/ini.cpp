// The ini reader on any file content: every section and key reads, a
// written value reads back as written, and the rewritten file reads back
// to the same values. A file read as Windows-1251 is written back in it,
// byte for byte where nothing changed, while what is written has a form
// there that brings no UTF-8 into it; else it is written in UTF-8 whole.
#include "fuzz/FuzzInput.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Utf8.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

QTemporaryDir* Folder = nullptr;

// Whether bytes hold a character of UTF-8 beyond ASCII.
bool HoldsUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    char32_t code;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (p[i] >= 0x80 && DecodeUtf8(p + i, p + bytes.size(), code) > 1) return true;
    return false;
}

// Whether the reader takes the bytes for Windows-1251: no mark starts
// them, they hold no UTF-8 and a byte beyond ASCII (no zero byte either,
// which might make them look like UTF-16).
bool ReadAsWindows1251(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return false;
    if (bytes.contains('\0') || HoldsUtf8(bytes)) return false;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// A text written into a Windows-1251 file that keeps it so: every
// character has a form there, and its bytes bring no UTF-8 in.
bool KeepsWindows1251(const String& text) {
    QByteArray bytes;
    return !text.contains(QChar(0)) && AppendWindows1251(text, bytes) && !HoldsUtf8(bytes);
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
    const QByteArrayView input(content.data(), static_cast<qsizetype>(content.size()));
    if (ReadAsWindows1251(input)) {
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
        }
    }
    TMemIniFile back(name);
    FUZZ_CHECK(Snapshot(back) == written, "the rewritten file reads back");
    if (writable) FUZZ_CHECK(back.ReadString(s, k, QStringLiteral("-")) == v, "value reads back from the file");
    return 0;
}
