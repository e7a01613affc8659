#include "support/WindowManager.h"

#include "support/ThreadStacks.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <algorithm>

namespace pellix::test {

WindowManager::~WindowManager()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(600000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool WindowManager::available()
{
    return !QStandardPaths::findExecutable("openbox").isEmpty() &&
           !QStandardPaths::findExecutable("xprop").isEmpty();
}

QString WindowManager::start(QProcessEnvironment const& environment, int milliseconds)
{
    QDeadlineTimer const deadline(milliseconds);
    // The first key sent through XTEST moves the core keyboard onto the XTEST device, which the server tells
    // every client as a new key map. openbox then lets go of all its key bindings and takes them back one
    // round trip at a time; a bound key that comes meanwhile (Alt+F4) passes them by and reaches the window.
    // One key before openbox starts moves the keyboard for good: the display is never reset.
    if (!QStandardPaths::findExecutable("xdotool").isEmpty()) {
        QProcess key;
        key.setProcessEnvironment(environment);
        key.start("xdotool", {"key", "shift"});
        if (!key.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1))) ||
            key.exitStatus() != QProcess::NormalExit || key.exitCode() != 0)
            return "xdotool sends no key to the display: " + key.errorString() + ": " +
                   QString::fromLocal8Bit(key.readAllStandardError());
    }
    m_process.setProcessEnvironment(environment);
    m_process.start("openbox", {"--sm-disable"});
    if (!m_process.waitForStarted(int(deadline.remainingTime())))
        return "openbox does not start: " + m_process.errorString();
    QProcess probe;
    probe.setProcessEnvironment(environment);
    while (!deadline.hasExpired()) {
        probe.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        probe.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)));
        if (probe.readAllStandardOutput().contains("window id"))
            return {};
        // Waiting on the process, not sleeping, is what notices that it ended and takes in what it said.
        if (m_process.waitForFinished(100) || m_process.state() == QProcess::NotRunning)
            return QString("openbox ended (exit %1) before it took the screen: %2")
                .arg(m_process.exitCode())
                .arg(QString::fromLocal8Bit(m_process.readAllStandardError() + m_process.readAllStandardOutput()));
    }
    // What it said, and what the root window holds, tell a slow start from a stuck one.
    probe.start("xprop", {"-root"});
    probe.waitForFinished(5000);
    return QString("openbox has not taken the screen in %1 ms; it said: %2; the root window holds: %3; its "
                   "threads:\n%4")
        .arg(milliseconds)
        .arg(QString::fromLocal8Bit(m_process.readAllStandardError() + m_process.readAllStandardOutput()))
        .arg(QString::fromLocal8Bit(probe.readAllStandardOutput().left(2000)))
        .arg(threadStacks(m_process.processId()));
}

} // namespace pellix::test
