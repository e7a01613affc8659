#pragma once

#include "core/FileStamp.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

class QSocketNotifier;

// Files another program may change while they are in use here. Each change of a file's stamp (rewritten in
// place, a new file moved over its name, removed, written anew) is told once; a notification that leaves the
// stamp as it was is not. The files' folders are watched too: a file replaced by a rename loses its own
// watch, and it is watched again once it is back. A notification looks at the files it names only.
// Notifications are read without blocking, so that a question a listener opens, whose event loop reads them
// too, never leaves a read waiting for ever. On the thread that made it.
class FileChangeWatch : public QObject
{
    Q_OBJECT

public:
    explicit FileChangeWatch(QObject* parent = nullptr);
    ~FileChangeWatch() override;

    // Watches exactly these files from now on; those watched already keep their stamps, so that a change
    // between two calls is still told, the others are stamped as they are now.
    void setFiles(QStringList const& files);
    void addFiles(QStringList const& files);
    void removeFiles(QStringList const& files);
    QStringList files() const { return m_seen.keys(); }

signals:
    // The watched files whose stamps changed since they were last seen.
    void changed(QStringList files);

private:
    void readNotifications();
    void look(QStringList const& files);
    void armFile(QString const& file);
    void disarm(int watch);

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<QString, FileStamp> m_seen;
    // The watched files of each watched folder.
    QHash<QString, QSet<QString>> m_byFolder;
    // Each watch and what it is of: a file, or a folder (its files looked up by name).
    QHash<int, QString> m_fileOfWatch;
    QHash<QString, int> m_watchOfFile;
    // The file each file watch follows: another moved over the name is a new one to follow.
    QHash<QString, FileStamp> m_armedAs;
    QHash<int, QString> m_folderOfWatch;
    QHash<QString, int> m_watchOfFolder;
};
