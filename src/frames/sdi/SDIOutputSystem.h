#pragma once
// The output switch of one viewer window: the device the SDI upload thread sends through, whether output
// is on, and which time code goes with every frame.
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>

namespace ZarnSDI {
class SDIOutputDevice;
}

class SDIOutputSystem
{
public:
    enum SdiTimecodeSource : int32_t
    {
        TimecodeEdge = 0,     // the clip's edge time code at the clip frame
        TimecodeAbsolute = 1, // the clip's absolute time code
        TimecodeTimeline = 2, // from the timeline frame number and rate
        TimecodeNone = 3,     // "00:00:00:00"
    };

    virtual ~SDIOutputSystem() = default;

    // Replace the device only with output off: displayFrame reads it from the upload thread unlocked.
    void setOutputDevice(boost::shared_ptr<ZarnSDI::SDIOutputDevice> const& device) { outputDevice = device; }
    boost::shared_ptr<ZarnSDI::SDIOutputDevice> getOutputDevice() const { return outputDevice; }
    // Switches the device's output, then records the flag and fires enabledStateChanged with it.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }
    // False without a device.
    bool displayFrame(uint32_t frameNumber, void const* bytes, uint32_t size, std::string const& timecode);

    boost::signals2::signal<void(bool)> enabledStateChanged;
    bool enabled = false;
    boost::shared_ptr<ZarnSDI::SDIOutputDevice> outputDevice;
    int32_t timecodeSource = TimecodeAbsolute;
};
