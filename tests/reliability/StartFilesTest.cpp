// The program started over damaged files: a database of random bytes, a
// truncated one, one whose tables lack columns, a read-only one, a settings
// file of garbage, window places off every screen. Each start says what is
// wrong in Russian (or quietly takes the defaults where the settings are
// concerned), leaves the files as they were and never crashes. The close
// writes the settings file once, and not over a read-only one.
#include "tests/reliability/ReliabilityFixture.h"

#include "archive/UnitArchive.h"
#include "archive/UnitListRref.h"
#include "archive/UnitPutInArchiveMagazine.h"
#include "numedits/NumEdit.h"
#include "platform/core/Clock.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "tests/archive/SqlProbe.h"

#include <QCursor>
#include <QGuiApplication>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using DamagedFilesAtStart = StartOverFilesTest;

// Each damaged database: one message naming the file and what is wrong, the
// window works without the archive, and the file is as it was after the close.
TEST_F(DamagedFilesAtStart, DatabaseIsNamedAndLeftAsItWas) {
    FirstStartFiles();
    const QByteArray good = Bytes(DbPath());
    ASSERT_GT(good.size(), 4096);
    struct TCase {
        const char* Name;
        std::function<void()> Damage;
        const char* Says;
    } cases[] = {
        {"random bytes", [&] { Put(DbPath(), RandomBytes(good.size(), 1)); }, "не является базой данных"},
        {"truncated", [&] { Put(DbPath(), good.left(good.size() / 2)); }, "повреждён"},
        {"header only", [&] { Put(DbPath(), good.left(100)); }, "повреждён"},
        {"data without miss",
         [&] {
             Put(DbPath(), good);
             TSqlProbe(DbPath()).Exec("ALTER TABLE data DROP COLUMN miss");
         },
         "в таблице data нет столбца miss"},
        {"archive without Rx",
         [&] {
             Put(DbPath(), good);
             TSqlProbe(DbPath()).Exec("ALTER TABLE archive DROP COLUMN Rx");
         },
         "в таблице archive нет столбца Rx"},
        // Rebuilt by hand from a query: the key is a plain number column,
        // and every protocol stored in it would get a NULL id.
        {"archive rebuilt without its key",
         [&] {
             Put(DbPath(), good);
             TSqlProbe(DbPath()).Exec("CREATE TABLE a2 AS SELECT * FROM archive; DROP TABLE archive; "
                                      "ALTER TABLE a2 RENAME TO archive");
         },
         "в таблице archive столбец id не является целочисленным первичным ключом"},
        {"readings keyed by text",
         [&] {
             Put(DbPath(), good);
             TSqlProbe(DbPath()).Exec("DROP TABLE data_archive; CREATE TABLE data_archive (id_archive TEXT, "
                                      "id INTEGER PRIMARY KEY, U20 DOUBLE, Uizm DOUBLE, miss BOOLEAN, num SMALLINT)");
         },
         "в таблице data_archive столбец id_archive не целочисленный"},
        // Whole numbers kept as floats, numbers kept as texts: the values
        // the program takes from there would not be what it relies on.
        {"interval declared as a float",
         [&] {
             Put(DbPath(), good);
             TSqlProbe(DbPath()).Exec("ALTER TABLE archive DROP COLUMN interval; ALTER TABLE archive ADD COLUMN interval DOUBLE; "
                                      "UPDATE archive SET interval = 1e300");
         },
         "в таблице archive столбец interval не целочисленный"},
        {"range declared as a float",
         [&] {
             Put(DbPath(), good);
             TSqlProbe(DbPath()).Exec("ALTER TABLE archive DROP COLUMN Combo_Res; ALTER TABLE archive ADD COLUMN Combo_Res DOUBLE");
         },
         "в таблице archive столбец Combo_Res не целочисленный (DOUBLE)"},
        {"count declared as a float",
         [&] {
             Put(DbPath(), good);
             TSqlProbe(DbPath()).Exec("ALTER TABLE archive DROP COLUMN num_meas; ALTER TABLE archive ADD COLUMN num_meas REAL");
         },
         "в таблице archive столбец num_meas не целочисленный (REAL)"},
        {"readings kept as texts",
         [&] {
             Put(DbPath(), good);
             TSqlProbe(DbPath()).Exec("ALTER TABLE data DROP COLUMN U20; ALTER TABLE data ADD COLUMN U20 VARCHAR(20)");
         },
         "в таблице data столбец U20 текстовый (VARCHAR(20)), а не числовой"},
        {"reference list with a two-column key",
         [&] {
             Put(DbPath(), good);
             TSqlProbe(DbPath()).Exec("DROP TABLE Rref; CREATE TABLE Rref (id INTEGER, res DOUBLE, numb TEXT(12), "
                                      "type TEXT(12), PRIMARY KEY (id, numb))");
         },
         "в таблице Rref столбец id не является целочисленным первичным ключом"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Damage();
        const QByteArray damaged = Bytes(DbPath());
        Restart();
        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_TRUE(Boxes.Last().Text.contains(DbPath())) << Boxes.Last().Text.toStdString();
        EXPECT_TRUE(Boxes.Last().Text.contains(QString::fromUtf8(c.Says))) << Boxes.Last().Text.toStdString();
        EXPECT_EQ(Main->IE_NumMeas->Value(), 8);  // the rest of the start was done
        ASSERT_TRUE(Main->CloseQuery());
        LetGoOfDataBase();
        EXPECT_TRUE(Bytes(DbPath()) == damaged);
    }
}

// A database file without write permission (for root too) is named; it is
// never opened for writing.
TEST_F(DamagedFilesAtStart, ReadOnlyDatabaseIsNamed) {
    FirstStartFiles();
    const QByteArray before = Bytes(DbPath());
    ASSERT_EQ(::chmod(QFile::encodeName(DbPath()).constData(), 0444), 0);
    Restart();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("недоступен для записи"))) << Boxes.Last().Text.toStdString();
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_TRUE(Bytes(DbPath()) == before);
    ::chmod(QFile::encodeName(DbPath()).constData(), 0644);
}

// A program folder that cannot be written: no database can be made there;
// the message says so. (Root writes anyway, so this runs for other users.)
TEST_F(DamagedFilesAtStart, ReadOnlyFolderIsNamed) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    FirstStartFiles();
    QFile::remove(DbPath());
    const QByteArray folder = QFile::encodeName(Home.Path());
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    Restart();
    EXPECT_GE(Boxes.Count(), 1);
    bool named = false;
    for (const auto& b : Boxes.Boxes) named = named || b.Text.contains(QStringLiteral("Comparison.ini")) || b.Text.contains(DbPath());
    EXPECT_TRUE(named);
    Main->CloseQuery();
    EXPECT_FALSE(QFile::exists(DbPath()));
    ::chmod(folder.constData(), 0755);
}

// What a crash in the middle of a store leaves: the database with some of
// the store's pages already written, and beside it the journal that undoes
// them. Taken from a real store, stopped while its pages spill to the file.
void LeaveAStoreCutShort(const String& db, QByteArray& file, QByteArray& journal) {
    TSqlProbe store(db);
    store.Exec(QStringLiteral("PRAGMA cache_size = 1"));
    store.Exec(QStringLiteral("BEGIN"));
    store.Exec(QStringLiteral("INSERT INTO data (num, U20, Uizm, miss) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                              "SELECT i + 1 FROM n WHERE i < 20000) SELECT i, 0.001, 0.002, 0 FROM n"));
    file = ReadFileBytes(db);
    journal = ReadFileBytes(db + QStringLiteral("-journal"));
    store.Exec(QStringLiteral("ROLLBACK"));
}

// A store cut short in a place the program may not write (a read-only
// file, a read-only folder): the engine must undo it before anything is
// read, so the archive cannot open. The message says what waits and what
// it needs, the files stay as they were, and once writing is allowed the
// next start completes it with nothing lost.
TEST_F(DamagedFilesAtStart, AStoreCutShortWhereNothingMayBeWrittenIsExplained) {
    FirstStartFiles();
    const String journalPath = DbPath() + QStringLiteral("-journal");
    const String folder = DbPath().left(DbPath().lastIndexOf(u'/'));
    const struct {
        const char* Name;
        String Path;
        mode_t Locked, Open;
        bool RootWritesAnyway;
    } cases[] = {
        {"read-only file", DbPath(), 0444, 0644, false},
        {"read-only folder", folder, 0555, 0755, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.RootWritesAnyway && geteuid() == 0) {
            std::printf("[  NOTE    ] %s: permissions do not stop root; tried by other users\n", c.Name);
            continue;
        }
        const String before = TSqlProbe(DbPath()).Value(QStringLiteral("select count(*) from data"));
        QByteArray file, journal;
        LeaveAStoreCutShort(DbPath(), file, journal);
        ASSERT_FALSE(journal.isEmpty());
        ASSERT_NE(journal.at(0), '\0');  // a journal the engine must play back
        Put(DbPath(), file);
        Put(journalPath, journal);
        const QByteArray path = QFile::encodeName(c.Path);
        ASSERT_EQ(::chmod(path.constData(), c.Locked), 0);
        Restart();
        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_EQ(Boxes.Last().Text,
                  QStringLiteral("База данных «%1» не открыта: запись в неё была прервана сбоем и ждёт завершения, а для "
                                 "этого программе нужно право записи в папку «%2» и в файл базы данных. Ничего не "
                                 "потеряно: всё, что было записано до сбоя, цело, а прерванную запись хранит файл "
                                 "«%1-journal» — не удаляйте его. Разрешите запись и запустите программу снова: запись "
                                 "будет завершена, и база данных откроется.")
                      .arg(DbPath(), folder));
        EXPECT_EQ(Main->IE_NumMeas->Value(), 8);  // the rest of the start was done
        ASSERT_TRUE(Main->CloseQuery());
        LetGoOfDataBase();
        EXPECT_TRUE(Bytes(DbPath()) == file);
        EXPECT_TRUE(Bytes(journalPath) == journal);
        ASSERT_EQ(::chmod(path.constData(), c.Open), 0);
        Restart();
        EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
        ASSERT_TRUE(Main->CloseQuery());
        LetGoOfDataBase();
        EXPECT_FALSE(QFile::exists(journalPath));
        EXPECT_EQ(TSqlProbe(DbPath()).Value(QStringLiteral("select count(*) from data")), before);
        EXPECT_EQ(TSqlProbe(DbPath()).Value(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    }
}

// A settings file of garbage reads as defaults, and the start leaves it as
// it was (the close writes the window's settings, as always). Random bytes
// hold a few well-formed UTF-8 characters among the stray bytes, so they
// are read as a damaged UTF-8 file, whose damaged lines the start names;
// garbage of plain characters reads without a word.
TEST_F(DamagedFilesAtStart, GarbageSettingsFileGivesTheDefaults) {
    FirstStartFiles();
    for (unsigned seed : {1u, 2u, 3u}) {
        QByteArray garbage = RandomBytes(3000, seed);
        if (seed == 3) garbage = QByteArray("[Data]\nNumMeas=") + QByteArray(100000, '9') + "\n[Form\nTop=\0x\n";
        Put(IniPath(), garbage);
        Restart();
        // Lines that are no UTF-8 read as Windows-1251: a file of them alone
        // is a file of Windows-1251, one among lines of UTF-8 is named.
        ASSERT_LE(Boxes.Count(), seed == 3 ? 0 : 1) << seed;
        if (Boxes.Count() > 0) {
            EXPECT_EQ(Boxes.Last().Type, mtWarning);
            EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("Windows-1251"))) << Boxes.Last().Text.toStdString();
        }
        EXPECT_EQ(Main->IE_NumMeas->Value(), 8) << seed;
        EXPECT_TRUE(Bytes(IniPath()) == garbage) << seed;
        ASSERT_TRUE(Main->CloseQuery());
        TMemIniFile ini(IniPath());
        EXPECT_EQ(ini.ReadString(QStringLiteral("Data"), QStringLiteral("NumMeas"), String()), QStringLiteral("8"));
    }
}

// A UTF-8 settings file with one byte that is no UTF-8 stays UTF-8: the
// texts read as typed, the damaged line reads as Windows-1251, is named and
// stays in the file as it was, and the close writes the file back in UTF-8.
TEST_F(DamagedFilesAtStart, Utf8SettingsFileWithAStrayByteStaysUtf8) {
    const QByteArray damaged = "\xA0" "damaged by a disk error";
    const QByteArray original = "[Rx]\nRx type=Р331\nRx number=№ 0042\n; " + damaged + "\n[Rref]\nRref type=МС3006\n";
    Put(IniPath(), original);
    Restart();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Type, mtWarning);
    EXPECT_TRUE(Boxes.Last().Text.contains(IniPath())) << Boxes.Last().Text.toStdString();
    EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("строка 4 записана не в UTF-8"))) << Boxes.Last().Text.toStdString();
    EXPECT_EQ(Main->Rx_Type->Text(), QStringLiteral("Р331"));
    EXPECT_EQ(Main->Rx_Number->Text(), QStringLiteral("№ 0042"));
    EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("МС3006"));
    Main->IE_NumMeas->SetValue(12);
    ASSERT_TRUE(Main->CloseQuery());
    const QByteArray after = Bytes(IniPath());
    EXPECT_TRUE(after.contains("\n; " + damaged + "\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("Rx type=Р331\n"));
    EXPECT_TRUE(after.contains("Rref type=МС3006\n"));
    TMemIniFile back(IniPath());
    EXPECT_EQ(back.ReadString(QStringLiteral("Data"), QStringLiteral("NumMeas"), String()), QStringLiteral("12"));
}

// A settings file saved as UTF-16 with its byte-order mark (as some
// editors do) is read, and written back as UTF-16.
TEST_F(DamagedFilesAtStart, Utf16SettingsFileIsReadAndKeptUtf16) {
    const String text = QStringLiteral("[Data]\r\nNumMeas=12\r\n[Rx]\r\nRx type=Р331\r\n");
    const QByteArray original = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    Put(IniPath(), original);
    Restart();
    EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
    EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
    EXPECT_EQ(Main->Rx_Type->Text(), QStringLiteral("Р331"));
    Main->IE_NumMeas->SetValue(14);
    ASSERT_TRUE(Main->CloseQuery());
    const QByteArray after = Bytes(IniPath());
    ASSERT_TRUE(after.startsWith("\xFF\xFE"));
    const String back = String(reinterpret_cast<const QChar*>(after.constData() + 2), (after.size() - 2) / 2);
    EXPECT_TRUE(back.contains(QStringLiteral("Rx type=Р331\r\n"))) << back.toStdString();
    EXPECT_TRUE(back.contains(QStringLiteral("NumMeas=14\r\n"))) << back.toStdString();
    TMemIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("NumMeas"), 0), 14);
}

// Another program holds the database in a transaction of its own, begun
// before the start: the start shows its window at once and waits under the
// wait cursor, then says that the database is held, the window still there.
TEST_F(DamagedFilesAtStart, AStartThatWaitsForTheDatabaseShowsItsWindowFirst) {
    FirstStartFiles();
    const QByteArray file = QFile::encodeName(DbPath());
    // The other program takes the lock, says so, and keeps it until told.
    int held[2], release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        sqlite3* db = nullptr;
        char c = sqlite3_open(file.constData(), &db) == SQLITE_OK &&
                         sqlite3_exec(db, "BEGIN EXCLUSIVE; DELETE FROM data", nullptr, nullptr, nullptr) == SQLITE_OK
                     ? 'h'
                     : 'f';
        if (::write(held[1], &c, 1) != 1) ::_exit(2);
        while (::read(release[0], &c, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(held[0], &c, 1), 1);
    ASSERT_EQ(c, 'h');
    const auto mainShowing = [] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* f = dynamic_cast<TFormMain*>(Screen->Forms(i))) return f->Showing();
        return false;
    };
    const auto cursor = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::ArrowCursor;
    };
    // What shows each time the wait looks at the clock, which moves half a
    // second a look, so that the seconds the start waits are over at once.
    std::vector<std::pair<bool, Qt::CursorShape>> looks;
    std::uint64_t now = 1000000;
    Clock::SetTickSource([&] {
        looks.emplace_back(mainShowing(), cursor());
        return now += 500;
    });
    Restart();
    Clock::SetTickSource({});
    c = 'r';
    EXPECT_EQ(::write(release[1], &c, 1), 1);
    int status = 0;
    EXPECT_EQ(::waitpid(other, &status, 0), other);
    for (int fd : {held[0], held[1], release[0], release[1]}) ::close(fd);

    // Every look of the wait finds the window on the screen under the wait cursor.
    std::size_t waiting = 0;
    for (const auto& [showing, shape] : looks) {
        if (shape != Qt::WaitCursor) continue;
        ++waiting;
        EXPECT_TRUE(showing) << "the start waits with no window on the screen";
    }
    EXPECT_GE(waiting, 5u);
    ASSERT_GE(Boxes.Count(), 1);
    EXPECT_TRUE(Boxes.Boxes.front().Text.contains(QStringLiteral("заблокирована другой программой")))
        << Boxes.Boxes.front().Text.toStdString();
    EXPECT_TRUE(Main->Showing());
}

// A settings file larger than any the program writes (a disk error, a log
// written into it) is refused at once with a message and never written;
// the program runs with its defaults.
TEST_F(DamagedFilesAtStart, OversizedSettingsFileIsRefusedAndLeftAsItIs) {
    Put(IniPath(), "[Data]\nNumMeas=12\n;");
    {
        QFile f(IniPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(TMemIniFile::MaxFileSize + 1));
    }
    const QByteArray original = Bytes(IniPath());
    Restart();
    ASSERT_GE(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Boxes.front().Type, mtError);
    EXPECT_TRUE(Boxes.Boxes.front().Text.contains(IniPath()));
    EXPECT_TRUE(Boxes.Boxes.front().Text.contains(QStringLiteral("слишком велик"))) << Boxes.Boxes.front().Text.toStdString();
    EXPECT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Main->IE_NumMeas->Value(), 8);  // not read: the default
    EXPECT_TRUE(Main->CloseQuery());
    // The refusal says why: the start's own words.
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Невозможно сохранение настроек в файле Comparison.ini\n") +
                                     Boxes.Boxes.front().Text);
    EXPECT_TRUE(Bytes(IniPath()) == original);
    EXPECT_EQ(QDir(Home.Path()).entryList({QStringLiteral("Comparison.ini*")}, QDir::Files).size(), 1);
}

// Window places that put the window off every screen are replaced by a
// visible one; a visible place stays; the value written back is the place
// the window had.
TEST_F(DamagedFilesAtStart, WindowPlacesOffEveryScreenAreMadeVisible) {
    const TRect work = Screen->Monitors(0).WorkareaRect;
    const struct {
        int Left, Top;
        bool Kept;
    } cases[] = {
        {2147483647, 2147483647, false}, {-2147483647 - 1, -2147483647 - 1, false}, {100000, 50, false},
        {50, -5000, false},              {120, 80, true},                            {0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Left) + "," + std::to_string(c.Top));
        {
            TMemIniFile ini(IniPath());
            ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), c.Left);
            ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Top"), c.Top);
            ini.UpdateFile();
        }
        Restart();
        if (c.Kept) {
            EXPECT_EQ(Main->Left(), c.Left);
            EXPECT_EQ(Main->Top(), c.Top);
        }
        EXPECT_GE(Main->Left(), work.Left);
        EXPECT_GE(Main->Top(), work.Top);
        EXPECT_LT(Main->Left(), work.Right);
        EXPECT_LT(Main->Top(), work.Bottom);
        ASSERT_TRUE(Main->CloseQuery());
        TMemIniFile ini(IniPath());
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), -1), Main->Left());
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Top"), -1), Main->Top());
    }
}

// The same for the windows the main window keeps the places of: the
// archive, the box dialog (which the end of a run shows modally: off every
// screen it would hold the program with nothing to answer) and the
// reference list, each made as the program makes it.
TEST_F(DamagedFilesAtStart, PlacesOfTheOtherWindowsOffEveryScreenAreMadeVisible) {
    const TRect work = Screen->Monitors(0).WorkareaRect;
    const struct {
        int Left, Top;
        bool Kept;
    } cases[] = {
        {2147483647, 2147483647, false}, {-2147483647 - 1, -2147483647 - 1, false}, {100000, 50, false},
        {50, -5000, false},              {120, 80, true},                            {0, 0, true},
    };
    const char* const sections[] = {"FormArchive", "FormPutInArchiveMagazine", "FormListRref"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Left) + "," + std::to_string(c.Top));
        {
            TMemIniFile ini(IniPath());
            for (const char* s : sections) {
                ini.WriteInteger(QString::fromLatin1(s), QStringLiteral("Left"), c.Left);
                ini.WriteInteger(QString::fromLatin1(s), QStringLiteral("Top"), c.Top);
            }
            ini.UpdateFile();
        }
        Restart();
        std::unique_ptr<TFormArchive> archive(TCustomForm::Create<TFormArchive>(nullptr));
        std::unique_ptr<TFormPutInArchiveMagazine> box(TCustomForm::Create<TFormPutInArchiveMagazine>(nullptr));
        std::unique_ptr<TFormListRref> list(TCustomForm::Create<TFormListRref>(nullptr));
        for (TCustomForm* w : std::initializer_list<TCustomForm*>{archive.get(), box.get(), list.get()}) {
            SCOPED_TRACE(w->Name().toStdString());
            if (c.Kept) {
                EXPECT_EQ(w->Left(), c.Left);
                EXPECT_EQ(w->Top(), c.Top);
            }
            EXPECT_GE(w->Left(), work.Left);
            EXPECT_GE(w->Top(), work.Top);
            EXPECT_LT(w->Left(), work.Right);
            EXPECT_LT(w->Top(), work.Bottom);
        }
        EXPECT_EQ(Boxes.Count(), 0);
    }
}

// A size of the archive window no window can take (a damaged value) gives
// the default size, as a damaged height of the main window does: the
// archive opened with its tool button shows at that size (a height of a
// hundred million pixels would ask the screen for a picture of that size).
TEST_F(DamagedFilesAtStart, ADamagedSizeOfTheArchiveWindowGivesItsDefault) {
    const struct {
        int Width, Height;
    } cases[] = {{-100, 0}, {0, 300}, {99999999, 99999999}, {970, 2147483647}, {2147483647, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        {
            TMemIniFile ini(IniPath());
            ini.WriteInteger(QStringLiteral("FormArchive"), QStringLiteral("Width"), c.Width);
            ini.WriteInteger(QStringLiteral("FormArchive"), QStringLiteral("Height"), c.Height);
            ini.UpdateFile();
        }
        Restart();
        std::unique_ptr<TFormArchive> archive(TCustomForm::Create<TFormArchive>(nullptr));
        FormArchive = archive.get();
        ASSERT_EQ(archive->Width(), 970);
        ASSERT_EQ(archive->Height(), 300);
        Main->Show();
        TestHooks::ProcessEvents();
        TestHooks::Click(Main->TB_Archive, TPoint(Main->TB_Archive->Width() / 2, Main->TB_Archive->Height() / 2));
        TestHooks::ProcessEvents();
        EXPECT_TRUE(archive->Visible());
        EXPECT_EQ(archive->Width(), 970);
        EXPECT_EQ(archive->Height(), 300);
        archive->Hide();
        Main->Hide();
        FormArchive = nullptr;
        EXPECT_EQ(Boxes.Count(), 0);
    }
}

// A text longer than its edit can hold (two hundred thousand characters;
// two such texts still fit in the largest settings file taken) is shown
// cut, but goes back to the file whole when the user leaves it alone; a
// changed text is written as typed.
TEST_F(DamagedFilesAtStart, TextTooLongForItsEditIsLeftWholeInTheFile) {
    const String huge = String(200 * 1000, u'Ж');
    {
        TMemIniFile ini(IniPath());
        ini.WriteString(QStringLiteral("Rx"), QStringLiteral("Rx type"), huge);
        ini.WriteString(QStringLiteral("Rx"), QStringLiteral("Rx number"), huge);
        ini.UpdateFile();
    }
    Restart();
    ASSERT_LT(Main->Rx_Type->Text().size(), huge.size());  // the edit holds less
    Main->Rx_Number->SetText(QStringLiteral("N17"));
    ASSERT_TRUE(Main->CloseQuery());
    TMemIniFile ini(IniPath());
    EXPECT_TRUE(ini.ReadString(QStringLiteral("Rx"), QStringLiteral("Rx type"), String()) == huge);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Rx"), QStringLiteral("Rx number"), String()), QStringLiteral("N17"));
}

// The close writes every key in one go: one new file, whatever number of keys.
TEST_F(DamagedFilesAtStart, CloseWritesTheSettingsFileOnce) {
    for (int round = 0; round < 2; ++round) {  // a fresh file, then an existing one
        SCOPED_TRACE(round);
        const std::uint64_t before = AtomicWritesDone();
        ASSERT_TRUE(Main->CloseQuery());
        EXPECT_EQ(AtomicWritesDone() - before, 1u);
        TMemIniFile ini(IniPath());
        EXPECT_EQ(ini.ReadString(QStringLiteral("Data"), QStringLiteral("RecNoArchive"), String()), QStringLiteral("0"));
        Restart();
    }
}

// A settings file the user made read-only is not replaced at the close: the
// message of a failed write, and the file stays as it was, read-only.
TEST_F(DamagedFilesAtStart, ReadOnlySettingsFileIsNotReplaced) {
    const QByteArray original = "[Data]\nNumMeas=12\n";
    Put(IniPath(), original);
    ASSERT_EQ(::chmod(QFile::encodeName(IniPath()).constData(), 0444), 0);
    Restart();
    EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
    Main->IE_NumMeas->SetValue(20);
    EXPECT_TRUE(Main->CloseQuery());
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Невозможно сохранение настроек в файле Comparison.ini\nНевозможно "
                                                 "записать файл \"%1\": нет права на запись в этот файл.")
                                     .arg(IniPath()));
    EXPECT_TRUE(Bytes(IniPath()) == original);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(IniPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(QDir(Home.Path()).entryList({QStringLiteral("Comparison.ini*")}, QDir::Files).size(), 1);
    ::chmod(QFile::encodeName(IniPath()).constData(), 0644);
}

// A read-only settings file whose box dialog remembers its decade, without
// a decade it can take: the start makes the dialog with the choice as
// saved and writes nothing (the file is written when the operator chooses,
// not when the program shows what was chosen), so the start comes through.
TEST_F(DamagedFilesAtStart, ReadOnlySettingsFileOfARememberedDecadeLetsTheStartThrough) {
    for (const QByteArray& decade : {QByteArray(), QByteArray("Decade=42\n")}) {
        SCOPED_TRACE(decade.toStdString());
        const QByteArray original = "[FormPutInArchiveMagazine]\nAutoDetect/RememberDecade=1\n" + decade;
        ::chmod(QFile::encodeName(IniPath()).constData(), 0644);
        Put(IniPath(), original);
        ASSERT_EQ(::chmod(QFile::encodeName(IniPath()).constData(), 0444), 0);
        Restart();
        std::unique_ptr<TFormPutInArchiveMagazine> box;
        ASSERT_NO_THROW(box.reset(TCustomForm::Create<TFormPutInArchiveMagazine>(nullptr)));
        EXPECT_TRUE(box->RB_rememberdecade->Checked());
        EXPECT_FALSE(box->RB_autodetect->Checked());
        EXPECT_EQ(box->CB_Decades->ItemIndex(), 0);
        EXPECT_EQ(Boxes.Count(), 0);
        EXPECT_TRUE(Bytes(IniPath()) == original);
    }
    ::chmod(QFile::encodeName(IniPath()).constData(), 0644);
}

}  // namespace
