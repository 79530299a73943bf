// The RTF fuzz target's checks run here over its seeds and a fixed set of
// generated streams, so that every test run keeps them (the target aborts
// on a breach).

#include "fuzz/rtf_reader.cpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <random>
#include <string>

namespace {

TEST(RtfFuzzSmoke, SeedsAndGeneratedStreamsLoad) {
    const QDir seeds(QStringLiteral(COMPARISON_SOURCE_DIR "/fuzz/corpus/rtf_reader"));
    int seen = 0;
    for (const QString& name : seeds.entryList(QDir::Files)) {
        QFile f(seeds.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size()));
        ++seen;
    }
    EXPECT_GE(seen, 4);

    const char* const pieces[] = {"{", "}", "\\", "\\par ", "\\b", "\\b0", "\\i ", "\\ul", "\\strike", "\\fs",
                                  "\\f1 ", "\\cf2", "\\'", "\\'e0", "\\'z", "\\u", "\\u-1", "\\u1040?", "\\uc0",
                                  "\\uc9", "{\\*\\x ", "{\\fonttbl", "{\\colortbl;", "\\red255", ";", "abc",
                                  "\xD0\xB0", "99999999999", "-", " ", "\r\n", "\\{", "\\}", "\\\\", "\\line",
                                  "\\tab", "\\plain", "\\qc", "\\pard", "{\\info "};
    std::mt19937 rng(2026);
    for (int n = 0; n < 3000; ++n) {
        std::string bytes = "{\\rtf1";
        const int count = 1 + static_cast<int>(rng() % 24);
        for (int i = 0; i < count; ++i) bytes += pieces[rng() % std::size(pieces)];
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    SUCCEED();
}

}  // namespace
