// Ini files: Windows profile rules, rewriting that keeps the rest of the
// file, malformed input, failed writes.

#include "platform/core/IniFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <functional>
#include <cstdio>
#include <csignal>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INI_TEST_HEAP_WATCH 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define INI_TEST_HEAP_WATCH 1
#endif
#ifdef INI_TEST_HEAP_WATCH
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// Bytes of a string literal, NULs included.
template <std::size_t N>
QByteArray Bytes(const char (&lit)[N]) { return QByteArray(lit, N - 1); }

QByteArray ReadAll(const String& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const String& name, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList Read(const std::function<void(TStrings*)>& fill) {
    TStringList sl;
    fill(&sl);
    return sl.ToQStringList();
}

// Makes every file write beyond `bytes` fail (EFBIG) for the object's lifetime.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = FSaved;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FOldHandler);
    }
private:
    rlimit FSaved{};
    void (*FOldHandler)(int) = nullptr;
};

}  // namespace

TEST(IniFileTest, RoundTripOfAwkwardKeysAndValues) {
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    const struct {
        String section, key, value, readBack;
    } cases[] = {
        {"Main", "U address", "12", "12"},
        {"Main", "AutoDetect/RememberDecade", "1", "1"},
        {"Registry", "(Default)", "C:\\Program Files\\x", "C:\\Program Files\\x"},
        {"Layout", "Columns", "1,120,3,45", "1,120,3,45"},
        {"Настройки", "Порог, %", "0,5", "0,5"},
        {"Main", "Spaced", "  a b  ", "a b"},
        {"Main", "Quoted", "\"q v\"", "q v"},
        {"Main", "Empty", "", ""},
        {"Main", "Two lines", "a\nb", "a b"},
        {"Main", "Equals", "x=y", "x=y"},
        {" Main ", " Padded key ", "v", "v"},
    };
    {
        TIniFile ini(name);
        for (const auto& c : cases) ini.WriteString(c.section, c.key, c.value);
    }
    TIniFile ini(name);
    TMemIniFile mem(name);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.readBack);
        EXPECT_EQ(mem.ReadString(c.section.toUpper(), c.key.toLower(), "dflt"), c.readBack);
    }
    EXPECT_EQ(ini.ReadString("Main", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Nope", "U address", "dflt"), "dflt");
    EXPECT_EQ(Read([&](TStrings* s) { ini.ReadSections(s); }), (QStringList{"Main", "Registry", "Layout", "Настройки"}));
}

TEST(IniFileTest, ReadingMalformedAndUnusualFiles) {
    QByteArray huge(TMemIniFile::MaxFileSize / 2, 'a');  // a line of half the largest file taken
    const struct {
        QByteArray file;
        String section, key, expected;
    } cases[] = {
        {"[S]\nk=v", "S", "k", "v"},
        {"  [S]  \n   k   =   v w   \n", "s", "K", "v w"},
        {"[S]\r\nk=v\r\n", "S", "k", "v"},
        {"k=v\n[S]\nx=1", "", "k", "dflt"},  // keys before any section are not read
        {"[S]\nk=1\nk=2", "S", "k", "1"},     // the first of duplicates wins
        {"[A]\nk=1\n[a]\nk=2\nj=3", "A", "j", "dflt"},
        {"[S]\nk='a'", "S", "k", "a"},
        {"[S]\nk=\"a'", "S", "k", "\"a'"},
        {"[S]\nk=\"\"", "S", "k", ""},
        {"[S]\nk=\"", "S", "k", "\""},
        {"[S]\nk=\"a\" \"b\"", "S", "k", "a\" \"b"},
        {"[S\nk=v", "S", "k", "v"},  // a header without ']' takes the rest of the line
        {"[S]\nno equals sign\n=novalue\nk=v", "S", "k", "v"},
        {"[S]\n;k=v\nk=w", "S", "k", "w"},
        {"[S]\n;k=v", "S", "k", "dflt"},
        {Bytes("[S]\nk=v\n\0\x01\xff\xfe junk\n[T]\nx=1\0z\n"), "S", "k", "v"},
        {Bytes("[T]\nx=1\0z\n"), "T", "x", QString::fromUtf16(u"1\0z", 3)},
        {"[S]\n" + huge + "\nk=v", "S", "k", "v"},
        {"\xEF\xBB\xBF[S]\nk=v", "S", "k", "v"},
        {"[\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8]\n\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5", "НАСТРОЙКИ", "ключ",
         "Значение"},  // Windows-1251
        {"", "S", "k", "dflt"},
    };
    TTempFolder dir;
    const String name = dir.File("in.ini");
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        WriteAll(name, c.file);
        TMemIniFile mem(name);
        EXPECT_EQ(mem.ReadString(c.section, c.key, "dflt"), c.expected);
        TIniFile ini(name);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected);
    }
    WriteAll(name, "[S]\nbig=" + huge + "\n");
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("S", "big", "").size(), huge.size());
    TMemIniFile missing(dir.File("absent.ini"));
    EXPECT_EQ(missing.ReadInteger("S", "k", 7), 7);
}

TEST(IniFileTest, TypedValues) {
    TTempFolder dir;
    const String name = dir.File("t.ini");
    WriteAll(name, "[N]\nint=12\nhex=$1F\nhex2=0x10\nneg=-5\nall=$FFFFFFFF\nword=abc\nempty=\nfrac=1.5\n"
                   "big=99999999999\nf1=1,5\nf2=1.5\nb1=1\nb0=0\nb2=2\nyes=yes\n");
    TMemIniFile ini(name);
    const struct {
        const char* key;
        int i;
    } ints[] = {{"int", 12}, {"hex", 31}, {"hex2", 16}, {"neg", -5}, {"all", -1}, {"word", -99},
                {"empty", -99}, {"frac", -99}, {"big", -99}, {"missing", -99}};
    for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger("N", c.key, -99), c.i) << c.key;
    const struct {
        const char* key;
        double f;
    } floats[] = {{"f1", 1.5}, {"f2", 1.5}, {"int", 12}, {"word", -1}, {"empty", -1}};
    for (const auto& c : floats) EXPECT_EQ(ini.ReadFloat("N", c.key, -1), c.f) << c.key;
    const struct {
        const char* key;
        bool def, b;
    } bools[] = {{"b1", false, true}, {"b0", true, false}, {"b2", false, true}, {"yes", true, true},
                 {"yes", false, false}, {"missing", true, true}};
    for (const auto& c : bools) EXPECT_EQ(ini.ReadBool("N", c.key, c.def), c.b) << c.key;

    ini.WriteFloat("W", "f", 2.5);
    ini.WriteBool("W", "t", true);
    ini.WriteBool("W", "n", false);
    ini.WriteInteger("W", "i", -3);
    EXPECT_EQ(ini.ReadString("W", "f", ""), "2,5");
    EXPECT_EQ(ini.ReadString("W", "t", ""), "1");
    EXPECT_EQ(ini.ReadString("W", "n", ""), "0");
    EXPECT_EQ(ini.ReadInteger("W", "i", 0), -3);
    const TDateTime when = EncodeDate(2023, 12, 31) + EncodeTime(23, 59, 58, 0);
    ini.WriteDateTime("W", "d", when);
    EXPECT_NEAR(ini.ReadDateTime("W", "d", 0), when, 1e-6);
    EXPECT_EQ(ini.ReadDateTime("N", "word", 5), 5);
}

TEST(IniFileTest, SectionsKeysErasing) {
    TTempFolder dir;
    const String name = dir.File("s.ini");
    WriteAll(name, "[A]\nx=1\ny=2\nX=3\n[Empty]\n[B]\nz=\"q\"\n[a]\nw=4\n");
    TIniFile ini(name);
    EXPECT_EQ(Read([&](TStrings* s) { ini.ReadSections(s); }), (QStringList{"A", "Empty", "B"}));
    EXPECT_EQ(Read([&](TStrings* s) { ini.ReadSection("a", s); }), (QStringList{"x", "y"}));
    EXPECT_EQ(Read([&](TStrings* s) { ini.ReadSectionValues("B", s); }), (QStringList{"z=q"}));
    EXPECT_TRUE(ini.SectionExists("b"));
    EXPECT_FALSE(ini.SectionExists("Empty"));  // no keys: not there, as with the profile API
    EXPECT_FALSE(ini.SectionExists("C"));
    EXPECT_TRUE(ini.ValueExists("A", "Y"));
    EXPECT_FALSE(ini.ValueExists("A", "w"));

    ini.DeleteKey("A", "X");  // every copy of the key goes
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    ini.EraseSection("A");  // and every copy of the section
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(ini.ReadString("a", "w", "dflt"), "dflt");
    EXPECT_EQ(ReadAll(name), QByteArray("[Empty]\n[B]\nz=\"q\"\n"));
    // A list given to the readers is replaced, not appended to.
    TStringList sl;
    sl.Add("old");
    ini.ReadSection("B", &sl);
    EXPECT_EQ(sl.ToQStringList(), QStringList{"z"});
}

TEST(IniFileTest, RewritingKeepsCommentsAndOrder) {
    TTempFolder dir;
    const String name = dir.File("c.ini");
    WriteAll(name, "; written by hand\r\nstray=1\r\n[S]\r\n; note\r\nk = 1\r\njunk line\r\n\r\n[T]\r\nt=1\r\n");
    TIniFile ini(name);
    ini.WriteString("s", "K", "2");
    ini.WriteString("S", "new", "n");
    ini.WriteString("Новая", "Ключ", "да");
    // Lines not rewritten keep their bytes, their Windows line breaks
    // included; the lines written take the file's line break.
    EXPECT_EQ(QString::fromUtf8(ReadAll(name)), "; written by hand\r\nstray=1\r\n[S]\r\n; note\r\nk=2\r\njunk line\r\n"
                                                "new=n\r\n\r\n[T]\r\nt=1\r\n\r\n[Новая]\r\nКлюч=да\r\n");
    // Writing the value a key already has leaves the file alone.
    const QByteArray before = ReadAll(name);
    ini.WriteString("T", "T", "1");
    EXPECT_EQ(ReadAll(name), before);
}

TEST(IniFileTest, WhenChangesReachTheFile) {
    TTempFolder dir;
    const String name = dir.File("w.ini");
    {
        TIniFile ini(name);
        ini.WriteString("S", "k", "1");
        EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=1\n"));
        TIniFile other(name);  // a second object on the same file sees the change at once
        other.WriteString("S", "k", "2");
        EXPECT_EQ(ini.ReadString("S", "k", ""), "2");
    }
    {
        TMemIniFile mem(name);
        mem.WriteString("S", "m", "3");
        EXPECT_TRUE(mem.Modified());
        EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=2\n"));
        mem.UpdateFile();
        EXPECT_FALSE(mem.Modified());
        EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=2\nm=3\n"));
        mem.WriteString("S", "d", "4");
    }
    EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=2\nm=3\nd=4\n"));  // the destructor wrote it

    TMemIniFile mem(name);
    TStringList lines;
    mem.GetStrings(&lines);
    EXPECT_EQ(lines.ToQStringList(), (QStringList{"[S]", "k=2", "m=3", "d=4"}));
    lines.SetText("[X]\ny=1\n");
    mem.SetStrings(&lines);
    EXPECT_EQ(mem.ReadString("X", "y", ""), "1");
    EXPECT_EQ(mem.ReadString("S", "k", "gone"), "gone");
    mem.Rename(dir.File("renamed.ini"), false);
    mem.UpdateFile();
    EXPECT_EQ(ReadAll(dir.File("renamed.ini")), QByteArray("[X]\ny=1\n"));
    mem.Rename(name, true);
    EXPECT_EQ(mem.ReadString("S", "k", ""), "2");
    mem.Clear();
    EXPECT_TRUE(mem.Modified());
    EXPECT_EQ(mem.ReadString("S", "k", "none"), "none");
}

TEST(IniFileTest, FailedWritesRaiseAndLeaveTheFileIntact) {
    TTempFolder dir;
    // A folder that cannot hold files: its path runs through a plain file.
    WriteAll(dir.File("plain"), "x");
    const String bad = dir.File("plain/Comparison.ini");
    TIniFile ini(bad);
    try {
        ini.WriteString("S", "k", "v");
        ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Невозможно записать файл \"%1\": ").arg(bad)))
            << e.Message().toStdString();
    }
    EXPECT_EQ(ini.ReadString("S", "k", "dflt"), "dflt");  // the failed change is not kept either

    if (geteuid() != 0) {  // permissions do not stop root
        const String ro = dir.Path() + "ro";
        QDir().mkpath(ro);
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        TMemIniFile mem(ro + "/x.ini");
        mem.WriteString("S", "k", "v");
        EXPECT_THROW(mem.UpdateFile(), EIniFileException);
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A write that breaks off half way leaves the old file as it was.
    const String name = dir.File("keep.ini");
    const QByteArray original = "[S]\nk=old\n";
    WriteAll(name, original);
    TIniFile keep(name);
    TMemIniFile mem(name);
    {
        TFileSizeLimit limit(static_cast<rlim_t>(original.size() + 4));
        EXPECT_THROW(keep.WriteString("S", "k", String(1000, u'n')), EIniFileException);
        mem.WriteString("S", "long", String(1000, u'n'));
        EXPECT_THROW(mem.UpdateFile(), EIniFileException);
    }
    EXPECT_EQ(ReadAll(name), original);
    EXPECT_EQ(keep.ReadString("S", "k", ""), "old");
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), 2);  // no temporary files left behind
    mem.Rename(name, true);  // nothing left to write on destruction
}

namespace {

// A killed write leaves "<file>.tmp<pid>_<n>"; the next start removes those
// of writers that are gone, and nothing else.
TEST(IniFileTest, StaleTemporariesOfKilledWritesAreRemoved) {
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    WriteAll(name, "[S]\nk=1\n");
    // A process that has ended: its pid is free now.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    int status = 0;
    ASSERT_EQ(waitpid(gone, &status, 0), gone);
    const String stale = name + QStringLiteral(".tmp%1_7").arg(gone);
    const String live = name + QStringLiteral(".tmp%1_3").arg(getppid());
    const String foreign[] = {name + ".tmpnote", name + ".tmp12_x", dir.File("Other.ini.tmp1_1")};
    for (const String& f : {stale, live}) WriteAll(f, "[S]\nk=half");
    for (const String& f : foreign) WriteAll(f, "x");
    {
        TIniFile ini(name);
        EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
    }
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(live));
    for (const String& f : foreign) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
}

// A UTF-8 file with a byte that is no UTF-8 reads that line as
// Windows-1251; when the last of its UTF-8 letters is written away, what
// is left is a file of Windows-1251, written as it was read, without a mark
// that would make it UTF-8, and read the same way again.
TEST(IniFileTest, AFileWhoseUtf8LettersAreWrittenAwayReadsTheSame) {
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    WriteAll(name, "[Rx]\nRx type=Р331\nRx number=\xBB" "42\n");
    {
        TIniFile ini(name);
        EXPECT_EQ(ini.ReadString("Rx", "Rx number", ""), QStringLiteral("»42"));
        EXPECT_TRUE(ini.Problem().contains(QStringLiteral("строка 3 записана не в UTF-8"))) << ini.Problem().toStdString();
        ini.WriteString("Rx", "Rx type", "P331");  // Latin
    }
    EXPECT_EQ(ReadAll(name), QByteArray("[Rx]\nRx type=P331\nRx number=\xBB" "42\n"));
    TMemIniFile back(name);
    EXPECT_EQ(back.ReadString("Rx", "Rx type", ""), "P331");
    EXPECT_EQ(back.ReadString("Rx", "Rx number", ""), QStringLiteral("»42"));
    EXPECT_TRUE(back.Problem().isEmpty()) << back.Problem().toStdString();
}

// A lab's shared file: another user's (65534:100), mode 0664, kept with a
// second name (a hard link, a backup). Written by root, it keeps its owner,
// group, mode and both names, the second showing the new content too; and
// so does a file of one name.
TEST(IniFileTest, AWriteKeepsTheFilesOwnerGroupModeAndLinks) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    TTempFolder dir;
    const String name = dir.File("Comparison.ini"), second = dir.File("Comparison-lab.ini");
    const QByteArray path = QFile::encodeName(name);
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "two names" : "one name");
        QFile::remove(second);
        WriteAll(name, "[Data]\r\nNumMeas=12\r\n");
        MakeLabSharedFile(path, linked ? QFile::encodeName(second) : QByteArray());
        {
            TIniFile ini(name);
            ini.WriteString("Data", "NumMeas", "14");
        }
        ExpectLabSharedFile(path, linked ? 2u : 1u);
        EXPECT_EQ(ReadAll(name), QByteArray("[Data]\r\nNumMeas=14\r\n"));
        if (linked) EXPECT_EQ(ReadAll(second), ReadAll(name));
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), linked ? 2 : 1);
    }
}

// The content written over a file by another process that is killed at
// the step of the write given (WriteFileAtomically's steps); the process's
// wait status, -1 when it could not be made or waited for.
int WrittenInAnotherProcess(const String& name, const QByteArray& content, int killedAt) {
    const pid_t writer = fork();
    if (writer < 0) return -1;
    if (writer == 0) {
        SetFileWriteStepHook([killedAt](int at) {
            if (at == killedAt) ::raise(SIGKILL);
        });
        ::_exit(WriteFileAtomically(name, content, nullptr) ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(writer, &status, 0) == writer ? status : -1;
}

// A writer killed at any step of a write leaves the old file or the new
// one whole, as the next reading of the file finds it (the old content of a
// write in place cut short is put back then); until then the file is whole
// or its old content waits beside it. Both ways of writing: a new file
// renamed over the old one, and in place (a file with a second name).
TEST(IniFileTest, AKillAtAnyStepOfAWriteLeavesTheOldFileOrTheNew) {
    QByteArray before = "[Data]\nNumMeas=12\n", after = "[Data]\nNumMeas=14\n";
    // Long enough for a copy of several pieces.
    while (after.size() < 200 * 1024) after += "; the new content of the file, line after line\n";
    while (before.size() < 150 * 1024) before += "; the old content\n";
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place" : "by a rename");
        TTempFolder dir;
        const String name = dir.File("Comparison.ini"), second = dir.File("second.ini");
        int step = 1;
        for (;; ++step) {
            SCOPED_TRACE(step);
            QFile::remove(name);
            QFile::remove(second);
            WriteAll(name, before);
            if (linked) ASSERT_EQ(::link(QFile::encodeName(name).constData(), QFile::encodeName(second).constData()), 0);
            const int status = WrittenInAnotherProcess(name, after, step);
            ASSERT_GE(status, 0);
            if (WIFEXITED(status)) {
                // Past the last step: the write is done.
                EXPECT_EQ(WEXITSTATUS(status), 0);
                EXPECT_TRUE(ReadAll(name) == after);
                if (linked) EXPECT_TRUE(ReadAll(second) == after);
                EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), linked ? 2 : 1);
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            const QByteArray left = ReadAll(name);
            bool aside = false;
            for (const String& f : QDir(dir.Path()).entryList({QStringLiteral("Comparison.ini.old*")}, QDir::Files))
                aside = aside || ReadAll(dir.File(f)) == before;
            EXPECT_TRUE(left == before || left == after || aside);
            RemoveStaleTemporaries(name);  // as the next reading does
            const QByteArray read = ReadAll(name);
            EXPECT_TRUE(read == before || read == after);
            if (linked) EXPECT_TRUE(ReadAll(second) == read);
            EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), linked ? 2 : 1);
            if (::testing::Test::HasFailure()) break;
        }
        EXPECT_GT(step, linked ? 8 : 4);  // every step was a place to be killed at
    }
}

// A lab's shared file (65534:100, 0664, a second name) in the lab's shared
// folder, written in place by root, who is killed at a step of the write:
// the next reading by the file's own user, not root, makes it whole again
// (the old content put aside is that user's to put back), and nothing of
// the write stays beside it.
TEST(IniFileTest, AKilledWriteInPlaceIsPutBackByTheFilesOwnUser) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    QByteArray before = "[Data]\nNumMeas=12\n", after = "[Data]\nNumMeas=14\n";
    while (after.size() < 200 * 1024) after += "; the new content of the file, line after line\n";
    while (before.size() < 150 * 1024) before += "; the old content\n";
    TTempFolder dir;
    const QByteArray folder = QFile::encodeName(dir.Path());
    ASSERT_EQ(::chown(folder.constData(), 0, 100), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0775), 0);
    const String name = dir.File("Comparison.ini"), second = dir.File("second.ini");
    const QByteArray path = QFile::encodeName(name);
    int putBack = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        QFile::remove(name);
        QFile::remove(second);
        WriteAll(name, before);
        ASSERT_EQ(::chown(path.constData(), 65534, 100), 0);
        ASSERT_EQ(::chmod(path.constData(), 0664), 0);
        ASSERT_EQ(::link(path.constData(), QFile::encodeName(second).constData()), 0);
        int status = WrittenInAnotherProcess(name, after, step);
        ASSERT_GE(status, 0);
        if (WIFEXITED(status)) break;  // past the last step
        const bool half = ReadAll(name) != before && ReadAll(name) != after;
        // The next reading, by the file's own user.
        const pid_t reader = fork();
        ASSERT_GE(reader, 0);
        if (reader == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(100, 100, 100) != 0 || ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(2);
            RemoveStaleTemporaries(name);
            ::_exit(0);
        }
        ASSERT_EQ(::waitpid(reader, &status, 0), reader);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const QByteArray read = ReadAll(name);
        EXPECT_TRUE(read == before || read == after);
        EXPECT_TRUE(ReadAll(second) == read);
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), 2);
        if (half && read == before) ++putBack;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(putBack, 0);  // some kills left the file half written
}

// A settings file made read-only is not replaced behind the user's back:
// the write fails and the file stays, for root too.
TEST(IniFileTest, ReadOnlyFileIsNotReplaced) {
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    const QByteArray original = "[S]\nk=1\n";
    WriteAll(name, original);
    ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        TMemIniFile mem(name);
        mem.WriteString("S", "k", "2");
        try {
            mem.UpdateFile();
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Невозможно записать файл \"%1\": ").arg(name)));
        }
        TIniFile ini(name);
        EXPECT_THROW(ini.WriteString("S", "k", "3"), EIniFileException);
        mem.Rename(name, true);  // nothing left to write on destruction
    }
    EXPECT_EQ(ReadAll(name), original);
    EXPECT_EQ(QFileInfo(name).permissions() & QFileDevice::WriteOwner, 0);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), 1);
}

}  // namespace

namespace {

// Each encoding a settings file may come in: what reads, what the reading
// reports, and the file after one key is written: the same encoding, and a
// line with a damaged byte kept byte for byte.
TEST(IniFileTest, FilesAreReadAndWrittenBackInTheirOwnEncoding) {
    // UTF-16 with its byte-order mark, little or big end first.
    auto utf16 = [](const String& Text, bool Little) {
        QByteArray b = Little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (QChar c : Text) {
            const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
            b += Little ? lo : hi;
            b += Little ? hi : lo;
        }
        return b;
    };
    const String text16 = QStringLiteral("[Rx]\r\nRx type=Р331\r\n");
    const QByteArray utf16le = utf16(text16, true);
    const struct {
        const char* Name;
        QByteArray File;
        const char16_t* Read;  // "Rx type"
        bool Problem, Refused;
        QByteArray After;  // once "N" is written
    } cases[] = {
        {"UTF-8", "[Rx]\nRx type=Р331\n", u"Р331", false, false, "[Rx]\nRx type=Р331\nN=5\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[Rx]\nRx type=Р331\n", u"Р331", false, false,
         "\xEF\xBB\xBF[Rx]\nRx type=Р331\nN=5\n"},
        // One damaged byte in a line of its own: the rest stays UTF-8.
        {"UTF-8, a stray byte", "[Rx]\nRx type=Р331\nRx number=\xA0" "42\n", u"Р331", true, false,
         "[Rx]\nRx type=Р331\nRx number=\xA0" "42\nN=5\n"},
        // A character cut short just before a line break: the break stays.
        {"UTF-8, a character cut short", "[Rx]\nRx number=\xE2\x84\nRx type=Р331\n", u"Р331", true, false,
         "[Rx]\nRx number=\xE2\x84\nRx type=Р331\nN=5\n"},
        // ... and in the very line that is read, which is then read as
        // Windows-1251 (Р331 is "Р", a no-break space and "331" there).
        {"UTF-8, a stray byte in the value", "[Rx]\nRx type=Р331\xFF\nRx number=№7\n", u"Р\u00A0331я", true, false,
         "[Rx]\nRx type=Р331\xFF\nRx number=№7\nN=5\n"},
        // A line that starts with a byte-order mark keeps it: without it the
        // file written back would hold no UTF-8 and read as Windows-1251.
        {"UTF-8, a mark starting a line", "[Rx]\nRx type=P331\n\xEF\xBB\xBF; note\n[\xBB]\n", u"P331", true, false,
         "[Rx]\nRx type=P331\n\xEF\xBB\xBF; note\nN=5\n[\xBB]\n"},
        {"Windows-1251", "[Rx]\nRx type=\xD0" "331\n", u"Р331", false, false, "[Rx]\nRx type=\xD0" "331\nN=5\n"},
        // A comment in Windows-1251, its stray bytes many more than the
        // file's Russian letters: the file stays UTF-8, the comment is named.
        {"UTF-8 with a Windows-1251 comment",
         "[Rx]\nRx type=Р331\n; \xDD\xF2\xE0\xEB\xEE\xED\xED\xFB\xE5 \xEC\xE5\xF0\xFB\n", u"Р331", true, false,
         "[Rx]\nRx type=Р331\n; \xDD\xF2\xE0\xEB\xEE\xED\xED\xFB\xE5 \xEC\xE5\xF0\xFB\nN=5\n"},
        {"UTF-16 LE without its mark", utf16le.mid(2), u"Р331", false, false,
         utf16(QStringLiteral("[Rx]\r\nRx type=Р331\r\nN=5\r\n"), true).mid(2)},
        {"UTF-16 BE without its mark", utf16(text16, false).mid(2), u"Р331", false, false,
         utf16(QStringLiteral("[Rx]\r\nRx type=Р331\r\nN=5\r\n"), false).mid(2)},
        {"UTF-16 without its mark, cut short", utf16le.mid(2).chopped(1), nullptr, true, true, {}},
        {"UTF-16 LE", utf16le, u"Р331", false, false, utf16(QStringLiteral("[Rx]\r\nRx type=Р331\r\nN=5\r\n"), true)},
        {"UTF-16 BE", utf16(text16, false), u"Р331", false, false,
         utf16(QStringLiteral("[Rx]\r\nRx type=Р331\r\nN=5\r\n"), false)},
        {"UTF-16 cut short", utf16le.left(utf16le.size() - 1), nullptr, true, true, {}},
        {"UTF-32", QByteArray("\xFF\xFE\x00\x00[\x00\x00\x00", 8), nullptr, true, true, {}},
    };
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteAll(name, c.File);
        TIniFile ini(name);
        EXPECT_EQ(ini.ReadString("Rx", "Rx type", "dflt"), c.Read ? String::fromUtf16(c.Read) : String("dflt"));
        EXPECT_EQ(!ini.Problem().isEmpty(), c.Problem) << ini.Problem().toStdString();
        EXPECT_EQ(ini.Refused(), c.Refused);
        if (c.Problem) EXPECT_TRUE(ini.Problem().contains(name)) << ini.Problem().toStdString();
        if (c.Refused) {
            EXPECT_THROW(ini.WriteString("Rx", "N", "5"), EIniFileException);
            EXPECT_EQ(ReadAll(name), c.File);
            continue;
        }
        ini.WriteString("Rx", "N", "5");
        EXPECT_EQ(ReadAll(name), c.After);
    }
    // The lines read as Windows-1251 are named by their numbers.
    WriteAll(name, "[Rx]\nRx type=Р331, мера сопротивления\n; \xC0\xC1 comment\n[Data]\nx=\xFE\n");
    TMemIniFile damaged(name);
    EXPECT_TRUE(damaged.Problem().contains(QStringLiteral("строки 3, 5 записаны не в UTF-8"))) << damaged.Problem().toStdString();
    EXPECT_EQ(damaged.ReadString("Data", "x", ""), QStringLiteral("ю"));
}

// Windows-1251 as the test writes it, independently of the reader: the
// Russian letters and the few signs a settings file holds; U+0098 stands
// for the byte the code page leaves unassigned.
QByteArray Cp1251(const String& Text) {
    QByteArray b;
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if (u < 0x80) b += char(u);
        else if (u >= u'А' && u <= u'я') b += char(0xC0 + (u - u'А'));
        else if (u == u'ё') b += char(0xB8);
        else if (u == u'Ё') b += char(0xA8);
        else if (u == u'№') b += char(0xB9);
        else if (u == u'±') b += char(0xB1);
        else if (u == u'°') b += char(0xB0);
        else if (u == u'«') b += char(0xAB);
        else if (u == u'»') b += char(0xBB);
        else if (u == 0x98) b += char(0x98);
        else if (u == u'…') b += char(0x85);
        else ADD_FAILURE() << "no Windows-1251 form in the test's table: " << int(u);
    }
    return b;
}

// Every section and its keys with their values, as a reading finds them.
QStringList Everything(TMemIniFile& Ini) {
    QStringList out;
    for (const String& section : Read([&](TStrings* s) { Ini.ReadSections(s); }))
        out << u'[' + section + u']' << Read([&](TStrings* s) { Ini.ReadSectionValues(section, s); });
    return out;
}

// A file of an old Windows editor, Windows-1251 (no UTF-8 in it): written
// back in Windows-1251, its lines not changed byte for byte and the lines
// written in it too, while every character written has a form there and
// the bytes still read as Windows-1251; else the whole file is written in
// UTF-8 with its mark, never a file of two encodings. Every value reads
// back as written.
TEST(IniFileTest, AWindows1251FileIsWrittenBackInWindows1251) {
    // CR LF, Russian comments, a sign, and the byte the code page leaves unassigned.
    const String file = QStringLiteral("; Настройки рабочего места поверителя\r\n[Rx]\r\nRx type=МС3006\r\n"
                                       "; мера № 3 из шкафа \u0098\r\n\r\n[Data]\r\nNumMeas=12\r\n");
    const auto with = [&](const char16_t* From, const char16_t* To) {
        return String(file).replace(String::fromUtf16(From), String::fromUtf16(To));
    };
    const struct TWrite {
        const char16_t *Section, *Key, *Value;
    } rxType{u"Rx", u"Rx type", u"Р331"}, omega{u"Rx", u"Rx type", u"МС3006, 100 Ω"};
    const struct {
        const char* Name;
        std::vector<TWrite> Writes;  // each one written to the file at once
        String After;                // the text the file holds then
        bool Utf8;                   // in UTF-8 with its mark, else in Windows-1251
    } cases[] = {
        {"a Russian value over another", {rxType}, with(u"МС3006", u"Р331"), false},
        {"a key of a Russian name, signs the code page has",
         {{u"Rx", u"Допуск", u"±0,01 % при 20 °C, «эталон», ёмкость"}},
         with(u"\u0098\r\n", u"\u0098\r\nДопуск=±0,01 % при 20 °C, «эталон», ёмкость\r\n"), false},
        {"a section of a Russian name", {{u"Магазин", u"Декада", u"2"}}, file + QStringLiteral("\r\n[Магазин]\r\nДекада=2\r\n"),
         false},
        {"digits alone", {{u"Data", u"NumMeas", u"14"}}, with(u"=12", u"=14"), false},
        // "Ω" has no form in Windows-1251.
        {"a character the code page has not", {omega}, with(u"МС3006", u"МС3006, 100 Ω"), true},
        // "Р№Р№" in Windows-1251 is the UTF-8 of "йй", a word: the line would read as UTF-8.
        {"bytes that would read as UTF-8", {{u"Rx", u"Rx type", u"Р№Р№3006"}}, with(u"МС3006", u"Р№Р№3006"), true},
        // "Р№" alone is "й" in UTF-8, but among lines of Windows-1251 it reads as Windows-1251.
        {"a lone pair among lines of Windows-1251", {{u"Rx", u"Rx type", u"Р№3006"}}, with(u"МС3006", u"Р№3006"), false},
        // ... unless the rest of the line is no UTF-8: it reads as Windows-1251.
        {"such bytes in a line of Windows-1251", {{u"Rx", u"Rx type", u"МСР№3006"}}, with(u"МС3006", u"МСР№3006"), false},
        // A file written in UTF-8 is a UTF-8 file from then on.
        {"a character the code page has not, then one it has", {omega, rxType}, with(u"МС3006", u"Р331"), true},
    };
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteAll(name, Cp1251(file));
        TIniFile ini(name);
        EXPECT_EQ(ini.ReadString("Rx", "Rx type", ""), QStringLiteral("МС3006"));
        for (const TWrite& w : c.Writes)
            ini.WriteString(String::fromUtf16(w.Section), String::fromUtf16(w.Key), String::fromUtf16(w.Value));
        const QByteArray after = ReadAll(name);
        if (c.Utf8) EXPECT_TRUE(after == "\xEF\xBB\xBF" + c.After.toUtf8()) << after.toStdString();
        else EXPECT_TRUE(after == Cp1251(c.After)) << after.toStdString();
        TMemIniFile back(name);
        EXPECT_TRUE(back.Problem().isEmpty()) << back.Problem().toStdString();
        const TWrite& last = c.Writes.back();
        EXPECT_EQ(back.ReadString(String::fromUtf16(last.Section), String::fromUtf16(last.Key), ""),
                  String::fromUtf16(last.Value));
        EXPECT_EQ(Everything(back), Everything(ini));
    }
}

// A file's lines are weighed, never one pair of its bytes. A file of an old
// Windows editor whose lines hold a pair of bytes that is UTF-8 too ("М»" of
// "«ВНИИМ»", "ПЁ", "Т№"): every line reads as Windows-1251, as its writer
// meant it, nothing reads as "\uFFFD", the reading finds nothing wrong, and
// a value written leaves the file in Windows-1251 with every byte it did
// not change. In a file of UTF-8 the same characters read as UTF-8, and a
// line of Windows-1251 reads as Windows-1251 among the lines of UTF-8.
TEST(IniFileTest, LinesAreWeighedNotOnePairOfBytes) {
    const String lab = QStringLiteral("; поверено во «ВНИИМ»\r\n[Data]\r\nNumMeas=12\r\nR20 Value=0,001\r\n[Rref]\r\n"
                                      "Rref type=Р331\r\n[Rx]\r\nRx type=МС3006\r\nRx number=№ 5\r\n");
    const struct {
        const char* Name;
        QByteArray File;
        String Text;  // how every line reads
        bool Windows1251;
    } cases[] = {
        {"Windows-1251, a comment with «ВНИИМ»", Cp1251(lab), lab, true},
        {"Windows-1251, lines UTF-8 by their bytes alone", Cp1251(lab + QStringLiteral("; М»\r\nRx owner=ПЁ\r\n")),
         lab + QStringLiteral("; М»\r\nRx owner=ПЁ\r\n"), true},
        {"Windows-1251, only lines UTF-8 by accident", Cp1251(QStringLiteral("[Rx]\r\nRx type=ПЁ\r\nRx number=Т№2\r\n")),
         QStringLiteral("[Rx]\r\nRx type=ПЁ\r\nRx number=Т№2\r\n"), true},
        // "Р№17" is "й17" in UTF-8, "С…" "х".
        {"Windows-1251, lines UTF-8 by small letters alone", Cp1251(lab + QStringLiteral("Rref number=Р№17\r\nRx owner=С…\r\n")),
         lab + QStringLiteral("Rref number=Р№17\r\nRx owner=С…\r\n"), true},
        {"UTF-8 with the same characters", QStringLiteral("[Rx]\nRx type=Р331\nRx number=\u03E8\u04B9\n").toUtf8(),
         QStringLiteral("[Rx]\nRx type=Р331\nRx number=\u03E8\u04B9\n"), false},
        {"UTF-8 with a line of Windows-1251",
         "[Rx]\nRx type=Р331\n" + Cp1251(QStringLiteral("; поверено во «ВНИИМ»")) + "\nRx number=№ 5\n",
         QStringLiteral("[Rx]\nRx type=Р331\n; поверено во «ВНИИМ»\nRx number=№ 5\n"), false},
    };
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteAll(name, c.File);
        TIniFile ini(name);
        const QStringList lines = Read([&](TStrings* s) { ini.GetStrings(s); });
        EXPECT_EQ(lines, c.Text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts));
        EXPECT_FALSE(lines.join(u'\n').contains(QChar(0xFFFD)));
        // A line of Windows-1251 in a file of UTF-8 is named; a file of one
        // encoding has nothing to name.
        EXPECT_EQ(ini.Problem().isEmpty(), c.Windows1251 || !c.File.contains(Cp1251(QStringLiteral("«ВНИИМ»"))))
            << ini.Problem().toStdString();
        if (!ini.Problem().isEmpty())
            EXPECT_TRUE(ini.Problem().contains(QStringLiteral("строка 3 записана не в UTF-8, как остальной файл, а в "
                                                              "кодировке Windows-1251")))
                << ini.Problem().toStdString();
        ini.WriteString("Rx", "Rx type", QStringLiteral("Р4030"));
        const QByteArray after = ReadAll(name);
        if (c.Windows1251) {
            String text = c.Text;
            text.replace(QRegularExpression(QStringLiteral("Rx type=[^\r]*")), QStringLiteral("Rx type=Р4030"));
            EXPECT_TRUE(after == Cp1251(text)) << after.toStdString();
        } else {
            EXPECT_TRUE(after == QByteArray(c.File).replace(QStringLiteral("Р331").toUtf8(), QStringLiteral("Р4030").toUtf8()))
                << after.toStdString();
        }
        TMemIniFile back(name);
        EXPECT_EQ(Everything(back), Everything(ini));
        EXPECT_EQ(back.ReadString("Rx", "Rx type", ""), QStringLiteral("Р4030"));
    }
}

// A Windows-1251 file of 600 KB is written back at its own size; a
// character it has no form for would make it UTF-8, twice the size, and
// beyond the largest file the reader takes: that write is refused and the
// file stays as it was.
TEST(IniFileTest, AWindows1251FileKeepsItsSize) {
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    QByteArray original = "[Data]\r\nNumMeas=12\r\n";
    while (original.size() < 600 * 1024) original += Cp1251(QStringLiteral("; Настройки рабочего места поверителя\r\n"));
    WriteAll(name, original);
    TIniFile ini(name);
    ini.WriteString("Rx", "Rx type", QStringLiteral("МС3006"));
    QByteArray expected = original + Cp1251(QStringLiteral("\r\n[Rx]\r\nRx type=МС3006\r\n"));
    EXPECT_TRUE(ReadAll(name) == expected);
    try {
        ini.WriteString("Rx", "Rx type", QStringLiteral("100 Ω"));
        ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Файл настроек «%1» не записан: с этими изменениями он стал бы больше "
                                              "1 МБ, а такой файл программа не читает.")
                                   .arg(name));
    }
    EXPECT_TRUE(ReadAll(name) == expected);
    TMemIniFile back(name);
    EXPECT_EQ(back.ReadString("Rx", "Rx type", ""), QStringLiteral("МС3006"));
    // Held in memory, the change refused and then taken back: the write
    // that failed made nothing UTF-8, and the file stays Windows-1251.
    back.WriteString("Rx", "Rx type", QStringLiteral("100 Ω"));
    EXPECT_THROW(back.UpdateFile(), EIniFileException);
    back.WriteString("Rx", "Rx type", QStringLiteral("Р4030"));
    back.UpdateFile();
    EXPECT_TRUE(ReadAll(name) == original + Cp1251(QStringLiteral("\r\n[Rx]\r\nRx type=Р4030\r\n")));
}

// A file larger than any settings file is refused without being read: the
// defaults apply, nothing is written to it, and the reading is quick.
// UTF-16 without its mark into which a character is written that would
// hide it (one whose lower half is a zero byte): written with the mark now,
// so that it reads back as written.
TEST(IniFileTest, Utf16WithoutItsMarkGetsItWhenItWouldReadOtherwise) {
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    const String text = QStringLiteral("[Rx]\r\nRx type=Р331\r\n");
    WriteAll(name, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    {
        TIniFile ini(name);
        ini.WriteString("Rx", "Rx type", QStringLiteral("\u0100\u4E00"));
    }
    EXPECT_TRUE(ReadAll(name).startsWith("\xFF\xFE"));
    TMemIniFile back(name);
    EXPECT_EQ(back.ReadString("Rx", "Rx type", ""), QStringLiteral("\u0100\u4E00"));
    EXPECT_TRUE(back.Problem().isEmpty());
}

// Line breaks as the file has them: lines not rewritten keep theirs, lines
// written take the file's (its first break), and a last line without a
// break keeps none while it stays last.
TEST(IniFileTest, LinesKeepTheirBreaksAndWrittenLinesTakeTheFiles) {
    const struct {
        const char* Name;
        QByteArray File, After;  // once k=2 and n=3 are written to [S]
    } cases[] = {
        {"Windows", "; a\r\n[S]\r\nk=1\r\n\r\n[T]\r\nt=1\r\n", "; a\r\n[S]\r\nk=2\r\nn=3\r\n\r\n[T]\r\nt=1\r\n"},
        {"CR alone", "; a\r[S]\rk=1\r\r[T]\rt=1\r", "; a\r[S]\rk=2\rn=3\r\r[T]\rt=1\r"},
        {"mixed, the first break the file's", "; a\r\n[S]\nk=1\r\n[T]\rt=1", "; a\r\n[S]\nk=2\r\nn=3\r\n[T]\rt=1"},
        {"no break after the last line", "[S]\r\nk=1", "[S]\r\nk=2\r\nn=3\r\n"},
        {"one line, no break at all", "[S]", "[S]\nk=2\nn=3\n"},
    };
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteAll(name, c.File);
        TMemIniFile ini(name);
        ini.WriteString("S", "k", "2");
        ini.WriteString("S", "n", "3");
        ini.UpdateFile();
        EXPECT_EQ(ReadAll(name), c.After);
    }
}

// What stands at the name and is no plain file is refused at once, unread,
// and never replaced; symbolic links are followed to the end of their
// chain, written through and kept.
TEST(IniFileTest, OnlyAPlainFileIsReadAndWrittenThroughItsLinks) {
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    const QByteArray path = QFile::encodeName(name);
    const struct {
        const char* Name;
        const char16_t* Kind;
        std::function<bool()> Make;
    } cases[] = {
        {"folder", u"папка", [&] { return QDir().mkdir(name); }},
        {"link to a device", u"устройство", [&] { return ::symlink("/dev/zero", path.constData()) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Make());
        TIniFile ini(name);
        EXPECT_TRUE(ini.Refused());
        EXPECT_TRUE(ini.Problem().startsWith(QStringLiteral("Вместо файла настроек «%1» находится %2.")
                                                 .arg(name, String::fromUtf16(c.Kind))))
            << ini.Problem().toStdString();
        EXPECT_THROW(ini.WriteString("S", "k", "v"), EIniFileException);
        EXPECT_FALSE(QFileInfo(name).isFile() && !QFileInfo(name).isSymLink());
        QDir().rmdir(name);
        QFile::remove(name);
    }
    // A named pipe, tried in a child that an alarm ends should the reader
    // wait there for a writer.
    ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(30);
        TIniFile ini(name);
        const String says = QStringLiteral("Вместо файла настроек «%1» находится именованный канал.").arg(name);
        ::_exit(ini.Refused() && ini.Problem().startsWith(says) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "the reader waited for a writer";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct stat st {};
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    QFile::remove(name);
    // Comparison.ini -> links/mid.ini -> ../real.ini
    ASSERT_TRUE(QDir().mkdir(dir.File("links")));
    WriteAll(dir.File("real.ini"), "[S]\nk=1\n");
    ASSERT_EQ(::symlink("../real.ini", QFile::encodeName(dir.File("links/mid.ini")).constData()), 0);
    ASSERT_EQ(::symlink("links/mid.ini", path.constData()), 0);
    {
        TIniFile ini(name);
        EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
        ini.WriteString("S", "k", "2");
    }
    EXPECT_TRUE(QFileInfo(name).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.File("links/mid.ini")).isSymLink());
    EXPECT_EQ(ReadAll(dir.File("real.ini")), QByteArray("[S]\nk=2\n"));
    // A chain in a circle is written nowhere.
    QFile::remove(dir.File("real.ini"));
    ASSERT_EQ(::symlink("Comparison.ini", QFile::encodeName(dir.File("real.ini")).constData()), 0);
    TMemIniFile circle(name);
    circle.WriteString("S", "k", "3");
    EXPECT_THROW(circle.UpdateFile(), EIniFileException);
    circle.Rename(name, true);  // nothing left to write on destruction
}

// A write never makes a file the reader would refuse: the file stays as
// it was, and the reader still takes it.
TEST(IniFileTest, AWriteNeverMakesTheFileTooLargeToRead) {
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    const QByteArray original = "[S]\nk=1\n;" + QByteArray(TMemIniFile::MaxFileSize - 11, ';') + "\n";
    ASSERT_EQ(original.size(), TMemIniFile::MaxFileSize - 1);
    WriteAll(name, original);
    TIniFile ini(name);
    ASSERT_FALSE(ini.Refused());
    ini.WriteString("S", "k", "2");  // the same size
    try {
        ini.WriteString("S", "new", "value");
        ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Файл настроек «%1» не записан: с этими изменениями он стал бы больше "
                                              "1 МБ, а такой файл программа не читает.")
                                   .arg(name));
    }
    const QByteArray after = ReadAll(name);
    EXPECT_EQ(after.size(), original.size());
    EXPECT_TRUE(after.startsWith("[S]\nk=2\n"));
    TMemIniFile back(name);
    EXPECT_FALSE(back.Refused());
    EXPECT_EQ(back.ReadString("S", "new", "none"), "none");
}

// The program's watch over its settings file: its own writes, through any
// ini object, keep it as it knew it; a change by another hand is noted by
// the next reading; a file the start refused is written by none.
TEST(IniFileTest, TheWatchTellsChangesByAnotherHand) {
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    WriteAll(name, "[S]\nk=1\n");
    {
        TIniFile start(name);
        TIniFileWatch watch(start);
        EXPECT_FALSE(watch.RefusedAtStart());
        TIniFile(name).WriteString("S", "k", "2");
        TMemIniFile other(name);
        other.WriteString("T", "t", "1");
        other.UpdateFile();
        EXPECT_FALSE(TMemIniFile(name).ReadString("S", "k", "") != "2");
        EXPECT_FALSE(watch.ChangedElsewhere());
        WriteAll(name, "[S]\nk=9\n");  // another program
        EXPECT_FALSE(watch.ChangedElsewhere());  // not read yet
        TMemIniFile close(name);
        EXPECT_TRUE(watch.ChangedElsewhere());
        // The program's own write after it does not hide the change.
        TIniFile(name).WriteString("S", "k", "3");
        EXPECT_TRUE(watch.ChangedElsewhere());
    }
    // Gone since the start: nothing to lose.
    {
        TIniFile start(name);
        TIniFileWatch watch(start);
        QFile::remove(name);
        TMemIniFile close(name);
        EXPECT_FALSE(watch.ChangedElsewhere());
    }
    // Refused at the start: no write reaches it, even once it could be read.
    WriteAll(name, "[S]\nk=1\n;" + QByteArray(TMemIniFile::MaxFileSize, ';'));
    {
        TIniFile start(name);
        TIniFileWatch watch(start);
        EXPECT_TRUE(watch.RefusedAtStart());
        WriteAll(name, "[S]\nk=1\n");
        TIniFile later(name);
        EXPECT_FALSE(later.Refused());
        EXPECT_THROW(later.WriteString("S", "k", "2"), EIniFileException);
        EXPECT_TRUE(watch.ChangedElsewhere());
        EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=1\n"));
    }
    // No watch: written as ever.
    TIniFile(name).WriteString("S", "k", "2");
    EXPECT_EQ(ReadAll(name), QByteArray("[S]\nk=2\n"));
}

TEST(IniFileTest, FilesBeyondTheSizeLimitAreRefusedUnread) {
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    WriteAll(name, "[Data]\nNumMeas=12\n");
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(TMemIniFile::MaxFileSize + 1));  // the rest reads as zeros
    }
    const QFileInfo before(name);
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory);
        std::unique_ptr<TMemIniFile> ini = memory ? std::make_unique<TMemIniFile>(name) : std::make_unique<TIniFile>(name);
        EXPECT_TRUE(ini->Refused());
        EXPECT_TRUE(ini->Problem().contains(name));
        EXPECT_TRUE(ini->Problem().contains(QStringLiteral("слишком велик"))) << ini->Problem().toStdString();
        EXPECT_EQ(ini->ReadInteger("Data", "NumMeas", 8), 8);
        if (memory) {
            ini->WriteInteger("Data", "NumMeas", 20);
            EXPECT_THROW(ini->UpdateFile(), EIniFileException);
            ini->Rename(name, true);  // nothing left to write on destruction
        } else {
            EXPECT_THROW(ini->WriteInteger("Data", "NumMeas", 20), EIniFileException);
        }
    }
    const QFileInfo after(name);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.lastModified(), before.lastModified());
    EXPECT_TRUE(ReadAll(name).startsWith("[Data]\nNumMeas=12\n"));
}

}  // namespace

namespace {

// What the heap holds while a piece of work runs: its largest block and its
// peak above where it stood at the start, as the sanitizer's allocator
// tells them. Only sanitized builds can watch; elsewhere the watch is off.
class THeapWatch {
public:
    static bool Available() {
#ifdef INI_TEST_HEAP_WATCH
        return true;
#else
        return false;
#endif
    }
    THeapWatch() {
#ifdef INI_TEST_HEAP_WATCH
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&Allocated, &Freed) != 0;
        (void)installed;
#endif
        Now = Peak = Largest = 0;
        On = true;
    }
    ~THeapWatch() { On = false; }
    std::int64_t PeakBytes() const { return Peak; }
    std::int64_t LargestBlock() const { return Largest; }

private:
    static inline std::atomic<bool> On{false};
    static inline std::atomic<std::int64_t> Now{0}, Peak{0}, Largest{0};
    static void Allocated(const volatile void*, std::size_t size) {
        if (!On) return;
        const std::int64_t n = Now += static_cast<std::int64_t>(size);
        for (std::int64_t p = Peak; n > p && !Peak.compare_exchange_weak(p, n);) {
        }
        for (std::int64_t l = Largest; static_cast<std::int64_t>(size) > l && !Largest.compare_exchange_weak(l, size);) {
        }
    }
    static void Freed(const volatile void* ptr) {
#ifdef INI_TEST_HEAP_WATCH
        if (On && ptr) Now -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(ptr)));
#else
        (void)ptr;
#endif
    }
};

// A settings file of a few lines takes a few kilobytes to read, not room
// for the largest file the reader would take.
TEST(IniFileSizeTest, ASmallFileIsReadInLittleMemory) {
    if (!THeapWatch::Available()) GTEST_SKIP() << "the heap is watched in sanitized builds";
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    WriteAll(name, "[Data]\nNumMeas=12\n");
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory);
        THeapWatch heap;
        std::unique_ptr<TMemIniFile> ini = memory ? std::make_unique<TMemIniFile>(name) : std::make_unique<TIniFile>(name);
        EXPECT_EQ(ini->ReadInteger("Data", "NumMeas", 8), 12);
        EXPECT_LT(heap.LargestBlock(), 64 * 1024);
        EXPECT_LT(heap.PeakBytes(), 256 * 1024);
    }
}

// Any file the reader takes, up to the largest, is read and written back
// in at most four times its size of memory, whatever its lines are like.
TEST(IniFileSizeTest, TheLargestFileTakenIsReadAndWrittenInFourTimesItsSize) {
    if (!THeapWatch::Available()) GTEST_SKIP() << "the heap is watched in sanitized builds";
    const qsizetype size = TMemIniFile::MaxFileSize - 1;
    const QByteArray head = "[Data]\nNumMeas=12\n";
    // The head, then line(0), line(1)... as long as they fit, then a comment to the size.
    const auto lines = [&](const std::function<QByteArray(int)>& line, qsizetype to) {
        QByteArray b = head;
        for (int i = 0;; ++i) {
            const QByteArray l = line(i);
            if (b.size() + l.size() >= to) break;
            b += l;
        }
        return b + QByteArray(to - b.size() - 1, ';') + '\n';
    };
    const auto fill = [&](const QByteArray& line, qsizetype to) { return lines([&](int) { return line; }, to); };
    // a, b, ... z, aa, ab...: the shortest names that are all different.
    const auto letters = [](int i) {
        QByteArray n;
        for (++i; i > 0; i = (i - 1) / 26) n.prepend(char('a' + (i - 1) % 26));
        return n;
    };
    const auto utf16 = [&](const char* number) {
        String t = QStringLiteral("[Data]\nNumMeas=%1\n").arg(QString::fromLatin1(number));
        const String line = QStringLiteral("Rx type=Р331, мера сопротивления\n");
        while ((t.size() + line.size()) * 2 + 2 < size) t += line;
        t += String((size - 2) / 2 - t.size() - 1, u';') + u'\n';
        return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    };
    const auto changed = [](QByteArray b) { return b.replace("NumMeas=12", "NumMeas=14"); };
    const QByteArray longLine = head + ';' + QByteArray(size - head.size() - 2, 'x') + '\n';
    const QByteArray settings = fill("Rx number=№ 0042, мера сопротивления\n", size);
    const QByteArray comments = fill("; Настройки рабочего места поверителя\n", size);
    // The shortest lines there are: a line's own bookkeeping must not
    // outgrow its text.
    const QByteArray keys = fill("k=v\n", size);
    const QByteArray blanks = fill("\n", size);
    // Sections: each one's own bookkeeping must not outgrow its header.
    const QByteArray headers = lines([&](int i) { return '[' + letters(i) + "]\n"; }, size);
    const QByteArray oneHeader = fill("[a]\n", size);
    const QByteArray headersCrLf = fill("[a]\r\n", size);
    const QByteArray bracketsOnly = fill("[\n", size);  // a header without ']' names its section by the rest of the line
    const QByteArray emptyKeys = lines([&](int i) { return '[' + letters(i) + "]\nk=\n"; }, size);
    const QByteArray letterKeys = fill("[ab]\na=\nb=\nc=\n", size);
    const QByteArray blanksBetween = fill("[a]\n\n", size);
    // The shapes that once cost a search of the whole text at every look
    // for a section or a key: four-letter headers, numbered ones, one line
    // of brackets, a section of keys all different.
    const QByteArray fourLetterHeaders = fill("[abcd]\n", size);
    const QByteArray numberedHeaders = lines([](int i) { return "[s" + QByteArray::number(i) + "]\n"; }, size);
    const QByteArray brackets = head + 'x' + QByteArray(size - head.size() - 2, '[') + '\n';
    const QByteArray differentKeys = lines([&](int i) { return letters(i) + "=\n"; }, size);
    // Lines kept byte for byte, as short as they come: a stray byte each,
    // in a file marked UTF-8, or beside a Russian letter in one that is not.
    const QByteArray strayBytes = "\xEF\xBB\xBF" + fill("\xFF\n", size - 3);
    const QByteArray strayAndLetters = fill("\xD1\x8F\xFF\n", size);
    const QByteArray windows1251 =
        fill("; \xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8 \xF0\xE0\xE1\xEE\xF7\xE5\xE3\xEE \xEC\xE5\xF1\xF2\xE0\n", size);
    const struct {
        const char* Name;
        QByteArray File, After;  // After: the file written back, when it is the same but the changed line
    } cases[] = {
        {"one long line", longLine, changed(longLine)},
        {"settings lines", settings, changed(settings)},
        {"Russian comments", comments, changed(comments)},
        {"short keys", keys, changed(keys)},
        {"blank lines", blanks, changed(blanks)},
        {"UTF-16", utf16("12"), utf16("14")},
        {"section headers", headers, changed(headers)},
        {"one section header again and again", oneHeader, changed(oneHeader)},
        {"section headers ending in CR LF", headersCrLf, changed(headersCrLf)},
        {"headers of a bracket alone", bracketsOnly, changed(bracketsOnly)},
        {"sections of one empty key", emptyKeys, changed(emptyKeys)},
        {"one-letter keys under many sections", letterKeys, changed(letterKeys)},
        {"blank lines between headers", blanksBetween, changed(blanksBetween)},
        {"four-letter section headers", fourLetterHeaders, changed(fourLetterHeaders)},
        {"numbered section headers", numberedHeaders, changed(numberedHeaders)},
        {"one line of brackets", brackets, changed(brackets)},
        {"keys all different in one section", differentKeys, changed(differentKeys)},
        {"lines of a stray byte", strayBytes, changed(strayBytes)},
        {"lines of a letter and a stray byte", strayAndLetters, changed(strayAndLetters)},
        // Of an earlier installation: written back in Windows-1251, a
        // byte a Russian letter, the largest file taken too.
        {"Windows-1251", windows1251, changed(windows1251)},
    };
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_LE(c.File.size(), size);
        WriteAll(name, c.File);
        {
            THeapWatch heap;
            TIniFile ini(name);
            EXPECT_FALSE(ini.Refused()) << ini.Problem().toStdString();
            ini.WriteInteger("Data", "NumMeas", 14);
            EXPECT_LE(heap.PeakBytes(), 4 * c.File.size())
                << "peak " << double(heap.PeakBytes()) / double(c.File.size()) << " times the file";
        }
        TMemIniFile back(name);
        EXPECT_EQ(back.ReadInteger("Data", "NumMeas", 8), 14);
        if (!c.After.isEmpty()) EXPECT_TRUE(ReadAll(name) == c.After);
    }
}

// A file beyond the limit is refused unread, the message says the limit,
// and the file stays as it was, byte for byte.
TEST(IniFileSizeTest, TheRefusalSaysTheLimit) {
    const struct {
        qint64 Size;
        const char* Says;
    } cases[] = {
        {TMemIniFile::MaxFileSize + 1, "слишком велик: 1025 КБ (файл настроек программы не бывает больше 1 МБ)."},
        {100LL * 1024 * 1024, "слишком велик: 100 МБ (файл настроек программы не бывает больше 1 МБ)."},
    };
    TTempFolder dir;
    const String name = dir.File("Comparison.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        WriteAll(name, "[Data]\nNumMeas=12\n;");
        {
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(c.Size));
        }
        const QByteArray before = ReadAll(name);
        TIniFile ini(name);
        EXPECT_TRUE(ini.Refused());
        EXPECT_EQ(ini.Problem(), QStringLiteral("Файл настроек «%1» ").arg(name) + QString::fromUtf8(c.Says) +
                                     QStringLiteral("\nФайл не прочитан и оставлен без изменений: действуют настройки по "
                                                    "умолчанию, и в этот файл они не записываются."));
        EXPECT_THROW(ini.WriteInteger("Data", "NumMeas", 20), EIniFileException);
        EXPECT_TRUE(ReadAll(name) == before);
    }
    // A device that never ends is no file: refused at once, unread.
    TMemIniFile endless(QStringLiteral("/dev/zero"));
    EXPECT_TRUE(endless.Refused());
    EXPECT_TRUE(endless.Problem().contains(QStringLiteral("находится устройство"))) << endless.Problem().toStdString();
    // A plain file that tells no size and holds more (the kernel's list of
    // its symbols) is refused once it passes the limit.
    const String untold = QStringLiteral("/proc/kallsyms");
    QFile probe(untold);
    if (QFileInfo(untold).isFile() && QFileInfo(untold).size() == 0 && probe.open(QIODevice::ReadOnly) &&
        probe.read(TMemIniFile::MaxFileSize + 1).size() > TMemIniFile::MaxFileSize) {
        TMemIniFile symbols(untold);
        EXPECT_TRUE(symbols.Refused());
        EXPECT_TRUE(symbols.Problem().contains(QStringLiteral("1025 КБ"))) << symbols.Problem().toStdString();
    } else {
        std::printf("[  NOTE    ] no /proc/kallsyms of more than 1 MB: a file that tells no size is not tried\n");
    }
}

}  // namespace
