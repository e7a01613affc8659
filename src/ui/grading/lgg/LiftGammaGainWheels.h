#pragma once

#include "ui/lut/CdlWheels.h"
#include "ui/grading/lgg/LggSliderWidget.h"
#include "ui/grading/lgg/LggTypes.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QWidget>

class LiftGammaGainColorWheel;
class PLXActionEvent;

// One wheel of the wheels panel: title, colour wheel and the bias slider under it, laid out and wired as
// a CDL wheel is.
class LggWheelWidget : public CdlWheelWidget
{
    Q_OBJECT
public:
    LggWheelWidget(Lgg::LggType type, QString const& title, QWidget* parent = nullptr);

    LiftGammaGainColorWheel* wheel() const;
    LggSliderWidget* biasSlider() const { return getBiasSlider(); }
};

// The three lift, gamma and gain wheels, and the control-surface actions that move them.
class LiftGammaGainWheels : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ActionBurstMs = 500;

    explicit LiftGammaGainWheels(QWidget* parent = nullptr);

    QList<LggSliderWidget*> getBiasSliders() const;
    void connectTo(QObject* controller);
    LggWheelWidget* lift() const { return m_lift; }
    LggWheelWidget* gamma() const { return m_gamma; }
    LggWheelWidget* gain() const { return m_gain; }

signals:
    void liftRgbChanged(float r, float g, float b);
    void gammaRgbChanged(float r, float g, float b);
    void gainRgbChanged(float r, float g, float b);
    void editingStarted();
    void editingFinished();

public slots:
    void setLiftRgb(float r, float g, float b);
    void setGammaRgb(float r, float g, float b);
    void setGainRgb(float r, float g, float b);
    void plxActionEventOccurred(PLXActionEvent* event);
    void plxActionEventFinished();
    // A burst of surface actions still running ends now.
    void endBurst();

private:
    LggWheelWidget* m_lift;
    LggWheelWidget* m_gamma;
    LggWheelWidget* m_gain;
    bool m_editing = false;
    QTimer m_actionTimer;
};

// Links one Global slider of the slider panel to one wheel bias slider, as for the CDL wheels.
using LggBiasSliderProxy = CdlBiasSliderProxy;

// The wheels panel of lift, gamma and gain: the wheels' second face of the slider panel.
class LiftGammaGainWheelsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LiftGammaGainWheelsWindow(QWidget* parent = nullptr);

    void connectTo(QObject* controller);
    void connectTo(QList<LggSliderWidget*> const& globalSliders);
    LiftGammaGainWheels* wheels() const { return m_wheels; }

signals:
    void liftRgbChanged(float r, float g, float b);
    void gammaRgbChanged(float r, float g, float b);
    void gainRgbChanged(float r, float g, float b);

public slots:
    void setLiftRgb(float r, float g, float b);
    void setGammaRgb(float r, float g, float b);
    void setGainRgb(float r, float g, float b);
    void plxActionEventOccurred(PLXActionEvent* event);

private:
    LiftGammaGainWheels* m_wheels;
};
