/*
 * Shows the framing presets stored on disk as a tree and applies the current one to a chosen
 * target. The tree model does the file work, calling persister objects that write or read one
 * framing at a time, while a converter turns framings from a legacy XML file into preset files.
 * Applying and previewing load the preset from its file and pass it on through signals, so the
 * widget changes no clip itself. New and replaced presets take their framing from the source given
 * to the constructor. The chosen target is kept in the settings and restored at construction.
 */
#include "ui/tools/framing/ClipFramingPresetWidget.h"

#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "decode/ClipFramingSettings.h"
#include "project/PresetTreeData.h"
#include "project/legacy/XmlProjectLoader.h"
#include "sidecar/PresetFileDataPersister.h"
#include "sidecar/PresetLegacyDataConverter.h"
#include "sidecar/VmkLoader.h"
#include "sidecar/VmkSaver.h"
#include "ui/presets/PresetTreeModel.h"
#include "ui/presets/PresetTreeView.h"
#include "ui/tools/framing/ClipFramingSource.h"
#include "ui/tools/look/PresetPanelSupport.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

namespace {

// Settings group under which the chosen target is both written and read; loadSettings and
// onTargetActivated must use the same one, or the choice is not restored.
char const* const FramingGroup = "framing_tool";

// Gives the log format for a target, or null for a code with no line, in which case logApplyPreset
// logs nothing. Each format must hold exactly one %s, since the preset name is the only argument
// passed with it.
char const* framingApplyLogLine(int code)
{
    switch (code) {
    case ClipFramingPresetWidget::ClipInViewer:
        return "Applying framing preset %s to clip in player.";
    case ClipFramingPresetWidget::BinAll:
        return "Applying framing preset %s to bin.";
    case ClipFramingPresetWidget::BinSelected:
        return "Applying framing preset %s to bin selected only.";
    case ClipFramingPresetWidget::TimelineAll:
        return "Applying framing preset %s to timeline.";
    case ClipFramingPresetWidget::TimelineSelected:
        return "Applying framing preset %s to timeline selected only.";
    case ClipFramingPresetWidget::Stills:
        return "Applying framing preset %s to stills.";
    case ClipFramingPresetWidget::StillsSelected:
        return "Applying framing preset %s to selected stills.";
    default:
        return nullptr;
    }
}

// The framing file of one preset, written and read by the sidecar writer and reader.
class FramingPresetFileDataPersister : public PresetFileDataPersister
{
public:
    // The framing is shared, not copied: loadData fills the very object the caller holds, which is
    // how loadPreset gets its result. A null framing is accepted here and makes both saveData and
    // loadData return false.
    explicit FramingPresetFileDataPersister(ClipFramingSettingsPtr framing) : m_framing(std::move(framing)) {}

    bool saveData(QString const& dataFile) override
    {
        // The null test comes first, so with no framing the writer is not called and no file is
        // touched.
        return m_framing && VmkSaver().saveVmkFramingPreset(dataFile, m_framing);
    }
    bool loadData(QString const& dataFile) override
    {
        // The reader logs its own "Error loading VMK file" line, with the reason.
        if (m_framing)
            return VmkLoader().loadVmkFramingPreset(dataFile, m_framing);
        // Reached only without a framing to fill. The path is turned into local 8-bit text because
        // the %s in the format needs a plain C string; the temporary lives until the log call
        // returns.
        Logger::Instance().log(1, "Error loading VMK file %s", dataFile.toLocal8Bit().constData());
        return false;
    }

private:
    ClipFramingSettingsPtr m_framing;
};

// Writes one framing of the legacy framing file as a framing preset, unchanged.
class LegacyFramingDataConverter : public PresetLegacyDataConverter
{
public:
    // Takes the framings keyed by legacy id, the same ids the tree nodes carry when
    // legacyFramingTree builds them from the map.
    explicit LegacyFramingDataConverter(QMap<QString, ClipFramingSettingsPtr> framings)
        : m_framings(std::move(framings))
    {
    }

    bool saveData(QString const& legacyId, QString const& dataFile) override
    {
        // QMap::value gives a null pointer for an unknown id and adds nothing to the map, so one
        // test covers both a missing entry and an entry stored as null.
        ClipFramingSettingsPtr const framing = m_framings.value(legacyId);
        if (!framing) {
            Logger::Instance().log(1, "Legacy framing converter - framing not found");
            return false;
        }
        if (!VmkSaver().saveVmkFramingPreset(dataFile, framing)) {
            Logger::Instance().log(1, "Legacy framing converter - error saving VMK framing");
            return false;
        }
        return true;
    }

private:
    QMap<QString, ClipFramingSettingsPtr> m_framings;
};

// Gives the tree the model is to import. The loader's own tree wins, with its folders; without
// one, a flat tree is built from the framing map. For example, a map with ids "a" and "b" gives a
// root with two children, in id order rather than name order, because QMap iterates by key.
PresetTreeDataPtr legacyFramingTree(XmlProjectLoader const& loader)
{
    if (PresetTreeDataPtr const tree = loader.getFramingPresetTree())
        return tree;
    auto root = boost::make_shared<PresetTreeData>(true);
    QMap<QString, ClipFramingSettingsPtr> const framings = loader.getFramingMap();
    for (auto it = framings.cbegin(); it != framings.cend(); ++it) {
        auto node = boost::make_shared<PresetTreeData>(false);
        // A null framing still gets a node, with an empty name; the converter later reports it as
        // not found when asked for its id.
        node->name = it.value() ? it.value()->getName() : QString();
        // The id must be the map key, since the converter looks the framing up by it.
        node->id = it.key();
        root->children.append(node);
    }
    return root;
}

} // namespace

// Builds the panel in an order that matters: the model's signals are connected before it gets its
// root folder, the view gets its model before its selection is connected, and the saved target is
// restored last, once the combo box is filled.
ClipFramingPresetWidget::ClipFramingPresetWidget(ClipFramingSource* source, QWidget* parent)
    : QWidget(parent), m_source(source), m_view(new PresetTreeView(this)),
      m_model(new PresetTreeModel(QStringLiteral("Framing"), this))
{
    FramingTypes::registerMetaTypes();
    m_menu = TovaWidgetFactory::newMenu(this);
    m_menu->addAction(QStringLiteral("Import..."), this, SLOT(contextImport()));
    m_exportSelected =
        m_menu->addAction(QStringLiteral("Export Selected..."), this, SLOT(contextExportSelected()));
    m_menu->addAction(QStringLiteral("Export All..."), this, SLOT(contextExportAll()));
    connect(m_model, SIGNAL(modelReset()), this, SLOT(onModelReset()));
    connect(m_model, SIGNAL(requestExpand(QModelIndex)), m_view, SLOT(expand(QModelIndex)));
    // Either branch gives the model its root folder, or hands it the legacy framings together with
    // that path.
    if (PresetTreeModel::needsInitFromLegacy(getFramingPath(), getLegacyFramingPath()))
        initFromLegacyBundle();
    else
        m_model->setRootFolder(getFramingPath());
    m_view->setModel(m_model);

    TovaPushButton* const folder = PresetPanelSupport::sizedButton(
        TovaWidgetFactory::newPushButton(QIcon(QStringLiteral(":/images/palette/folder")), QString()),
        QStringLiteral("Create a folder"));
    TovaPushButton* const add = PresetPanelSupport::sizedButton(
        TovaWidgetFactory::newPushButton(QStringLiteral("+")), QStringLiteral("Create a preset"));
    m_remove = PresetPanelSupport::sizedButton(TovaWidgetFactory::newPushButton(QStringLiteral("-")),
                                               QStringLiteral("Remove a preset"));
    m_replace = PresetPanelSupport::sizedButton(
        TovaWidgetFactory::newPushButton(QIcon(QStringLiteral(":/images/palette/refresh_icon")), QString()),
        QStringLiteral("Replace a preset"));
    m_edit = PresetPanelSupport::editButton(m_menu);
    m_preview = PresetPanelSupport::sizedButton(new TovaPushButton(QStringLiteral("Preview")),
                                                QStringLiteral("Preview a preset in the viewer"), 70);
    m_apply = PresetPanelSupport::sizedButton(TovaWidgetFactory::newPushButton(QStringLiteral("Apply")),
                                              QStringLiteral("Apply a preset"), 70);
    m_target = TovaWidgetFactory::newComboBox();
    PresetPanelSupport::fillTargets(m_target, {{"Bin (all clips)", BinAll},
                                               {"Bin (selected clips)", BinSelected},
                                               {"Clip in Viewer", ClipInViewer},
                                               {"Timeline (all clips)", TimelineAll},
                                               {"Timeline (selected clips)", TimelineSelected}});

    auto* const targetRow = new QHBoxLayout;
    targetRow->addWidget(new QLabel(QStringLiteral("Apply to:")));
    targetRow->addSpacing(6);
    targetRow->addWidget(m_target);
    targetRow->addStretch();
    auto* const buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(0);
    buttonRow->addWidget(folder);
    buttonRow->addSpacing(2);
    buttonRow->addWidget(add);
    buttonRow->addSpacing(2);
    buttonRow->addWidget(m_remove);
    buttonRow->addSpacing(2);
    buttonRow->addWidget(m_replace);
    buttonRow->addStretch();
    buttonRow->addWidget(m_edit);
    buttonRow->addSpacing(2);
    buttonRow->addWidget(m_preview);
    buttonRow->addSpacing(2);
    buttonRow->addWidget(m_apply);
    buttonRow->addSpacing(12);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addSpacing(10);
    layout->addLayout(targetRow);
    layout->addSpacing(10);
    layout->addLayout(buttonRow);

    connect(m_target, SIGNAL(activated(int)), this, SLOT(onTargetActivated(int)));
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would stay on the old one and the buttons would not follow the current row.
    connect(m_view->selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), this,
            SLOT(onRowChanged(QModelIndex, QModelIndex)));
    connect(m_view, SIGNAL(expanded(QModelIndex)), m_model, SLOT(onExpanded(QModelIndex)));
    connect(m_view, SIGNAL(collapsed(QModelIndex)), m_model, SLOT(onCollapsed(QModelIndex)));
    // Preview follows press and release rather than a click, so it lasts as long as the button is
    // held down.
    connect(m_preview, SIGNAL(mousePressed()), this, SLOT(startPreview()));
    connect(m_preview, SIGNAL(mouseReleased()), this, SLOT(endPreview()));
    connect(folder, SIGNAL(clicked()), this, SLOT(addFolder()));
    connect(add, SIGNAL(clicked()), this, SLOT(addPreset()));
    connect(m_remove, SIGNAL(clicked()), this, SLOT(removeSelectedPreset()));
    connect(m_replace, SIGNAL(clicked()), this, SLOT(refreshPreset()));
    connect(m_apply, SIGNAL(clicked()), this, SLOT(applyPreset()));

    // No row is current yet, so whatever acts on a preset starts disabled until onRowChanged sees
    // a valid row.
    m_preview->setEnabled(false);
    m_apply->setEnabled(false);
    m_replace->setEnabled(false);
    m_remove->setEnabled(false);
    m_exportSelected->setEnabled(false);
    loadSettings();
}

QString ClipFramingPresetWidget::getFramingPath()
{
    return ZarnApplication::appSettingsPath() + QStringLiteral("/Presets/FramingPresets");
}

QString ClipFramingPresetWidget::getLegacyFramingPath()
{
    return ZarnApplication::appSettingsPath() + QStringLiteral("/Framings/Framings.xml");
}

// The current index moved to column 0, so that callers get the same index whichever column was
// clicked. With no current item the result is invalid.
QModelIndex ClipFramingPresetWidget::currentRow() const
{
    return m_view->currentIndex().siblingAtColumn(0);
}

int ClipFramingPresetWidget::selectedTarget() const
{
    return PresetPanelSupport::selectedTarget(m_target);
}

// Selecting the target from code does not write it back: the combo box's activated signal comes
// only from a user's choice.
void ClipFramingPresetWidget::loadSettings()
{
    PresetPanelSupport::selectTarget(m_target, PresetPanelSupport::readTarget(FramingGroup));
}

void ClipFramingPresetWidget::onTargetActivated(int)
{
    PresetPanelSupport::writeTarget(FramingGroup, selectedTarget());
}

// Fills the model from the legacy framing file at first set-up. The tree and the converter come
// from the same loader, so the ids in one match the keys in the other.
void ClipFramingPresetWidget::initFromLegacyBundle()
{
    boost::shared_ptr<XmlProjectLoader> const loader =
        PresetPanelSupport::readLegacyFile(getLegacyFramingPath(), "framing", false);
    // An unreadable legacy file must not cost the user the presets already on disk.
    if (!loader) {
        m_model->setRootFolder(getFramingPath());
        return;
    }
    m_model->initFromLegacyBundle(getFramingPath(), legacyFramingTree(*loader),
                                  boost::make_shared<LegacyFramingDataConverter>(loader->getFramingMap()));
}

// Imports a legacy XML file the user picked. The file name without its last extension names the
// import: "Old.set.xml" gives "Old.set". When the file can't be read, the model is left as it is.
void ClipFramingPresetWidget::legacyLoad(QString const& path)
{
    if (boost::shared_ptr<XmlProjectLoader> const loader =
            PresetPanelSupport::readLegacyFile(path, "framing", true))
        m_model->importLegacyBundle(QFileInfo(path).completeBaseName(), legacyFramingTree(*loader),
                                    boost::make_shared<LegacyFramingDataConverter>(loader->getFramingMap()));
}

// Reads the preset at a row into a new object, so a receiver may change the result without
// altering the stored preset. Returns null when the file can't be read.
ClipFramingSettingsPtr ClipFramingPresetWidget::loadPreset(QModelIndex const& index)
{
    // A temporary row is not read from disk: it stands for a default-constructed framing named
    // "Meta".
    if (m_model->isTemporary(index)) {
        auto const meta = boost::make_shared<ClipFramingSettings>();
        meta->setName(QStringLiteral("Meta"));
        return meta;
    }
    auto const framing = boost::make_shared<ClipFramingSettings>();
    FramingPresetFileDataPersister persister(framing);
    if (!m_model->loadData(&persister, index))
        return ClipFramingSettingsPtr();
    // The name comes from the tree row, whatever the file held, so a preset renamed in the tree is
    // passed on under its present name.
    framing->setName(m_model->getName(index));
    return framing;
}

void ClipFramingPresetWidget::logApplyPreset()
{
    if (char const* const line = framingApplyLogLine(selectedTarget()))
        Logger::Instance().log(8, line, m_model->getName(currentRow()).toLocal8Bit().constData());
}

// Sends the current preset to the signal that matches the chosen target. An unreadable preset ends
// it before anything is logged or emitted, and a target outside the cases emits nothing.
void ClipFramingPresetWidget::applyPreset()
{
    ClipFramingSettingsPtr const framing = loadPreset(currentRow());
    if (!framing)
        return;
    logApplyPreset();
    switch (selectedTarget()) {
    case ClipInViewer:
        emit applyToViewerRequested(framing);
        break;
    case BinAll:
        emit applyToBinClicked(framing);
        break;
    case BinSelected:
        emit applyToBinSelectedClicked(framing);
        break;
    case TimelineAll:
        emit applyToTimelineClicked(framing);
        break;
    case TimelineSelected:
        emit applyToTimelineSelectedClicked(framing);
        break;
    case Stills:
        emit applyToStillsRequested(framing);
        break;
    case StillsSelected:
        emit applyToStillsSelectedRequested(framing);
        break;
    default:
        break;
    }
}

// The push request goes out before the preview and is matched by the pop request in endPreview, so
// directly connected receivers can keep the present framing before the previewed one arrives.
void ClipFramingPresetWidget::startPreview()
{
    emit requestPushFraming();
    emit previewFramingInViewer(loadPreset(currentRow()));
}

void ClipFramingPresetWidget::endPreview()
{
    emit requestPopFraming();
}

void ClipFramingPresetWidget::onModelReset()
{
    // Waits for the event loop because this slot was connected before the view got the model and
    // so runs ahead of the view's own reset handling; expanding nodes at once would be undone by
    // it.
    QTimer::singleShot(0, this, SLOT(updateExpandedNodes()));
}

void ClipFramingPresetWidget::updateExpandedNodes()
{
    PresetPanelSupport::showTreeWithMeta(m_view, m_model);
}

// Sets the buttons by the kind of row. A folder can only be removed; a read-only or temporary
// preset can be previewed and applied, but not replaced, removed or exported; an ordinary preset
// allows everything.
void ClipFramingPresetWidget::onRowChanged(QModelIndex current, QModelIndex)
{
    if (!current.isValid()) {
        m_preview->setEnabled(false);
        m_apply->setEnabled(false);
        m_replace->setEnabled(false);
        m_remove->setEnabled(false);
        return;
    }
    bool const folder = m_model->canHaveChildren(current);
    // Folders are left out of the lock, so removing stays enabled for them even if the model calls
    // them read-only.
    bool const locked = !folder && (m_model->isReadOnly(current) || m_model->isTemporary(current));
    m_preview->setEnabled(!folder);
    m_apply->setEnabled(!folder);
    m_replace->setEnabled(!folder && !locked);
    m_remove->setEnabled(!locked);
    m_exportSelected->setEnabled(!folder && !locked);
}

// Stores the source's present framing as a new preset, placed relative to the current row. It is
// added without a name and its row is opened for editing at once, so the user can type one.
// Without a source the persister holds no framing and its saveData returns false.
void ClipFramingPresetWidget::addPreset()
{
    FramingPresetFileDataPersister persister(m_source ? m_source->getFramingSettings()
                                                      : ClipFramingSettingsPtr());
    QModelIndex const row = m_model->addNewData(&persister, currentRow(), QString());
    if (row.isValid())
        m_view->edit(row);
}

// Writes the source's present framing over the current preset, with no question asked first.
void ClipFramingPresetWidget::refreshPreset()
{
    FramingPresetFileDataPersister persister(m_source ? m_source->getFramingSettings()
                                                      : ClipFramingSettingsPtr());
    m_model->refreshData(&persister, currentRow());
}

void ClipFramingPresetWidget::removeSelectedPreset()
{
    QModelIndex const row = currentRow();
    TovaYesNoMessageBox box(QStringLiteral("Are you sure you want to remove the framing preset \"%1\"?\n"
                                           "This action cannot be undone.")
                                .arg(m_model->getName(row)),
                            QStringLiteral("Remove Framing Preset"), this);
    // Only a result of 1 removes the row; any other way of leaving the box keeps it.
    if (box.exec() == 1)
        m_model->removeData(row);
}

void ClipFramingPresetWidget::addFolder()
{
    QModelIndex const row = m_model->addNewFolder(currentRow());
    if (row.isValid())
        m_view->edit(row);
}

// Offers preset, bundle and legacy files in one dialog; legacyLoad is handed over as the callback
// for a path that needs the legacy reader. The start folder is the same member the two exports
// use.
void ClipFramingPresetWidget::contextImport()
{
    PresetPanelSupport::importFile(m_model, QStringLiteral("Load Framing Preset"), m_startFolder,
                                   QStringLiteral("Framing Files (*.VMK *.zip *.xml)"),
                                   [this](QString const& path) { legacyLoad(path); });
}

// Exports the current row alone, as a single file, whereas contextExportAll offers one zip bundle.
void ClipFramingPresetWidget::contextExportSelected()
{
    PresetPanelSupport::exportRow(m_model, currentRow(), QStringLiteral("Save Framing Preset"), m_startFolder,
                                  QStringLiteral("Framing Files (*.VMK)"),
                                  QStringLiteral("There was an error saving the preset: %1"),
                                  QStringLiteral("Error Saving Preset"));
}

void ClipFramingPresetWidget::contextExportAll()
{
    PresetPanelSupport::exportAll(m_model, QStringLiteral("Save Framing Preset"), m_startFolder,
                                  QStringLiteral("Framings.zip"), QStringLiteral("Framing Bundle (*.zip)"));
}

// Opens the same menu that was given to the edit button, so both ways in offer the same actions in
// the same enabled state.
void ClipFramingPresetWidget::contextMenuEvent(QContextMenuEvent* event)
{
    PresetPanelSupport::popupOverItem(m_view, m_menu, event);
}
