#pragma once

#include "surfaces/UserInterfaceDevice.h"

#include <memory>

namespace ZarnUiDevice {

class EuphonixNode;

// The EuCon colour surface. Maps knobs, trackballs, rings and switches through the current page's
// assignments to actions, pages with the two page actions and shows the assigned names on the surface.
// Input arrives on the runtime's thread, reloads on the GUI thread.
class EuConDevice : public UserInterfaceDevice
{
public:
    explicit EuConDevice(int deviceId);
    ~EuConDevice() override;

    void initializeLabelMap();
    // Reloads assignments and sensitivities from the settings store and refreshes the surface.
    void updateMapping();

    void updateAnalogKnob(int knob, double delta);
    void updateKnobKey(int knob, KeyState state);
    void updateBallX(int unit, double delta);
    void updateBallY(int unit, double delta);
    void updateWheel(int unit, double delta);
    void updateKey(int control, KeyState state) override;
    void updateAnalog(int, double) override {}

    void previousPage();
    void nextPage();
    void updateDisplay();

    int getDeviceComponentId(std::string const&) override { return 0; }
    std::string getInputName(int) override { return {}; }
    std::string getName() const override { return "Euphonix MC Color"; }

    unsigned int currentPage() const;
    unsigned int pageCount() const;
    EuphonixNode* node() const;

private:
    struct PrivateImpl;
    std::unique_ptr<PrivateImpl> d;
};

} // namespace ZarnUiDevice
