#pragma once

#include "ui/lut/CdlConversions.h"
#include "ui/widgets/TovaPushButton.h"

#include <QList>
#include <QTimer>
#include <QWidget>

class BiasColorWheel;
class CdlColorWheel;
class CdlSliderWidget;
class PLXActionEvent;
class QGridLayout;
class QLabel;

// One wheel with its name and its bias slider.
class CdlWheelWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WheelSize = 138;

    CdlWheelWidget(Cdl::CdlType type, QString const& name, bool inverted, QWidget* parent = nullptr);

    int addToLayout(QGridLayout* layout, int row);
    void connectTo(QObject* model, QObject* wheels, char const* wheelsSignal, float minimum, float maximum);
    CdlSliderWidget* getBiasSlider() const { return m_bias; }
    CdlColorWheel* wheel() const;
    BiasColorWheel* biasWheel() const { return m_wheel; }
    void setRgb(float r, float g, float b);
    void moveXY(double dx, double dy);
    void moveBias(double delta);
    void setEnabled(bool enabled);

public slots:
    void resetBias();

protected:
    // A wheel of another kind of triple, upright, with its bias value shown.
    CdlWheelWidget(BiasColorWheel* wheel, QString const& name, QWidget* parent);

private:
    BiasColorWheel* m_wheel;
    CdlSliderWidget* m_bias;
    QLabel* m_label;
    bool m_inverted;
    bool m_biasValueShown = false;
};

// The power, slope and offset wheels; also turns control-surface actions into wheel motion.
class CdlWheels : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BurstEndMs = 500;

    explicit CdlWheels(QWidget* parent = nullptr);

    void connectTo(QObject* model);
    QList<CdlSliderWidget*> getBiasSliders() const;
    void setEnabled(bool enabled);
    CdlWheelWidget* offset() const { return m_offset; }
    CdlWheelWidget* power() const { return m_power; }
    CdlWheelWidget* slope() const { return m_slope; }

signals:
    void OffsetRgbChanged(float r, float g, float b);
    void PowerRgbChanged(float r, float g, float b);
    void SlopeRgbChanged(float r, float g, float b);
    void editingStarted();
    void editingFinished();

public slots:
    void setOffsetRgb(float r, float g, float b);
    void setPowerRgb(float r, float g, float b);
    void setSlopeRgb(float r, float g, float b);
    void plxActionEventOccurred(PLXActionEvent* event);
    void plxActionEventFinished();
    // A burst of surface actions still running ends now.
    void endBurst();

private:
    CdlWheelWidget* m_offset;
    CdlWheelWidget* m_power;
    CdlWheelWidget* m_slope;
    bool m_editing = false;
    QTimer m_timer;
};

// Mirrors a wheel's bias slider and the slider panel's Global slider of the same section.
class CdlBiasSliderProxy : public QObject
{
    Q_OBJECT
public:
    CdlBiasSliderProxy(CdlSliderWidget* wheelBias, QObject* parent);

    // Mirrors each panel slider on the wheel bias slider of the same place, when the lists match in length.
    static void link(QList<CdlSliderWidget*> const& panelSliders, QList<CdlSliderWidget*> const& wheelSliders,
                     QObject* parent);

signals:
    void sliderPressed();
    void sliderReleased();
    void notifyOtherBiasSlider(float value);
    void notifyColorCorrectionValueChanged(float value);

public slots:
    void setValueFromOther(float value);

private:
    CdlSliderWidget* m_wheelBias;
};

// The colour-wheel view of the current look's CDL.
class CdlWheelsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CdlWheelsWidget(QWidget* parent = nullptr);

    void connectTo(QObject* model);
    void connectTo(QList<CdlSliderWidget*> const& panelBiasSliders);
    void setEnabled(bool enabled);
    CdlWheels* wheels() const { return m_wheels; }

signals:
    void OffsetRgbChanged(float r, float g, float b);
    void PowerRgbChanged(float r, float g, float b);
    void SlopeRgbChanged(float r, float g, float b);

public slots:
    void setOffsetRgb(float r, float g, float b);
    void setPowerRgb(float r, float g, float b);
    void setSlopeRgb(float r, float g, float b);
    void plxActionEventOccurred(PLXActionEvent* event);
    void onCdlEnabledChanged(bool enabled);

private:
    CdlWheels* m_wheels;
};

// Shows and hides a target widget, and follows it when it is shown or hidden by other means.
class CdlToggleColorWheelsButton : public TovaPushButton
{
    Q_OBJECT
public:
    explicit CdlToggleColorWheelsButton(QWidget* parent = nullptr);

    void connectTo(QWidget* target);
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void onClicked();

private:
    QWidget* m_target = nullptr;
};
