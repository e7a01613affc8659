#pragma once
// What the window benches share: the window thread's longest answer, turning the event loop, and a
// competing load of another process.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace pellix::bench {

// Longest gap between ticks of a 5 ms timer on the window's thread.
class AnswerMeter : public QObject
{
public:
    AnswerMeter()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, double(m_since.nsecsElapsed()) * 1e-6);
            m_since.restart();
        });
        m_since.start();
        m_timer.start();
    }
    double takeLongestMs()
    {
        double const longest = std::max(m_longest, double(m_since.nsecsElapsed()) * 1e-6);
        m_longest = 0;
        return longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

inline void turnFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A busy thread per CPU, until killed.
[[noreturn]] inline void competingLoad(int threads)
{
    std::vector<std::thread> busy;
    for (int i = 0; i < threads; ++i)
        busy.emplace_back([] {
            volatile uint64_t spin = 0;
            for (;;)
                spin = spin + 1;
        });
    for (auto& thread : busy)
        thread.join();
    std::abort();
}

} // namespace pellix::bench
