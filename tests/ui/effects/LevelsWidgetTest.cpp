/*
 * Tests the sliders and number boxes of the levels control, then the histogram drawn with them.
 * Moving a handle sends live value changes, and the end of an edit sends one delta with the old
 * and new values, or none if they are equal. Values set from outside move the handles without a
 * delta. The histogram tests draw the widget into an image and examine its pixels, and as they
 * have no fixture they must create the application themselves.
 */
#include "ui/effects/LevelsWidget.h"

#include "EffectsTestSupport.h"

#include "ui/effects/LevelsHistogram.h"
#include "ui/effects/LevelsSlider.h"
#include "ui/widgets/TovaDoubleSpinBox.h"

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <cstdint>
#include <vector>

// Lets a QVariant hold the vector, which is how the tests read the arguments a spy recorded. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<float>)

namespace {

// 265 pixels wide, so a pixel x is the slider unit x.
constexpr int Width = 265;

// The base makes the application before the widget member.
class LevelsWidgetTest : public EffectsTest
{
protected:
    LevelsWidgetTest()
    {
        // Registers the type at run time before a spy records a signal that carries it.
        qRegisterMetaType<std::vector<float>>();
        m_widget.show();
        m_widget.inputSlider()->setFixedWidth(Width);
        m_widget.outputSlider()->setFixedWidth(Width);
        m_widget.adjustSize();
    }

    // Handle positions in the order black, gamma, white; the output slider has just black and
    // white.
    QList<int> input() const { return m_widget.inputSlider()->positions(); }
    QList<int> output() const { return m_widget.outputSlider()->positions(); }

    static void drag(QWidget* slider, int from, std::initializer_list<int> through,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        dragAlong(slider, from, through, modifiers);
    }

    LevelsWidget m_widget;
};

TEST_F(LevelsWidgetTest, APressMovesTheClosestHandleAndTiesGoToTheEarlierOne)
{
    LevelsInputSlider* slider = m_widget.inputSlider();
    struct Case
    {
        int gammaInteger;
        int x;
        int handle;
    };
    // Gamma integer -529 puts the handle at 10: 5 is as far from black as from gamma.
    for (Case const& c :
         {Case{0, 128, 1}, Case{0, 0, 0}, Case{0, 127, 1}, Case{0, 255, 2}, Case{-529, 5, 0}}) {
        // Undoes the previous case. It has to come before setInputGamma, because it sets the gamma
        // as well.
        m_widget.setValue({0, 1, 255, 0, 255});
        slider->setInputGamma(c.gammaInteger);
        QSignalSpy pressed(slider, &LevelsSlider::sliderPressed);
        // With the handles at 0, 127 and 255, a click at 128 is 1 away from gamma and 127 away
        // from white, so gamma jumps to 128. In the last case black at 0 and gamma at 10 are both
        // 5 away and black wins.
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 5));
        ASSERT_EQ(pressed.count(), 1);
        EXPECT_EQ(pressed.at(0).at(0).toInt(), c.handle) << c.x;
        EXPECT_EQ(slider->positions()[c.handle], c.x) << c.x;
    }
}

TEST_F(LevelsWidgetTest, DraggedHandlesStopAtTheirNeighboursAndOutputHandlesMayCross)
{
    // Black follows to 100 and then stops at 126, one short of gamma at 127. Gamma is now blocked
    // on its left, and white dragged towards 120 stops at 128.
    drag(m_widget.inputSlider(), 0, {100, 200});
    EXPECT_EQ(input(), (QList<int>{126, 127, 255}));
    drag(m_widget.inputSlider(), 127, {60, 0});
    EXPECT_EQ(input()[1], 127);
    drag(m_widget.inputSlider(), 255, {200, 120});
    EXPECT_EQ(input()[2], 128);

    m_widget.setValue({0, 1, 255, 0, 255});
    drag(m_widget.inputSlider(), 127, {60, 0});
    EXPECT_EQ(input(), (QList<int>{0, 1, 255}));
    // Gamma, left at 1 by the drag before, is grabbed there and stops at 254, one below white.
    drag(m_widget.inputSlider(), 1, {100, 264});
    EXPECT_EQ(input(), (QList<int>{0, 254, 255}));

    m_widget.setValue({0, 1, 255, 0, 100});
    // Output black passes white at 100 and ends at 200. The drag keeps the handle it pressed, so
    // the two values can end up in reverse order.
    drag(m_widget.outputSlider(), 0, {50, 200});
    EXPECT_EQ(output(), (QList<int>{200, 100}));
    EXPECT_FLOAT_EQ(m_widget.getValue()[LevelsWidget::OutputBlack], 200.f);
}

TEST_F(LevelsWidgetTest, AltClickAsksForAResetAndMovesNothing)
{
    QSignalSpy reset(&m_widget, &LevelsWidget::resetLevels);
    QSignalSpy deltas(&m_widget, &LevelsWidget::levelsValueDelta);
    for (QWidget* slider :
         {static_cast<QWidget*>(m_widget.inputSlider()), static_cast<QWidget*>(m_widget.outputSlider())})
        drag(slider, 60, {90}, Qt::AltModifier);
    // One request per slider, although each Alt press is followed by a move to 90.
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(input(), (QList<int>{0, 127, 255}));
    EXPECT_EQ(output(), (QList<int>{0, 255}));
    EXPECT_EQ(deltas.count(), 0);
}

TEST_F(LevelsWidgetTest, OneDragGivesOneDeltaAndADragBackToTheStartGivesNone)
{
    QSignalSpy live(&m_widget, &LevelsWidget::levelsValueChanged);
    QSignalSpy deltas(&m_widget, &LevelsWidget::levelsValueDelta);
    QSignalSpy started(&m_widget, &LevelsWidget::editingStarted);
    QSignalSpy finished(&m_widget, &LevelsWidget::editingFinished);
    // The values change on the way, so live signals are sent, but the drag ends where it began and
    // there is no delta. Start and finish are still reported once each.
    drag(m_widget.inputSlider(), 0, {40, 80, 0});
    EXPECT_GT(live.count(), 0);
    EXPECT_EQ(deltas.count(), 0);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);

    drag(m_widget.outputSlider(), 255, {200, 180});
    ASSERT_EQ(deltas.count(), 1);
    auto const oldValues = deltas.at(0).at(0).value<std::vector<float>>();
    auto const newValues = deltas.at(0).at(1).value<std::vector<float>>();
    // The old values are those from before the press, not those at the last move, where output
    // white had already reached 200.
    EXPECT_EQ(oldValues, (std::vector<float>{0, 1, 255, 0, 255}));
    EXPECT_EQ(newValues, (std::vector<float>{0, 1, 255, 0, 180}));
    // No late delta from the box's own timer.
    QTest::qWait(650);
    EXPECT_EQ(deltas.count(), 1);
}

TEST_F(LevelsWidgetTest, GammaDraggedToTheEndGivesTenAndStaysThereOnARefresh)
{
    QSignalSpy deltas(&m_widget, &LevelsWidget::levelsValueDelta);
    drag(m_widget.inputSlider(), 127, {200, 255});
    ASSERT_EQ(deltas.count(), 1);
    EXPECT_FLOAT_EQ(deltas.at(0).at(0).value<std::vector<float>>()[1], 1.f);
    // The right end of the strip gives a gamma of 9.97, which the box holds as the integer 575.
    EXPECT_NEAR(deltas.at(0).at(1).value<std::vector<float>>()[1], 9.97f, 1e-5);

    TovaDoubleSpinBox* gamma = m_widget.box(LevelsWidget::InputGamma);
    EXPECT_EQ(gamma->getIntegerValue(), 575);
    EXPECT_EQ(LevelsInputSlider::positionFromGammaInteger(gamma->getIntegerValue()), 255);
    QList<int> const before = input();
    // Feeding the widget its own values must not shift the handle or the integer, or repeated
    // refreshes would make the gamma drift.
    m_widget.setValue(m_widget.getValue());
    EXPECT_EQ(input(), before);
    EXPECT_EQ(gamma->getIntegerValue(), 575);
}

TEST_F(LevelsWidgetTest, ShownValuesReportNoDeltaAndTheNextTypedChangeDoes)
{
    QSignalSpy deltas(&m_widget, &LevelsWidget::levelsValueDelta);
    std::vector<float> const shown{10, 1.5f, 200, 5, 250};
    m_widget.setValue(shown);
    // Long enough for a delayed delta to arrive, so a count of zero means that none was pending.
    QTest::qWait(650);
    EXPECT_EQ(m_widget.getValue(), shown);
    EXPECT_EQ(deltas.count(), 0);
    EXPECT_EQ(output(), (QList<int>{5, 250}));
    EXPECT_EQ(input()[0], 10);
    EXPECT_EQ(input()[2], 200);

    std::vector<float> const typed{20, 2, 180, 15, 240};
    for (int i = 0; i < LevelsWidget::Count; ++i) {
        TovaDoubleSpinBox* box = m_widget.box(static_cast<LevelsWidget::Index>(i));
        // The qualified call goes straight to the Qt base class, past any setValue of the derived
        // box, so the change counts as the user's. forceTimeout then delivers the delta at once
        // instead of after the delay.
        box->QDoubleSpinBox::setValue(typed[i]);
        box->forceTimeout();
        ASSERT_EQ(deltas.count(), i + 1);
        // Each box is changed once, so its old value is still the one shown at the start, even
        // after earlier boxes have changed.
        EXPECT_FLOAT_EQ(deltas.at(i).at(0).value<std::vector<float>>()[i], shown[i]) << i;
        EXPECT_FLOAT_EQ(deltas.at(i).at(1).value<std::vector<float>>()[i], typed[i]) << i;
    }
}

// A frame whose red, green and blue bins all hold the given count.
boost::shared_ptr<void> flatHistogram(std::uint32_t count)
{
    auto counts = boost::make_shared<std::vector<std::uint32_t>>(3 * LevelsHistogram::Bins, count);
    // The returned pointer addresses the first count but shares ownership of the vector, so the
    // counts live as long as the pointer does.
    return boost::shared_ptr<void>(counts, counts->data());
}

QImage picture(LevelsHistogram& histogram)
{
    // grab() renders the widget without showing it. RGB32 makes pixels opaque, so they can be
    // compared with qRgb values, alpha included.
    return histogram.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool allBlack(QImage const& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                return false;
    return true;
}

TEST(LevelsHistogramTest, DrawsOnlyTheChosenChannelsWithBlueOnTop)
{
    effectsApplication();
    LevelsHistogram histogram;
    // At 256 pixels wide a level and its column coincide: the marker for 127 is looked for at x
    // 127.
    histogram.resize(256, 100);
    histogram.updateLevels(true, flatHistogram(100));

    histogram.setHistogramMode(LevelsNamespace::Green);
    QImage image = picture(histogram);
    // Away from the markers at 0, 127 and 255.
    QRgb const inside = image.pixel(60, 90);
    EXPECT_GT(qGreen(inside), 100);
    EXPECT_EQ(qRed(inside), 0);
    EXPECT_EQ(qBlue(inside), 0);

    histogram.setHistogramMode(LevelsNamespace::Overlay);
    QRgb const overlay = picture(histogram).pixel(60, 90);
    // The three channels have equal counts and so equal heights; the order of strength comes from
    // the order of drawing.
    EXPECT_GT(qBlue(overlay), qGreen(overlay));
    EXPECT_GT(qGreen(overlay), qRed(overlay));
    EXPECT_GT(qRed(overlay), 0);

    // Markers in orange, with the levels outside black and white shaded.
    histogram.onInputPositionsUpdated({50, 127, 200});
    image = picture(histogram);
    QRgb const marker = image.pixel(127, 50);
    EXPECT_GT(qRed(marker), qBlue(marker));
    EXPECT_GT(qRed(marker), 60);
    // Column 20 lies below the black point at 50 and column 100 lies between black and white, so
    // the first must be darker.
    EXPECT_LT(qBlue(image.pixel(20, 90)), qBlue(image.pixel(100, 90)));
}

TEST(LevelsHistogramTest, IsABlackFieldWhilePlayingBeforeDataAndForAnEmptyFrame)
{
    effectsApplication();
    LevelsHistogram histogram;
    histogram.resize(256, 100);
    EXPECT_TRUE(allBlack(picture(histogram)));

    histogram.updateLevels(true, flatHistogram(100));
    // Proves that this data does draw something; otherwise the black picture after the next call
    // would show nothing.
    EXPECT_FALSE(allBlack(picture(histogram)));
    // The same data with false as the first argument: the histogram is greyed out and draws none
    // of it.
    histogram.updateLevels(false, flatHistogram(100));
    EXPECT_TRUE(histogram.isGreyedOut());
    EXPECT_TRUE(allBlack(picture(histogram)));

    // A frame whose counts are all zero is treated as having no data, and so is the null pointer
    // further down.
    histogram.updateLevels(true, flatHistogram(0));
    EXPECT_FALSE(histogram.hasData());
    EXPECT_TRUE(allBlack(picture(histogram)));
    histogram.updateLevels(true, boost::shared_ptr<void>());
    EXPECT_TRUE(allBlack(picture(histogram)));
}

} // namespace
