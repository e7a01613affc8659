/*
 * Declares the two event processors that turn surface input into player actions. The surfaceSet
 * methods are reached through OnPrimitiveCallback and lead to the player, while the appSet methods
 * lead from the application back to the lights and displays. Each processor holds its controls by
 * value, registers them in its constructor and removes them in its destructor.
 */
#pragma once

#include "platform/eucon/EuConSdk.h"

#include <array>

namespace ZarnUiDevice {

class EuConDevice;

// The surface's transport keys and time displays; key events become player actions directly.
class ZarnTransportProcessor : public EuProcessor
{
public:
    explicit ZarnTransportProcessor(EuConDevice* device);
    ~ZarnTransportProcessor() override;

    void OnPrimitiveCallback(tEVT event, unsigned int, unsigned int control, unsigned int member,
                             unsigned int primitiveIndex, EuPrimitiveControl* primitive, unsigned short value,
                             void* record) override;

    // These handlers ignore the primitive and read only value: nonzero is a press, 0 a release.
    void surfaceSetStop(EuPrimitiveControl* primitive, short value);
    void surfaceSetPlay(EuPrimitiveControl* primitive, short value);
    void surfaceSetPlayReverse(EuPrimitiveControl* primitive, short value);
    void surfaceSetSnapshot(EuPrimitiveControl* primitive, short value);
    void surfaceSetMark(EuPrimitiveControl* primitive, short value);
    void surfaceSetLoop(EuPrimitiveControl* primitive, short value);
    void surfaceSetIn(EuPrimitiveControl* primitive, short value);
    void surfaceSetOut(EuPrimitiveControl* primitive, short value);
    void surfaceSetPrevious(EuPrimitiveControl* primitive, short value);
    void surfaceSetNext(EuPrimitiveControl* primitive, short value);

    void appSetStop(bool on);
    void appSetPlay(bool on);
    void appSetPlayReverse(bool on);
    void appSetLoop(bool on);
    // The one-state keys have no lit state to show, so these calls do nothing.
    void appSetSnapshot(bool) {}
    void appSetMark(bool) {}
    void appSetIn(bool) {}
    void appSetOut(bool) {}
    void appSetPrevious(bool) {}
    void appSetNext(bool) {}
    void appSetPrimaryTimeDisplay(tEuString const& text);
    void appSetSecondaryTimeDisplay(tEuString const& text);
    void appSetLeftLocator(tEuString const& text);
    void appSetRightLocator(tEuString const& text);

private:
    // Indexes into m_keys, not control ids. KeyCount must stay last because it sizes the array,
    // and the destructor counts down from SkipForwards to Stop, so a key added at either end
    // changes that loop too.
    enum Key { Stop, Play, PlayReverse, Snapshot, Mark, Loop, In, Out, SkipBackwards, SkipForwards, KeyCount };
    // Here the order does match the ids: a display's id is its index plus 9, so LeftLocator, index
    // 2, has id 11.
    enum Display { PrimaryTime, SecondaryTime, LeftLocator, RightLocator, DisplayCount };

    void setLit(Key key, bool on);
    // The one-state keys act on the press only.
    void press(int action, short value);

    EuConDevice* m_device; // not owned
    std::array<EuControlSwitch, KeyCount> m_keys;
    std::array<EuControlTextDisplay, DisplayCount> m_displays;
};

// The jog wheel and its two function switches; wheel motion becomes jog actions.
class ZarnEditProcessor : public EuProcessor
{
public:
    explicit ZarnEditProcessor(EuConDevice* device);
    ~ZarnEditProcessor() override;

    void OnPrimitiveCallback(tEVT event, unsigned int, unsigned int control, unsigned int member,
                             unsigned int primitiveIndex, EuPrimitiveControl* primitive, unsigned short value,
                             void* record) override;

    // A null record counts as no movement.
    void surfaceSetWheel(EuPrimitiveControl* primitive, void* record);
    void InitWheelFunctionSwitch(EuControlSwitch& control, unsigned int id, int number, tEuString const& name);

private:
    EuConDevice* m_device; // not owned
    EuControlWheel m_wheel;
    EuControlSwitch m_jogEnabled;
    EuControlSwitch m_shuttleEnabled;
};

} // namespace ZarnUiDevice
