#pragma once
// The DeckLink cards of the machine as output devices.
#include "frames/sdi/SDIContext.h"

#include <boost/shared_ptr.hpp>

#include <string>

class IDeckLink;
class SDIOutputSettings;

namespace Blackmagic {

// Appends the devices of getDeviceList.
void InitializeBMD(ZarnSDI::SDIOutputDeviceList& devices,
                   boost::shared_ptr<SDIOutputSettings> const& settings);
// One device per card with video output, in the iterator's order; none when the interface is missing.
ZarnSDI::SDIOutputDeviceList getDeviceList(boost::shared_ptr<SDIOutputSettings> const& settings);
// Logs and reports the interface's version.
void printDeckLinkInformation();
// The card's display name as UTF-8 text; empty when the card gives none.
std::string getDeviceName(IDeckLink* deckLink);

} // namespace Blackmagic
