// A grid read as a component from a stream that anyone may have edited or
// cut short: the bytes are the stream. Reading never crashes and leaves no
// half-made component behind; whatever happens, the grid keeps its own
// row-detail container and owns nothing more than before; what a grid that
// took a stream writes reads back.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzGridData.h"
#include "grid/DBGridLx.h"
#include "grid/DBGridLxDetail.h"
#include "platform/core/Filer.h"

#include <cstdint>
#include <string>

namespace {

TMemDataSet* Data = nullptr;
TForm* Form = nullptr;
TDataSource* Source = nullptr;

void Build() {
    static char name[] = "fuzz_component_stream";
    const FuzzGridData d = MakeFuzzGridData(name, 3);
    Data = d.Data;
    Form = d.Form;
    Source = d.Source;
}

std::string Written(TComponent* C) {
    TMemoryStream m;
    WriteComponentStream(&m, C);
    return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.Size()));
}

bool Read(const std::string& Bytes, TComponent* Into) {
    TMemoryStream in;
    in.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    in.SetPosition(0);
    try {
        ReadComponentStream(&in, Into);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Data) Build();
    auto* grid = new TDBGridLx(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 0, 380, 180);
    grid->Columns()->Add()->SetFieldName(QStringLiteral("name"));
    grid->SetDataSource(Source);
    TRowDetailPanelControlLx* detail = grid->RowDetailData();
    const int owned = grid->ComponentCount();
    const int formOwned = Form->ComponentCount();

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool taken = Read(bytes, grid);
    FUZZ_CHECK(grid->RowDetailData() == detail, "the grid keeps its own row-detail container");
    FUZZ_CHECK(grid->ComponentCount() == owned, "the grid owns nothing more");
    FUZZ_CHECK(Form->ComponentCount() == formOwned, "the window owns nothing more");
    FUZZ_CHECK(!grid->ComponentState().Contains(csLoading), "the grid is not left loading");
    if (taken) {
        TDBGridLx other(nullptr);
        FUZZ_CHECK(Read(Written(grid), &other), "what the grid writes reads back");
        grid->Invalidate();
        Form->Show();
        QCoreApplication::processEvents();
        Form->Hide();
    }
    delete grid;
    return 0;
}
