/*
 * Links the transport keys, time displays and jog wheel of a control surface with the player
 * actions. The constructors register controls under small numeric ids, and OnPrimitiveCallback
 * picks a handler by those same ids, so both places must change together. Handlers pass the event
 * to the PLXActionEventHandler singleton. The appSet calls go the other way: they change a key's
 * light or a display's text and dispatch no action themselves.
 */
#include "surfaces/eucon/ZarnTransportProcessor.h"

#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/eucon/EuConEvents.h"
#include "surfaces/eucon/ExUtils.h"

#include <cstring>

namespace ZarnUiDevice {

namespace {

using H = PLXActionEventHandler;

} // namespace

ZarnTransportProcessor::ZarnTransportProcessor(EuConDevice* device) : m_device(device)
{
    SetAttribute(17, 5, 0);
    SetAttribute(48, 1, 0);
    SetAttribute(5, tEuString(L"MC Transport"), 0);
    SetAttribute(56, 1, 0);
    SetPersistenceID(tEuString(L"MC Transport"));

    // The first number is the control id that the callback switches on, not the index in m_keys.
    // PlayReverse has index 2 but id 13, after the displays' ids 9 to 12, so from Snapshot on a
    // key's index is one more than its id: Loop is index 5 and id 4.
    ExUtils::InitSoftKey(m_keys[Stop], 0, 1, tEuString(L"Stop"), 2, 1, this);
    ExUtils::InitSoftKey(m_keys[Play], 1, 2, tEuString(L"Play"), 2, 2, this);
    ExUtils::InitSoftKey(m_keys[PlayReverse], 13, 14, tEuString(L"Play Reverse"), 2, 2, this);
    ExUtils::InitSoftKey(m_keys[Snapshot], 2, 3, tEuString(L"Snapshot"), this);
    ExUtils::InitSoftKey(m_keys[Mark], 3, 4, tEuString(L"Mark Frame"), this);
    ExUtils::InitSoftKey(m_keys[Loop], 4, 5, tEuString(L"Loop"), 2, 2, this);
    ExUtils::InitSoftKey(m_keys[In], 5, 6, tEuString(L"In"), this);
    ExUtils::InitSoftKey(m_keys[Out], 6, 7, tEuString(L"Out"), this);
    ExUtils::InitSoftKey(m_keys[SkipBackwards], 7, 8, tEuString(L"Skip Backwards"), this);
    ExUtils::InitSoftKey(m_keys[SkipForwards], 8, 9, tEuString(L"Skip Forwards"), this);
    ExUtils::InitTextDisplay(m_displays[PrimaryTime], 9, 10, tEuString(L"00:00:00:00"), this);
    ExUtils::InitTextDisplay(m_displays[SecondaryTime], 10, 11, tEuString(L"000:00:000"), this);
    ExUtils::InitTextDisplay(m_displays[LeftLocator], 11, 12, tEuString(L"00:00:01:00"), this);
    ExUtils::InitTextDisplay(m_displays[RightLocator], 12, 13, tEuString(L"00:00:02:00"), this);
    setLit(Stop, true);
}

ZarnTransportProcessor::~ZarnTransportProcessor()
{
    // Controls are removed in falling id order: 13 here, then 12 to 9, then 8 to 0. The last loop
    // skips PlayReverse so that it is not removed twice.
    RemoveControl(m_keys[PlayReverse]);
    // The counter is a signed int because the loop ends by going below PrimaryTime, which is 0; an
    // unsigned one would never get there.
    for (int display = RightLocator; display >= PrimaryTime; --display)
        RemoveControl(m_displays[std::size_t(display)]);
    for (int key = SkipForwards; key >= Stop; --key)
        if (key != PlayReverse)
            RemoveControl(m_keys[std::size_t(key)]);
}

void ZarnTransportProcessor::setLit(Key key, bool on)
{
    // Index 1 is the lit state and 0 the dark one. Used for the two-state keys Stop, Play,
    // PlayReverse and Loop.
    euPrimitive(m_keys[key], 0)->SetCurrentIndex(on ? 1 : 0, 0);
}

void ZarnTransportProcessor::press(int action, short value)
{
    // A release arrives as 0 and is dropped, so no dispatch with false follows the one with true.
    if (value != 0)
        PLXActionEventHandler::Instance().dispatchButtonEvent(action, true);
}

void ZarnTransportProcessor::OnPrimitiveCallback(tEVT event, unsigned int, unsigned int control, unsigned int,
                                                 unsigned int, EuPrimitiveControl* p, unsigned short value, void*)
{
    if (event != EuEventChanged)
        return;
    // The handlers only compare the value with zero, so the change of sign does no harm: 65535
    // becomes -1 and still counts as a press.
    short const v = short(value);
    switch (control) {
    case 0: surfaceSetStop(p, v); break;
    case 1: surfaceSetPlay(p, v); break;
    case 13: surfaceSetPlayReverse(p, v); break;
    case 2: surfaceSetSnapshot(p, v); break;
    case 3: surfaceSetMark(p, v); break;
    case 4: surfaceSetLoop(p, v); break;
    case 5: surfaceSetIn(p, v); break;
    case 6: surfaceSetOut(p, v); break;
    case 7: surfaceSetPrevious(p, v); break;
    case 8: surfaceSetNext(p, v); break;
    default: break; // the displays and unknown ids
    }
}

void ZarnTransportProcessor::surfaceSetStop(EuPrimitiveControl*, short value)
{
    // Press and release both go to the player, but the lights follow the press alone. Stop, Play
    // and PlayReverse exclude one another, so a press darkens the other two; the pressed key's own
    // light is not touched here.
    PLXActionEventHandler::Instance().dispatchButtonEvent(H::PLXActionEvent_Player_Stop, value != 0);
    if (value != 0) {
        setLit(Play, false);
        setLit(PlayReverse, false);
    }
}

void ZarnTransportProcessor::surfaceSetPlay(EuPrimitiveControl*, short value)
{
    PLXActionEventHandler::Instance().dispatchButtonEvent(H::PLXActionEvent_Player_Play, value != 0);
    if (value != 0) {
        setLit(Stop, false);
        setLit(PlayReverse, false);
    }
}

void ZarnTransportProcessor::surfaceSetPlayReverse(EuPrimitiveControl*, short value)
{
    PLXActionEventHandler::Instance().dispatchButtonEvent(H::PLXActionEvent_Player_PlayRev, value != 0);
    if (value != 0) {
        setLit(Stop, false);
        setLit(Play, false);
    }
}

void ZarnTransportProcessor::surfaceSetSnapshot(EuPrimitiveControl*, short value)
{
    press(H::PLXActionEvent_Player_Snapshot, value);
}

void ZarnTransportProcessor::surfaceSetMark(EuPrimitiveControl*, short value)
{
    press(H::PLXActionEvent_Player_Mark, value);
}

void ZarnTransportProcessor::surfaceSetLoop(EuPrimitiveControl*, short value)
{
    // Both edges are passed on, as for Play, but no other key's light changes.
    PLXActionEventHandler::Instance().dispatchButtonEvent(H::PLXActionEvent_Player_Loop, value != 0);
}

void ZarnTransportProcessor::surfaceSetIn(EuPrimitiveControl*, short value)
{
    press(H::PLXActionEvent_Player_In, value);
}

void ZarnTransportProcessor::surfaceSetOut(EuPrimitiveControl*, short value)
{
    press(H::PLXActionEvent_Player_Out, value);
}

void ZarnTransportProcessor::surfaceSetPrevious(EuPrimitiveControl*, short value)
{
    press(H::PLXActionEvent_Player_SkipBackwards, value);
}

void ZarnTransportProcessor::surfaceSetNext(EuPrimitiveControl*, short value)
{
    press(H::PLXActionEvent_Player_SkipForward, value);
}

void ZarnTransportProcessor::appSetStop(bool on)
{
    // Sets this one light. Unlike a press, it leaves Play and PlayReverse as they are, so the
    // caller has to report each change.
    setLit(Stop, on);
}

void ZarnTransportProcessor::appSetPlay(bool on)
{
    setLit(Play, on);
}

void ZarnTransportProcessor::appSetPlayReverse(bool on)
{
    setLit(PlayReverse, on);
}

void ZarnTransportProcessor::appSetLoop(bool on)
{
    setLit(Loop, on);
}

void ZarnTransportProcessor::appSetPrimaryTimeDisplay(tEuString const& text)
{
    // The text is shown as given, so the caller does the time formatting.
    euPrimitive(m_displays[PrimaryTime], 0)->ChangeText(text, 0);
}

void ZarnTransportProcessor::appSetSecondaryTimeDisplay(tEuString const& text)
{
    euPrimitive(m_displays[SecondaryTime], 0)->ChangeText(text, 0);
}

void ZarnTransportProcessor::appSetLeftLocator(tEuString const& text)
{
    euPrimitive(m_displays[LeftLocator], 0)->ChangeText(text, 0);
}

void ZarnTransportProcessor::appSetRightLocator(tEuString const& text)
{
    euPrimitive(m_displays[RightLocator], 0)->ChangeText(text, 0);
}

ZarnEditProcessor::ZarnEditProcessor(EuConDevice* device) : m_device(device)
{
    SetAttribute(17, 1, 0);
    SetAttribute(27, 5, 0);
    SetAttribute(48, 1, 0);
    SetAttribute(5, tEuString(L"MC Edit Control"), 0);
    SetAttribute(56, 1, 0);
    SetPersistenceID(tEuString(L"MC Edit Control"));
    SetAttribute(55, 0, 0);
    ExUtils::InitWheel(m_wheel, 0, this);
    InitWheelFunctionSwitch(m_jogEnabled, 1, 6, tEuString(L"Jog Enabled"));
    InitWheelFunctionSwitch(m_shuttleEnabled, 2, 7, tEuString(L"Shuttle Enabled"));
}

ZarnEditProcessor::~ZarnEditProcessor()
{
    RemoveControl(m_shuttleEnabled);
    RemoveControl(m_jogEnabled);
    RemoveControl(m_wheel);
}

void ZarnEditProcessor::InitWheelFunctionSwitch(EuControlSwitch& control, unsigned int id, int number,
                                                tEuString const& name)
{
    // Gives the jog and shuttle switches the same set-up, so they differ only in id, number and
    // name.
    ExUtils::InitSoftKey(control, id, number, name, 2, 0, this);
    control.SetAttribute(71, 1, 0);
}

void ZarnEditProcessor::OnPrimitiveCallback(tEVT event, unsigned int, unsigned int control, unsigned int,
                                            unsigned int, EuPrimitiveControl* p, unsigned short, void* record)
{
    // Only the wheel, id 0, is acted on. Its movement comes in record, not in the value parameter.
    if (event == EuEventChanged && control == 0)
        surfaceSetWheel(p, record);
}

void ZarnEditProcessor::surfaceSetWheel(EuPrimitiveControl*, void* record)
{
    // The movement is an int that starts 4 bytes into the record; memcpy reads it without needing
    // that address to be aligned. With a null record delta stays 0 and a jog of 0.0 is still
    // dispatched.
    int delta = 0;
    if (record)
        std::memcpy(&delta, static_cast<unsigned char const*>(record) + 4, sizeof delta);
    PLXActionEventHandler::Instance().dispatchAnalogEvent(H::PLXActionEvent_Player_Jog, double(delta));
}

} // namespace ZarnUiDevice
