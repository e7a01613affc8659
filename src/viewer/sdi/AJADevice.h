#pragma once
// The SDI output device of an AJA card: every frame goes through autocirculate on one channel with an
// RP188 time code, and HDR metadata goes out as the card's HDMI HDR static metadata.
#include "platform/sdi/ntv2/NTV2Enums.h"
#include "timeline/sdi/SDIOutputDevice.h"
#include "timeline/sdi/SDITimecode.h"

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
    bool supportsVideoFormat(ZarnSDI::OutputFormat format, ZarnSDI::PixelType pixelType, bool psf) override;
    ZarnSDI::PixelType pixelFormat() const override;
    void setPixelFormat(ZarnSDI::PixelType pixelType) override;
    ZarnSDI::OutputFormat videoFormat() const override;
    void setVideoFormat(ZarnSDI::OutputFormat format) override;
    int32_t channel() const override;
    void setChannel(int32_t index) override;
    bool displayFrame(uint32_t frameNumber, void const* bytes, uint32_t size,
                      std::string const& timecode) override;
    std::string productName() override;
    std::string productSerial() override;
    bool smpteRestrictedRange() const override;
    bool usePsF() const override;
    bool useHdr() const override;
    bool isHdrAvailable() const override;
    void setUsePsF(bool psf) override;
    void setHdrEnabled(bool enabled) override;
    void setHdrFormat() const override;
    void setHdrEotfIndex(int value) override;
    void setHdrPrimariesIndex(int value) override;
    void setHdrMinLumaAmount(int value) override;
    void setHdrMaxLumaAmount(int value) override;
    void setHdrMaxCllAmount(int value) override;
    void setHdrMaxFallAmount(int value) override;
    int getHdrEotfIndex() const override;
    int getHdrPrimariesIndex() const override;
    int getHdrMinLumaAmount() const override;
    int getHdrMaxLumaAmount() const override;
    int getHdrMaxCllAmount() const override;
    int getHdrMaxFallAmount() const override;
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
