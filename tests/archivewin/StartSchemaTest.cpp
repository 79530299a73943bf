// The program's start brings an older database file to today's tables and
// columns before anything is stored, and leaves a current file as it is.
#include "tests/archivewin/ProgramFixture.h"

#include "tests/archive/SqlProbe.h"

namespace {

class StartSchemaTest : public ProgramTest {};

TEST_F(StartSchemaTest, OlderFileIsUpgradedAtTheStart) {
    BuildOlderDataBaseFile(DataBaseFileName());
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
