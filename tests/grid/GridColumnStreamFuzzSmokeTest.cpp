// The column-stream fuzz target's checks run here over a saved column set
// cut short at every length and with bytes changed, so that every test run
// keeps them (the target aborts on a breach).

#define LLVMFuzzerTestOneInput ColumnStreamFuzzOneInput
#include "fuzz/column_stream.cpp"
#undef LLVMFuzzerTestOneInput

#include "grid/DBGridLxFilterRow.h"

#include "tests/support/FuzzSmoke.h"

#include <gtest/gtest.h>


namespace {

// A column set with most of what a column stores.
std::string RichColumnSet() {
    TDBGridColumnsLx columns(nullptr, CollectionItemFactory<TDBGridColumnLx>());
    TColumnLx* a = columns.Add();
    a->SetFieldName(QStringLiteral("id"));
    a->SetWidth(90);
    a->SetColor(clYellow);
    a->Font()->SetStyle(TFontStyles{fsBold});
    a->Title()->SetCaption(QStringLiteral("Номер|Код"));
    a->Title()->SetAlignment(taCenter);
    a->SetBiDiMode(bdRightToLeft);
    TColumnLx* b = columns.Add();
    b->SetFieldName(QStringLiteral("name"));
    b->SetButtonStyle(cbsDropDown);
    b->PickList()->Add(QStringLiteral("один"));
    b->KeyList()->Add(QStringLiteral("1"));
    b->SetInRowLinePos(1);
    b->SetInRowLineHeight(2);
    b->SetVisible(false);
    b->Footer()->SetValueType(fvtCount);
    TColumnLx* c = columns.Add();
    c->SetFieldName(QStringLiteral("val"));
    c->SetIncrement(0.25);
    c->SetMinWidth(20);
    c->SetMaxWidth(300);
    c->SetDisplayFormat(QStringLiteral("0.00"));
    TMemoryStream m;
    columns.SaveToStream(&m);
    return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.Size()));
}

void Feed(const std::string& Bytes) {
    ColumnStreamFuzzOneInput(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size());
}

TEST(ColumnStreamFuzzSmoke, DamagedColumnSetsReadOrAreRefused) {
    const std::string whole = RichColumnSet();
    ASSERT_GT(whole.size(), 100u);
    // The intact set is taken whole, so that the damaged copies below meet
    // a reader that does read.
    TDBGridColumnsLx columns(nullptr, CollectionItemFactory<TDBGridColumnLx>());
    TMemoryStream in;
    in.WriteBuffer(whole.data(), static_cast<std::int64_t>(whole.size()));
    in.SetPosition(0);
    columns.LoadFromStream(&in);
    ASSERT_EQ(columns.Count(), 3);
    EXPECT_EQ(columns.GetColumn(0)->Title()->Caption(), QStringLiteral("Номер|Код"));
    EXPECT_EQ(columns.GetColumn(1)->PickList()->Get(0), QStringLiteral("один"));
    EXPECT_EQ(columns.GetColumn(2)->DisplayFormat(), QStringLiteral("0.00"));
    FeedDamagedCopies(whole, 3, 2701, 600, Feed);
}

}  // namespace
