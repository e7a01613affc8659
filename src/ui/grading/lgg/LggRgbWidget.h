#pragma once

#include "ui/lut/CdlSliders.h"
#include "ui/grading/lgg/LggSliderWidget.h"

// One lift, gamma or gain section: the Global bias slider, red, green and blue sliders and the section
// head. A wheel's triple goes to the controller live and, 500 ms after the last change, as one delta from
// the previous triple, which follows every value the section shows, as a CDL section's does.
class LggRgbWidget : public CdlRgbWidget
{
    Q_OBJECT
public:
    LggRgbWidget(QString const& title, QWidget* host, QWidget* parent = nullptr);

    QVector<float> previousTriple() const { return storedRgb(); }
    void setupResetLayout(QObject* owner, char const* metaSignal, char const* defaultSignal);
    void connectTo(QObject* controller, char const* redValue, char const* greenValue, char const* blueValue,
                   char const* redDelta, char const* greenDelta, char const* blueDelta, char const* setRed,
                   char const* setGreen, char const* setBlue, char const* setTriple, char const* limits,
                   char const* resetRed, char const* resetGreen, char const* resetBlue);
};
