// Key-value comparison, field lists, keyboard state and waiting clicks.

#include "controls/ToolCtrlsLx.h"

#include "platform/ui/KeyQueue.h"

#include <cstdlib>

namespace {

// Compares key values that may be single or arrays, resolves field-name lists to fields, reads the
// modifier keys and takes waiting mouse clicks off the input queue. Equality and ordering are
// separate paths: the first turns any failure into "not equal", the second ranks Null lowest and
// lets exceptions through. Click extraction goes through a replaceable source, which is asked to
// peek first and to remove only once the click has proved to belong to the control.
bool SameShape(const Variant& V1, const Variant& V2) {
    return VarArrayDimCount(V1) == VarArrayDimCount(V2) && VarArrayLowBound(V1, 1) == VarArrayLowBound(V2, 1) &&
           VarArrayHighBound(V1, 1) == VarArrayHighBound(V2, 1);
}

bool VariantsEqualUnguarded(const Variant& V1, const Variant& V2) {
    const bool a1 = VarIsArray(V1), a2 = VarIsArray(V2);
    if (a1 != a2) return false;
    if (a1 && SameShape(V1, V2)) {
        const int lo = VarArrayLowBound(V1, 1), hi = VarArrayHighBound(V1, 1);
        // Arrays without elements count as unequal, even to each other; CompareVariantValues keeps
        // the same rule.
        if (hi < lo) return false;
        for (int i = lo; i <= hi; ++i)
            if (!(V1[i] == V2[i])) return false;
        return true;
    }
    // Settled before ==, so an unassigned value never matches an assigned one, whatever == makes
    // of the pair.
    if (VarIsEmpty(V1) != VarIsEmpty(V2)) return false;
    return V1 == V2;
}

// The program's own queue of input.
class TPlatformClickSourceLx : public TWaitingClickSourceLx {
public:
    bool Peek(HWND Wnd, TWaitingClickLx& Click) override {
        TWaitingMouse m;
        if (!PeekLeftButton(Wnd, m)) return false;
        Click.Msg = m.Msg;
        Click.Pos = m.Pos;
        return true;
    }
    void Remove(HWND Wnd) override { RemoveLeftButton(Wnd); }
};

// Returns a reference to the pointer itself, so that SetWaitingClickSource can replace it; the
// first use fills in the platform's source.
TWaitingClickSourceLx*& WaitingClickSource() {
    static TWaitingClickSourceLx* source = PlatformWaitingClickSource();
    return source;
}

// The window a control's clicks arrive at: its own, or its parent's.
HWND ClickWindow(TControl* Control) {
    if (auto* win = dynamic_cast<TWinControl*>(Control)) return win->HandleAllocated() ? win->Handle() : nullptr;
    TWinControl* parent = Control->Parent();
    return parent && parent->HandleAllocated() ? parent->Handle() : nullptr;
}

bool ExtractQueuedClick(TControl* Control, bool Inside) {
    TWaitingClickSourceLx* source = WaitingClickSource();
    if (!Control || !source) return false;
    HWND wnd = ClickWindow(Control);
    if (!wnd) return false;
    TWaitingClickLx click;
    if (!source->Peek(wnd, click)) return false;
    // Anything but a press or double-click is left in the queue.
    if (click.Msg != WM_LBUTTONDOWN && click.Msg != WM_LBUTTONDBLCLK) return false;
    TPoint p = click.Pos;
    // A control without a window shares its parent's, so the position is in the parent's
    // coordinates. The parent must find this very control there; then the point is shifted: with
    // Left 40 and Top 10, (55, 18) becomes (15, 8). The parent cannot be null here, since
    // ClickWindow found its handle.
    if (!dynamic_cast<TWinControl*>(Control)) {
        TWinControl* parent = Control->Parent();
        if (parent->ControlAtPos(p, false, true) != Control) return false;
        p = TPoint(p.X - Control->Left(), p.Y - Control->Top());
    }
    if (Inside && !PtInRect(Control->ClientRect(), p)) return false;
    // Removal comes last, so a click refused by a check above is not taken from its rightful
    // receiver.
    source->Remove(wnd);
    return true;
}

}  // namespace

bool VariantsEqual(const Variant& V1, const Variant& V2) {
    // A comparison that cannot be made means "not equal".
    try {
        return VariantsEqualUnguarded(V1, V2);
    } catch (...) {
        return false;
    }
}

TVariantRelationship CompareVariantsNullFirst(const Variant& V1, const Variant& V2) {
    const bool n1 = VarIsNull(V1), n2 = VarIsNull(V2);
    if (n1 && n2) return vrEqual;
    if (n1) return vrLessThan;
    if (n2) return vrGreaterThan;
    return VarCompareValue(V1, V2);
}

// Arrays are ordered by their first differing element: {1, Null} against {1, 3} ties on 1, then
// Null ranks below 3 and gives vrLessThan. Arrays of different bounds, or an array against a
// single value, have no order and give vrNotEqual.
TVariantRelationship CompareVariantValues(const Variant& V1, const Variant& V2) {
    const bool a1 = VarIsArray(V1), a2 = VarIsArray(V2);
    if (a1 != a2) return vrNotEqual;
    if (a1) {
        if (!SameShape(V1, V2)) return vrNotEqual;
        const int lo = VarArrayLowBound(V1, 1), hi = VarArrayHighBound(V1, 1);
        if (hi < lo) return vrNotEqual;
        for (int i = lo; i <= hi; ++i) {
            const TVariantRelationship r = CompareVariantsNullFirst(V1[i], V2[i]);
            if (r != vrEqual) return r;
        }
        return vrEqual;
    }
    return CompareVariantsNullFirst(V1, V2);
}

// With a null List this only checks that the names exist. An unknown name raises an error, and
// fields added before it stay in List.
void FieldListFromNames(TList* List, TDataSet* DataSet, TComponent* Component, const String& FieldNames) {
    int pos = 1;
    while (pos <= FieldNames.size()) {
        const String name = ExtractFieldName(FieldNames, pos);
        TField* field = DataSet->FindField(name);
        if (!field) DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {name}, Component);
        if (List) List->Add(field);
    }
}

void FieldArrayFromNames(TDataSet* DataSet, TComponent* Component, const String& FieldNames, TFieldsArrLx& Fields) {
    TList list;
    FieldListFromNames(&list, DataSet, Component, FieldNames);
    // Reached only when all names were found, so a failed lookup leaves the caller's Fields as
    // they were.
    Fields.clear();
    Fields.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) Fields.push_back(static_cast<TField*>(list.Items(i)));
}

void AssignVariantToFields(TDataSet* DataSet, const String& FieldNames, const Variant& Value) {
    // One Null clears each named field. An array of Nulls is not equal to a single Null and takes
    // the path below.
    if (VariantsEqual(Value, Variant::Null())) {
        for (TField* field : DataSet->GetFieldList(FieldNames)) field->Clear();
        return;
    }
    DataSet->SetFieldValues(FieldNames, Value);
}

bool ToolCtrlsLx::IsNumericFieldType(TFieldType FieldType) {
    switch (FieldType) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

TShiftState ShiftStateFromKeyboard() {
    TShiftState result;
    // A negative state means the key is down; the toggle bit does not affect the sign.
    if (GetKeyState(VK_SHIFT) < 0) result.Include(ssShift);
    if (GetKeyState(VK_MENU) < 0) result.Include(ssAlt);
    if (GetKeyState(VK_CONTROL) < 0) result.Include(ssCtrl);
    return result;
}

// The limits are inclusive and apply to each axis on its own: with a metric of 4, an offset of 4
// passes and 5 fails.
bool IsDoubleClickDistance(const TPoint& P1, const TPoint& P2, int Elapsed) {
    return Elapsed <= static_cast<int>(GetDoubleClickTime()) &&
           std::abs(P1.X - P2.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
           std::abs(P1.Y - P2.Y) <= GetSystemMetrics(SM_CYDOUBLECLK);
}

TWaitingClickSourceLx* PlatformWaitingClickSource() {
    static TPlatformClickSourceLx source;
    return &source;
}

// The pointer is not owned, so Source must outlive its use here; null makes each extraction report
// no click.
void SetWaitingClickSource(TWaitingClickSourceLx* Source) { WaitingClickSource() = Source; }

bool ExtractQueuedClickInside(TControl* Control) { return ExtractQueuedClick(Control, true); }

// For a windowed control this accepts a press anywhere its window received it, even outside the
// client rectangle.
bool ExtractQueuedClickFor(TControl* Control) { return ExtractQueuedClick(Control, false); }
