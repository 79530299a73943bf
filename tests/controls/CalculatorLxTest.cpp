// The calculator's state machine by key sequences, its keypad, and the
// drop-down's talk with its owner.

#include "controls/CalculatorLx.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"
#include "tests/controls/CalculatorPicture.h"
#include "tests/controls/PictureChecks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// "." in an expected text stands for the regional separator.
String Regional(const char* Text) {
    String s = QString::fromUtf8(Text);
    s.replace(QChar('.'), FormatSettings().DecimalSeparator);
    return s;
}

void Keys(TCalculatorLx& Calc, const char* Sequence) {
    for (const char* p = Sequence; *p; ++p) {
        // The step through unsigned char keeps a byte above 127 from being sign-extended into a
        // different key code.
        ushort k = ushort(static_cast<unsigned char>(*p));
        if (*p == '<') k = 8;   // backspace
        if (*p == '\n') k = 13;  // Enter
        if (*p == '.') k = FormatSettings().DecimalSeparator.unicode();
        Calc.ProcessKey(WideChar(k));
    }
}

// A percentage is taken of the first operand when adding: 50+10% adds 5 and gives 55, while 50*10%
// multiplies by 0.1 and gives 5. Entry stops at 15 digits, and a minus sign does not count: after
// 5I, fourteen more digits fit. Taking back the only digit of -5 leaves 0, not a lone minus. Once
// "Error" shows, digits and operators are ignored until a clear.
TEST(Calculator, KeySequences) {
    const struct {
        const char* Keys;
        const char* Display;
        // The caption of the equal key. It reads "=" only once the second operand has a digit, so
        // "2+" still shows "Ok" and "7+5" shows "=". After the result is computed it returns to
        // "Ok".
        const char* Equal;
    } cases[] = {
        {"7+5", "5", "="},
        {"7+5=", "12", "Ok"},
        {"7+5==", "12", "Ok"},
        {"50+10%", "55", "Ok"},
        {"50*10%", "5", "Ok"},
        {"8-3=", "5", "Ok"},
        {"1/0=", "Error", "Ok"},
        {"1/0=5+", "Error", "Ok"},
        {"1/0=C", "0", "Ok"},
        {"1/0=c7", "7", "Ok"},
        {"2+3\n", "5", "Ok"},
        {"2+", "2", "Ok"},
        {"1234567890123456", "123456789012345", "Ok"},
        {"5I1234567890123456", "-512345678901234", "Ok"},
        {"5I<", "0", "Ok"},
        {"123<", "12", "Ok"},
        {"9S", "3", "Ok"},
        {"4IS", "Error", "Ok"},
        {"4R", "0.25", "Ok"},
        {"0R", "Error", "Ok"},
        {"1.5*2=", "3", "Ok"},
        {"1..5", "1.5", "Ok"},
        {"7+.", "0.", "Ok"},     // a separator leaves the button as it was
        {"7+.5", "0.5", "="},
        {"7A", "7", "Ok"},
        {"7\x1b", "0", "Ok"},
    };
    for (const auto& c : cases) {
        // A new calculator for each row, so that no pending operator or error state reaches the
        // next one.
        TCalculatorLx calc(nullptr);
        Keys(calc, c.Keys);
        EXPECT_EQ(calc.DisplayText(), Regional(c.Display)) << c.Keys;
        EXPECT_EQ(calc.spEqual->Caption(), QString::fromUtf8(c.Equal)) << c.Keys;
    }
}

TEST(Calculator, KeypadLayoutAndClicks) {
    TCalculatorLx calc(nullptr);
    // These pixel figures hold at the design density; the calculator takes its scale from Screen
    // when it is constructed, as the pixels-per-inch test further down shows.
    EXPECT_EQ(calc.ClientWidth(), 184);
    EXPECT_EQ(calc.ClientHeight(), 127);
    const struct {
        int Tag;
        const char* Caption;
        TRect Bounds;
    } cases[] = {
        {1, "7", TRect(6, 29, 33, 51)},      {6, "C", TRect(151, 29, 178, 75)},
        {12, "Cancel", TRect(151, 52, 178, 74)}, {18, "<-", TRect(151, 77, 178, 99)},
        {23, "Ok", TRect(122, 101, 178, 123)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calc.Button(c.Tag)->Caption(), QString::fromUtf8(c.Caption)) << c.Tag;
        EXPECT_EQ(calc.Button(c.Tag)->BoundsRect(), c.Bounds) << c.Tag;
        EXPECT_TRUE(calc.Button(c.Tag)->Flat());
    }
    // "C" spans two rows; "Cancel" lies under it, hidden: the keys a person
    // sees do not overlap.
    EXPECT_FALSE(calc.Button(12)->Visible());
    // Starting b at a + 1 compares each pair once and no key with itself.
    for (int a = 1; a <= 23; ++a)
        for (int b = a + 1; b <= 23; ++b) {
            // Without this skip the pair 6 and 12 would fail: "C" covers rows 29 to 75 and the
            // hidden "Cancel" 52 to 74 in the same columns.
            if (!calc.Button(a)->Visible() || !calc.Button(b)->Visible()) continue;
            TRect both;
            EXPECT_FALSE(IntersectRect(both, calc.Button(a)->BoundsRect(), calc.Button(b)->BoundsRect()))
                << calc.Button(a)->Caption().toStdString() << " and " << calc.Button(b)->Caption().toStdString();
        }
}

// Each key is what a click in its middle reaches, and the clicks do what
// their keys say.
TEST(Calculator, AClickInTheMiddleOfAKeyReachesIt) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 230, 200);
    auto* calc = new TCalculatorLx(&form);
    calc->SetParent(&form);
    calc->SetBounds(10, 10, calc->Width(), calc->Height());
    form.Show();
    // The window has to be shown and its events handled before widgets can be looked up by screen
    // position.
    TestHooks::ProcessEvents();
    // Gives screen coordinates, because both the window lookup and ClickScreen work in them.
    auto middle = [&](int Tag) {
        TSpeedButtonLx* b = calc->Button(Tag);
        return b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2));
    };
    for (int tag = 1; tag <= 23; ++tag) {
        if (tag == 12) continue;  // "Cancel" lies hidden under "C"
        const TPoint p = middle(tag);
        QWidget* top = TestHooks::WindowAtScreen(p);
        ASSERT_NE(top, nullptr);
        // childAt skips hidden widgets, so this compares the widget that would really get the
        // click with the key's own view.
        EXPECT_EQ(top->childAt(top->mapFromGlobal(QPoint(p.X, p.Y))), calc->Button(tag)->View())
            << calc->Button(tag)->Caption().toStdString();
    }
    // The last key is captioned "Ok" at rest, but by then a second operand has been typed, so it
    // computes instead of accepting.
    for (int tag : {1, 22, 14, 23}) TestHooks::ClickScreen(middle(tag));  // 7 + 2 =
    EXPECT_EQ(calc->DisplayText(), "9");
    // Where "Cancel" lies, under the lower half of "C", "C" is clicked.
    TSpeedButtonLx* c = calc->Button(6);
    const TRect under = calc->Button(12)->BoundsRect();
    // The bounds of "Cancel" are relative to the calculator, so the calculator, not the button,
    // converts them. At design size the point is (164, 63), below the middle of "C" at 52.
    const TPoint lower = calc->ClientToScreen(TPoint((under.Left + under.Right) / 2, (under.Top + under.Bottom) / 2));
    QWidget* top = TestHooks::WindowAtScreen(lower);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->childAt(top->mapFromGlobal(QPoint(lower.X, lower.Y))), c->View());
    TestHooks::ClickScreen(lower);
    EXPECT_EQ(calc->DisplayText(), "0");
    TestHooks::ClickScreen(middle(1));
    TestHooks::ClickScreen(middle(6));
    EXPECT_EQ(calc->DisplayText(), "0");
    TestHooks::ClickScreen(middle(2));
    // PressKey names no target, so the calculator must hold the focus to receive the key.
    calc->SetFocus();
    TestHooks::PressKey(VK_DELETE);
    EXPECT_EQ(calc->DisplayText(), "0") << "Delete sends C";
}

TEST(Calculator, SizesFollowTheScreensPixelsPerInch) {
    const int saved = Screen->PixelsPerInch();
    Screen->SetPixelsPerInch(144);
    TCalculatorLx calc(nullptr);
    // Screen is shared by all tests, so the old density is put back at once, before an ASSERT
    // could leave the test early. The calculator keeps the 144 it read while being constructed.
    Screen->SetPixelsPerInch(saved);
    EXPECT_EQ(calc.PixelsPerInch(), 144);
    EXPECT_EQ(calc.Font()->Height(), MulDiv(-11, 144, 96));
    // The bitmap exists only to lend a canvas for measuring text. The layout scales by the ratio
    // of text heights, scaled font to design font, and not by 144/96 directly.
    TBitmap probe(1, 1);
    TFont design;
    probe.Canvas()->Font()->Assign(&design);
    const int d = probe.Canvas()->TextHeight("0");
    probe.Canvas()->Font()->Assign(calc.Font());
    const int th = probe.Canvas()->TextHeight("0");
    // If the font had not grown, the size checks below would pass without any scaling having taken
    // place.
    ASSERT_GT(th, d);
    EXPECT_EQ(calc.ClientWidth(), MulDiv(184, th, d));
    EXPECT_EQ(calc.ClientHeight(), MulDiv(127, th, d));
    // Position and size are rounded separately and then added. With text heights 19 and 13, top 29
    // becomes 42 and height 22 becomes 32, so the bottom is 74, whereas scaling the bottom edge 51
    // directly would give 75.
    EXPECT_EQ(calc.Button(1)->BoundsRect(),
              TRect(MulDiv(6, th, d), MulDiv(29, th, d), MulDiv(6, th, d) + MulDiv(27, th, d),
                    MulDiv(29, th, d) + MulDiv(22, th, d)));
    EXPECT_EQ(calc.Button(12)->Left(), MulDiv(151, th, d));
}

TEST(Calculator, WheelCopyAndPaste) {
    TCalculatorLx calc(nullptr);
    Keys(calc, "41");
    // 120 in the high word is one wheel notch forward, which adds one to the shown number.
    calc.Perform(WM_MOUSEWHEEL, MakeWParam(0, 120), 0);
    EXPECT_EQ(calc.DisplayText(), "42");
    // Codes 3 and 22 are the control characters that Ctrl+C and Ctrl+V produce.
    calc.ProcessKey(WideChar(3));
    EXPECT_EQ(Clipboard()->AsText(), "42");
    // The blanks around the number must be dropped, and the pasted value replaces the 42 instead
    // of being appended to it.
    Clipboard()->SetAsText(Regional("  2.5 "));
    calc.ProcessKey(WideChar(22));
    EXPECT_EQ(calc.DisplayText(), Regional("2.5"));
    Keys(calc, "1/0=");
    calc.Perform(WM_MOUSEWHEEL, MakeWParam(0, 120), 0);
    EXPECT_EQ(calc.DisplayText(), "Error") << "no wheel in the error state";
}

// An owner that records how its drop-down closed.
class TComboOwner : public TComponent, public IComboEditLx {
public:
    using TComponent::TComponent;
    // One entry for each CloseUp call, in order, so the checks cover how often the drop-down
    // closed as well as whether it accepted.
    std::vector<bool> Closed;
    void CloseUp(bool Accept) override { Closed.push_back(Accept); }
};

TEST(PopupCalculator, TalksToItsOwner) {
    TComboOwner owner(nullptr);
    // The owner passed here is also the one that gets the CloseUp calls, through its IComboEditLx
    // side.
    auto* popup = new TPopupCalculatorLx(&owner);
    IPopupCalculatorLx* intf = popup;
    EXPECT_TRUE(intf->GetFlat());
    EXPECT_EQ(popup->BorderWidthLx(), 2);
    intf->SetValue(Variant(12.5));
    EXPECT_EQ(popup->DisplayText(), Regional("12.5"));
    popup->ProcessKey(WideChar(13));
    EXPECT_EQ(owner.Closed, std::vector<bool>{true}) << "Enter right after opening accepts";

    // 2 + 3 Enter computes; the next Enter accepts.
    owner.Closed.clear();
    intf->SetValue(Variant::Null());
    Keys(*popup, "2+3");
    // False goes with the "=" caption: a calculation is pending, so the next Enter must compute
    // and leave the drop-down open.
    EXPECT_FALSE(intf->GetEnableEqualButtonIsOk());
    popup->ProcessKey(WideChar(13));
    EXPECT_TRUE(owner.Closed.empty());
    EXPECT_EQ(popup->DisplayText(), "5");
    // With the result showing, '=' accepts just as Enter did above.
    popup->ProcessKey(WideChar('='));
    EXPECT_EQ(owner.Closed, std::vector<bool>{true});
    EXPECT_EQ(intf->GetValue().AsDouble(), 5.0);

    owner.Closed.clear();
    popup->Perform(WM_KEYDOWN, VK_ESCAPE);
    popup->Perform(WM_USER + 101);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(owner.Closed, (std::vector<bool>{false, false}));
    // The answer 1 claims the key for the popup. Asking has a side effect, though: each query adds
    // its own entry, true for Return and false for Escape.
    EXPECT_EQ(popup->Perform(CM_WANTSPECIALKEY, VK_RETURN), 1);
    EXPECT_EQ(popup->Perform(CM_WANTSPECIALKEY, VK_ESCAPE), 1);
    EXPECT_EQ(owner.Closed, (std::vector<bool>{false, false, true, false})) << "the query closes as well";

    // Without the 3D look the border goes and the window shrinks by it.
    const int width = popup->Width();
    popup->SetCtl3D(false);
    EXPECT_EQ(popup->BorderWidthLx(), 0);
    EXPECT_EQ(popup->BorderWidth(), 0);
    // The client area keeps its 184 pixels, so the keys stay where they are and only the outer
    // window changes.
    EXPECT_EQ(popup->ClientWidth(), 184);
    EXPECT_LT(popup->Width(), width);
    popup->SetCtl3D(true);
    EXPECT_EQ(popup->BorderWidthLx(), 2);
    EXPECT_EQ(popup->Width(), width);

    Keys(*popup, "1/0=");
    // In the error state the value is a Variant of type varError, so a caller has to check the
    // type before reading a number from it.
    EXPECT_EQ(VarType(intf->GetValue()), varError);
    intf->SetFlat(false);
    EXPECT_FALSE(popup->Button(5)->Flat());
}

TEST(Calculator, Snapshot) {
    const String folder = SnapshotFolder();
    TForm form(nullptr);
    form.SetBounds(0, 0, 230, 200);
    auto* calc = new TCalculatorLx(&form);
    calc->SetParent(&form);
    calc->SetBounds(10, 10, calc->Width(), calc->Height());
    Keys(*calc, "12+3");
    form.Show();
    TestHooks::ProcessEvents();
    const QImage picture = TestHooks::WindowPicture(&form);
    EXPECT_EQ(picture.size(), QSize(form.Width(), form.Height()));
    auto at = [&](TControl* c, int X, int Y) { return PicturePoint(&form, c, TPoint(X, Y)); };
    // The display shows the typed digits at its right.
    const TPoint right = at(calc->TextBox, calc->TextBox->Width() - 12, 0);
    // Looks at a strip 12 pixels wide along the right edge, over the full height of the box, and
    // wants more than 5 pixels that differ from the window colour.
    EXPECT_GT(CountInk(picture, TRect(right.X, right.Y, right.X + 12, right.Y + calc->TextBox->Height()), clWindow), 5);
    ExpectClearKeySpansTwoRows(picture, &form, calc);
    // The picture is saved only when a snapshot folder is set; the checks above run either way.
    if (!folder.isEmpty()) {
        EXPECT_FALSE(TestHooks::SaveWindowPicture(&form, folder, "controls_calculator").isEmpty());
    }
}

}  // namespace
