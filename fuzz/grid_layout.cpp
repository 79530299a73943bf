// Grid and column layouts read from a settings file that anyone may have
// edited: the bytes are the file's text, the first one picks what is
// restored (order, widths, sort markers, visibility, drop-down sizes, the
// row height) and whether the grid has its own columns. Restoring never
// raises or crashes, and the layout is a fixed point once restored: saved,
// restored again and saved once more, it reads the same.
#include "fuzz/FuzzGridData.h"
#include "fuzz/FuzzInput.h"

#include "grid/DBGridLx.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

TMemDataSet* Data = nullptr;
TForm* Form = nullptr;
TDataSource* Source = nullptr;
const String Section = QStringLiteral("Layout");

// Files that are never written on purpose: a changed in-memory file writes
// itself back when it goes.
String Scratch(const char* Name) {
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(Name));
}

void Build() {
    static char name[] = "fuzz_grid_layout";
    const FuzzGridData d = MakeFuzzGridData(name, 5);
    SetFormatSettings(TFormatSettings::Russian());
    Data = d.Data;
    Form = d.Form;
    Source = d.Source;
}

String Saved(TDBGridLx* Grid, bool WholeGrid) {
    TMemIniFile ini(Scratch("saved.ini"));
    if (WholeGrid) Grid->SaveGridLayout(&ini, Section);
    else Grid->SaveColumnsLayout(&ini, Section);
    TStringList lines;
    ini.GetStrings(&lines);
    return lines.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Data) Build();
    if (size < 1) return 0;
    const int params = data[0] & 0x7F;
    const bool wholeGrid = data[0] & 0x80;
    const bool ownColumns = size > 1 && (data[1] & 1);
    FuzzedDataProvider in(data + 1, size - 1);
    TStringList text;
    text.SetText(QStringLiteral("[Layout]\n") + RestAsText(in));

    auto* grid = new TDBGridLx(Form);
    grid->SetName(QStringLiteral("DBGridLx1"));
    grid->SetParent(Form);
    grid->SetBounds(0, 0, 380, 180);
    if (ownColumns)
        for (const char* f : {"val", "id", "name"}) grid->Columns()->Add()->SetFieldName(QString::fromLatin1(f));
    grid->SetDataSource(Source);
    const int columns = grid->Columns()->Count();

    TMemIniFile ini(Scratch("read.ini"));
    ini.SetStrings(&text);
    if (wholeGrid) grid->RestoreGridLayout(&ini, Section, params);
    else grid->RestoreColumnsLayout(&ini, Section, params);
    FUZZ_CHECK(grid->Columns()->Count() == columns, "a layout neither adds nor removes columns");

    const String first = Saved(grid, wholeGrid);
    TStringList again;
    again.SetText(first);
    TMemIniFile second(Scratch("again.ini"));
    second.SetStrings(&again);
    if (wholeGrid) grid->RestoreGridLayout(&second, Section, 0x7F);
    else grid->RestoreColumnsLayout(&second, Section, 0x7F);
    FUZZ_CHECK(Saved(grid, wholeGrid) == first, "a restored layout saves as it was read");
    delete grid;
    Data->SetFiltered(false);
    return 0;
}
