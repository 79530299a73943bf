#pragma once
// Colour properties of theme elements, read as the theme draws them.

#include "platform/gfx/Themes.h"

// The colour of the edge the theme draws along an element.
constexpr int TMT_EDGEFILLCOLOR = 3808;

// The colour property PropId of a theme element; false for a property or an
// element the theme does not give (only the edge fill of a header item here).
bool GetThemeColor(const TThemedElementDetails& Details, int PropId, TColor& Color);
