#include "core/FileChangeWatch.h"

#include <QFileInfo>

FileChangeWatch::FileChangeWatch(QObject* parent) : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this,
            [this](QString const& file) { look({file}); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            [this](QString const& folder) { look(m_byFolder.value(folder).values()); });
}

void FileChangeWatch::setFiles(QStringList const& files)
{
    QSet<QString> const wanted(files.begin(), files.end());
    QStringList gone;
    for (auto it = m_seen.constBegin(); it != m_seen.constEnd(); ++it)
        if (!wanted.contains(it.key()))
            gone << it.key();
    removeFiles(gone);
    addFiles(files);
}

void FileChangeWatch::addFiles(QStringList const& files)
{
    for (QString const& file : files) {
        if (file.isEmpty() || m_seen.contains(file))
            continue;
        FileStamp const stamp = FileStamp::of(file);
        m_seen.insert(file, stamp);
        if (stamp.exists)
            m_watcher.addPath(file);
        QString const folder = QFileInfo(file).absolutePath();
        QSet<QString>& inFolder = m_byFolder[folder];
        if (inFolder.isEmpty() && QFileInfo(folder).isDir())
            m_watcher.addPath(folder);
        inFolder.insert(file);
    }
}

void FileChangeWatch::removeFiles(QStringList const& files)
{
    QStringList const armedFiles = m_watcher.files(), armedFolders = m_watcher.directories();
    QSet<QString> const armed(armedFiles.begin(), armedFiles.end());
    QSet<QString> const folders(armedFolders.begin(), armedFolders.end());
    for (QString const& file : files) {
        if (!m_seen.remove(file))
            continue;
        if (armed.contains(file))
            m_watcher.removePath(file);
        QString const folder = QFileInfo(file).absolutePath();
        auto const inFolder = m_byFolder.find(folder);
        if (inFolder == m_byFolder.end())
            continue;
        inFolder->remove(file);
        if (inFolder->isEmpty()) {
            m_byFolder.erase(inFolder);
            if (folders.contains(folder))
                m_watcher.removePath(folder);
        }
    }
}

void FileChangeWatch::look(QStringList const& files)
{
    QStringList changedFiles;
    QStringList const armed = m_watcher.files();
    for (QString const& file : files) {
        auto const seen = m_seen.find(file);
        if (seen == m_seen.end())
            continue;
        FileStamp const now = FileStamp::of(file);
        if (!(now == *seen)) {
            *seen = now;
            changedFiles << file;
        }
        // A rename over the name or a removal ended the file's own watch.
        if (now.exists && !armed.contains(file))
            m_watcher.addPath(file);
    }
    if (!changedFiles.isEmpty())
        emit changed(changedFiles);
}
