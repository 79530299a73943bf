// The grid tests run with the grid's find window, clipboard commands and
// drop-down lists installed, as the program's windows install them. Part of
// the test program itself, so the linker keeps it.
#include "gridext/DBGridLxExtensions.h"

namespace {
[[maybe_unused]] const bool GInstalled = (InitDBGridLxExtensions(), true);
}
