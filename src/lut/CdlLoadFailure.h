#pragma once

#include <QString>

// What the user is told when a CDL or CCC file gives no correction: the path and why, from the code
// that LUTLoader::loadCDL answered (0 with an empty store counts as no correction) and the reason it gave
// for a value it refused.
QString cdlLoadFailureText(QString const& path, int code, QString const& reason = QString());
