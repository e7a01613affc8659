#pragma once

#include "ui/widgets/TovaSlider.h"

#include <QWidget>

class QGridLayout;
class QLabel;
class TovaCorrectionControl;
class TovaDoubleSpinBox;

// One CDL value: a correction control and its label, placed into a host grid. Keeps a slider, a colour
// wheel and the colour-correction model in step.
class CdlSliderWidget : public QWidget
{
    Q_OBJECT
public:
    CdlSliderWidget(QString const& label, SliderTypes::SliderType style, QWidget* parent = nullptr);

    float getValue() const;
    // The value held within the range the field takes.
    float withinRange(float value) const;
    TovaSlider* getSlider() const;
    TovaDoubleSpinBox* getSpinBox() const;
    TovaCorrectionControl* getControl() const { return m_control; }
    QLabel* getLabel() const { return m_label; }

    void showValue(bool show);
    void setEnabled(bool enabled);
    void setInvertedAppearance(bool inverted);
    int addToLayout(QGridLayout* layout, int row, int column);
    // The field takes at least this range, though its slider spans less: a typed value the render keeps is
    // held as typed.
    void setFieldRange(float minimum, float maximum);
    void connectTo(QObject* model, char const* startedMember, char const* finishedMember,
                   char const* changedMember, char const* deltaMember, char const* setMember,
                   char const* limitsMember, QObject* optionReceiver, char const* optionMember);

signals:
    void notifyWheelValueChanged(float value);
    void notifyColorCorrectionValueChanged(float value);
    void notifyOtherBiasSlider(float value);

public slots:
    void setValue(float value);
    void setValueAndNotify(float value);
    void setLimits(float minimum, float maximum, float value);
    void onValueChanged(float value);

private:
    // The slider and the field over minimum to maximum, in thousandths.
    void setRange(float minimum, float maximum);
    void setSilently(float value);

    TovaCorrectionControl* m_control;
    QLabel* m_label;
    float m_fieldMinimum = 0.0f;
    float m_fieldMaximum = 0.0f;
    bool m_ownFieldRange = false;
};
