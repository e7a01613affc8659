#pragma once

#include "frames/GpuDeviceSelection.h"
#include "imaging/opencl/Context.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QWidget;
class TovaSlider;

// The memory and render sliders and the device grid the system settings of both programs' preferences share.
namespace GpuDeviceRows {

int hardwareThreads();
// Bytes to MiB, halves rounded up.
std::uint64_t toMiB(std::uint64_t bytes);

// Horizontal, 150 px, step 1, ticks below; wheel only when focused.
TovaSlider* newSlider(QWidget* parent, int minimum, int maximum);
QHBoxLayout* sliderRow(TovaSlider* slider, QLabel* value);
void setTip(QString const& tip, std::initializer_list<QWidget*> widgets);
// "8.00GB" for 8.
QString memoryText(int gib);
// The count, with the note about CPU cores when it exceeds the hardware threads.
QString renderText(int count);

// A resizable, transparent scroll area over the grid (spacing and margins 15).
QScrollArea* scrolled(QGridLayout* grid, QWidget* parent);

// One device row: tick, "n) name", description with the not-usable or warning note. Below 2 GiB the
// device cannot be ticked; below 6 GiB it carries the warning.
void addDeviceRow(QWidget* owner, QGridLayout* grid, QList<QCheckBox*>& boxes, int row, QString const& name,
                  QString description, std::uint64_t memoryMiB);
QString openCLDescription(OpenCL::Context::CL_DEVICE_ID_NAME const& device, std::uint64_t memoryMiB);
OpenCLDeviceInfo openCLInfo(int row, OpenCL::Context::CL_DEVICE_ID_NAME const& device, std::uint64_t memoryMiB);
// The GPU-type device with the most compute units, else any device with the most, else 0; the first wins a tie.
int defaultOpenCLDevice(std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> const& devices);
void showNoDevices(QGridLayout* grid, QString const& text);

template <typename Record> bool holds(std::vector<Record> const& stored, Record const& record)
{
    return std::any_of(stored.begin(), stored.end(), [&](Record const& s) { return s.sameDevice(record); });
}

// Ticks the listed devices the settings hold; false when none of them is listed.
template <typename Record>
bool checkStored(QList<Record> const& listed, QList<QCheckBox*> const& boxes, std::vector<Record> const& stored);

// The first of the most compute units among the candidates, -1 when none reports any.
template <typename List, typename Take> int mostComputeUnits(List const& list, Take const& take)
{
    int best = -1;
    std::uint64_t units = 0;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        auto const [candidate, count] = take(list[static_cast<std::size_t>(i)]);
        if (candidate && count > units) {
            units = count;
            best = i;
        }
    }
    return best;
}

} // namespace GpuDeviceRows
