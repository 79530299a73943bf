// The date/time edit under the Russian profile: formats and masks, typing
// through the mask with completion on leaving, format errors, stepping, and
// picking in the drop-down calendar.

#include "controls/DBCtrlsLx.h"

#include "platform/core/SysUtils.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/TestHooks.h"
#include "tests/controls/EditButtonClicks.h"
#include "tests/controls/PictureChecks.h"
#include "tests/support/CalendarDay.h"
#include "tests/support/FormFixture.h"
#include "tests/support/KeyByKey.h"
#include "tests/support/ReadingSide.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ScopedDesktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QWidget>

using namespace TestHooks;

namespace {

class DBDateTimeEditTest : public TFormFixture {
protected:
    DBDateTimeEditTest() : TFormFixture(320, 260) {}
    void SetUp() override {
        Saved = FormatSettings();
        SetFormatSettings(TFormatSettings::Russian());
        TFormFixture::SetUp();
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Edit = new TDBDateTimeEditLx(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 40, 150, 21);
        Form->Show();
        Other->SetFocus();
        ProcessEvents();
    }
    void TearDown() override {
        TFormFixture::TearDown();
        SetFormatSettings(Saved);
    }
    void Enter() {
        Edit->SetFocus();
        ProcessEvents();
    }
    void Leave() {
        Other->SetFocus();
        ProcessEvents();
    }
    static int Today(int Part) {
        int y, m, d;
        DecodeDate(Date(), y, m, d);
        return Part == 0 ? y : Part == 1 ? m : d;
    }
    TFormatSettings Saved;
    TEdit* Other = nullptr;
    TDBDateTimeEditLx* Edit = nullptr;
};

TEST_F(DBDateTimeEditTest, DefaultFormatsFollowTheLocale) {
    const struct {
        const char* ShortDate;
        TDateTimeKindLx Kind;
        const char* Format;
        const char* Mask;
        const char* Display;
    } cases[] = {
        {"dd.MM.yyyy", dtkDateLx, "DD/MM/YYYY", "!99/99/9999;1; ", "DD/MM/YYYY"},
        {"M/d/yy", dtkDateLx, "MM/DD/YY", "!99/99/99;1; ", "MM/DD/YY"},
        {"yyyy-MM-dd", dtkDateLx, "YYYY/MM/DD", "!9999/99/99;1; ", "YYYY/MM/DD"},
        {"dd.MM.yyyy", dtkTimeLx, "HH:NN:SS", "!99:99:99;1; ", "HH:NN:SS"},
        {"dd.MM.yyyy", dtkDateTimeLx, "DD/MM/YYYY HH:NN:SS", "!99/99/9999 99:99:99;1; ", "DD/MM/YYYY' 'HH:NN:SS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        TFormatSettings fs = TFormatSettings::Russian();
        fs.ShortDateFormat = c.ShortDate;
        SetFormatSettings(fs);
        TDBDateTimeEditLx edit(nullptr);
        edit.SetKind(c.Kind);
        EXPECT_EQ(edit.EditFormat(), c.Format);
        EXPECT_EQ(edit.EditMask(), c.Mask);
        EXPECT_EQ(edit.DateTimeFormat(), c.Display);
    }
    EXPECT_EQ(Edit->ElementsMaskPos().Day.Pos, 1);
    EXPECT_EQ(Edit->ElementsMaskPos().Month.Pos, 4);
    EXPECT_EQ(Edit->ElementsMaskPos().Year.Pos, 7);
    EXPECT_EQ(Edit->ElementsMaskPos().Year.Length, 4);
    EXPECT_FALSE(Edit->ElementsMaskPos().Hour.Present);
}

TEST_F(DBDateTimeEditTest, EditFormatRulesAndErrors) {
    const struct {
        const char* Format;
        const char* Mask;     // empty: raises
        const char* Display;  // or the message
    } cases[] = {
        {"DD/MM/YYY", "", "Invalid datetime format element length: \"Y\""},
        {"DDD", "", "Element in EditFormat: \"DDD\" is too long. Pos: 3"},
        {"DD/MM/DD", "", "Duplicating datetime format element: \"D\""},
        {"YYYY-MM-DD \\HHH", "!9999-99-99 H99;1; ", "YYYY'-'MM'-'DD' H'HH"},
        {"\\D\\9 NN", "!D\\9 99;1; ", "'D9 'NN"},
        {"dd.mm.yy", "!99.99.99;1; ", "DD'.'MM'.'YY"},
        {"HH ч", "!99 ч;1; ", "HH' ч'"},
        {"NN#0", "!99\\#\\0;1; ", "NN'#0'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        TDateTimeElementsMaskPosLx pos;
        const String format = QString::fromUtf8(c.Format);
        if (*c.Mask == 0) {
            try {
                TCustomDBDateTimeEditLx::EditFormatToMask(format, pos);
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), c.Display);
            }
            EXPECT_THROW(Edit->SetEditFormat(format), Exception);
            EXPECT_EQ(Edit->Kind(), dtkCustomLx);
            continue;
        }
        EXPECT_EQ(TCustomDBDateTimeEditLx::EditFormatToMask(format, pos), QString::fromUtf8(c.Mask));
        EXPECT_EQ(TCustomDBDateTimeEditLx::EditFormatToDisplayFormat(format), QString::fromUtf8(c.Display));
    }
}

TEST_F(DBDateTimeEditTest, TypedDatesAreCompletedOnLeaving) {
    const auto cy = String::number(Today(0));
    const auto cm = String::number(Today(1)).rightJustified(2, u'0');
    const struct {
        const char* EditFormat;  // empty: the default date format
        const char* Keys;
        String Left;  // text after leaving
    } cases[] = {
        {"", "15032026", "15.03.2026"},
        {"", "31042026", "30.04.2026"},
        {"", "29022023", "28.02.2023"},
        {"", "15", "15." + cm + "." + cy},
        {"DD/MM/YY", "010170", "01.01.70"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Keys);
        if (*c.EditFormat) Edit->SetEditFormat(c.EditFormat);
        else Edit->SetKind(dtkDateLx);
        Edit->SetValue(Variant::Null());
        Enter();
        Edit->SetSelStart(0);
        TypeText(c.Keys);
        Leave();
        if (c.Left.isEmpty()) {
            EXPECT_TRUE(Edit->Value().IsNull());
            EXPECT_EQ(Edit->Text(), "  .  .    ") << "the blank mask";
        } else {
            EXPECT_EQ(Edit->Text(), c.Left);
        }
    }
    // Two-digit years fall into the hundred years from sixty years back.
    const int window = Today(0) - 60;
    EXPECT_EQ(TCustomDBDateTimeEditLx::ExpandTwoDigitYear(window % 100), window);
    EXPECT_EQ(TCustomDBDateTimeEditLx::ExpandTwoDigitYear((window - 1) % 100), window - 1 + 100);
    EXPECT_EQ(TCustomDBDateTimeEditLx::ExpandTwoDigitYear(1970), 1970);
}

TEST_F(DBDateTimeEditTest, InvalidTextRaisesAndKeepsTheValue) {
    Edit->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    try {
        Edit->ShowText("32.13.2026");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid datetime: \"32.13.2026\"");
    }
    EXPECT_DOUBLE_EQ(Edit->Value().AsDateTime(), EncodeDate(2026, 3, 15));
    Edit->ShowText("01.02.2027");
    EXPECT_DOUBLE_EQ(Edit->Value().AsDateTime(), EncodeDate(2027, 2, 1));
}

TEST_F(DBDateTimeEditTest, SteppingTheElementAtTheCaret) {
    const struct {
        const char* EditFormat;
        const char* Text;
        int Caret;
        bool Up;
        const char* Expect;
        int SelStart, SelLength;
    } cases[] = {
        {"DD/MM/YYYY", "31.01.2026", 0, true, "01.01.2026", 0, 2},
        {"DD/MM/YYYY", "01.01.2026", 1, false, "31.01.2026", 0, 2},
        {"DD/MM/YYYY", "15.12.2026", 3, true, "15.01.2026", 3, 2},
        {"DD/MM/YYYY", "15.12.2026", 2, true, "15.01.2026", 3, 2},  // at a separator: the next element
        {"DD/MM/YYYY", "15.12.9999", 8, true, "15.12.0001", 6, 4},
        {"HH:NN:SS", "00:10:00", 0, false, "23:10:00", 0, 2},
        {"HH:NN:SS", "00:59:00", 4, true, "00:00:00", 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Text << " @" << c.Caret);
        Edit->SetEditFormat(c.EditFormat);
        Enter();
        Edit->ShowText(c.Text);
        Edit->SetSelStart(c.Caret);
        Edit->SetSelLength(0);
        PressKey(c.Up ? VK_UP : VK_DOWN);
        EXPECT_EQ(Edit->Text(), c.Expect);
        EXPECT_EQ(Edit->SelStart(), c.SelStart);
        EXPECT_EQ(Edit->SelLength(), c.SelLength);
        Leave();
    }
}

TEST_F(DBDateTimeEditTest, TypedSeparatorJumpsToTheNextElement) {
    Enter();
    Edit->ShowText("15.03.2026");
    const struct {
        int Caret;
        int SelStart, SelLength;
    } cases[] = {{0, 3, 2}, {3, 6, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caret);
        Edit->SetSelStart(c.Caret);
        Edit->SetSelLength(0);
        TypeText(".");
        EXPECT_EQ(Edit->Text(), "15.03.2026");
        EXPECT_EQ(Edit->SelStart(), c.SelStart);
        EXPECT_EQ(Edit->SelLength(), c.SelLength);
    }
}

TEST_F(DBDateTimeEditTest, TimeOnlyEditKeepsTheFieldsDate) {
    auto* data = new TMemDataSet(Form);
    data->FieldDefs()->Add("At", ftDateTime);
    data->Open();
    data->Append();
    data->FieldByName("At")->SetAsDateTime(EncodeDate(2026, 5, 9) + EncodeTime(8, 15, 0, 0));
    data->Post();
    auto* source = new TDataSource(Form);
    source->SetDataSet(data);
    Edit->SetKind(dtkTimeLx);
    Edit->SetDataSource(source);
    Edit->SetDataField("At");
    EXPECT_EQ(Edit->Text(), "08:15:00");
    Enter();
    Edit->SelectAll();
    TypeText("173000");
    Leave();
    EXPECT_DOUBLE_EQ(data->FieldByName("At")->AsDateTime(), EncodeDate(2026, 5, 9) + EncodeTime(17, 30, 0, 0));
}

TEST_F(DBDateTimeEditTest, DatePickedInTheCalendarKeepsTheTime) {
    int closes = 0;
    bool lastAccept = true;
    Edit->OnCloseUp = [&](TObject*, bool Accept) {
        ++closes;
        lastAccept = Accept;
    };
    Edit->SetKind(dtkDateTimeLx);
    Edit->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15) + EncodeTime(10, 30, 0, 0)));
    Enter();
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Edit->CalendarVisible());
    auto* cal = static_cast<TPopupMonthCalendarLx*>(Edit->DropDownCalendar());
    EXPECT_DOUBLE_EQ(cal->Date(), EncodeDate(2026, 3, 15));
    EXPECT_GT(cal->Top(), Edit->ClientToScreen(TPoint(0, 0)).Y);
    // The edit keeps the focus; the keys move the calendar's day.
    PressKey(VK_NEXT);
    for (int i = 0; i < 5; ++i) PressKey(VK_RIGHT);
    EXPECT_DOUBLE_EQ(cal->Date(), EncodeDate(2026, 4, 20));
    PressKey(VK_RETURN);
    EXPECT_FALSE(Edit->CalendarVisible());
    EXPECT_FALSE(cal->Visible());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(lastAccept);
    EXPECT_DOUBLE_EQ(Edit->Value().AsDateTime(), EncodeDate(2026, 4, 20) + EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(Edit->Text(), "20.04.2026 10:30:00");

    // The button opens it as well; Esc leaves the value as it was.
    Click(Edit->EditButtonControls()[0].EditButtonControl, TPoint(4, 4));
    ASSERT_TRUE(Edit->CalendarVisible());
    PressKey(VK_PRIOR);
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(Edit->CalendarVisible());
    EXPECT_FALSE(lastAccept);
    EXPECT_DOUBLE_EQ(Edit->Value().AsDateTime(), EncodeDate(2026, 4, 20) + EncodeTime(10, 30, 0, 0));
}

// The keyboard may land in a part of the open calendar (a window system
// that activates a clicked pop-up puts it into the year box the calendar
// opens for a click on its year): the calendar stays open, the year box
// keeps Enter and Esc for itself there too, and when the calendar closes
// from inside it the keyboard is the edit's again.
TEST_F(DBDateTimeEditTest, ClosingTheCalendarGivesTheKeyboardBackFromInsideIt) {
    Edit->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    Enter();
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Edit->CalendarVisible());
    auto* cal = static_cast<TPopupMonthCalendarLx*>(Edit->DropDownCalendar());
    QWidget* year = cal->Calendar()->findChild<QWidget*>(QStringLiteral("qt_calendar_yearbutton"));
    ASSERT_TRUE(year);
    const QPoint yearAt = year->mapToGlobal(year->rect().center());
    ASSERT_TRUE(ClickScreen(TPoint(yearAt.x(), yearAt.y())));
    ProcessEvents();
    // The window system hands the keyboard to the clicked calendar.
    QApplication::setActiveWindow(cal->Handle());
    ProcessEvents();
    QWidget* inside = QApplication::focusWidget();
    ASSERT_TRUE(inside && !cal->Focused() && cal->Handle()->isAncestorOf(inside)) << "a part, not the day table";
    EXPECT_TRUE(Edit->CalendarVisible()) << "the keyboard inside the calendar keeps it open";
    // Esc there gives up the year typed, Enter takes it; the calendar stays.
    TypeText("1999");
    PressKey(VK_ESCAPE);
    ProcessEvents();
    EXPECT_TRUE(Edit->CalendarVisible()) << "the year box keeps Esc";
    EXPECT_FALSE(cal->YearBoxOpen());
    EXPECT_EQ(cal->Calendar()->yearShown(), 2026);
    ASSERT_TRUE(ClickScreen(TPoint(yearAt.x(), yearAt.y())));
    ProcessEvents();
    ASSERT_TRUE(cal->YearBoxOpen());
    ASSERT_TRUE(inside->hasFocus());
    TypeText("2027");
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_TRUE(Edit->CalendarVisible()) << "the year box keeps Enter";
    EXPECT_FALSE(cal->YearBoxOpen());
    EXPECT_EQ(cal->Calendar()->yearShown(), 2027);
    EXPECT_EQ(Edit->Text(), "15.03.2026");
    // The next Enter closes the calendar, taking its date.
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_FALSE(Edit->CalendarVisible());
    EXPECT_TRUE(Edit->Focused());
    EXPECT_FALSE(inside->hasFocus());
    // The keys reach the edit: the day steps up.
    Edit->SetSelStart(0);
    Edit->SetSelLength(0);
    PressKey(VK_UP);
    EXPECT_EQ(Edit->Text(), "16.03.2026");
}

// A click on the calendar's year opens its year box while the keyboard stays
// in the edit: the digits, Backspace, Enter and Esc typed then are the year
// box's, and the edit's date is left alone until the calendar closes.
TEST_F(DBDateTimeEditTest, TheCalendarsYearBoxTakesTheKeysTypedInTheEdit) {
    Edit->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    Enter();
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Edit->CalendarVisible());
    auto* cal = static_cast<TPopupMonthCalendarLx*>(Edit->DropDownCalendar());
    auto openYearBox = [&] {
        QWidget* year = cal->Calendar()->findChild<QWidget*>(QStringLiteral("qt_calendar_yearbutton"));
        ASSERT_TRUE(year && year->isVisible());
        const QPoint at = year->mapToGlobal(year->rect().center());
        ASSERT_TRUE(ClickScreen(TPoint(at.x(), at.y())));
        ProcessEvents();
        ASSERT_TRUE(Edit->CalendarVisible());
        ASSERT_TRUE(cal->YearBoxOpen());
    };
    openYearBox();
    EXPECT_TRUE(Edit->Focused());
    TypeText("2029");
    PressKey(VK_BACK);
    TypeText("8");
    EXPECT_EQ(Edit->Text(), "15.03.2026") << "the digits are the year box's";
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_TRUE(Edit->CalendarVisible()) << "Enter finishes the year, the calendar stays";
    EXPECT_FALSE(cal->YearBoxOpen());
    EXPECT_EQ(cal->Calendar()->yearShown(), 2028);
    // The calendar's own keys work again: the month moves on.
    PressKey(VK_NEXT);
    EXPECT_EQ(cal->Calendar()->monthShown(), 4);
    // Esc in the year box gives up the typed year, the calendar stays.
    const int shown = cal->Calendar()->yearShown();
    openYearBox();
    TypeText("1999");
    PressKey(VK_ESCAPE);
    ProcessEvents();
    EXPECT_TRUE(Edit->CalendarVisible());
    EXPECT_FALSE(cal->YearBoxOpen());
    EXPECT_EQ(cal->Calendar()->yearShown(), shown);
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(Edit->CalendarVisible());
    EXPECT_EQ(Edit->Text(), "15.03.2026");
}

// A calendar closed while its year box is open (by the edit's button, or by
// a click elsewhere) gives up the year typed there and opens again on its
// days, with its keys its own. In both reading directions.
TEST_F(DBDateTimeEditTest, ACalendarClosedWithItsYearBoxOpenOpensOnItsDays) {
    const TRightToLeftAllowed rightToLeft;
    Edit->EditButton()->SetVisible(true);
    Edit->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    for (const bool rtl : {false, true}) {
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        ASSERT_EQ(Edit->UseRightToLeftAlignment(), rtl);
        for (const bool byButton : {true, false}) {
            SCOPED_TRACE(std::string(rtl ? "right to left, " : "left to right, ") +
                         (byButton ? "closed by the button" : "closed by a click elsewhere"));
            Enter();
            PressKey(VK_DOWN, TShiftState{ssAlt});
            ASSERT_TRUE(Edit->CalendarVisible());
            auto* cal = static_cast<TPopupMonthCalendarLx*>(Edit->DropDownCalendar());
            ASSERT_TRUE(OpenCalendarYearBox(cal));
            TypeText("1987");
            TControl* to = byButton ? static_cast<TControl*>(Edit->EditButtonControls()[0].EditButtonControl) : Other;
            ASSERT_TRUE(ClickScreen(to->ClientToScreen(TPoint(to->Width() / 2, to->Height() / 2))));
            ProcessEvents();
            ASSERT_FALSE(Edit->CalendarVisible());
            Enter();
            PressKey(VK_DOWN, TShiftState{ssAlt});
            ASSERT_TRUE(Edit->CalendarVisible());
            EXPECT_FALSE(cal->YearBoxOpen()) << "the calendar opens on its days";
            EXPECT_EQ(cal->Calendar()->yearShown(), 2026);
            // Its keys are the days' again: Page Down turns the month.
            PressKey(VK_NEXT);
            EXPECT_EQ(cal->Calendar()->monthShown(), 4);
            PressKey(VK_ESCAPE);
            EXPECT_FALSE(Edit->CalendarVisible());
            EXPECT_EQ(Edit->Text(), "15.03.2026");
        }
    }
}

// The calendar sizes itself to a whole month in its font: after the edit's
// font grows, the next drop-down still shows the month's last week to its
// Sunday. In both reading directions.
TEST_F(DBDateTimeEditTest, TheCalendarShowsAWholeMonthInTheEditsNewFont) {
    const TRightToLeftAllowed rightToLeft;
    Edit->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        Edit->Font()->SetSize(8);
        ProcessEvents();
        ASSERT_EQ(Edit->UseRightToLeftAlignment(), rtl);
        Enter();
        PressKey(VK_DOWN, TShiftState{ssAlt});
        ASSERT_TRUE(Edit->CalendarVisible());
        auto* cal = static_cast<TPopupMonthCalendarLx*>(Edit->DropDownCalendar());
        const int small = cal->Width();
        PressKey(VK_ESCAPE);
        Edit->Font()->SetSize(16);
        ProcessEvents();
        PressKey(VK_DOWN, TShiftState{ssAlt});
        ProcessEvents();
        ASSERT_TRUE(Edit->CalendarVisible());
        EXPECT_GT(cal->Width(), small);
        const TSize need = cal->MinRequiredSize();
        EXPECT_EQ(cal->Width(), need.cx);
        EXPECT_EQ(cal->Height(), need.cy);
        EXPECT_GE(CalendarDayPoint(cal, EncodeDate(2026, 3, 29)).X, 0) << "the last Sunday shows";
        const String folder = SnapshotFolder();
        if (!folder.isEmpty())
            GrabScreen(TRect(0, 0, 500, 400)).save(folder + (rtl ? "/dateedit_calendar_big_font_rtl.png"
                                                                : "/dateedit_calendar_big_font.png"));
        PressKey(VK_ESCAPE);
        EXPECT_FALSE(Edit->CalendarVisible());
    }
}

// On a screen with less room above and below the edit than the calendar
// needs, the calendar still opens whole, against the side with more room;
// and where there is room again it opens whole there too. In both reading
// directions, opened by the keys and by the button.
TEST_F(DBDateTimeEditTest, ACalendarWithLittleRoomStillShowsAWholeMonth) {
    const TRightToLeftAllowed rightToLeft;
    const TWorkAreaHeight lowScreen(300);
    Edit->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    // Where the form goes for the edit's top to stand at a screen line.
    auto placeEditAt = [&](int ScreenTop) {
        const int offset = ScreenRectOf(Edit).Top - Form->Top();
        Form->SetBounds(200, ScreenTop - offset, Form->Width(), Form->Height());
        ProcessEvents();
        ASSERT_EQ(ScreenRectOf(Edit).Top, ScreenTop);
    };
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        ASSERT_EQ(Edit->UseRightToLeftAlignment(), rtl);
        const QSize whole = [&] {
            placeEditAt(60);
            Enter();
            PressKey(VK_DOWN, TShiftState{ssAlt});
            ProcessEvents();
            auto* cal = static_cast<TPopupMonthCalendarLx*>(Edit->DropDownCalendar());
            const TSize need = cal->MinRequiredSize();
            PressKey(VK_ESCAPE);
            return QSize(need.cx, need.cy);
        }();
        // 141 pixels above the edit, 139 below it: neither holds the month.
        ASSERT_GT(whole.height(), 141);
        const int aboveRoom = (300 - Edit->Height()) / 2 + 1;
        placeEditAt(aboveRoom);
        const TRect edit = ScreenRectOf(Edit);
        for (const bool byButton : {false, true}) {
            SCOPED_TRACE(byButton ? "opened by the button" : "opened by the keys");
            if (byButton) {
                ClickMainButton(Edit);
            } else {
                Enter();
                PressKey(VK_DOWN, TShiftState{ssAlt});
            }
            ProcessEvents();
            ASSERT_TRUE(Edit->CalendarVisible());
            auto* cal = static_cast<TPopupMonthCalendarLx*>(Edit->DropDownCalendar());
            TRect shown = ScreenRectOf(cal);
            EXPECT_EQ(QSize(shown.Width(), shown.Height()), whole) << "the whole month shows";
            EXPECT_EQ(shown.Bottom, edit.Top) << "above the edit, where the room is larger";
            EXPECT_EQ(rtl ? shown.Right : shown.Left, rtl ? edit.Right : edit.Left);
            PressKey(VK_ESCAPE);
            ProcessEvents();
            ASSERT_FALSE(Edit->CalendarVisible());
            // Back where the month has room under the edit.
            placeEditAt(60);
            Enter();
            PressKey(VK_DOWN, TShiftState{ssAlt});
            ProcessEvents();
            ASSERT_TRUE(Edit->CalendarVisible());
            shown = ScreenRectOf(cal);
            EXPECT_EQ(QSize(shown.Width(), shown.Height()), whole) << "whole again under the edit";
            EXPECT_EQ(shown.Top, ScreenRectOf(Edit).Bottom);
            const String folder = SnapshotFolder();
            if (!folder.isEmpty() && byButton)
                GrabScreen(TRect(0, 0, 500, 300)).save(folder + (rtl ? "/dateedit_calendar_little_room_rtl.png"
                                                                     : "/dateedit_calendar_little_room.png"));
            PressKey(VK_ESCAPE);
            placeEditAt(aboveRoom);
        }
    }
}

// Keys typed into the edit while the calendar is open move the calendar's
// day; Enter takes the day into the edit.
TEST_F(DBDateTimeEditTest, KeysPickADayInTheOpenCalendar) {
    const struct {
        const char* Name;
        std::vector<std::pair<Word, TShiftState>> Keys;
        int Year, Month, Day;
    } cases[] = {
        {"two right, one down", {{VK_RIGHT, {}}, {VK_RIGHT, {}}, {VK_DOWN, {}}}, 2026, 3, 24},
        {"left, up", {{VK_LEFT, {}}, {VK_UP, {}}}, 2026, 3, 7},
        {"page down", {{VK_NEXT, {}}}, 2026, 4, 15},
        {"page up twice", {{VK_PRIOR, {}}, {VK_PRIOR, {}}}, 2026, 1, 15},
        {"ctrl+end", {{VK_END, TShiftState{ssCtrl}}}, 2026, 3, 31},
        {"ctrl+home", {{VK_HOME, TShiftState{ssCtrl}}}, 2026, 3, 1},
        // Without Ctrl, End is the edit's own key.
        {"end", {{VK_END, {}}}, 2026, 3, 15},
    };
    Enter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Edit->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
        PressKey(VK_DOWN, TShiftState{ssAlt});
        ASSERT_TRUE(Edit->CalendarVisible());
        auto* cal = static_cast<TPopupMonthCalendarLx*>(Edit->DropDownCalendar());
        for (const auto& [key, shift] : c.Keys) PressKey(key, shift);
        EXPECT_EQ(cal->Calendar()->monthShown(), c.Month);
        EXPECT_TRUE(Edit->Focused());
        PressKey(VK_RETURN);
        EXPECT_FALSE(Edit->CalendarVisible());
        EXPECT_EQ(Edit->Text(), FormatDateTime("dd.mm.yyyy", EncodeDate(c.Year, c.Month, c.Day)));
    }
}

// Typed while the calendar is down, every character is the edit's, though
// "!", """, "%", "&", "'" and "(" carry the codes of the calendar's Page Up,
// Page Down, Left, Up, Right and Down; those keys still move the calendar
// (Right to the day shown right of the chosen one). With its year box open
// every character typed is the box's, which takes the digits only: the text
// behind stays as it was. A free-text edit, and a masked one whose mask
// refuses the marks; typed at full speed and key by key alike, in both
// reading directions.
TEST_F(DBDateTimeEditTest, TypedCharactersAreTheEditsWhileKeysMoveTheOpenCalendar) {
    const TRightToLeftAllowed rightToLeft;
    const String marks = QStringLiteral(" (пт) \"15%\" & 'март'!");
    const String yearMarks = QStringLiteral(".a$ф");
    for (const bool masked : {false, true}) {
        if (masked)
            Edit->SetKind(dtkDateLx);
        else
            Edit->SetEditFormat(String());
        for (const bool rtl : {false, true}) {
            Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
            ProcessEvents();
            ASSERT_EQ(Edit->UseRightToLeftAlignment(), rtl);
            String typedTexts[2];
            for (const bool fast : {true, false}) {
                SCOPED_TRACE(std::string(masked ? "masked, " : "free text, ") +
                             (rtl ? "right to left, " : "left to right, ") +
                             (fast ? "typed at full speed" : "key by key"));
                auto type = [fast](const String& Text) {
                    if (fast)
                        TypeText(Text);
                    else
                        TypeKeyByKey(Text);
                    ProcessEvents();
                };
                Edit->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
                Enter();
                ASSERT_EQ(Edit->Text(), "15.03.2026");
                PressKey(VK_DOWN, TShiftState{ssAlt});
                ASSERT_TRUE(Edit->CalendarVisible());
                auto* cal = static_cast<TPopupMonthCalendarLx*>(Edit->DropDownCalendar());
                ASSERT_TRUE(cal->Handle()->isVisible());
                PressKey(VK_END);
                type(marks);
                const String text = masked ? String("15.03.2026") : "15.03.2026" + marks;
                EXPECT_EQ(Edit->Text(), text) << "every character is the edit's";
                EXPECT_TRUE(Edit->CalendarVisible());
                EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2026, 3, 15)) << "the calendar stays on its day";
                EXPECT_EQ(cal->Calendar()->monthShown(), 3);
                // The keys move the calendar.
                PressKey(VK_NEXT);
                EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2026, 4, 15));
                PressKey(VK_DOWN);
                EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2026, 4, 22));
                // Right goes to the day shown right of the chosen one.
                const int right = cal->Calendar()->layoutDirection() == Qt::RightToLeft ? -1 : 1;
                PressKey(VK_RIGHT);
                EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2026, 4, 22 + right));
                PressKey(VK_LEFT);
                PressKey(VK_LEFT);
                EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2026, 4, 22 - right));
                PressKey(VK_UP);
                EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2026, 4, 15 - right));
                PressKey(VK_PRIOR);
                EXPECT_EQ(cal->Calendar()->selectedDate(), QDate(2026, 3, 15 - right));
                EXPECT_EQ(Edit->Text(), text) << "the keys leave the text alone";
                // The open year box takes what is typed, the digits only.
                ASSERT_TRUE(OpenCalendarYearBox(cal));
                type("20" + yearMarks + "29");
                EXPECT_TRUE(cal->YearBoxOpen());
                EXPECT_EQ(Edit->Text(), text) << "nothing typed in the year box reaches the edit";
                PressKey(VK_RETURN);
                ProcessEvents();
                EXPECT_TRUE(Edit->CalendarVisible());
                EXPECT_FALSE(cal->YearBoxOpen());
                EXPECT_EQ(cal->Calendar()->yearShown(), 2029);
                PressKey(VK_ESCAPE);
                EXPECT_FALSE(Edit->CalendarVisible());
                EXPECT_EQ(Edit->Text(), text);
                typedTexts[fast ? 0 : 1] = Edit->Text();
            }
            EXPECT_EQ(typedTexts[0], typedTexts[1]) << "typed fast and key by key alike";
        }
    }
    // A text no date can be read from is not left behind.
    Edit->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
}

// A press on the button opens the calendar; dragging on into it and
// releasing over a day chooses that day.
TEST_F(DBDateTimeEditTest, DragFromTheButtonToADayChoosesIt) {
    Edit->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    Enter();
    TControl* button = Edit->EditButtonControls()[0].EditButtonControl;
    ASSERT_TRUE(PressScreen(button->ClientToScreen(TPoint(4, 4))));
    ASSERT_TRUE(Edit->CalendarVisible());
    auto* cal = static_cast<TPopupMonthCalendarLx*>(Edit->DropDownCalendar());
    const TPoint day = CalendarDayPoint(cal, EncodeDate(2026, 3, 20));
    ASSERT_GE(day.X, 0);
    DragScreen(button->ClientToScreen(TPoint(4, 12)));
    DragScreen(cal->ClientToScreen(TPoint(day.X, 2)));
    DragScreen(cal->ClientToScreen(day));
    ReleaseScreen(cal->ClientToScreen(day));
    EXPECT_FALSE(Edit->CalendarVisible());
    EXPECT_EQ(Edit->Text(), "20.03.2026");
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(DBDateTimeEditTest, Snapshot) {
    const String folder = SnapshotFolder();
    Edit->SetValue(Variant::FromDate(EncodeDate(2026, 12, 12)));
    auto* both = new TDBDateTimeEditLx(Form);
    both->SetParent(Form);
    both->SetBounds(10, 10, 200, 21);
    both->SetKind(dtkDateTimeLx);
    both->SetValue(Variant::FromDate(EncodeDate(2026, 1, 2) + EncodeTime(3, 4, 5, 0)));
    Enter();
    PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Edit->CalendarVisible());
    ProcessEvents();
    const QImage form = WindowPicture(Form);
    EXPECT_EQ(form.size(), QSize(Form->Width(), Form->Height()));
    auto* cal = static_cast<TPopupMonthCalendarLx*>(Edit->DropDownCalendar());
    const QImage calendar = WindowPicture(cal);
    EXPECT_EQ(calendar.size(), QSize(cal->Width(), cal->Height()));
    // The raised frame, and the 12th marked in the highlight colour.
    EXPECT_TRUE(ShowsColor(calendar, 0, 0, cl3DLight));
    EXPECT_TRUE(ShowsColor(calendar, cal->Width() - 1, cal->Height() - 1, cl3DDkShadow));
    EXPECT_TRUE(ShowsColor(calendar, 1, 1, clBtnHighlight));
    const TPoint twelfth = CalendarDayPoint(cal, EncodeDate(2026, 12, 12));
    ASSERT_GE(twelfth.X, 0);
    const TPoint p = PicturePoint(cal, cal, twelfth);
    EXPECT_GT(CountColor(calendar, TRect(p.X - 6, p.Y - 6, p.X + 6, p.Y + 6), clHighlight), 20);
    if (!folder.isEmpty()) {
        EXPECT_FALSE(SaveWindowPicture(Form, folder, "controls_dbdatetimeedit").isEmpty());
        EXPECT_FALSE(SaveWindowPicture(cal, folder, "controls_dbdatetimeedit_calendar").isEmpty());
    }
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(Edit->CalendarVisible());
}

}  // namespace

namespace {

TEST_F(DBDateTimeEditTest, LeftAndRightLeaveASelectedElementAtItsEnds) {
    // With "12" selected, the masked cursor goes to the element's last (or
    // first) character, then the arrow moves on as it always does in a
    // masked edit, past the literal: Right lands on the year.
    Edit->SetEditFormat("DD/MM/YYYY");
    Enter();
    Edit->ShowText("15.12.2026");
    Edit->SetSelStart(3);
    Edit->SetSelLength(2);
    PressKey(VK_RIGHT);
    EXPECT_EQ(Edit->SelStart(), 6);
    EXPECT_EQ(Edit->SelLength(), 0);
    Edit->SetSelStart(3);
    Edit->SetSelLength(2);
    PressKey(VK_LEFT);
    EXPECT_LE(Edit->SelStart(), 3);
    EXPECT_EQ(Edit->Text(), "15.12.2026");
}

}  // namespace
