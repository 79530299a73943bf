#pragma once
// Waiting for a window's first paint as the screen gets it, for the start
// benchmarks: the event loop runs until the widget's paint was delivered.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace startwatch {

// The widgets that have been painted, as the screen gets them.
class TPaintWatch : public QObject {
public:
    TPaintWatch() { qApp->installEventFilter(this); }
    bool Painted(const QWidget* Widget) const { return Widget && FPainted.contains(Widget); }

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        if (Event->type() == QEvent::Paint && Object->isWidgetType()) FPainted.insert(static_cast<QWidget*>(Object));
        return false;
    }

private:
    QSet<const QWidget*> FPainted;
};

// Runs the event loop until Widget (asked anew each turn: it may not exist
// before the loop has run) has been painted. The loop returns once the
// whole window's paint has been delivered and flushed.
inline void RunUntilPainted(const TPaintWatch& Watch, const std::function<const QWidget*()>& Widget) {
    // The loop waits only when it has nothing to do (an X server still to
    // answer), and never longer than the wake-up timer's period.
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    QTimer wake;
    wake.start(20);
    for (;;) {
        const bool busy = loop->processEvents(QEventLoop::AllEvents);
        if (Watch.Painted(Widget())) return;
        if (!busy) loop->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Idle as a person finds the program a moment after its window appeared:
// the event loop runs for three seconds, so that what the start left
// queued and its first timers (the program searches for USB devices two
// seconds after it started) have run, and whatever they load is counted.
constexpr int IdleMs = 3000;
inline void Settle() {
    QEventLoop loop;
    QTimer::singleShot(IdleMs, &loop, &QEventLoop::quit);
    loop.exec();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

}  // namespace startwatch
