// The mask engine: any mask, any value and any edit text. Parsing, the
// value put into the mask, the text taken out of it and the search for a
// blank place must end without a crash, and an edit text always has the
// mask's length.
#include "fuzz/FuzzInput.h"
#include "platform/ui/Mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const String mask = TakeText(in, 128);
    const String value = TakeText(in, 256);
    const String editText = RestAsText(in);
    const TEditMaskInfo info = ParseEditMask(mask);
    if (info.Empty()) return 0;
    const String shown = info.TextToEditText(value);
    FUZZ_CHECK(shown.size() == info.Length(), "edit text has the mask's length");
    FUZZ_CHECK(info.BlankText().size() == info.Length(), "blank text has the mask's length");
    (void)info.EditTextToText(shown);
    (void)info.EditTextToText(editText);
    const int missing = info.FirstMissing(editText);
    FUZZ_CHECK(missing >= -1 && missing < info.Length(), "a missing place lies in the mask");
    (void)info.FirstMissing(shown);
    (void)FormatMaskText(mask, value);
    return 0;
}
