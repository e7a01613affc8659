#pragma once

#include "export/formats/ExportPreset.h"

#include <QString>
#include <QStringList>

// Finds an export preset by the name the EXPORT page shows for it, for the programs that are given a
// preset's name: the page's preset tree below each settings folder in turn (folders and all), then preset
// documents ("*.xml") put into that tree's folder by hand.
namespace ExportPresetLookup {

// The tree's folder below a settings folder.
QString presetFolderIn(QString const& settingsFolder);
// The first preset with that name and at least one format, or null with the reason in `why`.
ExportPresetPtr find(QStringList const& settingsFolders, QString const& name, QString* why = nullptr);

} // namespace ExportPresetLookup
