#pragma once
// One character of UTF-8 read strictly, for the readers that look at stored
// bytes themselves instead of making a QString of them.

// What a byte beyond ASCII starts: the length of its character (2 to 4) with
// the lead's bits of the code in Code and the range the second byte must be
// in, which shuts out overlong forms, surrogates and values past the last
// code point; 0 for a byte that starts no character.
inline int Utf8Lead(unsigned char B, char32_t& Code, unsigned char& Lo, unsigned char& Hi) {
    Lo = 0x80;
    Hi = 0xBF;
    if (B >= 0xC2 && B <= 0xDF) {
        Code = B & 0x1F;
        return 2;
    }
    if (B >= 0xE0 && B <= 0xEF) {
        Code = B & 0x0F;
        if (B == 0xE0) Lo = 0xA0;
        if (B == 0xED) Hi = 0x9F;
        return 3;
    }
    if (B >= 0xF0 && B <= 0xF4) {
        Code = B & 0x07;
        if (B == 0xF0) Lo = 0x90;
        if (B == 0xF4) Hi = 0x8F;
        return 4;
    }
    return 0;
}

// The character at P (before End) into Code, and the number of bytes it
// takes; 0 when P holds no well-formed character: a stray or cut sequence,
// an overlong form, a surrogate or a value past U+10FFFF.
inline int DecodeUtf8(const unsigned char* P, const unsigned char* End, char32_t& Code) {
    const unsigned char b = *P;
    if (b < 0x80) {
        Code = b;
        return 1;
    }
    unsigned char lo, hi;
    const int len = Utf8Lead(b, Code, lo, hi);
    if (len == 0 || End - P < len) return 0;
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
