#pragma once
// One character of UTF-8 read strictly, for the readers that look at stored
// bytes themselves instead of making a QString of them.

// The character at P (before End) into Code, and the number of bytes it
// takes; 0 when P holds no well-formed character: a stray or cut sequence,
// an overlong form, a surrogate or a value past U+10FFFF.
inline int DecodeUtf8(const unsigned char* P, const unsigned char* End, char32_t& Code) {
    const unsigned char b = *P;
    if (b < 0x80) {
        Code = b;
        return 1;
    }
    int len = 0;
    // The second byte's range is what shuts out overlong forms, surrogates
    // and values past the last code point.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        Code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        Code = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        Code = b & 0x07;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (End - P < len) return 0;
    for (int i = 1; i < len; ++i) {
        const unsigned char c = P[i];
        if (c < lo || c > hi) return 0;
        Code = (Code << 6) | (c & 0x3F);
        lo = 0x80;
        hi = 0xBF;
    }
    return len;
}

// Whether a character read from UTF-8 is one a text of letters and
// numbers in Russian holds (a settings file, a comment): letters of the
// Russian, Latin and Greek alphabets, the signs of Latin-1 ("«", "°",
// "±", "µ"), and every character of three or four bytes (dashes, "№",
// "…", "€"). The other characters of two bytes are the ones a text in
// Windows-1251 makes UTF-8 of by accident: a capital letter from "В" to
// "Я" followed by a sign ("«ВНИИМ»" holds "М»", the combining mark
// U+033B; "ПЁ" the Coptic U+03E8; "Т№" U+04B9); no Russian text holds them.
inline bool LikelyInText(char32_t Code) {
    if (Code >= 0x800) return true;
    return (Code >= 0xA0 && Code <= 0x17F) || (Code >= 0x391 && Code <= 0x3A9) || (Code >= 0x3B1 && Code <= 0x3C9) ||
           (Code >= 0x400 && Code <= 0x45F) || Code == 0x490 || Code == 0x491;
}
