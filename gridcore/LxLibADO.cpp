/*
 * Connects the grid's sorting and date literals to the SQLite query and the in-memory data set.
 * InitLxLibADO registers one features class for each of them. Their ApplySorting finds the grid
 * behind Sender and hands its markers to ApplyADOSortMarkers, while a query whose grid does not
 * sort locally goes to the SQL base class instead.
 */
#include "gridcore/LxLibADO.h"

#include "platform/db/SqliteDataSet.h"

#include <cmath>

TADOSQLDatasetFeaturesLx::TADOSQLDatasetFeaturesLx() {
    FDateValueToSQLString = ADODateValueToSQLString;
    FSupportsLocalLike = true;
}

void TADOSQLDatasetFeaturesLx::ApplySorting(TObject* Sender, TDataSet* DataSet, bool IsReopen) {
    IDBGridLxFeaturesSite* grid = FeaturesSiteOfLx(Sender);
    if (!grid) return;
    if (grid->SiteSortLocal())
        ApplyADOSortMarkers(grid, DataSet);
    else
        TSQLDatasetFeaturesLx::ApplySorting(Sender, DataSet, IsReopen);
}

TADOCommandTextDatasetFeaturesLx::TADOCommandTextDatasetFeaturesLx() {
    FDateValueToSQLString = ADODateValueToSQLString;
    FSupportsLocalLike = true;
}

void TADOCommandTextDatasetFeaturesLx::ApplySorting(TObject* Sender, TDataSet* DataSet, bool IsReopen) {
    if (IDBGridLxFeaturesSite* grid = FeaturesSiteOfLx(Sender)) ApplyADOSortMarkers(grid, DataSet);
}

String ADODataSetDialect(TDataSet*) { return QStringLiteral("SQLITE"); }

String ADODateValueToSQLString(TDataSet* DataSet, const Variant& Value) {
    // The file keeps dates as ISO texts: a whole day as its date alone.
    const TDateTime dt = Value.AsDateTime();
    // A TDateTime counts days and holds the time as the fraction: 45000.0 gives the date alone,
    // 45000.5 the date with 12:00:00.
    const bool wholeDay = dt == std::floor(dt);
    TFormatSettings fs = FormatSettings();
    // A colon in the format stands for the settings' TimeSeparator, so it is fixed here, on a
    // copy, to keep a local separator out of the literal.
    fs.TimeSeparator = u':';
    return u'\'' +
           FormatDateTime(wholeDay ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm-dd hh:nn:ss"), dt, fs) +
           u'\'';
}

void ApplyADOSortMarkers(IDBGridLxFeaturesSite* Grid, TDataSet* DataSet) {
    // A data set of another kind keeps its order, without an error.
    auto* mem = dynamic_cast<TMemDataSet*>(DataSet);
    if (!mem) return;
    const String text = BuildGridSortText(Grid, DataSet, [](const String& FieldName, TField*) {
        String name = FieldName;
        return u'[' + name + u']';
    });
    mem->SetSort(text);
}

void InitLxLibADO() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterDatasetFeaturesLx<TADOSQLDatasetFeaturesLx, TSqliteQuery>();
    RegisterDatasetFeaturesLx<TADOCommandTextDatasetFeaturesLx, TMemDataSet>();
}
