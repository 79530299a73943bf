// The program's start brings an older database file to today's tables and
// columns before anything is stored, and leaves a current file as it is.
#include "tests/archivewin/ProgramFixture.h"

#include "tests/archive/SqlProbe.h"

namespace {

class StartSchemaTest : public ProgramTest {};

// A file of an older version: no `Rref`, no `Rnominal`, `decade` of seven
// characters, one protocol with its reading.
void BuildOldFile(const String& File) {
    TSqlProbe p(File);
    p.Exec("CREATE TABLE data (id INTEGER PRIMARY KEY AUTOINCREMENT, num SMALLINT, U20 DOUBLE, Uizm DOUBLE, "
           "miss BOOLEAN)");
    p.Exec("CREATE TABLE archive (id INTEGER PRIMARY KEY AUTOINCREMENT, date1 DATETIME, Rref_type TEXT(12), "
           "Rref_num TEXT(12), Rref DOUBLE, Rref_temp DOUBLE, Rref_alpha DOUBLE, Rref_beta DOUBLE, "
           "num_meas SMALLINT, interval SMALLINT, equal BOOLEAN, without_term BOOLEAN, single_zero BOOLEAN, "
           "Rx_type TEXT(12), Rx_num TEXT(12), Rx DOUBLE, Rx_power TEXT(7), Rx_temp DOUBLE, Rx_alpha DOUBLE, "
           "Rx_beta DOUBLE, A DOUBLE, sigma TEXT(255), Combo_Res TINYINT, Combo_Current TINYINT, numb TEXT(10), "
           "name TEXT(30), description TEXT(255), sigmacompare TEXT(255), decade TEXT(7), stage TINYINT, "
           "error DOUBLE, correction DOUBLE, Ro DOUBLE, RoAdd BOOLEAN)");
    p.Exec("CREATE TABLE data_archive (id_archive INTEGER, id INTEGER PRIMARY KEY AUTOINCREMENT, U20 DOUBLE, "
           "Uizm DOUBLE, miss BOOLEAN, num SMALLINT)");
    p.Exec("CREATE TABLE csm_data (id INTEGER PRIMARY KEY AUTOINCREMENT, NameCSM TEXT(50), dep TEXT(255), "
           "numb TEXT(10), data_protocol DATETIME, description TEXT(255), means TEXT, temp DOUBLE, "
           "humidity DOUBLE, pressure DOUBLE, Uac DOUBLE, metodika TEXT(255), qualification TEXT(50), "
           "name TEXT(30))");
    p.Exec("INSERT INTO archive (Rref_type, Rref, Combo_Res, decade, numb) VALUES ('Р331', 10.0002, 7, '1кОм', '7')");
    p.Exec("INSERT INTO data_archive (id_archive, U20, Uizm, miss, num) VALUES (1, 0.001, 0.0001, 0, 1)");
}

TEST_F(StartSchemaTest, OlderFileIsUpgradedAtTheStart) {
    BuildOldFile(DataBaseFileName());
    Start();
    EXPECT_EQ(Boxes.Count(), 0);
    {
        TSqlProbe p(DataBaseFileName());
        EXPECT_EQ(p.Columns("Rref"),
                  (QStringList{"id|INTEGER|1", "res|DOUBLE|0", "numb|TEXT(12)|0", "type|TEXT(12)|0"}));
        const QStringList cols = p.Columns("archive");
        EXPECT_TRUE(cols.contains("Rnominal|DOUBLE|0"));
        EXPECT_TRUE(cols.contains("decade|TEXT(9)|0"));
        // The stored protocol and its reading are still there.
        EXPECT_EQ(p.Value("SELECT Rref_type || '|' || decade FROM archive WHERE id = 1"), QStringLiteral("Р331|1кОм"));
        EXPECT_EQ(p.Value("SELECT count(*) FROM data_archive WHERE id_archive = 1"), "1");
    }
    // The second start finds nothing to change.
    Quit();
    const QByteArray upgraded = ReadFileBytes(DataBaseFileName());
    Start();
    Quit();
    EXPECT_EQ(ReadFileBytes(DataBaseFileName()), upgraded);
    EXPECT_EQ(Boxes.Count(), 0);
}

}  // namespace
