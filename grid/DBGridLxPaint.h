#pragma once
// What the title painter reads while it paints the inner part of a title
// cell (DBGridLxPaintFixed.cpp).

#include "grid/DBGridLx.h"

#include "platform/gfx/Graphics.h"

struct TDBGirdDrawTitleStateLx {
    bool Down = false;
    bool MultyTitle = false;
    bool WordWrap = false;
    bool FilterButtonDown = false;
    // The cell is highlighted (the sort index is white).
    bool Highlight = false;
    TTextOrientationLx Orientation = tohHorizontal;
    bool The3DRect = false;
    bool DrawByThemes = false;
    // The themed background covers the grid lines (split-button element).
    bool DrawByThemesOverLines = false;
    String Caption;
    TColor BackColor = clBtnFace;
    bool DrawFilterButton = false;
    bool CellMultiSelected = false;
    TSortMarkerLx SortMarker = smNoneLx;
    bool DrawSortIndex = false;
    TFontCharset FontCharset = DEFAULT_CHARSET;
    TColor FontColor = clWindowText;
    int FontSize = 8;
    String FontName;
    TFontStyles FontStyle;

    void TakeFont(TFont* Font) {
        FontCharset = Font->Charset();
        FontColor = Font->Color();
        FontSize = Font->Size();
        FontName = Font->Name();
        FontStyle = Font->Style();
    }
    void GiveFont(TFont* Font) const {
        Font->SetCharset(FontCharset);
        Font->SetColor(FontColor);
        Font->SetSize(FontSize);
        Font->SetName(FontName);
        Font->SetStyle(FontStyle);
    }
};

// A canvas font's settings, kept while the canvas measures in another font.
struct TFontDataLx {
    int Height = 0;
    TFontPitch Pitch = fpDefault;
    TFontStyles Style;
    TFontCharset Charset = DEFAULT_CHARSET;
    String Name;
    TColor Color = clWindowText;
};
void StoreFontData(TFont* Font, TFontDataLx& Data);
// Writes back only the settings that differ.
void RestoreFontData(const TFontDataLx& Data, TFont* Font);
