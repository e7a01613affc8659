#include "export/formats/ExportPresetLookup.h"

#include "export/formats/ExportPresetsParser.h"
#include "sidecar/PresetLoadJob.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

struct Search
{
    QString const& name;
    // The files that hold a preset of that name but cannot be used, for the reason.
    QStringList unusable;
};

ExportPresetPtr presetOfFile(QString const& path, Search& search)
{
    ExportPresetsParser parser;
    if (parser.load(path)) {
        QList<ExportPresetPtr> const presets = parser.getExportPresets();
        if (!presets.isEmpty() && presets.first() && !presets.first()->formats.isEmpty()) {
            ExportPresetPtr preset = presets.first();
            // The page's name is the one the user knows it by.
            preset->name = search.name;
            return preset;
        }
    }
    search.unusable << path;
    return ExportPresetPtr();
}

ExportPresetPtr findInTree(PresetTreeNodePtr const& folder, Search& search)
{
    for (int i = 0; folder && i < folder->getChildCount(); ++i) {
        PresetTreeNodePtr const child = folder->getChildAt(i);
        if (!child)
            continue;
        if (child->canHaveChildren()) {
            if (ExportPresetPtr found = findInTree(child, search))
                return found;
        } else if (child->getName() == search.name) {
            if (ExportPresetPtr found = presetOfFile(child->getDataFile(), search))
                return found;
        }
    }
    return ExportPresetPtr();
}

ExportPresetPtr findInDocuments(QString const& folder, Search& search)
{
    QDirIterator it(folder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (auto const& preset : ExportPresetsParser::loadPresetsFromXml(file.readAll()))
            if (preset && preset->name == search.name && !preset->formats.isEmpty())
                return preset;
    }
    return ExportPresetPtr();
}

} // namespace

namespace ExportPresetLookup {

QString presetFolderIn(QString const& settingsFolder)
{
    return settingsFolder + QStringLiteral("/Presets/ExportPresets");
}

ExportPresetPtr find(QStringList const& settingsFolders, QString const& name, QString* why)
{
    Search search{name, {}};
    QStringList searched;
    if (!name.isEmpty()) {
        for (QString const& settings : settingsFolders) {
            QString const folder = presetFolderIn(settings);
            searched << folder;
            if (ExportPresetPtr found = findInTree(PresetLoadJob::loadFolder(folder, nullptr, {}), search))
                return found;
            if (ExportPresetPtr found = findInDocuments(folder, search))
                return found;
        }
    }
    if (why) {
        if (!search.unusable.isEmpty())
            *why = QStringLiteral("the export preset \"%1\" cannot be read, or has no format: %2")
                       .arg(name, search.unusable.join(QStringLiteral(", ")));
        else
            *why = QStringLiteral("no export preset is named \"%1\" in %2")
                       .arg(name, searched.isEmpty() ? QStringLiteral("any preset folder")
                                                     : searched.join(QStringLiteral(" or ")));
    }
    return ExportPresetPtr();
}

} // namespace ExportPresetLookup
