// The preview window, built on Qt widgets directly: it is the report
// layer's own window and knows nothing of the workstation's forms.
#include "platform/report/ReportPreview.h"

#include "platform/core/SysUtils.h"
#include "platform/gfx/PrintSupport.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QImage>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace report {

// When one of these functions is set, it is asked in place of the dialog; when it is empty, the
// real dialog opens. They are static and so act on all previews at once.
std::function<String(const String&, const String&)> TReportPreview::AskFileName;
std::function<String(const String&, const String&)> TReportPreview::AskOpenFileName;
std::function<String(const String&)> TReportPreview::AskFindText;
std::function<void(TReportPreview&)> TReportPreview::ShowHook;
std::function<bool(TPlatformPrinter&)> TReportPreview::AskPrinter;
// The folder of the last successful export, passed on to previews opened later.
String TReportPreview::LastExportFolder;

namespace {
// The resolution at a zoom of 100 %: a page 210 mm wide then takes 210 / 25.4 * 96, about 794
// pixels.
constexpr double ScreenDpi = 96;
// The zoom box lists these after its two fitting entries, so its index less two is the index here.
const int ZoomSteps[] = {50, 75, 100, 150, 200};
// The least room the margins leave for the report, in millimetres.
constexpr double LeastContent = 50;
}  // namespace

// The window and the state of the view: the shown page, the zoom and the last text found. The
// buttons call the owner, which changes this state and then calls Refresh to show it; nothing is
// redrawn by changing a field alone.
class TReportPreview::TWindow : public QDialog {
public:
    TWindow(TReportPreview& owner, TReport& report) : Owner(owner), Report(report) {
        setWindowTitle(QStringLiteral("Предварительный просмотр"));
        resize(1000, 980);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        Tools = new QToolBar(this);
        layout->addWidget(Tools);
        // Adds a button with an object name by which it can be looked up. It returns the action so
        // that a shortcut can be set on it.
        auto action = [this](const char* name, const String& text, const String& tip, std::function<void()> run) {
            QAction* a = Tools->addAction(text, this, std::move(run));
            a->setObjectName(QString::fromLatin1(name));
            a->setToolTip(tip);
            return a;
        };
        action("actPrint", QStringLiteral("Печать"), QStringLiteral("Печать отчета"), [this] { Owner.Print(); });
        action("actOpen", QStringLiteral("Открыть"), QStringLiteral("Открыть подготовленный отчет"), [this] { Owner.Load(); })
            ->setShortcut(QKeySequence::Open);
        action("actSave", QStringLiteral("Сохранить"), QStringLiteral("Сохранить подготовленный отчет"), [this] { Owner.Save(); })
            ->setShortcut(QKeySequence::Save);
        auto* exportButton = new QToolButton(this);
        exportButton->setObjectName(QStringLiteral("actExport"));
        exportButton->setText(QStringLiteral("Экспорт"));
        exportButton->setToolTip(QStringLiteral("Сохранить отчет в файл"));
        // A click opens the menu at once, as the button has no action of its own.
        exportButton->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(exportButton);
        const std::pair<TExportFormat, const char*> formats[] = {
            {efPdf, "Документ PDF"}, {efXlsx, "Таблица Excel (XLSX)"}, {efOdt, "Документ OpenDocument (ODT)"},
            {efRtf, "Документ RTF"}, {efHtml, "Страница HTML"}};
        for (const auto& [f, caption] : formats) {
            // The callback runs long after this loop and the array are gone, so it keeps its own
            // copy of the format.
            const TExportFormat fmt = f;
            menu->addAction(QString::fromUtf8(caption), [this, fmt] { Owner.ExportTo(fmt); });
        }
        exportButton->setMenu(menu);
        Tools->addWidget(exportButton);
        action("actQuickExport", QStringLiteral("PDF"), QStringLiteral("Быстрый экспорт в PDF"), [this] { Owner.QuickExport(); });
        Tools->addSeparator();
        action("actFind", QStringLiteral("Найти"), QStringLiteral("Найти текст"), [this] {
            const String text = AskFindText ? AskFindText(LastFind)
                                            : QInputDialog::getText(this, QStringLiteral("Найти"), QStringLiteral("Текст:"),
                                                                    QLineEdit::Normal, LastFind);
            // An empty answer, which is also what a cancelled dialog gives, leaves the earlier
            // search and its mark alone.
            if (!text.isEmpty()) Owner.Find(text);
        })->setShortcut(QKeySequence::Find);
        action("actFindNext", QStringLiteral("Далее"), QStringLiteral("Найти далее"), [this] { Owner.FindNext(); })
            ->setShortcut(QKeySequence::FindNext);
        // The callback reads OutlineAction when it runs, by which time it has been assigned. A
        // click switches the check mark before the callback, so isChecked already gives the state
        // wanted.
        OutlineAction = action("actOutline", QStringLiteral("Структура"), QStringLiteral("Показать структуру отчета"),
                               [this] { Owner.SetOutlineVisible(OutlineAction->isChecked()); });
        OutlineAction->setCheckable(true);
        SetupAction = action("actPageSetup", QStringLiteral("Страница"), QStringLiteral("Параметры страницы"),
                             [this] { Owner.PageSetup(); });
        Tools->addSeparator();
        action("actFirst", QStringLiteral("|<"), QStringLiteral("Первая страница"), [this] { Owner.First(); });
        action("actPrior", QStringLiteral("<"), QStringLiteral("Предыдущая страница"), [this] { Owner.Prior(); });
        PageLabel = new QLabel(this);
        // Room for longer numbers, so that the buttons beside the label do not move while paging.
        PageLabel->setMinimumWidth(110);
        PageLabel->setAlignment(Qt::AlignCenter);
        Tools->addWidget(PageLabel);
        action("actNext", QStringLiteral(">"), QStringLiteral("Следующая страница"), [this] { Owner.Next(); });
        action("actLast", QStringLiteral(">|"), QStringLiteral("Последняя страница"), [this] { Owner.Last(); });
        Tools->addSeparator();
        ZoomBox = new QComboBox(this);
        ZoomBox->addItem(QStringLiteral("Страница целиком"));
        ZoomBox->addItem(QStringLiteral("По ширине"));
        for (int z : ZoomSteps) ZoomBox->addItem(QStringLiteral("%1%").arg(z));
        // Must agree with the initial Mode, which is zmPageWidth.
        ZoomBox->setCurrentIndex(1);
        // The activated signal comes from a person's choice and not from setCurrentIndex, so
        // SetZoomMode may set the box without being called again. Index 2 picks ZoomSteps[0],
        // which is 50.
        QObject::connect(ZoomBox, &QComboBox::activated, this, [this](int i) {
            if (i == 0)
                Owner.SetZoomMode(zmPageFit);
            else if (i == 1)
                Owner.SetZoomMode(zmPageWidth);
            else
                Owner.SetZoomPercent(ZoomSteps[i - 2]);
        });
        Tools->addWidget(ZoomBox);

        auto* split = new QSplitter(Qt::Horizontal, this);
        Outline = new QTreeWidget(split);
        Outline->setObjectName(QStringLiteral("Outline"));
        Outline->setHeaderHidden(true);
        Outline->setVisible(false);
        // Reacts to a click and not to a change of the current item, since SelectOutline changes
        // that item itself on each refresh. The page index is stored in the item by FillOutline.
        QObject::connect(Outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
            Owner.SetPageIndex(item->data(0, Qt::UserRole).toInt());
        });
        Scroll = new QScrollArea(split);
        Scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        Scroll->setBackgroundRole(QPalette::Dark);
        PageView = new QLabel;
        PageView->setMargin(8);
        Scroll->setWidget(PageView);
        // Extra width goes to the page and not to the outline.
        split->setStretchFactor(1, 1);
        layout->addWidget(split, 1);
        // The viewport is watched rather than the window, because the outline and the splitter
        // change its size too.
        Scroll->viewport()->installEventFilter(this);
    }

    // The report on show: the loaded one if there is one, otherwise the one prepared from the
    // report. Readers go through here, so that loading a file switches all of them together.
    const TPreparedReport& Doc() const { return Loaded ? *Loaded : Report.Prepared(); }

    // Draws the page anew from the current state and brings the label, the mark and the outline
    // into line with it. It has to be called after each change of the page, the zoom, the search
    // or the report.
    void Refresh() {
        const TPreparedReport& r = Doc();
        const int n = int(r.Pages.size());
        // Pages are counted from 0 inside and shown from 1; a report without pages shows 0 of 0.
        PageLabel->setText(QStringLiteral("Стр. %1 из %2").arg(n ? Page + 1 : 0).arg(n));
        // The zoom is reached by drawing at a higher resolution, not by stretching a picture: 150
        // % means 144 dots per inch.
        const double dpi = ScreenDpi * EffectiveZoom();
        QImage img = RenderPageImage(r, Page, dpi);
        QRect found;
        // The place found is kept while a person pages away, and the mark is drawn when its page
        // is shown again.
        if (const TPlacedText* t = Owner.FoundText(); t && FoundPage == Page) {
            // The text found, marked as a highlighter would.
            const double k = dpi / 25.4;
            // From millimetres to pixels: at 96 dpi a text 25.4 mm from the left starts at pixel
            // 96. The rectangle is rounded outwards, so the mark covers the whole text.
            found = QRectF(t->X * k, t->Y * k, t->W * k, t->H * k).toAlignedRect();
            QPainter p(&img);
            // Multiplying turns white paper yellow and leaves black letters black; a plain fill
            // would hide the text.
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            p.fillRect(found, QColor(255, 235, 0));
        }
        PageView->setPixmap(QPixmap::fromImage(img));
        PageView->adjustSize();
        // The picture starts inside the label's margin, so the margin is added to the position.
        // The label must already have its new size, or the area would scroll by the old one.
        if (!found.isNull()) Scroll->ensureVisible(found.center().x() + PageView->margin(), found.center().y() + PageView->margin(), 50, 50);
        // A loaded file has no report behind it that could be laid out again.
        SetupAction->setEnabled(!Loaded);
        if (Outline->isVisible()) SelectOutline();
    }

    // Builds one item per page; to be called again whenever the number of pages may have changed.
    void FillOutline() {
        Outline->clear();
        for (int i = 0; i < int(Doc().Pages.size()); ++i) {
            auto* item = new QTreeWidgetItem(Outline, {QStringLiteral("Страница %1").arg(i + 1)});
            item->setData(0, Qt::UserRole, i);
        }
        SelectOutline();
    }

    void SelectOutline() {
        // There is no such item when the report has no pages.
        if (QTreeWidgetItem* item = Outline->topLevelItem(Page)) Outline->setCurrentItem(item);
    }

    // The scale at which the page is drawn, 1 for 100 %. For the fitting modes it is worked out
    // from the viewport on each call and does not go below 0.1.
    double EffectiveZoom() const {
        const TPreparedReport& r = Doc();
        // The 16 pixels are the label's margin of 8 on both sides.
        const double w = r.PageWidth / 25.4 * ScreenDpi + 16, h = r.PageHeight / 25.4 * ScreenDpi + 16;
        const QSize view = Scroll->viewport()->size();
        const double sb = Scroll->verticalScrollBar()->sizeHint().width();
        switch (Mode) {
            // Room for the scroll bar is left out whether or not it is shown, so its coming and
            // going does not change the zoom. A page 210 mm wide in a view of 1000 pixels with a
            // bar of 16 gives 984 / 810, about 1.21.
            case zmPageWidth: return std::max(0.1, (view.width() - sb) / w);
            case zmPageFit: return std::max(0.1, std::min(view.width() / w, view.height() / h));
            default: return Percent / 100.0;
        }
    }

    // The fitting zooms follow the room the page has.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == Scroll->viewport() && e->type() == QEvent::Resize && Mode != zmPercent) {
            const QSize now = Scroll->viewport()->size();
            // A refresh can itself show or hide a scroll bar and so resize the viewport again. The
            // size is noted before the refresh, and an event with the same size does nothing,
            // which keeps this from going round in circles.
            if (now != FittedTo) {
                FittedTo = now;
                Refresh();
            }
        }
        // The event is passed on in any case; the filter watches and does not hold it back.
        return QDialog::eventFilter(o, e);
    }
    QSize FittedTo;

    TReportPreview& Owner;
    TReport& Report;
    // Empty while the preview shows its own report; set by Load.
    std::unique_ptr<TPreparedReport> Loaded;
    QToolBar* Tools = nullptr;
    QAction* OutlineAction = nullptr;
    QAction* SetupAction = nullptr;
    QLabel* PageLabel = nullptr;
    QLabel* PageView = nullptr;
    QComboBox* ZoomBox = nullptr;
    QScrollArea* Scroll = nullptr;
    QTreeWidget* Outline = nullptr;
    int Page = 0;
    TZoomMode Mode = zmPageWidth;
    int Percent = 100;
    String LastFind;
    // The page and the index among its texts of the last match, both -1 when there is none.
    int FoundPage = -1, FoundIndex = -1;
};

TReportPreview::TReportPreview(TReport& report, const String& exportName) : FExportName(exportName) {
    // The pages must exist before the window is filled, since the outline and the first drawing
    // read them.
    report.Prepare();
    ExportFolder = LastExportFolder;
    if (ExportFolder.isEmpty() || !QDir(ExportFolder).exists()) {
        // A folder that is not there would leave the dialog in the current
        // folder, which may be anything (the program's source, for one).
        ExportFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The last resort when there is no documents folder either.
        if (ExportFolder.isEmpty() || !QDir(ExportFolder).exists()) ExportFolder = QDir::homePath();
    }
    FWindow = std::make_unique<TWindow>(*this, report);
    FWindow->FillOutline();
    FWindow->Refresh();
}

// Defined here, where TWindow is a complete type, as the unique_ptr needs that to delete the
// window.
TReportPreview::~TReportPreview() = default;

const TPreparedReport& TReportPreview::Prepared() const { return FWindow->Doc(); }
int TReportPreview::PageCount() const { return int(Prepared().Pages.size()); }
int TReportPreview::PageIndex() const { return FWindow->Page; }

// Brings any index into range, so callers need not check: Prior on the first page asks for -1,
// gets 0 and nothing is redrawn. Without pages the index is 0.
void TReportPreview::SetPageIndex(int index) {
    index = std::clamp(index, 0, std::max(0, PageCount() - 1));
    if (index == FWindow->Page) return;
    FWindow->Page = index;
    FWindow->Refresh();
}

void TReportPreview::First() { SetPageIndex(0); }
void TReportPreview::Prior() { SetPageIndex(PageIndex() - 1); }
void TReportPreview::Next() { SetPageIndex(PageIndex() + 1); }
void TReportPreview::Last() { SetPageIndex(PageCount() - 1); }

void TReportPreview::SetZoomPercent(int percent) {
    FWindow->Mode = zmPercent;
    // Keeps the picture within a sensible size: 5 becomes 10 and 1000 becomes 800.
    FWindow->Percent = std::clamp(percent, 10, 800);
    FWindow->Refresh();
}

void TReportPreview::SetZoomMode(TZoomMode mode) {
    FWindow->Mode = mode;
    // The box has no entry for the percent mode as such, so in that case its choice stays as it
    // is.
    FWindow->ZoomBox->setCurrentIndex(mode == zmPageFit ? 0 : mode == zmPageWidth ? 1 : FWindow->ZoomBox->currentIndex());
    FWindow->Refresh();
}

TReportPreview::TZoomMode TReportPreview::ZoomMode() const { return FWindow->Mode; }
double TReportPreview::Zoom() const { return FWindow->EffectiveZoom(); }

// Prints the report on show, which may be a loaded one. Cancelling the dialog ends quietly, while
// an Exception is shown as a message and does not leave this method.
void TReportPreview::Print() {
    try {
        const std::unique_ptr<TPlatformPrinter> printer = PrintSupport().NewPrinter();
        const bool chosen =
            AskPrinter ? AskPrinter(*printer) : printer->ExecPrintDialog(FWindow.get(), 1, PageCount(), false);
        if (!chosen) return;
        // The print system lists the job under the protocol's name.
        printer->SetDocName(FExportName);
        PrintReport(Prepared(), *printer);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
    }
}

namespace {

// The file a person names in a save dialog titled Title, with the extension
// added when it was left out.
String SaveName(const String& Title, const String& folder, const String& name, const String& ext, QWidget* parent) {
    const String suggested = QDir(folder).filePath(name + ext);
    const String filter = QStringLiteral("*%1").arg(ext);
    String file = TReportPreview::AskFileName
                      ? TReportPreview::AskFileName(suggested, filter)
                      : QFileDialog::getSaveFileName(parent, Title, suggested, filter);
    // The comparison ignores case: "report" becomes "report.pdf", while "report.PDF" stays as
    // typed.
    if (!file.isEmpty() && !file.endsWith(ext, Qt::CaseInsensitive)) file += ext;
    return file;
}

}  // namespace

// Returns false both when the person cancels and when the export fails; in the second case the
// message has already been shown.
bool TReportPreview::ExportTo(TExportFormat format) {
    const String name = SaveName(QStringLiteral("Экспорт"), ExportFolder, FExportName, ExportExtension(format), FWindow.get());
    if (name.isEmpty()) return false;
    try {
        Export(Prepared(), format, name, FExportName);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    // The folder is remembered after success alone, for this preview and for those opened later.
    ExportFolder = LastExportFolder = QFileInfo(name).absolutePath();
    return true;
}

// Works as ExportTo does, but for the preview's own format; the folder is kept for this preview
// and not handed on to later ones.
bool TReportPreview::Save() {
    const String name = SaveName(QStringLiteral("Сохранить"), ExportFolder, FExportName, PreparedReportExtension(), FWindow.get());
    if (name.isEmpty()) return false;
    try {
        SavePreparedReportFile(Prepared(), name);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    ExportFolder = QFileInfo(name).absolutePath();
    return true;
}

// Shows a saved report in place of the present one. From then on printing, exporting, saving and
// searching work on the loaded report, and page setup is refused.
bool TReportPreview::Load() {
    const String filter = QStringLiteral("*%1").arg(PreparedReportExtension());
    const String name = AskOpenFileName ? AskOpenFileName(ExportFolder, filter)
                                        : QFileDialog::getOpenFileName(FWindow.get(), QStringLiteral("Открыть"),
                                                                       ExportFolder, filter);
    if (name.isEmpty()) return false;
    try {
        // The file is read in full before Loaded is replaced, so a failed load leaves the shown
        // report in place.
        FWindow->Loaded = std::make_unique<TPreparedReport>(LoadPreparedReportFile(name));
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    // The loaded protocol is exported under its own file's name.
    FExportName = QFileInfo(name).completeBaseName();
    ExportFolder = QFileInfo(name).absolutePath();
    // The old page may not exist in the new report, and the old match points into texts that are
    // gone. Both are reset before the outline and the page are drawn from them.
    FWindow->Page = 0;
    FWindow->FoundPage = FWindow->FoundIndex = -1;
    FWindow->FillOutline();
    FWindow->Refresh();
    return true;
}

// Asking for the same text again, in whatever case, goes on to the next match; a different text
// starts again from the first page.
bool TReportPreview::Find(const String& text) {
    if (text.compare(FWindow->LastFind, Qt::CaseInsensitive) != 0) FWindow->FoundPage = FWindow->FoundIndex = -1;
    FWindow->LastFind = text;
    return FindNext();
}

// Looks through the texts page by page from the one after the last match, shows the page of the
// next match and marks it. Returns false with a message when none is left.
bool TReportPreview::FindNext() {
    const String& text = FWindow->LastFind;
    if (text.isEmpty()) return false;
    const TPreparedReport& r = Prepared();
    // With no match yet this gives page 0 and index 0, as -1 + 1 is 0; after a match at text 5 of
    // page 2 it goes on with text 6 of that page.
    int page = std::max(0, FWindow->FoundPage), index = FWindow->FoundIndex + 1;
    // The index goes back to zero with each new page; the page of the last match alone is entered
    // in the middle.
    for (; page < int(r.Pages.size()); ++page, index = 0) {
        const std::vector<TPlacedText>& texts = r.Pages[page].Texts;
        for (; index < int(texts.size()); ++index) {
            // A match is a whole placed text, so one that holds the words twice is still found
            // once.
            if (!texts[index].Text().contains(text, Qt::CaseInsensitive)) continue;
            FWindow->FoundPage = page;
            FWindow->FoundIndex = index;
            // Set directly and not through SetPageIndex, which does nothing when the page stays
            // the same; the mark must move even then.
            FWindow->Page = page;
            FWindow->Refresh();
            return true;
        }
    }
    // Noted before the reset, as it decides between "no more" and "not found at all". After the
    // reset the next search starts again from the first page.
    const bool before = FWindow->FoundPage >= 0;
    FWindow->FoundPage = FWindow->FoundIndex = -1;
    // Takes the old mark off the page before the message appears.
    FWindow->Refresh();
    MessageDlg(before ? QStringLiteral("Текст «%1» больше не найден.").arg(text)
                      : QStringLiteral("Текст «%1» не найден.").arg(text),
               mtInformation, TMsgDlgButtons{mbOK});
    return false;
}

int TReportPreview::FoundPage() const { return FWindow->FoundPage; }

// Gives the matched text or null when there is none. The pointer leads into the report on show, so
// it must not be kept once another report is loaded or the pages are prepared again.
const TPlacedText* TReportPreview::FoundText() const {
    const TPreparedReport& r = Prepared();
    const int p = FWindow->FoundPage, i = FWindow->FoundIndex;
    if (p < 0 || p >= int(r.Pages.size()) || i < 0 || i >= int(r.Pages[p].Texts.size())) return nullptr;
    return &r.Pages[p].Texts[i];
}

void TReportPreview::SetOutlineVisible(bool visible) {
    FWindow->Outline->setVisible(visible);
    // Keeps the button right when the call does not come from it. Setting the check mark does not
    // trigger the action, so there is no second call.
    FWindow->OutlineAction->setChecked(visible);
    // Refresh skips the selection while the outline is hidden, so it is caught up here.
    if (visible) FWindow->SelectOutline();
}

bool TReportPreview::OutlineVisible() const { return FWindow->Outline->isVisible(); }

// Lets a person change the paper's orientation and margins and lays the report out again. Returns
// false for a loaded report or when cancelled, and the report is then unchanged.
bool TReportPreview::PageSetup() {
    if (FWindow->Loaded) return false;
    TReport& report = FWindow->Report;
    QDialog dialog(FWindow.get());
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("Параметры страницы"));
    auto* form = new QFormLayout(&dialog);
    auto* orientation = new QComboBox(&dialog);
    orientation->setObjectName(QStringLiteral("Orientation"));
    orientation->addItems({QStringLiteral("Книжная"), QStringLiteral("Альбомная")});
    orientation->setCurrentIndex(report.PageWidth > report.PageHeight ? 1 : 0);
    form->addRow(QStringLiteral("Ориентация:"), orientation);
    QDoubleSpinBox* margins[4];
    const std::pair<const char*, const char*> names[] = {
        {"MarginLeft", "Левое поле, мм:"}, {"MarginTop", "Верхнее поле, мм:"},
        {"MarginRight", "Правое поле, мм:"}, {"MarginBottom", "Нижнее поле, мм:"}};
    // The order left, top, right, bottom is shared by the names, the values and the boxes; the
    // code below relies on it when it reads margins[0] to margins[3].
    const double values[] = {report.MarginLeft, report.MarginTop, report.MarginRight, report.MarginBottom};
    for (int i = 0; i < 4; ++i) {
        margins[i] = new QDoubleSpinBox(&dialog);
        margins[i]->setObjectName(QString::fromLatin1(names[i].first));
        margins[i]->setRange(0, 100);
        margins[i]->setDecimals(1);
        margins[i]->setValue(values[i]);
        form->addRow(QString::fromUtf8(names[i].second), margins[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    form->addRow(buttons);
    // The paper is kept as a short and a long side, so changing the orientation swaps the same two
    // numbers: 210 by 297 becomes 297 by 210.
    const double shortSide = std::min(report.PageWidth, report.PageHeight);
    const double longSide = std::max(report.PageWidth, report.PageHeight);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const bool landscape = orientation->currentIndex() == 1;
        const double w = landscape ? longSide : shortSide, h = landscape ? shortSide : longSide;
        // Checked in the orientation just chosen. On a page 210 mm wide, margins of 100 and 70
        // leave 40 mm, less than LeastContent, so the message appears and the dialog stays open
        // with the values typed.
        if (w - margins[0]->value() - margins[2]->value() < LeastContent ||
            h - margins[1]->value() - margins[3]->value() < LeastContent) {
            MessageDlg(QStringLiteral("Поля оставляют слишком мало места для отчета."), mtError, TMsgDlgButtons{mbOK});
            return;
        }
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted) return false;
    const bool landscape = orientation->currentIndex() == 1;
    // The report is written to after the dialog is accepted and not before, which is why
    // cancelling needs nothing undone.
    report.PageWidth = landscape ? longSide : shortSide;
    report.PageHeight = landscape ? shortSide : longSide;
    report.MarginLeft = margins[0]->value();
    report.MarginTop = margins[1]->value();
    report.MarginRight = margins[2]->value();
    report.MarginBottom = margins[3]->value();
    // New measures can change the number of pages and the place of each text, so the page index,
    // the match and the outline are all brought up to date after this.
    report.Prepare();
    // Stays on the same page number where it still exists, otherwise goes to the last page.
    FWindow->Page = std::clamp(FWindow->Page, 0, std::max(0, PageCount() - 1));
    FWindow->FoundPage = FWindow->FoundIndex = -1;
    FWindow->FillOutline();
    FWindow->Refresh();
    return true;
}

QWidget* TReportPreview::Window() const { return FWindow.get(); }

void TReportPreview::Exec() {
    // It belongs to the window it was asked for from.
    SetWindowOwner(FWindow.get(), WindowAtWork());
    // Returns when the window is closed; the window itself lives on until the preview is
    // destroyed.
    FWindow->exec();
}

// The preview lives for the length of this call. A ShowHook gets it with the report prepared and
// the window built but not shown, and must not keep the reference after returning.
void ShowReport(TReport& report, const String& exportName) {
    TReportPreview preview(report, exportName);
    if (TReportPreview::ShowHook) {
        TReportPreview::ShowHook(preview);
        return;
    }
    preview.Exec();
}

}  // namespace report
