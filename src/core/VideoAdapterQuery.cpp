/*
 * Returns a constant; no driver or device is queried.
 */
#include "core/VideoAdapterQuery.h"

int VideoAdapterQuery::queryATICatalystDriver()
{
    return DriverCurrent;
}
