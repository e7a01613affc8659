#pragma once

#include "look/ClipLookSettings.h"

// Whatever can name the look being graded; the look preset tools read a new preset's settings through it.
class LookSettingsSource
{
public:
    virtual ~LookSettingsSource() = default;
    virtual ClipLookSettingsPtr getLookSettings() const = 0;
};
