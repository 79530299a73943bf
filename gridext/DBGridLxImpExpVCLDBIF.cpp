// "VCLDBIF": typed field values between grids. Little-endian, packed: the
// signature, a version byte, the column count, per column a visible flag
// and a 0-ended field name, then one tagged value per column and record,
// and the end tag.

#include "gridext/DBGridLxImpExp.h"

#include "platform/db/DB.h"

#include <QtEndian>
#include <cstring>

namespace {

// Turns field values into tagged binary values and back. VCLDBIFFieldValue picks the tag and
// payload of a field, and the writer puts out WriteStart, then the values row by row, then
// WriteEnd. The stream carries no record marks, so rows exist only through the column count, and
// both sides must step through the same number of values per row. The reader works one value
// ahead: ReadPrefix loads the first value into FLastValue, and ReadNextValue replaces it until the
// end tag sets FEos.
constexpr char kSignature[7] = {'V', 'C', 'L', 'D', 'B', 'I', 'F'};
// Seven signature bytes, one version byte and four bytes of column count, fetched by ReadPrefix in
// one read.
constexpr int kPrefixSize = 12;

void PutByte(TStream* s, std::uint8_t b) { s->WriteBuffer(&b, 1); }

void PutInt32(TStream* s, std::int32_t v) {
    std::uint8_t b[4];
    qToLittleEndian(v, b);
    s->WriteBuffer(b, 4);
}

}  // namespace

// Null and empty are told apart before any payload is compared; two values without a payload are
// equal once their tags agree.
bool TVCLDBIFValueLx::operator==(const TVCLDBIFValueLx& o) const {
    if (Tag != o.Tag || Value.IsEmpty() != o.Value.IsEmpty() || Value.IsNull() != o.Value.IsNull()) return false;
    if (Value.IsNullOrEmpty()) return true;
    switch (Tag) {
    case vtagInteger: return Value.AsInteger() == o.Value.AsInteger();
    case vtagFloat: {
        const double a = Value.AsDouble(), b = o.Value.AsDouble();
        // Comparing the bits also makes 0.0 and -0.0 differ, which a plain == would not.
        return std::memcmp(&a, &b, sizeof a) == 0;  // NaN included
    }
    default: return Value.AsString() == o.Value.AsString();
    }
}

// ------------------------------------------------------------ field values

TVCLDBIFTagLx VCLDBIFTagOfFieldType(int DataType) {
    // The tag depends on what its payload can hold. vtagInteger carries 32 signed bits, so
    // ftLargeint and ftLongWord travel as text, while dates and times share the 8-byte double with
    // the fractional types.
    switch (DataType) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftShortint: case ftByte:
        return vtagInteger;
    case ftFloat: case ftCurrency: case ftBCD: case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
    case ftFMTBcd:
        return vtagFloat;
    case ftString: case ftBoolean: case ftMemo: case ftFixedChar: case ftLargeint: case ftOraClob: case ftGuid:
    case ftOraTimeStamp: case ftOraInterval: case ftLongWord: case ftExtended:
        return vtagAnsiString;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob:
        return vtagBytes;
    case ftWideString: case ftFixedWideChar: case ftWideMemo:
        return vtagWideString;
    default:
        return vtagNoField;
    }
}

TVCLDBIFValueLx VCLDBIFFieldValue(const TField* Field) {
    TVCLDBIFValueLx v;
    if (!Field) return v;
    // Null is settled before the type is looked at, so a null field gets vtagNull even if its type
    // has no tag of its own.
    if (Field->IsNull()) return {vtagNull, Variant::Null()};
    v.Tag = VCLDBIFTagOfFieldType(Field->DataType());
    switch (v.Tag) {
    case vtagInteger: v.Value = Field->AsInteger(); break;
    case vtagFloat: v.Value = IsDateTimeFieldType(Field->DataType()) ? Field->AsDateTime() : Field->AsFloat(); break;
    case vtagAnsiString:
        v.Value = Field->AsString();
        // The code page would turn such characters into '?': the wide form
        // keeps the value, and every reader takes it for any field.
        if (!IsAnsiText(v.Value.AsString())) v.Tag = vtagWideString;
        break;
    // A field that is not a TBlobField falls back to its text, which the writer converts to
    // code-page bytes like any other.
    case vtagBytes:
        // A binary field's bytes as they are (one code-page character each).
        if (auto* blob = dynamic_cast<const TBlobField*>(Field))
            v.Value = AnsiToString(blob->AsBytes());
        else
            v.Value = Field->AsString();
        break;
    case vtagWideString: v.Value = Field->AsString(); break;
    default: break;
    }
    return v;
}

// Joins the key texts into one comma text that VCLDBIFLookupKeyTexts splits again. A blank,
// control character, quote or comma inside a key forces quotes: the keys A, an empty one and x,y
// become A,"","x,y".
TVCLDBIFValueLx VCLDBIFLookupValue(const std::vector<String>& KeyTexts) {
    // Quoted also when empty, so that an empty key keeps its place.
    String text;
    for (std::size_t i = 0; i < KeyTexts.size(); ++i) {
        const String& k = KeyTexts[i];
        bool quote = k.isEmpty();
        for (const QChar c : k) quote = quote || c.unicode() <= u' ' || c == u'"' || c == u',';
        if (i > 0) text += u',';
        text += quote ? AnsiQuotedStr(k, u'"') : k;
    }
    return {vtagWideString, Variant(text)};
}

std::vector<String> VCLDBIFLookupKeyTexts(const TVCLDBIFValueLx& Value) {
    TStringList keys;
    keys.SetCommaText(Value.Value.AsString());
    std::vector<String> texts;
    for (int i = 0; i < keys.Count(); ++i) texts.push_back(keys[i]);
    return texts;
}

// ------------------------------------------------------------------ writer

void TVCLDBIFWriterLx::WriteStart(const std::vector<bool>& Visible) {
    FStream->WriteBuffer(kSignature, sizeof kSignature);
    PutByte(FStream, 1);
    PutInt32(FStream, static_cast<std::int32_t>(Visible.size()));
    // Each column takes two bytes, its flag and the 0 that ends an empty name, so three columns
    // give a header of 12 + 6 = 18 bytes. As no names are written, FUseFieldNames stays false when
    // this is read back.
    for (const bool v : Visible) {
        PutByte(FStream, v ? 1 : 0);
        PutByte(FStream, 0);
    }
}

void TVCLDBIFWriterLx::WriteValue(const TVCLDBIFValueLx& Value) {
    std::uint8_t tag = Value.Tag;
    // The tag is settled before anything is written, because it alone tells the reader what
    // follows. A payload tag over a null value becomes vtagNull and over an empty one vtagNoField,
    // and neither is followed by data.
    if (tag < vtagNull || tag > vtagWideString)
        tag = vtagNoField;
    else if (tag != vtagNull && Value.Value.IsNull())
        tag = vtagNull;
    else if (tag != vtagNull && Value.Value.IsEmpty())
        tag = vtagNoField;
    PutByte(FStream, tag);
    switch (tag) {
    case vtagInteger: PutInt32(FStream, Value.Value.AsInteger()); break;
    case vtagFloat: {
        const double d = Value.Value.AsDouble();
        std::uint64_t bits;
        // The bits are copied rather than converted, so the byte order can be set on an integer
        // and the double comes back exactly.
        std::memcpy(&bits, &d, sizeof bits);
        std::uint8_t b[8];
        qToLittleEndian(bits, b);
        FStream->WriteBuffer(b, 8);
        break;
    }
    case vtagAnsiString:
    case vtagBytes: {
        const QByteArray bytes = StringToAnsi(Value.Value.AsString());
        // The length counts code-page bytes after the conversion, not characters of the string.
        PutInt32(FStream, static_cast<std::int32_t>(bytes.size()));
        FStream->WriteBuffer(bytes.constData(), bytes.size());
        break;
    }
    case vtagWideString: {
        const String text = Value.Value.AsString();
        // The length is in bytes, two per UTF-16 unit: a text of three units is announced as 6.
        // The reader refuses an odd length.
        PutInt32(FStream, static_cast<std::int32_t>(text.size() * 2));
        WriteWideText(FStream, text);
        break;
    }
    default: break;
    }
}

void TVCLDBIFWriterLx::WriteEnd() { PutByte(FStream, vtagEnd); }

void WriteVCLDBIF(TStream* Stream, const TVCLDBIFDataLx& Data) {
    TVCLDBIFWriterLx w(Stream);
    std::vector<bool> visible;
    for (const auto& c : Data.Columns) visible.push_back(c.Visible);
    w.WriteStart(visible);
    // Short records are filled up with default values and surplus cells are left out. One value
    // too many or too few would shift all later cells into wrong columns.
    for (const auto& r : Data.Records)
        for (std::size_t i = 0; i < Data.Columns.size(); ++i) w.WriteValue(i < r.size() ? r[i] : TVCLDBIFValueLx{});
    w.WriteEnd();
}

// ------------------------------------------------------------------ reader

void TVCLDBIFReaderLx::FormatError() const {
    // This must not return: callers carry on after it without a check of their own and would use
    // unread data.
    throw EGridImportFormatError(QStringLiteral("TDBGridLxImportAsVCLDBIF.ReadPrefix: Неверный формат VCLDBIF"));
}

std::int64_t TVCLDBIFReaderLx::Remaining() {
    const std::int64_t rest = FStream->Size() - FStream->Position();
    return rest > 0 ? rest : 0;
}

void TVCLDBIFReaderLx::ReadExact(void* Buffer, std::int64_t Count) {
    if (Count > 0 && FStream->Read(Buffer, Count) != Count) FormatError();
}

void TVCLDBIFReaderLx::ReadPrefix() {
    std::uint8_t prefix[kPrefixSize];
    ReadExact(prefix, kPrefixSize);
    if (std::memcmp(prefix, kSignature, sizeof kSignature) != 0) FormatError();
    FVersion = prefix[7];  // not examined: every version reads like 1
    const std::int32_t count = qFromLittleEndian<std::int32_t>(prefix + 8);
    // Each column takes two bytes at least: a count the input cannot hold
    // is refused before anything is allocated for it.
    if (count < 0 || static_cast<std::int64_t>(count) * 2 > Remaining()) FormatError();
    FColumns.clear();
    FColumns.reserve(static_cast<std::size_t>(count));
    FUseFieldNames = false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t flag = 0;
        ReadExact(&flag, 1);
        QByteArray name;
        // The loop ends at the 0 byte, or by the exception from ReadExact when the input runs out
        // first.
        for (char ch = 0;;) {
            ReadExact(&ch, 1);
            if (ch == 0) break;
            name += ch;
        }
        FColumns.push_back({AnsiToString(name), flag != 0});
        if (!name.isEmpty()) FUseFieldNames = true;
    }
    // Has to be cleared before the call below, since ReadNextValue does nothing while FEos is set.
    // Reading ahead here lets a table without records show its end at once.
    FEos = false;
    ReadNextValue();
    // Values without columns could never be taken: nothing would move on.
    if (FColumns.empty() && !FEos) FormatError();
}

void TVCLDBIFReaderLx::ReadNextValue() {
    // Further calls after the end consume nothing and leave the vtagEnd value in place; ReadRecord
    // relies on this to finish a row cut short.
    if (FEos) return;
    std::uint8_t tag = 0;
    ReadExact(&tag, 1);
    // Reset first, so that a tag without payload does not leave the previous cell's value
    // standing.
    FLastValue = TVCLDBIFValueLx{};
    switch (tag) {
    case vtagEnd:
        FEos = true;
        FLastValue.Tag = vtagEnd;
        break;
    case vtagNull:
        FLastValue = {vtagNull, Variant::Null()};
        break;
    case vtagInteger: {
        std::uint8_t b[4];
        ReadExact(b, 4);
        FLastValue = {vtagInteger, Variant(qFromLittleEndian<std::int32_t>(b))};
        break;
    }
    case vtagFloat: {
        std::uint8_t b[8];
        ReadExact(b, 8);
        const std::uint64_t bits = qFromLittleEndian<std::uint64_t>(b);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        FLastValue = {vtagFloat, Variant(d)};
        break;
    }
    case vtagAnsiString:
    case vtagBytes:
    case vtagWideString: {
        std::uint8_t b[4];
        ReadExact(b, 4);
        const std::int32_t n = qFromLittleEndian<std::int32_t>(b);
        // The length is checked against the rest of the input before the buffer is allocated, so a
        // false length cannot demand a huge block.
        if (n < 0 || n > Remaining() || (tag == vtagWideString && n % 2 != 0)) FormatError();
        QByteArray bytes(n, Qt::Uninitialized);
        ReadExact(bytes.data(), n);
        if (tag == vtagWideString) {
            String text(n / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < n / 2; ++i)
                text[i] = QChar(qFromLittleEndian<std::uint16_t>(bytes.constData() + 2 * i));
            FLastValue = {tag, Variant(text)};
        } else {
            FLastValue = {tag, Variant(AnsiToString(bytes))};
        }
        break;
    }
    default:
        break;  // no field, or a tag of no meaning: no payload, nothing to store
    }
}

bool TVCLDBIFReaderLx::ReadRecord(const std::function<void(int, const TVCLDBIFValueLx&)>& Cell) {
    if (FEos) return false;
    for (int i = 0; i < ColCount(); ++i) {
        // Cells with an empty value are not reported, so the receiver has to go by the column
        // index and not count the calls. Without a Cell function the row is just read past.
        if (!FLastValue.Value.IsEmpty() && Cell) Cell(i, FLastValue);
        ReadNextValue();
    }
    return true;
}

TVCLDBIFDataLx ReadVCLDBIF(TStream* Stream) {
    TVCLDBIFReaderLx reader(Stream);
    reader.ReadPrefix();
    TVCLDBIFDataLx data;
    data.Columns = reader.Columns();
    // Each pass consumes at least one byte or throws, and ReadPrefix has refused values without
    // columns, so the loop ends. With two columns and five values it yields three records, the
    // last one filled up.
    while (!reader.Eos()) {
        std::vector<TVCLDBIFValueLx> record;
        record.reserve(data.Columns.size());
        for (int i = 0; i < reader.ColCount(); ++i) {
            // After the end tag LastValue holds vtagEnd, which must not get into a record as a
            // cell.
            record.push_back(reader.Eos() ? TVCLDBIFValueLx{} : reader.LastValue());
            reader.ReadNextValue();
        }
        data.Records.push_back(std::move(record));
    }
    return data;
}
