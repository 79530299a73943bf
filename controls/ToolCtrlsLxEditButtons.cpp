// Edit buttons: their settings, the control that shows and operates one,
// and the link that lets an action drive a button.

#include "controls/ToolCtrlsLx.h"

#include "platform/core/Filer.h"

// ---------------------------------------------------------------- images

void TEditButtonImagesLx::Changed() {
    // Without an owner a change is stored but reported to nobody.
    if (FOwner) FOwner->NotifyChanged();
}

TPersistent* TEditButtonImagesLx::GetOwner() { return FOwner; }

// Each generated setter returns early on an equal value, so only real changes reach the owner. The
// image list setters store the pointer as given.
#define COMPARISON_IMAGES_SETTER(Name, Type, Field) \
    void TEditButtonImagesLx::Set##Name(Type v) {   \
        if (Field == v) return;                     \
        Field = v;                                  \
        Changed();                                  \
    }
COMPARISON_IMAGES_SETTER(NormalImages, TCustomImageList*, FNormalImages)
COMPARISON_IMAGES_SETTER(HotImages, TCustomImageList*, FHotImages)
COMPARISON_IMAGES_SETTER(PressedImages, TCustomImageList*, FPressedImages)
COMPARISON_IMAGES_SETTER(DisabledImages, TCustomImageList*, FDisabledImages)
COMPARISON_IMAGES_SETTER(NormalIndex, int, FNormalIndex)
COMPARISON_IMAGES_SETTER(HotIndex, int, FHotIndex)
COMPARISON_IMAGES_SETTER(PressedIndex, int, FPressedIndex)
COMPARISON_IMAGES_SETTER(DisabledIndex, int, FDisabledIndex)
#undef COMPARISON_IMAGES_SETTER

void TEditButtonImagesLx::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TEditButtonImagesLx*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // The target ends up pointing at the same image lists as the source; the pictures themselves
    // are not duplicated. Each setter that finds a difference notifies separately.
    SetNormalImages(src->NormalImages());
    SetHotImages(src->HotImages());
    SetPressedImages(src->PressedImages());
    SetDisabledImages(src->DisabledImages());
    SetNormalIndex(src->NormalIndex());
    SetHotIndex(src->HotIndex());
    SetPressedIndex(src->PressedIndex());
    SetDisabledIndex(src->DisabledIndex());
}

TCustomImageList* TEditButtonImagesLx::GetStateImages(TEditButtonStateLx State) const {
    TCustomImageList* list = nullptr;
    switch (State) {
    case ebstNormalLx: list = FNormalImages; break;
    case ebstHotLx: list = FHotImages; break;
    case ebstPressedLx: list = FPressedImages; break;
    case ebstDisabledLx: list = FDisabledImages; break;
    case ebstControlHotLx: break;
    }
    // A state without its own list borrows the normal one, so one list can serve all states
    // through different indexes. The result is null when the normal list is missing too.
    return list ? list : FNormalImages;
}

int TEditButtonImagesLx::GetStateIndex(TEditButtonStateLx State) const {
    switch (State) {
    case ebstNormalLx: return FNormalIndex;
    case ebstHotLx: return FHotIndex;
    case ebstPressedLx: return FPressedIndex;
    case ebstDisabledLx: return FDisabledIndex;
    case ebstControlHotLx: break;
    }
    // Unlike the list, the index has no fallback: -1 makes DrawImages draw nothing.
    return -1;
}

// ---------------------------------------------------------------- the control

TEditButtonControlLx::TEditButtonControlLx(TComponent* AOwner) : TSpeedButton(AOwner) {}

TEditButtonControlLx::~TEditButtonControlLx() = default;

void TEditButtonControlLx::SetActive(bool v) {
    if (FActive == v) return;
    FActive = v;
    Invalidate();
}

void TEditButtonControlLx::SetStyle(TEditButtonStyleLx v) {
    if (FStyle == v) return;
    FStyle = v;
    Invalidate();
}

void TEditButtonControlLx::SetAlwaysDown(bool v) {
    if (FAlwaysDown == v) return;
    FAlwaysDown = v;
    if (v) {
        // The order matters in both branches: a speed button without a group ignores Down, so the
        // group comes first here and goes last below. AllowAllUp has to be on again before the
        // button can be let up.
        SetGroupIndex(1);
        SetDown(true);
        SetAllowAllUp(false);
        FButtonNum = 1;
    } else {
        SetAllowAllUp(true);
        SetDown(false);
        SetGroupIndex(0);
        FButtonNum = 0;
    }
}

void TEditButtonControlLx::EditButtonDown(bool TopButton, bool& AutoRepeat) {
    bool handled = false;
    // The handler gets AutoRepeat by reference and can clear it to stop the repeats. What it puts
    // in handled is not passed on.
    if (OnDown) OnDown(this, TopButton, AutoRepeat, handled);
}

void TEditButtonControlLx::SetState(TButtonState NewState, bool IsActive, int ButtonNum) {
    // Repaints at once rather than on the next paint message, so calls that change nothing are
    // dropped first.
    if (FState == NewState && FActive == IsActive && FButtonNum == ButtonNum) return;
    FState = NewState;
    FActive = IsActive;
    FButtonNum = ButtonNum;
    Repaint();
}

void TEditButtonControlLx::Click() {
    // MouseUp sets the flag around the base call to swallow the click of a spinner press that was
    // given up.
    if (!FNoDoClick) TSpeedButton::Click();
}

TTimer* TEditButtonControlLx::RepeatTimer() {
    if (!FTimer) {
        // Created on first need and owned by this control, which frees it. It is disabled before
        // the handler is attached, so it only runs once StartRepeatTimer asks.
        FTimer = new TTimer(this);
        FTimer->SetEnabled(false);
        FTimer->OnTimer = [this](TObject* Sender) { RepeatTimerTick(Sender); };
    }
    return FTimer;
}

void TEditButtonControlLx::StartRepeatTimer(Cardinal Interval) {
    TTimer* timer = RepeatTimer();
    // A timer already running at this interval is left alone, so its current wait is not started
    // again.
    if (timer->Enabled() && timer->Interval() == Interval) return;
    timer->SetEnabled(false);
    timer->SetInterval(Interval);
    timer->SetEnabled(true);
}

void TEditButtonControlLx::RepeatTimerTick(TObject*) {
    bool autoRepeat = IsUpDownStyle();
    // The timer keeps running while the button is up but reports nothing; MouseUp is what stops
    // it.
    if (FState != bsDown) return;
    // The first wait is 400 ms, and from the first repeat on the interval is 100 ms. The test must
    // match the value MouseDown starts with.
    if (FTimer->Interval() == 400) FTimer->SetInterval(100);
    if (FState == bsDown) EditButtonDown(FButtonNum == 1, autoRepeat);
    if (!autoRepeat && FTimer) FTimer->SetEnabled(false);
}

void TEditButtonControlLx::UpdateButtonNum(int X, int Y) {
    int num = 0;
    if (FState == bsDown || FState == bsExclusive) {
        if (IsUpDownStyle()) {
            // With an odd or even height there is a narrow zone that belongs to neither half. A
            // height of 21 gives h = 10: Y below 10 is the upper half, Y above 11 the lower, and
            // 10 and 11 answer 0.
            const int H = Height(), h = H / 2;
            if (Y < h)
                num = 1;
            else if (Y > H - h)
                num = 2;
        } else {
            num = 1;
        }
    }
    if (num != FButtonNum) {
        FButtonNum = num;
        Invalidate();
    }
}

void TEditButtonControlLx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    bool autoRepeat = IsUpDownStyle();
    // The base goes first because it sets FState, which UpdateButtonNum reads to tell whether a
    // part is pressed.
    TSpeedButton::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    UpdateButtonNum(X, Y);
    // A press between the two halves of a spinner reports nothing at once,
    // but the repeats start as for any press of a spinner.
    if (FButtonNum >= 1) EditButtonDown(FButtonNum == 1, autoRepeat);
    if (autoRepeat) StartRepeatTimer(400);
}

void TEditButtonControlLx::MouseMove(TShiftState Shift, int X, int Y) {
    TSpeedButton::MouseMove(Shift, X, Y);
    if (!FDragging || !IsUpDownStyle() || FState != bsDown) return;
    const int H = Height();
    // Only reaching the other half counts. With a height of 21, a press on the upper half survives
    // rows 10 and 11 and ends at 12.
    if ((FButtonNum == 2 && Y < H / 2) || (FButtonNum == 1 && Y > H - H / 2)) {
        // Sliding onto the other half lets the button up for the rest of
        // this press: the base would push it down again on the next move.
        FState = bsUp;
        FDragging = false;
        Invalidate();
    }
}

void TEditButtonControlLx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The spinner is no longer down, as after sliding to the other half, so the release must not
    // count as a click. The flag is cleared on both ways out, or later clicks would be lost.
    if (IsUpDownStyle() && FState != bsDown) {
        FNoDoClick = true;
        try {
            TSpeedButton::MouseUp(Button, Shift, X, Y);
        } catch (...) {
            FNoDoClick = false;
            throw;
        }
        FNoDoClick = false;
    } else {
        TSpeedButton::MouseUp(Button, Shift, X, Y);
    }
    // Runs after the base has settled FState: a released button gets part 0, while one held down
    // by its group keeps its part.
    UpdateButtonNum(X, Y);
    if (FTimer) FTimer->SetEnabled(false);
}

TEditButtonStateLx TEditButtonControlLx::GetState() const {
    // Disabled comes before everything else. A button held down through FDown counts as pressed
    // even with the mouse elsewhere.
    if (!Enabled()) return ebstDisabledLx;
    if (FState == bsUp && !FDown) return MouseInControl() ? ebstHotLx : ebstNormalLx;
    if (FState == bsDown || FDown) return ebstPressedLx;
    return ebstNormalLx;
}

void TEditButtonControlLx::DrawImages(const TRect& ARect) {
    if (!FEditButtonImages) return;
    const TEditButtonStateLx state = GetState();
    TCustomImageList* list = FEditButtonImages->GetStateImages(state);
    const int index = FEditButtonImages->GetStateIndex(state);
    if (!list || index < 0) return;
    int x = (ARect.Left + ARect.Right - list->Width()) / 2;
    int y = (ARect.Top + ARect.Bottom - list->Height()) / 2;
    // A pressed part moves the picture one pixel right and down, as the built-in glyph painters
    // do.
    if (FButtonNum > 0) ++x, ++y;
    list->Draw(Canvas(), x, y, index, Enabled());
}

void TEditButtonControlLx::DrawCaptionText(TCanvas* ACanvas, const String& Text, UINT Flags, TButtonState State,
                                           TRect R) {
    TRect calc = R;
    // DT_CALCRECT only measures; the height found is then used to centre the text.
    DrawText(ACanvas, Text, -1, calc, Flags | DT_CALCRECT);
    const int h = calc.Height();
    // The + 1 rounds the free space up: text 13 high in 20 rows starts at row 4, not 3.
    R.Top = (R.Top + R.Bottom - h + 1) / 2;
    R.Bottom = R.Top + h;
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->SetFont(Font());
    Flags |= DT_CENTER | DT_VCENTER;
    if (State == bsDisabled) {
        // The embossed look of disabled text: the light copy goes first, one pixel down and right,
        // so that the dark one lies on top of it.
        TRect shifted = R;
        shifted.Offset(1, 1);
        ACanvas->Font()->SetColor(clBtnHighlight);
        DrawText(ACanvas, Text, -1, shifted, Flags);
        ACanvas->Font()->SetColor(clBtnShadow);
        DrawText(ACanvas, Text, -1, R, Flags);
    } else {
        DrawText(ACanvas, Text, -1, R, Flags);
    }
}

void TEditButtonControlLx::Paint() {
    const bool themed = AreThemesActive();
    // Themed buttons light up when the mouse is over them, classic ones follow FActive, which
    // SetActive and SetState supply.
    const bool hot = themed ? MouseInControl() : FActive;
    const int part = (FState == bsDown || FState == bsExclusive) ? FButtonNum : 0;
    const TRect all(0, 0, Width(), Height());
    TCanvas* canvas = Canvas();

    // The normal list decides for all states: without it the other image lists are not used, and
    // the button takes the glyph path below.
    if (FStyle == ebsGlyphLx && FEditButtonImages && FEditButtonImages->NormalImages()) {
        PaintGlyphButtonFrame(canvas, all, clWindow, Enabled(), hot, Flat(), part > 0);
        DrawImages(all);
        return;
    }
    if (FStyle == ebsGlyphLx) {
        HRGN saved;
        const bool flatClassic = !themed && Flat();
        // Keeps the base painter off the outermost ring of pixels, which is drawn after the clip
        // is lifted: an edge when active, the parent's colour when not.
        if (flatClassic) {
            TRect inner = all;
            inner.Inflate(-1, -1);
            LogicalToDevicePoints(canvas, inner);
            saved = ClipCanvasToRect(canvas, inner);
        }
        // An idle flat button without a picture gets the parent's colour, a group box frame and
        // its caption. As soon as it is hot, disabled or down, the base paints it instead.
        if (themed && Flat() && !hot && Enabled() && !Down() && Glyph()->Empty()) {
            FillRect(canvas, all, Parent() ? Parent()->Color() : clBtnFace);
            StyleServices()->DrawElement(canvas, StyleServices()->GetElementDetails(tbGroupBoxNormal), all);
            DrawCaptionText(canvas, Caption(), 0, FState, all);
        } else {
            if (themed && Flat() && !Glyph()->Empty()) FMouseInControl = true;
            TSpeedButton::Paint();
        }
        if (flatClassic) {
            RestoreCanvasClip(canvas, saved);
            TRect r = all;
            if (FActive)
                DrawEdge(canvas, r, (FState == bsDown || FState == bsExclusive) ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
                         BF_RECT);
            else
                FrameRect(canvas, r, Parent() ? Parent()->Color() : clBtnFace);
        }
        return;
    }
    PaintEditButton(canvas, all, clWindow, cbUnchecked, Enabled(), hot, Flat(), part, EditButtonDrawStyle(FStyle));
}

TDrawButtonControlStyleLx EditButtonDrawStyle(TEditButtonStyleLx Style) {
    switch (Style) {
    case ebsEllipsisLx: return bcsEllipsisLx;
    case ebsUpDownLx: return bcsUpDownLx;
    case ebsPlusLx: return bcsPlusLx;
    case ebsMinusLx: return bcsMinusLx;
    case ebsAltDropDownLx: return bcsAltDropDownLx;
    case ebsAltUpDownLx: return bcsAltUpDownLx;
    // Takes in ebsDropDownLx and any style without a face of its own. Paint handles ebsGlyphLx
    // before it gets here.
    default: return bcsDropDownLx;
    }
}

// ---------------------------------------------------------------- the action link

void TEditButtonActionLinkLx::AssignClient(TObject* AClient) {
    // Any other kind of client is refused with an exception, so the methods below can use FClient
    // without testing it.
    FClient = dynamic_cast<TEditButtonLx*>(AClient);
    if (!FClient) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
}

namespace {
TCustomAction* CustomAction(TBasicAction* a) { return dynamic_cast<TCustomAction*>(a); }
}  // namespace

bool TEditButtonActionLinkLx::IsEnabledLinked() const {
    // A property stays linked only while the button's value equals the action's. If the button was
    // disabled by itself while the action is enabled, SetEnabled below leaves it alone. The base
    // test goes first, since CustomAction answers null for other kinds of action.
    return TActionLink::IsEnabledLinked() && FClient->Enabled() == CustomAction(FAction)->Enabled();
}
bool TEditButtonActionLinkLx::IsHintLinked() const {
    return TActionLink::IsHintLinked() && FClient->Hint() == CustomAction(FAction)->Hint();
}
bool TEditButtonActionLinkLx::IsShortCutLinked() const {
    return TActionLink::IsShortCutLinked() && FClient->ShortCut() == CustomAction(FAction)->ShortCut();
}
bool TEditButtonActionLinkLx::IsVisibleLinked() const {
    return TActionLink::IsVisibleLinked() && FClient->Visible() == CustomAction(FAction)->Visible();
}
void TEditButtonActionLinkLx::SetEnabled(bool Value) {
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TEditButtonActionLinkLx::SetHint(const String& Value) {
    if (IsHintLinked()) FClient->SetHint(Value);
}
void TEditButtonActionLinkLx::SetShortCut(TShortCut Value) {
    if (IsShortCutLinked()) FClient->SetShortCut(Value);
}
void TEditButtonActionLinkLx::SetVisible(bool Value) {
    if (IsVisibleLinked()) FClient->SetVisible(Value);
}

// ---------------------------------------------------------------- settings

TEditButtonLx::TEditButtonLx(TWinControl* EditControl)
    : TCollectionItem(nullptr), FEditControl(EditControl), FGlyph(std::make_unique<TBitmap>()),
      FImages(std::make_unique<TEditButtonImagesLx>(this)) {
    FGlyph->SetTransparent(true);
}

// FEditControl is not given here; Click then looks for its target through the collection's owner.
TEditButtonLx::TEditButtonLx(TCollection* Collection)
    : TCollectionItem(Collection), FGlyph(std::make_unique<TBitmap>()),
      FImages(std::make_unique<TEditButtonImagesLx>(this)) {
    FGlyph->SetTransparent(true);
}

TEditButtonLx::~TEditButtonLx() = default;

void TEditButtonLx::NotifyChanged() {
    // A handler takes the place of the collection's notice, so the two are never both informed.
    // Changed(false) reports this one item, not the whole collection.
    if (OnChanged)
        OnChanged(this);
    else if (Collection())
        Changed(false);
}

void TEditButtonLx::SetEnabled(bool v) {
    if (FEnabled == v) return;
    FEnabled = v;
    NotifyChanged();
}

void TEditButtonLx::SetGlyph(TBitmap* v) {
    // Copies the picture into the button's own bitmap, so v stays with the caller. There is no
    // comparison, so every call notifies.
    FGlyph->Assign(v);
    NotifyChanged();
}

void TEditButtonLx::SetHint(const String& v) {
    if (FHint == v) return;
    FHint = v;
    NotifyChanged();
}

void TEditButtonLx::SetNumGlyphs(int v) {
    // Values are brought into 1 to 4 before the comparison: 0 becomes 1 and 9 becomes 4, and
    // setting 9 twice notifies once.
    if (v <= 0) v = 1;
    if (v > 4) v = 4;
    if (FNumGlyphs == v) return;
    FNumGlyphs = v;
    NotifyChanged();
}

void TEditButtonLx::SetStyle(TEditButtonStyleLx v) {
    if (FStyle == v) return;
    FStyle = v;
    NotifyChanged();
}

void TEditButtonLx::SetVisible(bool v) {
    if (FVisible == v) return;
    FVisible = v;
    NotifyChanged();
}

void TEditButtonLx::SetWidth(int v) {
    if (FWidth == v) return;
    FWidth = v;
    NotifyChanged();
}

void TEditButtonLx::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TEditButtonLx*>(Source);
    if (!src) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The action goes first because linking it copies its values into the button. The setters that
    // follow then put the source's own values over them.
    SetAction(src->Action());
    SetDropdownMenu(src->DropdownMenu());
    SetEnabled(src->Enabled());
    SetGlyph(src->Glyph());
    SetHint(src->Hint());
    SetNumGlyphs(src->NumGlyphs());
    SetShortCut(src->ShortCut());
    SetStyle(src->Style());
    SetVisible(src->Visible());
    SetWidth(src->Width());
    // The handlers are plain copies and cause no notification.
    OnClick = src->OnClick;
    OnDown = src->OnDown;
    SetImages(src->Images());
}

TEditButtonActionLinkLx* TEditButtonLx::NewActionLink() { return new TEditButtonActionLinkLx(this); }

void TEditButtonLx::SetAction(TBasicAction* Value) {
    if (!Value) {
        // Dropping the link leaves the values taken from the action as they are.
        FActionLink.reset();
        return;
    }
    // An existing link is reused for the new action; NewActionLink hands over an object that
    // FActionLink then owns.
    if (!FActionLink) FActionLink.reset(NewActionLink());
    FActionLink->SetAction(Value);
    FActionLink->OnChange = [this](TObject* Sender) { DoActionChange(Sender); };
    // While the action is still loading, its values only fill in properties the button has at
    // their defaults.
    ActionChange(Value, Value->ComponentState().Contains(csLoading));
}

void TEditButtonLx::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    // With CheckDefaults, a value that differs from the default counts as the button's own choice:
    // a button already disabled stays so, and a hint already set is kept. Without it the action's
    // values replace all four.
    if (!CheckDefaults || Enabled()) SetEnabled(action->Enabled());
    if (!CheckDefaults || Hint().isEmpty()) SetHint(action->Hint());
    if (!CheckDefaults || ShortCut() == 0) SetShortCut(action->ShortCut());
    if (!CheckDefaults || Visible()) SetVisible(action->Visible());
}

void TEditButtonLx::DoActionChange(TObject* Sender) {
    // Ignores a sender other than the action now linked. Later changes come without CheckDefaults,
    // so they overwrite the button's values.
    if (FActionLink && Sender == FActionLink->Action()) ActionChange(Sender, false);
}

void TEditButtonLx::InitiateAction() {
    if (FActionLink) FActionLink->Update();
}

void TEditButtonLx::Click(TObject* Sender, bool& Handled) {
    // A handler replaces the action: the action does not run even if the handler leaves Handled
    // false.
    if (OnClick) {
        OnClick(Sender, Handled);
        return;
    }
    if (FActionLink && FActionLink->Action()) {
        // The action's target is the edit control, or the owner of the collection when the button
        // belongs to one and that owner is a component.
        TComponent* target = FEditControl;
        if (!target && Collection()) target = dynamic_cast<TComponent*>(Collection()->GetOwner());
        FActionLink->Execute(target);
        Handled = true;
    }
}

TEditButtonControlLx* TEditButtonLx::NewButtonControl(TWinControl* EditControl) {
    // EditControl becomes both owner and parent, so it frees the control and callers must not. The
    // button's own settings are not copied to the control here.
    auto* control = new TEditButtonControlLx(EditControl);
    control->SetControlStyle(control->ControlStyle() + csReplicatable);
    control->SetBounds(control->Left(), control->Top(), 10, 17);
    control->SetVisible(true);
    control->SetTransparent(false);
    control->SetParent(EditControl);
    return control;
}

TDropDownEditButtonLx::TDropDownEditButtonLx(TWinControl* EditControl) : TEditButtonLx(EditControl) {
    // Set in both constructors, so the short cut is the same for a single button and for an item
    // of a collection.
    SetShortCut(AltDownShortCutLx);
}
TDropDownEditButtonLx::TDropDownEditButtonLx(TCollection* Collection) : TEditButtonLx(Collection) {
    SetShortCut(AltDownShortCutLx);
}

TVisibleEditButtonLx::TVisibleEditButtonLx(TWinControl* EditControl) : TEditButtonLx(EditControl) {
    SetShortCut(AltDownShortCutLx);
    FVisible = true;
}
TVisibleEditButtonLx::TVisibleEditButtonLx(TCollection* Collection) : TEditButtonLx(Collection) {
    SetShortCut(AltDownShortCutLx);
    FVisible = true;
}

// ---------------------------------------------------------------- the collection

TEditButtonsLx::TEditButtonsLx(TPersistent* Owner, TItemFactory EditButtonClass)
    : TCollection(std::move(EditButtonClass)), FOwner(Owner) {}

void TEditButtonsLx::Update(TCollectionItem* Item) {
    TCollection::Update(Item);
    // Item is the changed button, or null when the collection changed as a whole, so handlers must
    // accept null.
    if (OnChanged) OnChanged(Item);
}

// ---------------------------------------------------------------- streaming

void TEditButtonLx::DefineProperties(TFiler* Filer) {
    TCollectionItem::DefineProperties(Filer);
    // The last argument decides whether a value is written at all: only false is stored for
    // Enabled. Reading goes through the setters, so loaded values are clamped and reported like
    // any others.
    Filer->DefineProperty("Enabled", [this](TReader* R) { SetEnabled(R->ReadBoolean()); },
                          [this](TWriter* W) { W->WriteBoolean(FEnabled); }, IsEnabledStored() && !FEnabled);
    Filer->DefineProperty("Hint", [this](TReader* R) { SetHint(R->ReadString()); },
                          [this](TWriter* W) { W->WriteString(FHint); }, IsHintStored() && !FHint.isEmpty());
    Filer->DefineProperty("NumGlyphs", [this](TReader* R) { SetNumGlyphs(int(R->ReadInteger())); },
                          [this](TWriter* W) { W->WriteInteger(FNumGlyphs); }, FNumGlyphs != 1);
    Filer->DefineProperty("ShortCut", [this](TReader* R) { SetShortCut(TShortCut(R->ReadInteger())); },
                          [this](TWriter* W) { W->WriteInteger(FShortCut); }, IsShortCutStored());
    Filer->DefineProperty("Style",
                          [this](TReader* R) {
                              const auto v = R->ReadInteger();
                              // A number outside the known styles is skipped and the button keeps
                              // the style it has. The check needs these two to remain the first
                              // and last styles.
                              if (v >= ebsDropDownLx && v <= ebsAltUpDownLx) SetStyle(TEditButtonStyleLx(v));
                          },
                          [this](TWriter* W) { W->WriteInteger(FStyle); }, true);
    Filer->DefineProperty("Visible", [this](TReader* R) { SetVisible(R->ReadBoolean()); },
                          [this](TWriter* W) { W->WriteBoolean(FVisible); }, IsVisibleStored());
    // A width of 0 is not written, so a button read back without this entry keeps the width it was
    // created with.
    Filer->DefineProperty("Width", [this](TReader* R) { SetWidth(int(R->ReadInteger())); },
                          [this](TWriter* W) { W->WriteInteger(FWidth); }, FWidth != 0);
}

// Builds the same control as TEditButtonLx::NewButtonControl for callers without a button object.
// A change to the set-up in one place belongs in the other too.
TEditButtonControlLx* NewEditButtonControlOf(TWinControl* Edit) {
    auto* control = new TEditButtonControlLx(Edit);
    control->SetControlStyle(control->ControlStyle() + csReplicatable);
    control->SetBounds(control->Left(), control->Top(), 10, 17);
    control->SetVisible(true);
    control->SetTransparent(false);
    control->SetParent(Edit);
    return control;
}
