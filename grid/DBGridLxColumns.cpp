// The grid's columns: their titles, the assigned-value mechanism, the cell
// values of the current record, editing permission and writing, the column
// collection with its streamed text, the column defaults and the data link.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxResources.h"
#include "grid/DBGridLxSelection.h"

#include "controls/LxLibVCL.h"
#include "controls/ToolCtrlsLx.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/core/Filer.h"

// ---------------------------------------------------------------- shared routines

int SafeMulDiv(int a, int b, int c) { return c <= 0 ? 0 : MulDiv(a, b, c); }

// Mixes the two colours channel by channel, with Amount on a scale of 0 to 255: 0 gives Color, 255
// gives Target. A channel going from 100 to 151 with Amount 50 gives 100 + 51 / 255 * 50 = 110.
// ColorToRGB comes first because a system colour constant holds no channel values of its own to
// split.
TColor BlendColors(TColor Color, TColor Target, double Amount) {
    const TColorRef c1 = ColorToRGB(Color), c2 = ColorToRGB(Target);
    auto ch = [&](int shift) {
        const int a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
        const auto v = static_cast<int>(Round(a + (b - a) / 255.0 * Amount));
        // An Amount outside 0 to 255 overshoots the target: 200 going to 250 with Amount 510 gives
        // 300. Unclamped, that value would spill into the next channel's byte when the three are
        // shifted together below.
        return std::clamp(v, 0, 255);
    };
    return TColor(ch(0) | (ch(8) << 8) | (ch(16) << 16));
}

// An empty Format leaves the text to the field, null values included. With a format, a null field
// gives an empty text, numbers and dates are formatted from their values, and a field of another
// type gives an empty text, so a format belongs on numeric and date fields.
String FormatFieldText(TField* Field, const String& Format) {
    if (!Field) return String();
    if (Format.isEmpty()) return Field->DisplayText();
    if (Field->IsNull()) return String();
    if (dynamic_cast<TNumericField*>(Field)) return FormatFloat(Format, Field->AsFloat());
    if (dynamic_cast<TDateTimeField*>(Field)) return FormatDateTime(Format, Field->AsDateTime());
    return String();
}

// ValueList holds alternatives separated by semicolons and compared without regard to case, so
// "Y;Yes" matches "yes". An empty list matches just an empty text. CheckboxState uses this to tell
// which key an item's text stands for.
bool TextInValueList(const String& ValueList, const String& Text) {
    if (ValueList.isEmpty()) return Text.isEmpty();
    const QStringList items = ValueList.split(QLatin1Char(';'));
    for (const QString& item : items)
        if (CompareStringsIgnoreCase(item, Text) == 0) return true;
    return false;
}

// Case is ignored and the first match wins, so of two items that differ in case alone the later
// one is not found. A null list and a missing text both give -1.
int FindListItemByText(TStrings* List, const String& Text) {
    if (!List) return -1;
    for (int i = 0; i < List->Count(); ++i)
        if (CompareStringsIgnoreCase(List->Get(i), Text) == 0) return i;
    return -1;
}

// A lookup field is written through its key fields, so it counts as read-only when none of them
// can be written: with one read-only key and one writable key the answer is false. A ReadOnly flag
// set on the lookup itself still decides at once, and a lookup without a data set is read-only.
// Field must not be null.
bool IsFieldReadOnly(TField* Field) {
    if (Field->ReadOnly() || Field->FieldKind() != fkLookup || Field->KeyFields().isEmpty()) return Field->ReadOnly();
    if (!Field->DataSet()) return true;
    for (TField* k : Field->DataSet()->GetFieldList(Field->KeyFields()))
        if (!k->ReadOnly()) return false;
    return true;
}

// A null entry counts as a field that cannot be modified, while an empty list gives true; a caller
// that needs at least one field has to check for that itself.
bool AllFieldsCanModify(const std::vector<TField*>& Fields) {
    for (TField* f : Fields)
        if (!f || !f->CanModify()) return false;
    return true;
}

// Builds the path by walking up the owners to the nearest form and putting each name in front.
// Grid1 owned by Frame1 on a form of class TMainForm goes from "Grid1" to "Frame1.Grid1" and ends
// as "TMainFormFrame1.Grid1": the form gives its class, not its name, and no dot follows it.
// Without a form among the owners the path holds names alone.
String ComponentStoragePath(TComponent* Component) {
    if (!Component) return String();
    if (dynamic_cast<TCustomForm*>(Component)) return Component->ClassName();
    String path = Component->Name();
    String formClass;
    for (TComponent* o = Component->Owner(); o; o = o->Owner()) {
        if (dynamic_cast<TCustomForm*>(o)) {
            formClass = o->ClassName();
            break;
        }
        path = o->Name() + QStringLiteral(".") + path;
    }
    return formClass + path;
}

// ---------------------------------------------------------------- column lists

int TColumnsLxList::IndexOf(const TColumnLx* Column) const {
    auto it = std::find(FItems.begin(), FItems.end(), Column);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Compares addresses and does not look into the column, which is why a column can be taken out
// from within its own destructor. A column that is not in the list is ignored.
void TColumnsLxList::Remove(const TColumnLx* Column) {
    auto it = std::find(FItems.begin(), FItems.end(), Column);
    if (it != FItems.end()) FItems.erase(it);
}

// ---------------------------------------------------------------- column defaults

TAlignment TColumnTitleDefValuesLx::Alignment() const {
    // Until a value is assigned, the alignment is worked out at each call, so titles switch
    // between centred and left-aligned as soon as the grid's multi-title mode changes.
    if (FAssignedValues.Contains(cvdpTitleAlignmentLx)) return FAlignment;
    return FGrid && FGrid->UseMultiTitle() ? taCenter : taLeftJustify;
}
TColor TColumnTitleDefValuesLx::Color() const {
    if (FAssignedValues.Contains(cvdpTitleColorLx)) return FColor;
    return FGrid ? FGrid->FixedColor() : clBtnFace;
}
// The first write marks the value as assigned even when it equals the default in force, and from
// then on it stops following the grid. Only a repeat of an already assigned value is dropped.
// Alignment and orientation ask for a new layout, whereas the colour setter below just repaints.
void TColumnTitleDefValuesLx::SetAlignment(TAlignment v) {
    if (FAssignedValues.Contains(cvdpTitleAlignmentLx) && v == FAlignment) return;
    FAlignment = v;
    FAssignedValues.Include(cvdpTitleAlignmentLx);
    if (FGrid) FGrid->RequestRelayout();
}
void TColumnTitleDefValuesLx::SetColor(TColor v) {
    if (FAssignedValues.Contains(cvdpTitleColorLx) && v == FColor) return;
    FColor = v;
    FAssignedValues.Include(cvdpTitleColorLx);
    if (FGrid) FGrid->Invalidate();
}
void TColumnTitleDefValuesLx::SetEndEllipsis(bool v) {
    if (v == FEndEllipsis) return;
    FEndEllipsis = v;
    if (FGrid) FGrid->Invalidate();
}
void TColumnTitleDefValuesLx::SetOrientation(TTextOrientationLx v) {
    if (v == FOrientation) return;
    FOrientation = v;
    if (FGrid) FGrid->RequestRelayout();
}
// Alignment and colour are copied only where the source has its own, so an unassigned one in the
// source leaves the target's value as it was instead of resetting it. The title button and tool
// tip flags are written directly and cause no repaint.
void TColumnTitleDefValuesLx::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TColumnTitleDefValuesLx*>(Source)) {
        if (s->FAssignedValues.Contains(cvdpTitleAlignmentLx)) SetAlignment(s->FAlignment);
        if (s->FAssignedValues.Contains(cvdpTitleColorLx)) SetColor(s->FColor);
        SetEndEllipsis(s->FEndEllipsis);
        FTitleButton = s->FTitleButton;
        FToolTips = s->FToolTips;
        SetOrientation(s->FOrientation);
        return;
    }
    TPersistent::Assign(Source);
}

void TColumnFooterDefValuesLx::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TColumnFooterDefValuesLx*>(Source)) {
        FToolTips = s->FToolTips;
        return;
    }
    TPersistent::Assign(Source);
}

TColumnDefValuesLx::TColumnDefValuesLx(TCustomDBGridLx* AGrid)
    : FGrid(AGrid), FTitle(std::make_unique<TColumnTitleDefValuesLx>(AGrid)),
      FFooter(std::make_unique<TColumnFooterDefValuesLx>()) {}
TColumnDefValuesLx::~TColumnDefValuesLx() = default;

// The setters that end here ask for a repaint and no layout, as they do not touch widths or
// heights. The grid may be null, in which case the value is just stored.
void TColumnDefValuesLx::Changed() {
    if (FGrid) FGrid->Invalidate();
}
void TColumnDefValuesLx::SetAlwaysShowEditButton(bool v) {
    if (v != FAlwaysShowEditButton) { FAlwaysShowEditButton = v; Changed(); }
}
void TColumnDefValuesLx::SetEndEllipsis(bool v) { if (v != FEndEllipsis) { FEndEllipsis = v; Changed(); } }
void TColumnDefValuesLx::SetHighlightRequired(bool v) {
    if (v != FHighlightRequired) { FHighlightRequired = v; Changed(); }
}
void TColumnDefValuesLx::SetLayout(TTextLayout v) { if (v != FLayout) { FLayout = v; Changed(); } }
void TColumnDefValuesLx::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TColumnDefValuesLx*>(Source)) {
        FTitle->Assign(s->FTitle.get());
        SetAlwaysShowEditButton(s->FAlwaysShowEditButton);
        SetEndEllipsis(s->FEndEllipsis);
        FAutoDropDown = s->FAutoDropDown;
        FDblClickNextVal = s->FDblClickNextVal;
        FToolTips = s->FToolTips;
        FDropDownSizing = s->FDropDownSizing;
        FDropDownShowTitles = s->FDropDownShowTitles;
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- column title

TColumnTitleLx::TColumnTitleLx(TColumnLx* Column) : FColumn(Column), FFont(std::make_unique<TFont>()) {
    // The font is filled before OnChange is attached. In the other order, taking over the default
    // font would run FontChanged and mark the title font as the column's own from the start.
    FFont->Assign(DefaultFont());
    FFont->OnChange = [this](TObject*) { FontChanged(); };
}

TColumnTitleLx::~TColumnTitleLx() = default;

// Any change to the title font ends here, including one made through the pointer that Font()
// returns, and makes the font the column's own. FRefreshing marks the one kind of change that must
// not: the copying of the default in RefreshDefaultFont.
void TColumnTitleLx::FontChanged() {
    if (FRefreshing) return;
    FColumn->FAssignedValues.Include(cvTitleFont);
    FColumn->ColumnChanged(true);
}

// The default font is pulled in when somebody asks for the title font, not pushed when the grid's
// font changes. The comparison saves a needless copy, since Font() comes through here on each
// call, and an assigned font is left alone.
void TColumnTitleLx::RefreshDefaultFont() {
    if (FColumn->IsAssigned(cvTitleFont)) return;
    TFont* d = DefaultFont();
    if (!d || FFont->IsEqual(*d)) return;
    FRefreshing = true;
    FFont->Assign(d);
    FRefreshing = false;
}

void TColumnTitleLx::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TColumnTitleLx*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // Alignment, colour, caption and font only when the source has its
    // own; the rest through the setters, so the copy keeps them.
    if (s->FColumn->IsAssigned(cvTitleAlignment)) SetAlignment(s->Alignment());
    if (s->FColumn->IsAssigned(cvTitleColor)) SetColor(s->Color());
    if (s->FColumn->IsAssigned(cvTitleCaption)) SetCaption(s->Caption());
    if (s->FColumn->IsAssigned(cvTitleFont)) SetFont(s->Font());
    SetHint(s->Hint());
    SetImageIndex(s->ImageIndex());
    SetOrientation(s->Orientation());
    // Index before marker matters less than the batch around them: TColumnLx::Assign has the
    // collection in an update, where both setters merely store their value. The copied rank thus
    // survives unchanged, and the grid's sort-marked list is brought in line by
    // SetSortMarkedColumns when the outermost batch ends.
    SetSortIndex(s->SortIndex());
    SetSortMarker(s->SortMarker());
    SetTitleButton(s->TitleButton());
    SetEndEllipsis(s->EndEllipsis());
    SetToolTips(s->ToolTips());
}

// Gives null for a column without a grid. The Default methods below then fall back to fixed
// values: left alignment, clBtnFace, horizontal text, and false for the flags.
static TColumnTitleDefValuesLx* TitleDefaults(const TColumnLx* c) {
    TCustomDBGridLx* g = c->Grid();
    return g ? g->ColumnDefValues()->Title() : nullptr;
}

TAlignment TColumnTitleLx::DefaultAlignment() const {
    auto* d = TitleDefaults(FColumn);
    return d ? d->Alignment() : taLeftJustify;
}
// The field's display name comes first, so a default caption follows a label changed on the field;
// the plain field name serves while no field is bound.
String TColumnTitleLx::DefaultCaption() const {
    if (TField* f = FColumn->Field()) return f->DisplayName();
    return FColumn->FieldName();
}
TColor TColumnTitleLx::DefaultColor() const {
    auto* d = TitleDefaults(FColumn);
    return d ? d->Color() : clBtnFace;
}
TFont* TColumnTitleLx::DefaultFont() const {
    if (TCustomDBGridLx* g = FColumn->Grid()) return g->TitleFont();
    return FColumn->FFont.get();
}
bool TColumnTitleLx::DefaultEndEllipsis() const {
    auto* d = TitleDefaults(FColumn);
    return d && d->EndEllipsis();
}
TTextOrientationLx TColumnTitleLx::DefaultOrientation() const {
    auto* d = TitleDefaults(FColumn);
    return d ? d->Orientation() : tohHorizontal;
}
bool TColumnTitleLx::DefaultTitleButton() const {
    auto* d = TitleDefaults(FColumn);
    return d && d->TitleButton();
}
bool TColumnTitleLx::DefaultToolTips() const {
    auto* d = TitleDefaults(FColumn);
    return d && d->ToolTips();
}

TAlignment TColumnTitleLx::Alignment() const {
    return FColumn->IsAssigned(cvTitleAlignment) ? FAlignment : DefaultAlignment();
}
String TColumnTitleLx::Caption() const {
    return FColumn->IsAssigned(cvTitleCaption) ? FCaption : DefaultCaption();
}
TColor TColumnTitleLx::Color() const { return FColumn->IsAssigned(cvTitleColor) ? FColor : DefaultColor(); }
bool TColumnTitleLx::EndEllipsis() const {
    return FColumn->IsAssigned(cvTitleEndEllipsis) ? FEndEllipsis : DefaultEndEllipsis();
}
// Hands out the live font object after bringing an unassigned one up to date. A caller that alters
// it makes it the column's own through FontChanged, so code that only needs a variation should
// work on a copy.
TFont* TColumnTitleLx::Font() {
    RefreshDefaultFont();
    return FFont.get();
}
TTextOrientationLx TColumnTitleLx::Orientation() const {
    return FColumn->IsAssigned(cvTitleOrientation) ? FOrientation : DefaultOrientation();
}
bool TColumnTitleLx::TitleButton() const {
    return FColumn->IsAssigned(cvTitleButton) ? FTitleButton : DefaultTitleButton();
}
bool TColumnTitleLx::ToolTips() const {
    return FColumn->IsAssigned(cvTitleToolTips) ? FToolTips : DefaultToolTips();
}

// The setters made here share one rule: a value is stored and its bit set even if it equals the
// default in force, and only a repeat of an already assigned value returns early. Setting the
// colour a title shows by default therefore pins it against later changes of the grid's defaults.
#define TITLE_SETTER(Setter, Field, Bit, Type)                                  \
    void TColumnTitleLx::Setter(Type v) {                                       \
        if (FColumn->IsAssigned(Bit) && Field == v) return;                     \
        Field = v;                                                              \
        FColumn->FAssignedValues.Include(Bit);                                  \
        FColumn->ColumnChanged(false);                                          \
    }
TITLE_SETTER(SetAlignment, FAlignment, cvTitleAlignment, TAlignment)
TITLE_SETTER(SetColor, FColor, cvTitleColor, TColor)
TITLE_SETTER(SetTitleButton, FTitleButton, cvTitleButton, bool)
TITLE_SETTER(SetEndEllipsis, FEndEllipsis, cvTitleEndEllipsis, bool)
TITLE_SETTER(SetOrientation, FOrientation, cvTitleOrientation, TTextOrientationLx)
#undef TITLE_SETTER

void TColumnTitleLx::SetToolTips(bool v) {
    FToolTips = v;
    FColumn->FAssignedValues.Include(cvTitleToolTips);
}

// Nothing is marked here: the assignment fires the font's OnChange, and FontChanged sets the bit
// and reports the change.
void TColumnTitleLx::SetFont(TFont* v) { FFont->Assign(v); }

// The two kinds of column keep a caption in different places. For a default column the text goes
// to the field's display label, from where DefaultCaption reads it back, so whatever else shows
// that label changes with it. With the data link closed or no field bound, the text is dropped.
void TColumnTitleLx::SetCaption(const String& v) {
    TCustomDBGridLx* g = FColumn->Grid();
    if (FColumn->IsDefaultColumn() && g) {
        // A default column keeps nothing of its own: the caption is the
        // field's label.
        if (g->DataLink()->Active())
            if (TField* f = FColumn->Field()) f->SetDisplayLabel(v);
        return;
    }
    if (FColumn->IsAssigned(cvTitleCaption) && FCaption == v) return;
    FCaption = v;
    FColumn->FAssignedValues.Include(cvTitleCaption);
    FColumn->ColumnChanged(false);
}

// The image index has no assigned bit, as there is no grid default for it to follow. During a
// collection update the layout request is left out, because the batch holds the layout until it
// ends.
void TColumnTitleLx::SetImageIndex(int v) {
    FImageIndex = v;
    TCustomDBGridLx* g = FColumn->Grid();
    if (g && FColumn->Collection() && FColumn->Collection()->UpdateCount() == 0) g->RequestRelayout();
}

void TColumnTitleLx::RestoreDefaults() {
    const bool fontAssigned = FColumn->IsAssigned(cvTitleFont);
    // Counts on the title's values lying next to each other in TColumnLxValue, from cvTitleColor
    // to cvTitleOrientation. A value inserted between these two is cleared here as well, and a
    // title value added outside them is not.
    for (int b = cvTitleColor; b <= cvTitleOrientation; ++b) FColumn->FAssignedValues.Exclude(TColumnLxValue(b));
    FCaption.clear();
    RefreshDefaultFont();
    FColumn->ColumnChanged(fontAssigned);
}

// Keeps three things in step: this title's marker, the sort ranks of the titles (1 upwards, 0 for
// unsorted) and the grid's list of sort-marked columns. With dghMultiSortMarking several columns
// hold ranks; without it a new marker clears the others. Changing a marker from down to up in
// multi mode touches neither rank nor list.
void TColumnTitleLx::SetSortMarker(TSortMarkerLx v) {
    if (v == FSortMarker) return;
    FSortMarker = v;
    TCollection* coll = FColumn->Collection();
    // In a batch the marker is stored alone. Ranks and list are not touched while other columns
    // may still be changing; the collection's EndUpdate has the grid bring its list up to date.
    if (coll && coll->UpdateCount() > 0) return;
    TCustomDBGridLx* g = FColumn->Grid();
    if (!g) return;
    TColumnsLxList& marked = g->SortMarkedColumns();
    TDBGridColumnsLx* cols = g->Columns();
    if (g->OptionsLx().Contains(dghMultiSortMarking)) {
        // The new rank is one above the number of columns already ranked: with two sorted columns
        // this one becomes 3. Its own rank is still 0 here, so it is not counted itself.
        if (v != smNoneLx && FSortIndex == 0) {
            int n = 0;
            for (int i = 0; i < cols->Count(); ++i)
                if (cols->GetColumn(i)->Title()->FSortIndex != 0) ++n;
            FSortIndex = n + 1;
            marked.Add(FColumn);
        } else if (v == smNoneLx && FSortIndex != 0) {
            // Closes the gap that the departing rank leaves. With ranks 1, 2 and 3, clearing the
            // second turns 3 into 2, so the ranks stay without holes and the count taken for the
            // next new rank stays right.
            for (int i = 0; i < cols->Count(); ++i) {
                TColumnTitleLx* t = cols->GetColumn(i)->Title();
                if (t->FSortIndex > FSortIndex) --t->FSortIndex;
            }
            marked.Remove(FColumn);
            FSortIndex = 0;
        }
    } else if (v != smNoneLx) {
        // The nested calls go through the branch that sets a rank to 0 and empties the list. This
        // is why the column's own rank and its list entry are written after the loop: done before
        // it, they would be lost from the list again.
        for (int i = 0; i < cols->Count(); ++i) {
            TColumnTitleLx* t = cols->GetColumn(i)->Title();
            if (t != this && t->FSortMarker != smNoneLx) t->SetSortMarker(smNoneLx);
        }
        FSortIndex = 1;
        marked.Clear();
        marked.Add(FColumn);
    } else {
        FSortIndex = 0;
        marked.Clear();
    }
    FColumn->ColumnChanged(false);
}

// Moves a sorted column to another rank by swapping with the column that holds it. With A, B and C
// ranked 1, 2 and 3, giving C rank 1 leaves C 1, B 2 and A 3, and C and A trade places in the
// sort-marked list. A rank nobody holds changes nothing, nor does a column without a marker;
// negative values count as 0.
void TColumnTitleLx::SetSortIndex(int v) {
    if (v < 0) v = 0;
    if (v == FSortIndex) return;
    TCollection* coll = FColumn->Collection();
    // A batch stores the rank as given, without looking for its holder, because the other columns
    // of the set may not have received theirs yet.
    if (coll && coll->UpdateCount() > 0) {
        FSortIndex = v;
        return;
    }
    TCustomDBGridLx* g = FColumn->Grid();
    if (!g || FSortMarker == smNoneLx) return;
    TDBGridColumnsLx* cols = g->Columns();
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnTitleLx* t = cols->GetColumn(i)->Title();
        if (t != this && t->FSortIndex == v) {
            t->FSortIndex = FSortIndex;
            FSortIndex = v;
            TColumnsLxList& marked = g->SortMarkedColumns();
            const int a = marked.IndexOf(FColumn), b = marked.IndexOf(t->FColumn);
            if (a >= 0 && b >= 0) marked.Exchange(a, b);
            FColumn->ColumnChanged(false);
            return;
        }
    }
}

// Steps the marker on as a click would. With KeepMulti the cycle is none, down, up, none, so a
// column can leave the sorting again; without it the marker goes back from up to down, and the
// other columns lose theirs first. In multi mode those clearings close the ranks, so a column that
// was second of two ends up with rank 1.
void TColumnTitleLx::SetNextSortMarkerValue(bool KeepMulti) {
    TCustomDBGridLx* g = FColumn->Grid();
    if (!KeepMulti && g) {
        TDBGridColumnsLx* cols = g->Columns();
        for (int i = 0; i < cols->Count(); ++i) {
            TColumnTitleLx* t = cols->GetColumn(i)->Title();
            if (t != this && t->SortMarker() != smNoneLx) t->SetSortMarker(smNoneLx);
        }
    }
    switch (FSortMarker) {
        case smNoneLx: SetSortMarker(smDownLx); break;
        case smDownLx: SetSortMarker(smUpLx); break;
        case smUpLx: SetSortMarker(KeepMulti ? smNoneLx : smDownLx); break;
    }
}

int TColumnTitleLx::GetSortMarkingWidth() {
    if (FSortIndex == 0) return 0;
    // Starts from 16 pixels and adds the width of the rank when two or more columns are sorted,
    // then gives up room in two steps while the column is too narrow. With digits 7 wide the total
    // is 23; a column of 20 allows 16, so 14 go and 9 remain. A column of 10 allows 6, so the
    // second step takes 7 + 2 more and leaves 0.
    int w = 16, digits = 0;
    TCustomDBGridLx* g = FColumn->Grid();
    if (g && g->SortMarkedColumns().Count() >= 2) {
        // Measured in the font the index is drawn in.
        TCanvas* c = g->Canvas();
        TFont saved;
        // The grid's canvas is shared with painting, so its font is set aside and put back around
        // the measurement; a caller in the middle of drawing a cell would otherwise go on in the
        // wrong font.
        saved.Assign(c->Font());
        if (TFont* f = GridSortIndexFont()) c->Font()->Assign(f);
        digits = c->TextWidth(String::number(FSortIndex));
        c->Font()->Assign(&saved);
        w += digits;
    }
    const int colW = FColumn->Width();
    if (w > colW - 4) w -= 14;
    // Never below zero, whatever the digits measured.
    if (w > colW - 4) w = std::max(0, w - (digits + 2));
    return std::max(0, w);
}

// ---------------------------------------------------------------- column

TColumnLxMakingLock::TColumnLxMakingLock(TCollection* Collection) {
    // This lock is the first base of TColumnLx, so it is taken before the TCollectionItem
    // constructor runs with the column still half built. No lock is taken without a grid, inside
    // an update, which holds the layout through BeginUpdate already, or for a column coming from
    // Add, which announces itself in FAddingColumns.
    auto* cols = dynamic_cast<TDBGridColumnsLx*>(Collection);
    if (!cols || !cols->Grid() || cols->UpdateCount() > 0 || cols->FAddingColumns > 0) return;
    FLockedGrid = cols->Grid();
    FLockedGrid->BeginLayout();
}

TColumnLxMakingLock::~TColumnLxMakingLock() {
    // Reached with the lock held only when making the column failed: that
    // failure is the one passed on, the layout's own would end the program.
    if (!FLockedGrid) return;
    try {
        FLockedGrid->EndLayout();
    } catch (...) {
    }
}

// The pointer is cleared before EndLayout runs. If the layout throws out of the column's
// constructor, this base's destructor still runs, and it must find nothing left to release or the
// grid's lock count would go down twice.
void TColumnLxMakingLock::EndMakingLock() {
    TCustomDBGridLx* g = FLockedGrid;
    FLockedGrid = nullptr;
    if (g) g->EndLayout();
}

TColumnLx::TColumnLx(TCollection* Collection)
    : TColumnLxMakingLock(Collection), TCollectionItem(Collection), FFont(std::make_unique<TFont>()) {
    // As with the title font, the default is copied before OnChange is attached, so a new column
    // does not start out with a font of its own. A column without a grid has no default font and
    // keeps the one TFont starts with.
    if (TFont* d = DefaultFont()) FFont->Assign(d);
    FFont->OnChange = [this](TObject*) { DefaultFontChanged(); };
    // A column is a defined one unless its grid is laying itself out from
    // the data set's fields (a collection without a grid has defined ones).
    auto* cols = dynamic_cast<TDBGridColumnsLx*>(Collection);
    FStored = !cols || !cols->Grid() || !cols->Grid()->FLayoutFromDataSet;
    // Comes last because the layout it lets through reads the column: its font and FStored have to
    // be set by then.
    EndMakingLock();
}

TColumnLx::~TColumnLx() {
    // The parts going with the column tell it nothing any more.
    if (FEditButtons) static_cast<TEditButtonsLx*>(FEditButtons.get())->OnChanged = nullptr;
    if (FDropDownSpecRow) static_cast<TSpecRowLx*>(FDropDownSpecRow.get())->OnChanged = nullptr;
    if (TCustomDBGridLx* g = Grid()) {
        // The condition typed into this column's filter cell goes with the
        // column: it must not land in the column that takes its place.
        if (g->FFilterEditMode && g->FFilterCol == Index() && !g->ComponentState().Contains(csDestroying)) {
            g->FFilterCol = -1;
            g->StopFilterEdit();
        }
        if (g->FFilterEdit && g->FFilterEdit->FColumn == this) g->FFilterEdit->FColumn = nullptr;
        if (g->InTitleFilterListboxColumn() == this) g->ForgetInTitleFilterListColumn();
        // A selected column leaves the selection, or clearing it later would
        // repaint through a freed column.
        if (g->FSelection) g->FSelection->Columns()->ColumnDestroying(this);
        // The grid keeps bare pointers to its columns in several places, and each has to let go
        // here. The two lists drop the entry, while the leaf array only blanks its pointer, so the
        // positions of the other leaves stay as they were.
        g->FSortMarkedColumns.Remove(this);
        g->FVisibleColumns.Remove(this);
        for (TLeafCol& l : g->FLeafFieldArr)
            if (l.FColumn == this) l.FColumn = nullptr;
        g->GroupColumnDestroyed(this);  // grouping hook
    }
}

// ---------------------------------------------------------------- the column's parts

TColumnTitleLx* TColumnLx::Title() const {
    // The title is made at the first request rather than in the constructor and belongs to the
    // column. The method is const for its callers, yet it may create the object, which is what the
    // const_cast is for.
    if (!FTitle) FTitle.reset(const_cast<TColumnLx*>(this)->NewTitle());
    return FTitle.get();
}

TColumnTitleLx* TColumnLx::NewTitle() { return new TColumnTitleLx(this); }
TColumnFooterLx* TColumnLx::NewFooter() { return TColumnFooterLx::CreateApart(this); }
TColumnFootersLx* TColumnLx::NewFooters() { return new TColumnFootersLx(this); }

TEditButtonsLx* TColumnLx::NewEditButtons() {
    auto* buttons = new TEditButtonsLx(
        this, [](TCollection* Owner) -> TCollectionItem* { return new TVisibleEditButtonLx(Owner); });
    // A button shown or changed shows in the cell at once.
    buttons->OnChanged = [this](TObject*) { ColumnChanged(false); };
    return buttons;
}

// Answers for ILookupGridOwner alone; another type gives false and a null in Obj. The pointer
// stored is that of the interface part, which need not have the column's own address, so the
// caller must cast it back to ILookupGridOwner and to nothing else. Obj may be null when just the
// answer is wanted.
bool TColumnLx::QueryInterface(const std::type_info& IID, void** Obj) {
    void* found = nullptr;
    if (IID == typeid(ILookupGridOwner)) found = static_cast<ILookupGridOwner*>(this);
    if (Obj) *Obj = found;
    return found != nullptr;
}

void TColumnLx::LookupGridFreeNotification(TComponent* AComponent) {
    // A column is a collection item and not a component, so it cannot receive free notifications
    // itself; its grid is registered in its place. Without a grid nobody is registered.
    if (AComponent)
        if (TCustomDBGridLx* g = Grid()) AComponent->FreeNotification(g);
}

// While the data is open, a default column moves its field in the data set as well; otherwise the
// next layout built from the fields would put the column back. The field takes the index of the
// one shown at the target place, and the step is skipped when that place has no field or its field
// belongs to another data set.
void TColumnLx::SetIndex(int Value) {
    TCustomDBGridLx* g = Grid();
    if (IsDefaultColumn() && g && g->DataLink()->Active() && Value != Index()) {
        TField* f = Field();
        TField* at = g->DataLink()->GetFields(Value);
        if (f && at && at != f && f->DataSet() == at->DataSet()) f->SetIndex(at->Index());
    }
    TCollectionItem::SetIndex(Value);
}

void TColumnLx::DefaultFontChanged() {
    // The cached digit width is dropped before the guard is tested, because a refresh from the
    // grid's font changes the measurements just as an assigned font does.
    FDigitWidth.reset();
    if (FFontRefreshing) return;
    FAssignedValues.Include(cvFont);
    ColumnChanged(false);
}

TCustomDBGridLx* TColumnLx::Grid() const {
    // Asked for several times a cell painted or printed: the grid's own
    // column set is known by its type at once, before a cast searches.
    TCollection* c = Collection();
    if (!c) return nullptr;
    if (typeid(*c) == typeid(TDBGridColumnsLx)) return static_cast<TDBGridColumnsLx*>(c)->Grid();
    auto* cols = dynamic_cast<TDBGridColumnsLx*>(c);
    return cols ? cols->Grid() : nullptr;
}

String TColumnLx::Name() const {
    // The name is built from the present position, for example "Column_2_Price", so it changes
    // when the column moves. FindColumnByName compares against this text and finds a column under
    // its current name only.
    return QStringLiteral("Column_%1_%2").arg(Index()).arg(FFieldName);
}

String TColumnLx::DisplayName() const {
    return FFieldName.isEmpty() ? TCollectionItem::DisplayName() : FFieldName;
}

// With AllItems false the collection's Update is handed this column and mainly repaints its cells
// and takes over its width. With true it gets no column and has the whole grid laid out again,
// which is needed when the set of shown columns or the row heights may differ.
void TColumnLx::ColumnChanged(bool AllItems) { Changed(AllItems); }

void TColumnLx::RestoreDefaults() {
    // Read before the bits are cleared, as it decides below whether the whole grid must be laid
    // out again. The bits in turn must be gone before RefreshDefaultFont, which leaves an assigned
    // font alone. Settings without a bit, such as the field name, visibility or width limits, keep
    // their values.
    const bool fontAssigned = IsAssigned(cvFont);
    Title()->RestoreDefaults();
    FAssignedValues = TColumnLxValues();
    RefreshDefaultFont();
    FPickList.reset();
    FKeyList.reset();
    FButtonStyle = cbsAuto;
    ColumnChanged(fontAssigned);
}

// The copy starts from the defaults; the settings the source follows from
// its grid are taken only when assigned there (colour, width, font,
// alignment, read-only state, check boxes, word wrap, lookup fields), every
// other one is written through its setter, so the copy keeps the value it
// was given whatever its own grid's defaults do later.
void TColumnLx::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TColumnLx*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    if (Collection()) Collection()->BeginUpdate();
    try {
        RestoreDefaults();
        // The field comes before the other settings because several defaults depend on it.
        // SetWordWrap, for one, compares its value with what the field's type would give, and with
        // the former field still bound it would decide wrongly what to keep as the column's own.
        SetFieldName(s->FFieldName);
        if (s->IsAssigned(cvColor)) SetColor(s->FColor);
        if (s->IsAssigned(cvWidth)) SetWidth(s->FWidth);
        if (s->IsAssigned(cvFont)) SetFont(s->FFont.get());
        if (s->IsAssigned(cvAlignment)) SetAlignment(s->FAlignment);
        if (s->IsAssigned(cvReadOnly)) SetReadOnly(s->FReadonly);
        Title()->Assign(s->Title());
        SetDropDownRows(s->FDropDownRows);
        SetButtonStyle(s->FButtonStyle);
        if (s->FPickList) PickList()->Assign(s->FPickList.get());
        SetPopupMenu(s->FPopupMenu);
        // Written directly and after the field name, since SetFieldName has just set FInitWidth
        // from this column's present width. The auto-fit proportions are to come from the source.
        FInitWidth = s->FInitWidth;
        SetAutoFitColWidth(s->FAutoFitColWidth);
        if (s->IsAssigned(cvWordWrap)) SetWordWrap(s->FWordWrap);
        SetEndEllipsis(s->EndEllipsis());
        SetDropDownWidth(s->FDropDownWidth);
        SetAlwaysShowEditButton(s->AlwaysShowEditButton());
        // Serves a source that only follows its default: the setter keeps the value just where
        // this column would wrap differently on its own. When the source has an assigned value,
        // the bit is already set above and this writes the same value again.
        SetWordWrap(s->WordWrap());
        if (s->FFooter) Footer()->Assign(s->FFooter.get());
        if (s->FKeyList) KeyList()->Assign(s->FKeyList.get());
        if (s->IsAssigned(cvCheckboxes)) SetCheckboxes(s->FCheckboxes);
        SetIncrement(s->FIncrement);
        SetToolTips(s->ToolTips());
        if (s->FFooters) Footers()->Assign(s->FFooters.get());
        SetTag(s->FTag);
        SetVisible(s->FVisible);
        SetImageList(s->FImageList);
        SetNotInKeyListIndex(s->FNotInKeyListIndex);
        SetMinWidth(s->FMinWidth);
        SetMaxWidth(s->FMaxWidth);
        SetDblClickNextVal(s->DblClickNextVal());
        OnGetCellParams = s->OnGetCellParams;
        OnNotInList = s->OnNotInList;
        OnUpdateData = s->OnUpdateData;
        // drop-down flags, edit buttons, drop-down box, MRU list, lookup fields
        AssignEditorParts(s);
        SetDisplayFormat(s->FDisplayFormat);
        SetEditMask(s->FEditMask);
        SetShowImageAndText(s->FShowImageAndText);
        SetHideDuplicates(s->FHideDuplicates);
        SetLayout(s->Layout());
        if (s->IsAssigned(cvTextEditing)) SetTextEditing(s->FTextEditing);
        if (s->IsAssigned(cvHighlightRequired)) SetHighlightRequired(s->FHighlightRequired);
        // The row-panel place goes along, or a column set read back from a
        // file would lose it.
        FInRowLinePos = s->FInRowLinePos;
        FInRowLineHeight = s->FInRowLineHeight;
        // So does a reading direction of its own.
        if (s->IsAssigned(cvBiDiMode)) SetBiDiMode(s->FBiDiMode);
    } catch (...) {
        if (Collection()) Collection()->EndUpdate();
        throw;
    }
    if (Collection()) Collection()->EndUpdate();
}

// The name binds its field at once when the data set has it (through the
// field's setter, so a descendant hears of it); a grid being read binds
// its columns once it is whole.
void TColumnLx::SetFieldName(const String& v) {
    if (FFieldName == v) return;
    TField* found = nullptr;
    TCustomDBGridLx* g = Grid();
    if (g && !v.isEmpty() && !g->ComponentState().Contains(csLoading))
        if (TDataSet* ds = g->DataLink()->DataSet()) found = ds->FindField(v);
    FFieldName = v;
    SetField(found);
    // Needed besides the call inside SetField, which returns at once when the bound field stays
    // the same, as when both the former and the new name have no field in the data set.
    EnsureSumValues();
    // Auto-fitting shares the room in the proportion of the widths the
    // columns had when they were bound.
    FInitWidth = Width();
    ColumnChanged(false);
}

// A closed data set still has the fields it was given (not those it made
// from its definitions when opened): a column finds its field there too.
TField* TColumnLx::Field() {
    // The field found is kept until SetField replaces it or the collection's ActiveChanged clears
    // it. A name the data set lacks is looked up again at each call, so a field that turns up
    // later is bound without further notice.
    if (!FField && !FFieldName.isEmpty())
        if (TCustomDBGridLx* g = Grid())
            if (TDataSet* ds = g->DataLink()->DataSet())
                if (ds->Active() || !ds->DefaultFields()) {
                    FField = ds->FindField(FFieldName);
                    // The name as the data set spells it: it forms the
                    // keys the layout is stored under.
                    if (FField && FField->FieldName() != FFieldName) {
                        FFieldName = FField->FieldName();
                        EnsureSumValues();
                    }
                }
    return FField;
}

// A bound field sets the name. When the field goes, a defined column keeps its name and can bind
// again later through Field(), while a default column loses its name and its settings with it. The
// early return also ends the chain when the same field is set twice.
void TColumnLx::SetField(TField* v) {
    if (FField == v) return;
    FField = v;
    if (v) {
        FFieldName = v->FieldName();
    } else if (IsDefaultColumn()) {
        // A column made from a field that went is nothing of its own.
        FFieldName.clear();
        RestoreDefaults();
        FInitWidth = Width();
    }
    EnsureSumValues();
    ColumnChanged(false);
}

TAlignment TColumnLx::DefaultAlignment() {
    if (TField* f = Field()) return f->Alignment();
    return taLeftJustify;
}
TAlignment TColumnLx::Alignment() { return IsAssigned(cvAlignment) ? FAlignment : DefaultAlignment(); }
TColor TColumnLx::DefaultColor() const {
    if (TCustomDBGridLx* g = Grid()) return g->Color();
    return clWindow;
}
TColor TColumnLx::Color() const { return IsAssigned(cvColor) ? FColor : DefaultColor(); }

static TColumnDefValuesLx* ColDefaults(const TColumnLx* c) {
    TCustomDBGridLx* g = c->Grid();
    return g ? g->ColumnDefValues() : nullptr;
}

// The defaults a setting follows until it is assigned: the grid's column
// defaults, False (tlTop) without a grid.
bool TColumnLx::DefaultAlwaysShowEditButton() const {
    auto* d = ColDefaults(this);
    return d && d->AlwaysShowEditButton();
}
bool TColumnLx::DefaultDblClickNextVal() const {
    auto* d = ColDefaults(this);
    return d && d->DblClickNextVal();
}
bool TColumnLx::DefaultEndEllipsis() const {
    auto* d = ColDefaults(this);
    return d && d->EndEllipsis();
}
bool TColumnLx::DefaultHighlightRequired() const {
    auto* d = ColDefaults(this);
    return d && d->HighlightRequired();
}
TTextLayout TColumnLx::DefaultLayout() const {
    auto* d = ColDefaults(this);
    return d ? d->Layout() : tlTop;
}
bool TColumnLx::DefaultToolTips() const {
    auto* d = ColDefaults(this);
    return d && d->ToolTips();
}
bool TColumnLx::DefaultCheckboxes() {
    TField* f = Field();
    return f && f->DataType() == ftBoolean;
}
bool TColumnLx::DefaultReadOnly() {
    TCustomDBGridLx* g = Grid();
    TField* f = Field();
    return (g && g->ReadOnly()) || (f && f->ReadOnly());
}
// Key images and check boxes show no text in the cell, so there is nothing to type into unless the
// column is told otherwise.
bool TColumnLx::DefaultTextEditing() {
    const TColumnLxType t = GetColumnType();
    return t != ctKeyImageList && t != ctCheckboxes;
}
// Wrapping is the default for the text and memo types listed; numbers, dates and a column without
// a grid or a field stay on one line.
bool TColumnLx::DefaultWordWrap() {
    TField* f = Grid() ? Field() : nullptr;
    if (!f) return false;
    switch (f->DataType()) {
        case ftString: case ftMemo: case ftFmtMemo: case ftWideString: case ftOraClob: case ftWideMemo:
            return true;
        default:
            return false;
    }
}

bool TColumnLx::AlwaysShowEditButton() const {
    return IsAssigned(cvAlwaysShowEditButton) ? FAlwaysShowEditButton : DefaultAlwaysShowEditButton();
}
bool TColumnLx::DblClickNextVal() const {
    return IsAssigned(cvDblClickNextVal) ? FDblClickNextVal : DefaultDblClickNextVal();
}
bool TColumnLx::EndEllipsis() const { return IsAssigned(cvEndEllipsis) ? FEndEllipsis : DefaultEndEllipsis(); }
bool TColumnLx::HighlightRequired() const {
    return IsAssigned(cvHighlightRequired) ? FHighlightRequired : DefaultHighlightRequired();
}
TTextLayout TColumnLx::Layout() const { return IsAssigned(cvLayout) ? FLayout : DefaultLayout(); }
bool TColumnLx::ToolTips() const { return IsAssigned(cvToolTips) ? FToolTips : DefaultToolTips(); }
bool TColumnLx::Checkboxes() { return IsAssigned(cvCheckboxes) ? FCheckboxes : DefaultCheckboxes(); }
bool TColumnLx::ReadOnly() { return IsAssigned(cvReadOnly) ? FReadonly : DefaultReadOnly(); }
bool TColumnLx::TextEditing() { return IsAssigned(cvTextEditing) ? FTextEditing : DefaultTextEditing(); }
bool TColumnLx::WordWrap() { return IsAssigned(cvWordWrap) ? FWordWrap : DefaultWordWrap(); }
TBiDiMode TColumnLx::BiDiMode() const {
    if (IsAssigned(cvBiDiMode)) return FBiDiMode;
    TCustomDBGridLx* g = Grid();
    return g ? g->BiDiMode() : FBiDiMode;
}

void TColumnLx::SetBiDiMode(TBiDiMode v) {
    if (IsAssigned(cvBiDiMode) && FBiDiMode == v) return;
    FBiDiMode = v;
    FAssignedValues.Include(cvBiDiMode);
    ColumnChanged(false);
}

bool TColumnLx::UseRightToLeftAlignment() const {
    // The three right-to-left questions differ by mode. bdRightToLeft mirrors alignment, reading
    // and scroll bar; bdRightToLeftNoAlign keeps the alignment and turns the other two;
    // bdRightToLeftReadingOnly affects the reading alone. Without a Middle East system locale the
    // answer is false in each case.
    if (!SysLocaleMiddleEast() || BiDiMode() != bdRightToLeft) return false;
    // Numbers keep their side: their alignment is not mirrored.
    TField* f = const_cast<TColumnLx*>(this)->Field();
    return !f || OkToChangeFieldAlignment(f, const_cast<TColumnLx*>(this)->Alignment());
}

bool TColumnLx::UseRightToLeftReading() const { return SysLocaleMiddleEast() && BiDiMode() != bdLeftToRight; }

UINT TColumnLx::DrawTextBiDiModeFlagsReadingOnly() const {
    return UseRightToLeftReading() ? UINT(DT_RTLREADING) : 0u;
}

bool TColumnLx::UseRightToLeftScrollBar() const {
    const TBiDiMode m = BiDiMode();
    return SysLocaleMiddleEast() && (m == bdRightToLeft || m == bdRightToLeftNoAlign);
}

// Follows the rule of the title's setters: the first write assigns the value even if the column
// shows it already by default, and from then on the grid's defaults no longer reach it.
#define COLUMN_SETTER(Setter, Field, Bit, Type)            \
    void TColumnLx::Setter(Type v) {                       \
        if (IsAssigned(Bit) && Field == v) return;         \
        Field = v;                                         \
        FAssignedValues.Include(Bit);                      \
        ColumnChanged(false);                              \
    }
COLUMN_SETTER(SetAlwaysShowEditButton, FAlwaysShowEditButton, cvAlwaysShowEditButton, bool)
COLUMN_SETTER(SetColor, FColor, cvColor, TColor)
COLUMN_SETTER(SetEndEllipsis, FEndEllipsis, cvEndEllipsis, bool)
COLUMN_SETTER(SetHighlightRequired, FHighlightRequired, cvHighlightRequired, bool)
COLUMN_SETTER(SetLayout, FLayout, cvLayout, TTextLayout)
COLUMN_SETTER(SetCheckboxes, FCheckboxes, cvCheckboxes, bool)
#undef COLUMN_SETTER

// Word wrap and text editing become the column's own only when they differ
// from what the column would do anyway (or were its own already, or come
// from a stream); the grid hears of every write.
bool TColumnLx::LoadingGrid() const {
    TCustomDBGridLx* g = Grid();
    return g && g->ComponentState().Contains(csLoading);
}
void TColumnLx::SetWordWrap(bool v) {
    // A string column wraps by default, so writing true leaves it following its field, and binding
    // it to a number later ends the wrapping. Writing false makes the value its own, and a later
    // true then stays assigned. During loading the default is no guide, as the field may not be
    // bound yet.
    if (IsAssigned(cvWordWrap) || v != DefaultWordWrap() || LoadingGrid()) {
        FWordWrap = v;
        FAssignedValues.Include(cvWordWrap);
    }
    ColumnChanged(false);
}
void TColumnLx::SetTextEditing(bool v) {
    if (IsAssigned(cvTextEditing) || v != DefaultTextEditing() || LoadingGrid()) {
        FTextEditing = v;
        FAssignedValues.Include(cvTextEditing);
    }
    ColumnChanged(false);
}
// These take hold without repainting: they act when the editor next opens
// or the mouse next rests.
void TColumnLx::SetDblClickNextVal(bool v) {
    FDblClickNextVal = v;
    FAssignedValues.Include(cvDblClickNextVal);
}

// A column made from a field keeps nothing of its own: alignment and
// read-only state are the field's.
TField* TColumnLx::DefaultColumnField() {
    // Answers null when the column is a defined one, has no grid, or its data is closed. The
    // setters below take null as nowhere to write.
    TCustomDBGridLx* g = Grid();
    if (!IsDefaultColumn() || !g || !g->DataLink()->Active()) return nullptr;
    return Field();
}

void TColumnLx::SetAlignment(TAlignment v) {
    // For a default column the value goes to the field, so other controls bound to that field see
    // the change too. With the data closed there is no field to take it, and the value is dropped
    // instead of turning into a setting of the column.
    if (IsDefaultColumn() && Grid()) {
        if (TField* f = DefaultColumnField()) f->SetAlignment(v);
        return;
    }
    if (IsAssigned(cvAlignment) && FAlignment == v) return;
    FAlignment = v;
    FAssignedValues.Include(cvAlignment);
    ColumnChanged(false);
}

void TColumnLx::SetReadOnly(bool v) {
    if (IsDefaultColumn() && Grid()) {
        if (TField* f = DefaultColumnField()) f->SetReadOnly(v);
        return;
    }
    if (IsAssigned(cvReadOnly) && FReadonly == v) return;
    FReadonly = v;
    FAssignedValues.Include(cvReadOnly);
    ColumnChanged(false);
}

void TColumnLx::SetToolTips(bool v) {
    FToolTips = v;
    FAssignedValues.Include(cvToolTips);
}


// A column that takes part in fitting again gets back the width it was
// given, from which the grid shares out the room.
void TColumnLx::SetAutoFitColWidth(bool v) {
    if (FAutoFitColWidth == v) return;
    FAutoFitColWidth = v;
    TCustomDBGridLx* g = Grid();
    if (g && g->AutoFitColWidths() && !g->ComponentState().Contains(csLoading) &&
        !g->ComponentState().Contains(csDesigning))
        SetWidth(FInitWidth);
    ColumnChanged(false);
}
void TColumnLx::SetDropDownWidth(int v) {
    if (FDropDownWidth == v) return;
    FDropDownWidth = v;
    ColumnChanged(false);
}
void TColumnLx::SetEditMask(const String& v) {
    if (FEditMask == v) return;
    FEditMask = v;
    ColumnChanged(false);
}
void TColumnLx::SetButtonStyle(TColumnButtonStyleLx v) {
    if (FButtonStyle == v) return;
    FButtonStyle = v;
    ColumnChanged(false);
}
void TColumnLx::SetDisplayFormat(const String& v) {
    if (FDisplayFormat == v) return;
    FDisplayFormat = v;
    ColumnChanged(false);
}
void TColumnLx::SetHideDuplicates(bool v) {
    if (FHideDuplicates == v) return;
    FHideDuplicates = v;
    ColumnChanged(false);
}
void TColumnLx::SetImageList(TCustomImageList* v) {
    if (FImageList == v) return;
    // The one change link is used again for the new list, so it has to leave the old one first;
    // otherwise changes in the old list would go on repainting this grid.
    if (FImageList && FImageChangeLink) FImageList->UnRegisterChanges(FImageChangeLink.get());
    FImageList = v;
    TCustomDBGridLx* g = Grid();
    if (v) {
        // The grid hears when the list is freed and takes it from the
        // column; a changed picture shows at once.
        if (g) v->FreeNotification(g);
        if (!FImageChangeLink) {
            FImageChangeLink = std::make_unique<TChangeLink>();
            FImageChangeLink->OnChange = [this](TObject*) {
                if (TCustomDBGridLx* grid = Grid(); grid && !grid->ComponentState().Contains(csDestroying))
                    grid->Invalidate();
            };
        }
        v->RegisterChanges(FImageChangeLink.get());
    }
    ColumnChanged(false);
    if (g && !g->ComponentState().Contains(csLoading)) g->Invalidate();
}

void TColumnLx::SetShowImageAndText(bool v) {
    if (FShowImageAndText == v) return;
    FShowImageAndText = v;
    ColumnChanged(false);
}
void TColumnLx::SetNotInKeyListIndex(int v) {
    if (FNotInKeyListIndex == v) return;
    FNotInKeyListIndex = v;
    ColumnChanged(false);
}
// A new limit takes hold at once: a width beyond it is written back.
void TColumnLx::SetMaxWidth(int v) {
    FMaxWidth = v;
    if (v > 0 && Width() > v)
        SetWidth(v);
    else
        ColumnChanged(true);
}
void TColumnLx::SetMinWidth(int v) {
    FMinWidth = v;
    if (v > 0 && Width() < v)
        SetWidth(v);
    else
        ColumnChanged(true);
}
void TColumnLx::SetVisible(bool v) {
    if (FVisible == v) return;
    FVisible = v;
    ColumnChanged(true);
}

// The list comes into being at the first request, so its existence says nothing. The methods that
// depend on keys therefore test for a list with at least one item and treat an empty one like
// none.
TStrings* TColumnLx::KeyList() {
    if (!FKeyList) FKeyList = std::make_unique<TStringList>();
    return FKeyList.get();
}
void TColumnLx::SetKeyList(TStrings* v) {
    if (v)
        KeyList()->Assign(v);
    else
        FKeyList.reset();
    ColumnChanged(false);
}
TStrings* TColumnLx::PickList() {
    if (!FPickList) FPickList = std::make_unique<TStringList>();
    return FPickList.get();
}
void TColumnLx::SetPickList(TStrings* v) {
    if (v)
        PickList()->Assign(v);
    else
        FPickList.reset();
    ColumnChanged(false);
}

void TColumnLx::SetPopupMenu(TPopupMenu* v) {
    FPopupMenu = v;
    // The grid hears when the menu is freed and takes it from the column.
    if (v)
        if (TCustomDBGridLx* g = Grid()) v->FreeNotification(g);
}

TFont* TColumnLx::DefaultFont() const {
    if (TCustomDBGridLx* g = Grid()) return g->Font();
    return nullptr;
}

void TColumnLx::RefreshDefaultFont() {
    // The grid's font is taken over at the moment of reading. FFontRefreshing stops
    // DefaultFontChanged from marking that copy as the column's own; the digit width measured for
    // the former font is dropped all the same.
    if (IsAssigned(cvFont)) return;
    TFont* d = DefaultFont();
    if (!d || FFont->IsEqual(*d)) return;
    FFontRefreshing = true;
    FFont->Assign(d);
    FFontRefreshing = false;
}

TFont* TColumnLx::Font() {
    RefreshDefaultFont();
    return FFont.get();
}
void TColumnLx::SetFont(TFont* v) { FFont->Assign(v); }

// ---------------------------------------------------------------- widths

// A digit of the column's font, measured once a font: every layout asks for
// every column's width, and a width given in pixels is kept in digits.
const TColumnLx::TDigitWidth& TColumnLx::DigitWidth(TCustomDBGridLx* Grid) {
    // Must run before the cache is tested: Font() may take over a changed grid font, and that
    // resets FDigitWidth. Tested first, the old font's measurements would be returned.
    TFont* font = Font();
    if (!FDigitWidth) {
        TCanvas* c = Grid->Canvas();
        TFont saved;
        saved.Assign(c->Font());
        c->Font()->Assign(font);
        TTextMetric tm{};
        GetTextMetrics(c->Handle(), tm);
        FDigitWidth = TDigitWidth{c->TextWidth(QStringLiteral("0")), tm.tmOverhang, tm.tmAveCharWidth};
        c->Font()->Assign(&saved);
    }
    return *FDigitWidth;
}

// Wide enough for the field's display width in the column font's "0".
int TColumnLx::DefaultWidth() {
    // With a digit 7 pixels wide, no overhang and a display width of 10 characters the result is 7
    // * 10 + 0 + 4 = 74. The overhang belongs to the run of text and not to each character, so it
    // is taken out of the product and added once. A column without a field uses the grid's default
    // width, one without a grid 64.
    TCustomDBGridLx* g = Grid();
    if (!g) return 64;
    TField* f = Field();
    if (!f) return g->DefaultColWidth();
    const TDigitWidth& d = DigitWidth(g);
    return (d.Width - d.Overhang) * f->DisplayWidth() + d.Overhang + 4;
}

int TColumnLx::Width() { return IsAssigned(cvWidth) ? FWidth : DefaultWidth(); }

int TColumnLx::ColumnWidthInLimits(int AWidth) const {
    // A limit of 0 or less means no limit. The minimum is tested last and so wins when the limits
    // cross: with a maximum of 50 and a minimum of 80, a width of 100 is first cut to 50 and then
    // raised to 80.
    if (FMaxWidth > 0 && AWidth > FMaxWidth) AWidth = FMaxWidth;
    if (FMinWidth > 0 && AWidth < FMinWidth) AWidth = FMinWidth;
    return AWidth;
}

int TColumnLx::ClampWidth(int W) const {
    // Stops after one correction, so here the maximum wins when the limits cross: 100 with a
    // maximum of 50 and a minimum of 80 gives 50, where ColumnWidthInLimits gives 80. For limits
    // in order the two agree.
    if (FMaxWidth > 0 && FMaxWidth < W) return FMaxWidth;
    if (FMinWidth > 0 && W < FMinWidth) return FMinWidth;
    return W;
}

void TColumnLx::ApplyWidth(int v) {
    TCustomDBGridLx* g = Grid();
    if (IsDefaultColumn() && g) {
        // A column made from a field keeps its width in the field, in
        // characters of the column font.
        TField* f = Field();
        if (f && v >= 0 && g->HandleAllocated()) {
            const TDigitWidth& d = DigitWidth(g);
            // Turns pixels back into characters, the reverse of DefaultWidth. With digits of 7, an
            // average width of 6 and no overhang, 74 pixels give (74 + 3 - 0 - 3) / 7 = 10
            // characters, and 77 give 11. The divisor is held at 1 or more in case the font
            // measures a zero width.
            f->SetDisplayWidth(std::max(0, (v + d.AverageWidth / 2 - d.Overhang - 3) / std::max(1, d.Width)));
        }
        // While the grid lays itself out from the data set, a default column's width stays in the
        // field alone; storing it here would make it the column's own and cut it off from the
        // field.
        if (g->FLayoutFromDataSet && !IsAssigned(cvWidth)) return;
    }
    // -1 keeps the width and only tells the grid to look again.
    if (v != -1 && (IsAssigned(cvWidth) || v != DefaultWidth())) {
        v = ColumnWidthInLimits(std::max(0, v));
        if (IsAssigned(cvWidth) && FWidth == v) return;
        FWidth = v;
        FAssignedValues.Include(cvWidth);
    }
    // In the row panel the cells share lines and a width can move its neighbours, so the whole
    // grid is laid out instead of one column.
    ColumnChanged(g && g->RowPanelActive());
}

// The first shown column carries the extra room the grid reserves at its start; this is the width
// including it, while Width() leaves it out.
int TColumnLx::FullWidth() {
    int w = Width();
    if (TCustomDBGridLx* g = Grid())
        if (g->VisibleColumns().Count() > 0 && g->VisibleColumns()[0] == this) w += g->ExtraFirstColumnWidth();
    return w;
}

int TColumnLx::EditButtonsWidth() {
    TCustomDBGridLx* g = Grid();
    if (!g) return 0;
    // Adds up the room for the column's standard button and its own visible ones. A button width
    // of 0 means the default width, which is that of a flat button or of the system's scroll bar
    // depending on the grid's look. Hidden buttons take no room.
    const bool flatNoThemes = g->Flat() && !AreThemesActive();
    const int defaultWidth = g->Flat() ? FlatButtonWidth() + (flatNoThemes ? 1 : 0) : GetSystemMetrics(SM_CXVSCROLL);
    int w = 0;
    TEditButtonStyleLx kind = ebsDropDownLx;
    if (ColumnDefaultButtonKind(this, kind)) w += defaultWidth;
    if (FEditButtons) {
        auto* buttons = static_cast<TEditButtonsLx*>(FEditButtons.get());
        for (int i = 0; i < buttons->Count(); ++i) {
            TEditButtonLx* b = buttons->GetEditButton(i);
            if (b->Visible()) w += (b->Width() != 0 ? b->Width() : defaultWidth) + (flatNoThemes ? 1 : 0);
        }
    }
    return w;
}

bool TColumnLx::CurLineWordWrap(int RowHeight) {
    TCustomDBGridLx* g = Grid();
    if (!g) return false;
    // Measured in the column's font; the canvas keeps the font (and the
    // colour) of the cell being painted.
    TCanvas* c = g->Canvas();
    TFont saved;
    saved.Assign(c->Font());
    c->Font()->Assign(Font());
    TTextMetric tm{};
    GetTextMetrics(c->Handle(), tm);
    c->Font()->Assign(&saved);
    // Wrapping needs a row taller than one line of text with its spacing. With a text height of
    // 13, an internal leading of 3, no external leading and 4 between lines, a row of 20 pixels
    // does not wrap and one of 21 does.
    return RowHeight > tm.tmHeight + tm.tmExternalLeading + tm.tmInternalLeading + g->Interlinear();
}

// ---------------------------------------------------------------- kind and texts

int TColumnTitleLx::GetFilterButtonAreaWidth() const {
    // The title gives up room only when the filter is shown in the grid and in this column and is
    // placed in the titles; in the other cases the title has its full width.
    TCustomDBGridLx* g = FColumn->Grid();
    if (!g || !g->STFilter()->Visible() || !FColumn->STFilter()->Visible() ||
        g->STFilter()->Location() != stflInTitleFilterLx)
        return 0;
    return g->Flat() ? FlatButtonWidth() + (AreThemesActive() ? 0 : 1) : GetSystemMetrics(SM_CXVSCROLL);
}

TColumnLxType TColumnLx::GetColumnType() {
    // The order decides between settings that overlap. Check boxes come before the field's own
    // kind, a pick list without keys comes before images, and images hide the texts unless both
    // are to be shown. Keys with neither images nor pick texts make a common column. The type is
    // worked out afresh at each call, so it follows the lists as they are filled.
    if (Checkboxes()) return ctCheckboxes;
    TField* f = Field();
    TCustomDBGridLx* g = Grid();
    if (f && f->DataType() == ftGraphic && g && g->DrawGraphicData()) return ctGraphicData;
    if (f && f->FieldKind() == fkLookup) return ctLookupField;
    const bool pick = FPickList && FPickList->Count() > 0, key = FKeyList && FKeyList->Count() > 0;
    if (pick && !key) return ctPickList;
    if (FImageList && !FShowImageAndText) return ctKeyImageList;
    if (key && pick) return ctKeyPickList;
    return ctCommon;
}

static bool IsMemoType(TFieldType t) { return t == ftMemo || t == ftOraClob || t == ftWideMemo; }

String TColumnLx::DisplayText() {
    TField* f = Field();
    if (!f) return String();
    const TColumnLxType t = GetColumnType();
    if (t == ctKeyImageList) return String();
    // With keys in place the field's text is a key, and the pick list item at the same position is
    // shown. For keys 1 and 2 with texts One and Two, a field holding 2 shows "Two". A field
    // holding 9 shows the item at FNotInKeyListIndex, or nothing when that index is outside the
    // pick list; the bare key is not shown.
    if (FKeyList && FKeyList->Count() > 0) {
        const int i = FKeyList->IndexOf(f->Text());
        TStrings* pick = PickList();
        if (i >= 0 && i < pick->Count()) return pick->Get(i);
        if (FNotInKeyListIndex >= 0 && FNotInKeyListIndex < pick->Count()) return pick->Get(FNotInKeyListIndex);
        return String();
    }
    TCustomDBGridLx* g = Grid();
    if (g && g->DrawMemoText() && IsMemoType(f->DataType())) return f->AsString();
    // The list's special row stands for its own key, and for keys the
    // list does not hold when it says so.
    if (t == ctLookupField && FDropDownSpecRow) {
        TSpecRowLx* special = DropDownSpecRow();
        if (special->Visible() && !f->KeyFields().isEmpty()) {
            // The special row is matched against the value of the key fields and not against the
            // lookup's result, since the result may be null for its key. This has to come before
            // the ordinary formatting, which would show that missing result.
            const Variant key = f->DataSet()->FieldValues(f->KeyFields());
            if (SameKeyValueLx(key, special->Value()) || (special->ShowIfNotInKeyList() && !LookupValueFound(f)))
                return special->GetCellText(0);
        }
    }
    return FormatFieldText(f, FDisplayFormat);
}

bool LookupValueFound(TField* Field) {
    // Judges by the result the lookup field already holds and leaves the lookup data set where it
    // stands, so it suits painting. A key whose record has a null result therefore counts as not
    // found, which LookupKeyFound would see differently.
    if (!Field || !Field->LookupDataSet() || !Field->LookupDataSet()->Active()) return false;
    return !Field->IsNull();
}

bool TColumnLx::LookupKeyFound() {
    // Searches for the key itself, ignoring case, and so also finds a record whose result field is
    // null. A successful search leaves the lookup data set on the record found, a side effect that
    // callers have to reckon with.
    TField* f = Field();
    TDataSet* list = DropDownListDataSet();
    if (!f || !list || !list->Active() || f->KeyFields().isEmpty() || !f->LookupDataSet()) return false;
    return f->LookupDataSet()->Locate(f->LookupKeyFields(), f->DataSet()->FieldValues(f->KeyFields()),
                                      TLocateOptions{loCaseInsensitive});
}

String TColumnLx::EditText() {
    // Common columns give the field's editing text, without the column's display format. Columns
    // with keys and lookup fields give the shown text, because the value behind it means nothing
    // to a user.
    TField* f = Field();
    if (!f) return String();
    const TColumnLxType t = GetColumnType();
    if (t == ctKeyImageList) return String();
    if (!(FKeyList && FKeyList->Count() > 0)) {
        TCustomDBGridLx* g = Grid();
        if (g && g->DrawMemoText() && IsMemoType(f->DataType())) return f->AsString();
        if (t != ctLookupField) return f->Text();
    }
    return DisplayText();
}

String TColumnLx::ColumnEditMask() {
    TCustomDBGridLx* g = Grid();
    if (!g || !g->DataLink()->Active()) return String();
    // The column's own mask takes precedence. The field's mask is left out when there are keys, as
    // it describes the stored key while the user edits the pick list text.
    if (!FEditMask.isEmpty()) return FEditMask;
    TField* f = Field();
    if (!f || (FKeyList && FKeyList->Count() > 0)) return String();
    return f->EditMask();
}

String TColumnLx::ColumnEditText() {
    // Prepares the cell for editing and does more than return a text: it also leaves the key of a
    // lookup column in the grid as the edit key value. Unlike DisplayText, a key missing from the
    // key list gives an empty text here and FNotInKeyListIndex is not used.
    TCustomDBGridLx* g = Grid();
    if (!g || !g->DataLink()->Active()) return String();
    TField* f = Field();
    String text;
    if (f && FKeyList && FKeyList->Count() > 0) {
        const int i = FKeyList->IndexOf(f->Text());
        if (i >= 0 && i < PickList()->Count()) text = PickList()->Get(i);
    } else if (f) {
        if (g->DrawMemoText() && IsMemoType(f->DataType())) {
            text = f->AsString();
            // Line ends are first brought down to single line feeds and then all expanded.
            // Expanding at once would turn an existing CR LF pair into CR CR LF.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        } else {
            text = f->Text();
        }
    }
    // Cleared for each column first, so that the key of a lookup column edited earlier does not
    // remain for a column that has none.
    g->SetEditKeyValue(Variant::Null());
    if (f && f->FieldKind() == fkLookup && !f->KeyFields().isEmpty()) {
        const Variant key = f->DataSet()->FieldValues(f->KeyFields());
        TSpecRowLx* special = FDropDownSpecRow ? DropDownSpecRow() : nullptr;
        if (special && special->Visible() &&
            (SameKeyValueLx(key, special->Value()) || (special->ShowIfNotInKeyList() && !LookupKeyFound()))) {
            // On the special row the edit key is that row's value and not the record's key, which
            // may be one the list does not hold. LookupKeyFound is asked last, since it has to
            // search the lookup data set.
            g->SetEditKeyValue(special->Value());
            text = special->GetCellText(0);
        } else {
            g->SetEditKeyValue(key);
        }
    }
    TColCellParamsLx p;
    // The handler comes last and sees the finished text; whatever it leaves in FText is what the
    // editor gets.
    p.FText = text;
    p.FFont = g->Canvas()->Font();
    GetColCellParams(true, &p);
    return p.FText;
}

int TColumnLx::GetImageIndex() {
    // Keys come first, then pick list texts, then the number in the field itself. A result of -1
    // from any of these means nothing was found and gives way to FNotInKeyListIndex, so a numeric
    // field that really holds -1 shows that image too. Without a field the answer is a plain -1.
    TField* f = Field();
    if (!f) return -1;
    int r = -1;
    if (FKeyList && FKeyList->Count() > 0) {
        r = FKeyList->IndexOf(f->Text());
    } else if (FPickList && FPickList->Count() > 0) {
        r = FPickList->IndexOf(f->Text());
    } else if (!f->IsNull()) {
        switch (f->DataType()) {
            case ftSmallint: case ftInteger: case ftWord: r = f->AsInteger(); break;
            case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
                const double v = f->AsFloat();
                // A floating value beyond the range of a 32-bit integer cannot be an index and is
                // left at -1 instead of being converted.
                if (v >= -2147483648.0 && v <= 2147483647.0) r = f->AsInteger();
                break;
            }
            default: break;
        }
    }
    return r == -1 ? FNotInKeyListIndex : r;
}

TCheckBoxState TColumnLx::CheckboxState() {
    TField* f = Field();
    if (!f) return cbUnchecked;
    // A filled key list overrides the field's type. Its first item holds the texts that mean
    // checked and its second those that mean unchecked: with "Y;Yes" and "N;No", a field with
    // "yes" is checked, one with "no" unchecked, and one with "maybe" grayed. Without keys a
    // number is checked when it is exactly 1, and null is grayed.
    const bool keys = FKeyList && FKeyList->Count() > 0;
    const TFieldType t = f->DataType();
    if (t == ftBoolean && !keys) {
        if (f->IsNull()) return cbGrayed;
        return f->AsBoolean() ? cbChecked : cbUnchecked;
    }
    if (!keys && (t == ftSmallint || t == ftInteger || t == ftFloat || t == ftCurrency || t == ftBCD ||
                  t == ftFMTBcd)) {
        if (f->IsNull()) return cbGrayed;
        return f->AsFloat() == 1.0 ? cbChecked : cbUnchecked;
    }
    // An empty key list reads as an empty first item, never past its end.
    const String text = f->Text();
    const String first = keys ? FKeyList->Get(0) : String();
    if (TextInValueList(first, text)) return cbChecked;
    if (keys && FKeyList->Count() >= 2 && TextInValueList(FKeyList->Get(1), text)) return cbUnchecked;
    return cbGrayed;
}

void TColumnLx::SetCheckboxState(TCheckBoxState v) {
    TField* f = Field();
    if (!f) return;
    // The counterpart of CheckboxState, using the same three cases so that a state written is read
    // back as the same one. Grayed is written as null. Everything goes through UpdateDataValues,
    // which lets the column's update handler see a click on a check box too.
    const bool keys = FKeyList && FKeyList->Count() > 0;
    const TFieldType t = f->DataType();
    if (v == cbGrayed) {
        UpdateDataValues(String(), Variant::Null(), false);
    } else if (t == ftBoolean && !keys) {
        UpdateDataValues(String(), Variant(v == cbChecked), false);
    } else if (!keys && (t == ftSmallint || t == ftInteger || t == ftFloat || t == ftCurrency || t == ftBCD ||
                         t == ftFMTBcd)) {
        UpdateDataValues(String(), Variant(v == cbChecked ? 1 : 0), false);
    } else {
        String s;
        if (v == cbChecked)
            s = keys ? FKeyList->Get(0) : String();
        else
            s = keys && FKeyList->Count() >= 2 ? FKeyList->Get(1) : String();
        // A key item may list several texts, of which the first is the one written: "Y;Yes" stores
        // "Y", while both are understood on reading.
        s = s.section(QLatin1Char(';'), 0, 0);
        UpdateDataValues(s, Variant(s), true);
    }
}

void TColumnLx::FillColCellParams(TColCellParamsLx* Params) {
    TCustomDBGridLx* g = Grid();
    // Fills in what the column shows by itself, before any handler. The caller runs
    // GetColCellParams afterwards, so a handler starts from these values and changes what it
    // wants. The row is unknown here and given as -1; the values are those of the current record.
    Params->FRow = -1;
    Params->FCol = g ? g->ColumnIndexToGridCol(Index()) : -1;
    Params->FState = TGridDrawState();
    Params->FFont = g ? g->FDummiFont.get() : nullptr;
    Params->FBackground = Color();
    Params->FAlignment = Alignment();
    Params->FImageIndex = GetImageIndex();
    Params->FText = DisplayText();
    Params->FCheckboxState = CheckboxState();
    Params->FReadOnly = ReadOnly();
    Params->FTextEditing = TextEditing();
    Params->FBlankCell = false;
}

void TColumnLx::GetColCellParams(bool EditMode, TColCellParamsLx* Params) {
    if (OnGetCellParams) OnGetCellParams(this, EditMode, Params);
}

bool TColumnLx::PlainCellParams() const {
    // Tells that nothing can alter the cell's parameters, so a caller may skip asking. The exact
    // class is compared because a descendant may bring its own GetColCellParams even with no
    // handler set; a new descendant is thus treated as not plain.
    return !OnGetCellParams && (typeid(*this) == typeid(TColumnLx) || typeid(*this) == typeid(TDBGridColumnLx));
}

bool TColumnLx::CurrentCellTextEditing() {
    TColCellParamsLx p;
    FillColCellParams(&p);
    TCustomDBGridLx* g = Grid();
    // The handler is not run while the grid is loading, when the objects it uses may not be read
    // yet; the column's own value stands until then.
    if (!g || !g->ComponentState().Contains(csLoading)) GetColCellParams(false, &p);
    return p.FTextEditing;
}

bool TColumnLx::CanModify(bool TryEdit) {
    // The checks run from the grid through the column to the field, and the cell's handler is
    // asked after them, so it can forbid editing but not allow what an earlier check refused. The
    // data set is put into edit mode at the very end and just when TryEdit is set; with false the
    // method changes no data state. Without a grid TryEdit has no effect.
    TCustomDBGridLx* g = Grid();
    bool r = !g || (!g->ReadOnly() && g->DataLink()->Active() && !g->DataLink()->ReadOnly());
    r = r && !ReadOnly();
    if (!r) return false;
    TField* f = Field();
    if (!f) return false;
    if (!TCustomDBGridLx::IsFieldModifiable(f)) return false;
    // A lookup is edited as its first key field.
    TField* tested = f->FieldKind() == fkLookup ? f->DataSet()->GetFieldList(f->KeyFields()).front() : f;
    const bool blob = tested->DataType() == ftBlob || IsMemoType(tested->DataType()) ||
                      tested->DataType() == ftGraphic || tested->DataType() == ftFmtMemo;
    // Blob values are refused because they have no text to edit. Two things open the way: a field
    // with an OnSetText handler that accepts text, or a memo type in a grid that draws memos as
    // text. Formatted memos are not among those memo types and need the handler.
    if (blob && !tested->OnSetText && !(g && g->DrawMemoText() && IsMemoType(tested->DataType()))) return false;
    if (g && !g->CanModifyData()) return false;
    if (g) {
        g->FColCellParamsLx->FReadOnly = ReadOnly();
        GetColCellParams(true, g->FColCellParamsLx.get());
        if (g->FColCellParamsLx->FReadOnly) return false;
    }
    if (TryEdit && g) {
        // The data set may refuse to go into edit mode without an error, so success is read from
        // Editing() and only then is the link told of a modification.
        g->DataLink()->Edit();
        r = g->DataLink()->Editing();
        if (r) g->DataLink()->Modified_();
    }
    return r;
}

bool TColumnLx::IsTabStop() {
    TCustomDBGridLx* g = Grid();
    TField* f = Field();
    return FVisible && !ReadOnly() && g && g->DataLink()->Active() && f && f->FieldKind() != fkCalculated &&
           !IsFieldReadOnly(f);
}

bool TColumnLx::CanEditAcceptKey(QChar Key) {
    TField* f = Field();
    // Without a field, typed text can go nowhere except to the update handler, so keys are
    // accepted just when there is one. With keys in the list the user types pick texts, which the
    // field's own character check would turn away, as with letters over an integer key.
    if (!f) return static_cast<bool>(OnUpdateData);
    if (FKeyList && FKeyList->Count() > 0) return true;
    return f->IsValidChar(Key);
}

String TColumnLx::GetAcceptableEditText(const String& InputEditText) {
    // Unsuitable characters are left out one by one and the rest stays: "1x2" for an integer field
    // comes out as "12". The result as a whole is not checked here.
    String r;
    for (QChar ch : InputEditText)
        if (CanEditAcceptKey(ch)) r += ch;
    return r;
}

void TColumnLx::UpdateDataValues(const String& Text, const Variant& Value, bool UseText) {
    TCustomDBGridLx* g = Grid();
    if (!g) return;
    String t = Text;
    Variant v = Value;
    bool use = UseText, handled = false;
    // The handler works on copies and may change the text, the value and which of the two is used.
    // If it reports the update as handled, nothing is written to the field and the text does not
    // reach the MRU list.
    if (OnUpdateData) OnUpdateData(this, t, v, use, handled);
    TField* f = Field();
    if (handled || !f) return;
    if (!use) {
        // A lookup field is not written itself; the value goes to its key fields and the lookup
        // follows them. With several keys the value has to hold one part for each, as FieldValues
        // gives them.
        if (f->FieldKind() == fkLookup && !f->KeyFields().isEmpty())
            AssignVariantToFields(f->DataSet(), f->KeyFields(), v);
        else
            f->SetAsVariant(v);
    } else if (g->DrawMemoText() && IsMemoType(f->DataType())) {
        f->SetAsString(t);
    } else {
        // SetText takes the text as typed by a user, so the field's own conversion and its
        // OnSetText apply. The memo branch above stores its text as it is.
        f->SetText(t);
    }
    // The MRU list keeps the text as it was written, after the handler.
    NoteMRUText(t);
}

void TColumnLx::SetNextFieldValue(double Step) {
    // Puts the data set into edit mode, so the steps below can write at once, and ends here when
    // the cell may not be changed. In columns with a list or a lookup the step goes one item on
    // when Step is exactly 1 and one back for any other value; in numeric fields Step is the
    // amount added.
    if (!CanModify(true)) return;
    TField* f = Field();
    const bool forward = Step == 1.0;
    // The text being edited, while the editor shows it.
    TCustomDBGridLx* g = Grid();
    const String text = g && g->InplaceEditor() && g->InplaceEditor()->Visible() ? g->InplaceEditor()->Text() : f->Text();
    const TColumnLxType t = GetColumnType();
    if (t == ctCheckboxes) {
        SetCheckboxState(CheckboxState() == cbChecked ? cbUnchecked : cbChecked);
        return;
    }
    // Goes round at both ends. With three items, forward takes 0 to 1 and 2 to 0, backward takes 2
    // to 1 and 0 to 2. A text that is not in the list, index -1, starts at the first item going
    // forward and at the last going back. Both callers have made sure the list is not empty.
    auto stepIndex = [&](int i, int n) {
        if (forward) return (i < 0 || i >= n - 1) ? 0 : i + 1;
        return (i <= 0) ? n - 1 : i - 1;
    };
    if ((t == ctKeyPickList || t == ctKeyImageList) && FKeyList && FKeyList->Count() > 0) {
        const int n = FKeyList->Count();
        const int i = stepIndex(FKeyList->IndexOf(f->Text()), n);
        UpdateDataValues(text, Variant(FKeyList->Get(i)), false);
        return;
    }
    if (t == ctPickList) {
        const int n = PickList()->Count();
        const int i = PickList()->IndexOf(f->Text());
        const int next = stepIndex(i, n);
        const String item = PickList()->Get(next);
        // Wrapping round writes the text itself; a plain step goes through
        // the column's write.
        const bool wrapped = forward ? (i < 0 || i >= n - 1) : (i <= 0);
        if (wrapped)
            f->SetText(item);
        else
            UpdateDataValues(item, Variant(item), true);
        return;
    }
    if (t == ctLookupField) {
        TDataSet* list = DropDownListDataSet();
        if (!list || f->KeyFields().isEmpty()) return;
        const std::vector<TField*> keys = f->DataSet()->GetFieldList(f->KeyFields());
        // The list is first put on the record of the current key, from which the step is taken; an
        // empty key or one the list lacks starts from the first record.
        if (keys.empty() || keys.front()->IsNull())
            list->First();
        else if (!list->Locate(f->LookupKeyFields(), f->DataSet()->FieldValues(f->KeyFields()), TLocateOptions()))
            list->First();
        if (!forward) {
            // Bof is tested on both sides of Prior. After First it is already true, but a Locate
            // that lands on the first record leaves it false, and only the Prior that fails to
            // move sets it. Without the second test, stepping back from the first record would
            // stay there instead of going round to the last. Eof and Next mirror this.
            if (list->Bof()) {
                list->Last();
            } else {
                list->Prior();
                if (list->Bof()) list->Last();
            }
        } else {
            if (list->Eof()) {
                list->First();
            } else {
                list->Next();
                if (list->Eof()) list->First();
            }
        }
        // The lookup field follows its key: its text is the list's result
        // field of the new key without being written.
        UpdateDataValues(text, list->FieldValues(f->LookupKeyFields()), false);
        return;
    }
    switch (f->DataType()) {
        case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
            // A null starts one step before zero, so the first step writes 0 in either direction:
            // with Step 1 it is -1 + 1.
            const double cur = f->IsNull() ? -Step : f->AsFloat();
            try {
                UpdateDataValues(String(), Variant(cur + Step), false);
            } catch (const EDatabaseError&) {
                // The value stays when the field refuses the step.
            }
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------- column collection

TDBGridColumnsLx::TDBGridColumnsLx(TCustomDBGridLx* AGrid, TItemFactory ColumnFactory)
    : TCollection(std::move(ColumnFactory)), FGrid(AGrid) {}

TColumnLx* TDBGridColumnsLx::Add() {
    // Counted up so that the column's constructor takes no layout lock of its own, and counted
    // down on failure as well; a count left standing would switch that lock off for columns made
    // later. A counter and not a flag, so that nested calls work.
    ++FAddingColumns;
    TCollectionItem* item = nullptr;
    try {
        item = TCollection::Add();
    } catch (...) {
        --FAddingColumns;
        throw;
    }
    --FAddingColumns;
    return static_cast<TColumnLx*>(item);
}

void TDBGridColumnsLx::Notify(TCollectionItem* Item, int Action) {
    TCollection::Notify(Item, Action);
    // A column being destroyed has told the grid already and is no column
    // any more by now (the cast finds none).
    if (Action == 1 && FGrid && !FGrid->ComponentState().Contains(csDestroying))
        if (auto* c = dynamic_cast<TColumnLx*>(Item)) FGrid->GroupColumnDestroyed(c);
}

void TDBGridColumnsLx::ScaleWidths(int Divisor, int Denominator) {
    // Scales each column's left and right edge and takes the width between them, so rounding
    // errors do not add up. Three columns of width 9 with a line of 1, at 0, 10 and 20, scaled by
    // 2/3, have edges at 0, 7, 13 and 20 and widths 6, 5 and 6, exactly 20 with their lines.
    // Scaling the widths separately would give 21. A Divisor of 0 leaves everything as it is.
    if (Divisor == 0) return;
    const int W = FGrid ? FGrid->GridLineWidth() : 1;
    const double d = Divisor, n = Denominator;
    for (int i = 0; i < Count(); ++i) {
        TColumnLx* c = GetColumn(i);
        const int left = c->RowPlacement().Left;
        // Halves to even, as the placement's own rounding.
        const int w = static_cast<int>(std::nearbyint((c->Width() + left + W) / d * n)) -
                      static_cast<int>(std::nearbyint(n * (left / d))) - W;
        c->SetWidth(std::max(0, w));
    }
    RelayoutCellsInRowPanel();
}

void TDBGridColumnsLx::SortColumnsByPlacement() {
    // The order is fixed in a list of its own first, because SetIndex moves the items within the
    // collection while the loop below runs. Placing them from index 0 upwards leaves those already
    // placed where they are.
    std::vector<TColumnLx*> order;
    for (int i = 0; i < Count(); ++i) order.push_back(GetColumn(i));
    std::stable_sort(order.begin(), order.end(), [](TColumnLx* a, TColumnLx* b) {
        const auto& pa = a->RowPlacement();
        const auto& pb = b->RowPlacement();
        // Columns are compared by left edge, then from top to bottom, and a hidden column goes
        // before a visible one at the same place. The sort is stable, so columns equal in all
        // three keep their former order.
        if (pa.Left != pb.Left) return pa.Left < pb.Left;
        if (pa.Top != pb.Top) return pa.Top < pb.Top;
        return !a->Visible() && b->Visible();
    });
    BeginUpdate();
    try {
        for (int i = 0; i < static_cast<int>(order.size()); ++i) order[static_cast<std::size_t>(i)]->SetIndex(i);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The first column tells: designed columns are all stored ones.
TDBGridColumnsState TDBGridColumnsLx::State() const {
    return Count() > 0 && GetColumn(0)->FStored ? csCustomized : csDefault;
}

// Designing starts from the data set's fields afresh, so the designed set is
// exactly what the fields give, in field order.
void TDBGridColumnsLx::SetState(TDBGridColumnsState v) {
    if (v == State()) return;
    if (v == csDefault) {
        Clear();
        if (FGrid) FGrid->RequestRelayout();
    } else {
        RebuildColumns();
    }
}

TColumnLx* TDBGridColumnsLx::FindColumnByName(const String& Name) const {
    for (int i = 0; i < Count(); ++i)
        if (GetColumn(i)->Name() == Name) return GetColumn(i);
    return nullptr;
}

void TDBGridColumnsLx::GetColumnNames(TStrings* List) const {
    for (int i = 0; i < Count(); ++i) List->Add(GetColumn(i)->Name());
}

bool TDBGridColumnsLx::ExistFooterValueType(TFooterValueType ValueType) const {
    for (int i = 0; i < Count(); ++i)
        if (GetColumn(i)->Footer()->ValueType() == ValueType) return true;
    return false;
}

TColumnLx* TDBGridColumnsLx::AddDefaultColumn() {
    TColumnLx* c = Add();
    // The constructor marks a column as a defined one unless the grid is laying itself out from
    // the data set, so the mark is taken back here.
    c->FStored = false;
    return c;
}

void TDBGridColumnsLx::AddAllColumns(bool DeleteExisting) {
    // Without a data set there are no fields to add, though the existing columns still go if that
    // was asked for. With DeleteExisting false the new columns come after the present ones, also
    // for fields that already have a column.
    if (!FGrid || !FGrid->DataSet()) {
        if (DeleteExisting) Clear();
        return;
    }
    // Holds the layout from before the clearing until the last column is in, so the grid does not
    // lay itself out without columns or once for each one added. The catch releases it again, or
    // the grid would stay locked.
    FGrid->BeginLayout();
    try {
        if (DeleteExisting) Clear();
        std::vector<TField*> fields;
        FGrid->CollectDataSetFields(fields);
        for (TField* f : fields) {
            TColumnLx* c = Add();
            c->FStored = true;
            c->SetFieldName(f->FieldName());
        }
    } catch (...) {
        FGrid->EndLayout();
        throw;
    }
    FGrid->EndLayout();
}

void TDBGridColumnsLx::RestoreDefaults() {
    BeginUpdate();
    try {
        for (int i = 0; i < Count(); ++i) GetColumn(i)->RestoreDefaults();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TDBGridColumnsLx::RebuildColumns() { AddAllColumns(true); }

void TDBGridColumnsLx::Assign(TPersistent* Source) {
    if (FGrid) FGrid->BeginLayout();
    try {
        TCollection::Assign(Source);
    } catch (...) {
        if (FGrid) FGrid->EndLayout();
        throw;
    }
    if (FGrid) FGrid->EndLayout();
}

void TDBGridColumnsLx::ActiveChanged() {
    for (int i = 0; i < Count(); ++i) {
        GetColumn(i)->FFieldValueList.reset();
        // Cleared directly and not through SetField, which would strip a default column of its
        // name and settings and report a change. The name stays, and Field() uses it to find the
        // field again when next asked.
        GetColumn(i)->FField = nullptr;
    }
}

void TDBGridColumnsLx::BeginUpdate() {
    TCollection::BeginUpdate();
    // Each BeginUpdate takes one layout lock on the grid and the matching EndUpdate gives it back.
    // FBatchUpdates counts the batches opened here, which is how the outermost one is recognised.
    ++FBatchUpdates;
    if (FGrid) FGrid->BeginLayout();
}

void TDBGridColumnsLx::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored, so it cannot release a layout lock that
    // somebody else holds.
    if (UpdateCount() <= 0) return;
    const bool outer = FBatchUpdates == 1;
    if (FBatchUpdates > 0) --FBatchUpdates;
    TCollection::EndUpdate();
    if (FGrid) {
        // The title setters leave the sort-marked list alone during a batch, so it is brought up
        // to date once at the outermost end, and before EndLayout, so that a layout let through
        // there finds the list right.
        if (outer) FGrid->SetSortMarkedColumns();
        FGrid->EndLayout();
    }
}

void TDBGridColumnsLx::Update(TCollectionItem* Item) {
    if (!FGrid || FGrid->ComponentState().Contains(csLoading) ||
        FGrid->ComponentState().Contains(csDestroying))
        return;
    // The column holding the cursor, read before the layout moves the grid
    // columns under it.
    const int selIndex = FGrid->SelectedIndex();
    if (!Item) {
        FGrid->SetSortMarkedColumns();
        FGrid->RequestRelayout();
    } else {
        // One column changed: its cells repaint and its width goes to the grid.
        auto* c = static_cast<TColumnLx*>(Item);
        const int col = FGrid->ColumnIndexToGridCol(c->Index());
        // A changed column may not have a place among the grid's columns yet, for instance before
        // the first layout with it; it then goes to the full layout request in the last branch.
        if (col >= 0 && col < FGrid->ColCount()) {
            FGrid->InvalidateColumnAt(col);
            const int gw = FGrid->GetColWidths(col);
            if (FGrid->FAutoFitColWidths && !FGrid->ComponentState().Contains(csDesigning) && !FGrid->RowPanelActive() &&
                gw > 0) {
                // A width set in code while the grid fits: the column keeps
                // that share, and its right neighbour takes what it gave up.
                const bool first = FGrid->VisibleColumns().Count() > 0 && FGrid->VisibleColumns()[0] == c;
                const int shown = gw - (first ? FGrid->ExtraFirstColumnWidth() : 0);
                const int oldInit = c->FInitWidth;
                // FInitWidth is a share and not a screen width, so it changes in the ratio of new
                // to shown width. A column with share 100 shown 200 wide and set to 100 gets 100 *
                // 100 / 200 = 50, and its right neighbour's share grows by the 50 given up. The
                // sum stays the same unless the neighbour would fall below zero. A column shown
                // with no width keeps its share.
                c->FInitWidth = shown > 0 ? SafeMulDiv(oldInit, c->Width(), shown) : oldInit;
                if (col + 1 < FGrid->ColCount()) {
                    const int ni = FGrid->GridColToColumnIndex(col + 1);
                    if (ni >= 0) {
                        TColumnLx* next = GetColumn(ni);
                        next->FInitWidth = std::max(0, next->FInitWidth + (oldInit - c->FInitWidth));
                    }
                }
                FGrid->RequestRelayout();
            } else {
            // The widths (and tab stops) follow the columns at once.
            FGrid->UpdateColWidthsFromColumns();
            // A title on several lines may need other heights.
            if (FGrid->UseMultiTitle() || FGrid->TitleLines() != 0) FGrid->RequestRelayout();
            }
        } else {
            FGrid->RequestRelayout();
        }
    }
    // A cursor left on a hidden or vanished column goes to the first shown
    // one, once the layout has given the columns their screen places.
    const bool selHidden = selIndex >= 0 && selIndex < Count() && !GetColumn(selIndex)->Visible();
    if (!FGrid->RowPanelActive() && (selIndex >= Count() || selHidden)) {
        for (int i = 0; i < Count(); ++i)
            if (GetColumn(i)->Visible()) {
                // The target is remembered by its ID, as its index and its place in the grid may
                // both change before the layout is done. It is applied at once only when no layout
                // is held or running; otherwise it stays pending.
                FGrid->FPendingSelectedColumnID = GetColumn(i)->ID();
                break;
            }
        if (FGrid->FLayoutLock == 0 && !FGrid->FInLayout) FGrid->ApplyPendingSelectedColumn();
    }
    // The cell editor shows the changed column as it now is.
    if (FGrid->FLayoutLock == 0) FGrid->ReloadInplaceEditor();
}

TColumnLx* TDBGridColumnsLx::GetNextTabColumn(TColumnLx* Column, bool Forward) {
    if (Column && RowPanelTabsLeftToRight()) return GetNextHorzColumn(Column, Forward, true, true);
    // Walks the columns from the given one, or from the far end when Column is null, and does not
    // go round. With no further tab stop the starting column comes back, so a caller sees the end
    // by getting its own column again, or null if it started from none.
    const int n = Count();
    int i = Column ? Column->Index() : (Forward ? -1 : n);
    for (int k = 0; k < n; ++k) {
        i += Forward ? 1 : -1;
        if (i < 0 || i >= n) break;
        TColumnLx* c = GetColumn(i);
        if (c->Visible() && c->IsTabStop()) return c;
    }
    return Column;
}
TColumnLx* TDBGridColumnsLx::GetFirstTabColumn() { return GetNextTabColumn(nullptr, true); }
TColumnLx* TDBGridColumnsLx::GetLastTabColumn() {
    // The row panel needs its own search, because GetNextTabColumn turns to the panel's order only
    // when it has a column to start from.
    return RowPanelTabsLeftToRight() ? GetLastTabColumnInRowPanel() : GetNextTabColumn(nullptr, false);
}

// ---------------------------------------------------------------- data link

TGridDataLinkLx::TGridDataLinkLx(TCustomDBGridLx* AGrid) : FGrid(AGrid) { SetVisualControl(true); }
TGridDataLinkLx::~TGridDataLinkLx() = default;

TField* TGridDataLinkLx::GetFields(int Index) const {
    // Null has two meanings: an index outside the map, or a place in a sparse map whose name the
    // data set lacks. GetMappedFieldIndex gives -1 for both.
    if (Index < 0 || Index >= FieldCount()) return nullptr;
    return FFieldMap[Index];
}

int TGridDataLinkLx::GetMappedFieldIndex(int Index) const {
    TField* f = GetFields(Index);
    return f ? f->Index() : -1;
}

// The map's limit is far above what a screen shows; the message is the
// one people know.
bool TGridDataLinkLx::AddMapping(const String& FieldName) {
    if (FieldCount() >= (1 << 28) - 1)
        InvalidGridOperationLx(QStringLiteral("Grid requested to display more than 256 columns"));
    TField* f = nullptr;
    // A sparse map keeps a place for a name the data set lacks; a full
    // one names only the data set's fields, and a name it lacks is an error.
    if (TDataSet* ds = DataSet()) f = FSparseMap ? ds->FindField(FieldName) : ds->FieldByName(FieldName);
    // In a sparse map a missing field still takes its place as null, which keeps the positions of
    // the map in line with the names added. In a full map without a data set nothing is added, and
    // the answer is true all the same.
    if (f || FSparseMap) FFieldMap.push_back(f);
    return true;
}

void TGridDataLinkLx::ClearMapping() { FFieldMap.clear(); }

// Without a data set there are no fields but the default ones.
bool TGridDataLinkLx::UsesDefaultFieldLayout() const {
    TDataSet* ds = DataSet();
    if (!ds) return true;
    // Fields made by hand rule out the default layout, and so does a sparse map with an empty
    // place, since such a place names something the data set does not have.
    if (!ds->DefaultFields()) return false;
    if (FSparseMap) {
        for (TField* f : FFieldMap)
            if (!f) return false;
    }
    return true;
}

void TGridDataLinkLx::Reset() {
    // Works in two stages. Text not yet written is discarded first: RecordChanged has the grid
    // show the record again and clears FModified, while the data set stays in edit mode. A second
    // call then finds nothing modified and cancels the record's changes.
    if (FModified)
        RecordChanged(nullptr);
    else if (TDataSet* ds = DataSet())
        ds->Cancel();
}

void TGridDataLinkLx::UpdateData() {
    // Writing the editor's text changes fields, and that can bring the data set back here before
    // the first call is done; FInUpdateData turns the nested call away, so the same text is not
    // written twice.
    if (!FModified || FInUpdateData) return;
    FInUpdateData = true;
    try {
        FGrid->UpdateData();
    } catch (...) {
        FInUpdateData = false;
        throw;
    }
    FInUpdateData = false;
    // Reached only when the grid has written its data. After an error the flag stays set, so the
    // text still counts as unwritten and is tried again at the next update or discarded by Reset.
    FModified = false;
}

void TGridDataLinkLx::DataEvent(TDataEvent Event, std::intptr_t Info) {
    TDataLink::DataEvent(Event, Info);
    // Comes after the base has handled the event. The columns forget the fields they had found,
    // since the pointers may be out of date, and look them up again by name.
    if (Event == deDisabledStateChange && FGrid) FGrid->Columns()->ActiveChanged();
}

void TGridDataLinkLx::ActiveChanged() {
    // The grid is told first, while FModified and FLastBookmark still describe the former state;
    // both are brought up to date afterwards. The same order holds for the data set's changes and
    // scrolling below, except that scrolling leaves FModified as it is. With the data closed the
    // bookmark is empty.
    FGrid->LinkActiveChanged(Active());
    FModified = false;
    FLastBookmark = Active() && DataSet() ? DataSet()->Bookmark() : TBookmark();
}
void TGridDataLinkLx::DataSetChanged() {
    FGrid->LinkDataSetChanged();
    FModified = false;
    FLastBookmark = Active() && DataSet() ? DataSet()->Bookmark() : TBookmark();
}
void TGridDataLinkLx::DataSetScrolled(int Distance) {
    FGrid->LinkDataSetScrolled(Distance);
    FLastBookmark = Active() && DataSet() ? DataSet()->Bookmark() : TBookmark();
}
void TGridDataLinkLx::LayoutChanged() {
    // The fields may be others now: the grid lays itself out again from
    // the data set (a column made meanwhile is a default one), then follows
    // the changed data set.
    {
        // The flag covers this relayout alone: the inner block ends before the base call, so a
        // column made while the base follows the new layout is not taken for one from the data set
        // on this account.
        TFlagScope fromDataSet(FGrid->FLayoutFromDataSet);
        FGrid->RequestRelayout();
    }
    TDataLink::LayoutChanged();
}
void TGridDataLinkLx::RecordChanged(TField* Field) {
    FGrid->LinkRecordChanged(Field);
    FModified = false;
}
void TGridDataLinkLx::EditingChanged() { FGrid->LinkEditingChanged(); }
void TGridDataLinkLx::FocusControl(TField** Field) { FGrid->LinkFocusControl(Field); }

// ---------------------------------------------------------------- the drop-down list grid's events

// Kept by the list grid itself, so that the list and the column never
// disagree; without lookup grids linked in there is no list and nothing
// to keep them.
namespace {
// The event is named by a pointer to the grid's member, so one template serves all the pairs
// below. The result is a copy: changing it does nothing until it is written back through the
// matching setter.
template <class TEvent>
TEvent ListGridEvent(TCustomDBGridLx* Grid, TEvent TCustomDBGridLx::*Event) {
    return Grid ? Grid->*Event : TEvent();
}
// Value is taken by copy and moved into the grid. Without a list grid the handler is dropped and
// not kept for later, so reading the event back then gives an empty one.
template <class TEvent>
void SetListGridEvent(TCustomDBGridLx* Grid, TEvent TCustomDBGridLx::*Event, TEvent Value) {
    if (Grid) Grid->*Event = std::move(Value);
}
}  // namespace

// The list grid is asked for afresh in each of these methods and no pointer to it is kept in the
// column, so a handler is read from and written to the grid in use at that moment.
TDrawColumnLxCellEvent TColumnLx::OnDropDownBoxDrawColumnCell() {
    return ListGridEvent(DropDownListGrid(), &TCustomDBGridLx::OnDrawColumnCell);
}
void TColumnLx::SetOnDropDownBoxDrawColumnCell(TDrawColumnLxCellEvent v) {
    SetListGridEvent(DropDownListGrid(), &TCustomDBGridLx::OnDrawColumnCell, std::move(v));
}
TGetCellLxParamsEvent TColumnLx::OnDropDownBoxGetCellParams() {
    return ListGridEvent(DropDownListGrid(), &TCustomDBGridLx::OnGetCellParams);
}
void TColumnLx::SetOnDropDownBoxGetCellParams(TGetCellLxParamsEvent v) {
    SetListGridEvent(DropDownListGrid(), &TCustomDBGridLx::OnGetCellParams, std::move(v));
}
TNotifyEvent TColumnLx::OnDropDownBoxSortMarkingChanged() {
    return ListGridEvent(DropDownListGrid(), &TCustomDBGridLx::OnSortMarkingChanged);
}
void TColumnLx::SetOnDropDownBoxSortMarkingChanged(TNotifyEvent v) {
    SetListGridEvent(DropDownListGrid(), &TCustomDBGridLx::OnSortMarkingChanged, std::move(v));
}
TCheckTitleLxBtnEvent TColumnLx::OnDropDownBoxCheckButton() {
    return ListGridEvent(DropDownListGrid(), &TCustomDBGridLx::OnCheckButton);
}
void TColumnLx::SetOnDropDownBoxCheckButton(TCheckTitleLxBtnEvent v) {
    SetListGridEvent(DropDownListGrid(), &TCustomDBGridLx::OnCheckButton, std::move(v));
}
TTitleLxClickEvent TColumnLx::OnDropDownBoxTitleBtnClick() {
    return ListGridEvent(DropDownListGrid(), &TCustomDBGridLx::OnTitleBtnClick);
}
void TColumnLx::SetOnDropDownBoxTitleBtnClick(TTitleLxClickEvent v) {
    SetListGridEvent(DropDownListGrid(), &TCustomDBGridLx::OnTitleBtnClick, std::move(v));
}
