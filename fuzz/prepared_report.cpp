// Built as fuzz_prepared_report by the line comparison_fuzzer(prepared_report LIBS platform_report) in
// fuzz/CMakeLists.txt.
//
// A prepared report opened in the preview from a file: whatever the bytes
// hold, loading never crashes, hangs or asks for memory it cannot justify;
// what loads is written again to the same bytes, and its first page draws.

#include "platform/report/ReportOutput.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A page draws its texts with the fonts of the window system, which only an
// application has: without one, the first report that loads with a text
// ends the run in Qt's own fatal error.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (!QCoreApplication::instance()) new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const QByteArray bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    report::TPreparedReport r;
    if (!report::LoadPreparedReport(bytes, r)) return 0;
    const QByteArray written = report::SavePreparedReport(r);
    report::TPreparedReport again;
    if (!report::LoadPreparedReport(written, again) || report::SavePreparedReport(again) != written) {
        std::fprintf(stderr, "property broken: a loaded report saves and loads back unchanged\n");
        std::abort();
    }
    // A page a hundredth of an inch a dot: small, whatever the sizes say.
    if (!r.Pages.empty()) (void)report::RenderPageImage(r, 0, 1);
    return 0;
}
