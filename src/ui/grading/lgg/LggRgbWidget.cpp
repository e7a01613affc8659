#include "ui/grading/lgg/LggRgbWidget.h"

#include "ui/grading/lgg/LggSectionDivider.h"
#include "ui/grading/lgg/LggSliderWidget.h"
#include "ui/widgets/GridLayoutRowCollapser.h"

#include <QGridLayout>
#include <QSignalBlocker>

LggRgbWidget::LggRgbWidget(QString const& title, QWidget* host, QWidget* parent)
    : QWidget(parent), m_bias(new LggSliderWidget(QStringLiteral("Global"), SliderTypes::Grey, parent)),
      m_red(new LggSliderWidget(QStringLiteral("Red"), SliderTypes::Red, parent)),
      m_green(new LggSliderWidget(QStringLiteral("Green"), SliderTypes::Green, parent)),
      m_blue(new LggSliderWidget(QStringLiteral("Blue"), SliderTypes::Blue, parent)),
      m_divider(new LggSectionDivider(title, host, parent))
{
    hide();
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(WheelDeltaDelayMs);
    connect(&m_changeTimer, &QTimer::timeout, this, &LggRgbWidget::onChangeTimeout);
}

void LggRgbWidget::initialize(float r, float g, float b)
{
    m_previous = {r, g, b};
}

GridLayoutRowCollapser* LggRgbWidget::collapser() const
{
    return m_divider->collapser();
}

void LggRgbWidget::setupResetLayout(QObject* owner, char const* metaSignal, char const* defaultSignal)
{
    m_divider->setupResetLayout(owner, metaSignal, defaultSignal);
}

int LggRgbWidget::addToLayout(QGridLayout* layout, int row)
{
    m_divider->addToLayout(layout, row, 0);
    m_bias->addToLayout(layout, row + 2, 1);
    m_red->addToLayout(layout, row + 3, 1);
    m_green->addToLayout(layout, row + 4, 1);
    m_blue->addToLayout(layout, row + 5, 1);
    for (int r = row + 3; r <= row + 5; ++r)
        collapser()->trackRow(r);
    return 6;
}

void LggRgbWidget::connectTo(QObject* controller, char const* redValue, char const* greenValue,
                             char const* blueValue, char const* redDelta, char const* greenDelta,
                             char const* blueDelta, char const* setRed, char const* setGreen,
                             char const* setBlue, char const* setTriple, char const* limits,
                             char const* resetRed, char const* resetGreen, char const* resetBlue)
{
    struct Channel
    {
        LggSliderWidget* slider;
        char const* value;
        char const* delta;
        char const* set;
        char const* reset;
    } const channels[] = {{m_red, redValue, redDelta, setRed, resetRed},
                          {m_green, greenValue, greenDelta, setGreen, resetGreen},
                          {m_blue, blueValue, blueDelta, setBlue, resetBlue}};
    for (Channel const& c : channels) {
        c.slider->connectTo(controller, SIGNAL(colorCorrectionStarted()), SIGNAL(colorCorrectionFinished()),
                            c.value, c.delta, c.set, limits, controller, c.reset);
        connect(c.slider, SIGNAL(notifyWheelValueChanged(float)), this, SLOT(setRgbComponent(float)));
    }
    connect(controller, setTriple, this, SLOT(updateRgbWidgets(float, float, float)));
    // After the sliders have taken the new default.
    if (limits)
        connect(controller, limits, this, SLOT(followShownTriple()));
}

QVector<float> LggRgbWidget::currentRgb() const
{
    return {m_red->getValue(), m_green->getValue(), m_blue->getValue()};
}

void LggRgbWidget::setRgb(float r, float g, float b)
{
    {
        QSignalBlocker const blockRed(m_red);
        QSignalBlocker const blockGreen(m_green);
        QSignalBlocker const blockBlue(m_blue);
        m_red->setValue(r);
        m_green->setValue(g);
        m_blue->setValue(b);
    }
    emit rgbFromWheelChanged(r, g, b);
    m_changeTimer.start();
}

void LggRgbWidget::onChangeTimeout()
{
    QVector<float> const now = currentRgb();
    emit rgbDelta(m_previous, now);
    m_previous = now;
}

void LggRgbWidget::updateRgbWidgets(float r, float g, float b)
{
    m_previous = {r, g, b};
    m_red->setValue(r);
    m_green->setValue(g);
    m_blue->setValue(b);
    emit rgbChanged(r, g, b);
}

void LggRgbWidget::setRgbComponent(float)
{
    // A channel shown or edited alone is the start of the next wheel delta too.
    followShownTriple();
    emit rgbChanged(m_previous[0], m_previous[1], m_previous[2]);
}

void LggRgbWidget::followShownTriple()
{
    m_previous = currentRgb();
}
