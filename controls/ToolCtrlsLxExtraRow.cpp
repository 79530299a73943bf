// The special row of lookup lists and column drop-downs.

#include "controls/ToolCtrlsLx.h"

// Keeps the text, value, font, colour and visibility of one extra row and tells its user when they
// change. The setters for text, colour, value and the two flags leave early on an equal value;
// otherwise they store it and end in NotifyChanged, which stays silent while an update is open.
// Font and colour follow the owner until they are assigned. The text is kept whole and also split
// into cells, which GetCellText reads by index.
TSpecRowLx::TSpecRowLx(TPersistent* AOwner)
    : FCellsStrings(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>()), FOwner(AOwner) {
    FValue = Variant::Null();
    // The copy of the default font is not an assignment: the notification
    // is bound only afterwards.
    FFont->Assign(DefaultFont());
    FFont->OnChange = [this](TObject*) { FontChanged(); };
}

TSpecRowLx::~TSpecRowLx() { FFont->OnChange = nullptr; }

TFont* TSpecRowLx::DefaultFont() {
    if (auto* control = dynamic_cast<TControl*>(FOwner)) return control->Font();
    return FFont.get();
}

TColor TSpecRowLx::DefaultColor() const {
    if (auto* control = dynamic_cast<TCustomControl*>(FOwner)) return control->Color();
    return FColor;
}

// Until a font is assigned, FFont is only a copy of the owner's font, refreshed on a call when the
// two differ. OnChange is detached during that copy, as FontChanged would otherwise mark the font
// as assigned and cut it off from the owner.
TFont* TSpecRowLx::Font() {
    if (FFontAssigned) return FFont.get();
    TFont* def = DefaultFont();
    if (def != FFont.get() && !FFont->IsEqual(*def)) {
        TNotifyEvent saved = std::move(FFont->OnChange);
        FFont->OnChange = nullptr;
        FFont->Assign(def);
        FFont->OnChange = std::move(saved);
    }
    return FFont.get();
}

void TSpecRowLx::SetFont(TFont* Value) { FFont->Assign(Value); }

// Runs for SetFont and also for changes made directly to the object that Font returns.
void TSpecRowLx::FontChanged() {
    FFontAssigned = true;
    NotifyChanged();
}

TColor TSpecRowLx::Color() const { return FColorAssigned ? FColor : DefaultColor(); }

void TSpecRowLx::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    FColorAssigned = true;
    NotifyChanged();
}

void TSpecRowLx::SetCellsText(const String& Value) {
    if (Value == FCellsText) return;
    FCellsText = Value;
    SplitCellsText();
    NotifyChanged();
}

void TSpecRowLx::SetValue(const Variant& Value) {
    if (!(FValue != Value)) return;
    FValue = Value;
    NotifyChanged();
}

void TSpecRowLx::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    NotifyChanged();
}

void TSpecRowLx::SetShowIfNotInKeyList(bool Value) {
    if (Value == FShowIfNotInKeyList) return;
    FShowIfNotInKeyList = Value;
    NotifyChanged();
}

String TSpecRowLx::GetCellText(int Index) const {
    if (Index < 0 || Index >= FCellsStrings->Count()) return String();
    return FCellsStrings->Strings(Index);
}

bool TSpecRowLx::LocateKey(const Variant& KeyValue) const { return FVisible && VariantsEqual(FValue, KeyValue); }

// Notifies even if nothing changed since the update began; in nested updates only the outermost
// call gets through.
void TSpecRowLx::EndUpdate() {
    --FUpdateCount;
    NotifyChanged();
}

void TSpecRowLx::NotifyChanged() {
    if (OnChanged && FUpdateCount == 0) OnChanged(this);
}

void TSpecRowLx::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TSpecRowLx*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Gathers the setters' notifications into one. The catch block closes the update too, or the
    // row would stay silent from then on.
    BeginUpdate();
    try {
        SetCellsText(src->CellsText());
        SetColor(src->Color());
        if (src->FontAssigned()) SetFont(src->Font());
        SetShortCut(src->ShortCut());
        SetShowIfNotInKeyList(src->ShowIfNotInKeyList());
        SetValue(src->Value());
        SetVisible(src->Visible());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Semicolons and control characters end an unquoted cell. A quoted cell may hold semicolons, and a
// doubled quote in it stands for one: a;"b;c";"d""e" gives a, b;c and d"e. Two semicolons in a row
// give an empty cell, but a final one adds none. Spaces after a semicolon stay in the cell.
void TSpecRowLx::SplitCellsText() {
    const String& s = FCellsText;
    // A #0 ends the text: it is never part of a cell and would otherwise
    // never be consumed.
    int n = s.indexOf(QChar(0));
    if (n < 0) n = s.size();
    auto code = [&](int i) { return s.at(i).unicode(); };
    auto skipControls = [&](int& i) {
        while (i < n && code(i) >= 1 && code(i) <= 31) ++i;
    };
    FCellsStrings->BeginUpdate();
    FCellsStrings->Clear();
    int i = 0;
    while (i < n && code(i) >= 1 && code(i) <= 32) ++i;
    while (i < n) {
        String cell;
        if (code(i) == '"') {
            ++i;
            while (i < n) {
                if (code(i) == '"') {
                    if (i + 1 < n && code(i + 1) == '"') {
                        cell += QChar('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += s.at(i++);
            }
        } else {
            const int start = i;
            while (i < n && code(i) >= 32 && code(i) != ';') ++i;
            cell = s.mid(start, i - start);
        }
        FCellsStrings->Add(cell);
        skipControls(i);
        if (i < n && code(i) == ';') {
            ++i;
            skipControls(i);
        }
    }
    FCellsStrings->EndUpdate();
}
