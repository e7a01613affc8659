/*
 * Builds the player's settings dialog and carries values between its controls and the preferences
 * object. Construction first makes and connects the controls, then fills them from the stored
 * settings. The dialog writes to those settings only in `apply`, which is called from outside, so
 * a dialog that is closed without it leaves them as they were. `apply` also hands the memory cap
 * to the running processing context and tells the user when a change waits for a restart. Device
 * rows, tick boxes and device records share one index, and filling, comparing and saving all rely
 * on it.
 */
#include "apps/zarn-player/VideoPlayerPrefsDialog.h"

#include "apps/zarn-player/PlayerGeneralSettings.h"
#include "apps/zarn-player/StandalonePlayerPreferences.h"
#include "core/SystemMemory.h"
#include "frames/TimelineContext.h"
#include "imaging/core/Context.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/SnapshotSettings.h"
#include "prefs/ZarnUpdaterSettings.h"
#include "ui/prefs/GpuDeviceRows.h"
#include "ui/prefs/PreferencesPageControls.h"
#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Turns slider steps into bytes: 8 on the memory slider is stored as 8 * 1073741824 = 8589934592.
// `setupWidgets` goes the other way with a shift by 30, so the two have to change together.
std::uint64_t const kGiB = 1ull << 30;

TovaPushButton* flatButton(QString const& text, QWidget* parent)
{
    TovaPushButton* button = TovaWidgetFactory::newPushButton(text, parent);
    button->setFlat(true);
    button->setFixedSize(90, 28);
    return button;
}

// The folder dialog over the field's folder; an empty answer changes nothing.
void chooseFolderInto(QWidget* parent, QLineEdit* field)
{
    // A free function has no `tr` of its own, so the title is looked up among the dialog's texts.
    // The folder now in the field is passed along as the place to start from.
    QString const chosen = TovaWidgetFactory::getExistingDirectory(
        parent, VideoPlayerPrefsDialog::tr("Choose New Directory"), field->text());
    if (!chosen.isEmpty())
        field->setText(chosen);
}

} // namespace

// The device list is gathered before the `QDialog` base exists, which works only because
// `listOpenCLDevices` is static and touches no member.
VideoPlayerPrefsDialog::VideoPlayerPrefsDialog(StandalonePlayerPreferences* preferences, QWidget* parent)
    : VideoPlayerPrefsDialog(preferences, listOpenCLDevices(), parent)
{
}

// The controls have to exist before `setupWidgets` writes through their pointers. The preferences
// are kept as a plain pointer and not owned, so they must outlive the dialog.
VideoPlayerPrefsDialog::VideoPlayerPrefsDialog(StandalonePlayerPreferences* preferences,
                                               std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> const& devices,
                                               QWidget* parent)
    : QDialog(parent), m_preferences(preferences)
{
    setWindowTitle(tr("Preferences"));
    createWidgets();
    setupWidgets(devices);
}

VideoPlayerPrefsDialog::~VideoPlayerPrefsDialog() = default;

// The lookup runs only when a newly built context lists no device yet. The list is returned by
// value because the context it came from ends with this function.
std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> VideoPlayerPrefsDialog::listOpenCLDevices()
{
    OpenCL::Context context;
    if (context.devices().empty())
        context.initPreContextInfo(false);
    return context.devices();
}

// Makes and connects the controls but reads no stored setting. The connections are in place before
// `setupWidgets` sets values, so the labels, the device page and the interval box already follow
// those first changes.
void VideoPlayerPrefsDialog::createWidgets()
{
    using GpuDeviceRows::newSlider;
    using GpuDeviceRows::setTip;
    using GpuDeviceRows::sliderRow;
    // The settings scroll above the buttons when the screen is shorter than they are: OK and Cancel stay
    // in sight.
    auto* content = new QWidget;
    // `content` has no parent until the scroll area takes it in `setWidget`. The groups below are
    // created as children of the dialog, but adding them to this layout moves them under
    // `content`, which is why they scroll with it.
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* general = new QGroupBox(tr("General Settings"), this);
    auto* generalLayout = new QVBoxLayout(general);
    m_verbose = new QCheckBox(tr("Enable Verbose Logging"), general);
    m_frameRate = new QCheckBox(tr("Show Instantaneous Frame Rate"), general);
    generalLayout->addWidget(m_verbose);
    generalLayout->addWidget(m_frameRate);
    layout->addWidget(general);

    auto* system = new QGroupBox(tr("System Settings"), this);
    auto* systemLayout = new QVBoxLayout(system);
    auto* memoryTitle = new QLabel(tr("System Cached Frames Memory Limit"), system);
    // Whole GiB, rounded down: 16500000000 bytes of memory give 15. The floor of 1 keeps the
    // slider's range valid when less than 1 GiB is reported.
    int const ramGiB = static_cast<int>(std::max<std::uint64_t>(1, getMaximumRam() / kGiB));
    m_memorySlider = newSlider(system, 1, ramGiB);
    m_memoryValue = new QLabel(tr("GB"), system);
    m_memoryValue->setMaximumWidth(60);
    connect(m_memorySlider, &QSlider::valueChanged, this, &VideoPlayerPrefsDialog::onMemorySliderChanged);
    setTip(tr("Sets the maximum amount of system memory to use for cached video frames"),
           {m_memorySlider, memoryTitle, m_memoryValue});
    systemLayout->addWidget(memoryTitle);
    systemLayout->addLayout(sliderRow(m_memorySlider, m_memoryValue));

    systemLayout->addWidget(new QLabel(tr("Number of Simultaneous Frames to Process"), system));
    // Up to four frames for each hardware thread: 8 threads give a range of 1 to 32.
    m_renderSlider = newSlider(system, 1, 4 * GpuDeviceRows::hardwareThreads());
    m_renderValue = new QLabel(QStringLiteral("1"), system);
    connect(m_renderSlider, &QSlider::valueChanged, this, &VideoPlayerPrefsDialog::onRenderSliderChanged);
    systemLayout->addLayout(sliderRow(m_renderSlider, m_renderValue));

    auto* modeLabel = new QLabel(QStringLiteral("GPU Mode Selection:"), system);
    systemLayout->addWidget(modeLabel, 0, Qt::AlignHCenter);
    m_mode = new QComboBox(system);
    // The order is binding: an item's index is its `GpuMode` value and also the page of `m_stack`
    // it shows, 0 for the "DISABLED" label and 1 for the device grid.
    m_mode->addItems({tr("Disable GPU"), tr("OpenCL")});
    systemLayout->addWidget(m_mode, 0, Qt::AlignHCenter);
    setTip(tr("Chooses the rendering engine that Zarn Player uses for processing"), {modeLabel, m_mode});
    auto* deviceGroup = new QGroupBox(system);
    deviceGroup->setAlignment(Qt::AlignLeft);
    m_stack = new QStackedWidget(deviceGroup);
    m_stack->addWidget(new QLabel(QStringLiteral("DISABLED"), m_stack));
    m_grid = new QGridLayout;
    m_stack->addWidget(GpuDeviceRows::scrolled(m_grid, m_stack));
    auto* groupLayout = new QVBoxLayout(deviceGroup);
    groupLayout->addWidget(m_stack);
    // Both sides start at index 0, so they agree before the first change. Qt 5 has a second
    // `currentIndexChanged` that carries the text, hence the explicit choice of the `int` one.
    connect(m_mode, QOverload<int>::of(&QComboBox::currentIndexChanged), m_stack,
            &QStackedWidget::setCurrentIndex);
    systemLayout->addWidget(deviceGroup);
    layout->addWidget(system);

    auto* master = new QGroupBox(tr("Master VMK Directory"), this);
    auto* masterLayout = new QVBoxLayout(master);
    auto* masterButtons = new QHBoxLayout;
    masterButtons->setSpacing(10);
    TovaPushButton* clear = flatButton(tr("Clear"), master);
    TovaPushButton* changeMaster = flatButton(tr("Change..."), master);
    masterButtons->addWidget(clear);
    masterButtons->addWidget(changeMaster);
    masterButtons->addStretch();
    m_masterFolder = new QLineEdit(master);
    // Nothing can be typed here: the path comes from the folder dialog, or Clear empties it.
    // `apply` stores an empty text as it is.
    m_masterFolder->setReadOnly(true);
    masterLayout->addLayout(masterButtons);
    masterLayout->addWidget(m_masterFolder);
    connect(clear, &QPushButton::clicked, m_masterFolder, &QLineEdit::clear);
    connect(changeMaster, &QPushButton::clicked, this, &VideoPlayerPrefsDialog::chooseMasterFolder);
    layout->addWidget(master);

    auto* snapshot = new QGroupBox(tr("Snapshot Settings"), this);
    auto* snapshotLayout = new QVBoxLayout(snapshot);
    snapshotLayout->addWidget(new QLabel(tr("Snapshot Output Directory:"), snapshot));
    auto* folderRow = new QHBoxLayout;
    m_snapshotFolder = new QLineEdit(snapshot);
    m_snapshotFolder->setReadOnly(true);
    TovaPushButton* changeSnapshot = flatButton(tr("Change..."), snapshot);
    folderRow->addWidget(m_snapshotFolder);
    folderRow->addWidget(changeSnapshot);
    snapshotLayout->addLayout(folderRow);
    connect(changeSnapshot, &QPushButton::clicked, this, &VideoPlayerPrefsDialog::chooseSnapshotFolder);
    m_prompt = new QCheckBox(tr("Prompt For Filename"), snapshot);
    snapshotLayout->addWidget(m_prompt);
    // Format and quality are saved by index, so the order of these strings has to agree with the
    // `SnapshotSettings` functions that convert between index and enum.
    m_format = PreferencesPageControls::newComboBox(SnapshotSettings::formatStrings(), {}, snapshot);
    m_quality = PreferencesPageControls::newComboBox(SnapshotSettings::qualityStrings(), {}, snapshot);
    QFormLayout* form = PreferencesPageControls::newFormLayout();
    form->addRow(QStringLiteral("Format"), m_format);
    form->addRow(QStringLiteral("Quality"), m_quality);
    snapshotLayout->addLayout(form);
    layout->addWidget(snapshot);

    auto* updates = new QGroupBox(tr("Automatic Updates"), this);
    auto* updatesLayout = new QVBoxLayout(updates);
    m_autoUpdate = new QCheckBox(tr("Automatically Check for Updates"), updates);
    updatesLayout->addWidget(m_autoUpdate);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(new QLabel(tr("Check for updates: "), updates));
    m_interval = TovaWidgetFactory::newComboBox(updates);
    // `setupWidgets` and `apply` use these positions as bare numbers: 0 hourly, 1 daily, 2 weekly.
    // A new or moved entry needs both mappings changed.
    m_interval->addItems({QStringLiteral("Hourly"), QStringLiteral("Daily"), QStringLiteral("Weekly")});
    intervalRow->addWidget(m_interval);
    intervalRow->addStretch();
    updatesLayout->addLayout(intervalRow);
    connect(m_autoUpdate, &QCheckBox::toggled, m_interval, &QWidget::setEnabled);
    layout->addWidget(updates);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    int const bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    // With the horizontal bar switched off, content wider than the view would be cut off. The
    // least width therefore covers the content and the vertical bar: 400 for the content and 14
    // for the bar give 414.
    scroll->setMinimumWidth(content->minimumSizeHint().width() + bar);
    QDialogButtonBox* const buttons = TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(scroll, 1);
    outer->addWidget(buttons);
    // As tall as the settings where the screen has room, else as the screen; the fit keeps the frame on it.
    QMargins const margins = outer->contentsMargins();
    // Adds up what the outer layout stacks: content 900, spacing 6, buttons 30 and margins of 11
    // above and below give a height of 958. The scroll area has no frame, so none is counted.
    QSize const whole(scroll->minimumWidth() + margins.left() + margins.right(),
                      content->sizeHint().height() + outer->spacing() + buttons->sizeHint().height() +
                          margins.top() + margins.bottom());
    resize(whole.expandedTo(minimumSizeHint()));
    ScreenFit::install(this);
}

// Shows the stored settings in the controls. Values the controls cannot show are brought into
// range here, and `apply` later saves what is shown.
void VideoPlayerPrefsDialog::setupWidgets(std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> const& devices)
{
    auto const general = m_preferences->generalSettings();
    auto const ips = m_preferences->ipsSettings();
    auto const snapshot = m_preferences->snapshotSettings();
    auto const updater = m_preferences->updaterSettings();

    m_masterFolder->setText(general->masterVMKDirectory());
    m_verbose->setChecked(general->verboseLoggingEnabled());
    m_frameRate->setChecked(general->showInstantaneousFramerateEnabled());

    // A cap below 1 GiB shows as the slider's least, 1 GiB.
    std::uint64_t const capGiB = static_cast<std::uint64_t>(std::max<std::int64_t>(0, ips->maxMemory)) >> 30;
    // A negative cap counts as 0, and the slider itself lifts 0 to its least value. The upper
    // bound is taken in 64 bits before the cast to `int`: a stored 64 GiB on a slider that ends at
    // 31 shows 31.
    m_memorySlider->setValue(
        static_cast<int>(std::min<std::uint64_t>(capGiB, static_cast<std::uint64_t>(m_memorySlider->maximum()))));
    // Called by hand because `setValue` emits nothing when the value stays the same. A slider
    // already at 1 that is set to 1 would leave the bare "GB" in the label.
    onMemorySliderChanged(m_memorySlider->value());
    m_renderSlider->setValue(ips->simultaneousRenders);
    onRenderSliderChanged(m_renderSlider->value());

    setupOpenCLWidget(devices);

    m_snapshotFolder->setText(snapshot->directory);
    m_format->setCurrentIndex(SnapshotSettings::toFormatIndex(snapshot->format));
    m_quality->setCurrentIndex(SnapshotSettings::toQualityIndex(snapshot->quality));
    m_prompt->setChecked(snapshot->promptForFilename);

    int const interval = updater->updateInterval();
    // Any stored interval other than hourly or weekly shows as daily.
    m_interval->setCurrentIndex(interval == ZarnUpdaterSettings::Hourly   ? 0
                                : interval == ZarnUpdaterSettings::Weekly ? 2
                                                                          : 1);
    m_autoUpdate->setChecked(updater->updatesEnabled());
    // `toggled` is emitted only on a change, so a box that was unticked from the start would leave
    // the interval enabled without this line.
    m_interval->setEnabled(updater->updatesEnabled());
}

// Lists the devices and ticks the stored ones, or a default where none of those is found. The mode
// box is touched only when OpenCL is stored as on, so a stored CUDA mode shows as "Disable GPU".
void VideoPlayerPrefsDialog::setupOpenCLWidget(std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> const& devices)
{
    auto const ips = m_preferences->ipsSettings();
    int row = 0;
    // The row number is also the position in `m_devices` and `m_boxes`. Skipping a device in only
    // one of them would make `apply` save a different device from the one ticked.
    for (auto const& device : devices) {
        std::uint64_t const memory = GpuDeviceRows::toMiB(device.globalMemSize);
        GpuDeviceRows::addDeviceRow(this, m_grid, m_boxes, row, QString::fromStdString(device.name),
                                    GpuDeviceRows::openCLDescription(device, memory), memory);
        m_devices.append(GpuDeviceRows::openCLInfo(row, device, memory));
        ++row;
    }
    // `row` is now one past the last device, so this empty row takes the spare height and the
    // devices stay together at the top.
    m_grid->setRowStretch(row, 50);
    if (ips->openCLEnabled)
        m_mode->setCurrentIndex(GpuOpenCL);
    bool const found = GpuDeviceRows::checkStored(m_devices, m_boxes, ips->openCLDevices);
    // Steps in when OpenCL is on but no stored device is among those listed, as after a change of
    // graphics card. The choice is remembered so that `apply` does not take the dialog's own tick
    // for a change by the user.
    if (!devices.empty() && !found && ips->openCLEnabled) {
        int const choice = GpuDeviceRows::defaultOpenCLDevice(devices);
        if (m_boxes[choice]->isCheckable())
            m_boxes[choice]->setChecked(true);
        m_autoSelected = choice;
    }
    // The mode box still offers OpenCL in this case. If it is chosen, `apply` finds no ticked
    // device and saves the mode as off.
    if (devices.empty())
        GpuDeviceRows::showNoDevices(
            m_grid, tr("You do not have any OpenCL 1.1 or greater devices available.\nYou may need to update your "
                       "device drivers and restart \nPELLIX PRO before it will be available."));
}

void VideoPlayerPrefsDialog::onMemorySliderChanged(int value)
{
    m_memoryValue->setText(GpuDeviceRows::memoryText(value));
}

void VideoPlayerPrefsDialog::onRenderSliderChanged(int value)
{
    m_renderValue->setText(GpuDeviceRows::renderText(value));
}

void VideoPlayerPrefsDialog::chooseMasterFolder()
{
    chooseFolderInto(this, m_masterFolder);
}

void VideoPlayerPrefsDialog::chooseSnapshotFolder()
{
    chooseFolderInto(this, m_snapshotFolder);
}

// Writes each control back into the settings. The question whether a restart is needed compares
// the controls with the old values, so each comparison has to come before the assignment that
// replaces its value.
void VideoPlayerPrefsDialog::apply()
{
    auto const general = m_preferences->generalSettings();
    auto const ips = m_preferences->ipsSettings();
    auto const snapshot = m_preferences->snapshotSettings();
    auto const updater = m_preferences->updaterSettings();

    general->setMasterVMKDirectory(m_masterFolder->text());
    general->setVerboseLoggingEnabled(m_verbose->isChecked());
    general->setInstantaneousFramerateEnabled(m_frameRate->isChecked());

    // Widened to 64 bits before the multiplication, because 2 GiB and more do not fit in an `int`.
    ips->maxMemory = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_memorySlider->value()) * kGiB);

    bool const openCL = m_mode->currentIndex() == GpuOpenCL;
    bool restart = m_renderSlider->value() != ips->simultaneousRenders;
    // The mode counts as changed when OpenCL goes on, when it goes off, or when a stored CUDA mode
    // gives way to no GPU.
    if ((openCL && !ips->openCLEnabled) || (!openCL && (ips->openCLEnabled || ips->cudaEnabled)))
        restart = true;
    // A tick that differs from the stored list asks for a restart: with only the first device
    // stored, ticking the second as well makes the second one differ. The default ticked by the
    // dialog is left out.
    for (int i = 0; i < m_devices.size(); ++i)
        if (m_boxes[i]->isChecked() != GpuDeviceRows::holds(ips->openCLDevices, m_devices[i]) && i != m_autoSelected)
            restart = true;

    // Rebuilt from the rows, in their order, so a stored device that is no longer listed drops out
    // here.
    ips->openCLDevices.clear();
    ips->openCLEnabled = openCL;
    ips->cudaEnabled = false;
    for (int i = 0; i < m_devices.size(); ++i)
        if (m_boxes[i]->isChecked())
            ips->openCLDevices.push_back(m_devices[i]);
    // OpenCL without a ticked device is saved as off. The mode test above saw no change if OpenCL
    // was on before, so the restart is asked for here.
    if (ips->openCLEnabled && ips->openCLDevices.empty()) {
        ips->openCLEnabled = false;
        restart = true;
    }

    // The cap reaches a running context at once, which is why a new memory value alone asks for no
    // restart. Without a timeline or its context the value is only stored.
    if (auto const timeline = TimelineContext::shared(); timeline && timeline->imageProcessingContext)
        timeline->imageProcessingContext->setMaxMemory(static_cast<std::uint64_t>(ips->maxMemory));
    ips->simultaneousRenders = m_renderSlider->value();

    snapshot->directory = m_snapshotFolder->text();
    snapshot->format = SnapshotSettings::toFormatEnum(m_format->currentIndex());
    snapshot->quality = SnapshotSettings::toQualityEnum(m_quality->currentIndex());
    snapshot->promptForFilename = m_prompt->isChecked();

    int const index = m_interval->currentIndex();
    // Mirrors the mapping in `setupWidgets`; an index other than 0 or 2 is saved as daily.
    updater->setUpdateInterval(index == 0   ? ZarnUpdaterSettings::Hourly
                               : index == 2 ? ZarnUpdaterSettings::Weekly
                                            : ZarnUpdaterSettings::Daily);
    updater->setUpdatesEnabled(m_autoUpdate->isChecked());

    // Shown last, when the settings already hold the new values. `exec` returns only once the box
    // is closed, so it can be deleted right after.
    if (restart) {
        TovaMessageBox* box = TovaWidgetFactory::newMessageBox(
            tr("ZARN PLAYER needs to be restarted before these settings will take effect."), tr("Notification"));
        box->setModal(true);
        box->exec();
        delete box;
    }
}
