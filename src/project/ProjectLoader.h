#pragma once

#include "clip/Clip.h"
#include "project/ProjectBundle.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectTimelineAccess.h"

#include <QStringList>

#include <boost/signals2/signal.hpp>

#include <functional>

namespace ZarnProject {

class IndexXml;
class ChildXml;

// Reads a project bundle back into a bin tree: a counting pass for the progress display, then the load.
// Bin entries stay unopened and keep their sidecar bytes; timeline clips are opened one at a time on the
// global thread pool. A damaged part below the root (a bin's, sequence's or track's index, an entry's id
// or sidecar) costs that part only, named in a warning; a damaged root, an error or a cancel stops the
// load and leaves the root empty. A track whose kind does not read opens as its clips are; an entry that
// names the folder of a part of another kind, or a folder named before, is left out, and in a project file
// a part that no entry names comes back; each is named. An entry whose kind, element name, list or numbers
// do not read is read for what the rest of it gives, or put aside where its place does not read; a later
// entry of an id held before gets no sidecar but its own; a nested bin whose index is damaged keeps what
// reads of it. Each is named as damage, so that the first save keeps the file as it was.
class ProjectLoader
{
public:
    // A sidecar is a few kilobytes of settings; one past this is refused, named, rather than unpacked.
    static constexpr qint64 MaxSidecarBytes = qint64(64) << 20;
    boost::signals2::signal<void(int)> progressMaximum;
    boost::signals2::signal<void(int)> progressValue;
    boost::signals2::signal<void()> clipsAdded;
    std::function<bool()> cancelQuery;
    // Settings, the project path (may be changed), whether a colour science version was present, whether
    // the index was "index2.xml".
    boost::signals2::signal<bool(ProjectSettingsPtr, QString&, bool, bool), TOVA::FalseIfAnyFalse>
        validateSettings;

    ProjectLoader();
    ~ProjectLoader();

    void loadDirectory(QString const& path);
    void loadZip(QString const& path);
    void load(ProjectBundlePtr const& bundle, QString const& path);

    bool foundError() const { return m_foundError; }
    QStringList getErrorMessages() const { return m_errors; }
    bool foundWarning() const { return m_foundWarning; }
    QStringList getWarningMessages() const { return m_warnings; }
    // Whether a part of the file was left out or replaced because it was damaged or missing: a save then
    // writes less than the file holds.
    bool foundDamage() const { return m_foundDamage; }
    LazyClipPtr getProjectRoot() const { return m_root; }
    RelinkItemList getRelinkItems() const { return m_relinkItems; }
    bool foundIndex2XmlFile() const { return m_index2; }
    ProjectSettingsPtr getSettings() const { return m_settings; }

    // The root folder inside a zip, from the name of its first entry.
    static QString rootPathOfFirstEntry(QString const& firstName);

private:
    // Why a project file yields no entry at all: empty, cut short, unreadable or no archive.
    static QString unreadableArchive(QString const& path);
    void countProject(QString const& path);
    void countBin(QString const& path, int depth);
    void countSequence(QString const& path);
    void countTrack(QString const& path);
    // Calls `visit` on each child of the index at `path` until it returns false or the load is canceled.
    template <typename F> void countChildren(QString const& path, F visit);
    LazyClipPtr loadBin(QString const& path, int depth, QString const& parentNode = QString());
    // The kind a bin's entry is read as: the one it says, or, when that does not read (said in `faults`),
    // the one its folder holds or, for an entry that names a path, a clip (`why` says which); empty when
    // none of these tells.
    QString binEntryKind(QString const& path, ChildXml& entry, QStringList& faults, QString& why) const;
    // The kind a track's entry is read as, the same way: by its path and its track, or as a gap of frames.
    static QString trackEntryKind(ChildXml& entry, int trackType, QStringList& faults, QString& why);
    LazyClipPtr loadSequence(QString const& path);
    struct TrackEntry;
    // The index of the track entry's folder, and the kind it is to open as.
    void readTrackEntry(QString const& sequencePath, QString const& sequenceNode, TrackEntry& entry);
    static QString kindName(int type);
    // "Track N of the sequence …", or for a folder no entry lists, where it lies.
    static QString trackName(TrackEntry const& entry, QString const& sequenceNode);
    // The track's slugs into `track`; clips of the other kind than the track's into `aside`.
    // Clips whose place does not read go to `unplaced`, by kind (0 pictures, 1 sound), end to end.
    bool loadTrack(QString const& path, IndexXml const& index, TrackRecord& track, TrackRecord& aside,
                   TrackRecord (&unplaced)[2], TOVA::framerate_t& rate, QString const& sequenceNode,
                   QString const& trackNode);
    // What a timeline clip's sound holds other than it was saved, once a file: a synced file at another
    // rate than its sync was recorded at, a sound slug's file that lacks what its edit plays.
    void noteSound(QString const& path, TOVA::Clip const& clip, QString const& sequenceNode);
    enum class IndexRead
    {
        Done,
        Missing,
        Damaged
    };
    // The node's index file, read and parsed, as the log names each step; `bytes` what was read of it.
    IndexRead readIndexFile(IndexXml& index, QString const& path, bool* index2, QByteArray& bytes);
    bool readIndex(IndexXml& index, QString const& path, bool* index2, char const* message);
    // Whether an entry's id can name a folder or file of the bundle.
    static bool plainChildId(QString const& id);
    // The same, and one that cannot is named: its entry of the node at `path` is left out.
    bool childId(QString const& path, QString const& id, QString const& node);
    bool canceled(QString const& path);
    // Whether the bundle holds the folder of a child entry and an index file in it.
    bool indexPresent(QString const& path) const;
    // The kind of part the index file at `path` says it is, empty when it says none or does not read.
    QString nodeKind(QString const& path) const;
    ClipPtr openClip(QString const& path, QString const& kind, TOVA::framerate_t const& rate, bool& canceled);
    // The sidecar of a clip entry into the bytes; an unreadable one, or one missing for a clip that writes
    // one, is a warning naming the clip, the entry and, after them, what went with it (`lost`). The bytes
    // are empty when it could not be read. `sharing` entries of the index have the id, and the `occurrence`th
    // reads its copy of the file; more copies than entries (an entry added again, as a zip tool that
    // updates an entry writes it) are damage named, and each entry reads one of the last copies.
    bool readSidecar(QString const& path, QString const& id, QString const& clip, QString const& clipPath,
                     QByteArray& bytes, int occurrence, int sharing, QString const& lost);
    void itemLoaded();
    void reportError(QString const& path, QString const& message);
    // A part of the file that was damaged or missing, left out or replaced.
    void reportWarning(QString const& path, QString const& message);
    // A warning of something the project keeps as it was read.
    void reportNotice(QString const& path, QString const& message);

    LazyClipPtr m_root;
    ProjectBundlePtr m_bundle;
    ProjectSettingsPtr m_settings;
    int m_progress = 0;
    int m_knownItems = 0;
    bool m_foundError = false;
    bool m_index2 = false;
    QStringList m_errors;
    bool m_foundWarning = false;
    bool m_foundDamage = false;
    QStringList m_warnings;
    RelinkItemList m_relinkItems;
    int m_binCount = 0;
    int m_sequenceCount = 0;
    int m_nextGroupKey = 999999;
    QString m_projectPath;
};

} // namespace ZarnProject
