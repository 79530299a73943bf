// TStringList's CommaText, DelimitedText and Text: any text parses (and
// returns), and what was parsed, written and parsed again is the same list.
#include "fuzz/FuzzInput.h"
#include "platform/core/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Any visible ASCII character as the delimiter and as the quote.
    const QChar delimiter(static_cast<char16_t>(in.ConsumeIntegralInRange<int>(33, 126)));
    const QChar quote(static_cast<char16_t>(in.ConsumeIntegralInRange<int>(33, 126)));
    const bool strict = in.ConsumeBool();
    const String text = RestAsText(in);

    TStringList comma;
    comma.SetCommaText(text);
    TStringList again;
    again.SetCommaText(comma.CommaText());
    FUZZ_CHECK(again.ToQStringList() == comma.ToQStringList(), "CommaText round trip");

    TStringList delimited;
    delimited.SetDelimiter(delimiter);
    delimited.SetQuoteChar(quote);
    delimited.SetStrictDelimiter(strict);
    delimited.SetDelimitedText(text);
    const String written = delimited.DelimitedText();
    TStringList back;
    back.SetDelimiter(delimiter);
    back.SetQuoteChar(quote);
    back.SetStrictDelimiter(strict);
    back.SetDelimitedText(written);
    if (delimiter != quote) FUZZ_CHECK(back.ToQStringList() == delimited.ToQStringList(), "DelimitedText round trip");

    TStringList lines;
    lines.SetText(text);
    TStringList linesBack;
    linesBack.SetText(lines.Text());
    FUZZ_CHECK(linesBack.ToQStringList() == lines.ToQStringList(), "Text round trip");
    return 0;
}
