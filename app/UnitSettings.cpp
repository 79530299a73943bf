// The settings window and its value list.
#include "app/UnitSettings.h"

#include "app/UnitMain.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// Lets the operator edit the retry pause, the hot keys, two options and the decimals of each
// range, the last in a two-column list with a combo box laid over the current row. FormCreate
// loads the controls from the settings file and the main window. Hot keys and the USB display
// option act on the main window as soon as they change, while the decimals are handed over in
// FormClose, after FormCloseQuery has accepted the pause. The pause itself goes back through the
// AskRetryPause callback once the modal window has closed.
TFormSettings* FormSettings = nullptr;
int ShortCutStartCompare = 0;
int ShortCutStopCompare = 0;

namespace {

constexpr int HotKeyItems = 12;  // "Нет", "F2" .. "F12"
const String StartHint = QStringLiteral("Начать компарирование");
const String StopHint = QStringLiteral("Остановить компарирование");

// Applies a hot key to the main window's menu item and tool button.
void ApplyHotKey(TMenuItem* Item, TControl* Button, const String& Hint, int Code) {
    // Code 0 stands for no key: it removes the shortcut from the item, and the hint then carries
    // no key name.
    if (Item) Item->SetShortCut(Code ? ShortCut(static_cast<Word>(Code), TShiftState()) : 0);
    if (Button) Button->SetHint(HotKeyHint(Hint, Code));
}

}  // namespace

// Item 0 is "Нет" and item n is F(n+1). The function keys' codes run on from VK_F1 = 112, so item
// 1 gives 113 (F2) and item 11 gives 123 (F12). An index of -1 or beyond the list gives 0, no key.
int HotKeyCode(int ItemIndex) {
    return ItemIndex >= 1 && ItemIndex < HotKeyItems ? 112 + ItemIndex : 0;
}

// Turns the code back into the key's number: 116 - 111 = 5, so the hint ends in " (F5)".
String HotKeyHint(const String& Hint, int Code) {
    return Code ? Hint + QStringLiteral(" (F") + IntToStr(Code - 111) + u')' : Hint;
}

// ------------------------------------------------------------------ value list

namespace {

// The pick list on the list's current row: its keys and wheel are the
// list's first.
class TValueListPickList : public TComboBox {
public:
    explicit TValueListPickList(TValueListEditor* List) : TComboBox(List), FList(List) {}

protected:
    // The base class goes first, so a key it has consumed (set to 0) does not move the list as
    // well. Clearing Key after ListKey takes it keeps the combo box from also acting on it and
    // changing the value of the row being left.
    void KeyDown(Word& Key, TShiftState Shift) override {
        TComboBox::KeyDown(Key, Shift);
        if (Key != 0 && FList->ListKey(Key, Shift)) Key = 0;
    }
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override {
        if (TComboBox::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
        FList->ListWheel(WheelDelta);
        // The wheel is reported as handled even when the row cannot move, so that turning it at
        // either end of the list does not change the picked value.
        return true;
    }

private:
    TValueListEditor* FList;
};

}  // namespace

TValueListEditor::TValueListEditor(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    FColor = clWindow;
    FEditor = new TValueListPickList(this);
    FEditor->SetStyle(csDropDownList);
    FEditor->SetVisible(false);
    FEditor->OnChange = [this](TObject*) { EditorChanged(); };
}

// Row numbers count the title as row 0, so data row n lies at index n - 1 of the vectors. The
// title row and rows past the end give an empty string.
String TValueListEditor::Keys(int Row) const {
    return Row >= 1 && Row < RowCount() ? FKeys[std::size_t(Row - 1)] : String();
}

String TValueListEditor::Values(int Row) const {
    return Row >= 1 && Row < RowCount() ? FValues[std::size_t(Row - 1)] : String();
}

// Rows that do not exist are ignored. The editor covers the current row's cell, so it has to be
// refilled when that row's value changes. OnValueChange is not raised here, only for a pick made
// in the editor.
void TValueListEditor::SetValues(int Row, const String& Value) {
    if (Row < 1 || Row >= RowCount()) return;
    FValues[std::size_t(Row - 1)] = Value;
    if (Row == FRow) PlaceEditor();
    Invalidate();
}

int TValueListEditor::InsertRow(const String& Key, const String& Value) {
    FKeys.push_back(Key);
    FValues.push_back(Value);
    // The first row added becomes the current one; 0 means that there is none.
    if (FRow == 0) FRow = 1;
    PlaceEditor();
    Invalidate();
    return RowCount() - 1;
}

void TValueListEditor::Clear() {
    FKeys.clear();
    FValues.clear();
    FRow = 0;
    PlaceEditor();
    Invalidate();
}

void TValueListEditor::SetTitleCaptions(const String& KeyTitle, const String& ValueTitle) {
    FTitles[0] = KeyTitle;
    FTitles[1] = ValueTitle;
    Invalidate();
}

void TValueListEditor::SetColWidths(int Col, int Width) {
    FColWidths[Col == 0 ? 0 : 1] = Width;
    PlaceEditor();
    Invalidate();
}

void TValueListEditor::SetRow(int Row) {
    // This refusal is what lets the key and wheel code pass any target: with an empty list, for
    // instance, the last row works out as 0 and nothing happens.
    if (Row < 1 || Row >= RowCount() || Row == FRow) return;
    FRow = Row;
    PlaceEditor();
    Invalidate();
}

TRect TValueListEditor::CellRect(int Col, int Row) const {
    // One pixel of grid line after every cell.
    const int left = Col == 0 ? 0 : FColWidths[0] + 1;
    // Each row takes FRowHeight + 1 pixels, the title included. Across, a first column 128 wide
    // puts the second at 129. MouseDown and the page size in ListKey divide by the same step and
    // must change with it.
    const int top = Row * (FRowHeight + 1);
    return TRect(left, top, left + FColWidths[Col == 0 ? 0 : 1], top + FRowHeight);
}

// Moves the one combo box to the current row and refills it, or hides it when there is no current
// row. Anything that changes the rows, the current row or the column widths has to call this.
void TValueListEditor::PlaceEditor() {
    if (FPlacing) return;
    // While set, a change event from the refilling below is ignored by EditorChanged, which would
    // otherwise write a passing selection into the row; a nested call returns at once.
    FPlacing = true;
    if (FRow < 1 || FRow >= RowCount()) {
        FEditor->SetVisible(false);
    } else {
        FEditor->SetParent(this);
        FEditor->Items()->Clear();
        // The choices are copied from PickList at every placement, so a change to PickList shows
        // only after the next one.
        for (const String& v : PickList) FEditor->Items()->Add(v);
        const String value = Values(FRow);
        // A value that is not among the choices gives index -1: the combo box shows no selection,
        // but the stored value stays until the operator picks another.
        FEditor->SetItemIndex(FEditor->Items()->IndexOf(value));
        const TRect r = CellRect(1, FRow);
        // One pixel taller at the top and the bottom, so that the combo box covers the grid lines
        // around its cell.
        FEditor->SetBounds(r.Left, r.Top - 1, r.Width(), r.Height() + 2);
        FEditor->SetVisible(true);
    }
    FPlacing = false;
}

void TValueListEditor::EditorChanged() {
    if (FPlacing || FRow < 1 || FRow >= RowCount()) return;
    const int i = FEditor->ItemIndex();
    if (i < 0) return;
    FValues[std::size_t(FRow - 1)] = FEditor->Items()->Strings(i);
    Invalidate();
    if (OnValueChange) OnValueChange(this);
}

void TValueListEditor::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TValueListEditor::Paint() {
    TCanvas* c = Canvas();
    const TRect client = ClientRect();
    c->Brush()->SetColor(clWindow);
    c->FillRect(client);
    c->Font()->Assign(Font());
    for (int row = 0; row < RowCount(); ++row) {
        for (int col = 0; col < 2; ++col) {
            TRect r = CellRect(col, row);
            const bool fixed = row == 0 || col == 0;
            c->Brush()->SetColor(fixed ? clBtnFace : clWindow);
            c->FillRect(r);
            if (row == 0) {
                // The edge is drawn with a copy, so that r stays as it is for the text below.
                TRect e = r;
                DrawEdge(c->Handle(), e, BDR_RAISEDINNER, BF_RECT);
            }
            const String text = row == 0 ? FTitles[col] : (col == 0 ? Keys(row) : Values(row));
            c->Font()->SetColor(clWindowText);
            c->TextRect(r, r.Left + 2, r.Top + 2, text);
        }
    }
    // Grid lines right of and under every cell.
    c->Pen()->SetColor(clBtnFace);
    // The title row is counted in RowCount, so this is the first pixel below the last grid line.
    const int bottom = RowCount() * (FRowHeight + 1);
    for (int col = 0; col < 2; ++col) {
        const int x = CellRect(col, 0).Right;
        c->MoveTo(x, 0);
        c->LineTo(x, bottom);
    }
    for (int row = 0; row < RowCount(); ++row) {
        const int y = CellRect(0, row).Bottom;
        c->MoveTo(0, y);
        // LineTo leaves out its end point; the extra pixel carries the line across the second
        // column's grid line.
        c->LineTo(CellRect(1, 0).Right + 1, y);
    }
}

void TValueListEditor::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    const int row = Y / (FRowHeight + 1);
    // A click on the title divides to 0 and is ignored; one below the last row is refused by
    // SetRow.
    if (row >= 1) SetRow(row);
}

void TValueListEditor::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key != 0 && ListKey(Key, Shift)) Key = 0;
}

bool TValueListEditor::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    ListWheel(WheelDelta);
    return true;
}

// The arrows move between the rows, not to the window's next control.
void TValueListEditor::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

// Handles a key for the list and for its combo box alike and returns true when the key is used up,
// even if the row stays where it is. Keys such as Tab, Enter and Esc give false and go on to their
// usual handling.
bool TValueListEditor::ListKey(Word Key, TShiftState Shift) {
    const bool alt = Shift.Contains(ssAlt), ctrl = Shift.Contains(ssCtrl);
    // Alt with an arrow, or F4 alone, opens or closes the current row's choices. With no current
    // row the combo box is hidden, and the key is only swallowed.
    if ((alt && (Key == VK_UP || Key == VK_DOWN)) || (Key == VK_F4 && Shift.Empty())) {
        if (FEditor->Visible()) {
            if (FEditor->CanFocus()) FEditor->SetFocus();
            FEditor->SetDroppedDown(!FEditor->DroppedDown());
        }
        return true;
    }
    if (alt) return false;
    // A page is the rows the list shows under its title.
    const int page = std::max(1, ClientHeight() / (FRowHeight + 1) - 1);
    const int last = RowCount() - 1;
    switch (Key) {
        case VK_UP: SetRow(std::max(1, FRow - 1)); return true;
        case VK_DOWN: SetRow(std::min(last, FRow + 1)); return true;
        case VK_PRIOR: SetRow(std::max(1, FRow - page)); return true;
        case VK_NEXT: SetRow(std::min(last, FRow + page)); return true;
        case VK_HOME:
        case VK_END:
            // Home and End move only with Ctrl; without it they are swallowed, so that they do not
            // change the combo box's selection.
            if (ctrl) SetRow(Key == VK_HOME ? 1 : last);
            return true;
        default: break;
    }
    // A letter or digit would pick the entry it begins.
    return !ctrl && ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z') || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9));
}

void TValueListEditor::ListWheel(int WheelDelta) {
    if (WheelDelta > 0)
        SetRow(std::max(1, FRow - 1));
    else if (WheelDelta < 0)
        SetRow(std::min(RowCount() - 1, FRow + 1));
}

// ------------------------------------------------------------------ the window

TFormSettings::TFormSettings(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FormSettings"));
    SetCaption(QStringLiteral("Настройки"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    // The window has to see key presses before the focused control does, or FormKeyPress would
    // miss Enter and Esc typed in an edit.
    SetKeyPreview(true);
    SetClientWidth(298);
    SetClientHeight(384);

    Label1 = NewLabel(this, 8, 12, QStringLiteral("Период повтора неудачной команды, мсек.:"));
    IntEdit1 = new TIntEdit(this);
    IntEdit1->SetName(QStringLiteral("IntEdit1"));
    IntEdit1->SetParent(this);
    IntEdit1->SetBounds(234, 8, 56, 21);

    auto checkBox = [this](const String& name, int top, const String& caption) {
        auto* c = new TCheckBox(this);
        c->SetName(name);
        c->SetParent(this);
        c->SetBounds(8, top, 282, 17);
        c->SetCaption(caption);
        return c;
    };
    CB_ShowUSBExchange = checkBox(QStringLiteral("CB_ShowUSBExchange"), 38, QStringLiteral("Отображать обмен по USB"));
    // Set before the handler is attached, so this default does not reach the main window;
    // FormCreate passes on the stored setting.
    CB_ShowUSBExchange->SetChecked(true);
    CB_ShowUSBExchange->OnClick = [this](TObject* s) { CB_ShowUSBExchangeClick(s); };
    CB_OhmmeterAutoStartMeas = checkBox(QStringLiteral("CB_OhmmeterAutoStartMeas"), 60,
                                        QStringLiteral("Автозапуск измерения в режиме омметра"));

    auto hotKeyList = [this](const String& name, int top) {
        auto* c = new TComboBox(this);
        c->SetName(name);
        c->SetParent(this);
        c->SetStyle(csDropDownList);
        c->SetBounds(8, top, 50, 21);
        c->Items()->Add(QStringLiteral("Нет"));
        // HotKeyCode relies on this order, and HotKeyItems on the count: "Нет" and the eleven keys
        // F2 to F12 make 12.
        for (int f = 2; f <= 12; ++f) c->Items()->Add(u'F' + IntToStr(f));
        c->SetItemIndex(0);
        return c;
    };
    CB_short_cut_start_compare = hotKeyList(QStringLiteral("CB_short_cut_start_compare"), 84);
    CB_short_cut_start_compare->OnChange = [this](TObject* s) { CB_short_cut_start_compareChange(s); };
    Label2 = NewLabel(this, 62, 88, QStringLiteral("горячая клавиша запуска компарирования"));
    CB_short_cut_stop_compare = hotKeyList(QStringLiteral("CB_short_cut_stop_compare"), 110);
    CB_short_cut_stop_compare->OnChange = [this](TObject* s) { CB_short_cut_stop_compareChange(s); };
    Label3 = NewLabel(this, 62, 114, QStringLiteral("горячая клавиша остановки компарирования"));

    Label4 = NewLabel(this, 8, 142, QStringLiteral("Число знаков после запятой по пределам:"));
    ValueListEditor1 = new TValueListEditor(this);
    ValueListEditor1->SetName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->SetParent(this);
    ValueListEditor1->SetTitleCaptions(QStringLiteral("Предел"), QStringLiteral("Число знаков"));
    ValueListEditor1->SetColWidths(0, 128);
    ValueListEditor1->SetColWidths(1, 148);
    for (int d = 5; d <= 11; ++d) ValueListEditor1->PickList.push_back(IntToStr(d));
    // Room for the title and 11 ranges, one grid line each, plus 4 pixels for the sunken border.
    // The width adds up likewise: 128 + 148 + 2 grid lines + 4 = 282.
    ValueListEditor1->SetBounds(8, 160, 282, 12 * (ValueListEditor1->DefaultRowHeight() + 1) + 4);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnKeyPress = [this](TObject* s, WideChar& k) { FormKeyPress(s, k); };
}

TFormSettings::~TFormSettings() {
    // The callback set in FormCreate holds this window's pointer, so it must go before the window
    // does.
    if (FormMain) FormMain->AskRetryPause = nullptr;
    if (FormSettings == this) FormSettings = nullptr;
}

int TFormSettings::RetryPause() const {
    return static_cast<int>(IntEdit1->Value());
}

void TFormSettings::SetRetryPause(int Ms) {
    IntEdit1->SetValue(Ms);
}

void TFormSettings::FormCreate(TObject*) {
    TIniFile ini(SettingsFileName());
    CB_ShowUSBExchange->SetChecked(ini.ReadBool(QStringLiteral("Data"), QStringLiteral("process USB"), true));
    CB_ShowUSBExchangeClick(CB_ShowUSBExchange);
    CB_OhmmeterAutoStartMeas->SetChecked(ini.ReadBool(QStringLiteral("Data"), QStringLiteral("auto start"), false));
    // A key index the lists do not have reads as "Нет".
    auto hotKey = [&ini](const String& key) {
        const int i = ini.ReadInteger(QStringLiteral("Form"), key, 0);
        return i >= 0 && i < HotKeyItems ? i : 0;
    };
    CB_short_cut_start_compare->SetItemIndex(hotKey(QStringLiteral("ShortCutStartCompare")));
    // The handler is called here to carry the loaded key to the main window. The start key goes
    // first, so if the file names the same key for both, the stop key loaded after it keeps the
    // key and the start list falls back to "Нет".
    CB_short_cut_start_compareChange(CB_short_cut_start_compare);
    CB_short_cut_stop_compare->SetItemIndex(hotKey(QStringLiteral("ShortCutStopCompare")));
    CB_short_cut_stop_compareChange(CB_short_cut_stop_compare);
    FillDigits();
    // The main window's "Настройки..." asks the retry pause through here.
    if (FormMain)
        FormMain->AskRetryPause = [this](int Preset, int& Value) {
            SetRetryPause(Preset);
            // The modal result is not looked at and the answer is true every time: however the
            // window is closed, the pause in the edit is the one taken.
            ShowModal();
            Value = RetryPause();
            return true;
        };
}

void TFormSettings::FillDigits() {
    ValueListEditor1->Clear();
    // Range n goes to row n + 1, below the title, and FormClose reads it back by the same rule.
    // Ranges missing from the main window's list still get a row, with an empty key, so that the
    // numbering holds.
    for (int range = 0; range < 11; ++range) {
        const String key = FormMain && range < FormMain->Combo_Res->Items()->Count()
                               ? FormMain->Combo_Res->Items()->Strings(range)
                               : String();
        const int digits = FormMain ? FormMain->TableDigits[range] : 0;
        ValueListEditor1->InsertRow(key, IntToStr(digits));
    }
    ValueListEditor1->SetRow(1);
}

void TFormSettings::CB_ShowUSBExchangeClick(TObject*) {
    if (FormMain) FormMain->ShowUSBExchange = CB_ShowUSBExchange->Checked();
}

void TFormSettings::CB_short_cut_start_compareChange(TObject*) {
    ShortCutStartCompare = HotKeyCode(CB_short_cut_start_compare->ItemIndex());
    if (FormMain) ApplyHotKey(FormMain->NStart_Compare, FormMain->TB_Compare, StartHint, ShortCutStartCompare);
    // The two commands never share a key: the list changed last keeps it.
    if (ShortCutStartCompare != 0 && ShortCutStartCompare == ShortCutStopCompare) {
        CB_short_cut_stop_compare->SetItemIndex(0);
        // Called so that the global code, the menu item and the hint lose the key too. The other
        // handler then finds its own code 0 and does not call back, which ends the recursion.
        CB_short_cut_stop_compareChange(CB_short_cut_stop_compare);
    }
}

void TFormSettings::CB_short_cut_stop_compareChange(TObject*) {
    ShortCutStopCompare = HotKeyCode(CB_short_cut_stop_compare->ItemIndex());
    if (FormMain) ApplyHotKey(FormMain->NStop, FormMain->TB_Stop, StopHint, ShortCutStopCompare);
    if (ShortCutStopCompare != 0 && ShortCutStopCompare == ShortCutStartCompare) {
        CB_short_cut_start_compare->SetItemIndex(0);
        CB_short_cut_start_compareChange(CB_short_cut_start_compare);
    }
}

void TFormSettings::FormCloseQuery(TObject*, bool& CanClose) {
    // "12-5" reads as no number, which the edit would give as 0: a pause
    // the operator never asked for.
    bool ok = false;
    // The text itself is parsed, not the edit's Value, so that bad input can be told from a typed
    // 0. Spaces around the number are allowed; an empty text fails.
    const int pause = IntEdit1->Text().trimmed().toInt(&ok);
    if (ok && pause >= 0 && pause <= TLinkState::MaxRetryPause) return;
    CanClose = false;
    MessageDlg(QStringLiteral("Период повтора неудачной команды - целое число миллисекунд от 0 до ") +
                   IntToStr(TLinkState::MaxRetryPause) + u'.',
               mtError, TMsgDlgButtons{mbOK});
    // The window stays open with the whole entry selected, so that typing replaces it.
    if (IntEdit1->CanFocus()) IntEdit1->SetFocus();
    IntEdit1->SelectAll();
}

void TFormSettings::FormClose(TObject*, TCloseAction&) {
    if (!FormMain) return;
    for (int range = 0; range < 11; ++range) {
        // Only the pick list's values can be there; anything else keeps the
        // decimals the range had.
        bool ok = false;
        // Row 0 is the title, hence range + 1. An untouched row still holds the text FillDigits
        // put there, so its decimals come back unchanged.
        const int digits = ValueListEditor1->Values(range + 1).toInt(&ok);
        if (ok && digits >= 0 && digits <= 18) FormMain->TableDigits[range] = static_cast<Byte>(digits);
    }
    // The main window's edit takes on the new decimals of the range chosen now, without waiting
    // for the range to be changed.
    FormMain->FE_R20->SetDigits(FormMain->TableDigits[FormMain->ChosenRange()]);
}

void TFormSettings::FormKeyPress(TObject*, WideChar& Key) {
    // Esc (27) and Enter (13) do the same: both pass FormCloseQuery and hand the decimals over in
    // FormClose, so Esc does not discard what was changed.
    if (Key == QChar(27) || Key == QChar(13)) Close();
}
