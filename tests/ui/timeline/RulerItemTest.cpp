// The ruler's ticks come from the shared worker thread; these cases wait for its results as the GUI does.
#include "ui/timeline/RulerItem.h"
#include "ui/timeline/ScrubberItem.h"

#include "TimelineUiTestSupport.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QSignalSpy>

namespace {

class RulerItemTest : public TimelineUiTest
{
protected:
    // The render data after the ruler's next result, or null when none comes within five seconds.
    static boost::shared_ptr<RulerItem::RenderData> nextResult(RulerItem& ruler, double sceneWidth)
    {
        QSignalSpy updates(&ruler, &RulerItem::updateRequested);
        ruler.updateRect(QRectF(-30, 0, sceneWidth, 100));
        if (!updates.wait(5000) && updates.isEmpty())
            return {};
        QCoreApplication::processEvents();
        return ruler.currentRenderData();
    }

    // A timeline of one clip at the given rate.
    static boost::shared_ptr<TIMELINE::TimeLine_Core> timelineAt(double rate)
    {
        auto const timeline = sequence({TIMELINE::TrackVideo});
        TIMELINE::SlugPtr const slug = addSlug(timeline->getTracks().first(), 0, 0, 99);
        auto* clip = static_cast<pellix::test::TimelineTestClip*>(slug->getClip().get());
        clip->rate = TOVA::framerate_t{std::uint64_t(std::max(rate, 0.0)), 1, rate};
        return timeline;
    }

    static std::vector<double> tickXs(RulerItem::RenderData const& data)
    {
        std::vector<double> xs;
        for (QLineF const& line : data.lines)
            xs.push_back(line.x1());
        return xs;
    }

    TrackScale scale;
};

TEST_F(RulerItemTest, TickStepIsTheSmallestWholeNumberOfFramesSpanning120Pixels)
{
    auto const timeline = timelineAt(24.0);
    struct Case
    {
        double pixelsPerFrame;
        double step;
    };
    // The step is the sum of repeated additions, as the ticks are placed.
    double sum03 = 0.0;
    do {
        sum03 += 0.3;
    } while (sum03 < 120.0);
    ASSERT_NE(sum03, 400 * 0.3); // the added sum differs from the product in the last bits
    for (Case const& c : {Case{1.0, 120.0}, Case{7.0, 126.0}, Case{200.0, 200.0}, Case{0.3, sum03}}) {
        scale.setScale(c.pixelsPerFrame);
        RulerItem ruler(timeline, scale);
        boost::shared_ptr<RulerItem::RenderData> const data = nextResult(ruler, 1000);
        ASSERT_TRUE(data);
        ASSERT_GE(data->lines.size(), 2u) << c.pixelsPerFrame;
        EXPECT_EQ(data->lines[1].x1(), c.step) << c.pixelsPerFrame;
    }
}

TEST_F(RulerItemTest, LabelsTimeCodesAtTheFrameRateAndStopsShortOfTheSceneEdge)
{
    RulerItem ruler(timelineAt(24.0), scale);
    boost::shared_ptr<RulerItem::RenderData> const data = nextResult(ruler, 500);
    ASSERT_TRUE(data);
    // Ticks for x from 0 while x < 500 - 30.
    EXPECT_EQ(tickXs(*data), (std::vector<double>{0, 120, 240, 360}));
    ASSERT_EQ(data->labels.size(), 4u);
    EXPECT_EQ(data->labels[0].text, "00:00:00:00");
    EXPECT_EQ(data->labels[1].text, "00:00:05:00");
    EXPECT_EQ(data->labels[2].text, "00:00:10:00");
    EXPECT_EQ(data->labels[1].frame, 120);
    EXPECT_EQ(ruler.boundingRect(), QRectF(-30, 0, 500, 18));
}

TEST_F(RulerItemTest, WithoutAPositiveRateLabelsAtThirtyFrames)
{
    for (boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline :
         {timelineAt(0.0), timelineAt(-5.0), sequence({TIMELINE::TrackVideo})}) {
        RulerItem ruler(timeline, scale);
        EXPECT_EQ(ruler.getFrameRate(), 30.0);
        boost::shared_ptr<RulerItem::RenderData> const data = nextResult(ruler, 500);
        ASSERT_TRUE(data);
        ASSERT_GE(data->labels.size(), 2u);
        EXPECT_EQ(data->labels[1].text, "00:00:04:00");
    }
}

TEST_F(RulerItemTest, NarrowScenesAndScalesWithoutWidthGiveNoTicks)
{
    RulerItem ruler(timelineAt(24.0), scale);
    boost::shared_ptr<RulerItem::RenderData> data = nextResult(ruler, 30);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->lines.empty());
    EXPECT_TRUE(data->labels.empty());
    // A scale of 0 or less would never finish the step search; the ruler still answers, empty.
    for (double bad : {0.0, -2.0}) {
        scale.setScale(bad);
        data = nextResult(ruler, 1000);
        ASSERT_TRUE(data) << bad;
        EXPECT_TRUE(data->lines.empty()) << bad;
    }
    scale.setScale(1.0);
    data = nextResult(ruler, 1000);
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->lines.empty());
}

TEST_F(RulerItemTest, TwoQuickRequestsAreBothComputedAndTheSecondIsShown)
{
    RulerItem ruler(timelineAt(24.0), scale);
    QSignalSpy updates(&ruler, &RulerItem::updateRequested);
    scale.setScale(1.0);
    ruler.updateRect(QRectF(-30, 0, 1000, 100));
    scale.setScale(7.0);
    ruler.scaleX();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates.count() == 2; }, 5000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(ruler.currentRenderData());
    EXPECT_EQ(ruler.currentRenderData()->lines[1].x1(), 126.0);
}

TEST_F(RulerItemTest, ClicksAndDragsScrubFromFrameZeroUp)
{
    QGraphicsScene scene;
    scale.setScale(2.0);
    RulerItem* const ruler = new RulerItem(timelineAt(24.0), scale);
    scene.addItem(ruler);
    ruler->updateRect(QRectF(-30, 0, 1000, 100));
    QGraphicsView view(&scene);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(600, 100);
    view.show();
    std::vector<nframe_t> started;
    QObject::connect(ruler, &RulerItem::scrubbingStarted, [&](nframe_t frame) { started.push_back(frame); });
    std::vector<std::size_t> moved;
    QObject::connect(ruler, &RulerItem::moved, [&](std::size_t frame) { moved.push_back(frame); });
    QSignalSpy finished(ruler, &RulerItem::scrubbingFinished);
    auto at = [&](double sceneX) { return view.mapFromScene(QPointF(sceneX, 9)); };

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at(101));
    EXPECT_EQ(started, std::vector<nframe_t>{50});
    EXPECT_EQ(moved, std::vector<std::size_t>{50});
    EXPECT_EQ(finished.count(), 1);

    started.clear();
    moved.clear();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at(40));
    QMouseEvent move(QEvent::MouseMove, at(60), view.viewport()->mapToGlobal(at(60)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at(80));
    EXPECT_EQ(started, std::vector<nframe_t>{20});
    EXPECT_EQ(moved, std::vector<std::size_t>{30}); // the release of a drag adds no move
    EXPECT_EQ(finished.count(), 2);

    started.clear();
    moved.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at(-20));
    EXPECT_EQ(started, std::vector<nframe_t>{0});
    EXPECT_EQ(moved, std::vector<std::size_t>{0});
}

TEST_F(RulerItemTest, TheWorkerLivesFromTheFirstRulerToTheLast)
{
    ASSERT_FALSE(RulerItem::tickmarkCalculatorRunning());
    auto const timeline = timelineAt(24.0);
    std::unique_ptr<RulerItem> first(new RulerItem(timeline, scale));
    ASSERT_TRUE(QTest::qWaitFor([] { return RulerItem::tickmarkCalculatorRunning(); }, 5000));
    std::unique_ptr<RulerItem> second(new RulerItem(timeline, scale));
    first.reset();
    EXPECT_TRUE(RulerItem::tickmarkCalculatorRunning());
    // A queued request of the last ruler is still running or dropped; either way the worker ends.
    scale.setScale(0.01);
    second->updateRect(QRectF(-30, 0, 1e7, 100));
    second.reset();
    EXPECT_FALSE(RulerItem::tickmarkCalculatorRunning());
    RulerItem again(timeline, scale);
    EXPECT_TRUE(QTest::qWaitFor([] { return RulerItem::tickmarkCalculatorRunning(); }, 5000));
}

TEST_F(RulerItemTest, ARulerDestroyedWithWorkQueuedGetsNoResult)
{
    auto const timeline = timelineAt(24.0);
    RulerItem keeper(timeline, scale);
    scale.setScale(0.01); // long jobs, so that several wait in the queue
    for (int round = 0; round < 20; ++round) {
        std::unique_ptr<RulerItem> doomed(new RulerItem(timeline, scale));
        for (int i = 0; i < 5; ++i)
            doomed->updateRect(QRectF(-30, 0, 2e6, 100));
        doomed.reset();
    }
    // Any result for a destroyed ruler would have reached freed memory; the survivor still gets its own.
    scale.setScale(1.0);
    EXPECT_TRUE(nextResult(keeper, 500));
}

TEST_F(RulerItemTest, TheScrubberMovesOnlyForANewFrameButAlwaysNotifies)
{
    scale.setScale(3.0);
    ScrubberItem scrubber(1.0, scale);
    QSignalSpy started(&scrubber, &ScrubberItem::scrubbingStarted);
    std::vector<std::size_t> moved;
    QObject::connect(&scrubber, &ScrubberItem::moved, [&](std::size_t frame) { moved.push_back(frame); });
    QSignalSpy finished(&scrubber, &ScrubberItem::scrubbingFinished);
    EXPECT_FALSE(scrubber.setFrame(0));
    EXPECT_TRUE(scrubber.setFrame(10));
    EXPECT_EQ(scrubber.pos(), QPointF(30, 0));
    EXPECT_FALSE(scrubber.setFrame(10));
    EXPECT_TRUE(moved.empty());

    scrubber.setFrameAndNotify(10);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(moved, std::vector<std::size_t>{10});
    EXPECT_EQ(finished.count(), 1);

    EXPECT_TRUE(scrubber.setFrameWithoutUpdate(20));
    EXPECT_EQ(scrubber.pos(), QPointF(30, 0));
    scrubber.updatePosToFrame();
    EXPECT_EQ(scrubber.pos(), QPointF(60, 0));

    scrubber.setHeight(250.0);
    EXPECT_EQ(scrubber.lines().first()->line(), QLineF(0, 0, 0, 250));
    EXPECT_EQ(scrubber.boundingRect().height(), scrubber.lines().first()->boundingRect().height());
}

} // namespace
