// The integer and float edits driven as a user drives them: keys, paste
// and the focus leaving, on a shown form.

#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// Shared by the tests that set an error message, so that the text of a recorded box can be
// compared with exactly what the edit was given.
const String ErrorText = QStringLiteral("Значение вне допустимого диапазона");

// GoogleTest builds a new fixture object for each TEST_F, so a test starts with a fresh form and
// default ranges. Inside a table loop the same edits are reused, and a row starts from whatever
// state the row before it left.
class EditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 320, 160);
        Form->SetCaption(QStringLiteral("Проверка"));
        Float = new TFloatEdit(Form);
        Float->SetParent(Form);
        Float->SetBounds(10, 10, 100, 21);
        Int = new TIntEdit(Form);
        Int->SetParent(Form);
        Int->SetBounds(10, 40, 60, 21);
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Other->SetBounds(10, 70, 100, 21);
        // Counts the exits that really went through. A refused exit must not raise OnExit, which
        // FloatEditValidatesOnExit checks with this counter.
        Float->OnExit = [this](TObject*) { ++Exits; };
        Form->Show();
    }
    void TearDown() override {
        // The three edits were created with Form as their owner, so they are not deleted
        // separately. The events still pending are then run here, so that they do not reach the
        // next test.
        delete Form;
        ProcessEvents();
    }
    // Focus in the float edit with its text selected, as on a Tab.
    void EnterFloat() {
        // Focus goes to another control first because Float may still have it from the previous
        // row; setting focus on a focused control would not count as an entry. This step also
        // leaves Float, so it can run the exit check on whatever text is still there.
        Other->SetFocus();
        Float->SetFocus();
        // A fatal assertion in a helper returns from the helper only, so the calling test carries
        // on after a failure here.
        ASSERT_TRUE(Float->Focused());
    }
    // Puts the text on the clipboard, then sends one of the two paste shortcuts, so the edit
    // handles a real key press and not a direct call. The clipboard belongs to the whole process
    // and keeps the text afterwards.
    void Paste(const String& clip, bool shiftIns) {
        QGuiApplication::clipboard()->setText(clip);
        if (shiftIns) PressKey(VK_INSERT, {ssShift});
        else PressKey('V', {ssCtrl});
    }

    TForm* Form = nullptr;
    TFloatEdit* Float = nullptr;
    TIntEdit* Int = nullptr;
    TEdit* Other = nullptr;
    int Exits = 0;
    // Lives as long as the fixture, from before SetUp until after TearDown. Its count keeps
    // growing through a test, so table loops remember the count before a step and compare the
    // difference.
    TMessageBoxRecorder Boxes;
};

TEST_F(EditsTest, FloatEditStartsAsMinimumWithOneDecimalRightAligned) {
    EXPECT_EQ(Float->Text(), QStringLiteral("0,0"));
    EXPECT_EQ(Float->Digits(), 1);
    EXPECT_EQ(Float->Min(), 0.0);
    EXPECT_EQ(Float->Max(), 100.0);
    EXPECT_EQ(Float->Alignment(), taRightJustify);
    // A null character means that no additional separator is set; the filter test passes 0 for the
    // same purpose.
    EXPECT_TRUE(Float->AdditionalDecimalSeparator().isNull());
    EXPECT_TRUE(Float->ErrorMessage().isEmpty());
    EXPECT_TRUE(Float->About().startsWith(QStringLiteral("TFloatEdit")));
    // Assigning the property is accepted but changes nothing: "x" does not show up and the text
    // still starts with the class name.
    Float->SetAbout(QStringLiteral("x"));
    EXPECT_TRUE(Float->About().startsWith(QStringLiteral("TFloatEdit")));
    // This platform aligns single-line edits: no multi-line window.
    EXPECT_TRUE(SingleLineEditsAlign());
    EXPECT_TRUE(Float->WindowStyle() & ES_RIGHT);
    EXPECT_FALSE(Float->WindowStyle() & ES_MULTILINE);
    // The form is already shown, so this checks that a later change of alignment reaches the
    // window style, with the centre bit replacing the right one and not joining it.
    Float->SetAlignment(taCenter);
    EXPECT_TRUE(Float->WindowStyle() & ES_CENTER);
    EXPECT_FALSE(Float->WindowStyle() & ES_RIGHT);
}

TEST_F(EditsTest, PlatformFlagFollowsTheVersion) {
    struct Case {
        // Stands for the success of the version query. When it is false the answer is false
        // whatever the version says, as in the last row, where NT 10.0 would otherwise align.
        bool ok;
        TPlatformVersion::TFamily family;
        int major, minor;
        bool aligns;
    } cases[] = {
        {true, TPlatformVersion::pfNT, 4, 0, false},     {true, TPlatformVersion::pfNT, 5, 0, true},
        {true, TPlatformVersion::pfNT, 10, 0, true},     {true, TPlatformVersion::pfWin9x, 4, 0, false},
        {true, TPlatformVersion::pfWin9x, 4, 10, true},  {true, TPlatformVersion::pfWin9x, 4, 90, true},
        {true, TPlatformVersion::pfWin9x, 5, 0, true},   {true, TPlatformVersion::pfOther, 10, 0, false},
        {false, TPlatformVersion::pfNT, 10, 0, false},
    };
    // The rows sit on both sides of each limit. NT aligns from 5.0 on. Win9x aligns from 4.10 on,
    // so 4.0 fails, 4.10 passes, and 5.0 passes although its minor number is 0. Any other family
    // is refused even at 10.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " " << c.major << "." << c.minor << " ok=" << c.ok);
        TPlatformVersion v;
        v.Family = c.family;
        v.Major = c.major;
        v.Minor = c.minor;
        EXPECT_EQ(PlatformAlignsSingleLineEdits(c.ok, v), c.aligns);
    }
    TPlatformVersion here;
    ASSERT_TRUE(QueryPlatformVersion(here));
    EXPECT_EQ(here.Family, TPlatformVersion::pfNT);
}

// Each character is judged by the text it would produce. With a maximum of 101, "102" goes in as
// 1, then 10, and the 2 is dropped because 102 is too large. A value under the minimum is let
// through while typing, since a lone 0 may be the start of 0,5; the exit check deals with it
// later.
TEST_F(EditsTest, FloatEditFiltersTypedCharacters) {
    struct Case {
        const char* name;
        int digits;
        double min, max;
        char16_t extraSeparator;
        const char16_t* typed;
        const char16_t* text;
    } cases[] = {
        {"digits", 1, 0, 1000, 0, u"123", u"123"},
        {"third decimal dropped", 2, 0, 100, 0, u"1,234", u"1,23"},
        {"second separator refused", 2, 0, 100, 0, u"1,2,3", u"1,23"},
        {"separator refused with no decimals", 0, 0, 100, 0, u"1,5", u"15"},
        {"minus then digit", 1, -10, 10, 0, u"-5", u"-5"},
        {"minus after digit refused", 1, -10, 10, 0, u"5-", u"5"},
        {"separator alone", 1, 0, 10, 0, u",7", u"0,7"},
        {"over maximum refused", 1, 0, 101, 0, u"102", u"10"},
        {"plus refused", 1, -10, 10, 0, u"+5", u"5"},
        {"letters and blanks refused", 1, 0, 100, 0, u"1a x;2", u"12"},
        {"Cyrillic refused", 1, 0, 100, 0, u"1бж2", u"12"},
        {"letter beyond the Cyrillic block refused", 1, 0, 100, 0, u"1ё2", u"12"},
        {"point is no separator", 1, 0, 100, 0, u"1.5", u"15"},
        {"additional separator", 1, 0, 100, u'.', u"1.5", u"1,5"},
        {"additional separator once", 2, 0, 100, u'.', u"1.2.3", u"1,23"},
        {"exponent letter alone refused", 1, 0, 100, 0, u"1E", u"1"},
        {"zero under the minimum accepted", 4, 0.0001, 1000, 0, u"0", u"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The minimum is dropped far down first because SetMax throws when the new maximum is
        // below the current minimum, and SetMin throws in the opposite case. In this order any
        // row's range can follow any other's.
        Float->SetMin(-1e9);
        Float->SetMax(c.max);
        Float->SetMin(c.min);
        Float->SetDigits(Byte(c.digits));
        // The additional separator is only another key for the comma: with '.' set, typing 1.5
        // shows 1,5. It also counts as the one separator allowed, so the second point in 1.2.3 is
        // dropped.
        Float->SetAdditionalDecimalSeparator(QChar(c.extraSeparator));
        EnterFloat();
        // Entering selects the whole text, so the first accepted character replaces the old value.
        // The expected texts depend on this.
        EXPECT_EQ(Float->SelLength(), Float->Text().size());
        TypeText(QString::fromUtf16(c.typed));
        EXPECT_EQ(Float->Text(), QString::fromUtf16(c.text));
        EXPECT_EQ(Float->ReadTextValue(), QString::fromUtf16(c.text));
        // Puts the value of entry back, so that the next EnterFloat does not leave the edit with
        // half-typed text in it.
        PressKey(VK_ESCAPE);
    }
}

// A lone minus or comma is completed with a zero, and that zero is selected so that the next digit
// overwrites it. Minus gives "-0" with the selection at 1, and 5 turns it into "-5"; a comma gives
// "0,0" with the selection at 2, and 7 turns it into "0,7".
TEST_F(EditsTest, FloatEditMinusAndSeparatorAloneSelectTheZero) {
    struct Case {
        char16_t key;
        const char* text;
        int selStart;
        char16_t next;
        const char* after;
    } cases[] = {{u'-', "-0", 1, u'5', "-5"}, {u',', "0,0", 2, u'7', "0,7"}};
    // Brings -5 into the range. The second row starts by leaving the edit with that text, and the
    // exit must be accepted.
    Float->SetMin(-10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EnterFloat();
        TypeText(QString(QChar(c.key)));
        EXPECT_EQ(Float->Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(Float->SelStart(), c.selStart);
        EXPECT_EQ(Float->SelLength(), 1);
        TypeText(QString(QChar(c.next)));
        EXPECT_EQ(Float->Text(), QString::fromLatin1(c.after));
    }
    PressKey(VK_TAB);
    EXPECT_EQ(Float->Text(), QStringLiteral("0,7"));
    EXPECT_DOUBLE_EQ(Float->Value(), 0.7);
}

TEST_F(EditsTest, FloatEditTypingRaisesChange) {
    int changes = 0;
    Float->OnChange = [&](TObject*) { ++changes; };
    EnterFloat();
    TypeText(QStringLiteral("12x"));
    // The 1 and the 2 raise one change each, and replacing the selected text together with typing
    // the 1 counts once. The refused x raises none. The Backspace below makes the third.
    EXPECT_EQ(changes, 2);
    PressKey(VK_BACK);
    EXPECT_EQ(Float->Text(), QStringLiteral("1"));
    EXPECT_EQ(changes, 3);
}

TEST_F(EditsTest, FloatEditValidatesOnExit) {
    struct Case {
        const char* name;
        int digits;
        double min, max;
        double entered;
        const char16_t* typed;  // replaces the selected text; empty clears it
        bool byClick;
        // A refused exit has four effects checked together: focus stays, the value of entry comes
        // back, OnExit is not raised, and one box is shown. An accepted exit has none of them.
        bool refused;
        const char* text;
        double value;
    } cases[] = {
        {"decimals fixed", 2, 0, 100, 5, u"3", false, false, "3,00", 3},
        {"zero under the minimum", 4, 0.0001, 1000, 5, u"0", false, true, "5,0000", 5},
        {"zero under the minimum by click", 4, 0.0001, 1000, 5, u"0", true, true, "5,0000", 5},
        {"below the minimum", 1, 10, 100, 20, u"5", false, true, "20,0", 20},
        {"at the minimum", 1, 10, 100, 20, u"10", false, false, "10,0", 10},
        {"at the maximum", 1, 0, 101, 20, u"101", false, false, "101,0", 101},
        {"empty is the minimum", 2, 1, 100, 5, u"", false, false, "1,00", 1},
        {"minus zero", 1, 0, 100, 5, u"-", false, false, "0,0", 0},
    };
    Float->SetErrorMessage(ErrorText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Float->SetMin(-1e9);
        Float->SetMax(c.max);
        Float->SetMin(c.min);
        Float->SetDigits(Byte(c.digits));
        Float->SetValue(c.entered);
        EnterFloat();
        // Reset only after EnterFloat, because after a refused row Float still has the focus and
        // EnterFloat itself makes it exit once.
        Exits = 0;
        const int boxes = Boxes.Count();
        const String typed = QString::fromUtf16(c.typed);
        // The whole text is selected at this point, so a single Delete empties it. An empty edit
        // takes the minimum on exit: with a minimum of 1 and two decimals it shows 1,00.
        if (typed.isEmpty()) PressKey(VK_DELETE);
        else TypeText(typed);
        if (c.byClick) Click(Other);
        else PressKey(VK_TAB);
        ProcessEvents();
        // With a minimum of 0.0001 the typed 0 is too small, so the entered 5 returns as 5,0000. A
        // lone minus stands for zero and is shown as 0,0, without the sign.
        EXPECT_EQ(Float->Text(), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(Float->Value(), c.value);
        EXPECT_EQ(Float->Focused(), c.refused);
        EXPECT_EQ(Form->ActiveControl() == Float, c.refused);
        EXPECT_EQ(Exits, c.refused ? 0 : 1);
        EXPECT_EQ(Boxes.Count() - boxes, c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(Boxes.Last().Text, ErrorText);
            EXPECT_EQ(Float->SelLength(), Float->Text().size());
        }
    }
}

// The error message is empty by default. The exit is still refused and 50,0 comes back, but no box
// appears: the message text controls only the box, not the check.
TEST_F(EditsTest, RefusedExitWithoutErrorTextIsSilent) {
    Float->SetMin(10);
    Float->SetValue(50);
    EnterFloat();
    TypeText(QStringLiteral("5"));
    PressKey(VK_TAB);
    EXPECT_TRUE(Float->Focused());
    EXPECT_EQ(Float->Text(), QStringLiteral("50,0"));
    EXPECT_EQ(Boxes.Count(), 0);
}

TEST_F(EditsTest, EscRestoresTheValueOfEntry) {
    struct Case {
        int digits;
        double entered;
        const char* typed;
        const char* beforeEsc;
        const char* afterEsc;
    } cases[] = {
        {1, 12.5, "3", "3", "12,5"},
        {2, 7.25, "99,1", "99,1", "7,25"},
        {0, 40, "1", "1", "40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Digits are set before the value because the value is rounded to them for good. Under the
        // one decimal left by the first row, 7.25 would become 7.3, and switching to two decimals
        // could not bring it back.
        Float->SetDigits(Byte(c.digits));
        Float->SetValue(c.entered);
        EnterFloat();
        TypeText(QString::fromLatin1(c.typed));
        EXPECT_EQ(Float->Text(), QString::fromLatin1(c.beforeEsc));
        // Esc goes back to the value held when focus came in, formatted again with the current
        // digits, and selects it all. Focus does not move.
        PressKey(VK_ESCAPE);
        EXPECT_EQ(Float->Text(), QString::fromLatin1(c.afterEsc));
        EXPECT_EQ(Float->SelLength(), Float->Text().size());
        EXPECT_TRUE(Float->Focused());
    }
}

TEST_F(EditsTest, EnterCallsOnEnterPressAndIsNotTyped) {
    int presses = 0;
    Float->OnEnterPress = [&](TObject* Sender, WideChar& Key) {
        EXPECT_EQ(Sender, Float);
        EXPECT_EQ(Key.unicode(), 13);
        ++presses;
    };
    EnterFloat();
    TypeText(QStringLiteral("42"));
    PressKey(VK_RETURN);
    EXPECT_EQ(presses, 1);
    // The text stays 42 and not 42,0: Enter calls the handler but does not fix the decimals as
    // leaving the edit does.
    EXPECT_EQ(Float->Text(), QStringLiteral("42"));
}

// A paste is judged by the whole text it would give, not by the clipboard alone. Starting from 1,5
// with the caret after the 1, pasting 0 gives 10,5 and is kept, while x gives 1x,5 and leaves text
// and caret as they were. A number above the maximum becomes the maximum at once.
TEST_F(EditsTest, PasteKeepsNumbersAndRefusesTheRest) {
    struct Case {
        const char* name;
        const char16_t* clip;
        bool selectAll;  // else the caret stands after the first character
        const char* text;
        int selStart, selLength;
    } cases[] = {
        {"number", u"55,5", true, "55,5", 4, 0},
        {"more decimals kept until exit", u"12,345", true, "12,345", 6, 0},
        {"over the maximum gives the maximum", u"500", true, "101,0", 0, 0},
        {"exponent over the maximum", u"1E5", true, "101,0", 0, 0},
        {"not a number", u"abc", true, "1,5", 0, 3},
        {"not a number in the middle", u"x", false, "1,5", 1, 0},
        {"point in the Russian profile", u"1.5", true, "1,5", 0, 3},
        {"empty", u"", true, "1,5", 0, 3},
        {"digit in the middle", u"0", false, "10,5", 2, 0},
    };
    Float->SetMax(101);
    for (bool shiftIns : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (shiftIns ? " (Shift+Ins)" : " (Ctrl+V)"));
            Float->SetValue(1.5);
            EnterFloat();
            // Home drops the selection made on entry, and one step right puts the caret between
            // the 1 and the comma.
            if (!c.selectAll) {
                PressKey(VK_HOME);
                PressKey(VK_RIGHT);
            }
            Paste(QString::fromUtf16(c.clip), shiftIns);
            EXPECT_EQ(Float->Text(), QString::fromLatin1(c.text));
            // For the rows cut down to the maximum only the text is checked; their selection
            // columns are not compared.
            if (QString::fromLatin1(c.text) != QStringLiteral("101,0")) {
                EXPECT_EQ(Float->SelStart(), c.selStart);
                EXPECT_EQ(Float->SelLength(), c.selLength);
            }
            PressKey(VK_ESCAPE);
        }
    }
}

// Paste is looser than typing: it keeps extra decimals and values below the minimum until the edit
// is left. Then -5 is refused and 20,0 comes back, while 12,345 is rounded to 12,3 and 2,25 to
// 2,3, the half going up.
TEST_F(EditsTest, PastedValueOutsideTheRangeIsRefusedOnExit) {
    struct Case {
        const char* clip;
        bool refused;
        const char* text;
    } cases[] = {{"-5", true, "20,0"}, {"12,345", false, "12,3"}, {"2,25", false, "2,3"}, {"0,04", false, "0,0"}};
    Float->SetErrorMessage(ErrorText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        Float->SetValue(20);
        EnterFloat();
        const int boxes = Boxes.Count();
        Paste(QString::fromLatin1(c.clip), false);
        EXPECT_EQ(Float->Text(), QString::fromLatin1(c.clip));
        PressKey(VK_TAB);
        EXPECT_EQ(Float->Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(Float->Focused(), c.refused);
        EXPECT_EQ(Boxes.Count() - boxes, c.refused ? 1 : 0);
    }
}

// A value set by code is never refused; it is pulled into the range and rounded. 150 becomes 100,0
// and shows a box only if an error text is set. NaN ends at 0,0 and is reported in the same way.
// Rounding -0.04 must not leave a minus before the zero.
TEST_F(EditsTest, FloatValueSetByCode) {
    struct Case {
        const char* name;
        int digits;
        double min, max, value;
        bool withErrorText;
        const char* text;
        // What Value returns afterwards is the rounded number, 12.3 for 12.25, and not the one
        // passed in.
        double read;
        int boxes;
    } cases[] = {
        {"one decimal", 1, 0, 100, 12.25, true, "12,3", 12.3, 0},
        {"three decimals", 3, 0, 100, 0.5, true, "0,500", 0.5, 0},
        {"no decimals", 0, 0, 100, 41.5, true, "42", 42, 0},
        {"nine decimals", 9, 0.0001, 1000, 100, true, "100,000000000", 100, 0},
        {"negative", 2, -50, 50, -3.5, true, "-3,50", -3.5, 0},
        {"above the maximum", 1, 0, 100, 150, true, "100,0", 100, 1},
        {"below the minimum", 1, 0, 100, -1, true, "0,0", 0, 1},
        {"above the maximum, no error text", 1, 0, 100, 150, false, "100,0", 100, 0},
        {"rounds to minus zero", 1, -10, 10, -0.04, true, "0,0", 0, 0},
        {"not a number", 1, 0, 100, std::nan(""), true, "0,0", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Float->SetMin(-1e9);
        Float->SetMax(c.max);
        Float->SetMin(c.min);
        Float->SetDigits(Byte(c.digits));
        Float->SetErrorMessage(c.withErrorText ? ErrorText : String());
        // Taken after the range and digits are set, so that only boxes raised by SetValue are
        // counted.
        const int boxes = Boxes.Count();
        Float->SetValue(c.value);
        EXPECT_EQ(Float->Text(), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(Float->Value(), c.read);
        EXPECT_EQ(Boxes.Count() - boxes, c.boxes);
    }
}

TEST_F(EditsTest, FloatValueReadFromText) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"-", 0}, {",", 0}, {"E", 0}, {"", 0}, {"abc", -10}, {"500", 100},
                 {"-500", -10}, {"2,5", 2.5}, {"1E1", 10}, {"  3 ", 3}};
    // With a minimum of -10, zero and the minimum can be told apart. Unfinished input such as "-",
    // "," or "E", and empty text, read as 0, while "abc" reads as the minimum.
    Float->SetMin(-10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // SetText does not go through the key filter, so texts that could not be typed can be
        // tried as well.
        Float->SetText(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(Float->Value(), c.value);
    }
}

TEST_F(EditsTest, DigitsMinAndMaxRewriteTheValue) {
    Float->SetValue(12.25);
    EXPECT_EQ(Float->Text(), QStringLiteral("12,3"));
    Float->SetDigits(3);
    // The result is 12,300 and not 12,250, because the earlier rounding to one decimal changed the
    // value itself and not just its display.
    EXPECT_EQ(Float->Text(), QStringLiteral("12,300"));
    Float->SetDigits(40);
    // Digits are capped at 18 without an error, and the text then really has 18 characters after
    // the comma.
    EXPECT_EQ(Float->Digits(), 18);
    EXPECT_EQ(Float->Text().section(QLatin1Char(','), 1).size(), 18);
    Float->SetDigits(1);
    Float->SetMin(20);
    EXPECT_EQ(Float->Text(), QStringLiteral("20,0"));
    // Raises the maximum to 25.5 to make room for 25; the next SetMax then pulls the value down to
    // 21. The range left for the cases below is 20 to 21.
    Float->SetMax(15.5 + 10);
    Float->SetValue(25);
    Float->SetMax(21);
    EXPECT_EQ(Float->Text(), QStringLiteral("21,0"));
    struct Case {
        bool setMin;
        double v;
        const char* message;
    } cases[] = {{true, 30, "Minimum value must not be greater than maximum value !"},
                 {false, 10, "Maximum value must not be less than minimum value !"}};
    // Bounds that would cross throw and leave both old bounds in place, so the second case still
    // starts from 20 to 21.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            if (c.setMin) Float->SetMin(c.v);
            else Float->SetMax(c.v);
            // Reached only if the setter did not throw; without it a missing exception would go
            // unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
        EXPECT_EQ(Float->Min(), 20.0);
        EXPECT_EQ(Float->Max(), 21.0);
    }
}

// Between BeginLoad and Loaded the setters only store, and the getters return the raw values, so
// properties can arrive in any order. Loaded then puts the bounds in order and clamps the value:
// bounds of 20 and 10 would throw at other times, but here they become 10 and 20, and 15 stays
// valid.
TEST_F(EditsTest, ValuesSetWhileLoadingApplyAfterLoading) {
    struct Case {
        double min, max, value;
        const char* text;
        double loadedMin, loadedMax;
    } cases[] = {
        {0, 101, 55.5, "55,5", 0, 101},
        {20, 10, 15, "15,0", 10, 20},       // contradictory bounds are swapped
        {0.0001, 1000, 0, "0,0001", 0.0001, 1000},  // the value is clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TFloatEdit e(nullptr);
        e.BeginLoad();
        e.SetMax(c.max);
        e.SetMin(c.min);
        // Four decimals are needed for a minimum of 0.0001 to be visible; one decimal would show
        // 0,0.
        e.SetDigits(c.min == 0.0001 ? 4 : 1);
        e.SetValue(c.value);
        EXPECT_EQ(e.Value(), c.value);
        EXPECT_EQ(e.Min(), c.min);
        EXPECT_EQ(e.Max(), c.max);
        e.Loaded();
        EXPECT_EQ(e.Min(), c.loadedMin);
        EXPECT_EQ(e.Max(), c.loadedMax);
        EXPECT_EQ(e.Text(), QString::fromLatin1(c.text));
    }
}

TEST_F(EditsTest, IntEditFiltersKeysWithABeep) {
    {
        TIntEdit fresh(nullptr);
        EXPECT_EQ(fresh.Text(), QStringLiteral("0"));
        EXPECT_EQ(fresh.Width(), 33);
    }
    struct Case {
        const char16_t* typed;
        const char16_t* text;
        // One beep for each refused character. In "1,5" only the comma is refused, so the digits
        // join up as 15 with a single beep.
        int beeps;
    } cases[] = {
        {u"0123456789", u"0123456789", 0}, {u"-5", u"-5", 0}, {u"+7", u"+7", 0}, {u"1a2", u"12", 1},
        {u"1б", u"1", 1},                  {u"1,5", u"15", 1}, {u"1.5", u"15", 1}, {u" ", u"", 1},
        {u"ё", u"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        // Int may keep the focus from one row to the next, so its text is cleared here and the
        // selection on entry is not relied on.
        Int->SetText(String());
        Int->SetFocus();
        const int beeps = MessageBeepCount();
        TypeText(QString::fromUtf16(c.typed));
        EXPECT_EQ(Int->Text(), QString::fromUtf16(c.text));
        EXPECT_EQ(MessageBeepCount() - beeps, c.beeps);
    }
    Int->SetText(QStringLiteral("12"));
    Int->SetFocus();
    PressKey(VK_END);
    PressKey(VK_BACK);
    EXPECT_EQ(Int->Text(), QStringLiteral("1"));
}

// Ctrl+A is a command, not a character: the whole number is selected, with
// no beep, and the digit typed next replaces it.
TEST_F(EditsTest, CtrlASelectsTheWholeNumberAndTypingReplacesIt) {
    struct Case {
        // The base class lets both kinds of edit run through the same steps.
        TCustomEdit* edit;
        const char16_t* text;
        const char16_t* typed;
        const char16_t* shown;
    } cases[] = {{Int, u"85", u"5", u"5"}, {Int, u"-12", u"7", u"7"}, {Float, u"12,5", u"5", u"5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        c.edit->SetText(QString::fromUtf16(c.text));
        Other->SetFocus();
        c.edit->SetFocus();
        ASSERT_TRUE(c.edit->Focused());
        // Entry may already have selected everything. End clears that selection, so the checks
        // below can only pass if Ctrl+A itself selects the text.
        PressKey(VK_END);
        ASSERT_EQ(c.edit->SelLength(), 0);
        const int beeps = MessageBeepCount();
        PressKey('A', {ssCtrl});
        EXPECT_EQ(c.edit->SelStart(), 0);
        EXPECT_EQ(c.edit->SelLength(), int(QString::fromUtf16(c.text).size()));
        EXPECT_EQ(MessageBeepCount(), beeps);
        TypeText(QString::fromUtf16(c.typed));
        EXPECT_EQ(c.edit->Text(), QString::fromUtf16(c.shown));
    }
}

TEST_F(EditsTest, IntEditValue) {
    Int->SetFocus();
    TypeText(QStringLiteral("-5"));
    EXPECT_EQ(Int->Value(), -5);
    // Reading is limited to 32-bit values: -2147483648 is returned as it is, while 2147483648, one
    // above the upper limit, gives 0. Text that is not a whole number gives 0 as well, with no
    // exception.
    struct Case {
        const char* text;
        Int64 value;
    } cases[] = {{"42", 42},       {"-2147483648", -2147483648LL}, {"2147483648", 0}, {"abc", 0},
                 {"", 0},          {"+7", 7},                      {"1,5", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Int->SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(Int->Value(), c.value);
    }
    // Writing has no such limit, and 5000000000 is shown in full.
    struct Set {
        Int64 value;
        const char* text;
    } sets[] = {{0, "0"}, {250, "250"}, {-17, "-17"}, {5000000000LL, "5000000000"}};
    for (const Set& s : sets) {
        Int->SetValue(s.value);
        EXPECT_EQ(Int->Text(), QString::fromLatin1(s.text));
    }
}

TEST_F(EditsTest, FormWithBothEditsPicture) {
    Form->SetBorderStyle(bsDialog);
    Form->SetClientWidth(260);
    Form->SetClientHeight(100);
    Form->SetCaption(QStringLiteral("Параметры"));
    auto* l1 = new TLabel(Form);
    l1->SetParent(Form);
    l1->SetCaption(QStringLiteral("Rоп, Ом:"));
    l1->SetBounds(12, 14, 90, 13);
    Float->SetBounds(120, 10, 121, 21);
    // The maximum and the digits must come before the value: 100.0125 is above the default maximum
    // of 100, and with one decimal it would be rounded.
    Float->SetMax(101);
    Float->SetDigits(4);
    Float->SetValue(100.0125);
    auto* l2 = new TLabel(Form);
    l2->SetParent(Form);
    l2->SetCaption(QStringLiteral("Число отсчётов:"));
    l2->SetBounds(12, 44, 100, 13);
    Int->SetBounds(120, 40, 33, 21);
    Int->SetValue(10);
    Other->SetBounds(120, 70, 121, 21);
    Other->SetText(QStringLiteral("Текст"));
    EXPECT_EQ(Float->Text(), QStringLiteral("100,0125"));
    const String folder = SnapshotFolder();
    // The picture is saved only when a snapshot folder is given; otherwise the test ends with the
    // text check above.
    if (!folder.isEmpty()) {
        EXPECT_FALSE(SaveWindowPicture(Form, folder, QStringLiteral("edits_form")).isEmpty());
    }
}

}  // namespace
