// Number and date parsing and formatting: StrToFloat, StrToDateTime,
// FormatFloat and FormatDateTime with any format, Format with any format
// over arguments of each kind. Nothing may crash or hang; a number written
// with full precision reads back as the same number.
#include "fuzz/FuzzInput.h"
#include "platform/core/SysUtils.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    TFormatSettings fs = FormatSettings();
    if (in.ConsumeBool()) {
        fs.DecimalSeparator = u'.';
        fs.ThousandSeparator = u',';
    }
    const double number = in.ConsumeFloatingPoint<double>();
    const int integer = in.ConsumeIntegral<int>();
    const String format = TakeText(in, 256);
    const String text = RestAsText(in);

    double parsed = 0;
    if (TryStrToFloat(text, parsed, fs)) {
        const String written = FloatToStr(parsed, fs);
        double again = 0;
        FUZZ_CHECK(TryStrToFloat(written, again, fs), "FloatToStr reads back");
        if (std::isfinite(parsed) && std::fabs(parsed) < 1e300) FUZZ_CHECK(again == parsed || std::fabs(again - parsed) <= 1e-14 * std::fabs(parsed), "same number");
    }
    try {
        (void)StrToFloat(text, fs);
    } catch (const EConvertError&) {
    }
    TDateTime when = 0;
    if (TryStrToDateTime(text, when, fs)) (void)FormatDateTime(QStringLiteral("c"), when, fs);
    try {
        (void)StrToDateTime(text, fs);
    } catch (const EConvertError&) {
    }
    const auto guarded = [](auto f) {
        try {
            f();
        } catch (const EConvertError&) {
        }
    };
    guarded([&] { (void)FormatFloat(format, number, fs); });
    guarded([&] { (void)FormatFloat(format, parsed, fs); });
    guarded([&] { (void)FormatDateTime(format, number, fs); });
    guarded([&] { (void)Format(format, {integer, number, text}, fs); });
    guarded([&] { (void)Format(format, {text, integer}, fs); });
    guarded([&] { (void)Format(format, {}, fs); });
    return 0;
}
