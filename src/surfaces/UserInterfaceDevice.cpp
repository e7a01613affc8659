/*
 * Gives a device that overrides neither list getter empty lists, so it reports no keys and no
 * analogs.
 */
#include "surfaces/UserInterfaceDevice.h"

namespace ZarnUiDevice {

UserInterfaceDevice::UserInterfaceDevice(int deviceId) : m_deviceId(deviceId) {}

std::vector<std::shared_ptr<InputKey>> UserInterfaceDevice::getKeys() const
{
    return {};
}

std::vector<std::shared_ptr<InputAnalog>> UserInterfaceDevice::getAnalogs() const
{
    return {};
}

} // namespace ZarnUiDevice
