/*
 * Leaves the constructor defaulted; the starting values come from the member initialisers.
 */
#include "prefs/keys/ZarnTovaGeneralSettings.h"

ZarnTovaGeneralSettings::ZarnTovaGeneralSettings() = default;
