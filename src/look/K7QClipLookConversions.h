#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "look/ClipLookTypes.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <optional>

class ClipLookSettings;

// Translates between the look's enumerations and the raw decoder's, and copies whole looks to and from a
// settings block. A value outside a map is logged at level 1 and replaced by that map's fallback.
class K7QClipLookConversions
{
public:
    static K7QSDK::ImageGammaCurve toImageGammaCurve(ClipLookTypes::GammaCurveType value);
    // The colour version does not change the result.
    static ClipLookTypes::GammaCurveType fromImageGammaCurve(K7QSDK::ImageGammaCurve value, int colorVersion);
    static K7QSDK::ImageColorSpace toImageColorSpace(ClipLookTypes::ColorSpaceType value);
    static ClipLookTypes::ColorSpaceType fromImageColorSpace(K7QSDK::ImageColorSpace value, int colorVersion);
    static K7QSDK::ImageDetail toImageDetail(ClipLookTypes::DetailType value);
    static ClipLookTypes::DetailType fromImageDetail(K7QSDK::ImageDetail value);
    static K7QSDK::ImageOLPFCompensation toImageOLPFCompensation(ClipLookTypes::OLPFCompensationType value);
    static ClipLookTypes::OLPFCompensationType fromImageOLPFCompensation(K7QSDK::ImageOLPFCompensation value);
    static K7QSDK::ImageDenoise toImageDenoise(ClipLookTypes::DenoiseType value);
    static ClipLookTypes::DenoiseType fromImageDenoise(K7QSDK::ImageDenoise value);
    static K7QSDK::ColorVersion toColorVersion(ClipLookTypes::ColorVersionType value);
    static ClipLookTypes::ColorVersionType fromColorVersion(K7QSDK::ColorVersion value);
    static K7QSDK::RollOff toRollOff(ClipLookTypes::RollOffType value);
    static ClipLookTypes::RollOffType fromRollOff(K7QSDK::RollOff value);
    static K7QSDK::ToneMap toToneMap(ClipLookTypes::ToneMapType value);
    static ClipLookTypes::ToneMapType fromToneMap(K7QSDK::ToneMap value);
    static K7QSDK::FlashingPixelAdjust
    toFlashingPixelAdjust(ClipLookTypes::FlashingPixelAdjustmentType value);
    static ClipLookTypes::FlashingPixelAdjustmentType
    fromFlashingPixelAdjust(K7QSDK::FlashingPixelAdjust value);

    // The development's colour space and curve for a render's output transform (its ACES AP0 included);
    // none, unlogged, where the raw development has no such output (XYZ): the render refuses it, named.
    static std::optional<K7QSDK::ImageColorSpace> outputColorSpace(std::int32_t value);
    static std::optional<K7QSDK::ImageGammaCurve> outputGammaCurve(std::int32_t value);

    // The curve that replaces a first-generation gamma curve in the QLM2 pipeline.
    static ClipLookTypes::GammaCurveType convertQlm1GammaCurveTypeToQlm2(ClipLookTypes::GammaCurveType value);
    static K7QSDK::ImageGammaCurve convertQlm1GammaCurveTypeToQlm2(K7QSDK::ImageGammaCurve value)
    {
        return value;
    }
    static ClipLookTypes::ColorSpaceType ConvertQlm1ColorSpaceToQlm2(ClipLookTypes::ColorSpaceType value)
    {
        return value;
    }
    static K7QSDK::ImageColorSpace ConvertQlm1ColorSpaceToQlm2(K7QSDK::ImageColorSpace value)
    {
        return value;
    }

    // Sets the look's grading properties from the block; restrict colour range, the bypass flag,
    // Blendlite, name, id and the image words are left alone.
    static void setClipLookSettings(boost::shared_ptr<ClipLookSettings> const& look,
                                    K7QSDK::ImageProcessingSettings const& block);
    // Fills the same fields of the block from the look; the leading words, restrict colour range, the
    // pipeline mode, peak luminance and bypass bytes are left alone.
    static void setIps(K7QSDK::ImageProcessingSettings& block,
                       boost::shared_ptr<ClipLookSettings> const& look);
};
