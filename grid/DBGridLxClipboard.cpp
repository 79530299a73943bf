// The grid's clipboard commands and edit actions: the checks that enable
// them, the keyboard's and the indicator-title menu's way to them, and the
// press on the indicator title.

#include "grid/DBGridLx.h"

#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxSelection.h"
#include "gridcore/DbUtilsLx.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Menus.h"

bool TCustomDBGridLx::CheckCopyAction() { return FDataLink->Active(); }

bool TCustomDBGridLx::CheckPasteAction() {
    TDataSet* ds = DataSet();
    if (!FDataLink->Active() || !ds || FReadOnly || !ds->CanModify() || !(DBGridLxClipboardProcs.HasGridData && DBGridLxClipboardProcs.HasGridData())) return false;
    return ds->State() == dsInsert || FAllowedOperations.Contains(alopUpdateLx);
}

bool TCustomDBGridLx::CheckCutAction() { return CheckCopyAction() && CheckDeleteAction(); }

bool TCustomDBGridLx::CheckSelectAllAction() {
    TDataSet* ds = DataSet();
    return FDataLink->Active() && ds && !ds->IsEmpty() && FAllowedSelections.Contains(gstAll);
}

bool TCustomDBGridLx::CheckDeleteAction() {
    TDataSet* ds = DataSet();
    if (!FDataLink->Active() || !ds || FReadOnly || ds->IsEmpty() || !ds->CanModify()) return false;
    switch (Selection()->SelectionType()) {
        case gstRecordBookmarks:
        case gstAll: return FAllowedOperations.Contains(alopDeleteLx);
        case gstRectangle:
        case gstColumns: return FAllowedOperations.Contains(alopUpdateLx);
        case gstNon: return false;
    }
    return false;
}

TDBGridLxClipboardProcsLx DBGridLxClipboardProcs;

void TCustomDBGridLx::CopyToClipboard() {
    if (DBGridLxClipboardProcs.Copy) DBGridLxClipboardProcs.Copy(this, false);
}
void TCustomDBGridLx::PasteFromClipboard() {
    if (DBGridLxClipboardProcs.Paste) DBGridLxClipboardProcs.Paste(this, false);
}
void TCustomDBGridLx::CutToClipboard() {
    if (DBGridLxClipboardProcs.Cut) DBGridLxClipboardProcs.Cut(this, false);
}
void TCustomDBGridLx::DeleteGridSelection() {
    if (DBGridLxClipboardProcs.Delete) DBGridLxClipboardProcs.Delete(this, false);
}

void TCustomDBGridLx::PasteKey() {
    if (FInplaceSearching)
        StartInplaceSearch(Clipboard()->AsText(), FInplaceSearchTimeOut, ltdAllLx);
    else if (CheckPasteAction() && FEditActions.Contains(geaPasteLx))
        PasteFromClipboard();
}

bool TCustomDBGridLx::IsEditActionAvailable(TDBGridLxEditAction Action) {
    switch (Action) {
        case geaCutLx: return CheckCutAction();
        case geaCopyLx: return CheckCopyAction();
        case geaPasteLx: return CheckPasteAction();
        case geaDeleteLx: return CheckDeleteAction();
        case geaSelectAllLx: return CheckSelectAllAction();
    }
    return false;
}

void TCustomDBGridLx::RunEditAction(TDBGridLxEditAction Action) {
    switch (Action) {
        case geaCutLx: CutToClipboard(); break;
        case geaCopyLx: CopyToClipboard(); break;
        case geaPasteLx: PasteFromClipboard(); break;
        case geaDeleteLx: DeleteGridSelection(); break;
        case geaSelectAllLx: SelectAll(); break;
    }
}

namespace {
// The order in which an edit action finds its command in EditActions.
const TDBGridLxEditAction kActionOrder[] = {geaCopyLx, geaPasteLx, geaCutLx, geaSelectAllLx, geaDeleteLx};

// Dataset actions aimed at the grid's data source.
bool DataLinkTakes(TDataSource* Source, TBasicAction* Action, bool Execute) {
    if (!Action || !Source || !Action->HandlesTarget(Source)) return false;
    if (Execute) Action->ExecuteTarget(Source);
    else Action->UpdateTarget(Source);
    return true;
}
}  // namespace

bool TCustomDBGridLx::ExecuteAction(TBasicAction* Action) {
    if (DataLinkTakes(DataSource(), Action, true)) return true;
    if (!Focused() || !dynamic_cast<TEditAction*>(Action)) return false;
    for (TDBGridLxEditAction a : kActionOrder) {
        if (FEditActions.Contains(a) && IsEditActionAvailable(a)) {
            RunEditAction(a);
            return true;
        }
    }
    return false;
}

bool TCustomDBGridLx::UpdateAction(TBasicAction* Action) {
    if (DataLinkTakes(DataSource(), Action, false)) return true;
    if (!Focused()) return false;
    auto* edit = dynamic_cast<TEditAction*>(Action);
    if (!edit) return false;
    for (TDBGridLxEditAction a : kActionOrder) {
        if (FEditActions.Contains(a)) {
            edit->SetEnabled(IsEditActionAvailable(a));
            return true;
        }
    }
    return false;
}

void TCustomDBGridLx::DefaultIndicatorTitleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (IndicatorTitle()->TitleButton()) {
        const auto press = [this](bool Down) {
            FIndicatorTitleDown = Down;
            InvalidateCellAt(0, 0);
        };
        press(true);
        TPopupMenu* menu = nullptr;
        try {
            FireBuildIndicatorTitleMenu(menu);
        } catch (...) {
            press(false);
            throw;
        }
        const TRect r = CellBoundsRect(0, 0);
        // Under the title, from the side where the grid's reading begins.
        const TPoint at = ClientToScreen(TPoint(UseRightToLeftAlignment() ? r.Right : r.Left, r.Bottom));
        if (menu && menu->Items()->Count() > 0) {
            // The menu holds the mouse while it is open; the click that
            // closes it is the window system's, not a press on the title.
            SetMouseCapture(false);
            menu->SetPopupComponent(this);
            try {
                menu->Popup(at.X, at.Y);
            } catch (...) {
                if (!menu->Owner()) delete menu;
                press(false);
                throw;
            }
            if (!menu->Owner()) delete menu;
            press(false);
            // The click that closed the menu over the title waits for the
            // grid: it would press the title and open the menu again.
            ExtractQueuedClickInside(this);
            return;
        }
        // No menu to show: the title is a button pressed until the release
        // (it clicks nothing; the pressed look follows the mouse).
        FIndicatorTitleDown = false;
        if (MouseCapture()) {
            FDBGridLxState = dgsTitleDown;
            FTracking = true;
            FPressedCol = 0;
            FPressedDataCol = -1;
            UpdatePressedTitle(r.Left + X, r.Top + Y);
        }
        InvalidateCellAt(0, 0);
        return;
    }
    (void)Button, (void)Shift, (void)X, (void)Y;
    if (FOptions.Contains(dgMultiSelect) && FDataLink->Active() && FAllowedSelections.Contains(gstAll)) {
        if (Selection()->SelectionType() == gstNon)
            SelectAll();
        else
            ClearSelection();
    }
}
