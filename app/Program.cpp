#include "app/Program.h"

#include "platform/ui/Forms.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

const String ProgramTitle = QStringLiteral("Компарирование TZ651КС");

void SetApplicationTitle() {
    // Only the application object carries it: the desktop's own name for
    // the application would be appended to every window's caption.
    Application->SetTitle(ProgramTitle);
}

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
    qt = t;
    return true;
}
