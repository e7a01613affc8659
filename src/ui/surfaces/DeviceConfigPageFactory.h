#pragma once

namespace ZarnUiDevice {

class DeviceConfigPage;
class UserInterfaceDevice;

// A new preferences page for the device, owned by the caller; null for a device without one. The devices
// build below the widgets, so their pages are made here rather than by the devices themselves.
DeviceConfigPage* newConfigurationPage(UserInterfaceDevice* device);

} // namespace ZarnUiDevice
