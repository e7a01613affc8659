/*
 * Chooses the effects that a render of a look builds and assembles the property lists that looks
 * have in common. The lists hold addresses of what the virtual accessors return, so they show
 * later edits and must not outlive the look.
 */
#include "look/ClipLookSettings.h"

#include "effects/ZarnImageEffectStack.h"

QList<boost::shared_ptr<ZarnImageEffect>> ClipLookSettings::renderedEffects()
{
    auto const stack = getEffectStack();
    // A look without an effect stack gives an empty list, so callers can loop over the result
    // without a null test.
    if (!stack)
        return {};
    // An override of effectsKeepToQlm2() changes the choice here too; the 3 is the colour version
    // its default tests for.
    return effectsKeepToQlm2() ? stack->getEffectsForColorVersion(3) : stack->getEffects();
}

QList<ClipLookProperty::Property*> ClipLookSettings::commonHead()
{
    // The image gamma curve and colour space, ExposureAdjust, FlashingPixelAdjustment, the
    // creative LUT properties, Qlm2Advanced and CdlEnabled are in neither common list; a look that
    // wants them listed adds them itself.
    return {&Name(),
            &Id(),
            &Kelvin(),
            &Tint(),
            &ExposureCompensation(),
            &GainRed(),
            &GainGreen(),
            &GainBlue(),
            &Saturation(),
            &Contrast(),
            &Brightness(),
            &HLQ(),
            &Quarn(),
            &Shadow(),
            &LiftRed(),
            &LiftGreen(),
            &LiftBlue(),
            &GammaRed(),
            &GammaGreen(),
            &GammaBlue(),
            &LGGainRed(),
            &LGGainGreen(),
            &LGGainBlue(),
            &ISO(),
            &GammaCurve(),
            &ColorSpace(),
            &PDLogBlackPoint(),
            &PDLogWhitePoint(),
            &PDLogGamma(),
            &LumaCurve(),
            &RedCurve(),
            &GreenCurve(),
            &BlueCurve(),
            &Detail(),
            &OLPFCompensation(),
            &Denoise(),
            &BEB(),
            &Blendlite(),
            &RestrictColorRange(),
            &ColorVersion(),
            &RollOff(),
            &OutputToneMap()};
}

QList<ClipLookProperty::Property*> ClipLookSettings::commonCdl()
{
    return {&SlopeRed(),   &SlopeGreen(), &SlopeBlue(),  &OffsetRed(), &OffsetGreen(),
            &OffsetBlue(), &PowerRed(),   &PowerGreen(), &PowerBlue(), &SaturationCDL()};
}
