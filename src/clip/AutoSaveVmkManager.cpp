#include "clip/AutoSaveVmkManager.h"

#include "clip/AutoSaveVmkItem.h"
#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/Clip3d.h"
#include "core/Logger.h"
#include "core/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QReadLocker>
#include <QThread>
#include <QTimer>
#include <QWriteLocker>

#include <algorithm>
#include <atomic>
#include <utility>

Q_DECLARE_METATYPE(boost::shared_ptr<AutoSaveVmkItem>)

namespace {

AutoSaveVmkManager* s_instance = nullptr;
std::atomic<bool> s_enabled{false};

// Why the file does not read as a sidecar of the clip, empty when it does; read into a clip of the same
// media so that the clip itself is not touched.
QString sidecarReadFault(TOVA::Clip const& clip, QString const& path)
{
    if (QString const why = RegularFile::refusal(path); !why.isEmpty())
        return why;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    QByteArray const bytes = file.readAll();
    boost::shared_ptr<TOVA::Clip> const probe = ClipFactory::clipWithoutVmk(clip.path(), 0);
    if (!probe)
        return {};
    probe->setAutoSaveEnabled(false);
    return probe->loadVmk(bytes) ? QString() : probe->getVmkErrorMessage();
}

} // namespace

void AutoSaveVmkManager::Init()
{
    if (!s_instance)
        s_instance = new AutoSaveVmkManager;
}

AutoSaveVmkManager* AutoSaveVmkManager::Instance()
{
    return s_instance;
}

bool AutoSaveVmkManager::isEnabled()
{
    return s_enabled;
}

void AutoSaveVmkManager::setEnabled(bool enabled)
{
    s_enabled = enabled;
}

AutoSaveVmkManager::AutoSaveVmkManager() : m_timer(new QTimer), m_sliceTimer(new QTimer)
{
    m_sliceTimer->setSingleShot(true);
    m_sliceTimer->setInterval(0);
    connect(m_sliceTimer.get(), &QTimer::timeout, this, [this] { saveSlice(kSliceMilliseconds); });
    qRegisterMetaType<boost::shared_ptr<AutoSaveVmkItem>>("AutoSaveVmkItemPtr");
    m_timer->setSingleShot(true);
    m_timer->setInterval(1000);
    // A coarse timer may fire up to 5% early; the save must not come before a full second of quiet.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer.get(), &QTimer::timeout, this, &AutoSaveVmkManager::saveClips);
    connect(this, &AutoSaveVmkManager::startTimerRequested, this, &AutoSaveVmkManager::startTimer);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AutoSaveVmkManager::onQuit);
}

AutoSaveVmkManager::~AutoSaveVmkManager() = default;

QMap<TOVA::Clip const*, AutoSaveVmkManager::ItemEntry>::const_iterator
AutoSaveVmkManager::findItemLocked(boost::shared_ptr<TOVA::Clip> const& clip) const
{
    auto it = m_items.constFind(clip.get());
    if (it == m_items.constEnd() || it->clip.lock() != clip)
        return m_items.constEnd();
    return it;
}

void AutoSaveVmkManager::sweepItemsLocked()
{
    // Only once the items have doubled since the last sweep: a sweep on every registration makes a long
    // edit list's thousands of clips cost the square of their count. An entry left for a gone clip is
    // harmless meanwhile: look-ups check identity, and a new clip at its address replaces it.
    if (m_items.size() < std::max(64, 2 * m_itemsAfterSweep))
        return;
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (it->clip.expired())
            it = m_items.erase(it);
        else
            ++it;
    }
    m_itemsAfterSweep = m_items.size();
}

void AutoSaveVmkManager::registerClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip)
        return;
    watchSidecarsOf(clip);
    QWriteLocker lock(&m_itemsLock);
    sweepItemsLocked();
    ItemEntry entry;
    entry.clip = clip;
    entry.item.reset(new AutoSaveVmkItem(clip));
    // The connection lasts as long as the item; the manager outlives every item.
    entry.item->m_saveRequested.connect([this](boost::shared_ptr<TOVA::Clip> const& c) { queueSave(c); });
    m_items.insert(clip.get(), entry);
}

void AutoSaveVmkManager::watchSidecarsOf(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip)
        return;
    for (QString const& path : clip->getVmkPaths())
        m_stamps.noteIfUnseen(path);
}

void AutoSaveVmkManager::deregisterClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip)
        return;
    Logger::Instance().log(11, "Deregistering clip '%s'", clip->path().toLocal8Bit().constData());
    boost::shared_ptr<AutoSaveVmkItem> released;
    QWriteLocker lock(&m_itemsLock);
    auto it = m_items.find(clip.get());
    if (it != m_items.end() && it->clip.lock() == clip) {
        released = it->item;
        m_items.erase(it);
    }
    sweepItemsLocked();
}

bool AutoSaveVmkManager::isRegistered(boost::shared_ptr<TOVA::Clip> const& clip) const
{
    if (!clip)
        return false;
    QReadLocker lock(&m_itemsLock);
    return findItemLocked(clip) != m_items.constEnd();
}

boost::shared_ptr<AutoSaveVmkBlocker>
AutoSaveVmkManager::blockSavingForClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip)
        return {};
    QReadLocker lock(&m_itemsLock);
    auto it = findItemLocked(clip);
    if (it == m_items.constEnd())
        return {};
    return it->item->blockSaving();
}

void AutoSaveVmkManager::queueSave(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!s_enabled || !clip)
        return;
    QMutexLocker lock(&m_pendingMutex);
    m_pending.insert(clip);
    emit startTimerRequested();
}

void AutoSaveVmkManager::setCountdownMilliseconds(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

int AutoSaveVmkManager::countdownMilliseconds() const
{
    return m_timer->interval();
}

void AutoSaveVmkManager::startTimer()
{
    if (m_timer->isActive())
        m_timer->stop();
    m_timer->start();
}

void AutoSaveVmkManager::saveClips()
{
    if (!s_enabled || m_settling)
        return;
    takePendingIntoBatch();
    saveSlice(kSliceMilliseconds);
}

void AutoSaveVmkManager::saveSlice(qint64 budgetMilliseconds)
{
    // A project of thousands of clips saves in slices that return to the event loop, so that the window
    // never waits for the whole batch; the mutex is not held, so a save whose signals queue the clip again
    // cannot deadlock.
    QElapsedTimer elapsed;
    elapsed.start();
    while (!m_saving.empty() && (budgetMilliseconds < 0 || elapsed.elapsed() < budgetMilliseconds)) {
        boost::shared_ptr<TOVA::Clip> const clip = *m_saving.begin();
        m_saving.erase(m_saving.begin());
        QStringList kept;
        if (saveChecked(clip, kept)) {
            noteSaveOutcome(clip, true);
            continue;
        }
        if (!kept.isEmpty()) {
            m_changedOnDisk.push_back({clip, kept});
            continue;
        }
        noteSaveOutcome(clip, false);
    }
    if (!m_saving.empty()) {
        m_sliceTimer->start();
        return;
    }
    if (!m_notWrittenUnsaid.isEmpty() && m_notWrittenHook) {
        QStringList const unsaid = std::exchange(m_notWrittenUnsaid, QStringList());
        // The hook may show a box whose event loop fires the countdown.
        m_settling = true;
        m_notWrittenHook(unsaid);
        m_settling = false;
    }
    if (!m_changedOnDisk.empty())
        settleChangedSidecars(budgetMilliseconds < 0 && !m_askingAtOnce);
}

void AutoSaveVmkManager::noteSaveOutcome(boost::shared_ptr<TOVA::Clip> const& clip, bool saved)
{
    if (saved) {
        m_notWritten.erase(clip);
        return;
    }
    QString const sidecar = clip->getVmkPaths().value(0);
    QString reason = clip->getVmkErrorMessage();
    if (reason.isEmpty())
        reason = QStringLiteral("the file could not be written");
    QString const line = QStringLiteral("%1: %2").arg(sidecar, reason);
    Logger::Instance().log(
        Logger::LevelSevere,
        "Automatic save of the sidecar of '%s' failed: %s (%s); its changes are kept only in "
        "this session",
        clip->path().toLocal8Bit().constData(), reason.toLocal8Bit().constData(),
        sidecar.toLocal8Bit().constData());
    QString& known = m_notWritten[clip];
    if (known == line)
        return;
    known = line;
    m_notWrittenUnsaid << line;
}

void AutoSaveVmkManager::setNotWrittenHook(NotWrittenHook hook)
{
    m_notWrittenHook = std::move(hook);
}

QStringList AutoSaveVmkManager::notWritten() const
{
    QStringList lines;
    for (auto const& [clip, line] : m_notWritten)
        if (!clip.expired())
            lines << line;
    return lines;
}

std::vector<boost::shared_ptr<TOVA::Clip>> AutoSaveVmkManager::clipsNotWritten() const
{
    std::vector<boost::shared_ptr<TOVA::Clip>> clips;
    for (auto const& entry : m_notWritten)
        if (boost::shared_ptr<TOVA::Clip> const clip = entry.first.lock())
            clips.push_back(clip);
    return clips;
}

void AutoSaveVmkManager::takePendingIntoBatch()
{
    for (auto it = m_notWritten.begin(); it != m_notWritten.end();) {
        if (boost::shared_ptr<TOVA::Clip> const clip = it->first.lock()) {
            m_saving.insert(clip);
            ++it;
        } else {
            it = m_notWritten.erase(it);
        }
    }
    QMutexLocker lock(&m_pendingMutex);
    m_saving.insert(m_pending.begin(), m_pending.end());
    m_pending.clear();
}

bool AutoSaveVmkManager::saveChecked(boost::shared_ptr<TOVA::Clip> const& clip, QStringList& kept)
{
    m_kept.clear();
    m_checkingClip = clip;
    m_checkingThread = QThread::currentThread();
    bool const saved = clip->saveToVmk();
    m_checkingThread = nullptr;
    m_checkingClip.reset();
    kept = std::exchange(m_kept, QStringList());
    return saved;
}

void AutoSaveVmkManager::settleChangedSidecars(bool quitting)
{
    std::vector<ChangedOnDisk> const changed = std::exchange(m_changedOnDisk, {});
    QStringList sidecars;
    for (ChangedOnDisk const& entry : changed)
        sidecars << entry.sidecars;
    bool overwrite = false;
    QStringList unread;
    m_answering = true;
    if (!quitting && m_changedOnDiskQuestion) {
        m_settling = true;
        overwrite = m_changedOnDiskQuestion(sidecars);
        m_settling = false;
    }
    for (ChangedOnDisk const& entry : changed) {
        QByteArray const clip = entry.clip->path().toLocal8Bit();
        QByteArray const files = entry.sidecars.join(QStringLiteral(", ")).toLocal8Bit();
        if (overwrite) {
            // What is on disk now is what the user chose to replace.
            for (QString const& path : entry.sidecars)
                m_stamps.noteSeen(path);
            noteClipHoldsSidecars(entry.clip);
            QStringList again;
            if (saveChecked(entry.clip, again)) {
                noteSaveOutcome(entry.clip, true);
                continue;
            }
            if (again.isEmpty()) {
                noteSaveOutcome(entry.clip, false);
                continue;
            }
        }
        if (quitting) {
            Logger::Instance().log(4,
                                   "The sidecar %s was changed on disk by another program after this program "
                                   "read it: it is kept, and the changes made here to '%s' are not written.",
                                   files.constData(), clip.constData());
            continue;
        }
        QStringList const faults = takeIn(entry.clip, entry.sidecars);
        if (!faults.isEmpty()) {
            // The box below says it: a job's re-read of the clip must not say it again.
            for (QString const& path : entry.sidecars)
                for (QString const& fault : faults)
                    if (fault.startsWith(path + QStringLiteral(": ")))
                        noteSaidNotRead(path);
            Logger::Instance().log(3,
                                   "The sidecar %s was changed on disk by another program and does not read: "
                                   "it is kept as it is, and '%s' keeps the changes made here, not written.",
                                   files.constData(), clip.constData());
            unread << faults;
            continue;
        }
        Logger::Instance().log(
            4,
            "The sidecar %s was changed on disk by another program after this program read "
            "it: it is kept, and '%s' takes it in in place of the changes made here.",
            files.constData(), clip.constData());
        noteTakenIn(entry.sidecars);
        if (m_takeInHooks.tookIn)
            m_takeInHooks.tookIn(entry.clip);
    }
    if (!unread.isEmpty() && m_takeInHooks.notRead)
        m_takeInHooks.notRead(unread);
    m_answering = false;
    // Changes queued while the question was open wait for their own countdown.
    QMutexLocker lock(&m_pendingMutex);
    if (!m_pending.empty())
        emit startTimerRequested();
}

QStringList AutoSaveVmkManager::takeIn(boost::shared_ptr<TOVA::Clip> const& clip, QStringList const& sidecars)
{
    // Tried on a clip of its own first: a file cut short would leave the clip half read, and what it did
    // read would then be written over the file as if taken in.
    QStringList faults;
    for (QString const& path : sidecars) {
        QString const reason = sidecarReadFault(*clip, path);
        if (reason.isEmpty())
            continue;
        // Until it is overwritten or reads, the clip's look is not the one its sidecar holds.
        if (faults.isEmpty())
            clip->noteUnreadSidecar({path, reason});
        faults << QStringLiteral("%1: %2").arg(path, reason);
    }
    if (!faults.isEmpty())
        return faults;
    if (!clip->loadVmk()) {
        // Changed again since it was tried, and no longer read: said as one that does not read.
        QString const reason = clip->getVmkErrorMessage();
        clip->noteUnreadSidecar({sidecars.first(), reason});
        return {QStringLiteral("%1: %2").arg(sidecars.first(), reason)};
    }
    // What this program would write for the clip as it took the files in: until the clip holds something
    // else the files stay as the other program wrote them.
    m_takingInThread = QThread::currentThread();
    clip->saveToVmk();
    m_takingInThread = nullptr;
    return {};
}

void AutoSaveVmkManager::setTakeInHooks(TakeInHooks hooks)
{
    m_takeInHooks = std::move(hooks);
}

bool AutoSaveVmkManager::holdsAsTakenIn(QString const& path, QByteArray const& document)
{
    if (m_takingInThread == QThread::currentThread()) {
        m_stamps.noteTakenIn(path, document);
        return true;
    }
    return m_stamps.holdsAsTakenIn(path, document);
}

void AutoSaveVmkManager::setChangedOnDiskQuestion(ChangedOnDiskQuestion question)
{
    m_changedOnDiskQuestion = std::move(question);
}

void AutoSaveVmkManager::noteSidecarRead(QString const& path)
{
    m_stamps.noteIfUnseen(path);
}

void AutoSaveVmkManager::noteSidecarWritten(QString const& path)
{
    m_stamps.noteWritten(path);
}

std::optional<FileStamp> AutoSaveVmkManager::heldByClip(boost::shared_ptr<TOVA::Clip> const& clip,
                                                        QString const& path)
{
    if (!clip)
        return std::nullopt;
    QMutexLocker const lock(&m_clipHoldsMutex);
    auto const it = m_clipHolds.find(clip);
    if (it == m_clipHolds.end())
        return std::nullopt;
    auto const own = it->second.constFind(QDir::cleanPath(path));
    if (own == it->second.constEnd())
        return std::nullopt;
    return *own;
}

void AutoSaveVmkManager::noteSidecarNotRead(QString const& path, QString const& reason)
{
    if (path.isEmpty())
        return;
    if (!noteSaidNotRead(path))
        return;
    NotReadHook hook;
    {
        QMutexLocker const lock(&m_notReadMutex);
        hook = m_notReadHook;
    }
    Logger::Instance().log(Logger::LevelSevere,
                           "The sidecar %s cannot be read (%s): its clip does not show the look it holds, "
                           "and it is not written over unasked",
                           path.toLocal8Bit().constData(), reason.toLocal8Bit().constData());
    if (hook)
        hook(QStringLiteral("%1: %2").arg(path, reason));
}

bool AutoSaveVmkManager::noteSaidNotRead(QString const& path)
{
    m_stamps.noteChangedElsewhere(path);
    FileStamp const now = FileStamp::of(path);
    QMutexLocker const lock(&m_notReadMutex);
    QString const key = QDir::cleanPath(path);
    auto const said = m_notReadSaid.constFind(key);
    if (said != m_notReadSaid.constEnd() && said->sameWrite(now))
        return false;
    m_notReadSaid.insert(key, now);
    return true;
}

void AutoSaveVmkManager::readFilesAsTheyStand(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
{
    AutoSaveVmkManager* const autoSave = Instance();
    // An edit still counting down, or one whose sidecar another program changed, is settled first.
    if (autoSave)
        autoSave->settleBeforeJob();
    for (auto const& clip : clips) {
        if (!clip)
            continue;
        if (autoSave)
            autoSave->readChangedSidecar(clip);
        clip->rereadChangedCreativeLut();
    }
}

bool AutoSaveVmkManager::readChangedSidecar(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip || m_settling)
        return false;
    QStringList changed;
    for (QString const& path : clip->getVmkPaths()) {
        // Against what this clip read, else what this program last saw of the file.
        std::optional<FileStamp> const own = heldByClip(clip, path);
        FileStamp const now = own ? FileStamp::of(path) : FileStamp();
        bool const rewritten = own ? now.exists && !now.sameWrite(*own) : m_stamps.changedSinceRead(path);
        if (rewritten && !m_stamps.isChangedElsewhere(path))
            changed << path;
    }
    if (changed.isEmpty())
        return false;
    {
        QMutexLocker const lock(&m_pendingMutex);
        if (m_pending.count(clip))
            return false;
    }
    if (m_saving.count(clip) || m_notWritten.count(clip))
        return false;
    for (QString const& path : changed) {
        if (QString const reason = sidecarReadFault(*clip, path); !reason.isEmpty()) {
            // Left as the other program wrote it; the clip renders nothing it does not hold.
            clip->noteUnreadSidecar({path, reason});
            noteSidecarNotRead(path, reason);
            return false;
        }
    }
    if (!clip->loadVmk()) {
        noteSidecarNotRead(changed.first(), clip->getVmkErrorMessage());
        return false;
    }
    for (QString const& path : changed)
        m_stamps.noteSeen(path);
    Logger::Instance().log(4, "The sidecar %s was rewritten on disk by another program: '%s' takes it in",
                           changed.join(QStringLiteral(", ")).toLocal8Bit().constData(),
                           clip->path().toLocal8Bit().constData());
    // Steps made here before no longer undo to what the clip holds.
    if (m_takeInHooks.tookIn)
        m_takeInHooks.tookIn(clip);
    return true;
}

void AutoSaveVmkManager::noteTakenIn(QStringList const& sidecars)
{
    QMutexLocker const lock(&m_takenInMutex);
    quint64 const count = ++m_takeIns;
    for (QString const& path : sidecars)
        m_takenInAt.insert(QDir::cleanPath(path), count);
}

void AutoSaveVmkManager::settleBeforeJob()
{
    if (!s_enabled || isAsking() || QThread::currentThread() != thread())
        return;
    {
        QMutexLocker const lock(&m_pendingMutex);
        if (m_pending.empty() && m_saving.empty() && m_changedOnDisk.empty())
            return;
    }
    m_timer->stop();
    m_sliceTimer->stop();
    takePendingIntoBatch();
    m_askingAtOnce = true;
    saveSlice(-1);
    m_askingAtOnce = false;
}

AutoSaveVmkManager::JobLookCheck AutoSaveVmkManager::jobLookCheck(QStringList const& sidecars)
{
    JobLookCheck check;
    AutoSaveVmkManager* const autoSave = Instance();
    if (!autoSave || !autoSave->isAsking())
        return check;
    check.madeWhileAsking = true;
    check.takeInsBefore = autoSave->m_takeIns;
    for (QString const& path : sidecars)
        check.sidecars << QDir::cleanPath(path);
    return check;
}

QStringList AutoSaveVmkManager::sidecarsOf(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
{
    QStringList paths;
    for (auto const& clip : clips) {
        if (!clip)
            continue;
        if (auto const pair = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip))
            paths << sidecarsOf({pair->getLeftClip(), pair->getRightClip()});
        else
            paths << clip->getVmkPaths();
    }
    return paths;
}

QString AutoSaveVmkManager::lookLetGoSince(JobLookCheck const& check)
{
    AutoSaveVmkManager* const autoSave = Instance();
    if (!check.madeWhileAsking || !autoSave)
        return {};
    QMutexLocker const lock(&autoSave->m_takenInMutex);
    for (auto it = autoSave->m_takenInAt.constBegin(); it != autoSave->m_takenInAt.constEnd(); ++it) {
        if (it.value() <= check.takeInsBefore)
            continue;
        if (!check.sidecars.isEmpty() && !check.sidecars.contains(it.key()))
            continue;
        return QStringLiteral("the job was made while the \"Sidecar Changed on Disk\" question was open, and "
                              "the answer took %1 into its clip: the job holds the look that was let go. "
                              "Export it again.")
            .arg(QDir::toNativeSeparators(it.key()));
    }
    return {};
}

void AutoSaveVmkManager::noteClipHoldsSidecars(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip)
        return;
    QHash<QString, FileStamp> stamps;
    for (QString const& path : clip->getVmkPaths())
        stamps.insert(QDir::cleanPath(path), FileStamp::of(path));
    QMutexLocker const lock(&m_clipHoldsMutex);
    m_clipHolds[clip] = stamps;
    if (m_clipHolds.size() < std::max<std::size_t>(64, 2 * m_clipHoldsAfterSweep))
        return;
    for (auto it = m_clipHolds.begin(); it != m_clipHolds.end();)
        it = it->first.expired() ? m_clipHolds.erase(it) : std::next(it);
    m_clipHoldsAfterSweep = m_clipHolds.size();
}

void AutoSaveVmkManager::setNotReadHook(NotReadHook hook)
{
    QMutexLocker const lock(&m_notReadMutex);
    m_notReadHook = std::move(hook);
}

void AutoSaveVmkManager::noteSidecarHeldElsewhere(boost::shared_ptr<TOVA::Clip> const& clip,
                                                  QByteArray const& held, int colorVersion)
{
    if (!clip)
        return;
    QByteArray const kept = SidecarDiskStamps::withoutRenewedIds(held);
    QByteArray mine;
    bool wroteMine = false;
    for (QString const& path : clip->getVmkPaths()) {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            continue;
        // Written by another clip of this program since the copy was made: not another program's change.
        if (m_stamps.isWrittenHere(path, FileStamp::of(path)))
            continue;
        QByteArray bytes;
        QFile file(path);
        bool const read = RegularFile::refusal(path).isEmpty() && file.open(QIODevice::ReadOnly);
        if (read)
            bytes = file.readAll();
        // Mostly the very bytes: the file was written with the copy.
        if (read && SidecarDiskStamps::withoutRenewedIds(bytes) == kept)
            continue;
        // Else both as this program writes them: a file another program wrote holds the same look in
        // another form, and a file written beside its clip names what it copied there.
        if (read && !wroteMine) {
            wroteMine = true;
            if (clip->saveToVmk(mine))
                mine = SidecarDiskStamps::withoutRenewedIds(mine);
            else
                mine.clear();
        }
        QByteArray theirs;
        if (read && !mine.isEmpty()) {
            boost::shared_ptr<TOVA::Clip> const probe =
                ClipFactory::clipWithoutVmk(clip->path(), colorVersion);
            if (probe) {
                probe->setAutoSaveEnabled(false);
                if (probe->loadVmk(bytes) && probe->saveToVmk(theirs))
                    theirs = SidecarDiskStamps::withoutRenewedIds(theirs);
            }
        }
        if (theirs.isEmpty() || theirs != mine)
            m_stamps.noteChangedElsewhere(path);
    }
}

bool AutoSaveVmkManager::keepsChangedSidecar(QString const& path)
{
    if (m_checkingThread != QThread::currentThread())
        return false;
    // Against what this clip read or wrote, else what this program last saw of the file: another clip of the
    // media reading the other program's file does not make it this clip's to replace.
    bool changed = false;
    if (std::optional<FileStamp> const own = heldByClip(m_checkingClip, path)) {
        FileStamp const now = FileStamp::of(path);
        // A file marked as changed elsewhere is so for this clip too only when this clip could not read it.
        QString const unread = m_checkingClip ? m_checkingClip->unreadSidecar().path : QString();
        bool const unreadHere = !unread.isEmpty() && QDir::cleanPath(unread) == QDir::cleanPath(path);
        changed = (now.exists && !now.sameWrite(*own) && !m_stamps.isWrittenHere(path, now)) ||
                  (unreadHere && m_stamps.isChangedElsewhere(path));
    } else {
        changed = m_stamps.changedSinceSeen(path);
    }
    if (!changed)
        return false;
    m_kept << path;
    return true;
}

bool AutoSaveVmkManager::isSaving() const
{
    return !m_saving.empty();
}

void AutoSaveVmkManager::saveBeforeQuit()
{
    if (!s_enabled || m_settling)
        return;
    m_timer->stop();
    m_sliceTimer->stop();
    takePendingIntoBatch();
    // The caller says what stays unwritten; the error box would say it twice.
    NotWrittenHook const hook = std::exchange(m_notWrittenHook, {});
    m_askingAtOnce = true;
    saveSlice(-1);
    m_askingAtOnce = false;
    m_notWrittenHook = hook;
    m_notWrittenUnsaid.clear();
    // An answer that took files in, or a save that failed, may leave clips queued: the quit's own save
    // takes them.
}

void AutoSaveVmkManager::onQuit()
{
    m_sliceTimer->stop();
    if (m_timer->isActive()) {
        m_timer->stop();
        takePendingIntoBatch();
    }
    // What a countdown or an unfinished batch still holds is saved whole before the program goes.
    if (s_enabled)
        saveSlice(-1);
}
