#pragma once

#include <QImage>

#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <deque>
#include <functional>
#include <optional>

namespace TOVA {
class Clip;
class StillSequenceClip;
} // namespace TOVA

namespace plx::still_sequence {

class ThumbnailItem;

// Decodes the thumbnails of a still sequence's frames on a thread of its own, newest request first. The
// shared mutex is the editor's: the file map never changes while one of its frames decodes.
class ThumbnailLoader
{
public:
    struct Task
    {
        ThumbnailItem* item = nullptr;
        bool miniView = false;
    };
    struct Result
    {
        ThumbnailItem* item = nullptr;
        QImage image;
        bool success = false;
        bool miniView = false;
    };

    static constexpr std::size_t maxTasks = 250;
    static constexpr int decodeTimeoutMs = 5000;

    // `resultPosted` runs on the worker after each result it posts, so that its owner takes results only
    // when there are some.
    ThumbnailLoader(boost::shared_ptr<TOVA::Clip> clip, boost::mutex& sharedMutex,
                    std::function<void()> resultPosted = {});
    virtual ~ThumbnailLoader();
    ThumbnailLoader(ThumbnailLoader const&) = delete;
    ThumbnailLoader& operator=(ThumbnailLoader const&) = delete;

    // GUI thread. An item whose delete is scheduled and whose task is dropped here is deleted.
    void loadAsync(Task const& task);
    std::optional<Result> popFront();
    TOVA::StillSequenceClip* clip() const;

    std::size_t queuedTaskCount() const;

protected:
    // The decode of one frame; false with the bad-decode image when it fails. Runs on the worker thread.
    virtual bool load(Task const& task, QImage& image);
    // Stops and joins the worker; a subclass's destructor calls it before its own members go.
    void stop();

private:
    bool bumpPriorityIfInQ(Task const& task, std::vector<ThumbnailItem*>& dropped);
    void pushInQ(Task const& task, std::vector<ThumbnailItem*>& dropped);
    void runLoop();
    void pushOnOutQ(Result result);

    boost::shared_ptr<TOVA::Clip> m_clip;
    boost::mutex& m_sharedMutex;
    mutable boost::mutex m_taskMutex;
    boost::mutex m_resultMutex;
    boost::condition_variable m_cond;
    std::deque<Task> m_tasks;
    std::deque<Result> m_results;
    std::function<void()> m_resultPosted;
    std::atomic<bool> m_stop{false};
    boost::thread m_worker;
};

} // namespace plx::still_sequence
