// The data grid's cell editor: its edit style, loading a cell, the row of
// edit buttons, and opening and closing its drop-downs.

#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxStyle.h"

#include "controls/CalculatorLx.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"

#include <algorithm>
#include <climits>
#include <cmath>

// ---------------------------------------------------------------- shared routines

int FindListItemByText(TStrings* List, const String& Text, int Flags) {
    // A missing list counts as an empty one: the answer is -1, the same as for no match.
    if (!List) return -1;
    // Both kinds of search ignore case and the first match wins. In the list "Red", "Green" the
    // text "gr" gives 1 as a prefix and -1 as a whole text. As a prefix, an empty text matches the
    // first item, so callers that don't want that must test for it themselves.
    const bool prefix = Flags == FindListItemPrefix;
    for (int i = 0; i < List->Count(); ++i) {
        const String s = List->Get(i);
        if (prefix ? s.startsWith(Text, Qt::CaseInsensitive) : s.compare(Text, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// Decides which fields get a calendar. Types outside these three get none from the automatic
// rules.
static bool IsDateField(TField* f) {
    const TFieldType t = f->DataType();
    return t == ftDate || t == ftDateTime || t == ftTimeStamp;
}

// The lookup, pick-list and date rules shared by the automatic style and
// the drop-down extra buttons. LookupNeedsActive: the lookup list is
// offered only over an open lookup data set.
static TEditStyle ListStyleOf(TColumnLx* c, bool LookupNeedsActive, bool& Decided) {
    // Decided tells two kinds of esSimple apart: a rule that applies and refuses a list leaves it
    // true, and only falling past all the rules makes it false. The order of the tests is the
    // order of precedence, so a lookup field never reaches its column's pick list.
    Decided = true;
    TField* f = c->Field();
    TCustomDBGridLx* g = c->Grid();
    if (f && f->FieldKind() == fkLookup) {
        TDataSet* lds = c->DropDownListDataSet();
        if (LookupNeedsActive && !(lds && lds->Active())) return esSimple;
        // Only a read-only flag set on the column itself blocks the lookup list. One the column
        // merely takes over from elsewhere does not, because cvReadOnly is then not among the
        // assigned values.
        const bool explicitReadOnly = c->AssignedValues().Contains(cvReadOnly) && c->ReadOnly();
        if (TCustomDBGridLx::IsFieldModifiable(f) && !explicitReadOnly && g && !g->ReadOnly() &&
            g->DataLink()->Active() && !g->DataLink()->ReadOnly())
            return esDataList;
        return esSimple;
    }
    // A read-only column with a pick list isn't settled here: it goes on to the date test, and if
    // the field is no date either, Decided ends as false.
    if (c->PickList()->Count() > 0 && !c->ReadOnly()) return esPickList;
    if (f && IsDateField(f)) return c->ReadOnly() ? esSimple : esDateCalendar;
    Decided = false;
    return esSimple;
}

// Turns the column's button setting into the style the editor works with. Only cbsAuto looks at
// the data through ListStyleOf; the other settings fix the style, apart from the choice between
// calendar and plain drop-down below. With cbsAuto a column without a field stays esSimple even if
// it has a pick list.
static TEditStyle ColumnEditStyle(TColumnLx* Column, bool LookupNeedsActive) {
    switch (Column->ButtonStyle()) {
        case cbsAuto: {
            if (!Column->Field()) return esSimple;
            bool decided = false;
            return ListStyleOf(Column, LookupNeedsActive, decided);
        }
        case cbsEllipsis: return esEllipsis;
        case cbsNone: return esSimple;
        case cbsUpDown: return esUpDown;
        case cbsDropDown: return esDropDown;
        case cbsAltUpDown: return esAltUpDown;
        // An explicit setting is kept on a read-only column too, unlike the automatic date rule,
        // which falls back to esSimple there.
        case cbsAltDropDown:
            return Column->Field() && IsDateField(Column->Field()) ? esAltCalendar : esAltDropDown;
    }
    return esSimple;
}

// The strict form: a lookup column over a closed data set counts as esSimple. LoadCellContents
// asks for the lenient form instead, so the two can differ for the same column.
TEditStyle GetColumnEditStyle(TColumnLx* Column) { return ColumnEditStyle(Column, true); }

// Returns false when the column has no button of its own. Kind is then still set, to
// ebsDropDownLx, so the result must be tested and not Kind. Pick list, date calendar, data list
// and plain drop-down all share that default face.
bool ColumnDefaultButtonKind(TColumnLx* Column, TEditButtonStyleLx& Kind) {
    Kind = ebsDropDownLx;
    switch (GetColumnEditStyle(Column)) {
        case esSimple: return false;
        case esEllipsis: Kind = ebsEllipsisLx; break;
        case esUpDown: Kind = ebsUpDownLx; break;
        case esAltUpDown: Kind = ebsAltUpDownLx; break;
        case esAltDropDown:
        case esAltCalendar: Kind = ebsAltDropDownLx; break;
        default: break;
    }
    return true;
}

// ---------------------------------------------------------------- creation

TDBGridInplaceEdit::TDBGridInplaceEdit(TComponent* AOwner) : TInplaceEdit(AOwner) {
    SetDoubleBuffered(false);
}

TDBGridInplaceEdit::~TDBGridInplaceEdit() {
    // The lookup list is the column's and outlives the editor: it is hidden,
    // lets go of the editor's list source and is the editor's child no more.
    if (FDataList) {
        // The notification is dropped first, since the list may be freed long after the editor and
        // would otherwise report to an object that is gone. The two callbacks are cleared below
        // for the same reason.
        FDataList->RemoveFreeNotification(this);
        FDataList->SetVisible(false);
        FDataList->SetParent(nullptr);
        FDataListIntf->SetListCloseUp(nullptr);
        FDataListIntf->SetListColumnMoved(nullptr);
        FDataListIntf->ReleaseList();
    }
}

// The cast is unchecked: this editor may only be placed in a TCustomDBGridLx or a class derived
// from it.
TCustomDBGridLx* TDBGridInplaceEdit::DBGrid() const { return static_cast<TCustomDBGridLx*>(FGrid); }

// The column of the selected cell, looked up afresh at each call and not kept. It is null without
// a grid or when the selected index lies outside the columns, so callers test it before use.
TColumnLx* TDBGridInplaceEdit::CurColumn() const {
    TCustomDBGridLx* g = DBGrid();
    if (!g) return nullptr;
    const int i = g->SelectedIndex();
    return i < 0 || i >= g->Columns()->Count() ? nullptr : g->Columns()->GetColumn(i);
}

// Writes the text to the edit window and to the grid's own copy together. CloseUp restores a
// cancelled cell from the grid's copy, so a value set in the window alone would be lost there. The
// grid must exist.
void TDBGridInplaceEdit::SetEditText(const String& Text) {
    SetText(Text);
    DBGrid()->SetEditTextValue(Text);
}

// Index 0 is the column's own button and extra button n sits at n + 1, so the own button wins
// whenever it shows. The result is the button that stands for the drop-down: it is drawn pressed
// while the list is open. With none visible it is -1.
int TDBGridInplaceEdit::FirstVisibleButtonIndex() const {
    for (int i = 0; i < int(FEditButtonControlList.size()); ++i)
        if (FEditButtonControlList[std::size_t(i)].EditButtonControl->Visible()) return i;
    return -1;
}

TEditButtonControlLx* TDBGridInplaceEdit::ButtonControl(int Index) const {
    return Index >= 0 && Index < int(FEditButtonControlList.size())
               ? FEditButtonControlList[std::size_t(Index)].EditButtonControl
               : nullptr;
}

TEditButtonControlLx* TDBGridInplaceEdit::NewEditButtonControl() {
    return NewEditButtonControlOf(this);
}

// Creates the calculator on first use and hands out the same one afterwards. The editor owns it,
// and Notification clears the pointer if it is freed earlier. Its window is made at once only if
// the editor already has one to be its parent.
TWinControl* TDBGridInplaceEdit::NewPopupCalculator() {
    if (!FPopupCalculator) {
        auto* calc = new TPopupCalculatorLx(this);
        calc->SetVisible(false);
        calc->SetParent(this);
        if (HandleAllocated()) calc->HandleNeeded();
        FPopupCalculator = calc;
    }
    return FPopupCalculator;
}

// ---------------------------------------------------------------- loading a cell

void TDBGridInplaceEdit::LoadCellContents() {
    TCustomDBGridLx* g = DBGrid();
    TColumnLx* c = CurColumn();
    if (!c) {
        TInplaceEdit::LoadCellContents();
        return;
    }
    // FEditButtonStyle is what the column itself asks for, FEditStyle what the editor then does.
    // The first must be set before UpdateEditStyle, which derives the second from it. The lenient
    // form keeps the button of a lookup column whose data set is closed.
    FEditButtonStyle = ColumnEditStyle(c, false);
    UpdateEditStyle();
    SetReadOnly(c->ReadOnly());
    SetFont(c->Font());

    // The record belongs to the grid and is used again for other cells, so its fields are filled
    // anew before the handlers see it. The grid's handler runs first and the column's second,
    // which lets the column's handler have the last word on colour, text, image and read-only
    // state.
    TColCellParamsLx* p = g->FColCellParamsLx.get();
    c->FillColCellParams(p);
    p->FBackground = c->Color();
    p->FFont = Font();
    p->FState = TGridDrawState{gdFocused};
    p->FText = c->ColumnEditText();
    const bool cannotModify = !c->CanModify(false);
    p->FReadOnly = cannotModify;
    // The grid's handler gets a local copy of the colour, which is written back so that the
    // column's handler starts from the grid's result.
    TColor back = p->FBackground;
    if (g->OnGetCellParams) g->OnGetCellParams(g, c, p->FFont, back, p->FState);
    p->FBackground = back;
    if (!g->ComponentState().Contains(csLoading) && c->OnGetCellParams) c->OnGetCellParams(c, true, p);
    SetColor(p->FBackground);
    FImageIndex = p->FImageIndex;
    // The handlers' read-only state is applied only if they changed it. If the column can be
    // modified, the field starts as false; a handler that sets it to true makes FReadOnlyStored
    // true and locks this cell. If nothing changed, the column's ReadOnly set above stands.
    FReadOnlyStored = p->FReadOnly != cannotModify;
    if (FReadOnlyStored) SetReadOnly(p->FReadOnly);

    // In a record's panel the cell wraps when it spans several lines; in a
    // row when the row is taller than one line of the column's font.
    const bool wrap = g->RowPanelActive() ? c->WordWrap() && c->InRowLineHeight() > 1
                                          : c->WordWrap() && c->CurLineWordWrap(g->GetRowHeights(g->Row()));
    // Wrapping is a window style that CreateParams reads, so a change needs a new window. Without
    // a window the flag is enough, as the first creation will pick it up.
    if (wrap != FWordWrap) {
        FWordWrap = wrap;
        if (HandleAllocated()) RecreateWnd();
    }
    // The previous cell's text is cleared before the mask changes, so the new mask never meets
    // text that belongs to another column.
    SetText(String());
    SetEditMask(c->ColumnEditMask());
    SetText(p->FText);
    g->SetEditTextValue(p->FText);
    SetMaxLength(g->GetEditorMaxLength());
    FMRUList = c->MRUList();
    FMRUFilterCut = false;
}

// Settles FEditStyle and makes the matching list the active one. The column's own button decides;
// if it has none, the first visible extra button takes its place. It runs on loading a cell and on
// every margin refresh, so it must be cheap and harmless when nothing has changed.
void TDBGridInplaceEdit::UpdateEditStyle() {
    TColumnLx* c = CurColumn();
    if (!c) return;
    TEditStyle style = FEditStyle;
    if (FEditButtonStyle != esSimple) {
        style = FEditButtonStyle;
    } else {
        int first = -1;
        for (int i = 0; i < c->EditButtons()->Count(); ++i)
            if (c->EditButtons()->GetEditButton(i)->Visible()) {
                first = i;
                break;
            }
        if (first < 0) {
            style = esSimple;
        } else {
            switch (c->EditButtons()->GetEditButton(first)->Style()) {
                case ebsDropDownLx:
                case ebsAltDropDownLx: {
                    bool decided = false;
                    // An extra drop-down button takes up the list the column's data offers, by the
                    // same rules as the automatic style. A lookup data set that is still closed
                    // doesn't rule the list out here.
                    const TEditStyle s = ListStyleOf(c, false, decided);
                    if (decided && s != esSimple) style = s;
                    break;
                }
                case ebsEllipsisLx: style = esEllipsis; break;
                case ebsUpDownLx: style = esUpDown; break;
                case ebsAltUpDownLx: style = esAltUpDown; break;
                default: break;
            }
        }
    }
    // An open list is closed while FEditStyle and FActiveList still describe it. Were the style
    // changed first, CloseUp would run with the editor's state already half switched to the new
    // one.
    if (style != FEditStyle) {
        if (FListVisible) CloseUp(false);
        FEditStyle = style;
        SetReadOnly(c->ReadOnly());
        Invalidate();
    }
    switch (FEditStyle) {
        case esPickList:
            if (!FPickList) {
                FPickList = new TPopupListboxLx(this);
                FPickList->SetVisible(false);
                FPickList->SetCtl3D(true);
                FPickList->SetParent(this);
                // Letting go of the mouse inside the list's client area accepts the item; outside
                // it the list closes without a choice. The captured editor pointer stays valid
                // because the editor owns the list box.
                FPickList->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
                    if (Button == mbLeft && FPickList->IsMouseUpCloseListbox())
                        CloseUp(X >= 0 && Y >= 0 && X < FPickList->ClientWidth() && Y < FPickList->ClientHeight());
                };
                FPickList->OnGetImageIndex = [](TObject*, int, int&) {};
                FPickList->SetItemHeight(FPickList->GetTextHeight());
            }
            // One list box serves all the columns, so the image list is set on every pass and not
            // just at creation.
            FPickList->SetImageList(c->ImageList());
            FActiveList = FPickList;
            break;
        case esDateCalendar:
        case esAltCalendar:
            if (!FPopupMonthCalendar) {
                FPopupMonthCalendar = new TPopupMonthCalendarLx(this);
                FPopupMonthCalendar->SetVisible(false);
                FPopupMonthCalendar->SetParent(this);
            }
            FActiveList = FPopupMonthCalendar;
            break;
        case esDropDown:
        case esAltDropDown:
            // Only numeric fields get the calculator. For others no list is active: DropDown
            // returns at once, and the button's effect is the click event that
            // DispatchEditButtonClick raises.
            FActiveList = dynamic_cast<TNumericField*>(c->Field()) ? NewPopupCalculator() : nullptr;
            break;
        case esDataList:
            UseDataList(c);
            break;
        // Without an active list DropDown has nothing to open, which is how the ellipsis, up-down
        // and simple styles stay without one.
        default:
            FActiveList = nullptr;
            break;
    }
}

void TDBGridInplaceEdit::CreateParams(TCreateParams& Params) {
    TInplaceEdit::CreateParams(Params);
    // A multiline edit with ES_AUTOHSCROLL scrolls sideways instead of wrapping, so that style has
    // to go when ES_MULTILINE is added.
    if (FWordWrap) {
        Params.Style &= ~ES_AUTOHSCROLL;
        Params.Style |= ES_MULTILINE;
    }
    TCustomDBGridLx* g = DBGrid();
    // A first estimate, so the text area has a width to leave free before any buttons exist.
    // LayoutButtons replaces it with the real sum. The extra pixel in a flat grid is room for the
    // dividing line.
    FButtonsWidth = g && g->Flat() ? FlatButtonWidth() + 1 : GetSystemMetrics(SM_CXVSCROLL);
}

void TDBGridInplaceEdit::RefreshTextMargins() {
    // A refresh asked for before the bounds changed is done here and now.
    if (HandleAllocated()) DiscardPendingMessage(Handle(), WM_USER + 102);
    // The order matters: LayoutButtons works out FButtonsWidth, and TextAreaRect below subtracts
    // it. Measured earlier, the text would run under the buttons or stop short of them.
    LayoutButtons();
    UpdateEditStyle();
    TRect r = TextAreaRect();
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    Perform(EM_SCROLLCARET);
    // In a tall cell the button keeps about a square shape; otherwise it takes the full height.
    // With a width of 17 the limit is 25.5, rounded to 26: a cell 26 high gives a height of 26,
    // one 27 high gives 17. A width of 0 also gives the full height.
    const int limit = int(std::nearbyint(FButtonsWidth * 1.5));
    FButtonHeight = Height() > limit && FButtonsWidth > 0 ? FButtonsWidth : Height();
}

// The part of the editor left for text, after the border, the buttons and the picture. It relies
// on FButtonsWidth from the last layout. Painting uses it too, so the required mark and the text
// share the same limits.
TRect TDBGridInplaceEdit::TextAreaRect() {
    TCustomDBGridLx* g = DBGrid();
    const bool flat = g && g->Flat();
    TRect r = flat ? TRect(2, 1, Width() - 2, Height() - 1) : TRect(2, 2, Width() - 2, Height());
    if (HandleAllocated()) {
        TCanvas* canvas = g ? g->Canvas() : nullptr;
        if (canvas) {
            // The grid's canvas is borrowed for measuring and keeps the editor's font afterwards.
            // Code that draws on it later has to set its own font.
            canvas->Font()->Assign(Font());
            TTextMetric tm{};
            GetTextMetrics(canvas->Handle(), tm);
            // A line that doesn't fit gets one more pixel at the bottom. In a flat cell 17 high
            // the area runs from 1 to 16, which is 15; a font 16 high moves the bottom to 17. In a
            // cell that isn't flat the bottom already equals the height, so nothing is added.
            if (r.Height() < tm.tmHeight && r.Bottom < Height()) ++r.Bottom;
        }
    }
    const bool rtl = g && g->UseRightToLeftAlignment();
    // Buttons sit at the end of the reading direction and the picture at its start, so
    // right-to-left text swaps both sides.
    if (rtl)
        r.Left += FButtonsWidth;
    else
        r.Right -= FButtonsWidth;
    TColumnLx* c = CurColumn();
    if (c && c->ImageList() && c->ShowImageAndText()) {
        // Five pixels more than the picture: with 16-pixel images the text starts 21 further in.
        // PaintOverlay draws the picture within the strip this leaves free.
        const int w = c->ImageList()->Width() + 5;
        if (rtl)
            r.Right -= w;
        else
            r.Left += w;
    }
    return r;
}

// ---------------------------------------------------------------- the button row

void TDBGridInplaceEdit::LayoutButtons() {
    TColumnLx* c = CurColumn();
    TCustomDBGridLx* g = DBGrid();
    if (!c || !g) return;
    TEditButtonsLx* extra = c->EditButtons();
    // One control for the column's own button plus one for each extra button. The list only grows:
    // moving to a column with fewer buttons hides the surplus below and keeps it for later. Its
    // size is therefore no measure of the current column's buttons, and loops over it must also
    // check the column's count.
    const std::size_t need = std::size_t(extra->Count() + 1);
    while (FEditButtonControlList.size() < need) {
        TEditButtonControlLineRec rec;
        rec.EditButtonControl = NewEditButtonControl();
        rec.ButtonLine = new TShape(this);
        rec.ButtonLine->SetParent(this);
        FEditButtonControlList.push_back(rec);
    }
    for (std::size_t i = need; i < FEditButtonControlList.size(); ++i) {
        FEditButtonControlList[i].EditButtonControl->SetVisible(false);
        FEditButtonControlList[i].ButtonLine->SetVisible(false);
    }
    const bool flat = g->Flat();
    const int stdWidth = flat ? FlatButtonWidth() : GetSystemMetrics(SM_CXVSCROLL);
    const int h = ClientHeight();
    // Collects the smallest height that suits any visible button, so the whole row gets one
    // height. INT_MAX left at the end means no button is visible, and the client height is used
    // instead.
    int common = INT_MAX;
    auto setup = [&](int Index, bool Visible, TEditButtonStyleLx Style, int AWidth, TEditButtonLx* Button) {
        TEditButtonControlLineRec& rec = FEditButtonControlList[std::size_t(Index)];
        TEditButtonControlLx* control = rec.EditButtonControl;
        control->SetVisible(Visible);
        control->SetStyle(Style);
        control->SetFlat(flat);
        if (Button) {
            control->SetEnabled(Button->Enabled());
            control->SetGlyph(Button->Glyph());
            control->SetNumGlyphs(TNumGlyphs(Button->NumGlyphs()));
            control->SetHint(Button->Hint());
            control->SetEditButtonImages(Button->Images());
        } else {
            control->SetGlyph(nullptr);
            control->SetHint(String());
        }
        // A hidden button gets no width and so takes no room in the row. Its height isn't allowed
        // to lower the common one either.
        const int width = Visible ? AWidth : 0;
        control->SetWidthNoNotify(width);
        if (Visible) common = std::min(common, FitEditButtonHeight(width, h, flat));
        // The dividing line belongs to the flat look without themes; in other cases it is hidden
        // and has no width.
        const bool line = flat && Visible && !AreThemesActive();
        rec.ButtonLine->SetVisible(line);
        rec.ButtonLine->SetWidth(line ? 1 : 0);
        rec.ButtonLine->Pen()->SetColor(clBtnFace);
        ConnectEditButtonControl(control, this, Index);
        control->SetEnabled(true);
        control->SetActive(true);
    };
    // The face follows FEditButtonStyle and not FEditStyle. When the editing style comes from an
    // extra button, the own button at index 0 thus stays hidden and doesn't double it.
    TEditButtonStyleLx own = ebsDropDownLx;
    switch (FEditButtonStyle) {
        case esEllipsis: own = ebsEllipsisLx; break;
        case esUpDown: own = ebsUpDownLx; break;
        case esAltUpDown: own = ebsAltUpDownLx; break;
        case esAltDropDown:
        case esAltCalendar: own = ebsAltDropDownLx; break;
        default: own = ebsDropDownLx; break;
    }
    setup(0, FEditButtonStyle != esSimple, own, stdWidth, nullptr);
    for (int i = 0; i < extra->Count(); ++i) {
        TEditButtonLx* b = extra->GetEditButton(i);
        setup(i + 1, b->Visible(), b->Style(), b->Width() > 0 ? b->Width() : stdWidth, b);
        FEditButtonControlList[std::size_t(i + 1)].EditButtonControl->SetTag(0);
    }
    if (common == INT_MAX) common = h;
    const bool rtl = g->UseRightToLeftAlignment();
    int x = rtl ? 0 : ClientWidth();
    int used = 0;
    // Buttons are placed from the last to the first, starting at the outer edge, so the own button
    // ends up next to the text. With a client width of 100, an own button of 17 and one extra of
    // 20, and no lines, the extra gets 80 to 100 and the own one 63 to 80; used becomes 37.
    // Right-to-left they take 0 to 20 and 20 to 37. Each line follows its button and so lies on
    // its text side.
    for (int i = int(need) - 1; i >= 0; --i) {
        TEditButtonControlLineRec& rec = FEditButtonControlList[std::size_t(i)];
        for (TControl* ctl : {static_cast<TControl*>(rec.EditButtonControl), static_cast<TControl*>(rec.ButtonLine)}) {
            const int w = ctl->Visible() ? ctl->Width() : 0;
            if (rtl) {
                ctl->SetBounds(x, 0, w, common);
                x += w;
            } else {
                x -= w;
                ctl->SetBounds(x, 0, w, common);
            }
            used += w;
        }
    }
    FButtonsWidth = used;
}

void TDBGridInplaceEdit::DispatchEditButtonClick(TObject* Sender) {
    TColumnLx* c = CurColumn();
    TCustomDBGridLx* g = DBGrid();
    if (!c || !g) return;
    auto* control = static_cast<TEditButtonControlLx*>(Sender);
    const bool own = !FEditButtonControlList.empty() && control == FEditButtonControlList[0].EditButtonControl;
    bool handled = false;
    // The grid's event comes before the column's handler and doesn't depend on what that handler
    // reports. Extra buttons don't raise it, even if the editing style came from one of them.
    if (own && (FEditStyle == esEllipsis || FEditStyle == esDropDown || FEditStyle == esAltDropDown))
        g->FireEditButtonClick();
    if (own && c->OnButtonClick) {
        c->OnButtonClick(c, handled);
    } else if (!own) {
        // The index is checked against the column's count because spare controls from a wider
        // column may still be in the list.
        for (std::size_t i = 1; i < FEditButtonControlList.size(); ++i)
            if (FEditButtonControlList[i].EditButtonControl == control && int(i) <= c->EditButtons()->Count()) {
                c->EditButtons()->GetEditButton(int(i) - 1)->Click(c, handled);
                break;
            }
    }
    const int first = FirstVisibleButtonIndex();
    const bool firstControl = first >= 0 && control == FEditButtonControlList[std::size_t(first)].EditButtonControl;
    // The press opens the list and the click arrives on release, so the click that belongs to the
    // opening press must not close it again. FNoClickCloseUp marks that one click and is cleared
    // right after it. The next press finds the list open and does nothing, and its click closes
    // it.
    if (!handled && FListVisible && !FNoClickCloseUp && (own || firstControl)) CloseUp(false);
    FNoClickCloseUp = false;
}

// Handles the press, before any click. The column's or button's own handler comes first and can
// stop the rest through Handled. The upper half of an up-down button steps up, hence the negated
// TopButton passed on as Down.
void TDBGridInplaceEdit::DispatchEditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
    TColumnLx* c = CurColumn();
    if (!c) return;
    SetFocus();
    Handled = false;
    auto* control = static_cast<TEditButtonControlLx*>(Sender);
    const bool own = !FEditButtonControlList.empty() && control == FEditButtonControlList[0].EditButtonControl;
    if (own) {
        if (c->OnButtonDown) c->OnButtonDown(c, TopButton, AutoRepeat, Handled);
        if (!Handled) DropDownFromButton(!TopButton);
        return;
    }
    for (std::size_t i = 1; i < FEditButtonControlList.size(); ++i) {
        if (FEditButtonControlList[i].EditButtonControl != control || int(i) > c->EditButtons()->Count()) continue;
        TEditButtonLx* b = c->EditButtons()->GetEditButton(int(i) - 1);
        if (b->OnDown) b->OnDown(b, TopButton, AutoRepeat, Handled);
        if (Handled) return;
        if (TPopupMenu* menu = b->DropdownMenu()) {
            // The button's menu opens under it; the press ends there, the
            // click it would give is taken back.
            const TPoint p =
                control->ClientToScreen(TPoint(menu->Alignment() == paRight ? control->Width() : 0, control->Height()));
            menu->Popup(p.X, p.Y);
            ExtractQueuedClickInside(control);
            control->Perform(WM_LBUTTONUP, 0, 0);
            return;
        }
        // Only the first visible button opens the drop-down or steps the value, as it is the one
        // UpdateEditStyle took the style from. If the own button shows, first is 0 and no extra
        // button gets here.
        const int first = FirstVisibleButtonIndex();
        if (first == int(i)) DropDownFromButton(!TopButton);
        return;
    }
}

void TDBGridInplaceEdit::EditButtonMouseMove(TObject* Sender, TShiftState, int X, int Y) {
    if (!FListVisible || !FActiveList || FEditButtonControlList.empty()) return;
    auto* button = FEditButtonControlList[0].EditButtonControl;
    // Applies only to a drag that began on the own button and still holds the mouse capture; plain
    // movement over the button is ignored.
    if (Sender != button || GetCaptureControl() != button) return;
    const TPoint p = FActiveList->ScreenToClient(button->ClientToScreen(TPoint(X, Y)));
    const TRect area = FActiveList == FDataList ? FDataListIntf->ListDataRect() : FActiveList->ClientRect();
    if (!area.Contains(p)) return;
    // The press is taken from the button and begun again in the list at the same point. The user
    // can press the button, drag into the list and let go on an item in one movement.
    button->Perform(WM_CANCELMODE);
    FActiveList->Perform(WM_LBUTTONDOWN, 0, PointToLParam(p.X, p.Y));
}

void TDBGridInplaceEdit::DispatchEditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
    auto* control = static_cast<TControl*>(Sender);
    // A release outside the button gives no click, so DispatchEditButtonClick wouldn't clear the
    // mark. Left standing, it would swallow the next real click, and the list would stay open.
    if (X < 0 || Y < 0 || X >= control->Width() || Y >= control->Height()) FNoClickCloseUp = false;
}

void TDBGridInplaceEdit::DropDownFromButton(bool Down) {
    // Up-down styles have no list: the press changes the value directly and leaves FNoClickCloseUp
    // alone.
    if (FEditStyle == esUpDown || FEditStyle == esAltUpDown) {
        StepValue(Down);
        return;
    }
    if (!FListVisible) {
        DropDown();
        FNoClickCloseUp = true;
    }
}

// Picks the picture for the current value: the position in the pick list if there is one,
// otherwise the number stored in the field. It repaints only when the index really changes, as it
// is called on every edit.
void TDBGridInplaceEdit::UpdateImageIndex() {
    TColumnLx* c = CurColumn();
    if (!c || !c->ImageList()) return;
    int index = -1;
    TField* f = c->Field();
    if (c->PickList()->Count() == 0) {
        // A number's picture follows the stored value: the text being typed
        // may carry a display format that reads as no number at all.
        if (f && IsNumericFieldType(f->DataType()) && !f->IsNull()) {
            const double v = f->AsFloat();
            // The fraction is cut off, so 3.7 gives image 3. The range is tested first because
            // converting a double that doesn't fit into an int is undefined.
            index = v >= INT_MIN && v <= INT_MAX ? int(v) : -1;
        }
    } else {
        index = c->PickList()->IndexOf(Text());
    }
    // Stands in for a text that isn't in the pick list, a null or non-numeric field and a number
    // out of range. A stored -1 ends here as well.
    if (index == -1) index = c->NotInKeyListIndex();
    if (index != FImageIndex) {
        FImageIndex = index;
        Invalidate();
    }
}

void TDBGridInplaceEdit::HandleUserTextChange() {
    FUserTextChanged = true;
    UpdateImageIndex();
}

// ---------------------------------------------------------------- drop-down and close-up

bool TDBGridInplaceEdit::ListHasFocus() const {
    if (!FActiveList) return false;
    // The focus may be on a control inside the list, so the search climbs through the parents
    // until it meets the list or runs out.
    for (TControl* c = TWinControl::FindControl(GetFocus()); c; c = c->Parent())
        if (c == FActiveList) return true;
    return false;
}

void TDBGridInplaceEdit::DropDown() {
    // Opening twice would fill and place a list that is already in use; without an active list
    // there is nothing to open.
    if (FListVisible || !FActiveList) return;
    TColumnLx* c = CurColumn();
    TCustomDBGridLx* g = DBGrid();
    if (!c || !g) return;
    MRUListCloseUp(false);
    FActiveList->SetWidth(Width());
    if (FActiveList == FDataList) {
        // The lookup list may refuse to open. Leaving here keeps FListVisible false, and no button
        // is left looking pressed.
        if (!DataListDropDown(c)) return;
    } else if (FActiveList == FPopupMonthCalendar) {
        FPopupMonthCalendar->SetColor(Color());
        FPopupMonthCalendar->TControl::SetFont(Font());
        TDateTime d = 0;
        if (Text().trimmed().isEmpty()) {
            d = Date();
        } else if (TryStrToDateTime(Text(), d)) {
            d = DateOf(d);
        } else {
            // A text that is no date opens on the stored date, or today.
            TField* f = c->Field();
            const double stored = f && !f->IsNull() ? f->AsDateTime() : 0;
            // A stored value of 0 is treated as no date, the same as a null field.
            d = stored != 0 ? DateOf(stored) : Date();
        }
        FPopupMonthCalendar->SetDate(d);
        // A whole month shows however narrow the cell.
        const TSize need = FPopupMonthCalendar->MinRequiredSize();
        FPopupMonthCalendar->SetBounds(FPopupMonthCalendar->Left(), FPopupMonthCalendar->Top(), need.cx, need.cy);
    } else if (FActiveList == FPopupCalculator) {
        if (auto* intf = dynamic_cast<IPopupCalculatorLx*>(FPopupCalculator)) {
            double v = 0;
            // Text that can't be read as a number starts the calculator at 0, as an empty cell
            // does.
            if (!Text().trimmed().isEmpty() && !TryStrToFloat(Text(), v)) v = 0;
            intf->SetValue(Variant(v));
            intf->SetFlat(g->Flat());
        }
        // The keys go to the calculator: the cell shows no caret meanwhile.
        if (HandleAllocated()) HideCaret(Handle());
        SetSelLength(0);
    } else if (FActiveList == FPickList) {
        FPickList->SetColor(Color());
        FPickList->TControl::SetFont(Font());
        FPickList->SetItemHeight(FPickList->GetTextHeight());
        TStrings* items = FPickList->Items();
        items->Clear();
        TStrings* pick = c->PickList();
        TStrings* keys = c->KeyList();
        // With a key list only items that have both a key and a text are offered: 3 keys and 5
        // texts give 3 rows.
        const int n = keys->Count() > 0 ? std::min(keys->Count(), pick->Count()) : pick->Count();
        for (int i = 0; i < n; ++i) items->AddObject(pick->Get(i), pick->Objects(i));
        // At least one row even for an empty list, and at most DropDownRows: 0 items give 1 row,
        // while 20 items with a limit of 7 give 7.
        FPickList->SetRowCount(std::min(std::max(n, 1), c->DropDownRows()));
        TField* f = c->Field();
        FPickList->SetItemIndex(f && f->IsNull() ? -1 : FindListItemByText(items, Text(), 0));
        int widest = 0;
        TCanvas* canvas = g->Canvas();
        canvas->Font()->Assign(Font());
        for (int i = 0; i < n; ++i) widest = std::max(widest, canvas->TextWidth(items->Get(i)));
        const int client = std::max(widest, FPickList->ClientWidth());
        // Width less client width is the border, which is added to the widest text along with 4
        // pixels of margin. A box 100 wide with a client area of 96 and a text of 150 becomes 158.
        // The next line never lets it be narrower than the cell.
        FPickList->SetWidth(FPickList->Width() - FPickList->ClientWidth() + client + 4);
        if (FPickList->Width() < Width()) FPickList->SetWidth(Width());
    }
    TPoint at;
    const TDropDownAlign align = g->UseRightToLeftAlignment() ? daRight : daLeft;
    // Placed only now, when each kind of list has its final size; the position is worked out from
    // the control as it stands.
    PlaceDropDownUnderControl(this, FActiveList, align, at);
    FActiveList->SetBounds(at.X, at.Y, FActiveList->Width(), FActiveList->Height());
    FActiveList->HandleNeeded();
    FActiveList->SetVisible(true);
    if (FActiveList == FPickList) {
        FPickList->SizeGrip()->SetVisible(c->DropDownSizing());
        // Clears the mark from an earlier opening, so CloseUp stores a new size only if the user
        // dragged the grip this time.
        FPickList->SetSizeGripResized(false);
    }
    if (FActiveList == FDataList) FDataListIntf->ShowListSizeGrip(c->DropDownSizing());
    FListVisible = true;
    Invalidate();
    SetFocus();
    const int first = FirstVisibleButtonIndex();
    if (first >= 0) FEditButtonControlList[std::size_t(first)].EditButtonControl->SetAlwaysDown(true);
    FDroppedDown = true;
}

// Closes the list and, with Accept, writes the choice to the cell. It works in a fixed order: read
// the choice, hide the list and clear the state, then write. Without an open list it does no more
// than take the focus back.
void TDBGridInplaceEdit::CloseUp(bool Accept) {
    TCustomDBGridLx* g = DBGrid();
    TColumnLx* c = CurColumn();
    // The focus leaves the list before it is hidden; a hidden window can't go on holding the
    // keyboard.
    if (ListHasFocus()) SetFocus();
    if (!FListVisible || !FActiveList) return;
    const int first = FirstVisibleButtonIndex();
    if (first >= 0) FEditButtonControlList[std::size_t(first)].EditButtonControl->SetAlwaysDown(false);
    if (FLockCloseList) return;
    // Ends any mouse drag in progress, so the hidden list gets no more of its movements.
    if (TControl* capture = GetCaptureControl()) capture->Perform(WM_CANCELMODE);

    // The choice is read while the list is still attached to its data. Further down the list is
    // released and the lookup source loses its data set, after which the chosen row couldn't be
    // read.
    Variant chosen = Variant::Null();
    String chosenText;
    if (FActiveList == FDataList && c) chosen = DataListChosen(c, chosenText);
    if (FActiveList == FPickList && c) {
        const int i = FPickList->ItemIndex();
        if (i >= 0 && i < FPickList->Items()->Count())
            chosen = Variant(c->KeyList()->Count() > 0 && i < c->KeyList()->Count() ? c->KeyList()->Get(i)
                                                                                     : FPickList->Items()->Get(i));
        if (FPickList->SizeGripResized()) {
            // Turns the dragged height back into whole rows for the next opening: 130 pixels at 16
            // an item gives 8. The lower bound of 1 avoids a division by zero.
            c->SetDropDownRows(FPickList->ClientHeight() / std::max(1, FPickList->ItemHeight()));
            c->SetDropDownWidth(FPickList->Width());
        }
    }
    // The state is cleared before anything is written. If a handler called during the write asks
    // for CloseUp again, it finds no open list and returns.
    FActiveList->SetVisible(false);
    FDroppedDown = false;
    FListVisible = false;
    if (FActiveList == FDataList) {
        FDataListIntf->ReleaseList();
        if (FLookupSource) FLookupSource->SetDataSet(nullptr);
    }
    Invalidate();
    // Gives back the HideCaret call DropDown makes for the calculator. Windows counts those calls,
    // so each needs its ShowCaret before the caret appears again.
    if (HandleAllocated()) ShowCaret(Handle());
    if (!c || !g) return;

    if (Accept) {
        if (FActiveList == FDataList) {
            DataListAccept(c, chosen, chosenText);
        } else if (FActiveList == FPopupMonthCalendar) {
            if (c->CanModify(true) && g->CanEditCurrentCell()) {
                TField* f = c->Field();
                // The time of day stays what the field holds: picking a day
                // never resets a stored time to midnight.
                const double time = f && !f->IsNull() ? TimeOf(f->AsDateTime()) : 0;
                // The whole part of a date value is the day and the fraction the time. A stored
                // 45000.75 with day 45010 picked gives 45010.75.
                const TDateTime day = DateOf(FPopupMonthCalendar->Date());
                c->UpdateDataValues(DateToStr(day), Variant::FromDate(day + time), false);
                // The text is read back from the column after the write, so the cell shows the
                // value in the column's own format and not as DateToStr wrote it.
                const String shown = c->ColumnEditText();
                SetText(shown);
                g->SetEditTextValue(shown);
                SelectAll();
            }
        } else if (FActiveList == FPopupCalculator) {
            auto* intf = dynamic_cast<IPopupCalculatorLx*>(FPopupCalculator);
            if (intf && c->CanModify(true) && g->CanEditCurrentCell()) {
                const Variant v = intf->GetValue();
                // A calculator result that isn't a number is dropped and the cell keeps its text.
                if (v.IsNumeric()) {
                    SetEditText(FloatToStr(v.AsDouble()));
                    SelectAll();
                }
            }
        } else if (FActiveList == FPickList) {
            if (!chosen.IsNull() && g->CanEditCurrentCell()) {
                // With a key list the editor still receives the text the user saw, not the key.
                // The key held in chosen only shows here that something was picked.
                if (c->KeyList()->Count() > 0) {
                    const int i = FPickList->ItemIndex();
                    if (i >= 0) {
                        SetEditText(FPickList->Items()->Get(i));
                        UpdateImageIndex();
                    }
                } else {
                    SetEditText(chosen.AsString());
                    UpdateImageIndex();
                }
            }
        }
    } else if (FActiveList == FPickList || FActiveList == FDataList) {
        // A cancelled list gives the cell back the text the grid holds, undoing what browsing the
        // list may have put in the window.
        SetText(g->EditText());
    }
    if (g->CanFocus() && Visible()) SetFocus();
}

// Forgets components as they are freed, so that later code finds null and not a dead object. A
// list removed while open is marked closed directly, since CloseUp would have to call into it.
void TDBGridInplaceEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TInplaceEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FPickList) FPickList = nullptr;
    if (AComponent == FPopupCalculator) FPopupCalculator = nullptr;
    if (AComponent == FPopupMonthCalendar) FPopupMonthCalendar = nullptr;
    if (AComponent == FMRUListControl) FMRUListControl = nullptr;
    if (AComponent == FLookupSource) FLookupSource = nullptr;
    if (AComponent == FDataList) {
        // Both pointers refer to the same list, one as a control and one as an interface, and must
        // be cleared together.
        FDataList = nullptr;
        FDataListIntf = nullptr;
        if (FEditStyle == esDataList && !ComponentState().Contains(csDestroying)) FEditStyle = esSimple;
    }
    // Compares with the component itself, because the pointers to the single lists may already
    // have been cleared above.
    if (AComponent == FActiveList) {
        FActiveList = nullptr;
        FListVisible = false;
        FDroppedDown = false;
    }
}

// ---------------------------------------------------------------- painting

void TDBGridInplaceEdit::WMPaint(TWMPaint& Message) {
    // With a device context supplied by the sender the overlay goes there. Otherwise the window
    // paints itself first and the overlay follows; the other way round the text painting would
    // cover it.
    if (Message.DC()) {
        PaintOverlay(Message.DC());
        return;
    }
    TInplaceEdit::WMPaint(Message);
    PaintOverWindow(this, [this](TCanvas* Canvas) { PaintOverlay(Canvas); });
}

void TDBGridInplaceEdit::PaintOverlay(TCanvas* Canvas) {
    // Drawn before the picture tests below, which return early, so a column without images still
    // gets its mark.
    PaintHighlightRequired(Canvas);
    TColumnLx* c = CurColumn();
    if (!c || !c->ImageList() || !c->ShowImageAndText() || FImageIndex < 0 || !Visible()) return;
    TCustomImageList* images = c->ImageList();
    TRect r(2, 0, images->Width() + 2, Height());
    TCustomDBGridLx* g = DBGrid();
    // Mirrors the strip: at a client width of 100 and 16-pixel images, 2 to 18 becomes 82 to 98.
    if (g && g->UseRightToLeftAlignment()) r = TRect(ClientWidth() - r.Right, 0, ClientWidth() - r.Left, Height());
    // The image area lies outside the text rectangle: the window leaves it
    // in the editor's colour, so only the picture is drawn.
    DrawImageCentered(Canvas->Handle(), r, images, false, FImageIndex);
}

void TDBGridInplaceEdit::PaintHighlightRequired(TCanvas* Canvas) {
    TColumnLx* c = CurColumn();
    TCustomDBGridLx* g = DBGrid();
    if (!c || !g) return;
    bool draw = false;
    TField* f = c->Field();
    TDataSet* ds = g->DataLink()->Active() ? g->DataLink()->DataSet() : nullptr;
    // The mark shows only while a record is being edited or inserted and its required field is
    // still null. A data set that is just being browsed gets none by this rule.
    if (c->HighlightRequired() && ds && (ds->State() == dsEdit || ds->State() == dsInsert) && f && f->Required() &&
        f->IsNull())
        draw = true;
    // The handler receives the result so far and may turn it either way. It is also given the text
    // in the editor, which can be ahead of the field's value during typing.
    if (c->OnCheckDrawRequiredState) c->OnCheckDrawRequiredState(this, Text(), draw);
    if (!draw) return;
    const TRect area = TextAreaRect();
    // Runs along the last pixel row of the client area and keeps within the text area, clear of
    // the buttons and the picture.
    DrawRequiredValueMark(Canvas, area.Left + 2, area.Right - 3, ClientHeight() - 1);
}
