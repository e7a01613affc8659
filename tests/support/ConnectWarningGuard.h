// Catches Qt's warnings about connections it could not make (no such signal or slot, arguments that do not
// match, a null object) while it lives. By default a missing signal or slot fails the running test at once;
// a collecting guard only keeps what it caught, for the test to judge. Every message also goes on to the
// handler that was there before, and guards nest: the innermost one catches.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <mutex>
#include <utility>

class ConnectWarningGuard
{
public:
    enum class Mode
    {
        FailOnMissing, // a missing signal or slot fails the running test
        Collect,       // only keeps the warnings
    };

    explicit ConnectWarningGuard(Mode mode = Mode::FailOnMissing) : m_mode(mode)
    {
        std::lock_guard<std::mutex> lock(mutex());
        m_outer = std::exchange(current(), this);
        m_previous = qInstallMessageHandler(&ConnectWarningGuard::handle);
    }
    ~ConnectWarningGuard()
    {
        std::lock_guard<std::mutex> lock(mutex());
        qInstallMessageHandler(m_previous);
        current() = m_outer;
    }
    ConnectWarningGuard(ConnectWarningGuard const&) = delete;
    ConnectWarningGuard& operator=(ConnectWarningGuard const&) = delete;

    // Every connect warning caught so far.
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return m_lines;
    }
    // The warnings caught so far; the guard forgets them.
    QStringList take()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return std::exchange(m_lines, {});
    }
    void clear() { take(); }

    // The connect warnings given while `work` ran.
    template <class Work> static QStringList during(Work&& work)
    {
        ConnectWarningGuard const guard(Mode::Collect);
        std::forward<Work>(work)();
        return guard.lines();
    }

private:
    static void handle(QtMsgType type, QMessageLogContext const& context, QString const& message)
    {
        QtMessageHandler previous = nullptr;
        bool missing = false;
        bool const again = reentered();
        {
            std::lock_guard<std::mutex> lock(mutex());
            ConnectWarningGuard* const guard = current();
            if (guard == nullptr)
                return;
            // Past the guards to the handler they were laid over: an outer guard's handler is this one,
            // and a handler laid between two guards may hand the message back here.
            ConnectWarningGuard* outermost = guard;
            while (outermost->m_outer != nullptr)
                outermost = outermost->m_outer;
            previous = again ? outermost->m_previous : guard->m_previous;
            if (previous == &ConnectWarningGuard::handle)
                previous = outermost->m_previous;
            if (!again && type != QtDebugMsg && message.contains(QLatin1String("QObject::connect"))) {
                guard->m_lines << message;
                missing = guard->m_mode == Mode::FailOnMissing &&
                          (message.contains(QLatin1String("No such signal")) ||
                           message.contains(QLatin1String("No such slot")));
            }
        }
        if (missing)
            ADD_FAILURE() << message.toStdString();
        if (previous != nullptr && previous != &ConnectWarningGuard::handle) {
            reentered() = true;
            previous(type, context, message);
            reentered() = again;
        }
        if (type == QtFatalMsg)
            abort();
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static bool& reentered()
    {
        thread_local bool inside = false;
        return inside;
    }
    static ConnectWarningGuard*& current()
    {
        static ConnectWarningGuard* guard = nullptr;
        return guard;
    }

    Mode m_mode;
    ConnectWarningGuard* m_outer = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
