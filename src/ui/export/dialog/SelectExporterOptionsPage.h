/*
 * Declares a page whose controls are its only state: the get methods read the widgets and the set
 * methods write them, with no separate model in between. Other objects steer it through the slots
 * or reach single controls through the accessors.
 */
#pragma once

#include <QWidget>

class ExportFormat;
class ExportPreset;
class QCheckBox;
class QComboBox;
class TovaSliderFlat;
class TovaTextBox;

// The "Options" tab: scaling filter, the OpenEXR value options, colour range, handles, the command-line
// render tool, the timecode kind and the 3D output mode.
class SelectExporterOptionsPage : public QWidget
{
    Q_OBJECT
public:
    explicit SelectExporterOptionsPage(QWidget* parent = nullptr);

    // Fills in this tab's fields and leaves the rest of the preset as it was.
    void getPreset(ExportPreset& preset) const;
    void setPreset(ExportPreset const& preset);
    // The 3D mode alone.
    void getFormat(ExportFormat& format) const;
    void setFormat(ExportFormat const& format);
    // Nothing to refresh here: the connections made in the constructor keep dependent controls in
    // step.
    void updateWidgets() {}

    QComboBox* scalingBox() const { return m_scaling; }
    QCheckBox* pppScalarBox() const { return m_pppScalar; }
    QCheckBox* softClampBox() const { return m_softClamp; }
    QCheckBox* smpteBox() const { return m_smpte; }
    QCheckBox* voltrunBox() const { return m_voltrun; }
    QCheckBox* frameOnlyBox() const { return m_frameOnly; }
    QCheckBox* ignoreInOutBox() const { return m_ignoreInOut; }
    QCheckBox* defaultHandlesBox() const { return m_defaultHandles; }
    TovaSliderFlat* handleSlider() const { return m_handleSlider; }
    TovaTextBox* handleBox() const { return m_handleBox; }
    QComboBox* mode3dBox() const { return m_mode3d; }
    QComboBox* timecodeBox() const { return m_timecode; }

public slots:
    void setSMPTE(bool checked);
    void enableSMPTE(bool enabled);
    void enableSoftwareScaling(bool enabled);
    void enableUseVoltrun(bool enabled);
    void enable3DOption(bool enabled);
    void enableTimcodeOption(bool enabled);

private:
    // Created in the constructor and never replaced. The layouts make them children within the
    // page, so Qt deletes them with it.
    QComboBox* m_scaling;
    QCheckBox* m_pppScalar;
    QCheckBox* m_softClamp;
    QCheckBox* m_smpte;
    QCheckBox* m_voltrun;
    QCheckBox* m_frameOnly;
    QCheckBox* m_ignoreInOut;
    QCheckBox* m_defaultHandles;
    TovaSliderFlat* m_handleSlider;
    TovaTextBox* m_handleBox;
    QComboBox* m_mode3d;
    QComboBox* m_timecode;
};
