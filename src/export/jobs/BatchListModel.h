#pragma once

#include "export/jobs/BatchJob.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QMap>
#include <QTime>
#include <QTimer>

#include <boost/shared_ptr.hpp>

class TranscodeGuiSettings;

// The export queue: the jobs as a nine-column table, the scheduler that starts queued jobs once a second
// under the limits of their mode, and the daily batch log of their end states. The window's batch list
// shows and drives it; the programs that export without a window queue their job in one of their own.
// Lives on the thread that made it, which runs an event loop.
class BatchListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BatchListModel(QObject* parent = nullptr);
    ~BatchListModel() override;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    void setTranscodeSettings(boost::shared_ptr<TranscodeGuiSettings> const& settings);
    BatchJob::JobStatus getSelectedBatchJobStatus(QModelIndex const& index) const;
    int getNumberOfActiveBatchJobs() const;
    QModelIndex getBatchJobIndex(int id) const;
    QString getBatchJobFolder(int row) const;
    QString getBatchJobLogFile(int row) const;
    QString getBatchJobDescription(int row) const;
    BatchJobPtr jobAt(int row) const;
    static QString batchJobStatusToString(BatchJob::JobStatus status);
    // The ETA text of a running job: remaining time as "HH:mm:ss" at the pace of the work done since the
    // start sample (the job's set-up before its first frames does not count); empty while no work was
    // done since then, and at 24 hours or more.
    static QString etaText(float progress, qint64 elapsedMs, float startProgress, qint64 startElapsedMs);

    // The batch log's folder, its file for a date, and one line of it.
    static QString batchLogFolder();
    static QString batchLogFile(QDate const& date);
    static QString batchLogLine(BatchJob const& job, QTime const& time);
    // Appends the job's line to the day's log; a log that cannot be opened is left alone.
    static void updateBatchListFile(BatchJob const& job);

    // How long a forced cancel waits for a job's thread before it terminates it.
    static constexpr int ForcedCancelWaitMs = 5000;

signals:
    void jobStatusChanged(QModelIndex index);
    void jobStatusChanged(BatchJobPtr job, BatchJob::JobStatus oldStatus, BatchJob::JobStatus newStatus);
    void jobFinished(BatchJobPtr job);
    void batchFinished();
    void jobsPaused();
    void jobsAboutToBeResumed();
    void jobsResumed();

public slots:
    void appendBatchJob(BatchJobPtr job);
    void toggleBatchJobPauseState(QModelIndex const& index);
    void cancelBatchJob(QModelIndex const& index);
    void cancelAllBatchJobs(bool force);
    void clearProcessedBatchJobs();
    void pauseRunningBatchJobs();
    void resumeRunningBatchJobs();
    void renderCurrentBatchJobs();
    QModelIndex moveBatchJobUpInQueue(QModelIndex const& index);
    QModelIndex moveBatchJobDownInQueue(QModelIndex const& index);
    void jobUpdateTimeout();
    void onJobStatusChanged(int id, BatchJob::JobStatus oldStatus, BatchJob::JobStatus newStatus);

private:
    QVariant createModelData(BatchJob const& job, int column) const;
    static QVariant createHeaderData(int section);
    static QVariant createBackgroundColorData(BatchJob::JobStatus status);
    static bool isDone(BatchJob::JobStatus status);
    void swapRows(int upper);
    void startJob(int row, BatchJob& job);
    // A job whose start check gives a reason ends "Finished with Error" with it, never started.
    static bool endedUnstarted(BatchJob& job);
    // A job whose thread did not start ends as an Error that says so.
    static void endIfNotStarted(BatchJob& job);

    struct EtaStart
    {
        float progress = 0.0f;
        qint64 elapsedMs = 0;
    };

    QList<BatchJobPtr> m_jobs;
    // Per job id: the first tick that saw the running job with work done.
    QMap<int, EtaStart> m_etaStarts;
    QMap<int, int> m_startedRows;
    QList<int> m_pausedIds;
    int m_runningSequential = 0;
    int m_runningParallel = 0;
    int const m_sequentialLimit = 1;
    bool m_appended = false;
    boost::shared_ptr<TranscodeGuiSettings> m_settings;
    QTimer m_timer;
};
