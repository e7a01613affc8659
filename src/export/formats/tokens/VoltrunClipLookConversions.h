#pragma once

#include "look/ClipLookTypes.h"

// The command-line renderer's codes for five look settings; an unknown value is logged and falls back.
class VoltrunClipLookConversions
{
public:
    VoltrunClipLookConversions() = delete;

    static int toVoltrunGammaCurve(ClipLookTypes::GammaCurveType curve);
    static int toVoltrunColorSpace(ClipLookTypes::ColorSpaceType space);
    static int toVoltrunDetail(ClipLookTypes::DetailType detail);
    static int toVoltrunOLPF(ClipLookTypes::OLPFCompensationType compensation);
    static int toVoltrunImageDenoise(ClipLookTypes::DenoiseType denoise);
};
