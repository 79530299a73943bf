// Sort and Filter texts applied while the data set stays open, the
// OnFilterRecord handler, master-detail, lookup and calculated fields.

#include "DbTestUtil.h"
#include "platform/db/FilterExpr.h"

#include <gtest/gtest.h>

namespace {

// Runs filter and sort texts against a small in-memory table and compares the visible records, in
// order, with an expected list. The fixture stores six rows, among them a Null name, two equal
// values of 5 and one row given a date, and Names walks the view and joins the names. Tests change
// the filter, the sort text or the handler on the open set and read the view again. Others
// evaluate a parsed filter directly on a row source, or tie two data sets together through a data
// source or a lookup field.
struct TFilterSample {
    TMemDataSet ds{nullptr};
    TFilterSample() {
        DefineSample(ds);
        ds.Open();
        FillSample(ds, {{"abc", 5, true}, {"O'Hara", 7, false}, {"Abd", 2.5, true}, {nullptr, 10, false},
                        {"xyz", -1, true}, {"Ёлка", 5, false}});
        ds.Edit();
        ds.FieldByName("d")->SetAsDateTime(EncodeDate(2018, 10, 24) + EncodeTime(10, 0, 0, 0));
        ds.Post();
    }
    // Walking leaves the set at the end of its view, so a test that checks the position must set
    // it again afterwards. A Null name is written as - to keep it visible in the list.
    std::string Names() {
        std::string s;
        ds.First();
        while (!ds.Eof()) {
            String n = ds.FieldByName("name")->IsNull() ? QStringLiteral("-") : ds.FieldByName("name")->AsString();
            s += (s.empty() ? "" : ",") + n.toStdString();
            ds.Next();
        }
        return s;
    }
};

// Comparisons ignore case, so 'ЁЛКА' finds Ёлка. The Null name passes neither <> 'abc' nor NOT
// (Like 'ab%'), because its condition is unknown, not false; IS NULL and = NULL do find it. A
// comma is a decimal sign in 2,5 but a separator in (5, 10), and a true flag equals both True and
// -1.
TEST(FilterText, AcceptedTexts) {
    struct TCase {
        const char* Filter;
        const char* Names;
    } cases[] = {
        {" [val] = 5 ", "abc,Ёлка"},
        {"[val] = 2,5", "Abd"},  // the regional decimal comma the grid writes
        {"[val] = 2.5", "Abd"},
        {"val >= 5 AND val < 10", "abc,O'Hara,Ёлка"},
        {"( [val] = 5 OR [val] = 7) ", "abc,O'Hara,Ёлка"},
        {" [name] Like 'ab%'", "abc,Abd"},
        {" [name] Like '*b*'", "abc,Abd"},
        {" Not ( [name] Like 'ab%')", "O'Hara,xyz,Ёлка"},
        {" [name] = 'O''Hara'", "O'Hara"},
        {" [name] = 'ЁЛКА'", "Ёлка"},
        {" [name] IS NULL", "-"},
        {" [name] IS NOT NULL AND [val] < 0", "xyz"},
        {" [name] = NULL", "-"},
        {" [val] IN (5, 10)", "abc,-,Ёлка"},
        {" NOT ([val] IN (5, 10))", "O'Hara,Abd,xyz"},
        {" [name] IN ('abc','XYZ')", "abc,xyz"},
        {" [flag] = True AND [val] > 0", "abc,Abd"},
        {" [flag] = -1", "abc,Abd,xyz"},
        {" [d] = #10/24/2018 10:00:00#", "abc"},
        {" [d] >= '24.10.2018'", "abc"},
        {" [name] <> 'abc'", "O'Hara,Abd,xyz,Ёлка"},
        {"", "abc,O'Hara,Abd,-,xyz,Ёлка"},
    };
    TFilterSample s;
    s.ds.SetFiltered(true);
    for (const TCase& c : cases) {
        s.ds.SetFilter(c.Filter);
        EXPECT_EQ(s.Names(), c.Names) << c.Filter;
    }
}

// Texts kept as UTF-8 are compared as their case-folded characters, read
// where they are stored: every condition on a text decides each stored
// text as it does the text read into a string and folded, bad bytes and
// letters whose folding leaves the Basic Latin or the BMP included.
TEST(FilterText, StoredUtf8TextsDecideAsTheirFoldedStrings) {
    // A row source with one column that serves the same cell in two ways: as a decoded string from
    // AsText or as raw bytes from Utf8Text. No cell is Null, so the empty one is compared as an
    // empty text.
    class TTexts : public TFilterRowSource {
    public:
        std::vector<std::string> Cells;
        bool Utf8 = true;
        int FindColumn(const String& Name) const override { return Name == "t" ? 0 : -1; }
        TFieldType ColumnType(int) const override { return ftWideString; }
        bool IsNull(int, std::int64_t) const override { return false; }
        double AsFloat(int, std::int64_t) const override { return 0; }
        String AsText(int, std::int64_t Row) const override {
            const std::string& c = Cells[std::size_t(Row)];
            return QString::fromUtf8(c.data(), qsizetype(c.size()));
        }
        // False means that no stored bytes are on offer and the text has to come from AsText. The
        // view points into Cells, so Cells must not change while it is in use.
        bool Utf8Text(int, std::int64_t Row, std::string_view& Text) const override {
            if (!Utf8) return false;
            Text = Cells[std::size_t(Row)];
            return true;
        }
    } src;
    // Some literals are split so that a hex escape ends where intended: in \xBF followed by ab the
    // letters would otherwise be read as more hex digits. The last cell states its length of 4,
    // since the text would otherwise end at the zero byte and lose the c.
    src.Cells = {"", "abc", "ABC", "Abd", "abcd", "xabc", "ab", "a%b", "Ёлка", "ЁЛКА", "ёлка!", "Straße", "STRASSE",
                 "\xE1\xBA\x9E" "x",            // capital sharp s
                 "\xE2\x84\xAA" "elvin",        // Kelvin sign: folds to a Latin k
                 "\xC5\xBF" "ab",               // long s: folds to a Latin s
                 "\xF0\x90\x90\x80" "bc",       // Deseret capital: folds outside the BMP
                 "\xF0\x9F\x98\x80" "abc",      // a face
                 "\xCE\xA3\xCE\xA3\xCF\x82",    // sigmas
                 "ab\x80" "c", "\xC0\x80" "abc", "ab\xED\xA0\x80", "abc\xE2\x82", "\xEF\xBB\xBF" "abc", "\xFF" "abc",
                 std::string("ab\0c", 4)};
    const char* conditions[] = {
        "[t] Like 'ab%'",   "[t] Like 'AB%'",   "[t] Like '%bc'",    "[t] Like '%B%'",  "[t] Like 'abc'",  "[t] Like ''",
        "[t] Like '%'",     "[t] Like 'a*d'",   "[t] Like 'ёл%'",    "[t] Like 'ЁЛКА'", "[t] Like 'str%'", "[t] Like 'ss%'",
        "[t] Like 'kel%'",  "[t] Like 's%'",    "[t] Like '%ς'",     "[t] Like '%σ'",   "[t] Like '𐐨%'",   "[t] Like '%c'",
        "[t] Like 'ab%c'",  "[t] Like '%abc%'", "[t] = 'abc'",       "[t] = 'ABC'",     "[t] < 'abd'",     "[t] >= 'ёлка'",
        "[t] <> 'straße'",  "[t] > ''",         "[t] IN ('abc', 'ЁЛКА', 'kelvin')", "NOT ([t] Like 'a%')",
    };
    for (const char* text : conditions) {
        const auto e = TFilterExpr::Parse(QString::fromUtf8(text), src);
        for (std::size_t row = 0; row < src.Cells.size(); ++row) {
            src.Utf8 = false;
            // The match on the decoded string sets the expected answer. The test asks for
            // agreement between the two ways, so new cells or conditions need no expected values.
            const bool read = e->Matches(src, std::int64_t(row));
            src.Utf8 = true;
            EXPECT_EQ(e->Matches(src, std::int64_t(row)), read) << text << " on row " << row;
        }
    }
}

TEST(FilterText, MalformedTextRaisesWithTheTextAndChangesNothing) {
    TFilterSample s;
    // This keeps abc, O'Hara, the Null name and Ёлка, the 4 records counted below; record 2 is
    // O'Hara.
    s.ds.SetFilter("[val] > 4");
    s.ds.SetFiltered(true);
    s.ds.SetRecNo(2);
    const char* bad[] = {"[val] >", "[val] = 'abc", "[nope] = 1", "[val] = 5 AND", "([val] = 5", "[val] IN (1, 2",
                         "[val] ~ 5", "[name] Like", "[val] < NULL", "[val] = 5 xyz"};
    // A refused text must leave the old filter, its view and the position as they were, and the
    // message has to quote the text. Null may be compared with = but not with <, so [val] < NULL
    // is refused too.
    for (const char* text : bad) {
        try {
            s.ds.SetFilter(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(text))) << e.Message().toStdString();
        }
        EXPECT_EQ(s.ds.Filter(), "[val] > 4");
        EXPECT_EQ(s.ds.RecordCount(), 4) << text;
        EXPECT_EQ(s.ds.RecNo(), 2) << text;
    }
}

// Texts no one writes by hand, as a pasted or generated filter may hold:
// refused with EDatabaseError, never a crash.
TEST(FilterText, HostileTextsAreRefusedWithoutCrashing) {
    TFilterSample s;
    s.ds.SetFiltered(true);
    const auto repeat = [](const char* piece, int n) {
        String r;
        for (int k = 0; k < n; ++k) r += QString::fromLatin1(piece);
        return r;
    };
    // The dates carry seconds that fit no time of day. The parentheses and NOTs nest 100000 deep,
    // which would exhaust the stack of a parser that recursed freely at each level.
    const String bad[] = {
        "[d] = '2020-01-01 0:0:1e10'",
        "[d] = '2020-01-01 0:0:-1e300'",
        "[d] = '2020-01-01 0:0:nan'",
        repeat("(", 100000) + "[val] = 5" + repeat(")", 100000),
        repeat("NOT ", 100000) + "[val] = 5",
    };
    for (const String& text : bad) {
        EXPECT_THROW(s.ds.SetFilter(text), EDatabaseError) << text.left(40).toStdString();
        EXPECT_EQ(s.ds.RecordCount(), 6);
    }
    // 300 levels are already too deep, and the message has to name the nesting as the reason. The
    // 50 levels further down must pass, so the limit lies between the two.
    try {
        s.ds.SetFilter(repeat("(", 300) + "[val] = 5" + repeat(")", 300));
        ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("вложенность глубже"))) << e.Message().toStdString();
    }
    // Nesting a person writes still works.
    s.ds.SetFilter(repeat("(", 50) + "[val] = 5" + repeat(")", 50));
    EXPECT_EQ(s.Names(), "abc,Ёлка");
    // An even number of NOTs cancels out, which leaves plain [val] = 7.
    s.ds.SetFilter(repeat("NOT ", 6) + "[val] = 7");
    EXPECT_EQ(s.Names(), "O'Hara");
}

// Long chains of OR and AND cost no depth: they parse and evaluate as
// chains, with the usual three-valued logic.
TEST(FilterText, LongChainsOfOrAndAnd) {
    TFilterSample s;
    s.ds.SetFiltered(true);
    String ors = "[val] = 7";
    String ands = "[val] > 0";
    // Each chain gets 100000 more links on one level, without parentheses. The OR chain matches 7
    // or 2.5; the AND chain drops xyz for its -1 and the row without a name.
    for (int k = 0; k < 100000; ++k) {
        ors += " OR [val] = 2.5";
        ands += " AND [name] IS NOT NULL";
    }
    s.ds.SetFilter(ors);
    EXPECT_EQ(s.Names(), "O'Hara,Abd");
    s.ds.SetFilter(ands);
    EXPECT_EQ(s.Names(), "abc,O'Hara,Abd,Ёлка");
    // Unknown (a Null name) neither passes an AND nor stops an OR.
    s.ds.SetFilter("[name] = 'abc' OR [val] = 10 AND [name] = 'x' OR [val] = -1");
    // AND binds tighter than OR: read strictly from left to right, the text would lose abc, whose
    // name is not 'x'.
    EXPECT_EQ(s.Names(), "abc,xyz");
    // For the row with a Null name and 10 the inner condition is unknown OR false, hence unknown,
    // and NOT leaves it unknown, so the row stays out. O'Hara drops out through its 7.
    s.ds.SetFilter("NOT ([name] = 'zzz' OR [val] = 7)");
    EXPECT_EQ(s.Names(), "abc,Abd,xyz,Ёлка");
}

TEST(FilterText, KeepsTheCurrentRecordWhenItSurvives) {
    TFilterSample s;
    s.ds.SetRecNo(3);  // Abd
    s.ds.SetFilter("[flag] = True");
    s.ds.SetFiltered(true);
    EXPECT_EQ(s.ds.FieldByName("name")->AsString(), "Abd");
    // Abd was third of six; among abc, Abd and xyz it is still current but now second.
    EXPECT_EQ(s.ds.RecNo(), 2);
    s.ds.SetFilter("[val] > 6");
    EXPECT_EQ(s.ds.RecNo(), 1);  // gone: the first record
    s.ds.SetFiltered(false);
    EXPECT_EQ(s.ds.RecordCount(), 6);
}

TEST(FilterText, OnFilterRecordReadsTheTestedRow) {
    TFilterSample s;
    s.ds.OnFilterRecord = [](TDataSet* d, bool& accept) { accept = d->FieldByName("val")->AsFloat() > 4; };
    s.ds.SetFiltered(true);
    EXPECT_EQ(s.Names(), "abc,O'Hara,-,Ёлка");
    // Filter and handler apply together: abc passes the handler with its 5 but fails on its flag.
    s.ds.SetFilter("[flag] = False");
    EXPECT_EQ(s.Names(), "O'Hara,-,Ёлка");
}

// Going up, a Null name comes before the texts, and case is ignored, so abc precedes Abd because c
// comes before d. Both abc and Ёлка hold 5: they keep their stored order under [val] alone, and a
// second key of [name] DESC swaps them.
TEST(SortText, OrdersAndKeepsTheCurrentRecord) {
    struct TCase {
        const char* Sort;
        const char* Names;
    } cases[] = {
        {"[val]", "xyz,Abd,abc,Ёлка,O'Hara,-"},
        {"[val] DESC, [name]", "-,O'Hara,abc,Ёлка,Abd,xyz"},
        {"[val] DESC, [name] DESC", "-,O'Hara,Ёлка,abc,Abd,xyz"},
        {"name ASC", "-,abc,Abd,O'Hara,xyz,Ёлка"},
        {"[flag] DESC, val", "xyz,Abd,abc,Ёлка,O'Hara,-"},
        {"", "abc,O'Hara,Abd,-,xyz,Ёлка"},
    };
    TFilterSample s;
    for (const TCase& c : cases) {
        s.ds.SetSort(c.Sort);
        EXPECT_EQ(s.Names(), c.Names) << c.Sort;
    }
    s.ds.SetSort("[val]");
    s.ds.Locate("name", Variant("abc"), {});
    s.ds.SetSort("[val] DESC");
    EXPECT_EQ(s.ds.FieldByName("name")->AsString(), "abc");
    EXPECT_EQ(s.ds.RecNo(), 3);  // 10, 7, then abc before Ёлка (equal values keep their order)
    for (const char* bad : {"[nope]", "[val] UP", "[val", "val,,name"}) {
        EXPECT_THROW(s.ds.SetSort(bad), EDatabaseError) << bad;
        EXPECT_EQ(s.ds.Sort(), "[val] DESC");
    }
}

TEST(MasterDetail, DetailFollowsTheMaster) {
    TMemDataSet master(nullptr), detail(nullptr);
    master.FieldDefs()->Add("id", ftAutoInc);
    master.FieldDefs()->Add("title", ftWideString, 10);
    detail.FieldDefs()->Add("id", ftAutoInc);
    detail.FieldDefs()->Add("id_archive", ftInteger);
    detail.FieldDefs()->Add("U20", ftFloat);
    master.Open();
    detail.Open();
    for (const char* t : {"one", "two", "three"}) {
        master.Append();
        master.FieldByName("title")->SetAsString(t);
        master.Post();
    }
    // Pairs of a master key and a U20 value. They count on the automatic ids of the master running
    // from 1, so one owns 10 and 11, two owns 20, 21 and 22, and three owns nothing.
    const int links[][2] = {{1, 10}, {2, 20}, {1, 11}, {2, 21}, {2, 22}};
    for (const auto& l : links) {
        detail.Append();
        detail.FieldByName("id_archive")->SetAsInteger(l[0]);
        detail.FieldByName("U20")->SetAsFloat(l[1]);
        detail.Post();
    }
    TDataSource ms(nullptr);
    ms.SetDataSet(&master);
    // The detail's id_archive is matched with the master's id; the detail's own id plays no part
    // in the link.
    detail.SetIndexFieldNames("id_archive");
    detail.SetMasterFields("id");
    detail.SetMasterSource(&ms);
    EXPECT_EQ(detail.MasterDataSet(), &master);
    const int expected[] = {2, 3, 0};
    master.First();
    // Each move of the master selects the details anew and puts the detail set at its beginning;
    // Bof has to hold for three as well, which has no details.
    for (int count : expected) {
        EXPECT_EQ(detail.RecordCount(), count) << master.FieldByName("title")->AsString().toStdString();
        EXPECT_TRUE(detail.Bof());
        master.Next();
    }
    master.First();
    EXPECT_DOUBLE_EQ(detail.FieldByName("U20")->AsFloat(), 10);
    detail.Append();  // takes the master's key
    EXPECT_EQ(detail.FieldByName("id_archive")->AsInteger(), 1);
    detail.FieldByName("U20")->SetAsFloat(12);
    master.Next();  // the detail is posted before the master moves
    EXPECT_EQ(detail.State(), dsBrowse);
    master.First();
    EXPECT_EQ(detail.RecordCount(), 3);
    master.Insert();  // a new master has no key yet: no details
    EXPECT_EQ(detail.RecordCount(), 0);
    master.Cancel();
    EXPECT_EQ(detail.RecordCount(), 3);
    detail.SetMasterSource(nullptr);
    // Without a master every detail shows: the five linked rows and the one appended above.
    EXPECT_EQ(detail.RecordCount(), 6);
}

TEST(CalculatedFields, LookupAndCalculatedValuesFollowTheRecord) {
    TMemDataSet units(nullptr);
    units.FieldDefs()->Add("code", ftInteger);
    units.FieldDefs()->Add("pref", ftWideString, 5);
    units.Open();
    const std::pair<int, const char*> rows[] = {{0, "Ом"}, {1, "кОм"}};
    for (const auto& [code, pref] : rows) {
        units.Append();
        units.FieldByName("code")->SetAsInteger(code);
        units.FieldByName("pref")->SetAsString(pref);
        units.Post();
    }

    TMemDataSet ds(nullptr);
    ds.FieldDefs()->Add("Rref", ftFloat);
    ds.FieldDefs()->Add("Combo_Res", ftInteger);
    // The lookup takes Combo_Res of the current record, finds the units row with that code and
    // gives its pref, so 1 reads as кОм.
    auto* unit = new TWideStringField(&ds);
    unit->SetFieldName("unit");
    unit->SetFieldKind(fkLookup);
    unit->SetLookupDataSet(&units);
    unit->SetKeyFields("Combo_Res");
    unit->SetLookupKeyFields("code");
    unit->SetLookupResultField("pref");
    unit->SetDataSet(&ds);
    auto* text = new TWideStringField(&ds);
    text->SetFieldName("Rref_pref");
    text->SetFieldKind(fkCalculated);
    text->SetDataSet(&ds);
    int calls = 0;
    // The handler reads unit, so the lookup value must be settled before it runs. It may write to
    // Rref_pref, although an assignment from outside is refused at the end of the test.
    ds.OnCalcFields = [&](TDataSet* d) {
        ++calls;
        d->FieldByName("Rref_pref")->SetAsString(d->FieldByName("Rref")->AsString() + d->FieldByName("unit")->AsString());
    };
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 4);  // data fields from the definitions, then the persistent ones
    EXPECT_EQ(ds.Fields()->Fields(0)->FieldName(), "Rref");
    ds.Append();
    ds.FieldByName("Rref")->SetAsFloat(10.0002);
    ds.FieldByName("Combo_Res")->SetAsInteger(1);
    EXPECT_EQ(ds.FieldByName("Rref_pref")->AsString(), QStringLiteral("10,0002кОм"));  // recalculated while editing
    ds.Post();
    ds.Append();
    ds.FieldByName("Rref")->SetAsFloat(5);
    ds.FieldByName("Combo_Res")->SetAsInteger(7);  // no such unit
    ds.Post();
    // Code 7 finds no unit, so the lookup is Null, adds an empty text, and 5 stands alone.
    EXPECT_EQ(ds.FieldByName("Rref_pref")->AsString(), "5");
    EXPECT_TRUE(ds.FieldByName("unit")->IsNull());
    ds.First();
    EXPECT_EQ(ds.FieldByName("Rref_pref")->AsString(), QStringLiteral("10,0002кОм"));
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(text->CanModify());
    ds.Edit();
    EXPECT_THROW(text->SetAsString("x"), EDatabaseError);  // a calculated field refuses editing
    ds.Cancel();
}

}  // namespace
