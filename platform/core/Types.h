/*
 * Keeps enumeration sets as bitsets and points, sizes and rectangles as plain ints, all handled by
 * value. A single enumerator reaches the bits through Idx, while the operators on two sets combine
 * whole bitsets. The free rectangle functions call the TRect members or build a new TRect, so the
 * test in IsEmpty decides how intersections and unions come out. TFlagScope is the exception among
 * these values: it holds a reference to the caller's bool and does its work in its constructor and
 * destructor.
 */
#pragma once
// Basic value types shared by every layer: the string type, sets over
// enumerations, and rectangles/points with the Windows counting rules
// (right and bottom are exclusive).

#include <QString>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <algorithm>

using String = QString;
using Byte = std::uint8_t;
using Word = std::uint16_t;
using Cardinal = std::uint32_t;
using DWORD = std::uint32_t;
using Int64 = std::int64_t;
using WideChar = QChar;

// A set over an enumeration whose values lie in 0..255.
template <typename E, std::size_t N = 256>
class TSet {
public:
    constexpr TSet() = default;
    TSet(std::initializer_list<E> items) { for (E e : items) Include(e); }

    // The range test must come before test(), which throws std::out_of_range for a position of N
    // or more. A value outside the set's range is therefore simply not a member.
    bool Contains(E e) const { return Idx(e) < N && FBits.test(Idx(e)); }
    // Has no range test of its own, so a value of N or more makes bitset::set throw, whereas
    // Exclude ignores such a value.
    TSet& Include(E e) { FBits.set(Idx(e)); return *this; }
    TSet& Exclude(E e) { if (Idx(e) < N) FBits.reset(Idx(e)); return *this; }
    bool Empty() const { return FBits.none(); }
    void Clear() { FBits.reset(); }
    std::size_t Count() const { return FBits.count(); }

    TSet operator+(const TSet& o) const { TSet r; r.FBits = FBits | o.FBits; return r; }
    TSet operator-(const TSet& o) const { TSet r; r.FBits = FBits & ~o.FBits; return r; }
    TSet operator*(const TSet& o) const { TSet r; r.FBits = FBits & o.FBits; return r; }
    TSet operator+(E e) const { TSet r = *this; r.Include(e); return r; }
    TSet operator-(E e) const { TSet r = *this; r.Exclude(e); return r; }
    TSet& operator+=(const TSet& o) { FBits |= o.FBits; return *this; }
    TSet& operator-=(const TSet& o) { FBits &= ~o.FBits; return *this; }
    TSet& operator*=(const TSet& o) { FBits &= o.FBits; return *this; }
    TSet& operator+=(E e) { return Include(e); }
    TSet& operator-=(E e) { return Exclude(e); }
    bool operator==(const TSet& o) const { return FBits == o.FBits; }
    bool operator!=(const TSet& o) const { return FBits != o.FBits; }
    // A <= B: every member of A is in B.
    bool operator<=(const TSet& o) const { return (FBits & ~o.FBits).none(); }

    // The mask keeps members 0 to 63, because to_ullong throws when a higher bit is set; members
    // from 64 up are dropped. A set of ssShift (0) and ssCtrl (2) gives 1 + 4 = 5.
    std::uint64_t ToBits64() const { return (FBits & std::bitset<N>(~0ULL)).to_ullong(); }
    static TSet FromBits64(std::uint64_t bits) { TSet r; r.FBits = std::bitset<N>(bits); return r; }

private:
    // A negative enumerator turns into a huge unsigned index here, so the Idx(e) < N tests reject
    // it as well.
    static std::size_t Idx(E e) { return static_cast<std::size_t>(static_cast<int>(e)); }
    std::bitset<N> FBits;
};

struct TPoint {
    int X = 0, Y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int x, int y) : X(x), Y(y) {}
    bool operator==(const TPoint& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const TPoint& o) const { return !(*this == o); }
};

struct TSize {
    int cx = 0, cy = 0;
    constexpr TSize() = default;
    constexpr TSize(int w, int h) : cx(w), cy(h) {}
    bool operator==(const TSize& o) const { return cx == o.cx && cy == o.cy; }
};

// Right and bottom are exclusive: TRect(0,0,10,10) covers 10x10 pixels.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr TRect(const TPoint& tl, const TPoint& br) : Left(tl.X), Top(tl.Y), Right(br.X), Bottom(br.Y) {}
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    TPoint TopLeft() const { return {Left, Top}; }
    TPoint BottomRight() const { return {Right, Bottom}; }
    // An inverted rectangle counts as empty too, so Width or Height may be negative when this is
    // true.
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(const TPoint& p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    void Offset(int dx, int dy) { Left += dx; Right += dx; Top += dy; Bottom += dy; }
    // Moves both opposite sides, so the width changes by 2 * dx. Negative values shrink and can
    // invert: 0..10 inflated by -6 becomes 6..4, which IsEmpty reports as empty.
    void Inflate(int dx, int dy) { Left -= dx; Right += dx; Top -= dy; Bottom += dy; }
    bool operator==(const TRect& o) const { return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom; }
    bool operator!=(const TRect& o) const { return !(*this == o); }
};

inline TRect Rect(int l, int t, int r, int b) { return TRect(l, t, r, b); }
inline TRect Bounds(int l, int t, int w, int h) { return TRect(l, t, l + w, t + h); }
inline TPoint Point(int x, int y) { return TPoint(x, y); }
inline bool PtInRect(const TRect& r, const TPoint& p) { return r.Contains(p); }
inline bool IsRectEmpty(const TRect& r) { return r.IsEmpty(); }
inline void OffsetRect(TRect& r, int dx, int dy) { r.Offset(dx, dy); }
inline void InflateRect(TRect& r, int dx, int dy) { r.Inflate(dx, dy); }
// Returns false (and an empty rectangle) when the two do not overlap.
inline bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
    // Built in a local first, so dst may be the same object as a or b. Rectangles that only touch
    // do not overlap: 0..10 and 10..20 give Left 10 and Right 10, which is empty.
    TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom));
    if (r.IsEmpty()) { dst = TRect(); return false; }
    dst = r;
    return true;
}
inline bool UnionRect(TRect& dst, const TRect& a, const TRect& b) {
    // An empty rectangle adds nothing, otherwise its coordinates would stretch the result. When
    // both are empty, dst takes b's coordinates as they are and the result is false.
    if (a.IsEmpty()) { dst = b; return !b.IsEmpty(); }
    if (b.IsEmpty()) { dst = a; return true; }
    dst = TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom));
    return true;
}
inline bool EqualRect(const TRect& a, const TRect& b) { return a == b; }

// Modifier and mouse-button state of an input event.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Sets a flag for the length of a block and gives it its old value back
// however the block is left.
struct TFlagScope {
    // Old must take the value before the body sets the flag. Scopes on one flag can nest: the
    // inner one saves and restores true, the outer one restores the first value. The bool has to
    // outlive the scope.
    explicit TFlagScope(bool& F) : Flag(F), Old(F) { Flag = true; }
    ~TFlagScope() { Flag = Old; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;
    bool& Flag;
    bool Old;
};
