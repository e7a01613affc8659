/*
 * Drives the colour correction widget with simulated drags, clicks and typing, and compares what
 * it shows, what it signals and what ends up in the clip's look settings. Some tests wire it to
 * the real controller with a generated clip, so an edit travels from the control through a signal
 * to the controller, the look and the undo stack, and an undo travels back. The others use a bare
 * widget, where anything sent must come from the widget itself. A recurring rule is that values
 * set from code show up without being reported as edits, the white balance picker being the
 * exception.
 */
#include "ColourTestSupport.h"
#include "ui/widgets/ApplicationStyleGuard.h"
#include "ui/widgets/TextFitCheck.h"
#include "ui/widgets/TovaApplicationStyle.h"

#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/widgets/TovaCheckBox.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaPushButton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

using colourtest::itemValues;
using colourtest::PlainClip;

using W = ColorCorrectionWidget;

// Every signal the widget can send, counted together.
struct AllSignals
{
    // The loop starts at methodOffset, which leaves out the signals inherited from the base
    // classes, so showing or resizing the widget cannot count. The "2" in front is what the SIGNAL
    // macro puts before a signature, and the text form of QSignalSpy expects it.
    explicit AllSignals(QObject* widget)
    {
        QMetaObject const* meta = widget->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            QMetaMethod const method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                spies.emplace_back(
                    std::make_unique<QSignalSpy>(widget, ("2" + method.methodSignature()).constData()));
        }
    }
    // Gives the names of the signals seen since the object was built. There is no reset, so a test
    // builds the object just before the stretch that has to be silent.
    QStringList fired() const
    {
        QStringList names;
        for (auto const& spy : spies) {
            if (!spy->isEmpty())
                names << QString::fromLatin1(spy->signal());
        }
        return names;
    }
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

TovaPushButton* headerButton(QWidget* header, char const* objectName)
{
    return header->findChild<TovaPushButton*>(QLatin1String(objectName));
}

class ColorCorrectionWidgetTest : public ColourPanelTest
{
protected:
    // A widget wired to the real controller, showing a generated clip of the given version.
    std::unique_ptr<W> wiredWidget(boost::shared_ptr<TOVA::K7QClip> const& clip)
    {
        auto widget = std::make_unique<W>();
        // Connecting comes first, because the controller's limits and values arrive as signals and
        // one sent earlier would be lost. The limits follow before the clip, so that the ranges
        // are in place when its values come in. The widget is shown at the end since the tests
        // check visibility and send mouse events.
        widget->connectTo(&controller());
        controller().limitsChanged();
        widget->onClipChanged(clip);
        controller().onClipChanged(clip);
        widget->resize(420, 900);
        widget->show();
        return widget;
    }
};

TEST_F(ColorCorrectionWidgetTest, EveryConnectionToTheRealControllerIsMade)
{
    std::unique_ptr<W> widget;
    // Connections made from SIGNAL and SLOT text are checked at run time and fail with a mere
    // warning. They are collected while connectTo runs, because nothing else would show that a
    // control is dead.
    QStringList const failed = failedConnections([&] {
        widget = std::make_unique<W>();
        widget->connectTo(&controller());
    });
    EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();

    // The catcher itself sees a misspelt signature.
    QStringList const misspelt = failedConnections([&] {
        QObject::connect(widget.get(), SIGNAL(kelvinChanged(double)), &controller(),
                         SLOT(kelvinChanged(double)));
    });
    EXPECT_EQ(misspelt.size(), 1);
}

TEST_F(ColorCorrectionWidgetTest, ADragGivesLiveValuesOneDeltaAndOneUndoStep)
{
    auto const clip = rawClip({.colorVersion = 2});
    auto widget = wiredWidget(clip);
    ClipLookSettingsPtr const look = clip->getLookSettings();
    float const before = look->Contrast().get();
    TovaCorrectionControl* const contrast = widget->control(W::Contrast);
    ASSERT_TRUE(contrast->isVisible());
    QSignalSpy started(widget.get(), SIGNAL(editingStarted()));
    QSignalSpy finished(widget.get(), SIGNAL(editingFinished()));
    QSignalSpy deltas(widget.get(), SIGNAL(onContrastDelta(double, double)));

    int moves = 0;
    // The callback looks at the state during the drag. The look has to follow the control at each
    // move while the undo stack stays empty, as the single step belongs to the release.
    colourtest::dragSlider(contrast->getSlider(), 12, 3, [&] {
        ++moves;
        EXPECT_FLOAT_EQ(look->Contrast().get(), float(contrast->value())) << "live value at move " << moves;
        EXPECT_EQ(stack().count(), 0) << "no undo step while dragging";
    });
    float const after = look->Contrast().get();
    EXPECT_NE(after, before);
    EXPECT_FLOAT_EQ(after, float(contrast->value()));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    ASSERT_EQ(deltas.count(), 1);
    // The delta carries the value from before the press and the one at the end, not those of the
    // last move. With them one undo can go back over the whole drag.
    EXPECT_NEAR(deltas.at(0).at(0).toDouble(), before, 1e-6);
    EXPECT_NEAR(deltas.at(0).at(1).toDouble(), after, 1e-6);
    ASSERT_EQ(stack().count(), 1);

    // Undo and redo show the value back without a signal leaving the widget.
    AllSignals const all(widget.get());
    // Undo changes the look, and the control must follow without reporting it. If it sent the
    // value on as an edit, another command would be pushed and the redo would be lost.
    stack().undo();
    EXPECT_FLOAT_EQ(look->Contrast().get(), before);
    EXPECT_NEAR(contrast->value(), before, 1e-3);
    stack().redo();
    EXPECT_NEAR(contrast->value(), after, 1e-3);
    // The wait lets a delayed delta show itself. Without it the check would pass before the timer
    // had fired.
    QTest::qWait(600); // past the field's delta timer
    EXPECT_TRUE(all.fired().isEmpty()) << all.fired().join(' ').toStdString();
    EXPECT_EQ(stack().count(), 1);
}

// Kelvin typed into its field, past the ends of its slider, whatever the grade held before: the grade takes
// the typed value and the field shows it.
TEST_F(ColorCorrectionWidgetTest, AKelvinTypedPastItsSlidersEndsIsTheGrades)
{
    auto const clip = rawClip({.colorVersion = 2});
    auto widget = wiredWidget(clip);
    // Typed keys go to the field with the focus, and a widget has that only in an active window,
    // so the test waits for the window first.
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    ClipLookSettingsPtr const look = clip->getLookSettings();
    TovaCorrectionControl* const kelvin = widget->control(W::Kelvin);
    // Makes sure that the field itself accepts 1700 and 12000. Otherwise a failure below could
    // come from the field's range instead of the slider's, which runs from 1800 to 9400.
    ASSERT_LE(kelvin->getSpinBox()->minimum(), 1700.0);
    ASSERT_GE(kelvin->getSpinBox()->maximum(), 12000.0);
    struct Case
    {
        char const* before;
        char const* typed;
        float kept;
    };
    // Two cases start inside the slider's span and two exactly on an end. From 9400 to 12000 the
    // slider is already at its maximum and has no way to move, so the new value must reach the
    // grade without any help from a slider change. From 1800 to 1700 the same holds at the lower
    // end.
    Case const cases[] = {
        {"5000", "12000", 12000}, {"9400", "12000", 12000}, {"5000", "1700", 1700}, {"1800", "1700", 1700}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " then " + c.typed);
        for (char const* text : {c.before, c.typed}) {
            kelvin->getSpinBox()->setFocus();
            // Selecting the old text lets the typed digits replace it. Otherwise they would be
            // added to what the field already shows. Return then commits the value.
            kelvin->getSpinBox()->selectAll();
            QTest::keyClicks(kelvin->getSpinBox(), QString::fromLatin1(text));
            QTest::keyClick(kelvin->getSpinBox(), Qt::Key_Return);
        }
        EXPECT_FLOAT_EQ(look->Kelvin().get(), c.kept);
        EXPECT_DOUBLE_EQ(kelvin->value(), double(c.kept));
    }
}

TEST_F(ColorCorrectionWidgetTest, ResetsReachTheControllersSlotsOfTheSameName)
{
    auto const clip = rawClip({.colorVersion = 2});
    auto widget = wiredWidget(clip);
    ClipLookSettingsPtr const look = clip->getLookSettings();

    // Alt-click on kelvin: the metadata value comes back as one undo step.
    float const metaKelvin = look->Kelvin().getMeta();
    // The value is moved away from the metadata first, so that the reset has something to do. The
    // steps are counted after this, which leaves the reset's own step as the sole difference.
    look->Kelvin().set(metaKelvin + 700.0f);
    ASSERT_FLOAT_EQ(look->Kelvin().get(), metaKelvin + 700.0f);
    int const steps = stack().count();
    colourtest::altClick(widget->control(W::Kelvin)->getSlider());
    EXPECT_FLOAT_EQ(look->Kelvin().get(), metaKelvin);
    EXPECT_EQ(stack().count(), steps + 1);
    EXPECT_NEAR(widget->control(W::Kelvin)->value(), metaKelvin, 0.5);

    // The gains header's metadata button.
    float const metaRed = look->GainRed().getMeta();
    look->GainRed().set(metaRed + 0.5f);
    ASSERT_FLOAT_EQ(look->GainRed().get(), metaRed + 0.5f);
    headerButton(widget->sectionHeader(W::Gains), "resetToMetaButton")->click();
    EXPECT_FLOAT_EQ(look->GainRed().get(), metaRed);

    // Exposure adjust's Alt-click sends both of its resets, metadata first.
    QStringList order;
    // Both handlers write to one list, so the order of the two signals can be checked as well as
    // their presence.
    QObject::connect(widget.get(), &W::resetExposureAdjustToMeta, [&] { order << "meta"; });
    QObject::connect(widget.get(), &W::resetExposureAdjustToDefault, [&] { order << "default"; });
    colourtest::altClick(widget->control(W::ExposureAdjust)->getSlider());
    EXPECT_EQ(order, (QStringList{"meta", "default"}));

    // Alt-click on BEB resets it without toggling the box.
    QSignalSpy bebReset(widget.get(), SIGNAL(resetBEBToMeta()));
    QSignalSpy bebChanged(widget.get(), SIGNAL(bebChanged(bool)));
    // An ordinary click would toggle the box. The state from before is kept for comparison, so the
    // test holds whichever way the box starts.
    bool const checked = widget->bebBox()->isChecked();
    colourtest::altClick(widget->bebBox());
    EXPECT_EQ(bebReset.count(), 1);
    EXPECT_EQ(bebChanged.count(), 0);
    EXPECT_EQ(widget->bebBox()->isChecked(), checked);
}

TEST_F(ColorCorrectionWidgetTest, QlmTwoSectionResetsReachTheControllerAsTheirOwnSignals)
{
    auto const clip = rawClip({.colorVersion = 3});
    auto widget = wiredWidget(clip);
    ASSERT_EQ(widget->colorVersion(), 3);
    ClipLookSettingsPtr const look = clip->getLookSettings();
    float const defaultKelvin = look->Kelvin().getDefault();
    // Kelvin is put 900 away from its default, so the check at the end cannot pass unless the
    // header's button has reached the controller. The spy shows in addition that the widget sent
    // the reset once.
    look->Kelvin().set(defaultKelvin + 900.0f);
    QSignalSpy relayed(widget.get(), SIGNAL(resetKelvinTintToDefault()));
    headerButton(widget->sectionHeader(W::Qlm2Section3), "resetToDefaultButton")->click();
    EXPECT_EQ(relayed.count(), 1);
    EXPECT_FLOAT_EQ(look->Kelvin().get(), defaultKelvin);
}

TEST_F(ColorCorrectionWidgetTest, LimitSlotsFollowTheControlsTableAndSendNothing)
{
    W widget;
    AllSignals const all(&widget);

    // The kelvin slider keeps its fixed span whatever the field's range.
    widget.setKelvinLimits(2000.0f, 50000.0f, 5600.0f);
    EXPECT_EQ(widget.control(W::Kelvin)->getSlider()->minimum(), 1800);
    EXPECT_EQ(widget.control(W::Kelvin)->getSlider()->maximum(), 9400);
    EXPECT_EQ(widget.control(W::Kelvin)->getSpinBox()->maximum(), 50000.0);
    EXPECT_EQ(widget.control(W::Kelvin)->value(), 5600.0);

    // Tint: thousandths on the slider, truncated toward zero.
    widget.setTintLimits(-100.0f, 100.0f, 0.0f);
    EXPECT_EQ(widget.control(W::Tint)->getSlider()->minimum(), -100000);
    EXPECT_EQ(widget.control(W::Tint)->getSlider()->maximum(), 100000);
    // A slider holds whole numbers, so 1.0005 times 1000 is 1000.5 and becomes 1000, and the lower
    // end becomes -1000. Rounding down instead of toward zero would give -1001 there.
    widget.setShadowLimits(-1.0005f, 1.0005f, 0.0f);
    EXPECT_EQ(widget.control(W::Shadow)->getSlider()->minimum(), -1000);
    EXPECT_EQ(widget.control(W::Shadow)->getSlider()->maximum(), 1000);

    // Quarn's limits reach exposure adjust's range but not its value.
    widget.setExposureAdjust(1.5f);
    widget.setQuarnLimits(-4.0f, 4.0f, 0.5f);
    EXPECT_EQ(widget.control(W::ExposureAdjust)->getSpinBox()->minimum(), -4.0);
    EXPECT_EQ(widget.control(W::ExposureAdjust)->getSpinBox()->maximum(), 4.0);
    EXPECT_EQ(widget.control(W::ExposureAdjust)->value(), 1.5);
    EXPECT_EQ(widget.control(W::Quarn)->value(), 0.5);

    // Gains: a fixed slider span, the default on all three.
    widget.setGainsLimits(0.0f, 4.0f, 1.0f);
    // The slider ends at 2000 even though the limit passed is 4.0, so its span does not come from
    // the limits. The default of 1.0 still reaches red, green and blue alike.
    for (W::Control c : {W::RedGain, W::GreenGain, W::BlueGain}) {
        EXPECT_EQ(widget.control(c)->getSlider()->maximum(), 2000);
        EXPECT_EQ(widget.control(c)->value(), 1.0);
    }

    // ISO: the list becomes the slider's steps and the default is selected.
    size_t const isos[] = {250, 400, 800, 1600};
    widget.setISOLimits(isos, 4, 800);
    EXPECT_EQ(widget.control(W::Iso)->getSlider()->maximum(), 3);
    EXPECT_EQ(widget.control(W::Iso)->getSlider()->value(), 2);
    EXPECT_EQ(widget.control(W::Iso)->value(), 800.0);

    widget.setSharpnessLimits(0, 5, 2);
    EXPECT_EQ(widget.control(W::Sharpness)->getSlider()->maximum(), 5);
    EXPECT_EQ(widget.control(W::Sharpness)->value(), 2.0);

    // A narrower range that moves a slider still sends no edit, not even after the field's delay.
    widget.setContrast(0.9f);
    widget.setContrastLimits(-0.5f, 0.5f, 0.25f);
    QTest::qWait(600);
    EXPECT_TRUE(all.fired().isEmpty()) << all.fired().join(' ').toStdString();
}

TEST_F(ColorCorrectionWidgetTest, TheTintFieldShowsOnlyItsEndsWithOneDecimal)
{
    W widget;
    widget.setTintLimits(-100.0f, 100.0f, 0.0f);
    TovaDoubleSpinBox* const field = widget.control(W::Tint)->getSpinBox();
    struct Case
    {
        // The two ends are shown as "-100.0" and "100.0", while a value just inside keeps three
        // decimals. If -99.999 were shown with one decimal too, it would read as -100.0 and look
        // like the end.
        float value;
        char const* text;
    } const cases[] = {{-100.0f, "-100.0"}, {100.0f, "100.0"}, {-99.999f, "-99.999"}, {0.5f, "0.500"}};
    for (Case const& c : cases) {
        widget.setTint(c.value);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.text)) << c.value;
    }
}

TEST_F(ColorCorrectionWidgetTest, SwitchesAndThePickerReportAsTheTableSays)
{
    W widget;
    AllSignals const all(&widget);
    // Disabling BEB unticks it silently.
    ASSERT_TRUE(widget.bebBox()->isChecked());
    widget.setBEBEnabled(false);
    EXPECT_FALSE(widget.bebBox()->isChecked());
    EXPECT_FALSE(widget.bebBox()->isEnabled());
    EXPECT_TRUE(all.fired().isEmpty()) << all.fired().join(' ').toStdString();
    // Enabling the box again does not bring its tick back. The click below therefore ticks it,
    // which is why both signals are expected with 1 and not 0.
    widget.setBEBEnabled(true);
    widget.resize(420, 900);
    widget.show();

    // A click on BEB: live value, then delta.
    QStringList order;
    QObject::connect(&widget, &W::bebChanged, [&](bool v) { order << QStringLiteral("live %1").arg(v); });
    QObject::connect(&widget, &W::onBEBDelta, [&](bool v) { order << QStringLiteral("delta %1").arg(v); });
    // The click goes to the left edge at half height, where the check mark is drawn, and not to
    // the middle of the widget.
    QTest::mouseClick(widget.bebBox(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, widget.bebBox()->height() / 2));
    EXPECT_EQ(order, (QStringList{"live 1", "delta 1"}));

    // The picker's result: both values live, then one delta with the values read before.
    widget.setKelvinLimits(1800.0f, 50000.0f, 5600.0f);
    widget.setTintLimits(-100.0f, 100.0f, 2.0f);
    order.clear();
    QObject::connect(&widget, &W::kelvinChanged,
                     [&](float v) { order << QStringLiteral("kelvin %1").arg(v); });
    QObject::connect(&widget, &W::tintChanged, [&](float v) { order << QStringLiteral("tint %1").arg(v); });
    QObject::connect(&widget, &W::onWhiteBalanceDelta, [&](double ok, double nk, double ot, double nt) {
        order << QStringLiteral("delta %1 %2 %3 %4").arg(ok).arg(nk).arg(ot).arg(nt);
    });
    // Kelvin and tint are one change, so they share a delta: 5600 to 3200 and 2 to -5. Both old
    // values have to be read before either control is set, or the delta would carry a new value as
    // an old one.
    widget.setWhiteBalance(3200.0f, -5.0f);
    EXPECT_EQ(order, (QStringList{"kelvin 3200", "tint -5", "delta 5600 3200 2 -5"}));
    EXPECT_EQ(widget.control(W::Kelvin)->value(), 3200.0);
}

TEST_F(ColorCorrectionWidgetTest, TheBoxesStartWithTheHiddenListsAndKeepOnlyCurrentExtras)
{
    W widget;
    // The last entry, 0, is the extra: it is in the box because it is the current value, and it
    // goes as soon as a listed value is set.
    EXPECT_EQ(itemValues(widget.colorSpaceBox()), (QList<int>{104, 105, 106, 1, 4, 0}));
    EXPECT_EQ(itemValues(widget.gammaCurveBox()), (QList<int>{112, 108, 0}));
    EXPECT_EQ(widget.colorSpaceBox()->currentData().toInt(), 0);
    EXPECT_EQ(widget.gammaCurveBox()->currentData().toInt(), 0);

    // The controller's first value selects it and drops the extra.
    widget.setColorSpace(1);
    widget.setGammaSpace(108);
    EXPECT_EQ(itemValues(widget.colorSpaceBox()), (QList<int>{104, 105, 106, 1, 4}));
    EXPECT_EQ(itemValues(widget.gammaCurveBox()), (QList<int>{112, 108}));

    // A value outside the list is appended and selected, and goes when another is current.
    widget.setColorSpace(3);
    // The 3 is appended after the five standing entries and so gets index 5. Selecting 4 next
    // removes it again, so extras do not pile up.
    EXPECT_EQ(itemValues(widget.colorSpaceBox()), (QList<int>{104, 105, 106, 1, 4, 3}));
    EXPECT_EQ(widget.colorSpaceBox()->currentIndex(), 5);
    widget.setColorSpace(4);
    EXPECT_EQ(itemValues(widget.colorSpaceBox()), (QList<int>{104, 105, 106, 1, 4}));

    // With advanced controls shown nothing is removed.
    widget.toggleShowAdvancedControls(true);
    EXPECT_EQ(widget.colorSpaceBox()->count(), 15);
    EXPECT_EQ(widget.colorSpaceBox()->currentData().toInt(), 4);
    // 1004 is not among the 15 entries, so it is appended as the sixteenth. It then stays although
    // 1 becomes current, which is where this state differs from the short list.
    widget.setColorSpace(1004);
    widget.setColorSpace(1);
    EXPECT_TRUE(itemValues(widget.colorSpaceBox()).contains(1004));
    EXPECT_EQ(widget.colorSpaceBox()->count(), 16);
}

TEST_F(ColorCorrectionWidgetTest, AChoiceInABoxReachesTheControllerAsEnumerationValues)
{
    auto const clip = rawClip({.colorVersion = 2});
    auto widget = wiredWidget(clip);
    ClipLookSettingsPtr const look = clip->getLookSettings();
    // The box starts from 1, which is the value that undo has to give back in the look and in the
    // box.
    widget->setColorSpace(1);
    TovaDropDown* const box = widget->colorSpaceBox();
    int const target = box->findData(106);
    ASSERT_GE(target, 0);
    box->setCurrentIndex(target);
    // A choice by the user sends activated, and a change of index from code does not, so the test
    // sends it after moving the index.
    emit box->activated(target);
    EXPECT_EQ(int(look->ColorSpace().get()), 106);
    EXPECT_EQ(stack().count(), 1);
    stack().undo();
    EXPECT_EQ(int(look->ColorSpace().get()), 1);
    EXPECT_EQ(box->currentData().toInt(), 1);
}

TEST_F(ColorCorrectionWidgetTest, StillsModesFoldSectionsUnderALegacyVersionOnly)
{
    W widget;
    widget.resize(420, 900);
    widget.show();
    // A section counts as shown when its header is visible. Qt reports a child as visible only if
    // its window is shown too, so the widget is shown before the first check.
    auto const shown = [&](W::Section s) { return widget.sectionHeader(s)->isVisible(); };

    widget.setModeSetting(ModeStillsColor);
    // These sections vanish together with their headers, while the next three keep theirs. Shadow
    // is a special case: its section stays, but the control itself is hidden.
    for (W::Section s : {W::GammaColorSpaces, W::SatContrastBrightExposure, W::Gains})
        EXPECT_FALSE(shown(s)) << s;
    for (W::Section s : {W::WhiteBalance, W::IsoQuarnShadowHlq, W::DetailDenoiseOlpf})
        EXPECT_TRUE(shown(s)) << s;
    EXPECT_TRUE(widget.collapseButton(W::GammaColorSpaces)->isChecked());
    EXPECT_FALSE(widget.control(W::Shadow)->isVisible());
    EXPECT_FALSE(widget.control(W::Saturation)->isVisible());
    EXPECT_FALSE(widget.colorSpaceBox()->isVisible());
    EXPECT_TRUE(widget.control(W::Kelvin)->isVisible());
    EXPECT_TRUE(widget.control(W::Iso)->isVisible());

    // Folding and unfolding the Quarn section does not bring shadow back.
    widget.collapseButton(W::IsoQuarnShadowHlq)->click();
    widget.collapseButton(W::IsoQuarnShadowHlq)->click();
    EXPECT_TRUE(widget.control(W::Quarn)->isVisible());
    EXPECT_FALSE(widget.control(W::Shadow)->isVisible());

    // Advanced controls shown: nothing is folded by the mode.
    widget.toggleShowAdvancedControls(true);
    EXPECT_TRUE(shown(W::GammaColorSpaces));
    widget.toggleShowAdvancedControls(false);

    // Back to a motion mode: the sections return, unfolded, with their headers.
    widget.setModeSetting(ModeMotion);
    for (W::Section s : {W::GammaColorSpaces, W::SatContrastBrightExposure, W::Gains})
        EXPECT_TRUE(shown(s)) << s;
    // An unchecked button means an unfolded section. The mode had folded these itself, so leaving
    // it has to undo the fold as well as bring the headers back.
    EXPECT_FALSE(widget.collapseButton(W::GammaColorSpaces)->isChecked());
    EXPECT_FALSE(widget.collapseButton(W::Gains)->isChecked());
    for (QWidget* w :
         {static_cast<QWidget*>(widget.colorSpaceBox()), static_cast<QWidget*>(widget.control(W::Shadow)),
          static_cast<QWidget*>(widget.control(W::Saturation)),
          static_cast<QWidget*>(widget.control(W::RedGain))})
        EXPECT_TRUE(w->isVisible());

    // Under QLM2 a stills mode hides nothing; back under a legacy version it folds again.
    widget.setModeSetting(ModeStillsExport);
    widget.onClipChanged(rawClip({.colorVersion = 3}));
    for (W::Section s : {W::Qlm2Section1, W::Qlm2Section2, W::Qlm2Section3})
        EXPECT_TRUE(shown(s)) << s;
    EXPECT_TRUE(widget.bypassBox()->isVisible());
    EXPECT_TRUE(widget.control(W::ExposureAdjust)->isVisible());
    widget.onClipChanged(rawClip({.colorVersion = 2}));
    EXPECT_FALSE(shown(W::Gains));
    EXPECT_TRUE(shown(W::WhiteBalance));
}

// Under QLM2, under the program's style, each of the three folding rows is titled with what it holds, the
// title whole.
TEST_F(ColorCorrectionWidgetTest, TheQlm2FoldingRowsAreTitled)
{
    // The guard is declared before the widget and so outlives it: the widget is gone by the time
    // the guard is destroyed.
    ApplicationStyleGuard const style;
    TovaApplicationStyle::apply(*qApp);
    W widget;
    widget.onClipChanged(rawClip({.colorVersion = 3}));
    widget.show();
    // Pending events are handled first so that the layout has given the labels their final size.
    // Measuring earlier could judge the titles by a width they do not keep.
    QCoreApplication::processEvents();
    QStringList titles;
    for (W::Section s : {W::Qlm2Section1, W::Qlm2Section2, W::Qlm2Section3}) {
        auto* const title = widget.sectionHeader(s)->findChild<QLabel*>();
        ASSERT_TRUE(title) << s;
        EXPECT_TRUE(title->isVisible()) << s;
        EXPECT_TRUE(textFits(title)) << s;
        titles << title->text();
    }
    EXPECT_EQ(titles, (QStringList{"Output Transform", "ISO and Exposure", "White Balance"}));
}

TEST_F(ColorCorrectionWidgetTest, TheHlqRowStaysHiddenWhenItsSectionUnfolds)
{
    auto const clip = rawClip({.colorVersion = 2});
    W widget;
    widget.onClipChanged(clip);
    ASSERT_FALSE(widget.isHlqSupported()) << "our SDK has no HLQ clips";
    widget.resize(420, 900);
    widget.show();
    EXPECT_FALSE(widget.control(W::Hlq)->isVisible());
    // The pair of clicks folds and unfolds the section. Quarn shows that the fold works, as it
    // goes and returns. HLQ is hidden for lack of support, so neither its control nor its label
    // may come back with the others.
    widget.collapseButton(W::IsoQuarnShadowHlq)->click();
    EXPECT_FALSE(widget.control(W::Quarn)->isVisible());
    widget.collapseButton(W::IsoQuarnShadowHlq)->click();
    EXPECT_TRUE(widget.control(W::Quarn)->isVisible());
    EXPECT_FALSE(widget.control(W::Hlq)->isVisible());
    EXPECT_FALSE(widget.label(W::Hlq)->isVisible());
}

} // namespace
