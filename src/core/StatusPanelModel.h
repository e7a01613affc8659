#pragma once

#include "core/LogSink.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <boost/signals2/signal.hpp>
#include <memory>

// Keeps every error (levels 1 and 3) and warning (level 2) of the log for the status panel. Logging
// threads only queue the message; the thread the model belongs to (the GUI thread) stores what is queued
// in one batch per turn of its event loop, so a burst of lines reaches the panel at once.
class StatusPanelModel : public QObject, public LogSink
{
    Q_OBJECT
public:
    enum Type
    {
        Error = 0,
        Warning = 1
    };

    static StatusPanelModel* instance();

    StatusPanelModel();
    ~StatusPanelModel() override;

    void log(int level, char const* line, char const* prefix) override;
    void flush() override {}

    void clear();
    int lineCount() const;
    QString textAt(int index) const;
    Type typeAt(int index) const;

    // Fired on the GUI thread after a batch was stored: the first new line and the number of lines.
    boost::signals2::signal<void(int first, int count)> linesAdded;

private:
    void storeQueued();

private:
    class Private;
    std::unique_ptr<Private> d;
};

Q_DECLARE_METATYPE(StatusPanelModel::Type)
