// Operations of the base grid whose behaviour is not built yet: the cell
// editor, painting, scrolling and the mouse states. Each body here is inert
// (nothing is shown, moved or scrolled) and says what it stands in for; the
// real bodies replace them topic by topic.

#include "controls/GridsLx.h"

// --- the cell editor (no editor exists yet, so there is nothing to show,
// load, store or hide)

TInplaceEdit* TCustomGridLx::NewInplaceEditor() { return nullptr; }

bool TCustomGridLx::EnsureInplaceEditor() { return false; }

void TCustomGridLx::HideInplaceEditor() {
    FInplaceCol = -1;
    FInplaceRow = -1;
}

void TCustomGridLx::SyncInplaceEditor() {}

void TCustomGridLx::StoreEditorText() {}

void TCustomGridLx::SetEditorMode(bool v) {
    if (v) EnterEditorMode();
    else LeaveEditorMode();
}

// --- painting (the grid paints nothing of its own yet)

void TCustomGridLx::PaintOutBoundary() {}

void TCustomGridLx::XorSizingLine(const TGridLayoutLx&) {}

// --- scrolling: positions change, but no window content is moved and the
// scroll bars are not set; the whole grid is repainted instead.

void TCustomGridLx::ScrollCellIntoView(const TGridCoord&, bool, bool) {}

void TCustomGridLx::ApplyTopLeftChange(const TGridCoord&, const TSize&) {
    InvalidateWholeGrid();
    AfterTopLeftChanged();
}

void TCustomGridLx::ScrollDataArea(int, int, const TGridLayoutLx&) { InvalidateWholeGrid(); }

void TCustomGridLx::AfterTopLeftChanged() {}

void TCustomGridLx::RecalcScrollBars() {}

bool TCustomGridLx::AllowsDoubleClickMessage(TWMMouse&) { return true; }

// --- mouse states (no sizing or moving starts yet)

void TCustomGridLx::DetectSizingState(int, int, TGridState&, int&, int&, int&, const TGridLayoutLx&) {}

void TCustomGridLx::CancelGridState() { FGridState = gsNormal; }

void TCustomGridLx::GetSizingLineBounds(const TGridLayoutLx&, int&, int&) {}
