#pragma once
// The data-aware controls of the library and the field link they share.

#include "controls/ToolCtrlsLx.h"

#include "platform/core/Variant.h"
#include "platform/db/DB.h"

// ================================================================ field data link

// Connects one data-aware control to a field (or, in multi-field mode, to a
// ';'-separated list of fields). Without a data source and a field name the
// link keeps the control's value itself and behaves towards the control as
// if a field were there.
class TFieldDataLinkLx : public TDataLink {
public:
    TFieldDataLinkLx();

    TField* Field() const { return FFields.empty() ? nullptr : FFields[0]; }
    TField* Fields(int Index) const { return GetFieldsField(Index); }
    int FieldsCount() const { return static_cast<int>(FFields.size()); }
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    TDataSource* DataSource() const { return TDataLink::DataSource(); }
    void SetDataSource(TDataSource* Value);
    bool MultiFields() const { return FMultiFields; }
    void SetMultiFields(bool Value);
    TComponent* Control() const { return FControl; }
    void SetControl(TComponent* Value) { FControl = Value; }
    bool DataIndepended() const { return FDataIndepended; }
    bool Editing() const { return FEditing; }
    bool Modified() const { return FModified; }

    // True in data-independent mode; else an active link with a field.
    bool Active() const;
    bool DataSetActive() const;
    bool CanModify() const;

    bool Edit();
    // The control changed its value (the Modified operation).
    void MarkModified() { FModified = true; }
    void SetModified(bool Value) { FModified = Value; }
    void Reset();
    void SetText(const String& Text);
    void SetValue(const Variant& Value);

    // The value kept in data-independent mode.
    Variant DataIndependentValue;

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

    void DataEvent(TDataEvent Event, std::intptr_t Info) override;
    // The controls call these through the link's own protocol.
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

    virtual void RefreshFieldList();
    virtual bool IsDataIndepended();

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** Field) override;
    void LayoutChanged() override;

    TField* GetFieldsField(int Index) const;
    bool HasField(const TField* Field) const;
    void SetEditing(bool Value);
    void UpdateDataIndepended();
    void UpdateRightToLeft();

    TFieldsArrLx FFields;
    String FFieldName;
    TComponent* FControl = nullptr;
    bool FMultiFields = false;
    bool FDataIndepended = true;
    bool FEditing = false;
    bool FModified = false;
};

// Never raises: an empty text for a variant array or a failed conversion.
String SafeVarToStr(const Variant& Value);
