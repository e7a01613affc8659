/*
 * Gives fixed text for exactly -100 and 100; a value such as 99.99 gets none.
 */
#include "ui/grading/colour/TintTextConverter.h"

bool TintTextConverter::canHandle(double value)
{
    return value == -100.0 || value == 100.0;
}

QString TintTextConverter::textFromValue(double value)
{
    if (value == -100.0)
        return QStringLiteral("-100.0");
    if (value == 100.0)
        return QStringLiteral("100.0");
    return QString();
}
