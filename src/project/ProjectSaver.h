#pragma once

#include "project/ProjectBundle.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectTimelineAccess.h"

#include <QElapsedTimer>
#include <QSet>
#include <QStringList>

#include <boost/signals2/signal.hpp>

#include <functional>

namespace ZarnProject {

class IndexXml;

// Writes a project's bin tree into a bundle: one index file per bin, sequence and track, one sidecar per
// clip. Errors stop the save; a sidecar that could not be written is a warning and keeps the backup. No
// name is written twice: an item whose id an item of its node took before is written under one of its own.
class ProjectSaver
{
public:
    boost::signals2::signal<void(int)> progressMaximum;
    boost::signals2::signal<void(int)> progressValue;
    std::function<bool()> cancelQuery;
    // Lets the caller's event loop turn; called between items once the saver has worked about
    // TurnMilliseconds since the last turn. Unset, the saver never turns.
    std::function<void()> turnEventLoop;
    // Runs a step that waits on the disk (making the file and its backup, completing it) and answers the
    // step's result. Unset, the step runs on the calling thread.
    std::function<bool(std::function<bool()> const&)> runDiskStep;
    static constexpr qint64 TurnMilliseconds = 10;

    ProjectSaver();
    ~ProjectSaver();

    void saveZip(QString const& path, LazyClipPtr const& root);
    void save(ProjectBundlePtr const& bundle, QString const& rootFolder, LazyClipPtr const& root);

    bool foundError() const { return m_foundError; }
    QStringList getErrorMessages() const { return m_errors; }
    bool foundWarning() const { return !m_warnings.isEmpty(); }
    QStringList getWarningMessages() const { return m_warnings; }

    static bool HasUnknownSettings(LazyClipPtr const& root);
    // Keeps the backup of the file the save replaces even when the save ends well: that file holds what the
    // project could not read when it opened, and the save no longer does.
    void retainBackup() { m_retainBackup = true; }
    // The file whose mode a saveZip gives the file it writes, in place of the one it replaces: an autosave
    // of a private project is private too.
    void keepModeOf(QString const& file) { m_modeOf = file; }

    // Sets both hooks for a save from the window's thread: the loop turns with user input held back, so
    // no edit lands in the middle of the save, and the disk steps run on a thread of their own meanwhile.
    void keepEventLoopTurning();

private:
    void countProject();
    void countBin(TOVA::BinClip& bin);
    void countSequence(TOVA::SequenceClip& sequence);
    void saveBin(QString const& folder, LazyClipPtr const& lazy);
    void saveSequence(QString const& folder, LazyClipPtr const& lazy);
    bool saveSequenceTrack(QString const& folder, TrackRecord const& track);
    bool saveClipSidecar(QString const& folder, QString const& id, TOVA::Clip& clip);
    // A slug's sidecar leaves out looks that are the ones its clip opens with.
    bool saveSlugSidecar(QString const& folder, QString const& id, TOVA::Clip& clip);
    QByteArray defaultLookDigest(QString const& path);
    bool addSidecar(QString const& folder, QString const& name, QByteArray const& bytes);
    // Whether there is an item to save and its folder could be made; reports the error otherwise.
    bool makeItemFolder(QString const& folder, LazyClipPtr const& lazy);
    void addIndex(QString const& folder, QString const& name, IndexXml const& index);
    // Whether no part of this save was written under the name yet; reports the error otherwise.
    bool claimName(QString const& folder, QString const& name);
    // The item's id, or a new one when an item of the same node was written under it in this save.
    QString ownId(QString const& folder, QString const& id, QSet<QString>& taken);
    bool canceled(QString const& folder);
    bool checkedId(QString const& folder, QString const& id);
    void reportError(QString const& folder, QString const& message);
    // The message with the bundle's reason for its last failed step, when it knows one.
    QString withBundleReason(QString const& message) const;
    void reportWarning(QString const& folder, QString const& message);
    void itemSaved();
    void turnIfDue();
    bool onDisk(std::function<bool()> const& step);

    LazyClipPtr m_root;
    ProjectBundlePtr m_bundle;
    int m_savedItems = 0;
    int m_totalItems = 0;
    bool m_foundError = false;
    bool m_retainBackup = false;
    QString m_modeOf;
    QStringList m_errors;
    QStringList m_warnings;
    QList<void const*> m_slugGroups;
    // Every name written in this save.
    QSet<QString> m_written;
    QElapsedTimer m_sinceTurn;
};

} // namespace ZarnProject
