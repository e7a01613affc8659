/*
 * Drives the scene window with wheel, mouse and key events and checks the signals, the camera and
 * the video quad's requested parameters that result. Each test has its own window, with a host and
 * an audio object that record calls instead of acting on them. Tests that depend on a picture call
 * showFrame first, which puts one on screen and pauses. Qt events are handled on the test's own
 * thread, while the render and precache threads run beside it, so what those threads bring about
 * is mostly polled for.
 */
#include "VideoQuadTestSupport.h"
#include "timeline/TimelineTestSupport.h"

#include "viewer/render/Camera.h"
#include "viewer/render/DelayIndicator.h"
#include "viewer/render/SceneMetal.h"
#include "viewer/render/SceneMetalWidget.h"
#include "viewer/render/VideoQuadMetal.h"

#include "core/ZarnResources.h"
#include "decode/ClipFramingSettings.h"
#include "frames/TovaZarnImage.h"
#include "timeline/Slug.h"
#include "timeline/Track.h"

#include <QGuiApplication>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cstring>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

using namespace SCENE;

namespace {

class RecordingHost : public SceneWindowHost
{
public:
    void pause() override { ++pauses; }
    // Keys are kept in order of arrival, so the last entry is the latest one handed on by the
    // window.
    void keyPressHandler(QKeyEvent* event) override { keys.push_back(event->key()); }
    bool hostEvent(QEvent*) override { return false; }
    int pauses = 0;
    std::vector<int> keys;
};

// Writes each call as text into a list that belongs to the fixture. The window takes ownership of
// this object, so a test could not easily read a list held in here; the reference keeps the events
// within reach.
class RecordingAudio : public SceneAudio
{
public:
    // The frame is part of the text, so a test can check where playback began as well as that it
    // did.
    void play(uint64_t frame) override { events.push_back("play " + std::to_string(frame)); }
    void stop() override { events.push_back("stop"); }
    void seekToFrame(uint64_t frame) override { events.push_back("seek " + std::to_string(frame)); }
    void setTimeLine(TimelinePtr const&, uint64_t, uint64_t) override { events.push_back("timeline"); }
    void setLoop(bool) override {}
    void shutdown() override {}
    std::vector<std::string>& events;
    explicit RecordingAudio(std::vector<std::string>& e) : events(e) {}
};

class SceneMetalWidgetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Qt allows one application object per process, and another suite in the same program may
        // have made it already. Qt also keeps using argc and argv for as long as the application
        // lives, hence the statics. The object is not deleted, so later suites can go on using it.
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_viewer_render";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
        ZarnResourcesInit();
    }
    void SetUp() override
    {
        // The window gets a plain pointer to the host, which the fixture keeps, but owns the audio
        // object.
        window = std::make_unique<SceneMetalWidget>(nullptr, PlayerTypeMain, &host,
                                                    std::make_unique<RecordingAudio>(audio));
        window->resize(400, 200);
    }
    // Shows a w × h picture without a timeline and returns with the window paused.
    void showFrame(int w, int h)
    {
        auto image = boost::make_shared<TOVA::TovaZarnImage>(uint64_t(w), uint64_t(h), ZarnImage::BGRA8);
        // Four bytes per pixel, all 128: a mid grey whose alpha is 128 too.
        std::memset(image->getImageBuffer(), 128, size_t(w) * size_t(h) * 4);
        TOVA::FrameList list;
        list.number = 77;
        TOVA::Frame frame;
        frame.image = image;
        list.append(frame);
        boost::shared_ptr<TIMELINE::TimeLine_Core> none;
        window->display(list, none);
        window->show();
        QCoreApplication::processEvents();
        // The picture is on screen once the quad has its corners.
        ASSERT_TRUE(pellix::test::eventually([&] { return window->videoQuad()->vertices()[2].x > 0.4f; }));
        window->pause();
    }
    void wheel(QPoint delta)
    {
        // The event lies at the centre of the 400 × 200 window and carries only an angle delta,
        // where 120 is one notch of an ordinary wheel. sendEvent delivers it before returning, so
        // callers can check the outcome at once.
        QWheelEvent event(QPointF(200, 100), QPointF(200, 100), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window.get(), &event);
    }

    // Members are destroyed in reverse order, so the window goes first, while the host and the
    // list its audio writes to still exist. Keep it declared after both.
    RecordingHost host;
    std::vector<std::string> audio;
    std::unique_ptr<SceneMetalWidget> window;
};

TEST_F(SceneMetalWidgetTest, WheelZoomStepsFloorAndHorizontalWheelsWaitForAVerticalOne)
{
    QSignalSpy moved(window.get(), &SceneMetalWidget::onMouseWheelMove);
    wheel({0, 1});
    EXPECT_FLOAT_EQ(window->zoomFactor(), 1.05f);
    // Only the direction counts, not the distance: a delta of 1 and one of 360 each multiply the
    // factor by 1.05, giving 1.1025 after both.
    wheel({0, 360});
    EXPECT_FLOAT_EQ(window->zoomFactor(), 1.05f * 1.05f);
    window->setZoom(ZoomCustom, 0.105f);
    // A step down multiplies by 0.95: 0.105 × 0.95 = 0.09975, which is raised to the floor of 0.1.
    wheel({0, -120});
    EXPECT_FLOAT_EQ(window->zoomFactor(), 0.1f) << "never below 0.1";
    int const before = moved.count();
    // The factor still takes a step up, 0.1 × 1.05 = 0.105, though no signal reports it. The next
    // vertical wheel then reports both steps together: 0.105 × 1.05 = 0.11025.
    wheel({120, 0});
    EXPECT_EQ(moved.count(), before) << "a horizontal wheel emits nothing";
    EXPECT_FLOAT_EQ(window->zoomFactor(), 0.105f);
    wheel({0, 120});
    EXPECT_EQ(moved.count(), before + 1);
    EXPECT_FLOAT_EQ(moved.last().at(0).toFloat(), 0.105f * 1.05f);

    // Mode 4 brings its own factor, 1.25, and the 0 passed along is not used.
    window->setZoom(ZoomMode(4), 0);
    EXPECT_FLOAT_EQ(window->zoomFactor(), 1.25f);
    window->setZoom(ZoomMode(13), 0);
    EXPECT_FLOAT_EQ(window->zoomFactor(), 1.25f) << "modes above 12 keep the factor";
}

// A fit stores the factor in the custom zoom's unit (decoded pixels per window pixel), so one notch
// after it enlarges the fitted picture by 5 % and the readout says what the fit showed, times 1.05.
TEST_F(SceneMetalWidgetTest, OneWheelNotchAfterAFitEnlargesTheFittedPictureByFivePercent)
{
    showFrame(64, 32);
    auto const scale = [&] {
        return window->scene()->withCamera([](Camera& camera) { return camera.scale(); });
    };
    struct Case
    {
        ZoomMode fit;
        float shownFactor; // window pixels per decoded pixel at the fit: a 64×32 picture in 400×200
    };
    // The picture and the window are both twice as wide as high, so all three fits come to the
    // same 6.25 window pixels per decoded pixel.
    for (Case const c : {Case{ZoomFitBoth, 400.0f / 64.0f}, Case{ZoomFitWidth, 400.0f / 64.0f},
                         Case{ZoomFitHeight, 200.0f / 32.0f}}) {
        SCOPED_TRACE(int(c.fit));
        window->setZoom(c.fit, 0);
        float const fitted = scale();
        EXPECT_FLOAT_EQ(window->zoomFactor(), c.shownFactor);
        // A new spy for each fit starts its count at zero, so the single signal expected below
        // belongs to this notch.
        QSignalSpy moved(window.get(), &SceneMetalWidget::onMouseWheelMove);
        wheel({0, 120});
        EXPECT_FLOAT_EQ(scale(), fitted * 1.05f);
        ASSERT_EQ(moved.count(), 1);
        EXPECT_FLOAT_EQ(moved.last().at(0).toFloat(), c.shownFactor * 1.05f);
        wheel({0, -120});
        // Up and down do not cancel out: 1.05 × 0.95 = 0.9975, so the view ends slightly smaller
        // than the fit.
        EXPECT_FLOAT_EQ(scale(), fitted * 1.05f * 0.95f);
    }
}

// A fit chosen before the viewer takes its final size (a clip first opened, the panels still laying out)
// fits the view it ends up with; the first notch then enlarges what is shown by 5 %, as later ones do.
TEST_F(SceneMetalWidgetTest, TheFirstNotchAfterTheViewerResizesEnlargesByFivePercent)
{
    window->setZoom(ZoomFitBoth, 0);
    showFrame(64, 32);
    auto const scale = [&] {
        return window->scene()->withCamera([](Camera& camera) { return camera.scale(); });
    };
    // Neither size has the picture's 2:1 shape, so the camera's aspect changes each time: 360 /
    // 640 = 0.5625, then 250 / 300 ≈ 0.833.
    for (QSize const size : {QSize(640, 360), QSize(300, 250)}) {
        SCOPED_TRACE(size.width());
        // The fit is chosen while the window still has its old size. A factor kept from this
        // moment would be out of date after the resize, and the first notch would jump.
        window->setZoom(ZoomFitBoth, 0);
        window->resize(size);
        // The new size reaches the camera through the event loop, which qWaitFor keeps running.
        // Reading the scale earlier could give the fit of the old size.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return window->scene()->withCamera([](Camera& camera) { return camera.aspect(); }) ==
                       float(size.height()) / float(size.width());
            },
            60000));
        float const fitted = scale();
        QSignalSpy moved(window.get(), &SceneMetalWidget::onMouseWheelMove);
        wheel({0, 120});
        EXPECT_FLOAT_EQ(scale(), fitted * 1.05f);
        // The second notch builds on the first: 1.05 × 1.05 = 1.1025 times the fit.
        wheel({0, 120});
        EXPECT_FLOAT_EQ(scale(), fitted * 1.05f * 1.05f);
    }
}

TEST_F(SceneMetalWidgetTest, PicksOnThePictureAndTheColourMatchSequence)
{
    showFrame(64, 32);
    QSignalSpy white(window.get(), &SceneMetalWidget::handleWhiteBalance);
    window->startWhiteBalancePicking();
    // Starting works as a switch: the first call begins picking, the second ends it, and the
    // third, below, begins it again for the click.
    window->startWhiteBalancePicking();
    EXPECT_FALSE(window->isPickingWhiteBalance()) << "a second start ends picking";
    window->startWhiteBalancePicking();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(200, 100));
    ASSERT_EQ(white.count(), 1);
    // Picks are reported as fractions of the picture, so a click at the window's centre gives
    // about (0.5, 0.5).
    QPointF const p = white.first().at(0).toPointF();
    EXPECT_NEAR(p.x(), 0.5, 0.02);
    EXPECT_NEAR(p.y(), 0.5, 0.05);

    QSignalSpy left(window.get(), &SceneMetalWidget::colorMatchLeftEyePicked);
    QSignalSpy match(window.get(), &SceneMetalWidget::handleColorMatch);
    // The sequence is followed through the active frame type: 3 while the first point is awaited,
    // 4 while the second is, then back to the type it began on. The first click emits only the
    // left-eye signal; the second emits the match with both points.
    window->startColorMatchPicking();
    EXPECT_EQ(window->videoQuad()->requestedParams().activeFrameType, 3);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(window->videoQuad()->requestedParams().activeFrameType, 4);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(250, 100));
    ASSERT_EQ(match.count(), 1);
    // The points come in the order they were clicked: window x 150 first, then 250.
    EXPECT_LT(match.first().at(0).toPointF().x(), match.first().at(1).toPointF().x());
    EXPECT_EQ(window->videoQuad()->requestedParams().activeFrameType, 1) << "began on frame type 1";
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(250, 100));
    EXPECT_EQ(match.count(), 1) << "a third release does nothing more";
}

TEST_F(SceneMetalWidgetTest, APlainDragPansTheView)
{
    showFrame(64, 32);
    auto const eye = [&] {
        return window->scene()->withCamera([](Camera& camera) {
            float position[3];
            camera.getEyePosition(position);
            return position[0];
        });
    };
    float const before = eye();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(200, 100));
    // The drag is purely horizontal, so the eye's x is enough to show the pan.
    QTest::mouseMove(window.get(), QPoint(240, 100));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(240, 100));
    EXPECT_NE(eye(), before) << "no crop guides: the drag pans";
}

// The window position whose image point has this x on the picture's middle row.
QPoint windowPointAt(SceneMetalWidget& window, double nx)
{
    // Scans the middle row from the left and takes the first column that reaches nx, which relies
    // on image x growing with window x. The inside flag is not consulted, and if no column reaches
    // nx the result is (0, 0).
    for (int x = 0; x < window.width(); ++x) {
        bool inside = false;
        if (window.imagePoint(QPointF(x, window.height() / 2.0), inside).x() >= nx)
            return QPoint(x, window.height() / 2);
    }
    return {};
}

TEST_F(SceneMetalWidgetTest, CropHandlesEditWhilePausedAndFlippedFramingsPan)
{
    showFrame(64, 32);
    // Ten frames, and the slug covers 0 to 9, so the quad has a clip under the frame it shows.
    auto clip = boost::make_shared<pellix::test::TimelineTestClip>(10);
    auto timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    timeline->AppendNewTrack(TIMELINE::TrackVideo, true)
        ->Insert(boost::make_shared<TIMELINE::Slug>(clip, 0, 0, 9));
    window->videoQuad()->setTimeline(timeline, 0, false);
    window->videoQuad()->updatePlaybackParameters();

    auto framing = boost::make_shared<ClipFramingSettings>();
    framing->setCropEnabled(true);
    framing->setCropSetting(ClipFramingSettings::CustomCrop);
    framing->setCropSourceWidth(64);
    framing->setCropSourceHeight(32);
    // In the 64 × 32 source this crop spans x 16 to 48 and y 8 to 24, a quarter to three quarters
    // each way. Its left edge is therefore at 16 / 64 = 0.25, and the middle row crosses that edge
    // well away from the corners.
    framing->setCropOriginX(16);
    framing->setCropOriginY(8);
    framing->setCropWidth(32);
    framing->setCropHeight(16);
    QSignalSpy changed(window.get(), &SceneMetalWidget::framingChanged);
    window->onFramingChanged(framing);
    EXPECT_TRUE(window->cropGuidesShown());
    EXPECT_TRUE(window->framingEditable());
    EXPECT_EQ(changed.count(), 0) << "loading settings never echoes";

    QPoint const edge = windowPointAt(*window, 0.25);
    // The move comes before the press because the hovered region is set by mouse moves.
    QTest::mouseMove(window.get(), edge); // hover: the left edge
    EXPECT_EQ(window->hoverRegion(), ViewFramingContext::RegionLeft);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, edge);
    QPoint const to = windowPointAt(*window, 0.3);
    QTest::mouseMove(window.get(), to);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to);
    // One drag may report more than once, so only the last report is compared: 0.3 × 64 = 19.2,
    // about 19. The tolerance of 1 covers the rounding to whole window and source pixels.
    ASSERT_GE(changed.count(), 1);
    EXPECT_NEAR(changed.last().at(0).toInt(), 19, 1) << "the crop's new left edge in source pixels";

    // A flipped framing is not editable: the same drag pans.
    framing->setFlipHorizontally(true);
    // The settings object was changed in place, so the window has to be told again before it takes
    // the flip into account.
    window->onFramingChanged(framing);
    EXPECT_FALSE(window->framingEditable());
    int const before = changed.count();
    QTest::mouseMove(window.get(), edge);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(window.get(), to);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to);
    EXPECT_EQ(changed.count(), before);

    // Empty settings switch the crop guides off.
    window->onFramingChanged({});
    EXPECT_FALSE(window->videoQuad()->requestedParams().showCropGuides);
}

TEST_F(SceneMetalWidgetTest, DoubleClicksPixelMaskingAndKeys)
{
    showFrame(64, 32);
    QSignalSpy doubleClick(window.get(), &SceneMetalWidget::onMouseDoubleClick);
    QSignalSpy escape(window.get(), &SceneMetalWidget::turnOffPixelMaskEditing);
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(doubleClick.count(), 1);
    // With masking off, Escape does not ask for mask editing to end, but the key still reaches the
    // host.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(escape.count(), 0) << "Escape with pixel masking off";
    ASSERT_FALSE(host.keys.empty());
    EXPECT_EQ(host.keys.back(), Qt::Key_Escape);
    // Switching masking on needs a clip at the displayed frame: without one it stays off and stopped.
    window->onPixelMaskingEnabled(true);
    EXPECT_FALSE(window->isPixelMaskingEnabled());
}

TEST_F(SceneMetalWidgetTest, HideStopsBothThreadsAndShowRestartsThem)
{
    showFrame(64, 32);
    EXPECT_TRUE(window->scene()->isRenderThreadRunning());
    // The exposure came first, so the precache waits for the viewer to enable it.
    EXPECT_FALSE(window->videoQuad()->isCacheRunning());
    window->enableCache();
    EXPECT_TRUE(pellix::test::eventually([&] { return window->videoQuad()->isCacheRunning(); }));
    // Hiding has to stop both threads by the time its events are processed, so the checks below do
    // not poll. Starting again may take a while and is waited for.
    window->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->scene()->isRenderThreadRunning());
    EXPECT_FALSE(window->videoQuad()->isCacheRunning());
    // Showing the window again brings the precache back without a second enableCache call.
    window->show();
    EXPECT_TRUE(pellix::test::eventually([&] {
        QCoreApplication::processEvents();
        return window->scene()->isRenderThreadRunning() && window->videoQuad()->isCacheRunning();
    }));
    // Nothing is asserted after this: the resize only has to get through while both threads run.
    window->resize(300, 150);
    QCoreApplication::processEvents();
}

TEST_F(SceneMetalWidgetTest, PlayOnTheLastFrameStartsAudioAtZero)
{
    window->play();
    // The list must hold something before back() may be called on it.
    ASSERT_FALSE(audio.empty());
    EXPECT_EQ(audio.back(), "play 0");
    // Pausing the window reaches the audio as a stop, and the quad's state becomes Paused as well.
    window->pause();
    EXPECT_EQ(audio.back(), "stop");
    EXPECT_EQ(window->videoQuad()->getSceneState(), Paused);
}

} // namespace
