/*
 * Holds the batch jobs as table rows and schedules them. A timer tick walks the rows, starts
 * queued jobs while the sequential and parallel limits leave room, and refreshes the view. The
 * status signal of a started job comes back to onJobStatusChanged, which frees the slot, writes
 * the log line and passes the news on. m_startedRows maps the id of a started job to its row, so
 * code that reorders or removes rows must update it.
 */
#include "export/jobs/BatchListModel.h"

#include "clip/AutoSaveVmkManager.h"
#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "prefs/TranscodeGuiSettings.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// createModelData and the header texts use the same column numbers and have to change together
// with these two.
constexpr int ColumnCount = 9;
constexpr int StatusColumn = 7;

bool isFinal(BatchJob::JobStatus status)
{
    // Relies on the enum's order, Aborted 4 up to Finished 7, and so includes Error, which has to
    // free its slot as well.
    return status >= BatchJob::Aborted && status <= BatchJob::Finished;
}

// Words for the log file; batchLogLine pads them to 16 characters, and the longest here has 14.
QString statusWord(BatchJob::JobStatus status)
{
    switch (status) {
    case BatchJob::NotQueued:
        return QStringLiteral("NOT QUEUED");
    case BatchJob::Queued:
        return QStringLiteral("QUEUED");
    case BatchJob::Running:
        return QStringLiteral("RUNNING");
    case BatchJob::Paused:
        return QStringLiteral("PAUSED");
    case BatchJob::Aborted:
        return QStringLiteral("ABORTED");
    case BatchJob::Error:
        return QStringLiteral("ERROR");
    case BatchJob::FinishedWithError:
        return QStringLiteral("ERROR FINISHED");
    case BatchJob::Finished:
        return QStringLiteral("FINISHED");
    }
    return QString();
}

} // namespace

BatchListModel::BatchListModel(QObject* parent) : QAbstractTableModel(parent)
{
    qRegisterMetaType<BatchJob::JobStatus>("BatchJob::JobStatus");
    qRegisterMetaType<BatchJobPtr>("BatchJobPtr");
    // The tick also paces the queue: a job appended just after one waits about a second before it
    // can start.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &BatchListModel::jobUpdateTimeout);
    m_timer.start();
}

BatchListModel::~BatchListModel()
{
    // A job that goes with the last reference aborts and reports it; the model no longer listens then.
    m_timer.stop();
    for (BatchJobPtr const& job : m_jobs)
        if (job)
            disconnect(job.get(), nullptr, this, nullptr);
    // The list is emptied first, and the jobs are let go at the end of this body, while the
    // model's members still exist. Where this was the last reference, the job's destructor waits
    // for its thread.
    QList<BatchJobPtr> const jobs = std::exchange(m_jobs, {});
    m_startedRows.clear();
}

bool BatchListModel::isDone(BatchJob::JobStatus status)
{
    // Error is left out, so a job in that state still counts as active and can still be cancelled.
    return status == BatchJob::Aborted || status == BatchJob::FinishedWithError ||
           status == BatchJob::Finished;
}

int BatchListModel::rowCount(QModelIndex const& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_jobs.size();
}

int BatchListModel::columnCount(QModelIndex const&) const
{
    return ColumnCount;
}

BatchJobPtr BatchListModel::jobAt(int row) const
{
    // Accepts any row: -1, the row of an invalid index, gives a null job, so callers test the
    // pointer and not the range.
    return row >= 0 && row < m_jobs.size() ? m_jobs.at(row) : BatchJobPtr();
}

QString BatchListModel::batchJobStatusToString(BatchJob::JobStatus status)
{
    return BatchJob::statusText(status);
}

// Extends the pace since a starting sample to the end. From 0.25 at 10000 ms to 0.5 at 20000 ms, a
// quarter took 10000 ms, so the remaining half takes 20000 ms and the text is 00:00:20.
QString BatchListModel::etaText(float progress, qint64 elapsedMs, float startProgress, qint64 startElapsedMs)
{
    double const done = double(progress) - double(startProgress);
    double const took = double(elapsedMs - startElapsedMs);
    // Written as negated comparisons so that NaN also ends here, along with a job that has made no
    // progress since its sample.
    if (!(done > 0.0) || !(took > 0.0))
        return QString();
    double const remainingMs = (1.0 - double(progress)) * took / done;
    // Converting a double outside the target's range is undefined, so the value is capped first.
    // The cap is about 49 days and ends as an empty text below; a negative or non-finite rest
    // becomes 0.
    std::uint32_t const remaining = std::isfinite(remainingMs) && remainingMs > 0
                                        ? std::uint32_t(std::min(remainingMs, 4294967295.0))
                                        : 0u;
    std::uint32_t const seconds = remaining / 1000;
    std::uint32_t const hours = seconds / 3600;
    // QTime holds a time of day, so 24 hours or more cannot be shown.
    if (hours >= 24)
        return QString();
    return QTime(int(hours), int(seconds / 60 % 60), int(seconds % 60)).toString(QStringLiteral("HH:mm:ss"));
}

QVariant BatchListModel::createModelData(BatchJob const& job, int column) const
{
    switch (column) {
    case 0:
        return job.getJobId();
    case 1:
        return job.getName();
    case 2:
        return job.getStarttime();
    case 3:
        return job.getPresetName();
    case 4:
        return job.getLookPresetName();
    case 5:
        // The cast cuts off decimals: 0.999 shows as 99 %, and 100 % appears only once progress
        // reaches 1.
        return QStringLiteral("%1 %").arg(int(job.getProgress() * 100.0f));
    case 6: {
        if (job.getStatus() != BatchJob::Running)
            return QStringLiteral("-");
        // jobUpdateTimeout stores the sample at the first tick that sees progress; until then the
        // cell is blank.
        auto const start = m_etaStarts.constFind(job.getJobId());
        if (start == m_etaStarts.constEnd())
            return QString();
        return etaText(job.getProgress(), job.getElapsedTime(), start->progress, start->elapsedMs);
    }
    case 7:
        return batchJobStatusToString(job.getStatus());
    case 8:
        return job.getDescription();
    default:
        return QVariant();
    }
}

QVariant BatchListModel::createBackgroundColorData(BatchJob::JobStatus status)
{
    switch (status) {
    case BatchJob::Running:
        // An alpha of 50 out of 255 lets the view's own background show through the tint.
        return QColor(128, 128, 0, 50);
    case BatchJob::Aborted:
    case BatchJob::Error:
    case BatchJob::FinishedWithError:
        return QColor(128, 0, 0, 50);
    case BatchJob::Finished:
        return QColor(0, 128, 0, 50);
    default:
        return QVariant();
    }
}

QVariant BatchListModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() >= m_jobs.size())
        return QVariant();
    BatchJobPtr const job = m_jobs.at(index.row());
    if (!job)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return createModelData(*job, index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return index.column() == StatusColumn ? createBackgroundColorData(job->getStatus()) : QVariant();
    default:
        return QVariant();
    }
}

QVariant BatchListModel::createHeaderData(int section)
{
    static char const* const Headers[ColumnCount] = {
        "#", "Name", "Start Time", "Preset", "Look Preset", "Progress", "ETA", "Status", "Details"};
    if (section < 0 || section >= ColumnCount)
        return QVariant();
    return QString::fromLatin1(Headers[section]);
}

QVariant BatchListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Vertical headers get an empty text in place of the row numbers that QAbstractItemModel gives
    // by default.
    return orientation == Qt::Horizontal ? createHeaderData(section) : QVariant(QString());
}

Qt::ItemFlags BatchListModel::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags const flags = QAbstractTableModel::flags(index);
    return index.column() == StatusColumn ? flags & ~Qt::ItemIsSelectable : flags;
}

void BatchListModel::setTranscodeSettings(boost::shared_ptr<TranscodeGuiSettings> const& settings)
{
    // The object is shared and read at each tick, so a changed setting counts from the next tick
    // on.
    m_settings = settings;
}

BatchJob::JobStatus BatchListModel::getSelectedBatchJobStatus(QModelIndex const& index) const
{
    BatchJobPtr const job = jobAt(index.row());
    // NotQueued also stands for an index without a job.
    return job ? job->getStatus() : BatchJob::NotQueued;
}

int BatchListModel::getNumberOfActiveBatchJobs() const
{
    return int(std::count_if(m_jobs.cbegin(), m_jobs.cend(),
                             [](BatchJobPtr const& job) { return job && !isDone(job->getStatus()); }));
}

QModelIndex BatchListModel::getBatchJobIndex(int id) const
{
    // Finds a job only between its start and its end; one that still waits or is already over
    // gives an invalid index.
    auto const it = m_startedRows.constFind(id);
    return it == m_startedRows.cend() ? QModelIndex() : index(it.value(), 0);
}

QString BatchListModel::getBatchJobFolder(int row) const
{
    BatchJobPtr const job = jobAt(row);
    return job ? job->getFolder() : QString();
}

QString BatchListModel::getBatchJobLogFile(int row) const
{
    BatchJobPtr const job = jobAt(row);
    return job ? job->getLogFile() : QString();
}

QString BatchListModel::getBatchJobDescription(int row) const
{
    BatchJobPtr const job = jobAt(row);
    return job ? job->getDescription() : QString();
}

void BatchListModel::appendBatchJob(BatchJobPtr job)
{
    if (!job)
        return;
    // A default connection queues signals sent from a job's thread, so the slot runs on the
    // model's thread and its lists need no lock. The Queued status set below is not passed on, as
    // the id is not in m_startedRows yet.
    connect(job.get(), &BatchJob::statusChanged, this, &BatchListModel::onJobStatusChanged);
    beginInsertRows(QModelIndex(), m_jobs.size(), m_jobs.size());
    m_jobs.append(job);
    endInsertRows();
    job->setStatus(BatchJob::Queued);
    // Arms batchFinished for the tick that finds the batch over.
    m_appended = true;
}

void BatchListModel::startJob(int row, BatchJob& job)
{
    // The order matters. setStatus emits on this thread at once, and onJobStatusChanged needs the
    // row entry by then. Running is set before the thread starts, or it could overwrite the end
    // status of a very short job.
    m_startedRows.insert(job.getJobId(), row);
    job.setStatus(BatchJob::Running);
    job.start(QThread::InheritPriority);
    endIfNotStarted(job);
}

bool BatchListModel::endedUnstarted(BatchJob& job)
{
    QString const why = job.startRefusal();
    if (why.isEmpty())
        return false;
    // The job has no entry in m_startedRows, so this end touches no counter and is neither logged
    // nor forwarded; the view sees it through dataChanged at the end of the tick.
    job.setDescription(why);
    job.setStatus(BatchJob::FinishedWithError);
    return true;
}

void BatchListModel::endIfNotStarted(BatchJob& job)
{
    // Where the system has no room for the thread, QThread only warns: the job would stay Running for ever.
    if (job.isRunning() || job.isFinished())
        return;
    // The text goes in first, because the status change writes the log line, and that line
    // includes the description.
    job.setDescription(QStringLiteral("no thread could be started for the job"));
    job.setStatus(BatchJob::Error);
}

void BatchListModel::jobUpdateTimeout()
{
    if (m_jobs.isEmpty())
        return;
    bool batchOver = true;
    // Without settings, jobs start at once and parallel ones run one at a time.
    bool const immediately = !m_settings || m_settings->renderImmediately;
    int const parallelLimit = m_settings ? m_settings->maxExportJobs : 1;
    // The answer may let go the look a waiting job holds.
    AutoSaveVmkManager const* const autoSave = AutoSaveVmkManager::Instance();
    bool const holdStarts = autoSave && autoSave->isAsking();
    for (int row = 0; row < m_jobs.size(); ++row) {
        // The copy keeps the job alive through this pass even if a slot called on the way removes
        // its row.
        BatchJobPtr const job = m_jobs.at(row);
        if (!job)
            continue;
        BatchJob::JobStatus const status = job->getStatus();
        if (status == BatchJob::Running) {
            batchOver = false;
            float const progress = job->getProgress();
            // The first sample with progress is the ETA's zero point, so the setup time before it
            // does not stretch the estimate.
            if (progress > 0.0f && !m_etaStarts.contains(job->getJobId()))
                m_etaStarts.insert(job->getJobId(), {progress, qint64(job->getElapsedTime())});
            continue;
        }
        if (status != BatchJob::Queued)
            continue;
        if (holdStarts) {
            // Jobs that are held back still belong to the batch, so it must not be reported as
            // over.
            batchOver = false;
            continue;
        }
        bool const mayStart = job->getRenderNow() || immediately;
        if (job->getMode() == BatchJob::Parallel) {
            // A limit lowered in the settings stops no running job; it only holds back new starts.
            if (m_runningParallel >= parallelLimit)
                continue;
            batchOver = false;
            if (!mayStart || endedUnstarted(*job))
                continue;
            // Counted before startJob, because a job whose thread cannot start gives its slot back
            // inside that call. Counting afterwards would go from 0, floored at 0, to 1 and leave
            // the slot taken for good.
            ++m_runningParallel;
            startJob(row, *job);
        } else {
            if (m_runningSequential >= m_sequentialLimit)
                continue;
            batchOver = false;
            if (!mayStart || endedUnstarted(*job))
                continue;
            emit jobsAboutToBeResumed();
            ++m_runningSequential;
            startJob(row, *job);
            emit jobsResumed();
        }
    }
    // Checked again, since slots called in the loop may have emptied the list, and index(-1, ...)
    // would be invalid.
    if (!m_jobs.isEmpty())
        emit dataChanged(index(0, 2), index(m_jobs.size() - 1, ColumnCount - 1));
    if (batchOver && m_appended && !m_jobs.isEmpty()) {
        // Cleared before the signal, so a receiver that appends a new job arms the next batch and
        // the flag is not lost.
        m_appended = false;
        emit batchFinished();
    }
}

void BatchListModel::onJobStatusChanged(int id, BatchJob::JobStatus oldStatus, BatchJob::JobStatus newStatus)
{
    // Jobs the queue has not started, or whose end was already handled, are ignored.
    auto const it = m_startedRows.find(id);
    if (it == m_startedRows.end())
        return;
    BatchJobPtr const job = jobAt(it.value());
    if (isFinal(newStatus)) {
        int& count = job && job->getMode() == BatchJob::Parallel ? m_runningParallel : m_runningSequential;
        // cancelAllBatchJobs zeroes the counters while end signals may still be queued. The floor
        // stops a late one from taking a counter to -1, which would let one job too many start.
        count = std::max(0, count - 1);
        // The row was read above, before the entry goes. With it gone, a second final status for
        // this job frees no slot and writes no line.
        m_startedRows.erase(it);
    }
    // The end of a job the queue started is on record, once, before anyone hears of it.
    if (job && isFinal(newStatus))
        updateBatchListFile(*job);
    emit jobStatusChanged(job, oldStatus, newStatus);
    if (newStatus == BatchJob::Finished)
        emit jobFinished(job);
}

QString BatchListModel::batchLogFolder()
{
    return ZarnApplication::appSettingsPath() + QStringLiteral("/Batch");
}

// One file per day, named by day, month and two-digit year.
QString BatchListModel::batchLogFile(QDate const& date)
{
    return batchLogFolder() + QStringLiteral("/BatchExport-") + date.toString(QStringLiteral("ddMMyy")) +
           QStringLiteral(".txt");
}

QString BatchListModel::batchLogLine(BatchJob const& job, QTime const& time)
{
    QString line;
    QTextStream stream(&line);
    stream << time.toString(QStringLiteral("hh:mm:ss"));
    stream.setFieldAlignment(QTextStream::AlignRight);
    // The width applies to each write that follows, the tab included: id 12 becomes six blanks and
    // 12, then seven blanks and the tab. Setting it to 0 further down lets names and descriptions
    // run at their own length.
    stream.setFieldWidth(8);
    stream << job.getJobId() << QStringLiteral("\t");
    stream.setFieldAlignment(QTextStream::AlignLeft);
    stream.setFieldWidth(16);
    stream << statusWord(job.getStatus());
    stream.setFieldWidth(0);
    stream << job.getName() << '\t' << job.getDescription() << '\t' << job.getPresetName() << '\t'
           << job.getStarttime() << '\n';
    stream.flush();
    return line;
}

void BatchListModel::updateBatchListFile(BatchJob const& job)
{
    QDir().mkpath(batchLogFolder());
    // Taken once, so the file's date and the line's time belong together even around midnight.
    QDateTime const now = QDateTime::currentDateTime();
    QFile file(batchLogFile(now.date()));
    // A log that cannot be opened is skipped without a message, and the job's end is still
    // reported to the listeners.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream << batchLogLine(job, now.time());
    stream.flush();
}

void BatchListModel::toggleBatchJobPauseState(QModelIndex const& index)
{
    BatchJobPtr const job = index.isValid() ? jobAt(index.row()) : BatchJobPtr();
    if (!job)
        return;
    BatchJob::JobStatus const status = job->getStatus();
    if (status == BatchJob::Paused) {
        emit jobsAboutToBeResumed();
        job->unpause();
        // Set here as well, so the view need not wait for the thread to wake; pauseLogic then puts
        // back its own saved status.
        job->setStatus(BatchJob::Running);
        emit jobStatusChanged(index);
        emit jobsResumed();
    } else if (status == BatchJob::Running) {
        // The status stays Running until the job's thread reaches pauseLogic, so receivers of the
        // signals below may still read Running.
        job->pause();
        emit jobStatusChanged(index);
        emit jobsPaused();
    }
}

void BatchListModel::cancelBatchJob(QModelIndex const& index)
{
    BatchJobPtr const job = index.isValid() ? jobAt(index.row()) : BatchJobPtr();
    if (!job || isDone(job->getStatus()))
        return;
    // Blocks the caller until the job's thread has ended. A queued job has no thread: it becomes
    // Aborted and the wait returns at once.
    job->abortJobAndWait();
    // The row shows the job's end now, not at the next tick of the queue.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
}

void BatchListModel::cancelAllBatchJobs(bool force)
{
    // Looping over a copy keeps the iteration valid and the jobs alive if a slot changes m_jobs
    // meanwhile.
    QList<BatchJobPtr> const jobs = m_jobs;
    for (BatchJobPtr const& job : jobs) {
        if (!job || isDone(job->getStatus()))
            continue;
        job->abortJob();
        // Jobs are stopped one after another, so the waits add up; without force each wait has no
        // time limit.
        if (!force) {
            // The longer of the two times counts, so a job that states 0 still gets
            // ForcedCancelWaitMs.
            job->wait();
        } else if (int const deadline = std::max(ForcedCancelWaitMs, job->stopDeadlineMs());
                   !job->wait(static_cast<unsigned long>(deadline))) {
            Logger::Instance().log(1, "Batch job %d did not stop within %d ms and was terminated",
                                   job->getJobId(), deadline);
            job->terminate();
            // terminate may return before the thread is gone; this wait makes sure it has ended
            // before the job can be released.
            job->wait();
        }
    }
    m_runningSequential = 0;
    m_runningParallel = 0;
    if (!m_jobs.isEmpty())
        emit dataChanged(index(0, 0), index(m_jobs.size() - 1, ColumnCount - 1));
}

void BatchListModel::clearProcessedBatchJobs()
{
    // The row only advances when nothing was removed, because after a removal the next job has
    // moved into the same row.
    for (int row = 0; row < m_jobs.size();) {
        BatchJobPtr const job = m_jobs.at(row);
        // A job whose thread still runs (an error winding down) stays until its thread has ended.
        if (job && job->getStatus() >= BatchJob::Aborted && !job->isRunning()) {
            job->quit();
            disconnect(job.get(), nullptr, this, nullptr);
            m_etaStarts.remove(job->getJobId());
            beginRemoveRows(QModelIndex(), row, row);
            m_jobs.removeAt(row);
            endRemoveRows();
            continue;
        }
        // Removals above shift this job up: with row 0 gone, a started job from row 1 is now
        // recorded at 0.
        if (job && m_startedRows.contains(job->getJobId()))
            m_startedRows[job->getJobId()] = row;
        ++row;
    }
}

void BatchListModel::pauseRunningBatchJobs()
{
    // The ids are kept so that resumeRunningBatchJobs leaves alone a job that was already paused
    // before this call.
    m_pausedIds.clear();
    for (BatchJobPtr const& job : m_jobs) {
        if (job && job->getStatus() == BatchJob::Running) {
            job->pause();
            m_pausedIds.append(job->getJobId());
        }
    }
}

void BatchListModel::resumeRunningBatchJobs()
{
    for (BatchJobPtr const& job : m_jobs) {
        if (job && job->getStatus() == BatchJob::Paused && m_pausedIds.contains(job->getJobId())) {
            job->unpause();
            job->setStatus(BatchJob::Running);
        }
    }
}

void BatchListModel::renderCurrentBatchJobs()
{
    for (BatchJobPtr const& job : m_jobs) {
        // Lets waiting jobs start although immediate rendering is off. The slot limits still hold,
        // and jobs appended later are not covered.
        if (job && job->getStatus() == BatchJob::Queued)
            job->setRenderNow(true);
    }
}

// Needs upper and upper + 1 to be valid rows, and emits nothing, so the caller has to announce
// both rows. With upper 3, a started job from row 4 is recorded at 3 afterwards.
void BatchListModel::swapRows(int upper)
{
    m_jobs.swapItemsAt(upper, upper + 1);
    for (int row : {upper, upper + 1}) {
        BatchJobPtr const job = m_jobs.at(row);
        if (job && m_startedRows.contains(job->getJobId()))
            m_startedRows[job->getJobId()] = row;
    }
}

QModelIndex BatchListModel::moveBatchJobUpInQueue(QModelIndex const& index)
{
    if (!index.isValid())
        return QModelIndex();
    int const row = index.row();
    BatchJobPtr const above = jobAt(row - 1);
    // For row 0 the job above is null, so nothing moves. As in the move down, the upper job of the
    // pair must still be Queued, so no job is lifted above one that has started or ended.
    if (row <= 0 || row >= m_jobs.size() || !above || above->getStatus() != BatchJob::Queued)
        return index;
    swapRows(row - 1);
    emit dataChanged(this->index(row - 1, 0), this->index(row, ColumnCount - 1));
    // The rows trade contents without a Qt row move, so the caller needs this index to keep
    // following the job.
    return this->index(row - 1, 0);
}

QModelIndex BatchListModel::moveBatchJobDownInQueue(QModelIndex const& index)
{
    if (!index.isValid())
        return QModelIndex();
    int const row = index.row();
    BatchJobPtr const job = jobAt(row);
    // The last row has nothing below to trade with, and the index comes back unchanged.
    if (row >= m_jobs.size() - 1 || !job || job->getStatus() != BatchJob::Queued)
        return index;
    swapRows(row);
    emit dataChanged(index, this->index(row + 1, ColumnCount - 1));
    return this->index(row + 1, 0);
}
