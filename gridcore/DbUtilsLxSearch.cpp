// Whether a cell's text holds the searched text, as the search's options
// and matching ask; the grid walks its cells and asks here for each.

#include "gridcore/DbUtilsLx.h"

bool LocateTextMatchesLx(String Cell, String Text, int Options, TLocateTextMatchingLx Matching) {
    if (Options & ltoCaseInsensitiveLx) {
        Cell = Cell.toUpper();
        Text = Text.toUpper();
    }
    switch (Matching) {
    case ltmWholeLx:
        return Cell == Text;
    case ltmFromBegingLx:
        return Cell.startsWith(Text);
    default:
        return Cell.contains(Text);
    }
}
