#pragma once

#include <QString>

// The texts of the framing's crop setting, aspect ratio and fit type in a sidecar.
namespace VmkFramingCodes {

// Outside its table a value is written as the table's first text ("Unknown" for a fit type above 15).
QString cropSettingToString(int value);
QString aspectToString(int value);
QString fitTypeToString(int value);
// A crop setting not in the table is read as a decimal number; a negative or malformed one gives 0.
int toCropSetting(QString const& text);
// Any other text gives 0 (4:3).
int toAspectSetting(QString const& text);
// Any other text gives 2 ("Stretch W/H").
int stringToFitType(QString const& text);

} // namespace VmkFramingCodes
