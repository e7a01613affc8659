#pragma once

#include <QString>

// The texts of the raw-clip library's create results, as the trim and snapshot jobs log them; empty for a
// value without one.
QString getStringFromCreateStatus(int status);
