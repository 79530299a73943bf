// TObject, TComponent ownership and free notification, TCollection update
// notices, TMemoryStream.

#include "platform/core/Classes.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks object names, component ownership, the order of destruction, collection notices and the
// memory stream, in large part by comparing recorded events with exact lists. The component probes
// write to a log that belongs to the test, not to the probe, so what a destructor wrote can be
// read after the delete. Where a test clears the log between steps, the next list covers only what
// came after. The order of the lines is part of what is checked.
struct TLog {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
};

std::string Str(const String& s) { return s.toStdString(); }

class TProbe : public TComponent {
public:
    // While TComponent(owner) runs, the object is not yet a TProbe, so its own Notification cannot
    // be reached with FLog still unset.
    TProbe(TComponent* owner, const String& name, TLog* log) : TComponent(owner), FLog(log) { SetName(name); }
    // The body runs before ~TComponent, so Name() still works, and the "free" line comes ahead of
    // the removal notices.
    ~TProbe() override { FLog->Add("free " + Str(Name())); }
    // Does not own the component. It is cleared only by a removal notice, which needs a shared
    // owner or a FreeNotification link.
    TComponent* Peer = nullptr;

protected:
    // The base call comes first and passes the notice on to owned components, so their lines stand
    // before this one's: "A -b2" before "Form -b2". A notice about the component itself is not
    // logged.
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (c == this) return;
        FLog->Add(Str(Name()) + (op == opInsert ? " +" : " -") + Str(c->Name()));
        if (op == opRemove && c == Peer) Peer = nullptr;
    }

private:
    TLog* FLog;
};

}  // namespace

namespace demo {
// Sits in a named namespace so that ClassName has a qualifier to drop.
class TThing : public TObject {};
}  // namespace demo

TEST(TObjectTest, ClassNameWithoutNamespace) {
    demo::TThing thing;
    EXPECT_EQ(thing.ClassName(), "TThing");
    TStringList sl;
    // The call goes through the base pointer, so the name must come from the object's run-time
    // type.
    TObject* base = &sl;
    EXPECT_EQ(base->ClassName(), "TStringList");
}

TEST(TComponentTest, OwnerListsAndNotifications) {
    TLog log;
    auto* form = new TProbe(nullptr, "Form", &log);
    auto* a = new TProbe(form, "A", &log);
    auto* b = new TProbe(form, "B", &log);
    EXPECT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(form->Components(1), b);
    EXPECT_EQ(b->ComponentIndex(), 1);
    // Lookup ignores case: "a" finds the component named "A".
    EXPECT_EQ(form->FindComponent("a"), a);
    EXPECT_EQ(form->FindComponent("c"), nullptr);
    EXPECT_THROW(form->Components(2), EListError);
    // Each insertion reaches the owner and, through it, its components
    // (names are set after insertion, hence empty here).
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Form +", "A +", "Form +"}));
    log.lines.clear();

    try {
        // The name has to be unique within one owner, and A already holds it.
        b->SetName("A");
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named A already exists");
    }
    b->SetName("b2");
    a->Peer = b;

    delete b;  // directly: the owner lets go of it, siblings hear about it
    EXPECT_EQ(form->ComponentCount(), 1);
    EXPECT_EQ(a->Peer, nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"free b2", "A -b2", "Form -b2"}));
    log.lines.clear();

    delete form;
    // There is no "Form -A" line: by the time the owned components are freed, the TProbe part of
    // the form is gone and its override can no longer be called.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"free Form", "free A"}));
}

TEST(TComponentTest, OwnerFreesChildrenLastFirst) {
    TLog log;
    auto* owner = new TProbe(nullptr, "O", &log);
    for (const char* n : {"c1", "c2", "c3"}) new TProbe(owner, n, &log);
    // The grandchild belongs to c1, so it hears what c1 is told and is freed after c1's own
    // destructor body.
    auto* grand = new TProbe(owner->Components(0), "g", &log);
    (void)grand;
    // Siblings linked; c1 passes the notice on to what it owns (g) first.
    owner->Components(0)->FreeNotification(owner->Components(2));
    log.lines.clear();
    delete owner;
    // Unlike a sibling deleted directly, c2 goes without a notice to c1, because the owner is
    // already being destroyed. Only the link to c3 brings lines, and g logs before c1.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"free O", "free c3", "g -c3", "c1 -c3", "free c2", "free c1", "free g"}));
}

TEST(TComponentTest, FreeNotificationBothWays) {
    TLog log;
    auto* x = new TProbe(nullptr, "X", &log);
    auto* y = new TProbe(nullptr, "Y", &log);
    auto* z = new TProbe(nullptr, "Z", &log);
    // None of the three has an owner, so the links made below are the only way a notice can
    // travel.
    x->Peer = y;
    y->Peer = x;
    x->FreeNotification(y);
    x->FreeNotification(y);  // once is enough
    z->FreeNotification(x);
    // Linking marks the component that asked for the notice too, not only the one it watches.
    EXPECT_TRUE(x->ComponentState().Contains(csFreeNotification));

    delete y;
    EXPECT_EQ(x->Peer, nullptr);
    // X is told once although it was linked twice, and Z, linked only to X, hears nothing.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"free Y", "X -Y"}));
    log.lines.clear();

    // The link is gone on both sides: X's end does not call freed Y.
    z->RemoveFreeNotification(x);
    delete x;
    delete z;
    // Without the RemoveFreeNotification call above, "Z -X" would stand between these two lines.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"free X", "free Z"}));
}

TEST(TComponentTest, PeersAcrossOwnersAndDestroyingState) {
    TLog log;
    auto* formA = new TProbe(nullptr, "FA", &log);
    auto* formB = new TProbe(nullptr, "FB", &log);
    auto* src = new TProbe(formA, "Src", &log);
    auto* user = new TProbe(formB, "User", &log);
    user->Peer = src;
    user->FreeNotification(src);
    log.lines.clear();
    delete formA;  // frees Src; User on the other form must hear of it
    EXPECT_EQ(user->Peer, nullptr);
    // Looks for the one line that matters and leaves the rest of the order between the two forms
    // open.
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "User -Src"), log.lines.end());
    delete formB;

    TComponent c(nullptr);
    c.Destroying();
    EXPECT_TRUE(c.ComponentState().Contains(csDestroying));
    // The loading flag lasts from BeginLoad to Loaded.
    c.BeginLoad();
    EXPECT_TRUE(c.ComponentState().Contains(csLoading));
    c.Loaded();
    EXPECT_FALSE(c.ComponentState().Contains(csLoading));
}

namespace {

// Records, from its destructor body, whether it and the component it
// watches were already marked as going away.
class TStateProbe : public TComponent {
public:
    TStateProbe(TComponent* owner, std::vector<std::string>* log, std::string name, TComponent* watch = nullptr)
        : TComponent(owner), Watch(watch), FLog(log), FName(std::move(name)) {}
    // Reads the state of Watch from inside the destructor, so the watched component has to exist
    // at that moment, even if its own destruction has begun.
    ~TStateProbe() override {
        std::string line = FName + (ComponentState().Contains(csDestroying) ? " marked" : " unmarked");
        if (Watch) line += Watch->ComponentState().Contains(csDestroying) ? ", watched marked" : ", watched unmarked";
        FLog->push_back(line);
    }
    TComponent* Watch;
    // A part freed after the destructor body, before ~TComponent runs.
    std::unique_ptr<TStateProbe> Part;

private:
    std::vector<std::string>* FLog;
    std::string FName;
};

// The component is not the first base of this class (GCC wrongly warns
// that the whole object's address is not the one allocated).
struct TOtherBase {
    virtual ~TOtherBase() = default;
    // Gives the first base a size of its own, so the TStateProbe part of a TMixed starts at
    // another address than the whole object, and a delete through TComponent has to find its way
    // back to the start.
    long Pad[3] = {};
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
class TMixed : public TOtherBase, public TStateProbe {
public:
    using TStateProbe::TStateProbe;
};
#pragma GCC diagnostic pop

}  // namespace

TEST(TComponentTest, DestroyingIsSetBeforeAnyDestructorBody) {
    std::vector<std::string> log;
    auto* form = new TStateProbe(nullptr, &log, "form");
    new TStateProbe(form, &log, "owned", form);
    // Has no owner, so only the unique_ptr in the form frees it.
    std::unique_ptr<TStateProbe> part(new TStateProbe(nullptr, &log, "part"));
    part->Watch = form;
    form->Part = std::move(part);
    delete form;
    // This is the order C++ gives: first the form's destructor body, then its member Part, and
    // last ~TComponent, which frees the owned component.
    EXPECT_EQ(log, (std::vector<std::string>{"form marked", "part marked, watched marked",
                                             "owned marked, watched marked"}));

    // Through a pointer to another base, to the component, to the class.
    log.clear();
    TOtherBase* other = new TMixed(nullptr, &log, "mixed1");
    delete other;
    TComponent* base = new TMixed(nullptr, &log, "mixed2");
    delete base;
    std::unique_ptr<TStateProbe> probe(new TMixed(nullptr, &log, "mixed3"));
    probe.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"mixed1 marked", "mixed2 marked", "mixed3 marked"}));

    // A component on the stack is marked only by ~TComponent; its class
    // calls Destroying() first when its destructor needs to know.
    log.clear();
    { TStateProbe onStack(nullptr, &log, "stack"); }
    EXPECT_EQ(log, (std::vector<std::string>{"stack unmarked"}));
}

TEST(TComponentTest, InsertAndRemoveComponent) {
    TComponent a(nullptr), b(nullptr);
    auto* c = new TComponent(&a);
    c->SetName("C");
    b.InsertComponent(c);  // moves it
    EXPECT_EQ(a.ComponentCount(), 0);
    // From here b frees c, so the test must not delete it.
    EXPECT_EQ(c->Owner(), &b);
    auto* d = new TComponent(&a);
    d->SetName("c");
    EXPECT_THROW(b.InsertComponent(d), EComponentError);  // same name, other case
    // Removal gives up ownership without freeing, which leaves d to the delete below.
    a.RemoveComponent(d);
    EXPECT_EQ(d->Owner(), nullptr);
    delete d;
}

// ------------------------------------------------------------- collections

namespace {

class TNamedItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    String Text;
    // Stores the text before reporting, so the collection's log line shows the new value. Passing
    // false reports this one item instead of the whole collection.
    void SetText(const String& t) {
        Text = t;
        Changed(false);
    }
    // Copies the field directly and so sends no notice of its own. A source of another type, or
    // null, goes to the base class.
    void Assign(TPersistent* src) override {
        if (auto* o = dynamic_cast<TNamedItem*>(src)) Text = o->Text;
        else TCollectionItem::Assign(src);
    }
};

class TLoggingCollection : public TCollection {
public:
    // The factory makes every added item a TNamedItem, which the static_casts in these tests rely
    // on.
    TLoggingCollection() : TCollection(CollectionItemFactory<TNamedItem>()) {}
    std::vector<std::string> log;

protected:
    // A null item stands for a change of the whole collection.
    void Update(TCollectionItem* item) override {
        log.push_back(item ? "update " + static_cast<TNamedItem*>(item)->Text.toStdString() : "update all");
    }
    // The action is used as an index into names, so the strings must keep the order of the action
    // values: 0 added, 1 extracting, 2 deleting.
    void Notify(TCollectionItem* item, int action) override {
        static const char* names[] = {"added", "extracting", "deleting"};
        log.push_back(names[action]);
    }
};

}  // namespace

TEST(TCollectionTest, AddDeleteAndNotices) {
    TLoggingCollection c;
    auto* first = static_cast<TNamedItem*>(c.Add());
    EXPECT_EQ(c.log, (std::vector<std::string>{"added", "update all"}));
    c.log.clear();
    first->SetText("one");
    EXPECT_EQ(c.log, (std::vector<std::string>{"update one"}));
    c.log.clear();
    c.Delete(0);
    // A deleted item is announced twice, as deleting and then as extracting, before the collection
    // reports its change.
    EXPECT_EQ(c.log, (std::vector<std::string>{"deleting", "extracting", "update all"}));
    EXPECT_EQ(c.Count(), 0);
    EXPECT_THROW(c.Items(0), EListError);
}

TEST(TCollectionTest, UpdatesHeldInsideBeginEndUpdate) {
    TLoggingCollection c;
    c.BeginUpdate();
    c.BeginUpdate();
    for (int i = 0; i < 3; ++i) static_cast<TNamedItem*>(c.Add())->SetText(QString::number(i));
    c.EndUpdate();
    // The inner EndUpdate only lowers the nesting, so the whole-collection notice waits for the
    // outer one.
    EXPECT_EQ(std::count(c.log.begin(), c.log.end(), "update all"), 0);
    c.EndUpdate();
    EXPECT_EQ(c.log.back(), "update all");
    // Three additions inside the bracket end in a single notice.
    EXPECT_EQ(std::count(c.log.begin(), c.log.end(), "update all"), 1);
    // The end of a bracket reports a whole-collection change even when no
    // notice was held: callers bracket direct field changes to get it.
    c.log.clear();
    c.BeginUpdate();
    c.BeginUpdate();
    c.EndUpdate();
    EXPECT_TRUE(c.log.empty());
    c.EndUpdate();
    EXPECT_EQ(c.log, (std::vector<std::string>{"update all"}));
    c.log.clear();
    c.EndUpdate();  // unbalanced: nothing
    EXPECT_TRUE(c.log.empty());
}

TEST(TCollectionTest, IdsIndexesAndItemSelfRemoval) {
    TLoggingCollection c;
    TCollectionItem* items[3];
    for (auto& it : items) it = c.Add();
    // IDs count from 0, so the third item has ID 2.
    EXPECT_EQ(items[2]->ID(), 2);
    c.Delete(2);
    EXPECT_EQ(c.Add()->ID(), 3);  // never reused
    EXPECT_EQ(c.FindItemID(1), items[1]);
    EXPECT_EQ(c.FindItemID(2), nullptr);

    // The order goes from IDs 0, 1, 3 to 1, 3, 0: the other items move up to fill the gap.
    items[0]->SetIndex(2);
    EXPECT_EQ(c.Items(2), items[0]);
    EXPECT_EQ(items[0]->Index(), 2);
    EXPECT_THROW(items[0]->SetIndex(5), EListError);
    TCollectionItem* inserted = c.Insert(0);
    EXPECT_EQ(c.Items(0), inserted);

    delete items[1];  // the item leaves its collection itself
    // The insertion made four items, and the deleted one leaves three.
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.FindItemID(1), nullptr);
    EXPECT_EQ(items[0]->Collection(), &c);
    EXPECT_EQ(items[0]->GetOwner(), &c);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

TEST(TCollectionTest, AssignCopiesItems) {
    TLoggingCollection a, b;
    static_cast<TNamedItem*>(a.Add())->Text = "x";
    static_cast<TNamedItem*>(a.Add())->Text = "y";
    // The target starts with an item of its own, so a count of 2 after Assign shows that the old
    // content was replaced, not added to.
    b.Add();
    b.Assign(&a);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(static_cast<TNamedItem*>(b.Items(1))->Text, "y");
    // TNamedItem does not override the display name, so the class name appears even though the
    // item has a text.
    EXPECT_EQ(b.Items(0)->DisplayName(), "TNamedItem");
}

// ------------------------------------------------------------------ streams

TEST(TMemoryStreamTest, ReadWriteSeekSize) {
    TMemoryStream ms;
    const char data[] = "abcdef";
    ms.WriteBuffer(data, 6);
    EXPECT_EQ(ms.Size(), 6);
    EXPECT_EQ(ms.Position(), 6);
    // Two bytes back from the end of six gives position 4.
    EXPECT_EQ(ms.Seek(-2, soEnd), 4);
    char buf[8] = {};
    // Read returns what is left, here two of the eight bytes asked for, and then 0 at the end.
    // ReadBuffer throws instead when it cannot fill the request.
    EXPECT_EQ(ms.Read(buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(ms.Read(buf, 8), 0);
    try {
        ms.ReadBuffer(buf, 1);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    ms.SetPosition(8);  // writing past the end fills the gap with zeros
    ms.WriteBuffer("Z", 1);
    EXPECT_EQ(ms.Size(), 9);
    EXPECT_EQ(ms.Memory()[7], 0);
    ms.SetSize(3);
    // The position stood at 9 and is pulled back to the new end.
    EXPECT_EQ(ms.Position(), 3);
    EXPECT_EQ(ms.ToByteArray(), QByteArray("abc"));
    // A negative position is accepted, but reading and writing there move no bytes.
    ms.SetPosition(-1);
    EXPECT_EQ(ms.Read(buf, 1), 0);
    EXPECT_EQ(ms.Write(buf, 1), 0);
    ms.Clear();
    EXPECT_EQ(ms.Size(), 0);
    EXPECT_EQ(ms.Position(), 0);
}

TEST(TMemoryStreamTest, CopyAndFiles) {
    TMemoryStream src, dst;
    src.WriteBuffer("0123456789", 10);
    // A count of 0 means the whole source from its start: src stands at its end after the write,
    // yet all ten bytes arrive.
    EXPECT_EQ(dst.CopyFrom(&src, 0), 10);
    EXPECT_EQ(dst.ToByteArray(), QByteArray("0123456789"));
    src.SetPosition(2);
    TMemoryStream part;
    // With a count above 0 the copy begins at the source's position, so 2 and 3 give bytes 2 to 4
    // and leave src at 5.
    EXPECT_EQ(part.CopyFrom(&src, 3), 3);
    EXPECT_EQ(part.ToByteArray(), QByteArray("234"));
    // Only five bytes remain in src, and a copy that falls short is an error.
    EXPECT_THROW(part.CopyFrom(&src, 100), EReadError);

    TTempFolder dir;
    dst.SaveToFile(dir.File("data.bin"));
    TMemoryStream back;
    back.LoadFromFile(dir.File("data.bin"));
    EXPECT_EQ(back.ToByteArray(), QByteArray("0123456789"));
    TMemoryStream viaStream;
    viaStream.LoadFromStream(&back);
    EXPECT_EQ(viaStream.Size(), 10);
    try {
        back.LoadFromFile(dir.File("none.bin"));
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        // Only the beginning is compared, as the reason that follows it is left open.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(dir.File("none.bin"))));
    }
    EXPECT_THROW(back.SaveToFile(dir.File("no/dir/x.bin")), EFCreateError);
}
