/*
 * Links the entries of an edit list to media on disk and writes the result into the entries' file
 * resources. relinkFiles either checks the recorded paths or drives two folder walks, whose
 * visitor hands each file to relinkFile with the pass number. The linked flag is the state both
 * passes share, so the looser second pass only touches what the first left.
 */
#include "interchange/FcpXmlRelinker.h"

#include "interchange/MediaFolderWalk.h"

#include <QFileInfo>

namespace import {

FcpXmlRelinker::FcpXmlRelinker(EditEntryList const& entries, Progress const& progress)
    : m_entries(entries), m_progress(progress)
{
}

void FcpXmlRelinker::relinkFiles(QStringList const& searchPaths)
{
    m_progress.setLabelText(QStringLiteral("Finding source files..."));
    if (searchPaths.isEmpty()) {
        for (auto const& entry : m_entries) {
            if (m_progress.checkCanceled())
                return;
            if (entry->file && !entry->file->linked && QFileInfo(entry->file->getPath()).isFile())
                entry->file->linked = true;
        }
        return;
    }
    const QStringList suffixes{QStringLiteral("K7Q"), QStringLiteral("WAV"), QStringLiteral("MP3")};
    for (int pass = 1; pass <= 2; ++pass) {
        MediaFolderWalk walk(m_progress, suffixes,
                             [this, pass](QFileInfo const& file) { relinkFile(file, pass); });
        walk.walkSearchFolders(searchPaths);
    }
}

void FcpXmlRelinker::relinkFile(QFileInfo const& file, int pass)
{
    const QString fileName = file.fileName();
    const QString absolutePath = file.absoluteFilePath();
    const QString folderName = file.absolutePath().split(QLatin1Char('/')).last();
    for (auto const& entry : m_entries) {
        if (m_progress.checkCanceled())
            return;
        // An empty name is contained in every file name, so without this test such an entry would
        // take the first file met.
        if (!entry->file || entry->file->linked || entry->name.isEmpty() ||
            !fileName.contains(entry->name, Qt::CaseInsensitive))
            continue;
        ImporterFileResource& resource = *entry->file;
        if (pass == 1) {
            // For /Vol/A001/x.wav the parts are "", Vol, A001 and x.wav, so the last but one is
            // A001; the size test comes first to keep that index valid.
            const QStringList parts = resource.getPath().split(QLatin1Char('/'));
            if (parts.size() < 2 || parts[parts.size() - 2].isEmpty() ||
                parts[parts.size() - 2] != folderName)
                continue;
            if (!QFileInfo(resource.getPath()).isFile())
                resource.setPath(absolutePath);
        } else {
            resource.setPath(absolutePath);
        }
        resource.linked = true;
    }
}

} // namespace import
