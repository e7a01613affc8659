#pragma once

#include "ui/widgets/TovaSlider.h"

#include <QFrame>
#include <QList>

class TovaDoubleSpinBox;
class TovaSpinBox;

// The editor of one real grading or effect parameter: a typed slider and a spin box kept in step. A
// finished edit is reported once as valueDelta(old, new); setValue(float) is silent.
class TovaCorrectionControl : public QFrame
{
    Q_OBJECT
public:
    TovaCorrectionControl(SliderTypes::SliderType type, bool noLayout = false, QWidget* parent = nullptr);

    // Linear mapping: position / scale is the value.
    void setRanges(int sliderMin, int sliderMax, double valueMin, double valueMax, double singleStep,
                   double scale, int decimals);
    // Discrete mapping: the position is an index into the values; the spin box is read-only.
    void setRanges(QList<double> const& values, int decimals);
    void setExpMappedRange(bool exponential);
    void setMapIntegerValues(bool map);
    void setDeltaTrackingEnabled(bool enabled);
    void setReadOnly(bool readOnly);
    void setSliderInvertedAppearance(bool inverted);
    void setEnabled(bool enabled);

    double value() const;
    int getIntegerValue() const;
    TovaDoubleSpinBox* getSpinBox() const { return m_spinBox; }
    TovaSlider* getSlider() const { return m_slider; }

signals:
    void editingStarted();
    void editingFinished();
    void optionClicked();
    void valueChanged(float value);
    void valueDelta(double oldValue, double newValue);

public slots:
    void setValue(int position);
    void setValue(float value);

private slots:
    void onSliderMoved(int position);
    void onSliderPressed();
    void onSliderReleased();
    void onSliderWheelMoved(int valueBeforeStep);
    void onSpinBoxChanged();
    void onSpinBoxWheelMoved(int position);

private:
    void emitValueChanged();
    void moveSliderLive(int position);

    TovaDoubleSpinBox* m_spinBox;
    TovaSlider* m_slider;
};

// The editor of one integer parameter: slider position and value are the same number.
class TovaIntegerCorrectionControl : public QFrame
{
    Q_OBJECT
public:
    TovaIntegerCorrectionControl(SliderTypes::SliderType type, bool noLayout = false,
                                 QWidget* parent = nullptr);

    void setRanges(int sliderMin, int sliderMax, int valueMin, int valueMax, int singleStep);
    void setReadOnly(bool readOnly);
    void setSliderInvertedAppearance(bool inverted);
    int value() const;
    TovaSpinBox* getSpinBox() const { return m_spinBox; }
    TovaSlider* getSlider() const { return m_slider; }

signals:
    void editingStarted();
    void editingFinished();
    void optionClicked();
    void valueChanged(int value);
    void valueDelta(int oldValue, int newValue);

public slots:
    void setValue(int value);

private slots:
    void onSliderMoved(int position);
    void onSliderPressed();
    void onSliderReleased();
    void onSliderWheelMoved(int valueBeforeStep);
    void onSpinBoxChanged();
    void onSpinBoxWheelMoved(int value);

private:
    void syncSliderLive();

    TovaSpinBox* m_spinBox;
    TovaSlider* m_slider;
};
