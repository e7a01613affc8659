/*
 * Builds the Power, Slope, Offset and Saturation sections in one grid and wires them to the model
 * and the wheels. A channel edit goes from its slider to the model and, as a whole triple, to the
 * wheel. A wheel's triple enters at setRgb, moves the sliders, goes to the model and is summed up
 * in one rgbDelta when the timer runs out. Values from the model move sliders and wheel but are
 * not sent back from here. Each RGB section keeps m_shown, the triple as given, and m_stored,
 * where the next wheel step starts.
 */
#include "ui/lut/CdlSliders.h"

#include "look/K7QClipLookSettings.h"
#include "ui/lut/CdlSliderWidget.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaResetButtons.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

constexpr int SeparatorWidth = 276;

} // namespace

// The label belongs to the parent, not to this widget, because hide() would otherwise take it out
// of sight along with this holder; the grid shows it on its own.
CdlSectionDivider::CdlSectionDivider(QString const& label, QWidget* host, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(label, parent))
    , m_host(host)
{
    hide();
}

// Call before addToLayout, which places the reset row only if it already exists. The members name
// signals or slots of the receiver, and CdlSliders passes its own signals.
void CdlSectionDivider::setupResetLayout(QObject* receiver, char const* metaMember, char const* defaultMember)
{
    m_metaButton = TovaResetButtons::newMetaResetButton();
    m_defaultButton = TovaResetButtons::newDefaultResetButton();
    m_resetLayout = TovaResetButtons::createSeparatorLayout(receiver, m_metaButton, metaMember, m_defaultButton,
                                                            defaultMember, SeparatorWidth);
    m_resetLayout->addStretch(1);
}

// Takes two rows, the label in the first and the collapse button with the reset row in the second,
// so a section's content starts at row + 2. The collapser is made here, so tracking rows has to
// wait until this has run.
int CdlSectionDivider::addToLayout(QGridLayout* layout, int row, int column)
{
    m_collapser = new GridLayoutRowCollapser(layout, m_host, this, 0);
    auto* const button = TovaWidgetFactory::newCollapseButtonRD();
    button->setChecked(false);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, SIGNAL(toggled(bool)), m_collapser, SLOT(collapse(bool)));
    layout->addWidget(m_label, row, column + 1);
    auto* const buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(button);
    layout->addLayout(buttonRow, row + 1, column);
    if (m_resetLayout)
        layout->addLayout(m_resetLayout, row + 1, column + 1, 1, 4);
    layout->setColumnStretch(4, 1);
    return 2;
}

void CdlSectionDivider::setEnabled(bool enabled)
{
    // The reset buttons exist only after setupResetLayout. The collapse button is left alone, so a
    // disabled section can still be folded.
    if (m_metaButton)
        m_metaButton->setEnabled(enabled);
    if (m_defaultButton)
        m_defaultButton->setEnabled(enabled);
    m_label->setEnabled(enabled);
}

CdlRgbWidget::CdlRgbWidget(QString const& name, Cdl::CdlType type, QWidget* host, bool inverted, QWidget* parent)
    : QWidget(parent)
    , m_global(new CdlSliderWidget(QStringLiteral("Global"), SliderTypes::Grey, parent))
    , m_red(new CdlSliderWidget(QStringLiteral("Red"), SliderTypes::Red, parent))
    , m_green(new CdlSliderWidget(QStringLiteral("Green"), SliderTypes::Green, parent))
    , m_blue(new CdlSliderWidget(QStringLiteral("Blue"), SliderTypes::Blue, parent))
    , m_divider(new CdlSectionDivider(name, host, parent))
    , m_type(type)
    , m_inverted(inverted)
{
    hide();
    m_global->showValue(false);
    if (inverted)
    {
        for (CdlSliderWidget* slider : {m_red, m_green, m_blue, m_global})
            slider->setInvertedAppearance(true);
    }
    // Every wheel step restarts this single shot, so a drag reports one delta once it rests for
    // the interval, instead of one per mouse move.
    m_timer.setInterval(WheelDeltaDelayMs);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CdlRgbWidget::onChangeTimeout);
}

CdlRgbWidget::CdlRgbWidget(QString const& name, QWidget* host, QWidget* parent)
    : CdlRgbWidget(name, Cdl::Offset, host, false, parent)
{
    m_global->showValue(true);
}

void CdlRgbWidget::initialize(float r, float g, float b)
{
    m_stored = {r, g, b};
    m_shown = m_stored;
}

void CdlRgbWidget::setFieldRange(float minimum, float maximum)
{
    for (CdlSliderWidget* slider : {m_global, m_red, m_green, m_blue})
        slider->setFieldRange(minimum, maximum);
}

GridLayoutRowCollapser* CdlRgbWidget::getCollapser() const
{
    return m_divider->collapser();
}

int CdlRgbWidget::addToLayout(QGridLayout* layout, int row)
{
    // Fills six rows. From row 6 the heading takes 6 and 7, Global 8 and the channels 9 to 11;
    // only the channel rows are given to the collapser, Global is not. The divider goes first
    // because it makes the collapser.
    m_divider->addToLayout(layout, row, 0);
    m_global->addToLayout(layout, row + 2, 1);
    m_red->addToLayout(layout, row + 3, 1);
    m_green->addToLayout(layout, row + 4, 1);
    m_blue->addToLayout(layout, row + 5, 1);
    for (int r = row + 3; r <= row + 5; ++r)
        getCollapser()->trackRow(r);
    return 6;
}

void CdlRgbWidget::connectTo(QObject* model, char const* redChanged, char const* greenChanged,
                             char const* blueChanged, char const* redDelta, char const* greenDelta,
                             char const* blueDelta, char const* setRed, char const* setGreen, char const* setBlue,
                             char const* limits, char const* resetRed, char const* resetGreen,
                             char const* resetBlue)
{
    struct Channel
    {
        CdlSliderWidget* slider;
        char const* changed;
        char const* delta;
        char const* set;
        char const* reset;
    } const channels[] = {{m_red, redChanged, redDelta, setRed, resetRed},
                          {m_green, greenChanged, greenDelta, setGreen, resetGreen},
                          {m_blue, blueChanged, blueDelta, setBlue, resetBlue}};
    for (int i = 0; i < 3; ++i)
    {
        Channel const& c = channels[i];
        c.slider->connectTo(model, SIGNAL(colorCorrectionStarted()), SIGNAL(colorCorrectionFinished()), c.changed,
                            c.delta, c.set, limits, model, c.reset);
        // The value as given, not as the field rounds it to show it.
        connect(c.slider, &CdlSliderWidget::notifyWheelValueChanged, this, [this, i](float value) {
            // The channel is written first because setRgbComponent sends out the whole of m_shown;
            // the other two channels keep what they had.
            m_shown[i] = value;
            setRgbComponent(value);
        });
    }
    // After the sliders have taken the new default.
    if (limits)
        connect(model, limits, this, SLOT(followLimits()));
}

QVector<float> CdlRgbWidget::currentRgb() const
{
    return m_shown;
}

// Takes a triple from a wheel. The cut comes before setValue, which would widen the range instead:
// with a range of 0 to 2, a red of 2.3 is shown and sent as 2.
void CdlRgbWidget::setRgb(float r, float g, float b)
{
    // A wheel's triple past a channel's range is cut there, as a render cuts the grade.
    r = m_red->withinRange(r);
    g = m_green->withinRange(g);
    b = m_blue->withinRange(b);
    {
        QSignalBlocker const blockRed(m_red);
        QSignalBlocker const blockGreen(m_green);
        QSignalBlocker const blockBlue(m_blue);
        m_red->setValue(r);
        m_green->setValue(g);
        m_blue->setValue(b);
    }
    m_shown = {r, g, b};
    // Goes to the model; rgbChanged is not sent, since it would set the dot of the wheel the
    // triple came from.
    emit rgbFromWheelChanged(r, g, b);
    m_timer.start();
}

// Reports the whole step since the last report and starts the next from its end: a drag of red
// from 1 through 1.1 to 1.2, with no rest as long as the interval, gives one delta from 1 to 1.2.
void CdlRgbWidget::onChangeTimeout()
{
    QVector<float> const now = currentRgb();
    emit rgbDelta(m_stored, now);
    m_stored = now;
}

// Reports a waiting step at once instead of when the timer runs out. Stopping the timer first
// keeps it from firing afterwards with a second, empty step.
void CdlRgbWidget::endPendingStep()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    onChangeTimeout();
}

void CdlRgbWidget::followShownTriple()
{
    m_stored = m_shown;
}

// setLimits on a slider sends no notifyWheelValueChanged, so m_shown learns the new values only
// here. This relies on Qt calling slots in the order of connection: any earlier, the sliders would
// still hold the old values.
void CdlRgbWidget::followLimits()
{
    m_shown = {m_red->getValue(), m_green->getValue(), m_blue->getValue()};
    followShownTriple();
}

// Takes a triple from the model. With m_stored set to it as well, it is not counted as part of a
// wheel step. Nothing is cut as in setRgb: setValue widens a range that is too narrow. The
// sliders' setValue does not tell the wheel, hence the rgbChanged at the end.
void CdlRgbWidget::updateRgbWidgets(float r, float g, float b)
{
    m_stored = {r, g, b};
    m_shown = m_stored;
    m_red->setValue(r);
    m_green->setValue(g);
    m_blue->setValue(b);
    emit rgbChanged(r, g, b);
}

// The argument is unused, as the caller has already put it in m_shown; the wheel needs all three
// channels to place its dot.
void CdlRgbWidget::setRgbComponent(float)
{
    // The step a wheel starts next goes from what the section shows: the shown clip's value, channel by
    // channel from the controller, or a channel's own edit.
    followShownTriple();
    QVector<float> const now = currentRgb();
    emit rgbChanged(now[0], now[1], now[2]);
}

void CdlRgbWidget::setEnabled(bool enabled)
{
    for (CdlSliderWidget* slider : {m_global, m_red, m_green, m_blue})
        slider->setEnabled(enabled);
    m_divider->setEnabled(enabled);
}

CdlSatWidget::CdlSatWidget(QWidget* host, QWidget* parent)
    : QWidget(parent)
    , m_slider(new CdlSliderWidget(QString(), SliderTypes::Grey, parent))
    , m_divider(new CdlSectionDivider(QStringLiteral("Saturation"), host, parent))
{
    hide();
    m_slider->setLimits(0.0f, 2.0f, 1.0f);
}

// Three rows, two for the heading and one for the slider, which is the row the collapser tracks.
int CdlSatWidget::addToLayout(QGridLayout* layout, int row)
{
    m_divider->addToLayout(layout, row, 0);
    m_slider->addToLayout(layout, row + 2, 1);
    m_divider->collapser()->trackRow(row + 2);
    return 3;
}

void CdlSatWidget::initialize(float value)
{
    m_slider->setValue(value);
}

void CdlSatWidget::connectTo(QObject* model, char const* changedMember, char const* deltaMember,
                             char const* setMember, char const* limitsMember, char const* resetMember)
{
    m_slider->connectTo(model, SIGNAL(colorCorrectionStarted()), SIGNAL(colorCorrectionFinished()), changedMember,
                        deltaMember, setMember, limitsMember, model, resetMember);
}

CdlSliders::CdlSliders(QWidget* parent)
    : QWidget(parent)
    , m_saturation(new CdlSatWidget(this, this))
    , m_offset(new CdlRgbWidget(QStringLiteral("Offset"), Cdl::Offset, this, false, this))
    , m_power(new CdlRgbWidget(QStringLiteral("Power"), Cdl::Power, this, true, this))
    , m_slope(new CdlRgbWidget(QStringLiteral("Slope"), Cdl::Slope, this, false, this))
{
    // The buttons send this widget's own signals, which connectTo passes to the model; so they can
    // be built before a model is known.
    m_saturation->divider()->setupResetLayout(this, SIGNAL(resetSaturationToMeta()),
                                              SIGNAL(resetSaturationToDefault()));
    m_offset->divider()->setupResetLayout(this, SIGNAL(resetOffsetToMeta()), SIGNAL(resetOffsetToDefault()));
    m_power->divider()->setupResetLayout(this, SIGNAL(resetPowerToMeta()), SIGNAL(resetPowerToDefault()));
    m_slope->divider()->setupResetLayout(this, SIGNAL(resetSlopeToMeta()), SIGNAL(resetSlopeToDefault()));

    auto* const grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    grid->setVerticalSpacing(0);
    // Each RGB section fills six rows, so the sections start at 0, 6 and 12 and Saturation takes
    // 18 to 20.
    m_power->addToLayout(grid, 0);
    m_slope->addToLayout(grid, 6);
    m_offset->addToLayout(grid, 12);
    m_saturation->addToLayout(grid, 18);

    m_offset->initialize(0.0f, 0.0f, 0.0f);
    m_power->initialize(1.0f, 1.0f, 1.0f);
    m_slope->initialize(1.0f, 1.0f, 1.0f);
    m_saturation->initialize(1.0f);
    // A raw clip's render takes power and saturation past the sliders' 2: the fields take what it takes.
    K7QClipLookSettings look(nullptr);
    auto const [powerMinimum, powerMaximum] = look.renderedRange(look.PowerRed());
    // Limits that arrive later narrow only the sliders, since setRange keeps the fields at least
    // this wide.
    m_power->setFieldRange(powerMinimum, powerMaximum);
    auto const [saturationMinimum, saturationMaximum] = look.renderedRange(look.SaturationCDL());
    m_saturation->slider()->setFieldRange(saturationMinimum, saturationMaximum);
    for (GridLayoutRowCollapser* collapser : {m_power->getCollapser(), m_slope->getCollapser(),
                                              m_offset->getCollapser(), m_saturation->divider()->collapser()})
        connect(collapser, SIGNAL(hiddenChanged(bool)), this, SLOT(onCollapserHiddenChanged(bool)));
}

// Signals and slots are matched by name at run time, so a changed signature still compiles and
// fails only with a warning; the model and the wheels must keep these signatures. wheels may be
// null.
void CdlSliders::connectTo(QObject* model, QObject* wheels)
{
    m_offset->connectTo(model, SLOT(offsetRedChanged(float)), SLOT(offsetGreenChanged(float)),
                        SLOT(offsetBlueChanged(float)), SLOT(onOffsetRedDelta(double,double)),
                        SLOT(onOffsetGreenDelta(double,double)), SLOT(onOffsetBlueDelta(double,double)),
                        SIGNAL(setOffsetRed(float)), SIGNAL(setOffsetGreen(float)), SIGNAL(setOffsetBlue(float)),
                        SIGNAL(setOffsetLimits(float,float,float)), SLOT(resetOffsetRedToMeta()),
                        SLOT(resetOffsetGreenToMeta()), SLOT(resetOffsetBlueToMeta()));
    m_power->connectTo(model, SLOT(powerRedChanged(float)), SLOT(powerGreenChanged(float)),
                       SLOT(powerBlueChanged(float)), SLOT(onPowerRedDelta(double,double)),
                       SLOT(onPowerGreenDelta(double,double)), SLOT(onPowerBlueDelta(double,double)),
                       SIGNAL(setPowerRed(float)), SIGNAL(setPowerGreen(float)), SIGNAL(setPowerBlue(float)),
                       SIGNAL(setPowerLimits(float,float,float)), SLOT(resetPowerRedToMeta()),
                       SLOT(resetPowerGreenToMeta()), SLOT(resetPowerBlueToMeta()));
    m_slope->connectTo(model, SLOT(slopeRedChanged(float)), SLOT(slopeGreenChanged(float)),
                       SLOT(slopeBlueChanged(float)), SLOT(onSlopeRedDelta(double,double)),
                       SLOT(onSlopeGreenDelta(double,double)), SLOT(onSlopeBlueDelta(double,double)),
                       SIGNAL(setSlopeRed(float)), SIGNAL(setSlopeGreen(float)), SIGNAL(setSlopeBlue(float)),
                       SIGNAL(setSlopeLimits(float,float,float)), SLOT(resetSlopeRedToMeta()),
                       SLOT(resetSlopeGreenToMeta()), SLOT(resetSlopeBlueToMeta()));

    connect(model, SIGNAL(setOffsetRgb(float,float,float)), m_offset, SLOT(updateRgbWidgets(float,float,float)));
    connect(model, SIGNAL(setPowerRgb(float,float,float)), m_power, SLOT(updateRgbWidgets(float,float,float)));
    connect(model, SIGNAL(setSlopeRgb(float,float,float)), m_slope, SLOT(updateRgbWidgets(float,float,float)));
    if (wheels)
    {
        // Two one-way paths: a wheel enters at setRgb, which does not send rgbChanged, so its
        // triple does not come back to it.
        connect(wheels, SIGNAL(OffsetRgbChanged(float,float,float)), m_offset, SLOT(setRgb(float,float,float)));
        connect(wheels, SIGNAL(PowerRgbChanged(float,float,float)), m_power, SLOT(setRgb(float,float,float)));
        connect(wheels, SIGNAL(SlopeRgbChanged(float,float,float)), m_slope, SLOT(setRgb(float,float,float)));
        connect(m_offset, SIGNAL(rgbChanged(float,float,float)), wheels, SLOT(setOffsetRgb(float,float,float)));
        connect(m_power, SIGNAL(rgbChanged(float,float,float)), wheels, SLOT(setPowerRgb(float,float,float)));
        connect(m_slope, SIGNAL(rgbChanged(float,float,float)), wheels, SLOT(setSlopeRgb(float,float,float)));
    }
    connect(m_offset, SIGNAL(rgbFromWheelChanged(float,float,float)), model,
            SLOT(offsetRgbChanged(float,float,float)));
    connect(m_power, SIGNAL(rgbFromWheelChanged(float,float,float)), model,
            SLOT(powerRgbChanged(float,float,float)));
    connect(m_slope, SIGNAL(rgbFromWheelChanged(float,float,float)), model,
            SLOT(slopeRgbChanged(float,float,float)));
    connect(m_offset, SIGNAL(rgbDelta(QVector<float>,QVector<float>)), model,
            SLOT(onOffsetRgbDelta(QVector<float>,QVector<float>)));
    connect(m_power, SIGNAL(rgbDelta(QVector<float>,QVector<float>)), model,
            SLOT(onPowerRgbDelta(QVector<float>,QVector<float>)));
    connect(m_slope, SIGNAL(rgbDelta(QVector<float>,QVector<float>)), model,
            SLOT(onSlopeRgbDelta(QVector<float>,QVector<float>)));
    connect(this, SIGNAL(resetOffsetToMeta()), model, SLOT(resetOffsetToMeta()));
    connect(this, SIGNAL(resetOffsetToDefault()), model, SLOT(resetOffsetToDefault()));
    connect(this, SIGNAL(resetPowerToMeta()), model, SLOT(resetPowerToMeta()));
    connect(this, SIGNAL(resetPowerToDefault()), model, SLOT(resetPowerToDefault()));
    connect(this, SIGNAL(resetSlopeToMeta()), model, SLOT(resetSlopeToMeta()));
    connect(this, SIGNAL(resetSlopeToDefault()), model, SLOT(resetSlopeToDefault()));

    m_saturation->connectTo(model, SLOT(cdlSaturationChanged(float)), SLOT(onCdlSaturationDelta(double,double)),
                            SIGNAL(setCdlSaturation(float)), SIGNAL(setCdlSaturationLimits(float,float,float)),
                            SLOT(resetCdlSaturationToMeta()));
    connect(this, SIGNAL(resetSaturationToMeta()), model, SLOT(resetCdlSaturationToMeta()));
    connect(this, SIGNAL(resetSaturationToDefault()), model, SLOT(resetCdlSaturationToDefault()));
}

// The order is offset, power, slope, which is not the order on the screen; a caller going by
// position has to keep to it.
QList<CdlSliderWidget*> CdlSliders::getBiasSliders() const
{
    return {m_offset->getBiasSlider(), m_power->getBiasSlider(), m_slope->getBiasSlider()};
}

// This and the next two take the path of a wheel step: the triple is cut, sent to the model and
// reported as a delta.
void CdlSliders::onSlopeChanged(float r, float g, float b)
{
    m_slope->setRgb(r, g, b);
}

void CdlSliders::onOffsetChanged(float r, float g, float b)
{
    m_offset->setRgb(r, g, b);
}

void CdlSliders::onPowerChanged(float r, float g, float b)
{
    m_power->setRgb(r, g, b);
}

// Unlike the three above, only shows the value; the model is not told.
void CdlSliders::onSaturationChanged(float value)
{
    m_saturation->slider()->setValue(value);
}

void CdlSliders::onCollapserHiddenChanged(bool)
{
    adjustSize();
    if (parentWidget())
        parentWidget()->adjustSize();
}

// Goes to the parts one by one; QWidget's own setEnabled would disable every child, the collapse
// buttons too.
void CdlSliders::setEnabled(bool enabled)
{
    m_saturation->slider()->setEnabled(enabled);
    m_saturation->divider()->setEnabled(enabled);
    for (CdlRgbWidget* section : {m_offset, m_power, m_slope})
        section->setEnabled(enabled);
}
