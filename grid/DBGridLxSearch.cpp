// Text location in the grid's data set and incremental search by typing.

#include "grid/DBGridLxCenter.h"
#include "gridext/DBGridLxFindDlgs.h"
#include "gridext/DbUtilsLx.h"
#include "platform/db/DB.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

#include <algorithm>

namespace {

// One hourglass for nested searches; the cursor comes back however the
// search ends.
int GHourglassCount = 0;
TCursor GSavedCursor = crDefault;

struct THourglass {
    THourglass() {
        if (GHourglassCount++ == 0 && Screen) {
            GSavedCursor = Screen->Cursor();
            Screen->SetCursor(crHourGlass);
        }
    }
    ~THourglass() {
        if (--GHourglassCount == 0 && Screen) Screen->SetCursor(GSavedCursor);
    }
};

}  // namespace

// The centre's search (its event, the features' or the grid's own column
// search); without a centre the features' or the column search.
bool TCustomDBGridLx::LocateText(const String& FieldName, const String& Text, int AOptions, int Direction,
                                 int Matching) {
    auto dir = static_cast<TLocateTextDirectionLx>(Direction);
    auto match = static_cast<TLocateTextMatchingLx>(Matching);
    THourglass hourglass;
    if (TDBGridLxCenter* c = Center()) return c->LocateText(this, FieldName, Text, AOptions, dir, match, lttrAllLx);
    if (TDatasetFeaturesLx* f = TDBGridLxCenter::FeaturesOf(this))
        return f->LocateText(this, FieldName, Text, AOptions, dir, match, lttrAllLx);
    return LocateTextInGridColumn(this, FieldName, Text, AOptions, dir, match, lttrAllLx);
}

void TCustomDBGridLx::ExecuteFindDialog(const String& Text, bool Modal) {
    if (TDBGridLxCenter* c = Center())
        c->ExecuteFindDialog(this, Text, Modal, String());
    else if (ExecuteDBGridLxFindDialogProc)
        ExecuteDBGridLxFindDialogProc(this, Text, Modal);
}

void TCustomDBGridLx::StartInplaceSearch(const String& ss, int TimeOut, int Direction) {
    if (!DataLink()->Active()) return;
    String newText = FInplaceSearchText + ss;
    const String oldText = FInplaceSearchText;
    bool found = false;
    if (!newText.isEmpty()) {
        TColumnLx* c = nullptr;
        if (Options().Contains(dgRowSelect))
            c = VisibleColumns().Count() > 0 ? VisibleColumns()[0] : nullptr;
        else if (SelectedIndex() >= 0 && SelectedIndex() < Columns()->Count())
            c = (*Columns())[SelectedIndex()];
        if (c) {
            found = LocateText(String(), newText, ltoCaseInsensitiveLx | ltoMatchFormatLx | ltoStopOnEscape,
                               Direction, ltmFromBegingLx);
            // The typed text takes the letter case of the value found.
            if (found) newText = c->DisplayText().left(newText.size());
        }
    }
    if (EditorMode()) LeaveEditorMode();
    FInplaceSearching = true;
    FInplaceSearchText = found ? newText : oldText;
    InvalidateRowAt(Row());
    FInplaceSearchTimeOut = TimeOut;
    if (!FInplaceSearchTimer) {
        FInplaceSearchTimer = new TTimer(this);
        FInplaceSearchTimer->SetEnabled(false);
        FInplaceSearchTimer->OnTimer = [this](TObject*) { StopInplaceSearch(); };
    }
    FInplaceSearchTimer->SetEnabled(false);
    if (TimeOut >= 0) {
        FInplaceSearchTimer->SetInterval(static_cast<Cardinal>(TimeOut));
        FInplaceSearchTimer->SetEnabled(true);
    }
}

void TCustomDBGridLx::StopInplaceSearch() {
    if (!FInplaceSearching) return;
    if (FInplaceSearchTimer) FInplaceSearchTimer->SetEnabled(false);
    FInplaceSearching = false;
    FInplaceSearchText.clear();
    InvalidateRowAt(Row());
    // The search hid an always-shown editor: it comes back.
    if (FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode && !ComponentState().Contains(csDestroying))
        EnterEditorMode();
}

bool TCustomDBGridLx::HandleInplaceSearchKeyPress(WideChar& Key) {
    TDataSet* ds = DataSet();
    const bool browse = DataLink()->Active() && ds && ds->State() == dsBrowse;
    TColumnLx* c = SelectedIndex() >= 0 && SelectedIndex() < Columns()->Count() ? (*Columns())[SelectedIndex()]
                                                                                   : nullptr;
    const bool wanted =
        FInplaceSearching || (OptionsLx().Contains(dghIncSearch) && c && !c->CanModify(false)) ||
        (OptionsLx().Contains(dghPreferIncSearch) && !Options().Contains(dgAlwaysShowEditor) && !EditorMode());
    if (browse && wanted && Key.unicode() >= 32) {
        StartInplaceSearch(String(Key), FInplaceSearching ? FInplaceSearchTimeOut : GridIncSearchTimeOut, ltdAllLx);
        Key = QChar(0);
        return true;
    }
    return false;
}

void TCustomDBGridLx::PaintInplaceSearchHighlight(TColumnLx* Column, const TRect& TextRect, int DX, int DY,
                                                  TColCellParamsLx* Params) {
    if (!FInplaceSearching || FInplaceSearchText.isEmpty() || !Column) return;
    const bool rowSelect = Options().Contains(dgRowSelect);
    TColumnLx* searched = nullptr;
    if (rowSelect)
        searched = VisibleColumns().Count() > 0 ? VisibleColumns()[0] : nullptr;
    else if (SelectedIndex() >= 0 && SelectedIndex() < Columns()->Count())
        searched = (*Columns())[SelectedIndex()];
    if (Column != searched || Params->FRow != Row()) return;
    // Only a left-aligned text has its beginning at a known place.
    if (Params->FAlignment != taLeftJustify) return;
    const String& text = Params->FText;
    if (!text.startsWith(FInplaceSearchText, Qt::CaseInsensitive)) return;
    TCanvas* c = Canvas();
    const String prefix = text.left(FInplaceSearchText.size());
    const int w = c->TextWidth(prefix);
    TRect r(TextRect.Left + DX, TextRect.Top, std::min(TextRect.Right, TextRect.Left + DX + w), TextRect.Bottom);
    if (r.Width() <= 0) return;
    c->Brush()->SetColor(GridIncSearchColor);
    const int bottom = std::min(TextRect.Bottom, TextRect.Top + DY + c->TextHeight(prefix));
    c->FillRect(TRect(r.Left, TextRect.Top + DY, r.Right, bottom));
    const TColor old = c->Font()->Color();
    c->Font()->SetColor(GridIncSearchFontColor);
    c->Brush()->SetStyle(bsClear);
    c->TextRect(r, r.Left, TextRect.Top + DY, prefix);
    c->Brush()->SetStyle(bsSolid);
    c->Font()->SetColor(old);
}

bool TCustomDBGridLx::HandleInplaceSearchKeyDown(Word& Key, TShiftState Shift) {
    const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift), alt = Shift.Contains(ssAlt);
    if (Key == 'F' && ctrl && !shift && !alt) {
        if (FInplaceSearching && OptionsLx().Contains(dghDialogFind)) {
            const String text = FInplaceSearchText;
            StopInplaceSearch();
            ExecuteFindDialog(text, false);
        } else if (OptionsLx().Contains(dghIncSearch)) {
            StartInplaceSearch(String(), -1, ltdAllLx);
        } else if (OptionsLx().Contains(dghDialogFind)) {
            ExecuteFindDialog(String(), false);
        } else {
            return false;
        }
        Key = 0;
        return true;
    }
    if (!FInplaceSearching) return false;
    if (Key == VK_RETURN && ctrl && !alt) {
        StartInplaceSearch(String(), FInplaceSearchTimeOut, shift ? ltdUpLx : ltdDownLx);
    } else if ((Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_F2) && !ctrl && !shift && !alt) {
        StopInplaceSearch();
    } else if (Key == 'V' && ctrl && !shift && !alt) {
        // The clipboard's text goes on the search text as if typed.
        const String text = Clipboard()->AsText();
        if (!text.isEmpty()) StartInplaceSearch(text, FInplaceSearchTimeOut, ltdAllLx);
    } else if (Key == VK_BACK && !ctrl && !shift && !alt) {
        int n = 1;
        if (FInplaceSearchText.size() >= 2 && FInplaceSearchText.back().isLowSurrogate()) n = 2;
        FInplaceSearchText.chop(std::min<int>(n, FInplaceSearchText.size()));
        InvalidateRowAt(Row());
        if (FInplaceSearchTimer && FInplaceSearchTimeOut >= 0) {
            FInplaceSearchTimer->SetEnabled(false);
            FInplaceSearchTimer->SetEnabled(true);
        }
    } else {
        return false;
    }
    Key = 0;
    return true;
}
