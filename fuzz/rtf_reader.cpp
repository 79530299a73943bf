// Built as fuzz_rtf_reader by the line comparison_fuzzer(rtf_reader LIBS gridext) in fuzz/CMakeLists.txt.
//
// The RTF reader of the rich texts printed with a grid: the bytes are a
// stream loaded into a rich text. Whatever they hold, loading never crashes
// or hangs; what loads is written as RTF and reads back to the same text.

#include "gridext/PrnDbglx.h"

#include <QByteArray>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const QByteArray bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    QTextDocument doc;
    if (!ReadRtf(bytes, &doc)) return 0;  // not RTF: the caller loads it as plain text

    const QByteArray written = WriteRtf(&doc);
    QTextDocument again;
    if (!ReadRtf(written, &again)) {
        std::fprintf(stderr, "property broken: the writer's RTF is RTF\n");
        std::abort();
    }
    if (again.toPlainText() != doc.toPlainText()) {
        std::fprintf(stderr, "property broken: written RTF reads back to the same text\n");
        std::abort();
    }
    return 0;
}
