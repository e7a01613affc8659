#include "core/TerminationSignals.h"

#include "core/Logger.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end of the pipe, for the handler: a signal handler may only write to a descriptor.
std::atomic<int> s_writeEnd{-1};
// Set by the handler itself, so that it holds before the event loop has read the pipe.
std::atomic<bool> s_requested{false};

constexpr int kSignals[] = {SIGINT, SIGTERM};

void onSignal(int number)
{
    int const saved = errno;
    unsigned char const byte = static_cast<unsigned char>(number);
    int const fd = s_writeEnd.load();
    if (fd >= 0) {
        s_requested = true;
        (void)!::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

class TerminationSignals::Private
{
public:
    int pipe[2] = {-1, -1};
    struct sigaction previous[2] = {};
    std::unique_ptr<QSocketNotifier> notifier;
    int received = 0;
};

TerminationSignals::TerminationSignals() : d(new Private)
{
    if (::pipe2(d->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Logger::Instance().log(3, "Cannot watch for termination signals: %s", std::strerror(errno));
        return;
    }
    s_requested = false;
    s_writeEnd = d->pipe[1];
    d->notifier = std::make_unique<QSocketNotifier>(d->pipe[0], QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, [this] {
        unsigned char byte = 0;
        while (::read(d->pipe[0], &byte, 1) == 1) {
            if (d->received == 0) {
                d->received = byte;
                Logger::Instance().log(5, "Received signal %d (%s), shutting down", int(byte),
                                       strsignal(byte));
                // Every loop that runs now ends, the main one and any box's inside it; one started before
                // the main loop returns at once, and exec() then quits as soon as it runs.
                QCoreApplication::quit();
            }
        }
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restart interrupted calls; the first signal resets the handler, so a second one is not caught.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, &d->previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (d->pipe[0] < 0)
        return;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &d->previous[i], nullptr);
    s_writeEnd = -1;
    d->notifier.reset();
    ::close(d->pipe[0]);
    ::close(d->pipe[1]);
}

int TerminationSignals::received() const
{
    return d->received;
}

int TerminationSignals::exec() const
{
    // The quit of a signal that came earlier ended only the loops that ran then, and the main loop would
    // clear it on entry.
    if (s_requested)
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    // The window toolkit's loop where there is one: it also gives assistive tools the application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::exec();
    return QCoreApplication::exec();
}

bool TerminationSignals::requested()
{
    return s_requested;
}
