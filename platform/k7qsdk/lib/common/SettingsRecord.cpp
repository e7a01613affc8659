/*
 * Turns the SDK's flat settings record into the developer's settings, field by field. Colour space
 * and gamma curve number entries in tables, so both public functions pass them through
 * checkColourNumbers, and what leaves here is a listed number or the default.
 * outputTransformSettings builds on developSettingsFromRecord: it converts a default record, then
 * overwrites five values. No state is kept between calls.
 */
#include "SettingsRecord.h"

#include <algorithm>

namespace k7qlib {

namespace {

// Reads exactly ten floats, so `c` must point at an array at least that long; no length travels
// with the pointer.
k7q::Curve curveOf(const float* c)
{
    k7q::Curve out;
    std::copy(c, c + 10, out.begin());
    return out;
}

// Each lookup is made only for its `known` flag; the value it returns is dropped. The note runs
// before the default is stored because it reports the rejected number, and `note` may be null.
void checkColourNumbers(k7q::DevelopSettings& d, UnknownSettingNote note)
{
    bool known;
    k7q::gamutOfColourSpace(d.colorSpace, known);
    if (!known) {
        if (note)
            note("colour space", d.colorSpace);
        d.colorSpace = K7QSDK::ImageProcessingLimits::ColorSpaceDefault;
    }
    k7q::transferOfGammaCurve(d.gammaCurve, known);
    if (!known) {
        if (note)
            note("gamma curve", d.gammaCurve);
        d.gammaCurve = K7QSDK::ImageProcessingLimits::GammaCurveDefault;
    }
}

} // namespace

k7q::DevelopSettings developSettingsFromRecord(const K7QSDK::ImageProcessingSettings& s,
                                               const k7q::CubeLut* creativeLut, UnknownSettingNote note)
{
    k7q::DevelopSettings d;
    d.restrictColorRange = s.RestrictColorRange;
    d.kelvin = s.Kelvin;
    d.tint = s.Tint;
    d.exposureCompensation = s.ExposureCompensation;
    d.gains = {s.GainR, s.GainG, s.GainB};
    d.saturation = s.Saturation;
    d.contrast = s.Contrast;
    d.brightness = s.Brightness;
    d.iso = double(s.ISO);
    d.gammaCurve = s.GammaCurve;
    d.colorSpace = s.ColorSpace;
    checkColourNumbers(d, note);
    d.pdLogBlack = double(s.PDLogBlackPoint);
    d.pdLogWhite = double(s.PDLogWhitePoint);
    d.pdLogGamma = s.PDLogGamma;
    d.userCurve = curveOf(s.UserCurve);
    d.detail = s.Detail;
    d.shadow = s.Shadow;
    d.curves[0] = curveOf(s.CurveR);
    d.curves[1] = curveOf(s.CurveG);
    d.curves[2] = curveOf(s.CurveB);
    d.lift = {s.LiftR, s.LiftG, s.LiftB};
    d.gamma = {s.GammaR, s.GammaG, s.GammaB};
    d.lggGain = {s.LGGainR, s.LGGainG, s.LGGainB};
    d.exposureAdjust = s.ExposureAdjust;
    d.cdlSaturation = s.CdlSaturation;
    d.slope = {s.SlopeR, s.SlopeG, s.SlopeB};
    d.offset = {s.OffsetR, s.OffsetG, s.OffsetB};
    d.power = {s.PowerR, s.PowerG, s.PowerB};
    d.cdlEnabled = s.CdlEnabled;
    d.creativeLut = creativeLut;
    // A record that enables a LUT whose handle was not resolved develops without one.
    d.creativeLutEnabled = s.Creative3DLutEnabled && creativeLut;
    d.toneMap = s.OutputToneMap;
    d.rollOff = s.HighlightRollOff;
    d.hdrPeakNits = float(s.HdrPeakNits);
    d.bypassOutputTransform = s.BypassOutputTransform;
    return d;
}

k7q::DevelopSettings outputTransformSettings(int colourSpace, int gammaCurve, int toneMap, int rollOff,
                                             unsigned peakNits, UnknownSettingNote note)
{
    const K7QSDK::ImageProcessingSettings defaults;
    k7q::DevelopSettings d = developSettingsFromRecord(defaults, nullptr, note);
    d.colorSpace = colourSpace;
    d.gammaCurve = gammaCurve;
    // The check inside developSettingsFromRecord saw only the record's defaults, so the two
    // numbers just overwritten need their own.
    checkColourNumbers(d, note);
    // Tone map and roll-off pass unchecked. A non-zero peak is clamped to the limits, which
    // developSettingsFromRecord does not do for the record's own peak.
    d.toneMap = toneMap;
    d.rollOff = rollOff;
    using L = K7QSDK::ImageProcessingLimits;
    // No peak given: the record's default.
    d.hdrPeakNits =
        float(peakNits ? std::clamp(peakNits, L::HdrPeakNitsMin, L::HdrPeakNitsMax) : L::HdrPeakNitsDefault);
    return d;
}

} // namespace k7qlib
