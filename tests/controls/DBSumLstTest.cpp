// Footer aggregates over an in-memory data set: each kind after opening,
// insert, edit, delete, cancel and a filter change; the data set's own
// handlers chained and given back; the record list of a data set that cannot
// number its records.

#include "controls/DBSumLst.h"

#include "platform/db/MemDataSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A data set that cannot number its records.
class TUnsequencedDataSet : public TMemDataSet {
public:
    using TMemDataSet::TMemDataSet;
    bool IsSequenced() const override { return false; }
};

// Rows of ID and V (NAN: null).
template <typename DataSetClass = TMemDataSet>
struct TRows {
    DataSetClass DataSet{nullptr};
    // Field definitions go in before Open, and rows get IDs 1, 2, 3 in the order of the values, so
    // tests can find them again by ID. Each Append leaves the cursor on the new row; the closing
    // First puts it on row 1, which tests that edit without a GoTo rely on.
    explicit TRows(std::initializer_list<double> Values) {
        DataSet.FieldDefs()->Add("ID", ftInteger);
        DataSet.FieldDefs()->Add("V", ftFloat);
        DataSet.Open();
        int id = 0;
        for (double v : Values) Append(++id, v);
        DataSet.First();
    }
    void Append(int Id, double V) {
        DataSet.Append();
        DataSet.FieldByName("ID")->SetAsInteger(Id);
        SetV(V);
        DataSet.Post();
    }
    void SetV(double V) {
        // NAN compares unequal even to itself, so isnan has to tell the null marker from a number.
        if (std::isnan(V)) DataSet.FieldByName("V")->Clear();
        else DataSet.FieldByName("V")->SetAsFloat(V);
    }
    // A failed ASSERT_TRUE returns from GoTo alone: the caller goes on, with the cursor wherever
    // the search left it.
    void GoTo(int Id) { ASSERT_TRUE(DataSet.Locate("ID", Variant(Id), {})); }
};

// Four aggregates on one producer, so that a single Text() comparison shows how a change reached
// every kind at once. Sum sets no operation and relies on the default being a sum. CountRows sets
// no field name and so counts rows, null ones included, while CountV skips nulls.
struct TSums {
    TDBSum* Sum;
    TDBSum* Avg;
    TDBSum* CountV;
    TDBSum* CountRows;
    explicit TSums(TDBSumListProducer& P) {
        Sum = P.SumCollection()->Add();
        Sum->SetFieldName("V");
        Avg = P.SumCollection()->Add();
        // The lower-case name must still find field V; the lookup by "V" at the end of the first
        // test returns this same aggregate.
        Avg->SetFieldName("v");
        Avg->SetGroupOperation(goAvg);
        CountV = P.SumCollection()->Add();
        CountV->SetFieldName("V");
        CountV->SetGroupOperation(goCount);
        CountRows = P.SumCollection()->Add();
        CountRows->SetGroupOperation(goCount);
    }
    std::string Text() const {
        // Currency keeps four decimals, so 6.25 / 3 prints as 2.0833.
        auto c = [](Currency x) { return QString::number(x.ToDouble()).toStdString(); };
        return "sum " + c(Sum->SumValue) + " avg " + c(Avg->SumValue) + " count " + c(CountV->SumValue) + " rows " +
               c(CountRows->SumValue);
    }
};

TEST(DBSumList, EachAggregateFollowsInsertEditDelete) {
    TRows<> r({1.5, NAN, 2.25});
    // Declared after the rows and so destroyed before them: the producer lets go of the data set's
    // handlers while the data set still exists.
    TDBSumListProducer p(nullptr);
    TSums s(p);
    int notices = 0;
    p.SumListChanged = [&notices](TObject*) { ++notices; };
    // The aggregates are already there, so attaching the data set counts them: 1.5 + 2.25 = 3.75,
    // divided by the 2 values that are not null gives 1.875, over 3 rows.
    p.SetDataSet(&r.DataSet);
    EXPECT_EQ(s.Text(), "sum 3.75 avg 1.875 count 2 rows 3");
    EXPECT_EQ(s.Avg->NotNullRecordCount(), 2);
    EXPECT_EQ(s.Avg->SumValueAsSum().ToDouble(), 3.75);
    EXPECT_GT(notices, 0);

    const struct {
        const char* Step;
        std::function<void(TRows<>&)> Do;
        const char* Expected;
    } steps[] = {
        {"delete 1.5", [](TRows<>& r) { r.GoTo(1); r.DataSet.Delete(); }, "sum 2.25 avg 2.25 count 1 rows 2"},
        {"edit null to 3", [](TRows<>& r) { r.GoTo(2); r.DataSet.Edit(); r.SetV(3); r.DataSet.Post(); },
         "sum 5.25 avg 2.625 count 2 rows 2"},
        {"insert 1", [](TRows<>& r) { r.DataSet.Insert(); r.SetV(1); r.DataSet.Post(); },
         "sum 6.25 avg 2.0833 count 3 rows 3"},
        {"insert null", [](TRows<>& r) { r.Append(9, NAN); }, "sum 6.25 avg 2.0833 count 3 rows 4"},
        {"cancelled insert", [](TRows<>& r) { r.DataSet.Append(); r.SetV(100); r.DataSet.Cancel(); },
         "sum 6.25 avg 2.0833 count 3 rows 4"},
        {"cancelled edit", [](TRows<>& r) { r.GoTo(2); r.DataSet.Edit(); r.SetV(100); r.DataSet.Cancel(); },
         "sum 6.25 avg 2.0833 count 3 rows 4"},
        {"edit 3 to null", [](TRows<>& r) { r.GoTo(2); r.DataSet.Edit(); r.SetV(NAN); r.DataSet.Post(); },
         "sum 3.25 avg 1.625 count 2 rows 4"},
        {"delete null", [](TRows<>& r) { r.GoTo(9); r.DataSet.Delete(); }, "sum 3.25 avg 1.625 count 2 rows 3"},
        // The filter state is looked at when the data set scrolls.
        {"filter V > 2", [](TRows<>& r) {
             // By now the rows hold null, 2.25 and 1. The null row fits neither this filter nor
             // the next one, so each leaves a single row.
             r.DataSet.SetFilter("[V] > 2");
             r.DataSet.SetFiltered(true);
             r.DataSet.First();
         }, "sum 2.25 avg 2.25 count 1 rows 1"},
        {"other filter", [](TRows<>& r) { r.DataSet.SetFilter("[V] < 2"); r.DataSet.First(); },
         "sum 1 avg 1 count 1 rows 1"},
        {"no filter", [](TRows<>& r) { r.DataSet.SetFiltered(false); r.DataSet.First(); },
         "sum 3.25 avg 1.625 count 2 rows 3"},
        {"close", [](TRows<>& r) { r.DataSet.Close(); }, "sum 0 avg 0 count 0 rows 0"},
        {"open (empty), one row", [](TRows<>& r) { r.DataSet.Open(); r.Append(1, 4); }, "sum 4 avg 4 count 1 rows 1"},
    };
    // The steps share one data set and each expected text builds on the step before, so their
    // order matters and one failure can carry into later steps. After "delete 1.5" null and 2.25
    // remain; null edited to 3 gives 5.25 / 2 = 2.625.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Step);
        step.Do(r);
        EXPECT_EQ(s.Text(), step.Expected);
    }

    // A full count over the data set gives what the steps gave.
    TDBSumListProducer fresh(nullptr);
    TSums f(fresh);
    // Two producers now hang on the same data set. The later one is destroyed first, so the
    // handlers are handed back in the reverse order of hooking.
    fresh.SetDataSet(&r.DataSet);
    EXPECT_EQ(f.Text(), s.Text());

    EXPECT_EQ(p.SumCollection()->GetSumByOpAndFName(goAvg, "V"), s.Avg);
    EXPECT_EQ(p.SumCollection()->GetSumByOpAndFName(goCount, ""), s.CountRows);
    EXPECT_EQ(p.SumCollection()->GetSumByOpAndFName(goAvg, "ID"), nullptr);
}

TEST(DBSumList, CountOfRowsAndCancelledInsert) {
    TRows<> r({1, 2, 3, 4, 5});
    TDBSumListProducer p(nullptr);
    TDBSum* rows = p.SumCollection()->Add();
    rows->SetGroupOperation(goCount);
    p.SetDataSet(&r.DataSet);
    EXPECT_EQ(rows->SumValue.ToDouble(), 5);
    r.Append(6, 6);
    EXPECT_EQ(rows->SumValue.ToDouble(), 6);
    // Cancelled before any field is set: the row count must not keep the row that was never
    // posted.
    r.DataSet.Insert();
    r.DataSet.Cancel();
    EXPECT_EQ(rows->SumValue.ToDouble(), 6);

    // A changed aggregate counts again at once.
    rows->SetFieldName("V");
    rows->SetGroupOperation(goSum);
    // 1 + 2 + 3 + 4 + 5 + 6 = 21, with no need to attach the data set again.
    EXPECT_EQ(rows->SumValue.ToDouble(), 21);
    p.SetActive(false);
    EXPECT_EQ(rows->SumValue.ToDouble(), 0);
    // Posted while the producer is inactive, so nothing is added now; switching back on scans all
    // rows and finds it: 21 + 7 = 28.
    r.Append(7, 7);
    EXPECT_EQ(rows->SumValue.ToDouble(), 0);
    p.SetActive(true);
    EXPECT_EQ(rows->SumValue.ToDouble(), 28);
}

TEST(DBSumList, DataSetHandlersAreChainedAndGivenBack) {
    TRows<> r({1, 2});
    std::string calls;
    // Set before the producer attaches, so that it finds handlers to chain. The string records
    // both which handlers ran and in what order.
    r.DataSet.AfterEdit = [&calls](TDataSet*) { calls += "edit "; };
    r.DataSet.AfterPost = [&calls](TDataSet*) { calls += "post "; };
    r.DataSet.BeforeDelete = [&calls](TDataSet*) { calls += "delete "; };
    TComponent owner(nullptr);
    {
        TDBSumListProducer p(&owner);
        TDBSum* sum = p.SumCollection()->Add();
        sum->SetFieldName("V");
        p.SetDataSet(&r.DataSet);
        EXPECT_TRUE(p.EventsOverloaded());
        // The cursor is on row 1, so the edit turns 1 into 5 and the sum into 5 + 2 = 7.
        r.DataSet.Edit();
        r.SetV(5);
        r.DataSet.Post();
        EXPECT_EQ(calls, "edit post ");
        EXPECT_EQ(sum->SumValue.ToDouble(), 7);

        // Switched off while the owner loads, the hooks stay; the
        // application's handlers, AfterEdit included, still run.
        owner.BeginLoad();
        // Unlike a plain switch-off, which sets the value to 0, one made during loading leaves the
        // last sum, 7, standing.
        p.SetActive(false);
        EXPECT_TRUE(p.EventsOverloaded());
        calls.clear();
        r.DataSet.Edit();
        r.SetV(6);
        r.DataSet.Post();
        r.DataSet.Delete();
        EXPECT_EQ(calls, "edit post delete ");
        EXPECT_EQ(sum->SumValue.ToDouble(), 7);  // not counting while inactive
        owner.Loaded();
    }
    // The producer gone, the data set's own handlers are back.
    calls.clear();
    // Row 1 was deleted above, so this edits the one row left.
    r.DataSet.Edit();
    r.DataSet.Post();
    EXPECT_EQ(calls, "edit post ");
}

TEST(DBSumList, FollowsMasterAndExternalRecalc) {
    TMemDataSet master(nullptr);
    master.FieldDefs()->Add("ID", ftInteger);
    master.Open();
    for (int id : {1, 2}) {
        master.Append();
        master.FieldByName("ID")->SetAsInteger(id);
        master.Post();
    }
    // Appending left the master on ID 2; the first expected sum needs it on ID 1.
    master.First();
    TDataSource source(nullptr);
    source.SetDataSet(&master);
    TMemDataSet detail(nullptr);
    detail.FieldDefs()->Add("M", ftInteger);
    detail.FieldDefs()->Add("V", ftFloat);
    detail.Open();
    // The first element spells out std::pair so that the list's type can be deduced; the bare
    // braces after it then convert to it.
    for (auto [m, v] : {std::pair{1, 1.0}, {1, 2.0}, {2, 10.0}}) {
        detail.Append();
        detail.FieldByName("M")->SetAsInteger(m);
        detail.FieldByName("V")->SetAsFloat(v);
        detail.Post();
    }
    detail.SetIndexFieldNames("M");
    detail.SetMasterFields("ID");
    // Linked after all three rows are in. Master 1 then shows the details 1 and 2, sum 3, and
    // master 2 shows the single 10.
    detail.SetMasterSource(&source);

    std::string masterCalls;
    // Set after the master's own First, so the string starts empty, and before the producer
    // attaches, so there is a handler to chain.
    master.AfterScroll = [&masterCalls](TDataSet*) { masterCalls += "scroll "; };
    TDBSumListProducer p(nullptr);
    TDBSum* sum = p.SumCollection()->Add();
    sum->SetFieldName("V");
    p.SetDataSet(&detail);
    EXPECT_EQ(sum->SumValue.ToDouble(), 3);
    master.Next();
    EXPECT_EQ(sum->SumValue.ToDouble(), 10);
    EXPECT_EQ(masterCalls, "scroll ") << "the master's own handler still runs";
    master.First();
    EXPECT_EQ(sum->SumValue.ToDouble(), 3);

    // External recalculation: the handler produces the values, no scan.
    int recalcs = 0, afters = 0;
    p.OnRecalcAll = [&](TObject*) {
        ++recalcs;
        sum->SumValue = Currency::FromInt(42);
    };
    p.OnAfterRecalcAll = [&](TObject*) { ++afters; };
    // Switching over calls OnRecalcAll at once, and OnAfterRecalcAll stays silent.
    p.SetExternalRecalc(true);
    EXPECT_EQ(recalcs, 1);
    EXPECT_EQ(afters, 0);
    EXPECT_EQ(sum->SumValue.ToDouble(), 42);
    // With the handler gone, the 3 below can come only from a scan of the detail rows.
    p.OnRecalcAll = nullptr;
    p.SetExternalRecalc(false);
    EXPECT_EQ(afters, 1);
    EXPECT_EQ(sum->SumValue.ToDouble(), 3);

    // A copy takes the settings and the aggregates.
    TDBSumListProducer copy(nullptr);
    copy.Assign(&p);
    ASSERT_EQ(copy.SumCollection()->Count(), 1);
    EXPECT_EQ(copy.SumCollection()->Items(0)->FieldName(), "V");
    EXPECT_EQ(copy.DataSet(), &detail);
    // The copy attached last and lets go first. The master's handler must then still answer: Next,
    // First and the Next below make three scrolls.
    copy.SetDataSet(nullptr);
    p.SetDataSet(nullptr);
    EXPECT_FALSE(p.EventsOverloaded());
    master.Next();
    EXPECT_EQ(masterCalls, "scroll scroll scroll ");
}

TEST(DBSumList, RecordListOfUnsequencedDataSet) {
    TRows<TUnsequencedDataSet> r({10, 20, 30, 40});
    TDBSumListProducer p(nullptr);
    // Turned on before the data set is attached, so the list is there for the first scan. It lets
    // the producer report numbers, counted from 1, that the data set itself cannot give.
    p.SetVirtualRecords(true);
    p.SetDataSet(&r.DataSet);
    EXPECT_TRUE(p.IsSequenced());
    EXPECT_EQ(p.RecordCount(), 4);
    r.GoTo(3);
    EXPECT_EQ(p.RecNo(), 3);
    p.SetRecNo(2);
    EXPECT_EQ(r.DataSet.FieldByName("ID")->AsInteger(), 2);

    // Insert in the middle: the list keeps the data set's order.
    r.GoTo(3);
    // Insert, unlike Append, puts the new row before the current one, so 25 lands between 2 and 3
    // and becomes record 3.
    r.DataSet.Insert();
    r.DataSet.FieldByName("ID")->SetAsInteger(25);
    r.DataSet.Post();
    EXPECT_EQ(p.RecordCount(), 5);
    std::vector<int> ids;
    for (int i = 1; i <= p.RecordCount(); ++i) {
        p.SetRecNo(i);
        ids.push_back(r.DataSet.FieldByName("ID")->AsInteger());
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 25, 3, 4}));
    r.GoTo(25);
    EXPECT_EQ(p.RecNo(), 3);

    // A record missing from the list (entries on both sides of it): the
    // search answers "not found" and the user's delete goes through.
    r.GoTo(2);
    // Taken while the cursor is on the row, because the searches below run after it has moved
    // elsewhere.
    const TBookmark two = r.DataSet.Bookmark();
    // Only the list entry goes; the row stays in the data set, which now has 5 rows against 4
    // entries.
    p.VirtualRecList()->DeleteItem(p.FindVirtualRecordIndex(two));
    r.GoTo(1);
    EXPECT_EQ(p.RecNo(), 1);
    EXPECT_EQ(p.FindVirtualRecordIndex(two), -1);
    r.GoTo(2);
    // 0 stands for "not in the list" here, as -1 does for the index search.
    EXPECT_EQ(p.RecNo(), 0);
    EXPECT_NO_THROW(r.DataSet.Delete());
    EXPECT_FALSE(r.DataSet.Locate("ID", Variant(2), {}));
    // The deleted row had no entry, so the list keeps its 4: no neighbour's entry may be removed
    // in its place.
    EXPECT_EQ(p.RecordCount(), 4);

    r.GoTo(4);
    r.DataSet.Delete();
    EXPECT_EQ(p.RecordCount(), 3);
    r.DataSet.Close();
    EXPECT_EQ(p.RecordCount(), 0);
}

}  // namespace
