// The workstation from an older database file to an extracted protocol, as
// an operator goes through it. The program itself starts first over the
// older file (its start brings the tables up to date before anything is
// stored). Then the program's windows, made and freed the way the program
// makes and frees them, run a comparison against the simulated instruments
// on pseudo-terminals, store it, find it in the archive through the filter
// row, and, after a restart, extract it again into the main window.
#include "app/ProgramWindows.h"
#include "app/UnitMain.h"
#include "archive/DataBase.h"
#include "archive/UnitArchive.h"
#include "archive/UnitCSMData.h"
#include "controls/DBCtrlsLx.h"
#include "grid/DBGridLx.h"
#include "grid/DBGridLxFilterRow.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "platform/usb/FTD2XX.h"
#include "platform/usb/SimUsb.h"
#include "tests/archive/SqlProbe.h"
#include "tests/archivewin/RedText.h"
#include "tests/mainwin/ProgramProcess.h"
#include "tests/support/TestSupport.h"
#include "tools/instrument-sim/SimServer.h"

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace {

using namespace TestHooks;

const String RxType = QStringLiteral("МС3006");

class ProgramEndToEnd : public ::testing::Test {
protected:
    TOwnProgramFolder Home;
    TSimBench Bench;
    TSimServer Server{Bench};
    TMessageBoxRecorder Boxes;

    void SetUp() override {
        FT_SetBackend(std::make_shared<TSimUsbBus>());
        std::string error;
        ASSERT_TRUE(Server.Open(error)) << error;
        Server.Start();
    }
    void TearDown() override {
        if (FormMain) Quit();
        Server.Stop();
        FT_SetBackend(nullptr);
    }

    // What the operator left in the settings at the last close: the
    // simulator's lines as COM1 and COM2, range "10 Ом - 100 Ом", Rоп
    // 100 Ом, five readings.
    void WriteSettings() {
        TMemIniFile ini(SettingsFileName());
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"),
                        QString::fromStdString(Server.DevicePath(sdCalibrator)));
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM2"),
                        QString::fromStdString(Server.DevicePath(sdMeter)));
        const struct {
            const char* Key;
            const char* Value;
        } data[] = {{"COM_I", "1"},      {"COM_U", "2"},          {"DELAY_REPEAT", "20"}, {"AutosearchUSB", "0"},
                    {"Resistance", "5"}, {"R20 Value", "100"}, {"NumMeas", "5"}};
        for (const auto& d : data)
            ini.WriteString(QStringLiteral("Data"), QString::fromLatin1(d.Key), QString::fromLatin1(d.Value));
        ini.UpdateFile();
    }

    // The program's windows as the program makes them, the main window
    // shown; waits until both instruments are linked.
    void Start() {
        CreateProgramWindows();
        FormMain->TimerUSBFind->SetEnabled(false);
        FormMain->Show();
        ProcessEvents();
        ASSERT_TRUE(WaitFor([] { return FormMain->TB_Compare->Enabled() && !FormMain->IdentificationU.isEmpty(); },
                            30000))
            << "the instruments were not linked";
    }

    // The main window's close (the program's own "Выход" would also end the
    // test program's message loops), then the windows freed as at the
    // program's end.
    void Quit() {
        bool canClose = false;
        FormMain->FormCloseQuery(FormMain, canClose);
        EXPECT_TRUE(canClose);
        FormMain->Hide();
        FreeProgramWindows();
        ProcessEvents();
    }

    static void Snapshot(TWinControl* Window, const char* Name) {
        const String folder = SnapshotFolder();
        if (!folder.isEmpty()) {
            EXPECT_FALSE(SaveWindowPicture(Window, folder, QString::fromUtf8(Name)).isEmpty());
        }
    }

    // The filter row's cell of a column clicked, typed into and applied
    // with Enter.
    static void FilterBy(TDBGridLx* Grid, const char* Field, const String& Condition) {
        TColumnLx* c = Grid->FindFieldColumn(QString::fromLatin1(Field));
        ASSERT_NE(c, nullptr);
        const TRect cell = Grid->CellRect(Grid->DataToGridColumn(c->Index()), Grid->TopDataOffset() - 1);
        Click(Grid, TPoint(cell.Left + 8, cell.Top + cell.Height() / 2));
        ProcessEvents();
        ASSERT_NE(Grid->FilterEdit(), nullptr);
        ASSERT_TRUE(Grid->FilterEdit()->Focused());
        TypeText(Condition);
        PressKey(VK_RETURN);
        ProcessEvents();
    }
};

TEST_F(ProgramEndToEnd, OlderFileToAStoredFoundAndExtractedProtocol) {
    BuildOlderDataBaseFile(DataBaseFileName());
    WriteSettings();

    // 1. The program's start brings the older file up to date.
    RunProgramUntilLinked(Home.Path());
    if (HasFatalFailure()) return;
    {
        TSqlProbe p(DataBaseFileName());
        EXPECT_EQ(p.Value("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Rref'"), "1");
        EXPECT_TRUE(p.Columns("archive").contains("Rnominal|DOUBLE|0"));
        EXPECT_EQ(p.Value("SELECT count(*) FROM archive"), "1");
    }

    // 2. A comparison: the operator names the measure and starts it.
    Start();
    if (HasFatalFailure()) return;
    TFormMain* main = FormMain;
    EXPECT_EQ(main->Combo_Res->ItemIndex(), 5);
    EXPECT_EQ(main->IE_NumMeas->Value(), 5);
    main->SettlingPauseMs = 20;
    main->Rx_Type->SetText(String());
    main->Rx_Type->SetFocus();
    ProcessEvents();
    TypeText(RxType);
    EXPECT_EQ(main->Rx_Type->Text(), RxType);
    Boxes.Answers = {mrYes};  // "Добавить протокол в архив?"
    main->TB_Compare->Click();
    ASSERT_TRUE(WaitFor([&] { return Boxes.Count() > 0 && main->Phase == 0; }, 60000)) << "the comparison did not end";
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Компарирование закончено.\nДобавить протокол в архив?"));
    const String sigma = main->L_Sigma->Caption(), rx = main->L_Rx->Caption(),
                 uncertainty = main->L_SigmaCompare->Caption();
    EXPECT_EQ(sigma, QStringLiteral("0,01%"));
    EXPECT_EQ(rx, QStringLiteral("100,01Ом"));
    // One reading's error on the 1V range over the seven readings taken.
    EXPECT_EQ(uncertainty, QStringLiteral("0,000042%"));

    // The readings grid: seven readings, the two rejected ones in red.
    ProcessEvents();
    TDBGridLx* readings = main->DBGridLx;
    ASSERT_EQ(readings->DataRowCount(), 7);
    const QImage painted = readings->View()->grab().toImage();
    const TRect first = readings->CellRect(1, readings->TopDataOffset());
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        const QRect area(0, first.Top + row * first.Height(), readings->Width(), first.Height());
        if (row < 2) {
            EXPECT_GT(RedTextPixels(painted, area), 20);
        } else {
            EXPECT_EQ(RedTextPixels(painted, area), 0);
        }
    }
    EXPECT_EQ(main->LastRejectedFontColor, clRed);
    Snapshot(main, "end-to-end-main-after-comparison");

    // Stored: one more protocol, in the older file's table, with its
    // readings.
    {
        TSqlProbe p(DataBaseFileName());
        EXPECT_EQ(p.Value("SELECT count(*) FROM archive"), "2");
        EXPECT_EQ(p.Value("SELECT Rx_type || '|' || Combo_Res || '|' || num_meas || '|' || Rref FROM archive "
                          "WHERE id = 2"),
                  RxType + QStringLiteral("|5|5|100.0"));
        EXPECT_EQ(p.Value("SELECT count(*) || '|' || sum(miss) FROM data_archive WHERE id_archive = 2"), "7|2");
    }

    // 3. The archive: the filter row finds the protocol by its measure.
    main->TB_Archive->Click();
    ProcessEvents();
    TFormArchive* archive = FormArchive;
    ASSERT_TRUE(archive->Visible());
    ASSERT_EQ(archive->DBGridLx->DataRowCount(), 2);
    FilterBy(archive->DBGridLx, "Rx_type", RxType);
    if (HasFatalFailure()) return;
    EXPECT_EQ(archive->DBGridLx->DataRowCount(), 1);
    EXPECT_EQ(archive->DataSet_Archive()->FieldByName(QStringLiteral("id"))->AsInteger(), 2);
    Snapshot(archive, "end-to-end-archive-filtered");
    archive->TB_Exit->Click();
    ProcessEvents();
    EXPECT_FALSE(archive->Visible());

    // 4. A restart over a folder whose current readings are gone; the
    // operator has moved to another range.
    Quit();
    TSqlProbe(DataBaseFileName()).Exec("DELETE FROM data");
    Start();
    if (HasFatalFailure()) return;
    main = FormMain;
    EXPECT_TRUE(main->DataBase().ADOQuery()->IsEmpty());
    main->Combo_Res->SetItemIndex(3);
    main->Combo_ResChange(main->Combo_Res);
    main->Rx_Type->SetText(QStringLiteral("другая"));

    main->TB_Archive->Click();
    ProcessEvents();
    archive = FormArchive;
    FilterBy(archive->DBGridLx, "Rx_type", RxType);
    if (HasFatalFailure()) return;
    ASSERT_EQ(archive->DBGridLx->DataRowCount(), 1);
    Boxes.Answers = {mrYes};  // "Извлечь протокол из архива?"
    archive->TB_FromArchive->Click();
    ProcessEvents();
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Извлечь протокол из архива?\nДанные текущего протокола будут потеряны."));
    EXPECT_FALSE(archive->Visible());

    // The main window shows the protocol again, its readings in the grid.
    EXPECT_EQ(main->Combo_Res->ItemIndex(), 5);
    EXPECT_DOUBLE_EQ(main->FE_R20->Value(), 100);
    EXPECT_EQ(main->Rx_Type->Text(), RxType);
    EXPECT_EQ(main->IE_NumMeas->Value(), 5);
    EXPECT_EQ(main->L_Sigma->Caption(), sigma);
    EXPECT_EQ(main->L_Rx->Caption(), rx);
    EXPECT_EQ(main->L_SigmaCompare->Caption(), uncertainty);
    EXPECT_NEAR(main->ResultRx, 100.01, 1e-9);
    ProcessEvents();
    EXPECT_EQ(main->DBGridLx->DataRowCount(), 7);
    TSqlProbe p(DataBaseFileName());
    EXPECT_EQ(p.Value("SELECT count(*) || '|' || sum(miss) FROM data"), "7|2");
    EXPECT_EQ(p.Value("SELECT count(*) FROM data d JOIN data_archive a ON a.id_archive = 2 AND a.num = d.num "
                      "AND a.U20 = d.U20 AND a.Uizm = d.Uizm AND a.miss = d.miss"),
              "7");
    Snapshot(main, "end-to-end-main-after-extraction");
}

}  // namespace
