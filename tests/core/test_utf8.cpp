// The strict UTF-8 reading shared by the settings reader, the text filter
// and the sort: what it takes as one character and what it refuses.
#include "platform/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, ReadsWellFormedCharactersAndRefusesTheRest) {
    const struct {
        std::string bytes;
        int length;
        char32_t code;
    } cases[] = {
        {"A", 1, U'A'},
        {"\xD0\xA0", 2, U'Р'},
        {"\xE2\x82\xAC", 3, U'€'},
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"\x80", 0, 0},                 // a continuation alone
        {"\xC0\xAF", 0, 0},             // overlong '/'
        {"\xE0\x9F\xBF", 0, 0},         // overlong three bytes
        {"\xED\xA0\x80", 0, 0},         // a surrogate
        {"\xF0\x8F\xBF\xBF", 0, 0},     // overlong four bytes
        {"\xF4\x90\x80\x80", 0, 0},     // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},     // no such lead byte
        {"\xE2\x82", 0, 0},             // cut by the end
        {"\xD0\x41", 0, 0},             // a second byte that is no continuation
        {"\xCE\xBB", 2, U'λ'},          // Windows-1251 «О»» happens to be UTF-8
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        char32_t code = 0;
        const int length = DecodeUtf8(p, p + c.bytes.size(), code);
        EXPECT_EQ(length, c.length) << testing::PrintToString(c.bytes);
        if (c.length) EXPECT_EQ(code, c.code) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
