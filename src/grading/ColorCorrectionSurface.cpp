/*
 * Turns control-surface events into edits of the current clip's look. plxActionEventOccurred
 * queues an event while no live look is there, and applyHeldSurfaceActions later replays the queue
 * through that same method. With a live look, the event is tried in turn against the float table,
 * the three enumeration actions, the ISO keys and the wheel resets, and the first match ends the
 * search. Table and ISO edits pass an undo command to run before they write the new value. Steps
 * share m_surfaceEditActive and a timer, so a burst emits colorCorrectionStarted once, until
 * plxActionEventFinished clears the flag.
 */
#include "grading/ColorCorrection.h"

#include "core/Logger.h"
#include "core/PLXActionEvent.h"
#include "grading/GradingUndoCommands.h"
#include "surfaces/PLXActionEventHandler.h"

#include <QUndoCommand>

#include <type_traits>

// Control-surface actions: knob steps and reset buttons on the current look, one edit per burst of steps.

namespace {

using H = PLXActionEventHandler;
using LS = ClipLookSettings;

// The edit timer's length. Steps at 0, 300 and 700 ms stay in one edit, because each restarts the
// timer, which then runs out at 1200 ms.
constexpr int SurfaceEditEndMs = 500;

// The accessor returns a reference, so one table entry is enough to read, limit, reset and write
// its property.
template <typename P> using Accessor = P& (ClipLookSettings::*)();

// A float property moved by a step or reset to its default.
struct FloatAction
{
    int const& action;
    int const& resetAction;
    Accessor<LS::FloatProperty> property;
    int kind;
    bool opensEdit;
};

// An integer property (held as an enumeration) moved by a step or reset to its default.
template <typename E> struct IntAction
{
    int const& action;
    int const& resetAction;
    Accessor<LS::EnumProperty<E>> property;
    int kind;
    bool opensEdit;
};

// Rows are tried from the top and the first match wins, so an id must appear once. The kind alone
// picks the undo command's class, so it has to belong to the same property as the accessor beside
// it. A reset id of -1 stands for a row without a reset key.
FloatAction const FloatActions[] = {
    {H::PLXActionEvent_Color_Kelvin, H::PLXActionEvent_Color_Kelvin_Reset, &LS::Kelvin, 0, true},
    {H::PLXActionEvent_Color_Tint, H::PLXActionEvent_Color_Tint_Reset, &LS::Tint, 1, true},
    {H::PLXActionEvent_Color_Quarn, H::PLXActionEvent_Color_Quarn_Reset, &LS::Quarn, 3, true},
    {H::PLXActionEvent_Color_Shadow, H::PLXActionEvent_Color_Shadow_Reset, &LS::Shadow, 4, true},
    {H::PLXActionEvent_Color_HLQ, H::PLXActionEvent_Color_HLQ_Reset, &LS::HLQ, 5, true},
    {H::PLXActionEvent_Color_Saturation, H::PLXActionEvent_Color_Saturation_Reset, &LS::Saturation, 6, true},
    {H::PLXActionEvent_Color_Contrast, H::PLXActionEvent_Color_Contrast_Reset, &LS::Contrast, 7, true},
    {H::PLXActionEvent_Color_Brightness, H::PLXActionEvent_Color_Brightness_Reset, &LS::Brightness, 8, true},
    {H::PLXActionEvent_Color_Exposure, H::PLXActionEvent_Color_Exposure_Reset, &LS::ExposureCompensation, 9,
     true},
    {H::PLXActionEvent_Color_Exposure_Adjust, H::PLXActionEvent_Color_Exposure_Adjust_Reset,
     &LS::ExposureAdjust, 36, true},
    {H::PLXActionEvent_Color_Red, H::PLXActionEvent_Color_Red_Reset, &LS::GainRed, 10, true},
    {H::PLXActionEvent_Color_Green, H::PLXActionEvent_Color_Green_Reset, &LS::GainGreen, 11, true},
    {H::PLXActionEvent_Color_Blue, H::PLXActionEvent_Color_Blue_Reset, &LS::GainBlue, 12, true},
    {H::PLXActionEvent_LGG_LiftRedChanged, -1, &LS::LiftRed, 13, true},
    {H::PLXActionEvent_LGG_LiftGreenChanged, -1, &LS::LiftGreen, 14, true},
    {H::PLXActionEvent_LGG_LiftBlueChanged, -1, &LS::LiftBlue, 15, true},
    {H::PLXActionEvent_LGG_GammaRedChanged, -1, &LS::GammaRed, 16, true},
    {H::PLXActionEvent_LGG_GammaGreenChanged, -1, &LS::GammaGreen, 17, true},
    {H::PLXActionEvent_LGG_GammaBlueChanged, -1, &LS::GammaBlue, 18, true},
    {H::PLXActionEvent_LGG_GainRedChanged, -1, &LS::LGGainRed, 19, true},
    {H::PLXActionEvent_LGG_GainGreenChanged, -1, &LS::LGGainGreen, 20, true},
    {H::PLXActionEvent_LGG_GainBlueChanged, -1, &LS::LGGainBlue, 21, true},
};

// These three stay outside the array above because each has its own enumeration type, and so its
// own IntAction type.
IntAction<ClipLookTypes::DenoiseType> const DenoiseAction = {
    H::PLXActionEvent_Color_Denoise, H::PLXActionEvent_Color_Denoise_Reset, &LS::Denoise, 33, true};
IntAction<ClipLookTypes::OLPFCompensationType> const SharpnessAction = {
    H::PLXActionEvent_Color_Sharpness, H::PLXActionEvent_Color_Sharpness_Reset, &LS::OLPFCompensation, 34,
    true};
// A Detail step is recorded and written like the others but opens no edit and does not restart the
// timer.
IntAction<ClipLookTypes::DetailType> const DetailAction = {
    H::PLXActionEvent_Color_Detail, H::PLXActionEvent_Color_Detail_Reset, &LS::Detail, 35, false};

// old + step in double precision, narrowed to float, then held within the range.
float stepped(float oldValue, double step, float minimum, float maximum)
{
    // With a range of 0 to 1, an old value of 0.75 and a step of 0.5 give 1.25, which is held at
    // 1.
    float value = float(double(oldValue) + step);
    if (value > maximum)
        value = maximum;
    else if (value < minimum)
        value = minimum;
    return value;
}

// The index of the value in the ISO list, or -1.
int isoIndex(ClipLookProperty::ISOProperty const& iso, unsigned long value)
{
    unsigned long const* const list = iso.getList();
    // A null list skips the loop and gives -1, the same answer as a value that is not listed.
    for (int i = 0; list && i < iso.getListCount(); ++i) {
        if (list[i] == value)
            return i;
    }
    return -1;
}

} // namespace

// Ends the running edit. The flag is cleared and the timer stopped before the signal goes out, so
// a slot that sends another step at once starts a new edit instead of extending this one.
void ColorCorrection::plxActionEventFinished()
{
    m_surfaceEditActive = false;
    m_surfaceEditTimer.stop();
    emit colorCorrectionFinished();
}

// Compares which settings object is held, not its contents: once the clip has been given another
// settings object, the answer is false until m_currentLook follows. The null tests come first, so
// a missing clip is not dereferenced.
bool ColorCorrection::holdsLiveLook() const
{
    return m_currentClip && m_currentLook && m_currentClip->getLookSettings() == m_currentLook;
}

void ColorCorrection::applyHeldSurfaceActions()
{
    // Without a live look the queue is left as it is, to be tried at the next call.
    if (!holdsLiveLook() || m_heldSurfaceActions.empty())
        return;
    // The queue is moved to a local first, because plxActionEventOccurred may append to
    // m_heldSurfaceActions again if the look goes away during the replay; looping over the member
    // itself would then break.
    std::vector<HeldSurfaceAction> const held = std::move(m_heldSurfaceActions);
    m_heldSurfaceActions.clear();
    for (HeldSurfaceAction const& action : held) {
        // The age is checked per action, so an old one is dropped while a newer one behind it is
        // still applied, in the order they arrived.
        if (action.since.hasExpired(HeldSurfaceActionMs)) {
            Logger::Instance().log(8,
                                   "A control-surface action made %lld ms before a clip's look was there "
                                   "is dropped",
                                   (long long)action.since.elapsed());
            continue;
        }
        PLXActionEvent event(action.type, action.value, action.analogValue, action.pressed);
        plxActionEventOccurred(&event);
    }
}

void ColorCorrection::plxActionEventOccurred(PLXActionEvent* event)
{
    if (!event)
        return;
    // No clip's look to take it (a clip being opened, or its sidecar just read again and not yet here): the
    // action waits for the look, so it never goes to one no clip holds.
    if (!holdsLiveLook()) {
        // The fields are copied because the event belongs to the caller. The type is not checked
        // here; an action nobody handles simply falls through when it is replayed.
        HeldSurfaceAction held{int(event->type()), event->value, event->analogValue, event->pressed, {}};
        held.since.start();
        m_heldSurfaceActions.push_back(held);
        return;
    }
    int const type = int(event->type());
    double const step = event->analogValue;
    bool const pressed = event->pressed;

    // Only steps open or extend an edit: ISO, the flagged float rows, Denoise and Sharpness. Reset
    // keys leave the flag and the timer alone.
    bool opensEdit = type == H::PLXActionEvent_Color_ISO;
    for (FloatAction const& action : FloatActions)
        opensEdit = opensEdit || (type == action.action && action.opensEdit);
    opensEdit = opensEdit || type == DenoiseAction.action || type == SharpnessAction.action;
    if (opensEdit) {
        if (m_surfaceEditActive) {
            m_surfaceEditTimer.start(SurfaceEditEndMs);
        } else {
            m_surfaceEditActive = true;
            m_surfaceEditTimer.setSingleShot(true);
            m_surfaceEditTimer.start(SurfaceEditEndMs);
            emit colorCorrectionStarted();
        }
    }

    // Fetched after colorCorrectionStarted has gone out, so the edit works on the look that is
    // current once its slots have run.
    ClipLookSettingsPtr const look = getLookSettings();
    // makeUndoCommand answers null for some codes, but no kind in the tables above is one of them.
    // A new row must keep to that.
    auto const record = [this, &look](int kind, double oldValue, double newValue) {
        run(UndoCommand::makeUndoCommand(UndoCommand::UndoCommands(kind), m_currentClip, look, this, oldValue,
                                         newValue));
    };
    // Exposure adjust goes through exposureAdjustChanged, and neither the property nor changed()
    // is touched here for it; other floats are set directly and then announced.
    auto const writeFloat = [this](int kind, LS::FloatProperty& property, float value) {
        if (kind == UndoCommand::ExposureAdjustCommand) {
            exposureAdjustChanged(value);
            return;
        }
        property.set(value);
        changed();
    };

    for (FloatAction const& action : FloatActions) {
        LS::FloatProperty& property = ((*look).*action.property)();
        if (type == action.action) {
            float const oldValue = property.get();
            float const newValue = stepped(oldValue, step, property.min(), property.max());
            record(action.kind, oldValue, newValue);
            writeFloat(action.kind, property, newValue);
            return;
        }
        if (type == action.resetAction) {
            // A key sends its release as an event too; returning here consumes it, so that one
            // press resets once.
            if (!pressed)
                return;
            float const oldValue = property.get();
            float const newValue = property.getDefault();
            record(action.kind, oldValue, newValue);
            writeFloat(action.kind, property, newValue);
            return;
        }
    }

    // Generic so that one body serves all three enumeration types. It returns true when the event
    // was its own, and the chain of || below then stops trying the rest.
    auto const intAction = [&](auto const& action) {
        auto& property = ((*look).*action.property)();
        using E = std::decay_t<decltype(property.get())>;
        if (type == action.action) {
            float const oldValue = float(property.get());
            // The enumeration is stepped as a number: with a range of 0 to 3, value 2 and step 1.0
            // give 3, and a further step stays at 3.
            float const newValue = stepped(oldValue, step, float(property.min()), float(property.max()));
            record(action.kind, oldValue, newValue);
            property.set(E(int(newValue)));
            changed();
            return true;
        }
        if (type == action.resetAction) {
            if (pressed) {
                float const oldValue = float(property.get());
                float const newValue = float(property.getDefault());
                record(action.kind, oldValue, newValue);
                property.set(E(int(newValue)));
                changed();
            }
            // A release changes nothing but still counts as handled.
            return true;
        }
        return false;
    };
    if (intAction(DenoiseAction) || intAction(SharpnessAction) || intAction(DetailAction))
        return;

    ClipLookProperty::ISOProperty& iso = look->ISO();
    if (type == H::PLXActionEvent_Color_ISO) {
        int const index = isoIndex(iso, iso.get());
        // A current value outside the list has no neighbour to step to, so nothing is recorded or
        // changed.
        if (index < 0)
            return;
        // Only the direction counts, not the size: from index 2, a step of 5.0 goes to index 3.
        // The ends do not wrap round.
        int const next = step > 0.0 ? index + 1 : index - 1;
        if (next < 0 || next >= iso.getListCount())
            return;
        unsigned long const value = iso.getList()[next];
        record(UndoCommand::ISOCommand, double(iso.get()), double(value));
        if (iso.getList())
            iso.set(value);
        changed();
        return;
    }
    if (type == H::PLXActionEvent_Color_ISO_Reset) {
        unsigned long const meta = iso.getMeta();
        // The clip's metadata value is taken only if the list offers it; otherwise the ISO stays
        // as it was.
        if (!pressed || isoIndex(iso, meta) < 0)
            return;
        record(UndoCommand::ISOCommand, double(iso.get()), double(meta));
        iso.set(meta);
        changed();
        return;
    }

    // What is left are keys, which act on the press alone.
    if (!pressed)
        return;
    // A key ending in ResetDefault gives its wheel the default, one ending in ResetMeta the clip's metadata.
    struct Reset
    {
        // The array is built anew on each call, so it holds the ids as they are at that moment.
        int type;
        void (ColorCorrection::*reset)();
    } const resets[] = {
        {H::PLXActionEvent_LGG_LiftResetDefault, &ColorCorrection::resetLiftToDefault},
        {H::PLXActionEvent_LGG_LiftResetMeta, &ColorCorrection::resetLiftToMeta},
        {H::PLXActionEvent_LGG_GammaResetDefault, &ColorCorrection::resetGammaToDefault},
        {H::PLXActionEvent_LGG_GammaResetMeta, &ColorCorrection::resetGammaToMeta},
        {H::PLXActionEvent_LGG_GainResetDefault, &ColorCorrection::resetLGGainToDefault},
        {H::PLXActionEvent_LGG_GainResetMeta, &ColorCorrection::resetLGGainToMeta},
        {H::PLXActionEvent_CDL_SlopeResetDefault, &ColorCorrection::resetSlopeToDefault},
        {H::PLXActionEvent_CDL_SlopeResetMeta, &ColorCorrection::resetSlopeToMeta},
        {H::PLXActionEvent_CDL_OffsetResetDefault, &ColorCorrection::resetOffsetToDefault},
        {H::PLXActionEvent_CDL_OffsetResetMeta, &ColorCorrection::resetOffsetToMeta},
        {H::PLXActionEvent_CDL_PowerResetDefault, &ColorCorrection::resetPowerToDefault},
        {H::PLXActionEvent_CDL_PowerResetMeta, &ColorCorrection::resetPowerToMeta},
    };
    // An id of 0 matches nothing, so an event of type 0 cannot set off a reset.
    for (Reset const& reset : resets)
        if (reset.type != 0 && type == reset.type) {
            (this->*reset.reset)();
            return;
        }
}
