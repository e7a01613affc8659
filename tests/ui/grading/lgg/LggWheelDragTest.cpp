// The wheel drag hides the pointer and puts it back to the wheel's centre after every step: that needs a
// window system, so the program starts a private Xvfb and runs Qt's xcb platform on it. Without Xvfb the
// cases skip.
#include "LggTestFixture.h"

#include "support/XvfbDisplay.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

namespace {

std::unique_ptr<pellix::test::XvfbDisplay>& display()
{
    static std::unique_ptr<pellix::test::XvfbDisplay> xvfb;
    return xvfb;
}

class LggXvfbEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        display() = std::make_unique<pellix::test::XvfbDisplay>("1280x800x24");
        if (!display()->running())
            return;
        ::setenv("DISPLAY", display()->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        gradingtest::app("test_ui_grading_lgg_xvfb");
    }
    void TearDown() override
    {
        testapplication::holder().reset();
        display().reset();
    }
};

::testing::Environment* const s_lggXvfb = ::testing::AddGlobalTestEnvironment(new LggXvfbEnvironment);

class LggWheelDragTest : public LggPanelsFixture
{
protected:
    LggWheelDragTest() : LggPanelsFixture("test_ui_grading_lgg_xvfb") {}

    void SetUp() override
    {
        if (!display()->running())
            GTEST_SKIP() << "Xvfb cannot be started here";
        LggPanelsFixture::SetUp();
    }
};

TEST_F(LggWheelDragTest, ATwoSecondDragIsManyLiveUpdatesAndOneDeltaFromTheClipsTriple)
{
    window->move(100, 100);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    LiftGammaGainColorWheel* const wheel = liftWheel();
    QPoint const centre(wheel->width() / 2, wheel->height() / 2);
    QSignalSpy live(sliders->lift(), &LggRgbWidget::rgbFromWheelChanged);
    QSignalSpy delta(sliders->lift(), &LggRgbWidget::rgbDelta);
    QSignalSpy started(controller.get(), &ColorCorrection::colorCorrectionStarted);

    gradingtest::sendMouse(wheel, QEvent::MouseButtonPress, centre + QPoint(20, 0), Qt::LeftButton);
    EXPECT_EQ(wheel->cursor().shape(), Qt::BlankCursor);
    QElapsedTimer clock;
    clock.start();
    int moves = 0;
    while (clock.elapsed() < 2000) {
        // Each step is measured from the centre the pointer was put back to.
        gradingtest::sendMouse(wheel, QEvent::MouseMove, centre + QPoint(2, -1), Qt::LeftButton);
        ++moves;
        QTest::qWait(20);
        if (moves == 5) {
            EXPECT_EQ(QCursor::pos(), wheel->mapToGlobal(centre));
        }
    }
    gradingtest::sendMouse(wheel, QEvent::MouseButtonRelease, centre + QPoint(2, -1), Qt::NoButton);
    QElapsedTimer sinceRelease;
    sinceRelease.start();

    EXPECT_GE(live.count(), moves - 1);
    EXPECT_GT(live.count(), 30);
    EXPECT_EQ(delta.count(), 0);
    EXPECT_EQ(started.count(), 1);
    // The dot moved right and up, and the pointer lands on it.
    QPointF const dot = wheel->position();
    EXPECT_GT(dot.x(), 0.1);
    EXPECT_GT(dot.y(), 0.05);
    QTest::qWait(50);
    QPoint const onDot(static_cast<int>(wheel->width() / 2 + wheel->width() * dot.x()),
                       static_cast<int>(wheel->height() / 2 - wheel->height() * dot.y()));
    EXPECT_EQ(QCursor::pos(), wheel->mapToGlobal(onDot));

    ASSERT_TRUE(delta.wait(60000));
    // 500 ms after the last move, which came 20 ms before the release; coarse timers may fire 5 % early.
    EXPECT_GE(sinceRelease.elapsed(), 430);
    QTest::qWait(700);
    ASSERT_EQ(delta.count(), 1);
    expectTriple(delta[0][0].value<QVector<float>>(), {0.1f, 0.2f, 0.3f}, 1e-6f);
    expectTriple(delta[0][1].value<QVector<float>>(), lookLift(), 1e-6f);
    ASSERT_EQ(stack().count(), 1);
    stack().undo();
    expectTriple(lookLift(), {0.1f, 0.2f, 0.3f}, 1e-6f);
}

} // namespace
