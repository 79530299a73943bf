/*
 * Keeps an ordered tree in which a node owns its children through FItems and the tree owns the
 * root, so deleting the root frees whatever is attached. The tree's methods set parent, index and
 * level around the nodes' plain list operations, so changes should go through them. Two values may
 * lag behind: FVisibleItems is read only while some child is hidden, and FIndex can be stale after
 * an insertion without renumbering, which is why positions come from PositionInParent. Expanding
 * asks the node, which asks its tree and the tree's callback, and the change is reported along the
 * same path.
 */
#include "gridcore/MemTreeLx.h"

#include "platform/core/SysUtils.h"

#include <algorithm>

// ================================================================ node

TBaseTreeNodeLx::TBaseTreeNodeLx() = default;

// Frees the subtree by recursion but does not take the node out of its parent's list; DeleteNode
// extracts it first, or the parent would keep a dangling pointer.
TBaseTreeNodeLx::~TBaseTreeNodeLx() {
    for (TBaseTreeNodeLx* child : FItems) delete child;
}

void TBaseTreeNodeLx::SetExpanded(bool Value) {
    // Setting the present state again neither asks nor notifies.
    if (Value == FExpanded || !ExpandedChanging()) return;
    FExpanded = Value;
    ExpandedChanged();
}

void TBaseTreeNodeLx::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    VisibleChanged();
}

// A node without a tree has nobody to ask and may always change.
bool TBaseTreeNodeLx::ExpandedChanging() { return !FOwner || FOwner->ExpandedChanging(this); }

TBaseTreeNodeLx* TBaseTreeNodeLx::GetItem(int Index) const {
    return Index >= 0 && Index < Count() ? FItems[static_cast<std::size_t>(Index)] : nullptr;
}

// Only forgets the children. DeleteChildren takes the list over beforehand, because after this
// call nothing here refers to them any more.
void TBaseTreeNodeLx::ClearItems() {
    FItems.clear();
    FVisibleItems.clear();
    FVisibleCount = 0;
}

void TBaseTreeNodeLx::ChildVisibleChanged(TBaseTreeNodeLx*) { BuildVisibleItems(); }

void TBaseTreeNodeLx::ExpandedChanged() {
    if (FOwner) FOwner->ExpandedChanged(this);
}

void TBaseTreeNodeLx::VisibleChanged() {
    if (FParent) FParent->ChildVisibleChanged(this);
}

// Rebuilds the visible list from FItems and numbers the visible children. With A, hidden B and C,
// the list becomes A, C with visible indexes 0 and 1; B keeps its old number.
void TBaseTreeNodeLx::BuildVisibleItems() {
    FVisibleItems.clear();
    for (TBaseTreeNodeLx* child : FItems) {
        if (!child->FVisible) continue;
        child->FVisibleIndex = static_cast<int>(FVisibleItems.size());
        FVisibleItems.push_back(child);
    }
    FVisibleCount = static_cast<int>(FVisibleItems.size());
    // A node whose children are all hidden reports no children. With an empty list the flag is
    // left alone, so ExtractNode and DeleteChildren set it themselves.
    if (!FItems.empty()) FHasChildren = FVisibleCount > 0;
}

void TBaseTreeNodeLx::CheckOwner(const TBaseTreeNodeLx* Node) const {
    if (Node->FOwner != FOwner)
        throw Exception(QStringLiteral("TBaseTreeNodeLx.Add: Tree nodes can not has different Owners"));
}

int TBaseTreeNodeLx::Add(TBaseTreeNodeLx* Node) {
    CheckOwner(Node);
    // Read before the list grows, since AllChildrenVisible compares FVisibleCount with the list's
    // size. On the fast path raising the count is enough, and FVisibleItems is not touched.
    const bool fast = AllChildrenVisible() && Node->FVisible;
    FItems.push_back(Node);
    const int pos = Count() - 1;
    if (fast) {
        Node->FVisibleIndex = pos;
        ++FVisibleCount;
    } else {
        BuildVisibleItems();
    }
    return pos;
}

// Index may equal Count, which appends. Neither the new node's FIndex nor those of the siblings
// behind it are set here; that is left to the caller.
void TBaseTreeNodeLx::InsertItem(int Index, TBaseTreeNodeLx* Node) {
    CheckOwner(Node);
    if (Index < 0 || Index > Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    const bool fast = AllChildrenVisible() && Node->FVisible;
    FItems.insert(FItems.begin() + Index, Node);
    if (fast) ++FVisibleCount;
    else BuildVisibleItems();
}

void TBaseTreeNodeLx::DeleteItem(int Index) {
    if (Index < 0 || Index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    // Must be read before the erase: with three visible children the count 3 matches now, but
    // would no longer match the two that remain.
    const bool allVisible = AllChildrenVisible();
    FItems.erase(FItems.begin() + Index);
    if (allVisible) --FVisibleCount;
    else BuildVisibleItems();
}

// Swaps places in FItems only. The visible list keeps the old order until SortData rebuilds it.
void TBaseTreeNodeLx::ExchangeItems(int I, int J) {
    if (I == J) return;
    std::swap(FItems[static_cast<std::size_t>(I)], FItems[static_cast<std::size_t>(J)]);
    FItems[static_cast<std::size_t>(I)]->FIndex = I;
    FItems[static_cast<std::size_t>(J)]->FIndex = J;
}

void TBaseTreeNodeLx::SetLevel(int Level) {
    // An unchanged level ends the walk here, as the children already stand one level below. Any
    // other level is passed down the whole subtree, so each descendant is checked against MaxLevel
    // too.
    if (Level == FLevel) return;
    if (FOwner && Level > FOwner->MaxLevel())
        throw Exception(QStringLiteral("TBaseTreeNodeLx.SetLevel: Max level exceed - %1").arg(FOwner->MaxLevel()));
    FLevel = Level;
    for (TBaseTreeNodeLx* child : FItems) child->SetLevel(Level + 1);
}

TBaseTreeNodeLx* TBaseTreeNodeLx::GetVisibleItem(int Index) const {
    if (Index < 0 || Index >= VisibleCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    // While every child is visible, the index counts in FItems, because the fast paths of Add,
    // InsertItem and DeleteItem do not maintain FVisibleItems.
    return AllChildrenVisible() ? FItems[static_cast<std::size_t>(Index)]
                                : FVisibleItems[static_cast<std::size_t>(Index)];
}

int TBaseTreeNodeLx::VisibleCount() const {
    return AllChildrenVisible() ? Count() : static_cast<int>(FVisibleItems.size());
}

bool TBaseTreeNodeLx::IsNodeInPath(const TBaseTreeNodeLx* Node) const {
    // The loop stops at a node without a parent before comparing it, so asking for the root gives
    // false, and so does a detached node asked about itself.
    for (const TBaseTreeNodeLx* n = this; n && n->FParent; n = n->FParent)
        if (n == Node) return true;
    return false;
}

// ================================================================ tree

TTreeListLx::TTreeListLx(const TTreeNodeClassLx& ItemClass) : FItemClass(ItemClass) {
    FRoot = NewNode();
    // The root gets its owner by hand, as it passes through no Add; CheckOwner compares this value
    // for every node put below it. It stands at level 0, so its children are at level 1.
    FRoot->FOwner = this;
    FRoot->FLevel = 0;
}

TTreeListLx::~TTreeListLx() { delete FRoot; }

TBaseTreeNodeLx* TTreeListLx::NewNode() { return FItemClass ? FItemClass() : new TBaseTreeNodeLx(); }

bool TTreeListLx::ExpandedChanging(TBaseTreeNodeLx* Node) {
    return OnExpandedChanging ? OnExpandedChanging(Node) : true;
}

void TTreeListLx::ExpandedChanged(TBaseTreeNodeLx* Node) {
    if (OnExpandedChanged) OnExpandedChanged(Node);
}

// Node must have a parent. FIndex is trusted only if that slot really holds the node; otherwise
// the list is searched, and -1 means the node is not in it.
int TTreeListLx::PositionInParent(const TBaseTreeNodeLx* Node) {
    const TBaseTreeNodeLx* p = Node->FParent;
    if (Node->FIndex >= 0 && Node->FIndex < p->Count() && p->FItems[static_cast<std::size_t>(Node->FIndex)] == Node)
        return Node->FIndex;
    // Indexes of later siblings are left behind by an insertion without
    // renumbering; removing by a stale index would take out another node.
    const auto it = std::find(p->FItems.begin(), p->FItems.end(), Node);
    return it == p->FItems.end() ? -1 : static_cast<int>(it - p->FItems.begin());
}

TBaseTreeNodeLx* TTreeListLx::AddChild(const String& Text, TBaseTreeNodeLx* Parent, TObject* Data) {
    if (!Parent) Parent = FRoot;
    TBaseTreeNodeLx* node = NewNode();
    node->FParent = Parent;
    // Set before Add, so that a rebuild of the visible list inside Add has the last word on the
    // flag.
    Parent->FHasChildren = true;
    node->FOwner = this;
    node->FData = Data;
    try {
        node->FIndex = Parent->Add(node);
        node->FText = Text;
        node->SetLevel(Parent->FLevel + 1);
    } catch (...) {
        // Not left half-attached: a node too deep is taken out again.
        const int pos = PositionInParent(node);
        // The position is -1 when Add refused a parent from another tree, as the node then never
        // entered the list.
        if (pos >= 0) Parent->DeleteItem(pos);
        Parent->FHasChildren = Parent->Count() > 0;
        delete node;
        throw;
    }
    return node;
}

TBaseTreeNodeLx* TTreeListLx::CreateNodeApart(const String& Text, TObject* Data) {
    TBaseTreeNodeLx* node = NewNode();
    node->FOwner = this;
    node->FText = Text;
    node->FData = Data;
    node->FLevel = 0;
    node->FIndex = -1;
    return node;
}

// Node must be detached, since it is not removed from an earlier parent here; MoveTo extracts it
// first. The sibling modes need the parent of Destination, so the root is accepted only with the
// child modes.
void TTreeListLx::AddNode(TBaseTreeNodeLx* Node, TBaseTreeNodeLx* Destination, TNodeAttachModeLx Mode, bool ReIndex) {
    if (!Node || Node == FRoot) return;
    if (!Destination) Destination = FRoot;
    if (Destination == FRoot && Mode != naAddChildLx && Mode != naAddChildFirstLx) return;
    switch (Mode) {
    // Appending shifts no sibling, so there is nothing to renumber and ReIndex is dropped.
    case naAddLx: AddNode(Node, Destination->FParent, naAddChildLx, false); break;
    case naAddFirstLx: AddNode(Node, Destination->FParent, naAddChildFirstLx, ReIndex); break;
    case naAddChildLx:
        Node->FParent = Destination;
        Destination->FHasChildren = true;
        Node->FIndex = Destination->Add(Node);
        Node->SetLevel(Destination->FLevel + 1);
        break;
    case naAddChildFirstLx:
        Node->FParent = Destination;
        Destination->FHasChildren = true;
        Destination->InsertItem(0, Node);
        Node->FIndex = 0;
        Node->SetLevel(Destination->FLevel + 1);
        if (ReIndex) BuildChildrenIndex(Destination, false);
        break;
    case naInsertLx: {
        TBaseTreeNodeLx* p = Destination->FParent;
        // The place is looked up in the list, as Destination's own FIndex may be stale. Inserting
        // X before B in A, B, C gives X index 1, while B and C still say 1 and 2 until
        // BuildChildrenIndex makes them 2 and 3.
        const int at = PositionInParent(Destination);
        Node->FParent = p;
        p->FHasChildren = true;
        p->InsertItem(at, Node);
        Node->FIndex = at;
        Node->SetLevel(p->FLevel + 1);
        if (ReIndex) BuildChildrenIndex(p, false);
        break;
    }
    }
}

void TTreeListLx::MoveTo(TBaseTreeNodeLx* Node, TBaseTreeNodeLx* Destination, TNodeAttachModeLx Mode, bool ReIndex) {
    if (!Node || Node == FRoot) return;
    if (!Destination) Destination = FRoot;
    if (Destination == FRoot && Mode != naAddChildLx && Mode != naAddChildFirstLx) return;
    // The climb starts at Destination itself, so moving a node next to or into itself is refused
    // as well. It runs before the extraction, so a refused move leaves the tree as it was.
    for (TBaseTreeNodeLx* n = Destination; n; n = n->FParent)
        if (n == Node) throw Exception(QStringLiteral("Reference-loop found"));
    ExtractNode(Node, ReIndex);
    AddNode(Node, Destination, Mode, ReIndex);
}

// Afterwards the caller holds the node with its subtree. It keeps its owner and its old level,
// which AddNode corrects when the node is attached again.
void TTreeListLx::ExtractNode(TBaseTreeNodeLx* Node, bool ReIndex) {
    if (!Node || !Node->FParent) return;
    TBaseTreeNodeLx* p = Node->FParent;
    const int pos = PositionInParent(Node);
    if (pos >= 0) p->DeleteItem(pos);
    p->FHasChildren = p->Count() > 0;
    if (ReIndex) BuildChildrenIndex(p, false);
    Node->FParent = nullptr;
}

void TTreeListLx::DeleteChildren(TBaseTreeNodeLx* Node) {
    if (!Node) return;
    std::vector<TBaseTreeNodeLx*> children;
    // The list is taken over first, so the node no longer refers to its children while they are
    // being destroyed.
    children.swap(Node->FItems);
    Node->ClearItems();
    for (TBaseTreeNodeLx* child : children) delete child;
    Node->FHasChildren = false;
}

void TTreeListLx::DeleteNode(TBaseTreeNodeLx* Node, bool ReIndex) {
    // The root is refused because the tree's methods rely on it; Clear empties the tree and keeps
    // it.
    if (!Node || Node == FRoot) return;
    DeleteChildren(Node);
    ExtractNode(Node, ReIndex);
    delete Node;
}

void TTreeListLx::Clear() { DeleteChildren(FRoot); }

void TTreeListLx::BuildChildrenIndex(TBaseTreeNodeLx* Node, bool Recurse) {
    if (!Node) Node = FRoot;
    Node->FVisibleItems.clear();
    for (int i = 0; i < Node->Count(); ++i) {
        TBaseTreeNodeLx* child = Node->FItems[static_cast<std::size_t>(i)];
        child->FIndex = i;
        if (Recurse) BuildChildrenIndex(child, true);
    }
    Node->BuildVisibleItems();
}

void TTreeListLx::Expand(TBaseTreeNodeLx* Node, bool Recurse) {
    if (!Node) Node = FRoot;
    if (Node->Count() == 0) return;
    // The root is never marked as expanded here; GetPathVisible does not read its flag. A veto on
    // one node does not stop the recursion into its children.
    if (Node != FRoot) Node->SetExpanded(true);
    if (Recurse)
        for (TBaseTreeNodeLx* child : Node->FItems) Expand(child, true);
}

void TTreeListLx::Collapse(TBaseTreeNodeLx* Node, bool Recurse) {
    if (!Node) Node = FRoot;
    Node->SetExpanded(false);
    if (Recurse)
        for (TBaseTreeNodeLx* child : Node->FItems) Collapse(child, true);
}

// Searches depth-first and compares the Data pointers. StartNode itself is not compared, and a
// null Data finds the first node that carries none.
TBaseTreeNodeLx* TTreeListLx::GetNode(TBaseTreeNodeLx* StartNode, TObject* Data) const {
    if (!StartNode) StartNode = FRoot;
    for (TBaseTreeNodeLx* child : StartNode->FItems) {
        if (child->FData == Data) return child;
        if (TBaseTreeNodeLx* found = GetNode(child, Data)) return found;
    }
    return nullptr;
}

TBaseTreeNodeLx* TTreeListLx::GetFirst() const { return FRoot->GetItem(0); }

TBaseTreeNodeLx* TTreeListLx::GetFirstChild(TBaseTreeNodeLx* Node) const { return Node ? Node->GetItem(0) : nullptr; }

TBaseTreeNodeLx* TTreeListLx::GetLastChild(TBaseTreeNodeLx* Node) const {
    // Without children this asks for index -1, which GetItem answers with nullptr.
    return Node ? Node->GetItem(Node->Count() - 1) : nullptr;
}

TBaseTreeNodeLx* TTreeListLx::GetPrevSibling(TBaseTreeNodeLx* Node) const {
    if (!Node || !Node->FParent) return nullptr;
    return Node->FParent->GetItem(PositionInParent(Node) - 1);
}

TBaseTreeNodeLx* TTreeListLx::GetNextSibling(TBaseTreeNodeLx* Node) const {
    if (!Node || !Node->FParent) return nullptr;
    const int pos = PositionInParent(Node);
    // The check is needed because -1 + 1 would give the first child as the sibling of a node that
    // is not in the list.
    return pos < 0 ? nullptr : Node->FParent->GetItem(pos + 1);
}

// Follows the last children down to the deepest one. Node itself is not an answer: without
// children the result is nullptr.
TBaseTreeNodeLx* TTreeListLx::GetLast(TBaseTreeNodeLx* Node) const {
    if (!Node) Node = FRoot;
    TBaseTreeNodeLx* last = nullptr;
    for (TBaseTreeNodeLx* n = GetLastChild(Node); n; n = GetLastChild(n)) last = n;
    return last;
}

// With A holding B and C, followed by D, the walk goes A, B, C, D: C has neither child nor next
// sibling, so the climb reaches A and takes its sibling D. The root comes back unchanged, so a
// walk starts from GetFirst.
TBaseTreeNodeLx* TTreeListLx::GetNext(TBaseTreeNodeLx* Node) const {
    if (!Node || Node == FRoot) return Node;
    if (Node->Count() > 0) return Node->GetItem(0);
    for (TBaseTreeNodeLx* n = Node; n && n != FRoot; n = n->FParent)
        if (TBaseTreeNodeLx* s = GetNextSibling(n)) return s;
    return nullptr;
}

TBaseTreeNodeLx* TTreeListLx::GetPrevious(TBaseTreeNodeLx* Node) const {
    if (!Node || Node == FRoot) return Node;
    // The reverse of GetNext: before D comes the deepest last node below A, or A itself when it
    // has no children. A first child is preceded by its parent, but the root is not given out.
    if (TBaseTreeNodeLx* s = GetPrevSibling(Node)) {
        TBaseTreeNodeLx* last = GetLast(s);
        return last ? last : s;
    }
    return Node->FParent == FRoot ? nullptr : Node->FParent;
}

int TTreeListLx::CountChildren(TBaseTreeNodeLx* Node) const { return (Node ? Node : FRoot)->Count(); }

TBaseTreeNodeLx* TTreeListLx::GetParentAtLevel(TBaseTreeNodeLx* Node, int ParentLevel) const {
    // The level asked for must lie above the node's own: from level 3, ParentLevel 1 climbs past
    // level 2, while 3 gives nullptr.
    if (!Node || Node == FRoot || ParentLevel >= Node->FLevel || ParentLevel < 0) return nullptr;
    if (ParentLevel == 0) return FRoot;
    TBaseTreeNodeLx* n = Node->FParent;
    while (n && n->FLevel > ParentLevel) n = n->FParent;
    return n;
}

TBaseTreeNodeLx* TTreeListLx::GetFirstVisible() const {
    TBaseTreeNodeLx* n = FRoot->GetItem(0);
    // The children of a hidden node are not entered, so the search stays among the root's direct
    // children.
    while (n && !n->FVisible) {
        TBaseTreeNodeLx* next = nullptr;
        for (TBaseTreeNodeLx* a = n; a && a != FRoot && !next; a = a->FParent) next = GetNextSibling(a);
        n = next;
    }
    return n;
}

// Judges the ancestors only; the node's own visible flag is left to the caller. The climb must
// arrive at the root, so a detached node gives false.
bool TTreeListLx::GetPathVisible(TBaseTreeNodeLx* Node, bool ConsiderCollapsed) const {
    if (!Node || Node == FRoot) return false;
    TBaseTreeNodeLx* a = Node->FParent;
    while (a && a != FRoot && (a->FExpanded || !ConsiderCollapsed) && a->FVisible) a = a->FParent;
    return a == FRoot;
}

TBaseTreeNodeLx* TTreeListLx::GetParentVisible(TBaseTreeNodeLx* Node, bool ConsiderCollapsed) const {
    TBaseTreeNodeLx* n = Node;
    while (n && n != FRoot) {
        n = n->FParent;
        // With ConsiderCollapsed collapsed ancestors are passed over, so the answer is an expanded
        // node or the root.
        if (ConsiderCollapsed)
            while (n && n != FRoot && !n->FExpanded) n = n->FParent;
        if (!n || n == FRoot || (n->FVisible && GetPathVisible(n, ConsiderCollapsed))) break;
        while (n != FRoot && n->FParent && (n->FParent->FExpanded || !ConsiderCollapsed)) n = n->FParent;
    }
    return n ? n : FRoot;
}

TBaseTreeNodeLx* TTreeListLx::GetNextVisible(TBaseTreeNodeLx* Node, bool ConsiderCollapsed) const {
    if (!Node || Node == FRoot) return nullptr;
    if (!Node->FVisible || !GetPathVisible(Node, ConsiderCollapsed)) Node = GetParentVisible(Node, ConsiderCollapsed);
    TBaseTreeNodeLx* cur = Node;
    if (cur->Count() > 0 && (cur->FExpanded || !ConsiderCollapsed)) {
        TBaseTreeNodeLx* first = cur->GetItem(0);
        if (first->FVisible) return first;
        // A hidden first child becomes the starting point for the sibling search. With hidden B
        // and visible C below an expanded A, the node after A is C, and B's subtree is skipped.
        cur = first;
    }
    while (cur && cur != FRoot) {
        if (TBaseTreeNodeLx* s = GetNextSibling(cur)) {
            if (s->FVisible) return s;
            cur = s;
        } else {
            // No sibling is left on this level, so the search goes on behind the parent; reaching
            // the root ends it with nullptr.
            cur = cur->FParent;
        }
    }
    return nullptr;
}

TBaseTreeNodeLx* TTreeListLx::GetNextVisibleSibling(TBaseTreeNodeLx* Node) const {
    if (!Node || !Node->FParent) return nullptr;
    TBaseTreeNodeLx* p = Node->FParent;
    // With all siblings visible FVisibleIndex may be stale, as InsertItem's fast path does not
    // renumber it, so the place in the full list is used.
    if (p->AllChildrenVisible()) return GetNextSibling(Node);
    const int i = Node->FVisibleIndex + 1;
    return i >= 0 && i < p->VisibleCount() ? p->GetVisibleItem(i) : nullptr;
}

TBaseTreeNodeLx* TTreeListLx::GetPrevVisibleSibling(TBaseTreeNodeLx* Node) const {
    if (!Node || !Node->FParent) return nullptr;
    TBaseTreeNodeLx* p = Node->FParent;
    if (p->AllChildrenVisible()) return GetPrevSibling(Node);
    const int i = Node->FVisibleIndex - 1;
    return i >= 0 && i < p->VisibleCount() ? p->GetVisibleItem(i) : nullptr;
}

void TTreeListLx::SortChildren(TBaseTreeNodeLx* Node, const TCompareTreeNodeProcLx& Compare, void* ParamSort, int L,
                               int R) {
    // Bounded scans: a comparison that is not a consistent order must not
    // run the indexes off the list.
    int I;
    // A quicksort around the middle node: the left part is sorted by recursion, the right part by
    // the next round. Keys 3, 1, 2 have pivot 1; exchanging the first two gives 1, 3, 2, and the
    // next round from index 1 gives 1, 2, 3. The order of equal nodes is not kept: two equal
    // children change places.
    do {
        I = L;
        int J = R;
        TBaseTreeNodeLx* pivot = Node->FItems[static_cast<std::size_t>((L + R) / 2)];
        do {
            while (I < R && Compare(Node->FItems[static_cast<std::size_t>(I)], pivot, ParamSort) < 0) ++I;
            while (J > L && Compare(Node->FItems[static_cast<std::size_t>(J)], pivot, ParamSort) > 0) --J;
            if (I <= J) {
                Node->ExchangeItems(I, J);
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) SortChildren(Node, Compare, ParamSort, L, J);
        L = I;
    } while (I < R);
}

void TTreeListLx::SortData(const TCompareTreeNodeProcLx& CompareProg, void* ParamSort, bool ARecurse) {
    const TCompareTreeNodeProcLx compare =
        CompareProg ? CompareProg : TCompareTreeNodeProcLx([this](TBaseTreeNodeLx* a, TBaseTreeNodeLx* b, void* p) {
            return CompareTreeNodes(a, b, p);
        });
    // A list of pending nodes replaces recursion over the levels, so the tree's depth does not
    // load the call stack. Without ARecurse only the root's children are sorted.
    std::vector<TBaseTreeNodeLx*> pending{FRoot};
    while (!pending.empty()) {
        TBaseTreeNodeLx* node = pending.back();
        pending.pop_back();
        // SortChildren reads a pivot at once, so it must not be given an empty list.
        if (node->Count() > 0) {
            SortChildren(node, compare, ParamSort, 0, node->Count() - 1);
            // The exchanges moved nodes in FItems only; with hidden children the visible list
            // would otherwise keep the order from before the sort.
            if (!node->AllChildrenVisible()) node->BuildVisibleItems();
        }
        if (ARecurse)
            for (TBaseTreeNodeLx* child : node->FItems) pending.push_back(child);
    }
}

void TTreeListLx::ExportToTreeView(const TTreeViewAddItemLx& AddItem, TBaseTreeNodeLx* Node, void* NodeTree,
                                   bool AddChild) {
    // NodeTree stays the reference for the whole row of siblings, while each node's new item
    // becomes the parent for its own children. Hidden nodes are exported too, and a null Node adds
    // nothing.
    for (TBaseTreeNodeLx* n = Node; n; n = GetNextSibling(n)) {
        void* item = AddItem(NodeTree, AddChild, n->FText, n->FData, n->FExpanded);
        if (n->Count() > 0) ExportToTreeView(AddItem, n->GetItem(0), item, true);
    }
}
