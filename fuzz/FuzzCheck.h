#pragma once
// A property that does not hold is a finding like a crash: the message, then
// abort, so that libFuzzer keeps the input. Free of the fuzzer's headers, so
// that the test programs can run a target's checks too.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, what)                                                      \
    do {                                                                            \
        if (!(cond)) {                                                              \
            std::fprintf(stderr, "property broken: %s (%s)\n", #cond, (what));      \
            std::abort();                                                           \
        }                                                                           \
    } while (0)
