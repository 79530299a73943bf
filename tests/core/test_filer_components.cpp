// Component streams: classes found by name, a component written with its
// children and read back into new or existing ones; damaged streams change
// nothing and leave nothing behind.

#include "platform/core/Filer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A node of a small tree: its children are the root's components placed
// under it, as a window's controls are.
class TNode : public TComponent {
public:
    explicit TNode(TComponent* AOwner) : TComponent(AOwner) {}
    // Says where the node is placed, apart from who owns it: the nodes of a tree belong to the
    // root, however deep they sit.
    TNode* ParentNode = nullptr;
    String Text;
    // Has an effect only with a Text that is not empty, since otherwise the property is not
    // written at all.
    bool TextAsNumber = false;  // writes a value of the wrong kind
    // The reader calls this for the components it makes; a value that is null or no TNode leaves
    // the node without a parent.
    void SetParentComponent(TComponent* Value) override { ParentNode = dynamic_cast<TNode*>(Value); }
    void DefineProperties(TFiler* F) override {
        F->DefineProperty("Text", [this](TReader* r) { Text = r->ReadString(); },
                          [this](TWriter* w) { TextAsNumber ? w->WriteInteger(1) : w->WriteString(Text); },
                          !Text.isEmpty());
    }
    // Root's list is flat, so each node picks out the ones placed directly under it, in the order
    // they were added. For the tree below, R passes on L1 and Inner, and Inner passes on L2. A
    // node without a parent is passed on by none.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
        for (int i = 0; i < Root->ComponentCount(); ++i)
            if (auto* n = dynamic_cast<TNode*>(Root->Components(i)); n && n->ParentNode == this) Proc(n);
    }
};
class TBox : public TNode {
public:
    using TNode::TNode;
};
class TLeaf : public TNode {
public:
    using TNode::TNode;
};
class TSubLeaf : public TLeaf {
public:
    using TLeaf::TLeaf;
};
class TUnlisted : public TNode {
public:
    using TNode::TNode;
};

// Registers for the rest of the process, as nothing is undone at the end. Several tests make one,
// so registering a class again has to be harmless.
struct Registered {
    Registered() {
        RegisterClass<TBox>();
        RegisterClass<TLeaf>();
        RegisterClass<TSubLeaf>();
    }
};

// The new node belongs to Root, so callers keep a plain pointer and do not delete it. Parent may
// be null, which leaves the node owned but not placed.
template <typename T>
T* Add(TComponent* Root, const char* Name, TNode* Parent, const char* Text = "") {
    auto* n = new T(Root);
    n->SetName(QString::fromLatin1(Name));
    n->ParentNode = Parent;
    n->Text = QString::fromUtf8(Text);
    return n;
}

// R "корень" { L1 "один", Inner { L2 "два" } }
std::unique_ptr<TBox> Tree() {
    auto r = std::make_unique<TBox>(nullptr);
    r->SetName("R");
    r->Text = QStringLiteral("корень");
    Add<TLeaf>(r.get(), "L1", r.get(), "один");
    // Has no text, so its Text property is left out of the stream.
    TBox* inner = Add<TBox>(r.get(), "Inner", r.get());
    Add<TSubLeaf>(r.get(), "L2", inner, "два");
    return r;
}

QByteArray Written(TComponent* c) {
    TMemoryStream m;
    WriteComponentStream(&m, c);
    return m.ToByteArray();
}

// With a null Instance the result is a new component that the caller must own; otherwise it is
// Instance itself.
TComponent* Read(const QByteArray& Bytes, TComponent* Instance) {
    TMemoryStream m;
    // Bytes may be empty: the test that cuts the stream at every length starts at zero.
    if (!Bytes.isEmpty()) m.WriteBuffer(Bytes.constData(), Bytes.size());
    m.SetPosition(0);
    return ReadComponentStream(&m, Instance);
}

TNode* Node(TComponent* Root, const char* Name) { return dynamic_cast<TNode*>(Root->FindComponent(Name)); }

// Hand-made streams.
QByteArray N(const QByteArray& s) { return char(s.size()) + s; }
// The length is copied in the machine's own byte order, so these streams match the format only
// where the low byte comes first.
QByteArray TextProp(const QByteArray& v) {
    QByteArray b = N("Text") + char(vaString);
    const quint32 n = quint32(v.size());
    b += QByteArray(reinterpret_cast<const char*>(&n), 4) + v;
    return b;
}
// Properties come before the children and end with a zero byte; the children follow whole, one
// after another, up to the end-of-list tag. A TBox named R with neither takes 1 + 5 + 2 + 1 + 1 =
// 10 bytes.
QByteArray Comp(const QByteArray& Class, const QByteArray& Name, const QByteArray& Props,
                const QList<QByteArray>& Kids = {}) {
    QByteArray b = char(vaComponent) + N(Class) + N(Name) + Props + char(0);
    for (const QByteArray& k : Kids) b += k;
    return b + char(vaEndOfList);
}
QByteArray Stream(const QByteArray& Root) { return QByteArray("LXP1") + Root; }

}  // namespace

TEST(ClassRegistry, ClassesAreFoundByNameAndKnowTheirKin) {
    Registered r;
    // Lookup ignores case. GetClass answers null for an unknown name, where FindClass throws.
    EXPECT_EQ(GetClass("tleaf"), ClassOf<TLeaf>());
    EXPECT_EQ(FindClass("TSubLeaf"), ClassOf<TSubLeaf>());
    EXPECT_EQ(GetClass("TUnlisted"), nullptr);
    EXPECT_THROW(FindClass("TUnlisted"), EClassNotFound);
    RegisterClass<TUnlisted>();
    EXPECT_EQ(GetClass("TUnlisted"), ClassOf<TUnlisted>());
    // Taken out again because the damaged streams below count on TUnlisted being unknown.
    UnRegisterClass(ClassOf<TUnlisted>());
    EXPECT_EQ(GetClass("TUnlisted"), nullptr);

    // A class counts as inheriting from itself, and an ancestor such as TNode is known although
    // Registered does not list it.
    struct Case { const TComponentClass* Class; const TComponentClass* Other; bool Inherits; };
    const Case cases[] = {{ClassOf<TSubLeaf>(), ClassOf<TLeaf>(), true},
                          {ClassOf<TSubLeaf>(), ClassOf<TNode>(), true},
                          {ClassOf<TLeaf>(), ClassOf<TLeaf>(), true},
                          {ClassOf<TLeaf>(), ClassOf<TSubLeaf>(), false},
                          {ClassOf<TBox>(), ClassOf<TLeaf>(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.Class->InheritsFrom(c.Other), c.Inherits) << c.Class->Name().toStdString() << " / "
                                                             << c.Other->Name().toStdString();

    TBox owner(nullptr);
    TComponent* made = ClassOf<TSubLeaf>()->Create(&owner);
    EXPECT_TRUE(ClassOf<TLeaf>()->IsInstance(made));
    EXPECT_FALSE(ClassOf<TBox>()->IsInstance(made));
    EXPECT_EQ(made->Owner(), &owner);
}

TEST(ComponentStream, ATreeIsMadeAgainFromItsStream) {
    Registered reg;
    auto a = Tree();
    const QByteArray bytes = Written(a.get());
    std::unique_ptr<TComponent> b(Read(bytes, nullptr));
    ASSERT_TRUE(dynamic_cast<TBox*>(b.get()));
    EXPECT_EQ(b->Name(), "R");
    EXPECT_EQ(static_cast<TNode*>(b.get())->Text, QStringLiteral("корень"));
    // All three belong to the root, L2 too, although it is placed under Inner.
    ASSERT_EQ(b->ComponentCount(), 3);
    TNode* l1 = Node(b.get(), "L1");
    TNode* inner = Node(b.get(), "Inner");
    TNode* l2 = Node(b.get(), "L2");
    ASSERT_TRUE(l1 && inner && l2);
    EXPECT_TRUE(dynamic_cast<TLeaf*>(l1) && dynamic_cast<TBox*>(inner) && dynamic_cast<TSubLeaf*>(l2));
    EXPECT_EQ(l1->ParentNode, b.get());
    EXPECT_EQ(inner->ParentNode, b.get());
    EXPECT_EQ(l2->ParentNode, inner);
    EXPECT_EQ(l2->Text, QStringLiteral("два"));
    for (int i = 0; i < b->ComponentCount(); ++i) EXPECT_FALSE(b->Components(i)->ComponentState().Contains(csLoading));
    // Holds only if the components are made in the order they were written, as GetChildren follows
    // that order.
    EXPECT_EQ(Written(b.get()), bytes);
}

TEST(ComponentStream, AChildTheRootHasIsReadIntoNotMadeAgain) {
    Registered reg;
    auto a = Tree();
    auto b = std::make_unique<TBox>(nullptr);
    // Has the name and class of a child in the stream but no parent, so the test can tell whether
    // the reader places it.
    TLeaf* mine = Add<TLeaf>(b.get(), "L1", nullptr, "старый");
    EXPECT_EQ(Read(Written(a.get()), b.get()), b.get());
    // The L1 that was there, plus Inner and L2, which had to be made.
    EXPECT_EQ(b->ComponentCount(), 3);
    EXPECT_EQ(Node(b.get(), "L1"), mine);
    EXPECT_EQ(mine->Text, QStringLiteral("один"));
    EXPECT_EQ(mine->ParentNode, nullptr);  // placed by its own code, not by the stream
    EXPECT_EQ(b->Text, QStringLiteral("корень"));
}

TEST(ComponentStream, DamagedStreamsChangeNothing) {
    Registered reg;
    auto a = Tree();
    const QByteArray good = Written(a.get());
    // Forty boxes around a leaf, each properly closed, so this stream is complete and differs from
    // an ordinary one in its depth.
    QByteArray deep = Comp("TLeaf", "", {});
    for (int i = 0; i < 40; ++i) deep = Comp("TBox", "", {}, {deep});
    QByteArray lateBadValue;
    {
        auto t = Tree();
        // L2 comes last in the stream, so L1 and Inner come before the value that is refused.
        Node(t.get(), "L2")->TextAsNumber = true;
        lateBadValue = Written(t.get());
    }
    QByteArray hugeLength = Stream(Comp("TBox", "R", TextProp("x")));
    // The length of the text starts at 4 + 1 + 5 + 2 + 5 + 1 = 18; offset 21 is its highest byte,
    // which turns 1 into 0x7F000001.
    hugeLength[4 + 1 + 5 + 2 + 5 + 1 + 3] = char(0x7f);
    struct Case { const char* What; QByteArray Bytes; };
    const Case cases[] = {
        {"unknown child class", Stream(Comp("TBox", "R", {}, {Comp("TNope", "X", TextProp("x"))}))},
        {"unregistered child class", Stream(Comp("TBox", "R", {}, {Comp("TUnlisted", "X", {})}))},
        {"root of another class", Stream(Comp("TLeaf", "R", TextProp("x")))},
        {"empty class name", Stream(Comp("", "R", {}))},
        {"too deep", Stream(Comp("TBox", "R", {}, {deep}))},
        {"length past the end", hugeLength},
        {"no end of children", good.left(good.size() - 1)},
        {"owned one of another class", Stream(Comp("TBox", "R", {}, {Comp("TBox", "Mine", {})}))},
        {"a component inside itself", Stream(Comp("TBox", "R", {}, {Comp("TLeaf", "Mine", {}, {Comp("TLeaf", "Mine", {})})}))},
        {"a value of the wrong kind after children were made", lateBadValue},
        {"unknown tag", Stream(Comp("TBox", "R", N("Text") + char(0x33)))},
    };
    for (const Case& c : cases) {
        TBox b(nullptr);
        b.Text = "как было";
        // Two cases name this leaf: one calls it a TBox, the other places it inside itself. It
        // must come through every case as the only component.
        TLeaf* mine = Add<TLeaf>(&b, "Mine", nullptr, "своё");
        EXPECT_THROW(Read(c.Bytes, &b), EReadError) << c.What;
        EXPECT_EQ(b.ComponentCount(), 1) << c.What;
        EXPECT_EQ(b.Components(0), mine) << c.What;
        EXPECT_FALSE(b.ComponentState().Contains(csLoading)) << c.What;
        EXPECT_FALSE(mine->ComponentState().Contains(csLoading)) << c.What;
        // Here the root's Text has been read before the bad value turns up, so only the components
        // are checked. The other cases must fail before any value is set, even the cut stream that
        // carries a Text for the root.
        if (QByteArray(c.What) != "a value of the wrong kind after children were made") {
            EXPECT_EQ(b.Text, "как было") << c.What;
        }
    }
    // Cut short anywhere, the stream is refused.
    for (int n = 0; n < good.size(); ++n) {
        TBox b(nullptr);
        EXPECT_THROW(Read(good.left(n), &b), EReadError) << n;
        // The root starts with no components, so any left here would be one made from the cut
        // stream and not removed.
        EXPECT_EQ(b.ComponentCount(), 0) << n;
    }
}

TEST(ComponentStream, OldPropertyStreamsStillLoad) {
    // A property stream of the same object reads as before.
    TBox a(nullptr);
    a.Text = "props";
    TMemoryStream m;
    WritePersistent(&m, &a);
    m.SetPosition(0);
    // No class is registered in this test: the object to read into is given, and a property stream
    // names no class.
    TBox b(nullptr);
    ReadPersistent(&m, &b);
    EXPECT_EQ(b.Text, "props");
}
