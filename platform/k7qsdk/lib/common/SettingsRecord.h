// The image-processing record of the SDK as the developer's settings. Shared by every SDK library that
// develops frames, so ZARNK7Q.so and the debayer libraries turn one record into the same look.
#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/ColourPipeline.h"

namespace k7qlib {

// Called once for a colour space or gamma number the tables do not list (the default is used instead).
using UnknownSettingNote = void (*)(const char* what, int value);

// The record's honoured fields. `creativeLut` is the LUT the caller resolved from the record's handle
// (null when it is not one of ours); unknown colour spaces and gamma curves fall back to the defaults.
k7q::DevelopSettings developSettingsFromRecord(const K7QSDK::ImageProcessingSettings& s,
                                               const k7q::CubeLut* creativeLut, UnknownSettingNote note);

// The settings of the output transform alone (stage O): the record's defaults with these five values.
k7q::DevelopSettings outputTransformSettings(int colourSpace, int gammaCurve, int toneMap, int rollOff,
                                             unsigned peakNits, UnknownSettingNote note);

} // namespace k7qlib
