/*
 * Runs three colour wheels, each with a bias slider, and reports their edits. A change on a wheel
 * leaves as an RGB signal that CdlWheels emits and CdlWheelsWidget repeats, while the start and
 * end of an edit go straight to the model. Control-surface events move the same wheels, and a
 * shared timer joins a run of them into one edit. Proxies tie the bias sliders to those of a
 * slider panel and copy their ranges once, so the wheels must be connected to the model before the
 * panel. A checkable button shows or hides a target widget.
 */
#include "ui/lut/CdlWheels.h"

#include "core/PLXActionEvent.h"
#include "ui/lut/CdlColorWheel.h"
#include "ui/lut/CdlSliderWidget.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/widgets/TovaDoubleSpinBox.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

CdlWheelWidget::CdlWheelWidget(Cdl::CdlType type, QString const& name, bool inverted, QWidget* parent)
    : QWidget(parent)
    , m_wheel(new CdlColorWheel(type, inverted, parent))
    , m_bias(new CdlSliderWidget(QString(), SliderTypes::Flat, parent))
    , m_label(new QLabel(name, parent))
    , m_inverted(inverted)
{
    // The wheel, slider and label are children of parent, not of this object, so they stay visible
    // in the host's grid while this empty widget is kept out of sight.
    hide();
    m_wheel->setFixedSize(WheelSize, WheelSize);
    m_bias->showValue(false);
    if (inverted)
        m_bias->setInvertedAppearance(true);
    m_wheel->setSlider(m_bias);
}

CdlWheelWidget::CdlWheelWidget(BiasColorWheel* wheel, QString const& name, QWidget* parent)
    : QWidget(parent)
    , m_wheel(wheel)
    , m_bias(new CdlSliderWidget(QString(), SliderTypes::Flat, parent))
    , m_label(new QLabel(name, parent))
    , m_inverted(false)
    , m_biasValueShown(true)
{
    hide();
    m_wheel->setFixedSize(WheelSize, WheelSize);
    m_wheel->setSlider(m_bias);
}

// Null when the protected constructor was given a wheel that is not a CdlColorWheel; biasWheel()
// has no such case.
CdlColorWheel* CdlWheelWidget::wheel() const
{
    return qobject_cast<CdlColorWheel*>(m_wheel);
}

// Takes two grid rows, one for label and wheel and one for the bias slider, and returns the next
// free row. Three wheels started at row 0 therefore sit at 0, 2 and 4, and the last call returns
// 6.
int CdlWheelWidget::addToLayout(QGridLayout* layout, int row)
{
    auto* const column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_label, 0, Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(m_wheel);
    layout->addLayout(column, row, 0, 1, 1, Qt::AlignTop | Qt::AlignLeft);
    m_bias->addToLayout(layout, row + 1, 0);
    m_bias->showValue(m_biasValueShown);
    return row + 2;
}

// wheelsSignal must be a SIGNAL() string taking three floats, because the wheel's rgbChanged is
// chained to it by name; a mismatch still compiles and only gives a run-time warning. Call this
// once per model, since a repeated call would add the same connections again.
void CdlWheelWidget::connectTo(QObject* model, QObject* wheels, char const* wheelsSignal, float minimum,
                               float maximum)
{
    connect(m_wheel, SIGNAL(editingStarted()), model, SIGNAL(colorCorrectionStarted()));
    connect(m_wheel, SIGNAL(editingFinished()), model, SIGNAL(colorCorrectionFinished()));
    connect(m_wheel, SIGNAL(rgbChanged(float,float,float)), wheels, wheelsSignal);
    m_bias->connectTo(m_wheel, SIGNAL(editingStarted()), SIGNAL(editingFinished()), SLOT(onBiasChanged(float)),
                      nullptr, nullptr, nullptr, this, SLOT(resetBias()));
    // The default of 0 is the same value that resetBias() sets.
    m_bias->setLimits(minimum, maximum, 0.0f);
}

void CdlWheelWidget::setRgb(float r, float g, float b)
{
    m_wheel->setFromRgb(r, g, b);
}

void CdlWheelWidget::moveXY(double dx, double dy)
{
    m_wheel->moveXY(dx, dy);
}

// With the bias at 0.25, a delta of 0.1 gives 0.35 on an upright wheel and 0.15 on an inverted
// one, before the range is applied.
void CdlWheelWidget::moveBias(double delta)
{
    // A power wheel's bias runs the other way; a turn stops where the bias slider does.
    float const value = m_bias->withinRange(
        static_cast<float>(m_inverted ? m_bias->getValue() - delta : m_bias->getValue() + delta));
    // Slider and wheel are both given the limited value, so a turn past the end of the range
    // cannot push the wheel further than its slider.
    m_bias->setValueAndNotify(value);
    m_wheel->onBiasChanged(value);
}

void CdlWheelWidget::resetBias()
{
    m_bias->setValueAndNotify(0.0f);
    m_wheel->onBiasChanged(0.0f);
}

void CdlWheelWidget::setEnabled(bool enabled)
{
    m_wheel->setEnabled(enabled);
    m_bias->setEnabled(enabled);
    m_label->setEnabled(enabled);
}

CdlWheels::CdlWheels(QWidget* parent)
    : QWidget(parent)
    , m_offset(new CdlWheelWidget(Cdl::Offset, QStringLiteral("Offset"), false, this))
    , m_power(new CdlWheelWidget(Cdl::Power, QStringLiteral("Power"), true, this))
    , m_slope(new CdlWheelWidget(Cdl::Slope, QStringLiteral("Slope"), false, this))
{
    auto* const grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->setVerticalSpacing(0);
    int row = 0;
    // The order on screen is power, slope, offset, which differs from the order of
    // getBiasSliders().
    for (CdlWheelWidget* wheel : {m_power, m_slope, m_offset})
        row = wheel->addToLayout(grid, row);
    grid->setColumnStretch(2, 1);
    // Single shot, and started again by each motion event, so it fires only after BurstEndMs
    // without motion.
    m_timer.setSingleShot(true);
    m_timer.setInterval(BurstEndMs);
    connect(&m_timer, &QTimer::timeout, this, &CdlWheels::plxActionEventFinished);
}

void CdlWheels::connectTo(QObject* model)
{
    m_offset->connectTo(model, this, SIGNAL(OffsetRgbChanged(float,float,float)), -1.0f, 1.0f);
    m_power->connectTo(model, this, SIGNAL(PowerRgbChanged(float,float,float)), -1.0f, 1.0f);
    m_slope->connectTo(model, this, SIGNAL(SlopeRgbChanged(float,float,float)), -1.0f, 1.0f);
    // A surface burst reaches the model through the same two signals as an edit made on a wheel
    // itself, so the model sees both alike.
    connect(this, SIGNAL(editingStarted()), model, SIGNAL(colorCorrectionStarted()));
    connect(this, SIGNAL(editingFinished()), model, SIGNAL(colorCorrectionFinished()));
}

// CdlBiasSliderProxy::link() pairs sliders by position, so the panel's list must also run offset,
// power, slope; another order would tie a wheel to the wrong section.
QList<CdlSliderWidget*> CdlWheels::getBiasSliders() const
{
    return {m_offset->getBiasSlider(), m_power->getBiasSlider(), m_slope->getBiasSlider()};
}

void CdlWheels::setEnabled(bool enabled)
{
    for (CdlWheelWidget* wheel : {m_offset, m_power, m_slope})
        wheel->setEnabled(enabled);
}

void CdlWheels::setOffsetRgb(float r, float g, float b)
{
    m_offset->setRgb(r, g, b);
}

void CdlWheels::setPowerRgb(float r, float g, float b)
{
    m_power->setRgb(r, g, b);
}

void CdlWheels::setSlopeRgb(float r, float g, float b)
{
    m_slope->setRgb(r, g, b);
}

// Finds the wheel and axis for an event type in a table and applies the event's analog value as a
// relative move. Types that are not in the table do nothing.
void CdlWheels::plxActionEventOccurred(PLXActionEvent* event)
{
    using H = PLXActionEventHandler;
    int const type = event->type();
    double const value = event->analogValue;
    struct Motion
    {
        int x, y, bias, reset;
        CdlWheelWidget* wheel;
    } const motions[] = {
        {H::PLXActionEvent_CDL_PowerXChanged, H::PLXActionEvent_CDL_PowerYChanged,
         H::PLXActionEvent_CDL_PowerBiasChanged, H::PLXActionEvent_CDL_PowerBias_Reset, m_power},
        {H::PLXActionEvent_CDL_SlopeXChanged, H::PLXActionEvent_CDL_SlopeYChanged,
         H::PLXActionEvent_CDL_SlopeBiasChanged, H::PLXActionEvent_CDL_SlopeBias_Reset, m_slope},
        {H::PLXActionEvent_CDL_OffsetXChanged, H::PLXActionEvent_CDL_OffsetYChanged,
         H::PLXActionEvent_CDL_OffsetBiasChanged, H::PLXActionEvent_CDL_OffsetBias_Reset, m_offset},
    };
    for (Motion const& m : motions)
    {
        // A reset is a single step: it neither opens a burst nor restarts the timer. The release
        // of the button is consumed without effect, so one press resets once.
        if (type == m.reset)
        {
            if (event->pressed)
                m.wheel->resetBias();
            return;
        }
        if (type != m.x && type != m.y && type != m.bias)
            continue;
        // Only the first motion of a burst announces an edit. Events at 0, 300 and 700 ms give one
        // editingStarted at 0 and one editingFinished at about 1200 ms, as no gap reaches 500 ms.
        if (!m_editing)
        {
            m_editing = true;
            emit editingStarted();
        }
        m_timer.start();
        if (type == m.x)
            m.wheel->moveXY(value, 0.0);
        else if (type == m.y)
            m.wheel->moveXY(0.0, value);
        else
            m.wheel->moveBias(value);
        return;
    }
}

// Does nothing when no burst is running, so the model gets no editingFinished without a matching
// start.
void CdlWheels::endBurst()
{
    if (m_editing)
        plxActionEventFinished();
}

// Runs on the timeout or through endBurst(). Stopping the timer matters in the second case, where
// a later timeout would otherwise report the end twice. The flag is cleared before the signal goes
// out, so a motion event handled during it opens a new burst.
void CdlWheels::plxActionEventFinished()
{
    m_editing = false;
    m_timer.stop();
    emit editingFinished();
}

CdlBiasSliderProxy::CdlBiasSliderProxy(CdlSliderWidget* wheelBias, QObject* parent)
    : QObject(parent)
    , m_wheelBias(wheelBias)
{
    connect(wheelBias->getSlider(), SIGNAL(sliderPressed()), this, SIGNAL(sliderPressed()));
    connect(wheelBias->getSlider(), SIGNAL(sliderReleased()), this, SIGNAL(sliderReleased()));
    connect(wheelBias, SIGNAL(notifyOtherBiasSlider(float)), this, SIGNAL(notifyOtherBiasSlider(float)));
    connect(this, SIGNAL(notifyColorCorrectionValueChanged(float)), wheelBias,
            SIGNAL(notifyColorCorrectionValueChanged(float)));
}

void CdlBiasSliderProxy::setValueFromOther(float value)
{
    {
        // Setting the wheel's slider may raise its notifyOtherBiasSlider, which this proxy relays
        // to the panel. Blocking the proxy's own signals keeps that echo from returning to the
        // panel slider that sent the value.
        QSignalBlocker const block(this);
        m_wheelBias->setValue(value);
    }
    // Must stay outside the blocker's scope, or this signal would be swallowed too. It is relayed
    // to the wheel slider's signal of the same name.
    emit notifyColorCorrectionValueChanged(value);
}

CdlWheelsWidget::CdlWheelsWidget(QWidget* parent)
    : QWidget(parent)
    , m_wheels(new CdlWheels(this))
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_wheels);
    connect(m_wheels, SIGNAL(OffsetRgbChanged(float,float,float)), this, SIGNAL(OffsetRgbChanged(float,float,float)));
    connect(m_wheels, SIGNAL(PowerRgbChanged(float,float,float)), this, SIGNAL(PowerRgbChanged(float,float,float)));
    connect(m_wheels, SIGNAL(SlopeRgbChanged(float,float,float)), this, SIGNAL(SlopeRgbChanged(float,float,float)));
}

void CdlWheelsWidget::connectTo(QObject* model)
{
    m_wheels->connectTo(model);
}

void CdlBiasSliderProxy::link(QList<CdlSliderWidget*> const& panelSliders,
                              QList<CdlSliderWidget*> const& wheelSliders, QObject* parent)
{
    // Lists that are empty or differ in length are left wholly unlinked, as pairing by position
    // would have no meaning.
    if (panelSliders.isEmpty() || panelSliders.size() != wheelSliders.size())
        return;
    for (int i = 0; i < wheelSliders.size(); ++i)
    {
        CdlSliderWidget* const panel = panelSliders.at(i);
        CdlSliderWidget* const wheel = wheelSliders.at(i);
        // The range is read once, here. Limits given to the wheel slider later do not reach the
        // panel slider.
        panel->setLimits(static_cast<float>(wheel->getSpinBox()->minimum()),
                         static_cast<float>(wheel->getSpinBox()->maximum()), 0.0f);
        // The proxy belongs to parent and lives as long as it does, so nothing needs to keep the
        // pointer.
        auto* const proxy = new CdlBiasSliderProxy(wheel, parent);
        panel->connectTo(proxy, SIGNAL(sliderPressed()), SIGNAL(sliderReleased()), SLOT(setValueFromOther(float)),
                         nullptr, SIGNAL(notifyOtherBiasSlider(float)), nullptr, wheel->getSlider(),
                         SIGNAL(optionClicked()));
    }
}

void CdlWheelsWidget::connectTo(QList<CdlSliderWidget*> const& panelBiasSliders)
{
    CdlBiasSliderProxy::link(panelBiasSliders, m_wheels->getBiasSliders(), this);
}

void CdlWheelsWidget::setEnabled(bool enabled)
{
    m_wheels->setEnabled(enabled);
}

void CdlWheelsWidget::setOffsetRgb(float r, float g, float b)
{
    m_wheels->setOffsetRgb(r, g, b);
}

void CdlWheelsWidget::setPowerRgb(float r, float g, float b)
{
    m_wheels->setPowerRgb(r, g, b);
}

void CdlWheelsWidget::setSlopeRgb(float r, float g, float b)
{
    m_wheels->setSlopeRgb(r, g, b);
}

void CdlWheelsWidget::plxActionEventOccurred(PLXActionEvent* event)
{
    m_wheels->plxActionEventOccurred(event);
}

void CdlWheelsWidget::onCdlEnabledChanged(bool enabled)
{
    m_wheels->setEnabled(enabled);
}

CdlToggleColorWheelsButton::CdlToggleColorWheelsButton(QWidget* parent)
    : TovaPushButton(QStringLiteral("Color Wheels"), parent)
{
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setFixedSize(80, 14);
}

void CdlToggleColorWheelsButton::connectTo(QWidget* target)
{
    m_target = target;
    // Takes the starting state from the target, since the event filter reports only later changes.
    setChecked(target->isVisible());
    target->installEventFilter(this);
    connect(this, SIGNAL(clicked()), this, SLOT(onClicked()));
}

// Keeps the button in step with the target however its visibility changes. setChecked() does not
// emit clicked(), so this cannot loop back into onClicked(). Returning false lets the target
// handle the event as usual.
bool CdlToggleColorWheelsButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target)
        return TovaPushButton::eventFilter(watched, event);
    if (event->type() == QEvent::Show)
        setChecked(true);
    else if (event->type() == QEvent::Hide)
        setChecked(false);
    return false;
}

// Qt has already flipped the checked state by now, so the decision rests on the target's real
// visibility; the show or hide event then sets the button to match.
void CdlToggleColorWheelsButton::onClicked()
{
    if (m_target)
        m_target->setVisible(!m_target->isVisible());
}
