#pragma once

#include "imaging/core/CDLColorCorrection.h"
#include "ui/effects/DynamicEffectsWidget.h"

#include <boost/function.hpp>

#include <array>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class TovaDoubleSpinBox;
namespace DynamicEffectsWidgetPrivate {
class FloatHandler;
class SOPHandler;
} // namespace DynamicEffectsWidgetPrivate

// The CDL effect's editor: a file of colour corrections to choose from, and number boxes for slope,
// offset and power per channel and for saturation.
class CDLEffectWidget : public DynamicEffectsWidget
{
    Q_OBJECT
public:
    enum Group
    {
        Slope,
        Offset,
        Power
    };

    explicit CDLEffectWidget(QWidget* parent = nullptr);

    QWidget* getTitleBarWidget() override;
    void initUi() override;

    std::vector<float> getSlopeValue() const { return groupValue(Slope); }
    std::vector<float> getOffsetValue() const { return groupValue(Offset); }
    std::vector<float> getPowerValue() const { return groupValue(Power); }
    TovaDoubleSpinBox* box(Group group, int channel) const { return m_boxes[group][channel]; }
    TovaDoubleSpinBox* saturationBox() const { return m_saturation; }
    QComboBox* idDropDown() const { return m_ids; }
    // The path the user chose, or empty when cancelled; a dialog unless replaced.
    boost::function<QString(QWidget*)> chooseFile;
    void reset() { onResetCDL(); }

public slots:
    void onSlopeValueChanged(std::vector<float> const& values) { showGroup(Slope, values); }
    void onOffsetValueChanged(std::vector<float> const& values) { showGroup(Offset, values); }
    void onPowerValueChanged(std::vector<float> const& values) { showGroup(Power, values); }
    void onSaturationValueChanged(float value);
    void onSaturationChanged(float value);
    void onSaturationValueDelta(double oldValue, double newValue);
    void onResetCDL();
    void onLoadClicked();
    void onCCIDComboChanged(int index);

private:
    std::vector<float> groupValue(Group group) const;
    void showGroup(Group group, std::vector<float> const& values);
    void onChannelChanged(Group group);
    void onChannelDelta(Group group, int channel, double oldValue, double newValue);
    // Live value, refresh from the property, then one command from the values shown before.
    void applyGroup(Group group, std::vector<float> const& values);

    std::array<std::array<TovaDoubleSpinBox*, 3>, 3> m_boxes{};
    TovaDoubleSpinBox* m_saturation = nullptr;
    QComboBox* m_ids = nullptr;
    std::map<std::string, ZarnImageProcessing::CDLColorCorrection> m_corrections;
    std::array<DynamicEffectsWidgetPrivate::SOPHandler*, 3> m_handlers{};
    DynamicEffectsWidgetPrivate::FloatHandler* m_saturationHandler = nullptr;
};
