// Field classes: the family per type, value conversion, edit and display
// text, input characters, and the errors for values that do not fit.

#include "DbTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Checks how the typed fields of an in-memory data set turn text, numbers, dates and Null into
// each other, and what they refuse. Each test builds its own sample, whose constructor opens the
// set and appends one record, so the fields are writable at once and nothing is posted. The value
// tests write through one accessor of a field found by name and read back through another. That
// record is shared within a test, so later checks can depend on values left by earlier ones.
struct TTypedSample {
    TMemDataSet ds{nullptr};
    TTypedSample() {
        ds.FieldDefs()->Add("s", ftWideString, 5);
        ds.FieldDefs()->Add("i", ftInteger);
        ds.FieldDefs()->Add("si", ftSmallint);
        ds.FieldDefs()->Add("f", ftFloat);
        ds.FieldDefs()->Add("c", ftCurrency);
        ds.FieldDefs()->Add("b", ftBoolean);
        ds.FieldDefs()->Add("dt", ftDateTime);
        ds.FieldDefs()->Add("dd", ftDate);
        ds.FieldDefs()->Add("m", ftMemo);
        ds.FieldDefs()->Add("bcd", ftBCD);
        ds.FieldDefs()->Add("li", ftLargeint);
        ds.Open();
        ds.Append();
    }
    TField* F(const char* n) { return ds.FieldByName(n); }
};

TEST(FieldClasses, TypesGiveTheirClasses) {
    TTypedSample s;
    EXPECT_NE(dynamic_cast<TWideStringField*>(s.F("s")), nullptr);
    // Two casts on one field prove the inheritance: a wide string field must also pass as
    // TStringField, as the small integer passes as TIntegerField and the date as TDateTimeField.
    EXPECT_NE(dynamic_cast<TStringField*>(s.F("s")), nullptr);
    EXPECT_NE(dynamic_cast<TIntegerField*>(s.F("si")), nullptr);
    EXPECT_NE(dynamic_cast<TSmallintField*>(s.F("si")), nullptr);
    EXPECT_NE(dynamic_cast<TFloatField*>(s.F("c")), nullptr);
    EXPECT_TRUE(static_cast<TFloatField*>(s.F("c"))->Currency());
    EXPECT_NE(dynamic_cast<TDateTimeField*>(s.F("dd")), nullptr);
    EXPECT_NE(dynamic_cast<TDateField*>(s.F("dd")), nullptr);
    EXPECT_NE(dynamic_cast<TMemoField*>(s.F("m")), nullptr);
    EXPECT_NE(dynamic_cast<TBCDField*>(s.F("bcd")), nullptr);
    EXPECT_NE(dynamic_cast<TLargeintField*>(s.F("li")), nullptr);
    for (const char* n : {"i", "f", "c", "bcd"}) EXPECT_EQ(s.F(n)->Alignment(), taRightJustify) << n;
    EXPECT_EQ(s.F("s")->Alignment(), taLeftJustify);
    EXPECT_EQ(s.F("s")->DisplayWidth(), 5);
    EXPECT_EQ(s.F("s")->Size(), 5);
    EXPECT_EQ(s.F("s")->DisplayLabel(), "s");
    EXPECT_EQ(s.F("i")->FieldKind(), fkData);
    EXPECT_TRUE(IsNumericFieldType(ftSmallint));
    EXPECT_FALSE(IsNumericFieldType(ftWideString));
    const TFieldType types[] = {ftString, ftWideString, ftMemo, ftSmallint, ftInteger, ftLargeint, ftAutoInc, ftFloat,
                                ftCurrency, ftBCD, ftBoolean, ftDateTime, ftDate, ftTime};
    // Each listed type must yield a field that reports the same type back. ASSERT ends the test on
    // a missing field, since the next line dereferences it.
    for (TFieldType t : types) {
        auto f = CreateFieldForType(t, nullptr);
        ASSERT_NE(f, nullptr) << t;
        EXPECT_EQ(f->DataType(), t);
    }
}

TEST(FieldValues, TextInAndOut) {
    TTypedSample s;
    struct TCase {
        const char* Field;
        const char* In;
        const char* Text;
    } cases[] = {
        {"i", " 42 ", "42"},     {"si", "-7", "-7"},        {"f", "1,5", "1,5"},
        {"f", "", ""},           {"b", "true", "True"},     {"b", "False", "False"},
        {"dd", "24.10.2018", "24.10.2018"},                 {"s", "abcde", "abcde"},
        {"m", "long text without limit", "long text without limit"},
        {"li", "9000000000", "9000000000"},
    };
    // The rows run in order on one record, so the empty text for f also has to wipe the 1,5 set
    // just before it. The blanks around 42 are dropped.
    for (const TCase& c : cases) {
        s.F(c.Field)->SetText(c.In);
        EXPECT_EQ(s.F(c.Field)->Text(), QString::fromUtf8(c.Text)) << c.Field << " " << c.In;
    }
    s.F("f")->SetAsFloat(1234.5);
    s.F("f")->SetDisplayFormat("0.00");
    EXPECT_EQ(s.F("f")->DisplayText(), "1234,50");
    EXPECT_EQ(s.F("f")->Text(), "1234,50");  // no EditFormat: the display format serves editing too
    s.F("f")->SetEditFormat("0.0");
    EXPECT_EQ(s.F("f")->Text(), "1234,5");
    // EditFormat is still 0.0 here, but DisplayText does not use it: with an empty display format
    // the precision decides. Three significant digits cannot show 1234.5 in full, so the expected
    // text is taken from FloatToStrF.
    static_cast<TFloatField*>(s.F("f"))->SetPrecision(3);
    s.F("f")->SetDisplayFormat("");
    EXPECT_EQ(s.F("f")->DisplayText(), FloatToStrF(1234.5, ffGeneral, 3, 0));
    // The 42 is what the first row of the table left in i.
    EXPECT_DOUBLE_EQ(s.F("i")->AsFloat(), 42);
    EXPECT_EQ(s.F("f")->AsInteger(), 1234);
    s.F("i")->SetAsFloat(2.5);
    EXPECT_EQ(s.F("i")->AsInteger(), 2);  // ties to even
    // Raw currency counts ten-thousandths, so 12,3456 must arrive as exactly 123456.
    s.F("bcd")->SetAsString("12,3456");
    EXPECT_EQ(s.F("bcd")->AsCurrency(), Currency::FromRaw(123456));
    s.F("dt")->SetAsDateTime(EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 5, 0));
    s.F("dd")->SetAsDateTime(EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 5, 0));
    EXPECT_DOUBLE_EQ(s.F("dd")->AsDateTime(), EncodeDate(2020, 1, 2));  // a date field keeps the date
    s.F("dt")->SetDisplayFormat("yyyy");
    EXPECT_EQ(s.F("dt")->DisplayText(), "2020");
    // A cleared field still reads as an empty string, so IsNull is what shows that the value is
    // missing.
    s.F("s")->Clear();
    EXPECT_TRUE(s.F("s")->IsNull());
    EXPECT_EQ(s.F("s")->AsString(), "");
    EXPECT_EQ(s.F("i")->AsVariant().VarType(), varInteger);
}

TEST(FieldValues, ValuesThatDoNotFitRaiseClearErrors) {
    TTypedSample s;
    struct TCase {
        const char* Field;
        const char* In;
        const char* Message;  // a part of the message
    } cases[] = {
        {"i", "abc", "Значение «abc» поля «i» не является целым числом"},
        {"f", "1.2.3", "Значение «1.2.3» поля «f» не является числом"},
        {"si", "40000", "Значение 40000 поля «si» вне допустимых пределов: от -32768 до 32767"},
        {"s", "abcdef", "Текст поля «s» слишком длинный: символов 6, допускается не более 5"},
        {"b", "maybe", "Значение «maybe» поля «b» не является логическим значением"},
        {"dt", "32.13.2020", "Значение «32.13.2020» поля «dt» не является датой и временем"},
    };
    // Each case first empties the field, so that the check after the error would notice a partly
    // stored value, such as abcdef cut to abcde. ADD_FAILURE is reached only if SetText accepts
    // the text.
    for (const TCase& c : cases) {
        s.F(c.Field)->SetAsString("");
        try {
            s.F(c.Field)->SetText(c.In);
            ADD_FAILURE() << c.Field << " took " << c.In;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << e.Message().toStdString();
        }
        EXPECT_EQ(s.F(c.Field)->AsString(), "") << c.Field;  // the field keeps its value
    }
    auto* i = static_cast<TIntegerField*>(s.F("i"));
    // The upper limit belongs to the range: with 1 to 9 set, 10 raises and 9 is stored.
    i->SetMinValue(1);
    i->SetMaxValue(9);
    EXPECT_THROW(i->SetAsInteger(10), EDatabaseError);
    i->SetAsInteger(9);
    s.F("s")->SetReadOnly(true);
    EXPECT_THROW(s.F("s")->SetAsString("x"), EDatabaseError);
    EXPECT_FALSE(s.F("s")->CanModify());
}

TEST(FieldText, OnGetTextAndOnSetTextTakeOver) {
    TTypedSample s;
    // Shows the stored value times 1000, with brackets for display only, so a stored 2.5 gives
    // 2500 as Text and [2500] as DisplayText. A Null field yields an empty text.
    s.F("f")->OnGetText = [](TField* f, String& text, bool display) {
        text = f->IsNull() ? String() : (display ? QStringLiteral("[%1]") : QStringLiteral("%1")).arg(f->AsFloat() * 1000);
    };
    // The inverse of OnGetText: 2500 typed in is stored as 2.5. The factor has to stay the same in
    // both handlers.
    s.F("f")->OnSetText = [](TField* f, const String& text) { f->SetAsFloat(text.toDouble() / 1000); };
    s.F("f")->SetText("2500");
    EXPECT_DOUBLE_EQ(s.F("f")->AsFloat(), 2.5);
    EXPECT_EQ(s.F("f")->Text(), "2500");
    EXPECT_EQ(s.F("f")->DisplayText(), "[2500]");
    std::vector<std::string> seen;
    // Both handlers append to one list, so its order is the order of the calls: OnValidate, then
    // OnChange, once each for one assignment.
    s.F("i")->OnValidate = [&](TField* f) { seen.push_back(f->AsString().toStdString()); };
    s.F("i")->OnChange = [&](TField* f) { seen.push_back("changed " + f->AsString().toStdString()); };
    s.F("i")->SetAsInteger(3);
    EXPECT_EQ(Join(seen), "3 changed 3");  // OnValidate sees the value being stored
}

TEST(FieldText, ValidCharacters) {
    TTypedSample s;
    struct TCase {
        const char* Field;
        QChar Ch;
        bool Valid;
    } cases[] = {
        {"i", u'5', true},  {"i", u'-', true},  {"i", u',', false}, {"i", u'a', false},
        {"f", u',', true},  {"f", u'E', true},  {"f", u'x', false}, {"s", u'ж', true},
        {"s", u'!', true},  {"bcd", u',', true},
    };
    // A minus fits an integer while a comma does not; a float also takes the comma and the E of an
    // exponent.
    for (const TCase& c : cases) EXPECT_EQ(s.F(c.Field)->IsValidChar(c.Ch), c.Valid) << c.Field;
}

}  // namespace
