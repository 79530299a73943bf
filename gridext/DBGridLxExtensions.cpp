/*
 * Sets up the find window, the clipboard's import and export, lookup grids and the simple filter
 * dialog.
 */
#include "gridext/DBGridLxExtensions.h"

#include "gridext/DBGridLxFindDlgs.h"
#include "gridext/DBGridLxImpExpGrid.h"
#include "gridext/DBGridLxSimpleFilterDlg.h"
#include "gridext/DBLookupGridsLx.h"

void InitDBGridLxExtensions() {
    InitDBGridLxFindDlgs();
    InitDBGridLxImpExpGrid();
    InitDBLookupGridsLx();
    InitSimpleFilterDialogLx();
}
