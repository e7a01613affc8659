#pragma once

#include "platform/eucon/EuConSdk.h"
#include "surfaces/eucon/ZarnColorControlId.h"

#include <memory>

namespace ZarnUiDevice {

class EuConDevice;

// The controls of the colour surface: trackballs with rings, six knob cells, switches, soft keys and the
// trackball and wheel displays. Surface events become calls on the device or, for soft keys, actions.
class ZarnColorProcessor : public EuProcessor
{
public:
    explicit ZarnColorProcessor(EuConDevice* device);
    ~ZarnColorProcessor() override;

    void OnConfirmValueCallback(unsigned int, unsigned int control, unsigned int member, unsigned int primitiveIndex,
                                EuPrimitiveControl* primitive, unsigned short& value) override;
    void OnPrimitiveCallback(tEVT event, unsigned int, unsigned int control, unsigned int member,
                             unsigned int primitiveIndex, EuPrimitiveControl* primitive, unsigned short value,
                             void* record) override;

    void surfaceSetSoftkey(unsigned int member);
    void surfaceSetTrackball(unsigned int unit, unsigned int primitiveIndex, void* record);
    void surfaceSetKnob(unsigned int member, unsigned int primitiveIndex, EuPrimitiveControl* primitive,
                        unsigned short value, void* record);
    void surfaceSetSwitch(unsigned int control, EuPrimitiveControl* primitive, short value);

    // Positions 0 to 5 of the displays: Trackball 1, Wheel 1, Trackball 2, Wheel 2, Trackball 3, Wheel 3.
    void setKnobCellName(int knob, tEuString const& text);
    void setTrackballOrWheelName(int position, tEuString const& text);
    void setTrackballOrWheelValue(int position, tEuString const& text);
    void setKnobCellValue(int knob, int index, tEuString const& text);
    void setSwitch(ZarnColorControlId control, bool on);
    void setMouseInjectionEnabled(bool on);
    int getCurrentSoftkeyPageNumber();
    void goToSoftkeyPageNumber(int page);

private:
    struct PrivateImpl;
    std::unique_ptr<PrivateImpl> d;
};

} // namespace ZarnUiDevice
