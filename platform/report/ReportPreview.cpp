// The preview window, built on Qt widgets directly: it is the report
// layer's own window and knows nothing of the workstation's forms.
#include "platform/report/ReportPreview.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace report {

std::function<String(const String&, const String&)> TReportPreview::AskFileName;
std::function<void(TReportPreview&)> TReportPreview::ShowHook;
String TReportPreview::LastExportFolder;

namespace {
constexpr double ScreenDpi = 96;
const int ZoomSteps[] = {50, 75, 100, 150, 200};
}  // namespace

class TReportPreview::TWindow : public QDialog {
public:
    TWindow(TReportPreview& owner, TReport& report) : Owner(owner), Report(report) {
        setWindowTitle(QStringLiteral("Предварительный просмотр"));
        resize(860, 980);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        Tools = new QToolBar(this);
        layout->addWidget(Tools);
        Tools->addAction(QStringLiteral("Печать"), [this] { Owner.Print(); })->setToolTip(QStringLiteral("Печать отчета"));
        auto* exportButton = new QToolButton(this);
        exportButton->setText(QStringLiteral("Экспорт"));
        exportButton->setToolTip(QStringLiteral("Сохранить отчет в файл"));
        exportButton->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(exportButton);
        const std::pair<TExportFormat, const char*> formats[] = {
            {efPdf, "Документ PDF"}, {efXlsx, "Таблица Excel (XLSX)"}, {efOdt, "Документ OpenDocument (ODT)"},
            {efRtf, "Документ RTF"}, {efHtml, "Страница HTML"}};
        for (const auto& [f, caption] : formats) {
            const TExportFormat fmt = f;
            menu->addAction(QString::fromUtf8(caption), [this, fmt] { Owner.ExportTo(fmt); });
        }
        exportButton->setMenu(menu);
        Tools->addWidget(exportButton);
        Tools->addSeparator();
        Tools->addAction(QStringLiteral("|<"), [this] { Owner.First(); })->setToolTip(QStringLiteral("Первая страница"));
        Tools->addAction(QStringLiteral("<"), [this] { Owner.Prior(); })->setToolTip(QStringLiteral("Предыдущая страница"));
        PageLabel = new QLabel(this);
        PageLabel->setMinimumWidth(110);
        PageLabel->setAlignment(Qt::AlignCenter);
        Tools->addWidget(PageLabel);
        Tools->addAction(QStringLiteral(">"), [this] { Owner.Next(); })->setToolTip(QStringLiteral("Следующая страница"));
        Tools->addAction(QStringLiteral(">|"), [this] { Owner.Last(); })->setToolTip(QStringLiteral("Последняя страница"));
        Tools->addSeparator();
        ZoomBox = new QComboBox(this);
        ZoomBox->addItem(QStringLiteral("Страница целиком"));
        ZoomBox->addItem(QStringLiteral("По ширине"));
        for (int z : ZoomSteps) ZoomBox->addItem(QStringLiteral("%1%").arg(z));
        ZoomBox->setCurrentIndex(1);
        QObject::connect(ZoomBox, &QComboBox::activated, this, [this](int i) {
            if (i == 0)
                Owner.SetZoomMode(zmPageFit);
            else if (i == 1)
                Owner.SetZoomMode(zmPageWidth);
            else
                Owner.SetZoomPercent(ZoomSteps[i - 2]);
        });
        Tools->addWidget(ZoomBox);
        Scroll = new QScrollArea(this);
        Scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        Scroll->setBackgroundRole(QPalette::Dark);
        PageView = new QLabel;
        PageView->setMargin(8);
        Scroll->setWidget(PageView);
        layout->addWidget(Scroll, 1);
        Scroll->viewport()->installEventFilter(this);
    }

    void Refresh() {
        const int n = int(Report.Prepared().Pages.size());
        PageLabel->setText(QStringLiteral("Стр. %1 из %2").arg(Page + 1).arg(n));
        const QImage img = RenderPageImage(Report.Prepared(), Page, ScreenDpi * EffectiveZoom());
        PageView->setPixmap(QPixmap::fromImage(img));
        PageView->adjustSize();
    }

    double EffectiveZoom() const {
        const TPreparedReport& r = Report.Prepared();
        const double w = r.PageWidth / 25.4 * ScreenDpi + 16, h = r.PageHeight / 25.4 * ScreenDpi + 16;
        const QSize view = Scroll->viewport()->size();
        const double sb = Scroll->verticalScrollBar()->sizeHint().width();
        switch (Mode) {
            case zmPageWidth: return std::max(0.1, (view.width() - sb) / w);
            case zmPageFit: return std::max(0.1, std::min(view.width() / w, view.height() / h));
            default: return Percent / 100.0;
        }
    }

    // The fitting zooms follow the room the page has.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == Scroll->viewport() && e->type() == QEvent::Resize && Mode != zmPercent) {
            const QSize now = Scroll->viewport()->size();
            if (now != FittedTo) {
                FittedTo = now;
                Refresh();
            }
        }
        return QDialog::eventFilter(o, e);
    }
    QSize FittedTo;

    TReportPreview& Owner;
    TReport& Report;
    QToolBar* Tools = nullptr;
    QLabel* PageLabel = nullptr;
    QLabel* PageView = nullptr;
    QComboBox* ZoomBox = nullptr;
    QScrollArea* Scroll = nullptr;
    int Page = 0;
    TZoomMode Mode = zmPageWidth;
    int Percent = 100;
};

TReportPreview::TReportPreview(TReport& report, const String& exportName) : FExportName(exportName) {
    report.Prepare();
    ExportFolder = LastExportFolder;
    if (ExportFolder.isEmpty() || !QDir(ExportFolder).exists()) {
        // A folder that is not there would leave the dialog in the current
        // folder, which may be anything (the program's source, for one).
        ExportFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (ExportFolder.isEmpty() || !QDir(ExportFolder).exists()) ExportFolder = QDir::homePath();
    }
    FWindow = std::make_unique<TWindow>(*this, report);
    FWindow->Refresh();
}

TReportPreview::~TReportPreview() = default;

const TPreparedReport& TReportPreview::Prepared() const { return FWindow->Report.Prepared(); }
int TReportPreview::PageCount() const { return int(Prepared().Pages.size()); }
int TReportPreview::PageIndex() const { return FWindow->Page; }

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
    FWindow->Percent = std::clamp(percent, 10, 800);
    FWindow->Refresh();
}

void TReportPreview::SetZoomMode(TZoomMode mode) {
    FWindow->Mode = mode;
    FWindow->ZoomBox->setCurrentIndex(mode == zmPageFit ? 0 : mode == zmPageWidth ? 1 : FWindow->ZoomBox->currentIndex());
    FWindow->Refresh();
}

TReportPreview::TZoomMode TReportPreview::ZoomMode() const { return FWindow->Mode; }
double TReportPreview::Zoom() const { return FWindow->EffectiveZoom(); }

void TReportPreview::Print() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, FWindow.get());
    dialog.setMinMax(1, PageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    try {
        PrintReport(Prepared(), printer);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
    }
}

bool TReportPreview::ExportTo(TExportFormat format) {
    const String ext = ExportExtension(format);
    const String suggested = QDir(ExportFolder).filePath(FExportName + ext);
    const String filter = QStringLiteral("*%1").arg(ext);
    String name = AskFileName ? AskFileName(suggested, filter)
                              : QFileDialog::getSaveFileName(FWindow.get(), QStringLiteral("Экспорт"), suggested, filter);
    if (name.isEmpty()) return false;
    if (!name.endsWith(ext, Qt::CaseInsensitive)) name += ext;
    try {
        Export(Prepared(), format, name);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    ExportFolder = LastExportFolder = QFileInfo(name).absolutePath();
    return true;
}

QWidget* TReportPreview::Window() const { return FWindow.get(); }

void TReportPreview::Exec() { FWindow->exec(); }

void ShowReport(TReport& report, const String& exportName) {
    TReportPreview preview(report, exportName);
    if (TReportPreview::ShowHook) {
        TReportPreview::ShowHook(preview);
        return;
    }
    preview.Exec();
}

}  // namespace report
