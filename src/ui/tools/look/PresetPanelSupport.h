#pragma once

#include <QModelIndex>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <initializer_list>

class PresetTreeModel;
class PresetTreeView;
class QContextMenuEvent;
class QMenu;
class TovaDropDown;
class TovaMenu;
class TovaPushButton;
class XmlProjectLoader;

// What the look and framing preset panels do alike: their buttons, the target drop-down and its setting,
// the "Meta" row, the context menu, the legacy files and the file dialogs of import and export.
namespace PresetPanelSupport {

struct TargetEntry
{
    char const* entry;
    int code;
};

TovaPushButton* sizedButton(TovaPushButton* button, QString const& tooltip, int width = 20);
// "Edit": it takes no focus and pops the panel menu up.
TovaPushButton* editButton(TovaMenu* menu);

void fillTargets(TovaDropDown* targets, std::initializer_list<TargetEntry> entries);
// The code of the selected entry; 0 (the viewer) with none selected.
int selectedTarget(TovaDropDown const* targets);
// Selects the entry of the code, or none when no entry has it.
void selectTarget(TovaDropDown* targets, int code);
int readTarget(char const* group);
void writeTarget(char const* group, int code);

// After each reload: the folders' expansion comes back and the temporary "Meta" row ends the root, current.
void showTreeWithMeta(PresetTreeView* view, PresetTreeModel* model);
// The panel menu at the cursor, only over an item of the tree.
void popupOverItem(PresetTreeView* view, QMenu* menu, QContextMenuEvent* event);

// The legacy file's loader; null, logged with the kind ("look", "framing") and told to the user when asked,
// for a file that cannot be read.
boost::shared_ptr<XmlProjectLoader> readLegacyFile(QString const& path, char const* kind, bool tellUser);

// Asks for a file: a preset file joins the root under its base name, a legacy file goes to legacyLoad, and
// anything else is imported as a bundle.
void importFile(PresetTreeModel* model, QString const& caption, QString const& startFolder,
                QString const& filter, std::function<void(QString const&)> const& legacyLoad);
// Asks for a path and copies the row's data file there; a failed copy is shown with the error format's %1.
void exportRow(PresetTreeModel* model, QModelIndex const& row, QString const& caption,
               QString const& startFolder, QString const& filter, QString const& errorFormat,
               QString const& errorTitle);
void exportAll(PresetTreeModel* model, QString const& caption, QString const& startFolder,
               QString const& fileName, QString const& filter);

} // namespace PresetPanelSupport
