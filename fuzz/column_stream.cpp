// Column sets read from a file that anyone may have edited or cut short
// (LoadFromStream / LoadFromFile): the bytes are the stream. Reading never
// crashes; a stream that is refused leaves the columns exactly as they
// were; a stream that is taken is a fixed point: the columns saved, read
// back and saved again give the same bytes.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzGridData.h"
#include "grid/DBGridLx.h"

#include <cstdint>
#include <string>

namespace {

TMemDataSet* Data = nullptr;
TForm* Form = nullptr;
TDataSource* Source = nullptr;

void Build() {
    static char name[] = "fuzz_column_stream";
    const FuzzGridData d = MakeFuzzGridData(name, 3);
    Data = d.Data;
    Form = d.Form;
    Source = d.Source;
}

std::string Saved(TDBGridColumnsLx* Columns) {
    TMemoryStream m;
    Columns->SaveToStream(&m);
    return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Data) Build();
    auto* grid = new TDBGridLx(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 0, 380, 180);
    for (const char* f : {"val", "id", "name"}) grid->Columns()->Add()->SetFieldName(QString::fromLatin1(f));
    grid->Columns()->GetColumn(0)->SetWidth(77);
    grid->Columns()->GetColumn(1)->Title()->SetCaption(QStringLiteral("Номер|Код"));
    grid->SetDataSource(Source);
    const std::string before = Saved(grid->Columns());

    TMemoryStream in;
    in.WriteBuffer(data, static_cast<std::int64_t>(size));
    in.SetPosition(0);
    bool taken = true;
    try {
        grid->Columns()->LoadFromStream(&in);
    } catch (const Exception&) {
        taken = false;
    }
    if (!taken) {
        FUZZ_CHECK(Saved(grid->Columns()) == before, "a refused stream leaves the columns as they were");
    } else {
        const std::string first = Saved(grid->Columns());
        TMemoryStream again;
        again.WriteBuffer(first.data(), static_cast<std::int64_t>(first.size()));
        again.SetPosition(0);
        grid->Columns()->LoadFromStream(&again);
        FUZZ_CHECK(Saved(grid->Columns()) == first, "a column set read back saves as it was read");
        // The grid still lays itself out and paints what it read.
        grid->Invalidate();
        Form->Show();
        QCoreApplication::processEvents();
        Form->Hide();
    }
    delete grid;
    return 0;
}
