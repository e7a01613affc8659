#pragma once

#include "export/jobs/BatchJob.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The player's export queue: runs the snapshot jobs one at a time, oldest first, on a thread of its own.
class BatchMonitor : public QObject
{
    Q_OBJECT
public:
    explicit BatchMonitor(QObject* parent = nullptr);
    // Aborts the running job and ends the worker.
    ~BatchMonitor() override;

public slots:
    void addBatchJob(BatchJobPtr job);

private:
    void run();
    // A box that is not modal: the snapshot was not written, and why when the job said.
    void showFailure(QString const& why);

    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<BatchJobPtr> m_queue;
    BatchJobPtr m_current;
    std::thread m_worker;
};
