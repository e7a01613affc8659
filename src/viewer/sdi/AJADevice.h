#pragma once
// The SDI output device of an AJA card: every frame goes through autocirculate on one channel with an
// RP188 time code, and HDR metadata goes out as the card's HDMI HDR static metadata.
#include "frames/sdi/SDIOutputDevice.h"
#include "frames/sdi/SDITimecode.h"
#include "platform/sdi/ntv2/NTV2Enums.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace AJA {

class AJADevice : public ZarnSDI::SDIOutputDevice
{
public:
    // How long a frame may wait for room on the card before it is given up.
    static constexpr std::chrono::milliseconds kTransferWaitLimit{500};
    // Frames the card may hold before the sender waits for it to play one.
    static constexpr uint32_t kMaxBufferedFrames = 8;

    AJADevice(uint16_t boardNumber, int outputChannels);
    ~AJADevice() override;
    AJADevice(AJADevice const&) = delete;
    AJADevice& operator=(AJADevice const&) = delete;

    void setupDevice(boost::shared_ptr<DeviceSettings> const& settings) override;
    void enableVideoOut() override;
    void disableVideoOut() override;
    int deviceType() const override { return 0; }
    SDI_OUTPUT_DEVICE_FORMAT_MEMBERS(SDI_OUTPUT_DEVICE_OVERRIDE)
    bool displayFrame(uint32_t frameNumber, void const* bytes, uint32_t size,
                      std::string const& timecode) override;
    std::string productName() override;
    std::string productSerial() override;
    SDI_OUTPUT_DEVICE_SIGNAL_MEMBERS(SDI_OUTPUT_DEVICE_OVERRIDE)
    int numberOfOutputChannels() const override;

    // Bytes of one frame of the current pixel type and video format.
    int32_t frameSize() const;
    bool isEnabled() const;
    bool isPlaying() const;

private:
    struct Private;

    void init();
    void play();
    bool transfer(uint32_t frameNumber, void const* bytes, uint32_t size, ZarnSDI::SDITimecode timecode);
    // False when the card still holds kMaxBufferedFrames at the deadline.
    bool waitForRoom(NTV2Channel channel, std::chrono::steady_clock::time_point deadline);
    bool initAutoCirculate();
    void stopAutoCirculate();

    // Recursive: set-up, pixel-type and channel changes call the device's own operations, and the upload
    // thread's displayFrame must wait for all of them to finish.
    mutable std::recursive_mutex mMutex;
    std::unique_ptr<Private> d;
};

} // namespace AJA
