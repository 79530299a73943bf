// The data set features registry and the features of data sets that hold
// an SQL statement.

#include "gridcore/DbUtilsLx.h"

#include "platform/db/SqliteDataSet.h"

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace {

// The entry owns its features object. Names are matched without regard to case, so the registry
// holds at most one entry per name.
struct TFeaturesEntry {
    String Name;
    std::unique_ptr<TDatasetFeaturesLx> Features;
};

// The registry, in registration order; freed with the program.
std::vector<TFeaturesEntry>& Registry() {
    // Built on the first call, so a registration made while other units are still initialising
    // finds a usable vector.
    static std::vector<TFeaturesEntry> r;
    return r;
}

// The features found for each class of data set met so far: finding them
// compares registered classes by throwing, too slow for every filter and
// sort. Emptied whenever the registry changes.
std::unordered_map<std::type_index, TDatasetFeaturesLx*>& FoundFeatures() {
    // Keyed by the dynamic type of the data set. The pointers are borrowed from the registry, and
    // a null value is a valid answer: no features for that class.
    static std::unordered_map<std::type_index, TDatasetFeaturesLx*> found;
    return found;
}

// Re-enables a data set's controls however the block is left.
struct TControlsDisabled {
    // The data set must outlive this guard, since the destructor calls back into it.
    explicit TControlsDisabled(TDataSet* d) : D(d) { D->DisableControls(); }
    ~TControlsDisabled() { D->EnableControls(); }
    TDataSet* D;
};

}  // namespace

// ---------------------------------------------------------------- registry

TDatasetFeaturesLx* (*DataSetFeaturesLookupLx)(TDataSet* DataSet) = nullptr;
IDBGridLxFeaturesSite* (*DBGridLxFeaturesSiteLx)(TCustomDBGridLx* Grid) = nullptr;

// The cast goes across from TObject to the site interface, so it works for a sender whose class
// derives from both. A null Sender gives nullptr.
IDBGridLxFeaturesSite* FeaturesSiteOfLx(TObject* Sender) { return dynamic_cast<IDBGridLxFeaturesSite*>(Sender); }

namespace {
// The grid class is only declared here, so the installed hook has to do the conversion. A null
// grid or a hook not yet installed gives nullptr, which callers treat as nothing to do.
IDBGridLxFeaturesSite* SiteOf(TCustomDBGridLx* Grid) {
    return Grid && DBGridLxFeaturesSiteLx ? DBGridLxFeaturesSiteLx(Grid) : nullptr;
}
}  // namespace

void RegisterDatasetFeaturesLxObject(TDatasetFeaturesLx* Features, const TDataSetClassLx& DataSetClass) {
    // Ownership is taken before the checks, so an object refused by the early return is deleted,
    // not leaked.
    std::unique_ptr<TDatasetFeaturesLx> owned(Features);
    if (!Features || !DataSetClass.Assigned()) return;
    Features->FDataSetClass = DataSetClass;
    DataSetFeaturesLookupLx = DataSetFeaturesForDataSet;
    // Cached answers may point to the object about to be replaced, or name an ancestor where the
    // new class is now nearer.
    FoundFeatures().clear();
    for (TFeaturesEntry& e : Registry())
        if (e.Name.compare(DataSetClass.Name, Qt::CaseInsensitive) == 0) {
            // This destroys the previous object, so a pointer got from an earlier lookup must not
            // be kept across registrations. The entry keeps its place in the list.
            e.Features = std::move(owned);
            return;
        }
    Registry().push_back({DataSetClass.Name, std::move(owned)});
}

TDatasetFeaturesLx* DataSetFeaturesForDataSet(TDataSet* DataSet) {
    if (!DataSet) return nullptr;
    const std::type_index type(typeid(*DataSet));
    // A hit may hold nullptr, which is returned as it is, without searching again.
    if (const auto known = FoundFeatures().find(type); known != FoundFeatures().end()) return known->second;
    TDatasetFeaturesLx* best = nullptr;
    // The registered classes the data set belongs to form one line of
    // ancestors; the nearest is the one that derives from all the others.
    for (const TFeaturesEntry& e : Registry()) {
        const TDataSetClassLx& c = e.Features->DataSetClass();
        if (!c.IsInstance(DataSet)) continue;
        // InheritsFrom is also true for the class itself, hence the second test. With a base A and
        // a derived B registered, B replaces A when A was met first, and A fails to replace B when
        // B was met first, so registration order does not matter.
        if (!best || (c.InheritsFrom(best->DataSetClass()) && !best->DataSetClass().InheritsFrom(c)))
            best = e.Features.get();
    }
    FoundFeatures().emplace(type, best);
    return best;
}

void UnregisterAllDatasetFeaturesLx() {
    // The lookup hook stays installed; with both containers empty it answers nullptr until a class
    // is registered again.
    Registry().clear();
    FoundFeatures().clear();
}

// ---------------------------------------------------------------- base features

bool TDatasetFeaturesLx::LocateText(TCustomDBGridLx* AGrid, const String& FieldName, const String& Text,
                                    int AOptions, TLocateTextDirectionLx Direction, TLocateTextMatchingLx Matching,
                                    TLocateTextTreeFindRangeLx TreeFindRange) {
    IDBGridLxFeaturesSite* site = SiteOf(AGrid);
    // Without a site the answer is false, the same as for text not found.
    return site && site->SiteLocateText(FieldName, Text, AOptions, Direction, Matching, TreeFindRange);
}

void TDatasetFeaturesLx::FillSTFilterListDataValues(TCustomDBGridLx* AGrid, TColumnLx* Column, TStrings* Items) {
    if (IDBGridLxFeaturesSite* site = SiteOf(AGrid)) site->SiteFillSTFilterListDataValues(Column, Items);
}

void TDatasetFeaturesLx::ExecuteFindDialog(TObject* Sender, const String& Text, const String&, bool Modal) {
    if (IDBGridLxFeaturesSite* site = FeaturesSiteOfLx(Sender)) site->SiteExecuteFindDialog(Text, Modal);
}

// ---------------------------------------------------------------- texts from the grid

String BuildGridSortText(IDBGridLxFeaturesSite* Grid, TDataSet* DataSet,
                         const std::function<String(const String& FieldName, TField* Field)>& Item) {
    String text;
    for (const TSortMarkedFieldLx& c : Grid->SiteSortFields()) {
        // An entry left empty by a gap in the sort indexes, or a column whose
        // field has gone from the data set, takes no part in the order.
        if (c.FieldName.isEmpty()) continue;
        // Without a data set the names cannot be checked, so the columns are kept and Item
        // receives a null field.
        TField* f = DataSet ? DataSet->FindField(c.FieldName) : nullptr;
        if (DataSet && !f) continue;
        // Testing the text rather than the index keeps skipped columns from leaving a stray comma:
        // Name descending, a gap, then City gives "Name DESC, City" when Item returns the name.
        if (!text.isEmpty()) text += QStringLiteral(", ");
        text += Item(c.FieldName, f);
        if (c.Descending) text += QStringLiteral(" DESC");
    }
    return text;
}

String BuildGridFilterText(IDBGridLxFeaturesSite* Grid, const TSTFilterConditionFormatterLx& Formatter,
                           const TDateValueToSQLStringProcLx& DateValueToSQLString, bool UseFieldOrigin,
                           bool SupportsLike) {
    std::vector<TSTFilterColumnLx> columns;
    // The entries only point to the column expressions, so these must stay alive until the text is
    // built.
    Grid->CollectSTFilterColumns(columns, UseFieldOrigin);
    return BuildFilterText(columns, Formatter, Grid->SiteDataSet(), DateValueToSQLString, SupportsLike);
}

// ---------------------------------------------------------------- SQL features

TSQLDatasetFeaturesLx::TSQLDatasetFeaturesLx() : FSQLPropName(QStringLiteral("SQL")) {}

TCommandTextDatasetFeaturesLx::TCommandTextDatasetFeaturesLx() { FSQLPropName = QStringLiteral("CommandText"); }

String TSQLDatasetFeaturesLx::GetStatement(TDataSet* DataSet) const {
    if (auto* q = dynamic_cast<TSqliteQuery*>(DataSet);
        q && FSQLPropName.compare(QStringLiteral("SQL"), Qt::CaseInsensitive) == 0)
        return q->SQL();
    throw Exception(DataSet->ClassName() + QStringLiteral(" is not SQL based dataset"));
}

void TSQLDatasetFeaturesLx::SetStatement(TDataSet* DataSet, const String& Statement) const {
    if (auto* q = dynamic_cast<TSqliteQuery*>(DataSet);
        q && FSQLPropName.compare(QStringLiteral("SQL"), Qt::CaseInsensitive) == 0) {
        q->SetSQL(Statement);
        return;
    }
    throw Exception(DataSet->ClassName() + QStringLiteral(" is not SQL based dataset"));
}

void TSQLDatasetFeaturesLx::RewriteStatement(TDataSet* DataSet, const String& Statement, bool IsReopen) const {
    // Declared first so that controls come back on even if closing, writing or reopening raises.
    TControlsDisabled lock(DataSet);
    // Closed before the statement changes; unless IsReopen is set, it stays closed afterwards.
    if (DataSet->Active()) DataSet->Close();
    SetStatement(DataSet, Statement);
    if (IsReopen) DataSet->Open();
}

void TSQLDatasetFeaturesLx::ApplyFilter(TObject* Sender, TDataSet* DataSet, bool IsReopen) {
    IDBGridLxFeaturesSite* grid = FeaturesSiteOfLx(Sender);
    if (!grid) return;
    if (grid->SiteSTFilterLocal()) {
        TDataSet* d = grid->SiteDataSet();
        if (!d) return;
        // The local filter goes to the grid's own data set, not the DataSet argument, and IsReopen
        // plays no part. With no date procedure, dates are written as quoted text.
        d->SetFilter(BuildGridFilterText(grid, LocalFilterConditionText, nullptr, false, FSupportsLocalLike));
        d->SetFiltered(true);
        return;
    }
    String statement = GetStatement(DataSet);
    String filter = BuildGridFilterText(grid, SQLFilterConditionText, FDateValueToSQLString, true, false);
    // The values are written as literals with their quotes doubled, so a
    // typed text stays a text inside the statement.
    if (!ReplaceSQLFilterLine(statement, filter)) return;
    RewriteStatement(DataSet, statement, IsReopen);
}

void TSQLDatasetFeaturesLx::ApplySorting(TObject* Sender, TDataSet* DataSet, bool IsReopen) {
    IDBGridLxFeaturesSite* grid = FeaturesSiteOfLx(Sender);
    if (!grid) return;
    if (grid->SiteSortLocal())
        throw Exception(QStringLiteral("TSQLDatasetFeaturesLx can not sort data in dataset \"") + DataSet->Name() +
                        QStringLiteral("\" in local mode"));
    String statement = GetStatement(DataSet);
    // By default a column is ordered by its field number: a descending field with FieldNo 3 gives
    // "3 DESC".
    String order = BuildGridSortText(grid, DataSet, [this](const String& FieldName, TField* f) {
        return FSortUsingFieldName || !f ? FieldName : String::number(f->FieldNo());
    });
    if (!order.isEmpty()) order = QStringLiteral("ORDER BY ") + order;
    QStringList lines = statement.split(u'\n');
    int at = -1;
    // Only a line whose first eight characters are ORDER BY counts, in any case, so an indented
    // one is passed over. The first match wins and is replaced whole, including anything else
    // written on it.
    for (int i = 0; i < lines.size() && at < 0; ++i)
        if (lines[i].left(8).toUpper() == QStringLiteral("ORDER BY")) at = i;
    if (at < 0) {
        lines.append(String());
        at = lines.size() - 1;
    }
    // With no sort-marked columns the order is empty, which blanks an existing ORDER BY line and
    // so removes the sort.
    lines[at] = order;
    RewriteStatement(DataSet, lines.join(u'\n'), IsReopen);
}
