// The program's start peer, a program of its own linked with Qt Widgets
// alone: a plain QMainWindow with a menu, a tool bar of 16 buttons with
// pictures, a QTableView and a status bar, of the program's main window's
// size. Run by bench_start as "--child ASKED_AT WIDTH HEIGHT": it reports
// the time from the moment it was asked for until its window is painted,
// and its memory once idle.

#include "bench/BenchRun.h"
#include "bench/app/StartWatch.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

#include <cstdlib>
#include <string>

using namespace benchrun;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 5 || std::string(argv[1]) != "--child") return 2;
    const double askedAt = std::atof(argv[2]);
    QApplication app(argc, argv);
    startwatch::TPaintWatch watch;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Компарирование сопротивлений"));
    window.resize(std::atoi(argv[3]), std::atoi(argv[4]));
    const char16_t* menus[][6] = {{u"Файл", u"Открыть", u"Сохранить", u"Печать", u"Параметры страницы", u"Выход"},
                                  {u"Измерение", u"Пуск", u"Стоп", u"Пауза", u"Повтор", u"Сброс"},
                                  {u"Архив", u"Открыть архив", u"Поместить в архив", u"Журнал", u"Поиск", u"Удалить"},
                                  {u"Настройки", u"Приборы", u"Порты", u"Интерфейс", u"Параметры", u"Вид"},
                                  {u"Справка", u"Содержание", u"Указатель", u"Поиск", u"Сайт", u"О программе"}};
    for (const auto& m : menus) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromUtf16(m[0]));
        for (int i = 1; i < 6; ++i) menu->addAction(QString::fromUtf16(m[i]));
    }
    QToolBar* bar = window.addToolBar(QStringLiteral("Кнопки"));
    const QStyle::StandardPixmap pictures[16] = {
        QStyle::SP_DialogOpenButton, QStyle::SP_DialogSaveButton, QStyle::SP_FileIcon,        QStyle::SP_DirIcon,
        QStyle::SP_MediaPlay,        QStyle::SP_MediaStop,        QStyle::SP_MediaPause,      QStyle::SP_BrowserReload,
        QStyle::SP_ArrowLeft,        QStyle::SP_ArrowRight,       QStyle::SP_ArrowUp,         QStyle::SP_ArrowDown,
        QStyle::SP_ComputerIcon,     QStyle::SP_DriveHDIcon,      QStyle::SP_MessageBoxQuestion, QStyle::SP_DialogCloseButton};
    for (int i = 0; i < 16; ++i) bar->addAction(window.style()->standardIcon(pictures[i]), QStringLiteral("Кнопка %1").arg(i + 1));
    QStandardItemModel model(20, 12);
    for (int c = 0; c < 12; ++c) {
        model.setHorizontalHeaderItem(c, new QStandardItem(QStringLiteral("Столбец %1").arg(c + 1)));
        for (int r = 0; r < 20; ++r) model.setItem(r, c, new QStandardItem(QString::number(r * 12 + c)));
    }
    auto* view = new QTableView(&window);
    view->setModel(&model);
    window.setCentralWidget(view);
    for (const char16_t* t : {u"Калибратор: нет связи", u"Вольтметр: нет связи", u"Готов"})
        window.statusBar()->addWidget(new QLabel(QString::fromUtf16(t)));
    window.show();
    startwatch::RunUntilPainted(watch, [&] { return view->viewport(); });
    Emit("shown_wall", WallSeconds() - askedAt);
    Emit("shown_cpu", CpuSeconds());
    startwatch::Settle();
    Emit("idle_rss", ResidentKiB());
    std::fflush(stdout);
    std::_Exit(0);
}
