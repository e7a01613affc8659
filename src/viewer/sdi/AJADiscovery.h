#pragma once
// The AJA cards of the machine as output devices.
#include "frames/sdi/SDIContext.h"

#include <boost/shared_ptr.hpp>

class SDIOutputSettings;

namespace AJA {

// Appends the devices of getDeviceList.
void InitializeAJA(ZarnSDI::SDIOutputDeviceList& devices,
                   boost::shared_ptr<SDIOutputSettings> const& settings);
// One device per card in the scanner's order, set up from its saved settings or from new defaults, which
// are registered.
ZarnSDI::SDIOutputDeviceList getDeviceList(boost::shared_ptr<SDIOutputSettings> const& settings);

} // namespace AJA
