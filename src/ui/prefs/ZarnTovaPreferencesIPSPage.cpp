/*
 * Edits the image-processing settings: the frame cache limit, the number of simultaneous frames,
 * the GPU mode with its devices, and the GPU memory left to other applications. setupWidgets lists
 * the devices, ticks stored ones and remembers what it showed; apply compares the controls with
 * the old settings to decide on a restart notice, then overwrites them. For OpenCL and for Metal,
 * a box list and a device list run in parallel, paired by row. The summaries of ticked devices are
 * recounted by checkSelectedDevices. Memory is in bytes in the settings, MiB per device and GiB on
 * the sliders.
 */
#include "ui/prefs/ZarnTovaPreferencesIPSPage.h"

#include "core/Logger.h"
#include "core/SystemMemory.h"
#include "frames/TimelineContext.h"
#include "imaging/core/Context.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/GpuDeviceRows.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

namespace {

// kGiB converts between the cache slider and bytes, kMiB between the GPU limit in bytes and the
// MiB used for devices.
std::uint64_t const kGiB = 1ull << 30;
std::uint64_t const kMiB = 1ull << 20;

using GpuDeviceRows::checkStored;
using GpuDeviceRows::hardwareThreads;
using GpuDeviceRows::holds;
using GpuDeviceRows::mostComputeUnits;
using GpuDeviceRows::newSlider;
using GpuDeviceRows::scrolled;
using GpuDeviceRows::setTip;
using GpuDeviceRows::sliderRow;
using GpuDeviceRows::toMiB;

} // namespace

ZarnTovaPreferencesIPSPage::ZarnTovaPreferencesIPSPage(QWidget* parent) : QWidget(parent) {}

ZarnTovaPreferencesIPSPage::~ZarnTovaPreferencesIPSPage() = default;

void ZarnTovaPreferencesIPSPage::createWidgets()
{
    if (areWidgetsCreated())
        return;
    auto* layout = new QVBoxLayout;

    mMemoryTitle = new QLabel(tr("System Cached Frames Memory Limit"), this);
    // The range ends at the whole GiB of system memory, so 17179869184 bytes gives 16; the floor
    // of 1 keeps its upper end from falling below its lower one.
    int const ramGiB = static_cast<int>(std::max<std::uint64_t>(1, getMaximumRam() / kGiB));
    mMemorySlider = newSlider(this, 1, ramGiB);
    mMemoryValue = new QLabel(tr("GB"), this);
    mMemoryValue->setMaximumWidth(60);
    connect(mMemorySlider, &QSlider::valueChanged, this, &ZarnTovaPreferencesIPSPage::onCpuMemorySliderChanged);
    // Set after the connection, so the change reaches the label through onCpuMemorySliderChanged.
    mMemorySlider->setValue(2);
    setTip(tr("Sets the maximum amount of system memory to use for cached video frames"),
           {mMemorySlider, mMemoryTitle, mMemoryValue});
    layout->addWidget(mMemoryTitle);
    layout->addLayout(sliderRow(mMemorySlider, mMemoryValue));

    layout->addWidget(new QLabel(tr("Number of Simultaneous Frames to Process"), this));
    // Up to four frames per hardware thread: eight threads allow 32.
    mFramesSlider = newSlider(this, 1, 4 * hardwareThreads());
    mFramesValue = new QLabel(QStringLiteral("1"), this);
    connect(mFramesSlider, &QSlider::valueChanged, this, &ZarnTovaPreferencesIPSPage::onRenderSliderChanged);
    layout->addLayout(sliderRow(mFramesSlider, mFramesValue));

    mReserveTitle = new QLabel(tr("Additional GPU memory to reserve for other applications"), this);
    // A provisional range; setMaxGpuMemory replaces it once a device with enough memory is ticked.
    mReserveSlider = newSlider(this, 0, 8);
    mReserveSlider->setValue(0);
    mReserveValue = new QLabel(tr("GB"), this);
    mReserveValue->setMaximumWidth(70);
    connect(mReserveSlider, &QSlider::valueChanged, this, &ZarnTovaPreferencesIPSPage::onGpuMemorySliderChanged);
    setTip(tr("Sets the additional GPU memory, on each video card, to attempt to reserve for other applications"),
           {mReserveSlider, mReserveTitle, mReserveValue});
    for (QWidget* widget : {static_cast<QWidget*>(mReserveTitle), static_cast<QWidget*>(mReserveSlider),
                            static_cast<QWidget*>(mReserveValue)})
        widget->setEnabled(false);
    layout->addWidget(mReserveTitle);
    layout->addLayout(sliderRow(mReserveSlider, mReserveValue));

    auto* gpu = new QVBoxLayout;
    gpu->setContentsMargins(0, 20, 0, 0);
    gpu->setSpacing(0);
    auto* modeLabel = new QLabel(tr("GPU Mode Selection:"), this);
    gpu->addWidget(modeLabel, 0, Qt::AlignHCenter);
    gpu->addSpacing(5);
    mMode = new QComboBox(this);
    // The order is fixed: the index is compared with GpuDisabled, GpuOpenCL and GpuMetal, and it
    // also picks the page of mStack, whose pages are added in the same order.
    mMode->addItems({tr("Disable GPU"), tr("OpenCL"), tr("Metal")});
    TovaWidgetFactory::wholeCaption(mMode);
    gpu->addWidget(mMode, 0, Qt::AlignHCenter);
    setTip(tr("Chooses the rendering engine that Pellix Pro uses for processing"), {modeLabel, mMode});

    mDeviceGroup = new QGroupBox(this);
    mDeviceGroup->setAlignment(Qt::AlignLeft);
    mStack = new QStackedWidget(mDeviceGroup);
    mStack->addWidget(new QLabel(tr("DISABLED"), mStack));
    static_cast<QLabel*>(mStack->widget(0))->setAlignment(Qt::AlignCenter);
    mOpenCLGrid = new QGridLayout;
    mMetalGrid = new QGridLayout;
    mStack->addWidget(scrolled(mOpenCLGrid, mStack));
    mStack->addWidget(scrolled(mMetalGrid, mStack));
    auto* groupLayout = new QVBoxLayout;
    groupLayout->addWidget(mStack);
    mDeviceGroup->setLayout(groupLayout);
    connect(mMode, QOverload<int>::of(&QComboBox::currentIndexChanged), mStack, &QStackedWidget::setCurrentIndex);
    gpu->addWidget(mDeviceGroup);
    gpu->addStretch();
    layout->addLayout(gpu);
    setLayout(layout);
}

void ZarnTovaPreferencesIPSPage::onCpuMemorySliderChanged(int value)
{
    mMemoryValue->setText(GpuDeviceRows::memoryText(value));
}

void ZarnTovaPreferencesIPSPage::onGpuMemorySliderChanged(int value)
{
    // A value of 2 reads "2.00GB".
    mReserveValue->setText(tr("%1GB").arg(static_cast<double>(value), 0, 'f', 2));
}

void ZarnTovaPreferencesIPSPage::onRenderSliderChanged(int value)
{
    mFramesValue->setText(GpuDeviceRows::renderText(value));
}

void ZarnTovaPreferencesIPSPage::addDeviceRow(QGridLayout* grid, QList<QCheckBox*>& boxes, int row,
                                              QString const& name, QString description, std::uint64_t memoryMiB)
{
    GpuDeviceRows::addDeviceRow(this, grid, boxes, row, name, std::move(description), memoryMiB);
}

void ZarnTovaPreferencesIPSPage::addToOpenCLGrid(int row, OpenCL::Context::CL_DEVICE_ID_NAME device)
{
    std::uint64_t const memory = toMiB(device.globalMemSize);
    addDeviceRow(mOpenCLGrid, mOpenCLBoxes, row, QString::fromStdString(device.name),
                 GpuDeviceRows::openCLDescription(device, memory), memory);
    // Appended in step with the box, since later code pairs mOpenCLBoxes[i] with
    // mOpenCLDevices[i]; leaving a device out of one list would shift the pairs.
    mOpenCLDevices.append(GpuDeviceRows::openCLInfo(row, device, memory));
}

void ZarnTovaPreferencesIPSPage::addToMetalGrid(int row, Metal::structMetalDeviceInfo const& device)
{
    std::uint64_t const memory = toMiB(device.memory);
    // The memory is in MiB here, so 1536 reads "1.5GB".
    QString const description = tr("Compute Units: %1\nMemory: %2GB")
                                    .arg(device.computeUnits)
                                    .arg(static_cast<double>(memory) / 1024.0, 0, 'f', 1);
    addDeviceRow(mMetalGrid, mMetalBoxes, row, QString::fromStdString(device.name), description, memory);
    MetalDeviceInfo info;
    // The index is the device's position in the list the context reported.
    info.deviceIndex = row;
    info.memorySize = memory;
    info.deviceName = device.name;
    mMetalDevices.append(info);
}

void ZarnTovaPreferencesIPSPage::showNoDevices(QGridLayout* grid, QString const& text)
{
    GpuDeviceRows::showNoDevices(grid, text);
}

void ZarnTovaPreferencesIPSPage::setupOpenCLWidget(boost::shared_ptr<ImageProcessingSettings> settings)
{
    OpenCL::Context context;
    // The context may hold no devices yet; after the initialisation the list is read again, and
    // one that is still empty ends in the notice below.
    if (context.devices().empty())
        context.initPreContextInfo(false);
    std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> const devices = context.devices();
    int row = 0;
    for (auto const& device : devices)
        addToOpenCLGrid(row++, device);
    // The stretch goes to the row after the last device, which keeps the device rows together at
    // the top.
    mOpenCLGrid->setRowStretch(row, 50);
    if (settings->openCLEnabled)
        mMode->setCurrentIndex(GpuOpenCL);

    bool const found = checkStored(mOpenCLDevices, mOpenCLBoxes, settings->openCLDevices);
    // With the mode on and none of the stored devices present, as after a change of hardware, a
    // default is ticked so that the mode has a device to use. A box that cannot be checked is left
    // alone.
    if (!devices.empty() && !found && settings->openCLEnabled) {
        int const choice = GpuDeviceRows::defaultOpenCLDevice(devices);
        if (mOpenCLBoxes[choice]->isCheckable())
            mOpenCLBoxes[choice]->setChecked(true);
        // apply skips this row when it compares ticks with the stored devices, so a tick made by
        // the page itself does not bring up the restart notice.
        mAutoSelected = choice;
    }
    // Runs after the ticks are set, because the reserve range follows from the smallest ticked
    // device.
    setGpuDecodeOptions(0);
    if (devices.empty())
        showNoDevices(mOpenCLGrid, tr("You do not have any OpenCL 1.1 or greater devices available.\nYou may need "
                                      "to update your device drivers and restart \nPellix Pro before it will be "
                                      "available."));
}

void ZarnTovaPreferencesIPSPage::setupMetalWidget(boost::shared_ptr<ImageProcessingSettings> settings)
{
    Metal::Context context;
    if (context.deviceList().empty())
        context.initPreContextInfo(false);
    std::vector<Metal::structMetalDeviceInfo> const devices = context.deviceList();
    int row = 0;
    for (auto const& device : devices)
        addToMetalGrid(row++, device);
    mMetalGrid->setRowStretch(row, 50);
    if (settings->metalEnabled)
        mMode->setCurrentIndex(GpuMetal);

    bool const found = checkStored(mMetalDevices, mMetalBoxes, settings->metalDevices);
    if (!devices.empty() && !found && settings->metalEnabled) {
        // A negative unit count is taken as 0 before the cast, as -1 would otherwise become a huge
        // unsigned number and win the comparison.
        int choice = mostComputeUnits(devices, [](auto const& d) {
            return std::pair<bool, std::uint64_t>(
                true, static_cast<std::uint64_t>(std::max<std::int64_t>(0, d.computeUnits)));
        });
        // Device 0 exists here, as the list was found not to be empty above.
        if (choice < 0)
            choice = 0;
        if (mMetalBoxes[choice]->isCheckable())
            mMetalBoxes[choice]->setChecked(true);
        mAutoSelected = choice;
    }
    setGpuDecodeOptions(0);
    if (devices.empty())
        showNoDevices(mMetalGrid, tr("You do not have any Metal 1.1 or greater devices available.\nYou may need "
                                     "to update your device drivers and restart \nPellix Pro before it will be "
                                     "available."));
}

int ZarnTovaPreferencesIPSPage::mode() const
{
    // Before createWidgets there is no mode list, which counts as the GPU being off.
    return mMode ? mMode->currentIndex() : GpuDisabled;
}

void ZarnTovaPreferencesIPSPage::checkSelectedDevices(int)
{
    // Both summaries start afresh, so the mode not in use keeps no leftovers. Ticked devices of
    // 8192 and 4096 MiB give a count of 2 and a smallest of 4096, the figure that bounds the
    // reserve for both.
    mOpenCLSummary = Summary();
    mMetalSummary = Summary();
    Summary* summary = nullptr;
    QList<QCheckBox*> const* boxes = nullptr;
    if (mode() == GpuOpenCL) {
        summary = &mOpenCLSummary;
        boxes = &mOpenCLBoxes;
    } else if (mode() == GpuMetal) {
        summary = &mMetalSummary;
        boxes = &mMetalBoxes;
    } else {
        return;
    }
    for (int i = 0; i < boxes->size(); ++i) {
        QCheckBox* box = boxes->at(i);
        // A disabled box does not count even if it is ticked.
        if (!box->isEnabled() || !box->isChecked())
            continue;
        std::uint64_t const memory =
            mode() == GpuOpenCL ? mOpenCLDevices[i].memorySize : mMetalDevices[i].memorySize;
        summary->any = true;
        ++summary->count;
        summary->smallestMiB = std::min(summary->smallestMiB, memory);
    }
}

// Reads the summary as last counted, so checkSelectedDevices has to run after a change of ticks or
// mode.
std::uint64_t ZarnTovaPreferencesIPSPage::currentSmallest() const
{
    if (mode() == GpuOpenCL)
        return mOpenCLSummary.smallestMiB;
    if (mode() == GpuMetal)
        return mMetalSummary.smallestMiB;
    return kNoDevice;
}

void ZarnTovaPreferencesIPSPage::setGpuDecodeOptions(int)
{
    checkSelectedDevices(0);
    std::uint64_t const smallest = currentSmallest();
    // No ticked device becomes 0, which setMaxGpuMemory treats as too little and so turns the
    // reserve controls off.
    setMaxGpuMemory(smallest == kNoDevice ? 0 : static_cast<unsigned long>(smallest));
}

void ZarnTovaPreferencesIPSPage::setMaxGpuMemory(unsigned long memoryMiB)
{
    // More than 3072 MiB is needed because 3 GiB of the smallest device stay out of the range:
    // 8192 MiB gives 0 to 5, 4096 gives 0 to 1 and 3500 gives 0 to 0. Without this test a smaller
    // device would give a negative upper end.
    bool const usable = (mode() == GpuOpenCL || mode() == GpuMetal) && memoryMiB > 3072;
    for (QWidget* widget : {static_cast<QWidget*>(mReserveTitle), static_cast<QWidget*>(mReserveSlider),
                            static_cast<QWidget*>(mReserveValue)})
        widget->setEnabled(usable);
    if (usable) {
        mReserveSlider->setRange(0, static_cast<int>(memoryMiB / 1024) - 3);
        setTip(tr("Sets the minimum amount of GPU memory to reserve for other applications"),
               {mReserveSlider, mReserveTitle, mReserveValue});
    } else {
        setTip(tr("Setting the amount of GPU memory to reserve is only available when GPU Mode is selected"),
               {mReserveSlider, mReserveTitle, mReserveValue});
    }
}

void ZarnTovaPreferencesIPSPage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    auto const settings = preferences.getImageProcessingSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    // A limit below 1 GiB shows as the slider's least, 1 GiB.
    mMemorySlider->setValue(static_cast<int>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(0, settings->maxMemory)) / kGiB, static_cast<std::uint64_t>(mMemorySlider->maximum()))));
    mFramesSlider->setValue(settings->simultaneousRenders);
    // The order matters when both modes are enabled in the settings: Metal, set up last, takes the
    // mode.
    setupOpenCLWidget(settings);
    setupMetalWidget(settings);

    std::uint64_t const smallest = mode() == GpuMetal ? mMetalSummary.smallestMiB : mOpenCLSummary.smallestMiB;
    // A negative stored limit counts as 0.
    std::uint64_t const limitMiB = static_cast<std::uint64_t>(std::max<std::int64_t>(0, settings->maxGpuMemory)) / kMiB;
    // The reserve is what the limit leaves of the smallest device, in whole GiB: 8192 MiB with a
    // limit of 6144 shows 2, and so does a limit of 6000.
    std::uint64_t const reserve = smallest >= limitMiB ? (smallest - limitMiB) / 1024 : kNoDevice;
    // Clamped while still 64 bits wide, before the narrowing to int.
    mReserveSlider->setValue(static_cast<int>(
        std::min<std::uint64_t>(reserve, static_cast<std::uint64_t>(mReserveSlider->maximum()))));
    // Remembered so that apply can tell a real change from rounding. With a limit of 6000 MiB on
    // 8192, the slider's 2 would otherwise turn it into 6144 on a plain OK.
    mReserveShown = mReserveSlider->value();
    checkSelectedDevices(0);
    // The other half of that comparison: ticking a smaller device can change the limit even if the
    // slider was not moved.
    mSmallestShown = currentSmallest();
}

void ZarnTovaPreferencesIPSPage::apply(ZarnTovaPreferences& preferences)
{
    auto const settings = preferences.getImageProcessingSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    settings->maxMemory = static_cast<std::int64_t>(static_cast<std::uint64_t>(mMemorySlider->value()) * kGiB);
    // The restart tests read the old settings, so they stand before the writes to the values they
    // compare.
    bool restart = settings->simultaneousRenders != mFramesSlider->value();
    int const chosen = mode();
    // A restart is due when the chosen mode was off before, or when the GPU is disabled while one
    // of the three modes was on.
    if ((chosen == GpuOpenCL && !settings->openCLEnabled) || (chosen == GpuMetal && !settings->metalEnabled) ||
        (chosen == GpuDisabled && (settings->openCLEnabled || settings->cudaEnabled || settings->metalEnabled)))
        restart = true;
    // A tick that differs from the stored list asks for a restart, except in the row held by
    // mAutoSelected. Both stored lists are cleared further down, so this comparison cannot move
    // below that.
    for (int i = 0; i < mOpenCLDevices.size(); ++i)
        if (mOpenCLBoxes[i]->isChecked() != holds(settings->openCLDevices, mOpenCLDevices[i]) && i != mAutoSelected)
            restart = true;
    for (int i = 0; i < mMetalDevices.size(); ++i)
        if (mMetalBoxes[i]->isChecked() != holds(settings->metalDevices, mMetalDevices[i]) && i != mAutoSelected)
            restart = true;

    settings->openCLEnabled = chosen == GpuOpenCL;
    settings->metalEnabled = chosen == GpuMetal;
    // The mode list has no entry for this one, so it is off after an apply.
    settings->cudaEnabled = false;
    settings->openCLDevices.clear();
    settings->metalDevices.clear();
    for (int i = 0; i < mOpenCLDevices.size(); ++i)
        if (mOpenCLBoxes[i]->isChecked())
            settings->openCLDevices.push_back(mOpenCLDevices[i]);
    for (int i = 0; i < mMetalDevices.size(); ++i)
        if (mMetalBoxes[i]->isChecked())
            settings->metalDevices.push_back(mMetalDevices[i]);
    // A mode without a ticked device is stored as off, and the notice is shown.
    if (settings->openCLEnabled && settings->openCLDevices.empty()) {
        settings->openCLEnabled = false;
        restart = true;
    }
    if (settings->metalEnabled && settings->metalDevices.empty()) {
        settings->metalEnabled = false;
        restart = true;
    }

    // Taken from the selection as it stands now: the summary of set-up may be "none" or of another mode.
    checkSelectedDevices(0);
    std::uint64_t const smallest = currentSmallest();
    // Without a ticked device, or with less than 3072 MiB on the smallest, base is 0 and the
    // stored limit stays as it is.
    std::uint64_t const base = smallest != kNoDevice && smallest > 3071 ? smallest : 0;
    bool const changed = mReserveSlider->value() != mReserveShown || smallest != mSmallestShown;
    if (base > 0 && changed) {
        // With 8192 MiB and the slider at 2, 6144 MiB remain and 6442450944 bytes are stored.
        // Comparing base with reserved first keeps the unsigned subtraction from wrapping.
        std::uint64_t const reserved = 1024ull * static_cast<std::uint64_t>(mReserveSlider->value());
        std::int64_t const limit = static_cast<std::int64_t>((base > reserved ? base - reserved : 0) * kMiB);
        if (limit != settings->maxGpuMemory) {
            settings->maxGpuMemory = limit;
            Logger::Instance().log(8, "Set GPU Memory preferences to %lld Bytes", static_cast<long long>(limit));
        }
    }

    // The cache limit reaches a running context at once; changes of frame count, mode or devices
    // go with the restart notice instead.
    if (auto const timeline = TimelineContext::shared(); timeline && timeline->imageProcessingContext)
        timeline->imageProcessingContext->setMaxMemory(static_cast<std::uint64_t>(settings->maxMemory));
    settings->simultaneousRenders = mFramesSlider->value();

    // Shown after the settings are written, as exec holds up this method until the box is closed.
    if (restart) {
        TovaMessageBox* box = TovaWidgetFactory::newMessageBox(
            tr("Pellix Pro needs to be restarted before these settings will take effect."), tr("Notification"));
        box->setModal(true);
        box->exec();
        delete box;
    }
}
