/*
 * Runs the panel that lists look presets, applies or previews them, and creates, edits, imports
 * and exports them. The tree model holds the rows and calls back into this widget for drags and
 * drops, while LookPresetFileDataPersister moves a look between a preset file and memory. Applying
 * and previewing go through loadLook and leave as signals carrying the look, where a null look
 * stands for the clip's own metadata look. The chosen target is kept in m_rememberedTarget so that
 * transcode mode can override it for a while.
 */
#include "ui/tools/look/LookPresetWidget.h"

#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "grading/LookSettingsSource.h"
#include "look/ClipLookSettings.h"
#include "project/PresetTreeData.h"
#include "project/legacy/LookSettings.h"
#include "project/legacy/XmlProjectLoader.h"
#include "ui/presets/PresetTreeModel.h"
#include "ui/presets/PresetTreeView.h"
#include "ui/tools/look/LookPresetFiles.h"
#include "ui/tools/look/LookPresetPropertyEditor.h"
#include "ui/tools/look/PresetPanelSupport.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

#include <tinyxml2.h>

namespace {

// Group under which loadSettings reads the apply target and onTargetActivated writes it; both must
// use the same one or the choice is not found again.
char const* const LookGroup = "look_tool";

// Gives the log format for a target, with one %s for the preset's name. An unknown code gives
// null, which logApplyPreset takes as nothing to log.
char const* applyLogLine(int code)
{
    switch (code) {
    case LookPresetWidget::ClipInViewer:
        return "Applying look preset %s to clip in player.";
    case LookPresetWidget::BinSelected:
        return "Applying look preset %s to bin selected only.";
    case LookPresetWidget::TimelineSelected:
        return "Applying look preset %s to timeline selected only.";
    case LookPresetWidget::TimelineAll:
        return "Applying look preset %s to timeline.";
    case LookPresetWidget::BinAll:
        return "Applying look preset %s to bin.";
    case LookPresetWidget::Stills:
        return "Applying look preset %s to stills.";
    case LookPresetWidget::StillsSelected:
        return "Applying look preset %s to selected stills.";
    default:
        return nullptr;
    }
}

// The legacy file's tree, or one preset per look named after it when the file has none.
PresetTreeDataPtr legacyLookTree(XmlProjectLoader const& loader)
{
    if (PresetTreeDataPtr const tree = loader.getLookPresetTree())
        return tree;
    auto root = boost::make_shared<PresetTreeData>(true);
    QMap<QString, boost::shared_ptr<LookSettings>> const looks = loader.getLookMap();
    for (auto it = looks.cbegin(); it != looks.cend(); ++it) {
        auto node = boost::make_shared<PresetTreeData>(false);
        // A null look in the map still gets a row, named with the bare prefix.
        node->name =
            QStringLiteral("Legacy: ") + (it.value() ? it.value()->getSettingAsString("Name") : QString());
        // The id is the key of the look map. The converter holds a copy of that map with the same
        // keys, so the id must stay unchanged for the look to be found.
        node->id = it.key();
        root->children.append(node);
    }
    return root;
}

} // namespace

LookPresetMimeData::LookPresetMimeData(QList<QModelIndex> const& indexes, QString const& mimeType,
                                       ClipLookPresetPtr const& look)
    : PresetInternalMimeData(indexes, mimeType)
{
    setLook(look);
}

LookPresetWidget::LookPresetWidget(QWidget* parent)
    : QWidget(parent), m_view(new PresetTreeView(this)),
      m_model(new PresetTreeModel(QStringLiteral("Look"), this))
{
    // Registered by name so that signals with this argument type can pass through queued
    // connections.
    qRegisterMetaType<ClipLookPresetPtr>("ClipLookPresetPtr");
    m_menu = TovaWidgetFactory::newMenu(this);
    m_lookSetup = m_menu->addAction(QStringLiteral("Look Setup..."), this, SLOT(editLook()));
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Import..."), this, SLOT(contextImport()));
    m_exportSelected =
        m_menu->addAction(QStringLiteral("Export Selected..."), this, SLOT(contextExportSelected()));
    m_menu->addAction(QStringLiteral("Export All..."), this, SLOT(contextExportAll()));
    // Connected before the model is filled below, so that a reset during the first load is not
    // missed.
    connect(m_model, SIGNAL(modelReset()), this, SLOT(onModelReset()));
    connect(m_model, SIGNAL(requestExpand(QModelIndex)), m_view, SLOT(expand(QModelIndex)));

    m_model->setFactoryPresetPath(QStringLiteral(":/presets/LookPresets"));
    m_model->setCreateMimeDataFunction(
        [this](QModelIndexList const& indexes) { return createMimeData(indexes); });
    m_model->setHandleCustomDropFunction(
        [this](QMimeData const* data, int action, QModelIndex const& parentRow) {
            return handleCustomDrop(data, action, parentRow);
        });
    // These must agree with the prefixes that handleCustomDrop puts in front of a dropped look's
    // name.
    m_model->setNameDecorationPrefixes({QStringLiteral("Legacy:"), QStringLiteral("QLM2:")});
    // The model is handed a bare pointer to the decorator, so this widget has to keep it alive as
    // long as the model may use it.
    m_decorator = std::make_unique<LookPresetFileNameDecorator>(m_model);
    // Either branch points the model at the preset folder; the legacy one also hands it the old
    // looks to convert, if their file can be read.
    if (PresetTreeModel::needsInitFromLegacy(getLookPath(), getLegacyLookPath()))
        initFromLegacyBundle();
    else
        m_model->setRootFolderNameDecorator(m_decorator.get(), getLookPath());

    m_view->setModel(m_model);
    m_target = TovaWidgetFactory::newComboBox();
    // Targets are compared and stored by code, not by position in this list, so the entries can be
    // reordered without changing a stored choice.
    PresetPanelSupport::fillTargets(m_target, {{"Bin (all clips)", BinAll},
                                               {"Bin (selected clips)", BinSelected},
                                               {"Clip in Viewer", ClipInViewer},
                                               {"Timeline (all clips)", TimelineAll},
                                               {"Timeline (selected clips)", TimelineSelected}});
    m_applyTo = new QLabel(QStringLiteral("Apply to:"));
    m_folder = PresetPanelSupport::sizedButton(
        TovaWidgetFactory::newPushButton(QIcon(QStringLiteral(":/images/palette/folder")), QString()),
        QStringLiteral("Create a folder"));
    m_add = PresetPanelSupport::sizedButton(TovaWidgetFactory::newPushButton(QStringLiteral("+")),
                                            QStringLiteral("Create a preset"));
    m_remove = PresetPanelSupport::sizedButton(TovaWidgetFactory::newPushButton(QStringLiteral("-")),
                                               QStringLiteral("Remove a preset"));
    m_replace = PresetPanelSupport::sizedButton(
        TovaWidgetFactory::newPushButton(QIcon(QStringLiteral(":/images/palette/refresh_icon")), QString()),
        QStringLiteral("Replace a preset"));
    m_edit = PresetPanelSupport::editButton(m_menu);
    m_preview = PresetPanelSupport::sizedButton(TovaWidgetFactory::newPushButton(QStringLiteral("Preview")),
                                                QStringLiteral("Preview a preset in the viewer"), 70);
    m_apply = PresetPanelSupport::sizedButton(TovaWidgetFactory::newPushButton(QStringLiteral("Apply")),
                                              QStringLiteral("Apply a preset"), 70);

    auto* const targetRow = new QHBoxLayout;
    targetRow->addStretch();
    targetRow->addWidget(m_applyTo);
    targetRow->addSpacing(6);
    targetRow->addWidget(m_target);
    auto* const buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(0);
    buttonRow->addWidget(m_folder);
    buttonRow->addSpacing(2);
    buttonRow->addWidget(m_add);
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
    auto* const column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(2);
    column->addWidget(m_view);
    column->addSpacing(10);
    column->addLayout(targetRow);
    column->addSpacing(10);
    column->addLayout(buttonRow);
    auto* const row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(column);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 5, 5, 5);
    layout->addLayout(row);

    // Press and release are used instead of clicked because the preview lasts as long as the
    // button is held.
    connect(m_preview, SIGNAL(mousePressed()), this, SLOT(startPreview()));
    connect(m_preview, SIGNAL(mouseReleased()), this, SLOT(endPreview()));
    connect(m_edit, SIGNAL(clicked()), this, SLOT(editLook()));
    connect(m_apply, SIGNAL(clicked()), this, SLOT(applyLook()));
    connect(m_folder, SIGNAL(clicked()), this, SLOT(addFolder()));
    connect(m_add, SIGNAL(clicked()), this, SLOT(addLook()));
    connect(m_remove, SIGNAL(clicked()), this, SLOT(removeSelectedLook()));
    connect(m_replace, SIGNAL(clicked()), this, SLOT(refreshLook()));
    // setModel gives the view a new selection model, so this connection has to come after it; made
    // earlier, it would watch the old one.
    connect(m_view->selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), this,
            SLOT(onRowChanged(QModelIndex, QModelIndex)));
    connect(m_view, SIGNAL(expanded(QModelIndex)), m_model, SLOT(onExpanded(QModelIndex)));
    connect(m_view, SIGNAL(collapsed(QModelIndex)), m_model, SLOT(onCollapsed(QModelIndex)));
    // In a Qt combo box activated reports the user's own choice and not a change made in code. The
    // switch to BinAll in setModeSetting therefore does not overwrite the remembered or the stored
    // target.
    connect(m_target, SIGNAL(activated(int)), this, SLOT(onTargetActivated(int)));

    // These stay off until onRowChanged sees a valid row and decides which of them suit it.
    m_apply->setEnabled(false);
    m_preview->setEnabled(false);
    m_remove->setEnabled(false);
    m_replace->setEnabled(false);
    m_lookSetup->setEnabled(false);
    m_exportSelected->setEnabled(false);
    // Needs the target list filled above, since it selects an entry in it.
    loadSettings();
}

// Waits in the destructor body because m_decorator still exists here; members are destroyed after
// it. The wait covers the whole global pool, so unrelated jobs running there delay it too.
LookPresetWidget::~LookPresetWidget()
{
    // A load job may still be naming presets through the decorator on a worker thread.
    QThreadPool::globalInstance()->waitForDone();
}

QString LookPresetWidget::getLookPath()
{
    return ZarnApplication::appSettingsPath() + QStringLiteral("/Presets/LookPresets");
}

QString LookPresetWidget::getLegacyLookPath()
{
    return ZarnApplication::appSettingsPath() + QStringLiteral("/Looks/Looks.xml");
}

// The current index may lie in another column, so it is moved to column 0, giving the callers one
// index per row. Without a current row the result is invalid.
QModelIndex LookPresetWidget::currentRow() const
{
    return m_view->currentIndex().siblingAtColumn(0);
}

int LookPresetWidget::selectedTarget() const
{
    return PresetPanelSupport::selectedTarget(m_target);
}

void LookPresetWidget::selectTarget(int code)
{
    PresetPanelSupport::selectTarget(m_target, code);
}

// The remembered target is read back from the box, so it matches what the box shows even if that
// differs from the stored code.
void LookPresetWidget::loadSettings()
{
    selectTarget(PresetPanelSupport::readTarget(LookGroup));
    m_rememberedTarget = selectedTarget();
}

// The index is ignored because selectedTarget gives the code. The choice is stored at once, not
// when the panel closes.
void LookPresetWidget::onTargetActivated(int)
{
    m_rememberedTarget = selectedTarget();
    PresetPanelSupport::writeTarget(LookGroup, m_rememberedTarget);
}

// --- Legacy look file --------------------------------------------------------------------------------

void LookPresetWidget::initFromLegacyBundle()
{
    boost::shared_ptr<XmlProjectLoader> const loader =
        PresetPanelSupport::readLegacyFile(getLegacyLookPath(), "look", false);
    // An unreadable legacy file must not cost the user the presets already on disk.
    if (!loader) {
        m_model->setRootFolderNameDecorator(m_decorator.get(), getLookPath());
        return;
    }
    // The loader is local to this method; the shared pointers in the converter's map keep the
    // looks alive for a conversion that runs later.
    m_model->initFromLegacyBundle(getLookPath(), legacyLookTree(*loader),
                                  boost::make_shared<LegacyLookDataConverter>(loader->getLookMap()));
}

void LookPresetWidget::legacyLoad(QString const& path)
{
    // Unlike the first start, this adds the looks to the existing presets as a bundle named after
    // the file: "Looks.old.xml" gives "Looks.old", since completeBaseName cuts at the last dot. A
    // file that cannot be read imports nothing.
    if (boost::shared_ptr<XmlProjectLoader> const loader =
            PresetPanelSupport::readLegacyFile(path, "look", true))
        m_model->importLegacyBundle(QFileInfo(path).completeBaseName(), legacyLookTree(*loader),
                                    boost::make_shared<LegacyLookDataConverter>(loader->getLookMap()));
}

// --- Reading and applying ----------------------------------------------------------------------------

ClipLookPresetPtr LookPresetWidget::loadLook(QModelIndex const& index)
{
    // Null comes back in two cases: silently for a temporary row such as "Meta", and after a log
    // entry and a message box for a file that fails to load. Callers that must tell them apart ask
    // isTemporary.
    if (m_model->isTemporary(index))
        return ClipLookPresetPtr();
    // The persister shares this preset and fills it in loadData, so the pointer returned below
    // holds what was read.
    auto const preset = boost::make_shared<ClipLookPreset>();
    LookPresetFileDataPersister persister(preset);
    if (!m_model->loadData(&persister, index)) {
        QString const file = QDir::toNativeSeparators(m_model->getDataFile(index));
        QString const reason = persister.errorText();
        Logger::Instance().log(1, "Unable to load look preset %s.",
                               m_model->getName(index).toLocal8Bit().constData());
        Logger::Instance().log(1, "%s: %s", file.toUtf8().constData(), reason.toUtf8().constData());
        TovaMessageBox(QStringLiteral("Unable to load the look preset \"%1\" from %2.\n%3")
                           .arg(m_model->getName(index), file, reason),
                       QStringLiteral("Look Preset"), this)
            .exec();
        return ClipLookPresetPtr();
    }
    // The name in the tree wins over one that came with the file, so the look carries the name the
    // user sees.
    preset->setName(m_model->getName(index));
    return preset;
}

// Looks up the target itself, so it must run while the selected target is still the one being
// applied.
void LookPresetWidget::logApplyPreset()
{
    char const* const line = applyLogLine(selectedTarget());
    if (line)
        Logger::Instance().log(8, line, m_model->getName(currentRow()).toLocal8Bit().constData());
}

void LookPresetWidget::applyLook()
{
    QModelIndex const row = currentRow();
    ClipLookPresetPtr look;
    if (!m_model->isTemporary(row)) {
        look = loadLook(row);
        // An empty look means "each clip's own metadata look": only the "Meta" row may send it. The user
        // has been told why there is none.
        if (!look)
            return;
    }
    logApplyPreset();
    // One signal goes out per known target: BinSelected, for instance, sends the look through
    // applyLookToBinSelectedOnly. An unknown code sends no signal, and logApplyPreset has logged
    // nothing for it either.
    switch (selectedTarget()) {
    case ClipInViewer:
        emit applyLookToViewer(look);
        break;
    case BinSelected:
        emit applyLookToBinSelectedOnly(look);
        break;
    case TimelineSelected:
        emit applyLookToTimelineSelectedOnly(look);
        break;
    case TimelineAll:
        emit applyLookToTimeline(look);
        break;
    case BinAll:
        emit applyLookToBin(look);
        break;
    case Stills:
        emit applyLookToStills(look);
        break;
    case StillsSelected:
        emit applyLookToStillsSelected(look);
        break;
    default:
        break;
    }
}

void LookPresetWidget::startPreview()
{
    // The push comes before loading, so that the pop sent on release has a push to match even when
    // the preset cannot be read.
    emit requestPushLook();
    QModelIndex const row = currentRow();
    ClipLookPresetPtr const look = loadLook(row);
    // A preset that could not be read is not previewed as the metadata look; the pop restores the look.
    if (look || m_model->isTemporary(row))
        emit previewLookInViewer(look);
}

void LookPresetWidget::endPreview()
{
    // Sent whether or not startPreview got as far as showing a look, because the push was sent in
    // either case.
    emit requestPopLook();
}

// --- Tree --------------------------------------------------------------------------------------------

void LookPresetWidget::onModelReset()
{
    // The view was given the model after this slot was connected, so its own reset handling runs
    // later than this call. The zero timer puts off the expanding until control is back in the
    // event loop and the view has caught up.
    QTimer::singleShot(0, this, SLOT(updateExpandedNodes()));
}

void LookPresetWidget::updateExpandedNodes()
{
    PresetPanelSupport::showTreeWithMeta(m_view, m_model);
}

// Sets the buttons by the kind of row. For "Meta", a temporary preset, apply and preview are on
// and the rest off; a read-only preset gets the same. An ordinary preset has them all on, and a
// folder that is not read-only has remove alone.
void LookPresetWidget::onRowChanged(QModelIndex current, QModelIndex)
{
    if (!current.isValid())
        return;
    bool const preset = !m_model->canHaveChildren(current);
    // Being temporary locks a preset but not a folder; a folder is locked by being read-only.
    bool const locked = m_model->isReadOnly(current) || (preset && m_model->isTemporary(current));
    m_apply->setEnabled(preset);
    m_preview->setEnabled(preset);
    m_replace->setEnabled(preset && !locked);
    m_remove->setEnabled(!locked);
    m_lookSetup->setEnabled(preset && !locked);
    m_exportSelected->setEnabled(preset && !locked);
}

// Null when no source is set, or when the source has no look to give; addLook and refreshLook then
// do nothing.
ClipLookSettingsPtr LookPresetWidget::sourceLook() const
{
    return m_source ? m_source->getLookSettings() : ClipLookSettingsPtr();
}

void LookPresetWidget::addLook()
{
    ClipLookSettingsPtr const look = sourceLook();
    if (!look)
        return;
    LookPresetFileDataPersister persister(look);
    // The version prefix is worked out from the look itself, so the name has to be built before
    // the row exists.
    QString const name = m_decorator->decorateName(m_model, m_model->getNextName(nullptr, QString()), look);
    QModelIndex const row = m_model->addNewData(&persister, currentRow(), name);
    // An invalid row means that nothing was added. Otherwise the name is opened for editing, so
    // the user can replace the suggested one straight away.
    if (row.isValid())
        m_view->edit(row);
}

// Writes the source's current look over the selected preset. In contrast to addLook, no name is
// passed and no row is opened for editing.
void LookPresetWidget::refreshLook()
{
    ClipLookSettingsPtr const look = sourceLook();
    if (!look)
        return;
    LookPresetFileDataPersister persister(look);
    m_model->refreshData(&persister, currentRow());
}

void LookPresetWidget::removeSelectedLook()
{
    // Taken once, so the name in the question and the row removed come from the same index.
    QModelIndex const row = currentRow();
    TovaYesNoMessageBox box(QStringLiteral("Are you sure you want to remove the look preset \"%1\"?\n"
                                           "This action cannot be undone.")
                                .arg(m_model->getName(row)),
                            QStringLiteral("Remove Look Preset"), this);
    // 1 is the box's yes; with another result the preset stays.
    if (box.exec() == 1)
        m_model->removeData(row);
}

void LookPresetWidget::addFolder()
{
    QModelIndex const row = m_model->addNewFolder(currentRow());
    if (row.isValid())
        m_view->edit(row);
}

void LookPresetWidget::editLook()
{
    // Fetched before the dialog opens, so the edits go back to the file they were read from.
    QString const dataFile = m_model->getDataFile(currentRow());
    // Declared before the dialog, so it is destroyed after it; the editor inside keeps bare
    // pointers to this document's elements.
    tinyxml2::XMLDocument document;
    if (!LookPresetXml::loadDocument(document, dataFile)) {
        Logger::Instance().log(1, "Unable to look load preset from disk.");
        return;
    }
    // The looks section is required even if its parameters end up not being shown, while looks2
    // may be missing.
    tinyxml2::XMLElement* const legacy = LookPresetXml::getPrimaryLookElement(document, "looks");
    if (!legacy) {
        Logger::Instance().log(1, "Unable to parse load preset.");
        return;
    }
    tinyxml2::XMLElement* const qlm2 = LookPresetXml::getPrimaryLookElement(document, "looks2");
    tinyxml2::XMLElement* const version = LookPresetXml::getElement(
        document, QStringLiteral(".sidecar.looks2.looklist.look.lookmodules.module.colorversion."));
    tinyxml2::XMLElement* const marker = LookPresetXml::getElement(
        document, QStringLiteral(".sidecar.looks.QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE."));

    LookPresetPropertyEditorDialog dialog;
    // The order matters for parameters found in both sections: they share one box, and the section
    // added last, looks, decides its first tick.
    if (qlm2)
        dialog.addLooksSettings(qlm2);
    // With a colorversion and no marker, looks2 alone is shown. Without looks2 there is no version
    // either, so looks alone is shown. With looks2 and the marker, or looks2 without a
    // colorversion, both are merged, and a tick goes to both sections.
    if (!version || marker)
        dialog.addLooksSettings(legacy);
    // On Cancel the document is dropped here and the file on disk stays as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!LookPresetXml::saveDocument(document, dataFile))
        Logger::Instance().log(1, "Unable to save look preset %s.", dataFile.toLocal8Bit().constData());
}

// --- Files -------------------------------------------------------------------------------------------

void LookPresetWidget::contextImport()
{
    // The lambda lets the shared import code hand a path back to legacyLoad. Import and both
    // exports work from the same m_startFolder.
    PresetPanelSupport::importFile(m_model, QStringLiteral("Load Look Preset"), m_startFolder,
                                   QStringLiteral("Look Files (*.VMK *.zip *.xml)"),
                                   [this](QString const& path) { legacyLoad(path); });
}

void LookPresetWidget::contextExportSelected()
{
    PresetPanelSupport::exportRow(m_model, currentRow(), QStringLiteral("Save Look Preset"), m_startFolder,
                                  QStringLiteral("Look Files (*.VMK)"),
                                  QStringLiteral("There was an error saving the look: %1"),
                                  QStringLiteral("Error Saving Look"));
}

void LookPresetWidget::contextExportAll()
{
    PresetPanelSupport::exportAll(m_model, QStringLiteral("Save Look Preset"), m_startFolder,
                                  QStringLiteral("Looks.zip"), QStringLiteral("Look Bundle (*.zip)"));
}

void LookPresetWidget::contextMenuEvent(QContextMenuEvent* event)
{
    PresetPanelSupport::popupOverItem(m_view, m_menu, event);
}

// --- Dragging ----------------------------------------------------------------------------------------

PresetInternalMimeData* LookPresetWidget::createMimeData(QList<QModelIndex> const& indexes)
{
    // The look of the first row alone is loaded, though the drag carries the indexes of the whole
    // selection. The look stays null for "Meta" or a file that fails to load, and the rows can
    // still be dragged.
    ClipLookPresetPtr look;
    if (!indexes.isEmpty() && indexes.first().isValid())
        look = loadLook(indexes.first());
    return new LookPresetMimeData(indexes, QString::fromLatin1(LookMimeData::kMimeType), look);
}

bool LookPresetWidget::handleCustomDrop(QMimeData const* data, int, QModelIndex const& parent)
{
    // The cast gives null for data that holds no look. Such a drop, or one whose look is null or
    // has empty XML, is refused with false and adds no row.
    auto const* const dropped = qobject_cast<LookMimeData const*>(data);
    ClipLookPresetPtr const look = dropped ? dropped->getLook() : ClipLookPresetPtr();
    if (!look || look->getXml().isEmpty())
        return false;
    // Colour version 3 selects the QLM2 prefix and other versions the legacy one: a look named
    // Dusk with version 3 is added as "QLM2:Dusk".
    QString const prefix = look->getColorVersion() == 3 ? QStringLiteral("QLM2:") : QStringLiteral("Legacy:");
    LookPresetFileDataPersister persister(look);
    return m_model->addNewData(&persister, parent, prefix + look->getName()).isValid();
}

// --- Workspace mode ----------------------------------------------------------------------------------

void LookPresetWidget::setModeSetting(const ModeSettings& mode)
{
    bool const transcode = mode == ModeTranscode;
    if (transcode) {
        // Remembered on entering transcode mode alone. With TimelineAll selected, the first call
        // saves it and shows BinAll; a second transcode call without this test would save BinAll,
        // and leaving the mode could not bring TimelineAll back.
        if (m_lastMode != ModeTranscode)
            m_rememberedTarget = selectedTarget();
        selectTarget(BinAll);
    } else {
        selectTarget(m_rememberedTarget);
    }
    // With the target box hidden, applying in transcode mode goes to the whole bin set above. The
    // casts give the list one element type, which the loop needs to deduce it.
    for (QWidget* control :
         {static_cast<QWidget*>(m_applyTo), static_cast<QWidget*>(m_target), static_cast<QWidget*>(m_folder),
          static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_remove), static_cast<QWidget*>(m_replace)})
        control->setVisible(!transcode);
    // Updated last, because the test above compares against the mode before this call.
    m_lastMode = mode;
}
