#pragma once

#include <QString>

// The text codes of the output colour spaces and gamma curves in a sidecar's settings module.
namespace VmkSettingsCodes {

// The code of a value, or an empty text when it has none.
QString colorSpaceCode(int value);
QString gammaCode(int value);
// The value of a code; false when the text is not a code.
bool colorSpaceFromCode(QString const& code, int& value);
bool gammaFromCode(QString const& code, int& value);

} // namespace VmkSettingsCodes
