#pragma once
// A person in front of a pop-up menu: while a click's own call waits for the
// menu to close, the menu is seen as it shows (a visible top-level window
// at its place, its items) and then answered: an item clicked where it shows
// on the screen, or Esc.

#include "platform/ui/TestHooks.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>

struct TMenuSeen {
    bool Shown = false;
    bool TopLevel = false;
    // The first menu's place on the screen and its items.
    QRect Geometry;
    QStringList Items;
    int Count = 0;  // menus seen (submenus included)
};

class TMenuWatch {
public:
    // Path: the captions of the items to click, one per menu as they open
    // (a submenu's item after the item that opened it); a menu beyond the
    // path is closed with Esc. While: runs as the first menu shows, before
    // the answer (pictures of the window underneath, say).
    explicit TMenuWatch(const QStringList& Path = {}, std::function<void()> While = nullptr)
        : FPath(Path), FWhile(std::move(While)) {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
        FTimer.start();
    }
    ~TMenuWatch() { FTimer.stop(); }
    TMenuSeen Seen;

private:
    void Look() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || menu == FAnswered) return;
        FAnswered = menu;
        ++Seen.Count;
        Seen.Shown = true;
        const QString want = Seen.Count <= FPath.size() ? FPath[Seen.Count - 1] : QString();
        QAction* pick = nullptr;
        if (Seen.Count == 1) {
            Seen.TopLevel = menu->isWindow();
            Seen.Geometry = QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size());
            for (QAction* a : menu->actions()) Seen.Items << a->text();
        }
        for (QAction* a : menu->actions())
            if (!want.isEmpty() && a->text() == want) pick = a;
        if (FWhile && Seen.Count == 1) FWhile();
        // The answer runs apart from the watching, as a person's next step.
        QPointer<QMenu> m(menu);
        QTimer::singleShot(0, menu, [m, pick] {
            if (!m) return;
            if (pick) {
                // A submenu opens under the mouse resting on its item; an
                // item of commands is clicked.
                const QPoint p = m->mapToGlobal(m->actionGeometry(pick).center());
                if (pick->menu())
                    TestHooks::MoveMouseScreen(TPoint(p.x(), p.y()));
                else
                    TestHooks::ClickScreen(TPoint(p.x(), p.y()));
                // An item that took no click (a disabled one) leaves the
                // menu open: it is closed, and the test sees what happened.
                QTimer::singleShot(3000, m, [m] {
                    if (!m || !m->isVisible() || QApplication::activePopupWidget() != m) return;
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(m, &esc);
                });
                return;
            }
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m, &esc);
        });
    }
    QStringList FPath;
    std::function<void()> FWhile;
    QTimer FTimer;
    QPointer<QMenu> FAnswered;
};
