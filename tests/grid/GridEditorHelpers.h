#pragma once
// The grid's cell editor shown over a column of the current record.

#include "GridFixture.h"

#include "grid/DBGridLxEditor.h"

// Focuses the grid, selects Column and shows the editor there.
inline TDBGridInplaceEdit* OpenCellEditor(TTestDBGrid* Grid, int Column) {
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    Grid->SetSelectedIndex(Column);
    Grid->SetEditorMode(true);
    TestHooks::ProcessEvents();
    auto* e = Grid->CellEditor();
    EXPECT_NE(e, nullptr);
    EXPECT_TRUE(e && e->Visible());
    return e;
}
