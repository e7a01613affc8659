#pragma once

#include <QString>

// English description of a file-manager status code; unknown codes (0 included) give a fallback text.
QString getFSErrorMessage(int code);

// The file-manager status that stands for a system error number, for callers that report through
// getFSErrorMessage (0 stays 0).
int fsStatusFromErrno(int error);
