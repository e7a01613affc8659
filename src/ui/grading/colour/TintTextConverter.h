#pragma once

#include <QString>

// The tint field's text for its two end values: one decimal there, the spin box's own form elsewhere.
class TintTextConverter
{
public:
    static bool canHandle(double value);
    // A null string for any value canHandle refuses.
    static QString textFromValue(double value);
};
