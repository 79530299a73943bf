// The number edit under the Russian profile (',' decimal, no-break space
// grouping): typing rules, limits and rounding, stepping, the display and
// edit formats, paste, and the calculator drop-down.

#include "controls/CalculatorLx.h"
#include "controls/DBCtrlsLx.h"

#include "platform/core/SysUtils.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/TestHooks.h"
#include "tests/controls/EditButtonClicks.h"
#include "tests/controls/CalculatorPicture.h"
#include "tests/controls/PictureChecks.h"
#include "tests/support/FormFixture.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// Looks like a plain space in a failure message, so the expected texts write it as an underscore
// and pass through Grouped.
const QChar Nbsp(0x00A0);

// "_" in an expected text stands for the thousand separator.
String Grouped(const char* Text) {
    String s = QString::fromUtf8(Text);
    // Every underscore is replaced, so an expected text cannot hold a real one.
    s.replace(QChar(u'_'), Nbsp);
    return s;
}

// Opens the popup's field, so a test can look at the calculator that the edit itself created.
class TProbeNumberEdit : public TDBNumberEditLx {
public:
    using TDBNumberEditLx::TDBNumberEditLx;
    using TCustomDBNumberEditLx::FDropDownCalculator;
};

// The expected commas and groups hold only under the Russian settings, which are global, so the
// fixture puts them in place for one test and then restores the old ones.
class DBNumberEditTest : public TFormFixture {
protected:
    DBNumberEditTest() : TFormFixture(320, 260) {}
    void SetUp() override {
        Saved = FormatSettings();
        // Done before the form is built, so the controls are created under the same settings they
        // are tested with.
        SetFormatSettings(TFormatSettings::Russian());
        TFormFixture::SetUp();
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Edit = new TProbeNumberEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 40, 150, 21);
        Form->Show();
        Other->SetFocus();
        ProcessEvents();
    }
    void TearDown() override {
        // The form goes first, while its settings are still in force; the restore then keeps the
        // comma out of tests that run later in the same process.
        TFormFixture::TearDown();
        SetFormatSettings(Saved);
    }
    // Entering switches the edit to its editing text, and Leave brings the display text back.
    void Enter() {
        Edit->SetFocus();
        ProcessEvents();
    }
    void Leave() {
        Other->SetFocus();
        ProcessEvents();
    }
    TFormatSettings Saved;
    TEdit* Other = nullptr;
    TProbeNumberEdit* Edit = nullptr;
};

TEST_F(DBNumberEditTest, TypingFollowsGroupingAndDecimalRules) {
    // Text and Value are both read while the edit still has the focus. They may differ: with a
    // maximum of 100, "150" stays on screen while the value is already 100.
    const struct {
        unsigned Places;
        const char* DisplayFormat;
        double Min, Max;
        const char* Keys;
        const char* Text;  // while focused
        double Value;      // NAN: Null
    } cases[] = {
        {2, ",0.00", 0, 0, "1234567", "1_234_567", 1234567},
        {2, "", 0, 0, "1234567", "1234567", 1234567},
        {2, "", 0, 0, "12.345", "12,34", 12.34},     // '.' types the comma, no third decimal
        {2, "", 0, 0, "12,5", "12,5", 12.5},
        {0, "", 0, 0, "12.5", "125", 125},           // no decimals: the separator is refused
        {2, "", 0, 0, "a1b-2", "12", 12},            // letters and a minus inside are dropped
        {2, "", 0, 0, "-7", "-7", -7},
        {2, "", 0, 100, "-", "-", 0},                // a lone minus is zero
        {2, "", 0, 100, "-5", "-", 0},               // no negatives in a non-negative range
        {2, "", 0, 100, "150", "150", 100},          // stored as the maximum
        {2, "", 10, 0, "5", "5", 10},                // only a minimum
        {2, "", 0, -5, "3", "3", -5},                // only a maximum
        {2, "", 0, 0, "", "", NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Keys);
        Edit->SetDecimalPlaces(c.Places);
        Edit->SetDisplayFormat(QString::fromUtf8(c.DisplayFormat));
        Edit->SetMinValue(c.Min);
        Edit->SetMaxValue(c.Max);
        // Empties the edit after the limits are set, so the keys of one case are not added to the
        // text of the one before.
        Edit->SetValue(Variant::Null());
        Enter();
        TypeText(QString::fromUtf8(c.Keys));
        EXPECT_EQ(Edit->Text(), Grouped(c.Text));
        // NAN is unequal even to itself, so it needs its own test; here it marks the case where
        // nothing was typed and the value must be Null.
        if (std::isnan(c.Value)) {
            EXPECT_TRUE(Edit->Value().IsNull());
        } else {
            ASSERT_FALSE(Edit->Value().IsNullOrEmpty());
            EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), c.Value);
        }
        // Gives up the focus so that the next case, with other formats and limits, starts with a
        // fresh entry.
        Leave();
    }
}

TEST_F(DBNumberEditTest, BackspaceAfterSeparatorOnlyMovesTheCaret) {
    Edit->SetDisplayFormat(",0.##");
    Enter();
    TypeText("1234");
    ASSERT_EQ(Edit->Text(), Grouped("1_234"));
    Edit->SetSelStart(2);  // just after the separator
    Edit->SetSelLength(0);
    // Deleting the separator would change nothing, since grouping 1234 puts it back at once. The
    // key steps over it instead, from position 2 to 1.
    PressKey(VK_BACK);
    EXPECT_EQ(Edit->Text(), Grouped("1_234"));
    EXPECT_EQ(Edit->SelStart(), 1);
    // The caret now stands behind the "1", so this press deletes a digit, and the remaining 234
    // needs no separator.
    PressKey(VK_BACK);
    EXPECT_EQ(Edit->Text(), "234");
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 234);
}

TEST_F(DBNumberEditTest, HalfTypedExponentHasNoValueAndNoError) {
    Enter();
    TypeText("1e");
    EXPECT_EQ(Edit->Text(), "1") << "a typed exponent letter alone is no number";
    Clipboard()->SetAsText("1e5");
    Edit->SelectAll();
    // A paste is judged as a whole number text, so the exponent that typing refuses gets in here
    // and gives 100000.
    Edit->Perform(WM_PASTE);
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 100000);
    // Leaves "1e", which typing cannot produce. Reading it must give Null and not raise a
    // conversion error in the middle of editing.
    EXPECT_NO_THROW(PressKey(VK_BACK));
    EXPECT_EQ(Edit->Text(), "1e");
    EXPECT_TRUE(Edit->Value().IsNull());
}

TEST_F(DBNumberEditTest, CheckValueLimitsAndRounds) {
    // When the minimum lies above the maximum, a zero side counts as not set: 10 and 0 is a
    // minimum alone, 0 and -5 a maximum alone. In 0 to 100 the zero is a real limit, so -3 becomes
    // 0. Ties round to the even digit: 0.125 gives 0.12, 0.375 gives 0.38, 2.5 gives 2. Scaling
    // 1e17 by 100 gives 1e19, more than a signed 64-bit integer holds, so the number is returned
    // unrounded.
    const struct {
        double Min, Max;
        unsigned Places;
        double X, Expect;
    } cases[] = {
        {0, 100, 2, 150, 100},  {0, 100, 2, -3, 0},      {10, 0, 2, 5, 10},     {10, 0, 2, 1e6, 1e6},
        {0, -5, 2, 3, -5},      {0, -5, 2, -9, -9},      {5, -5, 2, 0, 0},      // crossed, both set: free
        {0, 0, 2, 0.125, 0.12}, {0, 0, 2, 0.375, 0.38},  {0, 0, 0, 2.5, 2},     {0, 0, 0, 3.5, 4},
        {0, 0, 0, -2.5, -2},    {0, 0, 40, 0.123456789, 0.123456789},
        {0, 0, 2, 1e17, 1e17},  {0, 0, 20, 1, 1},        // beyond the 64-bit range: left as is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Min << " " << c.Max << " " << c.Places << " " << c.X);
        Edit->SetMinValue(c.Min);
        Edit->SetMaxValue(c.Max);
        Edit->SetDecimalPlaces(c.Places);
        // Called directly, so no typing rule or display format has a part in the result.
        EXPECT_DOUBLE_EQ(Edit->CheckValue(c.X), c.Expect);
    }
}

TEST_F(DBNumberEditTest, SteppingByKeysWheelAndSpinner) {
    Edit->SetIncrement(0.5);
    Enter();
    // Down from empty gives +0.5, not -0.5; the direction starts to matter from the second step.
    PressKey(VK_DOWN);
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 0.5) << "an empty edit starts at +Increment";
    PressKey(VK_UP);
    PressKey(VK_UP);
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 1.5);
    EXPECT_EQ(Edit->SelLength(), int(Edit->Text().size())) << "the stepped text is selected";
    // A negative wheel delta steps down, here from 1.5 to 1.0.
    Wheel(Edit, TPoint(5, 5), -120);
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 1.0);
    Edit->SetMaxValue(2);
    // Two presses take 1.0 to the maximum of 2.0, and the other three must have no effect.
    for (int i = 0; i < 5; ++i) PressKey(VK_UP);
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 2.0) << "stepping stops at the limit";
    Edit->EditButton()->SetStyle(ebsUpDownLx);
    Edit->EditButton()->SetVisible(true);
    ProcessEvents();
    ClickMainButton(Edit, bpLowerLx);
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 1.5);
    // In this style a press on the button steps the value and must not open the calculator.
    EXPECT_FALSE(Edit->CalculatorVisible());
    Edit->SetReadOnly(true);
    PressKey(VK_DOWN);
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 1.5) << "read-only does not step";
}

// The widths of the rows of black ink inside R of the picture, top to
// bottom, rows without ink left out.
std::vector<int> InkRows(const QImage& Image, const TRect& R) {
    std::vector<int> rows;
    for (int y = R.Top; y < R.Bottom; ++y) {
        int n = 0;
        // Pure black alone counts, so the button's face and shades do not disturb the widths. The
        // right and bottom edges of R are left out.
        for (int x = R.Left; x < R.Right; ++x) n += Image.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        if (n > 0) rows.push_back(n);
    }
    return rows;
}

// The arrows of the up-down button as a person sees them on edits of the
// usual heights: the upper half points up, the lower half down, each at
// least two rows high and widening by two pixels a row; a press on a half
// moves its arrow down by a pixel.
TEST_F(DBNumberEditTest, UpDownArrowsPointUpAndDownAtEveryHeight) {
    // The lowest button has less room in each half, so two rows are enough there and three are
    // required from 21 pixels on.
    const struct {
        int Height;
        bool Flat;
        int MinRows;
    } cases[] = {{17, false, 2}, {21, false, 3}, {25, false, 3}, {21, true, 3}, {25, true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Height << (c.Flat ? " flat" : ""));
        auto* spin = new TDBNumberEditLx(Form);
        spin->SetParent(Form);
        spin->SetBounds(170, 40, 120, c.Height);
        spin->SetFlat(c.Flat);
        spin->EditButton()->SetStyle(ebsUpDownLx);
        spin->EditButton()->SetVisible(true);
        ProcessEvents();
        TControl* button = spin->EditButtonControls()[0].EditButtonControl;
        // The grabbed picture starts at screen position 0, 0, so screen coordinates serve directly
        // as its pixel coordinates.
        const TPoint at = button->ClientToScreen(TPoint(0, 0));
        const int w = button->Width(), h = button->Height();
        // Rounded down, so an odd height leaves its middle row to neither half. With h = 21 the
        // half is 10: the upper area covers rows 2 to 7 and the lower one rows 13 to 18, six rows
        // each.
        const int half = h / 2;
        // Inside the faces' edges; the halves' own rows only.
        const TRect upper(at.X + 2, at.Y + 2, at.X + w - 2, at.Y + half - 2);
        const TRect lower(at.X + 2, at.Y + h - half + 2, at.X + w - 2, at.Y + h - 2);
        const QImage screen = GrabScreen(TRect(0, 0, 800, 600));
        const std::vector<int> up = InkRows(screen, upper), down = InkRows(screen, lower);
        ASSERT_GE(int(up.size()), c.MinRows);
        // The loop below indexes both lists with one counter, so unequal lengths have to stop the
        // test here.
        ASSERT_EQ(up.size(), down.size());
        // For three rows the widths are 1, 3, 5 in the upper half and 5, 3, 1 in the lower one.
        for (std::size_t i = 1; i < up.size(); ++i) {
            EXPECT_EQ(up[i], up[i - 1] + 2) << "the upper arrow widens downwards";
            EXPECT_EQ(down[i], down[i - 1] - 2) << "the lower arrow narrows downwards";
        }
        EXPECT_EQ(up.front(), 1);
        EXPECT_EQ(down.back(), 1);
        // Pressed, the upper arrow sits one row lower.
        auto tipRow = [&](const QImage& img) {
            for (int y = upper.Top; y < upper.Bottom; ++y)
                for (int x = upper.Left; x < upper.Right; ++x)
                    if (img.pixel(x, y) == qRgb(0, 0, 0)) return y;
            // Means no ink was found; the row count asserted above rules this out for the
            // unpressed picture.
            return -1;
        };
        const int tip = tipRow(screen);
        // Row 2 lies in the upper half. The button is held while the second picture is taken and
        // released at the same point afterwards.
        MouseDown(button, TPoint(w / 2, 2));
        const QImage pressed = GrabScreen(TRect(0, 0, 800, 600));
        MouseUp(button, TPoint(w / 2, 2));
        EXPECT_EQ(tipRow(pressed), tip + 1);
        // The cases share one place on the form, so an edit left behind would overlap the next
        // one.
        delete spin;
        ProcessEvents();
    }
}

TEST_F(DBNumberEditTest, EditFormatFromDisplayFormat) {
    // The editing format is the first section without its quoted text, and it ends where an
    // exponent begins. So "0.0e-000 x" keeps "0.0", and the space before a dropped suffix goes as
    // well.
    const struct {
        const char* Display;
        const char* Edit;
    } cases[] = {
        {",0.00", ",0.00"},
        {"#,##0.00 'руб.'", "#,##0.00"},
        {"0.0;(0.0);'ноль'", "0.0"},
        {"\"№\"0", "0"},
        {"0.00E+00", "0.00"},
        {"0.0e-000 x", "0.0"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCustomDBNumberEditLx::EditFormatFromDisplayFormat(QString::fromUtf8(c.Display)),
                  QString::fromUtf8(c.Edit))
            << c.Display;
}

TEST_F(DBNumberEditTest, DisplayAndEditTexts) {
    const struct {
        const char* DisplayFormat;
        bool Currency;
        double Value;
        const char* Unfocused;
        const char* Focused;
    } cases[] = {
        {"#,##0.00", false, 1234.5, "1_234,50", "1_234,50"},
        {"0.0 'мм'", false, 1234.56, "1234,6 мм", "1234,6"},
        {"", false, 1234.5, "1234,5", "1234,5"},
        {"", true, 1234.5, "1_234,50 ₽", "1_234,50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.DisplayFormat);
        Edit->SetDisplayFormat(QString::fromUtf8(c.DisplayFormat));
        Edit->Setcurrency(c.Currency);
        Edit->SetValue(Variant(c.Value));
        EXPECT_EQ(Edit->Text(), Grouped(c.Unfocused));
        Enter();
        EXPECT_EQ(Edit->Text(), Grouped(c.Focused));
        // Nothing was typed, so leaving must bring back exactly the text shown before.
        Leave();
        EXPECT_EQ(Edit->Text(), Grouped(c.Unfocused));
    }
    EXPECT_EQ(Edit->Alignment(), taRightJustify) << "an unbound number edit is right-aligned";
}

TEST_F(DBNumberEditTest, BoundEditPostsANumberAndTakesFieldSettings) {
    auto* data = new TMemDataSet(Form);
    data->FieldDefs()->Add("Temp", ftFloat);
    data->Open();
    auto* field = static_cast<TFloatField*>(data->FieldByName("Temp"));
    field->SetDisplayFormat("0.0");
    data->Append();
    field->SetAsFloat(21.25);
    data->Post();
    auto* source = new TDataSource(Form);
    source->SetDataSet(data);
    Edit->SetDataSource(source);
    Edit->SetDataField("Temp");
    EXPECT_EQ(Edit->DisplayFormat(), "0.0");
    // 21.25 shows as "21,3": the display rounds this tie up, whereas CheckValue rounds ties to the
    // even digit.
    EXPECT_EQ(Edit->Text(), "21,3");
    Enter();
    Edit->SelectAll();
    // Two decimals against a display format with one: the field must receive the full 18.75, and
    // "18,8" is merely how it looks afterwards.
    TypeText("18,75");
    // Return comes before the exit to show that it does not get in the way of the post. The field
    // is read after both, so the test does not say which of them wrote it.
    PressKey(VK_RETURN);
    Leave();
    EXPECT_DOUBLE_EQ(field->AsFloat(), 18.75);
    EXPECT_EQ(Edit->Text(), "18,8");
}

TEST_F(DBNumberEditTest, PasteOfANonNumberIsUndone) {
    Edit->SetValue(Variant(42.0));
    Enter();
    Edit->SelectAll();
    Clipboard()->SetAsText("12x");
    // No error may leave the paste; the text goes back to "42" as a whole, without keeping the
    // "12" that would have been valid.
    EXPECT_NO_THROW(Edit->Perform(WM_PASTE));
    EXPECT_EQ(Edit->Text(), "42");
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 42);
    Edit->SelectAll();
    Clipboard()->SetAsText("7,5");
    Edit->Perform(WM_PASTE);
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 7.5);
}

TEST_F(DBNumberEditTest, CalculatorDropDownGivesItsResult) {
    int closes = 0;
    bool lastAccept = false;
    Edit->OnCloseUp = [&](TObject*, bool Accept) {
        ++closes;
        lastAccept = Accept;
    };
    // The calculator opens with the edit's value, so the keys typed later work on 12.
    Edit->SetValue(Variant(12.0));
    Enter();
    PressKey(VK_DOWN, TShiftState{ssAlt});  // Alt+Down
    ASSERT_TRUE(Edit->CalculatorVisible());
    auto* calc = dynamic_cast<TPopupCalculatorLx*>(Edit->FDropDownCalculator);
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->Visible());
    EXPECT_EQ(calc->DisplayText(), "12");
    EXPECT_GT(calc->Top(), Edit->ClientToScreen(TPoint(0, 0)).Y) << "under the edit";
    // The focus is still on the edit, which hands its keys on while the popup is open: 12 * 3
    // gives 36.
    TypeText("*3");  // routed to the calculator
    PressKey(VK_RETURN);  // '=' first, the edit keeps the focus
    EXPECT_EQ(calc->DisplayText(), "36");
    // The first Return works out the result. A second one is needed to accept it if the popup is
    // still open, and the test allows both ways.
    if (Edit->CalculatorVisible()) PressKey(VK_RETURN);
    EXPECT_FALSE(Edit->CalculatorVisible());
    EXPECT_FALSE(calc->Visible());
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 36);
    // One closing must be reported once, even if Return was pressed twice.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(lastAccept);

    Edit->EditButton()->SetVisible(true);
    ProcessEvents();
    ClickMainButton(Edit);
    ASSERT_TRUE(Edit->CalculatorVisible());
    TypeText("1/0=");
    // The pointer was not fetched again, so the edit is expected to open the same popup object a
    // second time.
    EXPECT_EQ(calc->DisplayText(), "Error");
    PressKey(VK_RETURN);
    EXPECT_FALSE(Edit->CalculatorVisible());
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 36) << "an error of the calculator is not taken";
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Edit->CalculatorVisible());
    TypeText("+1");
    // Esc drops the pending "+1", so the edit keeps 36 and the close is reported as not accepted.
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(Edit->CalculatorVisible());
    EXPECT_DOUBLE_EQ(Edit->Value().AsDouble(), 36);
    EXPECT_FALSE(lastAccept);
}

TEST_F(DBNumberEditTest, Snapshot) {
    const String folder = SnapshotFolder();
    Edit->SetDisplayFormat("#,##0.00");
    Edit->SetValue(Variant(1234567.891));
    auto* spin = new TDBNumberEditLx(Form);
    spin->SetParent(Form);
    spin->SetBounds(170, 40, 120, 21);
    spin->EditButton()->SetStyle(ebsUpDownLx);
    spin->EditButton()->SetVisible(true);
    spin->SetValue(Variant(-5.25));
    auto* calcEdit = new TDBNumberEditLx(Form);
    calcEdit->SetParent(Form);
    calcEdit->SetBounds(10, 10, 150, 21);
    calcEdit->EditButton()->SetVisible(true);
    calcEdit->Setcurrency(true);
    calcEdit->SetValue(Variant(99.5));
    ProcessEvents();
    const QImage form = WindowPicture(Form);
    EXPECT_EQ(form.size(), QSize(Form->Width(), Form->Height()));
    // The drop-down button shows its arrow (the spin button's are checked
    // at every height on their own).
    {
        TControl* b = MainButtonOf(calcEdit);
        const TPoint at = PicturePoint(Form, b, TPoint(0, 0));
        // The area leaves out a border of two pixels, so the frame of the button cannot add to the
        // count.
        EXPECT_GE(CountColor(form, TRect(at.X + 2, at.Y + 2, at.X + b->Width() - 2, at.Y + b->Height() - 2), clBtnText),
                  9);
    }
    // The pictures are saved only when a folder is given; the checks on them run either way.
    if (!folder.isEmpty()) {
        EXPECT_FALSE(SaveWindowPicture(Form, folder, "controls_dbnumberedit").isEmpty());
    }
    ClickMainButton(calcEdit);
    // Stops here if nothing opened, because the popup is used through its pointer right below.
    ASSERT_TRUE(calcEdit->CalculatorVisible());
    auto* calc = static_cast<TPopupCalculatorLx*>(calcEdit->GetDropDownCalculator());
    ProcessEvents();
    // The popup is a window of its own and does not appear in the form's picture, so it gets a
    // separate one.
    const QImage popup = WindowPicture(calc);
    EXPECT_EQ(popup.size(), QSize(calc->Width(), calc->Height()));
    EXPECT_TRUE(ShowsColor(popup, 0, 0, cl3DDkShadow)) << "the popup's dark frame";
    EXPECT_TRUE(ShowsColor(popup, 1, 1, clBtnHighlight)) << "and its raised inner edge";
    ExpectClearKeySpansTwoRows(popup, calc, calc);
    if (!folder.isEmpty()) {
        EXPECT_FALSE(SaveWindowPicture(calc, folder, "controls_dbnumberedit_calculator").isEmpty());
    }
    // Esc goes to the focused control, so the edit that owns the popup must have the focus to pass
    // it on.
    calcEdit->SetFocus();
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(calcEdit->CalculatorVisible());
}

}  // namespace

namespace {

TEST_F(DBNumberEditTest, TheCaretHidesWhileTheCalculatorIsDown) {
    Enter();
    // Makes sure that the caret was visible first, so the change below comes from opening the
    // calculator.
    ASSERT_FALSE(CaretHidden(Edit->Handle()));
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Edit->CalculatorVisible());
    EXPECT_TRUE(CaretHidden(Edit->Handle()));
    // Qt takes the width of the text cursor from the style, and with zero no caret is drawn. This
    // checks the effect on the widget itself besides the hook's answer.
    EXPECT_EQ(Edit->Handle()->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, Edit->Handle()), 0);
    EXPECT_EQ(Edit->SelLength(), 0);
    PressKey(VK_ESCAPE);
    ASSERT_FALSE(Edit->CalculatorVisible());
    EXPECT_FALSE(CaretHidden(Edit->Handle()));
    // The width has to come back too, or the edit would stay without a caret after the popup
    // closes.
    EXPECT_GT(Edit->Handle()->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, Edit->Handle()), 0);
}

TEST_F(DBNumberEditTest, FixedPointFieldsGiveTheirLimits) {
    auto* ds = new TMemDataSet(Form);
    ds->FieldDefs()->Add("Sum", ftBCD, 4);
    ds->FieldDefs()->Add("Big", ftFMTBcd, 4);
    ds->Open();
    for (const char* name : {"Sum", "Big"}) {
        SCOPED_TRACE(name);
        // Both field types are expected to share this class, through which the limits are set
        // below.
        auto* f = dynamic_cast<TBCDField*>(ds->FieldByName(name));
        ASSERT_NE(f, nullptr);
        // The limits are whole numbers in units of 1/10000: 1234500 / 10000 = 123.45 and -50000 /
        // 10000 = -5. The edit must divide them, or its range would be ten thousand times too
        // wide.
        f->SetMaxValue(1234500);  // 123.45
        f->SetMinValue(-50000);   // -5
        f->SetCurrency(true);
        auto* src = new TDataSource(Form);
        src->SetDataSet(ds);
        Edit->SetDataSource(src);
        Edit->SetDataField(name);
        EXPECT_DOUBLE_EQ(Edit->MaxValue(), 123.45);
        EXPECT_DOUBLE_EQ(Edit->MinValue(), -5.0);
        EXPECT_TRUE(Edit->currency());
        // Unbinds the edit before the next field, so the second pass makes a new binding through a
        // source of its own.
        Edit->SetDataSource(nullptr);
    }
}

}  // namespace
