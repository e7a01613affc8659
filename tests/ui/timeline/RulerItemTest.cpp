// The ruler's ticks come from the shared worker thread; these cases wait for its results as the GUI does.
#include "ui/timeline/RulerItem.h"
#include "ui/timeline/ScrubberItem.h"

#include "TimelineUiTestSupport.h"
#include "ui/widgets/PanelLookCheck.h"
#include "ui/widgets/TovaApplicationStyle.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QSignalSpy>

#include <functional>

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

    // How wide a time code is painted when nothing cuts it, in the ruler's font and pen.
    static int wholeLabelWidth(QString const& text)
    {
        QFont font = QApplication::font();
        font.setPointSize(9);
        QImage image(300, 30, QImage::Format_RGB32);
        image.fill(QColor(20, 20, 20));
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(QPen(QColor(165, 165, 165, 175)));
            painter.drawText(QPoint(100, 20), text);
        }
        auto const [first, last] = panellook::inkColumns(image, image.rect());
        return last - first + 1;
    }

    // The runs of columns the ruler's labels paint on the screen below the ticks, left to right: a gap of
    // six pixels parts two labels, never the glyphs of one.
    static std::vector<std::pair<int, int>> paintedLabels(QGraphicsView& view)
    {
        QImage const shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int const top = view.mapFromScene(QPointF(0, 6)).y();
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < shot.width(); ++x) {
            bool ink = false;
            for (int y = top; y < top + 12 && !ink; ++y)
                ink = panellook::standsOut(shot.pixel(x, y), qRgb(20, 20, 20), 40);
            if (!ink)
                continue;
            if (!runs.empty() && x - runs.back().second <= 6)
                runs.back().second = x;
            else
                runs.emplace_back(x, x);
        }
        return runs;
    }

    // A run of painted columns is the whole label and nothing else: as wide as its text drawn uncut, give or
    // take the play-head's line beside it and a pixel of rounding.
    static ::testing::AssertionResult wholeLabel(std::pair<int, int> const& run, QString const& text)
    {
        int const painted = run.second - run.first + 1;
        int const whole = wholeLabelWidth(text);
        if (painted >= whole && painted <= whole + 2)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << text.toStdString() << " painted " << painted << " wide, from "
                                             << run.first << " to " << run.second << ", of " << whole;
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

// A timeline whose record starts at 01:00:00:00 (an imported list's) labels its frames from there.
TEST_F(RulerItemTest, LabelsCountFromTheTimelinesRecordStart)
{
    auto const timeline = timelineAt(24.0);
    timeline->setRecordStart(3600 * 24);
    RulerItem ruler(timeline, scale);
    boost::shared_ptr<RulerItem::RenderData> const data = nextResult(ruler, 500);
    ASSERT_TRUE(data);
    ASSERT_GE(data->labels.size(), 2u);
    EXPECT_EQ(data->labels[0].text, "01:00:00:00");
    EXPECT_EQ(data->labels[1].text, "01:00:05:00");
    EXPECT_EQ(data->labels[1].frame, 120);
}

// A user opens a new sequence and reads its first time code; scrolled to the end, its last.
TEST_F(RulerItemTest, TheFirstAndTheLastTimeCodesShowWhole)
{
    // In the program's own font, for the rest of this case.
    struct ProgramFont
    {
        QFont const before = QApplication::font();
        ProgramFont() { QApplication::setFont(TovaApplicationStyle::font()); }
        ~ProgramFont() { QApplication::setFont(before); }
    } const font;
    auto const timeline = sequence({TIMELINE::TrackVideo, TIMELINE::TrackAudio});
    std::unique_ptr<TimelineView> const v = view(timeline, 600, 300);
    // Fitted in the window, the view shows the ruler from its first tick, at frame 0, as a new sequence
    // opens.
    v->fitTimelineInWindow();
    ASSERT_EQ(v->mapToScene(0, 0).x(), 0.0);
    RulerItem* const ruler = v->ruler();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ruler->currentRenderData() && ruler->currentRenderData()->lines.size() > 2; }, 60000));
    // The view paints the result a turn of the loop later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paintedLabels(*v).size() >= 3; }, 60000));
    boost::shared_ptr<RulerItem::RenderData> data = ruler->currentRenderData();
    std::vector<std::pair<int, int>> runs = paintedLabels(*v);
    ASSERT_GE(runs.size(), 3u);
    // The first two apart, the first one whole from the view's left edge.
    EXPECT_TRUE(wholeLabel(runs[0], data->labels[0].text));
    EXPECT_TRUE(wholeLabel(runs[1], data->labels[1].text));

    // A scene whose end falls just past a tick, scrolled to that end.
    QGraphicsScene scene;
    auto* const own = new RulerItem(timeline, scale);
    scene.addItem(own);
    data = nextResult(*own, 30 + 360 + 10);
    ASSERT_TRUE(data);
    ASSERT_EQ(tickXs(*data).back(), 360.0);
    QGraphicsView end(&scene);
    end.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    end.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    end.resize(300, 100);
    end.show();
    end.horizontalScrollBar()->setValue(end.horizontalScrollBar()->maximum());
    ASSERT_EQ(end.mapToScene(end.viewport()->width(), 0).x(), 370.0);
    runs = paintedLabels(end);
    ASSERT_GE(runs.size(), 2u);
    std::size_t const last = data->labels.size() - 1;
    EXPECT_TRUE(wholeLabel(runs[runs.size() - 1], data->labels[last].text));
    EXPECT_TRUE(wholeLabel(runs[runs.size() - 2], data->labels[last - 1].text));
    EXPECT_LT(runs.back().second, end.viewport()->width() - 1);
    // Every label still stands over its tick.
    QFont labelFont = QApplication::font();
    labelFont.setPointSize(9);
    double const labelWidth = QFontMetrics(labelFont).horizontalAdvance(QStringLiteral("XX:XX:XX:XX"));
    for (std::size_t i = 0; i < data->labels.size(); ++i) {
        EXPECT_LE(data->labels[i].x, data->lines[i].x1()) << i;
        EXPECT_GE(data->labels[i].x + labelWidth, data->lines[i].x1()) << i;
    }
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

// The ruler counts at the rate of the timeline's first clip as it changes, with no zoom step or new
// rectangle: clips placed on a new sequence, the first clip taken off, its track hidden or moved below.
TEST_F(RulerItemTest, TheTimeCodesFollowTheRateOfTheFirstClipAsItChanges)
{
    auto const clipAt = [](TIMELINE::TrackPtr const& track, unsigned long start, double rate) {
        TIMELINE::SlugPtr const slug = addSlug(track, start, 0, 99);
        static_cast<pellix::test::TimelineTestClip*>(slug->getClip().get())->rate =
            TOVA::framerate_t{std::uint64_t(rate), 1, rate};
        return slug;
    };
    struct Case
    {
        char const* name;
        // Made before the ruler's first ticks, then the change.
        std::function<void(TIMELINE::TimeLine_Core&)> before;
        std::function<void(TIMELINE::TimeLine_Core&)> change;
        char const* was;
        char const* now;
    };
    Case const cases[] = {
        {"24 fps clips placed on a new sequence", [](TIMELINE::TimeLine_Core&) {},
         [&](TIMELINE::TimeLine_Core& t) { clipAt(t.getTracks().at(0), 0, 24.0); }, "00:00:04:00",
         "00:00:05:00"},
        {"the first clip, of 25 fps, taken off before one of 24",
         [&](TIMELINE::TimeLine_Core& t) {
             clipAt(t.getTracks().at(0), 0, 25.0);
             clipAt(t.getTracks().at(0), 100, 24.0);
         },
         [](TIMELINE::TimeLine_Core& t) {
             t.getTracks().at(0)->Delete(
                 TIMELINE::SlugList() << t.getTracks().at(0)->getSortedSlugs().front(), nullptr);
         },
         "00:00:04:20", "00:00:05:00"},
        {"the track of the first clip, of 25 fps, hidden",
         [&](TIMELINE::TimeLine_Core& t) {
             clipAt(t.getTracks().at(0), 0, 25.0);
             clipAt(t.getTracks().at(1), 0, 24.0);
         },
         [](TIMELINE::TimeLine_Core& t) { t.getTracks().at(0)->setVisible(false); }, "00:00:04:20",
         "00:00:05:00"},
        {"the track of the first clip, of 25 fps, moved below the other",
         [&](TIMELINE::TimeLine_Core& t) {
             clipAt(t.getTracks().at(0), 0, 25.0);
             clipAt(t.getTracks().at(1), 0, 24.0);
         },
         [](TIMELINE::TimeLine_Core& t) { t.moveTrackDown(t.getTracks().at(0)); }, "00:00:04:20",
         "00:00:05:00"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const timeline = sequence({TIMELINE::TrackVideo, TIMELINE::TrackVideo});
        c.before(*timeline);
        RulerItem ruler(timeline, scale);
        boost::shared_ptr<RulerItem::RenderData> const first = nextResult(ruler, 500);
        ASSERT_TRUE(first && first->labels.size() >= 2u);
        EXPECT_EQ(first->labels[1].frame, 120);
        EXPECT_EQ(first->labels[1].text, QLatin1String(c.was));
        QSignalSpy updates(&ruler, &RulerItem::updateRequested);
        c.change(*timeline);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !updates.isEmpty(); }, 60000));
        QCoreApplication::processEvents();
        ASSERT_TRUE(ruler.currentRenderData() && ruler.currentRenderData()->labels.size() >= 2u);
        EXPECT_EQ(ruler.currentRenderData()->labels[1].text, QLatin1String(c.now));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates.count() == 2; }, 60000));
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
    ASSERT_TRUE(QTest::qWaitFor([] { return RulerItem::tickmarkCalculatorRunning(); }, 60000));
    std::unique_ptr<RulerItem> second(new RulerItem(timeline, scale));
    first.reset();
    EXPECT_TRUE(RulerItem::tickmarkCalculatorRunning());
    // A queued request of the last ruler is still running or dropped; either way the worker ends.
    scale.setScale(0.01);
    second->updateRect(QRectF(-30, 0, 1e7, 100));
    second.reset();
    EXPECT_FALSE(RulerItem::tickmarkCalculatorRunning());
    RulerItem again(timeline, scale);
    EXPECT_TRUE(QTest::qWaitFor([] { return RulerItem::tickmarkCalculatorRunning(); }, 60000));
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
