/*
 * Gives the preset panels shared helpers that act on the widgets and model passed in and keep no
 * state besides the stored target. A target code enters the drop-down as item data in fillTargets,
 * is read and set by code there, and is saved through readTarget and writeTarget, with 0 as the
 * fallback on reading. Import and export ask for a path first, stop on an empty one, and leave the
 * work on the tree to the model.
 */
#include "ui/tools/look/PresetPanelSupport.h"

#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "project/legacy/XmlProject.h"
#include "project/legacy/XmlProjectError.h"
#include "project/legacy/XmlProjectLoader.h"
#include "ui/presets/PresetTreeModel.h"
#include "ui/presets/PresetTreeView.h"
#include "ui/tools/look/LookPresetFiles.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>

namespace {

// Reading and writing must use this one key; the group passed in keeps the panels' values apart.
QString const TargetKey = QStringLiteral("preset/target");

// Joins folder and name with a separator where needed: "/looks" and "Warm.VMK" give
// "/looks/Warm.VMK".
QString inStartFolder(QString const& startFolder, QString const& fileName)
{
    return QFileInfo(QDir(startFolder), fileName).filePath();
}

} // namespace

namespace PresetPanelSupport {

TovaPushButton* sizedButton(TovaPushButton* button, QString const& tooltip, int width)
{
    button->setFixedSize(width, 20);
    button->setToolTip(tooltip);
    return button;
}

TovaPushButton* editButton(TovaMenu* menu)
{
    TovaPushButton* const button = TovaWidgetFactory::newPushButton(QStringLiteral("Edit"));
    button->setFixedSize(70, 20);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMenu(menu);
    return button;
}

// The code travels as item data, so entries can be reordered or left out without changing what a
// stored code means.
void fillTargets(TovaDropDown* targets, std::initializer_list<TargetEntry> entries)
{
    for (TargetEntry const& target : entries)
        targets->addItem(QString::fromLatin1(target.entry), target.code);
}

int selectedTarget(TovaDropDown const* targets)
{
    int const index = targets->currentIndex();
    return index < 0 ? 0 : targets->itemData(index).toInt();
}

// findData gives -1 for an unknown code, and setting that index clears the selection. With entries
// 0, 1 and 3, selecting 5 leaves none current, and selectedTarget then returns 0.
void selectTarget(TovaDropDown* targets, int code)
{
    targets->setCurrentIndex(targets->findData(code));
}

// A missing entry, or one that does not read as a number, gives 0, the same fallback as
// selectedTarget.
int readTarget(char const* group)
{
    TovaSettings settings;
    settings.beginGroup(QString::fromLatin1(group));
    return settings.value(TargetKey, 0).toInt();
}

void writeTarget(char const* group, int code)
{
    TovaSettings settings;
    settings.beginGroup(QString::fromLatin1(group));
    settings.setValue(TargetKey, code);
}

void showTreeWithMeta(PresetTreeView* view, PresetTreeModel* model)
{
    // Painting is held back so the steps between the reload and the final current row are not
    // drawn. It must be switched on again on every way out, or the tree stays frozen.
    view->setUpdatesEnabled(false);
    model->restoreExpandedNodes(QModelIndex());
    QModelIndex const meta = model->addDummyData(QStringLiteral("Meta"), QModelIndex());
    if (meta.isValid())
        view->setCurrentIndex(meta);
    view->setUpdatesEnabled(true);
}

void popupOverItem(PresetTreeView* view, QMenu* menu, QContextMenuEvent* event)
{
    // indexAt expects viewport coordinates while popup expects global ones, hence both forms of
    // the position. popup returns at once, so the menu has to outlive this call.
    QPoint const local = view->viewport()->mapFromGlobal(event->globalPos());
    if (view->indexAt(local).isValid())
        menu->popup(event->globalPos());
}

boost::shared_ptr<XmlProjectLoader> readLegacyFile(QString const& path, char const* kind, bool tellUser)
{
    try {
        XmlProject project;
        if (boost::shared_ptr<XmlProjectLoader> const loader = project.load(path))
            return loader;
        // A load that returns no loader is turned into an exception so that it is logged and shown
        // just like a file the reader rejects.
        throw XmlProjectGeneralError(QStringLiteral("Nothing was read."), QStringLiteral("Legacy Presets"));
    } catch (XmlProjectError const& error) {
        // The legacy reader throws for a file it cannot read; the panel goes on without it.
        Logger::Instance().log(1, "Unable to read the legacy %s file %s: %s", kind,
                               path.toLocal8Bit().constData(),
                               error.getErrorMessage().toLocal8Bit().constData());
        if (tellUser)
            TovaWidgetFactory::showMessageBox(error.getErrorMessage(), error.getErrorSubject());
    }
    return boost::shared_ptr<XmlProjectLoader>();
}

void importFile(PresetTreeModel* model, QString const& caption, QString const& startFolder,
                QString const& filter, std::function<void(QString const&)> const& legacyLoad)
{
    QString const path = TovaWidgetFactory::getOpenFileName(caption, startFolder, filter);
    if (path.isEmpty())
        return;
    if (path.endsWith(QStringLiteral(".VMK"), Qt::CaseInsensitive)) {
        CopyLookPresetPersister persister(path);
        // The row is added without a name and renamed only if the model accepted it.
        // completeBaseName cuts at the last dot only, so "Warm.v2.vmk" becomes "Warm.v2".
        QModelIndex const row = model->addNewData(&persister, QModelIndex(), QString());
        if (row.isValid())
            model->setName(row, QFileInfo(path).completeBaseName());
    } else if (path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) {
        legacyLoad(path);
    } else {
        model->importBundle(path);
    }
}

void exportRow(PresetTreeModel* model, QModelIndex const& row, QString const& caption,
               QString const& startFolder, QString const& filter, QString const& errorFormat,
               QString const& errorTitle)
{
    QString const path = TovaWidgetFactory::getSaveFileName(
        caption, inStartFolder(startFolder, model->getName(row) + QStringLiteral(".VMK")), filter);
    if (path.isEmpty())
        return;
    // The persister holds the destination here, whereas importFile gives it the source; loading
    // the row through it is what writes the copy. The error text is read from the same object, so
    // it must live until the message is built.
    CopyLookPresetPersister persister(path);
    if (!model->loadData(&persister, row))
        TovaWidgetFactory::showMessageBox(errorFormat.arg(persister.getErrorText()), errorTitle,
                                          TovaWidgetFactory::getAppWidget());
}

void exportAll(PresetTreeModel* model, QString const& caption, QString const& startFolder,
               QString const& fileName, QString const& filter)
{
    QString const path =
        TovaWidgetFactory::getSaveFileName(caption, inStartFolder(startFolder, fileName), filter);
    if (!path.isEmpty())
        model->exportBundle(path);
}

} // namespace PresetPanelSupport
