/*
 * Builds the widgets and texts for a settings page: slider rows, and a grid of GPU devices with
 * one tick box per row. Grid rows, tick boxes and the caller's device records are matched by
 * position alone, so they must be filled in the same order. addDeviceRow decides from the memory
 * size whether a box can be ticked, and checkStored relies on that when it restores a stored
 * choice. The functions keep no state; what they build is handed back or put into the caller's
 * grid.
 */
#include "ui/prefs/GpuDeviceRows.h"

#include "platform/os/UsableCpuCount.h"

#include "ui/widgets/TovaSlider.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include <thread>

namespace GpuDeviceRows {

namespace {

// Free functions have no class to lend them a translation context, so the texts are looked up
// under this fixed one; translations must be filed under the same name.
QString tr(char const* text)
{
    return QCoreApplication::translate("GpuDeviceRows", text);
}

} // namespace

int hardwareThreads()
{
    return static_cast<int>(zarn::os::usableCpuCount());
}

// The cast cuts off the fraction, so adding 0.5 first makes it round: 1572864 bytes are 1.5 MiB,
// become 2.0 and give 2. A card reporting 2047.6 MiB comes out as 2048.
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

// The row has no parent yet; the caller must add it to a layout, which then owns it. The stretch
// at the end keeps slider and value together on the left.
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

QString memoryText(int gib)
{
    return tr("%1GB").arg(static_cast<double>(gib), 0, 'f', 2);
}

QString renderText(int count)
{
    QString text = QString::number(count);
    // Only a count above the limit gets the note: with 16 threads, 16 stays plain and 17 carries
    // it.
    if (count > hardwareThreads())
        text += tr("\nNote: Setting this to a value greater than the number of CPU Cores can impact system "
                   "usability.");
    return text;
}

QScrollArea* scrolled(QGridLayout* grid, QWidget* parent)
{
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(15, 15, 15, 15);
    auto* inner = new QWidget;
    // Installing the grid makes its widgets children of the inner widget, and the scroll area then
    // owns that widget, so deleting the area deletes the rows too.
    inner->setLayout(grid);
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setStyleSheet(QStringLiteral("background-color:transparent;"));
    area->setWidget(inner);
    return area;
}

void addDeviceRow(QWidget* owner, QGridLayout* grid, QList<QCheckBox*>& boxes, int row, QString const& name,
                  QString description, std::uint64_t memoryMiB)
{
    // Both limits are in MiB: 2047 is not usable, 2048 to 6143 is usable with a warning, and 6144
    // gets no note.
    bool const usable = memoryMiB > 2047;
    bool const warning = usable && memoryMiB < 6144;
    if (!usable)
        description += tr("\n------ Not Usable -----\nGraphics Card does not meet minimum requirements - 2GB or "
                          "higher is required.");
    else if (warning)
        description += tr("\n------ Warning -----\nFor best performance a graphics card with 6GB or higher is "
                          "needed.");
    auto* box = new QCheckBox(QStringLiteral("   "), owner);
    box->setCheckable(usable);
    box->setEnabled(usable);
    // Appended for unusable devices too, so that a box's index stays equal to its device's row.
    boxes.append(box);
    // The name is filled in last, so a percent sign followed by a digit inside it is not taken for
    // a placeholder.
    auto* nameLabel = new QLabel(QStringLiteral("%1) %2  ").arg(row + 1).arg(name), owner);
    auto* descriptionLabel = new QLabel(description, owner);
    if (!usable) {
        QString const red = QStringLiteral("QLabel {color : #FF0000; }");
        nameLabel->setStyleSheet(red);
        descriptionLabel->setStyleSheet(red);
    } else if (warning) {
        descriptionLabel->setStyleSheet(QStringLiteral("QLabel {color : orange; }"));
    }
    grid->addWidget(box, row, 0, Qt::AlignTop);
    grid->addWidget(nameLabel, row, 1, Qt::AlignTop);
    grid->addWidget(descriptionLabel, row, 2, Qt::AlignTop);
    // Column 3 holds nothing; it takes the spare width so that the three filled columns stay
    // together on the left.
    grid->setColumnStretch(3, 50);
}

QString openCLDescription(OpenCL::Context::CL_DEVICE_ID_NAME const& device, std::uint64_t memoryMiB)
{
    return tr("Compute Units: %1\nDevice Version: %2\nDriver Version: %3\nMemory: %4GB")
        .arg(device.computeUnits)
        .arg(QString::fromStdString(device.deviceVersion))
        .arg(QString::fromStdString(device.driverVersion))
        .arg(static_cast<double>(memoryMiB) / 1024.0, 0, 'f', 1);
}

// The row is stored as the device index, so rows must be numbered in the order of the device list.
// The memory size is kept in MiB, not bytes.
OpenCLDeviceInfo openCLInfo(int row, OpenCL::Context::CL_DEVICE_ID_NAME const& device, std::uint64_t memoryMiB)
{
    OpenCLDeviceInfo info;
    info.deviceIndex = row;
    info.memorySize = memoryMiB;
    info.deviceName = device.name;
    info.platformName = device.platformName;
    return info;
}

// GPU-type devices are compared among themselves first: a CPU device with 64 units at index 0
// loses to a GPU with 32 at index 1, and the result is 1.
int defaultOpenCLDevice(std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> const& devices)
{
    int choice = mostComputeUnits(devices, [](auto const& d) {
        return std::pair<bool, std::uint64_t>((d.deviceType & CL_DEVICE_TYPE_GPU) != 0, d.computeUnits);
    });
    if (choice < 0)
        choice = mostComputeUnits(devices, [](auto const& d) {
            return std::pair<bool, std::uint64_t>(true, d.computeUnits);
        });
    // 0 also comes back for an empty list, so the result is not proof that a device exists.
    return choice < 0 ? 0 : choice;
}

void showNoDevices(QGridLayout* grid, QString const& text)
{
    grid->addWidget(new QLabel(text), 0, 0);
}

template <typename Record>
bool checkStored(QList<Record> const& listed, QList<QCheckBox*> const& boxes, std::vector<Record> const& stored)
{
    bool found = false;
    for (int i = 0; i < listed.size(); ++i) {
        if (holds(stored, listed[i])) {
            // A stored device that cannot be ticked stays unticked but still counts as found, so
            // false means that no stored device is in the list at all.
            if (boxes[i]->isCheckable())
                boxes[i]->setChecked(true);
            found = true;
        }
    }
    return found;
}

// The template's body is visible only here, so each record type used elsewhere needs its own
// instantiation; without it the program does not link.
template bool checkStored(QList<OpenCLDeviceInfo> const&, QList<QCheckBox*> const&,
                          std::vector<OpenCLDeviceInfo> const&);
template bool checkStored(QList<MetalDeviceInfo> const&, QList<QCheckBox*> const&,
                          std::vector<MetalDeviceInfo> const&);

} // namespace GpuDeviceRows
