// How the colour correction widget follows the displayed clip and meets the grading controller.
#include "ui/grading/colour/ColorCorrectionWidget.h"

#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Clip.h"
#include "ui/grading/colour/DisplayedRawClip.h"
#include "ui/widgets/TovaDropDown.h"

namespace ColorCorrectionWidgetLinks {

// One string-based Qt connection. SIGNAL() and SLOT() turn a signature into text that Qt looks up
// at run time, so a misspelt name or wrong parameter type still compiles; connect() then prints a
// warning and that one control stays unconnected.
struct Link
{
    char const* from;
    // Either a SLOT() or a SIGNAL() of the controller. Qt can chain a signal to a signal, which is
    // how editingStarted() leaves the controller again as colorCorrectionStarted() with no slot
    // between them.
    char const* to;
};

// Widget signal to controller member; the controller's two editing brackets are its own signals.
Link const ToController[] = {
    {SIGNAL(saturationChanged(float)), SLOT(saturationChanged(float))},
    {SIGNAL(redGainChanged(float)), SLOT(redGainChanged(float))},
    {SIGNAL(blueGainChanged(float)), SLOT(blueGainChanged(float))},
    {SIGNAL(greenGainChanged(float)), SLOT(greenGainChanged(float))},
    {SIGNAL(editingStarted()), SIGNAL(colorCorrectionStarted())},
    {SIGNAL(editingFinished()), SIGNAL(colorCorrectionFinished())},
    {SIGNAL(brightnessChanged(float)), SLOT(brightnessChanged(float))},
    {SIGNAL(contrastChanged(float)), SLOT(contrastChanged(float))},
    {SIGNAL(hlqChanged(float)), SLOT(hlqChanged(float))},
    {SIGNAL(exposureChanged(float)), SLOT(exposureChanged(float))},
    {SIGNAL(exposureAdjustChanged(float)), SLOT(exposureAdjustChanged(float))},
    {SIGNAL(isoChanged(float)), SLOT(isoChanged(float))},
    {SIGNAL(quarnChanged(float)), SLOT(quarnChanged(float))},
    {SIGNAL(shadowChanged(float)), SLOT(shadowChanged(float))},
    {SIGNAL(kelvinChanged(float)), SLOT(kelvinChanged(float))},
    {SIGNAL(tintChanged(float)), SLOT(tintChanged(float))},
    {SIGNAL(resetGammaColorSpacesToMeta()), SLOT(resetGammaColorSpacesToMeta())},
    {SIGNAL(resetWhiteBalanceToMeta()), SLOT(resetWhiteBalanceToMeta())},
    {SIGNAL(resetIsoQuarnShadowHlqToMeta()), SLOT(resetIsoQuarnShadowHlqToMeta())},
    {SIGNAL(resetSatContrastBrightExposureToMeta()), SLOT(resetSatContrastBrightExposureToMeta())},
    {SIGNAL(resetGainsToMeta()), SLOT(resetGainsToMeta())},
    {SIGNAL(resetGammaColorSpacesToDefault()), SLOT(resetGammaColorSpacesToDefault())},
    {SIGNAL(resetWhiteBalanceToDefault()), SLOT(resetWhiteBalanceToDefault())},
    {SIGNAL(resetIsoQuarnShadowHlqToDefault()), SLOT(resetIsoQuarnShadowHlqToDefault())},
    {SIGNAL(resetSatContrastBrightExposureToDefault()), SLOT(resetSatContrastBrightExposureToDefault())},
    {SIGNAL(resetGainsToDefault()), SLOT(resetGainsToDefault())},
    {SIGNAL(resetGammaSpaceToMeta()), SLOT(resetGammaSpaceToMeta())},
    {SIGNAL(resetColorSpaceToMeta()), SLOT(resetColorSpaceToMeta())},
    {SIGNAL(resetKelvinToMeta()), SLOT(resetKelvinToMeta())},
    {SIGNAL(resetTintToMeta()), SLOT(resetTintToMeta())},
    {SIGNAL(resetIsoToMeta()), SLOT(resetIsoToMeta())},
    {SIGNAL(resetQuarnToMeta()), SLOT(resetQuarnToMeta())},
    {SIGNAL(resetShadowToMeta()), SLOT(resetShadowToMeta())},
    {SIGNAL(resetHlqToMeta()), SLOT(resetHlqToMeta())},
    {SIGNAL(resetSaturationToMeta()), SLOT(resetSaturationToMeta())},
    {SIGNAL(resetContrastToMeta()), SLOT(resetContrastToMeta())},
    {SIGNAL(resetBrightnessToMeta()), SLOT(resetBrightnessToMeta())},
    {SIGNAL(resetExposureToMeta()), SLOT(resetExposureToMeta())},
    {SIGNAL(resetExposureAdjustToMeta()), SLOT(resetExposureAdjustToMeta())},
    {SIGNAL(resetExposureAdjustToDefault()), SLOT(resetExposureAdjustToDefault())},
    {SIGNAL(resetRedGainToMeta()), SLOT(resetRedGainToMeta())},
    {SIGNAL(resetGreenGainToMeta()), SLOT(resetGreenGainToMeta())},
    {SIGNAL(resetBlueGainToMeta()), SLOT(resetBlueGainToMeta())},
    {SIGNAL(sharpnessChanged(float)), SLOT(sharpnessChanged(float))},
    {SIGNAL(denoiseChanged(float)), SLOT(denoiseChanged(float))},
    {SIGNAL(resetDetailDenoiseOLPFToMeta()), SLOT(resetDetailDenoiseOLPFToMeta())},
    {SIGNAL(resetDetailDenoiseOLPFToDefault()), SLOT(resetDetailDenoiseOLPFToDefault())},
    {SIGNAL(resetSharpnessToMeta()), SLOT(resetSharpnessToMeta())},
    {SIGNAL(resetDenoiseToMeta()), SLOT(resetDenoiseToMeta())},
    {SIGNAL(resetDetailToMeta()), SLOT(resetDetailToMeta())},
    {SIGNAL(resetBEBToMeta()), SLOT(resetBEBToMeta())},
    {SIGNAL(bebChanged(bool)), SLOT(bebChanged(bool))},
    {SIGNAL(resetQlm2AdvancedToMeta()), SLOT(resetQlm2AdvancedToMeta())},
    {SIGNAL(resetQlm2AdvancedToDefault()), SLOT(resetQlm2AdvancedToDefault())},
    {SIGNAL(resetIsoExposureToMeta()), SLOT(resetIsoExposureToMeta())},
    {SIGNAL(resetIsoExposureToDefault()), SLOT(resetIsoExposureToDefault())},
    {SIGNAL(resetKelvinTintToMeta()), SLOT(resetKelvinTintToMeta())},
    {SIGNAL(resetKelvinTintToDefault()), SLOT(resetKelvinTintToDefault())},
    {SIGNAL(onKelvinDelta(double, double)), SLOT(onKelvinDelta(double, double))},
    {SIGNAL(onTintDelta(double, double)), SLOT(onTintDelta(double, double))},
    {SIGNAL(onSaturationDelta(double, double)), SLOT(onSaturationDelta(double, double))},
    {SIGNAL(onContrastDelta(double, double)), SLOT(onContrastDelta(double, double))},
    {SIGNAL(onBrightnessDelta(double, double)), SLOT(onBrightnessDelta(double, double))},
    {SIGNAL(onExposureDelta(double, double)), SLOT(onExposureDelta(double, double))},
    {SIGNAL(onExposureAdjustDelta(double, double)), SLOT(onExposureAdjustDelta(double, double))},
    {SIGNAL(onRedGainDelta(double, double)), SLOT(onRedGainDelta(double, double))},
    {SIGNAL(onGreenGainDelta(double, double)), SLOT(onGreenGainDelta(double, double))},
    {SIGNAL(onBlueGainDelta(double, double)), SLOT(onBlueGainDelta(double, double))},
    {SIGNAL(onHLQDelta(double, double)), SLOT(onHLQDelta(double, double))},
    {SIGNAL(onQuarnDelta(double, double)), SLOT(onQuarnDelta(double, double))},
    {SIGNAL(onShadowDelta(double, double)), SLOT(onShadowDelta(double, double))},
    {SIGNAL(onSharpnessDelta(double, double)), SLOT(onSharpnessDelta(double, double))},
    {SIGNAL(onDenoiseDelta(double, double)), SLOT(onDenoiseDelta(double, double))},
    {SIGNAL(onDetailDelta(double, double)), SLOT(onDetailDelta(double, double))},
    {SIGNAL(onBEBDelta(bool)), SLOT(onBEBDelta(bool))},
    {SIGNAL(onQlm2AdvancedDelta(bool)), SLOT(onQlm2AdvancedDelta(bool))},
    {SIGNAL(onISODelta(double, double)), SLOT(onISODelta(double, double))},
    {SIGNAL(onWhiteBalanceDelta(double, double, double, double)),
     SLOT(onWhiteBalanceDelta(double, double, double, double))},
};

// Controller signal to the widget slot of the same signature.
char const* const FromController[][2] = {
    {SIGNAL(setSaturation(float)), SLOT(setSaturation(float))},
    {SIGNAL(setRedGain(float)), SLOT(setRedGain(float))},
    {SIGNAL(setBlueGain(float)), SLOT(setBlueGain(float))},
    {SIGNAL(setGreenGain(float)), SLOT(setGreenGain(float))},
    {SIGNAL(setGammaSpace(int)), SLOT(setGammaSpace(int))},
    {SIGNAL(setColorSpace(int)), SLOT(setColorSpace(int))},
    {SIGNAL(setBrightness(float)), SLOT(setBrightness(float))},
    {SIGNAL(setContrast(float)), SLOT(setContrast(float))},
    {SIGNAL(setHLQ(float)), SLOT(setHLQ(float))},
    {SIGNAL(setExposure(float)), SLOT(setExposure(float))},
    {SIGNAL(setExposureAdjust(float)), SLOT(setExposureAdjust(float))},
    {SIGNAL(setISO(float)), SLOT(setISO(float))},
    {SIGNAL(setQuarn(float)), SLOT(setQuarn(float))},
    {SIGNAL(setShadow(float)), SLOT(setShadow(float))},
    {SIGNAL(setKelvin(float)), SLOT(setKelvin(float))},
    {SIGNAL(setTint(float)), SLOT(setTint(float))},
    {SIGNAL(setSharpness(float)), SLOT(setSharpness(float))},
    {SIGNAL(setDenoise(float)), SLOT(setDenoise(float))},
    {SIGNAL(setDetail(float)), SLOT(setDetail(float))},
    {SIGNAL(setBEB(bool)), SLOT(setBEB(bool))},
    {SIGNAL(setQlm2Advanced(bool)), SLOT(setQlm2Advanced(bool))},
    {SIGNAL(setBrightnessLimits(float, float, float)), SLOT(setBrightnessLimits(float, float, float))},
    {SIGNAL(setContrastLimits(float, float, float)), SLOT(setContrastLimits(float, float, float))},
    {SIGNAL(setExposureLimits(float, float, float)), SLOT(setExposureLimits(float, float, float))},
    {SIGNAL(setExposureAdjustLimits(float, float, float)),
     SLOT(setExposureAdjustLimits(float, float, float))},
    {SIGNAL(setISOLimits(const size_t*, size_t, size_t)), SLOT(setISOLimits(const size_t*, size_t, size_t))},
    {SIGNAL(setHLQLimits(float, float, float)), SLOT(setHLQLimits(float, float, float))},
    {SIGNAL(setQuarnLimits(float, float, float)), SLOT(setQuarnLimits(float, float, float))},
    {SIGNAL(setShadowLimits(float, float, float)), SLOT(setShadowLimits(float, float, float))},
    {SIGNAL(setSaturationLimits(float, float, float)), SLOT(setSaturationLimits(float, float, float))},
    {SIGNAL(setGainsLimits(float, float, float)), SLOT(setGainsLimits(float, float, float))},
    {SIGNAL(setKelvinLimits(float, float, float)), SLOT(setKelvinLimits(float, float, float))},
    {SIGNAL(setTintLimits(float, float, float)), SLOT(setTintLimits(float, float, float))},
    {SIGNAL(setSharpnessLimits(int, int, int)), SLOT(setSharpnessLimits(int, int, int))},
    {SIGNAL(setDenoiseLimits(int, int, int)), SLOT(setDenoiseLimits(int, int, int))},
    {SIGNAL(setDetailLimits(int, int, int)), SLOT(setDetailLimits(int, int, int))},
    {SIGNAL(setHLQEnabled(bool)), SLOT(setHLQEnabled(bool))},
    {SIGNAL(setWhiteBalanceEnabled(bool)), SLOT(setWhiteBalanceEnabled(bool))},
    {SIGNAL(setKelvinEnabled(bool)), SLOT(setKelvinEnabled(bool))},
    {SIGNAL(setTintEnabled(bool)), SLOT(setTintEnabled(bool))},
    {SIGNAL(setSaturationEnabled(bool)), SLOT(setSaturationEnabled(bool))},
    {SIGNAL(setSharpnessEnabled(bool)), SLOT(setSharpnessEnabled(bool))},
    {SIGNAL(setDenoiseEnabled(bool)), SLOT(setDenoiseEnabled(bool))},
    {SIGNAL(setDetailEnabled(bool)), SLOT(setDetailEnabled(bool))},
    {SIGNAL(setColorSpaceEnabled(bool)), SLOT(setColorSpaceEnabled(bool))},
    {SIGNAL(setBEBEnabled(bool)), SLOT(setBEBEnabled(bool))},
    {SIGNAL(setColorVersion(int)), SLOT(setColorVersion(int))},
};

} // namespace ColorCorrectionWidgetLinks

// Wires both directions between widget and controller from the two tables, and adds the two
// drop-down boxes by hand because their signals belong to the boxes and not to the widget. Call it
// once per controller: the connections are made without Qt::UniqueConnection, so a second call
// would deliver each signal twice. Qt drops them when either object is destroyed.
void ColorCorrectionWidget::connectTo(QObject* controller)
{
    using namespace ColorCorrectionWidgetLinks;
    for (Link const& link : ToController)
        connect(this, link.from, controller, link.to);
    // The boxes send enumeration values, never indices, and only as deltas.
    connect(m_gammaCurveBox, SIGNAL(valueDelta(int, int)), controller, SLOT(onGammaDelta(int, int)));
    // A value set by the controller does not come back through these two connections, because
    // selectComboValue() blocks the box's signals while it changes the selection.
    connect(m_colorSpaceBox, SIGNAL(valueDelta(int, int)), controller, SLOT(onColorDelta(int, int)));
    // Element 0 is the controller's signal, element 1 this widget's slot. The setColorVersion row
    // means that the controller, and not just a clip change, can cause the grid to be rebuilt.
    for (auto const& link : FromController)
        connect(controller, link[0], this, link[1]);
}

// Reads from the new clip what the layouts depend on, HLQ support and the low-light state, and
// then hands the clip's colour version to setColorVersion(), which decides whether to rebuild.
// Both flags must be set before that call because the grid code reads them while it places
// controls. A null or unloaded clip, or one with no raw clip behind it, leaves the present grid
// standing.
void ColorCorrectionWidget::onClipChanged(Clipptr_t newClip)
{
    // Cleared before the first return, so HLQ support is not carried over from the previous clip
    // when there is no clip or one of another kind.
    m_hlqSupported = false;
    if (!newClip || !newClip->is_loaded())
        return;
    // Reset only once a loaded clip is there; with a null or unloaded clip the flag keeps its
    // former value.
    m_lowLight = false;
    auto const raw = GradingColour::displayedRawClip(newClip);
    if (!raw)
        return;
    // The SDK clip may be null; both flags then stay false and the colour version alone picks the
    // grid.
    if (K7QSDK::Clip const* sdk = raw->getClip()) {
        m_hlqSupported = sdk->HLQSupportedForClip();
        // Asks for existence first, so a clip without this item counts as not low-light whatever a
        // missing item would read as. Value 1 sets the flag; 0, 2 or another number leaves it
        // false.
        if (sdk->MetadataExists("sensor_sensitivity_id"))
            m_lowLight = sdk->MetadataItemAsInt("sensor_sensitivity_id") == 1;
    }
    setColorVersion(raw->getColorVersion());
}

// Switches the grid when the colour version or the low-light state differs from what the current
// grid was built for. The order is grid, lists, refill: placing controls shows them, and the final
// toggleShowAdvancedControls() call fills the boxes from the new lists and applies the workspace
// mode, which may hide some controls again.
void ColorCorrectionWidget::setColorVersion(int version)
{
    // m_lowLight already holds the new clip's state here, so it is compared with m_layoutLowLight,
    // the state at the last build. Going from a low-light clip of version 2 to an ordinary one of
    // version 2 therefore still rebuilds, because the ISO label differs.
    if (version == m_colorVersion && m_lowLight == m_layoutLowLight)
        return;
    // Stored before the rebuild because setModeSetting(), reached through the last call below,
    // reads m_colorVersion to decide whether the mode applies.
    m_colorVersion = version;
    m_layoutLowLight = m_lowLight;
    // Versions up to 2 get the first grid, 3 and above the second: a change from 1 to 2 rebuilds
    // the same grid, a change from 2 to 3 swaps it. setModeSetting() tests the same limit as > 2,
    // so the two must be changed together.
    if (version < 3)
        do_grid_layout_qlm1();
    else
        do_grid_layout_qlm2();
    // Must precede the next call, which refills the boxes from these lists; the other way round
    // they would offer the former version's items.
    setOfferedLists(version >= 3);
    // Passing the current state changes no setting; the call is made to refill both boxes,
    // reselect their values and reapply the mode.
    toggleShowAdvancedControls(m_showAdvanced);
}
