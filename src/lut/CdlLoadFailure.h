#pragma once

#include <QString>

// What the user is told when a CDL or CCC file gives no correction: the path and why, from the code
// that LUTLoader::loadCDL answered (0 with an empty store counts as no correction).
QString cdlLoadFailureText(QString const& path, int code);
