// The data-aware edit's picture: the image at the left, the placeholder of
// an empty value, the mark of an empty required value, right and centred
// text painted by the edit itself, the flat border, tool tips for cut text,
// and the in-place mode in which a grid hosts the edit.

#include "controls/DBCtrlsLx.h"

#include "platform/gfx/Gdi.h"

#include <QPainter>
#include <QWidget>

// ---------------------------------------------------------------- edit image

void TEditImageLx::Assign(TPersistent* Source) {
    // Copying goes through the setters, so the edit hears of each value that really changes.
    if (auto* s = dynamic_cast<TEditImageLx*>(Source)) {
        SetImages(s->Images());
        SetImageIndex(s->ImageIndex());
        SetVisible(s->Visible());
        SetWidth(s->Width());
        return;
    }
    TPersistent::Assign(Source);
}

void TEditImageLx::NotifyEdit() {
    if (FEditControl) FEditControl->Perform(WM_EDITIMAGECHANGEDLX);
}

// Another index changes only the picture, so a repaint is enough; the setters for images,
// visibility and width send the edit a message through NotifyEdit instead.
void TEditImageLx::SetImageIndex(int Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    if (FEditControl) FEditControl->Invalidate();
}

void TEditImageLx::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    FImages = Value;
    // The edit asks to be told when the image list is destroyed, as FImages is a plain reference
    // that would otherwise be left dangling.
    if (Value && FEditControl) Value->FreeNotification(FEditControl);
    NotifyEdit();
}

void TEditImageLx::SetUseImageHeight(bool Value) {
    if (FUseImageHeight == Value) return;
    FUseImageHeight = Value;
    NotifyEdit();
}

void TEditImageLx::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    NotifyEdit();
}

void TEditImageLx::SetWidth(int Value) {
    if (FWidth == Value) return;
    FWidth = Value;
    NotifyEdit();
}

// ---------------------------------------------------------------- placeholder

TControlEmptyDataInfoLx::TControlEmptyDataInfoLx(TCustomDBEditLx* Control)
    : FControl(Control), FFont(std::make_unique<TFont>()) {
    // The placeholder starts with the edit's font in silver italics. OnChange is connected last,
    // because FontChanged would take these first changes for a font chosen by the user and clear
    // ParentFont.
    FFont->Assign(Control->Font());
    FFont->SetColor(clSilver);
    TFontStyles style = FFont->Style();
    style.Include(fsItalic);
    FFont->SetStyle(style);
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

// The font is destroyed after this body, so its handler is taken off first and cannot call into a
// half-destroyed object.
TControlEmptyDataInfoLx::~TControlEmptyDataInfoLx() { FFont->OnChange = nullptr; }

void TControlEmptyDataInfoLx::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TControlEmptyDataInfoLx*>(Source)) {
        SetText(s->Text());
        // A font of its own is copied first; a source that follows its edit hands over only the
        // flag, and the size, name and character set then come from this object's edit.
        if (!s->ParentFont()) SetFont(s->Font());
        SetParentFont(s->ParentFont());
        // An alignment that was never set stays unset, so the copy goes on following its own edit.
        if (s->AlignmentIsStored()) SetAlignment(s->Alignment());
        else SetAlignmentIsStored(false);
        return;
    }
    TPersistent::Assign(Source);
}

void TControlEmptyDataInfoLx::SetText(const String& Value) {
    if (FText == Value) return;
    FText = Value;
    FControl->Invalidate();
}

void TControlEmptyDataInfoLx::FontChanged(TObject*) {
    // FRefreshing tells the changes made by RefreshDefaultFont from those made by others. Without
    // it, following the edit's font would switch ParentFont off.
    if (FRefreshing) return;
    FParentFont = false;
    FControl->Invalidate();
}

void TControlEmptyDataInfoLx::SetParentFont(bool Value) {
    if (FParentFont == Value) return;
    FParentFont = Value;
    if (Value) RefreshDefaultFont();
    FControl->Invalidate();
}

// Only size, name and character set follow the edit. Colour and style are left alone, so the
// silver italics survive a change of the edit's font.
void TControlEmptyDataInfoLx::RefreshDefaultFont() {
    if (!FParentFont) return;
    FRefreshing = true;
    FFont->SetSize(FControl->Font()->Size());
    FFont->SetName(FControl->Font()->Name());
    FFont->SetCharset(FControl->Font()->Charset());
    FRefreshing = false;
}

TAlignment TControlEmptyDataInfoLx::Alignment() const {
    return FAlignmentIsStored ? FAlignment : FControl->Alignment();
}

void TControlEmptyDataInfoLx::SetAlignment(TAlignment Value) {
    // Comes before the comparison because it fills FAlignment from the edit when the value was not
    // stored yet. If the edit is centred and Value is centred too, the value becomes stored and
    // the method ends at the next line.
    SetAlignmentIsStored(true);
    if (FAlignment == Value) return;
    FAlignment = Value;
    FControl->Invalidate();
}

void TControlEmptyDataInfoLx::SetAlignmentIsStored(bool Value) {
    // Storing starts from the alignment in use, so switching it on does not move the placeholder
    // by itself.
    if (Value && !FAlignmentIsStored) FAlignment = FControl->Alignment();
    FAlignmentIsStored = Value;
    FControl->Invalidate();
}

// The placeholder gives way as soon as the edit has the focus, even while the text is still empty.
bool TControlEmptyDataInfoLx::Showing() const {
    return !FText.isEmpty() && !FControl->FFocused && FControl->Text().isEmpty();
}

void TControlEmptyDataInfoLx::PaintEmptyDataInfo(TCanvas* Canvas) {
    Canvas->Font()->Assign(FFont.get());
    const TRect r = FControl->TextAreaRect();
    int mx = 0, my = 0;
    FControl->GetTextMargins(mx, my);
    const int w = Canvas->TextWidth(FText);
    int x = mx;
    if (Alignment() == taRightJustify) x = r.Right - w - mx;
    else if (Alignment() == taCenter) x = (r.Right - w) / 2;
    // Only the letters are drawn, without a filled background, so what is already painted stays
    // visible around them.
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->TextRect(r, x, my, FText);
}

// ---------------------------------------------------------------- tool tips

TRect TToolTipsWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
    // AData carries the font that CMHintShow passes as HintData. It has to be set before
    // measuring, or the window would be sized for another font.
    if (AData) Canvas()->Font()->Assign(static_cast<TFont*>(AData));
    // The cell's font, in the hint's own text colour.
    Canvas()->Font()->SetColor(clWindowText);
    return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
}

void TToolTipsWindow::ActivateHintData(const TRect& Rect, const String& AHint, void* AData) {
    THintWindow::ActivateHintData(Rect, AHint, AData);
    // Written as measured: the cell's font, in the hint's own text colour
    // (a red column's tip is no red text on the hint's yellow).
    Font()->SetColor(clWindowText);
}

// ---------------------------------------------------------------- geometry

bool TCustomDBEditLx::UseRightToLeftAlignment() const { return DBUseRightToLeftAlignment(this, Field()); }

// In a mirrored edit the buttons stand at the left and the image at the right.
TRect TCustomDBEditLx::TextAreaRect() {
    // With a client width of 100, buttons of 17 and an image of 20, the text area runs from 20 to
    // 83; mirrored it runs from 17 to 80.
    const bool rtl = UseRightToLeftAlignment();
    TRect r = rtl ? TRect(FButtonWidth, 0, ClientWidth(), ClientHeight())
                  : TRect(0, 0, ClientWidth() - FButtonWidth, ClientHeight());
    if (FEditImage->Visible() && FEditImage->Images()) {
        if (rtl) r.Right -= FImageWidth;
        else r.Left += FImageWidth;
    }
    return r;
}

TRect TCustomDBEditLx::GetEditImageRect() {
    TRect r(0, 0, FImageWidth, ClientHeight());
    if (UseRightToLeftAlignment()) r.Offset(ClientWidth() - FImageWidth, 0);
    return r;
}

// The area for text that the edit paints itself, a little narrower than TextAreaRect. For a
// mirrored edit it is shifted, not reflected: with a width of 100, an image of 20, buttons of 17
// and no single flat border, 20 to 82 becomes 17 to 79.
TRect TCustomDBEditLx::GetPaintTextRect() {
    TRect r = (!Ctl3D() && BorderStyle() == bsSingle)
                  ? TRect(FImageWidth + 1, 1, ClientWidth() - FButtonWidth - 2, ClientHeight() - 1)
                  : TRect(FImageWidth, 0, ClientWidth() - FButtonWidth - 1, ClientHeight());
    if (UseRightToLeftAlignment()) r.Offset(FButtonWidth - FImageWidth, 0);
    return r;
}

// X is the left edge of the window's text rectangle in client coordinates, or of the text area
// before the window exists. Y follows from the border alone: 0 without one, 1 in the 3-D look, 2
// otherwise.
void TCustomDBEditLx::GetTextMargins(int& X, int& Y) {
    TRect fr;
    if (HandleAllocated()) Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
    else fr = TextAreaRect();
    X = fr.Left;
    if (BorderStyle() == bsNone) Y = 0;
    else Y = Ctl3D() ? 1 : 2;
}

void TCustomDBEditLx::ApplyTextAreaRect() {
    if (!HandleAllocated()) return;
    TRect r = TextAreaRect();
    // This message sets the text rectangle without repainting, so a caller that changes the layout
    // has to invalidate the edit itself. The caret is then scrolled back into view, as the smaller
    // area may have cut it off.
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    Perform(EM_SCROLLCARET);
}

// Three sources in rising order of rank: the current index, a numeric value rounded to the nearest
// whole number (1.6 gives 2), and the OnGetImageIndex handler, which sees the result so far and
// may replace it.
void TCustomDBEditLx::UpdateImageIndex() {
    if (!FEditImage || !FEditImage->Visible() || !FEditImage->Images()) return;
    int index = GetCurrentImageIndex();
    const Variant v = Value();
    switch (VarType(v)) {
        case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency:
            index = int(std::lround(v.AsDouble()));
            break;
        default: break;
    }
    if (FOnGetImageIndex) FOnGetImageIndex(this, index);
    FEditImage->SetImageIndex(index);
}

// Measures without drawing and returns the size found. The text width has two pixels of slack: in
// an area 100 wide, a text of 98 fits and one of 99 counts as cut.
bool TCustomDBEditLx::IsTextTruncated(int& TextWidth, int& TextHeight) {
    TCanvas* c = MeasureCanvas();
    const TRect area = TextAreaRect();
    // A width of at least 1 keeps the measuring rectangle valid when buttons and image leave no
    // room.
    TRect r(0, 0, std::max(area.Width(), 1), 0);
    UINT flags = DT_CALCRECT | DT_NOPREFIX | DT_LEFT;
    if (FWordWrap) flags |= DT_WORDBREAK;
    DrawText(c->Handle(), Text(), r, flags);
    TextWidth = r.Width();
    TextHeight = r.Height();
    return area.Width() - 2 < TextWidth || area.Height() < TextHeight;
}

// ---------------------------------------------------------------- painting

bool TCustomDBEditLx::IsFlatLook() const {
    return Ctl3D() && BorderStyle() == bsSingle && FFlat && !AreThemesActive();
}

void TCustomDBEditLx::PaintEditImage(TCanvas* Canvas) {
    // A negative index means no picture, though the image's room stays reserved in TextAreaRect.
    if (!FEditImage->Visible() || !FEditImage->Images() || FEditImage->ImageIndex() < 0) return;
    TRect r = GetEditImageRect();
    r = TRect(r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1);
    DrawImageCentered(Canvas->Handle(), r, FEditImage->Images(), false, FEditImage->ImageIndex());
}

void TCustomDBEditLx::PaintHighlightRequired(TCanvas* Canvas) {
    bool draw = false;
    if (IsDataIndependent()) {
        // Without a data set, an empty text counts as missing as well as a null value.
        draw = FHighlightRequired && FDataLink->Active() && (VarIsNull(Value()) || Text().isEmpty());
    } else {
        TDataSet* ds = FDataLink->DataSet();
        TField* f = Field();
        // With a data set, the mark appears only while a record is being edited or inserted, so
        // plain browsing shows none.
        draw = FHighlightRequired && FDataLink->Active() && ds && (ds->State() == dsEdit || ds->State() == dsInsert) &&
               f && f->Required() && f->IsNull();
    }
    // The handler sees the decision and can turn it either way, even where highlighting is
    // switched off.
    if (OnCheckDrawRequiredState) OnCheckDrawRequiredState(this, draw);
    if (!draw) return;
    const TRect area = TextAreaRect();
    DrawRequiredValueMark(Canvas, area.Left + 2, area.Right - 3, ClientHeight() - 1);
}

// The window draws its frame and its text first (left-aligned); what the
// edit adds goes on top in client coordinates.
void TCustomDBEditLx::PaintOverlay(TCanvas* Canvas) {
    PaintEditImage(Canvas);
    TAlignment a = Alignment();
    // A mirrored edit swaps left and right; centred text stays centred.
    if (UseRightToLeftAlignment()) {
        if (a == taLeftJustify) a = taRightJustify;
        else if (a == taRightJustify) a = taLeftJustify;
    }
    // Left-aligned, focused and word-wrapped text is left as the window drew it, and only the
    // extras are added. A paint copy has no such text beneath it, so there the edit paints the
    // text in every case.
    const bool systemPaint = (a == taLeftJustify || FFocused || FWordWrap) && !FControlState.Contains(csPaintCopy);
    if (systemPaint) {
        PaintHighlightRequired(Canvas);
        if (FEmptyDataInfo->Showing()) FEmptyDataInfo->PaintEmptyDataInfo(Canvas);
        return;
    }
    Canvas->Font()->Assign(Font());
    TRect r = GetPaintTextRect();
    Canvas->Brush()->SetStyle(bsSolid);
    // The solid fill in the edit's colour covers the left-aligned text already drawn by the
    // window, which would otherwise show through.
    Canvas->Brush()->SetColor(Color());
    if (!Enabled()) Canvas->Font()->SetColor(clGrayText);
    String s = DisplayTextForPaintCopy();
    // Each character is replaced by the password character, so this painting does not reveal what
    // the window hides.
    if (!PasswordChar().isNull()) s = String(s.size(), PasswordChar());
    int mx = 0, my = 0;
    GetTextMargins(mx, my);
    const int w = Canvas->TextWidth(s);
    int x = r.Left + mx - (UseRightToLeftAlignment() ? 0 : r.Left);
    if (a == taRightJustify) x = r.Right - w - mx;
    else if (a == taCenter) x = (r.Right - w) / 2;
    Canvas->TextRect(r, x, my, s);
    // Mark and placeholder come after the text, since its solid background would wipe them out.
    PaintHighlightRequired(Canvas);
    if (FEmptyDataInfo->Showing()) FEmptyDataInfo->PaintEmptyDataInfo(Canvas);
}

// Draws two rings in coordinates of the whole window, not of its client area. The outer one is
// sunken when active and plain when not; the inner one keeps the button face colour in both
// states.
void TCustomDBEditLx::PaintFlatBorder(TCanvas* Canvas, bool Active) {
    if (!Ctl3D() || BorderStyle() != bsSingle || !HandleAllocated()) return;
    TRect r(0, 0, Width(), Height());
    if (Active) DrawEdge(Canvas->Handle(), r, BDR_SUNKENOUTER, BF_RECT);
    else FrameRect(Canvas->Handle(), r, clBtnFace);
    FrameRect(Canvas->Handle(), TRect(1, 1, Width() - 1, Height() - 1), clBtnFace);
}

void TCustomDBEditLx::WMPaint(TWMPaint& Message) {
    // A caller that supplies a canvas gets only the overlay on it; the window's own painting is
    // skipped.
    if (Message.DC()) {
        PaintOverlay(Message.DC());
        return;
    }
    // The window paints first, because border and overlay are meant to lie on top of its picture.
    TCustomMaskEdit::WMPaint(Message);
    QWidget* w = HandleAllocated() ? Handle() : nullptr;
    if (!w || !w->isVisible()) return;
    QPainter p(w);
    TCanvas canvas;
    if (IsFlatLook()) {
        canvas.BeginPaint(&p);
        PaintFlatBorder(&canvas, FBorderActive);
        canvas.EndPaint();
    }
    const TRect cr = ClientRect();
    // From here on the origin is the client area and drawing is clipped to it. The flat border had
    // to be drawn before this shift, as it lies outside.
    p.translate(FNonClient.Left, FNonClient.Top);
    p.setClipRect(QRect(0, 0, cr.Width(), cr.Height()));
    canvas.BeginPaint(&p);
    // The canvas is detached from the painter even if a handler called by the overlay throws,
    // since the painter is local to this method.
    try {
        PaintOverlay(&canvas);
    } catch (...) {
        canvas.EndPaint();
        throw;
    }
    canvas.EndPaint();
}

void TCustomDBEditLx::UpdateBorderActive() {
    // The properties are still incomplete while loading, so the state is not worked out yet.
    if (ComponentState().Contains(csLoading)) return;
    const bool active =
        ComponentState().Contains(csDesigning) || FFocused || Focused() || FMouseAboveControl || FAlwaysShowBorder;
    // Called on each focus or mouse change, so an unchanged state must end here to avoid needless
    // repaints.
    if (active == FBorderActive) return;
    FBorderActive = active;
    if (IsFlatLook()) Invalidate();
    // Not tied to the flat look, because the button controls take their active state from
    // FBorderActive in any look.
    UpdateEditButtonControlsState();
}

// ---------------------------------------------------------------- notifications

void TCustomDBEditLx::CMFontChanged(TMessage& Message) {
    TCustomMaskEdit::CMFontChanged(Message);
    // The height is fitted first, as the text area applied next depends on it. The placeholder's
    // font follows at the end; the message may come before that object exists.
    if (FControlStyle.Contains(csFixedHeight) &&
        !(ComponentState().Contains(csDesigning) && ComponentState().Contains(csLoading)))
        AdjustHeightToFont();
    ApplyTextAreaRect();
    if (FEmptyDataInfo) FEmptyDataInfo->RefreshDefaultFont();
}

void TCustomDBEditLx::CMColorChanged(TMessage& Message) {
    TCustomMaskEdit::CMColorChanged(Message);
    // Separators are painted in the edit's colour while the border is inactive, so they have to
    // follow a new colour.
    UpdateEditButtonControlsState();
}

void TCustomDBEditLx::CMEnabledChanged(TMessage& Message) {
    TCustomMaskEdit::CMEnabledChanged(Message);
    // The enabled state of each button control includes the edit's own, so it is worked out again
    // here.
    UpdateEditButtonControlsState();
}

void TCustomDBEditLx::CMMouseEnter(TMessage& Message) {
    TCustomMaskEdit::CMMouseEnter(Message);
    FMouseAboveControl = true;
    UpdateBorderActive();
}

void TCustomDBEditLx::CMMouseLeave(TMessage& Message) {
    TCustomMaskEdit::CMMouseLeave(Message);
    FMouseAboveControl = false;
    UpdateBorderActive();
}

void TCustomDBEditLx::CMSysColorChange(TMessage& Message) {
    TCustomMaskEdit::CMSysColorChange(Message);
    FlushButtonBitmapCache();
}

void TCustomDBEditLx::CMRecreateWnd(TMessage& Message) {
    // Read before the window is rebuilt, since the focus goes with the old window.
    const bool wasFocused = Focused();
    TCustomMaskEdit::CMRecreateWnd(Message);
    if (wasFocused) UpdateBorderActive();
}

void TCustomDBEditLx::CMHintShow(TCMHintShow& Message) {
    int w = 0, h = 0;
    // Cut text is shown as a tip even if the edit's ordinary hint is switched off; that switch is
    // looked at only afterwards.
    if (FTooltips && IsTextTruncated(w, h)) {
        THintInfo* info = Message.HintInfo();
        info->HintStr = Text();
        info->HintPos = ClientToScreen(TPoint(0, Height()));
        // The edit's font travels along as HintData, so that TToolTipsWindow measures the tip in
        // the same font.
        info->HintData = Font();
        info->HintWindowClass = &MakeHintWindow<TToolTipsWindow>;
        return;
    }
    if (!FShowHint) {
        // A result of 1 keeps the hint from being shown.
        Message.Result = 1;
        return;
    }
    TCustomMaskEdit::CMHintShow(Message);
}

void TCustomDBEditLx::CMParentShowHintChanged(TMessage& Message) {
    TCustomMaskEdit::CMParentShowHintChanged(Message);
    // CMHintShow decides by FShowHint, so that field has to follow the parent whenever the edit
    // takes its setting from there.
    if (ParentShowHint() && Parent()) FShowHint = Parent()->ShowHint();
    UpdateShowHint();
}

void TCustomDBEditLx::WMSetCursor(TWMSetCursor& Message) {
    const TPoint p = ScreenToClient(GetCursorPos());
    // Buttons and image lie inside the edit's window, so the arrow must be chosen by position; the
    // rest of the edit gets the text cursor.
    if (GetEditButtonsRect().Contains(p) || (FImageWidth > 0 && GetEditImageRect().Contains(p))) {
        if (QWidget* w = HandleAllocated() ? Handle() : nullptr) w->setCursor(Qt::ArrowCursor);
        Message.Result = 1;
        return;
    }
    if (QWidget* w = HandleAllocated() ? Handle() : nullptr) w->setCursor(Qt::IBeamCursor);
    TCustomMaskEdit::WMSetCursor(Message);
}

// ---------------------------------------------------------------- in-place mode

void TCustomDBEditLx::SetInplaceEditHolder(TWinControl* AInplaceEditHolder) {
    if (FInplaceEditHolder == AInplaceEditHolder) return;
    IInplaceEditHolderLx* intf = nullptr;
    if (AInplaceEditHolder) {
        // The holder is checked before any field changes, so an exception leaves the previous
        // holder and mode intact. A null holder passes and ends the in-place mode.
        intf = dynamic_cast<IInplaceEditHolderLx*>(AInplaceEditHolder);
        if (!intf) throw Exception("InplaceEditHolder have to support IInplaceEditHolderLx interface");
    }
    FInplaceEditHolder = AInplaceEditHolder;
    FIntfInplaceEditHolder = intf;
    FInplaceMode = AInplaceEditHolder != nullptr;
}

bool TCustomDBEditLx::Visible() const {
    // In the in-place mode the window itself is asked, so an edit without a window counts as
    // hidden.
    if (FInplaceMode) return FHandle && IsWindowVisible(FHandle.data());
    return TCustomMaskEdit::Visible();
}

void TCustomDBEditLx::SetVisible(bool Value) {
    // Hiding goes through Hide, which gives the focus back to the holder first.
    if (FInplaceMode && !Value) {
        Hide();
        return;
    }
    TCustomMaskEdit::SetVisible(Value);
}

// Move always repaints at the new place, while UpdateLoc does so only if the edit was hidden
// before.
void TCustomDBEditLx::Move(const TRect& R) {
    if (FInplaceMode) SetInplaceBounds(R, true);
    else SetBoundsRect(R);
}

void TCustomDBEditLx::UpdateLoc(const TRect& R) {
    if (FInplaceMode) SetInplaceBounds(R, false);
    else SetBoundsRect(R);
}

// An empty rectangle means there is no place to show the edit, so it is hidden.
void TCustomDBEditLx::SetInplaceBounds(const TRect& R, bool Redraw) {
    if (R.IsEmpty()) {
        Hide();
        return;
    }
    HandleNeeded();
    // Visibility has to be read before the edit is shown further down, or a newly shown edit would
    // miss its repaint.
    const bool redraw = Redraw || !Visible();
    Invalidate();
    // With the holder as sender, which lies outside the edit, CMCancelMode closes an open list
    // before the edit moves away from it.
    Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(FInplaceEditHolder));
    SetBoundsRect(R);
    TCustomMaskEdit::SetVisible(true);
    BringToFront();
    if (redraw) Invalidate();
    // If the holder had the focus, it moves on to the edit now in place, so typing goes there.
    if (FInplaceEditHolder && FInplaceEditHolder->Focused()) ::SetFocus(Handle());
}

void TCustomDBEditLx::Hide() {
    if (!FInplaceMode) {
        TCustomMaskEdit::SetVisible(false);
        return;
    }
    if (!HandleAllocated() || !Visible()) return;
    Invalidate();
    const bool hadFocus = Focused();
    // The focus returns to the holder while the edit is still visible; hiding a focused window
    // first would leave the keyboard without its place in the grid.
    if (hadFocus && FInplaceEditHolder && FInplaceEditHolder->HandleAllocated())
        ::SetFocus(FInplaceEditHolder->Handle());
    TCustomMaskEdit::SetVisible(false);
}

void TCustomDBEditLx::SetFocus() {
    if (FInplaceMode) {
        // A hidden in-place edit ignores the request, so the focus stays where it is.
        if (Visible()) ::SetFocus(Handle());
        return;
    }
    TCustomMaskEdit::SetFocus();
}
