// The bounds checks of the settings records; the records themselves live in k7qsdk_abi.h.
#include "decode/sdk/k7qsdk_abi.h"

#include <cstdlib>
#include <initializer_list>

namespace K7QSDK {

namespace {

// A value that is not a number fails both comparisons and is left unchanged.
template <class T> void clamp(T& value, T low, T high)
{
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
}

const float IdentityCurve[10] = K7QSDK_IDENTITY_CURVE;

// Cuts all ten values to 0..1, then requires elements 0, 2, 4, 6 and 8 to rise strictly. One
// violation replaces the whole curve with the identity, not just the offending pair.
void checkCurve(float (&curve)[10])
{
    // Clamping can itself create a tie: elements 2 and 4 at 1.2 and 1.5 both become 1.0, and the
    // test below then resets the curve.
    for (float& v : curve)
        clamp(v, 0.0f, 1.0f);
    for (int i = 1; i < 5; ++i) {
        // Written as a negated greater-than so that a NaN in an even element, which clamp lets
        // through, also leads to the reset; a plain <= would keep it.
        if (!(curve[2 * i] > curve[2 * (i - 1)])) {
            for (int k = 0; k < 10; ++k)
                curve[k] = IdentityCurve[k];
            return;
        }
    }
}

// The nearest listed ISO; the smaller one on a tie. Distances use the value cut to 32 bits.
uint64_t nearestIso(uint64_t iso)
{
    using L = ImageProcessingLimits;
    // An ISO of 2^32 + 800 is measured as 800 here, while the equality test in the loop compares
    // all 64 bits.
    const int64_t value = int64_t(uint32_t(iso));
    uint64_t best = L::ISOList[0];
    int64_t bestDistance = std::llabs(value - int64_t(best));
    for (uint64_t candidate : L::ISOList) {
        if (candidate == iso)
            return iso;
        const int64_t distance = std::llabs(value - int64_t(candidate));
        // Strict less-than keeps the earlier entry, so the smaller ISO wins a tie only while
        // ISOList ascends: between neighbours 400 and 800, a value of 600 is 200 from both and
        // gives 400.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

void ImageProcessingSettings::CheckBounds()
{
    clamp(Kelvin, L::KelvinMin, L::KelvinMax);
    clamp(Tint, L::TintMin, L::TintMax);
    clamp(ExposureCompensation, L::ExposureMin, L::ExposureMax);
    // The loops run over pointers so that clamp changes the fields themselves and not copies.
    for (float* gain : {&GainR, &GainG, &GainB})
        clamp(*gain, L::GainsMin, L::GainsMax);
    clamp(Saturation, L::SaturationMin, L::SaturationMax);
    clamp(Contrast, L::ContrastMin, L::ContrastMax);
    clamp(Brightness, L::BrightnessMin, L::BrightnessMax);
    clamp(HLQ, L::HLQMin, L::HLQMax);
    if (PDLogBlackPoint > L::CustomPDLogBlackPointMax)
        PDLogBlackPoint = L::CustomPDLogBlackPointMax;
    clamp(PDLogWhitePoint, L::CustomPDLogWhitePointMin, L::CustomPDLogWhitePointMax);
    clamp(PDLogGamma, L::CustomPDLogGammaMin, L::CustomPDLogGammaMax);
    clamp(Shadow, L::ShadowMin, L::ShadowMax);
    clamp(Quarn, L::QuarnMin, L::QuarnMax);
    for (float* lift : {&LiftR, &LiftG, &LiftB})
        clamp(*lift, L::LggLiftMin, L::LggLiftMax);
    for (float* gamma : {&GammaR, &GammaG, &GammaB})
        clamp(*gamma, L::LggGammaMin, L::LggGammaMax);
    for (float* gain : {&LGGainR, &LGGainG, &LGGainB})
        clamp(*gain, L::LggGainMin, L::LggGainMax);
    clamp(ExposureAdjust, L::ExposureAdjustMin, L::ExposureAdjustMax);
    clamp(HdrPeakNits, L::HdrPeakNitsMin, L::HdrPeakNitsMax);
    clamp(CdlSaturation, L::CdlSaturationMin, L::CdlSaturationMax);
    for (float* slope : {&SlopeR, &SlopeG, &SlopeB})
        clamp(*slope, L::CdlSlopeMin, L::CdlSlopeMax);
    for (float* offset : {&OffsetR, &OffsetG, &OffsetB})
        clamp(*offset, L::CdlOffsetMin, L::CdlOffsetMax);
    for (float* power : {&PowerR, &PowerG, &PowerB})
        clamp(*power, L::CdlPowerMin, L::CdlPowerMax);
    // Each curve is judged alone; resetting one leaves the other three as they are.
    checkCurve(UserCurve);
    checkCurve(CurveR);
    checkCurve(CurveG);
    checkCurve(CurveB);
    // ISO snaps to a listed value instead of being cut to a range.
    ISO = nearestIso(ISO);
}

void HdrProcessingSettings::CheckBounds()
{
    clamp(Bias, HdrProcessingLimits::BiasMin, HdrProcessingLimits::BiasMax);
}

} // namespace K7QSDK
