// The longest stretch the window's thread spent away from its event loop while it was running: a timer
// every 5 ms, and the gap since its last tick, less the time the thread waited for a CPU while it could
// run (which is the machine's load, not the thread being held). Given a test of whether the user stands
// behind something (a progress box), a stretch that starts or ends while it holds is counted apart.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

class StallMeter : public QObject
{
public:
    explicit StallMeter(std::function<bool()> aside = {}) : m_aside(std::move(aside))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            qint64 const waited = runQueueWaitNs();
            qint64 gap = m_since.nsecsElapsed();
            if (waited >= 0 && m_waited >= 0)
                gap -= std::max<qint64>(0, waited - m_waited);
            bool const asideNow = m_aside && m_aside();
            double& longest = asideNow || m_wasAside ? m_longestAside : m_longest;
            longest = std::max(longest, double(gap) * 1e-6);
            m_wasAside = asideNow;
            m_since.restart();
            m_waited = waited;
        });
        m_wasAside = m_aside && m_aside();
        m_waited = runQueueWaitNs();
        m_since.start();
        m_timer.start();
    }
    // The longest stretch; with a test of standing aside, of those that neither started nor ended aside.
    double longestMs() const { return m_longest; }
    // The longest stretch that started or ended while the test held.
    double longestAsideMs() const { return m_longestAside; }
    void reset()
    {
        m_longest = 0.0;
        m_longestAside = 0.0;
        m_wasAside = m_aside && m_aside();
        m_waited = runQueueWaitNs();
        m_since.restart();
    }

private:
    // The calling thread's time on the run queue so far, in ns (the second field of its schedstat), or -1
    // where the system does not say.
    static qint64 runQueueWaitNs()
    {
        int const fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        char text[96] = {};
        ssize_t const got = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        long long running = 0;
        long long waiting = 0;
        if (got <= 0 || std::sscanf(text, "%lld %lld", &running, &waiting) != 2)
            return -1;
        return qint64(waiting);
    }

    std::function<bool()> m_aside;
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_waited = -1;
    double m_longest = 0.0;
    double m_longestAside = 0.0;
    bool m_wasAside = false;
};
