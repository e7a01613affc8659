/*
 * Walks a folder with QDirIterator and returns the paths of its files, sorted once the walk has
 * ended or been cancelled.
 */
#include "viewer/window/FileFetcher.h"

#include <QDir>
#include <QDirIterator>

QStringList FileFetcher::fetch(QString const& folder, int mode, boost::function<bool()> cancel)
{
    QStringList files;
    QDirIterator::IteratorFlags const flags =
        mode == 1 ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, flags);
    while (it.hasNext()) {
        // Asked before each file, so cancelling at once gives an empty list.
        if (cancel && cancel())
            break;
        files << it.next();
    }
    files.sort();
    return files;
}
