/*
 * Runs a CurveSettingsWidget wired to a CurveToolWidget and checks the traffic in both directions.
 * Text typed into a control has to reach the luma points of the tool's CurveWidget, while numbers
 * pushed in through setInputs and setOutputs have to stay in the controls and leave the curve
 * alone. Resets and folding are checked from the user's side, through clicks and visibility. The
 * controls show 0 to 1 and the curve points run from 0 to 1000, so a typed 0.25 is expected back
 * as 250.
 */
#include "ui/grading/curves/CurveSettingsWidget.h"
#include "tests/ui/grading/GradingTestSupport.h"
#include "ui/grading/curves/CurveCorrectionControl.h"
#include "ui/grading/curves/CurveToolWidget.h"
#include "ui/grading/curves/CurveWidget.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSlider.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using Point = CurveSettingsWidget::Point;

namespace {

class CurveSettingsWidgetTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so this comes before the preferences and both
    // widgets and is destroyed after them.
    gradingtest::WithApplication application{"test_ui_grading_curves"};
    CurveSettingsWidgetTest()
    {
        gradingtest::app("test_ui_grading_curves");
        settings.connectTo(&tool, tool.getCurveWidget());
    }

    QVector<QPointF> luma() const
    {
        QVector<QPointF> points;
        tool.getCurveWidget()->getDataPoints(ClipLookTypes::CurveLuma, points);
        return points;
    }

    // Selecting everything first makes the typed text replace the old number instead of being
    // inserted into it; Return then ends the edit.
    void type(CurveCorrectionControl* control, QString const& text)
    {
        TovaDoubleSpinBox* const box = control->getSpinBox();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    gradingtest::TemporaryPreferences preferences;
    // Declared before settings, which is connected to it, so settings is destroyed first.
    CurveToolWidget tool;
    CurveSettingsWidget settings;
};

TEST_F(CurveSettingsWidgetTest, StartsOnTheDiagonal)
{
    // Point counts down from the bright end: Point(0) is expected at 1.0. The curve's data points
    // run the other way, with shadows at index 0 and highlights at index 4.
    double const expected[5] = {1.0, 0.75, 0.5, 0.25, 0.0};
    for (int p = 0; p < CurveSettingsWidget::PointCount; ++p) {
        EXPECT_DOUBLE_EQ(settings.inputControl(Point(p))->value(), expected[p]) << p;
        EXPECT_DOUBLE_EQ(settings.outputControl(Point(p))->value(), expected[p]) << p;
        EXPECT_EQ(settings.inputControl(Point(p))->getSpinBox()->text(),
                  QString::number(expected[p], 'f', 3));
    }
    EXPECT_FALSE(tool.getCurveWidget()->isChangePending());
}

TEST_F(CurveSettingsWidgetTest, TypedValuesMoveTheCurvePoint)
{
    settings.show();
    // Pairs of x and y in 0 to 1, from shadows to highlights: darks starts at (100, 100) and
    // midtones at (500, 500) in curve units.
    float const values[10] = {0, 0, 0.1f, 0.1f, 0.5f, 0.5f, 0.75f, 0.75f, 1, 1};
    tool.setCurve(ClipLookTypes::CurveLuma, values);
    QSignalSpy delta(&tool, &CurveToolWidget::curveDelta);
    type(settings.inputControl(CurveSettingsWidget::Darks), QStringLiteral("0.25"));
    EXPECT_EQ(luma()[1].x(), 250.0);
    // Past the midtones point it pushes it along.
    type(settings.inputControl(CurveSettingsWidget::Darks), QStringLiteral("0.6"));
    EXPECT_EQ(luma()[1].x(), 600.0);
    // Darks at 600 has passed midtones at 500, so midtones is set 0.01 further on. Lights at 750
    // is still clear of both.
    EXPECT_NEAR(luma()[2].x(), 600.01, 1e-9);
    type(settings.outputControl(CurveSettingsWidget::Highlights), QStringLiteral("0.9"));
    EXPECT_EQ(luma()[4].y(), 900.0);
    // The delta follows the edit with a delay, so the test has to wait for it; the minute is only
    // an upper limit. The first delta is named after the darks edit, although highlights was
    // edited last.
    ASSERT_TRUE(delta.wait(60000));
    EXPECT_EQ(delta[0][0].toString(), QStringLiteral("Luma Darks X"));
}

TEST_F(CurveSettingsWidgetTest, ValuesFromTheControllerOnlyChangeTheNumbers)
{
    QSignalSpy changed(tool.getCurveWidget(), &CurveWidget::curveChanged);
    QVector<QPointF> const before = luma();
    settings.setInputs(0.0f, 0.2f, 0.4f, 0.6f, 1.0f);
    settings.setOutputs(0.1f, 0.3f, 0.5f, 0.7f, 0.9f);
    // 0.2f widened to double is off in about the ninth decimal, which EXPECT_DOUBLE_EQ would
    // reject, so the control has to hold the rounded number.
    EXPECT_DOUBLE_EQ(settings.inputControl(CurveSettingsWidget::Darks)->value(), 0.2);
    EXPECT_DOUBLE_EQ(settings.outputControl(CurveSettingsWidget::Shadows)->value(), 0.1);
    EXPECT_EQ(luma(), before);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(tool.getCurveWidget()->isChangePending());
}

TEST_F(CurveSettingsWidgetTest, ResetsCarryTheSelectedCurve)
{
    // Id 2 in the mode group is green, which the resets below have to carry instead of luma.
    tool.modeGroup()->button(2)->click();
    QSignalSpy outputMeta(&tool, &CurveToolWidget::resetDarksOutputToMeta);
    QSignalSpy inputMeta(&tool, &CurveToolWidget::resetDarksInputToMeta);
    QSignalSpy midDefault(&tool, &CurveToolWidget::resetMidtonesToDefault);
    TovaSlider* const slider = settings.outputControl(CurveSettingsWidget::Darks)->getSlider();
    settings.show();
    // Alt and a click on a slider asks for the reset to meta. Input and output have separate
    // signals, so the input spy must stay empty.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::AltModifier, slider->rect().center());
    ASSERT_EQ(outputMeta.count(), 1);
    EXPECT_EQ(outputMeta[0][0].value<ClipLookTypes::CurveType>(), ClipLookTypes::CurveGreen);
    EXPECT_EQ(inputMeta.count(), 0);

    // The sections' reset-to-default buttons, top to bottom: the third is the midtones one.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    // findChildren does not return widgets by screen position, hence the sort. The positions mean
    // something only once the window has been laid out, and mapTo brings them into one coordinate
    // system.
    QList<QPushButton*> buttons = settings.findChildren<QPushButton*>(QStringLiteral("resetToDefaultButton"));
    ASSERT_EQ(buttons.size(), 5);
    std::sort(buttons.begin(), buttons.end(), [this](QPushButton* a, QPushButton* b) {
        return a->mapTo(&settings, QPoint()).y() < b->mapTo(&settings, QPoint()).y();
    });
    QSignalSpy anyDefault(&tool, &CurveToolWidget::resetDarksToDefault);
    buttons[2]->click();
    ASSERT_EQ(midDefault.count(), 1);
    EXPECT_EQ(midDefault[0][0].value<ClipLookTypes::CurveType>(), ClipLookTypes::CurveGreen);
    EXPECT_EQ(anyDefault.count(), 0);
}

TEST_F(CurveSettingsWidgetTest, FoldingASectionHidesItsControls)
{
    settings.show();
    // isVisible is true only when the parents are shown as well, so without a shown window the
    // checks for true below would fail.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    settings.collapser(CurveSettingsWidget::Lights)->collapse(true);
    EXPECT_FALSE(settings.inputControl(CurveSettingsWidget::Lights)->isVisible());
    EXPECT_FALSE(settings.outputControl(CurveSettingsWidget::Lights)->isVisible());
    EXPECT_TRUE(settings.inputControl(CurveSettingsWidget::Midtones)->isVisible());
    settings.collapser(CurveSettingsWidget::Lights)->collapse(false);
    EXPECT_TRUE(settings.inputControl(CurveSettingsWidget::Lights)->isVisible());
}

} // namespace
