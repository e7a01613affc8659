/*
 * Walks folders depth first and hands each file with a wanted suffix to the visitor. The depth
 * number steers it: from 1 it counts up to the limit, while 0 marks a tree inside a media folder
 * and is passed down unchanged, so no limit applies there. A cancel is polled for each folder and
 * each item.
 */
#include "interchange/MediaFolderWalk.h"

#include "interchange/EditEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace import {

namespace {

constexpr int MaxDepth = 10;

} // namespace

MediaFolderWalk::MediaFolderWalk(Progress const& progress, QStringList suffixes, Visitor visitor)
    : m_progress(progress), m_suffixes(std::move(suffixes)), m_visitor(std::move(visitor))
{
}

bool MediaFolderWalk::isMediaFolder(QString const& folder)
{
    // Cleaning drops a trailing slash, with which "A.VDF/" would fail the suffix test.
    const QString path = QDir::cleanPath(folder);
    return path.endsWith(QLatin1String(".VQK"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".VDF"), Qt::CaseInsensitive);
}

bool MediaFolderWalk::takes(QString const& path) const
{
    for (QString const& suffix : m_suffixes)
        if (path.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

void MediaFolderWalk::walkSearchFolders(QStringList const& folders)
{
    for (QString const& folder : folders)
        walk(folder, 1);
}

void MediaFolderWalk::walk(QString const& folder, int depth)
{
    if (isMediaFolder(folder))
        depth = 0;
    if (depth > MaxDepth || m_progress.checkCanceled())
        return;
    QStringList subfolders;
    QDirIterator listing(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (listing.hasNext()) {
        if (m_progress.checkCanceled())
            return;
        listing.next();
        const QFileInfo info = listing.fileInfo();
        if (info.isDir())
            subfolders.append(info.filePath());
        else if (info.isFile() && takes(info.filePath()))
            m_visitor(info);
    }
    // From depth 10 a subfolder gets 11 and returns at once, unless it is itself a media folder,
    // which resets it to 0.
    for (QString const& subfolder : subfolders)
        walk(subfolder, depth > 0 ? depth + 1 : 0);
}

} // namespace import
