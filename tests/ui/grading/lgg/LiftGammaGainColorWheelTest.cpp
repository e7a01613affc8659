/*
 * Drives one wheel widget and the bias slider joined to it, the way a user and a caller would: by
 * mouse events, by direct moves, by a triple to show and by painting. A change goes in as a dot
 * position or a bias and comes out as rgbChanged, which needs both parts, so the fixture joins the
 * slider before any test runs. The paint test also rests on the fixture's fixed size, as its
 * coordinates are worked out for 138 pixels.
 */
#include "ui/grading/lgg/LiftGammaGainColorWheel.h"
#include "tests/ui/grading/GradingTestSupport.h"
#include "ui/grading/lgg/LggSliderWidget.h"

#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class LiftGammaGainColorWheelTest : public ::testing::Test
{
protected:
    // The slider is bound last, once its limits are set. The range of -1 to 1 holds the biases 0.3
    // and 0.5 that the tests use.
    LiftGammaGainColorWheelTest()
    {
        // The slider's parts belong to the grid they are laid out in.
        bias.addToLayout(&biasGrid, 0, 0);
        wheel.setFixedSize(138, 138);
        bias.setLimits(-1.0f, 1.0f, 0.0f);
        wheel.setSlider(&bias);
    }

    // Declared first, so it is built before the widgets below and destroyed after them; Qt widgets
    // need a living application object.
    gradingtest::WithApplication application{"test_ui_grading_lgg"};
    LiftGammaGainColorWheel wheel{Lgg::Gain};
    QWidget biasHost;
    QGridLayout biasGrid{&biasHost};
    LggSliderWidget bias{QString(), SliderTypes::Flat};
};

TEST_F(LiftGammaGainColorWheelTest, AltPressPutsTheDotAtTheCentre)
{
    // Starts off the centre with a bias, so the reset of the dot is visible and a lost bias would
    // show in the triple.
    wheel.moveXY(0.2, -0.1);
    bias.setValue(0.3f);
    QSignalSpy rgb(&wheel, &LiftGammaGainColorWheel::rgbChanged);
    QSignalSpy started(&wheel, &LiftGammaGainColorWheel::editingStarted);
    // (20, 30) lies far from the centre (69, 69), so a dot at (0, 0) cannot come from following
    // the pointer.
    gradingtest::sendMouse(&wheel, QEvent::MouseButtonPress, {20, 30}, Qt::LeftButton, Qt::AltModifier);
    gradingtest::sendMouse(&wheel, QEvent::MouseButtonRelease, {20, 30}, Qt::NoButton, Qt::AltModifier);
    EXPECT_EQ(wheel.position(), QPointF(0, 0));
    EXPECT_EQ(started.count(), 1);
    ASSERT_GE(rgb.count(), 1);
    // The neutral colour at the current bias.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(rgb.last()[channel].toFloat(), 1.3f, 1e-4f);
}

TEST_F(LiftGammaGainColorWheelTest, MovesStayInTheDiscAlongTheirDirection)
{
    // (0.6, 0.8) has length 1 and the disc's radius is 0.5, so both parts are halved to (0.3,
    // 0.4). Clamping each axis by itself would give (0.5, 0.5) and turn the direction.
    wheel.moveXY(0.6, 0.8);
    EXPECT_NEAR(wheel.position().x(), 0.3, 1e-6);
    EXPECT_NEAR(wheel.position().y(), 0.4, 1e-6);
    // Shown triples move the dot and the bias without emitting.
    QSignalSpy rgb(&wheel, &LiftGammaGainColorWheel::rgbChanged);
    wheel.setFromRgb(1.5f, 1.5f, 1.5f);
    EXPECT_EQ(wheel.position(), QPointF(0, 0));
    EXPECT_FLOAT_EQ(bias.getValue(), 0.5f);
    EXPECT_EQ(rgb.count(), 0);
}

TEST_F(LiftGammaGainColorWheelTest, AWheelWithoutABiasSliderEmitsNothing)
{
    LiftGammaGainColorWheel alone(Lgg::Lift);
    QSignalSpy rgb(&alone, &LiftGammaGainColorWheel::rgbChanged);
    alone.moveXY(0.1, 0.0);
    alone.onBiasChanged(0.2f);
    EXPECT_NEAR(alone.position().x(), 0.1, 1e-6);
    EXPECT_EQ(rgb.count(), 0);
}

// The wheel's picture against one painted here: a ring of hue dots, the grey disc and the dot.
TEST_F(LiftGammaGainColorWheelTest, PaintsTheRingAndTheDot)
{
    wheel.moveXY(0.25, 0.0);
    QImage const grabbed = wheel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The background alone: the ring of hue dots, the grey disc and the dark centre, on transparency.
    auto paintBackground = [](QImage& image) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // 69 - 2.5 = 66.5, so the hue dots, themselves 2.5 in radius, just touch the picture's
        // edge.
        double const r = 138 * 0.5 - 2.5;
        for (int a = 0; a < 360; a += 2) {
            double const rad = a * M_PI / 180.0;
            p.setBrush(QColor::fromHsv((a + 250) % 360, 255, 255));
            // y up: screen y is the centre minus the rise.
            p.drawEllipse(QPointF(69 + r * std::cos(rad), 69 - r * std::sin(rad)), 2.5, 2.5);
        }
        p.setBrush(QColor(95, 95, 95));
        p.drawEllipse(QPointF(69, 69), r - 2.5, r - 2.5);
        p.setBrush(QColor(0, 0, 0, 128));
        p.drawEllipse(QPointF(69, 69), 5, 5);
    };
    auto differingPixels = [](QImage const& one, QImage const& other) {
        int count = 0;
        for (int y = 0; y < 138; ++y)
            for (int x = 0; x < 138; ++x) {
                QColor const a = one.pixelColor(x, y);
                QColor const b = other.pixelColor(x, y);
                // Differences are summed over four channels: 15 in each makes 60 and still passes,
                // which leaves room for antialiased edges.
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                        std::abs(a.blue() - b.blue()) + std::abs(a.alpha() - b.alpha()) >
                    60)
                    ++count;
            }
        return count;
    };
    QImage background(138, 138, QImage::Format_ARGB32);
    background.fill(Qt::transparent);
    paintBackground(background);
    EXPECT_LT(
        differingPixels(wheel.background().toImage().convertToFormat(QImage::Format_ARGB32), background), 40);

    QImage expected(138, 138, QImage::Format_ARGB32);
    expected.fill(wheel.palette().color(QPalette::Window));
    paintBackground(expected);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(132, 132, 132));
        p.drawEllipse(QPointF(69 + 0.25 * 138, 69), 5, 5);
        p.setBrush(QColor(219, 219, 219));
        p.drawEllipse(QPointF(69 + 0.25 * 138, 69), 2.5, 2.5);
    }
    EXPECT_LT(differingPixels(grabbed, expected), 40);
    // Hue 250 at angle 0 (right), hue 340 straight up.
    EXPECT_NEAR(grabbed.pixelColor(69 + 66, 69).hue(), 250, 2);
    EXPECT_NEAR(grabbed.pixelColor(69, 3).hue(), 340, 2);
    // The dot's centre is at x = 69 + 34.5 = 103.5, the middle of pixel 103, so the colour there
    // is unblended and can be compared exactly.
    EXPECT_EQ(grabbed.pixelColor(69 + 34, 69), QColor(219, 219, 219));

    // The background is made once, at the first paint's size.
    QSize const first = wheel.background().size();
    wheel.setFixedSize(200, 200);
    (void)wheel.grab();
    EXPECT_EQ(wheel.background().size(), first);
}

} // namespace
