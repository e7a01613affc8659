#pragma once

#include "clip/SidecarDiskStamps.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QStringList>

#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/owner_less.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class AutoSaveVmkBlocker;
class AutoSaveVmkItem;
class QThread;
class QTimer;

namespace TOVA {
class Clip;
} // namespace TOVA

// Saves the sidecar of every registered clip one second after the clip stopped changing, and at quit.
// Lives on the thread that called Init (the GUI thread); changes may be queued from any thread. A batch is
// saved in slices of a few milliseconds between which the event loop runs. A sidecar that another program
// changed since this program read or wrote it is never overwritten unasked: once the batch is saved the
// question decides; without one the other program's file stays and its clip takes it in, and at quit the
// file stays and the log names the changes not written.
class AutoSaveVmkManager : public QObject
{
    Q_OBJECT

public:
    // Asked on the manager's thread with the sidecar files another program changed; true overwrites them
    // with this program's clips, false keeps them and their clips take them in.
    using ChangedOnDiskQuestion = std::function<bool(QStringList const& sidecars)>;
    // Told on the manager's thread once the answer kept the other program's files: the clip that took them
    // in (what was edited here before is let go), and the kept files that do not read, each "FILE: REASON",
    // which no clip took in and which stay as they are.
    struct TakeInHooks
    {
        std::function<void(boost::shared_ptr<TOVA::Clip> const& clip)> tookIn;
        std::function<void(QStringList const& unread)> notRead;
    };

    // Told on the manager's thread after a batch with the sidecars it could not write, each "FILE: REASON":
    // each said once, until the file is written or the reason changes.
    using NotWrittenHook = std::function<void(QStringList const& notWritten)>;
    // Told from any thread with a clip's own sidecar that does not read, "FILE: REASON": once for each
    // state of the file.
    using NotReadHook = std::function<void(QString const& line)>;

    static void Init();
    // Null before Init.
    static AutoSaveVmkManager* Instance();
    static bool isEnabled();
    static void setEnabled(bool enabled);

    ~AutoSaveVmkManager() override;

    void registerClip(boost::shared_ptr<TOVA::Clip> const& clip);
    // From here on a change another program makes to the clip's sidecars is told apart from this program's:
    // registering does it, and a clip made without an autosave asks for it alone.
    void watchSidecarsOf(boost::shared_ptr<TOVA::Clip> const& clip);
    void deregisterClip(boost::shared_ptr<TOVA::Clip> const& clip);
    bool isRegistered(boost::shared_ptr<TOVA::Clip> const& clip) const;
    // Empty when the clip is not registered.
    boost::shared_ptr<AutoSaveVmkBlocker> blockSavingForClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void queueSave(boost::shared_ptr<TOVA::Clip> const& clip);
    // The quiet after a clip's last change before its sidecar is saved: one second. A case that acts
    // during the countdown lengthens it, so that what it does comes before the save however slow the
    // machine is.
    void setCountdownMilliseconds(int milliseconds);
    int countdownMilliseconds() const;
    // True while a batch taken from the queue still has clips to save.
    bool isSaving() const;
    // What waits to be saved is saved now, while the window may still ask about a sidecar another program
    // changed: before a quit, whose own save can no longer ask.
    void saveBeforeQuit();

    void setChangedOnDiskQuestion(ChangedOnDiskQuestion question);
    void setNotWrittenHook(NotWrittenHook hook);
    // The sidecars that do not hold what their clip holds because their save failed, each "FILE: REASON".
    QStringList notWritten() const;
    // The clips whose save failed; a clip leaves the list once its sidecar is written.
    std::vector<boost::shared_ptr<TOVA::Clip>> clipsNotWritten() const;
    void setTakeInHooks(TakeInHooks hooks);
    // The sidecar reader: the clip reading the file holds it as it is now (its own record says so). A file
    // another program changed since this program last saw it stays changed for the clips that read it before.
    void noteSidecarRead(QString const& path);
    // The sidecar writer: the file as it is now is what this program wrote there.
    void noteSidecarWritten(QString const& path);
    // The sidecar reader: a clip's own file that does not read. Named through the hook, and never written
    // over unasked: the clip's next save asks as for a file another program changed.
    void noteSidecarNotRead(QString const& path, QString const& reason);
    void setNotReadHook(NotReadHook hook);
    // A clip met again (shown, put in a job): a sidecar of it that another program rewrote since this program
    // read or wrote it is read as it stands now, when no edit made here waits to be saved (that save asks).
    // On the manager's thread; true when the clip took a file in.
    bool readChangedSidecar(boost::shared_ptr<TOVA::Clip> const& clip);
    // Clips a job is made of, met again: each one's sidecar (through the manager, where there is one) and its
    // creative LUT read as they stand now.
    static void readFilesAsTheyStand(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    // Before a job's copies are taken, on the manager's thread: what waits to be saved is saved now and a
    // sidecar another program changed meanwhile is asked about, so that the copies hold what the user
    // chose. Nothing is done while the question is open: it cannot be asked twice.
    void settleBeforeJob();
    // While the question about sidecars changed on disk is open or its answer is being carried out; a job
    // made then holds a look the answer may let go, and no job starts.
    bool isAsking() const { return m_settling || m_answering; }
    // What a job made now of clips with these sidecars notes, to be checked when it starts; empty paths
    // stand for every sidecar (a job whose clips are not known at its making).
    struct JobLookCheck
    {
        bool madeWhileAsking = false;
        quint64 takeInsBefore = 0;
        QStringList sidecars;
    };
    static JobLookCheck jobLookCheck(QStringList const& sidecars);
    // The sidecars of the clips, with those of a pair's eyes.
    static QStringList sidecarsOf(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    // Why a job made with this check must not start, empty when it may: one of its sidecars was taken into
    // its clip by the answer to a question that was open when the job was made, so that the job holds the
    // look the user chose to lose.
    static QString lookLetGoSince(JobLookCheck const& check);
    // The sidecar reader and writer: the clip holds its files as they stand now. Another clip of the same
    // media may read or write them later; this one still holds what it read.
    void noteClipHoldsSidecars(boost::shared_ptr<TOVA::Clip> const& clip);
    // A clip that took its look from a copy of its sidecar kept elsewhere (a project's), not from the files
    // beside it: each of those that holds something else was changed by another program meanwhile, and the
    // clip's first save asks before it writes over it.
    void noteSidecarHeldElsewhere(boost::shared_ptr<TOVA::Clip> const& clip, QByteArray const& held,
                                  int colorVersion);
    // The sidecar writer, before it replaces a file: true when this is the autosave's own save (on the
    // manager's thread) and another program changed the file since this program last saw it, or since the
    // clip being saved read it (another clip of the media may have read the other program's file since),
    // so that it must stay as it is.
    bool keepsChangedSidecar(QString const& path);
    // The sidecar writer, with the document it would write (its renewed ids aside): true when the file is
    // another program's that its clip took in and the document is what the clip held then, so that the
    // file already holds it and stays in that program's form.
    bool holdsAsTakenIn(QString const& path, QByteArray const& document);

signals:
    void startTimerRequested();

public slots:
    void startTimer();
    void saveClips();
    void onQuit();

private:
    AutoSaveVmkManager();
    // Saves batch clips until the budget is spent (all of them for a negative budget), and schedules the
    // rest for the next turn of the event loop.
    void saveSlice(qint64 budgetMilliseconds);
    static constexpr qint64 kSliceMilliseconds = 20;
    // Drops the items whose clip is gone; their address may be reused by a new clip.
    void sweepItemsLocked();
    // Moves what waits into the batch, with the clips still alive whose last save failed, to try again.
    void takePendingIntoBatch();
    // The clip's sidecar save, with the files it kept because another program changed them in `kept`.
    bool saveChecked(boost::shared_ptr<TOVA::Clip> const& clip, QStringList& kept);
    // Notes the outcome of a clip's save: a failure is kept (and queued to be said when it is new), a
    // success drops what was kept.
    void noteSaveOutcome(boost::shared_ptr<TOVA::Clip> const& clip, bool saved);
    // After a batch: overwrites the kept files or lets their clips take them in; no question while quitting.
    void settleChangedSidecars(bool quitting);
    // Lets the clip take in the kept files, when they all read; otherwise the reasons, "FILE: REASON".
    QStringList takeIn(boost::shared_ptr<TOVA::Clip> const& clip, QStringList const& sidecars);
    // A sidecar that does not read is never written over unasked; false when this state of the file was
    // said already.
    bool noteSaidNotRead(QString const& path);
    // The files an answer took into their clip: a job made while the question was open must not start.
    void noteTakenIn(QStringList const& sidecars);

    struct ItemEntry
    {
        boost::weak_ptr<TOVA::Clip> clip;
        boost::shared_ptr<AutoSaveVmkItem> item;
    };
    // Looks a clip's entry up by identity, not by address alone; end() when absent.
    QMap<TOVA::Clip const*, ItemEntry>::const_iterator
    findItemLocked(boost::shared_ptr<TOVA::Clip> const& clip) const;

    QMap<TOVA::Clip const*, ItemEntry> m_items;
    int m_itemsAfterSweep = 0;
    mutable QReadWriteLock m_itemsLock;
    // Ordered by the identity of the clip's shared ownership: one entry per clip.
    std::set<boost::shared_ptr<TOVA::Clip>, boost::owner_less<boost::shared_ptr<TOVA::Clip>>> m_pending;
    QMutex m_pendingMutex;
    // The batch being saved, touched on the manager's thread only.
    std::set<boost::shared_ptr<TOVA::Clip>, boost::owner_less<boost::shared_ptr<TOVA::Clip>>> m_saving;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<QTimer> m_sliceTimer;

    SidecarDiskStamps m_stamps;
    ChangedOnDiskQuestion m_changedOnDiskQuestion;
    // The thread inside saveChecked, null outside it, and the clip it saves; the files it kept, touched on
    // that thread only.
    std::atomic<QThread*> m_checkingThread{nullptr};
    boost::shared_ptr<TOVA::Clip> m_checkingClip;
    // The thread whose save only notes what it would write for a clip that took its files in.
    std::atomic<QThread*> m_takingInThread{nullptr};
    TakeInHooks m_takeInHooks;
    QStringList m_kept;
    struct ChangedOnDisk
    {
        boost::shared_ptr<TOVA::Clip> clip;
        QStringList sidecars;
    };
    std::vector<ChangedOnDisk> m_changedOnDisk;
    // The clips whose last save failed, each with its "FILE: REASON"; the lines not said yet. Held weakly: a
    // clip let go with its project or window is no longer this session's to save, nor to name at quit.
    std::map<boost::weak_ptr<TOVA::Clip>, QString, boost::owner_less<boost::weak_ptr<TOVA::Clip>>>
        m_notWritten;
    QStringList m_notWrittenUnsaid;
    NotWrittenHook m_notWrittenHook;
    NotReadHook m_notReadHook;
    // What each clip last read or wrote of each of its files.
    std::map<boost::weak_ptr<TOVA::Clip>, QHash<QString, FileStamp>,
             boost::owner_less<boost::weak_ptr<TOVA::Clip>>>
        m_clipHolds;
    std::size_t m_clipHoldsAfterSweep = 0;
    // The stamp of the file as the clip last read or wrote it, if it did.
    std::optional<FileStamp> heldByClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& path);
    QMutex m_clipHoldsMutex;
    // Each unread file with the stamp it had when it was said.
    QHash<QString, FileStamp> m_notReadSaid;
    QMutex m_notReadMutex;
    // While the question is open no batch starts: the event loop it runs may fire the countdown.
    bool m_settling = false;
    // Inside saveBeforeQuit or settleBeforeJob: the whole batch is saved at once and the question is still
    // asked.
    bool m_askingAtOnce = false;
    // Inside settleChangedSidecars, from the question to its last box.
    bool m_answering = false;
    // Counts the sidecars taken in by an answer; each taken-in file with the count after it.
    std::atomic<quint64> m_takeIns{0};
    QHash<QString, quint64> m_takenInAt;
    mutable QMutex m_takenInMutex;
};
