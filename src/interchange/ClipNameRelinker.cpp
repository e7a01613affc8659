/*
 * Links list entries to media files by clip name. The constructor indexes the names, then
 * relinkFiles walks the folders and hands files to updateFileInEditMap, which looks up pieces of
 * the path and applies the chosen match rule to the entries found. Entries are held by shared
 * pointer, so results land in the caller's own objects. checkFiles belongs after the walk, since
 * it settles what the walk left provisional.
 */
#include "interchange/ClipNameRelinker.h"

#include "core/Logger.h"
#include "interchange/MediaFolderWalk.h"

#include <QFileInfo>

#include <algorithm>

namespace import {

namespace {

// A segment suffix such as "_001.K7Q".
constexpr int SegmentSuffixLength = 8;

} // namespace

ClipNameRelinker::ClipNameRelinker(EditEntryList const& entries, Match match, Progress const& progress)
    : m_entries(entries), m_match(match), m_progress(progress)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        // Both match methods dereference the entry's file unchecked, so an entry without one must
        // stay out of the index.
        EditEntry const& entry = *m_entries[i];
        if (!entry.file || entry.name.isEmpty())
            continue;
        index(i, entry.name, false);
        if (m_match == Match::LastFileWins && entry.is3d && entry.rightFile && !entry.rightName.isEmpty())
            index(i, entry.rightName, true);
    }
}

void ClipNameRelinker::index(int entry, QString const& name, bool rightEye)
{
    // Entries sharing a name each get a target, so one file can link them all.
    m_names[name.size()][name.toCaseFolded()].push_back(Target{entry, rightEye});
}

void ClipNameRelinker::relinkFiles(QStringList const& searchPaths)
{
    m_progress.setLabelText(QStringLiteral("Finding source files..."));
    MediaFolderWalk walk(m_progress, {QStringLiteral("K7Q")},
                         [this](QFileInfo const& file) { updateFileInEditMap(file); });
    walk.walkSearchFolders(searchPaths);
}

void ClipNameRelinker::updateFileInEditMap(QFileInfo const& file)
{
    const QString path = file.filePath();
    // "/m/A001_C002_0102XY_001.K7Q" becomes "/m/a001_c002_0102xy", folded as the indexed names
    // are; a path under 8 characters gives an empty stem.
    const QString stem = path.left(std::max(0, int(path.size()) - SegmentSuffixLength)).toCaseFolded();
    std::vector<Target> found;
    for (auto const& [length, names] : m_names) {
        // A stem of 19 characters holds four windows of 16, at 0 to 3.
        for (int at = 0; at + length <= stem.size(); ++at) {
            auto hit = names.constFind(stem.mid(at, length));
            if (hit != names.constEnd())
                found.insert(found.end(), hit->begin(), hit->end());
        }
    }
    // A name in both folder and file name hits twice; sorting brings an entry's hits together, so
    // the loop below updates it once per file.
    std::sort(found.begin(), found.end(), [](Target const& a, Target const& b) {
        return a.entry != b.entry ? a.entry < b.entry : a.rightEye < b.rightEye;
    });
    for (std::size_t i = 0; i < found.size();) {
        const int index = found[i].entry;
        bool left = false;
        bool right = false;
        for (; i < found.size() && found[i].entry == index; ++i)
            (found[i].rightEye ? right : left) = true;
        if (m_progress.checkCanceled())
            return;
        EditEntry& entry = *m_entries[index];
        if (m_match == Match::LastFileWins)
            matchLastFileWins(entry, left, right, path);
        else if (left)
            matchRecordedSize(entry, file);
    }
}

void ClipNameRelinker::matchLastFileWins(EditEntry& entry, bool left, bool right, QString const& path)
{
    // A slug the list names as such is linked from the start and has nothing to find.
    if (entry.isSlug && entry.file->linked)
        return;
    if (left) {
        entry.file->setPath(path);
        entry.file->linked = true;
        entry.isSlug = false;
        if (!entry.file->foundPaths.contains(path))
            entry.file->foundPaths.append(path);
    }
    // rightFile needs no null check: the constructor indexes a right eye only where that file
    // exists.
    if (right && entry.is3d) {
        entry.rightFile->setPath(path);
        entry.rightFile->linked = true;
    }
}

void ClipNameRelinker::matchRecordedSize(EditEntry& entry, QFileInfo const& file)
{
    ImporterFileResource& resource = *entry.file;
    if (resource.linked)
        return;
    const int recorded = resource.getFileSize();
    // With 500 recorded, a file of 400 is kept but flagged; a later one of 500 replaces its path
    // and links the entry, which then ignores further files.
    if (recorded < 1 || file.size() == recorded)
        resource.linked = true;
    else
        resource.sizeMismatch = true;
    resource.setPath(file.filePath());
}

bool ClipNameRelinker::needToRelink(EditEntryList const& entries)
{
    return std::any_of(entries.begin(), entries.end(), [](boost::shared_ptr<EditEntry> const& entry) {
        return entry->file && !entry->file->linked;
    });
}

void ClipNameRelinker::checkFiles(EditEntryList const& entries, Progress const& progress)
{
    for (auto const& entry : entries) {
        if (progress.checkCanceled())
            return;
        if (!entry->file)
            continue;
        if (entry->file->sizeMismatch)
            entry->file->linked = true;
        else if (!entry->file->linked)
            Logger::Instance().log(Logger::LevelWarning, "XML - could not relink clipitem %s.",
                                   entry->name.toLocal8Bit().constData());
    }
}

} // namespace import
