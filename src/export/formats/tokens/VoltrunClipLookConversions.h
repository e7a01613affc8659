#pragma once

#include "look/ClipLookTypes.h"

// The command-line renderer's codes for three look settings.
class VoltrunClipLookConversions
{
public:
    VoltrunClipLookConversions() = delete;

    static int toVoltrunDetail(ClipLookTypes::DetailType detail);
    static int toVoltrunOLPF(ClipLookTypes::OLPFCompensationType compensation);
    static int toVoltrunImageDenoise(ClipLookTypes::DenoiseType denoise);
};
