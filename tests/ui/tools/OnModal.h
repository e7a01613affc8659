// Acts on the next modal dialog of one type once it shows, for tests that drive a dialog's exec.
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

template <class Dialog> class OnModal : public QObject
{
public:
    explicit OnModal(std::function<void(Dialog*)> action) : m_action(std::move(action))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                m_timer.stop();
                ++runs;
                m_action(dialog);
            }
        });
        m_timer.start();
    }
    int runs = 0;

private:
    std::function<void(Dialog*)> m_action;
    QTimer m_timer;
};
