#pragma once

#include "surfaces/InputComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace ZarnUiDevice {

// One family of control-surface hardware. Devices turn panel input into action events through the action
// registry themselves; they are destroyed through this base.
class UserInterfaceDevice
{
public:
    explicit UserInterfaceDevice(int deviceId);
    virtual ~UserInterfaceDevice() = default;

    UserInterfaceDevice(UserInterfaceDevice const&) = delete;
    UserInterfaceDevice& operator=(UserInterfaceDevice const&) = delete;

    virtual void updateKey(int key, KeyState state) = 0;
    virtual void updateAnalog(int analog, double amount) = 0;
    int getId() const { return m_deviceId; }
    virtual int getDeviceComponentId(std::string const& name) = 0;
    virtual std::string getInputName(int component) = 0;
    virtual std::string getName() const = 0;
    virtual std::vector<std::shared_ptr<InputKey>> getKeys() const;
    virtual std::vector<std::shared_ptr<InputAnalog>> getAnalogs() const;

private:
    int const m_deviceId;
};

} // namespace ZarnUiDevice
