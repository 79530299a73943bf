// Files after a kill at any moment. A child process stores protocols in a
// loop through the program's own store path (an `archive` row and its
// readings in `data_archive`, one transaction) and is killed with SIGKILL at
// a random moment, a hundred times over; the database then passes the
// engine's integrity check, every protocol has all its readings and no
// reading is without its protocol. The same for the settings file written in
// a loop: after every kill it is whole, the old content or the new.
#include "tests/reliability/ReliabilityFixture.h"

#include "numedits/NumEdit.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"
#include "tests/archive/SqlProbe.h"

#include <cerrno>
#include <chrono>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {

constexpr int Kills = 100;
constexpr int Readings = 10;

// Runs Body in a child process, which never returns into the test; Body
// calls its Progress once after each finished write. The parent waits for a
// random number of finished writes (at least one, so something is always
// whole before the kill), then kills after a random part of the time the
// last write took, so the kill lands anywhere inside the next write. Waiting
// on the child's own reports keeps the test meaning the same however slow
// or loaded the machine is.
template <typename Body>
void KillAtRandom(std::mt19937& random, Body body) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        const int out = pipeFds[1];
        body([out] {
            const char done = 1;
            if (::write(out, &done, 1) != 1) ::_exit(3);  // the parent is gone
        });
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    const int writesToWait = std::uniform_int_distribution<int>(1, 3)(random);
    auto last = std::chrono::steady_clock::now();
    std::chrono::microseconds period{0};
    bool childEnded = false;
    for (int seen = 0; seen < writesToWait; ++seen) {
        char done = 0;
        ssize_t got;
        do got = ::read(pipeFds[0], &done, 1);
        while (got < 0 && errno == EINTR);
        if (got != 1) {
            childEnded = true;  // the pipe closed: the child died before reporting
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        period = std::chrono::duration_cast<std::chrono::microseconds>(now - last);
        last = now;
    }
    if (!childEnded && period.count() > 0)
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long long>(0, period.count())(random)));
    ::kill(child, SIGKILL);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that ended on its own has failed: it writes until killed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended with " << status;
}

using KilledWhileWriting = StartOverFilesTest;

TEST_F(KilledWhileWriting, ArchiveKeepsWholeProtocolsOnly) {
    FirstStartFiles();  // the database made by the first start, closed here
    Main->IE_NumMeas->SetValue(Readings);
    // A range whose window takes the Rоп the window shows.
    Main->Combo_Res->SetItemIndex(3);
    Main->Combo_ResChange(Main->Combo_Res);
    std::mt19937 random(13);
    for (int k = 0; k < Kills; ++k) {
        KillAtRandom(random, [&](auto progress) {
            // The child's own connection: none is carried over a fork.
            Main->SetDataBase(new TDataBase(DataBaseFileName()));
            TSqliteQuery* data = Main->DataBase().ADOQuery();
            data->Open();
            // The readings of a comparison, held by the query as the
            // sequence leaves them; each store files all of them.
            for (int n = 1; n <= Readings; ++n) {
                data->Append();
                data->FieldByName(QStringLiteral("num"))->SetAsInteger(n);
                data->FieldByName(QStringLiteral("U20"))->SetAsFloat(n * 0.001);
                data->FieldByName(QStringLiteral("Uizm"))->SetAsFloat(-n * 0.001);
                data->FieldByName(QStringLiteral("miss"))->SetAsBoolean(n <= 2);
                data->Post();
            }
            Main->TakeRunResult();  // the comparison's end, as far as storing cares
            for (;;) {
                Main->PutInArchive();
                progress();
            }
        });
        if (HasFatalFailure()) return;
    }
    TSqlProbe probe(DbPath());
    EXPECT_EQ(probe.Value("PRAGMA integrity_check"), "ok");
    const int stored = probe.Value("SELECT count(*) FROM archive").toInt();
    EXPECT_GT(stored, 0) << "no store was ever finished: the kills came too early";
    EXPECT_EQ(probe.Value(QStringLiteral("SELECT count(*) FROM archive a WHERE "
                                         "(SELECT count(*) FROM data_archive d WHERE d.id_archive = a.id) <> %1")
                              .arg(Readings)),
              "0");
    EXPECT_EQ(probe.Value("SELECT count(*) FROM data_archive WHERE id_archive NOT IN (SELECT id FROM archive)"), "0");
    // Every reading is one the child stored, whole.
    EXPECT_EQ(probe.Value("SELECT count(*) FROM data_archive WHERE num NOT BETWEEN 1 AND 10 OR "
                          "abs(U20 - num * 0.001) > 1e-12 OR abs(Uizm + num * 0.001) > 1e-12 OR miss <> (num <= 2)"),
              "0");
    RecordProperty("protocols_stored", stored);
}

// Extraction replaces the current readings: a kill at any moment leaves
// the readings of before or those of the protocol taken, never an empty or
// mixed table.
TEST_F(KilledWhileWriting, ExtractionLeavesTheOldReadingsOrTheNew) {
    FirstStartFiles();
    constexpr int CountA = 10, CountB = 12;
    {
        TSqlProbe p(DbPath());
        for (const auto& [id, count, step] : {std::tuple{1, CountA, 0.001}, std::tuple{2, CountB, 0.002}}) {
            p.Exec(QStringLiteral("INSERT INTO archive (id, Rref, Rx, num_meas, interval, Combo_Res, Combo_Current, sigma) "
                                  "VALUES (%1, 1.00003, 0.99998, %2, 7, 3, 0, '0,001%')")
                       .arg(id)
                       .arg(count - 2));
            for (int n = 1; n <= count; ++n)
                p.Exec(QStringLiteral("INSERT INTO data_archive (id_archive, U20, Uizm, miss, num) VALUES (%1, %2, 0, 0, %3)")
                           .arg(id)
                           .arg(n * step, 0, 'g', 17)
                           .arg(n));
        }
        // The readings of before: those of A.
        p.Exec("INSERT INTO data (num, U20, Uizm, miss) SELECT num, U20, Uizm, miss FROM data_archive WHERE id_archive = 1");
    }
    std::mt19937 random(17);
    int emptied = 0;
    for (int k = 0; k < Kills; ++k) {
        KillAtRandom(random, [&](auto progress) {
            Main->SetDataBase(new TDataBase(DataBaseFileName()));
            TDataBase& db = Main->DataBase();
            db.OpenArchiveDataSets();
            TSqliteQuery* archive = db.DataSet_Archive();
            for (long long id = 2;; id = 3 - id) {
                if (!archive->Locate(QStringLiteral("id"), Variant(id), {})) ::_exit(4);
                Main->ExtractProtocol(archive, db.DataSet_DataArchive());
                progress();
            }
        });
        if (HasFatalFailure()) return;
        TSqlProbe probe(DbPath());
        ASSERT_EQ(probe.Value("PRAGMA integrity_check"), "ok") << "kill " << k;
        const int count = probe.Value("SELECT count(*) FROM data").toInt();
        emptied += count == 0 ? 1 : 0;
        ASSERT_TRUE(count == CountA || count == CountB) << "kill " << k << ": " << count << " readings";
        const double step = count == CountA ? 0.001 : 0.002;
        EXPECT_EQ(probe.Value(QStringLiteral("SELECT count(*) FROM data WHERE num NOT BETWEEN 1 AND %1 OR "
                                             "abs(U20 - num * %2) > 1e-12")
                                  .arg(count)
                                  .arg(step)),
                  "0")
            << "kill " << k;
    }
    RecordProperty("emptied", emptied);
}

TEST_F(KilledWhileWriting, SettingsFileIsAlwaysWhole) {
    const String name = IniPath();
    constexpr int Keys = 60;
    std::mt19937 random(31);
    int last = 0;
    for (int k = 0; k < Kills; ++k) {
        KillAtRandom(random, [&](auto progress) {
            // The close's way: every key in memory, then one write.
            for (int generation = last + 1;; ++generation) {
                TMemIniFile ini(name);
                for (int i = 0; i < Keys; ++i)
                    ini.WriteInteger(QStringLiteral("Section%1").arg(i / 10), QStringLiteral("Key%1").arg(i), generation);
                ini.UpdateFile();
                progress();
            }
        });
        if (HasFatalFailure()) return;
        if (!QFile::exists(name)) continue;  // killed before the first write
        TMemIniFile ini(name);
        const int generation = ini.ReadInteger(QStringLiteral("Section0"), QStringLiteral("Key0"), -1);
        for (int i = 0; i < Keys; ++i)
            ASSERT_EQ(ini.ReadInteger(QStringLiteral("Section%1").arg(i / 10), QStringLiteral("Key%1").arg(i), -1), generation)
                << "kill " << k << ", key " << i;
        EXPECT_GE(generation, last);
        last = generation;
    }
    EXPECT_GT(last, 0);
    // What the kills left behind went with the last reading of the file.
    EXPECT_EQ(QDir(Home.Path()).entryList({QStringLiteral("Comparison.ini.tmp*")}, QDir::Files).size(), 0);
    RecordProperty("settings_generations", last);
}

}  // namespace
