// The component-stream fuzz target's checks run here over a written grid
// cut short at every length and with bytes changed, so that every test run
// keeps them (the target aborts on a breach).

#define LLVMFuzzerTestOneInput ComponentStreamFuzzOneInput
#include "fuzz/component_stream.cpp"
#undef LLVMFuzzerTestOneInput

#include "tests/support/FuzzSmoke.h"

#include <gtest/gtest.h>


namespace {

std::string WrittenGrid() {
    if (!Data) Build();
    TDBGridLx grid(nullptr);
    grid.SetBounds(3, 4, 250, 120);
    grid.SetHint(QStringLiteral("Таблица"));
    grid.Columns()->Add()->SetFieldName(QStringLiteral("id"));
    TRowDetailPanelControlLx* d = grid.RowDetailData();
    d->SetHint(QStringLiteral("Подробно"));
    d->SetBorderStyle(bsNone);
    d->SetParentPopupMenu(false);
    return Written(&grid);
}

void Feed(const std::string& Bytes) {
    ComponentStreamFuzzOneInput(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size());
}

TEST(ComponentStreamFuzzSmoke, DamagedGridStreamsReadOrAreRefused) {
    const std::string whole = WrittenGrid();
    ASSERT_GT(whole.size(), 60u);
    // The intact stream is taken, settings and row-detail control alike, so
    // that the damaged copies below meet a reader that does read.
    TDBGridLx grid(nullptr);
    ASSERT_TRUE(Read(whole, &grid));
    EXPECT_EQ(grid.Hint(), QStringLiteral("Таблица"));
    EXPECT_EQ(grid.RowDetailData()->Hint(), QStringLiteral("Подробно"));
    FeedDamagedCopies(whole, 8, 2443, 80, Feed);
}

}  // namespace
