// The ini reader on any file content: every section and key reads, a
// written value reads back as written, and the rewritten file reads back
// to the same values.
#include "fuzz/FuzzInput.h"
#include "platform/core/IniFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

QTemporaryDir* Folder = nullptr;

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
    TMemIniFile back(name);
    FUZZ_CHECK(Snapshot(back) == written, "the rewritten file reads back");
    if (writable) FUZZ_CHECK(back.ReadString(s, k, QStringLiteral("-")) == v, "value reads back from the file");
    return 0;
}
