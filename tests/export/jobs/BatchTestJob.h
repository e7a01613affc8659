/*
 * The job's thread waits in run() until finish() hands it a list of statuses or an abort is asked
 * for, and passes through pauseLogic() between waits so that it can be paused like a real job. A
 * mutex and a wait condition carry the release from the test's thread to the job's, while progress
 * and elapsed time are atomics that the test sets directly.
 */
#pragma once
// A batch job whose thread runs until the test lets it end, with the progress, texts and final statuses
// that the test gives it.

#include "export/jobs/BatchJob.h"

#include <QMutex>
#include <QWaitCondition>

#include <boost/make_shared.hpp>

#include <atomic>
#include <vector>

class BatchTestJob : public BatchJob
{
public:
    explicit BatchTestJob(JobMode mode = Sequential, QString const& description = QStringLiteral("DPX"))
    {
        setPausable(true);
        setMode(mode);
        setDescription(description);
        setName(QStringLiteral("Clip %1").arg(getJobId()));
        setPresetName(QStringLiteral("Dailies"));
    }
    ~BatchTestJob() override
    {
        // Must come before stopThread(), so that a thread still waiting ends by itself. It must
        // also happen in this destructor, as run() uses members that are gone once the base class
        // is destroyed. After an earlier finish() it changes nothing.
        finish({Finished});
        stopThread();
    }

    // Lets the thread end after it set these statuses in turn.
    void finish(std::vector<JobStatus> statuses)
    {
        QMutexLocker lock(&m_mutex);
        // The first call wins; later lists are dropped, so m_final no longer changes once the
        // thread may read it.
        if (m_released)
            return;
        m_final = std::move(statuses);
        m_released = true;
        m_wake.wakeAll();
    }
    void run() override
    {
        for (;;) {
            {
                QMutexLocker lock(&m_mutex);
                if (m_released || shouldAbort())
                    break;
                // The timeout brings the loop round every 20 ms to look at the abort and pause
                // requests, which do not wake this condition.
                m_wake.wait(&m_mutex, 20);
            }
            // Called with the mutex released, so finish() does not block while the job is held in
            // a pause.
            pauseLogic();
        }
        // An abort counts only if the test has not released the job; otherwise the given statuses
        // are set even when both have happened.
        if (shouldAbort() && !m_released) {
            setStatus(Aborted);
            return;
        }
        for (JobStatus status : m_final)
            setStatus(status);
    }
    float getProgress() const override { return progress.load(); }
    int getElapsedTime() const override { return elapsed.load(); }

    std::atomic<float> progress{0.0f};
    std::atomic<int> elapsed{0};

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_released = false;
    std::vector<JobStatus> m_final{Finished};
};

inline boost::shared_ptr<BatchTestJob> testJob(BatchJob::JobMode mode = BatchJob::Sequential,
                                               QString const& description = QStringLiteral("DPX"))
{
    return boost::make_shared<BatchTestJob>(mode, description);
}
