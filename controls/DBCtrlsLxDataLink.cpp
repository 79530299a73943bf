// The field link of the data-aware controls: bound to a field list of a data
// set, or keeping the control's value itself while nothing is bound.

#include "controls/DBCtrlsLx.h"
#include "controls/LxLibVCL.h"

#include "platform/ui/ActnList.h"

#include <algorithm>

// Connects a data-aware control to one or more fields of a data set or, while neither a data
// source nor a field name is set, holds the control's value in DataIndependentValue. A new field
// name or active state leads to RefreshFieldList, which rebuilds the field array and then reports
// through the callbacks. OnDataChange tells the control to show data again, and UpdateData
// collects its pending input through OnUpdateData. FEditing and FModified serve both modes, so the
// writing methods look at FDataIndepended first.
String SafeVarToStr(const Variant& Value) {
    if (VarIsArray(Value)) return String();
    try {
        return VarToStr(Value);
    } catch (...) {
        // A value that has no text shows as empty; nothing to report.
        return String();
    }
}

TFieldDataLinkLx::TFieldDataLinkLx() {
    DataIndependentValue = Variant::Null();
    SetVisualControl(true);
}

TField* TFieldDataLinkLx::GetFieldsField(int Index) const {
    if (FFields.empty()) return nullptr;
    return FFields[static_cast<std::size_t>(Index)];
}

bool TFieldDataLinkLx::HasField(const TField* Field) const {
    return std::find(FFields.begin(), FFields.end(), Field) != FFields.end();
}

// The list is rebuilt first; UpdateDataIndepended rebuilds it again only when setting or clearing
// the name switches the link between bound and unbound.
void TFieldDataLinkLx::SetFieldName(const String& Value) {
    if (Value == FFieldName) return;
    FFieldName = Value;
    RefreshFieldList();
    UpdateDataIndepended();
}

void TFieldDataLinkLx::SetDataSource(TDataSource* Value) {
    if (Value == TDataLink::DataSource()) return;
    TDataLink::SetDataSource(Value);
    UpdateDataIndepended();
}

void TFieldDataLinkLx::SetMultiFields(bool Value) {
    if (Value == FMultiFields) return;
    FMultiFields = Value;
    RefreshFieldList();
}

bool TFieldDataLinkLx::Active() const {
    if (FDataIndepended) return true;
    return TDataLink::Active() && Field() != nullptr;
}

bool TFieldDataLinkLx::DataSetActive() const {
    TDataSource* ds = TDataLink::DataSource();
    return ds && ds->DataSet() && ds->DataSet()->Active();
}

bool TFieldDataLinkLx::CanModify() const {
    if (TField* f = Field()) return f->CanModify();
    return FDataIndepended;
}

// A bound link only passes the request to the data set, and FEditing follows when EditingChanged
// is called back; the result therefore tells whether the link is editing now.
bool TFieldDataLinkLx::Edit() {
    if (FDataIndepended) {
        if (!FEditing && !ReadOnly()) {
            FEditing = true;
            FModified = false;
            if (OnEditingChange) OnEditingChange(this);
        }
    } else if (CanModify()) {
        TDataLink::Edit();
    }
    return FEditing;
}

void TFieldDataLinkLx::Reset() { RecordChanged(nullptr); }

void TFieldDataLinkLx::SetText(const String& Text) {
    if (FDataIndepended) {
        DataIndependentValue = Variant(Text);
        RecordChanged(nullptr);
        return;
    }
    TField* f = Field();
    if (!f) return;
    if (dynamic_cast<TMemoField*>(f)) f->SetAsString(Text);
    else f->SetText(Text);
}

void TFieldDataLinkLx::SetValue(const Variant& Value) {
    if (FDataIndepended) {
        DataIndependentValue = Value;
        RecordChanged(nullptr);
        return;
    }
    // Several fields take a variant array, one element per field in list order. A Null has no
    // elements to index, so it is written to each field instead.
    if (FFields.size() > 1) {
        const bool null = VarIsNull(Value);
        for (std::size_t i = 0; i < FFields.size(); ++i)
            FFields[i]->SetAsVariant(null ? Variant::Null() : Value[static_cast<int>(i)]);
    } else if (FFields.size() == 1) {
        FFields[0]->SetAsVariant(Value);
    }
}

bool TFieldDataLinkLx::IsDataIndepended() { return TDataLink::DataSource() == nullptr && FFieldName.isEmpty(); }

// Leaves FFields empty while the data set is inactive or no field name is set, so the old field
// pointers are dropped in that case too.
void TFieldDataLinkLx::RefreshFieldList() {
    TList list;  // does not own the fields
    if (TDataLink::Active() && !FFieldName.isEmpty()) {
        TDataSet* ds = DataSet();
        if (FMultiFields) {
            if (FControl) FieldListFromNames(&list, ds, FControl, FFieldName);
            else ds->GetFieldList(&list, FFieldName);
        } else {
            list.Add(FControl ? GetFieldProperty(ds, FControl, FFieldName) : ds->FieldByName(FFieldName));
        }
    }
    TFieldsArrLx fields;
    fields.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) fields.push_back(static_cast<TField*>(list.Items(i)));
    // The new list goes in before the notifications, because EditingChanged asks CanModify and an
    // OnDataChange handler may read the fields at once.
    FFields = std::move(fields);
    EditingChanged();
    RecordChanged(nullptr);
    UpdateRightToLeft();
}

void TFieldDataLinkLx::UpdateDataIndepended() {
    const bool independent = IsDataIndepended();
    if (independent == FDataIndepended) return;
    FDataIndepended = independent;
    // The unbound value is dropped on a switch in either direction, so it does not reappear when
    // the link becomes unbound again.
    DataIndependentValue = Variant::Null();
    LayoutChanged();
    if (independent) RecordChanged(nullptr);
}

bool TFieldDataLinkLx::ExecuteAction(TBasicAction* Action) {
    TDataSource* src = DataSource();
    if (!Action || !src || !Action->HandlesTarget(src)) return false;
    Action->ExecuteTarget(src);
    return true;
}

bool TFieldDataLinkLx::UpdateAction(TBasicAction* Action) {
    TDataSource* src = DataSource();
    if (!Action || !src || !Action->HandlesTarget(src)) return false;
    Action->UpdateTarget(src);
    return true;
}

void TFieldDataLinkLx::UpdateRightToLeft() {
    // A new field may change whether the control is shown mirrored; the
    // window then is rebuilt with the other alignment.
    auto* c = dynamic_cast<TWinControl*>(FControl);
    // The style compared below belongs to a created window; without a handle there is nothing to
    // rebuild.
    if (!c || !c->IsRightToLeft() || !c->HandleAllocated()) return;
    const bool r = (c->WindowExStyle() & WS_EX_RIGHT) != 0;
    const bool d = DBUseRightToLeftAlignment(c, Field());
    if (r != d) c->Perform(CM_RECREATEWND);
}

void TFieldDataLinkLx::ActiveChanged() {
    RefreshFieldList();
    if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLinkLx::DataEvent(TDataEvent Event, std::intptr_t Info) {
    TDataLink::DataEvent(Event, Info);
    if (Event != deDisabledStateChange) return;
    // Only the low byte of Info counts: nonzero rebuilds the list, zero drops the field pointers
    // without a callback.
    if ((Info & 0xFF) != 0) RefreshFieldList();
    else FFields.clear();
}

void TFieldDataLinkLx::EditingChanged() { SetEditing(TDataLink::Editing() && CanModify()); }

void TFieldDataLinkLx::SetEditing(bool Value) {
    if (Value == FEditing) return;
    FEditing = Value;
    FModified = false;
    if (OnEditingChange) OnEditingChange(this);
}

// The caller's pointer becomes null only when this control takes the focus, which shows the caller
// that the request was met.
void TFieldDataLinkLx::FocusControl(TField** FieldRef) {
    if (!FieldRef || !*FieldRef || !HasField(*FieldRef)) return;
    auto* win = dynamic_cast<TWinControl*>(FControl);
    if (!win || !win->CanFocus()) return;
    *FieldRef = nullptr;
    win->SetFocus();
}

void TFieldDataLinkLx::LayoutChanged() { RefreshFieldList(); }

// A null Field stands for the whole record; a given field matters only if it is in the list.
// FModified is cleared after the handler, so filling the control does not count as user input.
void TFieldDataLinkLx::RecordChanged(TField* Field) {
    if (Field && !HasField(Field)) return;
    if (OnDataChange) OnDataChange(this);
    FModified = false;
}

// An unbound link also ends its editing here, having no data set whose change of state would do
// it.
void TFieldDataLinkLx::UpdateData() {
    if (FDataIndepended) {
        if (FModified && OnUpdateData) OnUpdateData(this);
        FEditing = false;
    } else if (FModified && Field() && OnUpdateData) {
        OnUpdateData(this);
    }
    FModified = false;
}
