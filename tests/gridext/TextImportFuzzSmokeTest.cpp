// The text import fuzz target's checks run here over a fixed set of
// generated texts, so that every test run keeps them (the target aborts on a
// breach).

#define LLVMFuzzerTestOneInput TextImportFuzzOneInput
#include "fuzz/text_import.cpp"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(TextImportFuzzSmoke, GeneratedTextsReadOrAreRefused) {
    const std::string ansi[] = {"\t", "\r\n", "\r", "\n", std::string(1, '\0'), "\"", "a", "12,5", " ",
                                "\xCE\xEC", "\x98", "\xFF", "\t\t", "\r\n\r\n"};
    const std::string wide[] = {std::string("\t\x00", 2), std::string("\r\x00\n\x00", 4), std::string("\r\x00", 2),
                                std::string("\n\x00", 2), std::string("\x00\x00", 2), std::string("\"\x00", 2),
                                std::string("a\x00", 2), std::string("\x1E\x04", 2), std::string("\xA9\x03", 2),
                                std::string("\x00\xD8", 2), std::string("\x0D", 1)};
    std::mt19937 rng(777);
    for (int n = 0; n < 5000; ++n) {
        const bool unicode = rng() % 2;
        std::string bytes(1, static_cast<char>(unicode ? 1 : 0));
        const int count = static_cast<int>(rng() % 12);
        for (int i = 0; i < count; ++i)
            bytes += unicode ? wide[rng() % std::size(wide)] : ansi[rng() % std::size(ansi)];
        TextImportFuzzOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    SUCCEED();
}

}  // namespace
