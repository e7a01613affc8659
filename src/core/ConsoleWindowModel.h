#pragma once

#include "core/LogSink.h"

#include <QString>
#include <boost/signals2/signal.hpp>
#include <memory>

// Keeps the newest log messages for the console window, only while the window is shown.
class ConsoleWindowModel : public LogSink
{
public:
    static constexpr int MaxLines = 500;

    static ConsoleWindowModel* instance();

    ConsoleWindowModel();
    ~ConsoleWindowModel() override;

    void log(int level, char const* line, char const* prefix) override;
    void flush() override {}

    void setEnabled(bool enabled);
    bool isEnabled() const;
    // Drops every kept line.
    void clear();
    int lineCount() const;
    // 0 is the oldest kept line; the caller keeps the index below lineCount().
    QString textAt(int index) const;

    // Fired on the logging thread after a line was stored.
    boost::signals2::signal<void()> logAdded;

private:
    class Private;
    std::unique_ptr<Private> d;
};
