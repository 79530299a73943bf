// Float formatting sits on every grid repaint and report line.

#include "platform/core/SysUtils.h"

#include <benchmark/benchmark.h>

namespace {

const double kValues[] = {0, 1.5, -1234.5678, 0.09 * 10, 123456789.125, 1e-7, 2.0 / 3, 1e20};

void BM_FloatToStrGeneral(benchmark::State& state) {
    const TFormatSettings fs = TFormatSettings::Russian();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStrF(kValues[i++ % std::size(kValues)], ffGeneral, 15, 0, fs));
    }
}
BENCHMARK(BM_FloatToStrGeneral);

void BM_FloatToStrFNumber(benchmark::State& state) {
    const TFormatSettings fs = TFormatSettings::Russian();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStrF(kValues[i++ % std::size(kValues)], ffNumber, 15, 2, fs));
    }
}
BENCHMARK(BM_FloatToStrFNumber);

void BM_FormatFloat(benchmark::State& state) {
    const TFormatSettings fs = TFormatSettings::Russian();
    const String formats[] = {QStringLiteral("#,##0.00"), QStringLiteral("0.000E+00"),
                              QStringLiteral("0.00;(0.00);\"ноль\"")};
    const String& format = formats[state.range(0)];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(format, kValues[i++ % std::size(kValues)], fs));
    }
}
BENCHMARK(BM_FormatFloat)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
