#include "apps/zarn-player/BatchMonitor.h"

#include "core/Logger.h"
#include "core/PooledWork.h"

#include <QMessageBox>

#include <chrono>
#include <memory>

BatchMonitor::BatchMonitor(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<BatchJob::JobStatus>("BatchJob::JobStatus");
    qRegisterMetaType<BatchJobPtr>("BatchJobPtr");
    m_worker = std::thread([this] { run(); });
}

BatchMonitor::~BatchMonitor()
{
    BatchJobPtr running;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        running = m_current;
        m_wake.notify_all();
    }
    if (running)
        running->abortJob();
    m_worker.join();
}

void BatchMonitor::addBatchJob(BatchJobPtr job)
{
    if (!job)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(job);
    job->setStatus(BatchJob::Queued);
    Logger::Instance().log(11, "Added batch job");
    // The reason is read as the job ends, on the thread that ends it; the window shows it on its own. What
    // the job said as it started (its kind) is no reason.
    auto const started = std::make_shared<QString>();
    connect(
        job.get(), &BatchJob::statusChanged, this,
        [this, raw = job.get(), started](int, BatchJob::JobStatus oldStatus, BatchJob::JobStatus newStatus) {
            if (newStatus == BatchJob::Running)
                *started = raw->getDescription();
            if (newStatus < BatchJob::Aborted)
                return;
            Logger::Instance().log(11, "Old job status=%d, new job status=%d, Quitting", int(oldStatus),
                                   int(newStatus));
            if (newStatus != BatchJob::Error && newStatus != BatchJob::FinishedWithError)
                return;
            QString const said = raw->getDescription();
            QString const why = said == *started ? QString() : said;
            QMetaObject::invokeMethod(
                this, [this, why] { showFailure(why); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    m_wake.notify_all();
}

void BatchMonitor::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (!m_queue.empty()) {
            m_current = m_queue.front();
            m_queue.pop_front();
            BatchJobPtr const job = m_current;
            lock.unlock();
            // A job that finds no memory here ends as one with an error, which the window shows; the next
            // one still runs.
            if (!PooledWork::ranWhole([&job] {
                    job->setStatus(BatchJob::Running);
                    job->start();
                    job->wait();
                }))
                PooledWork::ranWhole([&job] {
                    Logger::Instance().log(3, "Not enough memory to run the snapshot export");
                    job->abortJobAndWait();
                    job->setStatus(BatchJob::Error);
                });
            lock.lock();
            m_current.reset();
            // The next job starts at once, not after the wait below.
            continue;
        }
        m_wake.wait_for(lock, std::chrono::seconds(1));
    }
}

void BatchMonitor::showFailure(QString const& why)
{
    // Without a batch list the user would not learn that the snapshot was not written, nor why.
    auto* const box = new QMessageBox(QMessageBox::Warning, tr("Snapshot Export"),
                                      tr("The snapshot could not be exported."), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("snapshotFailureMessage"));
    box->setInformativeText(why.isEmpty() ? tr("See the log file for details.") : why);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
