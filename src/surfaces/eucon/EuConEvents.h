#pragma once

#include "platform/eucon/EuConSdk.h"

namespace ZarnUiDevice {

// The event types the surface reports: a control changed, and a knob moved.
constexpr int EuEventChanged = 43;
constexpr int EuEventKnobMoved = 44;

// The control's primitive of that index.
inline EuPrimitiveControl* euPrimitive(EuControl& control, unsigned int index)
{
    EuPrimitiveControl* result = nullptr;
    control.GetPrimitive(index, &result);
    return result;
}

} // namespace ZarnUiDevice
