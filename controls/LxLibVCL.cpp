// The library's doorway to the platform calls, and the stepped memory stream.

#include "controls/LxLibVCL.h"

#include "platform/db/DB.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

// ---------------------------------------------------------------- TMemoryStreamLx

namespace {
// Both the range checks and the allocation failures of the stream end here, so callers see one
// exception type, EStreamError.
[[noreturn]] void RaiseOutOfMemory() {
    throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
}
}  // namespace

// Half of the growth step: Realloc doubles it, so a new stream grows in steps of 8192 bytes.
TMemoryStreamLx::TMemoryStreamLx() : FHalfMemoryDelta(4096) {}

// Takes the wanted capacity by reference and leaves the rounded value in it. Zero and negative
// requests free the buffer; any other is rounded up to a whole step, except one equal to Size(),
// which is kept exact so that the buffer can be trimmed to its content. With the default step and
// 100 bytes stored, a request for 10000 becomes 16384, while a request for 100 stays 100.
void TMemoryStreamLx::Realloc(std::int64_t& NewCapacity) {
    // Widened before doubling, so the largest 32-bit delta cannot overflow.
    const std::int64_t step = 2 * static_cast<std::int64_t>(FHalfMemoryDelta);
    if (NewCapacity < 0) NewCapacity = 0;
    if (NewCapacity > 0 && NewCapacity != Size()) {
        // A request this close to the end of the range cannot be rounded,
        // let alone allocated.
        if (NewCapacity > std::numeric_limits<std::int64_t>::max() - step) RaiseOutOfMemory();
        NewCapacity = (NewCapacity + step - 1) / step * step;
    }
    if (NewCapacity == Capacity()) return;
    if (NewCapacity == 0) {
        // Swapping with an empty temporary releases the storage; clear() would keep the capacity.
        std::vector<std::uint8_t>().swap(FData);
        return;
    }
    // Built aside and swapped in, so a failure leaves the old buffer in place.
    std::vector<std::uint8_t> buffer;
    try {
        if (static_cast<std::uint64_t>(NewCapacity) > buffer.max_size()) RaiseOutOfMemory();
        buffer.reserve(static_cast<std::size_t>(NewCapacity));
        // When the capacity drops below the stored size, the content is cut to the new capacity.
        const std::size_t keep = std::min(FData.size(), static_cast<std::size_t>(NewCapacity));
        buffer.assign(FData.begin(), FData.begin() + static_cast<std::ptrdiff_t>(keep));
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    } catch (const std::length_error&) {
        RaiseOutOfMemory();
    }
    FData.swap(buffer);
}

void TMemoryStreamLx::SetCapacity(std::int64_t NewCapacity) { Realloc(NewCapacity); }

// The step is a divisor in Realloc, so it must stay above zero. A new value takes effect at the
// next capacity change; the present buffer is left alone.
void TMemoryStreamLx::SetHalfMemoryDelta(std::int32_t Value) {
    if (Value < 1) throw EStreamError(QStringLiteral("Invalid memory stream growth step"));
    FHalfMemoryDelta = Value;
}

// Writes at the current position, overwriting what is there and growing the stream when the end
// moves past Size(). A negative position or a count of zero or less writes nothing and returns 0.
// The source must not lie inside the stream's own data, because growing replaces that storage
// before the copy.
std::int64_t TMemoryStreamLx::Write(const void* buffer, std::int64_t count) {
    if (FPosition < 0 || count <= 0) return 0;
    // Tested by subtraction, since FPosition + count could itself overflow.
    if (count > std::numeric_limits<std::int64_t>::max() - FPosition) RaiseOutOfMemory();
    const std::int64_t end = FPosition + count;
    if (end > Size()) {
        if (end > Capacity()) SetCapacity(end);
        // If the position was beyond the old end, resize fills the gap with zero bytes.
        FData.resize(static_cast<std::size_t>(end));
    }
    std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition = end;
    return count;
}

// Sets the capacity first, so the resize after it fits without another allocation. The position
// moves only if it would lie past the new end, and then it goes to that end.
void TMemoryStreamLx::SetSize(std::int64_t size) {
    if (size < 0) size = 0;
    const std::int64_t oldPosition = FPosition;
    SetCapacity(size);
    FData.resize(static_cast<std::size_t>(size));
    if (oldPosition > size) Seek(0, soEnd);
}

// ---------------------------------------------------------------- characters

bool IsCharInSet(WideChar C, const TSysCharSet& CharSet) { return CharSet.Contains(C.unicode()); }

// ---------------------------------------------------------------- data sets

int CompareByteBookmarks(TDataSet* DataSet, const TByteBookmark& Bookmark1, const TByteBookmark& Bookmark2) {
    return DataSet->CompareBookmarks(Bookmark1, Bookmark2);
}

bool IsByteBookmarkValid(TDataSet* DataSet, const TByteBookmark& Bookmark) {
    return DataSet->BookmarkValid(Bookmark);
}

const TTypeInfoLx* PropTypeInfo(const TPropInfoLx* PropInfo) { return PropInfo ? &PropInfo->TypeInfo : nullptr; }

// Accepts null, so it can be chained onto PropTypeInfo, which returns null for a missing property.
TTypeKindLx TypeKindOf(const TTypeInfoLx* TypeInfo) { return TypeInfo ? TypeInfo->Kind : tkUnknownLx; }

// Returns null unless the property is of class kind, can be read as an object and holds a
// TDataSource; a source without a data set gives whatever its DataSet() returns.
TDataSet* DataSetOfSourceProperty(TObject* Instance, const TPropInfoLx* PropInfo) {
    if (!Instance || !PropInfo || TypeKindOf(PropTypeInfo(PropInfo)) != tkClassLx || !PropInfo->GetObject)
        return nullptr;
    // Looking for a data source is a probe: whatever goes wrong answers "none".
    try {
        auto* source = dynamic_cast<TDataSource*>(PropInfo->GetObject(Instance));
        return source ? source->DataSet() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// ---------------------------------------------------------------- text output

int DrawTextString(HDC DC, const String& Text, int Len, TRect& R, UINT Format) {
    return DrawText(DC, Text, Len, R, Format);
}

// Params is a copy, so anything DrawTextEx writes into it does not reach the caller.
int DrawTextStringExParams(HDC DC, const String& Text, int Len, TRect& R, UINT Format, TDrawTextParams Params) {
    return DrawTextEx(DC, Text, Len, R, Format, &Params);
}

int DrawTextStringEx(HDC DC, const String& Text, int Len, TRect& R, UINT Format) {
    return DrawTextEx(DC, Text, Len, R, Format, nullptr);
}

bool ExtTextOutString(HDC DC, int X, int Y, UINT Options, const TRect* R, const String& Text, int Len) {
    return ExtTextOut(DC, X, Y, Options, R, Text, Len, nullptr);
}

// Builds the outline metrics from the plain text metrics and returns the size filled in, or 0 on
// failure. Only the five fields assigned below are set; the others keep what the caller had in
// them.
UINT GetOutlineMetrics(HDC DC, UINT Size, TOutlineTextMetricLx* Metrics) {
    if (!DC || !Metrics || Size < sizeof(TOutlineTextMetricLx)) return 0;
    TTextMetric tm;
    if (!GetTextMetrics(DC, tm)) return 0;
    Metrics->otmSize = sizeof(TOutlineTextMetricLx);
    Metrics->otmTextMetrics = tm;
    // The em height is the cell height without internal leading: 16 with a leading of 3 gives 13.
    Metrics->otmEMSquare = static_cast<UINT>(std::max(0, tm.tmHeight - tm.tmInternalLeading));
    Metrics->otmAscent = tm.tmAscent;
    // The outline descent is negative below the baseline, whereas tmDescent is positive, so 4
    // becomes -4.
    Metrics->otmDescent = -tm.tmDescent;
    return Metrics->otmSize;
}

// ---------------------------------------------------------------- window messages

LRESULT SendMessagePtr(HWND Wnd, UINT Msg, WPARAM WParam, const void* Ptr) {
    return SendMessage(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(Ptr));
}

LRESULT SendMessageString(HWND Wnd, UINT Msg, WPARAM WParam, const String& Text) {
    // The characters stay alive (and zero-terminated) for the whole call.
    const String copy = Text;
    return SendMessage(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(copy.utf16()));
}

String SendMessageReadString(HWND Wnd, UINT Msg, WPARAM WParam) {
    constexpr int kBufferSize = 8192;
    std::vector<char16_t> buffer(kBufferSize + 1, u'\0');
    // EM_GETLINE expects the first character of the buffer to hold its capacity. The extra element
    // allocated above is not counted in it.
    buffer[0] = static_cast<char16_t>(kBufferSize);
    LRESULT n = SendMessage(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(buffer.data()));
    // A window that claims more than the buffer holds gets the buffer.
    if (n <= 0) return String();
    if (n > kBufferSize) n = kBufferSize;
    return String::fromUtf16(buffer.data(), static_cast<qsizetype>(n));
}

// Either pointer may be null when the caller wants only one end. A window that does not answer
// leaves both values at 0.
void SendGetSelection(HWND Wnd, int* SelStart, int* SelEnd) {
    // The window writes 32-bit DWORDs through the pointers.
    DWORD start = 0, end = 0;
    SendMessage(Wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (SelStart) *SelStart = static_cast<int>(start);
    if (SelEnd) *SelEnd = static_cast<int>(end);
}

bool InvalidateWindowRect(HWND Wnd, const TRect* R, bool Erase) {
    TWinControl* control = TWinControl::FindControl(Wnd);
    if (!control) return false;
    control->InvalidateRect(R, Erase);
    return true;
}

bool ValidateWindowRect(HWND Wnd, const TRect*) {
    // Qt has no way to take a region out of a pending paint; the extra paint
    // is harmless, so this only reports whether the window exists.
    return TWinControl::FindControl(Wnd) != nullptr;
}

// The result is a region code, but not a computed one: ERROR when no control owns the handle,
// otherwise SIMPLEREGION whatever was uncovered.
int ScrollWindowArea(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip, UINT Flags) {
    TWinControl* control = TWinControl::FindControl(Wnd);
    if (!control) return ERROR;
    control->ScrollWindowEx(DX, DY, Scroll, Clip, Flags);
    return SIMPLEREGION;
}

bool ScrollWindowRect(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip) {
    TWinControl* control = TWinControl::FindControl(Wnd);
    if (!control) return false;
    // SW_INVALIDATE marks the uncovered area for repainting, as this variant takes no flags from
    // its caller.
    control->ScrollWindowEx(DX, DY, Scroll, Clip, SW_INVALIDATE);
    return true;
}

// ---------------------------------------------------------------- rectangles and points

bool LogicalToDevicePoints(HDC DC, TPoint (&Points)[2]) {
    if (!DC) return false;
    Points[0] = DC->LogicalToDevice(Points[0]);
    Points[1] = DC->LogicalToDevice(Points[1]);
    return true;
}

// Converts the two corners through the array overload; R is unchanged when there is no DC.
bool LogicalToDevicePoints(HDC DC, TRect& R) {
    TPoint pts[2] = {R.TopLeft(), R.BottomRight()};
    if (!LogicalToDevicePoints(DC, pts)) return false;
    R = TRect(pts[0], pts[1]);
    return true;
}

HRGN CreatePolygonRegion(const TPoint* Points, int Count, int FillMode) {
    // Handled apart, because the copy below needs a real array and a positive count.
    if (!Points || Count <= 0) return CreatePolygonRgn(nullptr, 0, FillMode);
    const std::vector<TPoint> copy(Points, Points + Count);
    return CreatePolygonRgn(copy.data(), Count, FillMode);
}

namespace {
// A function-local static is built on first use, so a reader can be installed even during static
// initialisation.
TCursorPosReaderLx& CursorPosReader() {
    static TCursorPosReaderLx reader;
    return reader;
}
}  // namespace

// Installing an empty reader brings GetCursorPosSafe back to GetCursorPos.
void SetCursorPosReader(TCursorPosReaderLx Reader) { CursorPosReader() = std::move(Reader); }

// Lets no exception out: a reader that returns false or throws yields (0, 0), which the caller
// cannot tell from a real position there. The local point keeps a half-written result out of P.
void GetCursorPosSafe(TPoint& P) {
    TPoint p;
    bool ok = true;
    try {
        if (CursorPosReader())
            ok = CursorPosReader()(p);
        else
            p = GetCursorPos();
    } catch (...) {
        ok = false;
    }
    P = ok ? p : TPoint(0, 0);
}

// ---------------------------------------------------------------- strings and variants

String UpperCaseText(const String& S) { return AnsiUpperCase(S); }
String LowerCaseText(const String& S) { return AnsiLowerCase(S); }
int CompareStringsCaseSensitive(const String& S1, const String& S2) { return AnsiCompareStr(S1, S2); }
int CompareStringsIgnoreCase(const String& S1, const String& S2) { return AnsiCompareText(S1, S2); }
// HighBound is the last index, not a count: with a lower bound of 0, passing 4 gives five
// elements.
void RedimVariantArray(Variant& V, int HighBound) { VarArrayRedim(V, HighBound); }

// ---------------------------------------------------------------- bitmaps

bool LoadBitmapResource(TBitmap* Bitmap, std::uintptr_t Module, const String& ResourceName) {
    // False means only that no bitmap was given; a load that throws passes its exception on,
    // unlike LoadBitmapHandle for a missing resource.
    if (!Bitmap) return false;
    Bitmap->LoadFromResourceName(Module, ResourceName);
    return true;
}

// The caller owns the result. A missing resource gives null; other exceptions pass through, and
// the unique_ptr frees the bitmap in both cases.
std::unique_ptr<TBitmap> LoadBitmapHandle(std::uintptr_t Module, const String& ResourceName) {
    auto bitmap = std::make_unique<TBitmap>();
    try {
        bitmap->LoadFromResourceName(Module, ResourceName);
    } catch (const EResNotFound&) {
        return nullptr;
    }
    return bitmap;
}

// ---------------------------------------------------------------- right to left

bool OkToChangeFieldAlignment(const TField* Field, TAlignment) {
    // Without a field there is no numeric type to protect, so the change is allowed.
    if (!Field) return true;
    switch (Field->DataType()) {
        // Numeric fields keep their alignment in right-to-left layouts too.
        case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
        case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint: case ftByte: case ftExtended: case ftSingle:
            return false;
        default: return true;
    }
}

// Needs a Middle East locale and a control in exactly bdRightToLeft mode; other modes answer
// false. A null Field then gives true, while an ftInteger field gives false.
bool DBUseRightToLeftAlignment(const TControl* Control, const TField* Field) {
    if (!Control || !SysLocaleMiddleEast() || Control->BiDiMode() != bdRightToLeft) return false;
    return OkToChangeFieldAlignment(Field, Field ? Field->Alignment() : taLeftJustify);
}
