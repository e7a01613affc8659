#pragma once

#include "effects/ZarnEffectPropertyPossibleValues.h"

// A slider over [minimum, maximum]: made at 1000 steps per unit and 3 decimals like every effect slider,
// then narrowed where the parameter shows fewer.
inline ZarnEffectPropertyPossibleValues effectSliderRange(double minimum, double maximum,
                                                          int precision = 1000, int decimals = 3)
{
    ZarnEffectPropertyPossibleValues values =
        ZarnEffectPropertyPossibleValues::makeContinuousRange(minimum, maximum, 1000, 3, 0);
    if (precision != 1000 || decimals != 3)
        values.withPrecision(precision).withDecimals(decimals);
    return values;
}
