#pragma once
// A general tree in memory: a hidden root, ordered children, levels,
// expanded and visible flags, depth-first and visible walks, and sorting of
// children. The grid's data grouping builds its group tree on it.

#include "platform/core/Classes.h"

#include <functional>
#include <vector>

class TTreeListLx;

class TBaseTreeNodeLx : public TObject {
public:
    TBaseTreeNodeLx();
    // Destroys the children (and their subtrees).
    ~TBaseTreeNodeLx() override;

    TTreeListLx* Owner() const { return FOwner; }
    const String& Text() const { return FText; }
    void SetText(const String& Value) { FText = Value; }
    TObject* Data() const { return FData; }
    void SetData(TObject* Value) { FData = Value; }
    bool Expanded() const { return FExpanded; }
    // Asks the tree first; a veto leaves the state.
    void SetExpanded(bool Value);
    bool HasChildren() const { return FHasChildren; }
    int Index() const { return FIndex; }
    int Level() const { return FLevel; }
    TBaseTreeNodeLx* Parent() const { return FParent; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    int VisibleIndex() const { return FVisibleIndex; }
    int Count() const { return static_cast<int>(FItems.size()); }

    // ---- virtual operations, in their order
    virtual bool ExpandedChanging();
    // The child at Index, or nullptr outside 0 .. Count-1.
    virtual TBaseTreeNodeLx* GetItem(int Index) const;
    // Whether the object is a node of a tree: every node answers true.
    virtual bool IsTreeNode() const { return true; }
    // Empties both lists without destroying the children.
    virtual void ClearItems();
    virtual void ChildVisibleChanged(TBaseTreeNodeLx* Child);
    virtual void ExpandedChanged();
    virtual void VisibleChanged();
    virtual void BuildVisibleItems();

    // ---- children (the caller keeps FIndex up to date, see TTreeListLx)
    // Raises when the node belongs to another tree.
    int Add(TBaseTreeNodeLx* Node);
    void InsertItem(int Index, TBaseTreeNodeLx* Node);
    // Removes from the list without destroying.
    void DeleteItem(int Index);
    void ExchangeItems(int I, int J);
    // Raises above the tree's MaxLevel; sets the children's levels too.
    void SetLevel(int Level);
    // Raises EListError outside the visible children.
    TBaseTreeNodeLx* GetVisibleItem(int Index) const;
    int VisibleCount() const;
    bool AllChildrenVisible() const { return FVisibleCount == Count(); }
    // This node or one of its ancestors below the root is Node.
    bool IsNodeInPath(const TBaseTreeNodeLx* Node) const;

protected:
    friend class TTreeListLx;
    void CheckOwner(const TBaseTreeNodeLx* Node) const;

    TTreeListLx* FOwner = nullptr;
    String FText;
    TObject* FData = nullptr;
    bool FExpanded = false;
    bool FHasChildren = false;
    int FIndex = -1;
    std::vector<TBaseTreeNodeLx*> FItems;  // owned
    std::vector<TBaseTreeNodeLx*> FVisibleItems;
    int FLevel = 0;
    TBaseTreeNodeLx* FParent = nullptr;
    bool FVisible = true;
    int FVisibleCount = 0;
    int FVisibleIndex = -1;
};

// Makes the nodes of a tree (a descendant class of the caller's).
using TTreeNodeClassLx = std::function<TBaseTreeNodeLx*()>;
using TTreeNodeNotifyEvent = std::function<void(TBaseTreeNodeLx* Sender)>;
using TTreeNodeNotifyResultEvent = std::function<bool(TBaseTreeNodeLx* Sender)>;
using TCompareTreeNodeProcLx = std::function<int(TBaseTreeNodeLx* Rec1, TBaseTreeNodeLx* Rec2, void* ParamSort)>;

enum TNodeAttachModeLx { naAddLx, naAddFirstLx, naAddChildLx, naAddChildFirstLx, naInsertLx };

// Adds one item to a tree view: as the last child of Relative when AsChild,
// else as its sibling (nullptr: at the top); answers the new item.
using TTreeViewAddItemLx =
    std::function<void*(void* Relative, bool AsChild, const String& Text, TObject* Data, bool Expanded)>;

class TTreeListLx : public TObject {
public:
    // An empty ItemClass makes plain TBaseTreeNodeLx nodes.
    explicit TTreeListLx(const TTreeNodeClassLx& ItemClass = {});
    ~TTreeListLx() override;

    TBaseTreeNodeLx* Root() const { return FRoot; }
    int MaxLevel() const { return FMaxLevel; }
    void SetMaxLevel(int Value) { FMaxLevel = Value; }

    TTreeNodeNotifyEvent OnExpandedChanged;
    TTreeNodeNotifyResultEvent OnExpandedChanging;

    // ---- virtual operations, in their order
    virtual bool ExpandedChanging(TBaseTreeNodeLx* Node);
    virtual void ExpandedChanged(TBaseTreeNodeLx* Node);
    virtual int CompareTreeNodes(TBaseTreeNodeLx* Rec1, TBaseTreeNodeLx* Rec2, void* ParamSort) { return 0; }
    // Raises "Reference-loop found" when Destination lies in Node's subtree.
    virtual void MoveTo(TBaseTreeNodeLx* Node, TBaseTreeNodeLx* Destination, TNodeAttachModeLx Mode, bool ReIndex);
    virtual void SortData(const TCompareTreeNodeProcLx& CompareProg, void* ParamSort, bool ARecurse);

    // Parent nullptr: the root.
    TBaseTreeNodeLx* AddChild(const String& Text, TBaseTreeNodeLx* Parent, TObject* Data);
    // A node of this tree that is not attached yet (for AddNode); its holder
    // destroys it unless it is attached.
    TBaseTreeNodeLx* CreateNodeApart(const String& Text, TObject* Data);
    void AddNode(TBaseTreeNodeLx* Node, TBaseTreeNodeLx* Destination, TNodeAttachModeLx Mode, bool ReIndex);
    // Detaches without destroying.
    void ExtractNode(TBaseTreeNodeLx* Node, bool ReIndex);
    void DeleteChildren(TBaseTreeNodeLx* Node);
    void DeleteNode(TBaseTreeNodeLx* Node, bool ReIndex);
    void Clear();
    void BuildChildrenIndex(TBaseTreeNodeLx* Node, bool Recurse);
    void Expand(TBaseTreeNodeLx* Node, bool Recurse);
    void Collapse(TBaseTreeNodeLx* Node, bool Recurse);

    // ---- depth-first walks
    TBaseTreeNodeLx* GetNode(TBaseTreeNodeLx* StartNode, TObject* Data) const;
    TBaseTreeNodeLx* GetFirst() const;
    TBaseTreeNodeLx* GetFirstChild(TBaseTreeNodeLx* Node) const;
    TBaseTreeNodeLx* GetLastChild(TBaseTreeNodeLx* Node) const;
    TBaseTreeNodeLx* GetPrevSibling(TBaseTreeNodeLx* Node) const;
    TBaseTreeNodeLx* GetNextSibling(TBaseTreeNodeLx* Node) const;
    TBaseTreeNodeLx* GetLast(TBaseTreeNodeLx* Node) const;
    TBaseTreeNodeLx* GetNext(TBaseTreeNodeLx* Node) const;
    TBaseTreeNodeLx* GetPrevious(TBaseTreeNodeLx* Node) const;
    int CountChildren(TBaseTreeNodeLx* Node) const;
    bool HasChildNodes(TBaseTreeNodeLx* Node) const { return CountChildren(Node) > 0; }
    TBaseTreeNodeLx* GetParentAtLevel(TBaseTreeNodeLx* Node, int ParentLevel) const;

    // ---- visible walks
    TBaseTreeNodeLx* GetFirstVisible() const;
    bool GetPathVisible(TBaseTreeNodeLx* Node, bool ConsiderCollapsed) const;
    TBaseTreeNodeLx* GetParentVisible(TBaseTreeNodeLx* Node, bool ConsiderCollapsed) const;
    TBaseTreeNodeLx* GetNextVisible(TBaseTreeNodeLx* Node, bool ConsiderCollapsed) const;
    TBaseTreeNodeLx* GetNextVisibleSibling(TBaseTreeNodeLx* Node) const;
    TBaseTreeNodeLx* GetPrevVisibleSibling(TBaseTreeNodeLx* Node) const;

    // Node and its following siblings with their subtrees.
    void ExportToTreeView(const TTreeViewAddItemLx& AddItem, TBaseTreeNodeLx* Node, void* NodeTree, bool AddChild);

protected:
    TBaseTreeNodeLx* NewNode();
    // The node's place in its parent's list (its FIndex when that is current).
    static int PositionInParent(const TBaseTreeNodeLx* Node);
    void SortChildren(TBaseTreeNodeLx* Node, const TCompareTreeNodeProcLx& Compare, void* ParamSort, int L, int R);

    TTreeNodeClassLx FItemClass;
    int FMaxLevel = 1000;
    TBaseTreeNodeLx* FRoot = nullptr;
};
