#pragma once
// A fuzz target's checks kept in every test run: a good input, each copy of
// it cut short every CutStep bytes, and Copies copies with one to four bytes
// changed are fed to the target, which aborts on a breach.
#include <cstddef>
#include <random>
#include <string>

template <class TFeed>
void FeedDamagedCopies(const std::string& Whole, std::size_t CutStep, unsigned Seed, int Copies, TFeed Feed) {
    Feed(Whole);
    for (std::size_t n = 0; n < Whole.size(); n += CutStep) Feed(Whole.substr(0, n));
    std::mt19937 rng(Seed);
    for (int k = 0; k < Copies; ++k) {
        std::string bytes = Whole;
        const int changes = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < changes; ++i) bytes[rng() % bytes.size()] = static_cast<char>(rng() % 256);
        Feed(bytes);
    }
}
