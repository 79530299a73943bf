// The drop-downs of the data-aware edits read the way their edit reads, from
// their first showing on, whether the edit was read from the right before
// its drop-down was made or turned so afterwards: the calendar's weekend
// and its month arrows, a list's scroll bar and texts, the calculator's
// display, as a person sees them after opening them with the mouse or the
// keys. Hints read the way their control does.

#include "controls/CalculatorLx.h"
#include "controls/DBCtrlsLx.h"

#include "platform/ui/TestHooks.h"
#include "tests/controls/EditButtonClicks.h"
#include "tests/support/FormFixture.h"
#include "tests/support/ReadingSide.h"

#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

class DropDownReadingDirectionTest : public TFormFixture {
protected:
    DropDownReadingDirectionTest() : TFormFixture(420, 300) {}
    void SetUp() override {
        TFormFixture::SetUp();
        SetSysLocaleMiddleEast(true);
        Form->Show();
    }
    void TearDown() override {
        TFormFixture::TearDown();
        SetSysLocaleMiddleEast(false);
    }
    void ReadForm(bool Rtl) {
        Form->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
    }
    // A person clicks the edit's drop-down button where it shows.
    static void ClickButtonOnScreen(TCustomDBEditLx* Edit) {
        TControl* b = MainButtonOf(Edit);
        ASSERT_TRUE(ClickScreen(b->ClientToScreen(ButtonPoint(b, bpWholeLx))));
        ProcessEvents();
    }
    static void AltDown(TWinControl* Edit) {
        Edit->SetFocus();
        PressKey(VK_DOWN, {ssAlt});
        ProcessEvents();
    }
};

// Read from the right, the weekend columns stand at the left and the arrow
// at the left end of the title turns to the next month; from the left the
// other way round. The edit reads so before the calendar is made, or turns
// so while it exists.
TEST_F(DropDownReadingDirectionTest, TheDateEditsCalendarReadsAsItsEdit) {
    for (const bool startRtl : {false, true}) {
        ReadForm(startRtl);
        auto* e = new TDBDateTimeEditLx(Form);
        e->SetParent(Form);
        e->SetBounds(120, 10, 200, 21);
        ProcessEvents();
        for (const bool rtl : {startRtl, !startRtl}) {
            SCOPED_TRACE(std::string(startRtl ? "made right to left, " : "made left to right, ") +
                         (rtl ? "read from the right" : "read from the left"));
            ReadForm(rtl);
            ASSERT_EQ(e->UseRightToLeftAlignment(), rtl);
            // The first showing opens by the button, the next by the keys.
            if (rtl == startRtl) ClickButtonOnScreen(e);
            else AltDown(e);
            ASSERT_TRUE(e->CalendarVisible());
            auto* cal = static_cast<TPopupMonthCalendarLx*>(e->DropDownCalendar());
            const TSides weekend = CalendarWeekendSides(cal);
            EXPECT_GT(rtl ? weekend.Left : weekend.Right, 20);
            EXPECT_EQ(rtl ? weekend.Right : weekend.Left, 0);
            EXPECT_EQ(CalendarMonthStepAt(cal, true), rtl ? 1 : -1) << "the title's left arrow";
            EXPECT_EQ(CalendarMonthStepAt(cal, false), rtl ? -1 : 1) << "the title's right arrow";
            const String folder = SnapshotFolder();
            if (!folder.isEmpty() && rtl && rtl == startRtl)
                GrabScreen(TRect(0, 0, 420, 300)).save(folder + "/controls_date_calendar_right_to_left.png");
            PressKey(VK_ESCAPE);
            ProcessEvents();
            EXPECT_FALSE(e->CalendarVisible());
        }
        delete e;
        ProcessEvents();
    }
}

// A combo box's list and an edit's MRU list read from the right show their
// scroll bar at the left and their texts at the right; from the left the
// other way round.
TEST_F(DropDownReadingDirectionTest, TheEditsListsReadAsTheirEdit) {
    struct TCase {
        const char* Name;
        std::function<TCustomDBEditLx*()> Make;
        std::function<void(TCustomDBEditLx*, bool First)> Open;
        std::function<TWinControl*(TCustomDBEditLx*)> List;
        int Frame;  // the list's drawn frame
    };
    const TCase cases[] = {
        {"combo box",
         [this] {
             auto* c = new TDBComboBoxLx(Form);
             for (int i = 1; i <= 20; ++i) c->Items()->Add(QStringLiteral("Пункт %1").arg(i));
             return c;
         },
         [](TCustomDBEditLx* e, bool First) {
             if (First) ClickButtonOnScreen(e);
             else AltDown(e);
         },
         [](TCustomDBEditLx* e) -> TWinControl* {
             auto* c = static_cast<TDBComboBoxLx*>(e);
             return c->ListVisible() ? c->PopupListbox() : nullptr;
         },
         2},
        {"MRU list",
         [this] {
             auto* m = new TDBEditLx(Form);
             m->MRUList()->SetActive(true);
             for (int i = 1; i <= 20; ++i) m->MRUList()->Items()->Add(QStringLiteral("Пункт %1").arg(i));
             return m;
         },
         [](TCustomDBEditLx* e, bool) {
             e->SetFocus();
             e->SetText(String());
             TypeText(QStringLiteral("П"));
             ProcessEvents();
         },
         [](TCustomDBEditLx* e) -> TWinControl* { return e->MRUList()->DroppedDown() ? e->MRUListControl() : nullptr; },
         1},
    };
    for (const TCase& c : cases) {
        for (const bool startRtl : {false, true}) {
            ReadForm(startRtl);
            TCustomDBEditLx* e = c.Make();
            e->SetParent(Form);
            e->SetBounds(120, 10, 200, 21);
            ProcessEvents();
            for (const bool rtl : {startRtl, !startRtl}) {
                SCOPED_TRACE(std::string(c.Name) + (startRtl ? ", made right to left, " : ", made left to right, ") +
                             (rtl ? "read from the right" : "read from the left"));
                ReadForm(rtl);
                c.Open(e, rtl == startRtl);
                TWinControl* list = c.List(e);
                ASSERT_TRUE(list && list->Handle()->isVisible());
                ExpectListReads(list, rtl, true, c.Frame);
                const String folder = SnapshotFolder();
                if (!folder.isEmpty() && rtl && rtl == startRtl)
                    GrabScreen(TRect(0, 0, 420, 300))
                        .save(folder + "/controls_" + QString::fromLatin1(c.Name).replace(' ', '_') +
                              "_right_to_left.png");
                PressKey(VK_ESCAPE);
                ProcessEvents();
                EXPECT_EQ(c.List(e), nullptr);
            }
            delete e;
            ProcessEvents();
        }
    }
}

// The calculator's display shows its number at the right when read from
// the left, at the left when read from the right.
TEST_F(DropDownReadingDirectionTest, TheCalculatorsDisplayReadsAsItsEdit) {
    for (const bool startRtl : {false, true}) {
        ReadForm(startRtl);
        auto* e = new TDBNumberEditLx(Form);
        e->EditButton()->SetVisible(true);
        e->SetParent(Form);
        e->SetBounds(120, 10, 200, 21);
        ProcessEvents();
        for (const bool rtl : {startRtl, !startRtl}) {
            SCOPED_TRACE(std::string(startRtl ? "made right to left, " : "made left to right, ") +
                         (rtl ? "read from the right" : "read from the left"));
            ReadForm(rtl);
            if (rtl == startRtl) ClickButtonOnScreen(e);
            else AltDown(e);
            ASSERT_TRUE(e->CalculatorVisible());
            auto* calc = static_cast<TPopupCalculatorLx*>(e->GetDropDownCalculator());
            TypeText("12");
            ProcessEvents();
            ASSERT_EQ(calc->DisplayText(), "12");
            const QImage img = ScreenPictureOf(calc->Panel1);
            const TSides digits = SidesOf(img, TRect(2, 2, img.width() - 2, img.height() - 2), IsTextInk);
            EXPECT_GT(rtl ? digits.Left : digits.Right, 10);
            EXPECT_EQ(rtl ? digits.Right : digits.Left, 0);
            PressKey(VK_ESCAPE);
            ProcessEvents();
            EXPECT_FALSE(e->CalculatorVisible());
        }
        delete e;
        ProcessEvents();
    }
}

// A hint reads the way its control does: read from the right, the full
// stop that ends "Поверка." shows at the hint's left end.
TEST_F(DropDownReadingDirectionTest, AHintReadsAsItsControl) {
    const int savedPause = Application->HintPause();
    Application->SetHintPause(50);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "read from the right" : "read from the left");
        ReadForm(rtl);
        auto* e = new TDBEditLx(Form);
        e->SetParent(Form);
        e->SetBounds(120, 10, 200, 21);
        e->SetHint(QStringLiteral("Поверка."));
        e->SetShowHint(true);
        ProcessEvents();
        ASSERT_TRUE(MoveMouseScreen(e->ClientToScreen(TPoint(100, 8))));
        ASSERT_TRUE(WaitFor([] {
            return Application->HintWindow() && Application->HintWindow()->View() &&
                   Application->HintWindow()->View()->isVisible();
        }));
        const QImage img = ScreenPictureOf(Application->HintWindow());
        // The ink of the hint's first column of text: a full stop is a dot
        // on the base line, the "П" a whole stem.
        int first = -1, inkRows = 0;
        for (int x = 1; x < img.width() - 1 && first < 0; ++x)
            for (int y = 1; y < img.height() - 1; ++y)
                if (IsTextInk(img.pixel(x, y))) first = x;
        ASSERT_GE(first, 0);
        for (int y = 1; y < img.height() - 1; ++y)
            inkRows += IsTextInk(img.pixel(first, y)) || IsTextInk(img.pixel(first + 1, y)) ? 1 : 0;
        if (rtl) EXPECT_LE(inkRows, 3) << "the full stop comes first";
        else EXPECT_GE(inkRows, 6) << "the letter comes first";
        Application->CancelHint();
        ASSERT_TRUE(MoveMouseScreen(Form->ClientToScreen(TPoint(5, 200))));
        delete e;
        ProcessEvents();
    }
    Application->SetHintPause(savedPause);
}

}  // namespace
