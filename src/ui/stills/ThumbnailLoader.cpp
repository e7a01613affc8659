/*
 * Runs the decode queue: loadAsync puts a row at the front of m_tasks, the worker in runLoop takes
 * it, calls load and appends the outcome to m_results, and popFront hands the outcomes back.
 * m_taskMutex guards the tasks and m_resultMutex the results, while the shared mutex is held for
 * the whole decode. Items travel as raw pointers, and one marked for deletion is deleted here when
 * its task is dropped or when the loader goes.
 */
#include "ui/stills/ThumbnailLoader.h"

#include "clip/kinds/StillSequenceClip.h"
#include "core/Logger.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "timeline/TimeLine_Core.h"
#include "ui/stills/ThumbnailItem.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace plx::still_sequence {

namespace {

// One sixteenth of the frame as a 640 x 320 8-bit picture for the display: the stills' own space converts
// to the display's, as in the viewer and the browser.
TOVA::frame_spec thumbnailRequest()
{
    std::vector<TOVA::frame_type> outputs(1);
    outputs.front().gpuResident = false;
    outputs.front().pixelType = ZarnImage::BGR8;
    outputs.front().width = 640;
    outputs.front().height = 320;
    outputs.front().colorSpace = pixel::displayColorSpace();
    return TOVA::frame_spec(TOVA::ModeSixteenth, outputs, TOVA::RequestThumbnail, {}, 0, false, false, false,
                            false, false, false, Effect::ResizeFilter::Type(6), Export3dMode(0), false, false,
                            false, {});
}

QImage badDecodeImage()
{
    // Scaled to the size of a decoded thumbnail, so a failed row takes up the same 640 x 320 as
    // the others.
    return StockThumbnailFactory::createBadDecodeImage().scaled(640, 320, Qt::IgnoreAspectRatio,
                                                                Qt::FastTransformation);
}

void deleteItems(std::vector<ThumbnailItem*> const& items)
{
    for (ThumbnailItem* const item : items)
        delete item;
}

} // namespace

ThumbnailLoader::ThumbnailLoader(boost::shared_ptr<TOVA::Clip> clip, boost::mutex& sharedMutex,
                                 std::function<void()> resultPosted)
    : m_clip(std::move(clip)), m_sharedMutex(sharedMutex), m_resultPosted(std::move(resultPosted))
{
    // Started last, because runLoop uses the mutexes, the queues and the callback at once.
    m_worker = boost::thread(&ThumbnailLoader::runLoop, this);
}

ThumbnailLoader::~ThumbnailLoader()
{
    // Once the worker has been joined, both queues can be read below without their locks.
    stop();
    // Nobody else will take these: the editor waits for their results to delete them.
    std::vector<ThumbnailItem*> orphans;
    for (Task const& task : m_tasks)
        if (task.item && task.item->deleteScheduled())
            orphans.push_back(task.item);
    for (Result const& result : m_results)
        if (result.item && result.item->deleteScheduled())
            orphans.push_back(result.item);
    // One item can sit in the queues more than once, for instance in a plain and a mini-view task.
    // Sorting and removing repeats keeps it from being deleted twice.
    std::sort(orphans.begin(), orphans.end());
    orphans.erase(std::unique(orphans.begin(), orphans.end()), orphans.end());
    deleteItems(orphans);
}

void ThumbnailLoader::stop()
{
    {
        boost::lock_guard<boost::mutex> lock(m_taskMutex);
        // Set under the mutex so that the worker cannot test m_stop, miss the notify and then wait
        // for good.
        m_stop = true;
        m_cond.notify_one();
    }
    // The join waits for a decode in progress, which needs the shared mutex, so the caller must
    // not hold that mutex. The joinable test allows a second call: a subclass's destructor stops
    // first, then the base destructor does.
    if (m_worker.joinable())
        m_worker.join();
}

TOVA::StillSequenceClip* ThumbnailLoader::clip() const
{
    return dynamic_cast<TOVA::StillSequenceClip*>(m_clip.get());
}

std::size_t ThumbnailLoader::queuedTaskCount() const
{
    boost::lock_guard<boost::mutex> lock(m_taskMutex);
    return m_tasks.size();
}

void ThumbnailLoader::loadAsync(Task const& task)
{
    if (!task.item)
        return;
    // Items to delete are collected under the lock and deleted after it is released, so no item's
    // destructor runs with m_taskMutex held.
    std::vector<ThumbnailItem*> dropped;
    {
        boost::lock_guard<boost::mutex> lock(m_taskMutex);
        if (!bumpPriorityIfInQ(task, dropped) && !task.item->isInQ()) {
            task.item->setInQ(true);
            pushInQ(task, dropped);
        }
    }
    deleteItems(dropped);
}

bool ThumbnailLoader::bumpPriorityIfInQ(Task const& task, std::vector<ThumbnailItem*>& dropped)
{
    // A mini-view request matches any waiting mini-view task, whatever its item, so at most one
    // waits. If row 7 waits for the mini view and row 9 is asked for, row 9 takes its place at the
    // front.
    auto const found = std::find_if(m_tasks.begin(), m_tasks.end(), [&](Task const& queued) {
        return task.miniView ? queued.miniView : queued.item == task.item;
    });
    if (found == m_tasks.end())
        return false;
    // Read before the erase, which invalidates the iterator.
    ThumbnailItem* const replaced = found->item;
    m_tasks.erase(found);
    m_tasks.push_front(task);
    if (replaced != task.item) {
        replaced->setInQ(false);
        if (replaced->deleteScheduled())
            dropped.push_back(replaced);
    }
    task.item->setInQ(true);
    return true;
}

void ThumbnailLoader::pushInQ(Task const& task, std::vector<ThumbnailItem*>& dropped)
{
    // At 250 tasks the one at the back, the longest without a request, makes room. Clearing its
    // mark lets a later loadAsync queue that row again.
    while (m_tasks.size() >= maxTasks) {
        ThumbnailItem* const oldest = m_tasks.back().item;
        m_tasks.pop_back();
        oldest->setInQ(false);
        if (oldest->deleteScheduled())
            dropped.push_back(oldest);
    }
    m_tasks.push_front(task);
    m_cond.notify_one();
}

void ThumbnailLoader::runLoop()
{
    while (!m_stop) {
        Task task;
        {
            boost::unique_lock<boost::mutex> lock(m_taskMutex);
            // A loop and not a single test, since a wait can end without a notify.
            while (m_tasks.empty()) {
                if (m_stop)
                    return;
                m_cond.wait(lock);
            }
            task = m_tasks.front();
            m_tasks.pop_front();
        }
        {
            // m_taskMutex is free again by now, so rows can be queued while this one decodes.
            boost::lock_guard<boost::mutex> shared(m_sharedMutex);
            QImage image;
            bool success = false;
            // One bad frame must not end the loads of all the others.
            try {
                success = load(task, image);
            } catch (std::exception const& e) {
                Logger::Instance().log(4, "ThumbnailLoader::runLoop() >> std::exception::what(): %s",
                                       e.what());
            } catch (...) {
                Logger::Instance().log(4, "ThumbnailLoader::runLoop() >> Caught Undefined Exception");
            }
            // When load throws before it fills the image, the placeholder is set here, so the row
            // still gets a picture.
            if (!success && image.isNull())
                image = badDecodeImage();
            pushOnOutQ(Result{task.item, std::move(image), success, task.miniView});
        }
        // Called after the locks are released, so the callback itself may take them.
        if (m_resultPosted)
            m_resultPosted();
    }
}

bool ThumbnailLoader::load(Task const& task, QImage& image)
{
    if (m_clip) {
        auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(m_clip, true);
        TOVA::FrameList const frames =
            TIMELINE::frame_t(thumbnailRequest(), timeline, (unsigned long)std::max(task.item->m_row, 0))
                .getFrameList();
        if (!frames.isEmpty()) {
            boost::shared_ptr<TOVA::TovaZarnImage> const frame = frames.first().image;
            // A frame still decoding after the wait counts as failed. The wait also bounds how
            // long this frame can keep others from the shared mutex.
            if (frame && frame->waitForAsync(decodeTimeoutMs) && !frame->isDecoding() &&
                frame->isDecodeOk()) {
                // The deep copy gives the image its own pixels, so it does not depend on the
                // frame, which is released on return.
                image = frame->toQImage().copy();
                return true;
            }
        }
    }
    image = badDecodeImage();
    return false;
}

void ThumbnailLoader::pushOnOutQ(Result result)
{
    boost::lock_guard<boost::mutex> lock(m_resultMutex);
    m_results.push_back(std::move(result));
}

std::optional<ThumbnailLoader::Result> ThumbnailLoader::popFront()
{
    boost::lock_guard<boost::mutex> lock(m_resultMutex);
    // Empty is a normal answer, so a caller can pop until it gets nullopt. Results come out oldest
    // first, unlike tasks.
    if (m_results.empty())
        return std::nullopt;
    Result result = std::move(m_results.front());
    m_results.pop_front();
    return result;
}

} // namespace plx::still_sequence
