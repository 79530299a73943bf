// Qt's own dialogs, which the program opens for exports, printing and the
// fonts of a printed grid, speak Russian like the program's own windows:
// every word a person sees in them (captions, buttons, lists, the kinds and
// sizes of files) is Russian, once the program's start has loaded its
// translations.
#include "app/Program.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>

#include <functional>
#include <set>

namespace {

// Every text a person can see in the dialog (items of lists and tables
// included, with their headers), each once.
std::set<QString> TextsOf(QWidget* Dialog) {
    std::set<QString> texts{Dialog->windowTitle()};
    auto add = [&texts](const QString& t) {
        if (!t.isEmpty()) texts.insert(t);
    };
    for (QWidget* w : Dialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(Dialog)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) add(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w)) add(e->placeholderText());
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
        add(w->toolTip());
        if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            QAbstractItemModel* m = v->model();
            if (!m) continue;
            for (int c = 0; c < m->columnCount(v->rootIndex()); ++c) {
                add(m->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < m->rowCount(v->rootIndex()); ++r)
                    add(m->data(m->index(r, c, v->rootIndex())).toString());
            }
        }
    }
    for (QAction* a : Dialog->findChildren<QAction*>()) {
        add(a->text());
        add(a->toolTip());
    }
    return texts;
}

// The texts with an English word in them (two Latin letters in a row),
// leaving out those the test names as not words of the dialog.
std::vector<QString> English(const std::set<QString>& Texts, const std::function<bool(const QString&)>& NotAWord) {
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    std::vector<QString> found;
    for (const QString& t : Texts)
        if (latin.match(t).hasMatch() && !NotAWord(t)) found.push_back(t);
    return found;
}

std::string Joined(const std::vector<QString>& Texts) {
    std::string s;
    for (const QString& t : Texts) s += "[" + t.toStdString() + "] ";
    return s;
}

class QtDialogsRussian : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InstallTranslations()); }
};

// The save dialog of an export, in the detailed view a person switches to:
// a folder is a "Папка", a file's size is in "кБ", its kind in Russian.
TEST_F(QtDialogsRussian, FileDialogShowsKindsAndSizesInRussian) {
    TTempFolder folder;
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("Протоколы")));
    {
        QFile f(folder.File(QStringLiteral("Протокол.pdf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, '%'));
    }
    QFileDialog dialog(nullptr, QStringLiteral("Сохранить как"), folder.Path(), QStringLiteral("*.pdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(TestHooks::WaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 2; }));
    // The size and the kind of the file come after its name was listed.
    ASSERT_TRUE(TestHooks::WaitFor([&] {
        const std::set<QString> t = TextsOf(&dialog);
        return t.count(QStringLiteral("4,88 кБ")) == 1 && t.count(QStringLiteral("Папка")) == 1;
    })) << [&] {
        // One set: iterators of two would span two different containers.
        const std::set<QString> t = TextsOf(&dialog);
        return Joined(std::vector<QString>(t.begin(), t.end()));
    }();
    const std::set<QString> texts = TextsOf(&dialog);
    // The names of the folders on the way to the file and of the home
    // folder, the file's name and the filter are the person's own.
    QStringList names = folder.Path().split(u'/', Qt::SkipEmptyParts);
    names << QDir::home().dirName() << QStringLiteral("Протокол.pdf") << QStringLiteral("*.pdf");
    const std::vector<QString> english = English(texts, [&](const QString& t) {
        return t.startsWith(u'/') || names.contains(t) || t == QStringLiteral("Документ PDF");
    });
    EXPECT_TRUE(english.empty()) << Joined(english);
    if (!SnapshotFolder().isEmpty()) dialog.grab().save(SnapshotFolder() + QStringLiteral("/qt-file-dialog.png"));
    dialog.close();
}

// The print, page set-up, font and input dialogs and Qt's message box:
// their buttons say "ОК" and "Отмена", the paper names have Russian words
// around the names of the formats.
TEST_F(QtDialogsRussian, PrintPageFontAndInputDialogsSpeakRussian) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Names of paper formats and font families are names, not words.
    static const QRegularExpression paper(
        QStringLiteral("^(A\\d|B\\d|C\\d|JIS|PRC|ANSI|Letter|Legal|Ledger|Tabloid|Executive|Folio|Quarto|Note|"
                       "Statement|Super|Architect|Fan-fold|Конверт|Открытка|Двойная|Imperial|Comm|Envelope)"));
    auto check = [&](QWidget* dialog, const char* name, const std::function<bool(const QString&)>& notAWord) {
        SCOPED_TRACE(name);
        dialog->show();
        TestHooks::ProcessEvents();
        const std::set<QString> texts = TextsOf(dialog);
        for (const QString& t : texts) {
            EXPECT_FALSE(t.contains(QStringLiteral("Envelope")) || t.contains(QStringLiteral("Postcard")) ||
                         t.endsWith(QStringLiteral(" in)")) || t == QStringLiteral("OK"))
                << t.toStdString();
            // Inches are "дюйм" (a "дм" would be a decimetre).
            EXPECT_FALSE(t.endsWith(QStringLiteral(" дм)"))) << t.toStdString();
        }
        const std::vector<QString> english = English(texts, notAWord);
        EXPECT_TRUE(english.empty()) << Joined(english);
        if (!SnapshotFolder().isEmpty())
            dialog->grab().save(SnapshotFolder() + QStringLiteral("/qt-") + QString::fromUtf8(name) + QStringLiteral(".png"));
        dialog->close();
    };
    const auto papers = [](const QString& t) { return paper.match(t).hasMatch(); };
    {
        QPrintDialog d(&printer);
        d.setOption(QAbstractPrintDialog::PrintPageRange, true);
        check(&d, "print", [&](const QString& t) { return papers(t) || t.contains(QStringLiteral("PDF")); });
    }
    {
        QPageSetupDialog d(&printer);
        // Units of the printers' trade by their signs: Didot, Cicero.
        check(&d, "page-setup", [&](const QString& t) {
            return papers(t) || t.endsWith(QStringLiteral("(DD)")) || t.endsWith(QStringLiteral("(CC)"));
        });
    }
    {
        QFontDialog d;
        const QStringList families = QFontDatabase::families();
        const QStringList styles = QFontDatabase::styles(d.currentFont().family());
        check(&d, "font", [&](const QString& t) {
            return families.contains(t) || styles.contains(t) || t.startsWith(QStringLiteral("AaBb"));
        });
    }
    {
        QInputDialog d;
        d.setWindowTitle(QStringLiteral("Найти"));
        d.setLabelText(QStringLiteral("Текст:"));
        check(&d, "input", [](const QString&) { return false; });
    }
    {
        QMessageBox d(QMessageBox::Question, QStringLiteral("Вопрос"), QStringLiteral("Продолжить?"),
                      QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        check(&d, "message-box", [](const QString&) { return false; });
    }
}

}  // namespace
