/*
 * Applies and takes back color edits on a clip's look as undo commands. A value command keeps the
 * old and new value; undo or redo sends one of them out through a signal that the controller's
 * slot writes into the look, then notifyAfterWrite tells either the controller or the clip, and
 * the widget signal follows only when the controller shows that look. Preset, color match and
 * roll-off commands write to the look or clip without those signals. A batch command runs its
 * children inside one controller update and shares equal old looks between them. The order write,
 * notify, widget matters in the value commands, since listeners read the look once told of the
 * change.
 */
#include "grading/ColorCorrectionCommands.h"

#include "clip/Clip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/ColorMatchResult.h"
#include "core/Logger.h"
#include "grading/ColorCorrection.h"

#include <boost/make_shared.hpp>

#include <array>
#include <new>

namespace UndoCommand {

namespace {

// The command's text is the counter's name, so commands with the same text add to one count and
// rewording a text starts another.
void count(QString const& text)
{
    Logger::Instance().incrementCCCounter(text.toStdString());
}

// The kinds of the double command, by code; code 32 has no row.
constexpr std::array<DoubleKind, 37> Kinds = {{
    {"Kelvin", "1setKelvin(ClipLookSettingsPtr,float)", "2setKelvin(float)"},
    {"Tint", "1setTint(ClipLookSettingsPtr,float)", "2setTint(float)"},
    {"ISO", "1setIso(ClipLookSettingsPtr,float)", "2setISO(float)"},
    {"Quarn", "1setQuarn(ClipLookSettingsPtr,float)", "2setQuarn(float)"},
    {"Shadows", "1setShadow(ClipLookSettingsPtr,float)", "2setShadow(float)"},
    {"HLQ", "1setHlq(ClipLookSettingsPtr,float)", "2setHLQ(float)"},
    {"Saturation", "1setSaturation(ClipLookSettingsPtr,float)", "2setSaturation(float)"},
    {"Contrast", "1setContrast(ClipLookSettingsPtr,float)", "2setContrast(float)"},
    {"Brightness", "1setBrightness(ClipLookSettingsPtr,float)", "2setBrightness(float)"},
    {"Exposure", "1setExposure(ClipLookSettingsPtr,float)", "2setExposure(float)"},
    {"Red Gain", "1setRedGain(ClipLookSettingsPtr,float)", "2setRedGain(float)"},
    {"Green Gain", "1setGreenGain(ClipLookSettingsPtr,float)", "2setGreenGain(float)"},
    {"Blue Gain", "1setBlueGain(ClipLookSettingsPtr,float)", "2setBlueGain(float)"},
    {"Lift Red", "1setLiftRed(ClipLookSettingsPtr,float)", "2setLiftRed(float)"},
    {"Lift Green", "1setLiftGreen(ClipLookSettingsPtr,float)", "2setLiftGreen(float)"},
    {"Lift Blue", "1setLiftBlue(ClipLookSettingsPtr,float)", "2setLiftBlue(float)"},
    {"Gamma Red", "1setGammaRed(ClipLookSettingsPtr,float)", "2setGammaRed(float)"},
    {"Gamma Green", "1setGammaGreen(ClipLookSettingsPtr,float)", "2setGammaGreen(float)"},
    {"Gamma Blue", "1setGammaBlue(ClipLookSettingsPtr,float)", "2setGammaBlue(float)"},
    {"LGGain Red", "1setLGGainRed(ClipLookSettingsPtr,float)", "2setLGGainRed(float)"},
    {"LGGain Green", "1setLGGainGreen(ClipLookSettingsPtr,float)", "2setLGGainGreen(float)"},
    {"LGGain Blue", "1setLGGainBlue(ClipLookSettingsPtr,float)", "2setLGGainBlue(float)"},
    {"Offset Red", "1setOffsetRed(ClipLookSettingsPtr,float)", "2setOffsetRed(float)"},
    {"Offset Green", "1setOffsetGreen(ClipLookSettingsPtr,float)", "2setOffsetGreen(float)"},
    {"Offset Blue", "1setOffsetBlue(ClipLookSettingsPtr,float)", "2setOffsetBlue(float)"},
    {"Slope Red", "1setSlopeRed(ClipLookSettingsPtr,float)", "2setSlopeRed(float)"},
    {"Slope Green", "1setSlopeGreen(ClipLookSettingsPtr,float)", "2setSlopeGreen(float)"},
    {"Slope Blue", "1setSlopeBlue(ClipLookSettingsPtr,float)", "2setSlopeBlue(float)"},
    {"Power Red", "1setPowerRed(ClipLookSettingsPtr,float)", "2setPowerRed(float)"},
    {"Power Green", "1setPowerGreen(ClipLookSettingsPtr,float)", "2setPowerGreen(float)"},
    {"Power Blue", "1setPowerBlue(ClipLookSettingsPtr,float)", "2setPowerBlue(float)"},
    {"CDL Saturation", "1setCdlSaturation(ClipLookSettingsPtr,float)", "2setCdlSaturation(float)"},
    {nullptr, nullptr, nullptr},
    {"Denoise", "1setDenoise(ClipLookSettingsPtr,float)", "2setDenoise(float)"},
    {"Sharpness", "1setSharpness(ClipLookSettingsPtr,float)", "2setSharpness(float)"},
    {"Detail", "1setDetail(ClipLookSettingsPtr,float)", "2setDetail(float)"},
    {"Exposure Adjust", "1setExposureAdjust(ClipLookSettingsPtr,float)", "2setExposureAdjust(float)"},
}};

} // namespace

// The code is the row's index, so rows can't be reordered or removed without changing what a code
// means: 0 gives Kelvin, 31 CDL Saturation, 33 Denoise, 36 Exposure Adjust. Null comes back for
// -1, for 37 and for the empty row 32, so callers must test the result. The row lives as long as
// the program and isn't the caller's to free. In its strings, the leading 1 marks a slot and the
// leading 2 a signal, as Qt's SLOT and SIGNAL macros do.
DoubleKind const* doubleKind(int kind)
{
    // The range tests come first, so the cast and the lookup see only 0 to 36; the null text then
    // singles out the empty row.
    if (kind < 0 || kind >= int(Kinds.size()) || !Kinds[std::size_t(kind)].text)
        return nullptr;
    return &Kinds[std::size_t(kind)];
}

// ---- Value commands ----

ColorCorrectionValueCommand::ColorCorrectionValueCommand(QString const& text, QUndoCommand* parent,
                                                         boost::shared_ptr<TOVA::Clip> const& clip,
                                                         ClipLookSettingsPtr const& look,
                                                         ColorCorrection* controller)
    : PLXUndoCommand(text, parent), m_clip(clip), m_look(look), m_controller(controller)
{
}

// Must be called from the body of the derived constructor that declares the signals: a
// string-based connect looks them up in the object's run-time meta-object, and while a base
// constructor runs that is still the base's. Signatures are matched as text at run time, so a
// misspelled one compiles and merely leaves the connection unmade, with a Qt warning.
void ColorCorrectionValueCommand::connectController(char const* lookSignal, char const* slot,
                                                    char const* widgetSignal, char const* controllerSignal)
{
    // With no controller there is nothing to connect to, and the command's signals get no receiver
    // from here.
    if (!m_controller)
        return;
    // Carries the write: emitting the look signal runs the controller's slot with the look and the
    // value.
    QObject::connect(this, lookSignal, m_controller.data(), slot);
    // Signal to signal: the controller re-emits the value as its own signal, so widgets listen to
    // the controller and need not know the command.
    QObject::connect(this, widgetSignal, m_controller.data(), controllerSignal);
}

// Called after the look is written. Returns true when the controller was told, which is the
// caller's cue to emit the widget signal; false means another look is on show, or there is no
// controller, and widgets must keep the values they display.
bool ColorCorrectionValueCommand::notifyAfterWrite(bool asBatch)
{
    // Compares the pointers, not the contents: another look with equal values doesn't count as the
    // one on show.
    if (m_controller && m_controller->getLookSettings() == m_look) {
        if (asBatch)
            m_controller->beginBatchUpdate();
        m_controller->changed();
        if (asBatch)
            m_controller->endBatchUpdate();
        return true;
    }
    // The look on show is a different one, so the clip itself announces the change; the controller
    // isn't disturbed.
    if (m_clip)
        m_clip->colorCorrectionChanged();
    return false;
}

// Undo and redo both call this, so an edit made, undone and redone counts three times.
void ColorCorrectionValueCommand::countUse()
{
    count(text());
}

// Both values are held as double and narrowed to float only when they are sent, as the signals and
// slots take float.
ColorCorrectionDoubleCommand::ColorCorrectionDoubleCommand(QString const& text, QUndoCommand* parent,
                                                           boost::shared_ptr<TOVA::Clip> const& clip,
                                                           ClipLookSettingsPtr const& look,
                                                           ColorCorrection* controller, char const* slot,
                                                           char const* signal, double oldValue,
                                                           double newValue)
    : ColorCorrectionValueCommand(text, parent, clip, look, controller), m_old(oldValue), m_new(newValue)
{
    // The slot has to accept the look and a float, and the controller signal a float. Rows of the
    // kinds table have this shape. Qt normalizes the blank after the comma, so it still matches
    // the table's strings, written without one.
    connectController(SIGNAL(modifyLookRequested(ClipLookSettingsPtr, float)), slot,
                      SIGNAL(modifyWidgetRequested(float)), signal);
}

void ColorCorrectionDoubleCommand::undo()
{
    countUse();
    execute(float(m_old));
}

void ColorCorrectionDoubleCommand::redo()
{
    countUse();
    execute(float(m_new));
}

bool ColorCorrectionDoubleCommand::copyData(PLXUndoCommand const* other)
{
    // Only edits of the same look merge: two quick edits of different clips stay two steps.
    auto const* command = mergeable<ColorCorrectionDoubleCommand>(other);
    if (!command)
        return false;
    m_new = command->m_new;
    return true;
}

void ColorCorrectionDoubleCommand::execute(float value)
{
    // The look must hold the value before anyone is told; swapped with the next line, listeners
    // would read the old one.
    emit modifyLookRequested(m_look, value);
    // Passes false, unlike the other value commands: the change is announced without a batch
    // update around it.
    if (notifyAfterWrite(false))
        emit modifyWidgetRequested(value);
}

ColorCorrectionIntCommand::ColorCorrectionIntCommand(QString const& text, QUndoCommand* parent,
                                                     boost::shared_ptr<TOVA::Clip> const& clip,
                                                     ClipLookSettingsPtr const& look,
                                                     ColorCorrection* controller, char const* slot,
                                                     char const* signal, int oldValue, int newValue)
    : ColorCorrectionValueCommand(text, parent, clip, look, controller), m_old(oldValue), m_new(newValue)
{
    // The signal carries an int, so the slot passed in must take an int too; a float slot would
    // not match this signature.
    connectController(SIGNAL(modifyLookRequested(ClipLookSettingsPtr, int)), slot,
                      SIGNAL(modifyWidgetRequested(int)), signal);
}

void ColorCorrectionIntCommand::undo()
{
    countUse();
    execute(m_old);
}

void ColorCorrectionIntCommand::redo()
{
    countUse();
    execute(m_new);
}

void ColorCorrectionIntCommand::execute(int value)
{
    emit modifyLookRequested(m_look, value);
    // The change is announced inside a batch update of its own, closed before the widget signal
    // goes out.
    if (notifyAfterWrite(true))
        emit modifyWidgetRequested(value);
}

ColorCorrectionQStringCommand::ColorCorrectionQStringCommand(QString const& text, QUndoCommand* parent,
                                                             boost::shared_ptr<TOVA::Clip> const& clip,
                                                             ClipLookSettingsPtr const& look,
                                                             ColorCorrection* controller, char const* slot,
                                                             char const* signal, QString const& oldValue,
                                                             QString const& newValue)
    : ColorCorrectionValueCommand(text, parent, clip, look, controller), m_old(oldValue), m_new(newValue)
{
    // QString travels by value in the signature text; Qt's normalizing also reduces a const
    // reference parameter to this form, so slots declared either way match.
    connectController(SIGNAL(modifyLookRequested(ClipLookSettingsPtr, QString)), slot,
                      SIGNAL(modifyWidgetRequested(QString)), signal);
}

void ColorCorrectionQStringCommand::undo()
{
    countUse();
    execute(m_old);
}

void ColorCorrectionQStringCommand::redo()
{
    countUse();
    execute(m_new);
}

void ColorCorrectionQStringCommand::execute(QString const& value)
{
    emit modifyLookRequested(m_look, value);
    if (notifyAfterWrite(true))
        emit modifyWidgetRequested(value);
}

ColorCorrectionBoolCommand::ColorCorrectionBoolCommand(QString const& text, QUndoCommand* parent,
                                                       boost::shared_ptr<TOVA::Clip> const& clip,
                                                       ClipLookSettingsPtr const& look,
                                                       ColorCorrection* controller, char const* slot,
                                                       char const* signal, bool oldValue, bool newValue)
    : ColorCorrectionValueCommand(text, parent, clip, look, controller), m_old(oldValue), m_new(newValue)
{
    connectController(SIGNAL(modifyLookRequested(ClipLookSettingsPtr, bool)), slot,
                      SIGNAL(modifyWidgetRequested(bool)), signal);
}

void ColorCorrectionBoolCommand::undo()
{
    countUse();
    execute(m_old);
}

void ColorCorrectionBoolCommand::redo()
{
    countUse();
    execute(m_new);
}

void ColorCorrectionBoolCommand::execute(bool value)
{
    emit modifyLookRequested(m_look, value);
    if (notifyAfterWrite(true))
        emit modifyWidgetRequested(value);
}

// Fixes the slot and signal of the bool command; the base constructor makes the connections, so
// nothing is left to do here. Both strings are in the form the SLOT and SIGNAL macros produce and
// must follow any change to the controller's signatures.
CdlEnabledCommand::CdlEnabledCommand(QString const& text, QUndoCommand* parent,
                                     boost::shared_ptr<TOVA::Clip> const& clip,
                                     ClipLookSettingsPtr const& look, ColorCorrection* controller,
                                     bool oldValue, bool newValue)
    : ColorCorrectionBoolCommand(text, parent, clip, look, controller,
                                 "1setCdlEnabled(ClipLookSettingsPtr,bool)", "2setCdlEnabled(bool)", oldValue,
                                 newValue)
{
}

// Holds the whole point list before and after, so undo replaces the complete curve and needn't
// know which point moved.
ColorCorrectionCurveCommand::ColorCorrectionCurveCommand(
    QString const& text, QUndoCommand* parent, boost::shared_ptr<TOVA::Clip> const& clip,
    ClipLookSettingsPtr const& look, ColorCorrection* controller, char const* slot, char const* signal,
    ClipLookTypes::CurveType type, QVector<QPointF> const& oldPoints, QVector<QPointF> const& newPoints)
    : ColorCorrectionValueCommand(text, parent, clip, look, controller), m_type(type), m_old(oldPoints),
      m_new(newPoints)
{
    // The type is sent along with the points, so one slot can serve several curves. Its name must
    // be spelled here with the same qualification as in the controller's declaration, because the
    // connection compares text and not types.
    connectController(
        SIGNAL(modifyLookRequested(ClipLookSettingsPtr, ClipLookTypes::CurveType, QVector<QPointF>)), slot,
        SIGNAL(modifyWidgetRequested(ClipLookTypes::CurveType, QVector<QPointF>)), signal);
}

void ColorCorrectionCurveCommand::undo()
{
    countUse();
    execute(m_old);
}

void ColorCorrectionCurveCommand::redo()
{
    countUse();
    execute(m_new);
}

void ColorCorrectionCurveCommand::execute(QVector<QPointF> const& points)
{
    emit modifyLookRequested(m_look, m_type, points);
    if (notifyAfterWrite(true))
        emit modifyWidgetRequested(m_type, points);
}

// The three channels form one step and go out in one signal, so listeners never see a mix of old
// and new channels from it. Both lists are ordered red, green, blue.
ColorCorrectionRgbCommand::ColorCorrectionRgbCommand(QString const& text, QUndoCommand* parent,
                                                     boost::shared_ptr<TOVA::Clip> const& clip,
                                                     ClipLookSettingsPtr const& look,
                                                     ColorCorrection* controller, char const* slot,
                                                     char const* signal, QVector<float> const& oldValue,
                                                     QVector<float> const& newValue)
    : ColorCorrectionValueCommand(text, parent, clip, look, controller), m_old(oldValue), m_new(newValue)
{
    connectController(SIGNAL(modifyLookRequested(ClipLookSettingsPtr, float, float, float)), slot,
                      SIGNAL(modifyWidgetRequested(float, float, float)), signal);
}

void ColorCorrectionRgbCommand::undo()
{
    countUse();
    apply(m_old);
}

void ColorCorrectionRgbCommand::redo()
{
    countUse();
    apply(m_new);
}

// With two values nothing is written and nobody is notified, though undo or redo has already
// counted the use; with four, the last is ignored.
void ColorCorrectionRgbCommand::apply(QVector<float> const& value)
{
    // Callers pass three values; a shorter list is not read past its end.
    if (value.size() >= 3)
        execute(value[0], value[1], value[2]);
}

void ColorCorrectionRgbCommand::execute(float red, float green, float blue)
{
    emit modifyLookRequested(m_look, red, green, blue);
    if (notifyAfterWrite(true))
        emit modifyWidgetRequested(red, green, blue);
}

// ---- Look preset, batch and roll-off commands ----

ColorCorrectionLookPresetCommand::ColorCorrectionLookPresetCommand(QString const& text, QUndoCommand* parent,
                                                                   boost::shared_ptr<TOVA::Clip> const& clip,
                                                                   ColorCorrection* controller,
                                                                   ClipLookPresetPtr const& preset)
    : ColorCorrectionLookPresetCommand(text, parent, clip, controller, preset,
                                       before(clip, controller, parent))
{
}

// Runs as an argument of the delegating constructor, so the old state is taken before any member
// of the command is set and before redo can change the look. With neither clip nor controller, or
// no look, the look, name and id stay empty.
ColorCorrectionLookPresetCommand::Before
ColorCorrectionLookPresetCommand::before(boost::shared_ptr<TOVA::Clip> const& clip,
                                         ColorCorrection* controller, QUndoCommand* parent)
{
    Before held;
    // Without a clip the look that will change is the controller's own; capture that one.
    ClipLookSettingsPtr const look =
        clip ? clip->getLookSettings() : (controller ? controller->getLookSettings() : ClipLookSettingsPtr());
    if (look) {
        // Before the preset is made: writing it gives a look without an id one.
        held.name = look->Name().get();
        held.id = look->Id().get();
        held.look = boost::make_shared<ClipLookPreset>(look);
        // Inside a batch, an equal look already held by an earlier step replaces the new copy. A
        // null parent or one of another class makes the cast null, and the command keeps its own.
        if (auto* const batch = dynamic_cast<ColorCorrectionBatchCommand*>(parent))
            held.look = batch->shared(held.look);
    }
    if (clip)
        held.presetName = clip->getLookPresetName();
    return held;
}

// Reads no look itself; it only moves the captured state into the members, so capture happens in
// one place.
ColorCorrectionLookPresetCommand::ColorCorrectionLookPresetCommand(QString const& text, QUndoCommand* parent,
                                                                   boost::shared_ptr<TOVA::Clip> const& clip,
                                                                   ColorCorrection* controller,
                                                                   ClipLookPresetPtr const& preset,
                                                                   Before&& before)
    : PLXUndoCommand(text, parent), m_clip(clip), m_oldLook(std::move(before.look)),
      m_oldLookName(std::move(before.name)), m_oldLookId(std::move(before.id)),
      m_oldPresetName(std::move(before.presetName)), m_newPreset(preset), m_controller(controller)
{
}

void ColorCorrectionLookPresetCommand::undo()
{
    count(text());
    // The old look's document gives back its values; its name, its id and the clip's preset name are
    // given back as they were, for a look without a name keeps the pasted one.
    ClipLookSettingsPtr const look = apply(m_oldLook);
    // Null means the old look wasn't applied; the names are then left alone, so they don't
    // describe a look the clip doesn't have.
    if (!look)
        return;
    look->Name().set(m_oldLookName);
    // Comes after apply because writing the document can change the name and id; set earlier, they
    // could be overwritten.
    look->Id().set(m_oldLookId);
    if (m_clip)
        m_clip->setLookPresetName(m_oldPresetName);
}

void ColorCorrectionLookPresetCommand::redo()
{
    count(text());
    // The clip names the preset its look came from only when that look was applied.
    if (apply(m_newPreset) && m_clip && m_newPreset)
        m_clip->setLookPresetName(m_newPreset->getName());
}

// Returns the look that was written, or null when the preset wasn't applied; undo and redo rely on
// this to decide whether to touch any names.
ClipLookSettingsPtr ColorCorrectionLookPresetCommand::apply(ClipLookPresetPtr const& preset)
{
    // Also true when the command has no clip and the controller has none either: that is how an
    // edit of the controller's own look is carried out and undone.
    if (m_controller && m_controller->getCurrentClip() == m_clip) {
        ClipLookSettingsPtr const look = m_controller->getLookSettings();
        return m_controller->loadLookInternal(preset) ? look : ClipLookSettingsPtr();
    }
    // Reached when the controller shows another clip or is gone; the clip's look is then written
    // directly, which needs both a clip and a preset.
    if (!m_clip || !preset)
        return ClipLookSettingsPtr();
    ClipLookSettingsPtr const look = m_clip->getLookSettings();
    bool const applied = preset->applyTo(look, m_clip->getVmkPath(QString()));
    // Sent whether or not the preset was applied; the result only affects the returned look.
    m_clip->colorCorrectionChanged();
    return applied ? look : ClipLookSettingsPtr();
}

ColorMatchCommand::ColorMatchCommand(QString const& text, QUndoCommand* parent, ColorCorrection* controller,
                                     boost::shared_ptr<TOVA::Clip> const& clip,
                                     boost::shared_ptr<TOVA::ColorMatchResult> const& result)
    : PLXUndoCommand(text, parent), m_result(result), m_clip(clip), m_controller(controller)
{
}

void ColorMatchCommand::undo()
{
    apply(false);
}

void ColorMatchCommand::redo()
{
    apply(true);
}

// Sets the match data of both eyes to the state after or before the match. A clip that isn't a
// Clip3d is left alone, and its use isn't counted.
void ColorMatchCommand::apply(bool after)
{
    auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(m_clip);
    if (!stereo)
        return;
    count(text());
    // Without a result this is an empty pointer, which leads to the clearing branch below.
    auto const& left =
        m_result ? (after ? m_result->leftAfter : m_result->leftBefore) : TOVA::Clip3d::MatchDataPtr();
    auto const& right =
        m_result ? (after ? m_result->rightAfter : m_result->rightBefore) : TOVA::Clip3d::MatchDataPtr();
    // Both eyes or neither: if only one side has data, the match is cleared for both. A clip
    // unmatched before therefore ends up unmatched again after undo.
    if (left && right) {
        stereo->enableUseOfMatchData();
        stereo->setMatchData(left, right);
    } else {
        stereo->clearClipMatchData();
    }
    QPointer<ColorCorrection> const controller = m_controller;
    // Only the controller showing this clip needs telling; with another clip current, its display
    // is unaffected.
    if (controller && controller->getCurrentClip() == m_clip) {
        controller->beginBatchUpdate();
        controller->changed();
        controller->endBatchUpdate();
    }
}

ColorCorrectionBatchCommand::ColorCorrectionBatchCommand(QString const& text, QUndoCommand* parent,
                                                         ColorCorrection* controller)
    : PLXUndoCommand(text, parent), m_controller(controller)
{
}

// Lets steps with the same old look hold one preset instead of a copy each. For 50 clips with
// identical looks, the first preset is stored and the other 49 calls return it, so their own
// copies can be freed.
ClipLookPresetPtr ColorCorrectionBatchCommand::shared(ClipLookPresetPtr const& preset)
{
    if (!preset)
        return preset;
    QByteArray const xml = preset->getXml();
    auto const held = m_looks.constFind(xml);
    if (held == m_looks.constEnd()) {
        m_looks.insert(xml, preset);
        return preset;
    }
    // The document is the key, but name and color version are compared as well. When they differ,
    // the caller's preset comes back and the stored one stays, so undo never restores another
    // look's name or version.
    ClipLookPresetPtr const& kept = held.value();
    bool const same =
        kept->getName() == preset->getName() && kept->getColorVersion() == preset->getColorVersion();
    return same ? kept : preset;
}

void ColorCorrectionBatchCommand::undo()
{
    count(text());
    run(false);
}

void ColorCorrectionBatchCommand::redo()
{
    count(text());
    run(true);
}

// Runs the children itself, in place of the base class's loop, to add the progress calls, the
// single update around them and the way back on failure. Children that open their own batch update
// do so nested within this one.
void ColorCorrectionBatchCommand::run(bool forward)
{
    // Turns null if the controller is destroyed while the steps run, which is why it is tested
    // again before each closing call.
    QPointer<ColorCorrection> const controller = m_controller;
    if (controller)
        controller->beginBatchUpdate();
    // Undone, the steps go in reverse, as a parent command undoes its children.
    int const total = childCount();
    // Maps a position in the run to a child. With three children, undo visits 2, 1, 0. The mapping
    // depends on the run's direction and not on the redo flag, so calling it with the flag
    // reversed reaches the same child and takes its step back.
    auto const step = [&](int i, bool redo) {
        auto* const command = const_cast<QUndoCommand*>(child(forward ? i : total - 1 - i));
        redo ? command->redo() : command->undo();
    };
    // Declared outside the try so that the handler knows how many steps were finished. If the
    // third of five runs out of memory, done is 2, and steps 1 and 0 are reversed, latest first.
    int done = 0;
    try {
        for (; done < total; ++done) {
            step(done, forward);
            // Reports finished steps counted from 1, so the last call is total of total; an empty
            // batch reports nothing.
            if (m_progress)
                m_progress(done + 1, total);
        }
    } catch (std::bad_alloc const&) {
        // A step that finds no memory ends the run: the steps made are taken back, so that the clips hold
        // all of the edit or none of it, and the caller says so.
        for (int i = done - 1; i >= 0; --i)
            step(i, !forward);
        // The update opened above has to be closed on this path too, before the exception leaves.
        if (controller)
            controller->endBatchUpdate();
        throw;
    }
    if (controller)
        controller->endBatchUpdate();
}

HighlightRollOffCommand::HighlightRollOffCommand(QString const& text, QUndoCommand* parent,
                                                 ColorCorrection* controller,
                                                 boost::shared_ptr<TOVA::Clip> const& clip,
                                                 ClipLookSettingsPtr const& look,
                                                 ClipLookTypes::RollOffType value)
    : QUndoCommand(text, parent), m_value(value), m_controller(controller), m_look(look), m_clip(clip)
{
}

// Exchanges the look's value with the one held, so the same call serves both directions. If the
// look holds A and the command B, the first call leaves B in the look and A here, and the second
// restores both. It relies on calls alternating between redo and undo.
void HighlightRollOffCommand::swap()
{
    if (!m_look)
        return;
    ClipLookTypes::RollOffType const previous = m_look->RollOff().get();
    m_look->RollOff().set(m_value);
    // Stored after the write; doing it earlier would lose the value that is to be set.
    m_value = previous;
    // One or the other is told: the controller when it shows this look, otherwise the clip, if
    // there is one.
    if (m_controller && m_controller->getLookSettings() == m_look) {
        m_controller->beginBatchUpdate();
        m_controller->changed();
        m_controller->endBatchUpdate();
    } else if (m_clip) {
        m_clip->colorCorrectionChanged();
    }
}

} // namespace UndoCommand
