// The list box: our own list window, drawn on the canvas.

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/StdCtrls.h"

#include <QWidget>

// Shows a scrolling column of equally high rows, whose texts come from FItems or, in the virtual
// styles, from OnData with FCount as their number. Changes to the rows meet in ItemsChanged, which
// brings the selection, the top row and the scroll bar back into range. A single list keeps its
// choice in FItemIndex; a multiple one has a flag per row in FSelection and uses FItemIndex for
// the focused row. Mouse and keys go through SelectByUser, which tells the parent and calls Click,
// while SetItemIndex changes the state without either. List messages enter at Dispatch and work on
// the same state.
TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(std::make_unique<TStringList>()) {
    FControlStyle = {csSetCaption, csDoubleClicks, csOpaque};
    FWidth = 121;
    FHeight = 97;
    FTabStop = true;
    FColor = clWindow;
    FParentColor = false;
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCustomListBox::~TCustomListBox() {
    // The handler captures this and must not run while the members are being destroyed.
    FItems->OnChange = nullptr;
}

TStrings* TCustomListBox::Items() const { return FItems.get(); }
void TCustomListBox::SetItems(TStrings* v) { FItems->Assign(v); }

void TCustomListBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // The vertical bar comes and goes with the rows (SetScrollInfo).
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
    TCustomControl::CreateWnd();
    // Rows added before the window existed decide the bar now.
    UpdateScrollBar();
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
    FStyle = v;
    // The style decides whether FCount or FItems gives the number of rows, so a switch can leave
    // the indexes out of range.
    ItemsChanged();
}

int TCustomListBox::Count() const {
    return (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) ? FCount : FItems->Count();
}

void TCustomListBox::SetCount(int v) {
    FCount = std::max(0, v);
    ItemsChanged();
}

void TCustomListBox::ItemsChanged() {
    const int n = Count();
    // New rows start unselected, and flags beyond the new end are dropped.
    FSelection.resize(size_t(n), false);
    // An index past the end is cleared, not moved to the last row.
    if (FItemIndex >= n) FItemIndex = -1;
    if (FAnchorIndex >= n) FAnchorIndex = -1;
    SetTopIndex(FTopIndex);
    // SetTopIndex returns early when the top row stays, yet the range of the bar follows the
    // number of rows, so it is set here as well.
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::SetSorted(bool v) {
    FSorted = v;
    FItems->SetSorted(v);
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
    FBorderStyle = v;
    // The border is a window style set in CreateParams, so it takes a new window to change it.
    RecreateWnd();
}

void TCustomListBox::SetMultiSelect(bool v) {
    FMultiSelect = v;
    // The flags are cleared in both directions, while FItemIndex stays as it was.
    std::fill(FSelection.begin(), FSelection.end(), false);
    Invalidate();
}

bool TCustomListBox::Selected(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    if (!FMultiSelect) return Index == FItemIndex;
    // A row that has no flag yet reads as unselected.
    return Index < int(FSelection.size()) && FSelection[size_t(Index)];
}

void TCustomListBox::SetSelected(int Index, bool v) {
    if (Index < 0 || Index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    if (!FMultiSelect) {
        if (v) SetItemIndex(Index);
        else if (Index == FItemIndex) SetItemIndex(-1);
        return;
    }
    // Makes sure that the flag exists before it is written.
    FSelection.resize(size_t(Count()), false);
    FSelection[size_t(Index)] = v;
    Invalidate();
}

int TCustomListBox::SelCount() const {
    if (!FMultiSelect) return -1;  // as the window answers for a single-selection list
    return int(std::count(FSelection.begin(), FSelection.end(), true));
}

// An index out of range clears the choice instead of throwing, unlike SetSelected. In a multiple
// list the row becomes the only selected one and the anchor for later Shift ranges; -1 leaves the
// flags alone.
void TCustomListBox::SetItemIndex(int v) {
    if (v < -1 || v >= Count()) v = -1;
    FItemIndex = v;
    if (FMultiSelect && v >= 0) {
        FSelection.resize(size_t(Count()), false);
        std::fill(FSelection.begin(), FSelection.end(), false);
        FSelection[size_t(v)] = true;
        FAnchorIndex = v;
    }
    if (v >= 0) MakeVisible(v);
    Invalidate();
}

int TCustomListBox::VisibleRows() const {
    // Counts whole rows only: a height of 97 with rows of 13 gives 7. The inner limit avoids a
    // division by zero, and the outer one keeps the paging and scrolling sums from working with an
    // empty page.
    return std::max(1, ClientHeight() / std::max(1, FItemHeight));
}

void TCustomListBox::SetTopIndex(int v) {
    // The last page stays full, as the window keeps it.
    const int maxTop = std::max(0, Count() - VisibleRows());
    // With 20 rows and 7 visible the top row stops at 13. Callers may therefore pass any number,
    // as SB_BOTTOM does with Count(). A list shorter than a page always starts at 0.
    v = std::clamp(v, 0, maxTop);
    if (v == FTopIndex) return;
    FTopIndex = v;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::MakeVisible(int Index) {
    // Scrolls no further than needed: a row above becomes the top one, a row below the last whole
    // one. With top 0 and 7 visible rows, row 9 makes the top 9 - 7 + 1 = 3.
    if (Index < FTopIndex) SetTopIndex(Index);
    else if (Index >= FTopIndex + VisibleRows()) SetTopIndex(Index - VisibleRows() + 1);
}

void TCustomListBox::SetItemHeight(int v) {
    if (v <= 0) return;
    FItemHeight = v;
    // Keeps a later font change from replacing this height, except in the standard style.
    FUserHeight = true;
    // The same bounds are set again so that the height is rounded to the new row height.
    SetBounds(FLeft, FTop, FWidth, FHeight);
    ItemsChanged();
}

void TCustomListBox::CMFontChanged(TMessage& Message) {
    TCustomControl::CMFontChanged(Message);
    // A standard list takes its row height from the font.
    if (!FUserHeight || FStyle == lbStandard) {
        TCanvas* c = Canvas();
        // The canvas may hold another font, so the list's own is set before measuring.
        c->Font()->Assign(FFont.get());
        FItemHeight = std::max(1, c->TextHeight(QStringLiteral("Wg")));
        ItemsChanged();
    }
}

void TCustomListBox::SetIntegralHeight(bool v) {
    FIntegralHeight = v;
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TCustomListBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (FIntegralHeight && FItemHeight > 0) {
        // The height shrinks to whole rows (the borders stay).
        const int frame = FBorderStyle == bsSingle ? 4 : 0;
        // With a height of 97, a border and rows of 13, (97 - 4) / 13 gives 7 rows and the height
        // becomes 7 * 13 + 4 = 95. At least one row remains, however small the height asked for.
        const int rows = std::max(1, (AHeight - frame) / FItemHeight);
        AHeight = rows * FItemHeight + frame;
    }
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomListBox::WMSize(TWMSize& Message) {
    TCustomControl::WMSize(Message);
    // A taller window shows more rows, so the top may have to move back: with 20 rows, growing
    // from 5 visible to 10 pulls a top of 15 back to 10. The bar is updated afterwards in any
    // case, because its page has changed.
    SetTopIndex(FTopIndex);
    UpdateScrollBar();
}

void TCustomListBox::UpdateScrollBar() {
    // Without a window there is no bar to set; CreateWnd makes up for it.
    if (!HandleAllocated()) return;
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The maximum is the last row's index, not the count. By the usual scroll bar rule the thumb
    // then ends at nMax - nPage + 1, for 20 rows and 7 visible 19 - 7 + 1 = 13, the same limit
    // SetTopIndex keeps.
    si.nMax = std::max(0, Count() - 1);
    si.nPage = UINT(VisibleRows());
    si.nPos = FTopIndex;
    SetScrollInfo(SB_VERT, si, true);
}

void TCustomListBox::WMVScroll(TWMScroll& Message) {
    switch (Message.ScrollCode()) {
        case SB_LINEUP: SetTopIndex(FTopIndex - 1); break;
        case SB_LINEDOWN: SetTopIndex(FTopIndex + 1); break;
        case SB_PAGEUP: SetTopIndex(FTopIndex - VisibleRows()); break;
        case SB_PAGEDOWN: SetTopIndex(FTopIndex + VisibleRows()); break;
        case SB_TOP: SetTopIndex(0); break;
        case SB_BOTTOM: SetTopIndex(Count()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTopIndex(Message.Pos()); break;
        default: break;
    }
}

// Asks for the arrow keys and characters, which a dialog would otherwise use to move between its
// controls.
void TCustomListBox::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomListBox::WMSetFocus(TWMSetFocus& Message) {
    TCustomControl::WMSetFocus(Message);
    // The focus rectangle depends on Focused(), so the rows are redrawn when the focus comes or
    // goes.
    Invalidate();
}
void TCustomListBox::WMKillFocus(TWMKillFocus& Message) {
    TCustomControl::WMKillFocus(Message);
    Invalidate();
}

int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) const {
    const TRect c = ClientRect();
    if (Pos.X >= c.Left && Pos.X < c.Right && Pos.Y >= 0 && Pos.Y < c.Bottom) {
        // With top row 5 and rows of 13, a Y of 30 hits row 5 + 2 = 7.
        const int i = FTopIndex + Pos.Y / std::max(1, FItemHeight);
        if (i < Count()) return i;
    }
    // Without Existing, a point off the rows answers Count(), one past the last row, also when it
    // lies outside the client area.
    return Existing ? -1 : Count();
}

TRect TCustomListBox::ItemRect(int Index) const {
    // Count() itself is allowed and gives the place just after the last row, which ItemAtPos can
    // answer. Rows scrolled out above get a negative top.
    if (Index < 0 || Index > Count()) return TRect();
    const int top = (Index - FTopIndex) * FItemHeight;
    return TRect(0, top, ClientWidth(), top + FItemHeight);
}

String TCustomListBox::ItemText(int Index) {
    if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) {
        String s;
        // The text is asked for afresh at each call and not kept; without a handler it stays
        // empty.
        if (OnData) OnData(this, Index, s);
        return s;
    }
    return Index >= 0 && Index < FItems->Count() ? FItems->Strings(Index) : String();
}

void TCustomListBox::Clear() {
    if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) SetCount(0);
    else FItems->Clear();
    FItemIndex = -1;
}

void TCustomListBox::Paint() {
    TCanvas* c = Canvas();
    c->Font()->Assign(FFont.get());
    const TRect client = ClientRect();
    const bool owner = FStyle == lbOwnerDrawFixed || FStyle == lbOwnerDrawVariable || FStyle == lbVirtualOwnerDraw;
    const int n = Count();
    int y = 0;
    // Stops at the first row that begins below the client area, so a partly visible last row is
    // drawn, and a virtual list is asked only for texts on show.
    for (int i = FTopIndex; i < n && y < client.Bottom; ++i, y += FItemHeight) {
        TOwnerDrawState st;
        if (Selected(i)) st.Include(odSelected);
        if (i == FItemIndex && Focused()) st.Include(odFocused);
        if (!FEnabled) st.Include(odDisabled);
        const TRect r = ItemRect(i);
        // The colours are set before the handler, so one that merely writes text already matches
        // the row's state. The font is put back afterwards, as the handler may have changed it. An
        // owner-draw style without a handler is drawn like a standard list.
        if (owner && OnDrawItem) {
            c->Brush()->SetColor(st.Contains(odSelected) ? clHighlight : FColor);
            c->Brush()->SetStyle(bsSolid);
            c->Font()->SetColor(st.Contains(odSelected) ? clHighlightText : FFont->Color());
            OnDrawItem(this, i, r, st);
            c->Font()->Assign(FFont.get());
        } else {
            DrawItem(i, r, st);
        }
        // Drawn after the row, whose background would otherwise cover it.
        if (st.Contains(odFocused)) DrawFocusRect(c, r);
    }
    // The control is declared opaque, so it must also fill the space below the last row.
    if (y < client.Bottom) {
        c->Brush()->SetColor(FColor);
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(TRect(0, y, client.Right, client.Bottom));
    }
}

void TCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas* c = Canvas();
    const bool sel = State.Contains(odSelected);
    c->Brush()->SetColor(sel ? clHighlight : FColor);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(Rect);
    c->Font()->SetColor(sel ? clHighlightText : (FEnabled ? FFont->Color() : clGrayText));
    // With a clear brush the text doesn't paint a background of its own over the fill.
    c->Brush()->SetStyle(bsClear);
    DrawItemText(c, Rect, ItemText(Index));
}

void TCustomListBox::DrawItemText(TCanvas* Canvas, const TRect& Rect, const String& Text) const {
    // A list read from the right ends its texts at the right edge.
    if (!UseRightToLeftAlignment()) {
        Canvas->TextOut(Rect.Left + 2, Rect.Top, Text);
        return;
    }
    const UINT reading = UseRightToLeftReading() ? UINT(ETO_RTLREADING) : 0u;
    ExtTextOut(Canvas, Rect.Right - 2 - Canvas->TextWidth(Text), Rect.Top, reading, nullptr, Text);
}

void TCustomListBox::SelectByUser(int Index, TShiftState Shift) {
    if (Index < 0 || Index >= Count()) return;
    if (FMultiSelect) {
        FSelection.resize(size_t(Count()), false);
        // The anchor stays put during Shift, so ranges pivot on it: from anchor 3, Shift to row 6
        // selects 3 to 6, and Shift to row 1 then selects 1 to 3. With Ctrl held too, the range is
        // added to what was selected.
        if (FExtendedSelect && Shift.Contains(ssShift) && FAnchorIndex >= 0) {
            if (!Shift.Contains(ssCtrl)) std::fill(FSelection.begin(), FSelection.end(), false);
            for (int i = std::min(FAnchorIndex, Index); i <= std::max(FAnchorIndex, Index); ++i) FSelection[size_t(i)] = true;
        } else if (!FExtendedSelect || Shift.Contains(ssCtrl)) {
            // A simple multiple list toggles at each choice; an extended one does so only with
            // Ctrl.
            FSelection[size_t(Index)] = !FSelection[size_t(Index)];
            FAnchorIndex = Index;
        } else {
            std::fill(FSelection.begin(), FSelection.end(), false);
            FSelection[size_t(Index)] = true;
            FAnchorIndex = Index;
        }
        FItemIndex = Index;
    } else {
        // Choosing the current row of a single list again only scrolls it into view; the parent
        // gets no message and Click isn't called.
        if (Index == FItemIndex) {
            MakeVisible(Index);
            return;
        }
        FItemIndex = Index;
    }
    MakeVisible(Index);
    Invalidate();
    // LBN_SELCHANGE to the parent; the list's own Click follows.
    if (FParent && HandleAllocated())
        FParent->Perform(WM_COMMAND, MakeWParam(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(FHandle.data()));
    // Comes last, when the new state is complete. Its handler may change the list, and nothing
    // here reads Index afterwards.
    Click();
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        const int i = ItemAtPos(TPoint(X, Y), true);
        // The selection moves before the base class handles the press, so code run from there
        // finds the new row.
        if (i >= 0) SelectByUser(i, Shift);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, int X, int Y) {
    // Dragging with the button down moves the selection in a single list.
    if (Shift.Contains(ssLeft) && !FMultiSelect) {
        const int i = ItemAtPos(TPoint(X, Y), true);
        // Acts only when the row changes, so a drag within one row doesn't repeat Click. Outside
        // the rows the selection stays.
        if (i >= 0 && i != FItemIndex) SelectByUser(i, Shift);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomListBox::KeyDown(Word& Key, TShiftState Shift) {
    // The base class goes first and may change Key; if it sets it to 0, the switch below leaves
    // the selection alone.
    TCustomControl::KeyDown(Key, Shift);
    const int n = Count();
    if (n == 0) return;
    int i = FItemIndex;
    switch (Key) {
        // With no current row i is -1, and both Up and Down land on row 0.
        case VK_UP: i = std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(n - 1, i + 1); break;
        // A page moves one row less than is visible, which keeps a row of context: with 7 visible,
        // Page Down goes from row 10 to 16.
        case VK_PRIOR: i = std::max(0, (i < 0 ? 0 : i) - (VisibleRows() - 1)); break;
        case VK_NEXT: i = std::min(n - 1, (i < 0 ? 0 : i) + VisibleRows() - 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = n - 1; break;
        default: return;
    }
    // Ctrl is taken out so that a key in an extended list selects the row instead of toggling it;
    // Shift stays and extends the range.
    SelectByUser(i, Shift - TShiftState{ssCtrl});
    // Marks the key as used.
    Key = 0;
}

bool TCustomListBox::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
    SetTopIndex(FTopIndex + 3);
    // The wheel counts as handled even when the list is already at its end.
    return true;
}
bool TCustomListBox::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
    SetTopIndex(FTopIndex - 3);
    return true;
}

int TCustomListBox::FindString(int Start, const String& Prefix, bool Exact) const {
    const int n = Count();
    if (n == 0) return LB_ERR;
    // ItemText isn't const, because it may call OnData.
    auto* self = const_cast<TCustomListBox*>(this);
    // The search starts after Start and wraps round to it.
    const int first = (Start < 0 || Start >= n) ? 0 : Start + 1;
    // Each row is tried once, the one at Start last: with 5 rows and Start 3 the order is 4, 0, 1,
    // 2, 3. A Start of -1 begins at row 0.
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const String t = self->ItemText(i);
        if (Exact ? t.compare(Prefix, Qt::CaseInsensitive) == 0 : t.startsWith(Prefix, Qt::CaseInsensitive)) return i;
    }
    return LB_ERR;
}

LRESULT TCustomListBox::ListMessage(TMessage& m) {
    // The low 32 bits are read as signed, so a -1 sent as 0xFFFFFFFF arrives as -1.
    const int w = int(std::int32_t(m.WParam));
    switch (m.Msg) {
        case LB_GETCOUNT: return Count();
        case LB_GETCURSEL: return FItemIndex;
        case LB_SETCURSEL:
            SetItemIndex(w);
            // Clearing the choice with -1 also answers LB_ERR, as the Windows list box does.
            return w >= 0 && w < Count() ? w : LB_ERR;
        case LB_GETTOPINDEX: return FTopIndex;
        case LB_SETTOPINDEX:
            // Row 0 is accepted even in an empty list.
            if (w < 0 || w >= std::max(1, Count())) return LB_ERR;
            SetTopIndex(w);
            return 0;
        case LB_GETITEMHEIGHT: return FItemHeight;
        case LB_SETITEMHEIGHT:
            SetItemHeight(int(std::int16_t(m.LParamLo())));
            return 0;
        case LB_GETITEMRECT:
            if (w < 0 || w >= Count()) return LB_ERR;
            if (auto* r = reinterpret_cast<TRect*>(m.LParam)) *r = ItemRect(w);
            return 1;
        case LB_ITEMFROMPOINT: {
            const TPoint p(std::int16_t(m.LParamLo()), std::int16_t(m.LParamHi()));
            // A miss answers the last row with 1 in the high word: with 5 rows, low word 4 and
            // high word 1.
            const int i = ItemAtPos(p, true);
            // The high word tells a point outside the rows.
            return i >= 0 ? i : MakeLParam(Word(std::max(0, Count() - 1)), 1);
        }
        case LB_GETTEXT:
            if (w < 0 || w >= Count()) return LB_ERR;
            // LParam has to point to a String object, not to a character buffer; a null pointer
            // just gets the length.
            if (auto* s = reinterpret_cast<String*>(m.LParam)) *s = ItemText(w);
            return ItemText(w).size();
        case LB_GETTEXTLEN: return (w < 0 || w >= Count()) ? LB_ERR : LRESULT(ItemText(w).size());
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
        case LB_SELECTSTRING: {
            auto* s = reinterpret_cast<const String*>(m.LParam);
            if (!s) return LB_ERR;
            const int i = FindString(w, *s, m.Msg == LB_FINDSTRINGEXACT);
            if (m.Msg == LB_SELECTSTRING && i != LB_ERR && !FMultiSelect) SetItemIndex(i);
            return i;
        }
        case LB_ADDSTRING:
            if (auto* s = reinterpret_cast<const String*>(m.LParam)) return FItems->Add(*s);
            return LB_ERR;
        case LB_INSERTSTRING:
            if (auto* s = reinterpret_cast<const String*>(m.LParam)) {
                // A negative position appends; one beyond the end is refused.
                const int i = w < 0 ? FItems->Count() : w;
                if (i > FItems->Count()) return LB_ERR;
                FItems->Insert(i, *s);
                return i;
            }
            return LB_ERR;
        case LB_DELETESTRING:
            if (w < 0 || w >= FItems->Count()) return LB_ERR;
            FItems->Delete(w);
            return FItems->Count();
        case LB_RESETCONTENT: Clear(); return 0;
        case LB_SETCOUNT: SetCount(w); return 0;
        case LB_GETSEL: return (w < 0 || w >= Count()) ? LB_ERR : LRESULT(Selected(w));
        case LB_SETSEL:
            if (!FMultiSelect) return LB_ERR;
            // An LParam of -1 means all rows at once.
            if (int(std::int32_t(m.LParam)) == -1) {
                std::fill(FSelection.begin(), FSelection.end(), m.WParam != 0);
                Invalidate();
            } else if (int i = int(std::int32_t(m.LParam)); i >= 0 && i < Count()) {
                SetSelected(i, m.WParam != 0);
            } else {
                return LB_ERR;
            }
            return 0;
        case LB_GETITEMDATA:
            if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) {
                // A virtual list asks for the object of a row.
                if (w < 0 || w >= Count()) return LB_ERR;
                TObject* o = nullptr;
                // Without a handler the answer is a null object, not an error.
                if (OnDataObject) OnDataObject(this, w, o);
                return reinterpret_cast<LRESULT>(o);
            }
            return (w < 0 || w >= FItems->Count()) ? LB_ERR : reinterpret_cast<LRESULT>(FItems->Objects(w));
        case LB_SETITEMDATA:
            if (w < 0 || w >= FItems->Count()) return LB_ERR;
            FItems->PutObject(w, reinterpret_cast<TObject*>(m.LParam));
            return 0;
        default: return 0;
    }
}

void TCustomListBox::Dispatch(TMessage& m) {
    // The whole range is answered here and doesn't reach the base class; a code in it without a
    // case of its own gives 0.
    if (m.Msg >= LB_ADDSTRING && m.Msg <= LB_ITEMFROMPOINT) {
        m.Result = ListMessage(m);
        return;
    }
    TCustomControl::Dispatch(m);
}
