#pragma once
// A font as one streamed value, in the form the grid's columns store
// theirs: name, height, colour, style bits, character set, pitch and
// escapement, as one list. For the add-ons' own streamed fonts.

#include "platform/core/Filer.h"
#include "platform/gfx/Graphics.h"

#include <algorithm>
#include <cstdint>

inline void WriteFontValueLx(TWriter* W, TFont* F) {
    W->WriteListBegin();
    W->WriteString(F->Name());
    W->WriteInteger(F->Height());
    W->WriteInteger(F->Color());
    int style = 0;
    for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (F->Style().Contains(s)) style |= 1 << s;
    W->WriteInteger(style);
    W->WriteInteger(F->Charset());
    W->WriteInteger(F->Pitch());
    W->WriteInteger(F->Orientation());
    W->WriteListEnd();
}

// Read whole into Into before anyone takes it, so that a broken value
// leaves the target's font as it was.
inline void ReadFontValueLx(TReader* R, TFont* Into) {
    R->ReadListBegin();
    Into->SetName(R->ReadString());
    Into->SetHeight(static_cast<int>(std::clamp<std::int64_t>(R->ReadInteger(), -1000, 1000)));
    Into->SetColor(TColor(static_cast<std::int32_t>(R->ReadInteger())));
    const std::int64_t style = R->ReadInteger();
    TFontStyles styles;
    for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (style & (std::int64_t(1) << s)) styles.Include(s);
    Into->SetStyle(styles);
    Into->SetCharset(static_cast<TFontCharset>(std::clamp<std::int64_t>(R->ReadInteger(), 0, 255)));
    Into->SetPitch(TFontPitch(std::clamp<std::int64_t>(R->ReadInteger(), fpDefault, fpFixed)));
    Into->SetOrientation(static_cast<int>(std::clamp<std::int64_t>(R->ReadInteger(), -3600, 3600)));
    R->ReadListEnd();
}

// A string list as one streamed value, line by line.
inline void WriteLinesLx(TWriter* W, TStrings* Lines) {
    W->WriteListBegin();
    for (int i = 0; i < Lines->Count(); ++i) W->WriteString(Lines->Get(i));
    W->WriteListEnd();
}

inline void ReadLinesLx(TReader* R, TStrings* Into) {
    R->ReadListBegin();
    while (!R->EndOfList()) Into->Add(R->ReadString());
    R->ReadListEnd();
}
