#pragma once
// Footer aggregates (sum, average, count) over the records of a data set,
// kept up to date from the data set's own events: one scan when it opens or
// its filter or master changes, and the difference of each posted, inserted
// or deleted record otherwise. For data sets that cannot number their
// records the producer can keep their bookmarks in data-set order.

#include "controls/ToolCtrlsLx.h"

#include "platform/core/Variant.h"
#include "platform/db/DB.h"

enum TGroupOperation { goSum, goAvg, goCount };

class TDBSumListProducer;

// One aggregate.
class TDBSum : public TCollectionItem {
public:
    explicit TDBSum(TCollection* Collection);
    void Assign(TPersistent* Source) override;

    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    TGroupOperation GroupOperation() const { return FGroupOperation; }
    void SetGroupOperation(TGroupOperation Value);
    // A count without a field counts records; other aggregates need a field.
    bool TakesPart() const { return FGroupOperation == goCount || !FFieldName.isEmpty(); }
    int NotNullRecordCount() const { return FNotNullRecordCount; }
    Currency SumValueAsSum() const { return FSumValueAsSum; }

    // The current record's contribution, remembered from the start of an
    // edit or insert until the post.
    Currency Value;
    // The current record's field value remembered at the same moments.
    Variant VarValue = Variant::Null();
    // The aggregate's value.
    Currency SumValue;

protected:
    friend class TDBSumListProducer;
    String FFieldName;
    TGroupOperation FGroupOperation = goSum;
    int FNotNullRecordCount = 0;
    Currency FSumValueAsSum;
};

class TDBSumCollection : public TCollection {
public:
    explicit TDBSumCollection(TDBSumListProducer* Owner);
    TDBSum* Items(int Index) const { return static_cast<TDBSum*>(TCollection::Items(Index)); }
    TDBSum* Add() { return static_cast<TDBSum*>(TCollection::Add()); }
    // The first aggregate of the operation on the field (any case); nullptr when none.
    TDBSum* GetSumByOpAndFName(TGroupOperation Op, const String& FieldName) const;
    TPersistent* GetOwner() override;

protected:
    void Update(TCollectionItem* Item) override;
    TDBSumListProducer* FOwner;
};

// The producer's bookmarks of the records, in data-set order.
class TSLBookmarkListLx : public TBMListLx {
public:
    explicit TSLBookmarkListLx(TDBSumListProducer* Producer) : FProducer(Producer) {}
    TDataSet* DataSet() const override;

private:
    TDBSumListProducer* FProducer;
};

class TDBSumListProducer : public TPersistent {
public:
    explicit TDBSumListProducer(TComponent* AOwner);
    ~TDBSumListProducer() override;
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override { return FOwner; }

    TComponent* Owner() const { return FOwner; }
    TDataSet* DataSet() const { return FDataSet; }
    // Assigning the hooked data set again while it is being destroyed gives
    // its handlers back and forgets it.
    void SetDataSet(TDataSet* Value);
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    bool DesignTimeWork() const { return FDesignTimeWork; }
    void SetDesignTimeWork(bool Value) { FDesignTimeWork = Value; }
    bool ExternalRecalc() const { return FExternalRecalc; }
    void SetExternalRecalc(bool Value);
    bool VirtualRecords() const { return FVirtualRecords; }
    void SetVirtualRecords(bool Value);
    TDBSumCollection* SumCollection() const { return FSumCollection.get(); }
    void SetSumCollection(TDBSumCollection* Value) { FSumCollection->Assign(Value); }
    bool EventsOverloaded() const { return FEventsOverloaded; }
    bool Changing() const { return FChanging; }
    TSLBookmarkListLx* VirtualRecList() const { return FVirtualRecList.get(); }
    // The owner calls this after loading.
    void ActivateAfterLoad();

    TNotifyEvent SumListChanged;
    TNotifyEvent OnRecalcAll;
    TNotifyEvent OnAfterRecalcAll;

    // ---- virtual operations, in their order
    virtual int RecNo();
    // -1 when the bookmark is not in the list.
    virtual int FindVirtualRecordIndex(const TBookmark& Bookmark);
    virtual void SetRecNo(int Value);
    virtual void HandleAfterCancel(TDataSet* DataSet);
    virtual void HandleAfterClose(TDataSet* DataSet);
    virtual void HandleAfterEdit(TDataSet* DataSet);
    virtual void HandleAfterInsert(TDataSet* DataSet);
    virtual void HandleAfterOpen(TDataSet* DataSet);
    virtual void HandleAfterPost(TDataSet* DataSet);
    virtual void HandleAfterScroll(TDataSet* DataSet);
    virtual void HandleBeforeDelete(TDataSet* DataSet);
    virtual void RestoreDataSetEvents();
    virtual bool IsSequenced();
    virtual int RecordCount();
    virtual void ClearSumValues();
    virtual void RecalcAll();
    // For data sets that aggregate themselves; none in this system does.
    virtual void RecalcAllForIntMemTable() {}
    virtual void SetDataSetEvents();

protected:
    bool OwnerLoading() const;
    bool OwnerDesigning() const;
    // Activation and deactivation only change the flag while the owner loads.
    bool Deferred() const { return OwnerLoading() || OwnerDesigning(); }
    void Activate(bool Recalc);
    void Deactivate(bool Clear);
    void DoSumListChanged();
    void HandleMasterAfterScroll(TDataSet* DataSet);
    bool UsesVirtualRecords() const;
    void PlacePendingInsert();

    bool FVirtualRecords = false;
    bool FChanging = false;
    bool FActive = true;
    TDataSet* FDataSet = nullptr;
    bool FDesignTimeWork = false;
    bool FEventsOverloaded = false;
    bool FExternalRecalc = false;
    String FFilter;
    bool FFiltered = false;
    TDataSet* FMasterDataset = nullptr;
    int FOldRecNo = -1;
    TComponent* FOwner;
    std::unique_ptr<TDBSumCollection> FSumCollection;
    bool FTryedInsert = false;
    std::unique_ptr<TSLBookmarkListLx> FVirtualRecList;
    TDataSetNotifyEvent OldAfterCancel, OldAfterClose, OldAfterEdit, OldAfterInsert, OldAfterOpen, OldAfterPost,
        OldAfterScroll, OldBeforeDelete, OldMasterAfterScroll;
};
