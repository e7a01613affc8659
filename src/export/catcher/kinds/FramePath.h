#pragma once

#include <QString>

// The file of one frame of a clip: "<folder><name>.<frame, 7 digits or more>F<suffix>", or when that
// exists the first free "<folder><name>.<frame>_S<nnn>F<suffix>"; candidates from _S001 on are logged.
QString uniqueFramePath(QString const& folder, QString const& name, unsigned long frame,
                        QString const& suffix);
