#pragma once
// The grid's find window: a text with its history, the column or all
// columns, the kind of match, the direction, case and display format. One
// window serves every grid of the program; it stays after closing.

#include "grid/DBGridLxCenter.h"
#include "platform/ui/Forms.h"

#include <vector>

class TButton;
class TLabel;
class TDBComboBoxLx;
class TDBCheckBoxLx;
class TColumnLx;
class TCustomDBGridLx;

class TDBGridLxFindDlg : public TForm {
public:
    explicit TDBGridLxFindDlg(TComponent* AOwner);

    // ColumnFieldName and ColumnFields are taken and not used: the window
    // offers the grid's visible columns.
    void Execute(TCustomDBGridLx* AGrid, const String& Text, const String& ColumnFieldName,
                 const TColumnFieldsArrLx& ColumnFields, bool Modal);
    void FillColumnsList();
    void FillFindColumnsList();
    // One search from the current cell; Ctrl reverses the direction.
    void bFindClick(bool CtrlHeld);
    TCustomDBGridLx* Grid() const { return FGrid; }

    TDBComboBoxLx* cbText;
    TButton* bFind;
    TButton* bCancel;
    TLabel* Label1;
    TDBComboBoxLx* cbFindIn;
    TLabel* Label2;
    TDBComboBoxLx* cbMatchinType;
    TLabel* cbMatchType;
    TDBComboBoxLx* cbFindDirection;
    TLabel* Label3;
    TDBCheckBoxLx* cbCharCase;
    TDBCheckBoxLx* cbUseFormat;
    // The tree row: shown only over data shown as a tree, which none of the
    // program's data sets is; the window is cut above it.
    TLabel* Label4;
    TDBComboBoxLx* dbcTreeFindRange;
    // No search has succeeded since the settings last changed.
    bool IsFirstTry = true;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    TCustomDBGridLx* FGrid = nullptr;
    std::vector<TColumnLx*> FColumns;
    bool FModal = false;
    int FSourceHeight = 0;
};

// The one find window, nullptr before the first find command.
TDBGridLxFindDlg* DBGridLxFindDlg();
// The find command's default executor: makes the window on first use and
// opens it over the grid.
void DefaultExecuteDBGridLxFindDialog(TCustomDBGridLx* AGrid, const String& Text, const String& ColumnFieldName,
                                      const TColumnFieldsArrLx& ColumnFields, bool Modal);
// Installs the default executor as the grids' find command (once; a
// replacement installed before stays).
void InitDBGridLxFindDlgs();
