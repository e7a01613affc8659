/*
 * Finds a usable export preset by name in a list of settings folders. Each folder is searched
 * twice, first through the preset tree, where the name is that of a tree entry, then through all
 * its XML documents, where it is the name written inside. The first preset with at least one
 * format wins. One Search record travels through all the steps and gathers the reasons why
 * matching files were passed over; they reach the caller only if nothing is found.
 */
#include "export/formats/ExportPresetLookup.h"

#include "export/formats/ExportPresetsParser.h"
#include "sidecar/PresetLoadJob.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

// Holds the name by reference, so it must not outlive the string passed to find.
struct Search
{
    QString const& name;
    // The files that hold a preset of that name but cannot be used, each with the reason.
    QStringList unusable;
};

// Whether a document that does not parse holds the name: its text has the name's attribute.
bool mentions(QString const& path, QString const& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The raw text holds the name in its escaped form: a preset called A&B is looked for as
    // name="A&amp;B".
    QString escaped = name.toHtmlEscaped();
    return file.readAll().contains(("name=\"" + escaped + '"').toUtf8());
}

// The presets of a document; a document that cannot be read and holds the name, or that dropped a preset of
// the name for a value that does not convert, is noted as unusable with its fault.
QList<ExportPresetPtr> presetsOfFile(QString const& path, Search& search, bool named)
{
    ExportPresetsParser parser;
    if (!parser.load(path)) {
        // With named set, the tree has already tied this file to the name, so its fault counts
        // without a look at the text.
        if (named || mentions(path, search.name))
            search.unusable << QStringLiteral("%1 (%2)").arg(path, parser.errorString());
        return {};
    }
    // A load can succeed and still drop presets, so these faults are noted in addition to the
    // presets returned.
    for (auto const& [name, fault] : parser.droppedPresets())
        if (named || name == search.name)
            search.unusable << QStringLiteral("%1 (%2)").arg(path, fault);
    return parser.getExportPresets();
}

ExportPresetPtr presetOfFile(QString const& path, Search& search)
{
    // The count shows later whether reading the file already noted a reason; the general one is
    // added only if it did not, so the more exact fault stands alone.
    std::size_t const before = std::size_t(search.unusable.size());
    QList<ExportPresetPtr> const presets = presetsOfFile(path, search, true);
    if (!presets.isEmpty() && presets.first() && !presets.first()->formats.isEmpty()) {
        ExportPresetPtr preset = presets.first();
        // The page's name is the one the user knows it by.
        preset->name = search.name;
        return preset;
    }
    if (std::size_t(search.unusable.size()) == before)
        search.unusable << QStringLiteral("%1 (%2)").arg(path, presets.isEmpty()
                                                                   ? QStringLiteral("it holds no preset")
                                                                   : QStringLiteral("it has no format"));
    return ExportPresetPtr();
}

ExportPresetPtr findInTree(PresetTreeNodePtr const& folder, Search& search)
{
    // Depth first, in child order; a null folder ends the loop at once. A matching entry whose
    // file is unusable does not stop the search, as a later one may still serve.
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
        QString const path = it.next();
        for (auto const& preset : presetsOfFile(path, search, false)) {
            if (!preset || preset->name != search.name)
                continue;
            if (!preset->formats.isEmpty())
                return preset;
            // The name was found but gives nothing to export, so the reason is kept and the search
            // goes on.
            search.unusable << QStringLiteral("%1 (it has no format)").arg(path);
        }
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
    // An empty name searches nothing, which leaves the folder list empty and makes the message
    // below say "any preset folder".
    if (!name.isEmpty()) {
        for (QString const& settings : settingsFolders) {
            QString const folder = presetFolderIn(settings);
            searched << folder;
            // Both searches finish in one settings folder before the next begins, so a preset in
            // an earlier folder wins over one of the same name in a later folder.
            if (ExportPresetPtr found = findInTree(PresetLoadJob::loadFolder(folder, nullptr, {}), search))
                return found;
            if (ExportPresetPtr found = findInDocuments(folder, search))
                return found;
        }
    }
    if (why) {
        // A file that matched but failed tells the user more than "not found", so it goes first.
        // The two-argument arg fills both places in one pass, so a "%2" inside the name is left as
        // it is.
        if (!search.unusable.isEmpty())
            *why = QStringLiteral("the export preset \"%1\" cannot be used: %2")
                       .arg(name, search.unusable.join(QStringLiteral("; ")));
        else
            *why = QStringLiteral("no export preset is named \"%1\" in %2")
                       .arg(name, searched.isEmpty() ? QStringLiteral("any preset folder")
                                                     : searched.join(QStringLiteral(" or ")));
    }
    return ExportPresetPtr();
}

} // namespace ExportPresetLookup
