#pragma once
// Internal helpers of the SQLite data sets: statements that finalize
// themselves, value binding, and the ISO text dates are stored as.

#include "platform/db/SqliteDataSet.h"

#include <sqlite3.h>

class TSqliteStmt {
public:
    TSqliteStmt(const TSqliteConnection& Conn, const String& Sql);
    ~TSqliteStmt() { sqlite3_finalize(FStmt); }
    TSqliteStmt(const TSqliteStmt&) = delete;
    TSqliteStmt& operator=(const TSqliteStmt&) = delete;
    sqlite3_stmt* Get() const { return FStmt; }
    // Hands the statement over to the caller, who finalizes it.
    sqlite3_stmt* Release() {
        sqlite3_stmt* s = FStmt;
        FStmt = nullptr;
        return s;
    }
    void Bind(int Index, const Variant& Value);
    void BindAll(const std::vector<Variant>& Values);
    bool Step();  // true while a row is ready; raises on an error
    int Exec();   // steps to the end; the number of rows changed
private:
    const TSqliteConnection& FConn;
    sqlite3_stmt* FStmt = nullptr;
};

String QuoteIdent(const String& Name);
// "YYYY-MM-DD" for a date without time, else "YYYY-MM-DD HH:MM:SS[.zzz]".
String DateTimeToIso(TDateTime Value);
// Parses the ISO text (date, date and time, 'T' or ' ' between); false when it is not one.
bool IsoToDateTime(const char* Text, std::size_t Len, TDateTime& Out);
