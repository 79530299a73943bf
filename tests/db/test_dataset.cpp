// The data set protocol over in-memory rows: navigation, the record buffer
// window the links see, editing, the event order, bookmarks and searching.

#include "DbTestUtil.h"

#include <gtest/gtest.h>

namespace {

// An open, filled data set with a source and a recording link attached. Members are destroyed in
// reverse order, so the link goes first, then the source, and the data set they refer to goes
// last; keep this order when adding members.
struct TOpenSample {
    TMemDataSet ds{nullptr};
    TDataSource src{nullptr};
    TRecordingLink link;
    explicit TOpenSample(int rows = 10, int buffers = 1) {
        DefineSample(ds);
        ds.Open();
        FillNumbered(ds, rows);
        // The rows are in place before anything listens, and FillNumbered has ended with First(),
        // so each test starts on n1. The buffer count is set before the link is attached, which
        // gives the window its size from the start.
        src.SetDataSet(&ds);
        link.SetBufferCount(buffers);
        link.SetDataSource(&src);
        // Drops what attaching has logged, so a test sees only the messages its own steps cause.
        link.Own.clear();
    }
    // Reads through the field, so the answer depends on the active buffer row of the link as well
    // as on the cursor.
    String Name() const { return ds.FieldByName("name")->AsString(); }
};

// A window of three rows slides over ten records, and each step starts where the one before
// stopped. The number after "scrolled" is how far the window moved, not the cursor. From n4 with
// n2..n4 in view, moving by 3 reaches n7 and shifts the window by 3; then -1 reaches n6 inside the
// window and reports 0. The jump by 100 moves only 8 records, from n2 to n10, and the window goes
// from n2..n4 to n8..n10, hence 6.
TEST(DataSetNavigation, MoveByReportsDistanceAndScrollsTheWindow) {
    TOpenSample s(10, 3);
    struct TStep {
        int Distance;
        int Moved;
        int RecNo;
        // Zero-based position inside the window, whereas RecNo counts records from 1.
        int ActiveRecord;
        const char* Events;  // what the link was told
        // A move cut short at an edge sets the flag of that edge, and a move back clears it. A
        // step that moves nothing still sends checkbrowse, but no scroll.
        bool Bof, Eof;
    };
    const TStep steps[] = {
        {1, 1, 2, 1, "checkbrowse scrolled:0", false, false},
        {1, 1, 3, 2, "checkbrowse scrolled:0", false, false},
        {1, 1, 4, 2, "checkbrowse scrolled:1", false, false},
        {3, 3, 7, 2, "checkbrowse scrolled:3", false, false},
        {-1, -1, 6, 1, "checkbrowse scrolled:0", false, false},
        {-4, -4, 2, 0, "checkbrowse scrolled:-3", false, false},
        {100, 8, 10, 2, "checkbrowse scrolled:6", false, true},
        {1, 0, 10, 2, "checkbrowse", false, true},
        {-100, -9, 1, 0, "checkbrowse scrolled:-7", true, false},
        {-1, 0, 1, 0, "checkbrowse", true, false},
    };
    for (const TStep& st : steps) {
        s.link.Own.clear();
        SCOPED_TRACE(st.Distance);
        EXPECT_EQ(s.ds.MoveBy(st.Distance), st.Moved);
        EXPECT_EQ(s.ds.RecNo(), st.RecNo);
        EXPECT_EQ(s.link.ActiveRecord(), st.ActiveRecord);
        EXPECT_EQ(s.link.RecordCount(), 3);
        EXPECT_EQ(Join(s.link.Own), st.Events);
        EXPECT_EQ(s.ds.Bof(), st.Bof);
        EXPECT_EQ(s.ds.Eof(), st.Eof);
        EXPECT_EQ(s.Name(), QStringLiteral("n%1").arg(st.RecNo));
    }
}

TEST(DataSetNavigation, FirstLastNextPriorAndRecNo) {
    TOpenSample s;
    EXPECT_TRUE(s.ds.Bof());
    // Last() sets Eof at once, without a Next() past the end; the Next() that follows has nowhere
    // to go and keeps record 10.
    s.ds.Last();
    EXPECT_TRUE(s.ds.Eof());
    EXPECT_EQ(s.ds.RecNo(), 10);
    s.ds.Next();
    EXPECT_TRUE(s.ds.Eof());
    EXPECT_EQ(s.ds.RecNo(), 10);
    s.ds.Prior();
    EXPECT_FALSE(s.ds.Eof());
    EXPECT_EQ(s.Name(), "n9");
    s.ds.SetRecNo(4);
    EXPECT_EQ(s.Name(), "n4");
    // Valid numbers run from 1 to RecordCount. Others are ignored without an error, and the
    // current record stays.
    for (int bad : {0, -1, 11}) {
        s.ds.SetRecNo(bad);
        EXPECT_EQ(s.ds.RecNo(), 4) << bad;
    }
    EXPECT_EQ(s.ds.RecordCount(), 10);
    EXPECT_TRUE(s.ds.IsSequenced());
}

// With no records Bof and Eof are both true and RecNo is 0. Reading is harmless: fields give Null
// and the bookmark is nullptr. Delete, which needs a record, raises.
TEST(DataSetNavigation, EmptyDataSet) {
    TMemDataSet ds(nullptr);
    DefineSample(ds);
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.MoveBy(5), 0);
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.FieldByName("name")->IsNull());
    EXPECT_EQ(ds.Bookmark(), nullptr);
    EXPECT_THROW(ds.Delete(), EDatabaseError);
}

// At the end the window holds n8..n10. No rows follow n10, so growing to five takes n6 and n7 from
// above, and the current record shifts from index 2 to index 4.
TEST(DataSetBuffers, GrowingTheWindowAtTheEndFetchesEarlierRows) {
    TOpenSample s(10, 3);
    s.ds.Last();
    EXPECT_EQ(s.link.ActiveRecord(), 2);
    s.link.SetBufferCount(5);
    EXPECT_EQ(s.link.RecordCount(), 5);
    EXPECT_EQ(s.link.ActiveRecord(), 4);
    EXPECT_EQ(s.Name(), "n10");
    s.link.SetActiveRecord(0);
    EXPECT_EQ(s.Name(), "n6");
    // Goes back to n10 before shrinking. The smaller window must keep the current row, so it
    // becomes n9..n10 with n10 at index 1.
    s.link.SetActiveRecord(4);
    s.link.SetBufferCount(2);
    EXPECT_EQ(s.link.RecordCount(), 2);
    EXPECT_EQ(s.link.ActiveRecord(), 1);
    EXPECT_EQ(s.Name(), "n10");
}

// Fields read the buffer row chosen by SetActiveRecord. After MoveBy(5) the window holds n3..n6,
// so index i shows record i + 3. The one-row link shows the same current record at its own index
// 0, since each link counts within its own window.
TEST(DataSetBuffers, ActiveRecordSelectsTheRowFieldsRead) {
    TOpenSample s(10, 4);
    TRecordingLink fieldLink;  // a one-row link beside the grid-like one
    fieldLink.SetDataSource(&s.src);
    s.ds.MoveBy(5);  // n6, shown as the last of four rows
    ASSERT_EQ(s.link.ActiveRecord(), 3);
    EXPECT_EQ(fieldLink.ActiveRecord(), 0);
    EXPECT_EQ(fieldLink.RecordCount(), 1);
    const char* expected[] = {"n3", "n4", "n5", "n6"};
    for (int i = 0; i < 4; ++i) {
        s.link.SetActiveRecord(i);
        s.ds.UpdateCursorPos();  // the cursor follows the buffer row; nothing moves
        EXPECT_EQ(s.link.ActiveRecord(), i);
        EXPECT_EQ(s.Name(), expected[i]);
        EXPECT_EQ(s.ds.RecNo(), i + 3);
    }
    s.link.SetActiveRecord(3);
    EXPECT_EQ(s.Name(), "n6");
}

// The data set keeps as many buffers as its most demanding link asks for, yet each link sees no
// more rows than it requested. Detaching the big link brings the count back from 6 to 2.
TEST(DataSetBuffers, LargestLinkDecidesTheBufferCount) {
    TOpenSample s(10, 2);
    TRecordingLink big;
    big.SetBufferCount(6);
    big.SetDataSource(&s.src);
    EXPECT_EQ(s.ds.BufferCount(), 6);
    EXPECT_EQ(big.RecordCount(), 6);
    EXPECT_EQ(s.link.RecordCount(), 2);
    big.SetDataSource(nullptr);
    EXPECT_EQ(s.ds.BufferCount(), 2);
}

// Checks the order of link messages and event handlers against each other, which is why both write
// to one log. The cases run in sequence, and each needs the state left by the one before: "set"
// works only after "edit", and "post" only while editing.
TEST(DataSetEditing, EventOrderForScrollEditPostCancel) {
    TOpenSample s(5, 1);
    std::vector<std::string> log;
    s.link.Log = &log;
    // The log is captured by reference and the text pointer by value, since note has returned by
    // the time the handler runs. The pointer stays good because it points to a string literal.
    auto note = [&](const char* what) { return [&log, what](TDataSet*) { log.push_back(what); }; };
    s.ds.BeforeScroll = note("BeforeScroll");
    s.ds.AfterScroll = note("AfterScroll");
    s.ds.BeforeEdit = note("BeforeEdit");
    s.ds.AfterEdit = note("AfterEdit");
    s.ds.BeforePost = note("BeforePost");
    s.ds.AfterPost = note("AfterPost");
    s.ds.BeforeCancel = note("BeforeCancel");
    s.ds.AfterCancel = note("AfterCancel");
    s.ds.BeforeInsert = note("BeforeInsert");
    s.ds.AfterInsert = note("AfterInsert");
    s.src.OnStateChange = [&](TObject*) { log.push_back("StateChange"); };
    s.src.OnDataChange = [&](TObject*, TField* f) { log.push_back(f ? "DataChange:field" : "DataChange"); };

    struct TCase {
        const char* Name;
        std::function<void()> Action;
        const char* Expected;
    } cases[] = {
        {"next", [&] { s.ds.Next(); }, "checkbrowse BeforeScroll scrolled:1 DataChange AfterScroll"},
        {"edit", [&] { s.ds.Edit(); }, "checkbrowse BeforeEdit editing:1 StateChange record DataChange AfterEdit"},
        {"set", [&] { s.ds.FieldByName("val")->SetAsFloat(7.5); }, "record:val DataChange:field"},
        {"post", [&] { s.ds.Post(); },
         "update checkbrowse BeforePost editing:0 StateChange changed DataChange AfterPost"},
        {"edit2", [&] { s.ds.Edit(); }, "checkbrowse BeforeEdit editing:1 StateChange record DataChange AfterEdit"},
        {"cancel", [&] { s.ds.Cancel(); },
         "checkbrowse BeforeCancel editing:0 StateChange changed DataChange AfterCancel"},
        {"insert", [&] { s.ds.Insert(); },
         "checkbrowse BeforeInsert BeforeScroll editing:1 StateChange changed DataChange AfterInsert AfterScroll"},
        {"cancel-insert", [&] { s.ds.Cancel(); },
         "checkbrowse BeforeCancel BeforeScroll editing:0 StateChange changed DataChange AfterCancel AfterScroll"},
    };
    for (const TCase& c : cases) {
        log.clear();
        c.Action();
        EXPECT_EQ(Join(log), c.Expected) << c.Name;
    }
    // The posted 7.5 is still there after the later edit and insert were cancelled, and the
    // cancelled insert has left no sixth row.
    EXPECT_DOUBLE_EQ(s.ds.FieldByName("val")->AsFloat(), 7.5);
    EXPECT_EQ(s.ds.RecordCount(), 5);
    s.link.Log = &s.link.Own;  // the log goes before the data set does
    s.src.OnStateChange = nullptr;
    s.src.OnDataChange = nullptr;
}

TEST(DataSetEditing, UnchangedAppendIsDroppedAndInsertLandsBeforeCurrent) {
    TOpenSample s(3, 5);
    s.ds.Append();
    EXPECT_EQ(s.ds.State(), dsInsert);
    // Three rows fill indexes 0 to 2 of the five buffers, so the appended row takes index 3.
    EXPECT_EQ(s.link.ActiveRecord(), 3);  // below the three rows
    s.ds.Prior();                          // unchanged: cancelled, not posted
    EXPECT_EQ(s.ds.RecordCount(), 3);
    EXPECT_EQ(s.ds.State(), dsBrowse);

    s.ds.SetRecNo(2);
    // Insert puts the new record in the place of the current one: it becomes record 2 and n2 moves
    // down to 3, as the Next() at the end shows.
    s.ds.Insert();
    s.ds.FieldByName("name")->SetAsString("new");
    s.ds.Post();
    EXPECT_EQ(s.ds.RecNo(), 2);
    EXPECT_EQ(s.Name(), "new");
    // The three sample rows took 1 to 3, so the Append dropped earlier used up no number.
    EXPECT_EQ(s.ds.FieldByName("id")->AsInteger(), 4);  // auto-number readable after Post
    s.ds.Next();
    EXPECT_EQ(s.Name(), "n2");
}

// The record after the deleted one becomes current: removing n2 leads to n3. With nothing after n3
// the data set falls back to n1, and removing that one leaves it empty.
TEST(DataSetEditing, DeleteMovesToTheNextOrThePriorRecord) {
    TOpenSample s(3);
    s.ds.SetRecNo(2);
    s.ds.Delete();
    EXPECT_EQ(s.Name(), "n3");
    s.ds.Delete();
    EXPECT_EQ(s.Name(), "n1");
    s.ds.Delete();
    EXPECT_TRUE(s.ds.IsEmpty());
}

// Posting or assigning a field outside an editing state raises. Edit() on an empty data set has no
// record to change, so it starts an insert, and the Post that follows adds a row.
TEST(DataSetEditing, EditOnEmptyInsertsAndPostOutsideEditingRaises) {
    TMemDataSet ds(nullptr);
    DefineSample(ds);
    ds.Open();
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_THROW(ds.FieldByName("name")->SetAsString("x"), EDatabaseError);
    ds.Edit();
    EXPECT_EQ(ds.State(), dsInsert);
    ds.FieldByName("name")->SetAsString("x");
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
}

// A refused Post must leave the data set in dsEdit, so that the value can be corrected and posted
// again without a new Edit().
TEST(DataSetEditing, FailedValidationKeepsTheEditingState) {
    TOpenSample s(2);
    s.ds.FieldByName("name")->SetRequired(true);
    s.ds.Edit();
    s.ds.FieldByName("name")->Clear();
    EXPECT_THROW(s.ds.Post(), EDatabaseError);
    EXPECT_EQ(s.ds.State(), dsEdit);
    s.ds.FieldByName("name")->SetAsString("ok");
    s.ds.Post();
    EXPECT_EQ(s.Name(), "ok");
}

TEST(DataSetControls, DisableControlsNestsAndReportsTheDisabledState) {
    TOpenSample s(5, 1);
    // Logs the state change before passing it on, so "disabled:1" stands ahead of whatever the
    // base class reports for the same event.
    struct TStateLink : TRecordingLink {
        void DataEvent(TDataEvent e, std::intptr_t info) override {
            if (e == deDisabledStateChange) Put("disabled:" + std::to_string(info));
            TRecordingLink::DataEvent(e, info);
        }
    } link;
    link.SetDataSource(&s.src);
    link.Own.clear();
    s.ds.DisableControls();
    s.ds.DisableControls();
    s.ds.Next();
    s.ds.Next();
    s.ds.EnableControls();
    // One of the two levels is still open here. The inner calls report nothing, and neither of the
    // two moves has reached the link.
    EXPECT_EQ(Join(link.Own), "disabled:0");
    EXPECT_TRUE(s.ds.ControlsDisabled());
    s.ds.EnableControls();
    EXPECT_FALSE(s.ds.ControlsDisabled());
    // Closing the outer level sends a single "changed" for both moves, so a control catches up
    // with n3 in one step.
    EXPECT_EQ(Join(link.Own), "disabled:0 disabled:1 changed");
    EXPECT_EQ(s.Name(), "n3");
}

// What the link hears on enabling depends on what happened meanwhile. Moving alone gives
// "changed". Passing through another state gives "layout", even when the data set is back in
// browse by then, as after edit and post. A data set left closed reports only "active:0", with no
// "disabled:1".
TEST(DataSetControls, StateChangesWhileDisabledLayTheControlsOutAgain) {
    struct TCase {
        const char* Name;
        std::function<void(TMemDataSet&)> WhileDisabled;
        const char* OnEnable;  // what the link is told by EnableControls
    } cases[] = {
        {"scroll only", [](TMemDataSet& ds) { ds.Next(); }, "disabled:1 changed"},
        {"edit and post",
         [](TMemDataSet& ds) {
             ds.Edit();
             ds.FieldByName("val")->SetAsFloat(42);
             ds.Post();
         },
         "disabled:1 layout"},
        {"close and reopen (new fields)",
         [](TMemDataSet& ds) {
             ds.Close();
             ds.Open();
         },
         "disabled:1 layout"},
        {"closed", [](TMemDataSet& ds) { ds.Close(); }, "active:0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpenSample s(5, 1);
        struct TStateLink : TRecordingLink {
            void DataEvent(TDataEvent e, std::intptr_t info) override {
                if (e == deDisabledStateChange) Put("disabled:" + std::to_string(info));
                TRecordingLink::DataEvent(e, info);
            }
        } link;
        link.SetDataSource(&s.src);
        s.ds.DisableControls();
        c.WhileDisabled(s.ds);
        // Cleared after the action, so that only what EnableControls itself sends is compared.
        link.Own.clear();
        s.ds.EnableControls();
        EXPECT_EQ(Join(link.Own), c.OnEnable);
    }
}

TEST(DataSetControls, HandlersAreCopyableForSaveInstallRestore) {
    TOpenSample s(3);
    int original = 0, replacement = 0;
    s.ds.AfterScroll = [&](TDataSet*) { ++original; };
    TDataSetNotifyEvent saved = s.ds.AfterScroll;
    // The old handler is captured by value. Calling s.ds.AfterScroll from inside instead would
    // reach this same lambda and never end. The first Next() counts in both variables, and the
    // second, after the restore, only in original.
    s.ds.AfterScroll = [&, saved](TDataSet* d) { ++replacement; saved(d); };
    s.ds.Next();
    s.ds.AfterScroll = saved;
    s.ds.Next();
    EXPECT_EQ(replacement, 1);
    EXPECT_EQ(original, 2);
}

// A bookmark names a record, not a position, while CompareBookmarks follows the order in force at
// the time of the call. Null comes before a real bookmark and equals another null.
TEST(DataSetBookmarks, SurviveSortAndFilterAndCompareByCurrentOrder) {
    TOpenSample s(5);
    s.ds.SetRecNo(2);
    TBookmark b2 = s.ds.Bookmark();
    s.ds.SetRecNo(4);
    TBookmark b4 = s.ds.Bookmark();
    EXPECT_LT(s.ds.CompareBookmarks(b2, b4), 0);
    EXPECT_GT(s.ds.CompareBookmarks(b4, b2), 0);
    EXPECT_EQ(s.ds.CompareBookmarks(b4, s.ds.Bookmark()), 0);  // same record, another copy
    EXPECT_LT(s.ds.CompareBookmarks(nullptr, b2), 0);
    EXPECT_EQ(s.ds.CompareBookmarks(nullptr, nullptr), 0);

    s.ds.SetSort("[val] DESC");
    EXPECT_EQ(s.Name(), "n4");  // the current record stays current
    // Descending by val the order is n5, n4, n3, n2, n1, so n2 now comes after n4 and the sign
    // flips. For the same reason n2 is record 4 below.
    EXPECT_GT(s.ds.CompareBookmarks(b2, b4), 0);
    s.ds.GotoBookmark(b2);
    EXPECT_EQ(s.Name(), "n2");
    EXPECT_EQ(s.ds.RecNo(), 4);

    // Hides n2 without removing it. Its bookmark is invalid and GotoBookmark raises while the
    // filter is on, but the same bookmark works again once the filter is off.
    s.ds.SetFilter("[val] <> 2");
    s.ds.SetFiltered(true);
    EXPECT_TRUE(s.ds.BookmarkValid(b4));
    EXPECT_FALSE(s.ds.BookmarkValid(b2));
    EXPECT_THROW(s.ds.GotoBookmark(b2), EDatabaseError);
    EXPECT_NE(s.ds.CompareBookmarks(b2, b4), 0);  // still a total order
    s.ds.SetFiltered(false);
    EXPECT_TRUE(s.ds.BookmarkValid(b2));
    s.ds.GotoBookmark(nullptr);  // no record: nothing happens
    // n5 is first in the descending order; the data set stands there after the filter that hid n2
    // has been on and off.
    EXPECT_EQ(s.Name(), "n5");
    s.ds.GotoBookmark(b2);
    s.ds.Delete();
    // No filter is on now, so the bookmark is invalid because its record is gone.
    EXPECT_FALSE(s.ds.BookmarkValid(b2));
}

// Case and partial matching are separate options: "гам" finds "Гамма" only with both. A Null key
// finds the row with the empty name, and the text "2" matches the number 2. For several fields the
// key is an array in the order of the names, and all values must match in one row, so "beta" with
// false finds nothing.
TEST(DataSetSearch, LocateOptions) {
    TMemDataSet ds(nullptr);
    DefineSample(ds);
    ds.Open();
    FillSample(ds, {{"Alpha", 1, false}, {"beta", 2, true}, {"Гамма", 3, false}, {nullptr, 4, true}});
    struct TCase {
        const char* Fields;
        Variant Key;
        TLocateOptions Options;
        int RecNo;  // 0: not found
    } cases[] = {
        {"name", Variant("beta"), {}, 2},
        {"name", Variant("BETA"), {}, 0},
        {"name", Variant("BETA"), {loCaseInsensitive}, 2},
        {"name", Variant("гам"), {loCaseInsensitive, loPartialKey}, 3},
        {"name", Variant("гам"), {loCaseInsensitive}, 0},
        {"name", Variant("Al"), {loPartialKey}, 1},
        {"name", Variant::Null(), {}, 4},
        {"val", Variant(3), {}, 3},
        {"val", Variant("2"), {}, 2},
        {"name;flag", Variant::Array({Variant("beta"), Variant(true)}), {}, 2},
        {"name;flag", Variant::Array({Variant("beta"), Variant(false)}), {}, 0},
    };
    for (const TCase& c : cases) {
        // Each search starts from record 1, so a miss can be checked by the cursor still being
        // there.
        ds.First();
        bool found = ds.Locate(c.Fields, c.Key, c.Options);
        EXPECT_EQ(found, c.RecNo != 0) << c.Fields << " " << c.Key.AsString().toStdString();
        if (c.RecNo) EXPECT_EQ(ds.RecNo(), c.RecNo) << c.Key.AsString().toStdString();
        else EXPECT_EQ(ds.RecNo(), 1);
    }
    // An unknown field name raises; it does not count as a search without a result.
    EXPECT_THROW(ds.Locate("nope", Variant(1), {}), EDatabaseError);
    ds.First();
    EXPECT_EQ(ds.Lookup("val", Variant(3), "name").AsString(), QStringLiteral("Гамма"));
    EXPECT_TRUE(ds.Lookup("val", Variant(9), "name").IsNull());
    // Several result fields come back as a zero-based array in the order of the names: val at 0,
    // flag at 1. A single field gives the plain value, and a miss gives Null.
    Variant both = ds.Lookup("name", Variant("beta"), "val;flag");
    EXPECT_EQ(both.ArrayHighBound(), 1);
    EXPECT_EQ(both[1].AsBoolean(), true);
    EXPECT_EQ(ds.RecNo(), 1);  // Lookup does not move
}

// Fields attached before Open() are used as they are: given reports no default fields, and
// FieldByName returns the very object made here. The flag is also false before opening, so only an
// open data set gives a useful answer.
TEST(DataSetFields, DefaultFieldsTellWhetherTheDataFieldsWereMade) {
    TMemDataSet made(nullptr), given(nullptr);
    for (TMemDataSet* ds : {&made, &given}) ds->FieldDefs()->Add("a", ftInteger);
    auto* a = new TIntegerField(&given);  // a persistent data field
    a->SetFieldName("a");
    a->SetDataSet(&given);
    EXPECT_FALSE(made.DefaultFields());  // not opened yet
    made.Open();
    given.Open();
    EXPECT_TRUE(made.DefaultFields());
    EXPECT_FALSE(given.DefaultFields());
    EXPECT_EQ(given.FieldByName("a"), a);
}

TEST(DataSetFields, FieldListsAndValues) {
    TOpenSample s(2);
    EXPECT_EQ(s.ds.FieldCount(), 5);
    // Names match without regard to case. FindField gives nullptr for an unknown name, while
    // FieldByName raises, so its result needs no null check.
    EXPECT_EQ(s.ds.FindField("NAME"), s.ds.FieldByName("name"));
    EXPECT_EQ(s.ds.FindField("missing"), nullptr);
    try {
        s.ds.FieldByName("missing");
        // Without this line the test would pass silently if no exception came.
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'missing' not found"));
    }
    // Names are separated by semicolons, and the blank after one is not part of the name: the
    // second field is "val".
    std::vector<TField*> list = s.ds.GetFieldList("name; val");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->FieldName(), "val");
    Variant v = s.ds.FieldValues("name;val");
    EXPECT_EQ(v[0].AsString(), "n1");
    // SetFieldValues assigns the fields in the order of the names, from an array of matching
    // length, and like a single assignment it needs an editing state.
    s.ds.Edit();
    s.ds.SetFieldValues("name;val", Variant::Array({Variant("x"), Variant(2.5)}));
    s.ds.Post();
    EXPECT_EQ(s.Name(), "x");
    EXPECT_DOUBLE_EQ(s.ds.FieldByName("val")->AsFloat(), 2.5);
}

}  // namespace
