/*
 * Builds the image processing page, fills it from the settings and the devices found, and writes
 * the choices back, asking for a restart where one is needed. The calls go createWidgets(),
 * setupWidgets(), apply(); the last two do nothing while the controls are missing. Each engine has
 * a grid, a list of check boxes and a list of device records that grow together, so one index
 * means the same device in all of them. The engine combo drives the stacked pages, and its current
 * row is the mode that the rest of the code asks for. A summary of the checked devices, rebuilt on
 * demand, gives the smallest memory, from which the reserve slider and the stored GPU limit are
 * worked out.
 */
#include "prefs/ui/ZarnTovaPreferencesIPSPage.h"

#include "core/Logger.h"
#include "core/SystemMemory.h"
#include "imaging/core/Context.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "timeline/TimelineContext.h"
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

std::uint64_t const kGiB = 1ull << 30;
std::uint64_t const kMiB = 1ull << 20;

// hardware_concurrency() may return 0 when the count is unknown; the floor of 1 keeps the frames
// slider's range, 1 to four times this, valid.
int hardwareThreads()
{
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Rounds to the nearest MiB instead of cutting off: 2147000000 bytes is about 2047.54 MiB and
// becomes 2048, which passes the 2 GB test in addDeviceRow().
std::uint64_t toMiB(std::uint64_t bytes)
{
    return static_cast<std::uint64_t>(static_cast<float>(bytes) / 1024.0f / 1024.0f + 0.5f);
}

TovaSlider* newSlider(QWidget* parent, int minimum, int maximum)
{
    auto* slider = new TovaSlider(parent, true);
    slider->setOrientation(Qt::Horizontal);
    slider->setFixedWidth(150);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}

// The stretch at the end takes the spare width, so slider and value stay together on the left.
QHBoxLayout* sliderRow(TovaSlider* slider, QLabel* value)
{
    auto* row = new QHBoxLayout;
    row->addWidget(slider);
    row->addWidget(value);
    row->addStretch();
    return row;
}

void setTip(QString const& tip, std::initializer_list<QWidget*> widgets)
{
    for (QWidget* widget : widgets)
        widget->setToolTip(tip);
}

// The grid must not belong to a widget yet: the inner widget takes it over, and the scroll area in
// turn takes the inner widget. Rows can still be added to the grid later, as set-up does.
QScrollArea* scrolled(QGridLayout* grid, QWidget* parent)
{
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(15, 15, 15, 15);
    auto* inner = new QWidget;
    inner->setLayout(grid);
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setStyleSheet(QStringLiteral("background-color:transparent;"));
    area->setWidget(inner);
    return area;
}

// What counts as the same device is decided by the record's own sameDevice(). Set-up uses this to
// check boxes, and apply() to see whether a box differs from the settings.
template <typename Record> bool holds(std::vector<Record> const& stored, Record const& record)
{
    return std::any_of(stored.begin(), stored.end(), [&](Record const& s) { return s.sameDevice(record); });
}

// Checks the boxes of the listed devices the settings hold; false when none of them is listed.
template <typename Record>
bool checkStored(QList<Record> const& listed, QList<QCheckBox*> const& boxes, std::vector<Record> const& stored)
{
    bool found = false;
    for (int i = 0; i < listed.size(); ++i) {
        if (holds(stored, listed[i])) {
            if (boxes[i]->isCheckable())
                boxes[i]->setChecked(true);
            // Counts as found even when the box cannot be checked, so a stored device with too
            // little memory still keeps set-up from choosing another one.
            found = true;
        }
    }
    return found;
}

// The first of the most compute units among the candidates, -1 when none reports any.
template <typename List, typename Take>
int mostComputeUnits(List const& list, Take const& take)
{
    int best = -1;
    std::uint64_t units = 0;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        auto const [candidate, count] = take(list[static_cast<std::size_t>(i)]);
        // The strict comparison keeps the earlier device on a tie and passes over a count of 0:
        // counts of 16, 32 and 32 give index 1.
        if (candidate && count > units) {
            units = count;
            best = i;
        }
    }
    return best;
}

} // namespace

ZarnTovaPreferencesIPSPage::ZarnTovaPreferencesIPSPage(QWidget* parent) : QWidget(parent) {}

ZarnTovaPreferencesIPSPage::~ZarnTovaPreferencesIPSPage() = default;

void ZarnTovaPreferencesIPSPage::createWidgets()
{
    if (areWidgetsCreated())
        return;
    auto* layout = new QVBoxLayout;

    mMemoryTitle = new QLabel(tr("System Cached Frames Memory Limit"), this);
    // Whole GiB, rounded down, so 15.9 GiB gives a maximum of 15. The floor of 1 keeps the maximum
    // from falling below the slider's minimum.
    int const ramGiB = static_cast<int>(std::max<std::uint64_t>(1, getMaximumRam() / kGiB));
    mMemorySlider = newSlider(this, 1, ramGiB);
    mMemoryValue = new QLabel(tr("GB"), this);
    mMemoryValue->setMaximumWidth(60);
    // Connected before the value is set, so that moving to 2 also writes the label, as "2.00GB".
    connect(mMemorySlider, &QSlider::valueChanged, this, &ZarnTovaPreferencesIPSPage::onCpuMemorySliderChanged);
    mMemorySlider->setValue(2);
    setTip(tr("Sets the maximum amount of system memory to use for cached video frames"),
           {mMemorySlider, mMemoryTitle, mMemoryValue});
    layout->addWidget(mMemoryTitle);
    layout->addLayout(sliderRow(mMemorySlider, mMemoryValue));

    layout->addWidget(new QLabel(tr("Number of Simultaneous Frames to Process"), this));
    mFramesSlider = newSlider(this, 1, 4 * hardwareThreads());
    // The text is given by hand because the slider already stands at its minimum of 1 before the
    // connection is made, and no signal will announce it.
    mFramesValue = new QLabel(QStringLiteral("1"), this);
    connect(mFramesSlider, &QSlider::valueChanged, this, &ZarnTovaPreferencesIPSPage::onRenderSliderChanged);
    layout->addLayout(sliderRow(mFramesSlider, mFramesValue));

    mReserveTitle = new QLabel(tr("Additional GPU memory to reserve for other applications"), this);
    mReserveSlider = newSlider(this, 0, 8);
    mReserveSlider->setValue(0);
    mReserveValue = new QLabel(tr("GB"), this);
    mReserveValue->setMaximumWidth(70);
    connect(mReserveSlider, &QSlider::valueChanged, this, &ZarnTovaPreferencesIPSPage::onGpuMemorySliderChanged);
    setTip(tr("Sets the additional GPU memory, on each video card, to attempt to reserve for other applications"),
           {mReserveSlider, mReserveTitle, mReserveValue});
    // The reserve controls start disabled; setMaxGpuMemory() enables them once a selected device
    // has enough memory.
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
    // The order of these items is the order of the stacked pages and of the mode values. A new
    // engine needs the same position in all three.
    mMode->addItems({tr("Disable GPU"), tr("OpenCL"), tr("Metal")});
    gpu->addWidget(mMode, 0, Qt::AlignHCenter);
    setTip(tr("Chooses the rendering engine that Pellix Pro uses for processing"), {modeLabel, mMode});

    mDeviceGroup = new QGroupBox(this);
    mDeviceGroup->setAlignment(Qt::AlignLeft);
    mStack = new QStackedWidget(mDeviceGroup);
    // Page 0 belongs to "Disable GPU"; the two device grids follow as pages 1 and 2.
    mStack->addWidget(new QLabel(tr("DISABLED"), mStack));
    static_cast<QLabel*>(mStack->widget(0))->setAlignment(Qt::AlignCenter);
    mOpenCLGrid = new QGridLayout;
    mMetalGrid = new QGridLayout;
    mStack->addWidget(scrolled(mOpenCLGrid, mStack));
    mStack->addWidget(scrolled(mMetalGrid, mStack));
    auto* groupLayout = new QVBoxLayout;
    groupLayout->addWidget(mStack);
    mDeviceGroup->setLayout(groupLayout);
    // The combo and the stack both start at 0, so they agree before the first signal. Later
    // changes, including those set-up makes from the settings, bring up the matching page.
    connect(mMode, QOverload<int>::of(&QComboBox::currentIndexChanged), mStack, &QStackedWidget::setCurrentIndex);
    gpu->addWidget(mDeviceGroup);
    gpu->addStretch();
    layout->addLayout(gpu);
    setLayout(layout);
}

void ZarnTovaPreferencesIPSPage::onCpuMemorySliderChanged(int value)
{
    mMemoryValue->setText(tr("%1GB").arg(static_cast<double>(value), 0, 'f', 2));
}

void ZarnTovaPreferencesIPSPage::onGpuMemorySliderChanged(int value)
{
    mReserveValue->setText(tr("%1GB").arg(static_cast<double>(value), 0, 'f', 2));
}

void ZarnTovaPreferencesIPSPage::onRenderSliderChanged(int value)
{
    QString text = QString::number(value);
    // With 8 hardware threads the slider runs to 32, and the note appears from 9 upwards.
    if (value > hardwareThreads())
        text += tr("\nNote: Setting this to a value greater than the number of CPU Cores can impact system "
                   "usability.");
    mFramesValue->setText(text);
}

void ZarnTovaPreferencesIPSPage::addDeviceRow(QGridLayout* grid, QList<QCheckBox*>& boxes, int row,
                                              QString const& name, QString description, std::uint64_t memoryMiB)
{
    // Three tiers, in MiB: 2047 is not usable, 2048 to 6143 is usable with a warning, and 6144 or
    // more gets no remark.
    bool const usable = memoryMiB > 2047;
    bool const warning = usable && memoryMiB < 6144;
    if (!usable)
        description += tr("\n------ Not Usable -----\nGraphics Card does not meet minimum requirements - 2GB or "
                          "higher is required.");
    else if (warning)
        description += tr("\n------ Warning -----\nFor best performance a graphics card with 6GB or higher is "
                          "needed.");
    auto* box = new QCheckBox(QStringLiteral("   "), this);
    // A device below the minimum keeps its row, in red, but its box can neither be checked nor
    // enabled, so it never enters the stored selection.
    box->setCheckable(usable);
    box->setEnabled(usable);
    // Appended for unusable devices too; leaving them out would shift the later boxes against the
    // device records.
    boxes.append(box);
    auto* nameLabel = new QLabel(QStringLiteral("%1) %2  ").arg(row + 1).arg(name), this);
    auto* descriptionLabel = new QLabel(description, this);
    if (!usable) {
        QString const red = QStringLiteral("QLabel {color : #FF0000; }");
        nameLabel->setStyleSheet(red);
        descriptionLabel->setStyleSheet(red);
    } else if (warning) {
        descriptionLabel->setStyleSheet(QStringLiteral("QLabel {color : orange; }"));
    }
    grid->addWidget(box, row, 0);
    grid->addWidget(nameLabel, row, 1);
    grid->addWidget(descriptionLabel, row, 2);
    // Column 3 holds nothing and takes the spare width, which keeps the three filled columns
    // packed to the left.
    grid->setColumnStretch(3, 50);
}

void ZarnTovaPreferencesIPSPage::addToOpenCLGrid(int row, OpenCL::Context::CL_DEVICE_ID_NAME device)
{
    // MiB from here on: the record's memorySize, the limits in addDeviceRow() and the summary all
    // use it. Only the text divides by 1024, so 8192 shows as "8.0GB".
    std::uint64_t const memory = toMiB(device.globalMemSize);
    QString const description = tr("Compute Units: %1\nDevice Version: %2\nDriver Version: %3\nMemory: %4GB")
                                    .arg(device.computeUnits)
                                    .arg(QString::fromStdString(device.deviceVersion))
                                    .arg(QString::fromStdString(device.driverVersion))
                                    .arg(static_cast<double>(memory) / 1024.0, 0, 'f', 1);
    addDeviceRow(mOpenCLGrid, mOpenCLBoxes, row, QString::fromStdString(device.name), description, memory);
    OpenCLDeviceInfo info;
    // The row is also the device's place in the engine's list, so rows must be added in that
    // order, starting from 0.
    info.deviceIndex = row;
    info.memorySize = memory;
    info.deviceName = device.name;
    info.platformName = device.platformName;
    mOpenCLDevices.append(info);
}

void ZarnTovaPreferencesIPSPage::addToMetalGrid(int row, Metal::structMetalDeviceInfo const& device)
{
    std::uint64_t const memory = toMiB(device.memory);
    QString const description = tr("Compute Units: %1\nMemory: %2GB")
                                    .arg(device.computeUnits)
                                    .arg(static_cast<double>(memory) / 1024.0, 0, 'f', 1);
    // Adds the box, and the record appended below completes the pair; both steps must happen once
    // per device, or boxes and records no longer match by index.
    addDeviceRow(mMetalGrid, mMetalBoxes, row, QString::fromStdString(device.name), description, memory);
    MetalDeviceInfo info;
    info.deviceIndex = row;
    info.memorySize = memory;
    info.deviceName = device.name;
    mMetalDevices.append(info);
}

void ZarnTovaPreferencesIPSPage::showNoDevices(QGridLayout* grid, QString const& text)
{
    // Cell 0, 0 is free because this is called only when the device list is empty; the layout
    // gives the label its parent.
    grid->addWidget(new QLabel(text), 0, 0);
}

void ZarnTovaPreferencesIPSPage::setupOpenCLWidget(boost::shared_ptr<ImageProcessingSettings> settings)
{
    OpenCL::Context context;
    if (context.devices().empty())
        context.initPreContextInfo(false);
    std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> const devices = context.devices();
    int row = 0;
    for (auto const& device : devices)
        addToOpenCLGrid(row++, device);
    // row now equals the number of devices, so the stretch goes to the empty row after the last
    // one and pushes the list to the top.
    mOpenCLGrid->setRowStretch(row, 50);
    // Has to come before setGpuDecodeOptions() below, which looks only at the boxes of the current
    // mode.
    if (settings->openCLEnabled)
        mMode->setCurrentIndex(GpuOpenCL);

    bool const found = checkStored(mOpenCLDevices, mOpenCLBoxes, settings->openCLDevices);
    // A device is picked automatically only when OpenCL is on and none of the stored devices is
    // listed, for instance after a graphics card was replaced.
    if (!devices.empty() && !found && settings->openCLEnabled) {
        int choice = mostComputeUnits(devices, [](auto const& d) {
            return std::pair<bool, std::uint64_t>((d.deviceType & CL_DEVICE_TYPE_GPU) != 0, d.computeUnits);
        });
        // The first pass considers GPUs only. If none reports compute units, devices of any type
        // are considered, and if that fails too the first row is taken.
        if (choice < 0)
            choice = mostComputeUnits(devices, [](auto const& d) {
                return std::pair<bool, std::uint64_t>(true, d.computeUnits);
            });
        if (choice < 0)
            choice = 0;
        if (mOpenCLBoxes[choice]->isCheckable())
            mOpenCLBoxes[choice]->setChecked(true);
        // Remembered so that apply() does not take this box, which differs from the settings
        // without the user's doing, as a change that needs a restart.
        mAutoSelected = choice;
    }
    // Runs after the boxes are checked, since the summary and the reserve slider's range are
    // worked out from them.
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
    // Metal is set up after OpenCL, so if the settings have both engines on, the page ends up in
    // Metal mode.
    if (settings->metalEnabled)
        mMode->setCurrentIndex(GpuMetal);

    bool const found = checkStored(mMetalDevices, mMetalBoxes, settings->metalDevices);
    if (!devices.empty() && !found && settings->metalEnabled) {
        int choice = mostComputeUnits(devices, [](auto const& d) {
            return std::pair<bool, std::uint64_t>(
                true, static_cast<std::uint64_t>(std::max<std::int64_t>(0, d.computeUnits)));
        });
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
    // Before the controls exist there is no combo to ask, and the mode counts as disabled.
    return mMode ? mMode->currentIndex() : GpuDisabled;
}

void ZarnTovaPreferencesIPSPage::checkSelectedDevices(int)
{
    // Both summaries are cleared first, so that after a change of mode the other engine's figures
    // do not linger. With the GPU disabled both stay empty.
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
        if (!box->isEnabled() || !box->isChecked())
            continue;
        std::uint64_t const memory =
            mode() == GpuOpenCL ? mOpenCLDevices[i].memorySize : mMetalDevices[i].memorySize;
        summary->any = true;
        ++summary->count;
        // The smallest device sets the limit for all: checked devices of 8192 and 4096 MiB give
        // 4096.
        summary->smallestMiB = std::min(summary->smallestMiB, memory);
    }
}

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
    // "No device" is turned into 0 before the cast, and 0 leads setMaxGpuMemory() to disable the
    // reserve controls.
    setMaxGpuMemory(smallest == kNoDevice ? 0 : static_cast<unsigned long>(smallest));
}

void ZarnTovaPreferencesIPSPage::setMaxGpuMemory(unsigned long memoryMiB)
{
    bool const usable = (mode() == GpuOpenCL || mode() == GpuMetal) && memoryMiB > 3072;
    for (QWidget* widget : {static_cast<QWidget*>(mReserveTitle), static_cast<QWidget*>(mReserveSlider),
                            static_cast<QWidget*>(mReserveValue)})
        widget->setEnabled(usable);
    if (usable) {
        // Keeps 3 GiB out of reach of the reserve: 8192 MiB gives a range of 0 to 5, and 4096 MiB
        // gives 0 to 1. The test above ensures at least 3 whole GiB, so the maximum cannot be
        // negative.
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
    // These calls must precede the reserve calculation below: they fill the device summaries and
    // set the reserve slider's maximum, and both are read there.
    setupOpenCLWidget(settings);
    setupMetalWidget(settings);

    std::uint64_t const smallest = mode() == GpuMetal ? mMetalSummary.smallestMiB : mOpenCLSummary.smallestMiB;
    // The settings keep the limit in bytes, while the slider shows what is left over: with 8192
    // MiB on the smallest device and a stored limit of 6144 MiB, the reserve is 2.
    std::uint64_t const limitMiB = static_cast<std::uint64_t>(std::max<std::int64_t>(0, settings->maxGpuMemory)) / kMiB;
    std::uint64_t const reserve = smallest >= limitMiB ? (smallest - limitMiB) / 1024 : kNoDevice;
    mReserveSlider->setValue(static_cast<int>(
        std::min<std::uint64_t>(reserve, static_cast<std::uint64_t>(mReserveSlider->maximum()))));
}

void ZarnTovaPreferencesIPSPage::apply(ZarnTovaPreferences& preferences)
{
    auto const settings = preferences.getImageProcessingSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    settings->maxMemory = static_cast<std::int64_t>(static_cast<std::uint64_t>(mMemorySlider->value()) * kGiB);
    // Compared here, before the new value is written further down; after that the two would always
    // be equal.
    bool restart = settings->simultaneousRenders != mFramesSlider->value();
    int const chosen = mode();
    // Turning an engine on that was off needs a restart, and so does disabling the GPU while any
    // engine, CUDA included, was on.
    if ((chosen == GpuOpenCL && !settings->openCLEnabled) || (chosen == GpuMetal && !settings->metalEnabled) ||
        (chosen == GpuDisabled && (settings->openCLEnabled || settings->cudaEnabled || settings->metalEnabled)))
        restart = true;
    // Must run before the stored lists are cleared below, since it compares each box with what the
    // settings held until now.
    for (int i = 0; i < mOpenCLDevices.size(); ++i)
        if (mOpenCLBoxes[i]->isChecked() != holds(settings->openCLDevices, mOpenCLDevices[i]) && i != mAutoSelected)
            restart = true;
    for (int i = 0; i < mMetalDevices.size(); ++i)
        if (mMetalBoxes[i]->isChecked() != holds(settings->metalDevices, mMetalDevices[i]) && i != mAutoSelected)
            restart = true;

    settings->openCLEnabled = chosen == GpuOpenCL;
    settings->metalEnabled = chosen == GpuMetal;
    settings->cudaEnabled = false;
    settings->openCLDevices.clear();
    settings->metalDevices.clear();
    // Both engines' boxes are stored whatever the mode, so the choice made for the engine not in
    // use is kept. Stored devices that are no longer listed drop out.
    for (int i = 0; i < mOpenCLDevices.size(); ++i)
        if (mOpenCLBoxes[i]->isChecked())
            settings->openCLDevices.push_back(mOpenCLDevices[i]);
    for (int i = 0; i < mMetalDevices.size(); ++i)
        if (mMetalBoxes[i]->isChecked())
            settings->metalDevices.push_back(mMetalDevices[i]);
    // An engine without a checked device is switched off again, even though the combo still shows
    // it.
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
    // Up to 3071 MiB, or with no device selected, the base is 0 and the stored GPU limit stays as
    // it was.
    std::uint64_t const base = smallest != kNoDevice && smallest > 3071 ? smallest : 0;
    if (base > 0) {
        std::uint64_t const reserved = 1024ull * static_cast<std::uint64_t>(mReserveSlider->value());
        // With 8192 MiB and a reserve of 2, this gives 6144 MiB, or 6442450944 bytes. The
        // comparison keeps the unsigned subtraction from wrapping if the reserve is the larger.
        std::int64_t const limit = static_cast<std::int64_t>((base > reserved ? base - reserved : 0) * kMiB);
        if (limit != settings->maxGpuMemory) {
            settings->maxGpuMemory = limit;
            Logger::Instance().log(8, "Set GPU Memory preferences to %lld Bytes", static_cast<long long>(limit));
        }
    }

    // The system memory limit is passed to the running context at once, if there is one, which is
    // why changing it does not ask for a restart.
    if (auto const timeline = TimelineContext::shared(); timeline && timeline->imageProcessingContext)
        timeline->imageProcessingContext->setMaxMemory(static_cast<std::uint64_t>(settings->maxMemory));
    settings->simultaneousRenders = mFramesSlider->value();

    // By now the settings have been changed, so the message only informs. exec() returns when the
    // user closes it, and only then is the box deleted.
    if (restart) {
        TovaMessageBox* box = TovaWidgetFactory::newMessageBox(
            tr("Pellix Pro needs to be restarted before these settings will take effect."), tr("Notification"));
        box->setModal(true);
        box->exec();
        delete box;
    }
}
