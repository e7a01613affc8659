/*
 * Shows the tree of export presets with its buttons, target chooser and context menu, and turns an
 * export request into one signal per selected preset. The view works on a sorting proxy over the
 * tree model, so indexes are translated at that boundary and the rest of the code uses model
 * indexes. A persister reads an item's file when its preset is needed and writes it back after a
 * dialog. The chosen target and the path of the exported item are kept in the settings. Stills
 * presets bypass the tree and live as files in their own folder, listed in an index file.
 */
#include "ui/export/panel/ExportToolWidget.h"

#include "core/Logger.h"
#include "core/SettingsFile.h"
#include "core/TovaSettings.h"
#include "export/formats/ExportPresetWriter.h"
#include "export/formats/ExportPresetsParser.h"
#include "export/formats/PresetValidation.h"
#include "ui/bins/model/QtModelPath.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/panel/ExportPresetFiles.h"
#include "ui/presets/PresetTreeModelExport.h"
#include "ui/presets/PresetTreeViewExport.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

namespace {

QString const Group = QStringLiteral("export_tool");
QString const TargetKey = QStringLiteral("preset/target");
QString const SelectionKey = QStringLiteral("preset/selected_path");

struct TargetRow
{
    char const* text;
    char const* label;
    char const* phrase;
};

// Indexed by target number, so the row order must match the numbers in ChooserOrder and in
// onExport()'s switch. The two stills rows, 7 and 8, have no chooser text because ChooserOrder
// leaves them out, but they still need a label and a log phrase.
TargetRow const Targets[] = {
    {"Timeline (all clips)", "Timeline", "to timeline."},
    {"Bin (all clips)", "Bin All Clips", "to bin."},
    {"Bin (selected clips)", "Bin Selected Clips", "to bin selected only."},
    {"Timeline (selected clips)", "Timeline Selected Clips", "to timeline selected only."},
    {"Timeline (separate clips)", "Timeline Separate Clips", "to timeline unique."},
    {"Clip in Viewer", "Clip In Viewer", "to clip in player."},
    {"Project", "Project", "to project."},
    {"", "Stills", "to stills."},
    {"", "Stills Selected", "to selected stills."},
};

// Target numbers in display order. Position and number differ: "Timeline (all clips)" is target 0
// but the fifth entry. Each entry therefore carries its number as item data, and lookups go
// through findData().
int const ChooserOrder[] = {6, 1, 2, 5, 0, 3, 4};

TovaPushButton* button(QString const& text, QString const& tooltip, int width, QWidget* parent)
{
    TovaPushButton* const made = TovaWidgetFactory::newPushButton(text, parent);
    made->setFixedSize(width, 20);
    made->setProperty("fixedCaption", true);
    made->setToolTip(tooltip);
    return made;
}

} // namespace

QString ExportToolWidget::targetText(int target)
{
    // A number out of range gives a null string. The bound 8 is the last row of Targets and has to
    // move with the table.
    return target >= 0 && target <= 8 ? QString::fromLatin1(Targets[target].text) : QString();
}

QString ExportToolWidget::targetLabel(int target)
{
    return target >= 0 && target <= 8 ? QString::fromLatin1(Targets[target].label) : QString();
}

QString ExportToolWidget::targetLogPhrase(int target)
{
    return target >= 0 && target <= 8 ? QString::fromLatin1(Targets[target].phrase) : QString();
}

ExportToolWidget::ExportToolWidget(bool targetInButtonRow, boost::shared_ptr<PluginManager> const& plugins,
                                   QWidget* parent)
    : QWidget(parent), m_plugins(plugins)
{
    qRegisterMetaType<ExportPresetPtr>("ExportPresetPtr");
    m_usage = [](std::string const& action, std::string const& label) {
        Logger::Instance().submitEvent(AnalyticsEventCategory::Export, action, label, 0);
    };
    m_view = new PresetTreeViewExport(this);
    m_model = new PresetTreeModelExport(QStringLiteral("Export Preset"), this);
    m_proxy = new QSortFilterProxyModel(this);
    m_loadAction = new QAction(QStringLiteral("Load presets(s)..."), this);
    m_saveAction = new QAction(QStringLiteral("Save preset..."), this);
    m_saveAllAction = new QAction(QStringLiteral("Save all presets..."), this);
    m_expandAllAction = new QAction(QStringLiteral("Expand all folders..."), this);
    m_collapseAllAction = new QAction(QStringLiteral("Collapse all folders..."), this);

    // Connected before the root folder is set, so that a reset raised by the first load already
    // reaches onModelReset().
    connect(m_model, &QAbstractItemModel::modelReset, this, &ExportToolWidget::onModelReset);
    connect(m_model, &PresetTreeModel::requestExpand, this, &ExportToolWidget::expandFolder);
    connect(m_model, &PresetTreeModel::selectItems, this, &ExportToolWidget::onSelectItems);
    // The edit key is the only trigger here; double clicks go to onDoubleClicked(), which edits a
    // folder's name in place but opens the dialog for a preset.
    m_view->setEditTriggers(QAbstractItemView::EditKeyPressed);

    if (PresetTreeModel::needsInitFromLegacy(ExportPresetFiles::presetFolder(),
                                             ExportPresetFiles::legacyPresetFile()))
        initFromLegacyBundle();
    else
        m_model->setRootFolder(ExportPresetFiles::presetFolder());

    // With dynamic sorting off, a changed row keeps its place until the next sort, so an item does
    // not jump away when its name is edited.
    m_proxy->setDynamicSortFilter(false);
    m_proxy->setSourceModel(m_model);
    m_view->setModel(m_proxy);
    m_view->sortByColumn(0, Qt::AscendingOrder);

    m_folderButton = button(QString(), QStringLiteral("Create a folder"), 20, this);
    m_folderButton->setIcon(QIcon(QStringLiteral(":/images/palette/folder")));
    m_addButton = button(QStringLiteral("+"), QStringLiteral("Create a preset"), 20, this);
    m_removeButton = button(QStringLiteral("-"), QStringLiteral("Remove a preset"), 20, this);
    m_exportButton = button(QStringLiteral("Export"), QStringLiteral("Export using a preset"), 80, this);
    m_copyButton = button(QStringLiteral("Copy"), QStringLiteral("Copy a preset"), 50, this);
    m_editButton = button(QStringLiteral("Edit"), QStringLiteral("Edit a preset"), 50, this);

    m_targets = TovaWidgetFactory::newComboBox(this);
    for (int target : ChooserOrder)
        m_targets->addItem(targetText(target), target);
    m_targets->view()->setMinimumWidth(m_targets->minimumSizeHint().width());

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_folderButton);
    buttons->addSpacing(2);
    buttons->addWidget(m_addButton);
    buttons->addSpacing(2);
    buttons->addWidget(m_removeButton);
    buttons->addSpacing(15);
    buttons->addWidget(m_copyButton);
    buttons->addSpacing(2);
    buttons->addWidget(m_editButton);
    buttons->addStretch();
    if (targetInButtonRow) {
        buttons->addWidget(m_targets);
        buttons->addSpacing(2);
    }
    buttons->addWidget(m_exportButton);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(2);
    column->addWidget(m_view);
    if (!targetInButtonRow) {
        column->addSpacing(10);
        column->addWidget(m_targets);
        column->addSpacing(10);
    }
    column->addSpacing(4);
    // The target row starts empty and takes the chooser when the widget gets too narrow. Both row
    // pointers are set in this layout only, and resizeEvent() moves the chooser only when
    // m_buttonRow is set.
    if (targetInButtonRow) {
        m_buttonRow = buttons;
        m_targetRow = new QHBoxLayout;
        m_targetRow->setContentsMargins(0, 0, 0, 4);
        column->addLayout(m_targetRow);
    }
    column->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    if (targetInButtonRow)
        outer->setContentsMargins(10, 0, 10, 10);
    else
        outer->setContentsMargins(25, 5, 5, 5);
    outer->addLayout(column);

    m_removeButton->setEnabled(false);
    m_editButton->setEnabled(false);
    m_copyButton->setEnabled(false);
    m_exportButton->setEnabled(false);

    // The view creates its selection model in setModel(), so this has to come after that call.
    // Giving the view another model later would replace the selection model and lose this
    // connection.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ExportToolWidget::onSelectionChanged);
    connect(m_view, &QTreeView::expanded, this, &ExportToolWidget::onExpanded);
    connect(m_view, &QTreeView::collapsed, this, &ExportToolWidget::onCollapsed);
    connect(m_view, &QAbstractItemView::doubleClicked, this, &ExportToolWidget::onDoubleClicked);
    connect(m_model, &PresetTreeModelExport::expandedFolder, this, &ExportToolWidget::loadExportFormat);
    connect(m_loadAction, &QAction::triggered, this, &ExportToolWidget::loadPreset);
    connect(m_saveAction, &QAction::triggered, this, &ExportToolWidget::savePreset);
    connect(m_saveAllAction, &QAction::triggered, this, &ExportToolWidget::saveAllPresets);
    connect(m_expandAllAction, &QAction::triggered, this, &ExportToolWidget::onExpandAll);
    connect(m_collapseAllAction, &QAction::triggered, m_view, &QTreeView::collapseAll);
    connect(m_folderButton, &QAbstractButton::clicked, this, &ExportToolWidget::addFolder);
    connect(m_addButton, &QAbstractButton::clicked, this, &ExportToolWidget::addPreset);
    connect(m_removeButton, &QAbstractButton::clicked, this, &ExportToolWidget::removePreset);
    connect(m_exportButton, &QAbstractButton::clicked, this, &ExportToolWidget::onExport);
    connect(m_copyButton, &QAbstractButton::clicked, this, &ExportToolWidget::copyPreset);
    connect(m_editButton, &QAbstractButton::clicked, this, &ExportToolWidget::editPreset);
    connect(m_targets, QOverload<int>::of(&QComboBox::activated), this, &ExportToolWidget::onTargetActivated);

    loadSettings();
}

ExportToolWidget::~ExportToolWidget() = default;

PresetTreeModel* ExportToolWidget::getModel() const
{
    return m_model;
}

// Takes an index of either model: one that is already the proxy's comes back unchanged, and an
// invalid one stays invalid. toModel() does the same in the other direction.
QModelIndex ExportToolWidget::toProxy(QModelIndex const& index) const
{
    return index.model() == m_proxy ? index : m_proxy->mapFromSource(index);
}

QModelIndex ExportToolWidget::toModel(QModelIndex const& index) const
{
    return index.model() == m_proxy ? m_proxy->mapToSource(index) : index;
}

QModelIndexList ExportToolWidget::selectedRows() const
{
    QModelIndexList rows;
    for (QModelIndex const& row : m_view->selectionModel()->selectedRows(0))
        rows.append(toModel(row));
    return rows;
}

void ExportToolWidget::loadSettings()
{
    TovaSettings settings;
    settings.beginGroup(Group);
    int const stored = settings.value(TargetKey, 0).toInt();
    m_selectionPath = settings.value(SelectionKey).toStringList();
    settings.endGroup();
    // Only targets the chooser offers are accepted. A stored 7 has a row in Targets but no entry,
    // so findData() gives -1, the chooser shows no entry and m_target falls back to 0.
    int const entry = m_targets->findData(stored);
    m_targets->setCurrentIndex(entry);
    m_target = entry >= 0 ? stored : 0;
    m_rememberedTarget = m_target;
}

// Reads the item's file into a fresh preset; null for an invalid index, a folder or a failed load.
// The name is taken from the tree, so the item's current name wins over the one stored in its
// file.
ExportPresetPtr ExportToolWidget::loadItemPreset(QModelIndex const& index) const
{
    if (!index.isValid() || m_model->canHaveChildren(index))
        return ExportPresetPtr();
    ExportPresetPtr preset = boost::make_shared<ExportPreset>();
    ExportPresetPersister persister(&preset);
    if (!m_model->loadData(&persister, index) || !preset)
        return ExportPresetPtr();
    preset->name = m_model->getName(index);
    return preset;
}

ExportPresetPtr ExportToolWidget::selectedPreset()
{
    return loadItemPreset(getCurrentPreset());
}

// Changes the target without storing it: an entry set from code does not raise activated(), so
// onTargetActivated() does not run. A target the chooser lacks leaves it without a shown entry
// while m_target still holds the number.
void ExportToolWidget::setCurrentExportTarget(int target)
{
    m_target = target;
    m_targets->setCurrentIndex(m_targets->findData(target));
}

void ExportToolWidget::setCurrentPreset(QModelIndex const& index)
{
    m_view->selectionModel()->clearSelection();
    m_view->setCurrentIndex(toProxy(index));
}

QModelIndex ExportToolWidget::getCurrentPreset() const
{
    return toModel(m_view->currentIndex());
}

void ExportToolWidget::saveCurrentPreset(ExportPresetPtr const& preset)
{
    QModelIndex const current = getCurrentPreset();
    ExportPresetPtr slot = preset;
    ExportPresetPersister persister(&slot);
    // The rename follows only a successful write, so a failed one leaves the item's name as it
    // was.
    if (preset && m_model->refreshData(&persister, current))
        m_model->setName(current, preset->name);
}

QModelIndex ExportToolWidget::addNewPreset(ExportPresetPtr const& preset)
{
    if (!preset)
        return QModelIndex();
    ExportPresetPtr slot = preset;
    ExportPresetPersister persister(&slot);
    return m_model->addNewData(&persister, getCurrentPreset(), preset->name);
}

void ExportToolWidget::onSelectionChanged()
{
    QModelIndexList const rows = selectedRows();
    bool const one = rows.size() == 1;
    bool const onePreset = one && !m_model->canHaveChildren(rows.first());
    m_removeButton->setEnabled(!rows.isEmpty());
    m_editButton->setEnabled(onePreset);
    m_copyButton->setEnabled(onePreset);
    // Editing and copying need exactly one preset. Export is also enabled for two or more rows of
    // any kind, and onExport() then checks each row itself.
    m_exportButton->setEnabled(onePreset || rows.size() > 1);
}

void ExportToolWidget::onExport()
{
    m_exportButton->setEnabled(false);
    // However the export ends, the button comes back.
    struct Reenable
    {
        TovaPushButton* button;
        ~Reenable() { button->setEnabled(true); }
    } const reenable{m_exportButton};

    QModelIndex const current = getCurrentPreset();
    if (current.isValid()) {
        // Each step of the path is stored as two strings, so the steps (2, 0) and (1, 0) become
        // "2", "0", "1", "0". The path is taken from the model index, not the proxy's, so it does
        // not depend on the sort order. loadViewSelection() reads the pairs back.
        QStringList path;
        for (auto const& step : QtModelPath::pathFromIndex(current))
            path << QString::number(step.first) << QString::number(step.second);
        m_selectionPath = path;
        TovaSettings settings;
        settings.beginGroup(Group);
        settings.setValue(SelectionKey, path);
        settings.endGroup();
    }

    QList<ExportPresetPtr> presets;
    for (QModelIndex const& row : selectedRows()) {
        ExportPresetPtr const preset = loadItemPreset(row);
        if (!preset) {
            // All or nothing: one folder or unreadable file among the selected rows empties the
            // list, and the loop below then sends no signal.
            presets.clear();
            break;
        }
        presets.append(preset);
    }

    QByteArray const currentName = m_model->getName(current).toLocal8Bit();
    for (ExportPresetPtr const& preset : presets) {
        int const answer = PresetValidation::supportedPreset(preset);
        // Each preset is checked just before its own signal, and a negative answer ends the run.
        // If the third of four is refused, the first two have already been sent and the fourth is
        // not looked at.
        if (answer < 0) {
            QString text;
            if (answer == -1)
                text = QStringLiteral("Error initializing QuickTime. Is it installed?");
            else if (answer == -2)
                text = QStringLiteral("QuickTime H264 export currently not supported at resolutions exceeding 1080p.");
            TovaMessageBox(text, QStringLiteral("Notification"), this).exec();
            return;
        }
        int const target = m_target;
        if (target < 0 || target > 8)
            continue;
        // The target's phrase becomes part of the format string, as in "Applying export preset %s
        // to timeline.", while the preset's name is passed as an argument, so a percent sign in a
        // name stays plain text.
        QByteArray const format =
            QByteArrayLiteral("Applying export preset %s ") + targetLogPhrase(target).toLatin1();
        Logger::Instance().log(8, format.constData(), currentName.constData());
        if (m_usage)
            m_usage("Export Source", targetLabel(target).toStdString());
        switch (target) {
        case Timeline: emit exportTimeline(preset); break;
        case BinAllClips: emit exportBin(preset); break;
        case BinSelectedClips: emit exportBinSelectedOnly(preset); break;
        case TimelineSelectedClips: emit exportTimelineSelected(preset); break;
        case TimelineSeparateClips: emit exportTimelineUnique(preset); break;
        case ClipInViewer: emit exportVideoWindow(preset); break;
        case Project: emit exportProject(preset); break;
        case Stills: emit exportStills(preset); break;
        case StillsSelected: emit exportStillsSelected(preset); break;
        default: break;
        }
    }
}

// Runs the dialog modally and writes to out only when it is accepted, so cancelling leaves the
// caller's preset as it was. Without a preset the dialog is not given any starting values.
bool ExportToolWidget::runPresetDialog(QString const& title, ExportPresetPtr const& preset, bool copyMode,
                                       ExportPreset& out)
{
    SelectExporterDialog dialog(m_plugins, nullptr, this);
    dialog.setWindowTitle(title);
    if (preset)
        dialog.setPreset(*preset, copyMode);
    if (!dialog.exec())
        return false;
    dialog.getPreset(out);
    return true;
}

// The new item is placed relative to the current one and then becomes current itself, so a
// following edit or export works on it. For a copy the source preset only fills the dialog; the
// result is a separate object.
void ExportToolWidget::addFromDialog(QString const& title, ExportPresetPtr const& source, bool copyMode)
{
    ExportPresetPtr preset = boost::make_shared<ExportPreset>();
    if (!runPresetDialog(title, source, copyMode, *preset))
        return;
    ExportPresetPersister persister(&preset);
    QModelIndex const added = m_model->addNewData(&persister, getCurrentPreset(), preset->name);
    if (added.isValid())
        setCurrentPreset(added);
}

void ExportToolWidget::addPreset()
{
    addFromDialog(QStringLiteral("Create Preset"), ExportPresetPtr(), false);
}

void ExportToolWidget::copyPreset()
{
    if (ExportPresetPtr const preset = selectedPreset())
        addFromDialog(QStringLiteral("Copy Preset"), preset, true);
}

void ExportToolWidget::editPreset()
{
    ExportPresetPtr preset = selectedPreset();
    // The same preset is source and destination: it is handed to the dialog before the dialog runs
    // and overwritten only after it was accepted.
    if (!preset || !runPresetDialog(QStringLiteral("Edit Preset"), preset, false, *preset))
        return;
    QModelIndex const current = getCurrentPreset();
    ExportPresetPersister persister(&preset);
    if (m_model->refreshData(&persister, current))
        m_model->setName(current, preset->name);
}

void ExportToolWidget::addFolder()
{
    QModelIndex const folder = m_model->addNewFolder(getCurrentPreset());
    if (folder.isValid())
        m_view->edit(toProxy(folder));
}

void ExportToolWidget::onDoubleClicked(QModelIndex const& index)
{
    QModelIndex const item = toModel(index);
    if (!item.isValid())
        return;
    if (m_model->canHaveChildren(item))
        m_view->edit(toProxy(item.sibling(item.row(), 0)));
    else
        editPreset();
}

void ExportToolWidget::removePreset()
{
    int const count = selectedRows().size();
    if (count == 0)
        return;
    QString const text =
        count == 1 ? QStringLiteral("Are you sure you want to remove the export preset \"%1\"?\n")
                         .arg(m_model->getName(getCurrentPreset()))
                   : QStringLiteral("Are you sure you want to remove the selected export presets?\n");
    TovaYesNoMessageBox question(text, QStringLiteral("Remove Export Preset"), this);
    if (!question.exec())
        return;
    // Every removal can shift the remaining rows, so the selection is read afresh each time and
    // its first row removed. The count taken at the start is an upper limit. When a removed folder
    // takes selected children with it, the selection runs empty sooner: a folder and its two
    // presets give a count of 3, but one pass can be enough.
    for (int i = 0; i < count; ++i) {
        // Clears the current item but, through NoUpdate, not the selection, so the view has no
        // current row to move elsewhere when that row is removed.
        m_view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        QModelIndexList const rows = selectedRows();
        if (rows.isEmpty())
            break;
        m_model->removeData(rows.first());
    }
}

void ExportToolWidget::loadPreset()
{
    QString const path = TovaWidgetFactory::getOpenFileName(
        QStringLiteral("Load Export Preset"), QString(), QStringLiteral("Export Preset Files (*.xml *.zip)"));
    if (path.isEmpty())
        return;
    if (path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
        readPresetFile(path);
    else
        m_model->importBundle(path);
}

void ExportToolWidget::readPresetFile(QString const& path)
{
    ExportPresetsParser parser;
    if (!parser.load(path))
        return;
    QMap<QString, ExportPresetPtr> const map = parser.getExportPresetMap();
    if (map.isEmpty())
        return;
    QString const name = QFileInfo(path).completeBaseName();
    // A single preset becomes an item at the root named after the file, so "web.v2.xml" adds
    // "web.v2" whatever name the preset carries. Several presets are imported together, with the
    // file's name for the whole set.
    if (map.size() == 1) {
        ExportPresetPtr preset = map.first();
        ExportPresetPersister persister(&preset);
        m_model->addNewData(&persister, QModelIndex(), name);
        return;
    }
    PresetTreeDataPtr tree = parser.getPresetTreeData();
    if (!tree)
        tree = ExportPresetFiles::flatTree(map);
    // The converter gets its own copy of the map, because it works on the tree's worker and must
    // not depend on the parser, which ends with this call.
    m_model->importLegacyBundle(name, tree, boost::make_shared<LegacyExportPresetConverter>(map));
}

void ExportToolWidget::initFromLegacyBundle()
{
    ExportPresetsParser parser;
    // The result is not tested: on this path the model gets its root folder from the call below
    // and nowhere else, so it is set up with whatever presets the parser holds.
    parser.load(ExportPresetFiles::legacyPresetFile());
    QMap<QString, ExportPresetPtr> const map = parser.getExportPresetMap();
    auto const converter = boost::make_shared<LegacyExportPresetConverter>(map);
    PresetTreeDataPtr tree = parser.getPresetTreeData();
    if (!tree)
        tree = ExportPresetFiles::flatTree(map);
    m_model->initFromLegacyBundle(ExportPresetFiles::presetFolder(), tree, converter);
}

void ExportToolWidget::savePreset()
{
    QModelIndex const current = getCurrentPreset();
    if (!current.isValid())
        return;
    QString const path =
        TovaWidgetFactory::getSaveFileName(QStringLiteral("Save Export Preset"),
                                           m_model->getName(current) + QStringLiteral(".xml"),
                                           QStringLiteral("Export Preset Files (*.xml)"));
    if (path.isEmpty())
        return;
    // The copy is made through loadData(): the model hands the item's file to the copier in place
    // of a persister that would read it into a preset.
    CopyPresetPersister copier(path);
    if (!m_model->loadData(&copier, current)) {
        TovaWidgetFactory::showMessageBox(
            QStringLiteral("There was an error saving the preset: %1").arg(copier.getErrorText()),
            QStringLiteral("Error Saving Preset"), TovaWidgetFactory::getAppWidget());
        return;
    }
    // The copier has no summary texts of its own: the item gets its preset's again.
    ExportPresetPtr preset = boost::make_shared<ExportPreset>();
    ExportPresetPersister persister(&preset);
    m_model->loadData(&persister, current);
}

void ExportToolWidget::saveAllPresets()
{
    QString const path = TovaWidgetFactory::getSaveFileName(QStringLiteral("Save All Export Presets"),
                                                            QStringLiteral("ExportPresets.zip"),
                                                            QStringLiteral("Export Preset Bundle (*.zip)"));
    if (!path.isEmpty())
        m_model->exportBundle(path);
}

void ExportToolWidget::onExpandAll()
{
    // In an empty model index(0, 0) is invalid, which leaves match() nothing to start from.
    if (m_model->rowCount() == 0)
        return;
    // The "*" pattern, the limit -1 and the recursive flag together return the items of all
    // levels, collected in full before the first expand().
    QModelIndexList const hits =
        m_model->match(m_model->index(0, 0), Qt::DisplayRole, QStringLiteral("*"), -1,
                       Qt::MatchWildcard | Qt::MatchRecursive);
    for (QModelIndex const& hit : hits)
        m_view->expand(toProxy(hit));
}

// Moves the chooser between the button row and the row above it. In the button row a 2 px gap and
// Export follow it. The gap is found through the chooser's position, so it has to be taken out
// before the chooser is. On the way back the chooser goes in at Export's position, say 10, which
// pushes Export to 11; the gap then goes in at 11 and Export ends at 12.
void ExportToolWidget::placeTargets(bool ownRow)
{
    m_targetsOwnRow = ownRow;
    if (ownRow) {
        // Right-aligned above the Export button it goes with.
        delete m_buttonRow->takeAt(m_buttonRow->indexOf(m_targets) + 1);
        m_buttonRow->removeWidget(m_targets);
        m_targetRow->addStretch();
        m_targetRow->addWidget(m_targets);
    } else {
        // Deletes the layout items only, the stretch and the chooser's entry. The chooser widget
        // is not owned by its layout item and lives on.
        while (QLayoutItem* item = m_targetRow->takeAt(0))
            delete item;
        int const exportAt = m_buttonRow->indexOf(m_exportButton);
        m_buttonRow->insertWidget(exportAt, m_targets);
        m_buttonRow->insertSpacing(exportAt + 1, 2);
    }
}

void ExportToolWidget::resizeEvent(QResizeEvent* event)
{
    if (m_buttonRow) {
        // The gaps between the buttons: three of 2 px, 15 before Copy and 2 before Export, 23 in
        // all. They repeat the constructor's spacings and must change with them. The buttons add
        // 240, so with a chooser hint of 150 less than 413 px of room puts the chooser on its own
        // row.
        int buttons = 3 * 2 + 15 + 2;
        for (TovaPushButton const* button :
             {m_folderButton, m_addButton, m_removeButton, m_copyButton, m_editButton, m_exportButton})
            buttons += button->width();
        QMargins const margins = layout()->contentsMargins();
        int const room = width() - margins.left() - margins.right();
        // Depends on widths alone and not on where the chooser is now, so moving it does not flip
        // the answer back.
        bool const ownRow = room < buttons + m_targets->sizeHint().width();
        if (ownRow != m_targetsOwnRow)
            placeTargets(ownRow);
    }
    QWidget::resizeEvent(event);
}

void ExportToolWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // indexAt() expects viewport coordinates, which differ from this widget's own, hence the way
    // through the global position.
    QPoint const local = m_view->viewport()->mapFromGlobal(event->globalPos());
    bool const onItem = m_view->indexAt(local).isValid();
    TovaMenu* const menu = TovaWidgetFactory::newMenu(this);
    menu->addAction(m_loadAction);
    if (onItem)
        menu->addAction(m_saveAction);
    if (m_model->rowCount() > 0) {
        menu->addAction(m_saveAllAction);
        menu->addSeparator();
        menu->addAction(m_expandAllAction);
        menu->addAction(m_collapseAllAction);
    }
    // exec() returns once the menu has closed, so it can be deleted right after. The actions
    // belong to this widget and are used again for the next menu.
    menu->exec(event->globalPos());
    delete menu;
}

void ExportToolWidget::onExpanded(QModelIndex const& index)
{
    m_model->onExpanded(toModel(index));
}

void ExportToolWidget::onCollapsed(QModelIndex const& index)
{
    m_model->onCollapsed(toModel(index));
}

// The presets read here are dropped again; the load is done for the summary texts that the model
// takes from the persister for each preset row. Subfolders are skipped, and their presets get
// their turn when expandedFolder() names that folder.
void ExportToolWidget::loadExportFormat(QModelIndex const& parentIdx)
{
    QModelIndex const parent = toModel(parentIdx);
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        QModelIndex const item = m_model->index(row, 0, parent);
        if (m_model->canHaveChildren(item))
            continue;
        ExportPresetPtr preset = boost::make_shared<ExportPreset>();
        ExportPresetPersister persister(&preset);
        m_model->loadData(&persister, item);
    }
}

void ExportToolWidget::onModelReset()
{
    // This slot was connected before the proxy got its source model, so during a reset it runs
    // before the proxy has finished its own. The zero timer puts the work behind all handlers of
    // the reset and, at start-up, behind the constructor, when the view has its model and the
    // stored selection path has been read.
    QTimer::singleShot(0, this, &ExportToolWidget::updateExpandedNodes);
}

void ExportToolWidget::updateExpandedNodes()
{
    m_view->setUpdatesEnabled(false);
    m_model->restoreExpandedNodes(QModelIndex());
    m_view->setUpdatesEnabled(true);
    loadViewSelection();
    // The root is not an item that can be expanded, so the presets directly below it get their
    // summary texts here.
    loadExportFormat(QModelIndex());
}

void ExportToolWidget::loadViewSelection()
{
    QtModelPath::Path path;
    for (int i = 0; i + 1 < m_selectionPath.size(); i += 2)
        path.append({m_selectionPath[i].toInt(), m_selectionPath[i + 1].toInt()});
    QModelIndex const item = QtModelPath::pathToIndex(path, m_model);
    if (item.isValid())
        m_view->setCurrentIndex(toProxy(item));
}

void ExportToolWidget::onSelectItems(QModelIndexList const& indexes)
{
    m_view->selectionModel()->clearSelection();
    if (indexes.isEmpty())
        return;
    // Done before the loop because setCurrentIndex() can also change the selection; after the loop
    // it could drop rows that were just added.
    m_view->setCurrentIndex(toProxy(indexes.first()));
    for (QModelIndex const& index : indexes) {
        // selectedRows() returns only rows whose columns are all selected, so each row is selected
        // from its first to its last cell.
        QModelIndex const first = toProxy(index.sibling(index.row(), 0));
        QModelIndex const last = toProxy(index.sibling(index.row(), m_model->columnCount(index.parent()) - 1));
        m_view->selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::Select);
    }
}

void ExportToolWidget::expandFolder(QModelIndex const& index)
{
    m_view->expand(toProxy(index));
}

// Runs for a choice made by the user, not for one set from code, and is the place where the target
// is written to the settings.
void ExportToolWidget::onTargetActivated(int index)
{
    int const target = m_targets->itemData(index).toInt();
    m_target = target;
    m_rememberedTarget = target;
    TovaSettings settings;
    settings.beginGroup(Group);
    settings.setValue(TargetKey, target);
    settings.endGroup();
}

void ExportToolWidget::setModeSetting(ModeSettings const& newMode)
{
    if (newMode == ModeTranscode) {
        // The target is remembered only on the way into transcode mode. With target 5 the first
        // call remembers 5 and switches to all bin clips; a repeated call must not remember that
        // forced target, or leaving the mode could not bring 5 back.
        if (m_workspace != ModeTranscode)
            m_rememberedTarget = m_target;
        setCurrentExportTarget(BinAllClips);
        m_targets->hide();
    } else {
        setCurrentExportTarget(m_rememberedTarget);
        m_targets->show();
    }
    m_workspace = newMode;
}

void ExportToolWidget::binExportStarted()
{
    if (m_workspace == ModeTranscode)
        emit binExportStartedSig();
}

// The signals carry a shared pointer, so the caller's preset is copied first and a receiver can
// hold on to the copy after this call. Targets without a case send nothing.
void ExportToolWidget::onStillsExport(int target, ExportPreset& preset)
{
    ExportPresetPtr const copy = boost::make_shared<ExportPreset>(preset);
    switch (target) {
    case BinAllClips: emit exportBinStills(copy); break;
    case BinSelectedClips: emit exportBinSelectedOnly(copy); break;
    case ClipInViewer: emit exportVideoWindow(copy); break;
    case Project: emit exportProjectStills(copy); break;
    default: break;
    }
}

QString ExportToolWidget::stillsFile(QString const& name) const
{
    return ExportPresetFiles::stillsPresetFolder() + QLatin1Char('/') + name;
}

void ExportToolWidget::saveStillsExportPresetToFile(QString const& presetName, ExportPreset& preset)
{
    if (!ExportPresetFiles::isSafeStillsName(presetName))
        return;
    // The folder has to exist before the index and the preset file are written into it. In the
    // index the preset names are the keys, and getStillsExportPresetList() reads nothing but
    // those; the value 0 is a filler. The inner block ends the index object before the preset is
    // saved.
    QDir().mkpath(ExportPresetFiles::stillsPresetFolder());
    {
        SettingsFile index(stillsFile(QStringLiteral("index.ini")));
        index.setValue(presetName, 0);
    }
    ExportPresetPtr copy = boost::make_shared<ExportPreset>(preset);
    ExportPresetPersister persister(&copy);
    persister.saveData(stillsFile(presetName));
}

void ExportToolWidget::getStillsExportPresetFromFile(QString const& presetName)
{
    if (!ExportPresetFiles::isSafeStillsName(presetName))
        return;
    ExportPresetPtr preset = boost::make_shared<ExportPreset>();
    ExportPresetPersister persister(&preset);
    // A rejected name or a file that cannot be read sends no signal, so the receiver gets either a
    // loaded preset or nothing.
    if (persister.loadData(stillsFile(presetName)))
        emit returnStillsExportPresetFromFile(preset);
}

void ExportToolWidget::getStillsExportPresetList()
{
    SettingsFile index(stillsFile(QStringLiteral("index.ini")));
    emit updateStillsExportPresetList(index.allKeys());
}

void ExportToolWidget::deleteStillsExportPresetFromFile(QString const& presetName)
{
    if (!ExportPresetFiles::isSafeStillsName(presetName))
        return;
    {
        SettingsFile index(stillsFile(QStringLiteral("index.ini")));
        // The name leaves the index before the file is deleted, so a file that cannot be removed
        // is logged but no longer listed.
        index.remove(presetName);
    }
    QString const file = stillsFile(presetName);
    if (!QFile::remove(file))
        Logger::Instance().log(1, "Error removing stills preset file %s", file.toLocal8Bit().constData());
}
