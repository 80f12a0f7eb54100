#pragma once
// Drives a modal window from inside its own event loop, without sleeping.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `open`, which shows a modal window and returns once it is closed; `act` gets the window as
// soon as it is up and must close it. True when a modal window opened. A mnemonic clicks its button
// a moment later (animateClick), so a window that opens after `open` returned is waited for.
// `besides`: a modal window already up (the one `open` starts from), never taken for the new one.
[[nodiscard]] inline bool whileModal(const std::function<void()> &open,
                                     const std::function<void(QWidget *)> &act, QWidget *besides = nullptr)
{
    bool acted = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == besides || !w->isVisible() || acted)
            return;
        acted = true;
        timer.stop();
        act(w);
    });
    timer.start();
    open();
    (void)QTest::qWaitFor([&] { return acted; }, 10000);
    return acted;
}
