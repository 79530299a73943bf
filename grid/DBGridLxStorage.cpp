// What the grid keeps in stores: the columns' interceptors of a property
// storage and the streamed "Columns" property.

#include "grid/DBGridLx.h"
#include "grid/FilerFonts.h"

#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLxDetail.h"
#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxSumList.h"
#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>

// Moves grid settings in and out of storage by two routes. The interceptors trade single values as
// name and text with a property storage, while the DefineProperties methods give a filer, for each
// setting, a reader, a writer and a test of whether it is worth writing. Column files wrap a
// column set as one property and load it into a separate set first, so the live columns change
// only after a complete read. A grid streamed as a component reads its columns straight into the
// live set, and Loaded then does the work that needs the columns, options and data source
// together.
int TColumnLxPropertyInterceptor::Width() const {
    auto* c = dynamic_cast<TColumnLx*>(FTarget);
    return c ? c->Width() : 0;
}

// Sets the width by one of two ways, depending on whether the grid fits its columns. A target that
// is not a TColumnLx is ignored.
void TColumnLxPropertyInterceptor::SetWidth(int v) {
    auto* c = dynamic_cast<TColumnLx*>(FTarget);
    if (!c) return;
    TCustomDBGridLx* g = c->Grid();
    if (g && g->AutoFitColWidths()) {
        // In a fitting grid the stored width goes straight into the field, past SetWidth, and is
        // marked as assigned by hand so that it counts as set. A negative value becomes 0.
        c->FWidth = std::max(0, v);
        c->FAssignedValues.Include(cvWidth);
    } else {
        c->SetWidth(v);
    }
}

// Only "Width" is known here; another name gives an empty string, the same answer an unset text
// would give.
String TColumnLxPropertyInterceptor::GetPropertyValue(const String& Name) const {
    return Name == u"Width" ? String::number(Width()) : String();
}

void TColumnLxPropertyInterceptor::SetPropertyValue(const String& Name, const String& Value) {
    bool ok = false;
    const int n = Value.toInt(&ok);
    // Text that is not a whole number, such as "12px" or an empty string, leaves ok false and the
    // column keeps its width.
    if (Name == u"Width" && ok) SetWidth(n);
}

// Lists the field names in collection order, each in double quotes with commas between, such as
// "ID","NAME". The quotes keep a name with a space in one piece when SetColumnsIndex splits the
// list again.
String TColumnsLxPropertyInterceptor::ColumnsIndex() const {
    auto* cols = dynamic_cast<TDBGridColumnsLx*>(FTarget);
    if (!cols) return String();
    QStringList names;
    for (int i = 0; i < cols->Count(); ++i) names << QLatin1Char('"') + cols->GetColumn(i)->FieldName() + QLatin1Char('"');
    return names.join(QLatin1Char(','));
}

void TColumnsLxPropertyInterceptor::SetColumnsIndex(const String& v) {
    // The text is kept before the target is checked, so it is remembered even when there is no
    // column set to reorder.
    FColumnsIndex = v;
    auto* cols = dynamic_cast<TDBGridColumnsLx*>(FTarget);
    if (!cols) return;
    TStringList names;
    names.SetCommaText(v);
    // The moves are bracketed as one update, so the collection reports the new order once and not
    // after each SetIndex.
    cols->BeginUpdate();
    try {
        // Counts the names matched so far, which is also the index the next match moves to. A name
        // without a column does not advance it, so no gap appears: with columns A, B, C the list
        // C, X, A moves C to 0, skips X, then puts A at 1, giving C, A, B. Columns the list leaves
        // out end up behind the named ones.
        int place = 0;
        for (int i = 0; i < names.Count(); ++i) {
            for (int k = 0; k < cols->Count(); ++k)
                if (cols->GetColumn(k)->FieldName() == names.Get(i)) {
                    // A list that repeats a name can count past the last index, so the place is
                    // held at Count - 1. The inner loop must stop after the move, because SetIndex
                    // has just shifted the items it walks over.
                    cols->GetColumn(k)->SetIndex(std::min(place, cols->Count() - 1));
                    ++place;
                    break;
                }
        }
    } catch (...) {
        // The update is closed on failure too, or the collection would stay locked; columns moved
        // before the failure keep their new places.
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

namespace {

// Small helpers over DefineProperty for the usual kinds of value.
struct TPropDefiner {
    // Borrowed for the length of one DefineProperties call. The lambdas below copy Get and Set and
    // do not refer to this struct, so they do not depend on its lifetime.
    TFiler* Filer;
    // Has only decides whether the value is written. Reading does not consult it, so a stored
    // value is taken even when the object at hand would not write one.
    void Int(const char* Name, bool Has, std::function<std::int64_t()> Get, std::function<void(std::int64_t)> Set) {
        Filer->DefineProperty(
            QLatin1String(Name), [Set](TReader* R) { Set(R->ReadInteger()); },
            [Get](TWriter* W) { W->WriteInteger(Get()); }, Has);
    }
    // An enumeration's value outside Lo..Hi is refused like a value of the wrong kind.
    void Enum(const char* Name, bool Has, int Lo, int Hi, std::function<int()> Get, std::function<void(int)> Set) {
        Filer->DefineProperty(
            QLatin1String(Name),
            [Set, Lo, Hi](TReader* R) {
                // The range is checked on the full 64-bit value before it is narrowed. Cast first,
                // 4294967296 would turn into 0 and pass as a valid member.
                const std::int64_t v = R->ReadInteger();
                if (v < Lo || v > Hi) throw EReadError(QStringLiteral("Invalid property value"));
                Set(static_cast<int>(v));
            },
            [Get](TWriter* W) { W->WriteInteger(Get()); }, Has);
    }
    void Bool(const char* Name, bool Has, std::function<bool()> Get, std::function<void(bool)> Set) {
        Filer->DefineProperty(
            QLatin1String(Name), [Set](TReader* R) { Set(R->ReadBoolean()); },
            [Get](TWriter* W) { W->WriteBoolean(Get()); }, Has);
    }
    void Float(const char* Name, bool Has, std::function<double()> Get, std::function<void(double)> Set) {
        Filer->DefineProperty(
            QLatin1String(Name), [Set](TReader* R) { Set(R->ReadFloat()); },
            [Get](TWriter* W) { W->WriteFloat(Get()); }, Has);
    }
    void Text(const char* Name, bool Has, std::function<String()> Get, std::function<void(const String&)> Set) {
        Filer->DefineProperty(
            QLatin1String(Name), [Set](TReader* R) { Set(R->ReadString()); },
            [Get](TWriter* W) { W->WriteString(Get()); }, Has);
    }
    // Fonts are read into a local TFont that lives only while Set runs, so a setter given here
    // must not keep the pointer.
    void Font(const char* Name, bool Has, std::function<TFont*()> Get, std::function<void(TFont*)> Set) {
        Filer->DefineProperty(
            QLatin1String(Name),
            [Set](TReader* R) {
                TFont f;
                ReadFontValueLx(R, &f);
                Set(&f);
            },
            [Get](TWriter* W) { WriteFontValueLx(W, Get()); }, Has);
    }
};


// Limits a stored width to -1..MaxStoredExtent while it is still 64 bits wide, so a huge number is
// cut to the limit and does not wrap on the cast. A stored -20 becomes -1.
int ClampExtent(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, -1, TCustomDBGridLx::MaxStoredExtent));
}

// Saturates where a plain cast would wrap: 3000000000 becomes 2147483647.
int ClampInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A footer counts as worth storing once one of its settings departs from the empty state. It
// guards the column's single "Footer" only; the "Footers" collection is written whenever it holds
// items. A new streamed footer setting needs a term here too, or a footer with nothing else set
// would be dropped.
bool FooterStored(TColumnFooterLx* F) {
    return F->ValueType() != fvtNon || !F->FieldName().isEmpty() || !F->Value().isEmpty() ||
           !F->DisplayFormat().isEmpty() || !F->AssignedValues().Empty() || F->EndEllipsis() || F->WordWrap();
}

}  // namespace

// Every stored setting of the column: assigned ones that differ from what
// the column would show anyway (fonts, check boxes and the reading
// direction whenever assigned), the plain ones when they differ from their
// initial values.
void TColumnLx::DefineProperties(TFiler* Filer) {
    // The inherited properties come first, then this class's own. The names below are the stored
    // format: renaming one makes columns saved earlier lose that setting.
    TCollectionItem::DefineProperties(Filer);
    TPropDefiner d{Filer};
    // Reading sets the name directly and drops the cached field, which belonged to the previous
    // name.
    d.Text("FieldName", !FFieldName.isEmpty(), [this] { return FFieldName; },
           [this](const String& v) { FFieldName = v; FField = nullptr; });
    // Both tests matter: a width that was never assigned is not written, and neither is an
    // assigned one equal to the default. With a default of 64, an assigned 64 is left out and an
    // assigned 80 is written.
    d.Int("Width", IsAssigned(cvWidth) && FWidth != DefaultWidth(), [this] { return FWidth; }, [this](std::int64_t v) { SetWidth(ClampExtent(v)); });
    d.Enum("Alignment", IsAssigned(cvAlignment) && FAlignment != DefaultAlignment(), taLeftJustify, taCenter, [this] { return int(FAlignment); },
           [this](int v) { SetAlignment(TAlignment(v)); });
    // Only the low 32 bits of the stored number are used, so a colour with the top bit set reads
    // the same whether written signed or unsigned: 4278190095 and -16777201 give the same TColor.
    d.Int("Color", IsAssigned(cvColor) && FColor != DefaultColor(), [this] { return std::int64_t(FColor); },
          [this](std::int64_t v) { SetColor(TColor(static_cast<std::int32_t>(v))); });
    d.Font("Font", IsAssigned(cvFont), [this] { return FFont.get(); }, [this](TFont* f) { SetFont(f); });
    d.Enum("BiDiMode", IsAssigned(cvBiDiMode), bdLeftToRight, bdRightToLeftReadingOnly, [this] { return int(FBiDiMode); },
           [this](int v) { SetBiDiMode(TBiDiMode(v)); });
    d.Bool("ReadOnly", IsAssigned(cvReadOnly) && FReadonly != DefaultReadOnly(), [this] { return FReadonly; }, [this](bool v) { SetReadOnly(v); });
    d.Bool("Checkboxes", IsAssigned(cvCheckboxes), [this] { return FCheckboxes; },
           [this](bool v) { SetCheckboxes(v); });
    // There is no assigned flag for this one; cbsAuto itself stands for "not set" and is not
    // written.
    d.Enum("ButtonStyle", FButtonStyle != cbsAuto, cbsAuto, cbsAltDropDown, [this] { return int(FButtonStyle); },
           [this](int v) { SetButtonStyle(TColumnButtonStyleLx(v)); });
    d.Bool("WordWrap", IsAssigned(cvWordWrap) && FWordWrap != DefaultWordWrap(), [this] { return FWordWrap; }, [this](bool v) { SetWordWrap(v); });
    d.Bool("EndEllipsis", IsAssigned(cvEndEllipsis) && FEndEllipsis != DefaultEndEllipsis(), [this] { return FEndEllipsis; },
           [this](bool v) { SetEndEllipsis(v); });
    d.Enum("Layout", IsAssigned(cvLayout) && FLayout != DefaultLayout(), tlTop, tlBottom, [this] { return int(FLayout); },
           [this](int v) { SetLayout(TTextLayout(v)); });
    d.Bool("TextEditing", IsAssigned(cvTextEditing) && FTextEditing != DefaultTextEditing(), [this] { return FTextEditing; },
           [this](bool v) { SetTextEditing(v); });
    d.Bool("ToolTips", IsAssigned(cvToolTips) && FToolTips != DefaultToolTips(), [this] { return FToolTips; }, [this](bool v) { SetToolTips(v); });
    d.Bool("AlwaysShowEditButton",
           IsAssigned(cvAlwaysShowEditButton) && FAlwaysShowEditButton != DefaultAlwaysShowEditButton(), [this] { return FAlwaysShowEditButton; },
           [this](bool v) { SetAlwaysShowEditButton(v); });
    d.Bool("AutoDropDown", IsAssigned(cvAutoDropDown) && FAutoDropDown != DefaultAutoDropDown(), [this] { return FAutoDropDown; },
           [this](bool v) { SetAutoDropDown(v); });
    d.Bool("DblClickNextVal", IsAssigned(cvDblClickNextVal) && FDblClickNextVal != DefaultDblClickNextVal(), [this] { return FDblClickNextVal; },
           [this](bool v) { SetDblClickNextVal(v); });
    d.Bool("DropDownSizing", IsAssigned(cvDropDownSizing) && FDropDownSizing != DefaultDropDownSizing(), [this] { return FDropDownSizing; },
           [this](bool v) { SetDropDownSizing(v); });
    d.Bool("DropDownShowTitles",
           IsAssigned(cvDropDownShowTitles) && FDropDownShowTitles != DefaultDropDownShowTitles(), [this] { return FDropDownShowTitles; },
           [this](bool v) { SetDropDownShowTitles(v); });
    d.Bool("HighlightRequired",
           IsAssigned(cvHighlightRequired) && FHighlightRequired != DefaultHighlightRequired(), [this] { return FHighlightRequired; },
           [this](bool v) { SetHighlightRequired(v); });
    d.Text("LookupDisplayFields",
           IsAssigned(cvLookupDisplayFields) && FLookupDisplayFields != DefaultLookupDisplayFields(), [this] { return FLookupDisplayFields; },
           [this](const String& v) { SetLookupDisplayFields(v); });
    // The 7 must stay equal to the column's initial row count. If the two part, a column holding
    // exactly 7 is not written and comes back with the other value. Reading limits the count to
    // 0..10000.
    d.Int("DropDownRows", FDropDownRows != 7, [this] { return FDropDownRows; },
          [this](std::int64_t v) { SetDropDownRows(static_cast<int>(std::clamp<std::int64_t>(v, 0, 10000))); });
    d.Int("DropDownWidth", FDropDownWidth != 0, [this] { return FDropDownWidth; },
          [this](std::int64_t v) { SetDropDownWidth(ClampExtent(v)); });
    d.Text("DisplayFormat", !FDisplayFormat.isEmpty(), [this] { return FDisplayFormat; },
           [this](const String& v) { SetDisplayFormat(v); });
    d.Text("EditMask", !FEditMask.isEmpty(), [this] { return FEditMask; },
           [this](const String& v) { SetEditMask(v); });
    d.Bool("HideDuplicates", FHideDuplicates, [this] { return FHideDuplicates; },
           [this](bool v) { SetHideDuplicates(v); });
    d.Bool("ShowImageAndText", FShowImageAndText, [this] { return FShowImageAndText; },
           [this](bool v) { SetShowImageAndText(v); });
    d.Float("Increment", FIncrement != 1.0, [this] { return FIncrement; }, [this](double v) { SetIncrement(v); });
    d.Int("Tag", FTag != 0, [this] { return FTag; }, [this](std::int64_t v) { SetTag(ClampInt(v)); });
    // Written only when false, so a column without a stored "Visible" is a shown one.
    // "AutoFitColWidth" works the same way.
    d.Bool("Visible", !FVisible, [this] { return FVisible; }, [this](bool v) { SetVisible(v); });
    d.Bool("AutoFitColWidth", !FAutoFitColWidth, [this] { return FAutoFitColWidth; },
           [this](bool v) { SetAutoFitColWidth(v); });
    d.Int("MinWidth", FMinWidth != 0, [this] { return FMinWidth; }, [this](std::int64_t v) { SetMinWidth(ClampExtent(v)); });
    d.Int("MaxWidth", FMaxWidth != 0, [this] { return FMaxWidth; }, [this](std::int64_t v) { SetMaxWidth(ClampExtent(v)); });
    // The pointer is tested before the count, so a column that has no list, or an empty one,
    // writes nothing. The writer lambda dereferences FPickList with no check of its own and relies
    // on this test; the reader goes through PickList() instead. "KeyList" follows the same
    // pattern.
    d.Text("PickList", FPickList && FPickList->Count() > 0, [this] { return FPickList->Text(); },
           [this](const String& v) { PickList()->SetText(v); });
    d.Text("KeyList", FKeyList && FKeyList->Count() > 0, [this] { return FKeyList->Text(); },
           [this](const String& v) { KeyList()->SetText(v); });
    // -1 is the unwritten value, and reading accepts the whole int range, negatives included.
    d.Int("NotInKeyListIndex", FNotInKeyListIndex != -1, [this] { return FNotInKeyListIndex; },
          [this](std::int64_t v) { SetNotInKeyListIndex(ClampInt(v)); });
    d.Int("InRowLinePos", InRowLinePos() != 0, [this] { return InRowLinePos(); },
          [this](std::int64_t v) { SetInRowLinePos(static_cast<int>(std::clamp<std::int64_t>(v, 0, 10000))); });
    // The lower limit is 1 here and not 0 as for the line position: a stored 0 or a negative
    // height is read as 1.
    d.Int("InRowLineHeight", InRowLineHeight() != 1, [this] { return InRowLineHeight(); },
          [this](std::int64_t v) { SetInRowLineHeight(static_cast<int>(std::clamp<std::int64_t>(v, 1, 10000))); });
    // The title's own settings.
    TColumnTitleLx* t = Title();
    // Title settings are stored flat among the column's own under a "Title." prefix, so the title
    // is not streamed as a separate object. The assigned flags tested are the column's, while
    // values and defaults are asked of the title.
    d.Text("Title.Caption", IsAssigned(cvTitleCaption) && t->Caption() != t->DefaultCaption(), [t] { return t->Caption(); },
           [t](const String& v) { t->SetCaption(v); });
    d.Enum("Title.Alignment", IsAssigned(cvTitleAlignment) && t->Alignment() != t->DefaultAlignment(), taLeftJustify, taCenter,
           [t] { return int(t->Alignment()); }, [t](int v) { t->SetAlignment(TAlignment(v)); });
    d.Int("Title.Color", IsAssigned(cvTitleColor) && t->Color() != t->DefaultColor(),
          [t] { return std::int64_t(t->Color()); },
          [t](std::int64_t v) { t->SetColor(TColor(static_cast<std::int32_t>(v))); });
    d.Font("Title.Font", IsAssigned(cvTitleFont), [t] { return t->Font(); }, [t](TFont* f) { t->SetFont(f); });
    d.Bool("Title.TitleButton", IsAssigned(cvTitleButton) && t->TitleButton() != t->DefaultTitleButton(), [t] { return t->TitleButton(); },
           [t](bool v) { t->SetTitleButton(v); });
    d.Bool("Title.EndEllipsis", IsAssigned(cvTitleEndEllipsis) && t->EndEllipsis() != t->DefaultEndEllipsis(), [t] { return t->EndEllipsis(); },
           [t](bool v) { t->SetEndEllipsis(v); });
    d.Bool("Title.ToolTips", IsAssigned(cvTitleToolTips) && t->ToolTips() != t->DefaultToolTips(), [t] { return t->ToolTips(); },
           [t](bool v) { t->SetToolTips(v); });
    d.Enum("Title.Orientation",
           IsAssigned(cvTitleOrientation) && t->Orientation() != t->DefaultOrientation(), tohHorizontal, tohVertical,
           [t] { return int(t->Orientation()); }, [t](int v) { t->SetOrientation(TTextOrientationLx(v)); });
    d.Text("Title.Hint", !t->Hint().isEmpty(), [t] { return t->Hint(); }, [t](const String& v) { t->SetHint(v); });
    d.Int("Title.ImageIndex", t->ImageIndex() != -1, [t] { return t->ImageIndex(); },
          [t](std::int64_t v) { t->SetImageIndex(ClampInt(v)); });
    // The sort marks go with the set: read inside the collection's update,
    // they are taken as they stand and the grid's list of sorted columns is
    // rebuilt from them when the update ends.
    d.Int("Title.SortIndex", t->SortIndex() != 0, [t] { return t->SortIndex(); },
          [t](std::int64_t v) { t->SetSortIndex(static_cast<int>(std::clamp<std::int64_t>(v, 0, 10000))); });
    // A marker outside smNoneLx..smUpLx raises a read error, whereas the sort index above is
    // quietly limited to 0..10000.
    d.Enum("Title.SortMarker", t->SortMarker() != smNoneLx, smNoneLx, smUpLx, [t] { return int(t->SortMarker()); },
           [t](int v) { t->SetSortMarker(TSortMarkerLx(v)); });
    // Footers.
    Filer->DefineProperty(
        QStringLiteral("Footer"), [this](TReader* R) { R->ReadObject(Footer()); },
        [this](TWriter* W) { W->WriteObject(Footer()); }, FFooter && FooterStored(FFooter.get()));
    // Stored by item count alone: a footer left at its initial values still holds its place in the
    // list, so it is written as well.
    Filer->DefineProperty(
        QStringLiteral("Footers"), [this](TReader* R) { R->ReadCollection(Footers()); },
        [this](TWriter* W) { W->WriteCollection(Footers()); }, FFooters && FFooters->Count() > 0);
    // The member is tested before EditButtons() is called, so merely saving a column without
    // buttons does not go through the accessor.
    Filer->DefineProperty(
        QStringLiteral("EditButtons"), [this](TReader* R) { R->ReadCollection(EditButtons()); },
        [this](TWriter* W) { W->WriteCollection(EditButtons()); },
        FEditButtons && EditButtons()->Count() > 0);
}

// Unlike the column, a footer writes its alignment, colour, font and tool tip setting whenever
// they are assigned, without comparing them with a default. An assigned colour that equals the one
// shown anyway is therefore still stored. The other settings are written when they are not empty,
// not false or not fvtNon.
void TColumnFooterLx::DefineProperties(TFiler* Filer) {
    TCollectionItem::DefineProperties(Filer);
    TPropDefiner d{Filer};
    d.Enum("ValueType", FValueType != fvtNon, fvtNon, fvtStaticText, [this] { return int(FValueType); },
           [this](int v) { SetValueType(TFooterValueType(v)); });
    d.Text("FieldName", !FFieldName.isEmpty(), [this] { return FFieldName; },
           [this](const String& v) { SetFieldName(v); });
    d.Text("Value", !FValue.isEmpty(), [this] { return FValue; }, [this](const String& v) { SetValue(v); });
    d.Text("DisplayFormat", !FDisplayFormat.isEmpty(), [this] { return FDisplayFormat; },
           [this](const String& v) { SetDisplayFormat(v); });
    d.Enum("Alignment", FAssignedValues.Contains(cvFooterAlignment), taLeftJustify, taCenter,
           [this] { return int(FAlignment); }, [this](int v) { SetAlignment(TAlignment(v)); });
    d.Int("Color", FAssignedValues.Contains(cvFooterColor), [this] { return std::int64_t(FColor); },
          [this](std::int64_t v) { SetColor(TColor(static_cast<std::int32_t>(v))); });
    d.Font("Font", FAssignedValues.Contains(cvFooterFont), [this] { return FFont.get(); },
           [this](TFont* f) { SetFont(f); });
    d.Bool("ToolTips", FAssignedValues.Contains(cvFooterToolTips), [this] { return FToolTips; },
           [this](bool v) { SetToolTips(v); });
    d.Bool("EndEllipsis", FEndEllipsis, [this] { return FEndEllipsis; }, [this](bool v) { SetEndEllipsis(v); });
    d.Bool("WordWrap", FWordWrap, [this] { return FWordWrap; }, [this](bool v) { SetWordWrap(v); });
}

// ---------------------------------------------------------------- column files

namespace {

// Carries a column set as its one property "Columns" while it is written
// or read; it owns nothing.
class TColumnsWrapper : public TComponent {
public:
    // The wrapper has no owner, so nothing else frees it and it can live on the stack of the save
    // and load methods.
    explicit TColumnsWrapper(TDBGridColumnsLx* Columns) : TComponent(nullptr), FColumns(Columns) {}
    void DefineProperties(TFiler* Filer) override {
        TComponent::DefineProperties(Filer);
        // The property is written unconditionally, so an empty set is stored as an empty "Columns"
        // and not as nothing.
        Filer->DefineProperty(
            QStringLiteral("Columns"), [this](TReader* R) { R->ReadCollection(FColumns); },
            [this](TWriter* W) { W->WriteCollection(FColumns); }, true);
    }

private:
    // Borrowed: the column set must outlive the wrapper.
    TDBGridColumnsLx* FColumns;
};

}  // namespace

// Writes an object whose single property is "Columns", the same shape LoadFromStream reads back.
void TDBGridColumnsLx::SaveToStream(TStream* Stream) {
    TColumnsWrapper wrapper(this);
    WritePersistent(Stream, &wrapper);
}

void TDBGridColumnsLx::SaveToFile(const String& FileName) {
    // The set is written to memory first and the file is touched only after that has succeeded. An
    // error while writing the columns therefore leaves an existing file as it was.
    TMemoryStream m;
    SaveToStream(&m);
    m.SaveToFile(FileName);
}

// Reads into a fresh set and copies it over at the end. A stream that breaks off or holds an
// invalid value throws before Assign, so the present columns stay untouched. A grid supplies the
// new set itself through NewColumns; a collection without a grid falls back to plain
// TDBGridColumnLx items.
void TDBGridColumnsLx::LoadFromStream(TStream* Stream) {
    std::unique_ptr<TDBGridColumnsLx> fresh(
        FGrid ? FGrid->NewColumns() : new TDBGridColumnsLx(nullptr, CollectionItemFactory<TDBGridColumnLx>()));
    {
        TColumnsWrapper wrapper(fresh.get());
        ReadPersistent(Stream, &wrapper);
    }
    // The one step that changes the live columns. The fresh set is freed on return, so nothing may
    // hold on to its items.
    Assign(fresh.get());
}

void TDBGridColumnsLx::LoadFromFile(const String& FileName) {
    TMemoryStream m;
    m.LoadFromFile(FileName);
    LoadFromStream(&m);
}

// The columns are stored when they were defined (not made from the fields)
// and differ from an ancestor's; the design-time collection when it holds
// items. Reading replaces the columns by the stored ones.
void TCustomDBGridLx::DefineProperties(TFiler* Filer) {
    TCustomGridLx::DefineProperties(Filer);
    // This answer holds only without an ancestor; the comparison below replaces it completely.
    // Columns that are not customized are still stored when the ancestor's state differs.
    bool storeColumns = FColumns->State() == csCustomized;
    if (auto* a = dynamic_cast<TCustomDBGridLx*>(Filer->Ancestor())) {
        TMemoryStream mine, theirs;
        {
            // Each writer ends with its block, before the sizes are compared, so bytes it still
            // buffers reach the memory stream in time.
            TWriter w(&mine);
            w.WriteCollection(FColumns.get());
        }
        {
            TWriter w(&theirs);
            w.WriteCollection(a->Columns());
        }
        // The order of the tests counts: memcmp runs only once both sizes are equal, so it cannot
        // read past the end of the shorter buffer. Comparing the streamed bytes covers every
        // setting the columns store, with no list of fields to maintain here.
        storeColumns = a->Columns()->State() != FColumns->State() || mine.Size() != theirs.Size() ||
                       std::memcmp(mine.Memory(), theirs.Memory(), std::size_t(mine.Size())) != 0;
    }
    Filer->DefineProperty(
        QStringLiteral("Columns"),
        [this](TReader* R) {
            // Cleared explicitly, so that even an empty stored list leaves none of the former
            // columns.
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
                // Without a collection to fill, the value still has to be consumed, or the reader
                // would take its content for the next property.
                R->SkipValue();
            }
        },
        [this](TWriter* W) { W->WriteCollection(FDesignInfoCollection.get()); },
        FDesignInfoCollection && FDesignInfoCollection->Count() > 0);
}

// Hands out the row detail container as the grid's child, so that it is written nested inside the
// grid. ReadComponentState leads the stored child back to the same object.
void TCustomDBGridLx::GetChildren(const TGetChildProc& Proc, TComponent*) { Proc(RowDetailData()); }

// The container is made with the grid, so a stream's "RowDetailData" is read
// into it instead of a second one, however the reader would find or make it.
void TCustomDBGridLx::ReadComponentState(TReader* Reader) {
    // Both handlers are replaced for the length of this read and put back on either way out, since
    // the new ones capture this grid. While they are in place the former handlers are not called.
    const TCreateComponentEvent oldCreate = Reader->OnCreateComponent;
    const TAncestorNotFoundEvent oldAncestor = Reader->OnAncestorNotFound;
    Reader->OnCreateComponent = [this](TReader*, const TComponentClass* Class, TComponent*& Component) {
        // For other classes Component is left as it came, so the reader creates those in its usual
        // way.
        if (Class->InheritsFrom(ClassOf<TRowDetailPanelControlLx>())) Component = RowDetailData();
    };
    Reader->OnAncestorNotFound = [this](TReader* R, const String& Name, const TComponentClass*,
                                        TComponent*& Component) {
        // Covers a stream that refers to the container by name as an inherited component. The case
        // of the name does not matter, but the reader must have a root.
        if (R->Root() && Name.compare(QStringLiteral("RowDetailData"), Qt::CaseInsensitive) == 0)
            Component = RowDetailData();
    };
    try {
        TCustomGridLx::ReadComponentState(Reader);
    } catch (...) {
        Reader->OnCreateComponent = oldCreate;
        Reader->OnAncestorNotFound = oldAncestor;
        throw;
    }
    Reader->OnCreateComponent = oldCreate;
    Reader->OnAncestorNotFound = oldAncestor;
}

// Finishes what could not be done property by property, once the whole grid has been read. The
// sequence goes from the options and the column count to the sort marks and footer totals, and
// then to the layout that depends on them.
void TCustomDBGridLx::Loaded() {
    TCustomGridLx::Loaded();
    // A stored dgColumnResize turns both column sizing flags on.
    TDBGridOptions o = FOptions;
    TDBGridLxOptions lx = FOptionsLx;
    SyncColumnSizingOptions(o, lx);
    ApplyOptionsToBase();
    if (FColumns->Count() > 0) {
        SetColCount(FColumns->Count());
        // The designer is left out, so there the columns keep their widths as read and the scroll
        // bars stay.
        if (FAutoFitColWidths && !ComponentState().Contains(csDesigning)) {
            // The widths read are the shares the columns fit by.
            FColumns->TCollection::BeginUpdate();
            // The qualified calls take TCollection's own update counting and pass by any version
            // that TDBGridColumnsLx has.
            for (int i = 0; i < FColumns->Count(); ++i) {
                TColumnLx* c = FColumns->GetColumn(i);
                // For example, columns read with widths 100 and 300 start with initial widths of
                // 100 and 300, whatever fitting later makes of their actual widths.
                c->FInitWidth = c->Width();
            }
            FColumns->TCollection::EndUpdate();
            SetScrollBars(ssNone);
        }
    }
    // Runs after the columns are complete, so the sorted list is built from final markers and
    // indexes and not from a half-read set.
    SetSortMarkedColumns();
    // The footers' aggregates were only switched on while reading: they are
    // hooked to the data set and counted now.
    if (DataSource() && FSumList) FSumList->ActivateAfterLoad();
    RequestRelayout();
    PostDeferredRelayout();
    if (ComponentState().Contains(csDesigning) && FRowDetailPanel && FRowDetailPanel->Active())
        UpdateRowDetailPanelPlacement();
    // Group levels read by their columns' names find the columns now.
    if (FDataGrouping) FDataGrouping->RebindLevelColumns();
}
