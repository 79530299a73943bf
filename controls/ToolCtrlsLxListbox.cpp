// The drop-down list box and the item objects that paint and handle their
// own items.

#include "controls/ToolCtrlsLx.h"

#include "platform/core/Clock.h"
#include "platform/gfx/Gdi.h"

#include <algorithm>

// ---------------------------------------------------------------- item objects

bool TPopupListboxItemLx::IsItemSelectable(TPopupListboxLx*, int) { return true; }

// An override that wants the standard look must call DefaultDrawItem as here; DrawItem would lead
// back to PaintItem without end.
void TPopupListboxItemLx::PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect,
                                    TOwnerDrawState State) {
    Sender->DefaultDrawItem(ItemIndex, ARect, State);
}

void TPopupListboxItemLx::HandleItemMouseDown(TPopupListboxLx*, int, const TPoint&, TMouseButton, TShiftState) {}
void TPopupListboxItemLx::HandleItemMouseMove(TPopupListboxLx*, int, const TPoint&, TShiftState) {}

// MouseUp passes its FIsMouseUpCloseListbox as IsCloseListbox, so the answer of CloseOnExecute
// ends up in the list.
void TPopupListboxItemLx::HandleItemMouseUp(TPopupListboxLx* Sender, int ItemIndex, const TPoint&, TMouseButton,
                                            TShiftState, bool& IsCloseListbox) {
    IsCloseListbox = CloseOnExecute(Sender, ItemIndex);
}

void TPopupListboxItemLx::HandleItemKeyPress(TPopupListboxLx*, int, WideChar&, TShiftState, bool&) {}
bool TPopupListboxItemLx::CloseOnExecute(TPopupListboxLx*, int) { return true; }
void TPopupListboxItemLx::Execute(TPopupListboxLx*, int, const TPoint&, TShiftState) {}

// ---------------------------------------------------------------- the list

TPopupListboxLx::TPopupListboxLx(TComponent* AOwner) : TCustomListBox(AOwner) {
    FControlStyle.Include(csReplicatable);
    // It shows only when its edit drops it down.
    FVisible = false;
    FTabStop = false;
    FItemHeight = 16;
    FUserHeight = true;
    SetStyle(lbOwnerDrawFixed);
    // These two handlers supply texts and objects while the list is in its virtual style, that is,
    // while external items are set.
    OnData = [this](TWinControl* Control, int Index, String& Data) { GetExtItemText(Control, Index, Data); };
    OnDataObject = [this](TWinControl* Control, int Index, TObject*& Object) {
        GetExtItemObject(Control, Index, Object);
    };
    UpdateBorderWidth();
    FSizeGrip = new TSizeGripLx(this);
    FSizeGrip->SetParent(this);
    FSizeGrip->SetTriangleWindow(true);
}

// Both handlers capture this, so they are dropped before the base destructors run.
TPopupListboxLx::~TPopupListboxLx() {
    OnData = nullptr;
    OnDataObject = nullptr;
}

void TPopupListboxLx::UpdateBorderWidth() { FBorderWidth = Ctl3D() ? 2 : 0; }

void TPopupListboxLx::CreateParams(TCreateParams& Params) {
    TCustomListBox::CreateParams(Params);
    // A window of its own above the others, also when the edit that drops
    // it down is its parent.
    Params.Style = (Params.Style & ~(WS_CHILD | WS_CLIPSIBLINGS)) | WS_POPUP | WS_CLIPCHILDREN;
    // A flat list gets a one-line window border. A 3D list gets none, because DrawPopupFrame
    // paints its frame in the FBorderWidth margin.
    if (!Ctl3D()) Params.Style |= WS_BORDER;
    Params.ExStyle = (Params.ExStyle | WS_EX_TOOLWINDOW | WS_EX_TOPMOST) & ~WS_EX_CLIENTEDGE;
    Params.WindowClass.style |= CS_SAVEBITS;
}

int TPopupListboxLx::GetTextHeight() {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    TTextMetric tm;
    GetTextMetrics(c, tm);
    return tm.tmHeight;
}

// Height of the frame at top and bottom together. It is worked out from the creation parameters,
// so no window has to exist yet. In 3D there is no window border and FBorderWidth is 2, which
// gives 4 pixels.
int TPopupListboxLx::BorderHeight() const {
    TCreateParams p;
    const_cast<TPopupListboxLx*>(this)->CreateParams(p);
    int frame = 0;
    if (p.Style & WS_BORDER) frame += 2 * GetSystemMetrics(SM_CYBORDER);
    if (p.ExStyle & WS_EX_CLIENTEDGE) frame += 2 * GetSystemMetrics(SM_CYEDGE);
    return frame + 2 * FBorderWidth;
}

// Inverse of the division in SetBounds: 8 rows of 16 pixels in 3D make 8 * 16 + 4 = 132, and (132
// - 4) / 16 is 8 again.
void TPopupListboxLx::SetRowCount(int Value) {
    SetHeight(std::max(Value, 1) * ItemHeight() + BorderHeight());
}

// Snaps the height down to whole rows, but never below one. With 16 pixel rows and a 4 pixel
// frame, a request for 140 gives 8 rows and a height of 132.
void TPopupListboxLx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const int h = ItemHeight() > 0 ? ItemHeight() : GetTextHeight();
    const int border = BorderHeight();
    const int rows = std::max(1, (AHeight - border) / std::max(1, h));
    FRowCount = rows;
    AHeight = border + h * rows;
    // The scroll bar minimum comes after the snapping, so a very low list can end up taller than
    // its FRowCount rows need.
    if (!ComponentState().Contains(csDestroying)) {
        AWidth = std::max(AWidth, GetSystemMetrics(SM_CXVSCROLL));
        AHeight = std::max(AHeight, GetSystemMetrics(SM_CYVSCROLL));
    }
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// The strings are not copied but read on demand, so they must live as long as they are set here.
// Null returns the list to its own items.
void TPopupListboxLx::SetExtItems(TStrings* Value) {
    if (Value == FExtItems) return;
    FExtItems = Value;
    SetStyle(Value ? lbVirtualOwnerDraw : lbOwnerDrawFixed);
}

void TPopupListboxLx::GetExtItemText(TWinControl*, int Index, String& Data) {
    if (FExtItems && Index >= 0 && Index < FExtItems->Count()) Data = FExtItems->Strings(Index);
}

void TPopupListboxLx::GetExtItemObject(TWinControl*, int Index, TObject*& DataObject) {
    if (FExtItems && Index >= 0 && Index < FExtItems->Count()) DataObject = FExtItems->Objects(Index);
}

// Gives null when item objects are switched off, the index is out of range, or the row holds no
// object of this class. Callers can therefore pass an index of -1 and need only test the result.
TPopupListboxItemLx* TPopupListboxLx::ItemObject(int Index) {
    if (!FUseItemObjects || Index < 0 || Index >= Count()) return nullptr;
    TObject* obj = nullptr;
    if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) GetExtItemObject(this, Index, obj);
    else obj = Items()->Objects(Index);
    return dynamic_cast<TPopupListboxItemLx*>(obj);
}

void TPopupListboxLx::InvalidateIndex(int AItemIndex) {
    if (AItemIndex < 0) return;
    const TRect r = ItemRect(AItemIndex);
    InvalidateRect(&r, false);
}

void TPopupListboxLx::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_DROPDOWNSIDELX: SideChanged(Message); return;
    case CM_CTL3DCHANGED:
        TCustomListBox::Dispatch(Message);
        // The margin must match the new Ctl3D state before the window is rebuilt, since the frame
        // depends on both.
        UpdateBorderWidth();
        RecreateWnd();
        return;
    default: TCustomListBox::Dispatch(Message);
    }
}

void TPopupListboxLx::SideChanged(TMessage& Message) {
    FSizeGrip->ChangePosition(static_cast<TSizeGripChangePosition>(Message.WParam & 0xFF));
}

void TPopupListboxLx::WMSize(TWMSize& Message) {
    TCustomListBox::WMSize(Message);
    FSizeGrip->UpdatePosition();
    FSizeGripResized = true;
    // A mirrored list draws its items from the right edge.
    if (UseRightToLeftAlignment()) Invalidate();
}

void TPopupListboxLx::WMNCPaint(TMessage& Message) {
    TCustomListBox::WMNCPaint(Message);
    // Here WParam carries a canvas pointer, not a region handle as in the Windows message; without
    // one no frame is drawn.
    if (auto* c = reinterpret_cast<TCanvas*>(Message.WParam)) DrawPopupFrame(c);
}

// Two rings of one pixel each, the second moved in by one, fill exactly the 2 pixels that
// UpdateBorderWidth reserves in 3D.
void TPopupListboxLx::DrawPopupFrame(TCanvas* Canvas) {
    if (!Ctl3D()) return;
    TRect r(0, 0, Width(), Height());
    DrawEdge(Canvas, r, BDR_RAISEDOUTER, BF_RECT);
    r.Inflate(-1, -1);
    DrawEdge(Canvas, r, BDR_RAISEDINNER, BF_RECT);
}

void TPopupListboxLx::CMMouseEnter(TMessage& Message) {
    TCustomListBox::CMMouseEnter(Message);
    InvalidateIndex(ItemIndex());
}

void TPopupListboxLx::CMMouseLeave(TMessage& Message) {
    TCustomListBox::CMMouseLeave(Message);
    InvalidateIndex(ItemIndex());
}

// ---------------------------------------------------------------- drawing

void TPopupListboxLx::Paint() {
    TCanvas* c = Canvas();
    const TRect client = ClientRect();
    const int n = Count();
    int y = 0;
    // A row cut off by the lower edge is still painted. Afterwards y is the first pixel below the
    // last row: three rows of 16 leave y at 48, and the rest of the client area is filled from
    // there.
    for (int i = FTopIndex; i < n && y < client.Bottom; ++i, y += FItemHeight) {
        // The list counts as focused (its edit forwards the keys), so the
        // current item is drawn with the focus.
        TOwnerDrawState state;
        if (i == FItemIndex) {
            state.Include(odSelected);
            state.Include(odFocused);
        }
        if (!FEnabled) state.Include(odDisabled);
        // A row that can't be selected keeps its highlight colours when it is current, but gets no
        // focus rectangle.
        if (TPopupListboxItemLx* obj = ItemObject(i); obj && !obj->IsItemSelectable(this, i)) state.Exclude(odFocused);
        TRect r = ItemRect(i);
        // Font and brush are set anew for each row, so that nothing left by the highlight or by an
        // item's own painting reaches the next one.
        c->Font()->Assign(Font());
        c->Brush()->SetStyle(bsSolid);
        if (state.Contains(odSelected)) {
            c->Brush()->SetColor(clHighlight);
            c->Font()->SetColor(clHighlightText);
        } else {
            c->Brush()->SetColor(Color());
        }
        DrawItem(i, r, state);
        // The focus rectangle leaves out the image strip, so the offset must equal the strip width
        // in DefaultDrawItem. DrawItem got r by value, so it is still the full row here.
        if (state.Contains(odFocused)) {
            if (FImageList) {
                if (UseRightToLeftAlignment()) r.Right -= FImageList->Width() + 4;
                else r.Left += FImageList->Width() + 4;
            }
            DrawFocusRect(c, r);
        }
    }
    if (y < client.Bottom) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
        c->FillRect(TRect(0, y, client.Right, client.Bottom));
    }
}

void TPopupListboxLx::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (TPopupListboxItemLx* obj = ItemObject(Index)) obj->PaintItem(this, Index, Rect, State);
    else DefaultDrawItem(Index, Rect, State);
}

// Relies on the brush and font colours that Paint has put on the canvas for this row.
void TPopupListboxLx::DefaultDrawItem(int Index, TRect ARect, TOwnerDrawState State) {
    TCanvas* c = Canvas();
    if (!FImageList) {
        c->FillRect(ARect);
        if (Index < Count()) DrawItemText(c, ARect, ItemText(Index));
        return;
    }
    // The image strip stands at the left, or at the right edge of a
    // mirrored list, whose text then ends at the strip.
    const bool rtl = UseRightToLeftAlignment();
    const int sw = FImageList->Width() + 4;
    const TRect strip = rtl ? TRect(ARect.Right - sw, ARect.Top, ARect.Right, ARect.Bottom)
                            : TRect(ARect.Left, ARect.Top, ARect.Left + sw, ARect.Bottom);
    // The image number is the row index unless the handler changes it.
    int image = Index;
    if (OnGetImageIndex) OnGetImageIndex(Owner(), Index, image);
    // The strip shows the list's own background, as an erased window would.
    FillRect(c, strip, Color());
    DrawImageCentered(c, strip, FImageList, State.Contains(odSelected), image);
    if (rtl) ARect.Right = strip.Left;
    else ARect.Left = strip.Right;
    if (Index < Count()) {
        const String text = ItemText(Index);
        // With 16 pixel images the strip is 20 wide and the text starts at 21 in a row that begins
        // at 0. In a mirrored row ending at 100, the text area ends at 80, so a text 30 wide
        // starts at 48.
        const int x = rtl ? ARect.Right - c->TextWidth(text) - 2 : FImageList->Width() + 5;
        // The opaque flag fills the whole text area behind the text, so this branch needs no
        // FillRect.
        ExtTextOut(c, x, ARect.Top, ETO_OPAQUE | ETO_CLIPPED, &ARect, text);
    } else {
        c->FillRect(ARect);
    }
}

// ---------------------------------------------------------------- keys and mouse

void TPopupListboxLx::KeyPress(WideChar& Key) {
    // The item object sees the key first and by reference. If it sets the key to 0, the search
    // below ignores it.
    if (TPopupListboxItemLx* obj = ItemObject(ItemIndex())) {
        // The close flag is the owner's business: keys never close the list.
        bool close = false;
        obj->HandleItemKeyPress(this, ItemIndex(), Key, ShiftStateFromKeyboard(), close);
    }
    TCustomListBox::KeyPress(Key);
    const ushort code = Key.unicode();
    if (code == 8 || code == 27) {
        FSearchText.clear();
    } else if (code >= 32) {
        // Keys typed within two seconds of each other build one search text: b and then e look for
        // be, but after a longer pause for e alone. The unsigned difference stays right when the
        // tick counter wraps around.
        const std::uint32_t now = GetTickCount();
        if (now - FSearchTickCount > 2000) FSearchText.clear();
        FSearchTickCount = now;
        // Beyond 32 characters the text stops growing, but each key still repeats the search.
        if (FSearchText.size() < 32) FSearchText += Key;
        // The message gets the address of the String object, not of its characters.
        Perform(LB_SELECTSTRING, 65535, reinterpret_cast<LPARAM>(&FSearchText));
        // Marks the key as used up for whoever looks at it after this method.
        Key = QChar(0);
    }
}

void TPopupListboxLx::MouseMove(TShiftState Shift, int X, int Y) {
    // Not the plain list's drag-selection: a held button never moves the
    // current item.
    TCustomControl::MouseMove(Shift, X, Y);
    const TPoint p(X, Y);
    const int item = ItemAtPos(p, true);
    // A message without real movement must not select the row under a resting pointer, or it would
    // undo a choice made with the keys.
    if (p != FMousePos && !Shift.Contains(ssLeft) && !Shift.Contains(ssRight) && !Shift.Contains(ssMiddle)) {
        if (item >= 0) SetItemIndex(item);
        // Both the row left and the row entered are repainted; InvalidateIndex ignores -1, which
        // stands for no row.
        if (item != FMouseIndex) {
            InvalidateIndex(FMouseIndex);
            InvalidateIndex(item);
            FMouseIndex = item;
        }
    }
    // Unlike the selection above, the item object is also told of moves with a button held down.
    if (TPopupListboxItemLx* obj = ItemObject(item)) obj->HandleItemMouseMove(this, item, p, Shift);
    FMousePos = p;
}

void TPopupListboxLx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Set anew at press and release, since an earlier release over an item may have left it false.
    FIsMouseUpCloseListbox = true;
    TCustomListBox::MouseDown(Button, Shift, X, Y);
    const int item = ItemAtPos(TPoint(X, Y), true);
    if (TPopupListboxItemLx* obj = ItemObject(item)) obj->HandleItemMouseDown(this, item, TPoint(X, Y), Button, Shift);
}

void TPopupListboxLx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FIsMouseUpCloseListbox = true;
    const int item = ItemAtPos(TPoint(X, Y), true);
    // The item decides before the inherited MouseUp runs, so code called from there already finds
    // the answer in FIsMouseUpCloseListbox. Without an item object it stays true.
    if (TPopupListboxItemLx* obj = ItemObject(item))
        obj->HandleItemMouseUp(this, item, TPoint(X, Y), Button, Shift, FIsMouseUpCloseListbox);
    TCustomListBox::MouseUp(Button, Shift, X, Y);
}

// The inherited control method goes first, and if it handles the wheel the list does not scroll.
// Otherwise each call moves the list by one row.
bool TPopupListboxLx::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
    SetTopIndex(TopIndex() + 1);
    return true;
}

bool TPopupListboxLx::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
    SetTopIndex(TopIndex() - 1);
    return true;
}
