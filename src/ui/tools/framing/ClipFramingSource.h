#pragma once

#include "ui/tools/framing/FramingTypes.h"

// Whatever can say which framing its controls hold: a new framing each time.
class ClipFramingSource
{
public:
    virtual ~ClipFramingSource() = default;
    virtual ClipFramingSettingsPtr getFramingSettings() const = 0;
};
