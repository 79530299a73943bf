#pragma once
// A grid with its filter row over the fixture's rows, and the ids of the
// records the data set shows.

#include "GridFixture.h"

#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLxFilterRow.h"
#include "gridcore/LxLibADO.h"

#include <memory>

class TGridFilterTest : public TGridTest {
protected:
    void SetUp() override { InitLxLibADO(); }
    TColumnLx* Col(const char* Field) { return Grid->FindFieldColumn(Field); }
    void ShowFilterRow() {
        Grid->STFilter()->SetVisible(true);
        Grid->STFilter()->SetLocal(true);
    }
    // The form's corner with the lists dropped over it (top-level windows
    // of their own, which a picture of the grid leaves out).
    void ScreenSnapshot(const char* Name) {
        const String folder = SnapshotFolder();
        if (folder.isEmpty()) return;
        const TPoint formAt = Form->ClientToScreen(TPoint(0, 0));
        TestHooks::GrabScreen(TRect(formAt.X, formAt.Y, formAt.X + 440, formAt.Y + 300))
            .save(folder + u'/' + QString::fromUtf8(Name) + QStringLiteral(".png"));
    }
    // The filter cell of a column and a click on it (left: the text, right
    // end: its drop-down button).
    TRect FilterCell(const char* Field) {
        return Grid->CellRect(Grid->DataToGridColumn(Col(Field)->Index()), Grid->TopDataOffset() - 1);
    }
    void ClickFilterCell(const char* Field, bool OnButton, TMouseButton Button = mbLeft) {
        const TRect c = FilterCell(Field);
        TestHooks::Click(Grid, TPoint(OnButton ? c.Right - 4 : c.Left + 6, (c.Top + c.Bottom) / 2), Button);
        TestHooks::ProcessEvents();
    }
    // The filter list a person sees, its entries, and clicks at their places
    // on the screen.
    TPopupListboxLx* List() { return Grid->STFilterListbox(); }
    int Entry(const String& Text) {
        for (int i = 0; List() && i < List()->Count(); ++i)
            if (List()->ItemText(i) == Text) return i;
        return -1;
    }
    TPoint EntryOnScreen(int Index, int X = 30) {
        const TRect r = List()->ItemRect(Index);
        return List()->ClientToScreen(TPoint(r.Left + X, (r.Top + r.Bottom) / 2));
    }
    void ClickEntry(int Index, int X = 30) {
        ASSERT_TRUE(TestHooks::ClickScreen(EntryOnScreen(Index, X)));
        TestHooks::ProcessEvents();
    }
    // The texts of the value entries of the shown list.
    QStringList Values() {
        QStringList l;
        for (int i = 0; List() && i < List()->Count(); ++i)
            if (dynamic_cast<TPopupListboxItemLxData*>(List()->ItemObject(i))) l << List()->ItemText(i);
        return l;
    }
    bool Ticked(const char* Field, int Index) {
        const auto& t = Col(Field)->STFilter()->ListValuesCheckingState();
        return Index >= 0 && Index < int(t.size()) && t[std::size_t(Index)];
    }
    // A column's filter list offers the values of a list data set: one
    // field of the column's name holding Texts, given as its ListSource.
    void OfferValues(const char* Field, const QStringList& Texts) {
        auto set = std::make_unique<TMemDataSet>(nullptr);
        set->FieldDefs()->Add(QString::fromLatin1(Field), ftWideString, 40);
        set->Open();
        for (const QString& t : Texts) {
            set->Append();
            set->FieldByName(QString::fromLatin1(Field))->SetAsString(t);
            set->Post();
        }
        auto source = std::make_unique<TDataSource>(nullptr);
        source->SetDataSet(set.get());
        Col(Field)->STFilter()->SetListSource(source.get());
        FValueSets.push_back(std::move(set));
        FValueSources.push_back(std::move(source));
    }
    void TearDown() override {
        // The grid goes before the lists it refers to.
        TGridTest::TearDown();
        FValueSources.clear();
        FValueSets.clear();
    }
    std::vector<std::unique_ptr<TMemDataSet>> FValueSets;
    std::vector<std::unique_ptr<TDataSource>> FValueSources;
    // The ids of the records the data set now shows, joined by ",".
    String Ids() {
        QStringList l;
        Data->First();
        while (!Data->Eof()) {
            l << Data->FieldByName("id")->AsString();
            Data->Next();
        }
        Data->First();
        return l.join(u',');
    }
};
