#pragma once

#include "export/jobs/BatchJob.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QTimer>

#include <boost/shared_ptr.hpp>

class TranscodeGuiSettings;

// The export queue behind the batch list: the jobs as a nine-column table, and the scheduler that starts
// queued jobs once a second under the limits of their mode and follows their status changes.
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
