// The texts an edit remembers and the drop-down that offers them.

#include "controls/ToolCtrlsLx.h"

#include "platform/core/Filer.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/KeyQueue.h"

#include <algorithm>
#include <climits>

// ---------------------------------------------------------------- waiting keys

namespace {
// Keeps a bounded list of texts, oldest first, copies the ones that begin with a typed mask to
// another list, and shows matches in a popup list with its own scroll bar. DropDownMRUListbox
// expects the popup to be filled already; it sizes, places and shows it, then sets the list's
// DroppedDown flag. HandleMRUListboxKeyLx tests that flag before it moves the choice or closes the
// popup. Long filter runs poll a replaceable key source, so that typing can interrupt them. The
// scroll bar and the popup pass messages to each other, and the message parameters and a lock flag
// keep that from looping.
TKeyWaitingSourceLx& KeyWaitingSource() {
    static TKeyWaitingSourceLx source = PlatformKeyWaitingSource();
    return source;
}
}  // namespace

TKeyWaitingSourceLx PlatformKeyWaitingSource() {
    return [] { return PeekAnyKeyDown(); };
}

void SetKeyWaitingSource(TKeyWaitingSourceLx Source) { KeyWaitingSource() = std::move(Source); }

bool IsKeyDownWaiting() {
    // An empty source is allowed and counts as no key waiting, so setting one turns the
    // interruption of filtering off.
    const TKeyWaitingSourceLx& source = KeyWaitingSource();
    return source && source();
}

// ---------------------------------------------------------------- the texts

TMRUListLx::TMRUListLx(TPersistent* AOwner) : FItems(std::make_unique<TStringList>()), FOwner(AOwner) {}

TMRUListLx::~TMRUListLx() = default;

void TMRUListLx::SetActive(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    if (OnActiveChanged) OnActiveChanged(this);
}

// Nothing is trimmed here: the count is held to the limit by Add and by a change of the limit.
void TMRUListLx::SetItems(TStrings* Value) { FItems->Assign(Value); }

void TMRUListLx::SetLimit(int Value) {
    // A negative limit would trim one text past an empty list.
    Value = std::max(0, Value);
    if (Value == FLimit) return;
    FLimit = Value;
    TrimToLimit();
}

// Add puts new texts at the end, so index 0 is the oldest. With a limit of 2, the texts a, b, c
// lose a.
void TMRUListLx::TrimToLimit() {
    while (FItems->Count() > FLimit) FItems->Delete(0);
}

void TMRUListLx::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TMRUListLx*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    SetActive(src->Active());
    // The texts go in before the limit, so that a limit that differs from the present one trims
    // the copied texts and not the ones they replace.
    SetItems(src->Items());
    SetLimit(src->Limit());
    SetRows(src->Rows());
    FCaseSensitive = src->CaseSensitive();
}

// The defaults tested here, 100 and 7 among them, are the same as in the write conditions of
// DefineProperties; change both together.
bool TMRUListLx::HasStoredValues() const {
    return !FAutoAdd || FActive || FCaseSensitive || FItems->Count() > 0 || FLimit != 100 || FRows != 7;
}

void TMRUListLx::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    // The last argument decides whether the property is written, so values at their default stay
    // out of the stream.
    Filer->DefineProperty("AutoAdd", [this](TReader* R) { SetAutoAdd(R->ReadBoolean()); },
                          [this](TWriter* W) { W->WriteBoolean(FAutoAdd); }, !FAutoAdd);
    Filer->DefineProperty("Active", [this](TReader* R) { SetActive(R->ReadBoolean()); },
                          [this](TWriter* W) { W->WriteBoolean(FActive); }, FActive);
    Filer->DefineProperty("CaseSensitive", [this](TReader* R) { SetCaseSensitive(R->ReadBoolean()); },
                          [this](TWriter* W) { W->WriteBoolean(FCaseSensitive); }, FCaseSensitive);
    Filer->DefineProperty("Items",
                          [this](TReader* R) {
                              // The texts are gathered in a list of their own first: if reading
                              // fails halfway, the exception leaves the remembered texts as they
                              // were.
                              TStringList texts;
                              R->ReadListBegin();
                              while (!R->EndOfList()) texts.Add(R->ReadString());
                              R->ReadListEnd();
                              SetItems(&texts);
                          },
                          [this](TWriter* W) {
                              W->WriteListBegin();
                              for (int i = 0; i < FItems->Count(); ++i) W->WriteString(FItems->Strings(i));
                              W->WriteListEnd();
                          },
                          FItems->Count() > 0);
    // Counts of another build may not fit; they are held to what fits.
    const auto count = [](TReader* R) { return int(std::clamp<std::int64_t>(R->ReadInteger(), 0, INT_MAX)); };
    Filer->DefineProperty("Limit", [this, count](TReader* R) { SetLimit(count(R)); },
                          [this](TWriter* W) { W->WriteInteger(FLimit); }, FLimit != 100);
    Filer->DefineProperty("Rows", [this, count](TReader* R) { SetRows(count(R)); },
                          [this](TWriter* W) { W->WriteInteger(FRows); }, FRows != 7);
}

void TMRUListLx::Add(const String& s) {
    // Trimming serves only this test for blank text; what is stored keeps its outer spaces.
    if (s.trimmed().isEmpty()) return;
    for (int i = 0; i < FItems->Count(); ++i) {
        const String& t = FItems->Strings(i);
        const bool same = FCaseSensitive ? t == s : CompareStringsIgnoreCase(t, s) == 0;
        if (same) {
            // A known text becomes the newest and keeps its stored spelling: adding "ABC" to
            // "abc", "x" without case sensitivity gives "x", "abc". The count stays the same, so
            // there is nothing to trim.
            FItems->Move(i, FItems->Count() - 1);
            return;
        }
    }
    FItems->Add(s);
    // With a limit of 0 this removes the text just added, so nothing is remembered.
    TrimToLimit();
}

// Returns false when a waiting key stopped the run; FilteredItems then holds just the matches
// found so far.
bool TMRUListLx::FilterItemsTo(TStrings* FilteredItems, const String& MaskText) {
    bool result = true;
    FilteredItems->BeginUpdate();
    try {
        FilteredItems->Clear();
        const int n = MaskText.size();
        for (int i = 0; i < FItems->Count(); ++i) {
            const String& text = FItems->Strings(i);
            // A text shorter than the mask yields itself whole and so does not match. An empty
            // mask gives an empty head and matches every text.
            const String head = text.left(n);
            bool accept = FCaseSensitive ? CompareStringsCaseSensitive(head, MaskText) == 0
                                         : CompareStringsIgnoreCase(head, MaskText) == 0;
            // Set before the handler runs, so that it can tell which text is being judged; outside
            // a run the index is -1.
            FFilteringIndex = i;
            if (OnFilterItem) OnFilterItem(this, accept);
            if (accept) FilteredItems->Add(text);
            // The queue is polled at texts 0, 100, 200 and so on, to keep the cost low. Text i has
            // already been judged and added by then.
            if (i % 100 == 0 && FCancelIfKeyInQueue && IsKeyDownWaiting()) {
                result = false;
                break;
            }
        }
    } catch (...) {
        // The same clean-up as on the normal way out: without it an exception from the handler
        // would leave the target list in its update state.
        FFilteringIndex = -1;
        FilteredItems->EndUpdate();
        throw;
    }
    FFilteringIndex = -1;
    FilteredItems->EndUpdate();
    return result;
}

// The list does not close anything itself: without a handler this call, like DropDown, has no
// effect.
void TMRUListLx::CloseUp(bool Accept) {
    if (OnSetCloseUp) OnSetCloseUp(this, Accept);
}

void TMRUListLx::DropDown() {
    if (OnSetDropDown) OnSetDropDown(this);
}

// ---------------------------------------------------------------- the drop-down

// The bar hands its messages to the list first.
class TMRUScrollBarLx : public TScrollBar {
public:
    TMRUScrollBarLx(TMRUListboxLx* List) : TScrollBar(List), FList(List) {}
    // The way back into the bar's own handling. The qualified call bypasses the override below,
    // which would otherwise send the message to the list again without end.
    void BarWndProc(TMessage& Message) { TScrollBar::WndProc(Message); }
protected:
    void WndProc(TMessage& Message) override { FList->ScrollBarWndProc(Message); }
private:
    TMRUListboxLx* FList;
};

TMRUListboxLx::TMRUListboxLx(TComponent* AOwner) : TPopupListboxLx(AOwner) {
    auto* bar = new TMRUScrollBarLx(this);
    FScrollBar = bar;
    FScrollBar->SetKind(sbVertical);
    TControlStyle style = FScrollBar->ControlStyle();
    style.Include(csReplicatable);
    FScrollBar->SetControlStyle(style);
    FScrollBar->SetWidth(GetSystemMetrics(SM_CXVSCROLL));
    FScrollBar->SetTabStop(false);
    FScrollBar->SetParent(this);
}

TMRUListboxLx::~TMRUListboxLx() {
    // The bar hands its messages to the list: it goes while the list is whole.
    delete FScrollBar;
    FScrollBar = nullptr;
}

void TMRUListboxLx::CreateParams(TCreateParams& Params) {
    TPopupListboxLx::CreateParams(Params);
    // The window's own scroll bars are taken out after the base class has set its styles, since
    // the child bar does their work.
    Params.Style &= ~(WS_HSCROLL | WS_VSCROLL);
}

void TMRUListboxLx::ScrollBarWndProc(TMessage& Message) {
    auto* bar = static_cast<TMRUScrollBarLx*>(FScrollBar);
    switch (Message.Msg) {
    case CN_VSCROLL:
        // The zero in place of the bar's handle makes WMVScroll treat this as the list's own
        // scrolling. Passing the handle on would send the message back to the bar and round again.
        Perform(WM_VSCROLL, Message.WParam, 0);
        bar->BarWndProc(Message);
        return;
    case WM_MOVE:
        // A move that did not come from PlaceScrollBar is undone by placing the bar anew. The lock
        // lets PlaceScrollBar's own move through, which would otherwise start another placement
        // from within itself.
        if (!FScrollBarLockMove) {
            UpdateScrollBarPos();
            UpdateScrollBar();
            Message.Result = 0;
            return;
        }
        bar->BarWndProc(Message);
        return;
    default: bar->BarWndProc(Message);
    }
}

void TMRUListboxLx::WMVScroll(TWMScroll& Message) {
    // The bar's own scrolling goes back to it (and from there to the list).
    if (Message.LParam && FScrollBar && FScrollBar->HandleAllocated() &&
        reinterpret_cast<HWND>(Message.LParam) == FScrollBar->Handle()) {
        // Skips the popup list's handler on purpose: TWinControl reflects the message to the bar
        // as CN_VSCROLL, and ScrollBarWndProc turns that into scrolling of the list.
        TWinControl::WMVScroll(Message);
        return;
    }
    TPopupListboxLx::WMVScroll(Message);
}

void TMRUListboxLx::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SIZE:
    case CM_MOUSEWHEEL:
    case CM_CHANGED:
        // The base class goes first, because the bar is then set from the client size, count and
        // top index it leaves behind.
        TPopupListboxLx::Dispatch(Message);
        UpdateScrollBarPos();
        UpdateScrollBar();
        return;
    default: TPopupListboxLx::Dispatch(Message);
    }
}

void TMRUListboxLx::SideChanged(TMessage& Message) {
    TPopupListboxLx::SideChanged(Message);
    UpdateScrollBar();
}

// The bar stands at the right edge, or at the left one in a list read from
// the right, whose texts end at the right edge: the mirror image.
bool TMRUListboxLx::ScrollBarAtLeft() const { return UseRightToLeftScrollBar(); }

// The bar gives way to the grip only when both share a side. With a client height of 100 and a
// grip of 17, a grip below leaves rows 0 to 83, one above leaves 17 to 100.
void TMRUListboxLx::PlaceScrollBar(bool Repaint) {
    const int B = FScrollBar->Width();
    const int ch = ClientHeight(), gh = FSizeGrip->Height();
    const bool left = ScrollBarAtLeft();
    int top = 0, height = ch;
    if (FSizeGrip->Position() == (left ? sgpBottomLeft : sgpBottomRight)) {
        height = ch - gh;
    } else if (FSizeGrip->Position() == (left ? sgpTopLeft : sgpTopRight)) {
        top = gh;
        height = ch - gh;
    }
    FScrollBarLockMove = true;
    try {
        FScrollBar->SetBounds(left ? 0 : ClientWidth() - B, top, B, std::max(0, height));
    } catch (...) {
        FScrollBarLockMove = false;
        throw;
    }
    FScrollBarLockMove = false;
    if (Repaint) FScrollBar->Invalidate();
}

void TMRUListboxLx::UpdateScrollBarPos() {
    if (!FScrollBar) return;
    PlaceScrollBar(true);
}

void TMRUListboxLx::UpdateScrollBar() {
    if (!FScrollBar || !HandleAllocated()) return;
    FScrollBar->SetCtl3D(false);
    PlaceScrollBar(false);
    // The page is cleared before the range changes and set again after it, so that the page of a
    // longer list never meets a shorter range.
    FScrollBar->SetPageSize(0);
    const int visible = ClientHeight() / std::max(1, ItemHeight());
    const int n = Count();
    if (n > 0 && visible < n) {
        // With 20 texts and 6 visible rows the range is 0 to 19 and the page 6, so the thumb ends
        // at 14, the last useful top index.
        FScrollBar->SetParams(TopIndex(), 0, n - 1);
        FScrollBar->SetPageSize(visible);
        FScrollBar->Show();
        // Beside the bar the grip is a square; in a corner away from it a
        // triangle.
        const TSizeGripPostion p = FSizeGrip->Position();
        const bool gripAtLeft = p == sgpTopLeft || p == sgpBottomLeft;
        FSizeGrip->SetTriangleWindow(gripAtLeft != ScrollBarAtLeft());
    } else {
        FScrollBar->Hide();
        FSizeGrip->SetTriangleWindow(true);
    }
}

void DropDownMRUListbox(TMRUListLx* MRU, TMRUListboxLx* List, const TRect& ScreenRect, int Rows, int Width,
                        TColor Color, TFont* Font) {
    auto place = [&] {
        TPoint at;
        // A list read from the right opens from its edit's right edge and
        // keeps its grip in a left corner, at the end of its bar.
        PlaceDropDownNearRect(ScreenRect, List, List->UseRightToLeftAlignment() ? daRight : daLeft, at);
        // PlaceDropDownNearRect may have cut the height or width to the work area, so both are
        // read after that call.
        List->SetBounds(at.X, at.Y, List->Width(), List->Height());
    };
    // The texts were filled in anew: the list shows them from the first,
    // none chosen, as a list emptied and filled again does (not scrolled or
    // chosen as the texts it held before were).
    List->SetItemIndex(-1);
    List->SetTopIndex(0);
    if (MRU->DroppedDown()) {
        // As high as the texts that match now (the rows a user gave it with
        // its grip are the list's Rows), placed anew.
        const bool resized = List->SizeGripResized();
        List->SetRowCount(Rows);
        place();
        List->SetSizeGripResized(resized);
        List->UpdateScrollBar();
        return;
    }
    List->SetColor(Color);
    List->TControl::SetFont(Font);
    // The font must be set by now, because the row height is measured from it; the rows and width
    // follow, and place() needs the finished size.
    List->SetItemHeight(List->GetTextHeight());
    List->SetBounds(0, 0, Width, List->Height());
    List->SetRowCount(Rows);
    place();
    List->HandleNeeded();
    List->Show();
    List->SizeGrip()->SetVisible(true);
    List->UpdateScrollBar();
    MRU->SetDroppedDown(true);
}

bool IsDropDownListKeyLx(UINT Msg, Word Key, TShiftState Shift, bool Sideways) {
    if (Msg != WM_KEYDOWN && Msg != WM_SYSKEYDOWN) return false;
    // Plain Home and End are not the list's, so they still move the caret in the edit; with Ctrl
    // they are.
    return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN ||
           ((Key == VK_HOME || Key == VK_END) && Shift.Contains(ssCtrl)) ||
           (Sideways && (Key == VK_LEFT || Key == VK_RIGHT));
}

namespace {
bool MovesMRUList(UINT Msg, Word Key, TShiftState Shift) {
    const bool paging = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN;
    // Alt with an arrow or paging key does not move the list, so Alt+Up and Alt+Down stay free for
    // the caller.
    return IsDropDownListKeyLx(Msg, Key, Shift) && !(paging && Shift.Contains(ssAlt));
}
}  // namespace

// Judges the key alone; whether the list is open is for the caller to check.
bool IsMRUListKeyLx(UINT Msg, Word Key, TShiftState Shift) {
    if (Msg != WM_KEYDOWN && Msg != WM_SYSKEYDOWN) return false;
    return MovesMRUList(Msg, Key, Shift) || Key == VK_RETURN || Key == VK_ESCAPE;
}

bool HandleMRUListboxKeyLx(TMessage& Message, TMRUListLx* MRU, TMRUListboxLx* List, Word& ConsumedChar,
                           const std::function<void(bool Accept)>& CloseUp) {
    const UINT msg = Message.Msg;
    if (msg != WM_KEYDOWN && msg != WM_CHAR && msg != WM_SYSKEYDOWN) return false;
    const Word key = Message.WParamLo();
    // This comes before the test for an open list, because the list is already closed when the
    // character of Enter or Esc arrives. The mark is spent on the next character, matching or not.
    if (msg == WM_CHAR && ConsumedChar != 0) {
        // The character of the key that closed the list goes nowhere either.
        const bool same = key == ConsumedChar;
        ConsumedChar = 0;
        if (same) return true;
    }
    if (!MRU || !MRU->DroppedDown() || !List) return false;
    // Characters fail this test by their message, which matters because "(" has code 40, the same
    // as VK_DOWN.
    if (MovesMRUList(msg, key, KeyboardShiftState())) {
        List->Perform(msg, Message.WParam, Message.LParam);
        return true;
    }
    if (key == VK_RETURN || key == VK_ESCAPE) {
        // Enter and Esc have the same codes as the characters they produce, 13 and 27, so the key
        // can be compared with the later WM_CHAR. It is noted before CloseUp runs.
        if (msg != WM_CHAR) ConsumedChar = key;
        CloseUp(key == VK_RETURN);
        return true;
    }
    return false;
}
