#pragma once

namespace ZarnUiDevice {

// The switch in the application settings store that enables external surfaces; read with the default false.
inline constexpr char const ExternalDevicesEnabledConfigKey[] = "external_surfaces_enabled";

} // namespace ZarnUiDevice
