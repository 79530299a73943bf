// What the grid keeps in stores: the columns' interceptors of a property
// storage and the streamed "Columns" property.

#include "grid/DBGridLx.h"

#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"

#include <cstring>

int TColumnLxPropertyInterceptor::Width() const {
    auto* c = dynamic_cast<TColumnLx*>(FTarget);
    return c ? c->Width() : 0;
}

void TColumnLxPropertyInterceptor::SetWidth(int v) {
    auto* c = dynamic_cast<TColumnLx*>(FTarget);
    if (!c) return;
    TCustomDBGridLx* g = c->Grid();
    if (g && g->AutoFitColWidths()) {
        c->FWidth = std::max(0, v);
        c->FAssignedValues.Include(cvWidth);
    } else {
        c->SetWidth(v);
    }
}

String TColumnLxPropertyInterceptor::GetPropertyValue(const String& Name) const {
    return Name == u"Width" ? String::number(Width()) : String();
}

void TColumnLxPropertyInterceptor::SetPropertyValue(const String& Name, const String& Value) {
    bool ok = false;
    const int n = Value.toInt(&ok);
    if (Name == u"Width" && ok) SetWidth(n);
}

String TColumnsLxPropertyInterceptor::ColumnsIndex() const {
    auto* cols = dynamic_cast<TDBGridColumnsLx*>(FTarget);
    if (!cols) return String();
    QStringList names;
    for (int i = 0; i < cols->Count(); ++i) names << QLatin1Char('"') + cols->GetColumn(i)->FieldName() + QLatin1Char('"');
    return names.join(QLatin1Char(','));
}

void TColumnsLxPropertyInterceptor::SetColumnsIndex(const String& v) {
    FColumnsIndex = v;
    auto* cols = dynamic_cast<TDBGridColumnsLx*>(FTarget);
    if (!cols) return;
    TStringList names;
    names.SetCommaText(v);
    cols->BeginUpdate();
    try {
        int place = 0;
        for (int i = 0; i < names.Count(); ++i) {
            for (int k = 0; k < cols->Count(); ++k)
                if (cols->GetColumn(k)->FieldName() == names.Get(i)) {
                    cols->GetColumn(k)->SetIndex(std::min(place, cols->Count() - 1));
                    ++place;
                    break;
                }
        }
    } catch (...) {
        cols->EndUpdate();
        throw;
    }
    cols->EndUpdate();
}

String TColumnsLxPropertyInterceptor::GetPropertyValue(const String& Name) const {
    return Name == u"ColumnsIndex" ? ColumnsIndex() : String();
}

void TColumnsLxPropertyInterceptor::SetPropertyValue(const String& Name, const String& Value) {
    if (Name == u"ColumnsIndex") SetColumnsIndex(Value);
}

// ---------------------------------------------------------------- streamed properties

void TColumnLx::DefineProperties(TFiler* Filer) {
    TCollectionItem::DefineProperties(Filer);
    auto intProp = [&](const char* Name, bool Has, std::function<int()> Get, std::function<void(int)> Set) {
        Filer->DefineProperty(
            QLatin1String(Name), [Set](TReader* R) { Set(static_cast<int>(R->ReadInteger())); },
            [Get](TWriter* W) { W->WriteInteger(Get()); }, Has);
    };
    auto textProp = [&](const char* Name, bool Has, std::function<String()> Get, std::function<void(String)> Set) {
        Filer->DefineProperty(
            QLatin1String(Name), [Set](TReader* R) { Set(R->ReadString()); },
            [Get](TWriter* W) { W->WriteString(Get()); }, Has);
    };
    textProp("FieldName", !FFieldName.isEmpty(), [this] { return FFieldName; },
             [this](String v) { FFieldName = v; FField = nullptr; });
    intProp("Width", IsAssigned(cvWidth), [this] { return FWidth; }, [this](int v) { SetWidth(v); });
    intProp("Alignment", IsAssigned(cvAlignment), [this] { return int(FAlignment); },
            [this](int v) { SetAlignment(TAlignment(std::clamp(v, 0, 2))); });
    intProp("Color", IsAssigned(cvColor), [this] { return int(FColor); }, [this](int v) { SetColor(TColor(v)); });
    intProp("ReadOnly", IsAssigned(cvReadOnly), [this] { return int(FReadonly); },
            [this](int v) { SetReadOnly(v != 0); });
    intProp("Checkboxes", IsAssigned(cvCheckboxes), [this] { return int(FCheckboxes); },
            [this](int v) { SetCheckboxes(v != 0); });
    textProp("Title.Caption", IsAssigned(cvTitleCaption), [this] { return FTitle->Caption(); },
             [this](String v) { FTitle->SetCaption(v); });
    intProp("Title.Alignment", IsAssigned(cvTitleAlignment), [this] { return int(FTitle->Alignment()); },
            [this](int v) { FTitle->SetAlignment(TAlignment(std::clamp(v, 0, 2))); });
    textProp("DisplayFormat", !FDisplayFormat.isEmpty(), [this] { return FDisplayFormat; },
             [this](String v) { SetDisplayFormat(v); });
    intProp("Visible", !FVisible, [this] { return int(FVisible); }, [this](int v) { SetVisible(v != 0); });
    intProp("AutoFitColWidth", !FAutoFitColWidth, [this] { return int(FAutoFitColWidth); },
            [this](int v) { SetAutoFitColWidth(v != 0); });
    intProp("MinWidth", FMinWidth != 0, [this] { return FMinWidth; }, [this](int v) { SetMinWidth(v); });
    intProp("MaxWidth", FMaxWidth != 0, [this] { return FMaxWidth; }, [this](int v) { SetMaxWidth(v); });
    textProp("PickList", FPickList && FPickList->Count() > 0, [this] { return FPickList->Text(); },
             [this](String v) { PickList()->SetText(v); });
    textProp("KeyList", FKeyList && FKeyList->Count() > 0, [this] { return FKeyList->Text(); },
             [this](String v) { KeyList()->SetText(v); });
    intProp("NotInKeyListIndex", FNotInKeyListIndex != -1, [this] { return FNotInKeyListIndex; },
            [this](int v) { SetNotInKeyListIndex(v); });
}

// The columns are stored when they were defined (not made from the fields)
// and differ from an ancestor's; the design-time collection when it holds
// items. Reading replaces the columns by the stored ones.
void TCustomDBGridLx::DefineProperties(TFiler* Filer) {
    TCustomGridLx::DefineProperties(Filer);
    bool storeColumns = FColumns->State() == csCustomized;
    if (auto* a = dynamic_cast<TCustomDBGridLx*>(Filer->Ancestor())) {
        TMemoryStream mine, theirs;
        {
            TWriter w(&mine);
            w.WriteCollection(FColumns.get());
        }
        {
            TWriter w(&theirs);
            w.WriteCollection(a->Columns());
        }
        storeColumns = a->Columns()->State() != FColumns->State() || mine.Size() != theirs.Size() ||
                       std::memcmp(mine.Memory(), theirs.Memory(), std::size_t(mine.Size())) != 0;
    }
    Filer->DefineProperty(
        QStringLiteral("Columns"),
        [this](TReader* R) {
            FColumns->Clear();
            R->ReadCollection(FColumns.get());
        },
        [this](TWriter* W) { W->WriteCollection(FColumns.get()); }, storeColumns);
    Filer->DefineProperty(
        QStringLiteral("DesignInfoCollection"),
        [this](TReader* R) {
            if (FDesignInfoCollection) {
                FDesignInfoCollection->Clear();
                R->ReadCollection(FDesignInfoCollection.get());
            } else {
                R->SkipValue();
            }
        },
        [this](TWriter* W) { W->WriteCollection(FDesignInfoCollection.get()); },
        FDesignInfoCollection && FDesignInfoCollection->Count() > 0);
}

void TCustomDBGridLx::Loaded() {
    TCustomGridLx::Loaded();
    ApplyOptionsToBase();
    if (FColumns->Count() > 0 && FAutoFitColWidths) {
        FColumns->TCollection::BeginUpdate();
        for (int i = 0; i < FColumns->Count(); ++i) {
            TColumnLx* c = FColumns->GetColumn(i);
            c->FInitWidth = c->Width();
        }
        FColumns->TCollection::EndUpdate();
    }
    SetSortMarkedColumns();
    RequestRelayout();
    PostDeferredRelayout();
}
