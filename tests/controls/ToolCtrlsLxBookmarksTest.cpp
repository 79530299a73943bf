// The sorted bookmark list: search with its cache, selection of the current
// record, refresh, deletion and sorting, over an in-memory data set.

#include "controls/ToolCtrlsLx.h"

#include "platform/db/MemDataSet.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Records with the ids 1 to Rows, so an id equals its record number until something is deleted.
// Zero rows give an open, empty data set.
struct TNumbers {
    TMemDataSet DataSet{nullptr};
    explicit TNumbers(int Rows = 5) {
        DataSet.FieldDefs()->Add("ID", ftInteger);
        DataSet.Open();
        for (int i = 1; i <= Rows; ++i) {
            DataSet.Append();
            DataSet.FieldByName("ID")->SetAsInteger(i);
            DataSet.Post();
        }
        DataSet.First();
    }
    // Moves the data set to the record and leaves it there. A test that depends on the current
    // record has to set it after its last call of this.
    TBookmark At(int RecNo) {
        DataSet.SetRecNo(RecNo);
        return DataSet.Bookmark();
    }
    int Id() const { return DataSet.FieldByName("ID")->AsInteger(); }
};

// A list over one data set that counts what it is told.
class TTestBMList : public TBMListLx {
public:
    // The data set is not owned. The tests declare it before the list, so it is destroyed after it
    // and is still there for the list's Clear.
    explicit TTestBMList(TDataSet* DataSet) : FDataSet(DataSet) {}
    // Emptied here because virtual calls made from the base destructor would no longer reach the
    // overrides of this class.
    ~TTestBMList() override { Clear(); }
    TDataSet* DataSet() const override {
        ++DataSetCalls;  // once per comparison
        return FDataSet;
    }
    void RepaintOwner() override { ++Repaints; }
    void SelectionStateChanged() override { ++StateChanges; }
    // Mutable, as the counting is done in a const method.
    mutable int DataSetCalls = 0;
    int Repaints = 0;
    int StateChanges = 0;
private:
    TDataSet* FDataSet;
};

// Reads the ids in list order by moving the data set to each bookmark, then goes back to the
// record it started from, so it can be called in the middle of a test.
std::vector<int> Ids(TTestBMList& List, TNumbers& N) {
    std::vector<int> out;
    const TBookmark saved = N.DataSet.Bookmark();
    for (int i = 0; i < List.Count(); ++i) {
        N.DataSet.GotoBookmark(List.Items(i));
        out.push_back(N.Id());
    }
    N.DataSet.GotoBookmark(saved);
    return out;
}

TEST(BMList, FindOnAnEmptyList) {
    TNumbers n;
    TTestBMList list(&n.DataSet);
    int index = -1;
    // Find reports a place even when it finds nothing. The index starts at -1, so the 0 must have
    // been written by the call.
    EXPECT_FALSE(list.Find(n.At(2), index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.IndexOf(n.At(2)), -1);
}

TEST(BMList, FindUsesTheCacheOnlyForTheSameObject) {
    TNumbers n;
    TTestBMList list(&n.DataSet);
    const TBookmark b1 = n.At(1), b2 = n.At(2), b3 = n.At(3);
    list.AppendItem(b1);
    list.AppendItem(b2);
    list.AppendItem(b3);
    // A bookmark is a shared pointer to bytes. This makes one with equal bytes at another address,
    // which tells a cache keyed by object from one keyed by contents.
    const TBookmark b2copy = std::make_shared<const std::vector<std::uint8_t>>(*b2);
    ASSERT_NE(b2copy.get(), b2.get());
    int index = -1;
    // Counted from zero, so the next number covers the first search alone; the repeated search
    // must not add to it.
    list.DataSetCalls = 0;
    EXPECT_TRUE(list.Find(b2copy, index));
    EXPECT_EQ(index, 1);
    const int compared = list.DataSetCalls;
    EXPECT_GT(compared, 0);
    EXPECT_TRUE(list.Find(b2copy, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.DataSetCalls, compared) << "answered from the cache";
    EXPECT_TRUE(list.Find(b2, index));
    EXPECT_GT(list.DataSetCalls, compared) << "equal bytes, another object: compared again";

    // Where an absent bookmark would go.
    TTestBMList sparse(&n.DataSet);
    sparse.AppendItem(n.At(1));
    sparse.AppendItem(n.At(4));
    // Between records 1 and 4 the place for 3 is index 1; for 5 it is 2, the count, which means at
    // the end.
    EXPECT_FALSE(sparse.Find(n.At(3), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(sparse.Find(n.At(5), index));
    EXPECT_EQ(index, 2);
}

TEST(BMList, SelectingTheCurrentRowKeepsTheOrder) {
    TNumbers n;
    TTestBMList list(&n.DataSet);
    // Selecting the current row needs an active link; without one it raises an error.
    list.SetLinkActive(true);
    // Record 4 goes in first, 2 before it and 5 after it. The second 2 is already listed and must
    // not be added twice.
    for (int rec : {4, 2, 5, 2}) {
        n.DataSet.SetRecNo(rec);
        list.SetCurrentRowSelected(true);
    }
    EXPECT_EQ(Ids(list, n), (std::vector<int>{2, 4, 5}));
    n.DataSet.SetRecNo(3);
    EXPECT_FALSE(list.CurrentRowSelected());
    list.SetCurrentRowSelected(false);  // not listed: nothing changes
    EXPECT_EQ(list.Count(), 3);
    n.DataSet.SetRecNo(4);
    EXPECT_TRUE(list.CurrentRowSelected());
    list.SetCurrentRowSelected(false);
    EXPECT_EQ(Ids(list, n), (std::vector<int>{2, 5}));
}

TEST(BMList, ClearEmptiesTheCacheAndNotifiesOnce) {
    TNumbers n;
    TTestBMList list(&n.DataSet);
    const TBookmark b = n.At(2);
    list.AppendItem(b);
    // This lookup fills the cache with index 0, so the same lookup after Clear shows that the
    // remembered answer is gone too.
    EXPECT_EQ(list.IndexOf(b), 0);
    list.Clear();
    EXPECT_EQ(list.IndexOf(b), -1);
    EXPECT_EQ(list.StateChanges, 1);
    EXPECT_EQ(list.Repaints, 1);
    list.Clear();
    EXPECT_EQ(list.StateChanges, 1) << "an empty list notifies nobody";
    EXPECT_EQ(list.Repaints, 1);
}

TEST(BMList, IndexErrors) {
    TNumbers n;
    TTestBMList list(&n.DataSet);
    list.InsertItem(0, n.At(1));
    // Inserting at the count is allowed and appends. Indexes from 0 to the count are valid for
    // inserting, but only those below the count for deleting.
    list.InsertItem(list.Count(), n.At(3));
    EXPECT_EQ(Ids(list, n), (std::vector<int>{1, 3}));
    struct TCase {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    };
    // The calls are stored and run later, inside the try block, so each error is caught and
    // matched with its own case.
    const TCase cases[] = {
        {"insert past the end", [&] { list.InsertItem(3, n.At(2)); }, "List index out of bounds (3)"},
        {"insert before the start", [&] { list.InsertItem(-1, n.At(2)); }, "List index out of bounds (-1)"},
        {"delete at the count", [&] { list.DeleteItem(2); }, "List index out of bounds (2)"},
        {"delete before the start", [&] { list.DeleteItem(-1); }, "List index out of bounds (-1)"},
    };
    for (const TCase& c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message)) << c.Name;
        }
        // The index must be checked before anything changes: after each refused call the two items
        // are still there.
        EXPECT_EQ(list.Count(), 2) << c.Name;
    }
}

TEST(BMList, UnlinkedListRefusesTheCurrentRow) {
    TNumbers n;
    TTestBMList list(&n.DataSet);
    try {
        list.CurrentRowSelected();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot perform this operation on a closed dataset");
    }
    EXPECT_THROW(list.SetCurrentRowSelected(true), Exception);
    // Unlike the calls for the current row, selecting all without a link does nothing and raises
    // no error.
    list.SelectAll();
    EXPECT_EQ(list.Count(), 0);
    // Bookmarks can be added by hand while unlinked; the item is here so that making the link has
    // something to remove.
    list.AppendItem(n.At(1));
    list.SetLinkActive(true);
    EXPECT_EQ(list.Count(), 0) << "linking empties the list";
}

TEST(BMList, SelectAllKeepsTheCurrentRecord) {
    TNumbers n;
    TTestBMList list(&n.DataSet);
    list.SetLinkActive(true);
    // Record 3 is neither the first nor the last, so a data set left at either end after SelectAll
    // would be noticed.
    n.DataSet.SetRecNo(3);
    list.SelectAll();
    EXPECT_EQ(Ids(list, n), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(n.Id(), 3);
    // Whatever disabled the controls during the call must have enabled them again.
    EXPECT_FALSE(n.DataSet.ControlsDisabled());
}

TEST(BMList, RefreshDropsVanishedRecords) {
    TNumbers n;
    TTestBMList list(&n.DataSet);
    for (int rec = 1; rec <= 5; ++rec) list.AppendItem(n.At(rec));
    // From here the count belongs to Refresh: no repaint when nothing vanished, and one for two
    // vanished records together.
    list.Repaints = 0;
    EXPECT_FALSE(list.Refresh());
    EXPECT_EQ(list.Repaints, 0);
    for (int id : {2, 4}) {
        // Found by id and not by record number, since deleting record 2 moves the record with id 4
        // to number 3.
        ASSERT_TRUE(n.DataSet.Locate("ID", Variant(id), TLocateOptions()));
        n.DataSet.Delete();
    }
    EXPECT_TRUE(list.Refresh());
    EXPECT_EQ(list.Repaints, 1);
    EXPECT_EQ(Ids(list, n), (std::vector<int>{1, 3, 5}));
}

TEST(BMList, DeleteRemovesTheListedRecordsLastFirst) {
    TNumbers n;
    TTestBMList list(&n.DataSet);
    for (int rec : {1, 3, 4}) list.AppendItem(n.At(rec));
    std::vector<int> deleted;
    // Notes the id of the record the data set stands on at the moment of each deletion, which
    // gives the order as well as the records.
    n.DataSet.BeforeDelete = [&](TDataSet* ds) { deleted.push_back(ds->FieldByName("ID")->AsInteger()); };
    list.StateChanges = 0;
    list.Delete();
    EXPECT_EQ(deleted, (std::vector<int>{4, 3, 1}));
    EXPECT_EQ(list.Count(), 0);
    // Of five records 1, 3 and 4 are gone; 2 and 5 remain.
    EXPECT_EQ(n.DataSet.RecordCount(), 2);
    EXPECT_FALSE(n.DataSet.ControlsDisabled());
    EXPECT_GE(list.StateChanges, 1);
}

TEST(BMList, NoCurrentRecordIsNeverListed) {
    TNumbers n(0);
    TTestBMList list(&n.DataSet);
    list.SetLinkActive(true);
    // The link is active, so there is no error; with no record to take a bookmark from, the call
    // adds nothing.
    list.SetCurrentRowSelected(true);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.CurrentRowSelected());

    // An empty bookmark put in by index deletes nothing.
    TNumbers rows(3);
    TTestBMList other(&rows.DataSet);
    other.AppendItem(TBookmark());
    other.AppendItem(rows.At(3));
    // The current record is one that is not listed. Were the empty bookmark taken for the current
    // record, 1 would go as well as 3 and only one record would be left.
    rows.DataSet.SetRecNo(1);
    other.Delete();
    EXPECT_EQ(rows.DataSet.RecordCount(), 2);
    rows.DataSet.First();
    EXPECT_EQ(rows.Id(), 1) << "the current record was not the empty bookmark's";
    EXPECT_EQ(other.Count(), 0);
}

TEST(BMList, CustomSortOrdersByTheGivenComparison) {
    for (int rows : {2, 5, 50}) {
        TNumbers n(rows);
        TTestBMList list(&n.DataSet);
        std::vector<int> recs;
        for (int i = 1; i <= rows; ++i) recs.push_back(i);
        std::reverse(recs.begin(), recs.end());
        // Neither ascending nor simply reversed: for 5 rows the order 5 4 3 2 1 is rotated by 5 /
        // 3 = 1 to 4 3 2 1 5.
        std::rotate(recs.begin(), recs.begin() + rows / 3, recs.end());
        for (int rec : recs) list.AppendItem(n.At(rec));
        int index = -1;
        list.Find(list.Items(0), index);  // fills the cache
        // The comparison gets indexes, not bookmarks, and must look the items up in the list each
        // time, as the sort moves them while it runs.
        list.CustomSort(&n.DataSet, [](TBMListLx* l, TDataSet*, int i1, int i2) {
            return l->CompareItems(l->Items(i1), l->Items(i2));
        });
        std::vector<int> expected(recs.size());
        for (int i = 0; i < rows; ++i) expected[i] = i + 1;
        EXPECT_EQ(Ids(list, n), expected) << rows;
        // Record 1 was elsewhere before the sort, so an index remembered from then would be wrong.
        EXPECT_EQ(list.IndexOf(n.At(1)), 0) << "the cache was emptied";
    }
}

}  // namespace
