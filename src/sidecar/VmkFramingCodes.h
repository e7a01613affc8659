#pragma once

#include <QString>

// The texts of the framing's crop setting, aspect ratio and fit type in a sidecar.
namespace VmkFramingCodes {

// Outside its table a value is written as the table's first text ("Unknown" for a fit type above 15).
QString cropSettingToString(int value);
QString aspectToString(int value);
QString fitTypeToString(int value);
// A crop setting not in the table is read as its decimal number (0 to 9); -1 for any other text.
int toCropSetting(QString const& text);
// -1 for a text not in the table.
int toAspectSetting(QString const& text);
// -1 for a text not in the table; "Unknown", written for a fit type beyond it, gives 2 ("Stretch W/H").
int stringToFitType(QString const& text);

} // namespace VmkFramingCodes
