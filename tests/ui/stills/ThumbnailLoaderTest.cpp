/*
 * Checks the worker that loads thumbnails in the background: the order of its queue, its limit,
 * what happens to dropped and failing tasks, and its shutdown. Tests hand in tasks with
 * loadAsync() and poll popFront() for results. Loading needs a mutex that the tests share with the
 * loader, so holding it keeps the worker busy with one task while others pile up in a known order.
 * Most tests replace the decoding with a scripted load; the last ones decode real DPX files
 * through a clip.
 */
#include "ui/stills/ThumbnailLoader.h"

#include "clip/kinds/StillSequenceClip.h"
#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/stills/Dialog.h"
#include "ui/stills/ThumbnailItem.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include <QComboBox>
#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace plx::still_sequence;
using Task = ThumbnailLoader::Task;

namespace {

// Loads without decoding: the image carries the row, a row listed in `throwing` throws.
class ScriptedLoader : public ThumbnailLoader
{
public:
    ScriptedLoader(boost::mutex& shared, std::vector<int> throwing = {})
        : ThumbnailLoader({}, shared), m_throwing(std::move(throwing))
    {
    }
    // Ends the worker while this class is still whole. The worker calls the virtual load(), which
    // reads m_throwing; by the time the base destructor runs, both are gone.
    ~ScriptedLoader() override { stop(); }

protected:
    // Runs on the worker's thread, so it reads nothing that a test changes in the meantime.
    bool load(Task const& task, QImage& image) override
    {
        int const row = task.item->m_row;
        // An exception here stands for a frame that cannot be decoded; the loader has to turn it
        // into a failed result.
        if (std::find(m_throwing.begin(), m_throwing.end(), row) != m_throwing.end())
            throw std::runtime_error("unreadable frame");
        image = QImage(1, 1, QImage::Format_RGB32);
        image.fill(QColor(row, 0, 0));
        return true;
    }

private:
    std::vector<int> m_throwing;
};

// Rows 0 to 299 exist beforehand, enough to overflow the loader's queue. They are never laid out,
// so the layout may stay null. Loaders are locals of the tests and are destroyed before the rows
// their tasks point to.
struct LoaderFixture : ::testing::Test
{
    QGraphicsScene scene;
    ThumbnailItem::Queue queue{1000, [](ThumbnailItem*) { return true; }};
    Layout* layout = nullptr;
    QFont font;
    boost::mutex shared;
    std::vector<std::unique_ptr<ThumbnailItem>> items;

    void SetUp() override
    {
        for (int row = 0; row < 300; ++row)
            items.push_back(std::make_unique<ThumbnailItem>(row, &scene, queue, layout, &font, QString()));
    }
    ThumbnailItem* item(int row) { return items[std::size_t(row)].get(); }

    // Holds the shared mutex once the worker has taken the first task, so that later ones wait in line.
    static void waitUntilTaken(ThumbnailLoader const& loader)
    {
        // A task leaves the queue before its load gets the mutex, so an empty queue means that the
        // worker holds the task and is waiting for the caller's lock. There is no time limit here.
        while (loader.queuedTaskCount() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    static std::vector<ThumbnailLoader::Result> drain(ThumbnailLoader& loader, std::size_t count)
    {
        std::vector<ThumbnailLoader::Result> results;
        // Gives up after 30 seconds and returns what has arrived, so a stuck worker shows as a
        // short list instead of a hang.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (results.size() < count && std::chrono::steady_clock::now() < deadline) {
            // popFront() does not wait; it gives an empty result when nothing is ready.
            if (auto result = loader.popFront())
                results.push_back(std::move(*result));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return results;
    }

    static std::vector<int> rows(std::vector<ThumbnailLoader::Result> const& results)
    {
        std::vector<int> out;
        for (auto const& result : results)
            out.push_back(result.item->m_row);
        return out;
    }
};

} // namespace

TEST_F(LoaderFixture, ServesNewestFirstAndNeverQueuesAnItemTwice)
{
    ScriptedLoader loader(shared);
    EXPECT_FALSE(loader.popFront());
    {
        // Held until the end of the block, so the requests below meet a worker that is busy with
        // row 0.
        boost::unique_lock<boost::mutex> busy(shared);
        loader.loadAsync({item(0), false});
        waitUntilTaken(loader);
        for (int row : {1, 2, 3})
            loader.loadAsync({item(row), false});
        loader.loadAsync({item(1), false}); // moves to the front
        loader.loadAsync({item(0), false}); // being loaded: ignored
        // New tasks go to the front: 1, 2, 3 queue as 3 2 1, and asking for 1 again makes that 1 3
        // 2. The repeat neither adds an entry nor counts as a second load.
        EXPECT_EQ(loader.queuedTaskCount(), 3u);
    }
    auto const results = drain(loader, 4);
    EXPECT_EQ(rows(results), (std::vector<int>{0, 1, 3, 2}));
    // The mark outlives the load and stays set after the result has been handed out.
    EXPECT_TRUE(item(2)->isInQ());

    // Until the editor takes the result and clears the mark, a request for the item does nothing.
    loader.loadAsync({item(2), false});
    // Gives the worker time to deliver a result, so that finding none means the request was
    // ignored.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(loader.popFront());
    item(2)->setInQ(false);
    loader.loadAsync({item(2), false});
    EXPECT_EQ(rows(drain(loader, 1)), std::vector<int>{2});
}

TEST_F(LoaderFixture, BacklogDropsTheOldestAndMiniViewReplacesMiniView)
{
    ScriptedLoader loader(shared);
    boost::unique_lock<boost::mutex> busy(shared);
    loader.loadAsync({item(0), false});
    waitUntilTaken(loader);
    // 251 tasks meet a limit of 250, so the oldest, row 1, is dropped and loses its mark.
    for (int row = 1; row <= 251; ++row)
        loader.loadAsync({item(row), false});
    EXPECT_EQ(loader.queuedTaskCount(), 250u);
    EXPECT_FALSE(item(1)->isInQ());
    EXPECT_TRUE(item(2)->isInQ());

    loader.loadAsync({item(260), true});
    loader.loadAsync({item(261), true});
    // The queue holds one mini view task at most: 261 takes the place of 260, and the length stays
    // the same.
    EXPECT_FALSE(item(260)->isInQ());
    EXPECT_EQ(loader.queuedTaskCount(), 250u);
    // The worker needs this mutex to finish, so draining while still holding it would run into the
    // time limit.
    busy.unlock();

    // Row 0 was already taken, and the 250 queued tasks follow: the mini view's 261, then rows 251
    // down to 3.
    auto const results = drain(loader, 251);
    ASSERT_EQ(results.size(), 251u);
    EXPECT_EQ(results[0].item->m_row, 0);
    EXPECT_EQ(results[1].item->m_row, 261);
    EXPECT_TRUE(results[1].miniView);
    EXPECT_EQ(results[2].item->m_row, 251);
    EXPECT_EQ(results.back().item->m_row, 3); // 1 dropped, 2 dropped for the mini view's place

    // Dropped items can be asked for again.
    loader.loadAsync({item(1), false});
    loader.loadAsync({item(260), true});
    EXPECT_EQ(drain(loader, 2).size(), 2u);
}

TEST_F(LoaderFixture, AFailingLoadGivesTheBadDecodeImageAndTheWorkerGoesOn)
{
    ScriptedLoader loader(shared, {5});
    {
        boost::unique_lock<boost::mutex> busy(shared);
        loader.loadAsync({item(4), false});
        waitUntilTaken(loader);
        // Requested before 5 and therefore served after it, so that a good load follows the
        // failing one and shows that the worker goes on.
        loader.loadAsync({item(6), false});
        loader.loadAsync({item(5), false});
    }
    auto const results = drain(loader, 3);
    ASSERT_EQ(rows(results), (std::vector<int>{4, 5, 6}));
    EXPECT_FALSE(results[1].success);
    // Scaled with the same size and mode as the loader's image, since the comparison is pixel by
    // pixel.
    QImage const bad = StockThumbnailFactory::createBadDecodeImage().scaled(640, 320, Qt::IgnoreAspectRatio,
                                                                            Qt::FastTransformation);
    EXPECT_EQ(results[1].image, bad);
    EXPECT_TRUE(results[2].success);
}

TEST_F(LoaderFixture, DroppedItemsScheduledForDeletionAreDeleted)
{
    ScriptedLoader loader(shared);
    boost::unique_lock<boost::mutex> busy(shared);
    loader.loadAsync({item(0), false});
    waitUntilTaken(loader);
    // Exactly fills the queue, with row 1 as the oldest and next to be dropped.
    for (int row = 1; row <= 250; ++row)
        loader.loadAsync({item(row), false});
    // The editor removed row 1 from the sequence while its load waited: it now belongs to the loader.
    ThumbnailItem* const removed = items[1].release();
    removed->scheduleDelete();
    // On the delete queue just as a witness: it leaves when the row is destroyed.
    queue.push(removed);
    // Drops row 1, which is scheduled for deletion, so the loader deletes it and the pointer must
    // not be used again.
    loader.loadAsync({item(251), false});
    EXPECT_TRUE(queue.empty()); // the destructor took it off the delete queue

    ThumbnailItem* const mini = items[252].release();
    loader.loadAsync({mini, true});
    mini->scheduleDelete();
    queue.push(mini);
    // A replaced mini view task is a dropped one too, so its row is deleted in the same way.
    loader.loadAsync({item(253), true});
    EXPECT_TRUE(queue.empty());
    busy.unlock();
    // Lets the remaining loads finish: row 0 and the 250 still queued.
    drain(loader, 251);
}

TEST_F(LoaderFixture, DestroyingWhileLoadingWaitsForThatLoad)
{
    auto loader = std::make_unique<ScriptedLoader>(shared);
    // The thread that holds the decode lock is the one that lets it go.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // A mutex must be unlocked by the thread that locked it, and the test's own thread will be
    // blocked in the loader's destructor.
    std::thread holder([&] {
        boost::unique_lock<boost::mutex> busy(shared);
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Keeps the lock a little longer after the signal, so that the destructor below starts
        // while the load is still waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loader->loadAsync({item(0), false});
    waitUntilTaken(*loader);
    // Still queued when the loader goes, which must not keep the destructor from finishing.
    loader->loadAsync({item(1), false});
    release = true;
    loader.reset();
    holder.join();
    EXPECT_EQ(loader, nullptr);
    // A loader that never got a task has to shut down as well, here at the end of the test.
    ScriptedLoader idle(shared);
}

TEST_F(LoaderFixture, AFrameWhoseFileWentAwayGivesTheBadDecodeImage)
{
    pellix::test::startSharedTimelineContext();
    pellix::test::TempDir dir;
    // Adding to 1000001 and cutting the first digit pads with zeros: i = 0 gives shot.000001.dpx.
    auto name = [&](int i) { return dir.file("shot." + std::to_string(1000001 + i).substr(1) + ".dpx"); };
    for (int i = 0; i < 3; ++i)
        pellix::test::writeStill(name(i), 128, 64, i);
    auto const clip = boost::make_shared<TOVA::StillSequenceClip>(QString::fromStdString(name(0)));
    ASSERT_TRUE(clip->is_loaded());
    // Removed after the clip has listed it, so the clip still has the frame and the failure comes
    // up in the decoding.
    std::filesystem::remove(name(2));

    ThumbnailLoader loader(clip, shared);
    ASSERT_EQ(loader.clip(), clip.get());
    loader.loadAsync({item(2), false});
    auto const results = drain(loader, 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].success);
    // The replacement image has the size of a normal thumbnail.
    EXPECT_EQ(results[0].image.size(), QSize(640, 320));
}

TEST_F(LoaderFixture, AFrameDecodesToItsThumbnail)
{
    pellix::test::startSharedTimelineContext();
    pellix::test::TempDir dir;
    auto name = [&](int i) { return dir.file("shot." + std::to_string(1000001 + i).substr(1) + ".dpx"); };
    int const w = 128;
    int const h = 64;
    for (int i = 0; i < 3; ++i)
        pellix::test::writeStill(name(i), w, h, i);
    auto const clip = boost::make_shared<TOVA::StillSequenceClip>(QString::fromStdString(name(0)));
    ASSERT_TRUE(clip->is_loaded());
    // Rec. 709 stills on a Rec. 709 thumbnail: the samples pass unconverted.
    clip->setColorSpace(ClipLookTypes::ColorSpaceRec709);
    clip->setGammaCurve(ClipLookTypes::GammaRec709);

    ThumbnailLoader loader(clip, shared);
    loader.loadAsync({item(1), false});
    auto const results = drain(loader, 1);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].success);
    QImage const thumbnail = results[0].image;
    ASSERT_EQ(thumbnail.size(), QSize(640, 320));

    // Each source pixel covers a 5 x 5 block; its centre holds the file's sample wherever the pattern
    // does not wrap around next to it.
    auto sample8 = [](int x, int y, int c) { return pellix::test::stillSample(1, x, y, c) >> 8; };
    int compared = 0;
    // Leaves out the border pixels, because the check below reads all four neighbours.
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            // The source is 128 x 64 and the thumbnail 640 x 320, five times as large. Source
            // pixel 1 covers 5 to 9, and 5 * 1 + 2 = 7 is its centre.
            QColor const colour = thumbnail.pixelColor(5 * x + 2, 5 * y + 2);
            int const got[3] = {colour.red(), colour.green(), colour.blue()};
            for (int c = 0; c < 3; ++c) {
                int const v = sample8(x, y, c);
                bool smooth = true;
                for (auto [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
                    smooth = smooth && std::abs(sample8(x + dx, y + dy, c) - v) < 40;
                if (!smooth)
                    continue;
                EXPECT_NEAR(got[c], v, 8) << x << "," << y << " channel " << c;
                ++compared;
            }
        }
    }
    // Without this, a pattern that had all its samples skipped would pass unchecked.
    EXPECT_GT(compared, 1000);
}

// Each gamma and colour space the editor offers, chosen in its box, leaves frames the display can show:
// the thumbnail decodes and the clip names no refused conversion.
TEST_F(LoaderFixture, EveryGammaAndColourSpaceTheEditorOffersShowsTheFrames)
{
    pellix::test::startSharedTimelineContext();
    pellix::test::TempDir dir;
    for (int i = 0; i < 2; ++i)
        pellix::test::writeStill(dir.file("shot." + std::to_string(1000001 + i).substr(1) + ".dpx"), 32, 16,
                                 i);
    auto const clip =
        boost::make_shared<TOVA::StillSequenceClip>(QString::fromStdString(dir.file("shot.000001.dpx")));
    ASSERT_TRUE(clip->is_loaded());
    Dialog dialog(clip);
    dialog.populateAndShow();
    // Counts on across both boxes, because a row stays marked as queued after its result and a
    // second request for it would be ignored.
    int row = 0;
    for (QComboBox* box : {dialog.gammaBox(), dialog.colorSpaceBox()}) {
        ASSERT_GT(box->count(), 1);
        for (int i = 0; i < box->count(); ++i) {
            SCOPED_TRACE(box->itemText(i).toStdString());
            box->setCurrentIndex(i);
            // A new loader for each choice, started after the box has changed, so its single
            // result belongs to that choice.
            ThumbnailLoader loader(clip, shared);
            loader.loadAsync({item(row++), false});
            auto const results = drain(loader, 1);
            ASSERT_EQ(results.size(), 1u);
            EXPECT_TRUE(results[0].success);
            EXPECT_TRUE(clip->frameError().isEmpty()) << clip->frameError().toStdString();
        }
        // Back to the first entry, so the colour spaces are tried with one fixed gamma.
        box->setCurrentIndex(0);
    }
    dialog.handleCancelClicked();
}
