#include "app/Program.h"

#include "platform/ui/Forms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

const String ProgramTitle = QStringLiteral("Компарирование TZ651КС");

void SetApplicationTitle() {
    // Only the application object carries it: the desktop's own name for
    // the application would be appended to every window's caption.
    Application->SetTitle(ProgramTitle);
}

namespace {

// Texts of Qt's dialogs that Qt's own Russian translations leave in
// English: the kinds of entries in a file dialog, the standard button "OK"
// (the program's own boxes say "ОК") and the generic words of paper names
// (the names of the formats themselves, "A4", "Letter", stay as they are).
class TQtTextsInRussian : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* Context, const char* Source, const char* Disambiguation,
                      int N) const override {
        Q_UNUSED(Disambiguation);
        Q_UNUSED(N);
        if (!Context || !Source) return QString();
        const QLatin1StringView context(Context);
        const QString source = QString::fromUtf8(Source);
        if (context == QLatin1StringView("QAbstractFileIconProvider")) {
            if (source == u"Folder" || source == u"File Folder") return QStringLiteral("Папка");
            if (source == u"Drive") return QStringLiteral("Диск");
            if (source == u"File") return QStringLiteral("Файл");
            if (source == u"Shortcut") return QStringLiteral("Ярлык");
            if (source == u"Unknown") return QStringLiteral("Неизвестно");
            if (source == u"%1 File") return QStringLiteral("Файл %1");
            return QString();
        }
        if (context == QLatin1StringView("QPlatformTheme") && source == u"OK") return QStringLiteral("ОК");
        if (context == QLatin1StringView("QPageSize")) {
            QString t = source;
            t.replace(QStringLiteral("Double Postcard"), QStringLiteral("Двойная открытка"));
            t.replace(QStringLiteral("Postcard"), QStringLiteral("Открытка"));
            t.replace(QStringLiteral("Envelope"), QStringLiteral("Конверт"));
            t.replace(QStringLiteral(" in)"), QStringLiteral(" дюйм)"));
            return t == source ? QString() : t;
        }
        return QString();
    }
};

// The sizes in a file dialog's list in the Russian units ("кБ", "МБ"):
// the file system model writes them with the binary prefixes, which the
// Russian locale data gives in English ("KiB").
class TRussianSizes : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& Index, int Role) const override {
        if (Role == Qt::DisplayRole && Index.column() == 1) {
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(Index);
                if (!files->isDir(source))
                    return QLocale().formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
            }
        }
        return QIdentityProxyModel::data(Index, Role);
    }
};

// Every file dialog gets the sizes above before it first shows.
class TFileDialogSizes : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QFileDialog*>(Watched);
            if (dialog && !dialog->proxyModel())
                dialog->setProxyModel(new TRussianSizes(dialog));
        }
        return false;
    }
};

}  // namespace

bool InstallTranslations() {
    // One for the program's life; installed once however often it is asked.
    static QTranslator* qt = nullptr;
    if (qt) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    // Asked after (installed last) Qt's own, so that it has the last word
    // on the texts it knows.
    QCoreApplication::installTranslator(new TQtTextsInRussian(QCoreApplication::instance()));
    QCoreApplication::instance()->installEventFilter(new TFileDialogSizes(QCoreApplication::instance()));
    qt = t;
    return true;
}
