// The memory tree: building, moving and deleting nodes, depth-first and
// visible walks under expand, collapse and hiding, and sorting of children.

#include "gridcore/MemTreeLx.h"

#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// root
//   A
//     A1
//     A2
//       A2a
//   B
//     B1
//   C
class MemTreeTest : public ::testing::Test {
public:
    // Parents are added before their children, as AddChild takes the parent's node; a null parent
    // means the top level, so A, B and C stand under the root. Nodes start shown and collapsed.
    void SetUp() override {
        N["A"] = Tree.AddChild(QStringLiteral("A"), nullptr, nullptr);
        N["A1"] = Tree.AddChild(QStringLiteral("A1"), N["A"], nullptr);
        N["A2"] = Tree.AddChild(QStringLiteral("A2"), N["A"], nullptr);
        N["A2a"] = Tree.AddChild(QStringLiteral("A2a"), N["A2"], nullptr);
        N["B"] = Tree.AddChild(QStringLiteral("B"), nullptr, nullptr);
        N["B1"] = Tree.AddChild(QStringLiteral("B1"), N["B"], nullptr);
        N["C"] = Tree.AddChild(QStringLiteral("C"), nullptr, nullptr);
    }
    // The rows a grid shows: the visible walk.
    std::string VisibleOrder(bool ConsiderCollapsed) {
        std::string s;
        // Stops the walk after 99 nodes, so that a walk running in a circle fails the comparison
        // and does not hang the test.
        int guard = 0;
        for (TBaseTreeNodeLx* n = Tree.GetFirstVisible(); n && ++guard < 100;
             n = Tree.GetNextVisible(n, ConsiderCollapsed))
            s += (s.empty() ? "" : " ") + n->Text().toStdString();
        return s;
    }
    std::string PreOrder() {
        std::string s;
        for (TBaseTreeNodeLx* n = Tree.GetFirst(); n; n = Tree.GetNext(n))
            s += (s.empty() ? "" : " ") + n->Text().toStdString();
        return s;
    }
    // Checks each Index against the position on the way, so siblings changed without renumbering
    // need BuildChildrenIndex before this is called.
    std::string Children(TBaseTreeNodeLx* Node) {
        std::string s;
        for (int i = 0; i < Node->Count(); ++i) {
            s += (s.empty() ? "" : " ") + Node->GetItem(i)->Text().toStdString();
            EXPECT_EQ(Node->GetItem(i)->Index(), i);
        }
        return s;
    }
    TTreeListLx Tree;
    // Plain pointers into Tree, which DeleteNode does not clear here: the entry of a deleted node
    // must not be used afterwards.
    std::map<std::string, TBaseTreeNodeLx*> N;
};

TEST_F(MemTreeTest, OperationsGiveVisibleOrder) {
    // Each step works on the tree left by the one before, so the order counts. Hiding a node takes
    // its whole branch out of both walks, while collapsing shortens the first walk alone: after
    // "collapse A", with B hidden, the rows are A and C, and A2 is still reached when collapse is
    // ignored.
    const struct {
        const char* Step;
        std::function<void(MemTreeTest&)> Do;
        const char* Shown;     // expanded state counts
        const char* AllShown;  // hidden nodes skipped, collapse ignored
    } steps[] = {
        {"start", [](MemTreeTest&) {}, "A B C", "A A1 A2 A2a B B1 C"},
        {"expand A", [](MemTreeTest& t) { t.Tree.Expand(t.N["A"], false); }, "A A1 A2 B C", "A A1 A2 A2a B B1 C"},
        {"expand A2", [](MemTreeTest& t) { t.Tree.Expand(t.N["A2"], false); }, "A A1 A2 A2a B C",
         "A A1 A2 A2a B B1 C"},
        {"hide A1", [](MemTreeTest& t) { t.N["A1"]->SetVisible(false); }, "A A2 A2a B C", "A A2 A2a B B1 C"},
        {"hide B", [](MemTreeTest& t) { t.N["B"]->SetVisible(false); }, "A A2 A2a C", "A A2 A2a C"},
        {"collapse A", [](MemTreeTest& t) { t.Tree.Collapse(t.N["A"], false); }, "A C", "A A2 A2a C"},
        {"show all, expand all", [](MemTreeTest& t) {
             t.N["A1"]->SetVisible(true);
             t.N["B"]->SetVisible(true);
             t.Tree.Expand(nullptr, true);
         }, "A A1 A2 A2a B B1 C", "A A1 A2 A2a B B1 C"},
        {"hide A", [](MemTreeTest& t) { t.N["A"]->SetVisible(false); }, "B B1 C", "B B1 C"},
        {"move C first under B", [](MemTreeTest& t) {
             t.N["A"]->SetVisible(true);
             t.Tree.MoveTo(t.N["C"], t.N["B"], naAddChildFirstLx, true);
         }, "A A1 A2 A2a B C B1", "A A1 A2 A2a B C B1"},
        {"collapse all", [](MemTreeTest& t) { t.Tree.Collapse(nullptr, true); }, "A B", "A A1 A2 A2a B C B1"},
        {"delete A2", [](MemTreeTest& t) {
             t.Tree.Expand(nullptr, true);
             t.Tree.DeleteNode(t.N["A2"], true);
         }, "A A1 B C B1", "A A1 B C B1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Step);
        s.Do(*this);
        EXPECT_EQ(VisibleOrder(true), s.Shown);
        EXPECT_EQ(VisibleOrder(false), s.AllShown);
    }
}

TEST_F(MemTreeTest, DepthFirstWalksAndLevels) {
    EXPECT_EQ(PreOrder(), "A A1 A2 A2a B B1 C");
    EXPECT_EQ(Tree.GetNext(N["C"]), nullptr);
    EXPECT_EQ(Tree.GetPrevious(N["A"]), nullptr);
    // The root answers with itself in both directions, so a loop that runs until null must start
    // at GetFirst and not at Root.
    EXPECT_EQ(Tree.GetNext(Tree.Root()), Tree.Root());
    EXPECT_EQ(Tree.GetPrevious(Tree.Root()), Tree.Root());
    // The node before B is the deepest last one of A's branch, not its sibling A; the node before
    // a first child is the parent.
    EXPECT_EQ(Tree.GetPrevious(N["B"]), N["A2a"]);
    EXPECT_EQ(Tree.GetPrevious(N["A1"]), N["A"]);
    EXPECT_EQ(Tree.GetLast(nullptr), N["C"]);
    EXPECT_EQ(Tree.GetLast(N["A"]), N["A2a"]);
    EXPECT_EQ(Tree.GetLast(N["C"]), nullptr);
    EXPECT_EQ(N["A2a"]->Level(), 3);
    EXPECT_EQ(Tree.GetParentAtLevel(N["A2a"], 0), Tree.Root());
    EXPECT_EQ(Tree.GetParentAtLevel(N["A2a"], 1), N["A"]);
    EXPECT_EQ(Tree.GetParentAtLevel(N["A2a"], 3), nullptr);
    EXPECT_EQ(Tree.GetParentAtLevel(N["A2a"], -1), nullptr);
    EXPECT_TRUE(N["A2a"]->IsNodeInPath(N["A"]));
    EXPECT_FALSE(N["A2a"]->IsNodeInPath(N["B"]));
    EXPECT_EQ(Tree.CountChildren(nullptr), 3);
    EXPECT_TRUE(Tree.HasChildNodes(N["B"]));

    TObject marker;
    N["B1"]->SetData(&marker);
    EXPECT_EQ(Tree.GetNode(nullptr, &marker), N["B1"]);
    // The search stays inside the given branch: B1 holds the marker but is not under A. Null
    // searches the whole tree.
    EXPECT_EQ(Tree.GetNode(N["A"], &marker), nullptr);
}

TEST_F(MemTreeTest, ExpandCollapseRulesAndVeto) {
    Tree.Expand(N["C"], false);
    EXPECT_FALSE(N["C"]->Expanded());  // a leaf stays collapsed
    N["C"]->SetExpanded(true);
    Tree.Collapse(N["C"], false);
    EXPECT_FALSE(N["C"]->Expanded());
    Tree.Expand(nullptr, false);
    EXPECT_FALSE(Tree.Root()->Expanded());

    std::vector<std::string> changed;
    Tree.OnExpandedChanging = [](TBaseTreeNodeLx* n) { return n->Text() != QLatin1String("B"); };
    Tree.OnExpandedChanged = [&changed](TBaseTreeNodeLx* n) { changed.push_back(n->Text().toStdString()); };
    Tree.Expand(nullptr, true);
    EXPECT_FALSE(N["B"]->Expanded());
    EXPECT_TRUE(N["A"]->Expanded());
    // Leaves are not reported, and B is absent because its veto came before the change. A stands
    // before A2, so a parent changes before its children.
    EXPECT_EQ(changed, (std::vector<std::string>{"A", "A2"}));
}

TEST_F(MemTreeTest, AttachModesAndGuards) {
    TBaseTreeNodeLx* x = Tree.CreateNodeApart(QStringLiteral("X"), nullptr);
    Tree.AddNode(x, nullptr, naAddLx, true);  // no siblings of the root
    EXPECT_EQ(x->Parent(), nullptr);
    Tree.AddNode(x, N["B"], naInsertLx, true);
    EXPECT_EQ(Children(Tree.Root()), "A X B C");
    EXPECT_EQ(x->Level(), 1);
    // The relative node is a sibling here and not the parent: X goes to the end of A's children,
    // and its level changes from 1 to 2.
    Tree.MoveTo(x, N["A2"], naAddLx, true);
    EXPECT_EQ(Children(N["A"]), "A1 A2 X");
    EXPECT_EQ(x->Level(), 2);
    Tree.MoveTo(x, N["A1"], naAddFirstLx, true);
    EXPECT_EQ(Children(N["A"]), "X A1 A2");

    try {
        // A2a lies below A, so this move would close the branch into a ring cut off from the root.
        // The walk afterwards shows that the refusal left the tree as it was.
        Tree.MoveTo(N["A"], N["A2a"], naAddChildLx, true);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Reference-loop found"));
    }
    EXPECT_EQ(PreOrder(), "A X A1 A2 A2a B B1 C");

    TTreeListLx other;
    TBaseTreeNodeLx* stranger = other.AddChild(QStringLiteral("S"), nullptr, nullptr);
    try {
        N["A"]->Add(stranger);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TBaseTreeNodeLx.Add: Tree nodes can not has different Owners"));
    }

    Tree.SetMaxLevel(3);
    try {
        // A2a is at level 3, so its child would be at 4. The count of 0 afterwards shows that the
        // refused node was not left attached.
        Tree.AddChild(QStringLiteral("deep"), N["A2a"], nullptr);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TBaseTreeNodeLx.SetLevel: Max level exceed - 3"));
    }
    EXPECT_EQ(N["A2a"]->Count(), 0);
}

TEST_F(MemTreeTest, InsertWithoutRenumberingStillRemovesTheRightNode) {
    // Without renumbering the later siblings keep their old indexes.
    TBaseTreeNodeLx* x = Tree.CreateNodeApart(QStringLiteral("X"), nullptr);
    Tree.AddNode(x, N["A"], naInsertLx, false);
    EXPECT_EQ(N["C"]->Index(), 2);  // stale: it stands at 3
    // B stands at 2 but its index still says 1, where A now stands. Removal by the stored index
    // alone would take A, so the node itself has to be found.
    Tree.DeleteNode(N["B"], false);
    EXPECT_EQ(PreOrder(), "X A A1 A2 A2a C");
    EXPECT_EQ(Tree.GetNextSibling(N["A"]), N["C"]);
    Tree.BuildChildrenIndex(nullptr, true);
    EXPECT_EQ(Children(Tree.Root()), "X A C");
}

TEST_F(MemTreeTest, SortingChildren) {
    TTreeListLx t;
    std::map<TBaseTreeNodeLx*, int> rank;
    for (int r : {3, 1, 2}) rank[t.AddChild(QString::number(r), nullptr, nullptr)] = r;
    // The top level is 3 1 2, so this is the node "3". It gets the children 2 and 1, which lets a
    // sort of one level be told from a sort of all.
    TBaseTreeNodeLx* first = t.GetFirst();
    for (int r : {2, 1}) rank[t.AddChild(QString::number(r), first, nullptr)] = r;
    const TCompareTreeNodeProcLx byRank = [&rank](TBaseTreeNodeLx* a, TBaseTreeNodeLx* b, void*) {
        return rank[a] - rank[b];
    };
    t.SortData(byRank, nullptr, false);
    EXPECT_EQ(Children(t.Root()), "1 2 3");
    EXPECT_EQ(Children(first), "2 1");
    t.SortData(byRank, nullptr, true);
    EXPECT_EQ(Children(first), "1 2");

    // Hidden children: the visible list follows the new order.
    TBaseTreeNodeLx* two = t.Root()->GetItem(1);
    two->SetVisible(false);
    // With the next line the ranks are 0 for "2", 3 for "3" and 5 for "1", which gives 2 3 1.
    // Without the hidden "2" the visible list is 3 1, so position 2 is out of range.
    rank[two] = 0;
    rank[t.Root()->GetItem(0)] = 5;
    t.SortData(byRank, nullptr, false);
    EXPECT_EQ(Children(t.Root()), "2 3 1");
    EXPECT_EQ(t.Root()->VisibleCount(), 2);
    EXPECT_EQ(t.Root()->GetVisibleItem(0)->Text(), QStringLiteral("3"));
    EXPECT_EQ(t.GetNextVisibleSibling(t.Root()->GetVisibleItem(0))->Text(), QStringLiteral("1"));
    EXPECT_EQ(t.GetPrevVisibleSibling(t.Root()->GetVisibleItem(0)), nullptr);
    EXPECT_THROW(t.Root()->GetVisibleItem(2), EListError);

    // A comparison that is no order keeps the sort inside the list.
    for (int i = 0; i < 50; ++i) t.AddChild(QString::number(i), nullptr, nullptr);
    // A sort that trusts its comparison could run past the ends of the list here. The count of 53
    // is the 3 sorted nodes and the 50 new ones.
    t.SortData([](TBaseTreeNodeLx*, TBaseTreeNodeLx*, void*) { return -1; }, nullptr, true);
    t.SortData([](TBaseTreeNodeLx*, TBaseTreeNodeLx*, void*) { return 1; }, nullptr, true);
    EXPECT_EQ(t.Root()->Count(), 53);
}

TEST_F(MemTreeTest, ExportToTreeViewKeepsShape) {
    N["A"]->SetExpanded(true);
    struct TItem {
        std::string Text;
        TItem* Parent;
        bool Expanded;
    };
    // The items are held by pointer so that their addresses survive growth of the vector: the
    // export hands them back as Relative, and Parent keeps them.
    std::vector<std::unique_ptr<TItem>> items;
    Tree.ExportToTreeView(
        [&items](void* Relative, bool AsChild, const String& Text, TObject*, bool Expanded) -> void* {
            TItem* rel = static_cast<TItem*>(Relative);
            // As a child the new item hangs under Relative; otherwise Relative is a sibling and
            // lends its parent, and null gives a top item.
            items.push_back(std::make_unique<TItem>(
                TItem{Text.toStdString(), AsChild ? rel : (rel ? rel->Parent : nullptr), Expanded}));
            return items.back().get();
        },
        Tree.GetFirst(), nullptr, false);
    std::string s;
    // Each item reads as text<parent, with + if expanded: "A1<A" is A1 under A, and "A<+" is an
    // expanded top item.
    for (const auto& i : items) s += i->Text + "<" + (i->Parent ? i->Parent->Text : "") + (i->Expanded ? "+" : "") + " ";
    EXPECT_EQ(s, "A<+ A1<A A2<A A2a<A2 B< B1<B C< ");
}

}  // namespace
