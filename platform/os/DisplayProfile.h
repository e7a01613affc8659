#pragma once

#include <QString>

// The colour profile of the main display: the first profile the colour manager service holds for the
// first display, else the path in the setting "display/profile_path", else empty.
namespace DisplayProfile {

QString defaultProfilePath();
// The colour manager's answer alone; empty when the service or a display profile is missing.
QString colorManagerProfilePath();

} // namespace DisplayProfile
