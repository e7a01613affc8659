/*
 * Takes grading values of the current look back to their metadata or default values. Most resets
 * are built from steps: a step reads the old value of one property, resets the property and makes
 * the undo command that holds both values. A single reset passes one such command to run(), while
 * a group or section reset first collects its commands under one batch command, so they form one
 * entry. The steps change the look while the commands are being built, except those from
 * appliedStep, which leave the change to the command. The direct setters and the temporary resets
 * change the current look without making a command.
 */
#include "grading/ColorCorrection.h"

#include "effects/ZarnImageEffectStack.h"
#include "grading/GradingUndoCommands.h"

#include <QUndoCommand>

#include <boost/make_shared.hpp>

#include <functional>
#include <initializer_list>
#include <type_traits>

// Resets of single values, groups and the whole look to their metadata or default values.

namespace {

// Picks which of a property's two stored reference values a reset goes to. The public methods take
// a bool or carry the choice in their name; the helpers below take this type instead.
enum class Target
{
    Meta,
    Default
};

Target targetOf(bool toMeta)
{
    return toMeta ? Target::Meta : Target::Default;
}

// Works through the Property base class, so one call serves values of different types and the
// mixed lists further down can be reset in a plain loop.
void resetProperty(ClipLookProperty::Property& property, Target target)
{
    if (target == Target::Meta)
        property.setToMeta();
    else
        property.setToDefault();
}

// A value as the command makers take it: enumerations as int, everything else as it is.
template <typename T> auto asArgument(T value)
{
    // The test has to be made at compile time: the two branches return different types, and the
    // auto return type is deduced only from the branch that is kept.
    if constexpr (std::is_enum_v<T>)
        return int(value);
    else
        return value;
}

// One property of a reset: resets it and makes its command under the parent (the command for a single
// reset when the parent is null).
using Step = std::function<QUndoCommand*(QUndoCommand* parent)>;

// A pointer to the getter, not to the property itself. A step can thus be made first and find the
// property in whichever look is current when it runs. The getter returns a reference, so the step
// can both read and reset the value through it.
template <typename P> using Accessor = P& (ClipLookSettings::*)();

// A value command of the code: (old, new) widened to double.
template <typename P>
Step valueStep(ColorCorrection* controller, int kind, Accessor<P> accessor, Target target)
{
    // Captures by copy because the step is run after this function has returned. The controller is
    // held as a bare pointer and must outlive the step.
    return [=](QUndoCommand* parent) {
        // The look is fetched when the step runs and is dereferenced at once, so a look must be
        // set by then.
        P& property = ((*controller->getLookSettings()).*accessor)();
        // Must be read before the reset below, which overwrites it. If the property holds 2.0 and
        // its target is 1.0, the command gets 2.0 as old and 1.0 as new, and the property already
        // holds 1.0 when the command is returned.
        double const oldValue = double(asArgument(property.get()));
        resetProperty(property, target);
        // The kind is cast to the command enumeration unchecked. Number and accessor must
        // therefore name the same value in each call, and renumbering the enumeration means
        // changing the numbers used here.
        return UndoCommand::makeUndoCommand(UndoCommand::UndoCommands(kind), controller->getCurrentClip(),
                                            controller->getLookSettings(), controller, oldValue,
                                            double(asArgument(property.get())), parent);
    };
}

// A command of one of the controller's typed makers.
template <typename P, typename V>
Step makerStep(ColorCorrection* controller, QUndoCommand* (ColorCorrection::*maker)(V, V, QUndoCommand*),
               Accessor<P> accessor, Target target)
{
    // Does the same as a value step, but the maker decides the argument type V: an enumeration
    // arrives as int and is then converted to V for both the old and the new value.
    return [=](QUndoCommand* parent) {
        P& property = ((*controller->getLookSettings()).*accessor)();
        V const oldValue = V(asArgument(property.get()));
        resetProperty(property, target);
        // The second value is read back from the property after the reset, so the command records
        // what the property really holds and not what was asked for.
        return (controller->*maker)(oldValue, V(asArgument(property.get())), parent);
    };
}

// A command that applies the target itself when it runs; the look is not touched now.
template <typename P>
Step appliedStep(ColorCorrection* controller,
                 QUndoCommand* (ColorCorrection::*maker)(int, int, QUndoCommand*), Accessor<P> accessor,
                 Target target)
{
    // Passes the current value and the goal to the maker without resetting the property. Code that
    // runs between building and running such a command still sees the old value in the look.
    return [=](QUndoCommand* parent) {
        P& property = ((*controller->getLookSettings()).*accessor)();
        // Reads the reference value directly, since without a reset there is no new value to read
        // back from the property.
        int const goal = int(target == Target::Meta ? property.getMeta() : property.getDefault());
        return (controller->*maker)(int(property.get()), goal, parent);
    };
}

using LS = ClipLookSettings;

} // namespace

// ---- Shared forms ----

namespace {

// Takes run as a plain function pointer, which works because ColorCorrection::run is a static
// member. The text given here replaces one that the maker may have set.
void runSingle(QString const& text, Step const& step, void (*run)(QUndoCommand*))
{
    // The null parent makes the command stand alone instead of joining a batch.
    QUndoCommand* const command = step(nullptr);
    if (command)
        command->setText(text);
    // A null command skips the text but is still passed on to run.
    run(command);
}

// Runs the steps in the order of the list, which is also the order in which their commands join
// the batch. An empty list gives a batch without children.
QUndoCommand* buildGroup(ColorCorrection* controller, QString const& text, std::initializer_list<Step> steps)
{
    QUndoCommand* const batch = UndoCommand::makeBatchCommand(text, controller);
    // The returned commands are not kept: each one was made with the batch as its parent, and a Qt
    // undo command with a parent is owned by that parent.
    for (Step const& step : steps)
        step(batch);
    return batch;
}

} // namespace

// The text must be a string literal, as QStringLiteral builds the string at compile time.
#define SINGLE(text, step) runSingle(QStringLiteral(text), step, &ColorCorrection::run)
// Variadic because the steps are separated by commas, which the braces then turn into the step
// list. It uses this and run, so it only works inside a member function of the controller. The
// batch is complete before run gets it.
#define GROUP(text, ...) run(buildGroup(this, QStringLiteral(text), {__VA_ARGS__}))

// ---- Whole look ----

void ColorCorrection::resetAll(bool toMeta)
{
    // Without a look there is nothing to reset, and no command is made.
    if (!m_currentLook)
        return;
    // The reset is done on a copy, so the current look keeps its values at this point. The copy
    // becomes the content of the preset, and the preset command brings it in as one change.
    ClipLookSettingsPtr const copy = m_currentLook->copy();
    for (ClipLookProperty::Property* property : copy->getProperties())
        resetProperty(*property, targetOf(toMeta));
    // The effects are not among the properties reset above, so they are cleared separately. A look
    // without an effect stack skips this.
    if (boost::shared_ptr<ZarnImageEffectStack> const stack = copy->getEffectStack())
        stack->clearEffects();
    // Wrapping the copy as a preset lets the whole reset use the command that applies presets,
    // instead of one command for each property.
    auto const preset = boost::make_shared<ClipLookPreset>(copy);
    run(makeLookPresetCommand(toMeta ? QStringLiteral("Reset All Meta") : QStringLiteral("Reset All Default"),
                              preset));
}

void ColorCorrection::resetAllToMeta()
{
    resetAll(true);
}
void ColorCorrection::resetAllToDefault()
{
    resetAll(false);
}

// Resets the current look in place and makes no undo command, unlike resetAll, which works on a
// copy. The earlier values are not saved here, so a caller that wants them back must hold them
// itself.
void ColorCorrection::resetAllTemporarily(bool toMeta)
{
    if (!m_currentLook)
        return;
    for (ClipLookProperty::Property* property : m_currentLook->getProperties())
        resetProperty(*property, targetOf(toMeta));
    if (boost::shared_ptr<ZarnImageEffectStack> const stack = m_currentLook->getEffectStack())
        stack->clearEffects();
    // The fields show the look that is shown, as the pop that ends the reset shows the grade again.
    setColorCorrection(m_currentLook);
    // Inside an open batch only the look and its fields are brought up to date; the notifications
    // below are left out.
    if (m_batchDepth != 0)
        return;
    // Started and finished enclose the change notice, so that listeners see this as one complete
    // correction.
    emit colorCorrectionStarted();
    batchStarted();
    // The depth is read a second time because directly connected slots run during the emit and may
    // have changed it. If it is no longer zero, neither the change notice nor the finish is sent
    // from here.
    if (m_batchDepth != 0)
        return;
    changed();
    emit colorCorrectionFinished();
    batchFinished();
}

void ColorCorrection::resetAllToMetaTemporarily()
{
    resetAllTemporarily(true);
}
void ColorCorrection::resetAllToDefaultTemporarily()
{
    resetAllTemporarily(false);
}

// ---- Batch builders and direct setters ----

namespace {

// Lists the addresses of properties that belong to the look passed in, so the list must not be
// used after that look is gone. It covers the same twenty values as
// addResetColorCorrectionToolToBatch; a value added to one belongs in the other too. Blendlite is
// in neither list and is handled by the callers.
QList<ClipLookProperty::Property*> colorCorrectionToolProperties(ClipLookSettings& l)
{
    return {&l.GammaCurve(), &l.ColorSpace(), &l.Kelvin(),     &l.Tint(),
            &l.ISO(),        &l.Quarn(),      &l.Shadow(),     &l.HLQ(),
            &l.Saturation(), &l.Contrast(),   &l.Brightness(), &l.ExposureAdjust(),
            &l.GainRed(),    &l.GainGreen(),  &l.GainBlue(),   &l.OLPFCompensation(),
            &l.Denoise(),    &l.Detail(),     &l.BEB(),        &l.Qlm2Advanced()};
}

// The direct counterpart of the steps in addResetCdlToBatch: both cover the same eleven values and
// have to be kept in step.
QList<ClipLookProperty::Property*> cdlProperties(ClipLookSettings& l)
{
    return {&l.OffsetRed(),  &l.OffsetGreen(),   &l.OffsetBlue(), &l.SlopeRed(),
            &l.SlopeGreen(), &l.SlopeBlue(),     &l.PowerRed(),   &l.PowerGreen(),
            &l.PowerBlue(),  &l.SaturationCDL(), &l.CdlEnabled()};
}

void resetList(QList<ClipLookProperty::Property*> const& properties, Target target)
{
    for (ClipLookProperty::Property* property : properties)
        resetProperty(*property, target);
}

} // namespace

// Direct setters such as this one write to the current look and neither make a command nor emit a
// signal. They dereference the look without a test, so one must be set before the call.
void ColorCorrection::setColorCorrectionToolToMeta()
{
    resetList(colorCorrectionToolProperties(*m_currentLook), Target::Meta);
    m_currentLook->Blendlite().setToMeta();
}

void ColorCorrection::setColorCorrectionToolToDefault()
{
    resetList(colorCorrectionToolProperties(*m_currentLook), Target::Default);
    m_currentLook->Blendlite().setToDefault();
}

void ColorCorrection::setCdlToMeta()
{
    resetList(cdlProperties(*m_currentLook), Target::Meta);
}
void ColorCorrection::setCdlToDefault()
{
    resetList(cdlProperties(*m_currentLook), Target::Default);
}

// Resets the table and its enable switch together, so that the switch does not stay at a value
// chosen for another table. addResetCreativeLutToBatch uses this and adds the undo commands around
// it.
void ColorCorrection::setCreativeLutToMeta()
{
    m_currentLook->CreativeLUT().setToMeta();
    m_currentLook->EnableCreativeLUT().setToMeta();
}

void ColorCorrection::setCreativeLutToDefault()
{
    m_currentLook->CreativeLUT().setToDefault();
    m_currentLook->EnableCreativeLUT().setToDefault();
}

// The lift, gamma and gain groups go to their defaults from either flavour.
void ColorCorrection::setLiftToMeta()
{
    setLiftToDefault();
}
void ColorCorrection::setLiftToDefault()
{
    resetList({&m_currentLook->LiftRed(), &m_currentLook->LiftGreen(), &m_currentLook->LiftBlue()},
              Target::Default);
}
void ColorCorrection::setGammaToMeta()
{
    setGammaToDefault();
}
void ColorCorrection::setGammaToDefault()
{
    resetList({&m_currentLook->GammaRed(), &m_currentLook->GammaGreen(), &m_currentLook->GammaBlue()},
              Target::Default);
}
void ColorCorrection::setLGGainToMeta()
{
    setLGGainToDefault();
}
void ColorCorrection::setLGGainToDefault()
{
    resetList({&m_currentLook->LGGainRed(), &m_currentLook->LGGainGreen(), &m_currentLook->LGGainBlue()},
              Target::Default);
}
// The same three gains also belong to the colour correction tool, and setColorCorrectionToolToMeta
// does take them to their metadata. Only this group setter goes to the defaults.
void ColorCorrection::setGainsToMeta()
{
    setGainsToDefault();
}
void ColorCorrection::setGainsToDefault()
{
    resetList({&m_currentLook->GainRed(), &m_currentLook->GainGreen(), &m_currentLook->GainBlue()},
              Target::Default);
}

// Adds one command for each tool value to a batch that the caller owns and later runs. The look
// already holds the reset values when this returns, before the batch is run.
void ColorCorrection::addResetColorCorrectionToolToBatch(QUndoCommand* batch, bool toMeta)
{
    Target const t = targetOf(toMeta);
    // The braces form a list of Step objects that lives until the loop ends, so binding each one
    // by reference is valid. The kinds do not follow the list order: ExposureAdjust is 36, while 9
    // belongs to ExposureCompensation, which this reset leaves alone.
    for (Step const& step :
         {makerStep(this, &ColorCorrection::makeGammaSpaceCommand, &LS::GammaCurve, t),
          makerStep(this, &ColorCorrection::makeColorSpaceCommand, &LS::ColorSpace, t),
          valueStep(this, 0, &LS::Kelvin, t),
          valueStep(this, 1, &LS::Tint, t),
          valueStep(this, 2, &LS::ISO, t),
          valueStep(this, 3, &LS::Quarn, t),
          valueStep(this, 4, &LS::Shadow, t),
          valueStep(this, 5, &LS::HLQ, t),
          valueStep(this, 6, &LS::Saturation, t),
          valueStep(this, 7, &LS::Contrast, t),
          valueStep(this, 8, &LS::Brightness, t),
          valueStep(this, 36, &LS::ExposureAdjust, t),
          valueStep(this, 10, &LS::GainRed, t),
          valueStep(this, 11, &LS::GainGreen, t),
          valueStep(this, 12, &LS::GainBlue, t),
          valueStep(this, 34, &LS::OLPFCompensation, t),
          valueStep(this, 33, &LS::Denoise, t),
          valueStep(this, 35, &LS::Detail, t),
          makerStep(this, &ColorCorrection::makeBEBCommand, &LS::BEB, t),
          makerStep(this, &ColorCorrection::makeQlm2AdvancedCommand, &LS::Qlm2Advanced, t)})
        step(batch);
    // Blendlite follows the tool's reset without an undo step of its own.
    resetProperty(m_currentLook->Blendlite(), t);
    // No command reports this value, so its listeners are told here, after the property has taken
    // its new value.
    emit setBlendliteEnabled(m_currentLook->Blendlite().get());
}

// Uses the direct setters for the change and builds the commands by hand, because one reset here
// changes two values that have different makers.
void ColorCorrection::addResetCreativeLutToBatch(QUndoCommand* batch, bool toMeta)
{
    // Path and switch are both saved before the setters run, since afterwards the look no longer
    // holds the values that undo needs.
    QString const oldPath = currentCreativeLutPath();
    bool const oldEnabled = m_currentLook->EnableCreativeLUT().get();
    if (toMeta)
        setCreativeLutToMeta();
    else
        setCreativeLutToDefault();
    makeCreativeLutCommand(oldPath, m_currentLook->CreativeLutPath().get(), batch);
    makeEnableCreativeLutCommand(oldEnabled, m_currentLook->EnableCreativeLUT().get(), batch);
}

// The kinds run from 22 to 31 in the order offset, slope, power and saturation, with red, green
// and blue inside each of the first three. The enable switch has no kind here and goes through its
// own maker.
void ColorCorrection::addResetCdlToBatch(QUndoCommand* batch, bool toMeta)
{
    Target const t = targetOf(toMeta);
    for (Step const& step :
         {valueStep(this, 22, &LS::OffsetRed, t), valueStep(this, 23, &LS::OffsetGreen, t),
          valueStep(this, 24, &LS::OffsetBlue, t), valueStep(this, 25, &LS::SlopeRed, t),
          valueStep(this, 26, &LS::SlopeGreen, t), valueStep(this, 27, &LS::SlopeBlue, t),
          valueStep(this, 28, &LS::PowerRed, t), valueStep(this, 29, &LS::PowerGreen, t),
          valueStep(this, 30, &LS::PowerBlue, t), valueStep(this, 31, &LS::SaturationCDL, t),
          makerStep(this, &ColorCorrection::makeCdlEnabledCommand, &LS::CdlEnabled, t)})
        step(batch);
}

// Relies on the three kinds of a group being consecutive in the order red, green, blue. With
// firstKind 13 the channels get 13, 14 and 15, as kind++ hands over the number before raising it.
// The target is fixed to the default.
void ColorCorrection::addChannelsToBatch(QUndoCommand* batch, int firstKind, FloatAccessor red,
                                         FloatAccessor green, FloatAccessor blue)
{
    int kind = firstKind;
    for (FloatAccessor channel : {red, green, blue})
        valueStep(this, kind++, channel, Target::Default)(batch);
}

// The flag is unnamed because it has no effect: the channels go to their defaults either way. It
// is kept so that the signature fits the builder type that batchOf takes. The gamma and gain
// builders below follow the same pattern.
void ColorCorrection::addLiftToBatch(QUndoCommand* batch, bool)
{
    addChannelsToBatch(batch, 13, &LS::LiftRed, &LS::LiftGreen, &LS::LiftBlue);
}

void ColorCorrection::addGammaToBatch(QUndoCommand* batch, bool)
{
    addChannelsToBatch(batch, 16, &LS::GammaRed, &LS::GammaGreen, &LS::GammaBlue);
}

void ColorCorrection::addLGGainToBatch(QUndoCommand* batch, bool)
{
    addChannelsToBatch(batch, 19, &LS::LGGainRed, &LS::LGGainGreen, &LS::LGGainBlue);
}

// Starts at kind 10, the same gain kinds that the colour correction tool uses. LGGain is a
// separate set of values that starts at 19.
void ColorCorrection::addGainsToBatch(QUndoCommand* batch, bool)
{
    addChannelsToBatch(batch, 10, &LS::GainRed, &LS::GainGreen, &LS::GainBlue);
}

// Chains three builders on one batch, covering kinds 13 to 21 without a gap. The flag is passed
// along, but each of the three ignores it.
void ColorCorrection::addResetLiftGammaGainToBatch(QUndoCommand* batch, bool toMeta)
{
    addLiftToBatch(batch, toMeta);
    addGammaToBatch(batch, toMeta);
    addLGGainToBatch(batch, toMeta);
}

// ---- Section resets ----

namespace {

// Like buildGroup, but takes whole section builders instead of single steps. Every builder gets
// the same batch and flag, so sections can be combined into one undo entry. Each builder must have
// the signature (batch, toMeta).
QUndoCommand* batchOf(ColorCorrection* controller, QString const& text,
                      std::initializer_list<void (ColorCorrection::*)(QUndoCommand*, bool)> builders,
                      bool toMeta)
{
    QUndoCommand* const batch = UndoCommand::makeBatchCommand(text, controller);
    for (auto const builder : builders)
        (controller->*builder)(batch, toMeta);
    return batch;
}

} // namespace

// The batch is built as the argument of run, so the look has already been reset by the time run is
// entered.
void ColorCorrection::resetColorCorrectionToolToMeta()
{
    run(batchOf(this, QStringLiteral("Reset Image Meta"),
                {&ColorCorrection::addResetColorCorrectionToolToBatch}, true));
}
void ColorCorrection::resetColorCorrectionToolToDefault()
{
    run(batchOf(this, QStringLiteral("Reset Image Default"),
                {&ColorCorrection::addResetColorCorrectionToolToBatch}, false));
}
// Three sections share one batch here, so a single undo covers the LUT, the CDL values and the
// curve with contrast.
void ColorCorrection::resetImageGradingToMeta()
{
    run(batchOf(this, QStringLiteral("Reset Image Grading Meta"),
                {&ColorCorrection::addResetCreativeLutToBatch, &ColorCorrection::addResetCdlToBatch,
                 &ColorCorrection::addResetCurveAndContrastToBatch},
                true));
}
void ColorCorrection::resetImageGradingToDefault()
{
    run(batchOf(this, QStringLiteral("Reset Image Grading Default"),
                {&ColorCorrection::addResetCreativeLutToBatch, &ColorCorrection::addResetCdlToBatch,
                 &ColorCorrection::addResetCurveAndContrastToBatch},
                false));
}
// Differs from the default version only in the text of the command, because the gain builder
// ignores the flag. The same holds for the lift, gamma and LGGain resets that follow.
void ColorCorrection::resetGainsToMeta()
{
    run(batchOf(this, QStringLiteral("Reset Gains Meta"), {&ColorCorrection::addGainsToBatch}, true));
}
void ColorCorrection::resetGainsToDefault()
{
    run(batchOf(this, QStringLiteral("Reset Gains Default"), {&ColorCorrection::addGainsToBatch}, false));
}
void ColorCorrection::resetLiftToMeta()
{
    run(batchOf(this, QStringLiteral("Reset Lift Meta"), {&ColorCorrection::addLiftToBatch}, true));
}
void ColorCorrection::resetLiftToDefault()
{
    run(batchOf(this, QStringLiteral("Reset Lift Default"), {&ColorCorrection::addLiftToBatch}, false));
}
void ColorCorrection::resetGammaToMeta()
{
    run(batchOf(this, QStringLiteral("Reset Gamma Meta"), {&ColorCorrection::addGammaToBatch}, true));
}
void ColorCorrection::resetGammaToDefault()
{
    run(batchOf(this, QStringLiteral("Reset Gamma Default"), {&ColorCorrection::addGammaToBatch}, false));
}
void ColorCorrection::resetLGGainToMeta()
{
    run(batchOf(this, QStringLiteral("Reset Gain Meta"), {&ColorCorrection::addLGGainToBatch}, true));
}
void ColorCorrection::resetLGGainToDefault()
{
    run(batchOf(this, QStringLiteral("Reset Gain Default"), {&ColorCorrection::addLGGainToBatch}, false));
}
void ColorCorrection::resetLiftGammaGainToMeta()
{
    run(batchOf(this, QStringLiteral("Reset Lift Gamma Gain Meta"),
                {&ColorCorrection::addResetLiftGammaGainToBatch}, true));
}
void ColorCorrection::resetLiftGammaGainToDefault()
{
    run(batchOf(this, QStringLiteral("Reset Lift Gamma Gain Default"),
                {&ColorCorrection::addResetLiftGammaGainToBatch}, false));
}
// Here the flag does count: the CDL and LUT builders hand it on as the target, so the two versions
// can give different values.
void ColorCorrection::resetCdlToMeta()
{
    run(batchOf(this, QStringLiteral("Reset CDL Meta"), {&ColorCorrection::addResetCdlToBatch}, true));
}
void ColorCorrection::resetCdlToDefault()
{
    run(batchOf(this, QStringLiteral("Reset CDL Default"), {&ColorCorrection::addResetCdlToBatch}, false));
}
void ColorCorrection::resetCreativeLutToMeta()
{
    run(batchOf(this, QStringLiteral("Reset 3D LUT Meta"), {&ColorCorrection::addResetCreativeLutToBatch},
                true));
}
void ColorCorrection::resetCreativeLutToDefault()
{
    run(batchOf(this, QStringLiteral("Reset 3D LUT Default"), {&ColorCorrection::addResetCreativeLutToBatch},
                false));
}

// Written out instead of using GROUP because Blendlite has to be reset and announced after the
// three steps and before the batch runs. Blendlite gets no command, so the batch holds three
// children.
void ColorCorrection::resetGammaColorSpacesToMeta()
{
    Target const t = Target::Meta;
    QUndoCommand* const batch = UndoCommand::makeBatchCommand(QStringLiteral("Reset Gamma Color Meta"), this);
    makerStep(this, &ColorCorrection::makeGammaSpaceCommand, &LS::GammaCurve, t)(batch);
    makerStep(this, &ColorCorrection::makeColorSpaceCommand, &LS::ColorSpace, t)(batch);
    makerStep(this, &ColorCorrection::makeBEBCommand, &LS::BEB, t)(batch);
    m_currentLook->Blendlite().setToMeta();
    emit setBlendliteEnabled(m_currentLook->Blendlite().get());
    run(batch);
}

void ColorCorrection::resetGammaColorSpacesToDefault()
{
    Target const t = Target::Default;
    QUndoCommand* const batch =
        UndoCommand::makeBatchCommand(QStringLiteral("Reset Gamma Color Default"), this);
    makerStep(this, &ColorCorrection::makeGammaSpaceCommand, &LS::GammaCurve, t)(batch);
    makerStep(this, &ColorCorrection::makeColorSpaceCommand, &LS::ColorSpace, t)(batch);
    makerStep(this, &ColorCorrection::makeBEBCommand, &LS::BEB, t)(batch);
    m_currentLook->Blendlite().setToDefault();
    emit setBlendliteEnabled(m_currentLook->Blendlite().get());
    run(batch);
}

namespace {
// Short names for the step calls below. They are declared here, so the code above this point
// cannot use them.
constexpr Target M = Target::Meta;
constexpr Target D = Target::Default;
} // namespace

void ColorCorrection::resetWhiteBalanceToMeta()
{
    GROUP("Reset White Balance Meta", valueStep(this, 0, &LS::Kelvin, M), valueStep(this, 1, &LS::Tint, M));
}
void ColorCorrection::resetWhiteBalanceToDefault()
{
    GROUP("Reset White Balance Default", valueStep(this, 0, &LS::Kelvin, D),
          valueStep(this, 1, &LS::Tint, D));
}
// Makes the same two steps as the white balance reset; only the text of the command tells them
// apart.
void ColorCorrection::resetKelvinTintToMeta()
{
    GROUP("Reset Kelvin Tint Meta", valueStep(this, 0, &LS::Kelvin, M), valueStep(this, 1, &LS::Tint, M));
}
void ColorCorrection::resetKelvinTintToDefault()
{
    GROUP("Reset Kelvin Tint Default", valueStep(this, 0, &LS::Kelvin, D), valueStep(this, 1, &LS::Tint, D));
}
void ColorCorrection::resetIsoQuarnShadowHlqToMeta()
{
    GROUP("Reset ISO, Quarn, Sh, HLQ Meta", valueStep(this, 2, &LS::ISO, M),
          valueStep(this, 3, &LS::Quarn, M), valueStep(this, 4, &LS::Shadow, M),
          valueStep(this, 5, &LS::HLQ, M));
}
void ColorCorrection::resetIsoQuarnShadowHlqToDefault()
{
    GROUP("Reset ISO, Quarn, Sh, HLQ Default", valueStep(this, 2, &LS::ISO, D),
          valueStep(this, 3, &LS::Quarn, D), valueStep(this, 4, &LS::Shadow, D),
          valueStep(this, 5, &LS::HLQ, D));
}
// Exposure here means ExposureAdjust with kind 36. The saturation group below resets
// ExposureCompensation with kind 9, which is a different property, so neither reset touches the
// other's value.
void ColorCorrection::resetIsoExposureToMeta()
{
    GROUP("Reset ISO Exposure Adjust Meta", valueStep(this, 2, &LS::ISO, M),
          valueStep(this, 36, &LS::ExposureAdjust, M));
}
void ColorCorrection::resetIsoExposureToDefault()
{
    GROUP("Reset ISO Exposure Adjust Default", valueStep(this, 2, &LS::ISO, D),
          valueStep(this, 36, &LS::ExposureAdjust, D));
}
void ColorCorrection::resetSatContrastBrightExposureToMeta()
{
    GROUP("Reset Sat, Con, Br, Exp Meta", valueStep(this, 6, &LS::Saturation, M),
          valueStep(this, 7, &LS::Contrast, M), valueStep(this, 8, &LS::Brightness, M),
          valueStep(this, 9, &LS::ExposureCompensation, M));
}
void ColorCorrection::resetSatContrastBrightExposureToDefault()
{
    GROUP("Reset Sat, Con, Br, Exp Default", valueStep(this, 6, &LS::Saturation, D),
          valueStep(this, 7, &LS::Contrast, D), valueStep(this, 8, &LS::Brightness, D),
          valueStep(this, 9, &LS::ExposureCompensation, D));
}
// The offset, slope and power groups each reset one part of the CDL values, with the same kinds as
// addResetCdlToBatch. They leave the CDL saturation and the enable switch as they are.
void ColorCorrection::resetOffsetToMeta()
{
    GROUP("Reset Offset Meta", valueStep(this, 22, &LS::OffsetRed, M),
          valueStep(this, 23, &LS::OffsetGreen, M), valueStep(this, 24, &LS::OffsetBlue, M));
}
void ColorCorrection::resetOffsetToDefault()
{
    GROUP("Reset Offset Default", valueStep(this, 22, &LS::OffsetRed, D),
          valueStep(this, 23, &LS::OffsetGreen, D), valueStep(this, 24, &LS::OffsetBlue, D));
}
void ColorCorrection::resetSlopeToMeta()
{
    GROUP("Reset Slope Meta", valueStep(this, 25, &LS::SlopeRed, M), valueStep(this, 26, &LS::SlopeGreen, M),
          valueStep(this, 27, &LS::SlopeBlue, M));
}
void ColorCorrection::resetSlopeToDefault()
{
    GROUP("Reset Slope Default", valueStep(this, 25, &LS::SlopeRed, D),
          valueStep(this, 26, &LS::SlopeGreen, D), valueStep(this, 27, &LS::SlopeBlue, D));
}
void ColorCorrection::resetPowerToMeta()
{
    GROUP("Reset Power Meta", valueStep(this, 28, &LS::PowerRed, M), valueStep(this, 29, &LS::PowerGreen, M),
          valueStep(this, 30, &LS::PowerBlue, M));
}
void ColorCorrection::resetPowerToDefault()
{
    GROUP("Reset Power Default", valueStep(this, 28, &LS::PowerRed, D),
          valueStep(this, 29, &LS::PowerGreen, D), valueStep(this, 30, &LS::PowerBlue, D));
}
// Pairs a value step with a maker step. Both kinds of step have the same type, so a group can mix
// them freely.
void ColorCorrection::resetDemosaicToMeta()
{
    GROUP("Reset Demosaic Meta", valueStep(this, 33, &LS::Denoise, M),
          makerStep(this, &ColorCorrection::makeBEBCommand, &LS::BEB, M));
}
void ColorCorrection::resetDemosaicToDefault()
{
    GROUP("Reset Demosaic Default", valueStep(this, 33, &LS::Denoise, D),
          makerStep(this, &ColorCorrection::makeBEBCommand, &LS::BEB, D));
}
// Resets BEB, the same property as the demosaic reset, but through a different maker. If both
// steps were put into one batch, the second would find the value already reset and record equal
// old and new values. A group with one step still gives a batch, here with a single child.
void ColorCorrection::resetChromaNoiseReductionToMeta()
{
    GROUP("Reset Chroma Noise Reduction Meta",
          makerStep(this, &ColorCorrection::makeChromaNoiseReductionCommand, &LS::BEB, M));
}
void ColorCorrection::resetChromaNoiseReductionToDefault()
{
    GROUP("Reset Chroma Noise Reduction Default",
          makerStep(this, &ColorCorrection::makeChromaNoiseReductionCommand, &LS::BEB, D));
}
void ColorCorrection::resetFlashingPixelAdjustmentToMeta()
{
    GROUP("Reset Flashing Pixels Adjustment Meta",
          makerStep(this, &ColorCorrection::makeFlashingPixelAdjustmentCommand, &LS::FlashingPixelAdjustment,
                    M));
}
void ColorCorrection::resetFlashingPixelAdjustmentToDefault()
{
    GROUP("Reset Flashing Pixels Adjustment Default",
          makerStep(this, &ColorCorrection::makeFlashingPixelAdjustmentCommand, &LS::FlashingPixelAdjustment,
                    D));
}
// Combines the flashing pixel and chroma resets in one undo entry. It also changes BEB, and
// therefore what the demosaic reset works on.
void ColorCorrection::resetImageNoiseReductionToMeta()
{
    GROUP("Reset Noise Reduction Meta",
          makerStep(this, &ColorCorrection::makeFlashingPixelAdjustmentCommand, &LS::FlashingPixelAdjustment,
                    M),
          makerStep(this, &ColorCorrection::makeChromaNoiseReductionCommand, &LS::BEB, M));
}
void ColorCorrection::resetImageNoiseReductionToDefault()
{
    GROUP("Reset Noise Reduction Default",
          makerStep(this, &ColorCorrection::makeFlashingPixelAdjustmentCommand, &LS::FlashingPixelAdjustment,
                    D),
          makerStep(this, &ColorCorrection::makeChromaNoiseReductionCommand, &LS::BEB, D));
}
// Goes to the metadata for all three values, whereas the single meta resets of detail, sharpness
// and denoise further down go to the defaults.
void ColorCorrection::resetDetailDenoiseOLPFToMeta()
{
    GROUP("Reset Detail Meta", valueStep(this, 34, &LS::OLPFCompensation, M),
          valueStep(this, 33, &LS::Denoise, M), valueStep(this, 35, &LS::Detail, M));
}
void ColorCorrection::resetDetailDenoiseOLPFToDefault()
{
    GROUP("Reset Detail Default", valueStep(this, 34, &LS::OLPFCompensation, D),
          valueStep(this, 33, &LS::Denoise, D), valueStep(this, 35, &LS::Detail, D));
}
void ColorCorrection::resetQlm2AdvancedToMeta()
{
    GROUP("Reset Bypass QLM2 Output Transform Meta",
          makerStep(this, &ColorCorrection::makeQlm2AdvancedCommand, &LS::Qlm2Advanced, M));
}
void ColorCorrection::resetQlm2AdvancedToDefault()
{
    GROUP("Reset Bypass QLM2 Output Transform Default",
          makerStep(this, &ColorCorrection::makeQlm2AdvancedCommand, &LS::Qlm2Advanced, D));
}
// Both steps only note the current value and the goal, so the look is still unchanged when the
// batch reaches run. The commands make the change.
void ColorCorrection::resetOutputTransformToMeta()
{
    GROUP("Reset Output Transform Meta",
          appliedStep(this, &ColorCorrection::makeToneMapCommand, &LS::OutputToneMap, M),
          appliedStep(this, &ColorCorrection::makeHighlightRollOffCommand, &LS::RollOff, M));
}
void ColorCorrection::resetOutputTransformToDefault()
{
    GROUP("Reset Output Transform Default",
          appliedStep(this, &ColorCorrection::makeToneMapCommand, &LS::OutputToneMap, D),
          appliedStep(this, &ColorCorrection::makeHighlightRollOffCommand, &LS::RollOff, D));
}

// ---- Single resets ----

void ColorCorrection::resetGammaSpaceToMeta()
{
    SINGLE("Gamma Space Meta", makerStep(this, &ColorCorrection::makeGammaSpaceCommand, &LS::GammaCurve, M));
}
void ColorCorrection::resetColorSpaceToMeta()
{
    SINGLE("Color Space Meta", makerStep(this, &ColorCorrection::makeColorSpaceCommand, &LS::ColorSpace, M));
}
// The single resets use the same kind and accessor as the groups, so a Kelvin reset records the
// same kind of change whether it is made alone or as part of the white balance.
void ColorCorrection::resetKelvinToMeta()
{
    SINGLE("Kelvin Meta", valueStep(this, 0, &LS::Kelvin, M));
}
void ColorCorrection::resetTintToMeta()
{
    SINGLE("Tint Meta", valueStep(this, 1, &LS::Tint, M));
}
void ColorCorrection::resetIsoToMeta()
{
    SINGLE("ISO Meta", valueStep(this, 2, &LS::ISO, M));
}
// The panels may ask for these; they reset to the default as their meta twins reset to the metadata.
void ColorCorrection::resetKelvinToDefault()
{
    SINGLE("Kelvin Default", valueStep(this, 0, &LS::Kelvin, D));
}
void ColorCorrection::resetTintToDefault()
{
    SINGLE("Tint Default", valueStep(this, 1, &LS::Tint, D));
}
void ColorCorrection::resetIsoToDefault()
{
    SINGLE("ISO Default", valueStep(this, 2, &LS::ISO, D));
}
void ColorCorrection::resetExposureAdjustToDefault()
{
    SINGLE("Exposure Adjust", valueStep(this, 36, &LS::ExposureAdjust, D));
}
void ColorCorrection::resetQuarnToMeta()
{
    SINGLE("Quarn Meta", valueStep(this, 3, &LS::Quarn, M));
}
void ColorCorrection::resetShadowToMeta()
{
    SINGLE("Shadow Meta", valueStep(this, 4, &LS::Shadow, M));
}
void ColorCorrection::resetHlqToMeta()
{
    SINGLE("HLQ Meta", valueStep(this, 5, &LS::HLQ, M));
}
void ColorCorrection::resetSaturationToMeta()
{
    SINGLE("Saturation Meta", valueStep(this, 6, &LS::Saturation, M));
}
void ColorCorrection::resetContrastToMeta()
{
    SINGLE("Contrast Meta", valueStep(this, 7, &LS::Contrast, M));
}
void ColorCorrection::resetContrastToDefault()
{
    SINGLE("Contrast Default", valueStep(this, 7, &LS::Contrast, D));
}
void ColorCorrection::resetBrightnessToMeta()
{
    SINGLE("Brightness Meta", valueStep(this, 8, &LS::Brightness, M));
}
void ColorCorrection::resetExposureToMeta()
{
    SINGLE("Exposure Meta", valueStep(this, 9, &LS::ExposureCompensation, M));
}
void ColorCorrection::resetExposureToDefault()
{
    SINGLE("Exposure Adjust", valueStep(this, 36, &LS::ExposureAdjust, D));
}
void ColorCorrection::resetExposureAdjustToMeta()
{
    SINGLE("Exposure Adjust", valueStep(this, 36, &LS::ExposureAdjust, M));
}
// A single gain goes to its metadata, while resetGainsToMeta takes all three to their defaults.
void ColorCorrection::resetRedGainToMeta()
{
    SINGLE("Red Gain Meta", valueStep(this, 10, &LS::GainRed, M));
}
void ColorCorrection::resetGreenGainToMeta()
{
    SINGLE("Green Gain Meta", valueStep(this, 11, &LS::GainGreen, M));
}
void ColorCorrection::resetBlueGainToMeta()
{
    SINGLE("Blue Gain Meta", valueStep(this, 12, &LS::GainBlue, M));
}
// The single channels of lift, gamma and LGGain go to their metadata, unlike their group resets,
// which use the defaults. Kinds 13 to 21 are shared with those groups, so either way a channel is
// recorded under the same number.
void ColorCorrection::resetLiftRedToMeta()
{
    SINGLE("Lift Red Meta", valueStep(this, 13, &LS::LiftRed, M));
}
void ColorCorrection::resetLiftGreenToMeta()
{
    SINGLE("Lift Green Meta", valueStep(this, 14, &LS::LiftGreen, M));
}
void ColorCorrection::resetLiftBlueToMeta()
{
    SINGLE("Lift Blue Meta", valueStep(this, 15, &LS::LiftBlue, M));
}
void ColorCorrection::resetGammaRedToMeta()
{
    SINGLE("Gamma Red Meta", valueStep(this, 16, &LS::GammaRed, M));
}
void ColorCorrection::resetGammaGreenToMeta()
{
    SINGLE("Gamma Green Meta", valueStep(this, 17, &LS::GammaGreen, M));
}
void ColorCorrection::resetGammaBlueToMeta()
{
    SINGLE("Gamma Blue Meta", valueStep(this, 18, &LS::GammaBlue, M));
}
void ColorCorrection::resetLGGainRedToMeta()
{
    SINGLE("Gain Red Meta", valueStep(this, 19, &LS::LGGainRed, M));
}
void ColorCorrection::resetLGGainGreenToMeta()
{
    SINGLE("Gain Green Meta", valueStep(this, 20, &LS::LGGainGreen, M));
}
void ColorCorrection::resetLGGainBlueToMeta()
{
    SINGLE("Gain Blue Meta", valueStep(this, 21, &LS::LGGainBlue, M));
}
void ColorCorrection::resetOffsetRedToMeta()
{
    SINGLE("Offset Red Meta", valueStep(this, 22, &LS::OffsetRed, M));
}
void ColorCorrection::resetOffsetGreenToMeta()
{
    SINGLE("Offset Green Meta", valueStep(this, 23, &LS::OffsetGreen, M));
}
void ColorCorrection::resetOffsetBlueToMeta()
{
    SINGLE("Offset Blue Meta", valueStep(this, 24, &LS::OffsetBlue, M));
}
void ColorCorrection::resetSlopeRedToMeta()
{
    SINGLE("Slope Red Meta", valueStep(this, 25, &LS::SlopeRed, M));
}
void ColorCorrection::resetSlopeGreenToMeta()
{
    SINGLE("Slope Green Meta", valueStep(this, 26, &LS::SlopeGreen, M));
}
void ColorCorrection::resetSlopeBlueToMeta()
{
    SINGLE("Slope Blue Meta", valueStep(this, 27, &LS::SlopeBlue, M));
}
void ColorCorrection::resetPowerRedToMeta()
{
    SINGLE("Power Red Meta", valueStep(this, 28, &LS::PowerRed, M));
}
void ColorCorrection::resetPowerGreenToMeta()
{
    SINGLE("Power Green Meta", valueStep(this, 29, &LS::PowerGreen, M));
}
void ColorCorrection::resetPowerBlueToMeta()
{
    SINGLE("Power Blue Meta", valueStep(this, 30, &LS::PowerBlue, M));
}
// Kind 31 is the saturation of the CDL values. The general saturation has kind 6 and is not
// affected.
void ColorCorrection::resetCdlSaturationToMeta()
{
    SINGLE("Cdl Saturation Meta", valueStep(this, 31, &LS::SaturationCDL, M));
}
void ColorCorrection::resetCdlSaturationToDefault()
{
    SINGLE("CDL Saturation Default", valueStep(this, 31, &LS::SaturationCDL, D));
}
// The switch has its own typed maker, so it needs a maker step here just as in the CDL batch.
void ColorCorrection::resetCdlEnabledToMeta()
{
    SINGLE("Cdl Enabled Meta", makerStep(this, &ColorCorrection::makeCdlEnabledCommand, &LS::CdlEnabled, M));
}
void ColorCorrection::resetCdlEnabledToDefault()
{
    SINGLE("Cdl Enabled Default",
           makerStep(this, &ColorCorrection::makeCdlEnabledCommand, &LS::CdlEnabled, D));
}
// These four go to the default value although they are asked for as meta resets.
void ColorCorrection::resetDetailToMeta()
{
    SINGLE("Detail Meta", valueStep(this, 35, &LS::Detail, D));
}
// Sharpness is the OLPFCompensation property with kind 34, the same one that the detail group
// resets.
void ColorCorrection::resetSharpnessToMeta()
{
    SINGLE("Sharpness Meta", valueStep(this, 34, &LS::OLPFCompensation, D));
}
void ColorCorrection::resetDenoiseToMeta()
{
    SINGLE("Denoise Meta", valueStep(this, 33, &LS::Denoise, D));
}
void ColorCorrection::resetBEBToMeta()
{
    SINGLE("B.E.B. Meta", makerStep(this, &ColorCorrection::makeBEBCommand, &LS::BEB, D));
}

// Runs the command without setting a text, so it keeps the one its maker gave it; SINGLE would
// replace that. The look still holds the old value when run is called. The highlight roll-off
// resets below work the same way.
void ColorCorrection::resetOutputToneMapToMeta()
{
    run(appliedStep(this, &ColorCorrection::makeToneMapCommand, &LS::OutputToneMap, M)(nullptr));
}
void ColorCorrection::resetOutputToneMapToDefault()
{
    run(appliedStep(this, &ColorCorrection::makeToneMapCommand, &LS::OutputToneMap, D)(nullptr));
}
void ColorCorrection::resetHighlightRolloffToMeta()
{
    run(appliedStep(this, &ColorCorrection::makeHighlightRollOffCommand, &LS::RollOff, M)(nullptr));
}
void ColorCorrection::resetHighlightRolloffToDefault()
{
    run(appliedStep(this, &ColorCorrection::makeHighlightRollOffCommand, &LS::RollOff, D)(nullptr));
}
