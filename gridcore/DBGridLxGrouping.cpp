/*
 * Groups a data grid's rows by column values, over a memory table that can also arrange its
 * records as a tree. Levels that have a column are active, and each gives the group tree one layer
 * of group nodes, with record nodes below them. Keys come from in-place reads of the table, are
 * sorted into nodes, and the open part of the tree is flattened into a list of visible rows. That
 * list holds bare node pointers, so it must be rebuilt or cleared whenever nodes go. Single
 * inserts, changes and deletions mend the tree by view number.
 */
#include "gridcore/DBGridLxGrouping.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Graphics.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace {

// How a child's key A stands to a key B in a level's order: -1 before,
// 1 after, 0 for anything else (equal, or keys that cannot be compared,
// which therefore join an existing group as equal ones do). Nulls come
// before every value.
int LevelOrder(const Variant& A, const Variant& B, TSortOrderLx Order) {
    int r = 0;
    switch (CompareVariantValues(A, B)) {
    case vrLessThan: r = -1; break;
    case vrGreaterThan: r = 1; break;
    default: break;
    }
    // Turning the result keeps 0 as 0, so the direction reorders groups but never splits or joins
    // them: 1 against 2 gives -1 ascending and 1 descending.
    return Order == soDescLx ? -r : r;
}

// Every in-place read is left again, also when reading raises.
struct TInstantRead {
    IMemTableLx* Table;
    TInstantRead(IMemTableLx* T, int RecNo) : Table(T) { Table->InstantReadEnter(RecNo); }
    ~TInstantRead() { Table->InstantReadLeave(); }
};

}  // namespace

// ================================================================ memory table

IMemTableLx* MemTableOf(TDataSet* DataSet) { return dynamic_cast<IMemTableLx*>(DataSet); }

TMemTableLx::TMemTableLx(TComponent* AOwner) : TMemDataSet(AOwner) {}

TMemTableLx::~TMemTableLx() { FReceivers.clear(); }

// Null and a receiver already in the list are ignored, so each is told once per event. The list
// holds bare pointers and does not own them: a receiver has to unregister before it is destroyed.
void TMemTableLx::RegisterChangeReceiver(IMemTableChangeReceiverLx* Receiver) {
    if (Receiver && std::find(FReceivers.begin(), FReceivers.end(), Receiver) == FReceivers.end())
        FReceivers.push_back(Receiver);
}

void TMemTableLx::UnregisterChangeReceiver(IMemTableChangeReceiverLx* Receiver) {
    FReceivers.erase(std::remove(FReceivers.begin(), FReceivers.end(), Receiver), FReceivers.end());
}

void TMemTableLx::Notify(int RecNum, TMemTableChangeKindLx Kind, int OldRecNum) {
    // A receiver may unregister while it is told.
    const std::vector<IMemTableChangeReceiverLx*> receivers = FReceivers;
    // The loop runs over the copy, and the lookup in the live list skips a receiver that an
    // earlier one has just removed. One that registers during the loop is first told of the next
    // event.
    for (IMemTableChangeReceiverLx* r : receivers)
        if (std::find(FReceivers.begin(), FReceivers.end(), r) != FReceivers.end())
            r->MemTableDataEvent(RecNum, Kind, OldRecNum);
}

// ---------------------------------------------------------------- tree mode

void TMemTableLx::SetTreeViewActive(bool v) {
    if (v == FTreeActive) return;
    FTreeActive = v;
    RebuildView();
}

// The field names matter only while the tree is shown, so a change made before that costs no
// rebuild; switching the tree on arranges the rows with the names set by then.
void TMemTableLx::SetTreeKeyFieldName(const String& v) {
    if (v == FTreeKeyField) return;
    FTreeKeyField = v;
    if (FTreeActive) RebuildView();
}

void TMemTableLx::SetTreeParentFieldName(const String& v) {
    if (v == FTreeParentField) return;
    FTreeParentField = v;
    if (FTreeActive) RebuildView();
}

// Puts the view's rows into tree order and drops those under closed nodes. FTree is indexed by
// stored row, not by view position, so it also describes records that are hidden. With the tree
// off, or either field unknown, Rows stays as it came and FTree stays empty.
void TMemTableLx::ArrangeView(std::vector<TRowId>& Rows) {
    FTree.clear();
    FMaxLevel = -1;
    if (!FTreeActive) return;
    const int key = FieldDefs()->IndexOf(FTreeKeyField), parent = FieldDefs()->IndexOf(FTreeParentField);
    if (key < 0 || parent < 0) return;
    const TRowId stored = StoredRowCount();
    FTree.assign(static_cast<std::size_t>(stored), TTreeNode());
    // Only ever grown here, so open nodes stay open through a rebuild; rows new to the list start
    // closed.
    if (FExpanded.size() < static_cast<std::size_t>(stored)) FExpanded.resize(static_cast<std::size_t>(stored), 0);
    // Keys by their text: a parent value finds its record whatever its type.
    QHash<String, TRowId> byKey;
    // When two records have the same key text, the insert replaces the earlier entry and the
    // children go to the later record. Records without a key cannot be found as parents.
    for (TRowId r : Rows) {
        const Variant k = GetRowValue(r, key + 1);
        if (!k.IsNullOrEmpty()) byKey.insert(k.AsString(), r);
    }
    std::vector<std::vector<TRowId>> children(static_cast<std::size_t>(stored));
    std::vector<TRowId> roots;
    for (TRowId r : Rows) {
        const Variant p = GetRowValue(r, parent + 1);
        const auto it = p.IsNullOrEmpty() ? byKey.end() : byKey.find(p.AsString());
        // A record becomes a root when its parent value is empty, names no record among Rows, or
        // names the record itself. The last case would otherwise make it its own child.
        if (it == byKey.end() || it.value() == r) {
            roots.push_back(r);
        } else {
            FTree[r].Parent = it.value();
            children[it.value()].push_back(r);
        }
    }
    // Depth first from the roots; a record in a loop of parents is shown as
    // a root rather than lost.
    std::vector<std::uint8_t> placed(static_cast<std::size_t>(stored), 0);
    std::vector<TRowId> shown;
    shown.reserve(Rows.size());
    // Closed nodes are walked too, with visible false. Their descendants are thereby marked as
    // placed and get their levels; otherwise the loop after the roots would take them for records
    // in a parent loop and show them at the top.
    auto walk = [&](auto&& self, TRowId r, int level, bool visible) -> void {
        placed[r] = 1;
        FTree[r].Level = level;
        FTree[r].HasChildren = !children[r].empty();
        if (visible) {
            shown.push_back(r);
            FMaxLevel = std::max(FMaxLevel, level);
        }
        const std::vector<TRowId>& kids = children[r];
        for (std::size_t i = 0; i < kids.size(); ++i) {
            // In a loop of parents the walk comes back to a record it has already placed; skipping
            // it ends the recursion.
            if (placed[kids[i]]) continue;
            FTree[kids[i]].LastChild = i + 1 == kids.size();
            self(self, kids[i], level + 1, visible && FExpanded[r]);
        }
    };
    for (std::size_t i = 0; i < roots.size(); ++i) {
        FTree[roots[i]].Parent = -1;
        FTree[roots[i]].LastChild = i + 1 == roots.size();
        walk(walk, roots[i], 0, true);
    }
    // What is left hangs only from a loop. If A and B name each other as parents, the first in
    // Rows becomes a root and the other its child. Clearing the root's Parent also breaks the loop
    // for code that climbs by Parent.
    for (TRowId r : Rows)
        if (!placed[r]) {
            FTree[r].Parent = -1;
            FTree[r].LastChild = true;
            walk(walk, r, 0, true);
        }
    Rows.swap(shown);
}

// The stored row at the in-place read position, or -1 when that position is outside the view. The
// node queries below all answer for this row, so a caller first enters an in-place read or has the
// wanted record current.
TDataSet::TRowId TMemTableLx::ReadableRow() const {
    const int pos = InstantReadPos();
    return pos >= 0 && pos < ViewCount() ? ViewRow(pos) : -1;
}

// Null when no tree is shown, for -1, and for a row stored after FTree was built. The pointer
// leads into FTree and is lost when ArrangeView fills it again.
const TMemTableLx::TTreeNode* TMemTableLx::NodeOf(TRowId Row) const {
    if (!TreeModeActive() || Row < 0 || Row >= static_cast<TRowId>(FTree.size())) return nullptr;
    return &FTree[Row];
}

// Levels count from 1 for the roots.
int TMemTableLx::NodeLevel() const {
    const TTreeNode* n = NodeOf(ReadableRow());
    // A record added since the tree was built stands at the top level.
    return n ? n->Level + 1 : (TreeModeActive() && ReadableRow() >= 0 ? 1 : -1);
}

int TMemTableLx::NodeLevelAfter() const {
    // Right after an open node with children comes its first child.
    return NodeLevel() + (NodeExpanded() && NodeHasChildren() ? 1 : 0);
}

// FMaxLevel counts from 0 and covers the shown records only, so closing nodes can lower the
// result. It is -1 when there is no tree or no row in it.
int TMemTableLx::MaxNodeLevel() const { return TreeModeActive() && FMaxLevel >= 0 ? FMaxLevel + 1 : -1; }

bool TMemTableLx::NodeHasChildren() const {
    const TTreeNode* n = NodeOf(ReadableRow());
    return n && n->HasChildren;
}

bool TMemTableLx::NodeExpanded() const {
    const TRowId r = ReadableRow();
    return NodeOf(r) && r < static_cast<TRowId>(FExpanded.size()) && FExpanded[r];
}

// Climbs from the record to its ancestor at the given level and tells whether that one has a later
// sibling. For a record at level 3 and Level 2, one step up reaches the parent, whose LastChild
// decides. A level deeper than the record's own gives false.
bool TMemTableLx::NodeHasNextSibling(int Level) const {
    TRowId r = ReadableRow();
    const TTreeNode* n = NodeOf(r);
    while (n && n->Level + 1 > Level) {
        if (n->Level + 1 == Level) break;
        r = n->Parent;
        n = NodeOf(r);
    }
    return n && n->Level + 1 == Level && !n->LastChild;
}

void TMemTableLx::SetNodeExpanded(int ViewRecNo, bool Expanded) {
    if (!TreeModeActive() || ViewRecNo < 0 || ViewRecNo >= ViewCount()) return;
    const TRowId r = ViewRow(ViewRecNo);
    // The record may have been stored after FExpanded was last sized, so it is grown to hold the
    // row.
    if (r >= static_cast<TRowId>(FExpanded.size())) FExpanded.resize(static_cast<std::size_t>(r) + 1, 0);
    if ((FExpanded[r] != 0) == Expanded) return;
    FExpanded[r] = Expanded ? 1 : 0;
    RebuildView();
}

// Opens or closes a node and returns the view position where the current record is found
// afterwards, or -1 when there is no tree or the position is out of range.
int TMemTableLx::ToggleNodeExpanded(int ViewRecNo) {
    if (!TreeModeActive() || ViewRecNo < 0 || ViewRecNo >= ViewCount()) return -1;
    const TRowId node = ViewRow(ViewRecNo);
    // Both are kept as stored rows because the rebuild changes view positions.
    const TRowId current = ActiveRow();
    SetNodeExpanded(ViewRecNo, !(node < static_cast<TRowId>(FExpanded.size()) && FExpanded[node]));
    // The current record hidden in the closed node: the node stands for it.
    const int pos = current >= 0 ? ViewPos(current) : -1;
    return pos >= 0 ? pos : ViewPos(node);
}

// Saves the stored row rather than the record number, so the place is found again after the view
// has been reordered. An inactive table pushes -1, which keeps saves and restores in pairs.
void TMemTableLx::SavePosition() { FSavedPositions.push_back(Active() ? ActiveRow() : -1); }

void TMemTableLx::RestorePosition() {
    if (FSavedPositions.empty()) return;
    const TRowId r = FSavedPositions.back();
    FSavedPositions.pop_back();
    // The entry is already taken off the stack, even if the row is no longer in the view; the
    // cursor then stays where it is. View positions count from 0, record numbers from 1.
    const int pos = r >= 0 && Active() ? ViewPos(r) : -1;
    if (pos >= 0) SetRecNo(pos + 1);
}

// Moves the marked records under a new parent by writing the parent's key into their parent field;
// their order among siblings is not set here. With CheckOnly it tells whether the move is allowed
// and writes nothing.
bool TMemTableLx::MoveRecords(const std::vector<TBookmark>& Bookmarks, int ToRecNo, int TreeLevel, bool CheckOnly) {
    if (!TreeModeActive() || Bookmarks.empty() || ToRecNo < 0 || ToRecNo >= ViewCount()) return false;
    const int key = FieldDefs()->IndexOf(FTreeKeyField);
    TField* parentField = FindField(FTreeParentField);
    if (key < 0 || !parentField) return false;
    // The new parent: the target itself one level down, else its ancestor
    // one level above the wanted one; none at the top.
    // TreeLevel counts from 1 for the roots.
    const int wanted = TreeLevel - 1;
    TRowId target = ViewRow(ToRecNo);
    const TTreeNode* t = NodeOf(target);
    // The wanted level can be at most one deeper than the target, which makes the target itself
    // the parent. For a target at level 2, TreeLevel may be 1, 2 or 3.
    if (!t || wanted < 0 || wanted > t->Level + 1) return false;
    TRowId newParent = target;
    // One step up for each level above the deepest possible one. For a target at level 2 and
    // TreeLevel 2, level starts at 2 and wanted is 1, so one step gives the target's parent;
    // TreeLevel 1 takes two steps and ends at -1, the top.
    for (int level = t->Level + 1; level > wanted && newParent >= 0; --level) newParent = FTree[newParent].Parent;
    // Nothing moves under itself.
    std::vector<TRowId> moved;
    for (const TBookmark& b : Bookmarks) {
        if (!BookmarkValid(b)) return false;
        // Going to the bookmark is how its stored row is learned, so the cursor is put back after
        // each one, provided its record is still in the view.
        const TRowId keep = ActiveRow();
        GotoBookmark(b);
        moved.push_back(ActiveRow());
        if (keep >= 0 && ViewPos(keep) >= 0) SetRecNo(ViewPos(keep) + 1);
    }
    for (TRowId m : moved)
        for (TRowId a = newParent; a >= 0; a = NodeOf(a) ? NodeOf(a)->Parent : -1)
            if (a == m) return false;
    if (CheckOnly) return true;
    // Read before the first Post, since each write in tree mode arranges the tree again. The row
    // number stays usable, but FTree does not keep its contents.
    const Variant parentKey = newParent >= 0 ? GetRowValue(newParent, key + 1) : Variant::Null();
    for (const TBookmark& b : Bookmarks) {
        GotoBookmark(b);
        Edit();
        parentField->SetValue(parentKey);
        Post();
    }
    // The new parent is opened so that the moved records can be seen; RebuildView then applies it.
    if (newParent >= 0 && newParent < static_cast<TRowId>(FExpanded.size())) FExpanded[newParent] = 1;
    RebuildView();
    return true;
}

void TMemTableLx::InternalOpen() {
    TMemDataSet::InternalOpen();
    Notify(-1, mtcAllDataLx, -1);
}

// Saved rows and open states refer to the rows of this opening and would mean other records after
// the next one, so they are dropped before receivers are told.
void TMemTableLx::InternalClose() {
    TMemDataSet::InternalClose();
    FTree.clear();
    FExpanded.clear();
    FSavedPositions.clear();
    Notify(-1, mtcAllDataLx, -1);
}

void TMemTableLx::InternalRefilter() {
    TMemDataSet::InternalRefilter();
    Notify(-1, mtcAllDataLx, -1);
}

// The view position is noted before the write, because afterwards a deleted record has none and an
// updated one may stand elsewhere. AfterWrite reports these positions.
void TMemTableLx::BeforeWrite(TWriteKind Kind, TRowId Row, std::vector<Variant>& Values) {
    TMemDataSet::BeforeWrite(Kind, Row, Values);
    if (Kind == wkDelete) FDeletingViewPos = ViewPos(Row);
    if (Kind == wkUpdate) FUpdatingViewPos = ViewPos(Row);
}

void TMemTableLx::InitNewRecord() {
    TMemDataSet::InitNewRecord();
    const std::vector<IMemTableChangeReceiverLx*> receivers = FReceivers;
    for (IMemTableChangeReceiverLx* r : receivers) r->MemTableNewRecord();
}

void TMemTableLx::AfterWrite(TWriteKind Kind, TRowId Row, const std::vector<Variant>& OldValues) {
    TMemDataSet::AfterWrite(Kind, Row, OldValues);
    if (TreeModeActive()) {
        // A record written may hang elsewhere in the tree (or hold others):
        // the tree is arranged anew.
        FDeletingViewPos = FUpdatingViewPos = -1;
        RebuildView();
        return;
    }
    switch (Kind) {
    // An inserted record has a view position only after the write. If it is not in the view, for
    // instance because it is filtered out, nobody is told.
    case wkInsert: {
        const int vp = ViewPos(Row);
        if (vp >= 0) Notify(vp, mtcInsertedLx, -1);
        break;
    }
    case wkUpdate:
        if (FUpdatingViewPos >= 0) Notify(FUpdatingViewPos, mtcChangedLx, -1);
        FUpdatingViewPos = -1;
        break;
    case wkDelete:
        if (FDeletingViewPos >= 0) Notify(FDeletingViewPos, mtcDeletedLx, -1);
        FDeletingViewPos = -1;
        break;
    }
}

// ================================================================ nodes

Variant TGroupDataTreeNodeLx::FullKey() const {
    // A key stored as an array is returned as it is. Record nodes made in bulk have none, and
    // theirs is put together from the group nodes above them.
    if (FGroupDataTreeNodeType != dntDataSetRecordLx || FFullKey.IsArray()) return FFullKey;
    int levels = 0;
    for (const TBaseTreeNodeLx* p = Parent(); p && p->Parent(); p = p->Parent()) ++levels;
    // One slot for each group and a last one for the view number: with two groups, slots 0 and 1
    // hold the group keys and slot 2 the number. The climb meets the innermost group first, so the
    // slots are filled backwards, and the root, which has no parent, is left out.
    Variant key = Variant::Array(0, levels);
    int i = levels - 1;
    for (const TBaseTreeNodeLx* p = Parent(); p && p->Parent(); p = p->Parent())
        key[i--] = static_cast<const TGroupDataTreeNodeLx*>(p)->FKeyValue;
    key[levels] = Variant(FDataSetRecordViewNo);
    return key;
}

// The height is worked out on first use after FRowHeightNeedUpdate is set, not when the node is
// made.
int TGroupDataTreeNodeLx::RowHeight() {
    if (FRowHeightNeedUpdate) UpdateRowHeight();
    return FRowHeight;
}

// Group rows are measured by node and record rows by view number, so a record node needs its
// number before its height is asked. Without a settings object the old height stays.
void TGroupDataTreeNodeLx::UpdateRowHeight() {
    auto* tree = static_cast<TGridGroupDataTreeLx*>(Owner());
    TGridDataGroupsLx* groups = tree ? tree->GridDataGroups() : nullptr;
    if (!groups) return;
    if (FGroupDataTreeNodeType == dntDataGroupLx) {
        SetRowHeight(groups->GridGroupRowHeight(this));
        return;
    }
    SetRowHeight(groups->GridRecordRowHeight(FDataSetRecordViewNo));
}

// ================================================================ tree

TGridGroupDataTreeLx::TGridGroupDataTreeLx(TGridDataGroupsLx* AGridDataGroups)
    : TTreeListLx([] { return new TGroupDataTreeNodeLx(); }), FGridDataGroups(AGridDataGroups) {}

TGroupDataTreeNodeLx* TGridGroupDataTreeLx::GetFlatVisibleItem(int Index) const {
    if (Index < 0 || Index >= FlatVisibleCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FFlatVisibleList[static_cast<std::size_t>(Index)];
}

int TGridGroupDataTreeLx::IndexOfVisibleNode(const TGroupDataTreeNodeLx* Node) const {
    const auto it = std::find(FFlatVisibleList.begin(), FFlatVisibleList.end(), Node);
    return it == FFlatVisibleList.end() ? -1 : static_cast<int>(it - FFlatVisibleList.begin());
}

// Group nodes carry the view number of a record too and come before their records in the list, so
// the position returned can be that of a group row.
int TGridGroupDataTreeLx::IndexOfVisibleRecordViewNo(int RecordViewNo) const {
    for (std::size_t i = 0; i < FFlatVisibleList.size(); ++i)
        if (FFlatVisibleList[i]->FDataSetRecordViewNo == RecordViewNo) return static_cast<int>(i);
    return -1;
}

// AddRecordNodeForKey only places a node; this makes it a record node. It has to run before the
// next record is placed, because the search among siblings reads their view numbers.
void TGridGroupDataTreeLx::FillRecordNode(TGroupDataTreeNodeLx* Node, const Variant& Key, int RecViewNo) {
    Node->FDataGroup = nullptr;
    Node->FGroupDataTreeNodeType = dntDataSetRecordLx;
    Node->FDataSetRecordViewNo = RecViewNo;
    Node->FFullKey = Key;
    Node->FRowHeightNeedUpdate = true;
}

// Place and Mode come from GetNodeToInsertForKey1. Without a Place the node becomes the last child
// of Parent, which suits an empty parent and groups that arrive already sorted.
TGroupDataTreeNodeLx* TGridGroupDataTreeLx::NewGroupNode(TGroupDataTreeNodeLx* Parent, TGroupDataTreeNodeLx* Place,
                                                         TNodeAttachModeLx Mode, TGridDataGroupLevelLx* Level,
                                                         const Variant& Key, int RecViewNo) {
    auto* node = static_cast<TGroupDataTreeNodeLx*>(CreateNodeApart(String(), nullptr));
    if (Place) AddNode(node, Place, Mode, true);
    else AddNode(node, Parent, naAddChildLx, false);
    node->FDataGroup = Level;
    node->FGroupDataTreeNodeType = dntDataGroupLx;
    node->FDataSetRecordViewNo = RecViewNo;
    node->FKeyValue = Key;
    // The text is made from the node, so the key has to be set before this call.
    node->FDisplayValue = Level->GetKeyValueAsText(node);
    node->FExpanded = FGridDataGroups->DefaultStateExpanded();
    node->FRowHeightNeedUpdate = true;
    return node;
}

// Finds where a key belongs among a parent's groups. naAddChildLx with a node means that this
// group already has the key, and with null that the parent is empty; naInsertLx means before the
// returned node, naAddLx after it. The groups must already be in SortOrder.
TGroupDataTreeNodeLx* TGridGroupDataTreeLx::GetNodeToInsertForKey1(TGroupDataTreeNodeLx* ParentNode,
                                                                   const Variant& Key1, TSortOrderLx SortOrder,
                                                                   TNodeAttachModeLx& InsertMode) {
    const int count = ParentNode->Count();
    if (count == 0) {
        InsertMode = naAddChildLx;
        return nullptr;
    }
    auto order = [&](int i) { return LevelOrder(ParentNode->GetDataItem(i)->FKeyValue, Key1, SortOrder); };
    if (order(0) > 0) {
        InsertMode = naInsertLx;
        return ParentNode->GetDataItem(0);
    }
    if (order(count - 1) < 0) {
        InsertMode = naAddLx;
        return ParentNode->GetDataItem(count - 1);
    }
    // Bisection: lo's key is never after Key1, hi's never before it.
    int lo = 0, hi = count - 1;
    // With groups 10, 20, 30, 40 and key 25, mid goes 1, 2, 1: 20 raises lo to 1, 30 lowers hi to
    // 2, then 20 again leaves mid unchanged, and the new group goes before 30.
    while (true) {
        const int mid = (lo + hi) / 2;
        const int r = order(mid);
        if (r == 0) {
            InsertMode = naAddChildLx;
            return ParentNode->GetDataItem(mid);
        }
        if (r > 0) hi = mid;
        else lo = mid;
        if ((lo + hi) / 2 == mid) {
            TGroupDataTreeNodeLx* next = ParentNode->GetDataItem(std::min(mid + 1, count - 1));
            // The upper end may never have been a middle. With groups 10 and 20 and key 20, mid
            // stays at 0, so the match at 1 is found only by this check.
            if (CompareVariantValues(next->FKeyValue, Key1) == vrEqual) {
                InsertMode = naAddChildLx;
                return next;
            }
            InsertMode = naInsertLx;
            return next;
        }
    }
}

// Walks down the levels, joining or making a group at each, and hangs a bare node for the record
// under the last one. AKey needs a slot for every active level. The table must be standing on the
// record, since a new group takes its text from there, and the caller has to pass the node to
// FillRecordNode.
TGroupDataTreeNodeLx* TGridGroupDataTreeLx::AddRecordNodeForKey(const Variant& AKey, int RecViewNo) {
    auto* parent = static_cast<TGroupDataTreeNodeLx*>(Root());
    const int levels = FGridDataGroups->ActiveGroupLevelsCount();
    bool searching = true;
    for (int i = 0; i < levels; ++i) {
        TGridDataGroupLevelLx* level = FGridDataGroups->GetActiveGroupLevels(i);
        const Variant key = AKey[i];
        TNodeAttachModeLx mode = naAddChildLx;
        TGroupDataTreeNodeLx* place = searching ? GetNodeToInsertForKey1(parent, key, level->SortOrder(), mode) : nullptr;
        if (place && mode == naAddChildLx) {
            parent = place;
            // -1 marks a group kept from before a rebuild; the first record to join it gives it
            // its number again.
            if (parent->FDataSetRecordViewNo == -1) parent->FDataSetRecordViewNo = RecViewNo;
            continue;
        }
        parent = NewGroupNode(parent, place, mode, level, key, RecViewNo);
        // A group just made has no children, so there is nothing to search on the levels below it.
        searching = false;
    }
    // Record nodes by view number ascending; an equal number goes before.
    auto* node = static_cast<TGroupDataTreeNodeLx*>(CreateNodeApart(String(), nullptr));
    const int count = parent->Count();
    int at = count;
    // Records mostly arriving in rising order skip the search. Otherwise, with children 2, 5, 7
    // and number 5, the bisection ends at 1 and the new node goes before the old 5.
    if (count > 0 && parent->GetDataItem(count - 1)->FDataSetRecordViewNo >= RecViewNo) {
        int lo = 0, hi = count;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (parent->GetDataItem(mid)->FDataSetRecordViewNo < RecViewNo) lo = mid + 1;
            else hi = mid;
        }
        at = lo;
    }
    if (at < count) AddNode(node, parent->GetDataItem(at), naInsertLx, true);
    else AddNode(node, parent, naAddChildLx, false);
    return node;
}

namespace {

// One level's keys as ranks: keys in the level's order get rising ranks,
// keys the order holds equal get one rank. Distinct values are found by
// their exact contents first, so that the (costly) ordering of keys runs
// over the distinct values only.
int RankKeys(const std::vector<Variant>& Keys, std::size_t Stride, std::size_t Level, int Count, TSortOrderLx Order,
             std::vector<int>& Ranks) {
    std::vector<int> firstOf;  // distinct value -> a record that has it
    std::vector<int> ids(static_cast<std::size_t>(Count));
    // One map for each kind of value, so that finding repeats needs a hash lookup and no
    // comparison of variants. Equal numbers of different kinds may get two ids here; the ranking
    // below joins them if the order holds them equal.
    QHash<QString, int> texts;
    std::unordered_map<std::int64_t, int> ints;
    std::unordered_map<std::uint64_t, int> floats;
    QHash<QString, int> others;
    int nullId = -1, emptyId = -1;
    auto idFor = [&](auto& map, const auto& key, int r) {
        auto it = map.find(key);
        if (it != map.end()) return static_cast<int>(*it);
        const int id = static_cast<int>(firstOf.size());
        firstOf.push_back(r);
        map.insert(key, id);
        return id;
    };
    // For the keys 30, 10, 30, 20 the ids are 0, 1, 0, 2 and firstOf is 0, 1, 3. Sorted ascending
    // the ids stand as 1, 2, 0, so the records get ranks 2, 0, 2, 1 and the result is 3.
    for (int r = 0; r < Count; ++r) {
        const Variant& v = Keys[static_cast<std::size_t>(r) * Stride + Level];
        int id;
        if (v.IsNull() || v.IsEmpty()) {
            int& slot = v.IsNull() ? nullId : emptyId;
            if (slot < 0) {
                slot = static_cast<int>(firstOf.size());
                firstOf.push_back(r);
            }
            id = slot;
        } else if (v.IsString()) {
            id = idFor(texts, v.AsString(), r);
        } else if (v.IsOrdinal()) {
            const std::int64_t k = v.AsInt64();
            auto it = ints.find(k);
            if (it != ints.end()) id = it->second;
            else {
                id = static_cast<int>(firstOf.size());
                firstOf.push_back(r);
                ints.emplace(k, id);
            }
        } else if (v.IsNumeric() || v.VarType() == varDate) {
            const double d = v.AsDouble();
            std::uint64_t bits = 0;
            // Doubles are told apart by their bits, so 0.0 and -0.0 are two ids at first; whether
            // they share a rank is left to LevelOrder.
            std::memcpy(&bits, &d, sizeof bits);
            auto it = floats.find(bits);
            if (it != floats.end()) id = it->second;
            else {
                id = static_cast<int>(firstOf.size());
                firstOf.push_back(r);
                floats.emplace(bits, id);
            }
        } else {
            // The type number in front keeps values of different types apart when their texts are
            // the same.
            id = idFor(others, QString::number(v.VarType()) + QLatin1Char(':') + v.AsString(), r);
        }
        ids[static_cast<std::size_t>(r)] = id;
    }
    std::vector<int> byOrder(firstOf.size());
    std::iota(byOrder.begin(), byOrder.end(), 0);
    auto key = [&](int id) -> const Variant& {
        return Keys[static_cast<std::size_t>(firstOf[static_cast<std::size_t>(id)]) * Stride + Level];
    };
    // The sort needs a comparison without contradictions, which is why BuildFromKeys calls
    // KeysInOneOrder for every level before any ranking.
    std::stable_sort(byOrder.begin(), byOrder.end(),
                     [&](int a, int b) { return LevelOrder(key(a), key(b), Order) < 0; });
    std::vector<int> rankOf(firstOf.size());
    int rank = -1;
    for (std::size_t k = 0; k < byOrder.size(); ++k) {
        // The rank rises only where a key differs in order from the one before it, so neighbours
        // that compare as equal fall into one group.
        if (k == 0 || LevelOrder(key(byOrder[k - 1]), key(byOrder[k]), Order) != 0) ++rank;
        rankOf[static_cast<std::size_t>(byOrder[k])] = rank;
    }
    for (int r = 0; r < Count; ++r)
        Ranks[static_cast<std::size_t>(r) * Stride + Level] = rankOf[static_cast<std::size_t>(ids[static_cast<std::size_t>(r)])];
    return rank + 1;
}

// Whether one level's keys stand in one consistent order, so that they
// can be sorted: besides nulls, texts only, numbers and dates only, truth
// values only, or Unassigned only. Mixed kinds do not compare with each
// other (or not consistently: the text "10" is below "9" and above 9).
bool KeysInOneOrder(const std::vector<Variant>& Keys, std::size_t Stride, std::size_t Level, int Count) {
    enum TKind { kNone, kEmpty, kText, kNumber, kTruth };
    TKind seen = kNone;
    for (int r = 0; r < Count; ++r) {
        const Variant& v = Keys[static_cast<std::size_t>(r) * Stride + Level];
        if (v.IsNull()) continue;
        TKind k;
        if (v.IsEmpty()) k = kEmpty;
        else if (v.IsString()) k = kText;
        else if (v.VarType() == varBoolean) k = kTruth;
        else if (v.IsNumeric() || v.VarType() == varDate) {
            // NaN has no place in an order of numbers, so a single one sends the whole build down
            // the record by record path.
            if (!v.IsOrdinal() && std::isnan(v.AsDouble())) return false;
            k = kNumber;
        } else return false;
        if (seen != kNone && seen != k) return false;
        seen = k;
    }
    return true;
}

}  // namespace

// Makes all nodes from an empty tree. The keys are read once into a flat array, where level i of
// record r stands at r * A + i. With no active levels the array is empty and the records hang from
// the root in view order.
void TGridGroupDataTreeLx::BuildFromKeys(IMemTableLx* mt) {
    const int n = mt->ViewRecordCount();
    const int levels = FGridDataGroups->ActiveGroupLevelsCount();
    const auto A = static_cast<std::size_t>(levels);
    std::vector<TGridDataGroupLevelLx*> lv(A);
    for (int i = 0; i < levels; ++i) lv[static_cast<std::size_t>(i)] = FGridDataGroups->GetActiveGroupLevels(i);
    std::vector<Variant> keys(static_cast<std::size_t>(n) * A);
    for (int r = 0; r < n; ++r) {
        TInstantRead read(mt, r);
        for (std::size_t i = 0; i < A; ++i) keys[static_cast<std::size_t>(r) * A + i] = lv[i]->GetKeyValue();
    }
    // Keys that do not all compare: the records are added one by one in
    // view order, each joining the group its place among the groups gives.
    for (std::size_t i = 0; i < A; ++i) {
        // One level with unsortable keys is enough to leave the sorted path for all levels.
        if (KeysInOneOrder(keys, A, i, n)) continue;
        for (int r = 0; r < n; ++r) {
            TInstantRead read(mt, r);
            Variant key = Variant::Array(0, levels);
            for (std::size_t l = 0; l < A; ++l) key[static_cast<int>(l)] = keys[static_cast<std::size_t>(r) * A + l];
            key[levels] = Variant(r);
            FillRecordNode(AddRecordNodeForKey(key, r), key, r);
        }
        return;
    }
    // Records in group order: a stable counting sort by the ranks of each
    // level, the last level first; view numbers stay ascending in a group.
    std::vector<int> ranks(keys.size());
    std::vector<int> order(static_cast<std::size_t>(n)), next(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    for (std::size_t i = A; i-- > 0;) {
        const int distinct = RankKeys(keys, A, i, n, lv[i]->SortOrder(), ranks);
        // Counts go one slot up, so that the sums give each rank's first position. For ranks 2, 0,
        // 2, 1 the counts are 0, 1, 1, 2 and the starts 0, 1, 2, 4.
        std::vector<int> starts(static_cast<std::size_t>(distinct) + 1, 0);
        for (int r = 0; r < n; ++r) ++starts[static_cast<std::size_t>(ranks[static_cast<std::size_t>(r) * A + i]) + 1];
        for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
        // Going through the records in their present order keeps the order made by the deeper
        // levels among equal ranks. For ranks 2, 0, 2, 1 the records 0 to 3 come out as 1, 3, 0,
        // 2.
        for (const int r : order) next[static_cast<std::size_t>(starts[static_cast<std::size_t>(ranks[static_cast<std::size_t>(r) * A + i])]++)] = r;
        order.swap(next);
    }
    auto rank = [&](int r, std::size_t i) { return ranks[static_cast<std::size_t>(r) * A + i]; };
    std::vector<TGroupDataTreeNodeLx*> path(A, nullptr);
    auto* root = static_cast<TGroupDataTreeNodeLx*>(Root());
    int prev = -1;
    for (const int r : order) {
        std::size_t from = 0;
        // Finds the first level where the record leaves the groups of the one before it. Ranks 0,
        // 1 followed by 0, 2 give from = 1: the outer group is kept and a new inner one is made.
        // The first record starts at 0 and so makes every level.
        if (prev >= 0)
            while (from < A && rank(prev, from) == rank(r, from)) ++from;
        if (from < A) {
            TInstantRead read(mt, r);  // the group's text comes from the record that makes it
            for (std::size_t i = from; i < A; ++i)
                path[i] = NewGroupNode(i == 0 ? root : path[i - 1], nullptr, naAddChildLx, lv[i],
                                       keys[static_cast<std::size_t>(r) * A + i], r);
        }
        auto* node = static_cast<TGroupDataTreeNodeLx*>(CreateNodeApart(String(), nullptr));
        AddNode(node, A == 0 ? root : path[A - 1], naAddChildLx, false);
        // No key is stored, which spares an array for each record; FullKey builds it from the
        // groups when asked.
        FillRecordNode(node, Variant(), r);
        prev = r;
    }
}

// Starts from nothing, so open and closed states are lost and new groups take the default state. A
// null table leaves an empty tree.
void TGridGroupDataTreeLx::RebuildDataTree(IMemTableLx* AIntMemTable) {
    Clear();
    // The list points at nodes that have just been deleted, so it is emptied before other code can
    // run.
    FFlatVisibleList.clear();
    if (AIntMemTable) {
        BeginUpdate();
        try {
            BuildFromKeys(AIntMemTable);
        } catch (...) {
            // A half-built tree is not kept: it is cleared and the list rebuilt before the error
            // goes on, so neither holds part of the records.
            EndUpdate();
            Clear();
            RebuildFlatVisibleList();
            throw;
        }
        EndUpdate();
    }
    RebuildFlatVisibleList();
    UpdateAllDataRowHeights();
}

// Replaces the records but keeps the group nodes, and with them their open or closed state.
// Records find their old groups by key, and groups that get none are removed at the end.
void TGridGroupDataTreeLx::RebuildDataTreeEx(IMemTableLx* AIntMemTable) {
    if (!AIntMemTable) {
        RebuildDataTree(nullptr);
        return;
    }
    BeginUpdate();
    try {
        DeleteRecordNodes();
        const int n = AIntMemTable->ViewRecordCount();
        for (int r = 0; r < n; ++r) {
            const Variant key = FGridDataGroups->GetKeyValueForViewRecNo(r);
            // GetKeyValueForViewRecNo leaves the record again after reading the key, so it is
            // entered once more for the text of a group that may be made.
            TInstantRead read(AIntMemTable, r);
            FillRecordNode(AddRecordNodeForKey(key, r), key, r);
        }
        DeleteEmptyNodes();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    RebuildFlatVisibleList();
    UpdateAllDataRowHeights();
}

// Searches the whole tree, closed groups included. The node type is checked because a group node
// can carry the same view number.
TGroupDataTreeNodeLx* TGridGroupDataTreeLx::GetNodeByRecordViewNo(int RecViewNo) const {
    for (TBaseTreeNodeLx* n = GetFirst(); n; n = GetNext(n)) {
        auto* g = static_cast<TGroupDataTreeNodeLx*>(n);
        if (g->FGroupDataTreeNodeType == dntDataSetRecordLx && g->FDataSetRecordViewNo == RecViewNo) return g;
    }
    return nullptr;
}

// Removes a record and every group that it leaves empty, from the inside out. Null is ignored.
void TGridGroupDataTreeLx::DeleteRecordNode(TGroupDataTreeNodeLx* RecNode) {
    if (!RecNode) return;
    // Read first, because the node cannot be asked for its parent once it is deleted.
    auto* parent = RecNode->ParentNode();
    DeleteNode(RecNode, true);
    for (int i = 0; i < FGridDataGroups->ActiveGroupLevelsCount() && parent && parent != Root(); ++i) {
        // A group that still has children ends the climb, since those above it then have children
        // too.
        if (parent->Count() > 0) break;
        auto* up = parent->ParentNode();
        DeleteNode(parent, true);
        parent = up;
    }
}

// Takes out the records and leaves the groups for RebuildDataTreeEx to fill again. Nodes are
// gathered first and deleted afterwards, because GetNext cannot go on from a deleted node.
void TGridGroupDataTreeLx::DeleteRecordNodes() {
    std::vector<TBaseTreeNodeLx*> records;
    for (TBaseTreeNodeLx* n = GetFirst(); n; n = GetNext(n))
        if (static_cast<TGroupDataTreeNodeLx*>(n)->FGroupDataTreeNodeType == dntDataSetRecordLx) records.push_back(n);
    for (TBaseTreeNodeLx* n : records) DeleteNode(n, true);
    std::vector<TBaseTreeNodeLx*> stale;
    for (TBaseTreeNodeLx* n = GetFirst(); n; n = GetNext(n)) {
        auto* g = static_cast<TGroupDataTreeNodeLx*>(n);
        // Only groups are left by now. -1 lets AddRecordNodeForKey give each the number of the
        // first record that joins it.
        g->FDataSetRecordViewNo = -1;
        const int L = g->Level();
        // Level 1 lies directly below the root and belongs to active level 0, hence L - 1. An
        // empty group is dropped here only if its level no longer stands at this depth; the others
        // wait for their records.
        const bool sameLevel = L - 1 < FGridDataGroups->ActiveGroupLevelsCount() &&
                               FGridDataGroups->GetActiveGroupLevels(L - 1) == g->FDataGroup;
        if (g->Count() == 0 && !sameLevel) stale.push_back(n);
    }
    for (TBaseTreeNodeLx* n : stale) DeleteNode(n, true);
}

// Deleting a group may empty its parent, which the walk has already passed, so the search starts
// again from the first node after each deletion until a pass finds nothing.
void TGridGroupDataTreeLx::DeleteEmptyNodes() {
    bool removed = true;
    while (removed) {
        removed = false;
        for (TBaseTreeNodeLx* n = GetFirst(); n; n = GetNext(n)) {
            auto* g = static_cast<TGroupDataTreeNodeLx*>(n);
            if (g->FGroupDataTreeNodeType == dntDataGroupLx && g->Count() == 0) {
                DeleteNode(g, true);
                removed = true;
                break;
            }
        }
    }
}

// Keeps the groups above Level and deletes those at Level, counted from 1. With Level 2 the
// outermost groups stay, and with Level 1 nothing does. Record nodes that stand at that depth are
// not gathered.
void TGridGroupDataTreeLx::DeleteRecordNodesUpToLevel(int Level) {
    if (Level <= 1) {
        Clear();
        FFlatVisibleList.clear();
        return;
    }
    std::vector<TBaseTreeNodeLx*> doomed;
    for (TBaseTreeNodeLx* n = GetFirst(); n; n = GetNext(n))
        if (n->Level() == Level && static_cast<TGroupDataTreeNodeLx*>(n)->FGroupDataTreeNodeType == dntDataGroupLx)
            doomed.push_back(n);
    for (TBaseTreeNodeLx* n : doomed) DeleteNode(n, true);
    // Emptied rather than rebuilt, as the list may hold deleted nodes; the caller has to see to a
    // rebuild.
    FFlatVisibleList.clear();
}

// Moves a record by deleting its node and placing a new one, so RecNode is invalid afterwards.
// Groups that it empties go, and groups that it needs are made.
void TGridGroupDataTreeLx::UpdateRecordNodePosInTree(TGroupDataTreeNodeLx* RecNode) {
    // Key and number are copied before the node that holds them is deleted.
    const Variant key = RecNode->FullKey();
    const int no = RecNode->FDataSetRecordViewNo;
    DeleteRecordNode(RecNode);
    IMemTableLx* mt = FGridDataGroups->MemTable();
    if (!mt) return;
    TInstantRead read(mt, no);
    FillRecordNode(AddRecordNodeForKey(key, no), key, no);
}

// Renumbers records and groups alike. From 3 and Delta 1 turn 3, 4, 5 into 4, 5, 6 and leave 2
// alone. A stored key ends with the view number, so that slot must follow or comparing keys would
// report a change.
void TGridGroupDataTreeLx::ShiftViewNumbers(int From, int Delta) {
    for (TBaseTreeNodeLx* n = GetFirst(); n; n = GetNext(n)) {
        auto* g = static_cast<TGroupDataTreeNodeLx*>(n);
        if (g->FDataSetRecordViewNo < From) continue;
        g->FDataSetRecordViewNo += Delta;
        if (g->FGroupDataTreeNodeType == dntDataSetRecordLx) {
            if (g->FFullKey.IsArray()) g->FFullKey[g->FFullKey.ArrayHighBound()] = Variant(g->FDataSetRecordViewNo);
        }
    }
}

void TGridGroupDataTreeLx::RecordChanged(int RecNum) {
    TGroupDataTreeNodeLx* node = GetNodeByRecordViewNo(RecNum);
    if (!node) return;
    const Variant key = FGridDataGroups->GetKeyValueForViewRecNo(RecNum);
    // Both keys end with the same view number, so a difference lies in a group value and means
    // that the record belongs elsewhere.
    if (CompareVariantValues(key, node->FullKey()) != vrEqual) {
        // The new key is stored first because UpdateRecordNodePosInTree takes the target from
        // FullKey.
        node->FFullKey = key;
        UpdateRecordNodePosInTree(node);
        RebuildFlatVisibleList();
        FGridDataGroups->GridRebuildGroupedRows();
        return;
    }
    node->RowDataChanged();
    // A record inside a closed group has no row in the list, so there is no height to apply.
    const int x = IndexOfVisibleNode(node);
    if (x >= 0) FGridDataGroups->GridApplyDataRowHeight(x);
}

// The node goes before the numbers shift. The other way round, the following record would also
// have RecNum, and the lookup could find the wrong one.
void TGridGroupDataTreeLx::RecordDeleted(int RecNum) {
    DeleteRecordNode(GetNodeByRecordViewNo(RecNum));
    ShiftViewNumbers(RecNum + 1, -1);
    RebuildFlatVisibleList();
    FGridDataGroups->GridRebuildGroupedRows();
}

void TGridGroupDataTreeLx::RecordInserted(int RecNum) {
    // Makes room for the number first: on an insert at 3 the old record 3 becomes 4, so no two
    // records share a number when the new node is placed.
    ShiftViewNumbers(RecNum, 1);
    IMemTableLx* mt = FGridDataGroups->MemTable();
    if (!mt) return;
    TGroupDataTreeNodeLx* node = nullptr;
    {
        TInstantRead read(mt, RecNum);
        Variant key = FGridDataGroups->GetKeyValueForViewRecNo(RecNum);
        const bool inserting = FGridDataGroups->IsInsertingAt(RecNum);
        if (inserting) {
            // A record being inserted takes the group values remembered for it. They go into the
            // fields first and then into the key, so that it lands in that group whatever was read
            // for it. The loop stops before the last slot, which keeps the view number.
            SetDataSetkeyValue();
            const Variant stored = FGridDataGroups->InsertingKeyValue();
            if (stored.IsArray())
                for (int i = 0; i < FGridDataGroups->ActiveGroupLevelsCount() && i <= stored.ArrayHighBound(); ++i)
                    key[i] = stored[i];
            // Cleared once used, so that the next insert does not land in the same group by
            // mistake.
            FGridDataGroups->SetInsertingKeyValue(Variant());
        }
        node = AddRecordNodeForKey(key, RecNum);
        FillRecordNode(node, key, RecNum);
        if (inserting) ExpandNodePathToView(node);
    }
    RebuildFlatVisibleList();
    FGridDataGroups->GridRebuildGroupedRows();
}

void TGridGroupDataTreeLx::SetDataSetkeyValue() {
    const Variant key = FGridDataGroups->InsertingKeyValue();
    if (!key.IsArray()) return;
    // Bounded by both the active levels and the stored key, whichever is shorter. Columns without
    // a field are passed over.
    for (int i = 0; i < FGridDataGroups->ActiveGroupLevelsCount() && i <= key.ArrayHighBound(); ++i) {
        TColumnLx* c = FGridDataGroups->GetActiveGroupColumns(i);
        if (TField* f = c ? FGridDataGroups->ColumnField(c) : nullptr) f->SetValue(key[i]);
    }
}

// Shows a record that is being entered. PlaceViewNo decides where it stands, just before a record
// with that number; afterwards it carries InsertingRecordViewNo, so a search for the place's
// number does not find it.
TGroupDataTreeNodeLx* TGridGroupDataTreeLx::AddInsertingRecordNode(const Variant& Key, int PlaceViewNo) {
    TGroupDataTreeNodeLx* node = AddRecordNodeForKey(Key, PlaceViewNo);
    FillRecordNode(node, Key, InsertingRecordViewNo);
    ExpandNodePathToView(node);
    return node;
}

// Opens every group above the node, but not the node itself. It does not call
// RebuildFlatVisibleList, so the caller has to, as RecordInserted does.
void TGridGroupDataTreeLx::ExpandNodePathToView(TGroupDataTreeNodeLx* Node) {
    BeginUpdate();
    for (TBaseTreeNodeLx* p = Node ? Node->Parent() : nullptr; p && p != Root(); p = p->Parent()) p->SetExpanded(true);
    EndUpdate();
}

void TGridGroupDataTreeLx::RebuildFlatVisibleList() {
    FFlatVisibleList.clear();
    // Depth-first over the expanded nodes, without recursion.
    std::vector<std::pair<TBaseTreeNodeLx*, int>> stack{{Root(), 0}};
    while (!stack.empty()) {
        // These references die when emplace_back moves the stack, so next is advanced before that
        // and neither is used after it.
        auto& [node, next] = stack.back();
        if (next >= node->Count()) {
            stack.pop_back();
            continue;
        }
        TBaseTreeNodeLx* child = node->GetItem(next++);
        // An invisible node takes its whole subtree with it. The root is never listed. An open
        // group with records 0 and 1 followed by a closed one gives four rows: group, 0, 1, group.
        if (!child->Visible()) continue;
        FFlatVisibleList.push_back(static_cast<TGroupDataTreeNodeLx*>(child));
        if (child->Count() > 0 && child->Expanded()) stack.emplace_back(child, 0);
    }
    FGridDataGroups->GridRebuildGroupedRows();
}

void TGridGroupDataTreeLx::ExpandedChanged(TBaseTreeNodeLx* Node) {
    TTreeListLx::ExpandedChanged(Node);
    // During an update the list is left alone, so that opening many nodes does not rebuild it once
    // for each. Whoever ends such an update rebuilds it.
    if (FUpdateCount == 0) RebuildFlatVisibleList();
}

// Closes all groups of one level, counted from 1, and rebuilds the list once at the end. Nodes
// inside them keep their own state and show it when the group is opened again.
void TGridGroupDataTreeLx::CollapseLevel(int Level) {
    BeginUpdate();
    for (TGroupDataTreeNodeLx* n = GetFirstNodeAtLevel(Level); n; n = GetNextNodeAtLevel(n, Level)) n->SetExpanded(false);
    EndUpdate();
    RebuildFlatVisibleList();
}

void TGridGroupDataTreeLx::ExpandLevel(int Level) {
    BeginUpdate();
    for (TGroupDataTreeNodeLx* n = GetFirstNodeAtLevel(Level); n; n = GetNextNodeAtLevel(n, Level)) n->SetExpanded(true);
    EndUpdate();
    RebuildFlatVisibleList();
}

TGroupDataTreeNodeLx* TGridGroupDataTreeLx::GetFirstNodeAtLevel(int Level) const {
    for (TBaseTreeNodeLx* n = GetFirst(); n; n = GetNext(n))
        if (n->Level() == Level) return static_cast<TGroupDataTreeNodeLx*>(n);
    return nullptr;
}

TGroupDataTreeNodeLx* TGridGroupDataTreeLx::GetNextNodeAtLevel(TGroupDataTreeNodeLx* Node, int Level) const {
    // Nodes of one level follow each other in pre-order; deeper subtrees
    // between them are skipped whole.
    for (TBaseTreeNodeLx* n = Node; n;) {
        TBaseTreeNodeLx* next = nullptr;
        // From a shallower node the walk goes down; otherwise it takes the next sibling, or that
        // of the nearest ancestor that has one. The step may land above Level, for instance on the
        // next outer group while inner ones are wanted, and the following round goes down from
        // there.
        if (n->Level() < Level) next = GetNext(n);
        else
            for (TBaseTreeNodeLx* a = n; a && a != Root() && !next; a = a->Parent()) next = GetNextSibling(a);
        if (next && next->Level() == Level) return static_cast<TGroupDataTreeNodeLx*>(next);
        n = next;
    }
    return nullptr;
}

int TGridGroupDataTreeLx::CompareNodes(TBaseTreeNodeLx* Node1, TBaseTreeNodeLx* Node2, TSortOrderLx ParamSort) const {
    auto* a = static_cast<TGroupDataTreeNodeLx*>(Node1);
    auto* b = static_cast<TGroupDataTreeNodeLx*>(Node2);
    // Records always compare as equal, whatever the direction. Only the first node's type is
    // looked at, since the children of one parent are either all groups or all records.
    if (a->FGroupDataTreeNodeType != dntDataGroupLx) return 0;
    return LevelOrder(a->FKeyValue, b->FKeyValue, ParamSort);
}

// Reorders existing groups when only the direction has changed; keys are not read again and open
// states stay. LevelIndex counts from 0, so it is also the tree level of the parents whose
// children are sorted, with the root as level 0.
void TGridGroupDataTreeLx::ResortLevel(int LevelIndex, TSortOrderLx SortOrder) {
    // Each parent's children alone (no recursion), with the tree's sort.
    const TCompareTreeNodeProcLx compare = [this, SortOrder](TBaseTreeNodeLx* a, TBaseTreeNodeLx* b, void*) {
        return CompareNodes(a, b, SortOrder);
    };
    auto sortChildren = [&](TBaseTreeNodeLx* parent) {
        if (parent->Count() == 0) return;
        SortChildren(parent, compare, nullptr, 0, parent->Count() - 1);
        // A parent with hidden children keeps its visible ones in a list of their own, which has
        // to be made again to follow the new order.
        if (!parent->AllChildrenVisible()) parent->BuildVisibleItems();
    };
    if (LevelIndex == 0) {
        sortChildren(Root());
    } else {
        BeginUpdate();
        for (TGroupDataTreeNodeLx* n = GetFirstNodeAtLevel(LevelIndex); n; n = GetNextNodeAtLevel(n, LevelIndex))
            sortChildren(n);
        EndUpdate();
    }
    RebuildFlatVisibleList();
}

// Covers nodes in closed groups as well, so their heights are ready when the groups are opened.
void TGridGroupDataTreeLx::UpdateAllDataRowHeights() {
    for (TBaseTreeNodeLx* n = GetFirst(); n; n = GetNext(n)) static_cast<TGroupDataTreeNodeLx*>(n)->UpdateRowHeight();
}

// ================================================================ levels

TGridDataGroupLevelLx::TGridDataGroupLevelLx(TCollection* Collection)
    : TCollectionItem(Collection), FFont(std::make_unique<TFont>()) {
    FFont->OnChange = [this](TObject*) {
        // RefreshFont also changes the font, and without this flag copying the parent's font would
        // be taken for a font of the level's own and end the inheritance.
        if (FFontRefreshing) return;
        FParentFont = false;
        RefreshGridView();
    };
}

TGridDataGroupLevelLx::~TGridDataGroupLevelLx() = default;

TGridDataGroupsLx* TGridDataGroupLevelLx::DataGroups() const {
    auto* levels = static_cast<TGridDataGroupLevelsLx*>(Collection());
    return levels ? levels->DataGroups() : nullptr;
}

TColor TGridDataGroupLevelLx::Color() const {
    TGridDataGroupsLx* g = DataGroups();
    return FParentColor && g ? g->Color() : FColor;
}

void TGridDataGroupLevelLx::SetColor(TColor Value) {
    // While the colour is inherited, even setting the same value goes through, because it makes
    // the colour the level's own.
    if (!FParentColor && Value == FColor) return;
    FColor = Value;
    FParentColor = false;
    RefreshGridView();
}

void TGridDataGroupLevelLx::SetParentColor(bool Value) {
    if (Value == FParentColor) return;
    FParentColor = Value;
    RefreshGridView();
}

void TGridDataGroupLevelLx::RefreshFont() {
    TGridDataGroupsLx* g = DataGroups();
    if (!FParentFont || !g) return;
    FFontRefreshing = true;
    FFont->Assign(g->Font());
    FFontRefreshing = false;
}

// Fetches the parent's font on each call, and that one fetches the grid's in turn, so an inherited
// font is current without any notice of change.
TFont* TGridDataGroupLevelLx::Font() {
    RefreshFont();
    return FFont.get();
}

void TGridDataGroupLevelLx::SetFont(TFont* Value) { FFont->Assign(Value); }

// Turning inheritance off keeps the font last copied, since RefreshFont then does nothing; turning
// it on replaces the level's own font.
void TGridDataGroupLevelLx::SetParentFont(bool Value) {
    if (Value == FParentFont) return;
    FParentFont = Value;
    RefreshFont();
    RefreshGridView();
}

void TGridDataGroupLevelLx::SetColumn(TColumnLx* Value) {
    if (Value == FColumn) return;
    FColumn = Value;
    Changed(false);
}

void TGridDataGroupLevelLx::SetSortOrder(TSortOrderLx Value) {
    if (Value == FSortOrder) return;
    FSortOrder = Value;
    // Goes past the collection's change notice on purpose: the groups stay the same, so sorting
    // them is enough and no nodes need to be deleted.
    if (auto* levels = static_cast<TGridDataGroupLevelsLx*>(Collection())) levels->SortOrderChanged(this);
}

void TGridDataGroupLevelLx::RefreshGridView() {
    if (TGridDataGroupsLx* g = DataGroups()) g->RefreshGridView();
}

Variant TGridDataGroupLevelLx::GetKeyValue() {
    if (OnGetKeyValue) {
        OnGetKeyValue(this);
        return Variant();
    }
    TGridDataGroupsLx* groups = DataGroups();
    // Reads the field at the table's present read position, so the caller must have entered the
    // wanted record. Without a field or an open dataset the key is Unassigned.
    TField* f = FColumn && groups ? groups->ColumnField(FColumn) : nullptr;
    if (!f || !f->DataSet() || !f->DataSet()->Active()) return Variant();
    return f->Value();
}

// A null or empty key gives an empty text, so such a group has no value to show.
String TGridDataGroupLevelLx::GetKeyValueAsText(TGroupDataTreeNodeLx* Node) {
    return Node && !Node->KeyValue().IsNullOrEmpty() ? Node->KeyValue().AsString() : String();
}

// The place among the levels that have a column, not in the collection. With three levels and no
// column on the second, the third has index 1; the second has -1.
int TGridDataGroupLevelLx::ActiveIndex() const {
    TGridDataGroupsLx* g = DataGroups();
    if (!g) return -1;
    for (int i = 0; i < g->ActiveGroupLevelsCount(); ++i)
        if (g->GetActiveGroupLevels(i) == this) return i;
    return -1;
}

void TGridDataGroupLevelLx::CollapseNodes() {
    const int p = ActiveIndex();
    // Tree levels count from 1 below the root, active levels from 0.
    if (p >= 0) DataGroups()->GroupDataTree()->CollapseLevel(p + 1);
}

void TGridDataGroupLevelLx::ExtractNodes() {
    const int p = ActiveIndex();
    if (p >= 0) DataGroups()->GroupDataTree()->ExpandLevel(p + 1);
}

TGridDataGroupLevelsLx::TGridDataGroupLevelsLx(TGridDataGroupsLx* ADataGroups, TItemFactory Factory)
    : TCollection(std::move(Factory)), FDataGroups(ADataGroups) {}

TComponent* TGridDataGroupLevelsLx::Grid() const { return FDataGroups ? FDataGroups->GridComponent() : nullptr; }

// Called for any change to the levels; ApplyGroupLevelsChange finds out by comparison whether the
// grouping is affected.
void TGridDataGroupLevelsLx::Update(TCollectionItem* Item) {
    TCollection::Update(Item);
    FDataGroups->ApplyGroupLevelsChange();
}

void TGridDataGroupLevelsLx::SortOrderChanged(TGridDataGroupLevelLx* Level) {
    // A level without a column has no nodes to sort; its new order is used once it becomes active.
    const int p = Level->ActiveIndex();
    if (p >= 0) FDataGroups->ResortGroupLevel(p, Level->SortOrder());
}

// ================================================================ settings

TGridDataGroupsLx::TGridDataGroupsLx(TComponent* AGrid)
    : FFont(std::make_unique<TFont>()), FGrid(AGrid), FGroupDataTree(std::make_unique<TGridGroupDataTreeLx>(this)) {
    FFont->OnChange = [this](TObject*) {
        if (FFontRefreshing) return;
        FParentFont = false;
        RefreshLevelFonts();
        RefreshGridView();
    };
}

TGridDataGroupsLx::~TGridDataGroupsLx() {
    // The tree's nodes point at levels: the tree goes first.
    FGroupDataTree.reset();
    FGroupLevels.reset();
}

// Not part of the constructor, so the methods that may run before it check FGroupLevels for null.
void TGridDataGroupsLx::CreateLevels() { FGroupLevels.reset(NewGroupLevels()); }

TGridDataGroupLevelsLx* TGridDataGroupsLx::NewGroupLevels() {
    return new TGridDataGroupLevelsLx(this, CollectionItemFactory<TGridDataGroupLevelLx>());
}

void TGridDataGroupsLx::SetActive(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    GroupingActiveChanged();
}

TColor TGridDataGroupsLx::Color() const { return FParentColor ? GridColor() : FColor; }

void TGridDataGroupsLx::SetColor(TColor Value) {
    if (!FParentColor && Value == FColor) return;
    FColor = Value;
    FParentColor = false;
    RefreshGridView();
}

void TGridDataGroupsLx::SetParentColor(bool Value) {
    if (Value == FParentColor) return;
    FParentColor = Value;
    RefreshGridView();
}

// An inherited font is copied from the grid on each call, under the flag that keeps OnChange from
// ending the inheritance. Without a grid font the last one stays.
TFont* TGridDataGroupsLx::Font() {
    if (FParentFont && GridFont()) {
        FFontRefreshing = true;
        FFont->Assign(GridFont());
        FFontRefreshing = false;
    }
    return FFont.get();
}

void TGridDataGroupsLx::SetFont(TFont* Value) { FFont->Assign(Value); }

void TGridDataGroupsLx::SetParentFont(bool Value) {
    if (Value == FParentFont) return;
    FParentFont = Value;
    RefreshLevelFonts();
    RefreshGridView();
}

void TGridDataGroupsLx::RefreshLevelFonts() {
    if (!FGroupLevels) return;
    for (int i = 0; i < FGroupLevels->Count(); ++i) FGroupLevels->GetDataGroup(i)->RefreshFont();
}

// Passes a changed grid font on: to this object, then to the levels that inherit from it, then to
// the panel and the view. It does nothing when the groups have a font of their own.
void TGridDataGroupsLx::RefreshDefaultFont() {
    if (!FParentFont || !GridFont()) return;
    FFontRefreshing = true;
    FFont->Assign(GridFont());
    FFontRefreshing = false;
    RefreshLevelFonts();
    GroupPanelChanged();
    RefreshGridView();
}

void TGridDataGroupsLx::SetGroupPanelVisible(bool Value) {
    if (Value == FGroupPanelVisible) return;
    FGroupPanelVisible = Value;
    GroupPanelChanged();
}

// Copies the active state, the levels and the panel's visibility; colour and font are not touched.
// Any other kind of source is left to the base class.
void TGridDataGroupsLx::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TGridDataGroupsLx*>(Source)) {
        SetActive(src->Active());
        SetGroupLevels(src->GroupLevels());
        SetGroupPanelVisible(src->GroupPanelVisible());
        return;
    }
    TPersistent::Assign(Source);
}

// Fills two lists that run in step. The columns are kept apart from the levels so that
// ApplyGroupLevelsChange can see that a level has been given another column.
void TGridDataGroupsLx::RebuildActiveLevels() {
    FActiveGroupLevels.clear();
    FActiveGroupColumns.clear();
    if (!FGroupLevels) return;
    for (int i = 0; i < FGroupLevels->Count(); ++i) {
        TGridDataGroupLevelLx* l = FGroupLevels->GetDataGroup(i);
        if (!l->Column()) continue;
        FActiveGroupLevels.push_back(l);
        FActiveGroupColumns.push_back(l->Column());
    }
}

void TGridDataGroupsLx::ResortGroupLevel(int LevelIndex, TSortOrderLx SortOrder) {
    FGroupDataTree->ResortLevel(LevelIndex, SortOrder);
}

// Compares the levels with the active lists and throws away the groups from the first difference
// on. With levels A, B, C and a new column for B, p stops at 1 and tree level 2 is deleted, while
// the groups of A stay with their open states.
void TGridDataGroupsLx::ApplyGroupLevelsChange() {
    if (!FGroupLevels) return;
    std::size_t p = 0;
    bool allMatched = true;
    for (int i = 0; i < FGroupLevels->Count(); ++i) {
        TGridDataGroupLevelLx* l = FGroupLevels->GetDataGroup(i);
        if (!l->Column()) continue;
        if (p < FActiveGroupLevels.size() && FActiveGroupLevels[p] == l && FActiveGroupColumns[p] == l->Column()) {
            ++p;
            continue;
        }
        allMatched = false;
        break;
    }
    // The count is compared as well: when the last of three levels is removed, the other two match
    // but p is 2 against 3, and the change still has to go through.
    if (allMatched && p == FActiveGroupLevels.size()) return;
    // Announced while the nodes still exist, so that pointers to them can be let go in time.
    GroupTreeRecordsGoing();
    FGroupDataTree->DeleteRecordNodesUpToLevel(static_cast<int>(p) + 1);
    RebuildActiveLevels();
    // The panel shows the levels whether they group the rows or not.
    if (FActive) GroupingStructChanged();
    else GroupPanelChanged();
}

// Returns the group values of a record with its view number as last element: for two levels and
// record 7, slots 0 and 1 hold the values and slot 2 holds 7. The tree relies on this layout when
// it places and renumbers records.
Variant TGridDataGroupsLx::GetKeyValueForViewRecNo(int ViewRecNo) {
    IMemTableLx* mt = MemTable();
    const int A = ActiveGroupLevelsCount();
    Variant key = Variant::Array(0, A);
    // Enters the record only if the table is not already standing on it, so callers may hold an
    // in-place read of their own. Only a read entered here is left again, also when reading a key
    // raises.
    const bool enter = mt && mt->CurrentViewRecNo() != ViewRecNo;
    if (enter) mt->InstantReadEnter(ViewRecNo);
    try {
        for (int i = 0; i < A; ++i) key[i] = FActiveGroupLevels[static_cast<std::size_t>(i)]->GetKeyValue();
    } catch (...) {
        if (enter) mt->InstantReadLeave();
        throw;
    }
    if (enter) mt->InstantReadLeave();
    key[A] = Variant(ViewRecNo);
    return key;
}
