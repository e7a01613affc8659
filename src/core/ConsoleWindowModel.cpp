/*
 * Stores log lines in a bounded queue while enabled and signals after each one. Writers and
 * readers share one mutex, while the enabled flag is atomic, so a disabled model turns a message
 * away without locking. Disabling keeps the lines already stored.
 */
#include "core/ConsoleWindowModel.h"

#include <atomic>
#include <deque>
#include <mutex>

class ConsoleWindowModel::Private
{
public:
    void addLine(QString const& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(text);
        if (lines.size() > std::size_t(MaxLines))
            lines.pop_front();
    }

    mutable std::mutex mutex;
    std::deque<QString> lines;
    std::atomic<bool> enabled{false};
};

ConsoleWindowModel* ConsoleWindowModel::instance()
{
    // Never destroyed: the logger may still call its sinks while other statics are torn down at exit.
    static ConsoleWindowModel* const model = new ConsoleWindowModel;
    return model;
}

ConsoleWindowModel::ConsoleWindowModel() : d(std::make_unique<Private>()) {}

ConsoleWindowModel::~ConsoleWindowModel() = default;

void ConsoleWindowModel::log(int, char const* line, char const*)
{
    if (!d->enabled.load())
        return;
    d->addLine(QString::fromUtf8(line ? line : ""));
    // Fired after addLine has released the mutex, so a slot may call lineCount() or textAt()
    // without deadlock.
    logAdded();
}

void ConsoleWindowModel::setEnabled(bool enabled)
{
    d->enabled.store(enabled);
}

bool ConsoleWindowModel::isEnabled() const
{
    return d->enabled.load();
}

void ConsoleWindowModel::clear()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->lines.clear();
}

int ConsoleWindowModel::lineCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->lines.size());
}

QString ConsoleWindowModel::textAt(int index) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Checked under the lock that covers the read, because a clear() may come between the caller's
    // lineCount() and this call.
    return index >= 0 && std::size_t(index) < d->lines.size() ? d->lines[std::size_t(index)] : QString();
}
