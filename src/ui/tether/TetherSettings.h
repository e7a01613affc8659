#pragma once
// The settings group of the tether panels in the application's settings store.

inline constexpr char kTetherSettingsGroup[] = "k7qtether";
