// The data layer's Sort and Filter texts, compiled and applied over a small
// in-memory data set holding a field of every kind, Nulls among the values.
// A text either raises EDatabaseError or filters; nothing else may happen,
// and a filtered data set holds no more rows than the whole.
#include "fuzz/FuzzInput.h"
#include "platform/db/MemDataSet.h"

namespace {

// Built by the first input and shared by all later ones, so each run has to hand it back
// unfiltered and unsorted.
TMemDataSet* Rows = nullptr;
int AllRows = 0;

void Build() {
    Rows = new TMemDataSet(nullptr);
    struct TDef {
        const char* Name;
        TFieldType Type;
        int Size;
    };
    const TDef defs[] = {
        {"id", ftAutoInc, 0},  {"s", ftWideString, 20}, {"t", ftString, 10}, {"memo", ftMemo, 0},
        {"i", ftInteger, 0},   {"si", ftSmallint, 0},   {"w", ftWord, 0},     {"big", ftLargeint, 0},
        {"f", ftFloat, 0},     {"c", ftCurrency, 0},    {"bcd", ftBCD, 0},    {"b", ftBoolean, 0},
        {"d", ftDate, 0},      {"tm", ftTime, 0},       {"dt", ftDateTime, 0},
    };
    for (const TDef& d : defs) Rows->FieldDefs()->Add(QString::fromLatin1(d.Name), d.Type, d.Size);
    Rows->Open();
    const char* texts[] = {"abc", "O'Hara", "Ёлка", "", nullptr, "50%", "a*b"};
    const double numbers[] = {0, -1, 2.5, 1e300, -32768, 65535, 7};
    // Seven rows, one for each entry of both arrays above; an eighth would read past their ends.
    for (int r = 0; r < 7; ++r) {
        Rows->Append();
        // The nullptr row is posted with nothing assigned here, which gives the Nulls; the "" row
        // is assigned like the others.
        if (texts[r]) {
            for (const char* f : {"s", "t", "memo"}) Rows->FieldByName(QString::fromLatin1(f))->SetAsString(QString::fromUtf8(texts[r]));
            Rows->FieldByName("i")->SetAsInteger(r * 1000 - 3000);
            Rows->FieldByName("si")->SetAsInteger(r - 3);
            Rows->FieldByName("w")->SetAsInteger(r * 7);
            Rows->FieldByName("big")->SetAsFloat(r * 1e12);
            Rows->FieldByName("f")->SetAsFloat(numbers[r]);
            Rows->FieldByName("c")->SetAsFloat(r * 0.25);
            Rows->FieldByName("bcd")->SetAsFloat(r * 1.5);
            Rows->FieldByName("b")->SetAsBoolean(r % 2 == 0);
            // The factors keep every date and time valid: the last row, r = 6, gives 2006-07-25
            // and 06:48:06.
            Rows->FieldByName("d")->SetAsDateTime(EncodeDate(2000 + r, 1 + r, 1 + r * 4));
            Rows->FieldByName("tm")->SetAsDateTime(EncodeTime(r, r * 8, r, 0));
            // Starts on a leap day and crosses into March: r = 6 adds 1.8 days, giving 2020-03-01
            // 19:12.
            Rows->FieldByName("dt")->SetAsDateTime(EncodeDate(2020, 2, 29) + r * 0.3);
        }
        Rows->Post();
    }
    AllRows = Rows->RecordCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Rows) Build();
    FuzzedDataProvider in(data, size);
    const String sort = TakeText(in, 128);
    const String filter = RestAsText(in);
    try {
        // A text refused here skips the walk as well. Only EDatabaseError is caught, so any other
        // exception escapes and ends the run.
        Rows->SetFilter(filter);
        Rows->SetFiltered(true);
        int seen = 0;
        for (Rows->First(); !Rows->Eof(); Rows->Next()) ++seen;
        FUZZ_CHECK(seen <= AllRows, "a filter adds no rows");
        FUZZ_CHECK(seen == Rows->RecordCount(), "the rows walked are the rows counted");
    } catch (const EDatabaseError&) {
    }
    // A try of its own, so that a refused filter does not keep the sort from being tested. An
    // accepted filter is still on while the sort is applied.
    try {
        Rows->SetSort(sort);
    } catch (const EDatabaseError&) {
    }
    // Outside any try, because the next input starts from this state; the count then shows that
    // filtering and sorting lost no row.
    Rows->SetFiltered(false);
    Rows->SetFilter(String());
    Rows->SetSort(String());
    FUZZ_CHECK(Rows->RecordCount() == AllRows, "every row is back");
    return 0;
}
