// The column and grid layout in a settings file: a round trip, and damaged
// entries ignored entry by entry.

#include "GridFixture.h"

#include "platform/core/IniFiles.h"

#include <QDir>
#include <QTemporaryDir>

// Puts a grid's column layout and row height into a temporary settings file, reads them back and
// checks what survives. Each test calls Ready() first to build five records and a named grid;
// entries then reach the file through the grid's save methods or by hand through Write(), and a
// restore call applies them. Column keys are the grid name, a dot and the field name. The last
// test reads through a store that throws partway, to check the state the grid is left in.
class TGridLayoutStorageTest : public TGridTest {
protected:
    void Ready() {
        MakeData(5);
        MakeGrid(500, 200);
        // The name is the first half of each column key, so the literal "DBGridLx." keys in the
        // tests match only while it stays the same.
        Grid->SetName("DBGridLx");
        Grid->Columns()->SetState(csCustomized);
        File = Dir.filePath("Comparison.ini");
    }
    TColumnLx* Col(int i) { return Grid->Columns()->GetColumn(i); }
    std::vector<String> Order() {
        std::vector<String> v;
        for (int i = 0; i < Grid->Columns()->Count(); ++i) v.push_back(Col(i)->FieldName());
        return v;
    }
    void Write(const String& Key, const String& Value) {
        TIniFile ini(File);
        ini.WriteString("ArchiveParams", Key, Value);
    }
    String Read(const String& Key) {
        TIniFile ini(File);
        return ini.ReadString("ArchiveParams", Key, "?");
    }
    QTemporaryDir Dir;
    String File;
};

TEST_F(TGridLayoutStorageTest, RoundTripGivesBackOrderWidthsVisibilityAndMarkers) {
    Ready();
    // Two sort columns are saved below; without this option only one marker would survive the
    // restore.
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghMultiSortMarking});
    Col(3)->SetIndex(0);  // flag, id, name, val, d
    Col(1)->SetWidth(120);
    Col(4)->SetVisible(false);
    // Marking order sets the sort index: name is marked first and gets 1, id second and gets 2.
    Col(2)->Title()->SetSortMarker(smUpLx);
    Col(1)->Title()->SetSortMarker(smDownLx);
    Grid->SaveColumnsLayoutIni(File, "ArchiveParams", false);
    // The words begin with position, width, marker, visibility and sort index: id stands at 1, is
    // 120 wide, has smDownLx (1), is visible (1) and sorts second (2).
    EXPECT_EQ(Read("DBGridLx.id"), QStringLiteral("1,120,1,1,2,7,0,0,1"));
    EXPECT_EQ(Read("DBGridLx.name"), QStringLiteral("2,%1,2,1,1,7,0,0,1").arg(Col(2)->Width()));
    const std::vector<String> order = Order();
    // Undo everything, then restore with 63.
    Col(0)->SetIndex(3);
    Col(0)->SetWidth(40);
    Grid->Columns()->GetColumn(4)->SetVisible(true);
    for (int i = 0; i < 5; ++i) Col(i)->Title()->SetSortMarker(smNoneLx);
    Grid->RestoreColumnsLayoutIni(File, "ArchiveParams", 63);
    EXPECT_EQ(Order(), order);
    EXPECT_EQ(Col(1)->Width(), 120);
    EXPECT_FALSE(Col(4)->Visible());
    EXPECT_EQ(Col(1)->Title()->SortMarker(), smDownLx);
    EXPECT_EQ(Col(1)->Title()->SortIndex(), 2);
    EXPECT_EQ(Col(2)->Title()->SortMarker(), smUpLx);
    EXPECT_EQ(Col(2)->Title()->SortIndex(), 1);
}

TEST_F(TGridLayoutStorageTest, DamagedEntriesAreIgnoredEntryByEntry) {
    Ready();
    const int w1 = Col(1)->Width(), w2 = Col(2)->Width(), w3 = Col(3)->Width();
    struct TEntry {
        const char* Key;
        const char* Value;
    };
    const std::vector<TEntry> entries = {
        {"DBGridLx.id", "0,77,0,1,0,7,0,0,1"},           // sound
        {"DBGridLx.name", "1,-5,0,1,0,7,0,0,1"},          // negative width
        {"DBGridLx.val", "2,99999999999,0,1,0,7,0,0,1"},  // beyond 32 bits
        {"DBGridLx.flag", "3,abc,0,1"},                   // text, and fewer words
        {"DBGridLx.d", "4, 66, 0, 1, 0, 7, 0, 0, 1, 5, 9"},  // spaces and more words
        {"DBGridLx.nosuch", "0,10,0,0,0,7,0,0,1"},        // no such column
        {"Other.id", "4,10,0,0,0,7,0,0,1"},               // another grid
    };
    for (const TEntry& e : entries) Write(e.Key, e.Value);
    Grid->RestoreColumnsLayoutIni(File, "ArchiveParams", 63);
    EXPECT_EQ(Col(0)->Width(), 77);
    EXPECT_EQ(Col(1)->Width(), w1);
    EXPECT_EQ(Col(2)->Width(), w2);
    EXPECT_EQ(Col(3)->Width(), w3);
    EXPECT_EQ(Col(4)->Width(), 66);
    // The unknown column claims place 0 and the other grid's entry claims place 4 for id; neither
    // disturbs the order.
    EXPECT_EQ(Order(), (std::vector<String>{"id", "name", "val", "flag", "d"}));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Col(i)->Visible());
    // Hand-edited markers and visibility out of range change nothing.
    Write("DBGridLx.id", "0,77,9,7,0,7,0,0,1");
    Grid->RestoreColumnsLayoutIni(File, "ArchiveParams", 63);
    EXPECT_EQ(Col(0)->Title()->SortMarker(), smNoneLx);
    EXPECT_TRUE(Col(0)->Visible());
}

TEST_F(TGridLayoutStorageTest, OrderClaimsAreFirstComeAndNewColumnsKeepTheirPlace) {
    Ready();
    Write("DBGridLx.id", "2,64,0,1,0,7,0,0,1");
    Write("DBGridLx.name", "2,64,0,1,0,7,0,0,1");  // claimed already
    Write("DBGridLx.val", "0,64,0,1,0,7,0,0,1");
    Write("DBGridLx.flag", "17,64,0,1,0,7,0,0,1");  // outside
    Grid->RestoreColumnsLayoutIni(File, "ArchiveParams", 1);
    // val takes 0 and id takes 2; name, flag and d have no valid claim and fill the free places 1,
    // 3 and 4 in their old order.
    EXPECT_EQ(Order(), (std::vector<String>{"val", "name", "id", "flag", "d"}));
}

TEST_F(TGridLayoutStorageTest, DeleteSectionAndTheGridEntry) {
    Ready();
    Write("Keep", "me");
    Grid->SetRowHeight(30);
    Grid->SaveGridLayoutIni(File, "ArchiveParams", false);
    EXPECT_EQ(Read("Keep"), "me");
    EXPECT_EQ(Read("(Default)"), "30,0");
    // With true the whole section is cleared before writing, so the foreign key and the grid entry
    // go too, and the column keys are written anew.
    Grid->SaveColumnsLayoutIni(File, "ArchiveParams", true);
    EXPECT_EQ(Read("Keep"), "?");
    EXPECT_EQ(Read("(Default)"), "?");
    EXPECT_NE(Read("DBGridLx.d"), "?");
    // A section without a grid entry sets the automatic height.
    Grid->RestoreGridLayoutIni(File, "ArchiveParams", 16);
    EXPECT_EQ(Grid->RowHeight(), 0);
    EXPECT_EQ(Grid->RowLines(), 0);
    Write("(Default)", "25,x");
    Grid->RestoreGridLayoutIni(File, "ArchiveParams", 16);
    EXPECT_EQ(Grid->RowHeight(), 25);
    // Each word is parsed by itself: 25 is taken although x is not a number, and the row lines
    // stay 0.
    EXPECT_EQ(Grid->RowLines(), 0);
}

TEST_F(TGridLayoutStorageTest, WithoutMultiSortOnlyTheLastMarkedColumnKeepsItsMarker) {
    Ready();
    Write("DBGridLx.id", "0,64,1,1,1,7,0,0,1");
    Write("DBGridLx.val", "2,64,2,1,2,7,0,0,1");
    // This test does not turn on dghMultiSortMarking. Both entries carry a marker, but only val,
    // with the higher sort index, keeps it, and its index drops from 2 to 1.
    Grid->RestoreColumnsLayoutIni(File, "ArchiveParams", 4);
    EXPECT_EQ(Col(0)->Title()->SortMarker(), smNoneLx);
    EXPECT_EQ(Col(2)->Title()->SortMarker(), smUpLx);
    EXPECT_EQ(Col(2)->Title()->SortIndex(), 1);
}

namespace {

// A store that fails on the third read, as a broken disk would.
class TFailingIni : public TMemIniFile {
public:
    explicit TFailingIni(const String& Name) : TMemIniFile(Name) {}
    String ReadString(const String& Section, const String& Ident, const String& Def) override {
        // The count goes up before the comparison, so two reads succeed and the third throws.
        if (++Reads == 3) throw EIniFileException(QStringLiteral("Ошибка чтения"));
        return TMemIniFile::ReadString(Section, Ident, Def);
    }
    int Reads = 0;
};

}  // namespace

TEST_F(TGridLayoutStorageTest, AFailingStoreStillUnlocksTheGridAndKeepsAutoFit) {
    Ready();
    Grid->SetAutoFitColWidths(true);
    // Written before the failing store is built, because TMemIniFile loads the file in its
    // constructor.
    Write("DBGridLx.id", "0,64,0,1,0,7,0,0,1");
    TFailingIni ini(File);
    // The exception has to reach the caller, and the update lock must be released on the way out.
    EXPECT_THROW(Grid->RestoreColumnsLayout(&ini, "ArchiveParams", 63), EIniFileException);
    EXPECT_FALSE(Grid->IsUpdateLocked());
    EXPECT_TRUE(Grid->AutoFitColWidths());
}
