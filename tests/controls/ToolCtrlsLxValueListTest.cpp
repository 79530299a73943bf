// The distinct values of a field: sorted, case-insensitive, rebuilt only
// after a change.

#include "controls/ToolCtrlsLx.h"

#include "platform/db/MemDataSet.h"

#include <gtest/gtest.h>

namespace {

// Fills an in-memory data set with words and checks the list of distinct values that is built from
// one of its fields. The list scans the data set when its values are asked for and it is marked
// obsolete, which a posted edit, another field name or another data set brings about. A counter on
// the data set's scroll event shows whether a scan took place. The remaining tests cover a missing
// field or data set and the change between an outside data source and the list's own.
struct TWords {
    TMemDataSet DataSet{nullptr};
    int Scrolls = 0;  // every record a scan visits scrolls once
    explicit TWords(std::initializer_list<const char*> Words) {
        DataSet.FieldDefs()->Add("ID", ftInteger);
        DataSet.FieldDefs()->Add("Word", ftWideString, 20);
        DataSet.Open();
        // IDs run from 1 in the order of the words, so a test can tell a record by its ID after
        // its word has changed.
        int id = 0;
        for (const char* w : Words) {
            DataSet.Append();
            DataSet.FieldByName("ID")->SetAsInteger(++id);
            DataSet.FieldByName("Word")->SetAsString(QString::fromUtf8(w));
            DataSet.Post();
        }
        DataSet.First();
        // Hooked up after the records are in and the first is current, so the filling is not
        // counted.
        DataSet.AfterScroll = [this](TDataSet*) { ++Scrolls; };
    }
};

std::vector<String> Texts(TStrings* s) {
    std::vector<String> out;
    for (int i = 0; i < s->Count(); ++i) out.push_back(s->Strings(i));
    return out;
}

TEST(DatasetFieldValueList, SortedDistinctValues) {
    TWords w({"b", "a", "b", "c"});
    auto list = std::make_shared<TDatasetFieldValueListLx>();
    list->SetDataSet(&w.DataSet);
    list->SetFieldName("Word");
    EXPECT_EQ(Texts(list->Values()), (std::vector<String>{"a", "b", "c"}));
    std::shared_ptr<IMemTableDataFieldValueListLx> held = list;
    // The interface hands out the very same list object, not a copy.
    EXPECT_EQ(held->GetValues(), list->Values());
    held->SetFilter("whatever");  // has no effect
    EXPECT_EQ(list->Values()->Count(), 3);
}

TEST(DatasetFieldValueList, CaseIsIgnoredAndTheFirstMetStays) {
    // Abc comes before ABC in the data set, so its spelling stands for both.
    TWords w({"Abc", "x", "ABC"});
    TDatasetFieldValueListLx list;
    list.SetDataSet(&w.DataSet);
    list.SetFieldName("Word");
    EXPECT_EQ(Texts(list.Values()), (std::vector<String>{"Abc", "x"}));
}

TEST(DatasetFieldValueList, NothingToScanBeforeAFieldAndDataSet) {
    TDatasetFieldValueListLx list;
    // With neither a field nor a data set there is nothing that could be out of date.
    EXPECT_FALSE(list.DataObsoleted());
    EXPECT_EQ(list.Values()->Count(), 0);
    EXPECT_EQ(list.DataSet(), nullptr);
}

TEST(DatasetFieldValueList, RebuildsOnlyAfterAChange) {
    TWords w({"b", "a"});
    TDatasetFieldValueListLx list;
    list.SetDataSet(&w.DataSet);
    list.SetFieldName("Word");
    list.Values();
    const int afterFirst = w.Scrolls;
    EXPECT_GT(afterFirst, 0);
    list.Values();
    EXPECT_EQ(w.Scrolls, afterFirst) << "no change, no scan";

    // Record 2 holds the "a", which becomes "z", so the rebuilt list is b, z. The record is also
    // not the first, which shows that the scan returns to where it was.
    w.DataSet.SetRecNo(2);
    w.DataSet.Edit();
    w.DataSet.FieldByName("Word")->SetAsString("z");
    w.DataSet.Post();
    EXPECT_TRUE(list.DataObsoleted());
    const int beforeSecond = w.Scrolls;
    EXPECT_EQ(Texts(list.Values()), (std::vector<String>{"b", "z"}));
    EXPECT_GT(w.Scrolls, beforeSecond);
    EXPECT_EQ(w.DataSet.FieldByName("ID")->AsInteger(), 2) << "the current record is kept";
    // The scan has to leave the controls enabled again, or bound controls would no longer follow
    // the data set.
    EXPECT_FALSE(w.DataSet.ControlsDisabled());

    // A new field name is enough to make the list obsolete, without any change to the data.
    // Numbers are listed as text.
    list.SetFieldName("ID");
    EXPECT_EQ(Texts(list.Values()), (std::vector<String>{"1", "2"}));
}

// A failed search for the field leaves the list marked obsolete, so a later call looks again
// instead of settling for the empty result.
TEST(DatasetFieldValueList, UnknownFieldTriesAgainEveryTime) {
    TWords w({"a"});
    TDatasetFieldValueListLx list;
    list.SetDataSet(&w.DataSet);
    list.SetFieldName("Colour");
    EXPECT_EQ(list.Values()->Count(), 0);
    EXPECT_TRUE(list.DataObsoleted());
    EXPECT_EQ(list.Values()->Count(), 0);
    EXPECT_TRUE(list.DataObsoleted());
}

TEST(DatasetFieldValueList, OwnDataSourceOrAnOutsideOne) {
    TWords w({"q", "p"});
    TDataSource source(nullptr);
    source.SetDataSet(&w.DataSet);
    TDatasetFieldValueListLx list;
    list.SetFieldName("Word");
    list.SetDataSource(&source);
    EXPECT_EQ(list.DataSource(), &source);
    EXPECT_EQ(Texts(list.Values()), (std::vector<String>{"p", "q"}));

    TWords other({"m"});
    // Setting a data set directly drops the outside source in favour of another one.
    list.SetDataSet(&other.DataSet);
    EXPECT_NE(list.DataSource(), &source);
    EXPECT_EQ(list.DataSet(), &other.DataSet);
    EXPECT_EQ(Texts(list.Values()), std::vector<String>{"m"});

    list.SetDataSet(nullptr);
    // Checked before the values are read: taking the data set away makes the list obsolete, and
    // the next read empties it.
    EXPECT_TRUE(list.DataObsoleted());
    EXPECT_EQ(list.Values()->Count(), 0);
}

}  // namespace
