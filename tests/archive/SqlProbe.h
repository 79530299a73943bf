#pragma once
// A second, independent connection to a database file: what it sees is what
// reached the file.

#include "platform/core/SysUtils.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QStringList>
#include <vector>

class TSqlProbe {
public:
    explicit TSqlProbe(const String& file);
    ~TSqlProbe();
    TSqlProbe(const TSqlProbe&) = delete;
    TSqlProbe& operator=(const TSqlProbe&) = delete;

    void Exec(const String& sql);
    // Every row of a query, each value as text ("NULL" for a null).
    std::vector<QStringList> Rows(const String& sql);
    String Value(const String& sql);  // first column of the first row
    // name|type|pk of every column of a table.
    QStringList Columns(const String& table);
    sqlite3* Handle() const { return FDb; }

private:
    sqlite3* FDb = nullptr;
};

QByteArray ReadFileBytes(const String& file);
void WriteFileBytes(const String& file, const QByteArray& bytes);
// n bytes of noise, the same for the same seed.
QByteArray RandomBytes(int n, unsigned seed);
// A database file of an older version: no `Rref`, no `Rnominal`, `decade`
// of seven characters, one protocol (id 1) with its reading.
void BuildOlderDataBaseFile(const String& file);
