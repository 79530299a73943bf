// The archive as another tool may have left it: rows of any value of any
// storage kind in any column (numbers beyond the column's type, text and
// bytes in number and date columns, NULL keys), written past the file's
// CHECK constraints. Opening the archive's data set and reading every field
// of every row, as the archive window and the protocols do, never raises:
// an odd value reads as Null. A filter typed over such rows either filters
// or is refused with EDatabaseError.
#include "fuzz/FuzzInput.h"

#include "archive/DataBase.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"

#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

TDataBase* Db = nullptr;
sqlite3_stmt* InsertRow = nullptr;
int Columns = 0;

void Build() {
    static QTemporaryDir dir;
    Db = new TDataBase(dir.filePath(QStringLiteral("db.sqlite")));
    Db->Open();
    sqlite3_exec(Db->Handle(), "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* info = nullptr;
    sqlite3_prepare_v2(Db->Handle(), "SELECT count(*) FROM pragma_table_info('archive')", -1, &info, nullptr);
    sqlite3_step(info);
    Columns = sqlite3_column_int(info, 0);
    sqlite3_finalize(info);
    std::string sql = "INSERT INTO archive VALUES (";
    for (int c = 0; c < Columns; ++c) sql += c ? ",?" : "?";
    sql += ")";
    sqlite3_prepare_v2(Db->Handle(), sql.c_str(), -1, &InsertRow, nullptr);
}

void Bind(FuzzedDataProvider& in, int column) {
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: sqlite3_bind_null(InsertRow, column); break;
    case 1: sqlite3_bind_int64(InsertRow, column, in.ConsumeIntegral<sqlite3_int64>()); break;
    case 2: sqlite3_bind_double(InsertRow, column, in.ConsumeFloatingPoint<double>()); break;
    case 3: {
        const std::string t = in.ConsumeRandomLengthString(24);
        sqlite3_bind_text(InsertRow, column, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const std::string b = in.ConsumeRandomLengthString(8);
        sqlite3_bind_blob(InsertRow, column, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Db) Build();
    FuzzedDataProvider in(data, size);
    TSqliteQuery* archive = Db->DataSet_Archive();
    archive->Close();
    sqlite3_exec(Db->Handle(), "DELETE FROM archive", nullptr, nullptr, nullptr);
    const int rows = in.ConsumeIntegralInRange<int>(1, 3);
    for (int r = 0; r < rows; ++r) {
        sqlite3_reset(InsertRow);
        for (int c = 1; c <= Columns; ++c) Bind(in, c);
        sqlite3_step(InsertRow);  // a value the engine refuses (a second equal key) leaves the row out
    }
    const String filter = RestAsText(in);
    archive->Open();
    int seen = 0;
    for (archive->First(); !archive->Eof(); archive->Next(), ++seen) {
        for (int f = 0; f < archive->FieldCount(); ++f) {
            TField* field = archive->Fields()->Fields(f);
            (void)field->AsVariant();
            (void)field->DisplayText();
            (void)field->Text();
            if (field->DataType() == ftString || field->DataType() == ftWideString || field->DataType() == ftMemo ||
                field->DataType() == ftWideMemo)
                continue;  // text fields keep their text; what it converts to is the reader's business
            (void)field->AsString();
            (void)field->AsFloat();
            (void)field->AsBoolean();
            switch (field->DataType()) {
            case ftSmallint:
            case ftWord:
            case ftInteger: (void)field->AsInteger(); [[fallthrough]];
            case ftLargeint:
            case ftAutoInc: (void)field->AsLargeInt(); break;
            default: break;  // a float or date as an integer may not fit; no reader asks for it
            }
        }
    }
    FUZZ_CHECK(seen == archive->RecordCount(), "every row is read");
    try {
        archive->SetFilter(filter);
        archive->SetFiltered(true);
        int kept = 0;
        for (archive->First(); !archive->Eof(); archive->Next()) ++kept;
        FUZZ_CHECK(kept <= seen, "a filter adds no rows");
    } catch (const EDatabaseError&) {
    }
    archive->SetFiltered(false);
    archive->SetFilter(String());
    return 0;
}
