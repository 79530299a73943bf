// Column-wise storage of the rows of an in-memory data set.

#include "platform/db/MemDataSet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// From this size on a block has memory of its own.
constexpr std::size_t LargeBlock = std::size_t(1) << 17;

// Rounds up to whole pages: with 4096-byte pages 5000 gives 8192, while 0 and 4096 stay as they
// are. Every size handed to the kernel below goes through it, so a capacity need not itself be a
// multiple of the page.
std::size_t PageRounded(std::size_t Bytes) {
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (Bytes + page - 1) / page * page;
}

// The caller gets zeroed memory that only munmap or mremap may release or resize. A failed mmap
// returns MAP_FAILED, not null, hence the test.
void* MapLarge(std::size_t Bytes) {
    void* p = ::mmap(nullptr, PageRounded(Bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

// Maps the pages of the block's new part at once, rather than one fault at
// a time as they fill (each fault costs far more than mapping a page in a
// batch). Only a hint: a system without it maps them as they fill.
void Populate(void* Block, std::size_t From, std::size_t To) {
    // The page holding the last old byte is mapped already, so both ends round up: growing from
    // 5000 to 20000 bytes with 4096-byte pages populates 8192 to 20480.
    const std::size_t a = PageRounded(From), b = PageRounded(To);
    if (b > a) ::madvise(static_cast<char*>(Block) + a, b - a, MADV_POPULATE_WRITE);
}

}  // namespace

// The capacity alone tells where a block lives: below LargeBlock on the malloc heap, from there on
// in a mapping. Callers must therefore pass the exact current capacity, and must not ask for a
// small capacity for a block that is already large, since realloc cannot take mapped memory.
void* PodReallocate(void* Block, std::size_t OldCapacityBytes, std::size_t UsedBytes, std::size_t NewCapacityBytes) {
    if (NewCapacityBytes < LargeBlock) {
        void* p = std::realloc(Block, NewCapacityBytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    // The block becomes large here, or starts so. Only the used bytes are copied, and the old
    // block is freed last, so a failed mapping leaves it intact.
    if (!Block || OldCapacityBytes < LargeBlock) {
        void* p = MapLarge(NewCapacityBytes);
        Populate(p, 0, NewCapacityBytes);
        if (UsedBytes) std::memcpy(p, Block, UsedBytes);
        std::free(Block);
        return p;
    }
    // The kernel moves the pages rather than copying bytes, so UsedBytes plays no part. The
    // address may change, and on failure the old mapping stays valid.
    void* p = ::mremap(Block, PageRounded(OldCapacityBytes), PageRounded(NewCapacityBytes), MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
    Populate(p, OldCapacityBytes, NewCapacityBytes);
    return p;
}

// Returns the capacity the block has afterwards; the caller must keep it, as later calls take
// their sizes from it. With 4096-byte pages, a block of 1048576 bytes with 300000 used is cut to
// 303104.
std::size_t PodTrim(void* Block, std::size_t CapacityBytes, std::size_t UsedBytes) {
    if (!Block || CapacityBytes < LargeBlock) return CapacityBytes;
    // A large block stays large (and so in memory of its own).
    const std::size_t keep = PageRounded(std::max(UsedBytes, LargeBlock));
    // Also keeps the subtraction below from going under zero and munmap from getting an empty
    // range.
    if (keep >= PageRounded(CapacityBytes)) return CapacityBytes;
    ::munmap(static_cast<char*>(Block) + keep, PageRounded(CapacityBytes) - keep);
    return keep;
}

// CapacityBytes must be the current capacity, since it chooses between free and munmap and gives
// the length to unmap.
void PodFree(void* Block, std::size_t CapacityBytes) {
    if (!Block) return;
    if (CapacityBytes < LargeBlock) std::free(Block);
    else ::munmap(Block, PageRounded(CapacityBytes));
}

namespace {

// Binary values are held as their raw bytes in the text arena; in a Variant
// they are 8-bit characters.
bool IsBytesType(TFieldType t) { return t == ftBlob || t == ftGraphic; }

// Chooses the one array that holds a column's values. Several field types share a kind, so Get and
// Set look at the field type again where the kind is not enough.
TMemColumn::TKind KindOf(TFieldType t) {
    if (IsStringFieldType(t) || t == ftUnknown || IsBytesType(t)) return TMemColumn::ckText;
    switch (t) {
    case ftFloat: case ftCurrency: case ftExtended: case ftSingle:
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
        return TMemColumn::ckFloat;
    default:
        return TMemColumn::ckInt;  // integers, booleans, fixed point (Currency raw)
    }
}

bool IsFixedPoint(TFieldType t) { return t == ftBCD || t == ftFMTBcd; }

}  // namespace

TMemColumn::TMemColumn(TFieldType Type) : FType(Type), FKind(KindOf(Type)) {}

void TMemColumn::Reserve(std::size_t Rows) {
    if (FHasNulls) FNulls.reserve(Rows);
    switch (FKind) {
    case ckInt: FInts.reserve(Rows); break;
    case ckFloat: FFloats.reserve(Rows); break;
    case ckText: FTexts.reserve(Rows); break;
    }
}

// Null flags exist only once needed: the first call writes zeros for the rows already there. After
// three plain values a null gives 0, 0, 0, 1. The caller must still push a value, or the arrays
// fall out of step.
void TMemColumn::MarkNull() {
    if (!FHasNulls) {
        FNulls.resize_for_overwrite(FCount);
        if (FCount) std::memset(FNulls.data(), 0, FCount);
        FHasNulls = true;
    }
    FNulls.push_back(1);
    ++FCount;
}

// A null takes a placeholder in the value array too, so that one row number indexes both flags and
// values.
void TMemColumn::AppendNull() {
    MarkNull();
    switch (FKind) {
    case ckInt: FInts.push_back(0); break;
    case ckFloat: FFloats.push_back(0); break;
    case ckText: FTexts.push_back(TTextRef()); break;
    }
}

void TMemColumn::AppendIntOther(std::int64_t v) {
    MarkValue();
    switch (FKind) {
    case ckInt: FInts.push_back(v); break;
    case ckFloat: FFloats.push_back(static_cast<double>(v)); break;
    case ckText: {
        QByteArray t = QByteArray::number(static_cast<qlonglong>(v));
        // StoreText replaces the text of an existing row, so the row gets an empty reference
        // first.
        FTexts.push_back(TTextRef());
        StoreText(static_cast<std::int64_t>(FTexts.size()) - 1, t);
        break;
    }
    }
}

void TMemColumn::AppendFloatOther(double v) {
    MarkValue();
    switch (FKind) {
    case ckInt: FInts.push_back(static_cast<std::int64_t>(std::llround(v))); break;
    case ckFloat: FFloats.push_back(v); break;
    case ckText: {
        // Seventeen significant digits are enough to read the same double back.
        QByteArray t = QByteArray::number(v, 'g', 17);
        FTexts.push_back(TTextRef());
        StoreText(static_cast<std::int64_t>(FTexts.size()) - 1, t);
        break;
    }
    }
}

// Utf8 must not point into this column's own arena, which Compact may replace before the bytes are
// copied.
void TMemColumn::AppendTextOther(const char* Utf8, std::size_t Len) {
    if (FKind != ckText) {
        Append(Variant(QString::fromUtf8(Utf8, static_cast<qsizetype>(Len))));
        return;
    }
    // Offsets are 32 bits wide, which bounds the arena. Compacting is tried before giving up, and
    // both checks precede MarkValue, so a refused text adds no row.
    if (FArena.size() + Len > std::numeric_limits<std::uint32_t>::max()) Compact();
    if (FArena.size() + Len > std::numeric_limits<std::uint32_t>::max())
        throw EDatabaseError(QStringLiteral("Слишком много текста в одном столбце"));
    MarkValue();
    TTextRef r;
    r.Off = static_cast<std::uint32_t>(FArena.size());
    r.Len = static_cast<std::uint32_t>(Len);
    FArena.append(Utf8, Len);
    FTexts.push_back(r);
}

// A new text goes to the end of the arena, even if it is shorter than the old one, and the row is
// pointed at it.
void TMemColumn::StoreText(std::int64_t Row, const QByteArray& Utf8) {
    FGarbage += FTexts[Row].Len;
    // Both limits must be passed, so that small columns are not copied for little gain: 2 MiB of
    // garbage triggers it in a 3 MiB arena, but not in a 10 MiB one.
    if (FGarbage > (1u << 20) && FGarbage > FArena.size() / 2) Compact();
    if (FArena.size() + Utf8.size() > std::numeric_limits<std::uint32_t>::max()) Compact();
    if (FArena.size() + Utf8.size() > std::numeric_limits<std::uint32_t>::max())
        throw EDatabaseError(QStringLiteral("Слишком много текста в одном столбце"));
    TTextRef r;
    r.Off = static_cast<std::uint32_t>(FArena.size());
    r.Len = static_cast<std::uint32_t>(Utf8.size());
    FArena.append(Utf8.constData(), Utf8.size());
    FTexts[Row] = r;
}

// Copies the referenced texts in row order: references (offset 10, length 3) and (0, 4) become (0,
// 3) and (3, 4). Pointers into the old arena are invalid afterwards.
void TMemColumn::Compact() {
    TPodArray<char> arena;
    arena.reserve(FArena.size() - FGarbage);
    for (std::size_t i = 0; i < FTexts.size(); ++i) {
        TTextRef& r = FTexts[i];
        std::uint32_t off = static_cast<std::uint32_t>(arena.size());
        arena.append(FArena.data() + r.Off, r.Len);
        r.Off = off;
    }
    FArena.swap(arena);
    FGarbage = 0;
}

// The arena keeps its length, because replaced texts lie at its end whatever their row, so the
// tail may belong to a row that stays.
void TMemColumn::Truncate(std::size_t Rows) {
    if (Rows >= FCount) return;
    FCount = Rows;
    FNulls.truncate(Rows);
    FInts.truncate(Rows);
    FFloats.truncate(Rows);
    FTexts.truncate(Rows);
}

void TMemColumn::Trim() {
    FNulls.trim();
    FInts.trim();
    FFloats.trim();
    FTexts.trim();
    FArena.trim();
}

Variant TMemColumn::Get(std::int64_t Row) const {
    if (IsNull(Row)) return Variant::Null();
    switch (FType) {
    case ftBoolean:
        return Variant(FInts[Row] != 0);
    case ftLargeint: case ftAutoInc:
        return Variant(static_cast<long long>(FInts[Row]));
    case ftBCD: case ftFMTBcd:
        return Variant(Currency::FromRaw(FInts[Row]));
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
        return Variant::FromDate(FFloats[Row]);
    default:
        break;
    }
    switch (FKind) {
    case ckInt: {
        std::int64_t v = FInts[Row];
        // The Variant's type depends on the value: 2147483647 comes back as an int, 2147483648 as
        // a 64-bit integer.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return Variant(static_cast<int>(v));
        return Variant(static_cast<long long>(v));
    }
    case ckFloat:
        return Variant(FFloats[Row]);
    case ckText: {
        std::string_view t = Text(Row);
        // Latin-1 maps each byte to the character of the same code, so binary data passes through
        // unchanged; Set does the reverse.
        if (IsBytesType(FType)) return Variant(QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size())));
        return Variant(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
    }
    }
    return Variant::Null();
}

// Row must already exist. Setting null leaves the old number in its slot, so readers must ask
// IsNull before they read a value.
void TMemColumn::Set(std::int64_t Row, const Variant& Value) {
    if (Value.IsNullOrEmpty()) {
        if (!FHasNulls) {
            FNulls.resize_for_overwrite(FCount);
            if (FCount) std::memset(FNulls.data(), 0, FCount);
            FHasNulls = true;
        }
        FNulls[Row] = 1;
        if (FKind == ckText) {
            FGarbage += FTexts[Row].Len;
            FTexts[Row] = TTextRef();
        }
        return;
    }
    if (FHasNulls) FNulls[Row] = 0;
    switch (FKind) {
    case ckInt:
        // Fixed point is tested first because its slot holds the raw Currency that Get hands to
        // FromRaw; a plain integer stored there would read back as another amount. In other
        // integer columns fractions round, halves away from zero: 2.5 gives 3.
        if (IsFixedPoint(FType)) FInts[Row] = Value.AsCurrency().Raw;
        else if (Value.VarType() == varBoolean) FInts[Row] = Value.AsBoolean() ? 1 : 0;
        else if (Value.IsOrdinal()) FInts[Row] = Value.AsInt64();
        else FInts[Row] = static_cast<std::int64_t>(std::llround(Value.AsDouble()));
        break;
    case ckFloat:
        FFloats[Row] = Value.VarType() == varDate ? Value.AsDateTime() : Value.AsDouble();
        break;
    case ckText:
        StoreText(Row, IsBytesType(FType) ? Value.AsString().toLatin1() : Value.AsString().toUtf8());
        break;
    }
}

// Adds a null row and then overwrites it, leaving conversion to Set. The flags array thus comes
// into being even for a plain value: FHasNulls says that flags exist, not that some row is null.
void TMemColumn::Append(const Variant& Value) {
    AppendNull();
    if (!Value.IsNullOrEmpty()) Set(static_cast<std::int64_t>(FCount) - 1, Value);
}

// Counts reserved room, not just used; a null flag takes one byte, so its capacity needs no
// factor.
std::size_t TMemColumn::MemoryBytes() const {
    return FNulls.capacity() + FInts.capacity() * sizeof(std::int64_t) + FFloats.capacity() * sizeof(double) +
           FTexts.capacity() * sizeof(TTextRef) + FArena.capacity();
}
