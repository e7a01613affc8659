/*
 * Turns finished edits of the grading controls into undo commands for the current clip and look.
 * The makers build a command, which joins a batch when a parent is given; the delta slots build
 * one without a parent and pass it to run, which hands it to the application. Scalar values are
 * chosen by a numeric kind code, while switches, indices, colour triples, curves and paths name
 * the controller's slot and signal as strings. New RGB values, and new scalars with a known float
 * property, are first adjusted to what the look can hold, so that edits without effect can be
 * recognised and dropped.
 */
#include "grading/ColorCorrection.h"

#include "core/Application.h"
#include "grading/GradingUndoCommands.h"

#include <QUndoCommand>

#include <iterator>

// The command makers and delta slots: a finished edit of a control becomes one undo command.

void ColorCorrection::run(QUndoCommand* command)
{
    // Null is accepted, so the slots can pass on the result of a maker without testing it first.
    if (!command)
        return;
    // Once the application has the command, this method gives it up and does not touch it again.
    // The commands passed in have no parent; one that belongs to a batch must not come here, as
    // the batch owns it.
    if (Application* const application = Application::get()) {
        application->executeCommand(command);
        return;
    }
    // Without an application there is nobody to take the command, so it is deleted without being
    // run and the edit is dropped. Deleting a batch deletes its children too, as QUndoCommand owns
    // them.
    delete command;
}

namespace {

using FloatAccessor = ClipLookSettings::FloatProperty& (ClipLookSettings::*)();
using LS = ClipLookSettings;

// The float property of each value command's code; null for the codes of other kinds of value.
constexpr FloatAccessor ValueProperties[] = {
    &LS::Kelvin,      &LS::Tint,        nullptr,          &LS::Quarn,         &LS::Shadow,
    &LS::HLQ,         &LS::Saturation,  &LS::Contrast,    &LS::Brightness,    &LS::ExposureCompensation,
    &LS::GainRed,     &LS::GainGreen,   &LS::GainBlue,    &LS::LiftRed,       &LS::LiftGreen,
    &LS::LiftBlue,    &LS::GammaRed,    &LS::GammaGreen,  &LS::GammaBlue,     &LS::LGGainRed,
    &LS::LGGainGreen, &LS::LGGainBlue,  &LS::OffsetRed,   &LS::OffsetGreen,   &LS::OffsetBlue,
    &LS::SlopeRed,    &LS::SlopeGreen,  &LS::SlopeBlue,   &LS::PowerRed,      &LS::PowerGreen,
    &LS::PowerBlue,   &LS::SaturationCDL, nullptr,        nullptr,            nullptr,
    nullptr,          &LS::ExposureAdjust,
};

// The value a step of that code gives the look: one the look can hold.
double heldForKind(ClipLookSettingsPtr const& look, int kind, double value)
{
    // The table is indexed by the kind code and has 37 entries, 0 to 36. ISO (2), the unused 32,
    // denoise (33), sharpness (34) and detail (35) have no float property in it, so their values
    // come back exactly as given, as does any value when there is no look.
    if (!look || kind < 0 || kind >= int(std::size(ValueProperties)) || !ValueProperties[kind])
        return value;
    // The entry is a pointer to a member function, called on the look to get the property. The
    // value passes through float here, the type the property holds, so the result may differ from
    // the given double in its last digits even when no limit applies.
    return ColorCorrection::heldValue(*look, ((*look).*ValueProperties[kind])(), float(value));
}

} // namespace

// Binds the command to the clip and look that are current now; if the user moves to another clip
// later, undo still writes this look. The old value is stored as given, because it is expected to
// be what the look already held. With a parent the command becomes a child of the batch and is
// owned by it; without one the caller owns it.
QUndoCommand* ColorCorrection::makeValueCommand(int kind, double oldValue, double newValue,
                                                QUndoCommand* parent)
{
    // The step gives the look what it can hold, so undo, redo and the widgets they tell agree with it.
    return UndoCommand::makeUndoCommand(UndoCommand::UndoCommands(kind), m_currentClip, m_currentLook, this,
                                        oldValue, heldForKind(m_currentLook, kind, newValue), parent);
}

// Common path of the scalar delta slots. It leaves out edits that would not change the look: if a
// property could hold at most 100, a drag from 100 to 120 would be held at 100, equal the old
// value and leave no empty step in the undo history.
void ColorCorrection::runValueStep(int kind, double oldValue, double newValue)
{
    // Both sides are compared as float. As doubles, 0.1 and the same number after a trip through
    // float differ, and an unchanged control would seem to have moved.
    if (float(oldValue) == float(heldForKind(m_currentLook, kind, newValue)))
        return;
    // The unadjusted value goes in here, since makeValueCommand applies the limit itself.
    run(makeValueCommand(kind, oldValue, newValue, nullptr));
}

// Triple counterpart of heldForKind. The channels are adjusted one by one against their own
// properties, in the order red, green, blue. Without a look, or with fewer than three values, the
// input is returned as it is; entries after the third are dropped.
QVector<float> ColorCorrection::heldRgb(FloatAccessor red, FloatAccessor green, FloatAccessor blue,
                                        QVector<float> const& value) const
{
    if (!m_currentLook || value.size() < 3)
        return value;
    ClipLookSettings& look = *m_currentLook;
    return {heldValue(look, (look.*red)(), value[0]), heldValue(look, (look.*green)(), value[1]),
            heldValue(look, (look.*blue)(), value[2])};
}

// Common path of the RGB delta slots. The maker is the one that knows the three properties and
// adjusts the new triple, so the command is built first and then asked whether it changes
// anything.
void ColorCorrection::runRgbStep(QUndoCommand* (ColorCorrection::*make)(QVector<float> const&,
                                                                         QVector<float> const&, QUndoCommand*),
                                 QVector<float> const& oldValue, QVector<float> const& newValue)
{
    // Made without a parent, so this method owns the command and may delete it below.
    QUndoCommand* const command = (this->*make)(oldValue, newValue, nullptr);
    // A null command gives a null cast and ends in run, which ignores it. A command of another
    // type would be run without the test for a change.
    auto const* const rgb = dynamic_cast<UndoCommand::ColorCorrectionRgbCommand const*>(command);
    if (rgb && rgb->changesNothing()) {
        // The command has not been handed to the application yet, so deleting it here leaves no
        // trace. An example is an old triple of 1, 1, 1 whose new triple is adjusted back to 1, 1,
        // 1.
        delete command;
        return;
    }
    run(command);
}

// The number is the code of KelvinCommand in UndoCommands. It selects the table row with text,
// slot and signal, the property used for the limit, and the id by which commands are merged, so
// the maker and the delta slot of a control have to use the same one.
QUndoCommand* ColorCorrection::makeKelvinCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(0, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeTintCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(1, oldValue, newValue, parent);
}

// ISO has no entry in ValueProperties, so the new value goes into the command without being
// adjusted.
QUndoCommand* ColorCorrection::makeIsoCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(2, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeQuarnCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(3, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeShadowCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(4, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeHlqCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(5, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeSaturationCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(6, oldValue, newValue, parent);
}

// Also called with a batch as parent by addResetCurveAndContrastToBatch, which has already written
// the new contrast to the look when it gets here.
QUndoCommand* ColorCorrection::makeContrastCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(7, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeBrightnessCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(8, oldValue, newValue, parent);
}

// Code 9 edits ExposureCompensation. ExposureAdjust is a separate property with its own code, 36,
// so the two must not be swapped.
QUndoCommand* ColorCorrection::makeExposureCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(9, oldValue, newValue, parent);
}

// Codes 10 to 12 edit GainRed, GainGreen and GainBlue. The gain of the lift-gamma-gain group is a
// different set of properties, under codes 19 to 21.
QUndoCommand* ColorCorrection::makeRedGainCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(10, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeGreenGainCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(11, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeBlueGainCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(12, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeLiftRedCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(13, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeLiftGreenCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(14, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeLiftBlueCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(15, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeGammaRedCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(16, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeGammaGreenCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(17, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeGammaBlueCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(18, oldValue, newValue, parent);
}

// Works on LGGainRed, not on the GainRed of code 10. The slot for this one is onGainRedDelta,
// while onRedGainDelta belongs to code 10.
QUndoCommand* ColorCorrection::makeLGGainRedCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(19, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeLGGainGreenCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(20, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeLGGainBlueCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(21, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeOffsetRedCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(22, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeOffsetGreenCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(23, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeOffsetBlueCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(24, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeSlopeRedCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(25, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeSlopeGreenCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(26, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeSlopeBlueCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(27, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makePowerRedCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(28, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makePowerGreenCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(29, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makePowerBlueCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(30, oldValue, newValue, parent);
}

// The CDL has its own saturation property; the general one has code 6.
QUndoCommand* ColorCorrection::makeCdlSaturationCommand(double oldValue, double newValue,
                                                        QUndoCommand* parent)
{
    return makeValueCommand(31, oldValue, newValue, parent);
}

// The codes go from 31 to 33, because 32 has no kind. Denoise, sharpness and detail have no float
// property in the table, so their new values are stored as given.
QUndoCommand* ColorCorrection::makeDenoiseCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(33, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeSharpnessCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(34, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeDetailCommand(double oldValue, double newValue, QUndoCommand* parent)
{
    return makeValueCommand(35, oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeExposureAdjustCommand(double oldValue, double newValue,
                                                         QUndoCommand* parent)
{
    return makeValueCommand(36, oldValue, newValue, parent);
}

// Unlike makeKelvinCommand, this runs the edit at once and skips it when the look would not
// change. A Kelvin edit that belongs to a larger step has to use the maker with a parent instead.
void ColorCorrection::onKelvinDelta(double oldValue, double newValue)
{
    runValueStep(0, oldValue, newValue);
}

void ColorCorrection::onTintDelta(double oldValue, double newValue)
{
    runValueStep(1, oldValue, newValue);
}

// With no property to adjust against, the step is skipped just when old and new are equal as
// floats.
void ColorCorrection::onISODelta(double oldValue, double newValue)
{
    runValueStep(2, oldValue, newValue);
}

void ColorCorrection::onQuarnDelta(double oldValue, double newValue)
{
    runValueStep(3, oldValue, newValue);
}

void ColorCorrection::onShadowDelta(double oldValue, double newValue)
{
    runValueStep(4, oldValue, newValue);
}

void ColorCorrection::onHLQDelta(double oldValue, double newValue)
{
    runValueStep(5, oldValue, newValue);
}

void ColorCorrection::onSaturationDelta(double oldValue, double newValue)
{
    runValueStep(6, oldValue, newValue);
}

void ColorCorrection::onContrastDelta(double oldValue, double newValue)
{
    runValueStep(7, oldValue, newValue);
}

void ColorCorrection::onBrightnessDelta(double oldValue, double newValue)
{
    runValueStep(8, oldValue, newValue);
}

void ColorCorrection::onExposureDelta(double oldValue, double newValue)
{
    runValueStep(9, oldValue, newValue);
}

void ColorCorrection::onRedGainDelta(double oldValue, double newValue)
{
    runValueStep(10, oldValue, newValue);
}

void ColorCorrection::onGreenGainDelta(double oldValue, double newValue)
{
    runValueStep(11, oldValue, newValue);
}

void ColorCorrection::onBlueGainDelta(double oldValue, double newValue)
{
    runValueStep(12, oldValue, newValue);
}

// The numbers follow UndoCommands and not the order of the slots: sharpness is 34, denoise 33 and
// detail 35.
void ColorCorrection::onSharpnessDelta(double oldValue, double newValue)
{
    runValueStep(34, oldValue, newValue);
}

void ColorCorrection::onDenoiseDelta(double oldValue, double newValue)
{
    runValueStep(33, oldValue, newValue);
}

void ColorCorrection::onDetailDelta(double oldValue, double newValue)
{
    runValueStep(35, oldValue, newValue);
}

void ColorCorrection::onLiftRedDelta(double oldValue, double newValue)
{
    runValueStep(13, oldValue, newValue);
}

void ColorCorrection::onLiftGreenDelta(double oldValue, double newValue)
{
    runValueStep(14, oldValue, newValue);
}

void ColorCorrection::onLiftBlueDelta(double oldValue, double newValue)
{
    runValueStep(15, oldValue, newValue);
}

void ColorCorrection::onGammaRedDelta(double oldValue, double newValue)
{
    runValueStep(16, oldValue, newValue);
}

void ColorCorrection::onGammaGreenDelta(double oldValue, double newValue)
{
    runValueStep(17, oldValue, newValue);
}

void ColorCorrection::onGammaBlueDelta(double oldValue, double newValue)
{
    runValueStep(18, oldValue, newValue);
}

// Gain here means the lift-gamma-gain group, hence 19 and not 10. The two names differ just in
// word order, so check the code when connecting a control.
void ColorCorrection::onGainRedDelta(double oldValue, double newValue)
{
    runValueStep(19, oldValue, newValue);
}

void ColorCorrection::onGainGreenDelta(double oldValue, double newValue)
{
    runValueStep(20, oldValue, newValue);
}

void ColorCorrection::onGainBlueDelta(double oldValue, double newValue)
{
    runValueStep(21, oldValue, newValue);
}

void ColorCorrection::onOffsetRedDelta(double oldValue, double newValue)
{
    runValueStep(22, oldValue, newValue);
}

void ColorCorrection::onOffsetGreenDelta(double oldValue, double newValue)
{
    runValueStep(23, oldValue, newValue);
}

void ColorCorrection::onOffsetBlueDelta(double oldValue, double newValue)
{
    runValueStep(24, oldValue, newValue);
}

void ColorCorrection::onSlopeRedDelta(double oldValue, double newValue)
{
    runValueStep(25, oldValue, newValue);
}

void ColorCorrection::onSlopeGreenDelta(double oldValue, double newValue)
{
    runValueStep(26, oldValue, newValue);
}

void ColorCorrection::onSlopeBlueDelta(double oldValue, double newValue)
{
    runValueStep(27, oldValue, newValue);
}

void ColorCorrection::onPowerRedDelta(double oldValue, double newValue)
{
    runValueStep(28, oldValue, newValue);
}

void ColorCorrection::onPowerGreenDelta(double oldValue, double newValue)
{
    runValueStep(29, oldValue, newValue);
}

void ColorCorrection::onPowerBlueDelta(double oldValue, double newValue)
{
    runValueStep(30, oldValue, newValue);
}

void ColorCorrection::onCdlSaturationDelta(double oldValue, double newValue)
{
    runValueStep(31, oldValue, newValue);
}

// Code 36 is the last entry of ValueProperties. Adding a kind after it means extending that table
// as well, or its values will go through without being adjusted.
void ColorCorrection::onExposureAdjustDelta(double oldValue, double newValue)
{
    runValueStep(36, oldValue, newValue);
}

// The slot and signal are strings in Qt's form and are resolved at run time. A misspelt signature
// still compiles; the connection then fails, and the command's value does not reach the look or
// the widgets.
QUndoCommand* ColorCorrection::makeIntCommand(QString const& text, char const* slot, char const* signal,
                                              int oldValue, int newValue, QUndoCommand* parent)
{
    return UndoCommand::makeIntCommand(text, m_currentClip, m_currentLook, this, slot, signal, oldValue,
                                       newValue, parent);
}

QUndoCommand* ColorCorrection::makeQStringCommand(QString const& text, char const* slot, char const* signal,
                                                  QString const& oldValue, QString const& newValue,
                                                  QUndoCommand* parent)
{
    return UndoCommand::makeQStringCommand(text, m_currentClip, m_currentLook, this, slot, signal, oldValue,
                                           newValue, parent);
}

QUndoCommand* ColorCorrection::makeBoolCommand(QString const& text, char const* slot, char const* signal,
                                               bool oldValue, bool newValue, QUndoCommand* parent)
{
    return UndoCommand::makeBoolCommand(text, m_currentClip, m_currentLook, this, slot, signal, oldValue,
                                        newValue, parent);
}

// runRgbStep recognises an unchanged triple through ColorCorrectionRgbCommand, the base that the
// LGG and CDL command classes share, so both kinds get the same test.
QUndoCommand* ColorCorrection::makeLggCommand(QString const& text, char const* slot, char const* signal,
                                              QVector<float> const& oldValue, QVector<float> const& newValue,
                                              QUndoCommand* parent)
{
    return UndoCommand::makeLggCommand(text, m_currentClip, m_currentLook, this, slot, signal, oldValue,
                                       newValue, parent);
}

QUndoCommand* ColorCorrection::makeCdlCommand(QString const& text, char const* slot, char const* signal,
                                              QVector<float> const& oldValue, QVector<float> const& newValue,
                                              QUndoCommand* parent)
{
    return UndoCommand::makeCdlCommand(text, m_currentClip, m_currentLook, this, slot, signal, oldValue,
                                       newValue, parent);
}

QUndoCommand* ColorCorrection::makeBEBCommand(bool oldValue, bool newValue, QUndoCommand* parent)
{
    // The leading 1 marks a slot and the leading 2 a signal, as Qt's SLOT and SIGNAL macros write
    // them. Both have the same name here and differ in their arguments: the slot takes the look
    // and the value and writes the look, the signal takes just the value and tells the widgets.
    return makeBoolCommand(QStringLiteral("Brontal Enhanced Blacks"), "1setBEB(ClipLookSettingsPtr,bool)",
                           "2setBEB(bool)", oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeQlm2AdvancedCommand(bool oldValue, bool newValue, QUndoCommand* parent)
{
    return makeBoolCommand(QStringLiteral("Bypass QLM2 Output Transform"),
                           "1setQlm2Advanced(ClipLookSettingsPtr,bool)", "2setQlm2Advanced(bool)", oldValue,
                           newValue, parent);
}

QUndoCommand* ColorCorrection::makeCdlEnabledCommand(bool oldValue, bool newValue, QUndoCommand* parent)
{
    return makeBoolCommand(QStringLiteral("Cdl Enable"), "1setCdlEnabled(ClipLookSettingsPtr,bool)",
                           "2setCdlEnabled(bool)", oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeEnableCreativeLutCommand(bool oldValue, bool newValue,
                                                            QUndoCommand* parent)
{
    return makeBoolCommand(QStringLiteral("Enable 3D LUT"), "1setEnableCreativeLut(ClipLookSettingsPtr,bool)",
                           "2setEnableCreativeLut(bool)", oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeChromaNoiseReductionCommand(bool oldValue, bool newValue,
                                                               QUndoCommand* parent)
{
    return makeBoolCommand(QStringLiteral("Chroma Noise Reduction"),
                           "1setChromaNoiseReduction(ClipLookSettingsPtr,bool)",
                           "2setChromaNoiseReduction(bool)", oldValue, newValue, parent);
}

// Enumerated settings travel as int, which has to match the int in both signatures, since Qt
// compares the argument types by their text.
QUndoCommand* ColorCorrection::makeGammaSpaceCommand(int oldValue, int newValue, QUndoCommand* parent)
{
    return makeIntCommand(QStringLiteral("Gamma Space"), "1setGammaSpace(ClipLookSettingsPtr,int)",
                          "2setGammaSpace(int)", oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeColorSpaceCommand(int oldValue, int newValue, QUndoCommand* parent)
{
    return makeIntCommand(QStringLiteral("Color Space"), "1setColorSpace(ClipLookSettingsPtr,int)",
                          "2setColorSpace(int)", oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeColorVersionCommand(int oldValue, int newValue, QUndoCommand* parent)
{
    return makeIntCommand(QStringLiteral("Color Version"), "1setColorVersion(ClipLookSettingsPtr,int)",
                          "2setColorVersion(int)", oldValue, newValue, parent);
}

// Stores an old and a new value like the other int settings, so undo and redo each write a fixed
// value. HighlightRollOffCommand works differently: it swaps the look's value with a stored one on
// each run.
QUndoCommand* ColorCorrection::makeHighlightRollOffCommand(int oldValue, int newValue, QUndoCommand* parent)
{
    return makeIntCommand(QStringLiteral("Highlight Rolloff"),
                          "1setHighlightRollOff(ClipLookSettingsPtr,int)", "2setHighlightRollOff(int)",
                          oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeToneMapCommand(int oldValue, int newValue, QUndoCommand* parent)
{
    return makeIntCommand(QStringLiteral("Tone Map"), "1setToneMap(ClipLookSettingsPtr,int)",
                          "2setToneMap(int)", oldValue, newValue, parent);
}

QUndoCommand* ColorCorrection::makeFlashingPixelAdjustmentCommand(int oldValue, int newValue,
                                                                  QUndoCommand* parent)
{
    return makeIntCommand(QStringLiteral("Flashing Pixel Adjust"),
                          "1setFlashingPixelAdjustment(ClipLookSettingsPtr,int)",
                          "2setFlashingPixelAdjustment(int)", oldValue, newValue, parent);
}

// Just the new triple is adjusted; the old one is what undo writes back and is stored as given.
// The three accessors have to be in the order red, green, blue, because the slot gets the values
// in that order.
QUndoCommand* ColorCorrection::makeLiftRgbCommand(QVector<float> const& oldValue,
                                                  QVector<float> const& newValue, QUndoCommand* parent)
{
    return makeLggCommand(QStringLiteral("Lift Global"), "1setLiftRgb(ClipLookSettingsPtr,float,float,float)",
                          "2setLiftRgb(float,float,float)", oldValue,
                          heldRgb(&LS::LiftRed, &LS::LiftGreen, &LS::LiftBlue, newValue), parent);
}

QUndoCommand* ColorCorrection::makeGammaRgbCommand(QVector<float> const& oldValue,
                                                   QVector<float> const& newValue, QUndoCommand* parent)
{
    return makeLggCommand(QStringLiteral("Gamma Global"),
                          "1setGammaRgb(ClipLookSettingsPtr,float,float,float)",
                          "2setGammaRgb(float,float,float)", oldValue,
                          heldRgb(&LS::GammaRed, &LS::GammaGreen, &LS::GammaBlue, newValue), parent);
}

// Uses the LGGain properties. With the GainRed, GainGreen and GainBlue accessors the triple would
// be adjusted to the limits of other controls.
QUndoCommand* ColorCorrection::makeLGGainRgbCommand(QVector<float> const& oldValue,
                                                    QVector<float> const& newValue, QUndoCommand* parent)
{
    return makeLggCommand(QStringLiteral("Gain Global"),
                          "1setLGGainRgb(ClipLookSettingsPtr,float,float,float)",
                          "2setLGGainRgb(float,float,float)", oldValue,
                          heldRgb(&LS::LGGainRed, &LS::LGGainGreen, &LS::LGGainBlue, newValue), parent);
}

// Offset, slope and power go through makeCdlCommand, lift, gamma and gain through makeLggCommand;
// otherwise the triples are handled alike.
QUndoCommand* ColorCorrection::makeOffsetRgbCommand(QVector<float> const& oldValue,
                                                    QVector<float> const& newValue, QUndoCommand* parent)
{
    return makeCdlCommand(QStringLiteral("Offset Global"),
                          "1setOffsetRgb(ClipLookSettingsPtr,float,float,float)",
                          "2setOffsetRgb(float,float,float)", oldValue,
                          heldRgb(&LS::OffsetRed, &LS::OffsetGreen, &LS::OffsetBlue, newValue), parent);
}

QUndoCommand* ColorCorrection::makeSlopeRgbCommand(QVector<float> const& oldValue,
                                                   QVector<float> const& newValue, QUndoCommand* parent)
{
    return makeCdlCommand(QStringLiteral("Slope Global"),
                          "1setSlopeRgb(ClipLookSettingsPtr,float,float,float)",
                          "2setSlopeRgb(float,float,float)", oldValue,
                          heldRgb(&LS::SlopeRed, &LS::SlopeGreen, &LS::SlopeBlue, newValue), parent);
}

QUndoCommand* ColorCorrection::makePowerRgbCommand(QVector<float> const& oldValue,
                                                   QVector<float> const& newValue, QUndoCommand* parent)
{
    return makeCdlCommand(QStringLiteral("Power Global"),
                          "1setPowerRgb(ClipLookSettingsPtr,float,float,float)",
                          "2setPowerRgb(float,float,float)", oldValue,
                          heldRgb(&LS::PowerRed, &LS::PowerGreen, &LS::PowerBlue, newValue), parent);
}

// The maker is passed as a member pointer, so that runRgbStep can build the command and drop it if
// the adjusted triple equals the old one.
void ColorCorrection::onLiftRgbDelta(QVector<float> oldValue, QVector<float> newValue)
{
    runRgbStep(&ColorCorrection::makeLiftRgbCommand, oldValue, newValue);
}

void ColorCorrection::onGammaRgbDelta(QVector<float> oldValue, QVector<float> newValue)
{
    runRgbStep(&ColorCorrection::makeGammaRgbCommand, oldValue, newValue);
}

void ColorCorrection::onGainRgbDelta(QVector<float> oldValue, QVector<float> newValue)
{
    runRgbStep(&ColorCorrection::makeLGGainRgbCommand, oldValue, newValue);
}

void ColorCorrection::onOffsetRgbDelta(QVector<float> oldValue, QVector<float> newValue)
{
    runRgbStep(&ColorCorrection::makeOffsetRgbCommand, oldValue, newValue);
}

void ColorCorrection::onSlopeRgbDelta(QVector<float> oldValue, QVector<float> newValue)
{
    runRgbStep(&ColorCorrection::makeSlopeRgbCommand, oldValue, newValue);
}

void ColorCorrection::onPowerRgbDelta(QVector<float> oldValue, QVector<float> newValue)
{
    runRgbStep(&ColorCorrection::makePowerRgbCommand, oldValue, newValue);
}

// Qt's normalised signatures write a const reference as a plain value, so QString here matches the
// command's signals, which take QString const&.
QUndoCommand* ColorCorrection::makeCreativeLutCommand(QString const& oldPath, QString const& newPath,
                                                      QUndoCommand* parent)
{
    return makeQStringCommand(QStringLiteral("3D LUT"), "1setCreativeLut(ClipLookSettingsPtr,QString)",
                              "2setCreativeLut(QString)", oldPath, newPath, parent);
}

// The enum is written with its full scope, as in the signals of ColorCorrectionCurveCommand. Qt
// compares these names as text, so a plain CurveType would not match. The points are stored as
// given, without the adjustment that scalar and RGB values get.
QUndoCommand* ColorCorrection::makeCurveCommand(QString const& text, ClipLookTypes::CurveType type,
                                                QVector<QPointF> const& oldPoints,
                                                QVector<QPointF> const& newPoints, QUndoCommand* parent)
{
    return UndoCommand::makeCurveCommand(
        text, m_currentClip, m_currentLook, this,
        "1setCurve(ClipLookSettingsPtr,ClipLookTypes::CurveType,QVector<QPointF>)",
        "2setCurve(ClipLookTypes::CurveType,QVector<QPointF>)", type, oldPoints, newPoints, parent);
}

// Takes no old value and no look: the command gets the clip and the controller and copies what the
// look held before by itself.
QUndoCommand* ColorCorrection::makeLookPresetCommand(QString const& text, ClipLookPresetPtr const& preset,
                                                     QUndoCommand* parent)
{
    return UndoCommand::makeLookPresetCommand(text, m_currentClip, this, preset, parent);
}

// The result carries the match data for both directions, so there is no separate old value to
// pass.
QUndoCommand* ColorCorrection::makeColorMatchCommand(QString const& text,
                                                     boost::shared_ptr<TOVA::ColorMatchResult> const& result,
                                                     QUndoCommand* parent)
{
    return UndoCommand::makeColorMatchCommand(text, this, m_currentClip, result, parent);
}

// A switch reports just its new state, and the old one is taken to be the opposite: true gives a
// step from false to true. This holds as long as the slot is called for a real change; a call that
// repeats the current state would make undo flip it.
void ColorCorrection::onBEBDelta(bool newValue)
{
    run(makeBEBCommand(!newValue, newValue));
}

void ColorCorrection::onQlm2AdvancedDelta(bool newValue)
{
    run(makeQlm2AdvancedCommand(!newValue, newValue));
    // Called after the command has been handed over, not before. The other switch slots here do
    // without this extra call.
    changed();
}

void ColorCorrection::onChromaNoiseReductionDelta(bool newValue)
{
    run(makeChromaNoiseReductionCommand(!newValue, newValue));
}

void ColorCorrection::onGammaDelta(int oldValue, int newValue)
{
    // Both indices have to be zero or more. A change from -1 to 2, or from 2 to -1, makes no step,
    // so undo and redo are not given a negative index to write. The slots for the other int
    // settings below keep the same rule.
    if (oldValue >= 0 && newValue >= 0)
        run(makeGammaSpaceCommand(oldValue, newValue));
}

void ColorCorrection::onColorDelta(int oldValue, int newValue)
{
    if (oldValue >= 0 && newValue >= 0)
        run(makeColorSpaceCommand(oldValue, newValue));
}

void ColorCorrection::onHighlightRollOffDelta(int oldValue, int newValue)
{
    if (oldValue >= 0 && newValue >= 0)
        run(makeHighlightRollOffCommand(oldValue, newValue));
}

void ColorCorrection::onToneMapDelta(int oldValue, int newValue)
{
    if (oldValue >= 0 && newValue >= 0)
        run(makeToneMapCommand(oldValue, newValue));
}

void ColorCorrection::onFlashingPixelAdjustmentDelta(int oldValue, int newValue)
{
    if (oldValue >= 0 && newValue >= 0)
        run(makeFlashingPixelAdjustmentCommand(oldValue, newValue));
}

void ColorCorrection::onWhiteBalanceDelta(double oldKelvin, double newKelvin, double oldTint, double newTint)
{
    // Kelvin first, so that undo restores the tint before the Kelvin.
    QUndoCommand* const batch = UndoCommand::makeBatchCommand(QStringLiteral("White Balance"), this);
    // With the batch as parent the makers just add their command to it, so the returned pointers
    // need not be kept. Going through the makers also skips the test for a change: if just the
    // Kelvin moved, the tint is still part of the step with equal values.
    makeKelvinCommand(oldKelvin, newKelvin, batch);
    makeTintCommand(oldTint, newTint, batch);
    // Just the batch is run. It runs its children, so running them here too would apply the edit
    // twice.
    run(batch);
}

void ColorCorrection::onCurveDelta(QString const& text, ClipLookTypes::CurveType type,
                                   QVector<QPointF> oldPoints, QVector<QPointF> newPoints)
{
    static char const* const Names[] = {"Luma Curve", "Red Curve", "Green Curve", "Blue Curve"};
    QString name = text;
    // A text from the caller wins. An empty one is replaced by a name for the curve, so type 2
    // gives "Green Curve"; a type outside 0 to 3 gives "Curve" instead of reading past the end of
    // Names.
    if (name.isEmpty())
        name = QString::fromLatin1(type >= 0 && type <= 3 ? Names[type] : "Curve");
    run(makeCurveCommand(name, type, oldPoints, newPoints));
}

void ColorCorrection::onCurveFamilyDelta(QString const& text, ClipLookTypes::CurveFamily oldFamily,
                                         ClipLookTypes::CurveFamily newFamily)
{
    static char const* const Names[] = {"Preset Luma", "Preset Red", "Preset Green", "Preset Blue"};
    // One batch for the four curves, so a single undo brings back the whole old family. The text
    // is used as given, without the fallback that onCurveDelta has.
    QUndoCommand* const batch = UndoCommand::makeBatchCommand(text, this);
    // The enum value is also the index into Names, which therefore has to follow the order from
    // CurveLuma to CurveBlue: the step for type 1 is called "Preset Red".
    for (int i = ClipLookTypes::CurveLuma; i <= ClipLookTypes::CurveBlue; ++i) {
        auto const type = ClipLookTypes::CurveType(i);
        // Old and new points are looked up with the same type, which keeps the two families paired
        // curve by curve. A curve that is the same in both still gets its step in the batch.
        makeCurveCommand(QString::fromLatin1(Names[i]), type, oldFamily.value(type), newFamily.value(type),
                         batch);
    }
    run(batch);
}
