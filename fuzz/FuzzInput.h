#pragma once
// What every fuzz target shares: the input cut into texts and small numbers,
// and the check that turns a broken property into a finding.

#include "fuzz/FuzzCheck.h"
#include "platform/core/Types.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

// Text as it reaches the program from a file or the clipboard: UTF-8, where
// bytes that are not UTF-8 come out as replacement characters. NULs stay.
inline String TakeText(FuzzedDataProvider& in, std::size_t max = 4096) {
    const std::string bytes = in.ConsumeRandomLengthString(max);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline String RestAsText(FuzzedDataProvider& in) {
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

