// The main window's print button: which protocol, what it reads of the
// window and of `data`, and what it leaves behind.

#include "tests/mainwin/MainWinFixture.h"

#include "app/Program.h"
#include "archive/DataBase.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "ranges/Ranges.h"
#include "tests/report/ReportFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <map>

namespace {

class MainPrint : public MainWindowTest {
protected:
    std::vector<report::TPreparedReport> Shown;
    std::vector<String> Names;
    void SetUp() override {
        MainWindowTest::SetUp();
        report::TReportPreview::ShowHook = [this](report::TReportPreview& p) {
            Shown.push_back(p.Prepared());
            Names.push_back(p.ExportName());
        };
    }
    void TearDown() override {
        report::TReportPreview::ShowHook = nullptr;
        MainWindowTest::TearDown();
    }
    String Text(const char* name, int report = 0) const {
        for (const report::TPage& p : Shown.at(report).Pages)
            if (const report::TPlacedText* t = p.Find(QString::fromLatin1(name))) return t->Text();
        return QStringLiteral("<none>");
    }
    int Rows(int report = 0) const {
        int n = 0;
        for (const report::TPage& p : Shown.at(report).Pages)
            n += int(std::count(p.Bands.begin(), p.Bands.end(), QStringLiteral("MasterData1")));
        return n;
    }
    // A finished comparison of N = 16: 18 readings, the 4th and the 11th
    // rejected, still only in the query's cache.
    void Finished() {
        TRussianProfile ru;
        Main->Combo_Res->SetItemIndex(7);
        Main->Combo_ResChange(Main->Combo_Res);
        Main->FE_R20->SetValue(10.0002);
        Main->Rref_Type->SetText(QStringLiteral("Р331"));
        Main->Rx_Type->SetText(QStringLiteral("МСР-60"));
        Main->CB_Termostated->SetChecked(true);
        Main->FE_AlphaRref->SetText(QStringLiteral("1,500"));
        Main->FE_TempRx->SetText(QStringLiteral("21,00"));
        Main->L_Sigma->SetCaption(QStringLiteral("0,0123%"));
        // "без термостата" as the run was started with.
        Main->ComparisonState.NoThermostat = true;
        Main->TakeRunResult();
        TSqliteQuery* q = Main->DataBase().ADOQuery();
        if (!q->Active()) q->Open();
        for (int i = 1; i <= 18; ++i) {
            q->Append();
            q->FieldByName("num")->SetAsInteger(i);
            q->FieldByName("U20")->SetAsFloat(0.0123 + i * 1e-5);
            q->FieldByName("Uizm")->SetAsFloat(i * 1e-5);
            q->FieldByName("miss")->SetAsBoolean(i == 4 || i == 11);
            q->Post();
        }
    }
};

TEST_F(MainPrint, ButtonPrintsTheKeptReadingsAndLeavesDataAsItWas) {
    TRussianProfile ru;
    Finished();
    TSqliteQuery* q = Main->DataBase().ADOQuery();
    q->SetRecNo(5);
    TestHooks::Click(Main->TB_Print);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Rows(), 16);
    EXPECT_EQ(Text("MemoRrefType"), QStringLiteral("Тип меры: Р331"));
    EXPECT_EQ(Text("MemoR20"), QStringLiteral("Rоп=") + Main->FE_R20->Text() + QStringLiteral(" кОм"));
    // The window's texts with their trailing zeros dropped.
    EXPECT_EQ(Text("MemoAlphaRref"), QStringLiteral("α=1,5ppm/°C"));
    // β is a coefficient per °C².
    EXPECT_EQ(Text("MemoBetaRref"), QStringLiteral("β=0ppm/°C²"));
    EXPECT_EQ(Text("MemoTempRx"), QStringLiteral("t=21°C"));
    EXPECT_EQ(Text("MemoSigmaX"), QStringLiteral("Z=0,0123%"));
    EXPECT_EQ(Text("MemoDate"), DateToStr(Date()));
    EXPECT_EQ(Names[0], QStringLiteral("Протокол"));
    // The readings of the 4th and the 11th are not in the table.
    for (const report::TPage& p : Shown[0].Pages)
        for (const report::TPlacedText& t : p.Texts)
            if (t.Name == QStringLiteral("DataNum")) EXPECT_NE(t.Text(), QStringLiteral("4"));
    // The query still holds all 18, unwritten, at the row it was on.
    EXPECT_EQ(q->SQL(), QStringLiteral("select * from data"));
    EXPECT_EQ(q->RecordCount(), 18);
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(q->RecNo(), 5);
    EXPECT_FALSE(q->ControlsDisabled());
}

TEST_F(MainPrint, ExtendedProtocolWithTheUnsavedHeader) {
    TRussianProfile ru;
    Finished();
    Main->NExtRep->SetChecked(true);
    TSqliteQuery* h = Main->DataBase().ADOQueryCSM();
    if (!h->Active()) h->Open();
    h->Append();
    h->FieldByName("numb")->SetAsString(QStringLiteral("12"));
    h->FieldByName("name")->SetAsString(QStringLiteral("Иванов И.И."));
    h->FieldByName("NameCSM")->SetAsString(QStringLiteral("ФБУ «Тест»"));
    h->FieldByName("data_protocol")->SetAsDateTime(EncodeDate(2023, 5, 12));
    h->FieldByName("temp")->SetAsFloat(21.5);
    h->Post();
    Main->PrintProtocol();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Names[0], QStringLiteral("Протокол №12 от 12.05.2023"));
    EXPECT_EQ(Text("MemoNameCSM"), QStringLiteral("ФБУ «Тест»"));
    EXPECT_EQ(Text("MemoProtocol"), QStringLiteral("Протокол № 12 от 12.05.2023"));
    EXPECT_EQ(Text("MemoTemp"), QStringLiteral("температура окр. воздуха: 21,5 °C"));
    EXPECT_EQ(Text("MemoVerifier"), QStringLiteral("   ___________________  Иванов И.И."));
    EXPECT_EQ(Rows(), 16);
}

TEST_F(MainPrint, BoxesCheckedRunsTheBoxProtocol) {
    Main->CB_magazine->SetChecked(true);
    Boxes.Answers = {mrNo};
    Main->PrintProtocol();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Ro для данного магазина не измерялось!\nВывести протокол на печать?"));
    EXPECT_TRUE(Shown.empty());
}

TEST_F(MainPrint, RefusedWhileAComparisonRuns) {
    Finished();
    Main->Phase = 3;
    try {
        Main->PrintProtocol();
        ADD_FAILURE() << "printed during a comparison";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Протокол нельзя напечатать, пока идёт измерение."));
    }
    // The button shows the refusal as the program's error box.
    TestHooks::Click(Main->TB_Print);
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Протокол нельзя напечатать, пока идёт измерение."));
    Main->Phase = 0;
    EXPECT_TRUE(Shown.empty());
}

// The save dialog of an export speaks Russian (Qt's own translations, which
// the program loads) and opens in a folder that is there: at first the
// documents or home folder, then the folder the last export went to.
TEST_F(MainPrint, TheSaveDialogSpeaksRussianAndOpensInTheLastFolder) {
    ASSERT_TRUE(InstallTranslations());
    TRussianProfile ru;
    Finished();
    TTempFolder target;
    const String file = target.File(QStringLiteral("Протокол.pdf"));
    report::TReportPreview::LastExportFolder.clear();
    struct TSeen {
        String Title, Accept, FileName, Folder;
    };
    std::vector<TSeen> seen;
    // The steps of a person once the preview shows: the export button, its
    // PDF item, then the file name typed over the offered one and Enter.
    // Each step waits for what the one before it opens.
    QWidget* preview = nullptr;
    int step = 0;
    const auto at = [](const QPoint& p) { return TPoint(p.x(), p.y()); };
    // A step that opens a window waits in its loop: it runs apart from the
    // timer that watches, so the watching goes on meanwhile.
    QObject scope;
    const auto later = [&scope](std::function<void()> f) { QTimer::singleShot(0, &scope, std::move(f)); };
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (step == 0 && preview && preview->isVisible()) {
            QToolButton* button = nullptr;
            for (QToolButton* b : preview->findChildren<QToolButton*>())
                if (b->text() == QStringLiteral("Экспорт")) button = b;
            if (!button) return;
            ++step;
            const TPoint p = at(button->mapToGlobal(button->rect().center()));
            later([p] { TestHooks::ClickScreen(p); });
        } else if (step == 1) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("Документ PDF")) {
                    ++step;
                    const TPoint p = at(menu->mapToGlobal(menu->actionGeometry(a).center()));
                    later([p] { TestHooks::ClickScreen(p); });
                }
        } else if (step == 2) {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !QApplication::focusWidget()) return;
            ++step;
            seen.push_back({dialog->windowTitle(), dialog->labelText(QFileDialog::Accept),
                            dialog->labelText(QFileDialog::FileName), dialog->directory().absolutePath()});
            later([&] {
                TestHooks::PressKey('A', TShiftState{ssCtrl});
                TestHooks::TypeText(file);
                TestHooks::PressKey(VK_RETURN);
            });
        } else if (step == 3 && QApplication::activeModalWidget() == preview && QFile::exists(file)) {
            ++step;
            later([&] { preview->close(); });  // done with the preview
        }
    });
    report::TReportPreview::ShowHook = [&](report::TReportPreview& p) {
        preview = p.Window();
        step = 0;
        person.start();
        p.Exec();
        person.stop();
        preview = nullptr;
    };
    for (int i = 0; i < 2; ++i) {
        TestHooks::Click(Main->TB_Print);
        ASSERT_EQ(seen.size(), size_t(i + 1));
        ASSERT_TRUE(QFile::exists(file));
        if (i == 0) QFile::remove(file);
    }
    EXPECT_EQ(seen[0].Title, QStringLiteral("Экспорт"));
    EXPECT_TRUE(seen[0].Accept.contains(QStringLiteral("Сохранить"))) << seen[0].Accept.toStdString();
    EXPECT_TRUE(seen[0].FileName.contains(QStringLiteral("Имя файла"))) << seen[0].FileName.toStdString();
    EXPECT_TRUE(QDir(seen[0].Folder).exists());
    EXPECT_NE(QDir(seen[0].Folder), QDir::current());
    EXPECT_EQ(QDir(seen[1].Folder), QDir(target.Path()));
    EXPECT_EQ(Boxes.Count(), 0);
}

// The readings of a protocol exported to a spreadsheet from the preview,
// as a person does it on a Russian desktop (the suite runs under
// ru_RU.UTF-8): read back as a spreadsheet program reads the file, every
// numeric cell is a number in the file's own notation, and each kept
// reading stands in a row of its own as the numbers stored.
TEST_F(MainPrint, TheSpreadsheetOfAProtocolHoldsTheStoredReadingsAsNumbers) {
    TRussianProfile ru;
    Finished();
    // What `data` holds for the protocol: the readings that were kept.
    struct TReading {
        double Num, U20, Uizm;
    };
    std::vector<TReading> kept;
    TSqliteQuery* q = Main->DataBase().ADOQuery();
    for (q->First(); !q->Eof(); q->Next())
        if (!q->FieldByName("miss")->AsBoolean())
            kept.push_back({double(q->FieldByName("num")->AsInteger()), q->FieldByName("U20")->AsFloat(),
                            q->FieldByName("Uizm")->AsFloat()});
    ASSERT_EQ(kept.size(), 16u);

    TTempFolder target;
    String written;
    report::TReportPreview::AskFileName = [&](const String& suggested, const String& filter) {
        EXPECT_EQ(filter, QStringLiteral("*.xlsx"));
        written = target.File(QFileInfo(suggested).fileName());
        return written;
    };
    // The export button of the preview's tool bar, then its spreadsheet
    // item, clicked where they show.
    QWidget* preview = nullptr;
    int step = 0;
    const auto at = [](const QPoint& p) { return TPoint(p.x(), p.y()); };
    QObject scope;
    const auto later = [&scope](std::function<void()> f) { QTimer::singleShot(0, &scope, std::move(f)); };
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (step == 0 && preview && preview->isVisible()) {
            QToolButton* button = nullptr;
            for (QToolButton* b : preview->findChildren<QToolButton*>())
                if (b->text() == QStringLiteral("Экспорт")) button = b;
            if (!button) return;
            ++step;
            const TPoint p = at(button->mapToGlobal(button->rect().center()));
            later([p] { TestHooks::ClickScreen(p); });
        } else if (step == 1) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("Таблица Excel (XLSX)")) {
                    ++step;
                    const TPoint p = at(menu->mapToGlobal(menu->actionGeometry(a).center()));
                    later([p] { TestHooks::ClickScreen(p); });
                }
        } else if (step == 2 && !written.isEmpty() && QFile::exists(written) &&
                   QApplication::activeModalWidget() == preview) {
            ++step;
            later([&] { preview->close(); });
        }
    });
    report::TReportPreview::ShowHook = [&](report::TReportPreview& p) {
        preview = p.Window();
        person.start();
        p.Exec();
        person.stop();
        preview = nullptr;
    };
    TestHooks::Click(Main->TB_Print);
    report::TReportPreview::AskFileName = nullptr;
    ASSERT_EQ(step, 3);
    EXPECT_EQ(QFileInfo(written).fileName(), QStringLiteral("Протокол.xlsx"));
    EXPECT_EQ(Boxes.Count(), 0);

    String error;
    const std::vector<TSheetCell> cells = SheetCells(written, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The texts are texts: the table's header among them.
    bool header = false;
    for (const TSheetCell& c : cells) header |= c.Text == QStringLiteral("Измеренная относительная разность Z");
    EXPECT_TRUE(header);
    // The numbers of each row of the sheet, in their order.
    std::map<int, std::vector<double>> rows;
    for (const TSheetCell& c : cells)
        if (c.IsNumber) rows[c.Row].push_back(c.Number);
    const auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-15 * std::max(std::fabs(a), std::fabs(b)); };
    int found = 0;
    for (const TReading& r : kept) {
        bool inARow = false;
        for (const auto& [row, numbers] : rows)
            inARow |= numbers.size() == 3 && same(numbers[0], r.Num) && same(numbers[1], r.U20) && same(numbers[2], r.Uizm);
        EXPECT_TRUE(inARow) << "reading " << r.Num;
        found += inARow;
    }
    EXPECT_EQ(found, 16);
    // No rejected reading: 16 rows of three numbers.
    int readingRows = 0;
    for (const auto& [row, numbers] : rows) readingRows += numbers.size() == 3;
    EXPECT_EQ(readingRows, 16);
}

}  // namespace
