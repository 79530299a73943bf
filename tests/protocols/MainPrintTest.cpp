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
#include "platform/ui/Menus.h"
#include "ranges/Ranges.h"
#include "tests/report/ReportFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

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
    // The verification header of protocol 12 of 12.05.2023, not yet written.
    void WithHeader() {
        TSqliteQuery* h = Main->DataBase().ADOQueryCSM();
        if (!h->Active()) h->Open();
        h->Append();
        h->FieldByName("numb")->SetAsString(QStringLiteral("12"));
        h->FieldByName("name")->SetAsString(QStringLiteral("Иванов И.И."));
        h->FieldByName("NameCSM")->SetAsString(QStringLiteral("ФБУ «Тест»"));
        h->FieldByName("data_protocol")->SetAsDateTime(EncodeDate(2023, 5, 12));
        h->FieldByName("temp")->SetAsFloat(21.5);
        h->Post();
    }
    // The stages of the box the main window names (with WithHeader's
    // protocol number) and its Ro in the archive.
    void WithBox() {
        Main->Rx_Type->SetText(QStringLiteral("Р4831"));
        Main->Rx_Number->SetText(QStringLiteral("45"));
        const auto row = [&](const char* decade, int stage, double rx) {
            Main->DataBase().ExecSQL(
                QStringLiteral("INSERT INTO archive (Rx_type, Rx_num, numb, decade, stage, Rx, sigmacompare) "
                               "VALUES ('Р4831', '45', '12', ?, ?, ?, ?)"),
                {Variant(QString::fromUtf8(decade)), Variant(stage), Variant(rx), Variant(QStringLiteral("0,000035%"))});
        };
        row("Ro", 0, 0.0051);
        row("1кОм", 1, 100.0106);
        row("1кОм", 2, 200.0201);
    }
    enum TProtocolKind { pkStandard, pkExtended, pkBox };
    static constexpr TProtocolKind Kinds[] = {pkStandard, pkExtended, pkBox};
    static const char* KindName(TProtocolKind k) {
        return k == pkStandard ? "standard" : k == pkExtended ? "extended" : "box";
    }
    // A finished comparison, the header and a box: the protocol of that
    // kind is the next one the print button shows.
    void AllProtocols() {
        Finished();
        WithHeader();
        WithBox();
    }
    void Choose(TProtocolKind k) {
        Main->NUseExtendedProtocol->SetChecked(k == pkExtended);
        Main->CB_magazine->SetChecked(k == pkBox);
        if (k == pkBox) Boxes.Answers = {mrYes};  // "с учетом Ro"
    }
    // Runs a function apart from the timer that watches the person's steps:
    // a step that opens a window waits in its loop meanwhile.
    using TLater = std::function<void(std::function<void()>)>;
    // Prints with the tool bar's button and, once the preview shows, has a
    // person click its export button, then the menu's item, each where it
    // shows and each after what the step before opened. From then on each
    // look of the person (every few milliseconds) asks Next, which answers
    // whether the person is done; the preview is then closed. False when
    // the person never got that far.
    bool ExportThroughThePreview(const String& item, const std::function<bool(QWidget* preview, const TLater& later)>& Next) {
        QWidget* preview = nullptr;
        int step = 0;
        const auto at = [](const QPoint& p) { return TPoint(p.x(), p.y()); };
        QObject scope;
        const TLater later = [&scope](std::function<void()> f) { QTimer::singleShot(0, &scope, std::move(f)); };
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
                    if (a->text() == item) {
                        ++step;
                        const TPoint p = at(menu->mapToGlobal(menu->actionGeometry(a).center()));
                        later([p] { TestHooks::ClickScreen(p); });
                    }
            } else if (step == 2 && Next(preview, later)) {
                ++step;
                later([&] { preview->close(); });
            }
        });
        report::TReportPreview::ShowHook = [&](report::TReportPreview& p) {
            Shown.push_back(p.Prepared());
            Names.push_back(p.ExportName());
            preview = p.Window();
            person.start();
            p.Exec();
            person.stop();
            preview = nullptr;
        };
        TestHooks::Click(Main->TB_Print);
        report::TReportPreview::ShowHook = nullptr;
        return step == 3;
    }
    // The file type the last save dialog offered.
    String ExportFilter;
    // Exports through the preview; the save dialog is answered with the
    // name it offers, in the folder. The file written, empty when none.
    String ExportFromThePreview(const String& item, const String& folder) {
        String written;
        report::TReportPreview::AskFileName = [&](const String& suggested, const String& filter) {
            ExportFilter = filter;
            written = QDir(folder).filePath(QFileInfo(suggested).fileName());
            return written;
        };
        const bool done = ExportThroughThePreview(item, [&](QWidget* preview, const TLater&) {
            return !written.isEmpty() && QFile::exists(written) && QApplication::activeModalWidget() == preview;
        });
        report::TReportPreview::AskFileName = nullptr;
        return done ? written : String();
    }
    // The standard, the extended and the box protocol, each exported in
    // the format through the preview and handed to Check with its kind.
    void ForEachProtocolExported(const char* item, const std::function<void(TProtocolKind, const String& file)>& Check) {
        AllProtocols();
        for (TProtocolKind kind : Kinds) {
            SCOPED_TRACE(KindName(kind));
            Choose(kind);
            TTempFolder target;
            const String file = ExportFromThePreview(QString::fromUtf8(item), target.Path());
            ASSERT_FALSE(file.isEmpty());
            Check(kind, file);
        }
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

// The preview belongs to the main window it was asked for from: the window
// system keeps it in front of that window.
TEST_F(MainPrint, ThePreviewBelongsToTheMainWindow) {
    Finished();
    Main->Show();
    Main->SetFocus();
    TestHooks::ProcessEvents();
    ASSERT_EQ(QApplication::activeWindow(), Main->Handle());
    QWindow* transientFor = nullptr;
    bool shown = false;
    report::TReportPreview::ShowHook = [&](report::TReportPreview& p) {
        QTimer::singleShot(0, p.Window(), [&] {
            shown = p.Window()->isVisible();
            transientFor = p.Window()->windowHandle()->transientParent();
            p.Window()->close();
        });
        p.Exec();
    };
    TestHooks::Click(Main->TB_Print);
    ASSERT_TRUE(shown);
    EXPECT_EQ(transientFor, Main->Handle()->windowHandle());
}

TEST_F(MainPrint, ExtendedProtocolWithTheUnsavedHeader) {
    TRussianProfile ru;
    Finished();
    // The check item of the menu "Главная", under the name the protocols
    // know it by.
    TMenuItem* item = nullptr;
    for (int i = 0; i < Main->NMain->Count(); ++i)
        if (Main->NMain->Items(i)->Name() == QStringLiteral("NUseExtendedProtocol")) item = Main->NMain->Items(i);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Caption(), QStringLiteral("Использовать расширенный протокол"));
    item->Click();
    EXPECT_TRUE(item->Checked());
    WithHeader();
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
    // Once the save dialog shows, the person types the file name over the
    // offered one and presses Enter; done when the file is written.
    for (int i = 0; i < 2; ++i) {
        bool typed = false;
        ASSERT_TRUE(ExportThroughThePreview(QStringLiteral("Документ PDF"), [&](QWidget* preview, const TLater& later) {
            if (typed) return QApplication::activeModalWidget() == preview && QFile::exists(file);
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !QApplication::focusWidget()) return false;
            typed = true;
            seen.push_back({dialog->windowTitle(), dialog->labelText(QFileDialog::Accept),
                            dialog->labelText(QFileDialog::FileName), dialog->directory().absolutePath()});
            later([&] {
                TestHooks::PressKey('A', TShiftState{ssCtrl});
                TestHooks::TypeText(file);
                TestHooks::PressKey(VK_RETURN);
            });
            return false;
        }));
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
    const String written = ExportFromThePreview(QStringLiteral("Таблица Excel (XLSX)"), target.Path());
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(ExportFilter, QStringLiteral("*.xlsx"));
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

// Each protocol exported as an OpenDocument text from the preview lays out
// as the preview shows it: on the protocol's page (A4 upright, 10 mm
// margins), in its fonts (Times New Roman for the texts, Arial for the
// table), its table at the width the preview gives it, with its title row
// repeated on every page.
TEST_F(MainPrint, TheOdtOfEachProtocolHasItsPageFontsAndTableWidths) {
    TRussianProfile ru;
    struct TExpected {
        const char* Header;  // a cell of the title row of the protocol's table
        std::vector<double> Columns;
        const char* Text;  // a text outside the table
    };
    const std::map<TProtocolKind, TExpected> expected = {
        {pkStandard, {"Измеренная относительная разность Z", {20, 85, 85}, "Погрешность компарирования"}},
        {pkExtended, {"Измеренная относительная разность Z", {20, 85, 85}, "Условия поверки:"}},
        {pkBox, {"Декада", {26, 20, 34, 34, 30, 34}, "Поверку произвел:"}}};
    ForEachProtocolExported("Документ OpenDocument (ODT)", [&](TProtocolKind kind, const String& file) {
        String error;
        const TOdtDocument doc = ReadOdt(file, error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_NEAR(doc.PageWidth, 210, 0.01);
        EXPECT_NEAR(doc.PageHeight, 297, 0.01);
        EXPECT_EQ(doc.Orientation, QStringLiteral("portrait"));
        for (double m : {doc.MarginLeft, doc.MarginRight, doc.MarginTop, doc.MarginBottom}) EXPECT_NEAR(m, 10, 0.01);
        for (const char* font : {"Times New Roman", "Arial"})
            EXPECT_TRUE(std::count(doc.FontFaces.begin(), doc.FontFaces.end(), QString::fromLatin1(font))) << font;
        const TExpected& e = expected.at(kind);
        const TOdtParagraph* header = doc.Find(QString::fromUtf8(e.Header));
        ASSERT_TRUE(header);
        ASSERT_GE(header->Table, 0);
        const TOdtTable& table = doc.Tables[std::size_t(header->Table)];
        double sum = 0;
        for (double w : e.Columns) sum += w;
        EXPECT_NEAR(table.Width, sum, 0.1);
        ASSERT_EQ(table.Columns.size(), e.Columns.size());
        for (size_t i = 0; i < e.Columns.size(); ++i) EXPECT_NEAR(table.Columns[i], e.Columns[i], 0.1) << i;
        // The title row is printed again on every page the table runs over.
        EXPECT_TRUE(header->HeaderRow);
        EXPECT_EQ(header->Font, QStringLiteral("Arial"));
        EXPECT_EQ(header->Size, 10);
        const TOdtParagraph* text = doc.Find(QString::fromUtf8(e.Text));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Font, QStringLiteral("Times New Roman"));
        EXPECT_EQ(text->Size, 11);
        // Every table lies between the margins, its columns filling it.
        for (const TOdtTable& t : doc.Tables) {
            double columns = 0;
            for (double w : t.Columns) columns += w;
            EXPECT_LE(t.Width, 190.01);
            EXPECT_NEAR(columns, t.Width, 0.1);
        }
    });
}

// Each protocol exported as a spreadsheet from the preview prints on one
// page across (its columns within the width between the margins, the sheet
// fitted to one page wide) in the protocol's fonts, and the box protocol's
// comparison error is a number shown as a percentage.
TEST_F(MainPrint, TheSpreadsheetOfEachProtocolPrintsOnePageAcrossInItsFonts) {
    TRussianProfile ru;
    ForEachProtocolExported("Таблица Excel (XLSX)", [&](TProtocolKind kind, const String& file) {
        const TSheetLook look = SheetLook(file);
        double width = 0;
        for (double w : look.ColumnWidths) width += SheetColumnMm(w);
        EXPECT_LE(width, 190.0);
        EXPECT_GT(width, 180.0);
        EXPECT_TRUE(look.FitToPage);
        EXPECT_EQ(look.FitToWidth, 1);
        EXPECT_EQ(look.FitToHeight, 0);
        EXPECT_EQ(look.Paper, QStringLiteral("9"));
        EXPECT_EQ(look.Orientation, QStringLiteral("portrait"));
        String error;
        const std::vector<TSheetCell> cells = SheetCells(file, error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_FALSE(cells.empty());
        for (const TSheetCell& c : cells) {
            const String font = look.CellFont.at(c.Ref);
            // The table's cells in Arial, every other text in Times New Roman.
            if (c.Text == QStringLiteral("Декада") || c.Text == QStringLiteral("№") || c.Text.startsWith(QStringLiteral("Измеренная")))
                EXPECT_EQ(font, QStringLiteral("Arial")) << c.Ref.toStdString();
            else if (c.Text.startsWith(QStringLiteral("Поверку произвел")) || c.Text.startsWith(QStringLiteral("Тип меры")))
                EXPECT_EQ(font, QStringLiteral("Times New Roman")) << c.Ref.toStdString();
            else
                EXPECT_TRUE(font == QStringLiteral("Arial") || font == QStringLiteral("Times New Roman"))
                    << c.Ref.toStdString() << " " << font.toStdString();
        }
        if (kind != pkBox) return;
        // Both stages' comparison errors: numbers, shown with their digits
        // and the percent sign; no cell holds them as text.
        int errors = 0;
        for (const TSheetCell& c : cells) {
            EXPECT_NE(c.Text, QStringLiteral("0,000035%")) << c.Ref.toStdString();
            if (!c.IsNumber || std::fabs(c.Number - 0.000035) > 1e-12) continue;
            ++errors;
            EXPECT_EQ(look.CellNumberFormat.at(c.Ref), QStringLiteral("0.000000\"%\"")) << c.Ref.toStdString();
        }
        EXPECT_EQ(errors, 2);
    });
}

// A table of a protocol that runs over several pages has its title row
// at the top of every page in the preview; the spreadsheet, the RTF
// document and the HTML page of each protocol, printed from their
// programs, do the same: the title row is the sheet's print title, the
// RTF's header row and the HTML table's head, and no other row is.
TEST_F(MainPrint, TheSpreadsheetRtfAndHtmlOfEachProtocolRepeatTheTableTitlesOnEveryPage) {
    TRussianProfile ru;
    const auto title = [](TProtocolKind kind) {
        return kind == pkBox ? QStringLiteral("Декада") : QStringLiteral("Измеренная относительная разность Z");
    };
    ForEachProtocolExported("Таблица Excel (XLSX)", [&](TProtocolKind kind, const String& file) {
        String error;
        const std::vector<TSheetCell> cells = SheetCells(file, error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        int titleRow = 0;
        for (const TSheetCell& c : cells)
            if (c.Text == title(kind)) titleRow = c.Row;
        ASSERT_GT(titleRow, 0);
        const TSheetLook look = SheetLook(file);
        EXPECT_EQ(look.RepeatFirstRow, titleRow);
        EXPECT_EQ(look.RepeatLastRow, titleRow);
    });
    ForEachProtocolExported("Документ RTF", [&](TProtocolKind kind, const String& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        // Each table row from its definition to its end, with its texts.
        int titles = 0, headers = 0;
        for (qsizetype at = rtf.indexOf("\\trowd"); at >= 0; at = rtf.indexOf("\\trowd", at + 1)) {
            const qsizetype end = rtf.indexOf("\\row", at);
            ASSERT_GT(end, at);
            const QByteArray row = rtf.mid(at, end - at);
            bool ok = false;
            const bool isTitle = RtfPlainText(row, ok).contains(title(kind));
            const bool isHeader = row.left(row.indexOf("\\cellx")).contains("\\trhdr");
            EXPECT_EQ(isHeader, isTitle) << row.left(200).toStdString();
            titles += isTitle;
            headers += isHeader;
        }
        EXPECT_EQ(titles, 1);
        EXPECT_EQ(headers, 1);
    });
    ForEachProtocolExported("Страница HTML", [&](TProtocolKind kind, const String& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const String html = QString::fromUtf8(f.readAll());
        const qsizetype head = html.indexOf(QStringLiteral("<thead>")), headEnd = html.indexOf(QStringLiteral("</thead>"));
        ASSERT_GE(head, 0);
        ASSERT_GT(headEnd, head);
        EXPECT_TRUE(html.mid(head, headEnd - head).contains(title(kind)));
        EXPECT_EQ(html.count(QStringLiteral("<thead>")), 1);
        // The rows of numbers are not part of it.
        EXPECT_FALSE(html.mid(head, headEnd - head).contains(QStringLiteral("0,0000")));
    });
}

// The HTML page of each protocol holds the protocol's lines one under the
// other, as the preview shows them: outside its tables it has a paragraph
// for each line of the protocol that is one text, and no blank line more.
TEST_F(MainPrint, TheHtmlOfEachProtocolHasNoBlankLinesThePreviewHasNot) {
    TRussianProfile ru;
    ForEachProtocolExported("Страница HTML", [&](TProtocolKind, const String& file) {
        int lines = 0;
        for (const report::TFlowLine& l : Shown.back().Flow) lines += !l.Table && l.Cells.size() <= 1;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        String body = QString::fromUtf8(f.readAll());
        body = body.mid(body.indexOf(QStringLiteral("<body")));
        static const QRegularExpression table(QStringLiteral("<table.*?</table>"),
                                              QRegularExpression::DotMatchesEverythingOption);
        body.remove(table);
        EXPECT_EQ(int(body.count(QStringLiteral("<p "))) + int(body.count(QStringLiteral("<p>"))), lines);
    });
}

// The PDF and the HTML page of each protocol carry its name, the name its
// files are offered under, as their titles.
TEST_F(MainPrint, ThePdfAndTheHtmlOfEachProtocolAreTitledWithItsName) {
    TRussianProfile ru;
    ForEachProtocolExported("Документ PDF", [&](TProtocolKind, const String& pdf) {
        EXPECT_EQ(Names.back(), QStringLiteral("Протокол №12 от 12.05.2023"));
        EXPECT_EQ(PdfTitle(pdf), Names.back());
        const String html = ExportFromThePreview(QStringLiteral("Страница HTML"), QFileInfo(pdf).absolutePath());
        ASSERT_FALSE(html.isEmpty());
        QFile f(html);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("<title>") + Names.back() + QStringLiteral("</title>")));
    });
}

}  // namespace
