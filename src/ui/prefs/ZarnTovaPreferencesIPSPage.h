/*
 * Declares a Qt settings page that is built, filled and read back in separate steps through the
 * page interface it implements. OpenCL and Metal each have their own grid, check boxes, device
 * records and summary, so both sets keep their state side by side while the current mode decides
 * which one counts. Slider slots react to edits, and the last shown reserve and device size are
 * remembered for comparison.
 */
#pragma once

#include "frames/GpuDeviceSelection.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <boost/shared_ptr.hpp>

#include <QList>
#include <QWidget>

#include <cstdint>

// Forward declarations are enough for types used here only through pointers or shared_ptr; code
// that calls into them needs the real headers.
class ImageProcessingSettings;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QStackedWidget;
class TovaSlider;

// The "System" page: cached-frames memory, frames processed at once, GPU memory left to other programs,
// the rendering engine and its devices as the OpenCL and Metal layers list them.
class ZarnTovaPreferencesIPSPage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    enum GpuMode
    {
        GpuDisabled = 0,
        GpuOpenCL = 1,
        GpuMetal = 2
    };

    explicit ZarnTovaPreferencesIPSPage(QWidget* parent = nullptr);
    ~ZarnTovaPreferencesIPSPage() override;

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("System"); }
    void createWidgets() override;
    // A QWidget has no layout until one is set, so the layout doubles as the built flag, and
    // createWidgets() has to install one.
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;

    void setupOpenCLWidget(boost::shared_ptr<ImageProcessingSettings> settings);
    void setupMetalWidget(boost::shared_ptr<ImageProcessingSettings> settings);
    void addToOpenCLGrid(int row, OpenCL::Context::CL_DEVICE_ID_NAME device);
    void addToMetalGrid(int row, Metal::structMetalDeviceInfo const& device);

    void checkSelectedDevices(int unused);
    void setGpuDecodeOptions(int unused);
    // The amount is in MiB, so even a 32-bit unsigned long reaches 4 PiB.
    void setMaxGpuMemory(unsigned long memoryMiB);

    // The widget pointers start as null, so callers need areWidgetsCreated() to be true before
    // they use what these getters return.
    TovaSlider* memorySlider() const { return mMemorySlider; }
    QLabel* memoryLabel() const { return mMemoryValue; }
    TovaSlider* framesSlider() const { return mFramesSlider; }
    QLabel* framesLabel() const { return mFramesValue; }
    TovaSlider* reserveSlider() const { return mReserveSlider; }
    QLabel* reserveLabel() const { return mReserveValue; }
    QComboBox* modeBox() const { return mMode; }
    QStackedWidget* deviceStack() const { return mStack; }
    QGridLayout* openCLGrid() const { return mOpenCLGrid; }
    QGridLayout* metalGrid() const { return mMetalGrid; }
    QList<QCheckBox*> const& openCLCheckBoxes() const { return mOpenCLBoxes; }
    QList<QCheckBox*> const& metalCheckBoxes() const { return mMetalBoxes; }
    int autoSelectedIndex() const { return mAutoSelected; }

    // All 64 bits set, the largest value the type holds, so a search for the minimum can start
    // from it and any real size replaces it.
    static constexpr std::uint64_t kNoDevice = ~std::uint64_t(0);

public slots:
    void onCpuMemorySliderChanged(int value);
    void onGpuMemorySliderChanged(int value);
    void onRenderSliderChanged(int value);

private:
    // The defaults are the result for no devices at all: taking the minimum of smallestMiB and a
    // first device of 8192 MiB gives 8192.
    struct Summary
    {
        bool any = false;
        int count = 0;
        std::uint64_t smallestMiB = kNoDevice;
    };

    int mode() const;
    // The smallest checked device of the current mode, kNoDevice when none or the GPU is off.
    std::uint64_t currentSmallest() const;
    // Grid and box list come in as arguments, so one method can serve both OpenCL and Metal; the
    // description is a copy that may be changed without touching the caller's text.
    void addDeviceRow(QGridLayout* grid, QList<QCheckBox*>& boxes, int row, QString const& name,
                      QString description, std::uint64_t memoryMiB);
    static void showNoDevices(QGridLayout* grid, QString const& text);

    QLabel* mMemoryTitle = nullptr;
    TovaSlider* mMemorySlider = nullptr;
    QLabel* mMemoryValue = nullptr;
    QLabel* mReserveTitle = nullptr;
    TovaSlider* mReserveSlider = nullptr;
    QLabel* mReserveValue = nullptr;
    TovaSlider* mFramesSlider = nullptr;
    QLabel* mFramesValue = nullptr;
    // The list holds plain pointers, so clearing or destroying it deletes none of the boxes.
    QList<QCheckBox*> mOpenCLBoxes;
    QList<OpenCLDeviceInfo> mOpenCLDevices;
    QGridLayout* mOpenCLGrid = nullptr;
    QList<QCheckBox*> mMetalBoxes;
    QList<MetalDeviceInfo> mMetalDevices;
    QGridLayout* mMetalGrid = nullptr;
    QGroupBox* mDeviceGroup = nullptr;
    Summary mOpenCLSummary;
    Summary mMetalSummary;
    // Starts at -1, which no list index can equal.
    int mAutoSelected = -1;
    // The reserve and the smallest chosen device as shown: the slider's whole-GiB steps cannot show every
    // stored limit, so the limit is written again only when either of them changed.
    int mReserveShown = -1;
    std::uint64_t mSmallestShown = 0;
    QStackedWidget* mStack = nullptr;
    QComboBox* mMode = nullptr;
};
