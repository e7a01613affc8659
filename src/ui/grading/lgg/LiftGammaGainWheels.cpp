/*
 * Shows the three wheels and turns control-surface actions into wheel moves. Actions that follow
 * each other closely form one burst: the first emits editingStarted, each further one restarts a
 * timer, and the timeout or endBurst emits editingFinished. connectTo passes both signals to the
 * controller as the start and end of a colour correction. The window class wraps the wheels and
 * relays their colour signals and setters, so the slider panel can be wired to the window alone.
 */
#include "ui/grading/lgg/LiftGammaGainWheels.h"

#include "core/PLXActionEvent.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/grading/lgg/LggSliderWidget.h"
#include "ui/grading/lgg/LiftGammaGainColorWheel.h"

#include <QGridLayout>
#include <QVBoxLayout>

LggWheelWidget::LggWheelWidget(Lgg::LggType type, QString const& title, QWidget* parent)
    : CdlWheelWidget(new LiftGammaGainColorWheel(type, parent), title, parent)
{
}

LiftGammaGainColorWheel* LggWheelWidget::wheel() const
{
    // The static cast relies on the constructor, which hands the base class a
    // LiftGammaGainColorWheel; a different wheel type there would make it invalid.
    return static_cast<LiftGammaGainColorWheel*>(biasWheel());
}

LiftGammaGainWheels::LiftGammaGainWheels(QWidget* parent)
    : QWidget(parent), m_lift(new LggWheelWidget(Lgg::Lift, QStringLiteral("Lift"), this)),
      m_gamma(new LggWheelWidget(Lgg::Gamma, QStringLiteral("Gamma"), this)),
      m_gain(new LggWheelWidget(Lgg::Gain, QStringLiteral("Gain"), this))
{
    auto* const grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->setVerticalSpacing(0);
    m_lift->addToLayout(grid, 0);
    m_gamma->addToLayout(grid, 2);
    m_gain->addToLayout(grid, 4);
    grid->setColumnStretch(2, 1);
    // Single shot, so a burst times out once and the timer then rests until the next action.
    m_actionTimer.setSingleShot(true);
    m_actionTimer.setInterval(ActionBurstMs);
    connect(&m_actionTimer, &QTimer::timeout, this, &LiftGammaGainWheels::plxActionEventFinished);
}

QList<LggSliderWidget*> LiftGammaGainWheels::getBiasSliders() const
{
    return {m_lift->biasSlider(), m_gamma->biasSlider(), m_gain->biasSlider()};
}

void LiftGammaGainWheels::connectTo(QObject* controller)
{
    m_lift->connectTo(controller, this, SIGNAL(liftRgbChanged(float, float, float)), -1.0f, 1.0f);
    m_gamma->connectTo(controller, this, SIGNAL(gammaRgbChanged(float, float, float)), -1.0f, 1.0f);
    m_gain->connectTo(controller, this, SIGNAL(gainRgbChanged(float, float, float)), -1.0f, 1.0f);
    // Signal to signal: the controller emits its own signal in turn, so its listeners need not
    // know the wheels.
    connect(this, SIGNAL(editingStarted()), controller, SIGNAL(colorCorrectionStarted()));
    connect(this, SIGNAL(editingFinished()), controller, SIGNAL(colorCorrectionFinished()));
}

void LiftGammaGainWheels::setLiftRgb(float r, float g, float b)
{
    m_lift->wheel()->setFromRgb(r, g, b);
}

void LiftGammaGainWheels::setGammaRgb(float r, float g, float b)
{
    m_gamma->wheel()->setFromRgb(r, g, b);
}

void LiftGammaGainWheels::setGainRgb(float r, float g, float b)
{
    m_gain->wheel()->setFromRgb(r, g, b);
}

void LiftGammaGainWheels::plxActionEventOccurred(PLXActionEvent* event)
{
    if (!event)
        return;
    using H = PLXActionEventHandler;
    int const id = static_cast<int>(event->type());
    double const step = event->analogValue;
    // One row per wheel with the four action ids that concern it. An action is handled by the
    // first row that knows its id, and an id in no row is ignored.
    struct Motion
    {
        int x, y, bias, reset;
        LggWheelWidget* wheel;
    } const motions[] = {
        {H::PLXActionEvent_LGG_LiftXChanged, H::PLXActionEvent_LGG_LiftYChanged,
         H::PLXActionEvent_LGG_LiftBiasChanged, H::PLXActionEvent_LGG_LiftBias_Reset, m_lift},
        {H::PLXActionEvent_LGG_GammaXChanged, H::PLXActionEvent_LGG_GammaYChanged,
         H::PLXActionEvent_LGG_GammaBiasChanged, H::PLXActionEvent_LGG_GammaBias_Reset, m_gamma},
        {H::PLXActionEvent_LGG_GainXChanged, H::PLXActionEvent_LGG_GainYChanged,
         H::PLXActionEvent_LGG_GainBiasChanged, H::PLXActionEvent_LGG_GainBias_Reset, m_gain},
    };
    for (Motion const& m : motions) {
        if (id == m.reset) {
            // A reset acts on the press; the release is swallowed here. It neither opens a burst
            // nor prolongs one.
            if (event->pressed)
                m.wheel->resetBias();
            return;
        }
        if (id != m.x && id != m.y && id != m.bias)
            continue;
        if (!m_editing) {
            m_editing = true;
            m_actionTimer.start();
            // Emitted before the wheel moves, so the controller hears of the start ahead of the
            // first changed colour.
            emit editingStarted();
        } else {
            // The interval counts from the latest action: with actions at 0, 300 and 700 ms the
            // burst ends at 1200 ms.
            m_actionTimer.stop();
            m_actionTimer.start();
        }
        if (id == m.x)
            m.wheel->wheel()->moveXY(step, 0.0);
        else if (id == m.y)
            m.wheel->wheel()->moveXY(0.0, step);
        else
            m.wheel->moveBias(step);
        return;
    }
}

void LiftGammaGainWheels::endBurst()
{
    // The test keeps editingFinished from being emitted without a matching editingStarted.
    if (m_editing)
        plxActionEventFinished();
}

void LiftGammaGainWheels::plxActionEventFinished()
{
    // The flag is cleared before the signal goes out, so an action arriving from a connected slot
    // opens a new burst. Stopping the timer matters when endBurst gets here before the timeout.
    m_editing = false;
    m_actionTimer.stop();
    emit editingFinished();
}

LiftGammaGainWheelsWindow::LiftGammaGainWheelsWindow(QWidget* parent)
    : QWidget(parent), m_wheels(new LiftGammaGainWheels(this))
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_wheels);
    connect(m_wheels, SIGNAL(liftRgbChanged(float, float, float)), this,
            SIGNAL(liftRgbChanged(float, float, float)));
    connect(m_wheels, SIGNAL(gammaRgbChanged(float, float, float)), this,
            SIGNAL(gammaRgbChanged(float, float, float)));
    connect(m_wheels, SIGNAL(gainRgbChanged(float, float, float)), this,
            SIGNAL(gainRgbChanged(float, float, float)));
}

void LiftGammaGainWheelsWindow::connectTo(QObject* controller)
{
    m_wheels->connectTo(controller);
}

void LiftGammaGainWheelsWindow::connectTo(QList<LggSliderWidget*> const& globalSliders)
{
    // The global sliders must come in lift, gamma, gain order, as the wheels' own list does.
    LggBiasSliderProxy::link(globalSliders, m_wheels->getBiasSliders(), this);
}

void LiftGammaGainWheelsWindow::setLiftRgb(float r, float g, float b)
{
    m_wheels->setLiftRgb(r, g, b);
}

void LiftGammaGainWheelsWindow::setGammaRgb(float r, float g, float b)
{
    m_wheels->setGammaRgb(r, g, b);
}

void LiftGammaGainWheelsWindow::setGainRgb(float r, float g, float b)
{
    m_wheels->setGainRgb(r, g, b);
}

void LiftGammaGainWheelsWindow::plxActionEventOccurred(PLXActionEvent* event)
{
    // A null event is turned away in the wheels, so it is not tested here.
    m_wheels->plxActionEventOccurred(event);
}
