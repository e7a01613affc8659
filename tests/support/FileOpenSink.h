#pragma once
// What the hand-over suites share: a receiver that keeps the files handed to it, as an application object
// would open them, and an event loop run until a condition holds.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileOpenEvent>
#include <QStringList>

#include <functional>
#include <string>

namespace pellix::test {

class FileOpenSink : public QObject
{
public:
    QStringList files;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::FileOpen) {
            files << static_cast<QFileOpenEvent*>(event)->file();
            return true;
        }
        return QObject::event(event);
    }
};

// Serves this thread's events until done() holds or the time is up; answers done().
inline bool processUntil(std::function<bool()> const& done, int milliseconds = 10000)
{
    QDeadlineTimer const deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A plain QCoreApplication for suites without widgets, made on first use.
inline QCoreApplication& coreApplication(char const* programName)
{
    static int argc = 1;
    static std::string name = programName;
    static char* argv[] = {name.data(), nullptr};
    static QCoreApplication* const app =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

} // namespace pellix::test
