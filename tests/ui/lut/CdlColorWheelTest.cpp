/*
 * Drives a colour wheel widget with real mouse events and checks the cursor it holds, the red,
 * green and blue it emits, and the bias slider paired with it. The fixture shows a 138 pixel
 * square wheel, so its centre is (69, 69) and a drag of 138 pixels is one width. Expected colours
 * come from the same conversion functions the widget's maths is built around, or from small sums
 * worked by hand. Signal spies tell user edits, which emit, from values loaded into the wheel,
 * which must stay silent.
 */
#include "ui/lut/CdlColorWheel.h"

#include "ui/lut/CdlSliderWidget.h"

#include "tests/ui/lut/LutUiTestApplication.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CdlColorWheelTest : public ::testing::Test
{
protected:
    // Declared ahead of the widgets because members are built in order and a QWidget needs the
    // application to exist first.
    WithLutUiApplication app;

    void SetUp() override
    {
        wheel.resize(138, 138);
        // The range has to reach -1, the bias that black gives at slope.
        bias.setLimits(-1.0f, 1.0f, 0.0f);
        wheel.setSlider(&bias);
        wheel.show();
        // The drags below go through windowHandle(), which is null until the native window has
        // been created.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wheel));
    }

    // A press away from the centre, then one move of dxPixels to the right.
    void drag(int dxPixels, Qt::KeyboardModifiers modifiers)
    {
        QPoint const start(20, 40);
        QTest::mousePress(wheel.windowHandle(), Qt::LeftButton, modifiers, start);
        move(start + QPoint(dxPixels, 0), modifiers);
        // The pointer was parked at the centre after the move, so the release comes from there.
        QTest::mouseRelease(wheel.windowHandle(), Qt::LeftButton, modifiers, QPoint(69, 69));
    }

    // Moves go through the window so that they carry the held button and modifiers, as a real drag does.
    void move(QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseEvent(QTest::MouseMove, wheel.windowHandle(), Qt::LeftButton, modifiers, to);
    }

    // Declared before the wheel, so it is destroyed after the wheel that was handed its address.
    CdlSliderWidget bias{"", SliderTypes::Flat};
    CdlColorWheel wheel{Cdl::Slope, false};
};

TEST_F(CdlColorWheelTest, DragOfOneWidthMovesByTheModifierSpeed)
{
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        // Cursor travel expected for a drag of one full width. With Control and Shift both held,
        // Control's speed wins.
        float step;
    } const cases[] = {{Qt::NoModifier, 0.025f},
                       {Qt::ShiftModifier, 0.0025f},
                       {Qt::ControlModifier, 0.005f},
                       {Qt::ControlModifier | Qt::ShiftModifier, 0.005f}};
    for (Case const& c : cases)
    {
        // moveXY is relative, so moving by the negated position recentres the wheel between cases.
        // The spies are made afterwards and do not count this move.
        wheel.moveXY(-wheel.cursorX(), -wheel.cursorY());
        QSignalSpy started(&wheel, &CdlColorWheel::editingStarted);
        QSignalSpy finished(&wheel, &CdlColorWheel::editingFinished);
        QSignalSpy rgb(&wheel, &CdlColorWheel::rgbChanged);
        drag(wheel.width(), c.modifiers);
        EXPECT_NEAR(wheel.cursorX(), c.step, 1e-6) << int(c.modifiers);
        EXPECT_NEAR(wheel.cursorY(), 0.0f, 1e-6);
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(finished.count(), 1);
        ASSERT_FALSE(rgb.isEmpty());
        float r = 0, g = 0, b = 0;
        CdlConversions::xyToRgb(c.step, 0, 0, r, g, b, false, Cdl::Slope);
        EXPECT_NEAR(rgb.last().at(0).toFloat(), r, 1e-6);
        EXPECT_NEAR(rgb.last().at(2).toFloat(), b, 1e-6);
    }
}

TEST_F(CdlColorWheelTest, PressWithoutMotionMovesNothingAndAltClickResets)
{
    wheel.moveXY(0.2, 0.1);
    QSignalSpy rgb(&wheel, &CdlColorWheel::rgbChanged);
    QTest::mouseClick(&wheel, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_FLOAT_EQ(wheel.cursorX(), 0.2f);
    EXPECT_FLOAT_EQ(wheel.cursorY(), 0.1f);
    EXPECT_TRUE(rgb.isEmpty());

    bias.setValue(0.5f);
    QTest::mouseClick(&wheel, Qt::LeftButton, Qt::AltModifier, QPoint(30, 30));
    EXPECT_EQ(wheel.cursorX(), 0.0f);
    EXPECT_EQ(wheel.cursorY(), 0.0f);
    // At the centre all three slopes are 1 + bias, here 1 + 0.5 = 1.5, so the reset leaves the
    // bias alone.
    ASSERT_EQ(rgb.count(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rgb.first().at(i).toFloat(), 1.5f, 1e-6);
}

TEST_F(CdlColorWheelTest, OvershootBeyondTheRimMustBeUndoneFirst)
{
    // Starts 0.01 short of the rim at 0.5, less than the 0.025 that one width adds.
    wheel.moveXY(0.49, 0.0);
    QTest::mousePress(wheel.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 69));
    move(QPoint(20 + 138, 69)); // +0.025: 0.515 held, 0.5 shown
    EXPECT_NEAR(wheel.cursorX(), 0.5f, 1e-6);
    // Parked at the centre after each move, the next move is measured from there: half a width back.
    move(QPoint(0, 69)); // 0.5025, still on the rim
    EXPECT_NEAR(wheel.cursorX(), 0.5f, 1e-6);
    move(QPoint(1, 69)); // 0.5025 - 68 / 138 * 0.025
    // 68 / 138 * 0.025 is about 0.0123, giving 0.4902. Had the overshoot been dropped at the rim,
    // the cursor would stand near 0.4752.
    EXPECT_NEAR(wheel.cursorX(), 0.5025f - 68.0f / 138.0f * 0.025f, 1e-6);
    QTest::mouseRelease(wheel.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(69, 69));
}

TEST_F(CdlColorWheelTest, SetFromRgbPlacesCursorAndBiasSilently)
{
    QSignalSpy rgb(&wheel, &CdlColorWheel::rgbChanged);
    wheel.setFromRgb(3.0f, 0.0f, 0.0f);
    EXPECT_NEAR(std::hypot(wheel.cursorX(), wheel.cursorY()), 0.5f, 1e-6);
    EXPECT_NEAR(bias.getValue(), 0.0f, 1e-6);
    wheel.setFromRgb(1.2f, 1.0f, 1.0f);
    // The bias is the mean less 1: 3.2 / 3 - 1 = 0.0667.
    EXPECT_NEAR(bias.getValue(), 0.067f, 1e-6); // the slider keeps three decimals
    EXPECT_TRUE(rgb.isEmpty());

    wheel.setFromRgb(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(wheel.cursorX(), 0.0f);
    EXPECT_FLOAT_EQ(bias.getValue(), -1.0f);
    EXPECT_TRUE(rgb.isEmpty());

    // A bias change that does not come from the wheel re-emits the triple.
    bias.setValue(0.25f);
    wheel.onBiasChanged(0.25f);
    // One emission in total for the two calls above.
    ASSERT_EQ(rgb.count(), 1);
    EXPECT_NEAR(rgb.first().at(1).toFloat(), 1.25f, 1e-6);
}

TEST(CdlColorWheelAlone, WithoutBiasSliderMovesButEmitsNothing)
{
    lutUiApplication();
    CdlColorWheel wheel(Cdl::Offset, false);
    QSignalSpy rgb(&wheel, &CdlColorWheel::rgbChanged);
    // Clamped to the rim even with no slider attached.
    wheel.moveXY(0.8, 0.0);
    EXPECT_NEAR(wheel.cursorX(), 0.5f, 1e-6);
    wheel.onBiasChanged(1.0f);
    EXPECT_TRUE(rgb.isEmpty());
}

TEST_F(CdlColorWheelTest, DisablingTakesTheBiasSliderAlongAndStopsDrags)
{
    wheel.setEnabled(false);
    EXPECT_FALSE(bias.getSlider()->isEnabled());
    drag(wheel.width(), Qt::NoModifier);
    EXPECT_EQ(wheel.cursorX(), 0.0f);
    wheel.setEnabled(true);
    EXPECT_TRUE(bias.getSlider()->isEnabled());
}

TEST_F(CdlColorWheelTest, GrabShowsCentreDotAndRimHues)
{
    QImage const image = wheel.grab().toImage();
    // Holds at a device pixel ratio of 1, which the pixel positions below also rely on.
    ASSERT_EQ(image.size(), QSize(138, 138));
    EXPECT_EQ(QColor(image.pixel(69, 69)), QColor(219, 219, 219));

    double const radius = 138 * 0.5 - 2.5;
    for (int a = 0; a < 360; a += 10)
    {
        double const rad = a * M_PI / 180.0;
        // Image rows grow downwards while the wheel's y grows upwards, hence the minus.
        QPoint const px(static_cast<int>(std::lround(69 + radius * std::cos(rad))),
                        static_cast<int>(std::lround(69 - radius * std::sin(rad))));
        float r = 0, g = 0, b = 0;
        CdlConversions::xyToRgb(static_cast<float>(0.5 * std::cos(rad)), static_cast<float>(0.5 * std::sin(rad)),
                                0.0f, r, g, b, false, Cdl::Slope);
        float h = 0, s = 0, v = 0;
        CdlConversions::rgbToHsv(r, g, b, h, s, v);
        double const shown = QColor(image.pixel(px)).hueF() * 360.0;
        double diff = std::fabs(shown - h);
        // Hues wrap: 359 against 1 differs by 358, which becomes 2.
        diff = std::min(diff, 360.0 - diff);
        EXPECT_LT(diff, 4.0) << "angle " << a << " shown " << shown << " expected " << h;
    }
}

} // namespace
