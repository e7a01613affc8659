#pragma once

#include "frames/GpuDeviceSelection.h"
#include "imaging/opencl/Context.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class StandalonePlayerPreferences;
class TovaDropDown;
class TovaSlider;

// Edits the player's settings: logging and frame-rate readout, cached-frames memory, frames processed at
// once and the OpenCL devices, the master sidecar folder, snapshots and automatic updates. `apply` writes
// the values back; the window saves afterwards.
class VideoPlayerPrefsDialog : public QDialog
{
    Q_OBJECT
public:
    enum GpuMode
    {
        GpuDisabled = 0,
        GpuOpenCL = 1
    };

    VideoPlayerPrefsDialog(StandalonePlayerPreferences* preferences, QWidget* parent = nullptr);
    // Over the given devices in place of those the OpenCL layer lists.
    VideoPlayerPrefsDialog(StandalonePlayerPreferences* preferences,
                           std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> const& devices, QWidget* parent = nullptr);
    ~VideoPlayerPrefsDialog() override;

    void apply();

    QCheckBox* verboseBox() const { return m_verbose; }
    QCheckBox* frameRateBox() const { return m_frameRate; }
    TovaSlider* memorySlider() const { return m_memorySlider; }
    QLabel* memoryLabel() const { return m_memoryValue; }
    TovaSlider* renderSlider() const { return m_renderSlider; }
    QLabel* renderLabel() const { return m_renderValue; }
    QComboBox* modeBox() const { return m_mode; }
    QStackedWidget* deviceStack() const { return m_stack; }
    QGridLayout* deviceGrid() const { return m_grid; }
    QList<QCheckBox*> const& deviceBoxes() const { return m_boxes; }
    QLineEdit* masterFolderField() const { return m_masterFolder; }
    QLineEdit* snapshotFolderField() const { return m_snapshotFolder; }
    QCheckBox* promptBox() const { return m_prompt; }
    QComboBox* formatBox() const { return m_format; }
    QComboBox* qualityBox() const { return m_quality; }
    QCheckBox* autoUpdateBox() const { return m_autoUpdate; }
    TovaDropDown* intervalBox() const { return m_interval; }

    // The devices the OpenCL layer lists now, gathered without a full context.
    static std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> listOpenCLDevices();

private slots:
    void onMemorySliderChanged(int value);
    void onRenderSliderChanged(int value);
    void chooseMasterFolder();
    void chooseSnapshotFolder();

private:
    void createWidgets();
    void setupWidgets(std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> const& devices);
    void setupOpenCLWidget(std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> const& devices);

    StandalonePlayerPreferences* m_preferences;
    QCheckBox* m_verbose = nullptr;
    QCheckBox* m_frameRate = nullptr;
    TovaSlider* m_memorySlider = nullptr;
    QLabel* m_memoryValue = nullptr;
    TovaSlider* m_renderSlider = nullptr;
    QLabel* m_renderValue = nullptr;
    QComboBox* m_mode = nullptr;
    QStackedWidget* m_stack = nullptr;
    QGridLayout* m_grid = nullptr;
    QList<QCheckBox*> m_boxes;
    QList<OpenCLDeviceInfo> m_devices;
    int m_autoSelected = -1; // the default device the dialog ticked itself
    QLineEdit* m_masterFolder = nullptr;
    QLineEdit* m_snapshotFolder = nullptr;
    QCheckBox* m_prompt = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_quality = nullptr;
    QCheckBox* m_autoUpdate = nullptr;
    TovaDropDown* m_interval = nullptr;
};
