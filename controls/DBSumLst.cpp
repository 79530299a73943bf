// Footer aggregates kept up to date from the data set's events.

#include "controls/DBSumLst.h"

#include "controls/LxLibVCL.h"

namespace {

// A field value as a Currency: to the nearest 1/10000, ties to even.
Currency FieldCurrency(TField* Field) {
    // A null field counts as zero, so sums can add or subtract it without a check of their own.
    if (Field->IsNull()) return Currency();
    const Variant v = Field->AsVariant();
    if (v.VarType() == varCurrency) return v.AsCurrency();
    return Currency::FromDouble(v.AsDouble());
}

// Sum / Count to the nearest 1/10000, ties to even; 0 for no count.
Currency Average(Currency Sum, int Count) {
    if (Count <= 0) return Currency();
    // Integer division truncates toward zero, and the remainder has the sign of the sum. For a raw
    // sum of -10007 over 2 records, q is -5003 and r is -1.
    const std::int64_t q = Sum.Raw / Count;
    const std::int64_t r = Sum.Raw % Count;
    std::int64_t result = q;
    const std::int64_t twice = 2 * (r < 0 ? -r : r);
    // Moves away from zero when the remainder is over half the count, or exactly half with an odd
    // quotient. A raw 10005 over 2 stays at 5002, which is even, while 10007 over 2 goes from 5003
    // to 5004.
    if (twice > Count || (twice == Count && (q % 2) != 0)) result += (Sum.Raw < 0 ? -1 : 1);
    return Currency::FromRaw(result);
}

}  // namespace

// ================================================================ aggregate

TDBSum::TDBSum(TCollection* Collection) : TCollectionItem(Collection) {}

void TDBSum::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TDBSum*>(Source)) {
        // The setters come first because each can trigger a recalculation through the collection,
        // which clears the totals. Value and SumValue are copied once that is over.
        SetGroupOperation(s->FGroupOperation);
        SetFieldName(s->FFieldName);
        Value = s->Value;
        SumValue = s->SumValue;
        return;
    }
    TCollectionItem::Assign(Source);
}

void TDBSum::SetFieldName(const String& Value) {
    if (Value == FFieldName) return;
    FFieldName = Value;
    Changed(false);
}

void TDBSum::SetGroupOperation(TGroupOperation Value) {
    if (Value == FGroupOperation) return;
    FGroupOperation = Value;
    Changed(false);
}

// ================================================================ collection

TDBSumCollection::TDBSumCollection(TDBSumListProducer* Owner)
    : TCollection(CollectionItemFactory<TDBSum>()), FOwner(Owner) {}

// Field names are compared without regard to case, and the first match wins. Null means that there
// is no such aggregate.
TDBSum* TDBSumCollection::GetSumByOpAndFName(TGroupOperation Op, const String& FieldName) const {
    for (int i = 0; i < Count(); ++i) {
        TDBSum* s = Items(i);
        if (s->GroupOperation() == Op && AnsiCompareText(s->FieldName(), FieldName) == 0) return s;
    }
    return nullptr;
}

TPersistent* TDBSumCollection::GetOwner() { return FOwner; }

// A change to one aggregate recalculates them all. While the owner is loading or being destroyed
// nothing is done; after loading, ActivateAfterLoad starts the calculation.
void TDBSumCollection::Update(TCollectionItem*) {
    TComponent* owner = FOwner->Owner();
    if (owner && (owner->ComponentState().Contains(csLoading) || owner->ComponentState().Contains(csDestroying)))
        return;
    FOwner->RecalcAll();
}

TDataSet* TSLBookmarkListLx::DataSet() const { return FProducer->DataSet(); }

// ================================================================ producer

TDBSumListProducer::TDBSumListProducer(TComponent* AOwner)
    : FOwner(AOwner),
      FSumCollection(std::make_unique<TDBSumCollection>(this)),
      FVirtualRecList(std::make_unique<TSLBookmarkListLx>(this)) {}

TDBSumListProducer::~TDBSumListProducer() {
    // Must run while the lists still exist, because giving the event handlers back also clears the
    // bookmark list.
    Deactivate(false);
    FVirtualRecList.reset();
    FSumCollection.reset();
}

bool TDBSumListProducer::OwnerLoading() const { return FOwner && FOwner->ComponentState().Contains(csLoading); }

bool TDBSumListProducer::OwnerDesigning() const {
    return FOwner && FOwner->ComponentState().Contains(csDesigning) && !FDesignTimeWork;
}

void TDBSumListProducer::DoSumListChanged() {
    if (SumListChanged) SumListChanged(this);
}

void TDBSumListProducer::Activate(bool Recalc) {
    // The flag is set before the early return, so an activation during the deferred phase is
    // remembered and ActivateAfterLoad can complete it. RecalcAll also refuses to work without it.
    FActive = true;
    if (Deferred()) return;
    // Has to precede RecalcAll, which does nothing until the event handlers are installed.
    SetDataSetEvents();
    if (Recalc) RecalcAll();
}

void TDBSumListProducer::Deactivate(bool Clear) {
    FActive = false;
    if (Deferred()) return;
    RestoreDataSetEvents();
    if (Clear) ClearSumValues();
}

// Moves the producer from one data set to another, keeping its active state.
void TDBSumListProducer::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) {
        // Setting the same data set again matters only while it is being destroyed: its handlers
        // are given back and the pointer is dropped.
        if (Value && Value->ComponentState().Contains(csDestroying)) {
            RestoreDataSetEvents();
            FDataSet = nullptr;
        }
        return;
    }
    if (Deferred()) {
        FDataSet = Value;
        return;
    }
    const bool wasActive = FActive;
    // The old data set must still be in FDataSet here, since the handlers are restored through it.
    // Deactivate also resets FActive, which is why the state was saved above.
    Deactivate(true);
    FDataSet = Value;
    if (wasActive) Activate(true);
}

void TDBSumListProducer::ActivateAfterLoad() {
    if (FDataSet && FActive) Activate(true);
}

void TDBSumListProducer::SetActive(bool Value) {
    if (Value == FActive) return;
    if (Value) Activate(true);
    else Deactivate(true);
}

void TDBSumListProducer::SetExternalRecalc(bool Value) {
    if (Value == FExternalRecalc) return;
    FExternalRecalc = Value;
    RecalcAll();
}

void TDBSumListProducer::SetVirtualRecords(bool Value) {
    if (Value == FVirtualRecords) return;
    FVirtualRecords = Value;
    // Turning the option on needs a scan to fill the bookmark list. Turning it off needs none, as
    // UsesVirtualRecords then keeps the list from being consulted.
    if (Value) RecalcAll();
}

void TDBSumListProducer::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TDBSumListProducer*>(Source)) {
        SetActive(s->FActive);
        SetDataSet(s->FDataSet);
        SetExternalRecalc(s->FExternalRecalc);
        FSumCollection->Assign(s->FSumCollection.get());
        SumListChanged = s->SumListChanged;
        SetVirtualRecords(s->FVirtualRecords);
        OnAfterRecalcAll = s->OnAfterRecalcAll;
        OnRecalcAll = s->OnRecalcAll;
        return;
    }
    TPersistent::Assign(Source);
}

// Zeroes the totals as well as the running parts behind the averages, the plain sum and the count
// of non-null records, and then tells the listener.
void TDBSumListProducer::ClearSumValues() {
    for (int i = 0; i < FSumCollection->Count(); ++i) {
        TDBSum* s = FSumCollection->Items(i);
        s->SumValue = Currency();
        s->Value = Currency();
        s->FSumValueAsSum = Currency();
        s->FNotNullRecordCount = 0;
    }
    DoSumListChanged();
}

// The bookmark list stands in for record numbers only when the data set cannot supply them itself
// and the option is on.
bool TDBSumListProducer::UsesVirtualRecords() const {
    return FDataSet && !FDataSet->IsSequenced() && FVirtualRecords;
}

bool TDBSumListProducer::IsSequenced() {
    if (FDataSet && FDataSet->IsSequenced()) return true;
    if (!FDataSet || !FVirtualRecords || !FActive) return false;
    // An empty list is ambiguous: it may not be filled yet, or there may be no records. Bof and
    // Eof together mean an empty data set, for which the empty list is correct.
    return FVirtualRecList->Count() > 0 || (FDataSet->Bof() && FDataSet->Eof());
}

int TDBSumListProducer::RecordCount() {
    if (UsesVirtualRecords() && FActive) return FVirtualRecList->Count();
    return FDataSet ? FDataSet->RecordCount() : 0;
}

int TDBSumListProducer::RecNo() {
    // List indexes start at 0 and record numbers at 1. A bookmark that is not found gives -1 and
    // so a record number of 0.
    if (UsesVirtualRecords() && FActive) return FindVirtualRecordIndex(FDataSet->Bookmark()) + 1;
    return FDataSet ? FDataSet->RecNo() : 0;
}

void TDBSumListProducer::SetRecNo(int Value) {
    if (UsesVirtualRecords() && FActive) {
        // Numbers outside the list are ignored and leave the current record where it is.
        if (Value >= 1 && Value <= FVirtualRecList->Count()) FDataSet->GotoBookmark(FVirtualRecList->Items(Value - 1));
        return;
    }
    if (FDataSet) FDataSet->SetRecNo(Value);
}

// A linear search that starts at the last hit, FOldRecNo, so moving to a neighbouring record takes
// a step or two. It relies on the entries being in bookmark order. With the last hit at 4 and the
// target at 7, it visits 4, 5, 6 and 7.
int TDBSumListProducer::FindVirtualRecordIndex(const TBookmark& Bookmark) {
    const int n = FVirtualRecList->Count();
    if (n == 0 || !Bookmark) return -1;
    // Deletions can leave the remembered index past the end of the list, and after a recalculation
    // it is -1. The search then starts at the first entry.
    int i = FOldRecNo < 0 || FOldRecNo >= n ? 0 : FOldRecNo;
    int c = FVirtualRecList->CompareItems(FVirtualRecList->Items(i), Bookmark);
    // The direction is fixed by the first comparison: a bookmark that lies
    // between two entries is a miss, not a reason to turn back.
    const int step = c > 0 ? -1 : 1;
    while (c != 0) {
        i += step;
        if (i < 0 || i >= n) return -1;
        c = FVirtualRecList->CompareItems(FVirtualRecList->Items(i), Bookmark);
        if ((step < 0 && c < 0) || (step > 0 && c > 0)) return -1;
    }
    // Remembered only on a hit, so a miss does not move the starting point of the next search.
    FOldRecNo = i;
    return i;
}

void TDBSumListProducer::SetDataSetEvents() {
    // Installing twice would save our own handlers as the old ones, and each event would then call
    // itself without end.
    if (!FDataSet || FEventsOverloaded) return;
    // The master is remembered because its handler must later be restored on this same object,
    // even if the data set has been linked to another master by then.
    FMasterDataset = FDataSet->MasterDataSet();
    OldAfterEdit = FDataSet->AfterEdit;
    OldAfterInsert = FDataSet->AfterInsert;
    OldAfterOpen = FDataSet->AfterOpen;
    OldAfterPost = FDataSet->AfterPost;
    OldAfterScroll = FDataSet->AfterScroll;
    OldBeforeDelete = FDataSet->BeforeDelete;
    OldAfterClose = FDataSet->AfterClose;
    OldAfterCancel = FDataSet->AfterCancel;
    if (FMasterDataset) OldMasterAfterScroll = FMasterDataset->AfterScroll;

    FDataSet->AfterEdit = [this](TDataSet* ds) { HandleAfterEdit(ds); };
    FDataSet->AfterInsert = [this](TDataSet* ds) { HandleAfterInsert(ds); };
    FDataSet->AfterOpen = [this](TDataSet* ds) { HandleAfterOpen(ds); };
    FDataSet->AfterPost = [this](TDataSet* ds) { HandleAfterPost(ds); };
    FDataSet->AfterScroll = [this](TDataSet* ds) { HandleAfterScroll(ds); };
    FDataSet->BeforeDelete = [this](TDataSet* ds) { HandleBeforeDelete(ds); };
    FDataSet->AfterClose = [this](TDataSet* ds) { HandleAfterClose(ds); };
    FDataSet->AfterCancel = [this](TDataSet* ds) { HandleAfterCancel(ds); };
    if (FMasterDataset) FMasterDataset->AfterScroll = [this](TDataSet* ds) { HandleMasterAfterScroll(ds); };
    FEventsOverloaded = true;
}

// Puts back the handlers saved by SetDataSetEvents. It does nothing unless they are installed, so
// repeated calls do no harm. Resetting FEventsOverloaded is what allows the next installation.
void TDBSumListProducer::RestoreDataSetEvents() {
    if (!FEventsOverloaded) return;
    if (FDataSet) {
        FDataSet->AfterEdit = OldAfterEdit;
        FDataSet->AfterInsert = OldAfterInsert;
        FDataSet->AfterOpen = OldAfterOpen;
        FDataSet->AfterPost = OldAfterPost;
        FDataSet->AfterScroll = OldAfterScroll;
        FDataSet->BeforeDelete = OldBeforeDelete;
        FDataSet->AfterClose = OldAfterClose;
        FDataSet->AfterCancel = OldAfterCancel;
    }
    if (FMasterDataset) FMasterDataset->AfterScroll = OldMasterAfterScroll;
    // Drops the saved handlers, so nothing they captured is kept alive from here.
    OldAfterEdit = OldAfterInsert = OldAfterOpen = OldAfterPost = OldAfterScroll = OldBeforeDelete = OldAfterClose =
        OldAfterCancel = OldMasterAfterScroll = nullptr;
    FMasterDataset = nullptr;
    FEventsOverloaded = false;
    FVirtualRecList->Clear();
}

// Records what the current record contributes to each total before the user changes it.
// HandleAfterPost subtracts exactly this amount again.
void TDBSumListProducer::HandleAfterEdit(TDataSet* DataSet) {
    if (FActive) {
        for (int i = 0; i < FSumCollection->Count(); ++i) {
            TDBSum* s = FSumCollection->Items(i);
            if (!s->TakesPart()) continue;
            if (s->FGroupOperation == goCount) {
                // For a count the contribution is 1 or 0: without a field name the record counts
                // in any case, with one only if the field is not null.
                s->Value = Currency::FromInt(s->FFieldName.isEmpty() || !FDataSet->FieldByName(s->FFieldName)->IsNull());
            } else {
                TField* f = FDataSet->FieldByName(s->FFieldName);
                s->Value = FieldCurrency(f);
                // The variant keeps the difference between null and zero, which Value loses. The
                // average needs it to correct its record count on posting.
                s->VarValue = f->AsVariant();
            }
        }
    }
    // The application's own handler runs whether or not we are active.
    if (OldAfterEdit) OldAfterEdit(DataSet);
}

void TDBSumListProducer::HandleAfterInsert(TDataSet* DataSet) {
    if (FActive) {
        for (int i = 0; i < FSumCollection->Count(); ++i) {
            TDBSum* s = FSumCollection->Items(i);
            // A new record has contributed nothing yet, so its old share is zero and, for the
            // averages, null.
            s->Value = Currency();
            if (s->FGroupOperation != goCount) s->VarValue = Variant::Null();
        }
        if (UsesVirtualRecords()) {
            const TBookmark bm = FDataSet->Bookmark();
            if (bm) FVirtualRecList->AppendItem(bm);
            else FTryedInsert = true;
        }
    }
    if (OldAfterInsert) OldAfterInsert(DataSet);
}

void TDBSumListProducer::HandleAfterOpen(TDataSet* DataSet) {
    if (FActive) RecalcAll();
    if (OldAfterOpen) OldAfterOpen(DataSet);
}

void TDBSumListProducer::HandleAfterPost(TDataSet* DataSet) {
    if (FActive) {
        for (int i = 0; i < FSumCollection->Count(); ++i) {
            TDBSum* s = FSumCollection->Items(i);
            if (!s->TakesPart()) continue;
            TField* f = s->FFieldName.isEmpty() ? nullptr : FDataSet->FieldByName(s->FFieldName);
            const bool isNull = !f || f->IsNull();
            switch (s->FGroupOperation) {
            // The total is corrected without a scan: the old share goes out and the new one comes
            // in. If a field goes from 30 to 45, a sum of 100 becomes 100 - 30 + 45 = 115.
            case goSum: s->SumValue = s->SumValue - s->Value + (isNull ? Currency() : FieldCurrency(f)); break;
            case goAvg:
                // The divisor changes only when the field turns from a value to null or the
                // reverse. With one record of 10 and a null set to 20, the sum becomes 30, the
                // count 2 and the average 15.
                if (isNull && !s->VarValue.IsNull()) --s->FNotNullRecordCount;
                if (!isNull && s->VarValue.IsNull()) ++s->FNotNullRecordCount;
                s->FSumValueAsSum = s->FSumValueAsSum - s->Value + (isNull ? Currency() : FieldCurrency(f));
                s->SumValue = Average(s->FSumValueAsSum, s->FNotNullRecordCount);
                break;
            case goCount:
                s->SumValue = s->SumValue - s->Value + Currency::FromInt(!f || !f->IsNull());
                break;
            }
        }
        PlacePendingInsert();
        DoSumListChanged();
    }
    if (OldAfterPost) OldAfterPost(DataSet);
}

// Enters a record that had no bookmark at insertion time at its sorted place, so that
// FindVirtualRecordIndex can go on relying on the order.
void TDBSumListProducer::PlacePendingInsert() {
    if (!UsesVirtualRecords() || !FTryedInsert) return;
    FTryedInsert = false;
    const TBookmark bm = FDataSet->Bookmark();
    if (!bm) return;
    const int n = FVirtualRecList->Count();
    int i = FOldRecNo < 0 || FOldRecNo >= n ? 0 : FOldRecNo;
    if (n > 0) {
        // From the remembered index the walk goes back while the entry before is greater, or
        // forward while the entry is smaller. With entries 10, 20, 30 and a start at 30, a new 15
        // walks back to index 1 and is inserted before 20.
        const int c = FVirtualRecList->CompareItems(FVirtualRecList->Items(i), bm);
        if (c > 0) {
            while (i > 0 && FVirtualRecList->CompareItems(FVirtualRecList->Items(i - 1), bm) > 0) --i;
        } else if (c < 0) {
            while (i < n && FVirtualRecList->CompareItems(FVirtualRecList->Items(i), bm) < 0) ++i;
        }
    }
    FVirtualRecList->InsertItem(i, bm);
}

void TDBSumListProducer::HandleAfterScroll(TDataSet* DataSet) {
    if (OldAfterScroll) OldAfterScroll(DataSet);
    // FChanging is set during our own scan, whose moves also raise this event. Without the check
    // each step would start another recalculation.
    if (!FActive || FChanging || !FDataSet) return;
    // A changed filter is noticed at the next scroll by comparing it with the state RecalcAll
    // remembered. The filter text matters only while filtering is on.
    if (FDataSet->Filtered() != FFiltered || (FDataSet->Filtered() && FDataSet->Filter() != FFilter)) RecalcAll();
}

void TDBSumListProducer::HandleBeforeDelete(TDataSet* DataSet) {
    // The application's handler comes first because it can prevent the deletion with an exception.
    // The totals are then still untouched.
    if (OldBeforeDelete) OldBeforeDelete(DataSet);
    if (!FActive) return;
    for (int i = 0; i < FSumCollection->Count(); ++i) {
        TDBSum* s = FSumCollection->Items(i);
        if (!s->TakesPart()) continue;
        // The values are read before the deletion, while the record is still current and its
        // fields can be subtracted.
        TField* f = s->FFieldName.isEmpty() ? nullptr : FDataSet->FieldByName(s->FFieldName);
        const bool isNull = f && f->IsNull();
        const Currency v = f ? FieldCurrency(f) : Currency();
        switch (s->FGroupOperation) {
        case goSum: s->SumValue = s->SumValue - v; break;
        case goAvg:
            s->FSumValueAsSum = s->FSumValueAsSum - v;
            if (!isNull) --s->FNotNullRecordCount;
            // When the last non-null record goes, the count reaches 0 and Average returns 0
            // instead of dividing.
            s->SumValue = Average(s->FSumValueAsSum, s->FNotNullRecordCount);
            break;
        case goCount:
            // A record whose field is null was never counted, so removing it must not lower the
            // count.
            if (!(f && isNull)) s->SumValue = s->SumValue - Currency::FromInt(1);
            break;
        }
    }
    if (UsesVirtualRecords()) {
        // A record that is not in the list (never counted) is no reason to
        // stop the user's delete.
        const int index = FindVirtualRecordIndex(FDataSet->Bookmark());
        if (index >= 0) FVirtualRecList->DeleteItem(index);
    }
    DoSumListChanged();
}

void TDBSumListProducer::HandleAfterClose(TDataSet* DataSet) {
    if (FActive) {
        ClearSumValues();
        DoSumListChanged();
        FChanging = false;
    }
    // The bookmarks belong to the closed result set, so they go whether or not the producer is
    // active.
    FVirtualRecList->Clear();
    if (OldAfterClose) OldAfterClose(DataSet);
}

void TDBSumListProducer::HandleAfterCancel(TDataSet* DataSet) {
    if (OldAfterCancel) OldAfterCancel(DataSet);
    // The cancelled record will not be posted. A flag left standing would make the next post
    // insert a bookmark for a record that is already listed.
    FTryedInsert = false;
}

void TDBSumListProducer::HandleMasterAfterScroll(TDataSet* DataSet) {
    if (OldMasterAfterScroll) OldMasterAfterScroll(DataSet);
    // A move of the master changes the set of detail records, so corrections to the old totals are
    // no use and everything is counted again.
    if (FActive && !FChanging) RecalcAll();
}

// Rebuilds the totals and, if needed, the bookmark list by reading the data set from start to end.
// The event handlers then keep both up to date record by record.
void TDBSumListProducer::RecalcAll() {
    if (Deferred() || !FActive || !FDataSet || !FDataSet->Active() || !FEventsOverloaded) return;
    ClearSumValues();
    FOldRecNo = -1;
    // Called with the totals already at zero. With FExternalRecalc set, no scan follows, so this
    // handler is the place to fill them.
    if (OnRecalcAll) OnRecalcAll(this);
    auto rememberFilter = [this] {
        FFiltered = FDataSet->Filtered();
        FFilter = FDataSet->Filter();
    };
    try {
        if (!FExternalRecalc) {
            // The scan is skipped when no aggregate takes part and no bookmarks are needed, which
            // spares reading the data set for nothing.
            bool scan = UsesVirtualRecords();
            for (int i = 0; i < FSumCollection->Count() && !scan; ++i) scan = FSumCollection->Items(i)->TakesPart();
            if (scan) {
                // Fields are looked up by name once before the loop, not for each record. The
                // entries run parallel to the collection, and null stands for an aggregate without
                // a field name.
                std::vector<TField*> fields(static_cast<std::size_t>(FSumCollection->Count()), nullptr);
                for (int i = 0; i < FSumCollection->Count(); ++i) {
                    TDBSum* s = FSumCollection->Items(i);
                    if (!s->FFieldName.isEmpty()) fields[static_cast<std::size_t>(i)] = FDataSet->FieldByName(s->FFieldName);
                }
                const TBookmark saved = FDataSet->Bookmark();
                FDataSet->DisableControls();
                struct TEnable {
                    TDataSet* D;
                    // As a destructor this also runs when the scan throws, so each DisableControls
                    // is matched by an EnableControls.
                    ~TEnable() { D->EnableControls(); }
                } enable{FDataSet};
                FVirtualRecList->Clear();
                // Must be set before First, since moving through the records raises the scroll
                // events that would otherwise lead back here.
                FChanging = true;
                FDataSet->First();
                const bool keepBookmarks = UsesVirtualRecords();
                while (!FDataSet->Eof()) {
                    for (int i = 0; i < FSumCollection->Count(); ++i) {
                        TDBSum* s = FSumCollection->Items(i);
                        if (!s->TakesPart()) continue;
                        TField* f = fields[static_cast<std::size_t>(i)];
                        const bool isNull = f && f->IsNull();
                        switch (s->FGroupOperation) {
                        case goSum:
                            if (!isNull) s->SumValue = s->SumValue + FieldCurrency(f);
                            break;
                        case goAvg:
                            if (!isNull) {
                                ++s->FNotNullRecordCount;
                                s->FSumValueAsSum = s->FSumValueAsSum + FieldCurrency(f);
                            }
                            break;
                        case goCount:
                            if (!f || !isNull) s->SumValue = s->SumValue + Currency::FromInt(1);
                            break;
                        }
                    }
                    // Appended in reading order, so an entry's index plus one is the record number
                    // that RecNo reports.
                    if (keepBookmarks) FVirtualRecList->AppendItem(FDataSet->Bookmark());
                    FDataSet->Next();
                }
                // Returns to the record that was current before the scan. If its bookmark no
                // longer holds, for instance because a new filter hides it, the first record is
                // taken.
                if (saved && FDataSet->BookmarkValid(saved)) FDataSet->GotoBookmark(saved);
                else FDataSet->First();
                for (int i = 0; i < FSumCollection->Count(); ++i) {
                    TDBSum* s = FSumCollection->Items(i);
                    // The divisor is final only after the last record, so averages are computed
                    // once here and not inside the loop.
                    if (s->FGroupOperation == goAvg) s->SumValue = Average(s->FSumValueAsSum, s->FNotNullRecordCount);
                }
            }
            if (OnAfterRecalcAll) OnAfterRecalcAll(this);
        }
        rememberFilter();
    } catch (...) {
        // The filter is remembered on failure too. Otherwise the next scroll would see it as
        // changed and start the same failing recalculation again.
        rememberFilter();
        // If this stayed set after an exception, later scrolls of the data set or its master would
        // no longer trigger a recalculation.
        FChanging = false;
        DoSumListChanged();
        throw;
    }
    FChanging = false;
    DoSumListChanged();
}
