// The settings file kept as the user wrote it, tried through the program
// with files of other editors and odd files: a comment in another encoding
// garbles nothing, the close never writes a file the next start would
// refuse, nor one the start refused or could not read, nor one changed on
// disk since the start; what is no plain file is refused at once and left
// alone, a chain of links keeps its links, line breaks stay as they were,
// UTF-16 without its byte-order mark is read and written back as such,
// and so is a file in Windows-1251, at its own size.
#include "tests/reliability/ReliabilityFixture.h"

#include "numedits/NumEdit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sched.h>
#include <unistd.h>

namespace {

using SettingsFileKept = StartOverFilesTest;

// The edit's last Erase characters typed over with Text, as the operator
// does it: a click into the edit, End, Backspace, the new text.
void RetypeTail(TEdit* Edit, int Erase, const String& Text) {
    TestHooks::Click(Edit, TPoint(Edit->Width() / 2, Edit->Height() / 2));
    TestHooks::PressKey(VK_END);
    for (int i = 0; i < Erase; ++i) TestHooks::PressKey(VK_BACK);
    TestHooks::TypeText(Text);
}

// The close's refusal, and after it, on a line of its own, why.
const String WriteFailed = QStringLiteral("Невозможно сохранение настроек в файле Comparison.ini\n");

QByteArray Cp1251(const String& Text) {
    QByteArray b;
    for (QChar c : Text) {
        const char16_t u = c.unicode();
        if (u < 0x80) b += char(u);
        else if (u >= u'А' && u <= u'я') b += char(0xC0 + (u - u'А'));
        else if (u == u'ё') b += char(0xB8);
        else if (u == u'Ё') b += char(0xA8);
        else if (u == u'№') b += char(0xB9);
        else if (u == u'«') b += char(0xAB);
        else if (u == u'»') b += char(0xBB);
        else b += '?';
    }
    return b;
}

// Each line in Windows-1251 with its CR LF, in the order given, in the file's bytes.
void ExpectWindows1251LinesInOrder(const QByteArray& File, const QStringList& Lines) {
    qsizetype at = 0;
    for (const String& line : Lines) {
        at = File.indexOf(Cp1251(line) + "\r\n", at);
        EXPECT_GE(at, 0) << line.toStdString() << " is not in the file:\n" << File.toStdString();
        if (at < 0) break;
    }
}

QByteArray Utf16(const String& Text, bool Little) {
    QByteArray b;
    for (QChar c : Text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        b += Little ? lo : hi;
        b += Little ? hi : lo;
    }
    return b;
}

String FromUtf16(const QByteArray& Bytes, bool Little) {
    String t;
    for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(Bytes[i]), b = static_cast<unsigned char>(Bytes[i + 1]);
        t += QChar(char16_t(Little ? (b << 8 | a) : (a << 8 | b)));
    }
    return t;
}

// One UTF-8 file with a comment line in Windows-1251 (a line pasted from an
// older file): the lines the program wrote read as written, the odd line
// reads as Windows-1251, is named and stays as it was, and the close writes
// the texts back as read.
TEST_F(SettingsFileKept, OneWindows1251CommentGarblesNothing) {
    const QByteArray comment = "; " + Cp1251(QStringLiteral("Эталонные меры лаборатории, проверено Ивановым"));
    const QByteArray original = "[Rx]\nRx type=Р331\n" + comment + "\n[Rref]\nRref type=МС3006\n";
    Put(IniPath(), original);
    Restart();
    EXPECT_EQ(Main->Rx_Type->Text(), QStringLiteral("Р331"));
    EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("МС3006"));
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Type, mtWarning);
    EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("строка 3 записана не в UTF-8, как остальной файл, а в кодировке "
                                                          "Windows-1251")))
        << Boxes.Last().Text.toStdString();
    ASSERT_TRUE(Main->CloseQuery());
    const QByteArray after = Bytes(IniPath());
    EXPECT_TRUE(after.startsWith("[Rx]\nRx type=Р331\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("\n" + comment + "\n"));
    EXPECT_TRUE(after.contains("\nRref type=МС3006\n"));
    // And so at every start after it.
    Restart();
    EXPECT_EQ(Main->Rx_Type->Text(), QStringLiteral("Р331"));
    EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("МС3006"));
}

// Files the start takes, up to the largest, that the close's keys would
// make larger than any file the start takes: the close says it cannot
// write, the file stays as it was, and the next start takes it again. A
// Windows-1251 file of 600 KB stays Windows-1251, a byte a Russian letter:
// the close writes it back at about its own size.
TEST_F(SettingsFileKept, TheCloseNeverWritesAFileTheNextStartWouldRefuse) {
    const qsizetype limit = TMemIniFile::MaxFileSize;
    const QByteArray head = "[Data]\nNumMeas=12\n";
    const auto comments = [&](const QByteArray& Line, qsizetype To) {
        QByteArray b = head;
        while (b.size() + Line.size() <= To) b += Line;
        return b + QByteArray(To - b.size(), ';');
    };
    const QByteArray russian = "; " + Cp1251(QStringLiteral("Настройки рабочего места поверителя")) + "\n";
    const struct {
        const char* Name;
        QByteArray File;
        bool Written;
    } cases[] = {
        {"comments to 1 MB less a byte", comments("; comment\n", limit - 2) + '\n', false},
        {"1 MB without a break after its last line", comments("; comment\n", limit), false},
        {"Windows-1251 to 1 MB less a byte", comments(russian, limit - 2) + '\n', false},
        {"600 KB in Windows-1251", comments(russian, 600 * 1024 - 1) + '\n', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_LE(c.File.size(), limit);
        Put(IniPath(), c.File);
        Restart();
        ASSERT_EQ(Boxes.Count(), 0) << Boxes.Last().Text.toStdString();
        EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
        Main->IE_NumMeas->SetValue(14);
        ASSERT_TRUE(Main->CloseQuery());
        const QByteArray after = Bytes(IniPath());
        if (c.Written) {
            EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
            // The file's own bytes, the one changed, then the window's keys.
            EXPECT_TRUE(after.startsWith(QByteArray(c.File).replace("NumMeas=12", "NumMeas=14")));
            EXPECT_LE(after.size(), c.File.size() + 4 * 1024);
        } else {
            ASSERT_EQ(Boxes.Count(), 1);
            EXPECT_EQ(Boxes.Last().Text, WriteFailed + QStringLiteral("Файл настроек «%1» не записан: с этими изменениями "
                                                                      "он стал бы больше 1 МБ, а такой файл программа не "
                                                                      "читает.")
                                                           .arg(IniPath()));
            EXPECT_TRUE(after == c.File);
        }
        Restart();
        EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
        EXPECT_EQ(Main->IE_NumMeas->Value(), c.Written ? 14 : 12);
    }
}

// The text of the close that leaves a file another hand changed meanwhile.
String ChangedMeanwhile() {
    return QStringLiteral("Файл настроек «%1» изменён после запуска программы (вручную или другой программой). Чтобы "
                          "эти изменения не пропали, настройки программы в него не записаны: файл оставлен как есть.")
        .arg(SettingsFileName());
}

// A file the start refused (too large) and the user repaired while the
// program ran, and a file another program changed while the program ran:
// the close says so and leaves the file as it found it.
TEST_F(SettingsFileKept, AFileChangedSinceTheStartIsNotWrittenOver) {
    const QByteArray repaired = "[Data]\nNumMeas=12\nInterval=7\n";
    // Too large: refused at the start.
    Put(IniPath(), "[Data]\nNumMeas=12\n;" + QByteArray(TMemIniFile::MaxFileSize, ';') + "\n");
    Restart();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("в этот файл они не записываются")));
    EXPECT_EQ(Main->IE_NumMeas->Value(), 8);
    Put(IniPath(), repaired);
    ASSERT_TRUE(Main->CloseQuery());
    ASSERT_EQ(Boxes.Count(), 2);
    EXPECT_EQ(Boxes.Last().Type, mtWarning);
    EXPECT_EQ(Boxes.Last().Text, ChangedMeanwhile());
    EXPECT_TRUE(Bytes(IniPath()) == repaired);

    // Read at the start, then changed by another program.
    Restart();
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
    EXPECT_EQ(Main->IE_Interval->Value(), 7);
    const QByteArray other = "[Data]\nNumMeas=20\nInterval=7\n; written by another program\n";
    Put(IniPath(), other);
    Main->IE_NumMeas->SetValue(14);
    ASSERT_TRUE(Main->CloseQuery());
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, ChangedMeanwhile());
    EXPECT_TRUE(Bytes(IniPath()) == other);

    // The next run took the file as it is; its close writes.
    Restart();
    EXPECT_EQ(Main->IE_NumMeas->Value(), 20);
    Main->IE_NumMeas->SetValue(14);
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_EQ(Boxes.Count(), 0);
    TMemIniFile back(IniPath());
    EXPECT_EQ(back.ReadInteger(QStringLiteral("Data"), QStringLiteral("NumMeas"), 0), 14);
}

// The program's files reached as a user other than root for as long as the
// object lives, so that permission bits hold: a test run by root reaches
// them as the throw-away user "nobody" (the thread's file-system user, which
// every file access of the program takes), the folder and its files handed
// to that user first; a run by any other user is one already.
class TAsOtherUser {
public:
    explicit TAsOtherUser(const String& Folder) {
        if (::geteuid() != 0) return;
        const QByteArray folder = QFile::encodeName(Folder);
        bool handed = ::chown(folder.constData(), Nobody, Nobody) == 0;
        for (const QString& name : QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            handed = handed && ::lchown(QFile::encodeName(Folder + u'/' + name).constData(), Nobody, Nobody) == 0;
        if (!handed) {
            FWhy = "the folder cannot be handed to another user";
            return;
        }
        ::setfsgid(Nobody);
        ::setfsuid(Nobody);
        FSwitched = true;
        if (static_cast<uid_t>(::setfsuid(Nobody)) != Nobody) FWhy = "the file-system user cannot be changed";
        // A folder on the way that the user may not pass (a private temporary folder).
        else if (::access(folder.constData(), R_OK | W_OK | X_OK) != 0) FWhy = "the user cannot reach " + folder.toStdString();
    }
    ~TAsOtherUser() { End(); }
    void End() {
        if (!FSwitched) return;
        ::setfsuid(0);
        ::setfsgid(0);
        FSwitched = false;
    }
    // Why the test cannot run as another user; empty when it can.
    const std::string& Why() const { return FWhy; }

private:
    static constexpr uid_t Nobody = 65534;
    bool FSwitched = false;
    std::string FWhy;
};

// A file its user may write but not read: the start cannot read it, says
// so and takes the defaults; the close does not write the defaults over it.
TEST_F(SettingsFileKept, AFileThatCannotBeReadIsNotReplaced) {
    const QByteArray original = "[Data]\nNumMeas=12\n[Rx]\nRx type=Р331\n";
    Put(IniPath(), original);
    ASSERT_EQ(::chmod(QFile::encodeName(IniPath()).constData(), 0200), 0);
    {
        TAsOtherUser user(Home.Path());
        if (!user.Why().empty()) {
            user.End();
            GTEST_SKIP() << user.Why();
        }
        Restart();
        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Файл настроек «%1» не удаётся прочитать").arg(IniPath())))
            << Boxes.Last().Text.toStdString();
        EXPECT_EQ(Main->IE_NumMeas->Value(), 8);
        ASSERT_TRUE(Main->CloseQuery());
        ASSERT_EQ(Boxes.Count(), 2);
        EXPECT_TRUE(Boxes.Last().Text.startsWith(WriteFailed + QStringLiteral("Файл настроек «%1» не удаётся прочитать")
                                                                   .arg(IniPath())))
            << Boxes.Last().Text.toStdString();
        LetGoOfDataBase();
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(IniPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0200u);
    ASSERT_EQ(::chmod(QFile::encodeName(IniPath()).constData(), 0600), 0);
    EXPECT_TRUE(Bytes(IniPath()) == original);
}

// Opens a named pipe for writing once Deadline has passed without Done:
// a start that waits for a writer is let go, and the test fails rather
// than hangs.
class TPipeRescue {
public:
    TPipeRescue(const String& Pipe, std::chrono::seconds Deadline)
        : FPipe(QFile::encodeName(Pipe)), FThread([this, Deadline] {
              std::unique_lock<std::mutex> lock(FMutex);
              if (FCondition.wait_for(lock, Deadline, [this] { return FDone; })) return;
              FRescued = true;
              const int fd = ::open(FPipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) ::close(fd);
          }) {}
    ~TPipeRescue() { Done(); }
    bool Done() {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
        }
        FCondition.notify_all();
        if (FThread.joinable()) FThread.join();
        return FRescued;
    }

private:
    QByteArray FPipe;
    std::mutex FMutex;
    std::condition_variable FCondition;
    bool FDone = false, FRescued = false;
    std::thread FThread;
};

// What is no plain file (or a link to none) where the settings file should
// be: the start refuses it at once, names what stands there, takes the
// defaults, and the close leaves it as it was.
TEST_F(SettingsFileKept, WhatIsNoPlainFileIsRefusedAtOnceAndLeftAlone) {
    const QByteArray path = QFile::encodeName(IniPath());
    const struct {
        const char* Name;
        const char16_t* Kind;
        std::function<bool()> Make;
        mode_t Type;  // what lstat finds there afterwards
    } cases[] = {
        {"named pipe", u"именованный канал", [&] { return ::mkfifo(path.constData(), 0644) == 0; }, S_IFIFO},
        {"folder", u"папка", [&] { return ::mkdir(path.constData(), 0755) == 0; }, S_IFDIR},
        {"link to a device", u"устройство", [&] { return ::symlink("/dev/null", path.constData()) == 0; }, S_IFLNK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Make());
        bool rescued = false;
        {
            TPipeRescue rescue(IniPath(), std::chrono::seconds(30));
            Restart();
            rescued = rescue.Done();
        }
        EXPECT_FALSE(rescued) << "the start waited for a writer";
        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_TRUE(Boxes.Last().Text.startsWith(
            QStringLiteral("Вместо файла настроек «%1» находится %2.").arg(IniPath(), String::fromUtf16(c.Kind))))
            << Boxes.Last().Text.toStdString();
        EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("в этот файл они не записываются")));
        EXPECT_EQ(Main->IE_NumMeas->Value(), 8);
        ASSERT_TRUE(Main->CloseQuery());
        ASSERT_EQ(Boxes.Count(), 2);
        EXPECT_TRUE(Boxes.Last().Text.startsWith(
            WriteFailed + QStringLiteral("Вместо файла настроек «%1» находится %2.").arg(IniPath(), String::fromUtf16(c.Kind))))
            << Boxes.Last().Text.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(path.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.Type);
        if (S_ISDIR(st.st_mode)) ::rmdir(path.constData());
        else ::unlink(path.constData());
    }
    // A socket, made by a program that listens on it.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) < sizeof address.sun_path) {
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        Restart();
        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Вместо файла настроек «%1» находится сокет.").arg(IniPath())))
            << Boxes.Last().Text.toStdString();
        ASSERT_TRUE(Main->CloseQuery());
        struct stat st {};
        ASSERT_EQ(::lstat(path.constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        ::unlink(path.constData());
    }
    ::close(sock);
}

// Comparison.ini -> mid.ini -> real.ini: the settings are read through the
// chain, and the close leaves both links as they were and writes the file
// at the chain's end.
TEST_F(SettingsFileKept, AChainOfLinksKeepsItsLinks) {
    const String mid = Home.Path() + QStringLiteral("mid.ini");
    const String real = Home.Path() + QStringLiteral("settings/real.ini");
    ASSERT_TRUE(QDir().mkpath(Home.Path() + QStringLiteral("settings")));
    Put(real, "[Data]\nNumMeas=12\n");
    ASSERT_EQ(::symlink("mid.ini", QFile::encodeName(IniPath()).constData()), 0);  // beside it
    ASSERT_EQ(::symlink("settings/real.ini", QFile::encodeName(mid).constData()), 0);
    Restart();
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
    Main->IE_NumMeas->SetValue(14);
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(QFileInfo(IniPath()).symLinkTarget(), mid);
    EXPECT_TRUE(QFileInfo(mid).isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(mid), real);
    TMemIniFile back(real);
    EXPECT_EQ(back.ReadInteger(QStringLiteral("Data"), QStringLiteral("NumMeas"), 0), 14);
    // No temporary file of the writing is left anywhere.
    EXPECT_EQ(QDir(Home.Path()).entryList({QStringLiteral("*.ini*")}, QDir::Files | QDir::System).size(), 2);
    EXPECT_EQ(QDir(Home.Path() + QStringLiteral("settings")).entryList(QDir::Files).size(), 1);
}

// A file from an editor of another system: its lines keep their breaks,
// the lines the close writes take the file's own.
TEST_F(SettingsFileKept, LineBreaksStayAsTheFileHadThem) {
    const struct {
        const char* Name;
        QByteArray Break;
        bool BreakAtTheEnd;
    } cases[] = {
        {"Windows (CR LF)", "\r\n", true},
        {"CR alone", "\r", true},
        {"LF", "\n", true},
        {"CR LF, none after the last line", "\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray& b = c.Break;
        QByteArray original = "[Data]" + b + "; заметка поверителя" + b + "NumMeas=12" + b + b + "[Rx]" + b + "Rx type=Р331";
        if (c.BreakAtTheEnd) original += b;
        Put(IniPath(), original);
        Restart();
        EXPECT_EQ(Boxes.Count(), 0);
        EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
        Main->IE_NumMeas->SetValue(14);
        ASSERT_TRUE(Main->CloseQuery());
        EXPECT_EQ(Boxes.Count(), 0);
        const QByteArray after = Bytes(IniPath());
        EXPECT_TRUE(after.startsWith("[Data]" + b + "; заметка поверителя" + b + "NumMeas=14" + b)) << after.toStdString();
        EXPECT_TRUE(after.contains(b + b + "[Rx]" + b + "Rx type=Р331" + b)) << after.toStdString();
        EXPECT_TRUE(after.endsWith(b));
        // Every line ends with the file's break, and with no other.
        for (const QByteArray& line : after.split(b.back())) {
            const QByteArray text = b.size() == 2 ? (line.endsWith(b.front()) ? line.chopped(1) : line) : line;
            EXPECT_FALSE(text.contains('\r') || text.contains('\n')) << line.toStdString();
        }
        if (b.size() == 2) EXPECT_EQ(after.count("\r\n"), after.count('\n'));
        TMemIniFile back(IniPath());
        EXPECT_EQ(back.ReadInteger(QStringLiteral("Data"), QStringLiteral("NumMeas"), 0), 14);
    }
}

// A file of an old Windows editor: Windows-1251 with CR LF, no UTF-8 in
// it, Russian comments and values. The measure's type changed in its
// edit: the close writes it in Windows-1251 among the window's keys, every
// byte it did not change stays, and the next start reads all of it. A
// type with a sign Windows-1251 has no form for ("Ω") makes the whole file
// UTF-8 with its mark, the old lines too: one encoding, nothing garbled.
TEST_F(SettingsFileKept, AWindows1251FileStaysWindows1251) {
    const QStringList lines = {
        QStringLiteral("; Настройки рабочего места поверителя"), QStringLiteral("[Data]"), QStringLiteral("NumMeas=12"),
        String(), QStringLiteral("[Rx]"), QStringLiteral("; мера из шкафа лаборатории"), QStringLiteral("Rx type=МС3006"),
        String(), QStringLiteral("[Rref]"), QStringLiteral("Rref type=Р331"), QStringLiteral("; эталон, проверен Ивановым"),
    };
    const struct {
        const char* Name;
        String Typed;
        bool Utf8;  // the file written in UTF-8 with its mark, else in Windows-1251
    } cases[] = {
        {"a type Windows-1251 has", QStringLiteral("Р4030"), false},
        {"a type with a sign it has not", QStringLiteral("Р4030, 1 Ω"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Put(IniPath(), Cp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        Restart();
        Main->Show();
        TestHooks::ProcessEvents();
        EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
        EXPECT_EQ(Main->Rx_Type->Text(), QStringLiteral("МС3006"));
        EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("Р331"));
        EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
        RetypeTail(Main->Rx_Type, 6, c.Typed);
        ASSERT_EQ(Main->Rx_Type->Text(), c.Typed);
        ASSERT_TRUE(Main->CloseQuery());
        EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());

        // The file's lines, byte for byte and in their order, the changed
        // one among them, all in the one encoding; the window's keys among
        // them; every line ends in CR LF.
        QByteArray after = Bytes(IniPath());
        const bool marked = after.startsWith("\xEF\xBB\xBF");
        EXPECT_EQ(marked, c.Utf8) << after.toStdString();
        if (marked) after.remove(0, 3);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const String decoded = utf8.decode(after);
        // Windows-1251 Russian letters are never UTF-8; UTF-8 is all UTF-8.
        EXPECT_EQ(utf8.hasError(), !c.Utf8) << after.toStdString();
        const auto encoded = [&](const String& Line) { return c.Utf8 ? Line.toUtf8() : Cp1251(Line); };
        QStringList expected = lines;
        expected.replaceInStrings(QStringLiteral("МС3006"), c.Typed);
        ASSERT_TRUE(after.endsWith("\r\n")) << after.toStdString();
        const QList<QByteArray> written = after.chopped(2).split('\n');
        qsizetype next = 0;
        for (const QByteArray& line : written) {
            EXPECT_TRUE(line.endsWith('\r') || &line == &written.back()) << line.toStdString();
            const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
            EXPECT_FALSE(text.contains('\r')) << line.toStdString();
            if (next < expected.size() && text == encoded(expected[next])) ++next;
        }
        EXPECT_EQ(next, expected.size()) << "line " << next + 1 << " of the file is not there as it was:\n"
                                         << after.toStdString();
        EXPECT_TRUE(after.contains("\r\nRecNoArchive=0\r\n")) << after.toStdString();

        Restart();
        EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
        EXPECT_EQ(Main->Rx_Type->Text(), c.Typed);
        EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("Р331"));
        EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
        TMemIniFile back(IniPath());
        EXPECT_TRUE(back.Problem().isEmpty()) << back.Problem().toStdString();
        EXPECT_EQ(back.ReadString(QStringLiteral("Rref"), QStringLiteral("Rref type"), String()), QStringLiteral("Р331"));
        // Every line of the file reads as it was written.
        TStringList all;
        back.GetStrings(&all);
        qsizetype found = 0;
        for (int i = 0; i < all.Count() && found < expected.size(); ++i)
            if (all.Get(i) == expected[found]) ++found;
        EXPECT_EQ(found, expected.size()) << "line " << found + 1 << " does not read as written";
    }
}

// UTF-16 without its byte-order mark, either end first: read, and written
// back the same way; one that is cut short is refused and left as it is.
TEST_F(SettingsFileKept, Utf16WithoutItsMarkIsReadAndKeptSo) {
    const String text = QStringLiteral("[Data]\r\nNumMeas=12\r\n[Rx]\r\nRx type=Р331\r\n");
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "little end first" : "big end first");
        Put(IniPath(), Utf16(text, little));
        Restart();
        EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
        EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
        EXPECT_EQ(Main->Rx_Type->Text(), QStringLiteral("Р331"));
        Main->IE_NumMeas->SetValue(14);
        ASSERT_TRUE(Main->CloseQuery());
        EXPECT_EQ(Boxes.Count(), 0);
        const QByteArray after = Bytes(IniPath());
        ASSERT_EQ(after.size() % 2, 0);
        const String back = FromUtf16(after, little);
        EXPECT_TRUE(Utf16(back, little) == after);
        EXPECT_TRUE(back.startsWith(QStringLiteral("[Data]\r\nNumMeas=14\r\n"))) << back.toStdString();
        EXPECT_TRUE(back.contains(QStringLiteral("[Rx]\r\nRx type=Р331\r\n"))) << back.toStdString();
        EXPECT_TRUE(back.contains(QStringLiteral("\r\nRecNoArchive=0\r\n"))) << back.toStdString();
    }
    const QByteArray cut = Utf16(text, true).chopped(1);
    Put(IniPath(), cut);
    Restart();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Type, mtError);
    EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("UTF-16"))) << Boxes.Last().Text.toStdString();
    EXPECT_EQ(Main->IE_NumMeas->Value(), 8);
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_TRUE(Bytes(IniPath()) == cut);
}

// A file of a lab's old Windows editor: Windows-1251 with CR LF, whose
// lines happen to hold pairs of bytes that are UTF-8 too ("М»" of
// "«ВНИИМ»", "ПЁ"). The start reads every value as its writer meant it and
// has nothing to say; a type retyped is written in Windows-1251 among the
// file's own bytes, and the next start reads all of it again.
TEST_F(SettingsFileKept, AWindows1251FileReadsAsWrittenWhateverPairsItsLinesHold) {
    const QStringList lines = {
        QStringLiteral("; поверено во «ВНИИМ»"), QStringLiteral("[Data]"), QStringLiteral("NumMeas=12"),
        QStringLiteral("[Rref]"), QStringLiteral("Rref type=Р331"),
        QStringLiteral("Rref number=ПЁ"), QStringLiteral("[Rx]"), QStringLiteral("Rx type=МС3006"),
        QStringLiteral("Rx number=№ 5"),
    };
    const QByteArray original = Cp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    Put(IniPath(), original);
    Restart();
    EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
    EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("Р331"));
    EXPECT_EQ(Main->Rref_Number->Text(), QStringLiteral("ПЁ"));
    EXPECT_EQ(Main->Rx_Type->Text(), QStringLiteral("МС3006"));
    EXPECT_EQ(Main->Rx_Number->Text(), QStringLiteral("№ 5"));
    EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
    Main->Show();
    TestHooks::ProcessEvents();
    RetypeTail(Main->Rx_Type, 6, QStringLiteral("Р4030"));
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
    // One encoding: the file's own lines as they were, the type among them.
    const QByteArray after = Bytes(IniPath());
    QStringList expected = lines;
    expected.replaceInStrings(QStringLiteral("МС3006"), QStringLiteral("Р4030"));
    ExpectWindows1251LinesInOrder(after, expected);
    EXPECT_FALSE(after.startsWith("\xEF\xBB\xBF"));
    Restart();
    EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
    EXPECT_EQ(Main->Rx_Type->Text(), QStringLiteral("Р4030"));
    EXPECT_EQ(Main->Rref_Number->Text(), QStringLiteral("ПЁ"));
    EXPECT_EQ(Main->Rx_Number->Text(), QStringLiteral("№ 5"));
}

// A file of the Windows installation whose one value is UTF-8 only by a
// small letter standing alone ("Р№17" would read "й17"): among its lines of
// Windows-1251 it reads as written, the start finds nothing to say, and a
// value typed leaves the file in Windows-1251, that value among its lines.
TEST_F(SettingsFileKept, ALoneSmallLetterOfUtf8AmongWindows1251LinesReadsAsWindows1251) {
    const QStringList lines = {
        QStringLiteral("; поверено во «ВНИИМ»"), QStringLiteral("[Data]"), QStringLiteral("NumMeas=12"),
        QStringLiteral("[Rref]"), QStringLiteral("Rref type=Р331"), QStringLiteral("Rref number=Р№17"),
        QStringLiteral("[Rx]"), QStringLiteral("Rx type=МС3006"), QStringLiteral("Rx number=№ 5"),
    };
    Put(IniPath(), Cp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    Restart();
    EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
    EXPECT_EQ(Main->Rref_Number->Text(), QStringLiteral("Р№17"));
    EXPECT_EQ(Main->Rx_Type->Text(), QStringLiteral("МС3006"));
    Main->Show();
    TestHooks::ProcessEvents();
    RetypeTail(Main->Rx_Number, 3, QStringLiteral("Р№6"));
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
    const QByteArray after = Bytes(IniPath());
    EXPECT_FALSE(after.startsWith("\xEF\xBB\xBF"));
    QStringList expected = lines;
    expected.replaceInStrings(QStringLiteral("№ 5"), QStringLiteral("Р№6"));
    ExpectWindows1251LinesInOrder(after, expected);
    Restart();
    EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
    EXPECT_EQ(Main->Rref_Number->Text(), QStringLiteral("Р№17"));
    EXPECT_EQ(Main->Rx_Number->Text(), QStringLiteral("Р№6"));
}

// A lab's shared settings file: another user's (65534:100), writable by
// the group, with a second name (a hard link kept as a backup). The close
// by root writes it and leaves its owner, group, mode and both names as
// they were, the second name showing what the first does.
TEST_F(SettingsFileKept, TheCloseKeepsTheFilesOwnerGroupModeAndLinks) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const QByteArray path = QFile::encodeName(IniPath());
    const QByteArray second = QFile::encodeName(Home.Path() + QStringLiteral("Comparison-lab.ini"));
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "with a second name" : "one name");
        ::unlink(second.constData());
        Put(IniPath(), "[Data]\nNumMeas=12\n");
        MakeLabSharedFile(path, linked ? second : QByteArray());
        Restart();
        EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
        Main->IE_NumMeas->SetValue(14);
        ASSERT_TRUE(Main->CloseQuery());
        EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
        ExpectLabSharedFile(path, linked ? 2u : 1u);
        TMemIniFile back(IniPath());
        EXPECT_EQ(back.ReadInteger(QStringLiteral("Data"), QStringLiteral("NumMeas"), 0), 14);
        if (linked) EXPECT_TRUE(Bytes(QFile::decodeName(second)) == Bytes(IniPath()));
        // Nothing of the writing is left beside it.
        EXPECT_EQ(QDir(Home.Path()).entryList({QStringLiteral("Comparison*")}, QDir::Files).size(), linked ? 2 : 1);
    }
}

// The close that cannot write says why, after its own sentence: a folder
// the user may not write in (the new file goes there first), a disk with
// no room left. The file stays as it was.
TEST_F(SettingsFileKept, TheCloseSaysWhyItCannotWrite) {
    const QByteArray original = "[Data]\nNumMeas=12\n";
    {
        SCOPED_TRACE("a folder the user may not write in");
        Put(IniPath(), original);
        TAsOtherUser user(Home.Path());
        if (!user.Why().empty()) {
            user.End();
            GTEST_SKIP() << user.Why();
        }
        Restart();
        ASSERT_EQ(::chmod(QFile::encodeName(Home.Path()).constData(), 0555), 0);
        Main->IE_NumMeas->SetValue(14);
        const int before = Boxes.Count();
        ASSERT_TRUE(Main->CloseQuery());
        ASSERT_EQ(Boxes.Count(), before + 1);
        EXPECT_EQ(Boxes.Last().Text, WriteFailed + QStringLiteral("Невозможно записать файл \"%1\": нет права на запись в "
                                                                  "папку «%2».")
                                                       .arg(IniPath(), QDir(Home.Path()).absolutePath()));
        ::chmod(QFile::encodeName(Home.Path()).constData(), 0755);
        LetGoOfDataBase();
        user.End();
        EXPECT_TRUE(Bytes(IniPath()) == original);
    }
    {
        SCOPED_TRACE("a disk with no room left");
        // A small disk of its own, seen by this thread alone (its own view
        // of the mounts), that the settings file stands on.
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "no disk of the test's own can be mounted here";
        const String disk = Home.Path() + QStringLiteral("disk");
        ASSERT_TRUE(QDir().mkpath(disk));
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k"), 0);
        struct TUnmount {
            QByteArray Disk;
            ~TUnmount() { ::umount2(Disk.constData(), MNT_DETACH); }
        } unmount{QFile::encodeName(disk)};
        const String real = disk + QStringLiteral("/Comparison.ini");
        Put(real, original);
        ::unlink(QFile::encodeName(IniPath()).constData());
        ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(IniPath()).constData()), 0);
        {
            QFile fill(disk + QStringLiteral("/fill"));
            ASSERT_TRUE(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (fill.write(block) == block.size()) {
            }
        }
        Restart();
        EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
        Main->IE_NumMeas->SetValue(14);
        const int before = Boxes.Count();
        ASSERT_TRUE(Main->CloseQuery());
        ASSERT_EQ(Boxes.Count(), before + 1);
        EXPECT_EQ(Boxes.Last().Text,
                  WriteFailed + QStringLiteral("Невозможно записать файл \"%1\": на диске нет места.").arg(IniPath()));
        EXPECT_TRUE(Bytes(real) == original);
        ::unlink(QFile::encodeName(IniPath()).constData());
    }
}

}  // namespace
