/*
 * Turns the controls of the stills export form into an ExportPreset and back: getPresetFields and
 * getFormat read the form, setPresetFields and setFormat write it. Preset files and the export run
 * are left to the connected export tool, which is asked by signals and answers through
 * setPresetFields and setPresetList. Many control handlers end in saveExportPreset, which sends
 * the current named preset out for saving unless m_loading or m_rebuilding shows that code is
 * changing the controls. connectTo has to run before loadInitialPreset, or a load request made
 * there reaches nobody.
 */
#include "ui/export/stills/StillsExporterWidget.h"

#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "ui/export/dialog/ExportGuiConfig.h"
#include "ui/export/dialog/ExportResolutionChoice.h"
#include "ui/export/dialog/SelectExporterFormatPage.h"
#include "ui/export/panel/ExportToolWidget.h"
#include "ui/export/settings/DpxExportSettingsDialog.h"
#include "ui/export/settings/JpegExportSettingsDialog.h"
#include "ui/export/settings/K7QSnapshotExportSettingsDialog.h"
#include "ui/export/settings/OpenEXRExportSettingsDialog.h"
#include "ui/export/settings/OutputSettingsDialog.h"
#include "ui/export/settings/OutputTransformComboBox.h"
#include "ui/export/settings/PSDExportSettingsDialog.h"
#include "ui/export/settings/SGIExportSettingsDialog.h"
#include "ui/export/settings/TiffExportSettingsDialog.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/export/stills/StillsExportPresetWidget.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <vector>

namespace {

// The stored preset name and source are found again by these strings, so changing one leaves the
// values users already have unread.
QString const kGroup = QStringLiteral("export_tool");
QString const kNameKey = QStringLiteral("stills_preset/preset_name");
QString const kTargetKey = QStringLiteral("stills_preset/target");
// The format number of the K7Q Snapshot entry. It gets special treatment in two places:
// updateFormatControls locks resolution, rotation and location for it, and getFormat writes no
// pixel type.
int const kSnapshot = 102;

// Gives the pixel type that getFormat writes for a format which has a settings dialog. OpenEXR,
// listed as 2, gets 7, while TIFF, listed as 1, gets 0. A new format number needs a case here as
// well as in dialogFor, or it falls to 5.
int pixelTypeFor(int format)
{
    switch (format) {
    case 2:
    case 18: return 7;
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
    case 13:
    case 15:
    case 19:
    case 20: return 0;
    default: return 5;
    }
}

// These are the same two numbers that dialogFor sends to the OpenEXR dialog, so the two places
// have to be changed together.
bool isOpenExr(int format)
{
    return format == 2 || format == 18;
}

using ExportResolutionChoice::fixedButton;

} // namespace

// Widgets made without a parent here are adopted when their layouts are installed below, while the
// settings dialogs belong to the form from the start. The resolution and location controls stay
// null until buildResolutionGroup and buildLocationGroup create them.
StillsExporterWidget::StillsExporterWidget(QWidget* parent)
    : QWidget(parent),
      m_pipeline(new OutputTransformComboBox(false)),
      m_pipelineLabel(TovaWidgetFactory::wholeCaption(new QLabel(QStringLiteral("Export Pipeline:")))),
      m_transform(new TovaOutputTransformSettingsGroupBox(false, false, false, true, true, false, true, QSize(-1, -1),
                                                          0, 0, QStringLiteral("QLM2 Output Transform"), QString())),
      m_format(new QComboBox),
      m_setup(fixedButton(QStringLiteral("Setup..."), 112, 22)),
      m_source(new QComboBox),
      m_presets(new StillsExportPresetWidget),
      m_markersOnly(new QCheckBox(QStringLiteral("Export Markers Only"))),
      m_buttonRow(new QHBoxLayout),
      m_export(fixedButton(QStringLiteral("Export"), 90, 28)),
      m_dpx(new DpxExportSettingsDialog(this)),
      m_tiff(new TiffExportSettingsDialog(this)),
      m_openExr(new OpenEXRExportSettingsDialog(this)),
      m_jpeg(new JpegExportSettingsDialog(this)),
      m_sgi(new SGIExportSettingsDialog(this)),
      m_psd(new PSDExportSettingsDialog(this)),
      m_snapshot(new K7QSnapshotExportSettingsDialog(this)),
      m_outputSettings(new OutputSettingsDialog(this))
{
    setWindowTitle(QStringLiteral("Export Stills"));
    // The number beside each text is the target that onExport sends. The settings keep the row
    // instead, so moving these lines changes what an already stored choice selects.
    m_source->addItem(QStringLiteral("Project"), 6);
    m_source->addItem(QStringLiteral("Bin (all stills)"), 1);
    m_source->addItem(QStringLiteral("Bin (selected stills)"), 2);
    m_source->addItem(QStringLiteral("Still in Viewer"), 5);
    // Qt sends activated for a choice made by the user, not for setCurrentIndex, so restoring the
    // source in loadInitialPreset does not write it back to the settings.
    connect(m_source, QOverload<int>::of(&QComboBox::activated), this, &StillsExporterWidget::onTargetActivated);

    auto* sourceRow = new QHBoxLayout;
    auto* sourceLabel = new QLabel(QStringLiteral("Source:"));
    // The label is at least 45 wide and grows with its caption: a minimum width of 60 gives 60,
    // one of 30 gives 45.
    sourceLabel->setFixedWidth(std::max(45, TovaWidgetFactory::wholeCaption(sourceLabel)->minimumWidth()));
    sourceRow->addWidget(sourceLabel);
    sourceRow->addWidget(m_source);

    auto* presetGroup = new QGroupBox(QStringLiteral("Export Preset"));
    auto* inner = new QVBoxLayout(presetGroup);
    inner->addSpacing(0);
    auto* presetRow = new QHBoxLayout;
    presetRow->setContentsMargins(0, 0, 0, 0);
    presetRow->addWidget(m_presets);
    inner->addLayout(presetRow);
    inner->addSpacing(10);
    auto* formatGroup = new QGroupBox(QStringLiteral("File Format"));
    auto* formatRow = new QHBoxLayout(formatGroup);
    formatRow->addWidget(m_format);
    formatRow->addWidget(m_setup);
    inner->addWidget(formatGroup);
    inner->addWidget(buildResolutionGroup());
    // The chooser's longest choice leaves no room beside it for its label in the side's default width.
    auto* pipelineRow = new QWidget;
    auto* pipelineLayout = new QVBoxLayout(pipelineRow);
    pipelineLayout->addWidget(m_pipelineLabel, 0, Qt::AlignLeft);
    pipelineLayout->addWidget(m_pipeline, 0, Qt::AlignLeft);
    inner->addWidget(pipelineRow, 0, Qt::AlignLeft);
    inner->addWidget(m_transform);
    inner->addWidget(buildLocationGroup());
    inner->addSpacing(15);
    auto* markersRow = new QHBoxLayout;
    markersRow->addStretch();
    markersRow->addWidget(m_markersOnly);
    inner->addLayout(markersRow);

    m_buttonRow->addStretch();
    m_buttonRow->addWidget(m_export);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 30, 10, 15);
    layout->addLayout(sourceRow);
    layout->addSpacing(20);
    layout->addWidget(presetGroup);
    layout->addSpacing(20);
    layout->addLayout(m_buttonRow);

    // The list is filled before its signal is connected, so the first row selected by the filling
    // does not run onFileFormatChanged.
    fillFormats();
    connect(m_format, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &StillsExporterWidget::onFileFormatChanged);
    connect(m_setup, &QPushButton::clicked, this, &StillsExporterWidget::onSetupFileFormatButtonClicked);
    connect(m_export, &QPushButton::clicked, this, &StillsExporterWidget::onExport);
    connect(m_markersOnly, &QCheckBox::toggled, this, &StillsExporterWidget::onMarkersOnlyToggled);

    connect(m_presets, &StillsExportPresetWidget::saveCurrentExportPreset, this,
            &StillsExporterWidget::onSaveExportPreset);
    connect(m_presets, &StillsExportPresetWidget::exportPresetChanged, this,
            &StillsExporterWidget::onExportPresetChanged);
    connect(m_presets, &StillsExportPresetWidget::deleteExportPreset, this,
            &StillsExporterWidget::onDeleteExportPreset);
    // The group box keeps its handler private; the string form reaches it.
    connect(m_pipeline, SIGNAL(toggled(bool)), m_transform, SLOT(onOutputTransformEnabled(bool)));
    connect(m_pipeline, &OutputTransformComboBox::indexChanged, this, &StillsExporterWidget::onImagePipelineChanged);
    // The opposite direction of the string connection above. Together they carry a switch made in
    // the chooser to the group box and one made in the group box to the chooser.
    connect(m_transform, &TovaOutputTransformSettingsGroupBox::outputTransformEnabledChanged, m_pipeline,
            &OutputTransformComboBox::setChecked);

    // The entry is looked up by its data, not its visible text, so it has to keep the string Clip
    // as data. The signal is already connected, so a change of row here runs onResolutionChanged.
    m_resolution->setCurrentIndex(m_resolution->findData(QStringLiteral("Clip")));
}

// Creates the size boxes, the resolution chooser and the rotate box, and connects them only when
// all of them exist and are filled. The handlers use these controls together, so an earlier signal
// would meet a null pointer.
QWidget* StillsExporterWidget::buildResolutionGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Output Resolution"));
    auto* layout = new QHBoxLayout;
    auto* grid = new QGridLayout;
    m_width = TovaWidgetFactory::newSpinBox();
    m_height = TovaWidgetFactory::newSpinBox();
    // A spin box clamps what it is given, so a preset width of 120000 would show as 100000.
    m_width->setRange(0, 100000);
    m_height->setRange(0, 100000);
    auto* widthLabel = new QLabel(QStringLiteral("Width:"));
    auto* heightLabel = new QLabel(QStringLiteral("Height:"));
    widthLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    heightLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(widthLabel, 0, 0);
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(heightLabel, 1, 0);
    grid->addWidget(m_height, 1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    m_resolution = new QComboBox;
    ExportResolutionChoice::fillResolutionBox(m_resolution);
    TovaWidgetFactory::wholeCaption(m_resolution);
    m_rotate =
        TovaWidgetFactory::wholeCaption(new QCheckBox(QStringLiteral("Rotate Based on Clip Settings")));
    auto* right = new QVBoxLayout;
    right->addWidget(m_resolution);
    layout->addLayout(right);
    // A row of its own: beside the sizes it would need more than the side's default width.
    auto* rows = new QVBoxLayout(group);
    rows->addLayout(layout);
    rows->addWidget(m_rotate, 0, Qt::AlignRight);
    connect(m_width, QOverload<int>::of(&QSpinBox::valueChanged), this, &StillsExporterWidget::onWidthHeightChanged);
    connect(m_height, QOverload<int>::of(&QSpinBox::valueChanged), this, &StillsExporterWidget::onWidthHeightChanged);
    connect(m_rotate, &QCheckBox::stateChanged, this, &StillsExporterWidget::onWidthHeightChanged);
    connect(m_resolution, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &StillsExporterWidget::onResolutionChanged);
    return group;
}

// newLocationGroup creates the chooser and its button and hands them back through m_location and
// m_locationSetup, so nothing may use those members before this call.
QWidget* StillsExporterWidget::buildLocationGroup()
{
    QGroupBox* const group = ExportResolutionChoice::newLocationGroup(m_location, m_locationSetup, false);
    // The longest location and the button side by side need more than the side's default width.
    if (auto* row = qobject_cast<QBoxLayout*>(group->layout())) {
        row->setDirection(QBoxLayout::TopToBottom);
        row->setAlignment(m_locationSetup, Qt::AlignRight);
    }
    TovaWidgetFactory::wholeCaption(m_location);
    connect(m_location, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &StillsExporterWidget::onOutputLocationChanged);
    connect(m_locationSetup, &QPushButton::clicked, this, &StillsExporterWidget::onOutputSetupButtonClicked);
    return group;
}

// Rebuilds the format list from the build switches and the current mode. DPX, OpenEXR and SGI
// appear in advanced mode, or when they are the format of the preset last loaded: with m_advanced
// false and m_currentFormat 0, DPX is listed and SGI is not. Clearing loses the selected row, so a
// caller that refills the list has to select the format again.
void StillsExporterWidget::fillFormats()
{
    using namespace ExportGuiConfig;
    auto listed = [this](int format, bool always) { return always || m_advanced || m_currentFormat == format; };
    std::vector<std::pair<QString, int>> pairs;
    auto add = [&pairs](bool on, char const* name, int format) {
        if (on)
            pairs.emplace_back(QString::fromLatin1(name), format);
    };
    add(listed(0, false), "DPX", 0);
    add(TiffEnabled, "TIFF", 1);
    add(OpenExrEnabled && listed(2, false), "OpenEXR", 2);
    add(JpegEnabled, "JPEG", 3);
    add(SgiEnabled && listed(4, false), "SGI", 4);
    add(PsdEnabled, "PSD", 5);
    add(K7QTrimEnabled, "K7Q Snapshot", kSnapshot);
    // addItem appends, so this sort sets the order shown. Rows therefore shift with the formats
    // listed, and code has to identify a format by its item data.
    std::stable_sort(pairs.begin(), pairs.end(), [](auto const& a, auto const& b) {
        return SelectExporterFormatPage::lessNoCase(a.first, b.first);
    });
    m_format->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_format->clear();
    for (auto const& pair : pairs)
        m_format->addItem(pair.first, pair.second);
}

// Joins the form to the tool in both directions; a null tool leaves the form usable but its
// requests unheard. Call it once for a tool, because Qt keeps duplicate connections and a second
// call would make each request arrive twice.
void StillsExporterWidget::connectTo(ExportToolWidget* tool)
{
    if (!tool)
        return;
    // The preset is passed by non-const reference to an object on the stack of the emitting
    // method, so the slot has to run directly, in the same thread, and must not keep the
    // reference.
    connect(this, QOverload<int, ExportPreset&>::of(&StillsExporterWidget::onStillsExport), tool,
            &ExportToolWidget::onStillsExport);
    connect(this, &StillsExporterWidget::saveStillsExportPresetToFile, tool,
            &ExportToolWidget::saveStillsExportPresetToFile);
    connect(this, &StillsExporterWidget::loadStillsExportPreset, tool,
            &ExportToolWidget::getStillsExportPresetFromFile);
    connect(this, &StillsExporterWidget::deleteStillsExportPreset, tool,
            &ExportToolWidget::deleteStillsExportPresetFromFile);
    // The overload taking a shared pointer is chosen here; it ignores a null one, so an empty
    // answer leaves the form as it was.
    connect(tool, &ExportToolWidget::returnStillsExportPresetFromFile, this,
            QOverload<ExportPresetPtr>::of(&StillsExporterWidget::setPresetFields));
    connect(tool, &ExportToolWidget::updateStillsExportPresetList, this, &StillsExporterWidget::setPresetList);
}

QStringList StillsExporterWidget::presetNames() const
{
    return m_presets->names();
}

// Finds the settings dialog for a format number. Several numbers share a dialog, for example 2 and
// 18 the OpenEXR one. A number without a dialog gives null, which callers have to check.
FormatSettingsDialog* StillsExporterWidget::dialogFor(int format) const
{
    switch (format) {
    case 0:
    case 13: return m_dpx;
    case 1:
    case 15: return m_tiff;
    case 2:
    case 18: return m_openExr;
    case 3:
    case 19: return m_jpeg;
    case 4:
    case 20: return m_sgi;
    case 5: return m_psd;
    case kSnapshot: return m_snapshot;
    default: return nullptr;
    }
}

// Tries the given format, then the one shown in the list, then JPEG; the first call that returns
// true ends the chain. The second step matters for toggleShowAdvancedControls, which passes
// m_currentFormat and so can pass -1 before a preset has been loaded.
void StillsExporterWidget::SetOutputTransformSettingsMenuOptions(ExportFormat::FormatType type, bool withDefaults)
{
    if (!SelectExporterFormatPage::applyTransformMenus(m_transform, type, 0, withDefaults) &&
        !SelectExporterFormatPage::applyTransformMenus(m_transform, m_format->currentData().toInt(), 0,
                                                       withDefaults))
        SelectExporterFormatPage::applyTransformMenus(m_transform, ExportFormat::JPEG, 0, withDefaults);
    // Applying the menus can switch the transform on, so its state is taken again from the
    // pipeline chooser.
    m_transform->SetOutputTransformEnabled(m_pipeline->getChecked());
}

void StillsExporterWidget::setPresetFields(ExportPresetPtr preset)
{
    if (preset)
        setPresetFields(*preset, false);
}

// Loads a preset into the controls with m_loading raised, so the change signals sent on the way do
// not save a half-filled form over the preset. Every way out has to lower the counter again, or
// automatic saving stays off. A preset without a usable first format still sets the location, the
// output settings and the transform.
void StillsExporterWidget::setPresetFields(ExportPreset const& preset, bool)
{
    ++m_loading;
    // findData gives -1 for a location this list does not hold, and the first row is taken then.
    int const location = m_location->findData(preset.outputFolderSelMode);
    m_location->setCurrentIndex(location >= 0 ? location : 0);
    m_outputSettings->setPreset(preset);
    // Menus and defaults come first and the preset's own settings go over them; in the reverse
    // order the defaults could replace what the preset stored.
    SetOutputTransformSettingsMenuOptions(static_cast<ExportFormat::FormatType>(m_format->currentData().toInt()),
                                          true);
    m_transform->SetSettings(&preset.outputTransform);
    if (preset.formats.isEmpty() || !preset.formats.first()) {
        --m_loading;
        return;
    }
    m_markersOnly->setChecked(preset.markersOnly);
    setFormat(*preset.formats.first());
    // In basic mode the list may lack the preset's format. For a DPX preset setFormat then falls
    // back to row 0 but sets m_currentFormat to 0, and this refill now lists DPX and selects it.
    if (!m_advanced)
        toggleShowAdvancedControls(false);
    --m_loading;
}

// Writes one format into the controls. m_loading is not raised here but by setPresetFields, so a
// direct call while a named preset is current can save that preset after single steps.
void StillsExporterWidget::setFormat(ExportFormat const& format)
{
    int const index = ExportResolutionChoice::indexFor(m_resolution, format);
    m_resolution->setCurrentIndex(index >= 0 ? index : 0);
    // The size comes after the resolution, because choosing an entry with a fixed size makes
    // onResolutionChanged fill both boxes.
    m_width->setValue(format.width);
    m_height->setValue(format.height);
    m_rotate->setChecked(format.rotateClip);

    // Remembered even when the list does not hold it, since fillFormats uses it to decide what to
    // list.
    m_currentFormat = format.formatType;
    int const listed = m_format->findData(m_currentFormat);
    m_format->setCurrentIndex(listed >= 0 ? listed : 0);
    // Needed besides the change of row above, which sends no signal if the row stays the same and
    // stands for another format if the wanted one is not listed. The stored transform follows, so
    // that it ends up over the defaults.
    SetOutputTransformSettingsMenuOptions(format.formatType, true);
    m_transform->SetSettings(&format.outputTransform);
    m_pipeline->setItem(format.imagePipeline);
    if (FormatSettingsDialog* dialog = dialogFor(format.formatType))
        dialog->setExporterData(format.exporterData);
}

// Fills the preset from the controls, the counterpart of setPresetFields. The first format is
// written in place, so a preset that comes with formats must not have a null pointer as its first.
void StillsExporterWidget::getPresetFields(ExportPreset& preset) const
{
    if (preset.formats.isEmpty())
        preset.formats.append(boost::make_shared<ExportFormat>());
    // The name is empty when no preset is selected; onExport and onSaveExportPreset put their own
    // in afterwards.
    preset.name = m_presets->currentText();
    preset.outputFolderSelMode = m_location->currentData().toInt();
    // The form shows no control for these, so they get fixed values whatever the caller's preset
    // held before.
    preset.generateVoltrunBatchScript = false;
    preset.voltrunVmkPath.clear();
    preset.debayerSettings = {1, 1, 1, 1};
    m_outputSettings->getPreset(preset);
    preset.outputTransform = chosenTransform();
    preset.markersOnly = m_markersOnly->isChecked();
    getFormat(*preset.formats.first());
}

// Reads the format part of the form. Label, number and exporter data come from the same selected
// row, so they belong together.
void StillsExporterWidget::getFormat(ExportFormat& format) const
{
    format.label = m_format->currentText();
    ExportResolutionChoice::write(m_resolution, m_width->value(), m_height->value(), format);
    format.rotateClip = m_rotate->isChecked();
    int const type = m_format->currentData().toInt();
    format.formatType = static_cast<ExportFormat::FormatType>(type);
    if (FormatSettingsDialog const* dialog = dialogFor(type)) {
        format.exporterData = dialog->getExporterData();
        // A snapshot keeps the pixel type the format arrived with.
        if (type != kSnapshot)
            format.pixelType = static_cast<unsigned int>(pixelTypeFor(type));
    } else {
        format.pixelType = 5;
    }
    format.outputTransform = chosenTransform();
    format.imagePipeline = m_pipeline->getItemMnemonic();
    format.akbEnabled = false;
}

// Returns a copy in which just the enabled flag is replaced, so reading the form does not alter
// the group box. The preset and its format both take their transform from here and so agree.
OutputTransformSettings StillsExporterWidget::chosenTransform() const
{
    // A format's defaults switch the transform on; the pipeline shown decides whether it renders.
    OutputTransformSettings settings = *m_transform->GetSettings();
    settings.setOutputTransformEnabled(m_pipeline->getChecked());
    return settings;
}

void StillsExporterWidget::setPresetList(QStringList const& names)
{
    m_presets->setPresetList(names);
}

// Restores the last preset name and source. A source that was not stored, or whose row no longer
// exists, becomes the selected stills of the bin. If no preset is selected either, the transform
// starts from the JPEG defaults.
void StillsExporterWidget::loadInitialPreset()
{
    TovaSettings settings;
    settings.beginGroup(kGroup);
    m_presets->setCurrentPreset(settings.value(kNameKey).toString());
    // Clears the row the constructor left selected, so that the check further down can tell a
    // restored row 0 from no valid choice.
    m_source->setCurrentIndex(-1);
    if (settings.contains(kTargetKey)) {
        int const index = settings.value(kTargetKey).toInt();
        // The stored number is a row and is checked against the list: with four rows a stored 7
        // gives -1 and leads to the fallback.
        m_source->setCurrentIndex(index >= 0 && index < m_source->count() ? index : -1);
    }
    settings.endGroup();
    if (m_source->currentIndex() < 0) {
        // Looked up by its target number 2, so this line does not depend on the order of the rows.
        m_source->setCurrentIndex(m_source->findData(2));
        // A stills preset loaded above brought its own format and transform.
        if (m_presets->currentText().isEmpty()) {
            SelectExporterFormatPage::applyTransformMenus(m_transform, ExportFormat::JPEG, 0, true);
            m_transform->SetOutputTransformEnabled(m_pipeline->getChecked());
        }
    }
}

// Builds a fresh preset from the controls, so the export uses what the form shows, whether or not
// a named preset is selected or saved.
void StillsExporterWidget::onExport()
{
    ExportPreset preset;
    getPresetFields(preset);
    // Without a stills preset chosen the export still has a name for its prompts and its batch row.
    if (preset.name.isEmpty())
        preset.name = windowTitle();
    int const target = m_source->currentData().toInt();
    // The signal with the target and preset goes first. The one without arguments tells listeners
    // such as the dialog that the request has been sent, and would close it too early if the two
    // were swapped.
    emit onStillsExport(target, preset);
    emit onStillsExport();
}

// Switches between the short and the full format list and selects the loaded format again, or the
// first row if it is not listed. The blocker below silences the format list alone; m_rebuilding
// also keeps changes to other controls, such as the location forced for a snapshot, from saving
// the preset.
void StillsExporterWidget::toggleShowAdvancedControls(bool show)
{
    ++m_rebuilding;
    m_advanced = show;
    {
        // The refill's own index changes are no user's format choice.
        QSignalBlocker const blocker(m_format);
        fillFormats();
        int const listed = m_format->findData(m_currentFormat);
        m_format->setCurrentIndex(listed >= 0 ? listed : 0);
    }
    // The settings a preset just loaded stay: only the controls follow the format shown.
    updateFormatControls(m_format->currentData().toInt(), false);
    SetOutputTransformSettingsMenuOptions(static_cast<ExportFormat::FormatType>(m_currentFormat), false);
    --m_rebuilding;
}

void StillsExporterWidget::selectExportPreset(QString const& name)
{
    m_presets->setCurrentPreset(name);
}

void StillsExporterWidget::savePresetNameSettings()
{
    TovaSettings settings;
    settings.beginGroup(kGroup);
    // An empty name is stored too, so leaving the form without a preset replaces the one
    // remembered earlier.
    settings.setValue(kNameKey, m_presets->currentText());
    settings.endGroup();
}

// Enables the controls that make sense for the format and loads its transform menus. With
// withDefaults false the transform settings already in the group box are meant to stay, which
// toggleShowAdvancedControls relies on.
void StillsExporterWidget::updateFormatControls(int format, bool withDefaults)
{
    m_setup->setEnabled(true);
    bool const snapshot = format == kSnapshot;
    m_resolution->setEnabled(!snapshot);
    m_rotate->setEnabled(!snapshot);
    if (snapshot) {
        m_location->setEnabled(false);
        // Selected by row and not by data, so this depends on the order in which newLocationGroup
        // fills the list.
        m_location->setCurrentIndex(2);
        m_outputSettings->setBasicModeDisabled(true);
        SelectExporterFormatPage::applyTransformMenus(m_transform, kSnapshot, 0, withDefaults);
        m_transform->SetOutputTransformEnabled(m_pipeline->getChecked());
    } else {
        m_location->setEnabled(true);
        m_outputSettings->setBasicModeDisabled(false);
        SetOutputTransformSettingsMenuOptions(static_cast<ExportFormat::FormatType>(format), withDefaults);
    }
}

// A new format brings its default transform settings, since updateFormatControls is called with
// withDefaults left at true. The save comes after that, so the preset gets the new defaults.
void StillsExporterWidget::onFileFormatChanged(int index)
{
    updateFormatControls(m_format->itemData(index).toInt());
    saveExportPreset();
}

void StillsExporterWidget::updateSizeBoxes()
{
    bool const custom = ExportResolutionChoice::isCustom(m_resolution);
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
}

// Copies a fixed size from the chosen entry into the boxes. An entry whose data is not a size,
// such as Clip, or has a negative side leaves the numbers alone.
void StillsExporterWidget::onResolutionChanged(int index)
{
    QVariant const data = m_resolution->itemData(index);
    if (data.type() == QVariant::Size && data.toSize().width() >= 0 && data.toSize().height() >= 0) {
        // Without the counter each box would save by itself: going from 1920x1080 to 3840x2160
        // would first store 3840x1080. The one save at the end sees both new values.
        ++m_loading;
        m_width->setValue(data.toSize().width());
        m_height->setValue(data.toSize().height());
        --m_loading;
    }
    updateSizeBoxes();
    saveExportPreset();
}

// Serves both size boxes and the rotate box, so the argument may be a length or a check state and
// is not read.
void StillsExporterWidget::onWidthHeightChanged(int)
{
    updateSizeBoxes();
    saveExportPreset();
}

void StillsExporterWidget::onSetupFileFormatButtonClicked()
{
    if (FormatSettingsDialog* dialog = dialogFor(m_format->currentData().toInt()))
        dialog->exec();
    // The result of exec is not looked at, so the preset is saved after a cancelled dialog too,
    // with whatever the dialog then returns as its data.
    saveExportPreset();
}

void StillsExporterWidget::onOutputLocationChanged(int index)
{
    // The setup button is available just for the location whose data is 1.
    m_locationSetup->setEnabled(m_location->itemData(index).toInt() == 1);
    saveExportPreset();
}

void StillsExporterWidget::onOutputSetupButtonClicked()
{
    Logger::Instance().log(8, "onOutputSetupButtonClicked()");
    m_outputSettings->exec();
    saveExportPreset();
}

void StillsExporterWidget::onImagePipelineChanged(int)
{
    // The ACES flag of the OpenEXR dialog follows the pipeline while OpenEXR is the format shown;
    // with another format the dialog is left alone.
    if (isOpenExr(m_format->currentData().toInt()))
        m_openExr->setAces(m_pipeline->currentIndex() == m_pipeline->getAcesItemNumber());
}

void StillsExporterWidget::onTargetActivated(int)
{
    TovaSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(kTargetKey, m_source->currentIndex());
    settings.endGroup();
}

void StillsExporterWidget::onMarkersOnlyToggled(bool)
{
    saveExportPreset();
}

// Asks for the preset and changes nothing yet; the controls follow when the tool answers through
// setPresetFields.
void StillsExporterWidget::onExportPresetChanged(QString const& name)
{
    if (!name.isEmpty())
        emit loadStillsExportPreset(name);
}

// Saves the whole form under the selected preset's name, called after single edits. It does
// nothing without a selected preset, or while a load or a refill is in progress, when the controls
// hold a mix of old and new values.
void StillsExporterWidget::saveExportPreset()
{
    QString const name = m_presets->currentText();
    if (name.isEmpty() || m_loading > 0 || m_rebuilding > 0)
        return;
    ExportPreset preset;
    getPresetFields(preset);
    emit saveStillsExportPresetToFile(name, preset);
}

// Saves under a name given by the preset list, even if another row is current there. It does not
// look at the two counters, because it answers an explicit request.
void StillsExporterWidget::onSaveExportPreset(QString const& name)
{
    if (name.isEmpty())
        return;
    ExportPreset preset;
    getPresetFields(preset);
    // getPresetFields has put in the name of the current row, so the requested one has to be set
    // after it.
    preset.name = name;
    emit saveStillsExportPresetToFile(name, preset);
}

void StillsExporterWidget::onDeleteExportPreset(QString const& name)
{
    if (!name.isEmpty())
        emit deleteStillsExportPreset(name);
}
