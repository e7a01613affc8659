#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <boost/signals2/signal.hpp>
#include <memory>

class QSocketNotifier;
class MacMediaMountManager;

// Watches the kernel's mount table (it signals a change as an exceptional condition on the file) and
// tells its manager which mount points are gone.
class MacMediaMountListener : public QObject
{
    Q_OBJECT
public:
    MacMediaMountListener(MacMediaMountManager* manager, QString const& tablePath);
    ~MacMediaMountListener() override;

public slots:
    // Re-reads the table and emits the manager's signal once per mount point that disappeared, then
    // mountsChanged.
    void onMountsChanged();

signals:
    // Any change of the table: a volume came or went.
    void mountsChanged();

private:
    QSet<QString> currentMountPoints() const;

    MacMediaMountManager* m_manager;
    QString m_tablePath;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QSet<QString> m_mountPoints;
};

// A signal carrying the mount path of each volume that leaves the system. Slots run on the thread that
// made the manager (the GUI thread).
class MacMediaMountManager : public boost::signals2::signal<void(QString const&)>
{
public:
    explicit MacMediaMountManager(QString const& tablePath = QStringLiteral("/proc/self/mounts"));
    ~MacMediaMountManager();

    MacMediaMountListener* listener() const { return m_listener.get(); }

private:
    std::unique_ptr<MacMediaMountListener> m_listener;
};
