#pragma once

#include "core/FileStamp.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

// Files another program may change while they are in use here. Each change of a file's stamp (rewritten in
// place, a new file moved over its name, removed, written anew) is told once; a notification that leaves the
// stamp as it was is not. The files' folders are watched too: a file replaced by a rename drops its own
// watch, and it is watched again once it is back. A notification looks at the files it names only.
class FileChangeWatch : public QObject
{
    Q_OBJECT

public:
    explicit FileChangeWatch(QObject* parent = nullptr);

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
    void look(QStringList const& files);

    QFileSystemWatcher m_watcher;
    QHash<QString, FileStamp> m_seen;
    // The watched files of each watched folder.
    QHash<QString, QSet<QString>> m_byFolder;
};
