// What the grid keeps in stores: the columns' interceptors of a property
// storage and the streamed "Columns" property.

#include "grid/DBGridLx.h"

#include "platform/core/SysUtils.h"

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

void InitDBGridLx() {
    static bool done = false;
    if (done) return;
    done = true;
    InitPropStorageLx();
    RegisterPropertyInterceptor<TColumnLx, TColumnLxPropertyInterceptor>();
    RegisterPropertyInterceptor<TDBGridColumnsLx, TColumnsLxPropertyInterceptor>();
}

// ---------------------------------------------------------------- the streamed columns

String TCustomDBGridLx::ColumnsStreamText() const { return FColumns->SaveToText(); }

void TCustomDBGridLx::ReadColumnsStreamText(const String& Text) { FColumns->LoadFromText(Text); }
