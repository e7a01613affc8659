/*
 * Exercises CurveToolWidget through its preset and mode buttons, control-surface events and pushed
 * curves, then reads the outcome from its CurveWidget, the CurvePresetTables instance and the
 * preferences file. User presets travel through that file: a hold or a save action writes it, and
 * a tool built later picks it up. One test even starts this program again to read the file in a
 * fresh process. Preset buttons and tables share one index, in which 0 to 3 are fixed and the user
 * presets begin with P1 at 4.
 */
#include "ui/grading/curves/CurveToolWidget.h"
#include "core/PLXActionEvent.h"
#include "surfaces/PLXActionEventHandler.h"
#include "tests/ui/grading/GradingTestSupport.h"
#include "ui/grading/curves/CurveWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using ClipLookTypes::CurveType;
using H = PLXActionEventHandler;

namespace {

QVector<QPointF> const Identity{{0, 0}, {250, 250}, {500, 500}, {750, 750}, {1000, 1000}};
// The points that preset button 1 is expected to put on the luma curve; changing that fixed preset
// means changing them here too.
QVector<QPointF> const Low{{0, 0}, {100, 20}, {330, 330}, {700, 770}, {1000, 1000}};

class CurveToolWidgetTest : public ::testing::Test
{
protected:
    gradingtest::WithApplication application{"test_ui_grading_curves"};
    CurveToolWidgetTest() { gradingtest::app("test_ui_grading_curves"); }

    QVector<QPointF> points(CurveType type) const
    {
        QVector<QPointF> p;
        tool->getCurveWidget()->getDataPoints(type, p);
        return p;
    }

    // Buttons act on the press, so pressed defaults to true. The tests send axis steps with
    // pressed false and the step in value.
    void act(int id, bool pressed = true, double value = 0.0)
    {
        PLXActionEvent event(id, 0, value, pressed);
        tool->plxActionEventOccurred(&event);
    }

    gradingtest::TemporaryPreferences preferences;
    // Held by pointer so that a test can destroy the tool, rewrite the preferences and build
    // another. It comes after preferences so that the temporary file is set up first.
    std::unique_ptr<CurveToolWidget> tool = std::make_unique<CurveToolWidget>();
};

TEST_F(CurveToolWidgetTest, FixedPresetsAndTheResetButton)
{
    QSignalSpy familyDelta(tool.get(), &CurveToolWidget::curveFamilyDelta);
    tool->presetButton(1)->click(); // "Low"
    EXPECT_EQ(points(ClipLookTypes::CurveLuma), Low);
    for (CurveType type : {ClipLookTypes::CurveRed, ClipLookTypes::CurveGreen, ClipLookTypes::CurveBlue})
        EXPECT_EQ(points(type), Identity);
    ASSERT_EQ(familyDelta.count(), 1);
    // The label counts from 1 while the button index counts from 0.
    EXPECT_EQ(familyDelta[0][0].toString(), QStringLiteral("Curve Preset 2"));

    // "Reset" with Red selected resets only the red curve.
    tool->getCurveWidget()->setDataPoints(ClipLookTypes::CurveRed, Low);
    // Green is changed as well, so that its unchanged points after the reset show that only the
    // selected curve was touched.
    tool->getCurveWidget()->setDataPoints(ClipLookTypes::CurveGreen, Low);
    tool->modeGroup()->button(1)->click();
    EXPECT_EQ(tool->selectedCurveType(), ClipLookTypes::CurveRed);
    tool->presetButton(0)->click();
    EXPECT_EQ(points(ClipLookTypes::CurveRed), Identity);
    EXPECT_EQ(points(ClipLookTypes::CurveGreen), Low);
    EXPECT_EQ(points(ClipLookTypes::CurveLuma), Low);
}

TEST_F(CurveToolWidgetTest, HoldingAUserPresetSavesTheShownCurves)
{
    CurveWidget* const curves = tool->getCurveWidget();
    QVector<QPointF> shown = Identity;
    // Fractions on purpose: 333.5 has to be stored as 334 and 20.4 as 20, while the shown curve
    // keeps them.
    shown[1] = QPointF(333.5, 20.4);
    curves->setDataPoints(ClipLookTypes::CurveLuma, shown);
    QSignalSpy familyDelta(tool.get(), &CurveToolWidget::curveFamilyDelta);

    QPushButton* const p2 = tool->presetButton(5);
    QElapsedTimer held;
    held.start();
    QTest::mousePress(p2, Qt::LeftButton);
    QTest::qWait(1000);
    // qWait can overrun on a busy machine. The points are expected to be still only if the two
    // seconds, less the early firing allowed for below, have not yet passed.
    if (held.elapsed() < 1900) {
        EXPECT_FALSE(curves->isAnimatingPoints());
    }
    // The points swell when the two seconds have passed.
    ASSERT_TRUE(QTest::qWaitFor([curves] { return curves->isAnimatingPoints(); }, 60000));
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(held.elapsed(), 1900);
    QTest::mouseRelease(p2, Qt::LeftButton);
    // The release that ends a save must not count as a click too: a click would apply the preset
    // and send a family delta.
    EXPECT_EQ(familyDelta.count(), 0);
    EXPECT_EQ(points(ClipLookTypes::CurveLuma), shown);

    // Stored with halves away from zero, read back by the store as integer points.
    QSettings stored(preferences.path(), QSettings::IniFormat);
    QVariantList const luma = stored.value("curve_tool/preset/P2/Luma").toList();
    ASSERT_EQ(luma.size(), 5);
    EXPECT_EQ(luma[1].toPoint(), QPoint(334, 20));
    // The whole family is saved, not just the luma curve that was edited.
    EXPECT_EQ(stored.value("curve_tool/preset/P2/Red").toList().size(), 5);

    // A second process reads the preset from the file.
    QProcess child;
    // The child gets the path through its environment, and the filter below limits it to the one
    // test that reads it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLIX_CURVE_PRESET_FILE", preferences.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=CurveToolWidgetTest.SecondProcessReadsTheSavedPreset"});
    ASSERT_TRUE(child.waitForFinished(600000));
    QByteArray const output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone proves too little: a skipped test also exits with 0, but GoogleTest does
    // not count it as passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    // A tool built later in this process shows the saved preset too.
    CurveToolWidget second;
    second.loadPreset(5);
    QVector<QPointF> again;
    second.getCurveWidget()->getDataPoints(ClipLookTypes::CurveLuma, again);
    EXPECT_EQ(again[1], QPointF(334, 20));
}

TEST_F(CurveToolWidgetTest, SecondProcessReadsTheSavedPreset)
{
    // In an ordinary run the variable is not set and the test skips itself; it has work to do only
    // as the child process of the test above.
    QString const file = qEnvironmentVariable("PELLIX_CURVE_PRESET_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "run by HoldingAUserPresetSavesTheShownCurves";
    // The fixture has already built a tool on its own temporary preferences. The path is therefore
    // changed first and a separate reader built afterwards, so that it loads the parent's file.
    TovaSettings::App_Preferences_Path = file;
    CurveToolWidget reader;
    reader.presetButton(5)->click();
    QVector<QPointF> luma;
    reader.getCurveWidget()->getDataPoints(ClipLookTypes::CurveLuma, luma);
    EXPECT_EQ(luma[1], QPointF(334, 20));
}

TEST_F(CurveToolWidgetTest, HoldingAFixedPresetAppliesIt)
{
    QSignalSpy familyDelta(tool.get(), &CurveToolWidget::curveFamilyDelta);
    QPushButton* const high = tool->presetButton(3);
    QTest::mousePress(high, Qt::LeftButton);
    // Longer than the two seconds that save a user preset. A fixed preset must not swell the
    // points or write the file, and is applied once.
    QTest::qWait(2150);
    EXPECT_FALSE(tool->getCurveWidget()->isAnimatingPoints());
    QTest::mouseRelease(high, Qt::LeftButton);
    ASSERT_EQ(familyDelta.count(), 1);
    EXPECT_EQ(points(ClipLookTypes::CurveLuma)[3], QPointF(700, 900));
    EXPECT_FALSE(QFile::exists(preferences.path()));
}

TEST_F(CurveToolWidgetTest, StoredPresetsThatAreNotFivePointsInTheSquareKeepTheFactoryCurve)
{
    tool.reset();
    {
        // The block ends before the new tool is built because QSettings writes its pending changes
        // to the file when it is destroyed.
        QSettings stored(preferences.path(), QSettings::IniFormat);
        stored.beginGroup("curve_tool/preset");
        QVariantList good;
        for (QPoint p :
             {QPoint(0, 0), QPoint(200, 600), QPoint(500, 500), QPoint(750, 750), QPoint(1000, 1000)})
            good.append(p);
        // Each bad list breaks one rule: four points instead of five, a y of 4000 above the limit
        // of 1000, and a word in place of a point.
        QVariantList four = good.mid(0, 4);
        QVariantList outside = good;
        outside[2] = QPoint(500, 4000);
        QVariantList words = good;
        words[1] = QStringLiteral("darks");
        stored.setValue("P1/Luma", good);
        stored.setValue("P1/Red", four);
        stored.setValue("P1/Green", outside);
        stored.setValue("P1/Blue", words);
        stored.setValue("P3/Luma", QStringLiteral("not a list"));
        // P3 has no colour keys at all.
    }
    tool = std::make_unique<CurveToolWidget>();
    CurvePresetTables const& tables = CurvePresetTables::instance();
    // Index 4 is P1. Its luma list is valid and replaces the factory curve, while the three
    // colours are judged separately and fall back to darks at (230, 220).
    EXPECT_EQ(tables.luma_presets[4][1], QPointF(200, 600));
    QPointF const p1Darks(230, 220);
    EXPECT_EQ(tables.red_presets[4][1], p1Darks);
    EXPECT_EQ(tables.green_presets[4][1], p1Darks);
    EXPECT_EQ(tables.blue_presets[4][1], p1Darks);
    // Index 6 is P3, whose luma value is not a list and whose colours are absent; both cases end
    // at the same factory curve.
    QPointF const p3Darks(240, 510);
    EXPECT_EQ(tables.luma_presets[6][1], p3Darks);
    EXPECT_EQ(tables.red_presets[6][1], p3Darks);
}

TEST_F(CurveToolWidgetTest, ControlSurfaceActions)
{
    QSignalSpy familyDelta(tool.get(), &CurveToolWidget::curveFamilyDelta);
    // The first four save actions apply their preset and store nothing.
    act(H::PLXActionEvent_Curve_Preset3_Save);
    ASSERT_EQ(familyDelta.count(), 1);
    EXPECT_EQ(points(ClipLookTypes::CurveLuma)[1], QPointF(140, 20));
    EXPECT_FALSE(QFile::exists(preferences.path()));
    // A user preset's save action stores; released, it does nothing.
    act(H::PLXActionEvent_Curve_Preset6_Save, false);
    EXPECT_FALSE(QFile::exists(preferences.path()));
    act(H::PLXActionEvent_Curve_Preset6_Save);
    EXPECT_TRUE(QFile::exists(preferences.path()));
    EXPECT_TRUE(tool->getCurveWidget()->isAnimatingPoints());
    // Preset 6 is table index 5. It saved the curves on show, which came from preset 3, hence
    // darks at (140, 20).
    EXPECT_EQ(CurvePresetTables::instance().luma_presets[5][1], QPointF(140, 20));

    // Next after Blue is Luma, Prev before Luma is Blue.
    act(H::PLXActionEvent_Curve_Prev);
    EXPECT_EQ(tool->selectedCurveType(), ClipLookTypes::CurveBlue);
    EXPECT_TRUE(tool->modeGroup()->button(3)->isChecked());
    act(H::PLXActionEvent_Curve_Next);
    EXPECT_EQ(tool->selectedCurveType(), ClipLookTypes::CurveLuma);
    act(H::PLXActionEvent_Curve_Next, false);
    EXPECT_EQ(tool->selectedCurveType(), ClipLookTypes::CurveLuma);

    // A zone X step moves the point with the bounds check; the reset actions carry the selected type.
    QSignalSpy resetMeta(tool.get(), &CurveToolWidget::resetDarksToMeta);
    // The value is a step, not a position: 140 + 250 gives 390. The next step would reach 1390 and
    // is held at 1000, where darks meets highlights.
    act(H::PLXActionEvent_Curve_Darks_X, false, 250.0);
    EXPECT_EQ(points(ClipLookTypes::CurveLuma)[1].x(), 390.0);
    act(H::PLXActionEvent_Curve_Darks_X, false, 1000.0);
    EXPECT_EQ(points(ClipLookTypes::CurveLuma)[1].x(), 1000.0);
    EXPECT_EQ(points(ClipLookTypes::CurveLuma)[4].x(), 1000.0);
    act(H::PLXActionEvent_Curve_Shadows_Y, false, 30.0);
    EXPECT_EQ(points(ClipLookTypes::CurveLuma)[0].y(), 30.0);
    act(H::PLXActionEvent_Curve_Darks_ResetMeta, false);
    act(H::PLXActionEvent_Curve_Darks_ResetMeta);
    // One signal for two events: the release was ignored and the press counted.
    ASSERT_EQ(resetMeta.count(), 1);
    EXPECT_EQ(resetMeta[0][0].value<CurveType>(), ClipLookTypes::CurveLuma);
}

TEST_F(CurveToolWidgetTest, PushedCurvesShowWithoutEdits)
{
    QSignalSpy inputs(tool.get(), &CurveToolWidget::inputsChanged);
    QSignalSpy changed(tool.get(), &CurveToolWidget::curveChanged);
    QSignalSpy delta(tool.get(), &CurveToolWidget::curveDelta);
    float const values[10] = {0.1f, 0.0f, 0.3f, 0.2f, 0.5f, 0.5f, 0.7f, 0.8f, 0.9f, 1.0f};
    tool->setCurve(ClipLookTypes::CurveGreen, values);
    // Luma is selected, so pushing the green curve changes its points without reporting new
    // inputs.
    EXPECT_EQ(inputs.count(), 0);
    EXPECT_NEAR(points(ClipLookTypes::CurveGreen)[1].x(), 300.0, 1e-3);
    tool->setCurve(ClipLookTypes::CurveLuma, values);
    ASSERT_EQ(inputs.count(), 1);
    // Argument 1 is the darks x, the third number in values.
    EXPECT_FLOAT_EQ(inputs[0][1].toFloat(), 0.3f);
    // A null curve is the identity.
    tool->setCurve(ClipLookTypes::CurveLuma, static_cast<float const*>(nullptr));
    EXPECT_EQ(points(ClipLookTypes::CurveLuma), Identity);
    // Fewer than five points: refused.
    tool->setCurve(ClipLookTypes::CurveGreen, QVector<QPointF>{{0, 0}, {0.5, 0.9}});
    EXPECT_NEAR(points(ClipLookTypes::CurveGreen)[1].x(), 300.0, 1e-3);
    // Outlasts the 500 ms after which an edit would send its delta, so a pushed curve mistaken for
    // an edit would show up here.
    QTest::qWait(650);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(delta.count(), 0);
}

} // namespace
