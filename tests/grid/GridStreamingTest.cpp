// A grid written as a component and read back into another grid keeps that
// grid's own row-detail container, with the settings of the written one,
// however the reader comes to the container.

#include "GridFixture.h"

#include "grid/DBGridLxDetail.h"
#include "platform/core/Filer.h"

namespace {

// Writes the fixture's grid to bytes, alters the class or name in the entry of its row-detail
// container, and reads the result into a second grid. SetUp marks the source with settings,
// Written and Entry produce and locate the bytes, Read loads them and ExpectSettings checks what
// arrived. The stream's root is the grid itself or a THolder owning it, and one stream names a
// class that cannot be resolved. Tests that register classes take them out of the shared registry
// at their end.
class TMyDetail : public TRowDetailPanelControlLx {
public:
    using TRowDetailPanelControlLx::TRowDetailPanelControlLx;
};

// A window's stand-in that streams the grids it owns as its children.
class THolder : public TComponent {
public:
    using TComponent::TComponent;
    // Passes on just the grids among the owned components; the second parameter is ignored, so the
    // children are the same whatever root is being written.
    void GetChildren(const TGetChildProc& Proc, TComponent*) override {
        for (int i = 0; i < ComponentCount(); ++i)
            if (dynamic_cast<TCustomDBGridLx*>(Components(i))) Proc(Components(i));
    }
};

class TGridStreamingTest : public TGridTest {
protected:
    void SetUp() override {
        MakeData(5);
        MakeGrid(300, 150);
        // These values must differ from those of a fresh container, or ExpectSettings would pass
        // with nothing read.
        TRowDetailPanelControlLx* d = Grid->RowDetailData();
        d->SetHint(QStringLiteral("Подробно"));
        d->SetColor(clYellow);
        d->SetBorderStyle(bsNone);
        d->SetParentPopupMenu(false);
        d->SetHeight(77);
        Grid->SetHint(QStringLiteral("Таблица"));
    }
    // The owner varies but the parent is the fixture's Form, so a grid owned by a THolder still
    // sits in a real window.
    TTestDBGrid* SecondGrid(TComponent* Owner) {
        auto* g = new TTestDBGrid(Owner);
        g->SetParent(Form);
        g->SetBounds(0, 160, 200, 100);
        return g;
    }
    static QByteArray Written(TComponent* C) {
        TMemoryStream m;
        WriteComponentStream(&m, C);
        return m.ToByteArray();
    }
    static void Read(const QByteArray& Bytes, TComponent* Into) {
        TMemoryStream m;
        m.WriteBuffer(Bytes.constData(), Bytes.size());
        // Writing leaves the position at the end of the stream; reading has to start from 0.
        m.SetPosition(0);
        ReadComponentStream(&m, Into);
    }
    // The bytes that open a component's entry: the vaComponent marker, then class and name, each
    // behind a one-byte length. "TMyDetail" with an empty name gives the marker, 9, the nine
    // letters and 0.
    static QByteArray Entry(const QByteArray& Class, const QByteArray& Name) {
        return char(vaComponent) + (char(Class.size()) + Class) + (char(Name.size()) + Name);
    }
    // The settings written arrived in Detail.
    static void ExpectSettings(TRowDetailPanelControlLx* Detail, const char* What) {
        EXPECT_EQ(Detail->Hint(), QStringLiteral("Подробно")) << What;
        EXPECT_EQ(Detail->Color(), clYellow) << What;
        EXPECT_EQ(Detail->BorderStyle(), bsNone) << What;
        EXPECT_FALSE(Detail->ParentPopupMenu()) << What;
        EXPECT_EQ(Detail->Height(), 77) << What;
    }
};

// Looks at directly owned components, not at what those own in turn; each match adds 1.
int Count(TComponent* Owner, const TComponentClass* Class) {
    int n = 0;
    for (int i = 0; i < Owner->ComponentCount(); ++i) n += Class->IsInstance(Owner->Components(i));
    return n;
}

}  // namespace

TEST_F(TGridStreamingTest, TheGridsRowDetailContainerIsReadIntoNotMadeAgain) {
    EXPECT_EQ(GetClass("TRowDetailPanelControlLx"), ClassOf<TRowDetailPanelControlLx>());
    RegisterClass<TMyDetail>();
    const QByteArray bytes = Written(Grid);
    const QByteArray child = Entry("TRowDetailPanelControlLx", "RowDetailData");
    // Without this entry the replace below would change nothing and each case would read the same
    // unaltered stream.
    ASSERT_TRUE(bytes.contains(child));
    struct Case { const char* What; QByteArray Class, Name; };
    const Case cases[] = {{"under its own name", "TRowDetailPanelControlLx", "RowDetailData"},
                          {"under another name", "TRowDetailPanelControlLx", "Detail2"},
                          {"of a descending class", "TMyDetail", "Detail3"},
                          {"without a name", "TMyDetail", ""}};
    for (const Case& c : cases) {
        TTestDBGrid* b = SecondGrid(Form);
        TRowDetailPanelControlLx* mine = b->RowDetailData();
        // A container made by mistake could end up owned by the grid or by its form, so both
        // counts are kept.
        const int owned = b->ComponentCount();
        const int formOwned = Form->ComponentCount();
        QByteArray stream = bytes;
        stream.replace(child, Entry(c.Class, c.Name));
        Read(stream, b);
        EXPECT_EQ(b->RowDetailData(), mine) << c.What;
        EXPECT_EQ(b->ComponentCount(), owned) << c.What;
        EXPECT_EQ(Form->ComponentCount(), formOwned) << c.What;
        EXPECT_EQ(Count(Form, ClassOf<TMyDetail>()) + Count(b, ClassOf<TMyDetail>()), 0) << c.What;
        EXPECT_EQ(mine->Name(), "RowDetailData") << c.What;
        EXPECT_EQ(mine->Parent(), b) << c.What;
        ExpectSettings(mine, c.What);
        EXPECT_EQ(b->Hint(), QStringLiteral("Таблица")) << c.What;
        EXPECT_FALSE(b->ComponentState().Contains(csLoading)) << c.What;
        EXPECT_FALSE(mine->ComponentState().Contains(csLoading)) << c.What;
        // Each case needs a fresh grid: settings left by the previous case would hide a failed
        // read.
        delete b;
    }
    UnRegisterClass(ClassOf<TMyDetail>());
}

TEST_F(TGridStreamingTest, InAWindowsStreamTheContainerIsAnsweredByItsGrid) {
    // The window is the root: it does not own the container, its grid does,
    // and the grid answers for its name whatever class the stream gives.
    RegisterClass<TTestDBGrid>();
    RegisterClass<THolder>();
    THolder a(nullptr), b(nullptr);
    Grid->SetName("G");
    Form->RemoveComponent(Grid);
    // THolder streams what it owns, so the grid has to change owners before it is written.
    a.InsertComponent(Grid);
    TTestDBGrid* gb = SecondGrid(&b);
    // Both grids are named G: the written one must land in gb, leaving b with one component.
    gb->SetName("G");
    TRowDetailPanelControlLx* mine = gb->RowDetailData();
    const int gbOwned = gb->ComponentCount();
    QByteArray bytes = Written(&a);
    ASSERT_TRUE(bytes.contains(Entry("TRowDetailPanelControlLx", "RowDetailData")));
    // THolder is registered but is no row-detail container, so the settings can arrive only if the
    // name decides and the class is passed over.
    bytes.replace(Entry("TRowDetailPanelControlLx", "RowDetailData"), Entry("THolder", "RowDetailData"));
    Read(bytes, &b);
    EXPECT_EQ(b.ComponentCount(), 1);
    EXPECT_EQ(gb->ComponentCount(), gbOwned);
    EXPECT_EQ(gb->RowDetailData(), mine);
    ExpectSettings(mine, "window root");
    EXPECT_EQ(gb->Hint(), QStringLiteral("Таблица"));
    b.RemoveComponent(gb);
    delete gb;
    // Grid goes back to Form before a is destroyed, since a component frees what it still owns.
    a.RemoveComponent(Grid);
    Form->InsertComponent(Grid);
    UnRegisterClass(ClassOf<TTestDBGrid>());
    UnRegisterClass(ClassOf<THolder>());
}

TEST_F(TGridStreamingTest, AStreamNamingAnUnknownClassLeavesTheGridAsItWas) {
    QByteArray bytes = Written(Grid);
    bytes.replace(Entry("TRowDetailPanelControlLx", "RowDetailData"), Entry("TNoSuchPanel", "RowDetailData"));
    TTestDBGrid* b = SecondGrid(Form);
    TRowDetailPanelControlLx* mine = b->RowDetailData();
    // Comparing whole streams catches any written setting that a broken-off read left behind,
    // without listing them.
    const QByteArray before = Written(b);
    const int owned = b->ComponentCount();
    EXPECT_THROW(Read(bytes, b), EReadError);
    EXPECT_EQ(Written(b), before);
    EXPECT_EQ(b->RowDetailData(), mine);
    EXPECT_EQ(b->ComponentCount(), owned);
    // The loading state must be cleared on the exception's way out too.
    EXPECT_FALSE(b->ComponentState().Contains(csLoading));
}
