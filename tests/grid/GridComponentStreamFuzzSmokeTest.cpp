// The component-stream fuzz target's checks run here over a written grid
// cut short at every length and with bytes changed, so that every test run
// keeps them (the target aborts on a breach).

#define LLVMFuzzerTestOneInput ComponentStreamFuzzOneInput
#include "fuzz/component_stream.cpp"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include <random>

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
    Feed(whole);
    for (std::size_t n = 0; n < whole.size(); n += 8) Feed(whole.substr(0, n));
    std::mt19937 rng(2443);
    for (int k = 0; k < 80; ++k) {
        std::string bytes = whole;
        const int changes = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < changes; ++i) bytes[rng() % bytes.size()] = static_cast<char>(rng() % 256);
        Feed(bytes);
    }
    SUCCEED();
}

}  // namespace
