#pragma once

#include "decode/ImageRequest.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace K7Q {

// The fixed set of jobs a decoder owns, shared by the software and the asynchronous decoder. A job that
// is still held when the set is replaced (acquired, or handing its request back) is kept, with its
// completion connection, until it lets go, so that a library callback never reaches a deleted job and its
// request is still handed back.
template <class Job> class DecoderJobs
{
public:
    using Slot = boost::function<void(boost::shared_ptr<ImageRequest>)>;

    DecoderJobs() = default;
    DecoderJobs(const DecoderJobs&) = delete;
    DecoderJobs& operator=(const DecoderJobs&) = delete;
    ~DecoderJobs() { update(0, Slot()); }

    // Replaces the jobs by `count` new ones whose completed signal reaches `slot`.
    void update(unsigned long count, Slot const& slot)
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        std::vector<Entry> keep;
        for (Entry& entry : m_retired) {
            if (entry.job->isHeld())
                keep.push_back(entry);
            else
                entry.connection.disconnect();
        }
        for (Entry& entry : m_jobs) {
            if (entry.job->isHeld() && slot)
                keep.push_back(entry);
            else
                entry.connection.disconnect();
        }
        m_retired.swap(keep);
        m_jobs.clear();
        for (unsigned long i = 0; i < count; ++i) {
            Entry entry;
            entry.job.reset(new Job(i));
            entry.connection = entry.job->completed.connect(slot);
            m_jobs.push_back(entry);
        }
        m_available = 0;
    }

    // The first free job, acquired; the free jobs after it are counted as available.
    boost::shared_ptr<Job> getAvailableJob()
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        boost::shared_ptr<Job> taken;
        unsigned long available = 0;
        for (Entry& entry : m_jobs) {
            if (entry.job->isAcquired())
                continue;
            if (!taken && entry.job->acquire())
                taken = entry.job;
            else
                ++available;
        }
        m_available = taken ? available : 0;
        return taken;
    }

    bool isBusy() const
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        for (Entry const& entry : m_jobs)
            if (entry.job->isHeld())
                return true;
        for (Entry const& entry : m_retired)
            if (entry.job->isHeld())
                return true;
        return false;
    }

    void allTasksComplete() const
    {
        while (isBusy())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    void getJobInfo(unsigned long& total, unsigned long& used) const
    {
        boost::unique_lock<boost::mutex> lock(m_lock);
        total = static_cast<unsigned long>(m_jobs.size());
        used = total - m_available;
    }

    unsigned long getAvailableJobCount() const { return m_available; }

private:
    struct Entry
    {
        boost::shared_ptr<Job> job;
        boost::signals2::connection connection;
    };

    mutable boost::mutex m_lock;
    std::vector<Entry> m_jobs;
    std::vector<Entry> m_retired;
    std::atomic<unsigned long> m_available{0};
};

} // namespace K7Q
