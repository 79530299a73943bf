// The verification-protocol header dialog over `csm_data`: typed values kept
// across a restart of the program, lengths limited to the columns, the
// record kept in "RecNoCSM", the cache written in one batch at the close (a
// failed write keeps it and says so), Esc, the place on the screen, and the
// header changes of an extraction written by the program's end.
#include "tests/archivewin/ProgramFixture.h"

#include "controls/DBCtrlsLx.h"
#include "platform/core/IniFiles.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/StdCtrls.h"
#include "tests/archive/SqlProbe.h"

using namespace TestHooks;

namespace {

class HeaderDialogTest : public ProgramTest {
protected:
    TSqliteQuery* Header() const { return Dialog->ADOQueryCSM(); }
    static String DbFile() { return DataBaseFileName(); }
};

TEST_F(HeaderDialogTest, TypedHeaderIsKeptAcrossARestart) {
    Start();
    ASSERT_NE(Header(), nullptr);
    EXPECT_TRUE(Header()->Active());
    EXPECT_TRUE(Header()->IsEmpty());
    // What the operator types, field by field in tab order; the first key
    // on the empty table appends the row.
    const struct {
        TWinControl* Control;
        const char16_t* Typed;
        const char* Field;
        const char16_t* Stored;
    } fields[] = {
        {Dialog->E_NameCSM, u"ФБУ Тестовый ЦСМ", "NameCSM", u"ФБУ Тестовый ЦСМ"},
        {Dialog->E_dep, u"Отдел 12", "dep", u"Отдел 12"},
        {Dialog->E_numb, u"12/3", "numb", u"12/3"},
        {Dialog->DTE_data_protocol, u"12052023", "data_protocol", u"2023-05-12"},
        {Dialog->E_description, u"ООО 'Ромашка'", "description", u"ООО 'Ромашка'"},
        {Dialog->NE_temp, u"20,5", "temp", u"20.5"},
        {Dialog->NE_humidity, u"55", "humidity", u"55.0"},
        {Dialog->NE_pressure, u"101,3", "pressure", u"101.3"},
        {Dialog->NE_Uac, u"220", "Uac", u"220.0"},
        {Dialog->E_metodika, u"МИ 1695-87", "metodika", u"МИ 1695-87"},
        {Dialog->E_qualification, u"инженер", "qualification", u"инженер"},
        {Dialog->E_name, u"Иванов И.И.", "name", u"Иванов И.И."},
    };
    ASSERT_TRUE(WithDialog([&] {
        for (const auto& f : fields) {
            Focus(f.Control);
            TypeText(String::fromUtf16(f.Typed));
        }
        Focus(Dialog->M_means);
        TypeText(QStringLiteral("Мост Р3009"));
        PressKey(VK_RETURN);
        TypeText(QStringLiteral("Магазин Р4831"));
        Snapshot(Dialog, "header-dialog");
        PressKey(VK_ESCAPE);
    }));
    EXPECT_FALSE(Dialog->Visible());
    EXPECT_EQ(Boxes.Count(), 0);
    // Closing wrote the row, Esc included.
    EXPECT_FALSE(Header()->UpdatesPending());
    {
        TSqlProbe p(DbFile());
        ASSERT_EQ(p.Value("SELECT count(*) FROM csm_data"), "1");
        for (const auto& f : fields)
            EXPECT_TRUE(p.Value(QStringLiteral("SELECT %1 FROM csm_data").arg(QString::fromLatin1(f.Field)))
                            .startsWith(String::fromUtf16(f.Stored)))
                << f.Field;
        EXPECT_EQ(p.Value("SELECT means FROM csm_data"), QStringLiteral("Мост Р3009\r\nМагазин Р4831"));
    }

    Restart();
    ASSERT_TRUE(WithDialog([&] {
        EXPECT_EQ(Dialog->E_NameCSM->Text(), QStringLiteral("ФБУ Тестовый ЦСМ"));
        EXPECT_EQ(Dialog->E_numb->Text(), QStringLiteral("12/3"));
        EXPECT_EQ(Dialog->DTE_data_protocol->Text(), QStringLiteral("12.05.2023"));
        EXPECT_EQ(Dialog->E_description->Text(), QStringLiteral("ООО 'Ромашка'"));
        EXPECT_EQ(Dialog->NE_temp->Value().AsDouble(), 20.5);
        EXPECT_EQ(Dialog->NE_pressure->Value().AsDouble(), 101.3);
        EXPECT_EQ(Dialog->E_name->Text(), QStringLiteral("Иванов И.И."));
        EXPECT_EQ(Dialog->M_means->Text(), QStringLiteral("Мост Р3009\r\nМагазин Р4831"));
    }));
    // Nothing changed, nothing to write.
    EXPECT_EQ(Boxes.Count(), 0);
}

// A click in "Средства поверки" puts the caret there: what is typed next
// goes into the memo, not into the field that had the focus before.
TEST_F(HeaderDialogTest, AClickInTheMemoFocusesIt) {
    Start();
    ASSERT_TRUE(WithDialog([&] {
        Focus(Dialog->E_NameCSM);
        ASSERT_TRUE(ClickScreen(Dialog->M_means->ClientToScreen(TPoint(40, 10))));
        ProcessEvents();
        EXPECT_EQ(Dialog->ActiveControl(), Dialog->M_means);
        TypeText(QStringLiteral("Мост Р3009"));
        EXPECT_EQ(Dialog->M_means->Text(), QStringLiteral("Мост Р3009"));
        EXPECT_EQ(Dialog->E_NameCSM->Text(), String());
        PressKey(VK_ESCAPE);
    }));
    EXPECT_EQ(TSqlProbe(DbFile()).Value("SELECT means FROM csm_data"), QStringLiteral("Мост Р3009"));
}

// Esc in the open calendar of the date closes the calendar only; the next
// Esc closes the dialog.
TEST_F(HeaderDialogTest, EscInTheCalendarClosesTheCalendarOnly) {
    Start();
    bool stillShown = false;
    ASSERT_TRUE(WithDialog([&] {
        TDBDateTimeEditLx* date = Dialog->DTE_data_protocol;
        Focus(date);
        ASSERT_TRUE(ClickScreen(date->ClientToScreen(TPoint(date->Width() - 8, date->Height() / 2))));
        ProcessEvents();
        ASSERT_TRUE(date->CalendarVisible());
        PressKey(VK_ESCAPE);
        ProcessEvents();
        EXPECT_FALSE(date->CalendarVisible());
        stillShown = Dialog->Visible() && Dialog->ModalResult() == mrNone;
        PressKey(VK_ESCAPE);
    }));
    EXPECT_TRUE(stillShown);
    EXPECT_FALSE(Dialog->Visible());
}

TEST_F(HeaderDialogTest, TextsCannotOutgrowTheirColumns) {
    Start();
    const struct {
        TDBEditLx* Edit;
        const char* Field;
        int Size;
    } edits[] = {
        {Dialog->E_NameCSM, "NameCSM", 50},         {Dialog->E_dep, "dep", 255},
        {Dialog->E_numb, "numb", 10},               {Dialog->E_description, "description", 255},
        {Dialog->E_metodika, "metodika", 255},      {Dialog->E_qualification, "qualification", 50},
        {Dialog->E_name, "name", 30},
    };
    for (const auto& e : edits) EXPECT_EQ(e.Edit->MaxLength(), e.Size) << e.Field;
    ASSERT_TRUE(WithDialog([&] {
        // The longest number and name are accepted; a key more is not.
        Focus(Dialog->E_numb);
        TypeText(QStringLiteral("1234567890X"));
        EXPECT_EQ(Dialog->E_numb->Text(), QStringLiteral("1234567890"));
        Focus(Dialog->E_name);
        TypeText(QString(30, u'Я') + QStringLiteral("Z"));
        EXPECT_EQ(Dialog->E_name->Text(), QString(30, u'Я'));
        PressKey(VK_ESCAPE);
    }));
    TSqlProbe p(DbFile());
    EXPECT_EQ(p.Value("SELECT numb FROM csm_data"), QStringLiteral("1234567890"));
    EXPECT_EQ(p.Value("SELECT name FROM csm_data"), QString(30, u'Я'));
}

TEST_F(HeaderDialogTest, FailedWriteKeepsTheChangesAndSaysSo) {
    Start();
    Main->DataBase().Connection()->SetBusyTimeout(50);
    {
        // Another program holds the file while the dialog closes.
        TSqlProbe other(DbFile());
        other.Exec("BEGIN EXCLUSIVE");
        ASSERT_TRUE(WithDialog([&] {
            Focus(Dialog->E_numb);
            TypeText(QStringLiteral("77"));
            Dialog->Close();
        }));
        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Данные протокола поверки не записаны в базу данных:")))
            << Boxes.Last().Text.toStdString();
        EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("будут записаны при следующем закрытии окна")));
        EXPECT_TRUE(Header()->UpdatesPending());
        EXPECT_EQ(Header()->FieldByName(QStringLiteral("numb"))->AsString(), QStringLiteral("77"));
        other.Exec("ROLLBACK");
    }
    EXPECT_EQ(TSqlProbe(DbFile()).Value("SELECT count(*) FROM csm_data"), "0");
    // The next close writes what was kept.
    ASSERT_TRUE(WithDialog([&] {
        EXPECT_EQ(Dialog->E_numb->Text(), QStringLiteral("77"));
        PressKey(VK_ESCAPE);
    }));
    EXPECT_EQ(Boxes.Count(), 1);
    EXPECT_FALSE(Header()->UpdatesPending());
    EXPECT_EQ(TSqlProbe(DbFile()).Value("SELECT numb FROM csm_data"), QStringLiteral("77"));
}

// A change inside the equipment list lands where the caret stands, also
// when it is the key that puts the row into edit mode.
TEST_F(HeaderDialogTest, MemoChangeLandsAtTheCaret) {
    Start();
    Quit();
    TSqlProbe(DbFile()).Exec("INSERT INTO csm_data (means) VALUES ('Мост Р3009')");
    Start();
    ASSERT_TRUE(WithDialog([&] {
        Focus(Dialog->M_means);
        Dialog->M_means->SetSelStart(4);
        Dialog->M_means->SetSelLength(0);
        TypeText(QStringLiteral("овой"));
        EXPECT_EQ(Dialog->M_means->Text(), QStringLiteral("Мостовой Р3009"));
        PressKey(VK_ESCAPE);
    }));
    EXPECT_EQ(TSqlProbe(DbFile()).Value("SELECT means FROM csm_data"), QStringLiteral("Мостовой Р3009"));
}

// The header row the dialog was left on is the one it opens on after a
// restart; a row that is gone gives the first.
TEST_F(HeaderDialogTest, RecordIsKeptInTheSettingsFile) {
    Start();
    Quit();
    {
        TSqlProbe p(DbFile());
        p.Exec("INSERT INTO csm_data (NameCSM) VALUES ('первая'), ('вторая')");
    }
    Start();
    EXPECT_EQ(Dialog->E_NameCSM->Text(), QStringLiteral("первая"));
    Header()->Next();
    Restart();
    TIniFile ini(SettingsFileName());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("RecNoCSM"), 0), 2);
    EXPECT_EQ(Dialog->E_NameCSM->Text(), QStringLiteral("вторая"));
    Quit();
    TIniFile(SettingsFileName()).WriteInteger(QStringLiteral("Data"), QStringLiteral("RecNoCSM"), 7);
    Start();
    EXPECT_EQ(Dialog->E_NameCSM->Text(), QStringLiteral("первая"));
}

// What an extraction writes into the header waits in the cache; the end of
// the program writes it even when the dialog was never opened.
TEST_F(HeaderDialogTest, HeaderChangesOfAnExtractionReachTheFileAtTheEnd) {
    Start();
    Header()->Edit();
    Header()->FieldByName(QStringLiteral("numb"))->SetAsString(QStringLiteral("П-5"));
    Header()->Post();
    EXPECT_EQ(TSqlProbe(DbFile()).Value("SELECT count(*) FROM csm_data"), "0");
    Quit();
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(TSqlProbe(DbFile()).Value("SELECT numb FROM csm_data"), QStringLiteral("П-5"));
}

TEST_F(HeaderDialogTest, OpensModallyCentredOnTheMainWindow) {
    Start();
    Application->SetMainForm(Main);
    Main->SetBounds(400, 20, Main->Width(), Main->Height());
    Main->Show();
    TRect place;
    bool modal = false;
    // The menu item opens it as the tool button does.
    TCustomForm::ModalFormHook = [&](TCustomForm* f) {
        modal = f == Dialog && Dialog->Modal() && Dialog->Visible();
        place = Dialog->BoundsRect();
        Dialog->Close();
    };
    Main->NCSMData->Click();
    TCustomForm::ModalFormHook = nullptr;
    Application->SetMainForm(nullptr);
    EXPECT_TRUE(modal);
    EXPECT_EQ(Dialog->Caption(), QStringLiteral("Данные протокола поверки"));
    const TRect m = Main->BoundsRect();
    EXPECT_LE(std::abs((place.Left + place.Right) - (m.Left + m.Right)), 1);
    EXPECT_LE(std::abs((place.Top + place.Bottom) - (m.Top + m.Bottom)), 1);
    Main->Hide();
}

}  // namespace
