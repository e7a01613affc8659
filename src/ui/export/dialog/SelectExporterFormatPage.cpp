/*
 * Lets the user choose file format, resolution, colour pipeline, output location and script, and
 * keeps one settings dialog per built-in format as the holder of that format's exporter data.
 * Choosing an entry runs applyFormatChoice, which looks the type up in fixed tables, enables
 * widgets here and signals the other tabs. That step also resets the output transform to the
 * format's defaults, so code that calls updateWidgets has to put the wanted transform back
 * afterwards. setFormat and getFormat move the settings in and out, and checkValid is the gate
 * before the dialog closes.
 */
#include "ui/export/dialog/SelectExporterFormatPage.h"

#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "export/formats/ExportFormatTable.h"
#include "export/formats/ExportPreset.h"
#include "prefs/PluginManager.h"
#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"
#include "ui/export/dialog/ExportGuiConfig.h"
#include "ui/export/dialog/ExportResolutionChoice.h"
#include "ui/export/settings/AboutPluginDialog.h"
#include "ui/export/settings/AvidDNXExportSettingsDialog.h"
#include "ui/export/settings/AvidExportSettingsDialog.h"
#include "ui/export/settings/DeBayerSettingsDialog.h"
#include "ui/export/settings/DpxExportSettingsDialog.h"
#include "ui/export/settings/EmptyFormatSettingsDialog.h"
#include "ui/export/settings/GlimmetExportSettingsDialog.h"
#include "ui/export/settings/JpegExportSettingsDialog.h"
#include "ui/export/settings/K7QCopyExportSettingsDialog.h"
#include "ui/export/settings/K7QTrimExportSettingsDialog.h"
#include "ui/export/settings/OS2EncodeExportSettingsDialog.h"
#include "ui/export/settings/OpenEXRExportSettingsDialog.h"
#include "ui/export/settings/OutputSettingsDialog.h"
#include "ui/export/settings/OutputTransformComboBox.h"
#include "ui/export/settings/PSDExportSettingsDialog.h"
#include "ui/export/settings/PluginSettingsDialog.h"
#include "ui/export/settings/ProResExportSettingsDialog.h"
#include "ui/export/settings/QTWrappersExportSettingsDialog.h"
#include "ui/export/settings/QuicktimeExportSettingsDialog.h"
#include "ui/export/settings/SGIExportSettingsDialog.h"
#include "ui/export/settings/SpeedTestExportSettingsDialog.h"
#include "ui/export/settings/TiffExportSettingsDialog.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// This plugin is special in two ways: m_glimmet can hold its settings when it has no settings
// view, and applyPluginSteps fixes its resolution.
QString const kGlEncodeId = QStringLiteral("com.zarn.pellix.plugin.GLEncode");
// Compared with the codec that the ProRes dialog reports; it selects a transform row with a name
// and a default gamma of its own.
std::uint32_t const kProRes4444XQ = 0x61703478u; // "ap4x"
// Negative, so it cannot be mistaken for one of the pixel types that pixelTypeFor returns, which
// start at 0.
int const kUnchanged = -2;

bool isPluginType(int t)
{
    return t == ExportFormat::Plugin || t == ExportFormat::ExternalPlugin;
}

// The wider group, used where settings are saved and checked. applyFormatChoice and setFormat use
// isPluginType and treat Glimmet separately.
bool usesPluginDialog(int t)
{
    return isPluginType(t) || t == ExportFormat::Glimmet;
}

bool isOpenExrType(int t)
{
    return t == ExportFormat::OpenEXR || t == ExportFormat::ExternalOpenEXR;
}

// The pixel type a format type writes, or kUnchanged.
int pixelTypeFor(int t)
{
    switch (t) {
    // For these types getFormat leaves the pixelType already in the format untouched.
    case ExportFormat::None:
    case ExportFormat::K7QTrim:
    case ExportFormat::K7QCopy:
    case ExportFormat::OS2Encode:
    case ExportFormat::BWF:
        return kUnchanged;
    case ExportFormat::DPX:
    case ExportFormat::TIFF:
    case ExportFormat::JPEG:
    case ExportFormat::SGI:
    case ExportFormat::PSD:
    case ExportFormat::ExternalDPX:
    case ExportFormat::ExternalTIFF:
    case ExportFormat::ExternalJPEG:
    case ExportFormat::ExternalSGI:
    case ExportFormat::IntelMedia:
    case ExportFormat::NvidiaH264:
    case ExportFormat::Plugin:
    case ExportFormat::ExternalPlugin:
    case ExportFormat::Glimmet:
    case ExportFormat::AvidDNX:
        return 0;
    case ExportFormat::OpenEXR:
    case ExportFormat::ExternalOpenEXR:
        return 7;
    case ExportFormat::QuicktimeWrapper:
    case ExportFormat::Quicktime:
    case ExportFormat::ExternalQuicktime:
    case ExportFormat::ExternalQuicktimeExperimental:
    case ExportFormat::ExternalQuicktimeEncodeTest:
        return 6;
    case ExportFormat::AppleProRes:
        return 13;
    // Types without a case land here, AVI and AVID among them. A new format type gets 5 unless it
    // is added above.
    default: return 5;
    }
}

// The name in the not-set-up message, empty where the type is always accepted.
QString subjectFor(int t)
{
    return ExportFormatTable::setupSubject(t);
}

// Burn In, Audio, Options, Frames, SMPTE, Scaling and 3D, Render tool, Setup, Resolution, Debayer, Script.
struct Enabling
{
    // enablingFor fills these by position, so the order here and the order of the numbers there
    // must change together.
    bool burnIn, audio, options, frames, smpte, scaling, renderTool, setup, resolution, debayer, script;
};

// Looks up what a format type allows. The row for DPX begins 0, 0, 1: no Burn In tab, no Audio
// tab, but the Options tab is available. applyFormatChoice turns the row into signals and widget
// states.
Enabling enablingFor(int t)
{
    switch (t) {
    case ExportFormat::None:
        return {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    case ExportFormat::DPX:
        return {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    case ExportFormat::TIFF:
    case ExportFormat::OpenEXR:
    case ExportFormat::JPEG:
    case ExportFormat::SGI:
    case ExportFormat::PSD:
    case ExportFormat::ExternalTIFF:
    case ExportFormat::ExternalOpenEXR:
    case ExportFormat::ExternalJPEG:
    case ExportFormat::ExternalSGI:
    case ExportFormat::IntelMedia:
    case ExportFormat::NvidiaH264:
        return {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The first two zeros switch off Burn In and Audio, the next two Frames and SMPTE, and the
    // last two Resolution and Debayer; scaling, the render tool, Setup and the script stay
    // available.
    case ExportFormat::QuicktimeWrapper:
        return {0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1};
    case ExportFormat::Quicktime:
    case ExportFormat::ExternalQuicktime:
    case ExportFormat::ExternalQuicktimeExperimental:
    case ExportFormat::AppleProRes:
    case ExportFormat::AVI:
        return {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    case ExportFormat::AVID:
    case ExportFormat::ExternalAVID:
        return {1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    case ExportFormat::ExternalDPX:
        return {0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1};
    case ExportFormat::ExternalThrummDPX:
        return {0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
    // A starting point only: applyPluginSteps can still take Setup, Resolution and Debayer away
    // once the actual plugin is known.
    case ExportFormat::Plugin:
    case ExportFormat::ExternalPlugin:
        return {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    case ExportFormat::K7QTrim:
        return {0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0};
    case ExportFormat::K7QCopy:
    case ExportFormat::OS2Encode:
        return {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    case ExportFormat::BWF:
        return {0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0};
    // The box is the user's for DNx too: it chooses the range of the RGB (444) flavour.
    case ExportFormat::AvidDNX:
        return {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    case ExportFormat::ExternalQuicktimeEncodeTest:
        return {0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1};
    // Types not listed, Glimmet for one, get everything except the Setup button.
    default: return {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
    }
}

// The lists carry no length and end at -1, so every list needs that last entry. A list with
// nothing else offers no choices.
int const kNone[] = {-1};
int const kColorSpacesA[] = {1, 106, 5, 1003, 1002, 1004, 1001, 1005, -1};
int const kColorSpacesB[] = {1, 106, 1003, 1002, 1001, 1005, -1};
int const kGammasG[] = {1005, 1004, 1007, 108, 1008, 1001, 1002, -1};
int const kGammasTiff[] = {1005, 1004, 1007, 108, 0, 1008, 1001, 1002, -1};
int const kGammasLinear[] = {0, -1};
int const kGammasJpeg[] = {1005, 1008, 1001, 1002, -1};
int const kGammasProRes[] = {1005, 1004, 1006, 1007, 108, 1008, 1001, 1002, -1};

struct TransformRow
{
    // These point at the constant tables above, which live as long as the program, so a row can be
    // copied and kept freely.
    int const* colorSpaces;
    int const* gammas;
    QString name;
    int colorSpace;
    int gamma;
};

// The colour spaces and gammas the format's output transform row offers, named as the format table names
// the row; ProRes 4444 XQ has a row of its own.
bool transformRowFor(int t, std::uint32_t proResCodec, TransformRow& row)
{
    switch (t) {
    case ExportFormat::DPX:
    case ExportFormat::SGI:
        row = {kColorSpacesA, kGammasG, QString(), 1, 1005};
        break;
    case ExportFormat::TIFF:
    case ExportFormat::PSD:
        row = {kColorSpacesA, kGammasTiff, QString(), 1, 1005};
        break;
    case ExportFormat::OpenEXR:
        row = {kColorSpacesA, kGammasLinear, QString(), 1, 1005};
        break;
    case ExportFormat::JPEG:
        row = {kColorSpacesA, kGammasJpeg, QString(), 1, 1005};
        break;
    case ExportFormat::QuicktimeWrapper:
    case ExportFormat::K7QTrim:
    case ExportFormat::BWF:
        // There is a row, but it is empty: the function still returns true, and both menus end up
        // without choices.
        row = {kNone, kNone, QString(), -1, -1};
        break;
    case ExportFormat::Quicktime:
    case ExportFormat::ExternalQuicktime:
    case ExportFormat::ExternalQuicktimeExperimental:
    case ExportFormat::ExternalQuicktimeEncodeTest:
        row = {kColorSpacesA, kGammasG, QString(), 1, 1005};
        break;
    case ExportFormat::AVID:
    case ExportFormat::AvidDNX:
        row = {kColorSpacesB, kGammasG, QString(), 1, 1005};
        break;
    case ExportFormat::AppleProRes:
        // The codec changes the default gamma here, 1007 instead of 1005, while the offered lists
        // stay the same.
        row = {kColorSpacesB, kGammasProRes, QString(), 1, proResCodec == kProRes4444XQ ? 1007 : 1005};
        break;
    // The row is left untouched and the caller learns that the type has no transform menus, as for
    // AVI or the plugin types.
    default: return false;
    }
    // Set after the switch, so the empty names in the cases are placeholders. The type is tested
    // as well because callers pass the ProRes codec whatever format is chosen.
    row.name = proResCodec == kProRes4444XQ && t == ExportFormat::AppleProRes
                   ? QStringLiteral("ProRes4444XQ")
                   : ExportFormatTable::transformRow(t);
    return true;
}

QString notSetUpText(QString const& subject)
{
    // The subject opens the sentence, so it has to read as the name of a format.
    return subject + QStringLiteral(" has been selected as the export format but has not been setup.\r\n\r\n"
                                    "Please click the Setup button and choose your exporter options.\r\nOR\r\n"
                                    "Choose another export format.");
}

using ExportResolutionChoice::fixedButton;

} // namespace

bool SelectExporterFormatPage::lessNoCase(QString const& a, QString const& b)
{
    // Compares bytes after lowering the case, independent of the user's language settings: "avi"
    // and "AVI" count as equal, and a shorter name sorts before a longer one that starts with it.
    return a.toUtf8().toLower() < b.toUtf8().toLower();
}

bool SelectExporterFormatPage::applyTransformMenus(TovaOutputTransformSettingsGroupBox* box, int type,
                                                   std::uint32_t proResCodec, bool withDefaults)
{
    // For a type without a row nothing in the box is changed and false is returned, so the caller
    // decides what the menus should show.
    TransformRow row{};
    if (!transformRowFor(type, proResCodec, row))
        return false;
    box->SetMenuOptions(row.colorSpaces, row.gammas);
    // The menus come first, so the defaults are set on a box that already has the new lists.
    // Without defaults, no settings are passed to the box here.
    if (withDefaults) {
        OutputTransformSettings const defaults(row.name, row.colorSpace, row.gamma, 18, 10000, true);
        box->SetSettings(&defaults);
    }
    return true;
}

// The settings dialogs are made once with the page and reused, since each keeps its format's
// exporter data between visits, even while another format is chosen.
SelectExporterFormatPage::SelectExporterFormatPage(boost::shared_ptr<PluginManager> const& plugins,
                                                   QWidget* parent)
    : QWidget(parent),
      m_avid(new AvidExportSettingsDialog(this)),
      m_avidDnx(new AvidDNXExportSettingsDialog(this)),
      m_dpx(new DpxExportSettingsDialog(this)),
      m_tiff(new TiffExportSettingsDialog(this)),
      m_openExr(new OpenEXRExportSettingsDialog(this)),
      m_jpeg(new JpegExportSettingsDialog(this)),
      m_sgi(new SGIExportSettingsDialog(this)),
      m_psd(new PSDExportSettingsDialog(this)),
      m_k7qTrim(new K7QTrimExportSettingsDialog(this)),
      m_os2Encode(new OS2EncodeExportSettingsDialog(this)),
      m_k7qCopy(new K7QCopyExportSettingsDialog(this)),
      m_qtWrappers(new QTWrappersExportSettingsDialog(this)),
      m_quicktime(new QuicktimeExportSettingsDialog(this)),
      m_speedTest(new SpeedTestExportSettingsDialog(this)),
      m_intelMedia(new IntelMediaExportSettingsDialog(this)),
      m_proRes(new ProResExportSettingsDialog(this)),
      m_nvidiaH264(new NvidiaH264ExportSettingsDialog(this)),
      m_glimmet(new GlimmetExportSettingsDialog(this)),
      m_debayerDialog(new DeBayerSettingsDialog(this)),
      m_aboutDialog(new AboutPluginDialog(this)),
      m_outputSettings(new OutputSettingsDialog(this)),
      m_plugins(plugins)
{
    {
        // The one setting, read as the general settings read it: a whole preferences model would load (and
        // report on) the file a second time.
        TovaSettings settings;
        settings.beginGroup(ZarnPreferences::developerGroup);
        // Must be read before the format group is built, because fillFormatList uses it to decide
        // on the entry of type None. A missing key counts as off.
        m_decodeSpeedTest =
            PreferenceReader(settings).readBool(ZarnPreferences::enableDecodeSpeedTest, false);
        settings.endGroup();
    }

    // Parented by the layout below, in the order the page shows them: Tab follows the order widgets join
    // the page.
    m_pipeline = new OutputTransformComboBox(false);
    m_transform =
        new TovaOutputTransformSettingsGroupBox(false, false, false, true, true, false, true, QSize(), 0, 0,
                                                QStringLiteral("QLM2 Output Transform"), QString());
    // The group box keeps its handler private; the string form reaches it.
    connect(m_pipeline, SIGNAL(toggled(bool)), m_transform, SLOT(onOutputTransformEnabled(bool)));
    // Together with the connection above and the one from outputTransformEnabledChanged below,
    // this keeps the pipeline box, the transform group and the OpenEXR dialog in step, whichever
    // of the first two the user touches.
    connect(m_pipeline, &OutputTransformComboBox::indexChanged, this,
            &SelectExporterFormatPage::onImagePipelineChanged);
    connect(this, &SelectExporterFormatPage::enableAndSelectAces, m_pipeline,
            &OutputTransformComboBox::enableAndSelectAces);
    connect(m_transform, &TovaOutputTransformSettingsGroupBox::outputTransformEnabledChanged, m_pipeline,
            &OutputTransformComboBox::setChecked);

    auto* pipelineRow = new QWidget;
    auto* pipelineLayout = new QHBoxLayout(pipelineRow);
    pipelineLayout->addWidget(
        TovaWidgetFactory::wholeCaption(new QLabel(QStringLiteral("Export Pipeline:"))));
    pipelineLayout->addWidget(m_pipeline);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildFormatGroup());
    layout->addWidget(buildResolutionGroup());
    layout->addWidget(pipelineRow, 0, Qt::AlignLeft);
    layout->addWidget(m_transform);
    layout->addWidget(buildLocationGroup());
    layout->addWidget(buildScriptGroup());
    layout->addStretch(1);

    // A resolution chosen in one of the Avid dialogs is carried over into this page's resolution
    // widgets.
    connect(m_avid, &AvidSettingsDialogBase::resolutionChanged, this,
            &SelectExporterFormatPage::onAvidResolutionChanged);
    connect(m_avidDnx, &AvidSettingsDialogBase::resolutionChanged, this,
            &SelectExporterFormatPage::onAvidResolutionChanged);

    // Done last, when the width and height boxes and the handler are in place. The search goes by
    // item data, not by the visible text.
    m_resolution->setCurrentIndex(m_resolution->findData(QStringLiteral("Clip")));
}

SelectExporterFormatPage::~SelectExporterFormatPage() = default;

QWidget* SelectExporterFormatPage::buildFormatGroup()
{
    auto* group = new QGroupBox(QStringLiteral("File Format"));
    auto* column = new QVBoxLayout(group);
    m_format = new QComboBox;
    TovaWidgetFactory::keepReturnInList(m_format);
    m_setup = fixedButton(QStringLiteral("Setup..."), 112, 22);
    connect(m_setup, &QPushButton::clicked, this, &SelectExporterFormatPage::onSetupFileFormatButtonClicked);
    auto* row = new QHBoxLayout;
    row->addWidget(m_format);
    row->addWidget(m_setup);
    column->addLayout(row);
    // Without plugin support there is no About button, so applyFormatChoice checks for it before
    // use.
    if (ExportGuiConfig::PluginEnabled) {
        m_about = fixedButton(QStringLiteral("About..."), 112, 22);
        connect(m_about, &QPushButton::clicked, this, &SelectExporterFormatPage::onAboutPluginButtonClicked);
        auto* aboutRow = new QHBoxLayout;
        aboutRow->addStretch();
        aboutRow->addWidget(m_about);
        column->addLayout(aboutRow);
    }
    // m_format must exist by now, since the list is put straight into it.
    fillFormatList();
    return group;
}

void SelectExporterFormatPage::fillFormatList()
{
    using namespace ExportGuiConfig;
    // Not macOS: nothing here is held back for a newer system.
    bool const macos1015OrLater = false;
    // Names and types are collected first and added to the box after sorting, so the order of the
    // calls below does not matter to the user, except between equal names.
    std::vector<std::pair<QString, int>> pairs;
    // The entries are named by the format table.
    auto add = [&pairs](bool on, int type) {
        if (on)
            pairs.emplace_back(ExportFormatTable::choice(type), type);
    };
    add(true, ExportFormat::DPX);
    add(TiffEnabled, ExportFormat::TIFF);
    add(OpenExrEnabled, ExportFormat::OpenEXR);
    add(JpegEnabled, ExportFormat::JPEG);
    add(SgiEnabled, ExportFormat::SGI);
    add(PsdEnabled, ExportFormat::PSD);
    add(QuicktimeWrapperEnabled && !macos1015OrLater, ExportFormat::QuicktimeWrapper);
    add(IntelMediaEnabled, ExportFormat::IntelMedia);
    add(NvidiaH264Enabled, ExportFormat::NvidiaH264);
    // Type None is the decode speed test entry, listed only when the developer setting is on.
    add(m_decodeSpeedTest, ExportFormat::None);
    add(QuicktimeEnabled, ExportFormat::Quicktime);
    add(AviEnabled, ExportFormat::AVI);
    add(AvidDNXEnabled, ExportFormat::AvidDNX);
    add(K7QTrimEnabled, ExportFormat::K7QTrim);
    add(K7QCopyEnabled, ExportFormat::K7QCopy);
    add(BwfEnabled, ExportFormat::BWF);
    if (PluginEnabled) {
        // Maps the visible plugin name to the plugin id and is rebuilt from scratch with the list.
        m_pluginNames.clear();
        if (m_plugins) {
            std::vector<std::string> ids;
            m_plugins->getPluginIds(ids);
            for (std::string const& id : ids) {
                std::shared_ptr<PluginData> const data = m_plugins->getPluginData(id);
                // A plugin the manager cannot deliver is left out, so the user cannot choose it.
                if (!data || !data->plugin)
                    continue;
                QString const name = QString::fromStdString(data->plugin->getName());
                // The visible name is the key, so names have to differ: inserting the same name
                // again replaces the earlier id.
                m_pluginNames.insert(name, QString::fromStdString(id));
                // All plugins share this one type, so the type alone does not tell which is
                // chosen. currentPluginId goes by the text of the entry, and setFormat finds the
                // entry by its text too.
                pairs.emplace_back(name, ExportFormat::ExternalPlugin);
            }
        }
    }
    add(ProResEnabled, ExportFormat::AppleProRes);
    // A stable sort, so entries whose names differ in case only keep the order in which they were
    // collected.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](auto const& a, auto const& b) { return lessNoCase(a.first, b.first); });
    m_format->setInsertPolicy(QComboBox::InsertAlphabetically);
    for (auto const& pair : pairs)
        m_format->addItem(QIcon(), pair.first, pair.second);
    // Connected only after filling: the first item added to an empty box becomes current and sends
    // the signal, and applyFormatChoice would then use widgets of groups that are not built yet.
    connect(m_format, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SelectExporterFormatPage::onFileFormatChanged);
}

QWidget* SelectExporterFormatPage::buildResolutionGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Output Resolution"));
    auto* layout = new QHBoxLayout(group);
    auto* grid = new QGridLayout;
    m_width = TovaWidgetFactory::newSpinBox();
    m_height = TovaWidgetFactory::newSpinBox();
    // The upper limit has to be raised before any size is set; a value outside the range would be
    // clamped without notice.
    m_width->setRange(0, 100000);
    m_height->setRange(0, 100000);
    grid->addWidget(new QLabel(QStringLiteral("Width:")), 0, 0);
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height:")), 1, 0);
    grid->addWidget(m_height, 1, 1);
    m_rotate =
        TovaWidgetFactory::wholeCaption(new QCheckBox(QStringLiteral("Rotate Based on Clip Settings")));
    grid->addWidget(m_rotate, 2, 0, 1, 2);
    layout->addLayout(grid);
    layout->addStretch();

    m_resolution = new QComboBox;
    // Filled before the handler is connected, so the entries appear without running
    // onResolutionChanged.
    ExportResolutionChoice::fillResolutionBox(m_resolution);
    connect(m_resolution, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SelectExporterFormatPage::onResolutionChanged);
    m_debayer = fixedButton(QStringLiteral("Debayer Settings"), 116, 22);
    connect(m_debayer, &QPushButton::clicked, this, &SelectExporterFormatPage::showDebayerSettingsDialog);
    auto* right = new QVBoxLayout;
    right->addWidget(m_resolution);
    right->addWidget(m_debayer);
    layout->addLayout(right);
    return group;
}

QWidget* SelectExporterFormatPage::buildLocationGroup()
{
    // The call creates both widgets and sets both members, so it has to come before the
    // connections. The Setup button starts disabled and is freed by onOutputLocationChanged or
    // updateWidgets.
    QGroupBox* const group = ExportResolutionChoice::newLocationGroup(m_location, m_locationSetup, true);
    connect(m_location, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SelectExporterFormatPage::onOutputLocationChanged);
    connect(m_locationSetup, &QPushButton::clicked, this, &SelectExporterFormatPage::onOutputSetupButtonClicked);
    return group;
}

QWidget* SelectExporterFormatPage::buildScriptGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Output Script"));
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(5);
    m_script = new QCheckBox(QStringLiteral("Generate VOLTRun Batch Script (No Export)"));
    layout->addWidget(m_script);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_vmkButton = TovaWidgetFactory::newPushButton(QStringLiteral("Select VMK Path..."));
    m_vmkButton->setObjectName(QStringLiteral("SelectExportDialogOutputFolderButton"));
    connect(m_vmkButton, &QPushButton::clicked, this, &SelectExporterFormatPage::onSelectVMKPathButtonClicked);
    m_vmkEdit = new QLineEdit;
    m_vmkEdit->setObjectName(QStringLiteral("SelectExportDialogOutputFolderLabel"));
    m_vmkEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    row->addWidget(m_vmkButton);
    row->addWidget(m_vmkEdit, 1);
    layout->addLayout(row);
    return group;
}

int SelectExporterFormatPage::currentType() const
{
    QVariant const data = m_format->currentData();
    // An empty format box has no data and counts as type 0.
    return data.isValid() ? data.toInt() : 0;
}

QString SelectExporterFormatPage::currentPluginId() const
{
    // For an entry that is not a plugin the map has no key, and the result is an empty string.
    return m_pluginNames.value(m_format->currentText());
}

// Empty exporter data is taken as never set up; data already stored is not touched. getFormat and
// checkValid both call this, so the result does not depend on which of them runs first.
void SelectExporterFormatPage::takeShownSettingsIfNotSetUp(FormatSettingsDialog* dialog)
{
    // A new preset carries the chosen format's own defaults, so it exports without a visit to Setup...
    if (dialog->getExporterData().isEmpty())
        dialog->storeShownSettings();
}

// Finds the dialog that holds a type's exporter data; built-in and external variants of a format
// share one. Callers must test the result.
FormatSettingsDialog* SelectExporterFormatPage::dialogFor(int t) const
{
    switch (t) {
    case ExportFormat::None:
        return m_speedTest;
    case ExportFormat::DPX:
    case ExportFormat::ExternalDPX:
        return m_dpx;
    case ExportFormat::TIFF:
    case ExportFormat::ExternalTIFF:
        return m_tiff;
    case ExportFormat::OpenEXR:
    case ExportFormat::ExternalOpenEXR:
        return m_openExr;
    case ExportFormat::JPEG:
    case ExportFormat::ExternalJPEG:
        return m_jpeg;
    case ExportFormat::SGI:
    case ExportFormat::ExternalSGI:
        return m_sgi;
    case ExportFormat::PSD:
        return m_psd;
    case ExportFormat::QuicktimeWrapper:
        return m_qtWrappers;
    case ExportFormat::Quicktime:
    case ExportFormat::ExternalQuicktime:
    case ExportFormat::ExternalQuicktimeExperimental:
    case ExportFormat::ExternalQuicktimeEncodeTest:
        return m_quicktime;
    case ExportFormat::AVID:
    case ExportFormat::ExternalAVID:
        return m_avid;
    case ExportFormat::IntelMedia:
        return m_intelMedia;
    case ExportFormat::NvidiaH264:
        return m_nvidiaH264;
    case ExportFormat::K7QTrim:
        return m_k7qTrim;
    case ExportFormat::K7QCopy:
        return m_k7qCopy;
    case ExportFormat::OS2Encode:
        return m_os2Encode;
    case ExportFormat::AppleProRes:
        return m_proRes;
    case ExportFormat::AvidDNX:
        return m_avidDnx;
    // Reached by the plugin types and Glimmet, which are handled separately, and by types such as
    // BWF and AVI that have no settings dialog here.
    default: return nullptr;
    }
}

bool SelectExporterFormatPage::hasPluginSettings() const
{
    if (!m_pluginDialog)
        return false;
    // True when there is a place to take settings from. If not, getFormat leaves the format's
    // exporter data as it found it.
    return m_pluginDialog->hasSettingsView() || m_pluginDialog->pluginId() == kGlEncodeId;
}

QString SelectExporterFormatPage::pluginExporterData() const
{
    if (!m_pluginDialog)
        return QString();
    // The plugin's own view comes first and m_glimmet is the fallback. setPluginExporterData uses
    // the same order, so data is read from the dialog it was written to.
    if (m_pluginDialog->hasSettingsView())
        return m_pluginDialog->getExporterData();
    if (m_pluginDialog->pluginId() == kGlEncodeId)
        return m_glimmet->getExporterData();
    return QString();
}

void SelectExporterFormatPage::setPluginExporterData(QString const& text)
{
    if (!m_pluginDialog)
        return;
    if (m_pluginDialog->hasSettingsView())
        m_pluginDialog->setExporterData(text);
    else if (m_pluginDialog->pluginId() == kGlEncodeId)
        m_glimmet->setExporterData(text);
}

void SelectExporterFormatPage::onFileFormatChanged(int index)
{
    // Runs for choices made by the user and by code alike, so setFormat gets the full switch
    // simply by changing the index.
    applyFormatChoice(m_format->itemData(index).toInt());
}

// Makes the settings dialog fit the chosen plugin and adjusts the three flags for the caller.
// False means that the dialog could not be made and the user has been told; the caller then stops.
bool SelectExporterFormatPage::applyPluginSteps(bool& setupEnabled, bool& resolutionEnabled, bool& debayerEnabled)
{
    QString const id = currentPluginId();
    std::shared_ptr<PluginData> const data =
        m_plugins && !id.isEmpty() ? m_plugins->getPluginData(id.toStdString()) : std::shared_ptr<PluginData>();
    // Without plugin data there is nothing to set up: the old dialog goes, Setup is switched off,
    // and the caller carries on normally.
    if (!data || !data->plugin) {
        delete m_pluginDialog;
        m_pluginDialog = nullptr;
        setupEnabled = false;
        return true;
    }
    QString const pluginId = QString::fromStdString(data->plugin->getId());
    // The dialog is kept while the plugin stays the same, so its settings survive the repeated
    // calls from updateWidgets. Another plugin gets a new dialog.
    if (!m_pluginDialog || m_pluginDialog->pluginId() != pluginId) {
        delete m_pluginDialog;
        m_pluginDialog = nullptr;
        boost::shared_ptr<PluginManager> const held = m_plugins;
        // Turns the boost pointer into a std one without a second owner: the deleter frees
        // nothing, but it holds a copy of the boost pointer, so the manager lives at least as long
        // as the last std copy.
        std::shared_ptr<PluginManager> const manager(held.get(), [held](PluginManager*) {});
        bool failed = false;
        m_pluginDialog = new PluginSettingsDialog(failed, manager, m_format->currentText(), pluginId, this);
        if (failed) {
            // The half-made dialog is removed and the pointer cleared, because other methods take
            // a non-null pointer as a dialog they can use.
            delete m_pluginDialog;
            m_pluginDialog = nullptr;
            TovaWidgetFactory::showMessageBox(
                QStringLiteral("The desired export plugin is being processed in the plugin table."),
                QStringLiteral("Error"));
            return false;
        }
    }
    if (pluginId == kGlEncodeId) {
        // The size is set here, and resolutionEnabled below locks the choice so that it stays 4096
        // x 2160.
        changeResolutionWidgets(QSize(4096, 2160));
        m_rotate->setEnabled(false);
        m_rotate->setChecked(false);
        // These signals must follow the general ones sent by applyFormatChoice, since the last one
        // received decides the state of the options.
        emit enableSMPTE(false);
        emit setSMPTE(false);
        emit enableFramesTab(false);
        emit enableUseVoltrun(false);
        emit enableTimecodeMode(false);
        resolutionEnabled = false;
        debayerEnabled = false;
    }
    setupEnabled = true;
    return true;
}

// Brings this page and the other tabs in line with a format type. It also runs when the type has
// not changed, through updateWidgets, so every step has to give the same result when repeated.
void SelectExporterFormatPage::applyFormatChoice(int t)
{
    Enabling const e = enablingFor(t);
    // Freed for every format first, because the GLEncode steps may have locked it during an
    // earlier choice.
    m_rotate->setEnabled(true);
    emit enableBurnInTab(e.burnIn);
    emit enableAudioTab(e.audio);
    emit enableOptionsTab(e.options);
    emit enableSMPTE(e.smpte);
    emit enableSoftwareScaling(e.scaling);
    emit enable3DOption(e.scaling);
    emit enableUseVoltrun(e.renderTool);
    emit enableFramesTab(e.frames);
    emit enableTimecodeMode(true);

    // The ACES entry is offered for the OpenEXR types alone; the next line undoes the limited
    // pipeline choice that K7QTrim sets at the end of this method.
    m_pipeline->enableAces(isOpenExrType(t));
    m_pipeline->UpdatePipelineSelectionOptions(false);

    // Copies, because the table row is constant and the plugin steps may change these three.
    bool setupEnabled = e.setup;
    bool resolutionEnabled = e.resolution;
    bool debayerEnabled = e.debayer;
    // A new format starts with the box clear: a tick is the user's alone.
    if (!isPluginType(t))
        emit setSMPTE(false);
    else if (!applyPluginSteps(setupEnabled, resolutionEnabled, debayerEnabled))
        return;

    m_setup->setEnabled(setupEnabled);
    m_resolution->setEnabled(resolutionEnabled);
    m_script->setEnabled(e.script);
    m_vmkButton->setEnabled(e.script);
    m_vmkEdit->setEnabled(e.script);
    m_debayer->setEnabled(debayerEnabled);

    // This also puts the format's default transform in place of the current one, which is why
    // setFormat and the Setup handler set theirs again after updateWidgets.
    SetOutputTransformSettingsMenuOptions(static_cast<ExportFormat::FormatType>(t));

    if (t == ExportFormat::Glimmet) {
        changeResolutionWidgets(QSize(4096, 2160));
        m_location->setEnabled(true);
        m_outputSettings->setBasicModeDisabled(false);
    } else if (isPluginType(t) || t == ExportFormat::K7QTrim || t == ExportFormat::K7QCopy ||
               t == ExportFormat::OS2Encode || t == ExportFormat::BWF) {
        m_location->setEnabled(false);
        // This is a position, not a stored value: the third entry is "Custom Output", whose value
        // is 1. Changing the index also runs onOutputLocationChanged, which frees the location's
        // Setup button.
        m_location->setCurrentIndex(2);
        m_outputSettings->setBasicModeDisabled(true);
        m_script->setChecked(false);
    } else {
        m_location->setEnabled(true);
        m_outputSettings->setBasicModeDisabled(false);
    }

    if (ExportGuiConfig::PluginEnabled && m_about)
        m_about->setEnabled(isPluginType(t));

    if (t == ExportFormat::K7QTrim) {
        // The pipeline choice is limited and locked for this type; the other branch unlocks it
        // again on the next change of format.
        m_pipeline->UpdatePipelineSelectionOptions(true);
        m_pipeline->setEnabled(false);
    } else {
        m_pipeline->setEnabled(true);
    }
}

void SelectExporterFormatPage::SetOutputTransformSettingsMenuOptions(ExportFormat::FormatType type)
{
    // For a type without a row the menus are emptied, so they do not keep showing the choices of
    // the format chosen before.
    if (!applyTransformMenus(m_transform, type, m_proRes->getProResCodecType(), true))
        m_transform->SetMenuOptions(kNone, kNone);
    bool enabled = m_pipeline->getChecked();
    // With the ACES entry chosen for OpenEXR the transform group is switched off even when the
    // pipeline box is ticked. For other formats the tick alone decides.
    if (isOpenExrType(type) && m_pipeline->getItem() == m_pipeline->getAcesItemNumber())
        enabled = false;
    m_transform->SetOutputTransformEnabled(enabled);
}

void SelectExporterFormatPage::onImagePipelineChanged(int)
{
    // Copies the choice into the OpenEXR dialog, which stores the ACES flag. The other direction
    // is taken after that dialog closes and when a format is loaded.
    if (isOpenExrType(currentType()))
        m_openExr->setAces(m_pipeline->getItem() == m_pipeline->getAcesItemNumber());
}

void SelectExporterFormatPage::runPluginDialog()
{
    if (!m_pluginDialog)
        return;
    // A plugin that has neither a view of its own nor the GLEncode id opens nothing.
    if (m_pluginDialog->hasSettingsView()) {
        Logger::Instance().log(8, "Showing QML Based Plugin Configuration");
        m_pluginDialog->exec();
    } else if (m_pluginDialog->pluginId() == kGlEncodeId) {
        m_glimmet->exec();
    }
}

void SelectExporterFormatPage::onSetupFileFormatButtonClicked()
{
    // Copied by value before anything runs, because updateWidgets below resets the transform to
    // the format's defaults.
    OutputTransformSettings const remembered = *m_transform->GetSettings();
    int const t = currentType();
    switch (t) {
    case ExportFormat::OpenEXR:
    case ExportFormat::ExternalOpenEXR:
        m_openExr->exec();
        // Taken over whether the dialog was accepted or cancelled; the dialog's flag is the
        // reference here.
        m_pipeline->selectAces(m_openExr->getAces());
        break;
    case ExportFormat::Quicktime:
    case ExportFormat::ExternalQuicktime:
    case ExportFormat::ExternalQuicktimeEncodeTest:
        m_quicktime->exec(true);
        break;
    case ExportFormat::Plugin:
    case ExportFormat::ExternalPlugin:
        runPluginDialog();
        break;
    case ExportFormat::AppleProRes:
        // A new codec can mean another transform row, so the menus are rebuilt at once after an
        // accepted change.
        if (m_proRes->exec(true) == QDialog::Accepted)
            SetOutputTransformSettingsMenuOptions(static_cast<ExportFormat::FormatType>(t));
        break;
    // These types open no dialog from the button; they still pass through the refresh below.
    case ExportFormat::ExternalQuicktimeExperimental:
    case ExportFormat::Glimmet:
    case ExportFormat::AKBSnapshot:
    case ExportFormat::ExternalThrummDPX:
        break;
    default:
        if (FormatSettingsDialog* dialog = dialogFor(t))
            dialog->exec();
        break;
    }
    updateWidgets();
    // Gamma and colour space are put back one at a time, each only if the menus still offer it, so
    // one value that is no longer valid does not cost the user the other.
    OutputTransformSettings restored = *m_transform->GetSettings();
    restored.setGamma(remembered.getGamma());
    if (m_transform->validGammaSetting(remembered.getGamma()))
        m_transform->SetSettings(&restored);
    // Read afresh, so a gamma that was turned down above is not carried along with the colour
    // space.
    restored = *m_transform->GetSettings();
    restored.setColorSpace(remembered.getColorSpace());
    if (m_transform->validColorSpaceSetting(remembered.getColorSpace()))
        m_transform->SetSettings(&restored);
}

void SelectExporterFormatPage::onAboutPluginButtonClicked()
{
    // The button is meant for plugin entries; for other types, without a manager, or when the
    // plugin cannot be found, nothing is shown.
    if (!isPluginType(currentType()) || !m_plugins)
        return;
    QString const id = currentPluginId();
    std::shared_ptr<PluginData> const data = id.isEmpty() ? nullptr : m_plugins->getPluginData(id.toStdString());
    if (!data || !data->plugin)
        return;
    auto const version = data->plugin->getVersion();
    m_aboutDialog->setData(QString::fromStdString(data->plugin->getName()),
                           QString::fromStdString(data->plugin->getAuthor()),
                           QString::fromStdString(data->plugin->getDescription()),
                           QStringLiteral("%1.%2").arg(version.major).arg(version.minor));
    m_aboutDialog->exec();
}

void SelectExporterFormatPage::showDebayerSettingsDialog()
{
    m_debayerDialog->exec();
}

void SelectExporterFormatPage::onOutputLocationChanged(int index)
{
    // Goes by the stored value, not the position: value 1 is "Custom Output", the one location
    // with something to set up.
    m_locationSetup->setEnabled(m_location->itemData(index).toInt() == 1);
}

void SelectExporterFormatPage::onOutputSetupButtonClicked()
{
    Logger::Instance().log(8, "onOutputSetupButtonClicked()");
    m_outputSettings->exec();
}

void SelectExporterFormatPage::onSelectVMKPathButtonClicked()
{
    // Starts from the folder already entered, or from the home folder when the field is empty.
    QString const start = m_vmkEdit->text().isEmpty() ? QDir::homePath() : m_vmkEdit->text();
    QString const folder = TovaWidgetFactory::getExistingDirectory(this, QStringLiteral("Select VMK Folder"), start,
                                                                   QFileDialog::Options());
    // An empty result means that no folder was chosen, and the path entered before stays.
    if (!folder.isEmpty())
        m_vmkEdit->setText(folder);
}

void SelectExporterFormatPage::onResolutionChanged(int index)
{
    QVariant const data = m_resolution->itemData(index);
    // Only the fixed sizes carry a size as data. "Custom" and the clip entries leave the numbers
    // in the boxes alone, so switching from a fixed size to "Custom" starts from that size.
    if (data.type() == QVariant::Size) {
        QSize const size = data.toSize();
        // An invalid QSize is -1 by -1 and must not reach the boxes, which would clamp it to 0.
        if (size.width() >= 0 && size.height() >= 0) {
            m_width->setValue(size.width());
            m_height->setValue(size.height());
        }
    }
    updateResolutionWidgets();
}

void SelectExporterFormatPage::updateResolutionWidgets()
{
    // Numbers can be typed for "Custom" alone; for other entries the boxes show values without
    // letting them be edited.
    bool const custom = ExportResolutionChoice::isCustom(m_resolution);
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
}

void SelectExporterFormatPage::changeResolutionWidgets(QSize const& size)
{
    // A size with an entry selects that entry; one without, say 1000 x 500, selects "Custom". The
    // numbers are written last, since changing the entry can itself overwrite them.
    int const index = ExportResolutionChoice::sizeIndex(m_resolution, size);
    m_resolution->setCurrentIndex(index >= 0 ? index : m_resolution->findData(QStringLiteral("Custom")));
    m_width->setValue(size.width());
    m_height->setValue(size.height());
}

void SelectExporterFormatPage::onAvidResolutionChanged(QSize const& size)
{
    changeResolutionWidgets(size);
}

// Brings all widgets in line with the current choice. It runs the whole format switch again, with
// the reset of the transform, so callers that want to keep a transform must set it afterwards.
void SelectExporterFormatPage::updateWidgets()
{
    updateResolutionWidgets();
    applyFormatChoice(currentType());
    // After the format switch, because that may have moved the location to another entry.
    m_locationSetup->setEnabled(m_location->currentData().toInt() == 1);
    bool enabled = m_pipeline->getChecked();
    if (isOpenExrType(currentType()) && m_pipeline->getItem() == m_pipeline->getAcesItemNumber())
        enabled = false;
    m_transform->SetOutputTransformEnabled(enabled);
}

// Writes the page into a format. Although const, it can make a settings dialog store its shown
// defaults, so a format that was never set up still gets exporter data.
void SelectExporterFormatPage::getFormat(ExportFormat& format) const
{
    format.label = m_format->currentText();
    // Decides between a clip-size flag and the given width and height, depending on the chosen
    // entry.
    ExportResolutionChoice::write(m_resolution, m_width->value(), m_height->value(), format);
    format.rotateClip = m_rotate->isChecked();

    int const t = currentType();
    if (usesPluginDialog(t)) {
        // Keeps data that cannot be edited here: with no place to read settings from, the format's
        // old exporter data stays.
        if (hasPluginSettings())
            format.exporterData = pluginExporterData();
        format.pluginFilename = currentPluginId();
    } else if (FormatSettingsDialog* dialog = dialogFor(t)) {
        takeShownSettingsIfNotSetUp(dialog);
        // Read after the defaults were stored on the line above, otherwise a format never set up
        // would be saved with empty data.
        format.exporterData = dialog->getExporterData();
    }
    int const pixelType = pixelTypeFor(t);
    // Tested before the cast, which would turn the negative marker into a huge unsigned number.
    if (pixelType != kUnchanged)
        format.pixelType = static_cast<unsigned int>(pixelType);
    if (t == ExportFormat::AVID || t == ExportFormat::ExternalAVID) {
        format.audioOnly = m_avid->getAudioOnly();
        format.avidAleOnly = m_avid->getAleOnly();
    } else if (t == ExportFormat::AvidDNX) {
        format.audioOnly = m_avidDnx->getAudioOnly();
        format.avidAleOnly = m_avidDnx->getAleOnly();
    } else {
        // Both belong to the Avid formats; left over from one, they would make any other export
        // write nothing (ALE only refused) or only the audio.
        format.audioOnly = false;
        format.avidAleOnly = false;
        // For other formats the codec field keeps whatever it held.
        if (t == ExportFormat::AppleProRes)
            format.proResCodecType = m_proRes->getProResCodecType();
    }
    format.formatType = static_cast<ExportFormat::FormatType>(t);
    format.imagePipeline = m_pipeline->getItemMnemonic();
    format.outputTransform = *m_transform->GetSettings();
    format.akbEnabled = false;
}

// Loads a format in a fixed order: resolution, format entry, transform, the dialog's data, then a
// refresh. The entry has to come before the data, since choosing a plugin creates the dialog that
// receives it.
void SelectExporterFormatPage::setFormat(ExportFormat const& format)
{
    m_resolution->setCurrentIndex(ExportResolutionChoice::indexFor(m_resolution, format));
    // Set after the entry, so "Custom" and the clip entries show the stored numbers as well.
    m_width->setValue(format.width);
    m_height->setValue(format.height);
    m_rotate->setChecked(format.rotateClip);

    int const t = format.formatType;
    if (!isPluginType(t)) {
        int const found = m_format->findData(t);
        // A type that is not in the list, for instance one not enabled in this build, falls back
        // to the first entry.
        m_format->setCurrentIndex(found >= 0 ? found : 0);
    } else {
        QString name;
        // The format stores the plugin id while the box shows names, so the map is searched
        // backwards for the name.
        for (auto it = m_pluginNames.cbegin(); it != m_pluginNames.cend(); ++it) {
            if (it.value() == format.pluginFilename) {
                name = it.key();
                break;
            }
        }
        if (!name.isEmpty()) {
            int const found = m_format->findText(name);
            m_format->setCurrentIndex(found >= 0 ? found : 0);
        } else {
            // The entry chosen before stays selected after the message.
            TovaWidgetFactory::showMessageBox(
                QStringLiteral("The desired export plugin is not currently available. It is either not installed "
                               "or not compatible with this version of the application."),
                QStringLiteral("Error"));
        }
    }

    // Uses the type stored in the format; the menus must offer its values before the stored
    // transform is set.
    SetOutputTransformSettingsMenuOptions(format.formatType);
    m_transform->SetSettings(&format.outputTransform);
    m_pipeline->setItem(format.imagePipeline);

    if (t == ExportFormat::Glimmet) {
        m_glimmet->setExporterData(format.exporterData);
    } else if (isPluginType(t)) {
        // Does nothing when there is no plugin dialog.
        setPluginExporterData(format.exporterData);
    } else if (FormatSettingsDialog* dialog = dialogFor(t)) {
        dialog->setExporterData(format.exporterData);
        // Asked after the exporter data was loaded, since the ACES flag is read from the dialog.
        if (isOpenExrType(t))
            emit enableAndSelectAces(m_openExr->getAces());
        if (t == ExportFormat::AVID || t == ExportFormat::ExternalAVID) {
            m_avid->setAudioOnly(format.audioOnly);
            m_avid->setAleOnly(format.avidAleOnly);
        } else if (t == ExportFormat::AvidDNX) {
            m_avidDnx->setAudioOnly(format.audioOnly);
            m_avidDnx->setAleOnly(format.avidAleOnly);
        }
    }
    // Needed even if the entry changed above, because the data loaded since then can affect the
    // states; its reset of the transform is undone by the next line.
    updateWidgets();
    m_transform->SetSettings(&format.outputTransform);
}

void SelectExporterFormatPage::getPreset(ExportPreset& preset) const
{
    // Stores the value of the entry, not its position: the first entry is saved as 2.
    preset.outputFolderSelMode = m_location->currentData().toInt();
    preset.generateVoltrunBatchScript = m_script->isChecked();
    preset.voltrunVmkPath = m_vmkEdit->text();
    // When the format does not allow debayer settings the preset gets fixed values, whatever the
    // dialog holds.
    if (!m_debayer->isEnabled())
        preset.debayerSettings = {1, 1, 1, 1};
    else
        m_debayerDialog->getPreset(preset);
    m_outputSettings->getPreset(preset);
    // Has to run before the type is read below, since getFormat is what writes formatType.
    if (!preset.formats.isEmpty() && preset.formats.first())
        getFormat(*preset.formats.first());
    preset.imagePipeline = m_pipeline->getItemMnemonic();
    preset.outputTransform = *m_transform->GetSettings();
    if (!preset.formats.isEmpty() && preset.formats.first()) {
        int const t = preset.formats.first()->formatType;
        // For these two types no dynamic output folder is kept. This comes after the output
        // settings were written, so nothing later in this method fills it again.
        if (t == ExportFormat::BWF || t == ExportFormat::K7QTrim)
            preset.dynamicOutputFolder.clear();
    }
}

// Loads the preset's own pipeline and transform first, then the first format's, which replace
// them. The preset's values therefore show only when it has no format.
void SelectExporterFormatPage::setPreset(ExportPreset const& preset)
{
    int const location = m_location->findData(preset.outputFolderSelMode);
    // An unknown location value selects the first entry.
    m_location->setCurrentIndex(location >= 0 ? location : 0);
    m_script->setChecked(preset.generateVoltrunBatchScript);
    m_vmkEdit->setText(preset.voltrunVmkPath);
    m_debayerDialog->setPreset(preset);
    m_outputSettings->setPreset(preset);
    // The menus are rebuilt for the format currently chosen before the transform is set, since the
    // preset's format is loaded only at the end.
    SetOutputTransformSettingsMenuOptions(static_cast<ExportFormat::FormatType>(currentType()));
    m_pipeline->setItem(preset.imagePipeline);
    m_transform->SetSettings(&preset.outputTransform);
    if (!preset.formats.isEmpty() && preset.formats.first())
        setFormat(*preset.formats.first());
}

// Decides whether the dialog may close; each refusal shows its reason first. It can change state,
// as a built-in format that was never set up gets its shown defaults stored.
bool SelectExporterFormatPage::checkValid()
{
    int const t = currentType();
    // The export refuses an ALE-only job of any other format and would end without a word.
    if (t == ExportFormat::AvidDNX && m_avidDnx->getAleOnly()) {
        TovaWidgetFactory::showMessageBox(QStringLiteral("ALE Generation Only Available for AVID exports"),
                                          QStringLiteral("Notification"), this);
        return false;
    }
    if (usesPluginDialog(t)) {
        // Plugins get no automatic defaults here: the dialog must exist and already hold data.
        if (m_pluginDialog && !pluginExporterData().isEmpty())
            return true;
        TovaWidgetFactory::showMessageBox(
            QStringLiteral("A plugin has been selected as the export format but has not been setup.\r\n"
                           "Please click the Setup button and choose your exporter options.\r\nOR \r\n"
                           "Choose another export format"),
            QStringLiteral("Notification"), this);
        return false;
    }
    QString const subject = subjectFor(t);
    FormatSettingsDialog* dialog = dialogFor(t);
    // A type without a subject in the format table, or without a settings dialog, is accepted as
    // it is.
    if (subject.isEmpty() || !dialog)
        return true;
    takeShownSettingsIfNotSetUp(dialog);
    if (!dialog->getExporterData().isEmpty())
        return true;
    // Reached only when the dialog is still without data after being told to store what it shows.
    TovaWidgetFactory::showMessageBox(notSetUpText(subject), QStringLiteral("Notification"), this);
    return false;
}
