/*
 * Writes a bin tree into a project bundle: a counting pass for the progress display, then a walk
 * that recurses through bins and goes from each sequence to its tracks and their slugs. A node's
 * folder is made first, its children and sidecars follow, and its index goes in last, once no
 * error stands. Errors travel through m_foundError, which the loops test before each item, while
 * warnings let the save go on. Every file name is claimed in m_written before it is added, so no
 * path is written twice. The optional hooks turnEventLoop and runDiskStep keep a caller's event
 * loop alive meanwhile.
 */
#include "project/ProjectSaver.h"

#include "clip/ClipFactory.h"
#include "clip/ClipLabel.h"
#include "clip/OfflineClipSource.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "core/ZarnUuid.h"
#include "project/IndexXml.h"
#include "project/ProjectBundleFactory.h"
#include "project/ProjectNames.h"
#include "timeline/SequenceClip.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <chrono>
#include <future>
#include <system_error>

namespace ZarnProject {

namespace {

// The log takes C strings. The returned bytes are a temporary, so constData() on them holds only
// until the end of the logging statement.
QByteArray saverLocal(QString const& text)
{
    return text.toLocal8Bit();
}

// A clip without a label gives an empty key, which is still written to the index.
QString labelKey(TOVA::Clip const& clip)
{
    boost::shared_ptr<ClipLabel> const label = clip.getLabel();
    return label ? label->getAsKeyString() : QString();
}

// Frame positions and masks are kept as 32-bit values.
int low32(long value)
{
    // Going through unsigned types keeps the low 32 bits whatever the width of long: -1 stays -1,
    // and 4294967301 (2^32 + 5) becomes 5.
    return int(std::uint32_t(std::uint64_t(value)));
}

QString sidecarName(QString const& folder, QString const& id)
{
    return QStringLiteral("%1/%2.VMK").arg(folder, id);
}

bool endsWith(QString const& path, char const* suffix)
{
    return path.endsWith(QLatin1String(suffix), Qt::CaseSensitive);
}

// Where the top-level element `name` of a sidecar lies, from its start tag to the end of its end tag.
bool elementSpan(QByteArray const& bytes, QByteArray const& name, int& from, int& to)
{
    // The name is matched together with the ">" or the space that follows it, so a search for
    // "looks" does not stop at "<looks2>".
    from = bytes.indexOf("<" + name + ">");
    if (from < 0)
        from = bytes.indexOf("<" + name + " ");
    // The end tag is searched from the start tag on, and `to` lies just past it, so `to - from` is
    // the length of the whole element. A start tag without an end tag counts as no element.
    QByteArray const end = "</" + name + ">";
    int const at = from < 0 ? -1 : bytes.indexOf(end, from);
    if (at < 0)
        return false;
    to = at + end.size();
    return true;
}

// The looks of a sidecar with the ids that every fresh clip draws anew taken out; empty without looks.
QByteArray lookContent(QByteArray const& sidecar)
{
    QByteArray content;
    for (QByteArray const& name : {QByteArrayLiteral("looks"), QByteArrayLiteral("looks2")}) {
        int from = 0;
        int to = 0;
        if (elementSpan(sidecar, name, from, to))
            content += sidecar.mid(from, to - from);
    }
    // Only the quoted value goes: <look id="ab12" becomes <look id="". Two clips with the same
    // looks then give the same bytes although their ids differ. The pattern is static, so it is
    // compiled once.
    static QRegularExpression const ids(
        QStringLiteral("(<look id=\"|<primary type=\"guid\" value=\")[^\"]*\""));
    return QString::fromUtf8(content).replace(ids, QStringLiteral("\\1\"")).toUtf8();
}

// The sidecar with an empty look list in place of its looks: the loader opens a slug's clip without a
// sidecar, so a look list that is absent leaves the clip the look it opened with.
QByteArray withoutLooks(QByteArray sidecar)
{
    int from = 0;
    int to = 0;
    // looks2 is removed before looks is searched for, because the removal shifts the positions of
    // what follows; the second search runs on the shortened bytes.
    if (elementSpan(sidecar, "looks2", from, to))
        sidecar.remove(from, to - from);
    if (elementSpan(sidecar, "looks", from, to))
        sidecar.replace(from, to - from, "<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/><looklist/></looks>");
    return sidecar;
}

// The digest of the looks of each media file's clip as the loader opens it, kept while the program runs:
// opening a clip is the dearest step of a save, and a timeline holds each file many times. A file that
// changed on disk is opened again.
struct DefaultLook
{
    // The defaults are also the stamp of a file that does not exist, so its entry matches for as
    // long as the file stays away and stops matching once the file appears.
    qint64 size = -1;
    qint64 modified = 0;
    QByteArray digest;
};

QByteArray lookDigest(QByteArray const& content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

// Guards defaultLooks(), which all savers of the process share. It is held for the lookup and the
// insert but not while a clip is opened, so two threads may work out the same file at once; the
// later insert then replaces the earlier one.
QMutex defaultLooksMutex;
QHash<QString, DefaultLook>& defaultLooks()
{
    static QHash<QString, DefaultLook> looks;
    return looks;
}

// Size and modification time in milliseconds stand for the file's content, which is not read here.
DefaultLook fileStamp(QString const& path)
{
    QFileInfo const info(path);
    DefaultLook stamp;
    if (info.exists()) {
        stamp.size = info.size();
        stamp.modified = info.lastModified().toMSecsSinceEpoch();
    }
    return stamp;
}

// The start time codes the clip's points count from, and where the list said an offline clip's file is:
// a clip opened while its file is away counts its source time codes from them. On slug and bin entries.
void saveClipSource(ChildXml& entry, OfflineClipSource::Told const& told)
{
    // Each value is written only when it is known, so an absent attribute means "not told" and
    // never an empty string or a zero.
    if (!told.absoluteStart.isEmpty())
        entry.setValue("tcstart", told.absoluteStart);
    if (!told.edgeStart.isEmpty())
        entry.setValue("edgetcstart", told.edgeStart);
    if (!told.listPath.isEmpty())
        entry.setValue("listpath", told.listPath);
    // A clip never opened has no size to tell: nothing is written, as an entry that never held one.
    if (!told.frameSize.isEmpty()) {
        entry.setValue("listwidth", told.frameSize.width());
        entry.setValue("listheight", told.frameSize.height());
    }
    if (told.frames > 0)
        entry.setValue("mediaframes", QString::number(told.frames));
    if (told.channels > 0)
        entry.setValue("audiochannels", QString::number(told.channels));
}

} // namespace

ProjectSaver::ProjectSaver() = default;

ProjectSaver::~ProjectSaver() = default;

// False for a null root, a root that is no bin and a bin without project settings, so a caller
// need not test for these first.
bool ProjectSaver::HasUnknownSettings(LazyClipPtr const& root)
{
    auto const bin = root ? root->toBinClip() : boost::shared_ptr<TOVA::BinClip>();
    ProjectSettingsPtr const settings = bin ? bin->getProjectSettings() : ProjectSettingsPtr();
    return settings && !settings->unsupportedSettings.isEmpty();
}

// Installs both hooks. Without this call, disk steps run on the calling thread and turnIfDue()
// does nothing. User input is left out of the events handled, so that a click or key press is not
// acted on while the tree is being walked.
void ProjectSaver::keepEventLoopTurning()
{
    turnEventLoop = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    runDiskStep = [](std::function<bool()> const& step) {
        std::future<bool> done;
        try {
            // The step runs on a thread of its own while this one waits for it, so the callers'
            // lambdas may capture their locals by reference.
            done = std::async(std::launch::async, step);
        } catch (std::system_error const&) {
            return step(); // no thread to be had: the step runs here
        }
        // Events are handled at least once, then between waits of 2 ms until the step is done.
        // get() hands back its result, or throws here what the step threw.
        do
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready);
        return done.get();
    };
}

bool ProjectSaver::onDisk(std::function<bool()> const& step)
{
    return runDiskStep ? runDiskStep(step) : step();
}

void ProjectSaver::turnIfDue()
{
    if (!turnEventLoop)
        return;
    // An interval still running means the last turn was recent enough. The timer is restarted
    // after the events are handled, so the time they take does not count towards the next
    // interval.
    if (m_sinceTurn.isValid() && m_sinceTurn.elapsed() < TurnMilliseconds)
        return;
    turnEventLoop();
    m_sinceTurn.start();
}

void ProjectSaver::saveZip(QString const& path, LazyClipPtr const& root)
{
    // Making the bundle backs the old file up; dropping an unfinished one removes its temporary file.
    ProjectBundlePtr bundle;
    // The bundle is made as a disk step, because backing up the old file can take long. If this
    // gives a null bundle, save() reports it.
    onDisk([this, &bundle, &path] {
        bundle = ProjectBundleFactory::makeZipBundle(path, false, m_modeOf);
        return true;
    });
    // The file's own name becomes the root folder inside the archive: for "/a/b.zip" the entries
    // lie under "b.zip/".
    save(bundle, QFileInfo(path).fileName(), root);
    // The member lets go first, so that the local pointer is the last one held here and the
    // cleanup of an unfinished bundle runs inside the disk step below.
    m_bundle.reset();
    onDisk([&bundle] {
        bundle.reset();
        return true;
    });
}

void ProjectSaver::save(ProjectBundlePtr const& bundle, QString const& rootFolder, LazyClipPtr const& root)
{
    m_root = root;
    m_bundle = bundle;
    m_written.clear();
    // The timer starts before the count, so the first turn of the event loop comes a full interval
    // into the save.
    m_sinceTurn.start();
    countProject();
    progressMaximum(m_totalItems);
    // A null bundle ends here with the same error as a failed PreSave(); withBundleReason() copes
    // with both.
    if (!m_bundle || !onDisk([this] { return m_bundle->PreSave(); })) {
        reportError(rootFolder, withBundleReason(QStringLiteral("Can't create the project file")));
        return;
    }
    saveBin(rootFolder, root);
    // After an error PostSave() is not called, so the bundle is left unfinished.
    if (m_foundError)
        return;
    // With a warning the new file may hold less than the project did, so the backup is to be kept.
    // The bundle has to hear this before PostSave() completes the file.
    if (foundWarning() || m_retainBackup)
        m_bundle->RetainBackup();
    if (!onDisk([this] { return m_bundle->PostSave(); }))
        reportError(rootFolder, withBundleReason(QStringLiteral("Can't complete the project file")));
}

// A cancel is recorded as an error, so the same m_foundError tests that stop a failed save stop a
// canceled one, and PostSave() is not reached. Without a cancelQuery a save cannot be canceled.
bool ProjectSaver::canceled(QString const& folder)
{
    if (!cancelQuery || !cancelQuery())
        return false;
    reportError(folder, QStringLiteral("Canceled by user"));
    return true;
}

// Counts clips, not the bins and sequences that hold them: a bin with two clips and an empty
// sequence gives 2. A null root gives 0.
void ProjectSaver::countProject()
{
    m_savedItems = 0;
    m_totalItems = 0;
    if (!m_root)
        return;
    if (auto const bin = m_root->toBinClip())
        countBin(*bin);
    else if (auto const sequence = m_root->toSequenceClip())
        countSequence(*sequence);
    else
        m_totalItems = 1;
}

void ProjectSaver::countBin(TOVA::BinClip& bin)
{
    for (LazyClipPtr const& child : bin.getContents()) {
        if (canceled(QString()))
            return;
        if (!child)
            continue;
        // A transcode bin counts as one item and is not opened.
        if (child->isTranscodeBinClip())
            ++m_totalItems;
        else if (auto const childBin = child->toBinClip())
            countBin(*childBin);
        else if (auto const sequence = child->toSequenceClip())
            countSequence(*sequence);
        else
            ++m_totalItems;
    }
}

// Gaps hold no clip and are not counted. A clip that the save later leaves out for its range is
// counted, and saveSequenceTrack() reports it as done all the same.
void ProjectSaver::countSequence(TOVA::SequenceClip& sequence)
{
    SequenceRecord const record = ProjectTimelineAccess::read(sequence);
    for (TrackRecord const& track : record.tracks)
        for (SlugRecord const& slug : track.slugs) {
            if (canceled(QString()))
                return;
            if (slug.clip)
                ++m_totalItems;
        }
}

// With the message "Can't complete the project file" and the reason "disk full" the text reads
// "Can't complete the project file: disk full."; without a reason the message stays as it is.
QString ProjectSaver::withBundleReason(QString const& message) const
{
    QString const reason = m_bundle ? m_bundle->failureReason() : QString();
    return reason.isEmpty() ? message : QStringLiteral("%1: %2.").arg(message, reason);
}

// Sets the flag that ends the save. It does not unwind by itself: callers return after it, and the
// loops above them stop at their next test of m_foundError.
void ProjectSaver::reportError(QString const& folder, QString const& message)
{
    Logger::Instance().log(11, "Error saving project in directory %s: %s", saverLocal(folder).constData(),
                           saverLocal(message).constData());
    Logger::Instance().log(1, "%s", saverLocal(message).constData());
    m_errors << message;
    m_foundError = true;
}

// Leaves m_foundError alone, so the save runs on to its end.
void ProjectSaver::reportWarning(QString const& folder, QString const& message)
{
    Logger::Instance().log(4, "Warning saving project in directory %s: %s", saverLocal(folder).constData(),
                           saverLocal(message).constData());
    m_warnings << message;
}

// Ids become parts of bundle paths by plain joining, so one such as "a/b" would land in another
// folder. It has to pass here before a path is built from it.
bool ProjectSaver::checkedId(QString const& folder, QString const& id)
{
    if (isPlainName(id))
        return true;
    // A file the loader would refuse is not written as if it were a project.
    reportError(folder, QStringLiteral("Can't save an item whose id '%1' can't name a file").arg(id));
    return false;
}

void ProjectSaver::itemSaved()
{
    progressValue(m_savedItems);
    ++m_savedItems;
    // This is where the event loop gets its turn on the calling thread between two clips.
    turnIfDue();
}

// Names are full bundle paths and m_written lasts for the whole save, so one id may occur in
// different folders but a path only once. ownId() already separates the items of one node; this
// catches what still collides.
bool ProjectSaver::claimName(QString const& folder, QString const& name)
{
    // A second part of one name would be read for both: whatever asks for it, it is not written.
    if (m_written.contains(name)) {
        reportError(folder,
                    QStringLiteral("Two parts of the project would be saved as %1; the project was not "
                                   "saved.")
                        .arg(name));
        return false;
    }
    m_written.insert(name);
    return true;
}

// `taken` holds the ids already written for one kind of part in one node. Of two items with the id
// A, the first is written as A and the second under a new uuid. The caller must use the returned
// id for both the index entry and the file or folder, or the loader would not find the part. The
// clip itself keeps its old id.
QString ProjectSaver::ownId(QString const& folder, QString const& id, QSet<QString>& taken)
{
    QString written = id;
    // A 3D pair keeps the id of its left eye, and a copy may keep its original's: the later item of a node
    // is written under an id of its own.
    while (taken.contains(written))
        written = ZarnUuid::generateUuid();
    if (written != id)
        Logger::Instance().log(4, "ProjectSaver: an item of %s shares the id %s; it is saved as %s",
                               saverLocal(folder).constData(), saverLocal(id).constData(),
                               saverLocal(written).constData());
    taken.insert(written);
    return written;
}

// Returns nothing: a failure shows only in m_foundError, which callers test afterwards.
void ProjectSaver::addIndex(QString const& folder, QString const& name, IndexXml const& index)
{
    QString const path = folder + "/" + name;
    if (!claimName(folder, path))
        return;
    if (!m_bundle->AddFile(index.toString(), path))
        reportError(folder, withBundleReason(QStringLiteral("Error adding index file to %1").arg(path)));
}

// A clip that fails to serialise costs a warning, and whatever bytes it gave are still added, so
// its entry has a sidecar. False is returned only when the name is taken or the bundle refuses the
// file.
bool ProjectSaver::saveClipSidecar(QString const& folder, QString const& id, TOVA::Clip& clip)
{
    QString const name = sidecarName(folder, id);
    QByteArray bytes;
    if (!clip.saveToVmk(bytes)) {
        Logger::Instance().log(1, "Error saving clip VMK file to %s", saverLocal(name).constData());
        reportWarning(folder,
                      QStringLiteral("Error saving clip VMK file to %1 (clip %2)").arg(name, clip.name()));
    }
    return addSidecar(folder, name, bytes);
}

bool ProjectSaver::saveSlugSidecar(QString const& folder, QString const& id, TOVA::Clip& clip)
{
    QString const name = sidecarName(folder, id);
    QByteArray bytes;
    if (!clip.saveToVmk(bytes)) {
        Logger::Instance().log(1, "Error saving clip VMK file to %s", saverLocal(name).constData());
        reportWarning(folder,
                      QStringLiteral("Error saving clip VMK file to %1 (clip %2)").arg(name, clip.name()));
    }
    // Looks that equal those the media file opens with need not be stored, so they are swapped for
    // an empty list. A slug with looks of its own keeps them, and a sidecar without looks is
    // written unchanged.
    QByteArray const looks = lookContent(bytes);
    if (!looks.isEmpty() && lookDigest(looks) == defaultLookDigest(clip.path()))
        bytes = withoutLooks(bytes);
    return addSidecar(folder, name, bytes);
}

QByteArray ProjectSaver::defaultLookDigest(QString const& path)
{
    // The stamp is taken before the clip is opened. If the file changes in between, the digest is
    // stored under the old stamp, and the next call sees a difference and opens the file again.
    DefaultLook stamp = fileStamp(path);
    {
        QMutexLocker const locker(&defaultLooksMutex);
        auto const known = defaultLooks().constFind(path);
        if (known != defaultLooks().constEnd() && known->size == stamp.size &&
            known->modified == stamp.modified)
            return known->digest;
    }
    // The clip as the loader opens it; one that cannot be opened has no default to match.
    QByteArray content;
    if (boost::shared_ptr<TOVA::Clip> const fresh =
            ClipFactory::clipWithoutVmk(path, 0, ClipFactory::Autosave::Off)) {
        QByteArray bytes;
        if (fresh->saveToVmk(bytes))
            content = lookContent(bytes);
    }
    // "-" marks a file without default looks. It is one byte while a SHA-256 digest has 32, so it
    // cannot equal the digest of a slug's looks, and storing it spares opening the file again for
    // the next slug.
    stamp.digest = content.isEmpty() ? QByteArrayLiteral("-") : lookDigest(content);
    QMutexLocker const locker(&defaultLooksMutex);
    defaultLooks().insert(path, stamp);
    return stamp.digest;
}

bool ProjectSaver::addSidecar(QString const& folder, QString const& name, QByteArray const& bytes)
{
    if (!claimName(folder, name))
        return false;
    if (m_bundle->AddFile(bytes, name))
        return true;
    Logger::Instance().log(1, "Error adding VMK file to %s", saverLocal(name).constData());
    reportError(folder, withBundleReason(QStringLiteral("Error adding VMK file to %1").arg(name)));
    return false;
}

// Shared first step of bins and sequences: the folder has to be in the bundle before anything is
// put into it. False means the error is already reported.
bool ProjectSaver::makeItemFolder(QString const& folder, LazyClipPtr const& lazy)
{
    if (!lazy) {
        reportError(folder, QStringLiteral("Fatal Error"));
        return false;
    }
    if (!m_bundle->MakeDirectory(folder)) {
        reportError(folder, QStringLiteral("Can't create directory ") + folder);
        return false;
    }
    return true;
}

// Saves a bin and, by recursion, all it holds. The suffix of a child's path decides how it is
// saved: ".binclip" and ".sequence" become folders with an index of their own, ".transcodebinclip"
// is left out, and the rest are clips with a sidecar in this folder.
void ProjectSaver::saveBin(QString const& folder, LazyClipPtr const& lazy)
{
    Logger::Instance().log(11, "ProjectSaver::saveBin(%s)", saverLocal(folder).constData());
    if (!makeItemFolder(folder, lazy))
        return;
    auto const bin = lazy->toBinClip();
    if (!bin) {
        reportError(folder, QStringLiteral("Unknown error"));
        return;
    }
    IndexXml index;
    // The ids written for the bin's folders and for its clips' sidecars.
    QSet<QString> folders;
    QSet<QString> sidecars;
    for (LazyClipPtr const& child : bin->getContents()) {
        if (canceled(folder) || m_foundError)
            return;
        if (!child)
            continue;
        QString const path = child->getPath();
        if (endsWith(path, ".transcodebinclip"))
            continue;
        if (!checkedId(folder, child->getId()))
            return;
        // Folders and sidecars have separate sets because a folder "x" and a file "x.VMK" do not
        // collide: a bin and a clip of one id both keep it.
        bool const node = endsWith(path, ".binclip") || endsWith(path, ".sequence");
        QString const id = ownId(folder, child->getId(), node ? folders : sidecars);
        ChildXmlPtr const entry = index.addChild();
        entry->setValue("id", id);
        QString kind;
        if (endsWith(path, ".binclip")) {
            kind = "bin";
            saveBin(folder + "/" + id, child);
        } else if (endsWith(path, ".sequence")) {
            kind = "sequence";
            saveSequence(folder + "/" + id, child);
        } else {
            kind = "clip";
            QString const name = sidecarName(folder, id);
            QByteArray held;
            // A clip that still holds its sidecar bytes is written from them, without being
            // opened. Otherwise getClip() supplies the clip to serialise, which may mean opening
            // it.
            if (ProjectClipAccess::heldSidecar(*child, held)) {
                addSidecar(folder, name, held);
                saveClipSource(*entry, child->heldSource());
            } else if (ClipPtr const clip = child->getClip()) {
                saveClipSidecar(folder, id, *clip);
                saveClipSource(*entry, OfflineClipSource::toldOf(*clip));
            } else {
                // The entry stays in the index with its path and name but gets no sidecar, so a
                // clip that does not open is still listed in the project.
                Logger::Instance().log(1, "Error loading clip %s", saverLocal(id).constData());
                reportWarning(folder, QStringLiteral("Error loading clip %1").arg(path));
            }
            Logger::Instance().log(11, "ProjectSaver::saveBin() - saved clip %s",
                                   saverLocal(path).constData());
            itemSaved();
            entry->setValue("path", path);
            entry->setValue("name", child->getName());
        }
        entry->setValue("type", kind);
    }
    // The loop tests for errors only before a child, so an error in the last child is caught here,
    // and a bin with a failed part gets no index.
    if (m_foundError)
        return;

    QString indexName = QStringLiteral("index.xml");
    // Only a bin that carries project settings writes this group. The colour science version is
    // taken from the lazy clip and stored back into the settings object, so the settings in memory
    // change as well.
    if (ProjectSettingsPtr const settings = bin->getProjectSettings()) {
        settings->colorScienceVersion = lazy->getColorVersion();
        ChildXmlPtr const group = index.addMetadataChild("project_settings");
        ChildXmlPtr const view = group->addChild("timeline_view");
        view->setValue("active_sequence_id", settings->timelineView.activeSequenceId);
        view->setValue("open_sequence_ids", settings->timelineView.openSequenceIds.join(","));
        group->addChild("color_science_version")
            ->setValue("color_science_id", QString::number(settings->colorScienceVersion));
        for (KeyStoreEntry const& key : settings->keyStore.getAllKeys()) {
            ChildXmlPtr const entry = index.addKeyChild();
            entry->setValue("key_name", QString::fromUtf8(key.name.c_str()));
            entry->setValue("public_key", QString::fromUtf8(key.publicKey.c_str()));
            entry->setValue("private_key", QString::fromUtf8(key.privateKey.c_str()));
        }
        // The file name tells the version: version 2 gives "index.xml", version 3 "index2.xml".
        // The loader reports which of the two it found to its validateSettings signal.
        if (settings->colorScienceVersion > 2)
            indexName = QStringLiteral("index2.xml");
    }
    TOVA::BinClip::BinViewSettings const& view = bin->getViewSettings();
    index.setValue("type", "bin");
    index.setValue("name", bin->name());
    index.setMetadata("visible_table_columns", view.tableColumns);
    index.setMetadata("visible_table_columns_restricted", view.restrictedTableColumns);
    index.setMetadata("timeline_version", 2);
    index.setMetadata("view_type", view.viewType);
    index.setMetadata("expanded", view.expanded);
    index.setMetadata("label", labelKey(*bin));
    index.setMetadata("rating", bin->getRating());
    addIndex(folder, indexName, index);
}

// Reads the timeline once into a record and writes one folder for each track, in the record's
// order, then the sequence's index. A failing track ends the method at once, so the index is
// written only after all its tracks.
void ProjectSaver::saveSequence(QString const& folder, LazyClipPtr const& lazy)
{
    if (!makeItemFolder(folder, lazy))
        return;
    auto const sequence = lazy->toSequenceClip();
    if (!sequence) {
        reportError(folder,
                    QStringLiteral("Error saving sequence %1: bad sequence clip").arg(lazy->getName()));
        return;
    }
    if (!sequence->getSequence()) {
        reportError(folder, QStringLiteral("Error saving sequence %1: bad sequence").arg(lazy->getName()));
        return;
    }
    SequenceRecord const record = ProjectTimelineAccess::read(*sequence);
    // Group numbers count within one sequence. Clearing the list here and not for each track lets
    // slugs on different tracks share a number.
    m_slugGroups.clear();
    IndexXml index;
    QSet<QString> trackIds;
    for (TrackRecord const& track : record.tracks) {
        if (canceled(folder) || m_foundError)
            return;
        if (!checkedId(folder, track.id))
            return;
        QString const id = ownId(folder, track.id, trackIds);
        index.addChild()->setValue("id", id);
        if (!saveSequenceTrack(folder + "/" + id, track))
            return;
    }
    index.setValue("type", "sequence");
    index.setValue("name", record.name);
    index.setMetadata("audio_layout", record.audioLayout);
    // Only a timeline of a rate of its own: one without runs at its first clip's, as older files do.
    if (record.frameRate.numerator != 0)
        index.setMetadata("frame_rate", frameRateText(record.frameRate));
    // Only a timeline whose record does not start at 00:00:00:00, as older files do.
    if (record.recordStart > 0)
        index.setMetadata("record_start", qlonglong(record.recordStart));
    if (record.recordDropFrame)
        index.setMetadata("record_drop_frame", 1);
    index.setMetadata("label", labelKey(*sequence));
    index.setMetadata("rating", sequence->getRating());
    addIndex(folder, "index.xml", index);
}

// Writes a track's folder, the sidecars of its clips and its index. Gaps get an entry with their
// range only, so they need neither a sidecar nor an id of their own.
bool ProjectSaver::saveSequenceTrack(QString const& folder, TrackRecord const& track)
{
    if (!m_bundle->MakeDirectory(folder)) {
        reportError(folder, QStringLiteral("Can't create directory ") + folder);
        return false;
    }
    IndexXml index;
    QSet<QString> sidecars;
    for (SlugRecord const& slug : track.slugs) {
        if (canceled(folder) || m_foundError)
            return false;
        if (!checkedId(folder, slug.id))
            return false;
        // Tested before addChild(), so a slug that is left out leaves no empty entry behind.
        if (!keptSlugRange(!slug.clip, slug.start, slug.end)) {
            // Written, the loader would drop it on the next opening without a word to the user now.
            reportWarning(folder,
                          QStringLiteral("The %1 from frame %2 to %3 cannot be kept in a project; it is "
                                         "left out.")
                              .arg(slug.clip ? QStringLiteral("clip %1").arg(slug.clip->name())
                                             : QStringLiteral("gap %1").arg(slug.id))
                              .arg(slug.start)
                              .arg(slug.end));
            // countSequence() counted this clip, so it is reported as done to keep the progress in
            // step.
            if (slug.clip)
                itemSaved();
            continue;
        }
        ChildXmlPtr const entry = index.addChild();
        // A gap writes no file: only the clips' sidecars need names of their own.
        QString const id = slug.clip ? ownId(folder, slug.id, sidecars) : slug.id;
        entry->setValue("id", id);
        if (slug.clip) {
            bool const audio = slug.clip->getClipType() == 4;
            int group = 0;
            if (slug.group) {
                // A group's number is its position in the list plus one: the first group met in
                // the sequence gets 1, the next 2, and 0 means no group. The numbers therefore
                // depend on the order in which tracks and slugs are visited.
                if (!m_slugGroups.contains(slug.group))
                    m_slugGroups << slug.group;
                group = m_slugGroups.indexOf(slug.group) + 1;
            }
            entry->setValue("type", audio ? "audioclip" : "clip");
            entry->setValue("path", slug.clip->path());
            entry->setValue("name", slug.clip->name());
            entry->setValue("start", low32(slug.start));
            entry->setValue("end", low32(slug.end));
            // The mask is cut to 32 bits like the frame positions; for a clip that is not audio, 0
            // is written.
            entry->setValue("audiomask", audio ? low32(long(ProjectClipAccess::audioMask(*slug.clip))) : 0);
            entry->setValue("sluggroup", group);
            saveClipSource(*entry, OfflineClipSource::toldOf(*slug.clip));
            if (!saveSlugSidecar(folder, id, *slug.clip))
                return false;
            itemSaved();
        } else {
            entry->setValue("type", "slug");
            entry->setValue("start", low32(slug.start));
            entry->setValue("end", low32(slug.end));
        }
    }
    index.setValue("type", "sequence_track");
    index.setMetadata("track_type", track.type);
    index.setMetadata("track_locked", track.locked);
    // Only a hidden track says so: a project of shown tracks reads as it did before.
    if (track.hidden)
        index.setMetadata("track_hidden", true);
    addIndex(folder, "index.xml", index);
    // addIndex() gives no result of its own, so its failure is read from the flag.
    return !m_foundError;
}

} // namespace ZarnProject
