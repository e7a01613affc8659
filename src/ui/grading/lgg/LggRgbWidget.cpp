/*
 * Adapts CdlRgbWidget to a lift, gamma or gain section: it adds a connection that sets all three
 * channels in one step and forwards the reset row to the divider.
 */
#include "ui/grading/lgg/LggRgbWidget.h"

LggRgbWidget::LggRgbWidget(QString const& title, QWidget* host, QWidget* parent)
    : CdlRgbWidget(title, host, parent)
{
}

void LggRgbWidget::setupResetLayout(QObject* owner, char const* metaSignal, char const* defaultSignal)
{
    divider()->setupResetLayout(owner, metaSignal, defaultSignal);
}

void LggRgbWidget::connectTo(QObject* controller, char const* redValue, char const* greenValue,
                             char const* blueValue, char const* redDelta, char const* greenDelta,
                             char const* blueDelta, char const* setRed, char const* setGreen,
                             char const* setBlue, char const* setTriple, char const* limits,
                             char const* resetRed, char const* resetGreen, char const* resetBlue)
{
    CdlRgbWidget::connectTo(controller, redValue, greenValue, blueValue, redDelta, greenDelta, blueDelta,
                            setRed, setGreen, setBlue, limits, resetRed, resetGreen, resetBlue);
    // setTriple must name a signal that carries at least three floats, since Qt refuses a slot
    // with more arguments than its signal.
    connect(controller, setTriple, this, SLOT(updateRgbWidgets(float, float, float)));
}
