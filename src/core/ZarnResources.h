#pragma once

#include <QString>

// Registers the compiled-in resource sets: background tiles, palette art, style sheets, QML, widget art.
void ZarnResourcesInit();
// Unregisters the same sets.
void ZarnResourcesDeInit();

// The application style sheet: "zarn_app.qss" beside the executable when it can be read, else the
// built-in ":/styles/zarn_app". The text ends at the first zero byte.
QString ZarnResourcesLoadStylesheet();
// The same, looking for the custom sheet in the given folder instead of the executable's.
QString ZarnResourcesLoadStylesheet(QString const& appDirPath);
