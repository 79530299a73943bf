// "VCLDBIF": the bytes of typed values, the way back from bytes to values,
// the values of fields, and damaged data refused with the format message
// without allocating what a length claims.

#include "tests/gridext/ImpExpTestHelpers.h"

#include "platform/db/MemDataSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Expected for every damaged case, so a fault met among the values, such as a cut-off integer, has
// to carry the same ReadPrefix text as a bad header.
const String kFormatMessage = QStringLiteral("TDBGridLxImportAsVCLDBIF.ReadPrefix: Неверный формат VCLDBIF");

// Without a second argument the value stays unassigned, which is not the same as Null: the writer
// turns an unassigned value into the no-field byte 01 and a Null into 02.
TVCLDBIFValueLx Val(std::uint8_t Tag, const Variant& V = Variant()) { return {Tag, V}; }

QByteArray Write(const TVCLDBIFDataLx& Data) {
    TMemoryStream out;
    WriteVCLDBIF(&out, Data);
    return out.ToByteArray();
}

TVCLDBIFDataLx ReadAll(const QByteArray& Bytes) {
    auto s = StreamOf(Bytes);
    return ReadVCLDBIF(s.get());
}

// The columns keep their defaults, visible and without a name, so each takes two header bytes, 01
// 00. Nothing compares the length of a record with Columns; the caller has to give each record one
// value per column.
TVCLDBIFDataLx Data(std::size_t Columns, std::vector<std::vector<TVCLDBIFValueLx>> Records) {
    TVCLDBIFDataLx d;
    d.Columns.resize(Columns);
    d.Records = std::move(Records);
    return d;
}

TEST(VCLDBIF, ValuesGiveTheirBytes) {
    // Two integer columns, rows (1, 2) and (3, null).
    const auto two = Data(2, {{Val(vtagInteger, 1), Val(vtagInteger, 2)},
                              {Val(vtagInteger, 3), Val(vtagNull, Variant::Null())}});
    // The signature takes 7 bytes, the version 1, the little-endian column count 4 and the two
    // columns 2 each, which makes 16. Three integers of 5 bytes, one null byte and the closing 00
    // add 17, giving the 33 checked below. Records have no separator: only the column count tells
    // where one ends.
    EXPECT_EQ(Write(two), Bin("VCLDBIF\x01\x02\x00\x00\x00\x01\x00\x01\x00"
                              "\x03\x01\x00\x00\x00\x03\x02\x00\x00\x00\x03\x03\x00\x00\x00\x02\x00"));
    EXPECT_EQ(Write(two).size(), 33);
    // Lengths count bytes, not characters: the wide "ab" has length 4, while the ANSI "Ом" has
    // length 2 with one byte per letter. Numbers are little-endian, so -2 is FE FF FF FF. When tag
    // and value disagree the value decides: a string tag with nothing assigned gives 01, an
    // integer tag with Null gives 02.
    const struct {
        const char* Name;
        TVCLDBIFValueLx Value;
        QByteArray Bytes;
    } cases[] = {
        {"wide text", Val(vtagWideString, "ab"), Bin("\x07\x04\x00\x00\x00\x61\x00\x62\x00")},
        {"date as days", Val(vtagFloat, 43397.0), Bin("\x04\x00\x00\x00\x00\xA0\x30\xE5\x40")},
        {"negative integer", Val(vtagInteger, -2), Bin("\x03\xFE\xFF\xFF\xFF")},
        {"ANSI text", Val(vtagAnsiString, QStringLiteral("Ом")), Bin("\x05\x02\x00\x00\x00\xCE\xEC")},
        {"bytes", Val(vtagBytes, AnsiToString(Bin("\x00\xFF"))), Bin("\x06\x02\x00\x00\x00\x00\xFF")},
        {"empty text", Val(vtagAnsiString, ""), Bin("\x05\x00\x00\x00\x00")},
        {"no field", Val(vtagNoField), Bin("\x01")},
        {"a string tag without a value", Val(vtagWideString), Bin("\x01")},
        {"a number tag holding Null", Val(vtagInteger, Variant::Null()), Bin("\x02")},
        {"a tag of no meaning", Val(9, 5), Bin("\x01")},
    };
    for (const auto& c : cases) {
        TMemoryStream out;
        // WriteValue is called without a prefix or an end, so the stream holds the bytes of this
        // one value alone.
        TVCLDBIFWriterLx(&out).WriteValue(c.Value);
        EXPECT_EQ(out.ToByteArray(), c.Bytes) << c.Name;
    }
}

TEST(VCLDBIF, ValuesReadBackAsWritten) {
    // The records gather values that a careless conversion would change: the smallest integer,
    // empty texts, zero characters inside a text, bytes above 7F, and two surrogates in the wrong
    // order, which must pass as plain 16-bit units.
    TVCLDBIFDataLx d = Data(4, {
        {Val(vtagInteger, std::numeric_limits<int>::min()), Val(vtagFloat, -0.0), Val(vtagAnsiString, QStringLiteral("Образец №1")),
         Val(vtagWideString, QStringLiteral("5 Ω \"q\"\t\r\n"))},
        {Val(vtagNull, Variant::Null()), Val(vtagNoField), Val(vtagBytes, AnsiToString(Bin("\x00\x01\x98\xFF"))),
         Val(vtagWideString, "")},
        {Val(vtagFloat, std::nan("")), Val(vtagFloat, 1e308), Val(vtagAnsiString, ""), Val(vtagInteger, 0)},
        {Val(vtagAnsiString, QString("a") + QChar(0) + "b"), Val(vtagWideString, QString(QChar(0))),
         Val(vtagBytes, ""), Val(vtagWideString, QString(QChar(0xDC00)) + QChar(0xD800))},
    });
    // One hidden column among visible ones shows that the flag is kept for each column separately.
    d.Columns[1].Visible = false;
    const TVCLDBIFDataLx back = ReadAll(Write(d));
    ASSERT_EQ(back.Columns.size(), 4u);
    EXPECT_TRUE(back.Columns[0].Visible);
    EXPECT_FALSE(back.Columns[1].Visible);
    // The third record holds a NaN, so this comparison needs an equality of values that takes two
    // NaNs as equal, which plain doubles do not.
    EXPECT_EQ(back.Records, d.Records);
}

TEST(VCLDBIF, TheReaderHandsOverValuesByPosition) {
    // Each column is a visible flag, then a name closed by 00: 01 "rx" 00, then 00 00 for a hidden
    // one without a name, then 01 CD 00. In the second record the unknown tag 09 stands alone with
    // no data after it, so the next byte, 04, is already the tag of the float 1.0.
    const QByteArray bytes = Bin("VCLDBIF\x07\x03\x00\x00\x00\x01rx\x00\x00\x00\x01\xCD\x00"
                                 "\x03\x05\x00\x00\x00\x01\x02"
                                 "\x09\x04\x00\x00\x00\x00\x00\x00\xF0\x3F\x03\x06\x00\x00\x00\x00");
    auto s = StreamOf(bytes);
    TVCLDBIFReaderLx reader(s.get());
    reader.ReadPrefix();
    EXPECT_EQ(reader.Version(), 7);  // read like version 1
    ASSERT_EQ(reader.ColCount(), 3);
    // The second column has no name, yet the names of the others are enough for this to be true.
    EXPECT_TRUE(reader.UseFieldNames());
    EXPECT_EQ(reader.Columns()[0].FieldName, "rx");
    EXPECT_FALSE(reader.Columns()[1].Visible);
    EXPECT_EQ(reader.Columns()[2].FieldName, QStringLiteral("Н"));
    std::vector<std::pair<int, Variant>> got;
    // Only the position and the value are kept; a skipped value shows as a gap in the positions.
    const auto take = [&](int i, const TVCLDBIFValueLx& v) { got.emplace_back(i, v.Value); };
    EXPECT_TRUE(reader.ReadRecord(take));  // 5, no field (skipped), null
    EXPECT_TRUE(reader.ReadRecord(take));  // unknown tag (skipped), 1.0, 6
    // Only the end byte 00 is left, so the call returns false and hands over nothing.
    EXPECT_FALSE(reader.ReadRecord(take));
    // Six values were stored; the no-field one and the unknown one never reach the callback, while
    // the null does.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].first, 0);
    EXPECT_EQ(got[0].second.AsInteger(), 5);
    EXPECT_EQ(got[1].first, 2);
    EXPECT_TRUE(got[1].second.IsNull());
    EXPECT_EQ(got[2].first, 1);
    EXPECT_EQ(got[2].second.AsDouble(), 1.0);
    EXPECT_EQ(got[3].first, 2);
    EXPECT_EQ(got[3].second.AsInteger(), 6);
    EXPECT_TRUE(reader.Eos());
}

TEST(VCLDBIF, DamagedDataIsRefusedWithTheFormatMessage) {
    // A whole header for one visible, nameless column, ending just where the first value should
    // begin; the cases append a single damaged value to it.
    const QByteArray one = Bin("VCLDBIF\x01\x01\x00\x00\x00\x01\x00");
    // Each case should fail for one reason. The huge wide length 7FFFFFFE is even, so it is not
    // refused merely as odd; the odd wide length 3 has all its bytes present. With one column too
    // many, the closing 00 is taken as the second column's flag and its name then has no end.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"short header", Bin("VCLDBIF\x01\x01\x00")},
        {"wrong signature", Bin("VCLDBIX\x01\x01\x00\x00\x00\x01\x00\x00")},
        {"negative column count", Bin("VCLDBIF\x01\xFF\xFF\xFF\xFF\x00")},
        {"a column count the data cannot hold", Bin("VCLDBIF\x01\xFF\xFF\xFF\x7F\x01\x00\x00")},
        {"a column count one too many", Bin("VCLDBIF\x01\x02\x00\x00\x00\x01\x00\x00")},
        {"a name without its end", Bin("VCLDBIF\x01\x01\x00\x00\x00\x01name")},
        {"no value", one},
        {"a truncated integer", one + Bin("\x03\x01\x00")},
        {"a truncated float", one + Bin("\x04\x00\x00\x00\x00\x00\x00\xF0")},
        {"a truncated length", one + Bin("\x05\x01\x00")},
        {"a negative length", one + Bin("\x05\xFF\xFF\xFF\xFF")},
        {"a negative length of bytes", one + Bin("\x06\x00\x00\x00\x80")},
        {"a huge length", one + Bin("\x07\xFE\xFF\xFF\x7F\x00")},
        {"a length one beyond the data", one + Bin("\x06\x03\x00\x00\x00" "ab")},
        {"an odd wide length", one + Bin("\x07\x03\x00\x00\x00" "abc\x00")},
        {"no end", one + Bin("\x03\x01\x00\x00\x00")},
        {"values without columns", Bin("VCLDBIF\x01\x00\x00\x00\x00\x03\x01\x00\x00\x00\x00")},
    };
    for (const auto& c : cases) {
        try {
            ReadAll(c.Bytes);
            // Reached only when the read did not throw. The failure is recorded without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "read: " << c.Name;
        } catch (const EGridImportFormatError& e) {
            // Other exception types, such as a failed allocation for a claimed length, are not
            // caught here and fail the test.
            EXPECT_EQ(e.Message(), kFormatMessage) << c.Name;
        }
    }
}

TEST(VCLDBIF, EdgesThatRead) {
    // These lie just inside the limits of the damaged cases: length 3 is fine for ANSI text though
    // not for wide text, and a record of three columns that ends after one null still counts as a
    // record.
    const struct {
        const char* Name;
        QByteArray Bytes;
        std::size_t Columns, Records;
    } cases[] = {
        {"no columns, no values", Bin("VCLDBIF\x01\x00\x00\x00\x00\x00"), 0, 0},
        {"a column, no records", Bin("VCLDBIF\x01\x01\x00\x00\x00\x01\x00\x00"), 1, 0},
        {"an odd ANSI length", Bin("VCLDBIF\x01\x01\x00\x00\x00\x01\x00\x05\x03\x00\x00\x00" "abc\x00"), 1, 1},
        {"a length up to the end tag", Bin("VCLDBIF\x01\x01\x00\x00\x00\x01\x00\x06\x02\x00\x00\x00" "ab" "\x00"), 1, 1},
        {"a record cut short by the end", Bin("VCLDBIF\x01\x03\x00\x00\x00\x01\x00\x01\x00\x01\x00\x02\x00"), 3, 1},
        {"bytes after the end", Bin("VCLDBIF\x01\x01\x00\x00\x00\x01\x00\x02\x00\xFF\xFF"), 1, 1},
    };
    for (const auto& c : cases) {
        const TVCLDBIFDataLx d = ReadAll(c.Bytes);
        EXPECT_EQ(d.Columns.size(), c.Columns) << c.Name;
        EXPECT_EQ(d.Records.size(), c.Records) << c.Name;
    }
    // A length that takes the end tag as its byte leaves the data without an end.
    EXPECT_THROW(ReadAll(Bin("VCLDBIF\x01\x01\x00\x00\x00\x01\x00\x06\x01\x00\x00\x00\x00")),
                 EGridImportFormatError);
    // The records before a fault are handed over before the refusal.
    auto s = StreamOf(Bin("VCLDBIF\x01\x01\x00\x00\x00\x01\x00\x03\x07\x00\x00\x00\x05\x09\x00\x00\x00" "ab"));
    TVCLDBIFReaderLx reader(s.get());
    reader.ReadPrefix();
    int taken = 0;
    // With one column the 7 is already a whole record, yet this same call throws: the text after
    // it, claiming 9 bytes where 2 remain, is met before ReadRecord returns. A caller must
    // therefore expect its callback to have run even when the call fails.
    EXPECT_THROW(reader.ReadRecord([&](int, const TVCLDBIFValueLx& v) { taken = v.Value.AsInteger(); }),
                 EGridImportFormatError);
    EXPECT_EQ(taken, 7);
}

TEST(VCLDBIF, FieldsGiveTheValuesOfTheirTypes) {
    TMemDataSet data(nullptr);
    data.FieldDefs()->Add("I", ftInteger);
    data.FieldDefs()->Add("F", ftFloat);
    data.FieldDefs()->Add("D", ftDateTime);
    data.FieldDefs()->Add("S", ftString, 40);
    data.FieldDefs()->Add("W", ftWideString, 40);
    // Never assigned below, so it is still null once the record is posted.
    data.FieldDefs()->Add("N", ftInteger);
    data.Open();
    data.Append();
    data.FieldByName("I")->SetAsInteger(-7);
    data.FieldByName("F")->SetAsFloat(2.5);
    // Days with the time as a fraction, .5 being noon; the value is expected as the same float.
    data.FieldByName("D")->SetAsDateTime(43397.5);
    data.FieldByName("S")->SetAsString(QStringLiteral("Ом"));
    data.FieldByName("W")->SetAsString(QStringLiteral("Ж"));
    data.Post();
    const struct {
        const char* Field;
        TVCLDBIFValueLx Value;
    } cases[] = {
        {"I", Val(vtagInteger, -7)},
        {"F", Val(vtagFloat, 2.5)},
        {"D", Val(vtagFloat, 43397.5)},
        {"S", Val(vtagAnsiString, QStringLiteral("Ом"))},
        {"W", Val(vtagWideString, QStringLiteral("Ж"))},
        {"N", Val(vtagNull, Variant::Null())},
    };
    for (const auto& c : cases) EXPECT_EQ(VCLDBIFFieldValue(data.FieldByName(c.Field)), c.Value) << c.Field;
    // A text the code page cannot hold keeps its characters in the wide form.
    data.Edit();
    // Ω is not in the ANSI code page, so the same ftString field now gives the wide tag: the tag
    // depends on the content as well as on the field's type.
    data.FieldByName("S")->SetAsString(QStringLiteral("5 Ω"));
    EXPECT_EQ(VCLDBIFFieldValue(data.FieldByName("S")), Val(vtagWideString, QStringLiteral("5 Ω")));
    data.Cancel();
    // A missing field gives a no-field value instead of an error.
    EXPECT_EQ(VCLDBIFFieldValue(nullptr), Val(vtagNoField));

    // Integer values take four signed bytes, so ftLargeint and ftLongWord, whose ranges are wider,
    // are expected as text. Types without a form here, ftSingle among them, give no field.
    const struct {
        TFieldType Type;
        TVCLDBIFTagLx Tag;
    } types[] = {
        {ftSmallint, vtagInteger}, {ftWord, vtagInteger}, {ftAutoInc, vtagInteger}, {ftByte, vtagInteger},
        {ftCurrency, vtagFloat}, {ftBCD, vtagFloat}, {ftDate, vtagFloat}, {ftTime, vtagFloat}, {ftFMTBcd, vtagFloat},
        {ftBoolean, vtagAnsiString}, {ftMemo, vtagAnsiString}, {ftLargeint, vtagAnsiString},
        {ftGuid, vtagAnsiString}, {ftLongWord, vtagAnsiString}, {ftExtended, vtagAnsiString},
        {ftBlob, vtagBytes}, {ftBytes, vtagBytes}, {ftGraphic, vtagBytes}, {ftOraBlob, vtagBytes},
        {ftFixedWideChar, vtagWideString}, {ftWideMemo, vtagWideString},
        {ftUnknown, vtagNoField}, {ftVariant, vtagNoField}, {ftDataSet, vtagNoField}, {ftSingle, vtagNoField},
        {ftConnection, vtagNoField},
    };
    for (const auto& t : types) EXPECT_EQ(VCLDBIFTagOfFieldType(t.Type), t.Tag) << t.Type;
}

TEST(VCLDBIF, ALookupColumnCarriesTheCommaTextOfItsKeys) {
    const struct {
        std::vector<String> Keys;
        const char* Text;
    } cases[] = {
        {{"7"}, "7"},
        {{"1", "a b", ""}, "1,\"a b\",\"\""},
        {{"x,y", "say \"hi\"", QStringLiteral("Ом")}, "\"x,y\",\"say \"\"hi\"\"\",Ом"},
        {{"", ""}, "\"\",\"\""},
    };
    // A key is quoted when it is empty or holds a space, comma or quote, and inner quotes are
    // doubled: 1, a b and an empty key become 1,"a b","". The quoted empties keep the number of
    // keys, so two empty keys come back as two.
    for (const auto& c : cases) {
        const TVCLDBIFValueLx v = VCLDBIFLookupValue(c.Keys);
        EXPECT_EQ(v, Val(vtagWideString, QString::fromUtf8(c.Text))) << c.Text;
        EXPECT_EQ(VCLDBIFLookupKeyTexts(v), c.Keys) << c.Text;
    }
}

}  // namespace
