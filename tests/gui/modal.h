#pragma once
// Acting on a modal window from a test: the step runs inside the window's own
// loop as soon as the window shows.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace guitest {

// Runs `step` on the next modal widget of type W (given up after 5 s).
template <class W>
void OnNextModal(std::function<void(W&)> step)
{
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, step] {
        W* modal = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!modal && clock->elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (modal)
            step(*modal);
    });
    timer->start();
}

} // namespace guitest
