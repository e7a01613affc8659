/*
 * Drives the CDL slider panel on a real grading controller and follows values both ways. Typed,
 * clicked and wheel-sent values must reach the clip's look and leave one undo step, while values
 * sent by the controller must reach the sliders without making one. Undo steps come after a quiet
 * spell, so several cases wait for the event loop before they look at the stack. The rest covers
 * limits, collapsing, disabling and the section reset buttons.
 */
#include "ui/lut/CdlSliders.h"

#include "ui/lut/CdlSliderWidget.h"
#include "tests/ui/lut/CdlGradingFixture.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaPushButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The slider panel wired to a real grading controller that shows a clip.
class CdlSlidersTest : public CdlGradingTest
{
protected:
    // No wheels panel is passed, so the tests call the slots that wheels would drive themselves.
    void wire() override
    {
        sliders = std::make_unique<CdlSliders>();
        sliders->connectTo(controller.get(), nullptr);
    }
    void unwire() override { sliders.reset(); }

    std::unique_ptr<CdlSliders> sliders;
};

TEST_F(CdlSlidersTest, LimitsSetRangeDecimalsAndValue)
{
    // The slider counts in thousandths, which fits the three decimals of the spin box: a maximum
    // of 4.0 becomes 4000.
    struct Case
    {
        float minimum, maximum, value;
        int low, high;
    } const cases[] = {{-1.0f, 1.0f, 0.0f, -1000, 1000}, {0.0f, 4.0f, 1.0f, 0, 4000}};
    CdlSliderWidget slider("Red", SliderTypes::Red);
    QSignalSpy other(&slider, &CdlSliderWidget::notifyOtherBiasSlider);
    QSignalSpy model(&slider, &CdlSliderWidget::notifyColorCorrectionValueChanged);
    for (Case const& c : cases)
    {
        slider.setLimits(c.minimum, c.maximum, c.value);
        EXPECT_EQ(slider.getSlider()->minimum(), c.low);
        EXPECT_EQ(slider.getSlider()->maximum(), c.high);
        EXPECT_EQ(slider.getSpinBox()->decimals(), 3);
        EXPECT_FLOAT_EQ(slider.getValue(), c.value);
        // The paired bias slider is told of the new value even when it comes from setLimits, but
        // the model is not; the empty spy after the loop holds that.
        EXPECT_FLOAT_EQ(other.last().at(0).toFloat(), c.value);
    }
    EXPECT_TRUE(model.isEmpty());

    // This slider got its range from the controller, which sent its limits during SetUp, after
    // wire() had connected the panel.
    CdlSliderWidget* const sat = sliders->saturation()->slider();
    EXPECT_FLOAT_EQ(sat->getValue(), 1.0f);
    EXPECT_EQ(sat->getSlider()->minimum(), 0);
    EXPECT_EQ(sat->getSlider()->maximum(), 2000);
}

// A power or CDL saturation typed past its slider's 2 is held as a render holds it, up to 4; the slider stays
// at its end. Ctrl+Z gives the value before.
TEST_F(CdlSlidersTest, ATypedPowerOrSaturationTakesTheRenderedRangeNotTheSliders)
{
    using LS = ClipLookSettings;
    // The property is held as a pointer to the look's accessor, so one loop can read power and
    // saturation alike. Typed is what the keyboard enters and held is what the look must then
    // contain: 5 is cut to 4, while 3 passes although the slider ends at 2.
    struct Case
    {
        char const* name;
        CdlSliderWidget* field;
        LS::FloatProperty& (LS::*property)();
        char const* typed;
        float held;
    } const cases[] = {
        {"power red 3", sliders->power()->red(), &LS::PowerRed, "3", 3.0f},
        {"power blue 5", sliders->power()->blue(), &LS::PowerBlue, "5", 4.0f},
        {"power green 1.5", sliders->power()->green(), &LS::PowerGreen, "1.5", 1.5f},
        {"saturation 3.5", sliders->saturation()->slider(), &LS::SaturationCDL, "3.5", 3.5f},
        {"saturation 9", sliders->saturation()->slider(), &LS::SaturationCDL, "9", 4.0f},
    };
    // The box needs an active window to take the focus and the keys sent below.
    sliders->show();
    QApplication::setActiveWindow(sliders.get());
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        LS& look = *clip->getLookSettings();
        float const before = (look.*c.property)().get();
        // The index is compared, not the count. After an undo the undone step still counts, and
        // the next edit replaces it, so the count would stay the same while the index goes up by
        // one.
        int const steps = stack().index();
        TovaDoubleSpinBox* const box = c.field->getSpinBox();
        box->setFocus();
        // Selecting everything first makes the typed text replace the old value instead of joining
        // it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_NEAR((look.*c.property)().get(), c.held, 1e-4);
        EXPECT_NEAR(box->value(), c.held, 1e-4);
        // The held value is turned into thousandths, rounded and cut at the slider's end: 1.5
        // gives 1500, and 3.0 gives 3000, shown as 2000.
        EXPECT_EQ(c.field->getSlider()->value(), std::min(2000, static_cast<int>(c.held * 1000.0f + 0.5f)));
        // The field's step comes once its edit settles.
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack().index() > steps; }, 10000));
        // This also gives the next case a fresh start: the second saturation case begins from the
        // value before 3.5 was typed.
        stack().undo();
        EXPECT_NEAR((look.*c.property)().get(), before, 1e-4);
        EXPECT_NEAR(box->value(), before, 1e-4);
    }
}

TEST_F(CdlSlidersTest, ModelValuesReachTheSlidersSilently)
{
    K7QClipLookSettings& look = clip->raw();
    look.SlopeGreen().set(1.25f);
    look.OffsetBlue().set(-0.125f);
    QSignalSpy wheel(sliders->slope(), &CdlRgbWidget::rgbChanged);
    // Setting the look's properties changes the model alone; this call makes the controller send
    // them to the panel.
    controller->updateColorCorrection(clip);
    EXPECT_FLOAT_EQ(sliders->slope()->green()->getValue(), 1.25f);
    EXPECT_FLOAT_EQ(sliders->offset()->blue()->getValue(), -0.125f);
    ASSERT_FALSE(wheel.isEmpty());
    // The signal carries red, green and blue in that order, so argument 1 is green.
    EXPECT_FLOAT_EQ(wheel.last().at(1).toFloat(), 1.25f);
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(CdlSlidersTest, AWheelBurstIsOneUndoStepFromTheStoredTriple)
{
    K7QClipLookSettings& look = clip->raw();
    QSignalSpy deltas(sliders->slope(), &CdlRgbWidget::rgbDelta);
    // The clock starts before the first turn, so the time it shows is never shorter than the gap
    // between the turns. The limit of 450 ms leaves a margin below the half second that ends a
    // burst.
    QElapsedTimer gap;
    gap.start();
    sliders->onSlopeChanged(1.1f, 1.0f, 0.9f);
    QTest::qWait(100);
    // A busy machine that held this thread for the half second between the two turns ended the burst
    // there: such a pair shows nothing.
    if (gap.elapsed() >= 450)
        GTEST_SKIP() << "the turns came " << gap.elapsed() << " ms apart";
    sliders->onSlopeChanged(1.2f, 1.0f, 0.8f);
    EXPECT_FLOAT_EQ(look.SlopeRed().get(), 1.2f); // live
    EXPECT_FLOAT_EQ(sliders->slope()->red()->getValue(), 1.2f);
    // The look already follows each turn, but the before and after pair is held back until the
    // burst ends.
    EXPECT_TRUE(deltas.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !deltas.isEmpty(); }, 60000));
    // The extra wait gives a second, unwanted pair time to arrive before the count is read.
    QTest::qWait(50);
    ASSERT_EQ(deltas.count(), 1);
    // The first triple is the one stored before the burst, not the 1.1, 1.0, 0.9 of the turn in
    // between; one undo therefore goes back to 1.0.
    EXPECT_EQ(deltas.first().at(0).value<QVector<float>>(), (QVector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(deltas.first().at(1).value<QVector<float>>(), (QVector<float>{1.2f, 1.0f, 0.8f}));
    ASSERT_EQ(stack().count(), 1);
    stack().undo();
    EXPECT_FLOAT_EQ(look.SlopeRed().get(), 1.0f);
    EXPECT_FLOAT_EQ(look.SlopeBlue().get(), 1.0f);
}

TEST_F(CdlSlidersTest, AltClickOnAChannelResetsItToMetadata)
{
    K7QClipLookSettings& look = clip->raw();
    look.OffsetRed().set(0.3f);
    float const metaValue = look.OffsetRed().getMeta();
    // If the metadata value were 0.3 too, the reset would change nothing and the checks below
    // would pass without it.
    ASSERT_NE(metaValue, 0.3f);
    controller->updateColorCorrection(clip);
    sliders->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sliders.get()));
    TovaSlider* const red = sliders->offset()->red()->getSlider();
    // The click needs a shown window, and the Alt key makes it a reset to the metadata value
    // instead of a move.
    QTest::mouseClick(red, Qt::LeftButton, Qt::AltModifier, red->rect().center());
    EXPECT_FLOAT_EQ(look.OffsetRed().get(), metaValue);
    EXPECT_FLOAT_EQ(sliders->offset()->red()->getValue(), metaValue);
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(CdlSlidersTest, CollapsingPowerKeepsItsGlobalRow)
{
    // The panel must be on screen, because isVisible is false for all children of a hidden window.
    sliders->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sliders.get()));
    int const before = sliders->height();
    sliders->power()->getCollapser()->collapse(true);
    EXPECT_FALSE(sliders->power()->red()->getSlider()->isVisible());
    EXPECT_FALSE(sliders->power()->blue()->getSpinBox()->isVisible());
    EXPECT_TRUE(sliders->power()->getBiasSlider()->getSlider()->isVisible());
    EXPECT_TRUE(sliders->slope()->red()->getSlider()->isVisible());
    // The rows must give their space back, not just vanish, so the panel gets lower.
    EXPECT_LT(sliders->height(), before);
    sliders->power()->getCollapser()->collapse(false);
    EXPECT_TRUE(sliders->power()->red()->getSlider()->isVisible());
}

TEST_F(CdlSlidersTest, DisablingReachesEverySliderLabelAndResetButton)
{
    sliders->setEnabled(false);
    // The bias sliders are collected first and the channels and saturation added, so one loop can
    // check the slider, spin box and label of all of them.
    QList<CdlSliderWidget*> all = sliders->getBiasSliders();
    for (CdlRgbWidget* section : {sliders->offset(), sliders->power(), sliders->slope()})
    {
        all << section->red() << section->green() << section->blue();
        EXPECT_FALSE(section->divider()->metaButton()->isEnabled());
        EXPECT_FALSE(section->divider()->defaultButton()->isEnabled());
        EXPECT_FALSE(section->divider()->label()->isEnabled());
    }
    all << sliders->saturation()->slider();
    EXPECT_FALSE(sliders->saturation()->divider()->metaButton()->isEnabled());
    for (CdlSliderWidget* slider : all)
    {
        EXPECT_FALSE(slider->getSlider()->isEnabled());
        EXPECT_FALSE(slider->getSpinBox()->isEnabled());
        EXPECT_FALSE(slider->getLabel()->isEnabled());
    }
    sliders->setEnabled(true);
    EXPECT_TRUE(sliders->offset()->red()->getSpinBox()->isEnabled());
}

TEST_F(CdlSlidersTest, SectionResetButtonsReachTheModel)
{
    K7QClipLookSettings& look = clip->raw();
    // The look is moved off the default and sent to the panel first, so that both the model and
    // the field have something to go back from.
    look.PowerBlue().set(1.5f);
    controller->updateColorCorrection(clip);
    sliders->power()->divider()->defaultButton()->click();
    EXPECT_FLOAT_EQ(look.PowerBlue().get(), 1.0f);
    EXPECT_FLOAT_EQ(sliders->power()->blue()->getValue(), 1.0f);
}

} // namespace
