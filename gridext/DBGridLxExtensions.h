#pragma once
// What stands on the grid and is reached from it through the hooks it
// offers: the find window, the clipboard's import and export and the
// drop-down list grids. A program installs them once before its first grid
// is used; a grid without them offers none of these commands.

void InitDBGridLxExtensions();
