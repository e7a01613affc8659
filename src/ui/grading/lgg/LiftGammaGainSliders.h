#pragma once

#include "ui/grading/lgg/LggSliderWidget.h"

#include <QList>
#include <QWidget>

class LggRgbWidget;

// The slider panel of lift, gamma and gain, and the one road between their controls (sliders and wheels)
// and the grading controller.
class LiftGammaGainSliders : public QWidget
{
    Q_OBJECT
public:
    explicit LiftGammaGainSliders(QWidget* parent = nullptr);

    QList<LggSliderWidget*> getBiasSliders() const;
    void connectTo(QObject* controller, QObject* wheelsWindow);
    LggRgbWidget* lift() const { return m_lift; }
    LggRgbWidget* gamma() const { return m_gamma; }
    LggRgbWidget* gain() const { return m_gain; }

signals:
    void resetLiftToMeta();
    void resetLiftToDefault();
    void resetGammaToMeta();
    void resetGammaToDefault();
    void resetGainToMeta();
    void resetGainToDefault();

private:
    LggRgbWidget* m_lift;
    LggRgbWidget* m_gamma;
    LggRgbWidget* m_gain;
};
