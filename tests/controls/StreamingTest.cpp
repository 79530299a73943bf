// The controls stream what they keep: a control written and read back has
// the same settings, and what is only stored under a condition is written
// only then.

#include "controls/CalculatorLx.h"
#include "controls/DBCtrlsLx.h"

#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/Forms.h"
#include "tests/support/FormFixture.h"

#include <gtest/gtest.h>

namespace {

// The tests set up one control, write it to bytes and read those into a second, fresh control of
// the same class. Comparing the two shows what was kept, and searching the bytes for a property's
// name shows whether it was written at all.
class StreamingTest : public TFormFixture {
protected:
    QByteArray Write(TPersistent* P) {
        TMemoryStream m;
        WritePersistent(&m, P);
        return m.ToByteArray();
    }
    // Fills an object that already exists. Writing the bytes leaves the stream at its end, so the
    // position goes back to 0 or there would be nothing to read.
    void Read(const QByteArray& Bytes, TPersistent* P) {
        TMemoryStream m;
        m.WriteBuffer(Bytes.constData(), Bytes.size());
        m.SetPosition(0);
        ReadPersistent(&m, P);
    }
    // The form is owner and parent, so the controls live until it is torn down and the tests
    // delete none.
    template <typename T>
    T* Make() {
        auto* c = new T(Form);
        c->SetParent(Form);
        return c;
    }
};

TEST_F(StreamingTest, TheEditKeepsMaskTextAlignmentAndButtons) {
    auto* a = Make<TDBEditLx>();
    a->SetBounds(5, 6, 140, 21);
    a->SetEditMask("000-000;1;_");
    a->SetText("123-456");
    a->SetAlignment(taRightJustify);
    a->EditButton()->SetVisible(true);
    a->EditButton()->SetStyle(ebsEllipsisLx);
    a->EditButton()->SetHint(QStringLiteral("Выбрать"));
    TEditButtonLx* extra = a->EditButtons()->Add();
    extra->SetStyle(ebsPlusLx);
    extra->SetWidth(14);
    extra->SetVisible(true);
    const QByteArray bytes = Write(a);
    EXPECT_TRUE(bytes.contains("EditMask"));

    auto* b = Make<TDBEditLx>();
    Read(bytes, b);
    EXPECT_EQ(b->BoundsRect(), a->BoundsRect());
    EXPECT_EQ(b->EditMask(), "000-000;1;_");
    // The mask read back must also be marked as the edit's own, not just have the right text.
    EXPECT_TRUE(b->AssignedValues().Contains(evEditMaskLx));
    EXPECT_EQ(b->Text(), "123-456");
    EXPECT_EQ(b->Alignment(), taRightJustify);
    EXPECT_TRUE(b->EditButton()->Visible());
    EXPECT_EQ(b->EditButton()->Style(), ebsEllipsisLx);
    EXPECT_EQ(b->EditButton()->Hint(), QStringLiteral("Выбрать"));
    // The read creates the item in a collection that was empty. The count is 1 and not 2, as the
    // main button is kept apart from the added ones.
    ASSERT_EQ(b->EditButtons()->Count(), 1);
    EXPECT_EQ(b->EditButtons()->GetEditButton(0)->Style(), ebsPlusLx);
    EXPECT_EQ(b->EditButtons()->GetEditButton(0)->Width(), 14);
    // Writing the copy again must give the same bytes, which also covers written properties not
    // compared one by one above.
    EXPECT_EQ(Write(b), bytes);
}

// The remembered texts and their settings are stored with the edit, each
// only when it is not its default; the limit is applied after the texts.
TEST_F(StreamingTest, TheEditKeepsItsRememberedTexts) {
    // The untouched edit is the baseline: the name found in the bytes further down is there
    // because of the settings made.
    auto* plain = Make<TDBEditLx>();
    EXPECT_FALSE(Write(plain).contains("MRUList")) << "nothing to keep";

    auto* a = Make<TDBEditLx>();
    TMRUListLx* m = a->MRUList();
    m->SetAutoAdd(false);
    m->SetActive(true);
    m->SetCaseSensitive(true);
    // The literals are UTF-8 bytes and are decoded as such; a plain conversion of Cyrillic might
    // depend on the platform.
    for (const char* t : {"один", "два", "три"}) m->Items()->Add(QString::fromUtf8(t));
    m->SetRows(4);
    const QByteArray bytes = Write(a);
    EXPECT_TRUE(bytes.contains("MRUList"));
    EXPECT_FALSE(bytes.contains("Limit")) << "the default limit is not stored";

    auto* b = Make<TDBEditLx>();
    Read(bytes, b);
    TMRUListLx* r = b->MRUList();
    EXPECT_FALSE(r->AutoAdd());
    EXPECT_TRUE(r->Active());
    EXPECT_TRUE(r->CaseSensitive());
    ASSERT_EQ(r->Items()->Count(), 3);
    EXPECT_EQ(r->Items()->Strings(2), QString::fromUtf8("три"));
    EXPECT_EQ(r->Limit(), 100);
    EXPECT_EQ(r->Rows(), 4);
    EXPECT_EQ(Write(b), bytes);

    // Three texts were added under the limit of 100. With the limit at 2 the copy ends with two of
    // them.
    m->SetLimit(2);
    auto* c = Make<TDBEditLx>();
    Read(Write(a), c);
    EXPECT_EQ(c->MRUList()->Limit(), 2);
    EXPECT_EQ(c->MRUList()->Items()->Count(), 2);
}

TEST_F(StreamingTest, TextAndValueAreStoredOnlyWithoutAField) {
    auto* ds = new TMemDataSet(Form);
    ds->FieldDefs()->Add("Name", ftWideString, 20);
    ds->Open();
    // The record is left in the middle of its insertion, without Post; the bound edit shows the
    // field's text from it all the same.
    ds->Append();
    ds->FieldByName("Name")->SetAsString("из базы");
    auto* src = new TDataSource(Form);
    src->SetDataSet(ds);
    auto* bound = Make<TDBEditLx>();
    bound->SetDataSource(src);
    bound->SetDataField("Name");
    ASSERT_EQ(bound->Text(), QStringLiteral("из базы"));
    // The edit shows a text here, so its absence from the bytes is due to the field and not to an
    // empty value.
    const QByteArray b = Write(bound);
    EXPECT_FALSE(b.contains("Text"));
    EXPECT_FALSE(b.contains("Value"));
    EXPECT_FALSE(b.contains("EditMask")) << "a mask from the field is not the edit's own";
    // Without a field, an empty text is still the default and is left out.
    auto* empty = Make<TDBEditLx>();
    EXPECT_FALSE(Write(empty).contains("Text"));
}

TEST_F(StreamingTest, TheCheckBoxKeepsItsValueListsAndState) {
    auto* a = Make<TDBCheckBoxLx>();
    a->SetCaption(QStringLiteral("Годен"));
    a->SetValueChecked("Yes;Y;1");
    a->SetValueUnchecked("No;N;0");
    // The grayed state differs from the plain check box's, so finding it in the copy proves that
    // it was read.
    a->SetState(cbGrayed);
    const QByteArray bytes = Write(a);
    auto* b = Make<TDBCheckBoxLx>();
    Read(bytes, b);
    EXPECT_EQ(b->Caption(), QStringLiteral("Годен"));
    EXPECT_EQ(b->ValueChecked(), "Yes;Y;1");
    EXPECT_EQ(b->ValueUnchecked(), "No;N;0");
    EXPECT_EQ(b->State(), cbGrayed);
    // The defaults are not written.
    auto* plain = Make<TDBCheckBoxLx>();
    const QByteArray p = Write(plain);
    // The two searches are independent: "ValueUnchecked" does not contain "ValueChecked", so one
    // name cannot pass for the other.
    EXPECT_FALSE(p.contains("ValueChecked"));
    EXPECT_FALSE(p.contains("ValueUnchecked"));
    EXPECT_FALSE(p.contains("State"));
}

TEST_F(StreamingTest, DateAndNumberEditsKeepTheirSettings) {
    const TFormatSettings saved = FormatSettings();
    SetFormatSettings(TFormatSettings::Russian());
    // Puts the settings back from its destructor. A failed ASSERT returns from the middle of the
    // test, and a plain call at the end would then be skipped.
    struct TRestore {
        TFormatSettings S;
        ~TRestore() { SetFormatSettings(S); }
    } restore{saved};
    auto* d = Make<TDBDateTimeEditLx>();
    d->SetKind(dtkDateTimeLx);
    // The date counts whole days and the time is a part of one: 18:30 adds 18.5 / 24, about
    // 0.7708. Losing either half in the stream would show in the comparison.
    d->SetValue(Variant::FromDate(EncodeDate(2026, 12, 12) + EncodeTime(18, 30, 0, 0)));
    auto* d2 = Make<TDBDateTimeEditLx>();
    Read(Write(d), d2);
    EXPECT_EQ(d2->Kind(), dtkDateTimeLx);
    EXPECT_DOUBLE_EQ(d2->Value().AsDateTime(), d->Value().AsDateTime());
    auto* custom = Make<TDBDateTimeEditLx>();
    custom->SetEditFormat("HH:NN");
    // Giving a format of its own makes the kind custom by itself, so the format alone is written
    // and the kind follows from it on reading.
    ASSERT_EQ(custom->Kind(), dtkCustomLx);
    const QByteArray c = Write(custom);
    EXPECT_TRUE(c.contains("EditFormat"));
    EXPECT_FALSE(c.contains("Kind"));
    auto* custom2 = Make<TDBDateTimeEditLx>();
    Read(c, custom2);
    EXPECT_EQ(custom2->EditFormat(), "HH:NN");

    auto* n = Make<TDBNumberEditLx>();
    n->SetDecimalPlaces(3);
    n->SetMaxValue(500);
    n->SetIncrement(0.5);
    // 12.375 needs all three decimal places, lies under the maximum of 500 and is exact in binary,
    // so rounding cannot blur the comparison.
    n->SetValue(Variant(12.375));
    auto* n2 = Make<TDBNumberEditLx>();
    Read(Write(n), n2);
    EXPECT_EQ(n2->DecimalPlaces(), 3u);
    EXPECT_DOUBLE_EQ(n2->MaxValue(), 500);
    EXPECT_DOUBLE_EQ(n2->Increment(), 0.5);
    EXPECT_DOUBLE_EQ(n2->Value().AsDouble(), 12.375);
    // The minimum was not set, and reading must not turn its default into a stored value.
    EXPECT_FALSE(Write(n2).contains("MinValue"));
}

// A calculator keeps its border; its client size, written on a screen of
// more pixels per inch, is read back for the keys laid out on this one.
TEST_F(StreamingTest, TheCalculatorKeepsItsBorderAndFitsItsKeys) {
    const int saved = Screen->PixelsPerInch();
    // The screen's density is shared by all forms, so it is raised only while the big calculator
    // is made and restored before the first check that could leave the test.
    Screen->SetPixelsPerInch(144);
    auto* big = Make<TCalculatorLx>();
    Screen->SetPixelsPerInch(saved);
    big->SetBorderStyle(bsSingle);
    // Makes sure the written size really is larger than the 184 expected below; otherwise the read
    // would prove nothing about fitting.
    ASSERT_GT(big->ClientWidth(), 184);
    const QByteArray bytes = Write(big);
    for (const char* name : {"BorderStyle", "ClientWidth", "ClientHeight", "PixelsPerInch", "TextHeight"})
        EXPECT_TRUE(bytes.contains(name)) << name;
    EXPECT_FALSE(bytes.contains("OldCreateOrder"));

    auto* calc = Make<TCalculatorLx>();
    Form->Show();
    TestHooks::ProcessEvents();
    // Taken after the form is shown and before the read, as the place the key must still have
    // afterwards.
    const TRect seven = calc->Button(1)->BoundsRect();
    Read(bytes, calc);
    EXPECT_EQ(calc->BorderStyle(), bsSingle);
    EXPECT_EQ(calc->PixelsPerInch(), saved);
    EXPECT_EQ(calc->ClientWidth(), 184) << "the keys laid out here fill it";
    EXPECT_EQ(calc->ClientHeight(), 127);
    EXPECT_EQ(calc->Button(1)->BoundsRect(), seven);
    const TRect ok = calc->spEqual->BoundsRect();
    EXPECT_LE(ok.Right, calc->ClientWidth());
    EXPECT_LE(ok.Bottom, calc->ClientHeight());
    // Read again over itself, nothing moves.
    const TRect bounds = calc->BoundsRect();
    // Writing and reading at the same density must be neutral; a size scaled or padded on each
    // read would grow here.
    Read(Write(calc), calc);
    EXPECT_EQ(calc->BoundsRect(), bounds);
}

}  // namespace
