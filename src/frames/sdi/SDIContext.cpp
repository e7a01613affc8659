/*
 * Holds the devices and the chosen board through shared pointers, so a device lives until its last
 * holder lets go.
 */
#include "frames/sdi/SDIContext.h"

#include "frames/sdi/SDIOutputDevice.h"

namespace ZarnSDI {

Context::Context(K7Q::Context* k7qContext) : k7qContext(k7qContext) {}

Context::~Context()
{
    k7qContext = nullptr;
    outputBoard.reset();
    deviceList.clear();
}

void Context::setSDIOutputDeviceList(SDIOutputDeviceList const& list)
{
    if (&list != &deviceList) {
        deviceList = list;
    }
}

} // namespace ZarnSDI
