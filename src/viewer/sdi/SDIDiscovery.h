#pragma once
// Start-up of the SDI output: finds the AJA and DeckLink cards, makes and sets up one device per card
// from its saved settings (registering defaults for new cards), hands the list to the SDI context and
// selects the saved board. Runs once, on the GUI thread.
#include "frames/sdi/DeviceSettings.h"
#include "frames/sdi/SDIContext.h"

#include <boost/shared_ptr.hpp>

class SDIOutputSettings;

namespace ZarnSDI {

void InitializeSDI(boost::shared_ptr<SDIOutputSettings> const& settings);

// Sets a device up from a settings record; a record it cannot read is logged and leaves the device as
// it was made, so that one bad record cannot stop the start.
void setUpDevice(SDIOutputDevice& device, boost::shared_ptr<DeviceSettings> const& settings);

// The values a new card of either kind starts with (channel, format, pixel type, HDR off with its
// defaults); each kind adds its own keys.
DeviceSettings::ValueMap newDeviceDefaults();

// The SDI context's board becomes the device, when there is a context.
void selectOutputBoard(boost::shared_ptr<SDIOutputDevice> const& device);

} // namespace ZarnSDI
