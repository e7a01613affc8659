#pragma once

#include "look/ClipLookTypes.h"

#include <QString>

// Display texts of the look enumerations, long and short; a value without a text shows as its number.
namespace ClipLookTypeConversions {

QString getColorSpaceText(ClipLookTypes::ColorSpaceType value);
QString getColorSpaceTextShort(ClipLookTypes::ColorSpaceType value);
QString getGammaSpaceText(ClipLookTypes::GammaCurveType value);
QString getGammaSpaceTextShort(ClipLookTypes::GammaCurveType value);
QString getDetailText(ClipLookTypes::DetailType value);
QString getOLPFCompensationText(ClipLookTypes::OLPFCompensationType value);
QString getDenoiseText(ClipLookTypes::DenoiseType value);
QString getRollOffText(ClipLookTypes::RollOffType value);
QString getToneMapText(ClipLookTypes::ToneMapType value);
QString getFlashingPixelAdjustmentText(ClipLookTypes::FlashingPixelAdjustmentType value);
// "QLM2" for 3, "Legacy" for every other value.
QString getColorVersionText(ClipLookTypes::ColorVersionType value);

} // namespace ClipLookTypeConversions
