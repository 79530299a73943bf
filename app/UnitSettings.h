#pragma once
// The settings window: the pause before a failed command is tried again,
// whether the USB reception is shown, the automatic start of the ohmmeter,
// the hot keys of the comparison's start and stop, and the decimals of Rоп
// per range.
//
// The retry pause is the main window's business: its "Настройки..." command
// puts the pause into IntEdit1, shows this window modally, reads the value
// back and writes it to the settings file. The check boxes and hot keys are
// written by the main window when the program closes; the decimals go to
// the main window's per-range store when this window closes.

#include "platform/ui/Forms.h"

#include <vector>

class TCheckBox;
class TComboBox;
class TIntEdit;
class TLabel;

// A two-column list of key/value rows under a title row: keys shaded and
// fixed, values chosen from a pick list in an in-place drop-down list on
// the current row (a value cannot be typed). As in any grid, the keys move
// between the rows, on the list as on its pick list: Up, Down, Page Up,
// Page Down, Ctrl+Home, Ctrl+End and the wheel; Alt+Down, Alt+Up and F4
// open and close the pick list, and a value changes only when an entry of
// the open list is chosen.
class TValueListEditor : public TCustomControl {
public:
    explicit TValueListEditor(TComponent* AOwner);

    // Row 0 is the title; rows 1..RowCount()-1 hold the pairs.
    int RowCount() const { return static_cast<int>(FKeys.size()) + 1; }
    String Keys(int Row) const;
    String Values(int Row) const;
    void SetValues(int Row, const String& Value);
    int InsertRow(const String& Key, const String& Value);
    void Clear();

    String TitleCaption(int Col) const { return FTitles[Col == 0 ? 0 : 1]; }
    void SetTitleCaptions(const String& KeyTitle, const String& ValueTitle);
    int ColWidths(int Col) const { return FColWidths[Col == 0 ? 0 : 1]; }
    void SetColWidths(int Col, int Width);
    int DefaultRowHeight() const { return FRowHeight; }

    // The values a row may take, the same for every row.
    std::vector<String> PickList;

    // The current row (1-based); the pick list sits on it.
    int Row() const { return FRow; }
    void SetRow(int Row);
    // The in-place drop-down list of the current row.
    TComboBox* Editor() const { return FEditor; }
    // The rectangle of a cell in client coordinates.
    TRect CellRect(int Col, int Row) const;

    TNotifyEvent OnValueChange;

    // A key pressed on the list or on its pick list: true when it moved to
    // another row, opened or closed the pick list, or would have stepped
    // the value (which only a choice in the open list changes).
    bool ListKey(Word Key, TShiftState Shift);
    // The wheel turned over the list or its pick list: the row moves.
    void ListWheel(int WheelDelta);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void WMGetDlgCode(TMessage& Message) override;

private:
    std::vector<String> FKeys, FValues;
    String FTitles[2];
    int FColWidths[2] = {64, 64};
    int FRowHeight = 17;
    int FRow = 0;
    TComboBox* FEditor = nullptr;
    bool FPlacing = false;
    void PlaceEditor();
    void EditorChanged();
};

class TFormSettings : public TForm {
public:
    explicit TFormSettings(TComponent* AOwner);
    ~TFormSettings() override;

    TLabel* Label1 = nullptr;
    TIntEdit* IntEdit1 = nullptr;  // retry pause, ms
    TCheckBox* CB_ShowUSBExchange = nullptr;
    TCheckBox* CB_OhmmeterAutoStartMeas = nullptr;
    TComboBox* CB_short_cut_start_compare = nullptr;
    TComboBox* CB_short_cut_stop_compare = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TValueListEditor* ValueListEditor1 = nullptr;

    // The retry pause as the window shows it; the main window's
    // "Настройки..." command fills and reads it around the modal show.
    int RetryPause() const;
    void SetRetryPause(int Ms);

    void FormCreate(TObject* Sender);
    void CB_short_cut_start_compareChange(TObject* Sender);
    void CB_short_cut_stop_compareChange(TObject* Sender);
    void CB_ShowUSBExchangeClick(TObject* Sender);
    // The window does not go with a retry pause that is no whole number
    // of milliseconds in the allowed range: it says so and keeps the edit.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyPress(TObject* Sender, WideChar& Key);

    // Fills the value list from the main window's ranges and decimals.
    void FillDigits();
};

// The virtual-key codes of the comparison's start and stop hot keys
// (F2 = 113 .. F12 = 123), 0 for none.
extern int ShortCutStartCompare;
extern int ShortCutStopCompare;

// The key code of an item of the hot-key lists ("Нет", "F2" .. "F12"), and
// the hint of a button with that key.
int HotKeyCode(int ItemIndex);
String HotKeyHint(const String& Hint, int Code);

extern TFormSettings* FormSettings;
