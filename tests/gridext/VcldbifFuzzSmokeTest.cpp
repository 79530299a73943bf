// The "VCLDBIF" fuzz target's checks run here over a fixed set of generated
// inputs, so that every test run keeps them (the target aborts on a breach).

#define LLVMFuzzerTestOneInput VcldbifFuzzOneInput
#include "fuzz/vcldbif.cpp"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(VcldbifFuzzSmoke, GeneratedDataReadsOrIsRefused) {
    // Pieces of valid data and damaged lengths, joined after a header whose
    // column count is small, zero, negative or huge.
    const std::string counts[] = {std::string("\x01\x00\x00\x00", 4), std::string("\x02\x00\x00\x00", 4),
                                  std::string("\x00\x00\x00\x00", 4), std::string("\xFF\xFF\xFF\xFF", 4),
                                  std::string("\xFF\xFF\xFF\x7F", 4), std::string("\x03\x00", 2)};
    const std::string pieces[] = {
        std::string("\x01\x00", 2), std::string("\x00\x00", 2), std::string("\x01" "ab\x00", 4),
        std::string("\x00", 1), std::string("\x01", 1), std::string("\x02", 1), std::string("\x03\x01\x00\x00\x00", 5),
        std::string("\x04\x00\x00\x00\x00\xA0\x30\xE5\x40", 9), std::string("\x05\x02\x00\x00\x00\xCE\xEC", 7),
        std::string("\x06\x00\x00\x00\x00", 5), std::string("\x07\x04\x00\x00\x00" "a\x00" "b\x00", 9),
        std::string("\x07\x03\x00\x00\x00", 5), std::string("\x05\xFF\xFF\xFF\xFF", 5),
        std::string("\x06\xFF\xFF\xFF\x7F", 5), std::string("\x05\x10\x00\x00\x00", 5), std::string("\x09", 1),
        std::string("\xFF", 1), std::string("\x04\x00\x00", 3), std::string("\x07\x02\x00\x00\x00\x16\x04", 7)};
    std::mt19937 rng(4242);
    for (int n = 0; n < 5000; ++n) {
        std::string bytes = rng() % 16 ? "VCLDBIF" : "VCLDBIX";
        bytes += static_cast<char>(rng() % 3);
        bytes += counts[rng() % std::size(counts)];
        const int count = static_cast<int>(rng() % 10);
        for (int i = 0; i < count; ++i) bytes += pieces[rng() % std::size(pieces)];
        if (rng() % 4 == 0 && !bytes.empty()) bytes.resize(rng() % bytes.size());
        VcldbifFuzzOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    SUCCEED();
}

}  // namespace
