#pragma once
// Reads and writes the saved settings of every SDI output device in the preferences store, group
// "sdi_out", one subgroup per card family and one group per serial number.
#include <boost/shared_ptr.hpp>

class QSettings;
class SDIOutputSettings;

namespace SDISettings {

// Adds a record for every device group of the store, DeckLink groups first, so that AJA wins a serial
// found in both.
void loadSettings(boost::shared_ptr<SDIOutputSettings> const& settings, QSettings& store);
// Writes the records of AJA and DeckLink devices (only values that differ from what loading would give,
// and "selected"), makes the selected connected device the output board and fires the change signal,
// also when a value of the wrong type stops the save with DeviceSettings::ValueError.
void saveSettings(boost::shared_ptr<SDIOutputSettings> const& settings, QSettings& store);

} // namespace SDISettings
