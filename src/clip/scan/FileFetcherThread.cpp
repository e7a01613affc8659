/*
 * Walks a folder tree on a worker thread and reports what it finds through signals. fetch stores
 * the request under m_lock, then starts the thread or raises m_restartPending; run copies the
 * request, walks the tree through fetchFiles and sleeps on m_wake until a new request or cancel.
 * Within the depth, fetchFilesUnderDir fills a Listing that fetchFiles emits before it descends;
 * folders just past the depth are searched for still sequences only. The loops poll stopRequested,
 * so either flag ends a walk early. Stereo pairs come from a raw clip's sidecar or, failing that,
 * from matching file names.
 */
#include "clip/scan/FileFetcherThread.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/ClipHooks.h"
#include "clip/ClipPath.h"
#include "clip/kinds/Clip3dMatching.h"
#include "clip/kinds/FileNameParser.h"
#include "clip/kinds/ImportSourceClip.h"
#include "clip/kinds/ProjectClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "clip/kinds/StillSequenceDiscovery.h"
#include "core/Logger.h"
#include "core/RawFileNames.h"
#include "imaging/core/ThreadSetName.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>

#include <tinyxml2.h>

#include <algorithm>
#include <optional>
#include <string_view>

using tinyxml2::XMLElement;

namespace {

// Answers the first match in name order, or an empty string. Folders match too, because fetch3d
// also looks for a *.VDF folder this way, so a caller that needs a regular file must check for
// one. QDir compares name filters without regard to case, so "*.K7Q" finds "x.k7q" as well.
QString findFirstMatchingFile(QString const& folder, QString const& pattern)
{
    QStringList const found =
        QDir(folder).entryList({pattern}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return found.isEmpty() ? QString() : folder + QLatin1Char('/') + found.first();
}

// The first file of each still sequence of the folder, one entry a sequence however its files are named.
QSet<QString> stillSequenceHeadsOf(QString const& folder, QFileInfoList const& entries)
{
    std::vector<std::string> paths;
    for (QFileInfo const& entry : entries) {
        // Built exactly as the callers build their own entry paths, since they look the heads up
        // by comparing text.
        QString const entryPath = folder + QLatin1Char('/') + entry.fileName();
        if (entry.isFile() && !entry.fileName().startsWith(QLatin1Char('.')) &&
            TOVA::StillSequenceClip::isStillSequencePath(entryPath))
            paths.push_back(entryPath.toUtf8().toStdString());
    }
    QSet<QString> heads;
    for (std::string const& head : TOVA::stillSequenceHeads(paths))
        heads.insert(QString::fromUtf8(head.c_str()));
    return heads;
}

bool endsWithCi(QString const& text, char const* suffix)
{
    return text.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// False covers a missing, irregular or unparsable sidecar alike; callers then go on as if the clip
// had none.
bool loadSidecar(QString const& rawPath, tinyxml2::XMLDocument& document)
{
    QString const sidecar = TOVA::Clip::getVmkPathForClip(rawPath, TOVA::Clip::MasterVMKPath());
    if (sidecar.isEmpty() || !QFileInfo(sidecar).isFile())
        return false;
    return document.LoadFile(QFile::encodeName(sidecar).constData()) == tinyxml2::XML_SUCCESS;
}

// A numbered segment file: "_" and three digits before the raw suffix.
bool isSegmentName(QString const& name)
{
    static QRegularExpression const segment(QStringLiteral("_\\d{3}\\.k7q$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return segment.match(name).hasMatch();
}

} // namespace

FileFetcherThread::FileFetcherThread(QObject* parent) : QThread(parent) {}

// A QThread must not be destroyed while it still runs, so the destructor blocks until run has
// returned.
FileFetcherThread::~FileFetcherThread()
{
    stopAndWait();
}

void FileFetcherThread::stopAndWait()
{
    // The cancel has to come first: an idle thread sleeps on m_wake without a timeout, and wait
    // would never return.
    cancel();
    wait();
}

// The flag is set under the lock, so it cannot slip in between run's test of it and its wait,
// where the wake-up would be lost. Nothing in this class clears it again: a cancelled object does
// no further scans.
void FileFetcherThread::cancel()
{
    QMutexLocker locker(&m_lock);
    m_cancelled = true;
    m_wake.wakeAll();
}

void FileFetcherThread::setRunOnce(bool runOnce)
{
    m_runOnce = runOnce;
}

int FileFetcherThread::fetch(QString const& path, int depth, bool fetchProjects, bool fetchImportSources,
                             bool fetchStillSequences, bool fetchOtherFiles)
{
    QMutexLocker locker(&m_lock);
    // Numbered under the same lock that guards m_path, so run always picks up a path together with
    // its own number. Two requests made during one scan, say 4 and 5, lead to a single scan
    // announced as 5.
    int const request = ++m_request;
    m_path = path;
    m_depth = depth;
    m_fetchProjects = fetchProjects;
    m_fetchImportSources = fetchImportSources;
    m_fetchStillSequences = fetchStillSequences;
    m_fetchOtherFiles = fetchOtherFiles;
    if (isRunning()) {
        // The running scan sees this at its next stopRequested and unwinds; if the thread is
        // asleep instead, the wake-up below gets it going.
        m_restartPending = true;
        m_wake.wakeAll();
        return request;
    }
    start(QThread::LowPriority);
    return request;
}

// Goes by the name alone, without touching the disk. "A_002.k7q" is refused, while "A_001.k7q" and
// "A.k7q" go on to the factory's suffix check.
bool FileFetcherThread::isLoadable(QString const& path)
{
    static QRegularExpression const segment(QStringLiteral("_(\\d{3})\\.k7q$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch const match = segment.match(path);
    // Opening any segment opens the whole clip, so only the first is listed.
    if (match.hasMatch() && match.captured(1) != QLatin1String("001"))
        return false;
    return ClipFactory::validSuffix(path);
}

void FileFetcherThread::run()
{
    ZarnImageProcessing::ThreadSetName(m_runOnce ? "FileFetcherThread2" : "FileFetcherThread");
    while (!m_cancelled) {
        QString path;
        int request = 0;
        {
            QMutexLocker locker(&m_lock);
            path = m_path;
            request = m_request;
            // This scan serves every request made so far; only a later one may stop it.
            m_restartPending = false;
            m_visited.clear();
            // The root counts as visited from the start, so a link inside the tree that leads back
            // to it is not walked again.
            hasBeenVisited(QFileInfo(path));
        }
        emit scanStarted(request);
        fetchFiles(path, 1);
        // Sent for a scan that was cut short as well, so each scanStarted is followed by its
        // finishedFetching.
        emit finishedFetching();
        if (m_runOnce || m_cancelled)
            break;
        // Taken again before the flags are tested: a request made since the scan ended has already
        // raised m_restartPending, and the wait is skipped. The locker ends with this pass of the
        // loop, which frees the non-recursive mutex for the block at the top.
        QMutexLocker locker(&m_lock);
        if (!m_restartPending && !m_cancelled)
            m_wake.wait(&m_lock);
        m_restartPending = false;
    }
}

// The requested folder is level 1. With a depth of 2, it and its direct subfolders are listed in
// full, and the folders at level 3 yield still sequences only and are not descended into.
void FileFetcherThread::fetchFiles(QString const& path, int level)
{
    // Level 0 switches the depth limit off: it is passed on unchanged to the subfolders, so
    // everything below such a folder is listed however deep it lies. Because level 1 is also what
    // triggers foldersFetched, a requested path with one of these endings reports no subfolders.
    if (endsWithCi(path, ".VQK") || endsWithCi(path, ".VDF"))
        level = 0;
    if (level > m_depth) {
        fetchStillSequencesUnderDir(path);
        return;
    }
    if (stopRequested())
        return;
    Listing listing;
    // True means a stop was seen just after a raw clip; what the listing still holds is dropped.
    if (fetchFilesUnderDir(path, listing))
        return;
    QStringList const batch = listing.clips + listing.audio + listing.sidecarStills;
    if (!batch.isEmpty())
        emit filesFetched(batch);
    if (!listing.otherFiles.isEmpty())
        emit otherFilesFetched(listing.otherFiles);
    if (!listing.unreadable.isEmpty())
        emit unreadableFilesFetched(listing.unreadable);
    if (stopRequested())
        return;
    if (level == 1) {
        // An empty list is reported too: it tells the folder holds no subfolders.
        int first = 0;
        // The body runs once before the test, which gives the empty report. 250 folders go out as
        // 100, 100 and 50, and 200 as two full batches with no empty one after them.
        do {
            emit foldersFetched(listing.folders.mid(first, FolderBatchSize));
            first += FolderBatchSize;
        } while (first < listing.folders.size());
    }
    for (QString const& folder : listing.folders) {
        if (stopRequested())
            return;
        fetchFiles(folder, level > 0 ? level + 1 : 0);
    }
}

// Sorts the folder's entries into the listing and sends full clip batches on the way. A hidden
// folder, or a hidden entry, contributes nothing. The order of the tests matters, as the first
// kind that fits takes the file.
bool FileFetcherThread::fetchFilesUnderDir(QString const& path, Listing& listing)
{
    bool const hiddenFolder = QFileInfo(path).fileName().startsWith(QLatin1Char('.'));
    QFileInfoList const entries =
        QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QSet<QString> const sequenceHeads =
        m_fetchStillSequences ? stillSequenceHeadsOf(path, entries) : QSet<QString>();
    // Bases of the raw clips listed in this folder, kept across reported batches so that a clip's later
    // segments are never listed as clips of their own.
    QSet<QString> rawBases;
    for (QFileInfo const& entry : entries) {
        if (stopRequested())
            return false;
        if (hiddenFolder || entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        QString const entryPath = path + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // The test also marks the folder, so a folder reached through two links is listed once
            // a scan.
            if (!hasBeenVisited(entry))
                listing.folders.append(entryPath);
            continue;
        }
        // Frames other than the head end here without being listed; otherwise they would fall
        // through to the later kinds and turn up one by one among the other files.
        if (m_fetchStillSequences && TOVA::StillSequenceClip::isStillSequencePath(entryPath)) {
            if (sequenceHeads.contains(entryPath))
                listing.clips.append(entryPath);
        } else if (m_fetchProjects && TOVA::ProjectClip::isProjectClipPath(entryPath)) {
            listing.clips.append(entryPath);
        } else if (m_fetchImportSources && TOVA::ImportSourceClip::isImportSourceClipPath(entryPath)) {
            listing.clips.append(entryPath);
        } else if (endsWithCi(entryPath, ".wav") || endsWithCi(entryPath, ".mp3")) {
            listing.audio.append(entryPath);
        } else if (endsWithCi(entryPath, ".K7Q")) {
            // Entries come in name order, so the lowest-numbered segment present is the one that
            // stands for the clip, even if it is not 001. A name without a segment number is
            // listed even when its base is already known.
            QString const base = extractK7QBaseFilename(entryPath);
            if (isSegmentName(entry.fileName()) && rawBases.contains(base))
                continue;
            rawBases.insert(base);
            // The pair named in the sidecar wins; matching by name is tried only when the sidecar
            // gives none. Either way the pair is put before the raw clip, which is listed on its
            // own too.
            if (!fetch3dFromVmk(entryPath, listing.clips))
                fetch3d(entryPath, entry, path, listing.clips);
            fetchStillsFromVmk(entryPath, listing.sidecarStills);
            listing.clips.append(entryPath);
            // Checked again here because the sidecar and pair steps read files and can take a
            // while.
            if (stopRequested())
                return true;
            // The count can pass BatchSize: a stereo pair and its raw clip add two at once, and
            // the other kinds are appended without this test. Sidecar stills stay in the listing
            // until the folder is done.
            if (listing.clips.size() >= BatchSize) {
                emit filesFetched(listing.clips);
                listing.clips.clear();
            }
        } else if (m_fetchOtherFiles) {
            listing.otherFiles.append(entryPath);
        }
    }
    if (!hiddenFolder)
        listUnreadableNames(path, listing);
    return false;
}

void FileFetcherThread::listUnreadableNames(QString const& path, Listing& listing)
{
    // Qt's listing leaves out names it cannot decode; no path built from text would open them, so they
    // are listed by a shown form of their bytes, as files that cannot be read, and logged.
    for (RawFileNames::Entry const& entry : RawFileNames::entriesOf(path)) {
        if (entry.bytes.startsWith('.') || RawFileNames::roundTrips(entry.bytes))
            continue;
        QString const shown = path + QLatin1Char('/') + RawFileNames::displayName(entry.bytes);
        Logger::Instance().log(4, "Unreadable %s name (not valid in the file name encoding): %s",
                               entry.isDir ? "folder" : "file", shown.toUtf8().constData());
        listing.unreadable.append(shown);
    }
}

// Handles folders beyond the depth limit. Without the still sequence option the set of heads is
// empty and nothing is emitted. A stop ends the loop, but heads already gathered are still
// reported.
void FileFetcherThread::fetchStillSequencesUnderDir(QString const& path)
{
    QStringList batch;
    QFileInfoList const entries = QDir(path).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QSet<QString> const sequenceHeads =
        m_fetchStillSequences ? stillSequenceHeadsOf(path, entries) : QSet<QString>();
    for (QFileInfo const& entry : entries) {
        if (stopRequested())
            break;
        QString const entryPath = path + QLatin1Char('/') + entry.fileName();
        if (sequenceHeads.contains(entryPath)) {
            batch.append(entryPath);
            continue;
        }
        if (stopRequested())
            break;
        if (batch.size() >= BatchSize) {
            emit filesFetched(batch);
            batch.clear();
        }
    }
    if (!batch.isEmpty())
        emit filesFetched(batch);
}

// Answers true only when a pair was appended, which tells the caller not to search by name.
bool FileFetcherThread::fetch3dFromVmk(QString const& rawPath, QStringList& clips)
{
    tinyxml2::XMLDocument document;
    if (!loadSidecar(rawPath, document))
        return false;
    XMLElement const* info = ClipHooks::zarnInfo(document);
    XMLElement const* right = info ? info->FirstChildElement("right_clip_path_3d") : nullptr;
    char const* value = right ? right->Attribute("value") : nullptr;
    QString rightPath = value ? QString::fromUtf8(value) : QString();
    if (rightPath.isEmpty())
        return false;
    // A relative path in the sidecar is taken from the raw file's folder, not from the working
    // directory of the process.
    if (QFileInfo(rightPath).isRelative())
        rightPath = QFileInfo(rawPath).absolutePath() + QLatin1Char('/') + rightPath;
    // Only a regular raw file is a right eye; a folder or another kind would make an unopenable pair.
    QFileInfo const rightInfo(rightPath);
    if (!rightInfo.isFile() || !endsWithCi(rightPath, ".K7Q"))
        return false;
    // `info` cannot be null here: a right path was found, and that was read through it.
    XMLElement const* offsetElement = info->FirstChildElement("offset3d");
    char const* offsetText = offsetElement ? offsetElement->Attribute("value") : nullptr;
    // A missing or non-numeric offset counts as 0, and the pair is still listed.
    bool ok = false;
    int offset = offsetText ? QString::fromLatin1(offsetText).toInt(&ok) : 0;
    if (!ok)
        offset = 0;
    clips.append(TOVA::ClipPath::make3dPath(rawPath, rightPath, offset));
    return true;
}

// Finds the other eye by name: the sixth character L or D becomes R and the first 14 characters
// must agree. "A001_L002_0101XY_001.K7Q" searches for "A001_R002_0101*.K7Q". Names shorter than
// six characters, or with another letter there, have no partner.
void FileFetcherThread::fetch3d(QString const& rawPath, QFileInfo const& info, QString const& folder,
                                QStringList& clips)
{
    QString const base = info.fileName().section(QLatin1Char('.'), 0, 0);
    if (base.size() < 6 || (base[5] != QLatin1Char('L') && base[5] != QLatin1Char('D')))
        return;
    QString prefix = base;
    prefix[5] = QLatin1Char('R');
    prefix.truncate(14);
    QString rightPath = findFirstMatchingFile(folder, prefix + QStringLiteral("*.K7Q"));
    if (rightPath.isEmpty()) {
        // The right eye may lie in a clip folder of its own beside this one, so the parent is
        // searched for a *.VDF entry with the same prefix and then that folder for the raw file.
        QString const clipFolder =
            findFirstMatchingFile(folder + QStringLiteral("/.."), prefix + QStringLiteral("*.VDF"));
        if (!clipFolder.isEmpty())
            rightPath = findFirstMatchingFile(clipFolder, prefix + QStringLiteral("*.K7Q"));
    }
    if (rightPath.isEmpty() || !QFileInfo(rightPath).isFile())
        return;
    // Both clips are created just to work out the offset from their timecodes; the list entry
    // itself is a path.
    ClipFactory::ClipPtr const left = ClipFactory::clipWithoutVmk(rawPath, 0);
    ClipFactory::ClipPtr const right = ClipFactory::clipWithoutVmk(rightPath, 0);
    int const offset = Clip3dMatching::getOffsetFromTimecodes(left, right);
    clips.append(TOVA::ClipPath::make3dPath(rawPath, rightPath, offset));
}

void FileFetcherThread::fetchStillsFromVmk(QString const& rawPath, QStringList& sidecarStills)
{
    tinyxml2::XMLDocument document;
    if (!loadSidecar(rawPath, document))
        return;
    XMLElement const* info = ClipHooks::zarnInfo(document);
    XMLElement const* stills = info ? info->FirstChildElement("stills") : nullptr;
    for (XMLElement const* still = stills ? stills->FirstChildElement("still") : nullptr; still;
         still = still->NextSiblingElement()) {
        char const* id = still->Attribute("id");
        XMLElement const* edit = still->FirstChildElement("sidecar");
        // Follows sidecar, edits, editlist, edit; once a step is missing, the null is carried
        // through the remaining ones.
        for (char const* step : {"edits", "editlist", "edit"})
            edit = edit ? edit->FirstChildElement(step) : nullptr;
        XMLElement const* in = edit ? edit->FirstChildElement("in") : nullptr;
        XMLElement const* out = edit ? edit->FirstChildElement("out") : nullptr;
        char const* inValue = in ? in->Attribute("value") : nullptr;
        char const* outValue = out ? out->Attribute("value") : nullptr;
        // A still without an id, in or out value is passed over, and the ones after it are still
        // read.
        if (!id || !inValue || !outValue)
            continue;
        sidecarStills.append(TOVA::ClipPath::makeStillPath(
            rawPath, QString::fromLatin1(id), QString::fromLatin1(inValue), QString::fromLatin1(outValue)));
    }
}

// Tests and marks in one call, so asking twice about the same folder answers true the second time.
// The canonical path resolves links, which is what stops link cycles from recursing without end. A
// folder that does not exist has no canonical path and counts as visited, so it is skipped.
bool FileFetcherThread::hasBeenVisited(QFileInfo const& folder)
{
    if (!folder.exists())
        return true;
    QString const canonical = folder.canonicalFilePath();
    if (m_visited.contains(canonical))
        return true;
    m_visited.insert(canonical);
    return false;
}
