/*
 * Writes a font to a stream as one list of values and reads it back in the same order. Nothing in
 * the list names its entries, so the two functions must change together.
 */
#include "grid/FilerFonts.h"

#include "platform/core/Filer.h"
#include "platform/gfx/Graphics.h"

#include <algorithm>
#include <cstdint>

void WriteFontValueLx(TWriter* W, TFont* F) {
    W->WriteListBegin();
    W->WriteString(F->Name());
    W->WriteInteger(F->Height());
    W->WriteInteger(F->Color());
    // Each style sets the bit of its enum value, so the saved number depends on the values in
    // TFontStyle.
    int style = 0;
    for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (F->Style().Contains(s)) style |= 1 << s;
    W->WriteInteger(style);
    W->WriteInteger(F->Charset());
    W->WriteInteger(F->Pitch());
    W->WriteInteger(F->Orientation());
    W->WriteListEnd();
}

void ReadFontValueLx(TReader* R, TFont* Target) {
    TFont f;
    R->ReadListBegin();
    f.SetName(R->ReadString());
    // Clamped while still 64 bits wide, so an oversized number ends at the limit instead of
    // wrapping: 5000 becomes 1000.
    f.SetHeight(static_cast<int>(std::clamp<std::int64_t>(R->ReadInteger(), -1000, 1000)));
    f.SetColor(TColor(static_cast<std::int32_t>(R->ReadInteger())));
    const std::int64_t style = R->ReadInteger();
    TFontStyles styles;
    for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (style & (std::int64_t(1) << s)) styles.Include(s);
    f.SetStyle(styles);
    f.SetCharset(static_cast<TFontCharset>(std::clamp<std::int64_t>(R->ReadInteger(), 0, 255)));
    f.SetPitch(TFontPitch(std::clamp<std::int64_t>(R->ReadInteger(), fpDefault, fpFixed)));
    f.SetOrientation(static_cast<int>(std::clamp<std::int64_t>(R->ReadInteger(), -3600, 3600)));
    R->ReadListEnd();
    Target->Assign(&f);
}
