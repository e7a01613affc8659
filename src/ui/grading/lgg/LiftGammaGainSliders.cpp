/*
 * Builds the slider sections for lift, gamma and gain and ties each to the grading controller and
 * the wheels window. The constructor lays the sections out and gives them starting limits and
 * neutral values, so the panel can be shown before there is a controller. connectTo then does the
 * wiring: limits and values come in from the controller, slider edits go back to it, and a colour
 * from the wheels enters the matching section, whose rgbFromWheelChanged signal leads on to the
 * controller.
 */
#include "ui/grading/lgg/LiftGammaGainSliders.h"

#include "ui/grading/lgg/LggRgbWidget.h"
#include "ui/grading/lgg/LggSliderWidget.h"

#include <QGridLayout>

LiftGammaGainSliders::LiftGammaGainSliders(QWidget* parent)
    : QWidget(parent), m_lift(new LggRgbWidget(QStringLiteral("Lift"), this, this)),
      m_gamma(new LggRgbWidget(QStringLiteral("Gamma"), this, this)),
      m_gain(new LggRgbWidget(QStringLiteral("Gain"), this, this))
{
    // The reset buttons get this panel's own signals, which connectTo later forwards to the
    // controller, so no controller is needed while the panel is built.
    m_lift->setupResetLayout(this, SIGNAL(resetLiftToMeta()), SIGNAL(resetLiftToDefault()));
    m_gamma->setupResetLayout(this, SIGNAL(resetGammaToMeta()), SIGNAL(resetGammaToDefault()));
    m_gain->setupResetLayout(this, SIGNAL(resetGainToMeta()), SIGNAL(resetGainToDefault()));

    auto* const grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    // Has to follow setSpacing, which sets both directions: the result is 6 across and 0 down.
    grid->setVerticalSpacing(0);
    m_lift->addToLayout(grid, 0);
    m_gamma->addToLayout(grid, 6);
    m_gain->addToLayout(grid, 12);

    // The raw clips' ranges until the controller sends the shown clip's limits.
    struct Range
    {
        LggRgbWidget* section;
        // The neutral value serves twice, as the third limit of each slider and as the starting
        // value of the red, green and blue channels.
        float minimum, maximum, neutral;
    } const ranges[] = {{m_lift, -1.0f, 1.0f, 0.0f}, {m_gamma, 0.0f, 4.0f, 1.0f}, {m_gain, 0.0f, 2.0f, 1.0f}};
    for (Range const& r : ranges) {
        for (LggSliderWidget* slider : {r.section->red(), r.section->green(), r.section->blue()})
            slider->setLimits(r.minimum, r.maximum, r.neutral);
        // Limits go in before values, so a starting value meets a range that already holds it:
        // gamma's 1 lies within 0 to 4.
        r.section->initialize(r.neutral, r.neutral, r.neutral);
    }
}

QList<LggSliderWidget*> LiftGammaGainSliders::getBiasSliders() const
{
    // Same order as LiftGammaGainWheels::getBiasSliders. The two lists are linked with nothing but
    // position to tell which sliders belong together.
    return {m_lift->getBiasSlider(), m_gamma->getBiasSlider(), m_gain->getBiasSlider()};
}

// Both objects arrive as plain QObjects, so signals and slots are matched by name at run time: a
// renamed one still compiles and only logs a warning. Call this once, as a second call would
// double the connections.
void LiftGammaGainSliders::connectTo(QObject* controller, QObject* wheelsWindow)
{
    m_lift->connectTo(controller, SLOT(liftRedChanged(float)), SLOT(liftGreenChanged(float)),
                      SLOT(liftBlueChanged(float)), SLOT(onLiftRedDelta(double, double)),
                      SLOT(onLiftGreenDelta(double, double)), SLOT(onLiftBlueDelta(double, double)),
                      SIGNAL(setLiftRed(float)), SIGNAL(setLiftGreen(float)), SIGNAL(setLiftBlue(float)),
                      SIGNAL(setLiftRgb(float, float, float)), SIGNAL(setLiftLimits(float, float, float)),
                      SLOT(resetLiftRedToMeta()), SLOT(resetLiftGreenToMeta()), SLOT(resetLiftBlueToMeta()));
    m_gamma->connectTo(controller, SLOT(gammaRedChanged(float)), SLOT(gammaGreenChanged(float)),
                       SLOT(gammaBlueChanged(float)), SLOT(onGammaRedDelta(double, double)),
                       SLOT(onGammaGreenDelta(double, double)), SLOT(onGammaBlueDelta(double, double)),
                       SIGNAL(setGammaRed(float)), SIGNAL(setGammaGreen(float)), SIGNAL(setGammaBlue(float)),
                       SIGNAL(setGammaRgb(float, float, float)), SIGNAL(setGammaLimits(float, float, float)),
                       SLOT(resetGammaRedToMeta()), SLOT(resetGammaGreenToMeta()),
                       SLOT(resetGammaBlueToMeta()));
    // The controller's signals and reset slots for gain carry an LG prefix, while its value and
    // delta slots do not.
    m_gain->connectTo(controller, SLOT(gainRedChanged(float)), SLOT(gainGreenChanged(float)),
                      SLOT(gainBlueChanged(float)), SLOT(onGainRedDelta(double, double)),
                      SLOT(onGainGreenDelta(double, double)), SLOT(onGainBlueDelta(double, double)),
                      SIGNAL(setLGGainRed(float)), SIGNAL(setLGGainGreen(float)),
                      SIGNAL(setLGGainBlue(float)), SIGNAL(setLGGainRgb(float, float, float)),
                      SIGNAL(setLGGainLimits(float, float, float)), SLOT(resetLGGainRedToMeta()),
                      SLOT(resetLGGainGreenToMeta()), SLOT(resetLGGainBlueToMeta()));

    connect(wheelsWindow, SIGNAL(liftRgbChanged(float, float, float)), m_lift,
            SLOT(setRgb(float, float, float)));
    connect(wheelsWindow, SIGNAL(gammaRgbChanged(float, float, float)), m_gamma,
            SLOT(setRgb(float, float, float)));
    connect(wheelsWindow, SIGNAL(gainRgbChanged(float, float, float)), m_gain,
            SLOT(setRgb(float, float, float)));
    // Together with the three connections above this closes a circle between sliders and wheels,
    // so a setter must not announce a triple it was just handed as a new change.
    connect(m_lift, SIGNAL(rgbChanged(float, float, float)), wheelsWindow,
            SLOT(setLiftRgb(float, float, float)));
    connect(m_gamma, SIGNAL(rgbChanged(float, float, float)), wheelsWindow,
            SLOT(setGammaRgb(float, float, float)));
    connect(m_gain, SIGNAL(rgbChanged(float, float, float)), wheelsWindow,
            SLOT(setGainRgb(float, float, float)));
    // A wheel moves red, green and blue together, so the controller gets the whole triple in one
    // call.
    connect(m_lift, SIGNAL(rgbFromWheelChanged(float, float, float)), controller,
            SLOT(liftRgbChanged(float, float, float)));
    connect(m_gamma, SIGNAL(rgbFromWheelChanged(float, float, float)), controller,
            SLOT(gammaRgbChanged(float, float, float)));
    connect(m_gain, SIGNAL(rgbFromWheelChanged(float, float, float)), controller,
            SLOT(gainRgbChanged(float, float, float)));
    connect(m_lift, SIGNAL(rgbDelta(QVector<float>, QVector<float>)), controller,
            SLOT(onLiftRgbDelta(QVector<float>, QVector<float>)));
    connect(m_gamma, SIGNAL(rgbDelta(QVector<float>, QVector<float>)), controller,
            SLOT(onGammaRgbDelta(QVector<float>, QVector<float>)));
    connect(m_gain, SIGNAL(rgbDelta(QVector<float>, QVector<float>)), controller,
            SLOT(onGainRgbDelta(QVector<float>, QVector<float>)));
    connect(this, SIGNAL(resetLiftToMeta()), controller, SLOT(resetLiftToMeta()));
    connect(this, SIGNAL(resetGammaToMeta()), controller, SLOT(resetGammaToMeta()));
    connect(this, SIGNAL(resetGainToMeta()), controller, SLOT(resetLGGainToMeta()));
    connect(this, SIGNAL(resetLiftToDefault()), controller, SLOT(resetLiftToDefault()));
    connect(this, SIGNAL(resetGammaToDefault()), controller, SLOT(resetGammaToDefault()));
    connect(this, SIGNAL(resetGainToDefault()), controller, SLOT(resetLGGainToDefault()));
}
