#pragma once

#include <QString>

// A name as a one-line place shows it (a panel's title, a header): control characters that would break the
// line or move the cursor (a newline, a tab) are shown by their control pictures, and the characters that
// reorder the text around them (a right-to-left override) as the replacement character, so that the name
// reads as it is spelled, whole, on one line. The name itself, stored or used as a path, is not changed.
namespace DisplayName {
QString oneLine(QString const& name);
} // namespace DisplayName
