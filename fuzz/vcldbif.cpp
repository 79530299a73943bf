// Built as fuzz_vcldbif by the line comparison_fuzzer(vcldbif LIBS gridext) in fuzz/CMakeLists.txt.
//
// The bytes are the "VCLDBIF" data a paste finds on the clipboard. Whatever
// they hold, reading never crashes, hangs or allocates beyond the input: it
// refuses them with the format message, or gives columns and records. What
// reads writes back to bytes that read as the same values, and those bytes
// are written the same way a second time.

#include "gridext/DBGridLxImpExp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Broken(const char* What) {
    std::fprintf(stderr, "property broken: %s\n", What);
    std::abort();
}

QByteArray Written(const TVCLDBIFDataLx& Data) {
    TMemoryStream out;
    WriteVCLDBIF(&out, Data);
    return out.ToByteArray();
}

TVCLDBIFDataLx ReadBytes(const QByteArray& Bytes) {
    TMemoryStream in;
    in.WriteBuffer(Bytes.constData(), Bytes.size());
    in.SetPosition(0);
    return ReadVCLDBIF(&in);
}

bool SameValues(const TVCLDBIFDataLx& A, const TVCLDBIFDataLx& B) {
    if (A.Columns.size() != B.Columns.size() || A.Records != B.Records) return false;
    for (std::size_t i = 0; i < A.Columns.size(); ++i)
        if (A.Columns[i].Visible != B.Columns[i].Visible) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const QByteArray input(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    TVCLDBIFDataLx data;
    try {
        data = ReadBytes(input);
    } catch (const EGridImportFormatError& e) {
        if (e.Message() != QStringLiteral("TDBGridLxImportAsVCLDBIF.ReadPrefix: Неверный формат VCLDBIF"))
            Broken("a refused input carries the format message");
        return 0;
    }
    for (const auto& r : data.Records)
        if (r.size() != data.Columns.size()) Broken("every record holds one value per column");

    // The streaming reader hands over the same records, skipping no-field values.
    {
        TMemoryStream in;
        in.WriteBuffer(input.constData(), input.size());
        in.SetPosition(0);
        TVCLDBIFReaderLx reader(&in);
        reader.ReadPrefix();
        std::size_t record = 0;
        while (reader.ReadRecord([&](int Index, const TVCLDBIFValueLx& Value) {
            if (record >= data.Records.size() || !(data.Records[record][Index] == Value))
                Broken("the streaming reader gives the values of the whole read");
            if (Value.Value.IsEmpty()) Broken("no Unassigned value is handed over");
        }))
            ++record;
        if (record != data.Records.size()) Broken("the streaming reader gives as many records");
    }

    const QByteArray bytes = Written(data);
    TVCLDBIFDataLx again;
    try {
        again = ReadBytes(bytes);
    } catch (const EGridImportFormatError&) {
        Broken("what was written reads back");
    }
    if (!SameValues(data, again)) Broken("values read back the same");
    if (Written(again) != bytes) Broken("the bytes are written the same a second time");
    return 0;
}
