#include "ScopesTestSupport.h"

#include "core/WidgetApplication.h"
#include "core/ZarnResources.h"
#include "ui/tools/scopes/Histogram.h"
#include "ui/tools/scopes/HistogramWidget.h"
#include "ui/tools/scopes/ImageAnalyzer.h"
#include "ui/tools/scopes/ScopesTool.h"
#include "ui/tools/scopes/Waveform.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace scopestest;

namespace {

QApplication* scopesApp()
{
    // Without an X server the waveform makes no OpenGL context; the scopes must go on without it.
    static bool const noDisplay = [] {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        return true;
    }();
    (void)noDisplay;
    QApplication* app = testapplication::shared<QApplication>("test_ui_tools_scopes");
    ZarnResourcesInit();
    return app;
}

TOVA::FrameList listOf(std::initializer_list<std::pair<int, boost::shared_ptr<TOVA::TovaZarnImage>>> frames)
{
    TOVA::FrameList list;
    for (auto const& entry : frames) {
        TOVA::Frame frame;
        frame.frameType = entry.first;
        frame.image = entry.second;
        list << frame;
    }
    return list;
}

class ScopesToolTest : public ::testing::Test
{
protected:
    ScopesToolTest()
    {
        scopesApp();
        log = std::make_unique<CapturedLog>();
        tool = std::make_unique<ScopesTool>();
        QObject::connect(tool->getAnalyzer(), &ImageAnalyzer::histogramDataReady, tool.get(),
                         [this](HistogramData*) { ++runs; });
    }

    HistogramData* data() { return tool->getAnalyzer()->getHistogramData(); }
    // The viewer has been paused for a while: the switch to still is over.
    void primeStill()
    {
        tool->setStillMode(true, false, 1, listOf({{1, makeFlat(2, 2, ZarnImage::BGR8, {0, 0, 0})}}),
                           QSize(2, 2));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(processUntil([&] { return runs == 1; }));
        ASSERT_TRUE(settle());
        runs = 0;
    }
    // Offers one flat BGR8 frame of the size and level, as the viewer offers the frame it shows.
    void offerFlat(bool still, int width, int height, unsigned level)
    {
        tool->setStillMode(still, false, 1,
                           listOf({{1, makeFlat(width, height, ZarnImage::BGR8, {level, level, level})}}),
                           QSize(width, height));
    }
    WaveformData* wave() { return tool->getAnalyzer()->getWaveformData(); }
    Histogram* histogram() { return tool->getHistogramWidget()->histogram; }
    bool settle()
    {
        return processUntil([&] { return !tool->isBusy() && !tool->getAnalyzer()->isRunning(); });
    }
    // The level that holds every sample of the last analysed flat frame, -1 when none does.
    int flatLevel()
    {
        for (int bin = 0; bin < 256; ++bin)
            if (data()->points[0][bin].y > 0)
                return bin;
        return -1;
    }

    std::unique_ptr<CapturedLog> log;
    std::unique_ptr<ScopesTool> tool;
    int runs = 0;
};

TEST_F(ScopesToolTest, BuildsWithoutAnOpenGLContext)
{
    EXPECT_EQ(tool->windowTitle(), QStringLiteral("Scopes"));
    EXPECT_EQ(tool->count(), 2);
    EXPECT_EQ(tool->widget(0), tool->getHistogramWidget());
    EXPECT_EQ(log->levelOf("Error creating context for Waveform"), Logger::LevelError);
    EXPECT_EQ(tool->getWaveformViewImage(), nullptr);
    tool->show();
    tool->resize(401, 300);
    EXPECT_TRUE(
        processUntil([&] { return std::abs(tool->sizes().value(0) - tool->sizes().value(1)) <= 1; }, 60000))
        << tool->sizes().value(0) << " " << tool->sizes().value(1);
    EXPECT_TRUE(settle());
}

// Whether a frame is analysed, and with subsampling (1920 wide: 960 columns), by the preference, the
// viewer's still state and the monitor output flag.
TEST_F(ScopesToolTest, GreyOutTable)
{
    struct Case
    {
        bool realTime, still, monOut;
        bool gray;
        bool subsampled;
    } const cases[] = {
        {false, false, false, true, false}, {false, false, true, true, false},
        {false, true, false, false, false}, {false, true, true, false, false},
        {true, false, true, true, false},   {true, true, true, true, false},
        {true, false, false, false, true},  {true, true, false, false, false},
    };
    unsigned level = 10;
    for (Case const& test : cases) {
        SCOPED_TRACE(testing::Message() << test.realTime << test.still << test.monOut);
        tool->onUpdateScopesRealTimeEnabled(test.realTime);
        int const before = runs;
        level += 3;
        tool->setStillMode(test.still, test.monOut, 1,
                           listOf({{1, makeFlat(1920, 1, ZarnImage::BGRA8, {level, level, level})}}),
                           QSize(1920, 1));
        EXPECT_EQ(histogram()->isGrayOut(), test.gray);
        ASSERT_TRUE(settle());
        EXPECT_EQ(runs > before, !test.gray);
        if (!test.gray) {
            EXPECT_EQ(flatLevel(), int(level));
            EXPECT_EQ(wave()->pointCount, (test.subsampled ? 960u : 1920u) * 256);
        }
    }
}

TEST_F(ScopesToolTest, PicksTheActiveFrameTypeOrTheFirstFrame)
{
    auto const left = makeFlat(4, 4, ZarnImage::BGR8, {30, 30, 30});
    auto const right = makeFlat(4, 4, ZarnImage::BGR8, {40, 40, 40});
    auto const right2 = makeFlat(4, 4, ZarnImage::BGR8, {50, 50, 50});
    primeStill();
    tool->setStillMode(true, false, 4, listOf({{3, left}, {4, right}, {4, right2}}), QSize(4, 4));
    ASSERT_TRUE(settle());
    EXPECT_EQ(flatLevel(), 50); // the last frame of the active type
    tool->setStillMode(true, false, 1, listOf({{3, left}, {4, right}}), QSize(4, 4));
    ASSERT_TRUE(settle());
    EXPECT_EQ(flatLevel(), 30);
    // An empty list changes nothing.
    tool->setStillMode(true, false, 1, TOVA::FrameList(), QSize(4, 4));
    ASSERT_TRUE(settle());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(flatLevel(), 30);
}

// The run is held at the histogram's mutex (as a repaint would hold it) while the viewer moves on.
TEST_F(ScopesToolTest, PauseDuringARunIsAnalysedRightAfterIt)
{
    tool->onUpdateScopesRealTimeEnabled(true);
    data()->mutex.lock();
    offerFlat(false, 64, 2, 10);
    ASSERT_TRUE(tool->isBusy());
    // Another playback frame is dropped; the paused one waits.
    offerFlat(false, 64, 2, 20);
    offerFlat(true, 64, 2, 30);
    data()->mutex.unlock();
    ASSERT_TRUE(processUntil([&] { return runs == 2 && !tool->isBusy(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(flatLevel(), 30);
}

// Steps and grades offered while a run is busy: when it ends, the newest frame has one more run, so the
// scopes end on the frame shown.
TEST_F(ScopesToolTest, TheNewestFrameOfferedDuringARunIsAnalysedWhenItEnds)
{
    primeStill();
    data()->mutex.lock();
    offerFlat(true, 8, 2, 120);
    for (unsigned level : {80u, 40u})
        offerFlat(true, 8, 2, level);
    data()->mutex.unlock();
    ASSERT_TRUE(processUntil([&] { return runs == 2 && !tool->isBusy(); }));
    ASSERT_TRUE(settle());
    QCoreApplication::processEvents();
    ASSERT_TRUE(settle());
    EXPECT_EQ(runs, 2) << "one more run, not one per frame offered";
    EXPECT_EQ(flatLevel(), 40);

    // Nothing offered during the run: no further run.
    offerFlat(true, 8, 2, 60);
    ASSERT_TRUE(settle());
    QCoreApplication::processEvents();
    ASSERT_TRUE(settle());
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(flatLevel(), 60);
}

// A frame of another size offered during a run is analysed with its own size, which the clip shares need.
TEST_F(ScopesToolTest, TheRunAfterABusyOneTakesTheSizeOfTheNewestFrame)
{
    primeStill();
    tool->getAnalyzer()->setHistogramScale(ScalePeak);
    data()->mutex.lock();
    offerFlat(true, 8, 2, 90);
    ASSERT_TRUE(tool->isBusy());
    offerFlat(true, 16, 4, 0);
    data()->mutex.unlock();
    ASSERT_TRUE(processUntil([&] { return runs == 2 && !tool->isBusy(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(flatLevel(), 0);
    EXPECT_FLOAT_EQ(data()->lowClip, 1.0f) << "every pixel of the black frame is clipped, no more";
}

// A scale chosen while a run is busy is not lost: the run that follows uses it.
TEST_F(ScopesToolTest, AScaleChosenDuringARunIsAppliedWhenItEnds)
{
    primeStill();
    data()->mutex.lock();
    tool->setStillMode(true, false, 1, listOf({{1, makeFlat(16, 4, ZarnImage::BGR8, {0, 0, 0})}}),
                       QSize(-1, -1));
    ASSERT_TRUE(tool->isBusy());
    emit histogram()->histogramScaleChanged(ScalePeak);
    data()->mutex.unlock();
    ASSERT_TRUE(processUntil([&] { return runs == 2 && !tool->isBusy(); }));
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(data()->scale, 1.0f / 64);
}

TEST_F(ScopesToolTest, PickReadsTheClampedPixel)
{
    // 5 x 3 pixels, each with its own colour.
    auto const image = makeImage(5, 3, ZarnImage::RGB16I, [](int x, int y) {
        return Rgb8{unsigned(x * 40), unsigned(y * 90), 7};
    });
    tool->setStillMode(true, false, 1, listOf({{1, image}}), QSize(5, 3));
    ASSERT_TRUE(settle());
    std::vector<QColor> relayed;
    QObject::connect(tool.get(), &ScopesTool::setCurrentPointHistogram,
                     [&](QColor const& color) { relayed.push_back(color); });
    struct Case
    {
        float x, y;
        int column, row;
    } const cases[] = {{0, 0, 0, 0},       {1.0f, 0, 4, 0},    {0, 1.0f, 0, 2},
                       {1.0f, 1.0f, 4, 2}, {0.5f, 0.5f, 2, 1}, {0.199f, 0.34f, 0, 1}};
    for (Case const& test : cases) {
        tool->setCurrentPoint(test.x, test.y);
        QColor const expected(test.column * 40, test.row * 90, 7);
        EXPECT_EQ(tool->getCurrentColor(), expected) << test.x << "," << test.y;
        EXPECT_EQ(relayed.back(), expected);
        EXPECT_TRUE(histogram()->getHasCurrentPoint());
    }
    tool->setCurrentPoint(1.0f, 1.0f);
    EXPECT_EQ(tool->getHistogramWidget()->getLabelR()->text(), QStringLiteral("160"));
    EXPECT_EQ(tool->getHistogramWidget()->getLabelG()->text(), QStringLiteral("180"));
    EXPECT_EQ(tool->getHistogramWidget()->getLabelB()->text(), QStringLiteral("7"));
}

TEST_F(ScopesToolTest, NoPickWithoutADecodedImage)
{
    tool->setCurrentPoint(0.5f, 0.5f);
    EXPECT_FALSE(tool->getCurrentColor().isValid());
    auto const failed = makeFlat(4, 4, ZarnImage::BGR8, {9, 9, 9});
    failed->beginAsync();
    failed->endAsync(false, QStringLiteral("broken"));
    tool->setStillMode(true, false, 1, listOf({{1, failed}}), QSize(4, 4));
    ASSERT_TRUE(settle());
    tool->setCurrentPoint(0.5f, 0.5f);
    EXPECT_FALSE(tool->getCurrentColor().isValid());
    EXPECT_EQ(runs, 0);
}

// A clip without picture shown while the previous frame is still being analysed: the run's data, which
// arrive after, do not bring that frame back, and nothing is picked until a picture is offered again.
TEST_F(ScopesToolTest, NoPictureDuringARunStaysEmptyUntilTheNextPicture)
{
    primeStill();
    data()->mutex.lock();
    offerFlat(true, 8, 2, 70);
    ASSERT_TRUE(tool->isBusy());
    tool->showNoPicture();
    data()->mutex.unlock();
    ASSERT_TRUE(processUntil([&] { return runs == 1 && !tool->isBusy(); }));
    ASSERT_TRUE(settle());
    QCoreApplication::processEvents();
    EXPECT_EQ(histogram()->getData(), nullptr);
    tool->setCurrentPoint(0.5f, 0.5f);
    EXPECT_FALSE(tool->getCurrentColor().isValid());
    EXPECT_EQ(tool->getHistogramWidget()->getLabelR()->text(), QString());
    EXPECT_EQ(runs, 1) << "the frame that went is not analysed again";

    offerFlat(true, 8, 2, 50);
    ASSERT_TRUE(processUntil([&] { return runs == 2 && histogram()->getData() == data(); }));
    EXPECT_EQ(flatLevel(), 50);
    tool->setCurrentPoint(0.5f, 0.5f);
    EXPECT_EQ(tool->getHistogramWidget()->getLabelR()->text(), QStringLiteral("50"));
}

// The main window's wiring of the clip settings panel's histogram, which then outlives the scopes.
TEST_F(ScopesToolTest, RelaysReachASecondHistogram)
{
    HistogramWidget second;
    QObject::connect(tool.get(), &ScopesTool::setCurrentPointHistogram, &second,
                     &HistogramWidget::setLabelColors);
    QObject::connect(tool.get(), &ScopesTool::setCurrentPointHistogram, second.histogram,
                     &Histogram::setCurrentPoint);
    QObject::connect(tool.get(), &ScopesTool::setHistogramBins, second.histogram,
                     &Histogram::setHistogramBins);
    QObject::connect(tool.get(), &ScopesTool::setViewModeHistogram, second.histogram,
                     &Histogram::setViewMode);

    tool->setStillMode(true, false, 1, listOf({{1, makeFlat(6, 6, ZarnImage::BGRA8, {5, 6, 7})}}),
                       QSize(6, 6));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(processUntil([&] { return second.histogram->getData() == data(); }));
    tool->setCurrentPoint(0.5f, 0.5f);
    EXPECT_TRUE(second.histogram->getHasCurrentPoint());
    EXPECT_EQ(second.getLabelB()->text(), QStringLiteral("7"));
    tool->setHistogramViewMode(true, ModeB);
    EXPECT_TRUE(second.histogram->isModeLocked());
    EXPECT_EQ(second.histogram->getMode(), ModeB);
    EXPECT_TRUE(histogram()->isModeLocked());
    EXPECT_TRUE(tool->getWaveformWindow()->isModeLocked());

    tool.reset();
    EXPECT_EQ(second.histogram->getData(), nullptr);
    second.resize(200, 200);
    EXPECT_FALSE(second.grab().isNull());
}

TEST_F(ScopesToolTest, ScaleChoiceReanalysesTheLatestImage)
{
    primeStill();
    tool->setStillMode(true, false, 1, listOf({{1, makeFlat(16, 4, ZarnImage::BGR8, {0, 0, 0})}}),
                       QSize(-1, -1));
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(data()->scale, 1.0f);
    emit histogram()->histogramScaleChanged(ScalePeak);
    ASSERT_TRUE(processUntil([&] { return runs == 2; }));
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(data()->scale, 1.0f / 64);
}

TEST_F(ScopesToolTest, DestroyedDuringARun)
{
    // Another thread holds the histogram's mutex for a while, as a repaint would on the GUI thread.
    HistogramData* const held = data();
    std::atomic<bool> locked{false};
    std::thread holder([&] {
        QMutexLocker lock(&held->mutex);
        locked = true;
        QThread::msleep(100);
    });
    while (!locked)
        QThread::msleep(1);
    tool->setStillMode(true, false, 1, listOf({{1, makeFlat(64, 64, ZarnImage::BGR8, {3, 3, 3})}}),
                       QSize(64, 64));
    ASSERT_TRUE(tool->isBusy());
    tool.reset(); // waits for the run
    holder.join();
}

} // namespace
