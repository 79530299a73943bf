#pragma once
// The control library's one doorway to the drawing, window and run-time
// services that need a type adaptation: the rest of the library calls these
// routines and never the platform calls behind them. Also the memory stream
// that grows in large fixed steps, for the clipboard and export writers.

#include "platform/core/Classes.h"
#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Controls.h"

#include <bitset>
#include <cstdint>
#include <functional>


// ---------------------------------------------------------------- TMemoryStreamLx

// A memory stream whose buffer grows in steps of 2 x FHalfMemoryDelta bytes
// (8192), so writing an export piece by piece reallocates once per step.
// A capacity request equal to the current size is taken exactly.
class TMemoryStreamLx : public TMemoryStream {
public:
    TMemoryStreamLx();

    std::int64_t Write(const void* buffer, std::int64_t count) override;
    void SetSize(std::int64_t size) override;
    std::int64_t Capacity() const { return static_cast<std::int64_t>(FData.capacity()); }
    void SetCapacity(std::int64_t NewCapacity);
    // Half the growth step. The owner sets it before writing (the clipboard
    // copy and the RTF writer take 65536); a value below 1 is refused with
    // EStreamError and the step stays as it was.
    std::int32_t HalfMemoryDelta() const { return FHalfMemoryDelta; }
    void SetHalfMemoryDelta(std::int32_t Value);

protected:
    // Takes the requested capacity (which it may round) and reallocates the
    // buffer. EStreamError "Out of memory while expanding memory stream" when
    // the memory cannot be had; the buffer and capacity then stay as they were.
    virtual void Realloc(std::int64_t& NewCapacity);

    std::int32_t FHalfMemoryDelta = 4096;
};

// ---------------------------------------------------------------- right to left

// May a field's alignment be mirrored? Numbers keep their alignment in a
// right-to-left control (a column of figures stays aligned at the units);
// texts and every other kind may be mirrored. True without a field.
bool OkToChangeFieldAlignment(const TField* Field, TAlignment Alignment);
// Does a data-aware control show its field mirrored? A right-to-left
// locale, the control's BiDiMode bdRightToLeft, and a field whose alignment
// may be mirrored (the field's own alignment; left without a field).
bool DBUseRightToLeftAlignment(const TControl* Control, const TField* Field);

// ---------------------------------------------------------------- characters

// A set of 8-bit characters.
class TSysCharSet {
public:
    TSysCharSet() = default;
    TSysCharSet(std::initializer_list<char> chars) { for (char c : chars) Include(c); }
    explicit TSysCharSet(const char* chars) { while (chars && *chars) Include(*chars++); }
    TSysCharSet& Include(char c) { FBits.set(static_cast<unsigned char>(c)); return *this; }
    TSysCharSet& IncludeRange(char from, char to) {
        for (int c = static_cast<unsigned char>(from); c <= static_cast<unsigned char>(to); ++c) FBits.set(c);
        return *this;
    }
    bool Contains(unsigned code) const { return code < 256 && FBits.test(code); }
private:
    std::bitset<256> FBits;
};

// Characters beyond the 8-bit range are never in the set.
bool IsCharInSet(WideChar C, const TSysCharSet& CharSet);

// ---------------------------------------------------------------- identity conversions

// Objects, handles and integers travel through message parameters unchanged.
inline LPARAM PassThroughObject(const TObject* Obj) { return reinterpret_cast<LPARAM>(Obj); }
inline std::intptr_t PassThroughValue(std::intptr_t Value) { return Value; }
inline int PassThroughInteger(int Value) { return Value; }
inline void* PassThroughPointer(void* P) { return P; }

// ---------------------------------------------------------------- data sets

using TByteBookmark = TBookmark;
int CompareByteBookmarks(TDataSet* DataSet, const TByteBookmark& Bookmark1, const TByteBookmark& Bookmark2);
bool IsByteBookmarkValid(TDataSet* DataSet, const TByteBookmark& Bookmark);

// What the library needs to know of a published property: its name, its
// kind, and how to read it when it holds an object. The reader may raise.
enum TTypeKindLx { tkUnknownLx, tkIntegerLx, tkCharLx, tkEnumerationLx, tkFloatLx, tkStringLx, tkSetLx, tkClassLx,
                   tkMethodLx, tkVariantLx, tkInterfaceLx };
struct TTypeInfoLx {
    TTypeKindLx Kind = tkUnknownLx;
    String Name;
};
struct TPropInfoLx {
    String Name;
    TTypeInfoLx TypeInfo;
    std::function<TObject*(TObject* Instance)> GetObject;  // for class kinds
};
const TTypeInfoLx* PropTypeInfo(const TPropInfoLx* PropInfo);
TTypeKindLx TypeKindOf(const TTypeInfoLx* TypeInfo);
// The data set of a data source held in the property; nullptr for any other
// kind, any other object, and whenever reading fails (never raises).
TDataSet* DataSetOfSourceProperty(TObject* Instance, const TPropInfoLx* PropInfo);

// ---------------------------------------------------------------- text output

int DrawTextString(HDC DC, const String& Text, int Len, TRect& R, UINT Format);
int DrawTextStringExParams(HDC DC, const String& Text, int Len, TRect& R, UINT Format, TDrawTextParams Params);
int DrawTextStringEx(HDC DC, const String& Text, int Len, TRect& R, UINT Format);
bool ExtTextOutString(HDC DC, int X, int Y, UINT Options, const TRect* R, const String& Text, int Len);

// The outline metrics the library reads: the font's text metrics and the
// em square.
struct TOutlineTextMetricLx {
    UINT otmSize = sizeof(TOutlineTextMetricLx);
    TTextMetric otmTextMetrics;
    UINT otmEMSquare = 0;
    int otmAscent = 0;
    int otmDescent = 0;
};
// Answers the record size, 0 when the metrics cannot be had (no canvas, or
// a buffer smaller than the record).
UINT GetOutlineMetrics(HDC DC, UINT Size, TOutlineTextMetricLx* Metrics);

// ---------------------------------------------------------------- window messages

LRESULT SendMessagePtr(HWND Wnd, UINT Msg, WPARAM WParam, const void* Ptr);
LRESULT SendMessageString(HWND Wnd, UINT Msg, WPARAM WParam, const String& Text);
// EM_GETLINE-style read: a buffer of 8192 characters whose first word holds
// its size; the text is as many characters as the window reports.
String SendMessageReadString(HWND Wnd, UINT Msg, WPARAM WParam);
// The selection of an edit window (EM_GETSEL); either pointer may be null.
void SendGetSelection(HWND Wnd, int* SelStart, int* SelEnd);

bool InvalidateWindowRect(HWND Wnd, const TRect* R, bool Erase);
bool ValidateWindowRect(HWND Wnd, const TRect* R);
// The update region is the window's own; flags as ScrollWindowEx.
int ScrollWindowArea(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip, UINT Flags);
bool ScrollWindowRect(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip);

// ---------------------------------------------------------------- rectangles and points

inline TRect CopyRectResult(const TRect& R) { return R; }
inline void CopyRectValue(const TRect& Source, TRect& Dest) { Dest = Source; }
inline void EmptyRect(TRect& R) { R = TRect(0, 0, 0, 0); }
// Converts a rectangle's two corners from logical to device units.
bool LogicalToDevicePoints(HDC DC, TPoint (&Points)[2]);
bool LogicalToDevicePoints(HDC DC, TRect& R);
HRGN CreatePolygonRegion(const TPoint* Points, int Count, int FillMode);

// The mouse position on the screen; (0, 0) when it cannot be read.
void GetCursorPosSafe(TPoint& P);
// Where GetCursorPosSafe reads from (tests replace it); answers false when
// the position is unknown.
using TCursorPosReaderLx = std::function<bool(TPoint& P)>;
void SetCursorPosReader(TCursorPosReaderLx Reader);  // empty: the platform's

// ---------------------------------------------------------------- strings and variants

String UpperCaseText(const String& S);
String LowerCaseText(const String& S);
int CompareStringsCaseSensitive(const String& S1, const String& S2);
int CompareStringsIgnoreCase(const String& S1, const String& S2);
void RedimVariantArray(Variant& V, int HighBound);

// ---------------------------------------------------------------- bitmaps

// Module handles are not used: resources come from the program's own.
bool LoadBitmapResource(TBitmap* Bitmap, std::uintptr_t Module, const String& ResourceName);
// A new bitmap with the resource; nullptr when there is none.
std::unique_ptr<TBitmap> LoadBitmapHandle(std::uintptr_t Module, const String& ResourceName);
