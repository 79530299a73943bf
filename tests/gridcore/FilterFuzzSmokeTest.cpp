// The filter fuzz target's checks run here over a fixed set of generated
// texts, so that every test run keeps them (the target aborts on a breach).

#include "fuzz/filter_expression.cpp"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(FilterFuzzSmoke, GeneratedTextsReadOrAreRefused) {
    TRussianProfile profile;
    const char* const pieces[] = {"=", "<>", "!=", ">", ">=", "<", "<=", "~", "!~", "!", "&", "|", "(", ")", ",",
                                  "'", "''", " ", "  ", "AND", "or", "NOT", "like", "in", "Null", "now", "5", "2,5",
                                  "-1", "abc", "O'B", "%", "01.02.2018", "\t", "\xD0\xB0", "1e400", ".", "\"", "in ("};
    std::mt19937 rng(12345);
    for (int n = 0; n < 20000; ++n) {
        std::string bytes;
        bytes += static_cast<char>(rng() % 4);
        bytes += static_cast<char>(rng() % 17);
        const int count = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < count; ++i) bytes += pieces[rng() % std::size(pieces)];
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    SUCCEED();
}

}  // namespace
