// The SQLite query data set: loading the result into memory, field classes
// from the declared column types, and writing posted changes back, at once
// or in one batch.

#include "platform/db/SqliteUtil.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Field type for a declared column type; Size receives n of TEXT(n).
TFieldType MapDeclType(const String& Decl, int& Size) {
    Size = 0;
    String d = Decl.trimmed().toUpper();
    int paren = d.indexOf(u'(');
    String base = (paren < 0 ? d : d.left(paren)).trimmed();
    if (paren >= 0) {
        int close = d.indexOf(u')', paren);
        String arg = d.mid(paren + 1, (close < 0 ? d.size() : close) - paren - 1);
        Size = arg.section(u',', 0, 0).trimmed().toInt();
    }
    if (base.contains(QStringLiteral("BOOL")) || base == u"BIT") return ftBoolean;
    if (base == u"SMALLINT" || base == u"TINYINT" || base == u"BYTE" || base == u"SHORT") return ftSmallint;
    if (base == u"BIGINT") return ftLargeint;
    if (base.contains(QStringLiteral("INT")) || base == u"LONG" || base == u"COUNTER") return ftInteger;
    if (base == u"DATETIME" || base == u"TIMESTAMP") return ftDateTime;
    if (base == u"DATE") return ftDate;
    if (base == u"TIME") return ftTime;
    if (base == u"CURRENCY" || base == u"MONEY") return ftCurrency;
    if (base.contains(QStringLiteral("REAL")) || base.contains(QStringLiteral("FLOA")) || base.contains(QStringLiteral("DOUB")) ||
        base == u"NUMERIC" || base == u"DECIMAL")
        return ftFloat;
    if (base.contains(QStringLiteral("CHAR")) || base.contains(QStringLiteral("TEXT")) || base.contains(QStringLiteral("CLOB")))
        return Size > 0 ? ftWideString : ftWideMemo;
    if (base == u"MEMO") return ftWideMemo;
    Size = 0;
    return ftUnknown;
}

// The same, remembered for each declared type met: a query reopened for
// every new filter describes the same few types each time.
TFieldType MapDeclTypeOnce(const char* Decl, int& Size) {
    struct TMapped {
        TFieldType Type;
        int Size;
    };
    thread_local QHash<QByteArray, TMapped> known;
    const QByteArray key = QByteArray::fromRawData(Decl, static_cast<qsizetype>(std::strlen(Decl)));
    if (const auto it = known.constFind(key); it != known.cend()) {
        Size = it->Size;
        return it->Type;
    }
    const TFieldType t = MapDeclType(QString::fromUtf8(key), Size);
    known.insert(QByteArray(key.constData(), key.size()), TMapped{t, Size});
    return t;
}

bool SameValue(const Variant& a, const Variant& b) {
    const bool na = a.IsNullOrEmpty(), nb = b.IsNullOrEmpty();
    if (na || nb) return na == nb;
    if (a.IsString() != b.IsString()) return false;
    return a == b;
}

}  // namespace

TSqliteQuery::TSqliteQuery(TComponent* AOwner) : TMemDataSet(AOwner) {}

TSqliteQuery::~TSqliteQuery() {
    CloseQuietly();
    SetConnection(nullptr);
}

void TSqliteQuery::SetConnection(TSqliteConnection* Value) {
    if (Value == FConnection) return;
    if (Active()) Close();
    if (FConnection) {
        auto& list = FConnection->FQueries;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FConnection = Value;
    if (FConnection) FConnection->FQueries.push_back(this);
}

void TSqliteQuery::SetSQL(const String& Value) {
    if (Active()) Close();
    FSQL = Value;
}

void TSqliteQuery::SetParam(const String& Name, const Variant& Value) {
    FNamedParams[Name.startsWith(u':') || Name.startsWith(u'@') || Name.startsWith(u'$') ? Name : u':' + Name] = Value;
}

void TSqliteQuery::SetLockType(TLockType Value) {
    CheckInactive();
    FLockType = Value;
}

bool TSqliteQuery::CanModify() const {
    return TMemDataSet::CanModify() && FLockType != ltReadOnly && !FTable.isEmpty();
}

void TSqliteQuery::CheckCanClose() {
    // Posted changes waiting for UpdateBatch must not vanish with the rows.
    if (!FPending.empty())
        throw EDatabaseError(QStringLiteral("Изменения не записаны в базу данных «%1»: перед закрытием их нужно сохранить или отменить")
                                 .arg(FConnection ? FConnection->FileName() : String()));
}

// ------------------------------------------------------------------ loading

namespace {

// Rows read at the opening and at each later read: more than a screen of
// rows, little next to any table worth reading in parts.
constexpr std::size_t RowsPerRead = 256;

}  // namespace

// The result is read as it is needed: at the opening the first rows, then
// more whenever the records shown reach the last row read, and the rest
// whenever every row counts (RecordCount, Last, an order, a filter, a
// change) and before anything is written through the connection. A detail
// reads only the ranges of its master that it shows. What is shown is what
// a whole read at the opening would have shown.
void TSqliteQuery::InternalOpen() {
    if (!FConnection) DatabaseError(QStringLiteral("Не задано соединение с базой данных"), this);
    if (!FConnection->Connected()) FConnection->Open();
    TSqliteStmt st(*FConnection, FSQL);
    st.BindAll(FParams);
    for (const auto& [name, value] : FNamedParams) {
        QByteArray n = name.toUtf8();
        int idx = sqlite3_bind_parameter_index(st.Get(), n.constData());
        if (idx == 0) DatabaseError(QStringLiteral("Параметр «%1» не найден в запросе").arg(name), this);
        st.Bind(idx, value);
    }
    FPending.clear();
    const bool hasRow = st.Step();
    Describe(st.Get(), hasRow);
    // A statement that writes is never left half-done: all of it now.
    const bool whole = sqlite3_stmt_readonly(st.Get()) == 0;
    if (!whole && PrepareRangeReading(st.Get())) {
        // the statement's own rows are read range by range
    } else if (hasRow) {
        FFetchStmt = st.Release();
    }
    try {
        TMemDataSet::InternalOpen();
        if (whole) FetchAllRows();
    } catch (...) {
        EndReading();
        EndRangeReading();
        throw;
    }
}

void TSqliteQuery::InternalClose() {
    EndReading();
    EndRangeReading();
    FPending.clear();
    FTransUndo.clear();
    FTransBatches.clear();
    TMemDataSet::InternalClose();
}

void TSqliteQuery::Describe(sqlite3_stmt* Stmt, bool HasRow) {
    FFieldDefs.Clear();
    FOrigins.clear();
    FKeyCols.clear();
    FTable.clear();
    sqlite3* db = FConnection->Handle();
    const int n = sqlite3_column_count(Stmt);
    std::vector<String> tables(n);
    std::vector<int> pks(n, 0);
    bool single = true, main = true;
    for (int i = 0; i < n; ++i) {
        String name = QString::fromUtf8(sqlite3_column_name(Stmt, i));
        String unique = name;
        for (int k = 1; FFieldDefs.Find(unique); ++k) unique = name + QStringLiteral("_%1").arg(k);
        const char* decl = sqlite3_column_decltype(Stmt, i);
        const char* table = sqlite3_column_table_name(Stmt, i);
        const char* origin = sqlite3_column_origin_name(Stmt, i);
        const char* dbName = sqlite3_column_database_name(Stmt, i);
        int notNull = 0, pk = 0, autoInc = 0;
        if (table && origin)
            sqlite3_table_column_metadata(db, dbName, table, origin, nullptr, nullptr, &notNull, &pk, &autoInc);
        int size = 0;
        TFieldType t = decl ? MapDeclTypeOnce(decl, size) : ftUnknown;
        if (t == ftUnknown) {
            // An expression: its first value decides.
            switch (HasRow ? sqlite3_column_type(Stmt, i) : SQLITE_NULL) {
            case SQLITE_INTEGER: t = ftLargeint; break;
            case SQLITE_FLOAT: t = ftFloat; break;
            default: t = ftWideMemo; break;
            }
        }
        if (pk && t == ftInteger && decl && QString::fromUtf8(decl).trimmed().compare(u"INTEGER", Qt::CaseInsensitive) == 0)
            autoInc = 1;  // a rowid alias is numbered by the engine, as AUTOINCREMENT is
        if (autoInc) t = ftAutoInc;
        TFieldDef* d = FFieldDefs.Add(unique, t, size, notNull != 0 && !autoInc);
        d->ReadOnly = autoInc != 0;
        tables[i] = table ? QString::fromUtf8(table) : String();
        if (table && (!dbName || std::strcmp(dbName, "main") != 0)) main = false;
        FOrigins.push_back(origin ? QString::fromUtf8(origin) : String());
        pks[i] = pk;
        if (!tables[i].isEmpty()) {
            if (FTable.isEmpty()) FTable = tables[i];
            else if (FTable != tables[i]) single = false;
        }
    }
    if (!single) FTable.clear();
    for (int i = 0; i < n; ++i) {
        if (tables[i] != FTable) FOrigins[i].clear();
        if (!FOrigins[i].isEmpty() && pks[i]) FKeyCols.push_back(i);
    }
    int pkCount = 0;
    if (!FTable.isEmpty()) pkCount = FConnection->KeyColumnCount(FTable, main);
    // Only a whole primary key identifies a row, and only a one-column
    // INTEGER key is numbered by the engine.
    if (pkCount != static_cast<int>(FKeyCols.size())) FKeyCols.clear();
    if (pkCount != 1)
        for (int i = 0; i < n; ++i)
            if (pks[i] && FFieldDefs.Items(i)->DataType == ftAutoInc) {
                FFieldDefs.Items(i)->DataType = ftInteger;
                FFieldDefs.Items(i)->ReadOnly = false;
            }
}

void TSqliteQuery::EndReading() {
    if (!FFetchStmt) return;
    sqlite3_finalize(FFetchStmt);
    FFetchStmt = nullptr;
}

void TSqliteQuery::FinishReading() {
    FetchAllRows();
    if (FRangeStmt) ReadRest();
}

void TSqliteQuery::LoadRows() {
    if (FRangeStmt) return;  // the ranges are read as they are shown
    ReadFetched(RowsPerRead);
    RowsAppended();
}

int TSqliteQuery::FetchRows(int Count) {
    if (!FFetchStmt) return 0;
    try {
        ReadFetched(std::max(static_cast<std::size_t>(std::max(Count, 0)), RowsPerRead));
    } catch (...) {
        // The rows read before the error stay shown; the result is read no
        // further.
        RowsFetched();
        throw;
    }
    return RowsFetched();
}

std::size_t TSqliteQuery::ReadFetched(std::size_t Count) {
    if (!FFetchStmt) return 0;
    const int n = ColumnCount();
    const std::size_t first = n > 0 ? Column(0).Count() : 0;
    // Reading all that is left of the same statement as last time: as
    // much room as that took, at once.
    if (Count >= static_cast<std::size_t>(std::numeric_limits<int>::max()) && FLastRows > first &&
        FLastTextBytes.size() == static_cast<std::size_t>(n))
        for (int i = 0; i < n; ++i) {
            Column(i).Reserve(FLastRows);
            if (Column(i).Kind() == TMemColumn::ckText) Column(i).ReserveText(FLastTextBytes[i]);
        }
    // The first rows: room for as many at once, rather than growing to it
    // (texts: a short line's worth each).
    if (first == 0 && Count <= RowsPerRead)
        for (int i = 0; i < n; ++i) {
            Column(i).Reserve(Count);
            if (Column(i).Kind() == TMemColumn::ckText) Column(i).ReserveText(Count * 16);
        }
    bool finished = false;
    std::size_t done = 0;
    try {
        done = ReadRows(FFetchStmt, Count, finished);
    } catch (...) {
        EndReading();
        throw;
    }
    if (finished) {
        EndReading();
        FLastRows = first + done;
        FLastTextBytes.assign(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            if (Column(i).Kind() == TMemColumn::ckText) FLastTextBytes[i] = Column(i).TextBytes();
            Column(i).Trim();
        }
    }
    return done;
}

namespace {

// The master's key of a range, exactly as the detail's columns hold it
// (whole numbers, floats or texts).
std::string RangeKeyText(const std::vector<Variant>& Key) {
    std::string k;
    for (const Variant& v : Key) {
        if (v.IsNullOrEmpty()) {
            k += 'n';
        } else if (v.IsString()) {
            const QByteArray t = v.AsString().toUtf8();
            k += 't' + std::to_string(t.size()) + ':' + t.toStdString();
        } else if (v.IsOrdinal()) {
            k += 'i' + std::to_string(v.AsInt64()) + ':';
        } else {
            const double d = v.AsDouble();
            k += 'f';
            k.append(reinterpret_cast<const char*>(&d), sizeof d);
        }
    }
    return k;
}

}  // namespace

std::size_t TSqliteQuery::ReadRows(sqlite3_stmt* Stmt, std::size_t Count, bool& Finished, TRowKeys Keys) {
    Finished = false;
    const int n = ColumnCount();
    if (!Stmt || Count == 0) return 0;
    if (n == 0) {
        Finished = true;
        return 0;
    }
    // How each column's cells are stored, decided once for the whole read.
    enum TLoad : std::uint8_t { lText, lInt, lFloat, lDate };
    struct TTarget {
        TMemColumn* Col;
        TLoad How;
    };
    std::vector<TTarget> cols(n);
    const std::size_t first = Column(0).Count();
    for (int i = 0; i < n; ++i) {
        TMemColumn& c = Column(i);
        TLoad how = lFloat;
        switch (c.Kind()) {
        case TMemColumn::ckText: how = lText; break;
        case TMemColumn::ckInt: how = lInt; break;
        case TMemColumn::ckFloat: how = IsDateTimeFieldType(c.Type()) ? lDate : lFloat; break;
        }
        cols[i] = TTarget{&c, how};
    }
    std::size_t done = 0;
    try {
        // Each cell is fetched from the statement once and then read as a
        // value (its connection is used by one thread only, so that is
        // safe), rather than through several sqlite3_column_* calls that
        // each look it up again.
        for (;;) {
            bool take = true;
            if (Keys == rkRemember) FRangeRows[sqlite3_column_int64(Stmt, FKeyCols[0])] = static_cast<TRowId>(first + done);
            else if (Keys == rkSkipRemembered) take = !RangeRowShown(sqlite3_column_int64(Stmt, FKeyCols[0]));
            for (int i = 0; take && i < n; ++i) {
                TMemColumn& c = *cols[i].Col;
                sqlite3_value* v = sqlite3_column_value(Stmt, i);
                const int type = sqlite3_value_type(v);
                if (type == SQLITE_NULL) {
                    c.AppendNull();
                    continue;
                }
                // Text or bytes in a number column (the column's affinity has
                // already turned any number written as text into a number) are
                // no number at all: the cell is empty rather than a made-up 0.
                if (cols[i].How != lText && (type == SQLITE_BLOB || (type == SQLITE_TEXT && cols[i].How != lDate))) {
                    c.AppendNull();
                    continue;
                }
                switch (cols[i].How) {
                case lText: {
                    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
                    c.AppendText(t ? t : "", t ? static_cast<std::size_t>(sqlite3_value_bytes(v)) : 0);
                    break;
                }
                case lInt:
                    if (type == SQLITE_FLOAT) c.AppendFloat(sqlite3_value_double(v));
                    else c.AppendInt(sqlite3_value_int64(v));
                    break;
                case lDate:
                    if (type == SQLITE_TEXT) {
                        TDateTime d;
                        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
                        if (t && IsoToDateTime(t, static_cast<std::size_t>(sqlite3_value_bytes(v)), d)) c.AppendFloat(d);
                        else c.AppendNull();
                    } else {
                        c.AppendFloat(sqlite3_value_double(v));
                    }
                    break;
                case lFloat:
                    c.AppendFloat(sqlite3_value_double(v));
                    break;
                }
            }
            if (take) ++done;
            const int rc = sqlite3_step(Stmt);
            if (rc == SQLITE_DONE) {
                Finished = true;
                break;
            }
            if (rc != SQLITE_ROW) FConnection->RaiseError(rc, FSQL);
            if (done >= Count) break;
        }
    } catch (...) {
        // A row half-appended is dropped.
        for (int i = 0; i < n; ++i) cols[i].Col->Truncate(first + done);
        throw;
    }
    return done;
}

// ------------------------------------------------------------ ranges

bool TSqliteQuery::RangeRowShown(std::int64_t Key) const {
    auto it = FRangeRows.find(Key);
    if (it == FRangeRows.end() || !RowExists(it->second)) return false;
    const TMemColumn& c = Column(FKeyCols[0]);
    return !c.IsNull(it->second) && c.Int(it->second) == Key;
}

bool TSqliteQuery::PrepareRangeReading(sqlite3_stmt* Stmt) {
    // Only rows that the engine numbers by their key can later be told
    // apart from the rest of the result.
    if (!MasterSource() || IndexFieldNames().trimmed().isEmpty() || FKeyCols.size() != 1 ||
        FFieldDefs.Items(FKeyCols[0])->DataType != ftAutoInc)
        return false;
    const int n = sqlite3_column_count(Stmt);
    std::vector<int> cols;
    String where;
    int pos = 1;
    while (pos <= IndexFieldNames().size()) {
        const String name = ExtractFieldName(IndexFieldNames(), pos);
        if (name.isEmpty()) continue;
        // The column must be known in the narrowed statement by that name
        // alone.
        int found = -1, same = 0;
        for (int i = 0; i < n; ++i)
            if (QString::fromUtf8(sqlite3_column_name(Stmt, i)).compare(name, Qt::CaseInsensitive) == 0) {
                found = i;
                ++same;
            }
        if (same != 1) return false;
        cols.push_back(found);
        where += (where.isEmpty() ? String() : QStringLiteral(" AND ")) + QuoteIdent(name) + QStringLiteral(" = ?");
    }
    if (cols.empty()) return false;
    std::unique_ptr<TSqliteStmt> range;
    try {
        range = std::make_unique<TSqliteStmt>(*FConnection, QStringLiteral("SELECT * FROM (\n") + FSQL +
                                                                QStringLiteral("\n) WHERE ") + where);
        range->BindAll(FParams);
        for (const auto& [name, value] : FNamedParams) {
            QByteArray nm = name.toUtf8();
            range->Bind(sqlite3_bind_parameter_index(range->Get(), nm.constData()), value);
        }
    } catch (const EDatabaseError&) {
        return false;  // a statement that cannot be narrowed is read whole
    }
    if (sqlite3_column_count(range->Get()) != n) return false;
    FRangeStmt = std::move(range);
    FRangeColumns = cols;
    FRangesRead.clear();
    FRangeRows.clear();
    return true;
}

void TSqliteQuery::EndRangeReading() {
    FRangeStmt.reset();
    FRangeColumns.clear();
    FRangesRead.clear();
    FRangeRows.clear();
}

void TSqliteQuery::ReadRange(const std::vector<Variant>& Key) {
    const std::string key = RangeKeyText(Key);
    if (FRangesRead.count(key)) return;
    sqlite3_stmt* st = FRangeStmt->Get();
    const int params = sqlite3_bind_parameter_count(st);
    sqlite3_reset(st);
    for (std::size_t i = 0; i < Key.size(); ++i) FRangeStmt->Bind(params - static_cast<int>(Key.size()) + 1 + static_cast<int>(i), Key[i]);
    bool finished = false;
    try {
        if (FRangeStmt->Step()) ReadRows(st, std::numeric_limits<std::size_t>::max(), finished, rkRemember);
    } catch (...) {
        sqlite3_reset(st);
        RowsAppended();
        throw;
    }
    sqlite3_reset(st);
    RowsAppended();
    FRangesRead.insert(key);
}

void TSqliteQuery::ReadRest() {
    TSqliteStmt st(*FConnection, FSQL);
    st.BindAll(FParams);
    for (const auto& [name, value] : FNamedParams) {
        QByteArray nm = name.toUtf8();
        st.Bind(sqlite3_bind_parameter_index(st.Get(), nm.constData()), value);
    }
    bool finished = false;
    try {
        if (st.Step()) ReadRows(st.Get(), std::numeric_limits<std::size_t>::max(), finished, rkSkipRemembered);
    } catch (...) {
        RowsAppended();
        throw;
    }
    RowsAppended();
    EndRangeReading();
}

void TSqliteQuery::RowsForView(const std::vector<int>* RangeColumns, const std::vector<Variant>* RangeKey) {
    if (FRangeStmt) {
        if (RangeColumns && *RangeColumns == FRangeColumns) {
            if (RangeKey) ReadRange(*RangeKey);
            return;
        }
        ReadRest();
    }
    TMemDataSet::RowsForView(RangeColumns, RangeKey);
}

// ------------------------------------------------------------------ writing

int TSqliteQuery::AutoIncColumn() const {
    for (int i = 0; i < ColumnCount(); ++i)
        if (Column(i).Type() == ftAutoInc) return i;
    return -1;
}

String TSqliteQuery::KeyCondition(const std::vector<Variant>& Original, std::vector<Variant>& Params) const {
    bool keyed = !FKeyCols.empty();
    for (int c : FKeyCols) keyed = keyed && !Original[c].IsNullOrEmpty();
    String cond;
    if (keyed) {
        for (int c : FKeyCols) {
            cond += (cond.isEmpty() ? String() : QStringLiteral(" AND ")) + QuoteIdent(FOrigins[c]) + QStringLiteral(" = ?");
            Params.push_back(Original[c]);
        }
        return cond;
    }
    // No key in the result: the first row holding all the loaded values.
    for (int c = 0; c < ColumnCount(); ++c) {
        if (FOrigins[c].isEmpty()) continue;
        cond += (cond.isEmpty() ? String() : QStringLiteral(" AND ")) + QuoteIdent(FOrigins[c]) + QStringLiteral(" IS ?");
        Params.push_back(Original[c]);
    }
    return QStringLiteral("rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)").arg(QuoteIdent(FTable), cond);
}

void TSqliteQuery::WriteInsert(std::vector<Variant>& Values) {
    String cols, marks;
    std::vector<Variant> params;
    for (int c = 0; c < ColumnCount(); ++c) {
        if (FOrigins[c].isEmpty() || Values[c].IsNullOrEmpty()) continue;
        cols += (cols.isEmpty() ? String() : QStringLiteral(", ")) + QuoteIdent(FOrigins[c]);
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        params.push_back(Values[c]);
    }
    String sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteIdent(FTable))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QuoteIdent(FTable), cols, marks);
    FConnection->ExecSQL(sql, params);
    int ac = AutoIncColumn();
    if (ac >= 0 && Values[ac].IsNullOrEmpty()) Values[ac] = Variant(static_cast<long long>(FConnection->LastInsertRowId()));
    // A row written while reading by ranges is already shown, and must not
    // be read again with the rest.
    if (FRangeStmt) FInsertedKey = FConnection->LastInsertRowId();
}

void TSqliteQuery::WriteUpdate(const std::vector<Variant>& Original, const std::vector<Variant>& Values) {
    String set;
    std::vector<Variant> params;
    for (int c = 0; c < ColumnCount(); ++c) {
        if (FOrigins[c].isEmpty() || SameValue(Original[c], Values[c])) continue;
        set += (set.isEmpty() ? String() : QStringLiteral(", ")) + QuoteIdent(FOrigins[c]) + QStringLiteral(" = ?");
        params.push_back(Values[c]);
    }
    if (set.isEmpty()) return;
    String where = KeyCondition(Original, params);
    int changed = FConnection->ExecSQL(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(QuoteIdent(FTable), set, where), params);
    if (changed != 1)
        throw EDatabaseError(QStringLiteral("Запись не найдена в таблице «%1» базы данных «%2»: её изменили или удалили")
                                 .arg(FTable, FConnection->FileName()));
}

void TSqliteQuery::WriteDelete(const std::vector<Variant>& Original) {
    std::vector<Variant> params;
    String where = KeyCondition(Original, params);
    int changed = FConnection->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuoteIdent(FTable), where), params);
    if (changed != 1)
        throw EDatabaseError(QStringLiteral("Запись не найдена в таблице «%1» базы данных «%2»: её изменили или удалили")
                                 .arg(FTable, FConnection->FileName()));
}

void TSqliteQuery::BeforeWrite(TWriteKind Kind, TRowId Row, std::vector<Variant>& Values) {
    if (!CanModify()) DatabaseError(QStringLiteral("Набор данных только для чтения: изменить его нельзя"), this);
    if (FLockType == ltBatchOptimistic) return;  // written by UpdateBatch
    switch (Kind) {
    case wkInsert: WriteInsert(Values); break;
    case wkUpdate: WriteUpdate(RowValues(Row), Values); break;
    case wkDelete: WriteDelete(RowValues(Row)); break;
    }
}

void TSqliteQuery::AfterWrite(TWriteKind Kind, TRowId Row, const std::vector<Variant>& OldValues) {
    if (Kind == wkInsert && FInsertedKey) {
        if (FRangeStmt) FRangeRows[*FInsertedKey] = Row;
        FInsertedKey.reset();
    }
    if (FLockType != ltBatchOptimistic) {
        if (FConnection && FConnection->FAppTrans) FTransUndo.push_back(TUndo{Kind, Row, OldValues});
        return;
    }
    auto it = FPending.find(Row);
    switch (Kind) {
    case wkInsert:
        FPending[Row] = TPending{wkInsert, {}, ++FSeq};
        break;
    case wkUpdate:
        if (it == FPending.end()) FPending[Row] = TPending{wkUpdate, OldValues, ++FSeq};
        break;
    case wkDelete:
        if (it == FPending.end()) FPending[Row] = TPending{wkDelete, OldValues, ++FSeq};
        else if (it->second.Kind == wkInsert) FPending.erase(it);
        else it->second.Kind = wkDelete;
        break;
    }
}

void TSqliteQuery::UpdateBatch() {
    CheckActive();
    CheckBrowseMode();
    if (FPending.empty()) return;
    std::vector<std::pair<TRowId, const TPending*>> order;
    for (const auto& [row, p] : FPending) order.emplace_back(row, &p);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second->Seq < b.second->Seq; });
    const int ac = AutoIncColumn();
    std::vector<std::pair<TRowId, Variant>> newIds;
    FConnection->ExecSQL(QStringLiteral("SAVEPOINT batch_update"));
    try {
        for (const auto& [row, p] : order) {
            switch (p->Kind) {
            case wkInsert: {
                std::vector<Variant> values = RowValues(row);
                WriteInsert(values);
                if (FInsertedKey && FRangeStmt) FRangeRows[*FInsertedKey] = row;
                FInsertedKey.reset();
                if (ac >= 0) newIds.emplace_back(row, values[ac]);
                break;
            }
            case wkUpdate: WriteUpdate(p->Original, RowValues(row)); break;
            case wkDelete: WriteDelete(p->Original); break;
            }
        }
        FConnection->ExecSQL(QStringLiteral("RELEASE batch_update"));
    } catch (...) {
        // Nothing of the batch stays in the file; the cache is kept whole.
        try {
            FConnection->ExecSQL(QStringLiteral("ROLLBACK TO batch_update"));
            FConnection->ExecSQL(QStringLiteral("RELEASE batch_update"));
        } catch (...) {
            // The original error is the one the user must see.
        }
        throw;
    }
    for (const auto& [row, id] : newIds) Column(ac).Set(row, id);
    if (FConnection->FAppTrans) FTransBatches.push_back(FPending);
    FPending.clear();
    ViewChanged(ActiveRow());
}

void TSqliteQuery::CancelBatch() {
    CheckActive();
    if (State() == dsEdit || State() == dsInsert) Cancel();
    std::vector<std::pair<TRowId, TPending>> order(FPending.begin(), FPending.end());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second.Seq > b.second.Seq; });
    for (const auto& [row, p] : order) {
        switch (p.Kind) {
        case wkInsert: DropRow(row); break;
        case wkUpdate: SetRowValues(row, p.Original); break;
        case wkDelete:
            SetRowValues(row, p.Original);
            ReviveRow(row);
            break;
        }
    }
    FPending.clear();
    RebuildView();
}

// --------------------------------------------------- the program's transaction

void TSqliteQuery::MergePending(std::map<TRowId, TPending>& Log, TRowId Row, const TPending& Newer) {
    auto it = Log.find(Row);
    if (it == Log.end()) {
        Log[Row] = Newer;
        return;
    }
    TPending& older = it->second;
    if (older.Kind == wkDelete || Newer.Kind != wkDelete) return;  // the older entry says it all
    if (older.Kind == wkInsert) Log.erase(it);  // never reached the file
    else older.Kind = wkDelete;                 // with the values first loaded
}

void TSqliteQuery::TransactionEnded(bool Committed) {
    const bool changed = !FTransUndo.empty() || !FTransBatches.empty();
    if (Committed || !changed || !Active()) {
        FTransUndo.clear();
        FTransBatches.clear();
        return;
    }
    // The record being edited may be one that goes away now.
    if (State() == dsEdit || State() == dsInsert) Cancel();
    for (auto it = FTransUndo.rbegin(); it != FTransUndo.rend(); ++it) {
        switch (it->Kind) {
        case wkInsert: DropRow(it->Row); break;
        case wkUpdate: SetRowValues(it->Row, it->Old); break;
        case wkDelete:
            SetRowValues(it->Row, it->Old);
            ReviveRow(it->Row);
            break;
        }
    }
    FTransUndo.clear();
    if (!FTransBatches.empty()) {
        // The batches written in the transaction are pending again, merged
        // with what was cached after them; their new rows lose the numbers
        // the engine gave them, since those were rolled back too.
        const int ac = AutoIncColumn();
        auto inOrder = [](const std::map<TRowId, TPending>& log) {
            std::vector<std::pair<TRowId, const TPending*>> v;
            for (const auto& [row, p] : log) v.emplace_back(row, &p);
            std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second->Seq < b.second->Seq; });
            return v;
        };
        std::map<TRowId, TPending> merged;
        for (const auto& batch : FTransBatches)
            for (const auto& [row, p] : inOrder(batch)) {
                if (p->Kind == wkInsert && ac >= 0) Column(ac).Set(row, Variant::Null());
                MergePending(merged, row, *p);
            }
        for (const auto& [row, p] : inOrder(FPending)) MergePending(merged, row, *p);
        FPending.swap(merged);
        FTransBatches.clear();
    }
    RebuildView();
}
