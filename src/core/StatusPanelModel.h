#pragma once

#include "core/LogSink.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <boost/signals2/signal.hpp>
#include <memory>

// Keeps every error (levels 1 and 3) and warning (level 2) of the log for the status panel. Logging
// threads only post the message; storing happens on the thread the model belongs to (the GUI thread).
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

    // Fired on the GUI thread after an item was stored.
    boost::signals2::signal<void(QString const&)> logAdded;

signals:
    void onLog(int level, QString const& message, QString const& prefix);

private slots:
    void onLogReceived(int level, QString const& message, QString const& prefix);

private:
    class Private;
    std::unique_ptr<Private> d;
};

Q_DECLARE_METATYPE(StatusPanelModel::Type)
