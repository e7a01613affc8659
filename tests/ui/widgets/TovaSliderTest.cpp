/*
 * Checks how TovaSlider treats the wheel and Alt clicks, how the factory picks a slider class by
 * number, the gradient pictures, and the frames of SpinWheel. The slider tests show their widget
 * first and then send it real events, because focus decides who gets the wheel. The spinning test
 * samples the frame number on a timer until it has seen a wrap.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/SpinWheel.h"
#include "ui/widgets/TovaSlider.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

namespace {

TEST_F(WidgetsTest, UnfocusedSliderPassesTheWheelOnUntilClicked)
{
    auto* slider = new TovaSlider(nullptr, true);
    slider->setRange(0, 100);
    slider->setValue(50);
    ScrollHost host(slider);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.area));
    // The code's 150 pixels give way to the application style sheet's 142 and its 2-pixel margins.
    EXPECT_EQ(slider->width(), 146);
    // StrongFocus takes focus by Tab and by click but not by the wheel, so scrolling past can't
    // make the slider focused.
    EXPECT_EQ(slider->focusPolicy(), Qt::StrongFocus);

    EXPECT_FALSE(sendWheel(slider, QPoint(0, -120)));
    EXPECT_EQ(slider->value(), 50);

    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, slider->height() / 2));
    ASSERT_TRUE(slider->hasFocus());
    EXPECT_EQ(slider->focusPolicy(), Qt::WheelFocus);
    // Read back after the click, because pressing beside the handle may itself move the slider.
    int const afterClick = slider->value();

    // Focused: a vertical wheel does nothing at all, a horizontal one moves the slider.
    EXPECT_TRUE(sendWheel(slider, QPoint(0, -120)));
    EXPECT_EQ(slider->value(), afterClick);
    QSignalSpy wheel(slider, &TovaSlider::wheelMoved);
    sendWheel(slider, wheelRight());
    EXPECT_NE(slider->value(), afterClick);
    ASSERT_EQ(wheel.count(), 1);
    // Carries the value from before the move, whereas TovaSpinBox's signal of the same name
    // carries the one after it.
    EXPECT_EQ(wheel.at(0).at(0).toInt(), afterClick);

    slider->setIgnoreUnfocusedWheel(false);
    EXPECT_EQ(slider->focusPolicy(), Qt::WheelFocus);
    EXPECT_FALSE(slider->shouldIgnoreUnfocusedWheel());
}

TEST_F(WidgetsTest, AltClickOnASliderMovesNothing)
{
    TovaSlider slider(nullptr, false);
    slider.setRange(0, 100);
    slider.setValue(10);
    slider.resize(150, 20);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy option(&slider, &TovaSlider::optionClicked);
    QSignalSpy press(&slider, &TovaSlider::mousePress);
    // Near the right end of a slider 150 wide and far from value 10, so that a jump to the click
    // would show.
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::AltModifier, QPoint(140, 10));
    EXPECT_EQ(option.count(), 1);
    EXPECT_EQ(press.count(), 0);
    EXPECT_EQ(slider.value(), 10);
    // Checked beside value() because with tracking off the handle can move while the value stays.
    EXPECT_EQ(slider.sliderPosition(), 10);

    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(140, 10));
    EXPECT_EQ(press.count(), 1);
}

TEST_F(WidgetsTest, SliderFactoryMakesEachKindByNumber)
{
    // Listed in the order of the SliderType numbers, as the index is the number: 5 has to give
    // TovaSliderKelvin.
    char const* const names[] = {"TovaSliderRed",   "TovaSliderGreen",  "TovaSliderBlue", "TovaSliderLeft",
                                 "TovaSliderRight", "TovaSliderKelvin", "TovaSliderTint", "TovaSliderGrey",
                                 "TovaSliderFlat",  "TovaSliderShort"};
    for (int kind = 0; kind < 10; ++kind) {
        std::unique_ptr<TovaSlider> slider(
            SliderFactory::create(static_cast<SliderTypes::SliderType>(kind), nullptr, true));
        ASSERT_NE(slider, nullptr) << kind;
        EXPECT_STREQ(slider->metaObject()->className(), names[kind]);
        EXPECT_TRUE(slider->shouldIgnoreUnfocusedWheel());
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    }
    // The numbers just outside 0..9 give null instead of some default slider.
    EXPECT_EQ(SliderFactory::create(static_cast<SliderTypes::SliderType>(10), nullptr, true), nullptr);
    EXPECT_EQ(SliderFactory::create(static_cast<SliderTypes::SliderType>(-1), nullptr, true), nullptr);
}

TEST_F(WidgetsTest, SliderPicturesHaveTheirSizes)
{
    EXPECT_EQ(QPixmap(":/images/slider/slider_grad_kelvin").size(), QSize(140, 9));
    EXPECT_EQ(QPixmap(":/images/slider/slider_grad_tint").size(), QSize(140, 9));
    QImage const kelvin(":/images/slider/slider_grad_kelvin");
    // Columns 0 and 139 are the two ends of the 140-pixel gradient, and row 4 is the middle of its
    // 9.
    EXPECT_EQ(kelvin.pixelColor(0, 4), QColor(118, 183, 229));
    EXPECT_EQ(kelvin.pixelColor(139, 4), QColor(237, 30, 36));
}

TEST_F(WidgetsTest, SpinWheelDrawsNothingAtRestAndCyclesThroughItsFrames)
{
    SpinWheel wheel;
    EXPECT_EQ(wheel.size(), QSize(22, 22));
    QImage blank(22, 22, QImage::Format_ARGB32_Premultiplied);
    blank.fill(wheel.palette().color(QPalette::Window));
    EXPECT_EQ(differingPixels(wheel.grab().toImage(), blank, 0), 0);

    wheel.startSpinning();
    EXPECT_EQ(wheel.frame(), 1);
    QImage reference = blank;
    QPainter painter(&reference);
    // The frames lie side by side, 22 pixels wide, so frame 1 starts at x = 1 * 22.
    painter.drawImage(QPoint(0, 0), QImage(":/images/file_browser/spin_wheel").copy(22, 0, 22, 22));
    painter.end();
    EXPECT_EQ(differingPixels(wheel.grab().toImage(), reference, 1), 0);

    // Frames run 1..31 and wrap to 1, never 0, while spinning.
    QList<int> seen;
    QObject probe;
    // Declared after the list it fills, so it is destroyed first and can't write to a list that is
    // gone.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &probe, [&] { seen << wheel.frame(); });
    sampler.start(5);
    // Holding 31 and ending on a lower frame means that the count has wrapped. contains() stands
    // first because last() must not be called on an empty list.
    QTRY_VERIFY_WITH_TIMEOUT(seen.contains(31) && seen.last() < 31 && seen.last() >= 1, 60000);
    EXPECT_FALSE(seen.contains(0));
    wheel.stopSpinning();
    EXPECT_EQ(wheel.frame(), 0);
}

} // namespace
