// The field link of the data-aware controls, over an in-memory data set and
// on its own.

#include "controls/DBCtrlsLx.h"

#include "platform/db/MemDataSet.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how a field link behaves when it keeps its own value and when it is bound to a field of a
// data set. TGoods supplies an open data set with three rows behind a data source, and TEvents
// counts the link's callbacks, so a test can tell a reload from a write request. Most checks
// follow one path: bind, start editing, change a value, then post or cancel and look at the field,
// the flags and the counters. Where TGoods is used it is declared before the link, so the link is
// destroyed first, while its source still exists.
struct TGoods {
    TMemDataSet DataSet{nullptr};
    // Declared after DataSet, so it is destroyed first and the data set outlives the source that
    // points to it.
    TDataSource Source{nullptr};
    TGoods() {
        DataSet.SetName("Goods");
        DataSet.FieldDefs()->Add("ID", ftInteger);
        DataSet.FieldDefs()->Add("Name", ftWideString, 20);
        DataSet.FieldDefs()->Add("Note", ftMemo);
        DataSet.FieldDefs()->Add("Price", ftFloat);
        DataSet.Open();
        const struct {
            int Id;
            const char* Name;
        } rows[] = {{1, "bolt"}, {2, "nut"}, {3, "washer"}};
        for (const auto& r : rows) {
            DataSet.Append();
            DataSet.FieldByName("ID")->SetAsInteger(r.Id);
            DataSet.FieldByName("Name")->SetAsString(r.Name);
            // Gives prices of 1.5, 3.0 and 4.5; Note is left unset in each row.
            DataSet.FieldByName("Price")->SetAsFloat(r.Id * 1.5);
            DataSet.Post();
        }
        // Appending leaves the cursor on "washer". Going back to "bolt" gives the tests a known
        // start, from which one Next() reaches "nut".
        DataSet.First();
        Source.SetDataSet(&DataSet);
    }
};

// Counts the link's four events.
struct TEvents {
    int Data = 0, Editing = 0, Update = 0, Active = 0;
    // The handlers capture this, so a copy of the object would not count: the calls would still go
    // to the original.
    explicit TEvents(TFieldDataLinkLx& Link) {
        Link.OnDataChange = [this](TObject*) { ++Data; };
        Link.OnEditingChange = [this](TObject*) { ++Editing; };
        Link.OnUpdateData = [this](TObject*) { ++Update; };
        Link.OnActiveChange = [this](TObject*) { ++Active; };
    }
};

// With neither a source nor a field name the link counts as active and modifiable, although no
// data set is active behind it.
TEST(FieldDataLink, NewLinkIsIndependent) {
    TFieldDataLinkLx link;
    EXPECT_TRUE(link.DataIndepended());
    EXPECT_TRUE(link.Active());
    EXPECT_TRUE(link.CanModify());
    EXPECT_TRUE(VarIsNull(link.DataIndependentValue));
    EXPECT_TRUE(link.VisualControl());
    EXPECT_FALSE(link.Editing());
    EXPECT_FALSE(link.Modified());
    EXPECT_EQ(link.Field(), nullptr);
    EXPECT_EQ(link.Fields(0), nullptr);
    EXPECT_EQ(link.FieldsCount(), 0);
    EXPECT_FALSE(link.DataSetActive());
}

TEST(FieldDataLink, FieldNameWithoutSourceIsBoundButInactive) {
    TFieldDataLinkLx link;
    TEvents ev(link);
    // A new link already holds Null, so a non-null 5 goes in first; otherwise the last check could
    // not show a reset.
    link.DataIndependentValue = Variant(5);
    link.SetFieldName("Name");
    EXPECT_FALSE(link.DataIndepended());
    EXPECT_FALSE(link.Active());
    EXPECT_FALSE(link.CanModify());
    EXPECT_TRUE(VarIsNull(link.DataIndependentValue)) << "a mode change resets the kept value";
}

TEST(FieldDataLink, IndependentEditingAndWriting) {
    TFieldDataLinkLx link;
    TEvents ev(link);
    EXPECT_TRUE(link.Edit());
    EXPECT_TRUE(link.Editing());
    EXPECT_EQ(ev.Editing, 1);
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(ev.Editing, 1) << "already editing";

    // UpdateData ends editing even when it has nothing to write, which is why Edit is called again
    // before the next case.
    link.UpdateData();  // nothing changed
    EXPECT_EQ(ev.Update, 0);
    EXPECT_FALSE(link.Editing());

    link.Edit();
    link.MarkModified();
    link.UpdateData();
    EXPECT_EQ(ev.Update, 1);
    EXPECT_FALSE(link.Editing());
    EXPECT_FALSE(link.Modified());

    link.MarkModified();
    link.SetText("typed");
    EXPECT_EQ(link.DataIndependentValue, Variant(String("typed")));
    EXPECT_FALSE(link.Modified()) << "the reload clears the flag";
    link.SetValue(Variant(42));
    EXPECT_EQ(link.DataIndependentValue, Variant(42));
    // One reload for SetText and one for SetValue; the two UpdateData calls above added none.
    EXPECT_EQ(ev.Data, 2);
    link.MarkModified();
    link.Reset();
    EXPECT_EQ(ev.Data, 3);
    EXPECT_FALSE(link.Modified());

    link.SetReadOnly(true);
    EXPECT_FALSE(link.Edit()) << "a read-only link does not start editing";
}

TEST(FieldDataLink, BoundToAField) {
    TGoods g;
    TFieldDataLinkLx link;
    TEvents ev(link);
    link.SetDataSource(&g.Source);
    EXPECT_FALSE(link.DataIndepended()) << "a data source alone binds the link";
    EXPECT_FALSE(link.Active()) << "no field yet";
    link.SetFieldName("Name");
    EXPECT_TRUE(link.Active());
    EXPECT_TRUE(link.DataSetActive());
    EXPECT_EQ(link.Field(), g.DataSet.FieldByName("Name"));
    EXPECT_EQ(link.FieldsCount(), 1);
    EXPECT_TRUE(link.CanModify());
    // How often binding reloads the control is not fixed here, only that it does so at least once.
    // Later checks count from this figure.
    const int loads = ev.Data;
    EXPECT_GE(loads, 1);

    g.DataSet.Next();
    EXPECT_EQ(ev.Data, loads + 1) << "a scroll reloads the control";

    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(g.DataSet.State(), dsEdit);
    EXPECT_TRUE(link.Editing());
    EXPECT_EQ(ev.Editing, 1);

    const int before = ev.Data;
    g.DataSet.FieldByName("ID")->SetAsInteger(20);
    EXPECT_EQ(ev.Data, before) << "another field's change is not the control's";
    g.DataSet.FieldByName("Name")->SetAsString("nut M6");
    EXPECT_EQ(ev.Data, before + 1);

    link.SetText("nut M8");
    EXPECT_EQ(g.DataSet.FieldByName("Name")->AsString(), "nut M8");
    // SetText has already stored the text in the field. The flag is set by hand so that Post finds
    // something to ask for and fires OnUpdateData.
    link.MarkModified();
    g.DataSet.Post();  // asks the controls for their values first
    EXPECT_EQ(ev.Update, 1);
    EXPECT_FALSE(link.Editing());
    // The first change came from Edit, the second from Post ending the edit.
    EXPECT_EQ(ev.Editing, 2);

    g.DataSet.Edit();
    link.SetModified(false);
    g.DataSet.Post();
    EXPECT_EQ(ev.Update, 1) << "nothing modified, nothing written";
}

TEST(FieldDataLink, TextGoesThroughTheFieldsConversion) {
    // Makes the comma the decimal separator for the length of the test, so "2,5" reads as 2.5.
    TRussianProfile ru;
    TGoods g;
    TFieldDataLinkLx link;
    link.SetDataSource(&g.Source);
    link.SetFieldName("Price");
    link.Edit();
    link.SetText("2,5");
    EXPECT_DOUBLE_EQ(g.DataSet.FieldByName("Price")->AsFloat(), 2.5);
    EXPECT_THROW(link.SetText("abc"), Exception);
    link.SetFieldName("Note");
    link.SetText("line 1\r\nline 2");
    EXPECT_EQ(g.DataSet.FieldByName("Note")->AsString(), "line 1\r\nline 2");
    // Drops the price and note changes, which were never posted.
    g.DataSet.Cancel();
}

TEST(FieldDataLink, SeveralFields) {
    TGoods g;
    TFieldDataLinkLx link;
    TEvents ev(link);
    link.SetDataSource(&g.Source);
    // Has to come before the name list: with several fields switched off, "ID;Name" would be
    // looked up as one field name and raise, as the last check shows with "ID;Price".
    link.SetMultiFields(true);
    link.SetFieldName("ID;Name");
    ASSERT_EQ(link.FieldsCount(), 2);
    EXPECT_EQ(link.Fields(1), g.DataSet.FieldByName("Name"));
    link.Edit();
    // Array elements go to the fields by position: 7 to ID, "pin" to Name. A single Null, as
    // below, clears both.
    link.SetValue(VarArrayOf({Variant(7), Variant(String("pin"))}));
    EXPECT_EQ(g.DataSet.FieldByName("ID")->AsInteger(), 7);
    EXPECT_EQ(g.DataSet.FieldByName("Name")->AsString(), "pin");
    link.SetValue(Variant::Null());
    EXPECT_TRUE(g.DataSet.FieldByName("ID")->IsNull());
    EXPECT_TRUE(g.DataSet.FieldByName("Name")->IsNull());
    const int before = ev.Data;
    g.DataSet.FieldByName("Price")->SetAsFloat(1);
    EXPECT_EQ(ev.Data, before);
    g.DataSet.FieldByName("ID")->SetAsInteger(1);
    EXPECT_EQ(ev.Data, before + 1);
    g.DataSet.Cancel();

    // The name is cut to one field first, because switching the mode resolves the stored name
    // again and "ID;Name" is not a single field.
    link.SetFieldName("ID");
    link.SetMultiFields(false);
    EXPECT_EQ(link.Field(), g.DataSet.FieldByName("ID"));
    EXPECT_THROW(link.SetFieldName("ID;Price"), EDatabaseError) << "one field of that name";
}

TEST(FieldDataLink, UnknownFieldKeepsTheFieldsAndNamesTheControl) {
    TGoods g;
    TComponent editor(nullptr);
    editor.SetName("EditGoods");
    TFieldDataLinkLx link;
    link.SetControl(&editor);
    link.SetDataSource(&g.Source);
    link.SetFieldName("Name");
    try {
        link.SetFieldName("Weight");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("Weight")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("EditGoods")) << e.Message().toStdString();
    }
    EXPECT_EQ(link.Field(), g.DataSet.FieldByName("Name"));
    // The failed name "Weight" stays stored although the link still holds the Name field, so
    // resolving again raises once more and again leaves the field in place.
    EXPECT_THROW(link.SetMultiFields(true), EDatabaseError) << "re-resolved with the stored name";
    EXPECT_EQ(link.Field(), g.DataSet.FieldByName("Name"));
}

TEST(FieldDataLink, DisabledControlsDropTheFields) {
    TGoods g;
    TFieldDataLinkLx link;
    link.SetDataSource(&g.Source);
    link.SetFieldName("Name");
    g.DataSet.DisableControls();
    EXPECT_EQ(link.Field(), nullptr);
    EXPECT_FALSE(link.Active());
    g.DataSet.EnableControls();
    EXPECT_EQ(link.Field(), g.DataSet.FieldByName("Name"));
    // 0x100 is non-zero as a whole but its low byte is 0, so the link takes it as controls
    // disabled and lets go of its field.
    link.DataEvent(deDisabledStateChange, 0x100);  // only the low byte counts
    EXPECT_EQ(link.Field(), nullptr);
}

TEST(FieldDataLink, ActivityFollowsTheDataSet) {
    TGoods g;
    TFieldDataLinkLx link;
    TEvents ev(link);
    link.SetDataSource(&g.Source);
    link.SetFieldName("Name");
    const int actives = ev.Active;
    g.DataSet.Close();
    EXPECT_EQ(ev.Active, actives + 1);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.Field(), nullptr);
    g.DataSet.Open();
    EXPECT_EQ(ev.Active, actives + 2);
    EXPECT_EQ(link.Field(), g.DataSet.FieldByName("Name"));
}

TEST(FieldDataLink, ReadOnlyFieldIsNotEdited) {
    TGoods g;
    // Set before binding; the link then refuses Edit without putting the data set into edit state.
    g.DataSet.FieldByName("Name")->SetReadOnly(true);
    TFieldDataLinkLx link;
    link.SetDataSource(&g.Source);
    link.SetFieldName("Name");
    EXPECT_FALSE(link.CanModify());
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(g.DataSet.State(), dsBrowse);
    // Editing started from the data set's side must not make the link report that it is editing.
    g.DataSet.Edit();
    EXPECT_FALSE(link.Editing()) << "the data set edits, the control cannot";
    g.DataSet.Cancel();
}

TEST(FieldDataLink, BackToIndependent) {
    TGoods g;
    TFieldDataLinkLx link;
    TEvents ev(link);
    link.SetDataSource(&g.Source);
    link.SetFieldName("Name");
    // Clearing the name alone is not enough to make the link independent; the source has to go as
    // well.
    link.SetFieldName("");
    EXPECT_FALSE(link.DataIndepended()) << "the data source still binds it";
    const int before = ev.Data;
    link.SetDataSource(nullptr);
    EXPECT_TRUE(link.DataIndepended());
    EXPECT_TRUE(link.Active());
    EXPECT_TRUE(VarIsNull(link.DataIndependentValue));
    EXPECT_GT(ev.Data, before) << "the control shows the empty value";
    EXPECT_EQ(link.Field(), nullptr);
}

TEST(FieldDataLink, FocusRequestForItsFieldFocusesTheControl) {
    TGoods g;
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* other = new TEdit(&form);
    other->SetParent(&form);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetTop(40);
    TFieldDataLinkLx link;
    link.SetControl(edit);
    link.SetDataSource(&g.Source);
    link.SetFieldName("Name");
    form.Show();
    // Focus starts on the other edit, so focus on the linked one can only come from the request.
    other->SetFocus();
    TestHooks::ProcessEvents();
    ASSERT_TRUE(other->Focused());

    g.DataSet.FieldByName("Price")->FocusControl();  // not the control's field
    TestHooks::ProcessEvents();
    EXPECT_TRUE(other->Focused());
    TField* request = g.DataSet.FieldByName("Name");
    // The event carries the address of a field pointer. The link compares that field with its own
    // and, on a match, takes the focus and sets the pointer to null to report it handled.
    link.DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&request));
    TestHooks::ProcessEvents();
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(request, nullptr) << "the request counts as handled";
}

TEST(FieldDataLink, SafeVarToStr) {
    // Null, unassigned and array values all give an empty string instead of raising a conversion
    // error.
    const struct {
        Variant Value;
        const char* Text;
    } cases[] = {
        {Variant::Null(), ""},
        {Variant(), ""},
        {Variant(12), "12"},
        {Variant(String("abc")), "abc"},
        {VarArrayOf({Variant(1), Variant(2)}), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeVarToStr(c.Value), QString::fromLatin1(c.Text)) << c.Text;
}

}  // namespace
