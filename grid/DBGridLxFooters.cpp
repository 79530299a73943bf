// Footer rows: what each footer cell shows (aggregates of the grid's sum
// list, the record count, a field of the current record, a fixed text),
// how it is painted, and when it is repainted.

#include "grid/DBGridLxSumList.h"

#include "platform/gfx/Graphics.h"

#include <cmath>

// ---------------------------------------------------------------- sum list

TDBGridLxSumList::TDBGridLxSumList(TComponent* AOwner) : TDBSumListProducer(AOwner) {
    SetDesignTimeWork(true);
    SetActive(false);
}

// Recounts only for a TCustomDBGridLx owner that has finished loading. A request made during
// loading is dropped, not queued, so something has to ask again afterwards.
void TDBGridLxSumList::RecalcAll() {
    auto* g = dynamic_cast<TCustomDBGridLx*>(Owner());
    if (!g || g->ComponentState().Contains(csLoading)) return;
    TDBSumListProducer::RecalcAll();
}

// A designed grid leaves the data set's events alone: its data link's
// change notice recounts the footers instead, so the list counts as hooked.
void TDBGridLxSumList::SetDataSetEvents() {
    if (Owner() && Owner()->ComponentState().Contains(csDesigning)) {
        FDesignHooked = true;
        // With no data set there is nothing to count as hooked, so this flag stays false even
        // while designing.
        FEventsOverloaded = FDataSet != nullptr;
        return;
    }
    TDBSumListProducer::SetDataSetEvents();
}

// Mirror of SetDataSetEvents: while designing only the two flags were set, so only they are
// cleared. The base's restoring is skipped because its hooking was skipped too.
void TDBGridLxSumList::RestoreDataSetEvents() {
    if (Owner() && Owner()->ComponentState().Contains(csDesigning)) {
        FDesignHooked = false;
        FEventsOverloaded = false;
        return;
    }
    TDBSumListProducer::RestoreDataSetEvents();
}

void TCustomDBGridLx::TSumListDeleterLx::operator()(TDBGridLxSumList* p) const {
    // The data set gets its own handlers back before the grid goes.
    p->SetActive(false);
    p->SetDataSet(nullptr);
    delete p;
}

// Creates the list on first use, so even a footer that merely reads a total brings it into being.
// Code that must not create it, such as SumListFollowDataSet, tests FSumList directly.
TDBGridLxSumList* TCustomDBGridLx::SumList() {
    if (!FSumList) {
        FSumList.reset(new TDBGridLxSumList(this));
        FSumList->SumListChanged = [this](TObject*) { InvalidateFooter(); };
        // The lambda looks up the grid's event when it fires, not now, so a handler assigned to
        // the grid after the list was created is still called.
        FSumList->OnRecalcAll = [this](TObject* s) {
            if (OnSumListRecalcAll) OnSumListRecalcAll(s);
        };
        FSumList->OnAfterRecalcAll = [this](TObject* s) {
            if (OnSumListAfterRecalcAll) OnSumListAfterRecalcAll(s);
        };
        // The data set comes last: the handlers above are already in place for whatever notices
        // attaching it sets off.
        FSumList->SetDataSet(DataSet());
    }
    return FSumList.get();
}

void TCustomDBGridLx::SetSumList(TDBGridLxSumList* v) {
    TDBGridLxSumList* own = SumList();
    // The grid's own hooks stay; only the settings and aggregates are copied.
    TNotifyEvent changed = own->SumListChanged, recalc = own->OnRecalcAll, after = own->OnAfterRecalcAll;
    // The three handlers are saved before this call and put back after it, whatever it does to
    // them. Without that the footer could stop repainting through InvalidateFooter when totals
    // change.
    own->Assign(v);
    own->SumListChanged = changed;
    own->OnRecalcAll = recalc;
    own->OnAfterRecalcAll = after;
}

// Moves an existing list to the grid's present data set. It never creates a list, since without
// one no aggregate has been registered.
void TCustomDBGridLx::SumListFollowDataSet() {
    if (!FSumList) return;
    // Each footer checks its field against the new data set before the list is attached to it, so
    // the list does not start with field names left from the old one. A grid being destroyed no
    // longer touches its columns here.
    if (!ComponentState().Contains(csDestroying))
        for (int i = 0; i < FColumns->Count(); ++i) FColumns->GetColumn(i)->EnsureSumValues();
    FSumList->SetDataSet(FDataLink ? FDataLink->DataSet() : nullptr);
}

void TCustomDBGridLx::InvalidateFooter() {
    if (!HandleAllocated()) return;
    for (int i = 0; i < FFooterRowCount; ++i) {
        // Footer rows are the last rows of the total count: with 20 rows and 2 footers, i = 0
        // gives row 19 and i = 1 gives row 18. The test below covers a grid with fewer rows than
        // footers.
        const int row = TotalRowCount() - i - 1;
        if (row >= 0) InvalidateRowAt(row);
    }
}

// ---------------------------------------------------------------- footer values

namespace {

bool IsIntegerType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

// The format is chosen in a fixed order: the footer's own, then the field's DisplayFormat, then a
// default for the field's type. Types outside the integer, float and BCD groups give "0" whatever
// the formats say.
String SumText(TField* f, const String& FooterFormat, Currency Value) {
    const TFieldType t = f->DataType();
    const double v = Value.ToDouble();
    if (IsIntegerType(t)) {
        if (!FooterFormat.isEmpty()) return FormatFloat(FooterFormat, v);
        if (!f->DisplayFormat().isEmpty()) return FormatFloat(f->DisplayFormat(), v);
        // Without a format an integer field's total is cut towards zero, not rounded: the average
        // of 3 and 4 is 3.5 and shows as "3". Either format above receives the full 3.5.
        return String::number(static_cast<qint64>(std::trunc(v)));
    }
    if (t == ftFloat || t == ftCurrency) {
        if (!FooterFormat.isEmpty()) return FormatFloat(FooterFormat, v);
        if (!f->DisplayFormat().isEmpty()) return FormatFloat(f->DisplayFormat(), v);
        auto* ff = dynamic_cast<TFloatField*>(f);
        const bool cur = ff && ff->Currency();
        // A field of float type that is not a TFloatField object has no precision to ask for, so
        // 15 digits are used and it never counts as currency.
        const int precision = ff ? ff->Precision() : 15;
        return FloatToStrF(v, cur ? ffCurrency : ffGeneral, precision, cur ? FormatSettings().CurrencyDecimals : 0);
    }
    if (t == ftBCD || t == ftFMTBcd) {
        if (!FooterFormat.isEmpty()) return FormatFloat(FooterFormat, v);
        // This branch hands over the Currency value itself, while the other branches go through
        // the double v.
        if (!f->DisplayFormat().isEmpty()) return FormatCurr(f->DisplayFormat(), Value);
        auto* bf = dynamic_cast<TBCDField*>(f);
        const bool cur = bf && bf->Currency();
        return FloatToStrF(v, cur ? ffCurrency : ffGeneral, 18, cur ? FormatSettings().CurrencyDecimals : 0);
    }
    return QStringLiteral("0");
}

}  // namespace

// The sum footer's text of a total over chosen records (printing and export count their own).
String FooterSumText(TField* Field, const String& FooterFormat, Currency Value) {
    return SumText(Field, FooterFormat, Value);
}

// Gives the text of one footer cell. Text is cleared first, so a missing column, an fvtNon footer
// or a field that cannot be shown leaves the cell blank, while a sum or average that cannot be
// found shows "0".
void TCustomDBGridLx::GetFooterValue(int Row, TColumnLx* Column, String& Text) {
    Text.clear();
    if (!Column) return;
    TColumnFooterLx* footer = Column->UsedFooter(Row);
    TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
    switch (footer->ValueType()) {
        case fvtSum:
        case fvtAvg: {
            Text = QStringLiteral("0");
            if (!ds) return;
            // The footer's own FieldName wins; the column's field is used only when it is empty.
            // EnsureSumValue makes the same choice, and the two must agree for the lookup below to
            // find the aggregate.
            TField* f = ds->FindField(footer->FieldName().isEmpty() ? Column->FieldName() : footer->FieldName());
            if (!f) return;
            // The aggregate is found by operation and field name, not through the footer's FDBSum.
            TDBSum* sum = SumList()->SumCollection()->GetSumByOpAndFName(
                footer->ValueType() == fvtSum ? goSum : goAvg, f->FieldName());
            // Every sum footer registers its aggregate; without one the
            // footer shows its type's zero.
            Text = SumText(f, footer->DisplayFormat(), sum ? sum->SumValue : Currency());
            return;
        }
        case fvtCount: {
            // A count belongs to no field: EnsureSumValue registers it under an empty name, so it
            // must be looked up with an empty name too.
            TDBSum* sum = SumList()->SumCollection()->GetSumByOpAndFName(goCount, String());
            const double n = sum ? sum->SumValue.ToDouble() : 0.0;
            Text = footer->DisplayFormat().isEmpty() ? FloatToStr(n) : FormatFloat(footer->DisplayFormat(), n);
            return;
        }
        case fvtFieldValue:
            // Unlike a sum, this type does not fall back to the column's field: an empty FieldName
            // leaves the cell blank.
            if (ds && ds->Active() && !footer->FieldName().isEmpty())
                Text = FormatFieldText(ds->FieldByName(footer->FieldName()), footer->DisplayFormat());
            return;
        case fvtStaticText: Text = footer->Value(); return;
        case fvtNon: return;
    }
}

// Background, alignment and text go by reference, so what the handler changes is what
// DefaultDrawFooterCell then paints.
void TCustomDBGridLx::FireGetFooterParams(int DataCol, int Row, TColumnLx* Column, TFont* AFont,
                                          TColor& Background, TAlignment& Alignment, TGridDrawState State,
                                          String& Text) {
    if (OnGetFooterParams) OnGetFooterParams(this, DataCol, Row, Column, AFont, Background, Alignment, State, Text);
}

// A 3-D footer keeps its frame: a pixel less on every side, a smaller margin.
void TCustomDBGridLx::FooterTextPlace(TRect& R, int& DX, int& DY) const {
    // The text starts at the same point with or without the frame. A plain cell has a margin of 2;
    // a 3-D one is inset by 1 and has a margin of 1, again 2 from the edge. In a flat grid the
    // vertical offset is 1 both ways, as 0 + 1 or 1 + 0.
    DX = 2;
    if (FOptionsLx.Contains(dghFooter3D)) {
        DX = 1;
        R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    }
    DY = Flat() ? DX - 1 : DX;
}

void TCustomDBGridLx::DefaultDrawFooterCell(const TRect& Rect, int DataCol, int Row, TColumnLx* Column,
                                            TGridDrawState State) {
    TRect r = Rect;
    int dx = 0, dy = 0;
    FooterTextPlace(r, dx, dy);
    String text;
    GetFooterValue(Row, Column, text);
    TCanvas* c = Canvas();
    // The background starts from the brush the caller left on the canvas, so the footer's colour
    // must be set before this call.
    TColor back = c->Brush()->Color();
    TAlignment align = Column->Footer()->Alignment();
    FireGetFooterParams(DataCol, Row, Column, Font(), back, align, State, text);
    c->Brush()->SetColor(back);
    WriteCellText(c, r, true, dx, dy, text, align, Column->Layout(), Column->Footer()->WordWrap() && FAllowWordWrap,
                  Column->Footer()->EndEllipsis(), 0, 0, UseRightToLeftReading());
}

// The grid's own footer cells: font, colour and alignment of the row's footer.
// ---------------------------------------------------------------- the column's footers

TColumnFooterLx* TColumnLx::Footer() {
    if (!FFooter) FFooter.reset(NewFooter());
    return FFooter.get();
}

TColumnFootersLx* TColumnLx::Footers() {
    if (!FFooters) FFooters.reset(NewFooters());
    return FFooters.get();
}

void TColumnLx::SetFooters(TColumnFootersLx* v) { Footers()->Assign(v); }

// Never returns null: an index outside the collection falls back to the single Footer(). With two
// items, Index 2 gives Footer(). FFooters is read directly so that asking does not create an empty
// collection.
TColumnFooterLx* TColumnLx::UsedFooter(int Index) {
    if (FFooters && Index >= 0 && Index < FFooters->Count()) return FFooters->Items(Index);
    return Footer();
}

// Visits only footers that already exist; going through Footer() or Footers() would create them
// for every column.
void TColumnLx::EnsureSumValues() {
    if (FFooter) FFooter->EnsureSumValue();
    if (FFooters)
        for (int i = 0; i < FFooters->Count(); ++i) FFooters->Items(i)->EnsureSumValue();
}

TColumnFootersLx::TColumnFootersLx(TColumnLx* Column)
    : TCollection([](TCollection* c) -> TCollectionItem* { return new TColumnFooterLx(c); }), FColumn(Column) {}

// ---------------------------------------------------------------- footer

TColumnFooterLx::TColumnFooterLx(TCollection* Collection) : TCollectionItem(Collection) {
    if (auto* f = dynamic_cast<TColumnFootersLx*>(Collection)) FColumn = f->Column();
    // Must follow the line that sets FColumn: Init takes the default font through the column and
    // its grid.
    Init();
    if (TCustomDBGridLx* g = Grid()) g->InvalidateFooter();
}

// The bool only tells this constructor from the collection one. The footer belongs to no
// collection, and the caller of CreateApart owns it.
TColumnFooterLx::TColumnFooterLx(TColumnLx* Column, bool) : TCollectionItem(nullptr), FColumn(Column) { Init(); }

TColumnFooterLx* TColumnFooterLx::CreateApart(TColumnLx* Column) { return new TColumnFooterLx(Column, true); }

void TColumnFooterLx::Init() {
    FFont = std::make_unique<TFont>();
    if (TFont* d = DefaultFont()) FFont->Assign(d);
    // Hooked only after the default font is copied; otherwise that copy would run FontChanged and
    // mark the font as the footer's own.
    FFont->OnChange = [this](TObject*) { FontChanged(); };
}

TColumnFooterLx::~TColumnFooterLx() {
    if (TCustomDBGridLx* g = Grid()) g->InvalidateFooter();
    FFont.reset();
    // The footer owns its aggregate, so deleting the footer also ends that total.
    delete FDBSum;
    FDBSum = nullptr;
}

TCustomDBGridLx* TColumnFooterLx::Grid() const { return FColumn ? FColumn->Grid() : nullptr; }

void TColumnFooterLx::Changed() {
    if (FColumn) FColumn->ColumnChanged(false);
}

void TColumnFooterLx::FontChanged() {
    // Set while a default font is being copied into FFont. Only changes from outside may mark the
    // font as assigned.
    if (FFontCopying) return;
    FAssignedValues.Include(cvFooterFont);
    if (FColumn) FColumn->ColumnChanged(true);
}

TAlignment TColumnFooterLx::DefaultAlignment() const {
    TField* f = FColumn ? FColumn->Field() : nullptr;
    return f ? f->Alignment() : taLeftJustify;
}

TColor TColumnFooterLx::DefaultColor() const {
    TCustomDBGridLx* g = Grid();
    return g ? g->FooterColor() : clWindow;
}

TFont* TColumnFooterLx::DefaultFont() const {
    if (!FColumn) return nullptr;
    if (TCustomDBGridLx* g = Grid()) return g->FooterFont();
    return FColumn->Font();
}

TAlignment TColumnFooterLx::Alignment() const {
    return FAssignedValues.Contains(cvFooterAlignment) ? FAlignment : DefaultAlignment();
}

void TColumnFooterLx::SetAlignment(TAlignment v) {
    // An equal value is ignored only when it was already assigned. Setting the value that is the
    // default at the moment still pins it, so a later change of the field's alignment no longer
    // reaches this footer.
    if (FAssignedValues.Contains(cvFooterAlignment) && v == FAlignment) return;
    FAlignment = v;
    FAssignedValues.Include(cvFooterAlignment);
    Changed();
}

TColor TColumnFooterLx::Color() const {
    return FAssignedValues.Contains(cvFooterColor) ? FColor : DefaultColor();
}

void TColumnFooterLx::SetColor(TColor v) {
    if (FAssignedValues.Contains(cvFooterColor) && v == FColor) return;
    FColor = v;
    FAssignedValues.Include(cvFooterColor);
    Changed();
}

// Until a font is assigned, each call copies the default again, so changes to the grid's footer
// font come through. The result is FFont itself: a caller that alters it triggers FontChanged and
// makes the font the footer's own.
TFont* TColumnFooterLx::Font() {
    TFont* d = DefaultFont();
    if (FAssignedValues.Contains(cvFooterFont) || !d) return FFont.get();
    FFontCopying = true;
    FFont->Assign(d);
    FFontCopying = false;
    return FFont.get();
}

// The assigned flag is not set here; the copy fires OnChange, and FontChanged sets it.
void TColumnFooterLx::SetFont(TFont* v) { FFont->Assign(v); }

// The grid's footer default, false outside a grid.
bool TColumnFooterLx::DefaultToolTips() const {
    TCustomDBGridLx* g = FColumn ? FColumn->Grid() : nullptr;
    return g && g->ColumnDefValues()->Footer()->ToolTips();
}

bool TColumnFooterLx::ToolTips() const {
    return FAssignedValues.Contains(cvFooterToolTips) ? FToolTips : DefaultToolTips();
}

void TColumnFooterLx::SetToolTips(bool v) {
    if (FAssignedValues.Contains(cvFooterToolTips) && v == FToolTips) return;
    FToolTips = v;
    FAssignedValues.Include(cvFooterToolTips);
}

void TColumnFooterLx::SetEndEllipsis(bool v) {
    FEndEllipsis = v;
    Changed();
}

void TColumnFooterLx::SetWordWrap(bool v) {
    FWordWrap = v;
    Changed();
}

void TColumnFooterLx::SetValue(const String& v) {
    FValue = v;
    Changed();
}

void TColumnFooterLx::SetDisplayFormat(const String& v) {
    if (v == FDisplayFormat) return;
    FDisplayFormat = v;
    Changed();
}

void TColumnFooterLx::SetFieldName(const String& v) {
    FFieldName = v;
    // There is no early return for an unchanged name, so setting the same name again checks the
    // field against the data set once more.
    if (FColumn) FColumn->EnsureSumValues();
    Changed();
}

void TColumnFooterLx::SetValueType(TFooterValueType v) {
    if (v == FValueType) return;
    FValueType = v;
    if (FColumn)
        FColumn->EnsureSumValues();
    else
        EnsureSumValue();
    Changed();
}

// Null means the footer has no aggregate, which a caller can tell from a total of zero.
Variant TColumnFooterLx::SumValue() const { return FDBSum ? Variant(FDBSum->SumValue) : Variant::Null(); }

// Keeps FDBSum in step with the value type: it is created for sum, average and count, settled
// again in place when it exists, and deleted for other types. Safe to repeat, and it does nothing
// outside a grid.
void TColumnFooterLx::EnsureSumValue() {
    TCustomDBGridLx* g = Grid();
    if (!g) return;
    const bool aggregate = FValueType == fvtSum || FValueType == fvtAvg || FValueType == fvtCount;
    auto settle = [this] {
        if (FValueType == fvtCount) {
            FDBSum->SetGroupOperation(goCount);
            FDBSum->SetFieldName(String());
        } else {
            FDBSum->SetGroupOperation(FValueType == fvtSum ? goSum : goAvg);
            // A field the open data set does not have, or one that holds no
            // number, would make every recalculation fail; such a footer
            // shows its zero instead.
            const String name = FFieldName.isEmpty() ? FColumn->FieldName() : FFieldName;
            TDataSet* ds = Grid()->DataSet();
            // A closed data set counts as not having the field, so the aggregate gets an empty
            // name and this method must run again once the data set is open.
            TField* f = ds && ds->Active() ? ds->FindField(name) : nullptr;
            FDBSum->SetFieldName(f && IsNumericFieldType(f->DataType()) ? name : String());
        }
    };
    if (FDBSum) {
        if (aggregate) {
            settle();
        } else {
            delete FDBSum;
            FDBSum = nullptr;
        }
        return;
    }
    if (!aggregate) return;
    TDBSumCollection* sums = g->SumList()->SumCollection();
    // The item is added and settled inside one update, so the collection does not announce an
    // aggregate that has no operation or field yet. The catch closes the update, since an
    // unmatched BeginUpdate would keep the collection silent.
    sums->BeginUpdate();
    try {
        FDBSum = sums->Add();
        settle();
    } catch (...) {
        sums->EndUpdate();
        throw;
    }
    sums->EndUpdate();
}

void TColumnFooterLx::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TColumnFooterLx*>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Alignment, colour and font are copied only when the source has its own. Copying a default
    // would pin it here and stop this footer following its own column and grid.
    if (s->FAssignedValues.Contains(cvFooterAlignment)) SetAlignment(s->Alignment());
    if (s->FAssignedValues.Contains(cvFooterColor)) SetColor(s->Color());
    if (s->FAssignedValues.Contains(cvFooterFont)) SetFont(s->Font());
    SetEndEllipsis(s->EndEllipsis());
    // The type and the field name each settle the aggregate, so it may briefly pair the new type
    // with the old field; the next call corrects that. FDBSum is not copied: each footer keeps its
    // own.
    SetValueType(s->ValueType());
    SetFieldName(s->FieldName());
    SetValue(s->Value());
    SetWordWrap(s->WordWrap());
    SetDisplayFormat(s->DisplayFormat());
    SetToolTips(s->ToolTips());
}

void TColumnFooterLx::RestoreDefaults() {
    // Read before the flags are cleared, because the notice at the end still has to tell whether
    // an own font was dropped.
    const bool fontAssigned = FAssignedValues.Contains(cvFooterFont);
    FAssignedValues = TColumnFooterValues();
    if (TFont* d = DefaultFont()) {
        // Without this guard the copy would run FontChanged, which would set cvFooterFont again
        // right after it was cleared.
        FFontCopying = true;
        FFont->Assign(d);
        FFontCopying = false;
    }
    if (FColumn) FColumn->ColumnChanged(fontAssigned);
}
