#pragma once
// The data set features of the program's own data sets: the SQLite query
// and the in-memory data set. Both sort in memory through their Sort text
// when the grid sorts locally (the query otherwise by its ORDER BY line),
// and filter through their Filter text (or the query's "/*FILTER*/" line).

#include "gridcore/DbUtilsLx.h"

// For the SQLite query (statement property "SQL").
class TADOSQLDatasetFeaturesLx : public TSQLDatasetFeaturesLx {
public:
    TADOSQLDatasetFeaturesLx();
    void ApplySorting(TObject* Sender, TDataSet* DataSet, bool IsReopen) override;
};

// For every other in-memory data set. It has no statement of its own, so
// it sorts in memory whatever the grid's SortLocal says.
class TADOCommandTextDatasetFeaturesLx : public TCommandTextDatasetFeaturesLx {
public:
    TADOCommandTextDatasetFeaturesLx();
    void ApplySorting(TObject* Sender, TDataSet* DataSet, bool IsReopen) override;
};

// The SQL dialect of the program's data sets.
String ADODataSetDialect(TDataSet* DataSet);
// Dates in the dialect's literal form.
String ADODateValueToSQLString(TDataSet* DataSet, const Variant& Value);
// The grid's markers as the data set's Sort text: "[A] DESC, [B]".
void ApplyADOSortMarkers(IDBGridLxFeaturesSite* Grid, TDataSet* DataSet);

// The unit's start: registers both classes (once).
void InitLxLibADO();
