/*
 * Passes the output switch and the frames on to the current device.
 */
#include "frames/sdi/SDIOutputSystem.h"

#include "frames/sdi/SDIOutputDevice.h"

void SDIOutputSystem::setEnabled(bool on)
{
    if (outputDevice) {
        if (on) {
            outputDevice->enableVideoOut();
        } else {
            outputDevice->disableVideoOut();
        }
    }
    // Reached without a device too, so listeners still hear of the change.
    enabled = on;
    enabledStateChanged(on);
}

bool SDIOutputSystem::displayFrame(uint32_t frameNumber, void const* bytes, uint32_t size,
                                   std::string const& timecode)
{
    // The copy keeps the device alive until the call returns.
    auto const device = outputDevice;
    return device && device->displayFrame(frameNumber, bytes, size, timecode);
}
