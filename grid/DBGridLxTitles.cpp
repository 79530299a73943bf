// The multi-level title tree: captions split at "|", equal first words of
// neighbouring columns merged into one band, and the band heights measured
// with the title fonts.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxFilterRow.h"

#include "controls/ToolCtrlsLx.h"

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

#include <algorithm>

// Column captions become a tree of title bands here, which is then measured and used to place
// title presses and filter buttons. CreateFieldTree rebuilds the tree from FLeafFieldArr, cuts the
// captions into words and lets Union lift runs of leaves under a common band. Brothers form a
// closed ring through Next, and Host points to the band above. CalcHeadTreeHeights replaces the
// provisional heights with measured ones, and the hit tests read these leaf heights to find a
// column's own band. The pressed column, the pressed flag and the grid state are shared by
// UpdatePressedTitle and CancelMouseTracking.
std::vector<String> SplitTitleCaption(const String& Caption, int* Word2Pos) {
    std::vector<String> words;
    if (Word2Pos) *Word2Pos = 0;
    const int n = Caption.size();
    int i = 0;
    // Runs of separators count as one and those at the ends are dropped: "|A||B|" gives "A" and
    // "B", while an empty caption or "||" gives no words at all.
    while (i < n) {
        while (i < n && Caption[i] == QLatin1Char('|')) ++i;
        if (i >= n) break;
        const int start = i;
        while (i < n && Caption[i] != QLatin1Char('|')) ++i;
        words.push_back(Caption.mid(start, i - start));
        // The position is one-based so that 0 can mean "no second word": for "A|B" it is 3, and a
        // caller cuts with mid(3 - 1).
        if (words.size() == 2 && Word2Pos) *Word2Pos = start + 1;
    }
    return words;
}

// A lone node is a ring of one. The walks through Next stop when they are back at their start, so
// Next must not be null.
THeadTreeNode::THeadTreeNode() { Next = this; }

THeadTreeNode::THeadTreeNode(const String& AText, int AHeight, int AWidth)
    : Height(AHeight), Text(AText), Width(AWidth) {
    Next = this;
}

// Only a node without a host frees its subtree; a node with a host leaves its children alone when
// it is deleted.
THeadTreeNode::~THeadTreeNode() {
    if (!Host) FreeAllChild();
}

// Searches this node, its brothers and everything below them, depth first; called on the root it
// covers the whole tree. A null ANode is not found, so Add and AddChild throw for it.
bool THeadTreeNode::Find(THeadTreeNode* ANode) {
    THeadTreeNode* n = this;
    do {
        if (n == ANode) return true;
        if (n->Child && n->Child->Find(ANode)) return true;
        n = n->Next;
    } while (n && n != this);
    return false;
}

THeadTreeNode* THeadTreeNode::Add(THeadTreeNode* AAfter, const String& AText, int AHeight, int AWidth) {
    if (!Find(AAfter)) throw Exception(QStringLiteral("Node not in Tree"));
    auto* n = new THeadTreeNode(AText, AHeight, AWidth);
    n->Host = AAfter->Host;
    // Taking over AAfter's link keeps the ring closed: after the last brother, the new node points
    // back to the first. The host's Child stays as it is.
    n->Next = AAfter->Next;
    AAfter->Next = n;
    return n;
}

THeadTreeNode* THeadTreeNode::AddChild(THeadTreeNode* ANode, const String& AText, int AHeight, int AWidth) {
    if (!Find(ANode)) throw Exception(QStringLiteral("Node not in Tree"));
    auto* n = new THeadTreeNode(AText, AHeight, AWidth);
    n->Host = ANode;
    if (!ANode->Child) {
        ANode->Child = n;
    } else {
        // The last child is the one whose Next is the first, so the new node goes to the end and
        // children keep the order in which they were added.
        THeadTreeNode* last = ANode->Child;
        while (last->Next != ANode->Child) last = last->Next;
        last->Next = n;
        n->Next = ANode->Child;
    }
    return n;
}

// Counts the hosts above: the root is level 0 and a column without a merged band is level 1.
int THeadTreeNode::GetLevel() const {
    int l = 0;
    for (const THeadTreeNode* h = Host; h; h = h->Host) ++l;
    return l;
}

void THeadTreeNode::FreeAllChild() {
    if (!Child) return;
    THeadTreeNode* first = Child;
    THeadTreeNode* n = first;
    do {
        // The link is read before the node is deleted; the end of the ring is then found by
        // comparing addresses.
        THeadTreeNode* next = n->Next;
        n->FreeAllChild();
        n->Host = nullptr;  // a freed member is no root: no second walk
        n->Child = nullptr;
        delete n;
        n = next;
    } while (n != first);
    Child = nullptr;
}

// Puts a new band over the brothers AFrom to ATo. The band takes their place in the upper ring,
// and they become a ring of their own below it.
void THeadTreeNode::Union(THeadTreeNode* AFrom, THeadTreeNode* ATo, const String& AText, int AHeight) {
    if (!Find(AFrom)) throw Exception(QStringLiteral("Node not in Tree"));
    THeadTreeNode* host = AFrom->Host;
    if (AFrom != ATo) {
        THeadTreeNode* n = AFrom->Next;
        while (n != ATo) {
            // Coming round to the host's first child means the walk has passed the end of the
            // level, so ATo does not lie to the right of AFrom.
            if (host && n == host->Child) throw Exception(QStringLiteral("ATo not in level"));
            n = n->Next;
        }
    }
    // The band is first inserted right after ATo, so it already points to whatever follows the
    // run.
    THeadTreeNode* g = Add(ATo, AText, AHeight, 0);
    g->VLineWidth = ATo->VLineWidth;
    THeadTreeNode* before = AFrom;
    while (before->Next != AFrom) before = before->Next;
    // Takes the run out of the upper ring. When the run was the whole ring, the node before AFrom
    // is the new band itself, which now correctly points to itself.
    before->Next = g;
    g->Child = AFrom;
    if (host && host->Child == AFrom) host->Child = g;
    int sum = 0;
    for (THeadTreeNode* m = AFrom;; m = m->Next) {
        // The members give up the band's height, so that band and member together are as tall as
        // the member was.
        m->Height -= AHeight;
        m->Host = g;
        sum += m->Width + g->VLineWidth;
        if (m == ATo) break;
    }
    ATo->Next = AFrom;
    // The lines between members belong to the band's width, the last one does not: three columns
    // of 50 with lines of 1 give 3 x 51 - 1 = 152.
    g->Width = g->VLineWidth > 0 ? sum - g->VLineWidth : sum;
}

// Visits all nodes below this one, a parent before its children, but not this node. Proc must
// leave the node and its links in place, because they are read after the call.
void THeadTreeNode::DoForAllNode(const std::function<void(THeadTreeNode*)>& Proc) {
    if (!Child) return;
    THeadTreeNode* n = Child;
    do {
        Proc(n);
        n->DoForAllNode(Proc);
        n = n->Next;
    } while (n != Child);
}

void THeadTreeNode::CreateFieldTree(TCustomDBGridLx* AGrid) {
    FreeAllChild();
    std::vector<TLeafCol>& leaves = AGrid->FLeafFieldArr;
    const bool colLines = AGrid->Options().Contains(dgColLines);
    const int titleH = AGrid->RowCount() > 0 ? AGrid->GetRowHeights(0) : AGrid->TitleRowHeight();
    for (TLeafCol& l : leaves) {
        TColumnLx* c = l.FColumn;
        // With column lines a hidden column gets -1, which cancels the line width of 1 that Union
        // adds for it, so it contributes nothing to the band.
        const int w = c->Visible() ? c->FullWidth() : (colLines ? -1 : 0);
        THeadTreeNode* leaf = AddChild(this, c->Title()->Caption(), titleH, w);
        leaf->Column = c;
        // Room for the sort marker; CalcHeadTreeHeights takes it off the width in which the
        // caption may wrap.
        leaf->WIndent = c->Title()->SortMarker() != smNoneLx ? 16 : 0;
        leaf->VLineWidth = colLines ? 1 : 0;
        l.FLeaf = leaf;
    }
    // Merge passes until no leaf has a second word.
    for (;;) {
        // Each pass starts again at the first leaf and removes at least one word, so the loop
        // ends. "A|B|C", "A|B|D", "A|E" first get a band "A" over all three, then a band "B" over
        // the first two.
        std::size_t i = 0;
        int p = 0;
        std::vector<String> words;
        for (; i < leaves.size(); ++i) {
            words = SplitTitleCaption(leaves[i].FLeaf->Text, &p);
            if (words.size() >= 2) break;
        }
        if (i >= leaves.size()) break;
        const String w = words[0];
        const int level = leaves[i].FLeaf->GetLevel();
        std::size_t j = i;
        while (j + 1 < leaves.size()) {
            THeadTreeNode* nx = leaves[j + 1].FLeaf;
            const std::vector<String> nw = SplitTitleCaption(nx->Text);
            // Only siblings can share a band: equal words under different
            // upper bands stay apart (a union across hosts cannot exist).
            if (nw.empty() || nw[0] != w || nx->GetLevel() != level || nx->Host != leaves[i].FLeaf->Host) break;
            ++j;
        }
        // Each leaf of the run loses its own first word: a shared cut at the
        // first leaf's position would eat into the captions of leaves whose
        // first word is followed by fewer separators.
        for (std::size_t k = i; k <= j; ++k) {
            int own = 0;
            SplitTitleCaption(leaves[k].FLeaf->Text, &own);
            String& t = leaves[k].FLeaf->Text;
            // A leaf that had only the shared word is left with an empty caption: "Sales|Q1" and
            // "Sales" become "Q1" and "" under the band "Sales".
            t = own > 0 ? t.mid(own - 1) : String();
        }
        // The band height of 20 is provisional until CalcHeadTreeHeights measures the tree.
        Union(leaves[i].FLeaf, leaves[j].FLeaf, w, 20);
    }
}

// Measures the children of Node, deepest levels first, and returns the height of the tallest
// branch. For a group, the height stored at the end is replaced by the caller's own pass; for the
// root it remains the total.
int TCustomDBGridLx::CalcHeadTreeHeights(THeadTreeNode* Node) {
    if (!Node || !Node->Child) return 0;
    TCanvas* c = Canvas();
    struct TTotal {
        THeadTreeNode* Node;
        int Sub;
    };
    std::vector<TTotal> totals;
    THeadTreeNode* m = Node->Child;
    int a = 0;
    do {
        const int sub = m->Child ? CalcHeadTreeHeights(m) : 0;
        // The font is set after the recursive call, since that call leaves the canvas with the
        // font of some lower node.
        c->Font()->Assign(m->Column ? m->Column->Title()->Font() : TitleFont());
        int own = 0;
        // An empty caption is measured as a blank, so it still takes the height of one text line.
        const String text = m->Text.isEmpty() ? QStringLiteral(" ") : m->Text;
        if (m->Column && m->Column->Title()->Orientation() == tohVertical) {
            own = m->Width > 0 ? DrawVerticalCellText(c, TRect(), false, 0, 0, text, taLeftJustify, tlTop, false,
                                                      true) + 6
                               : 0;
        } else if (m->Width > 0) {
            TRect r(0, 0, std::max(1, m->Width - m->WIndent - 4), 0);
            DrawText(c->Handle(), text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            own = r.Height() + FVTitleMargin;
        }
        own = std::max(0, own);
        totals.push_back({m, sub});
        // If a group needs 20 above a subtree of 30 and the leaf beside it needs 60, the level is
        // 60 high: the group's band grows to 30 and the leaf takes all 60.
        a = std::max(a, sub + own);
        m = m->Next;
    } while (m != Node->Child);
    // A leaf reaches down to the bottom; a group's own band fills what its
    // subtree leaves free.
    for (const TTotal& t : totals) t.Node->Height = t.Node->Child ? a - t.Sub : a;
    Node->Height = a;
    return a;
}

// ---------------------------------------------------------------- title press tracking

bool TCustomDBGridLx::IsFilterButtonInTitle(TColumnLx* Column) {
    TSTDBGridLxFilter* f = STFilter();
    return Column && f && f->Visible() && f->Location() == stflInTitleFilterLx && Column->STFilter()->Visible();
}

bool TCustomDBGridLx::GetTitleFilterButtonRect(TPoint Point, const TRect& CellRect, TRect& ButtonRect) {
    TRect r = CellRect;
    int w = Flat() ? FlatButtonWidth() + 1 : GetSystemMetrics(SM_CXVSCROLL);
    if (FOptionsLx.Contains(dghFixed3D)) r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    // In a narrow column the button takes at most half of the cell.
    w = std::min(w, r.Width() / 2);
    ButtonRect = UseRightToLeftAlignment() ? TRect(r.Left, r.Top, r.Left + w, r.Bottom)
                                           : TRect(r.Right - w, r.Top, r.Right, r.Bottom);
    if (FInplaceEditorButtonHeight < r.Height()) {
        ButtonRect.Top = r.Top + (r.Height() - FInplaceEditorButtonHeight) / 2;
        ButtonRect.Bottom = ButtonRect.Top + FInplaceEditorButtonHeight;
    }
    return Point.X >= ButtonRect.Left && Point.X < ButtonRect.Right && Point.Y >= ButtonRect.Top &&
           Point.Y < ButtonRect.Bottom;
}

// Returns 8 when the point is on the button, otherwise 0. Column and both rectangles are also
// filled on a miss if the cell has a button, so callers must test the result and not Column.
int TCustomDBGridLx::TitleFilterButtonHit(TGridCoord Cell, TPoint Point, TRect& ButtonRect, TColumnLx*& Column,
                                          TRect& CellRect) {
    Column = nullptr;
    if (Cell.Y != 0 || !FOptions.Contains(dgTitles)) return 0;
    TColumnLx* col = nullptr;
    if (RowPanelActive()) {
        // A record panel's title holds a cell for each column: the one
        // under the point has the button.
        if (Cell.X != FIndicatorOffset) return 0;
        const TRect panel = CellBoundsRect(Cell.X, Cell.Y);
        col = GetColumnInRowPanelAtPos(RowPanelPointAt(panel, Point), true);
        if (!col || !IsFilterButtonInTitle(col)) return 0;
        const TColumnLx::TInRowPanelPlacement& p = col->RowPlacement();
        const int left = UseRightToLeftAlignment() ? panel.Right + LeftColOffset() - p.Left - p.Width
                                                   : panel.Left - LeftColOffset() + p.Left;
        Column = col;
        CellRect = TRect(left, panel.Top + p.Top, left + p.Width, panel.Top + p.Top + p.Height);
        return GetTitleFilterButtonRect(Point, CellRect, ButtonRect) ? 8 : 0;
    }
    const int dataCol = GridColToColumnIndex(Cell.X);
    if (dataCol < 0) return 0;
    col = FColumns->GetColumn(dataCol);
    if (!IsFilterButtonInTitle(col)) return 0;
    Column = col;
    CellRect = CellBoundsRect(Cell.X, Cell.Y);
    // Only the column's own band of a multi-level title holds the button.
    if (IsUseMultiTitle() && col->Index() < static_cast<int>(FLeafFieldArr.size()) && FLeafFieldArr[col->Index()].FLeaf)
        CellRect.Top = CellRect.Bottom - FLeafFieldArr[col->Index()].FLeaf->Height + 1;
    return GetTitleFilterButtonRect(Point, CellRect, ButtonRect) ? 8 : 0;
}

// Updates the pressed look while the mouse moves with the button held. A negative position counts
// as outside and releases the title.
void TCustomDBGridLx::UpdatePressedTitle(int X, int Y) {
    const TGridCoord cell = MouseCoord(X, Y);
    bool pressed = false;
    if (FPressedCol >= 0 && X >= 0 && Y >= 0) {
        if (FDBGridLxState == dgsTitleFilterButtonDown) {
            TRect br, cr;
            TColumnLx* col = nullptr;
            // The hit test comes first because it guarantees that col is set before its index is
            // read.
            pressed = TitleFilterButtonHit(cell, TPoint(X, Y), br, col, cr) == 8 && cell.X == FPressedCol &&
                      (!RowPanelActive() || col->Index() == FPressedDataCol);
        } else if (X < ClientWidth() && Y < ClientHeight() && cell.Y == 0 && cell.X == FPressedCol) {
            pressed = true;
            // In a record panel only over the pressed column's own title.
            if (RowPanelActive()) {
                const TRect r = CellBoundsRect(cell.X, 0);
                const TColumnLx* col = GetColumnInRowPanelAtPos(RowPanelPointAt(r, TPoint(X, Y)), true);
                pressed = col && col->Index() == FPressedDataCol;
            }
            // A multi-level title is pressed in its own band only, never in
            // the merged bands above it.
            const int dataCol = GridColToColumnIndex(cell.X);
            if (IsUseMultiTitle() && dataCol >= 0 && dataCol < static_cast<int>(FLeafFieldArr.size()) &&
                FLeafFieldArr[dataCol].FLeaf) {
                const TRect r = CellBoundsRect(cell.X, 0);
                pressed = Y >= r.Bottom - FLeafFieldArr[dataCol].FLeaf->Height + 1;
            }
        }
    }
    // The title row is repainted only when the state has changed, not on every mouse move.
    if (pressed == FTitlePressed) return;
    FTitlePressed = pressed;
    InvalidateRowAt(0);
}

void TCustomDBGridLx::CancelMouseTracking() {
    if (!FTracking && FDBGridLxState == dgsNormal && FPressedCol < 0) return;
    // Records being dragged stay where they are.
    if (FDBGridLxState == dgsRowMoving) EndRowMoving(0, 0, false);
    StopGridTimer();
    // Releases the title's pressed look before the pressed columns are forgotten.
    UpdatePressedTitle(-1, -1);
    FTracking = false;
    SetMouseCapture(false);
    FPressedCol = -1;
    FPressedDataCol = -1;
    FDataTracking = false;
    FIndicatorPressed = false;
    // The state is reset at the end, because the check for a running row move above depends on it.
    FDBGridLxState = dgsNormal;
}

void TCustomDBGridLx::InTitleFilterButtonPressed(TColumnLx* Column) {
    // A second press on the button of the open list closes it.
    if (InTitleFilterListboxVisible())
        HideInTitleFilterList(false);
    else
        ShowInTitleFilterList(Column);
}
