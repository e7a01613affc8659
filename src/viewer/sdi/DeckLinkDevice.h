#pragma once
// The SDI output device of a DeckLink card: every frame is shown synchronously through one reused frame,
// wrapped with HDR metadata that the card reads on every display.
#include "frames/sdi/SDIOutputDevice.h"
#include "platform/sdi/decklink/DeckLinkInterfaces.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace Blackmagic {

class DeckLinkHDR;

class DeckLinkDevice : public ZarnSDI::SDIOutputDevice
{
public:
    // Takes over one reference of the output and of the configuration (which may be none).
    DeckLinkDevice(IDeckLinkOutput* output, IDeckLinkConfiguration* configuration, std::string name);
    ~DeckLinkDevice() override;
    DeckLinkDevice(DeckLinkDevice const&) = delete;
    DeckLinkDevice& operator=(DeckLinkDevice const&) = delete;

    void setupDevice(boost::shared_ptr<DeviceSettings> const& settings) override;
    void enableVideoOut() override;
    void disableVideoOut() override;
    int deviceType() const override { return 1; }
    SDI_OUTPUT_DEVICE_FORMAT_MEMBERS(SDI_OUTPUT_DEVICE_OVERRIDE)
    // Refuses a buffer that is not exactly one frame (row bytes × height) and any frame before the first
    // successful set-up.
    bool displayFrame(uint32_t frameNumber, void const* bytes, uint32_t size,
                      std::string const& timecode) override;
    std::string productName() override { return mName; }
    // The decimal text of a hash of the display name: cards of one name share it.
    std::string productSerial() override;
    SDI_OUTPUT_DEVICE_SIGNAL_MEMBERS(SDI_OUTPUT_DEVICE_OVERRIDE)
    int numberOfOutputChannels() const override { return 2; }

    bool isEnabled() const;
    static std::string serialForName(std::string const& name);

private:
    void resetCachedFrame();

    // Recursive: set-up calls the device's own setters; the upload thread's displayFrame waits for set-up
    // and pixel-type changes, so the frame on display is never freed under it.
    mutable std::recursive_mutex mMutex;
    bool mEnabled = false;
    IDeckLinkOutput* const mOutput;
    IDeckLinkConfiguration* const mConfiguration;
    IDeckLinkProfileAttributes* mAttributes = nullptr;
    DeckLinkHDR* mCachedFrame = nullptr;
    std::string const mName;
    DeckLinkPixelFormat mPixelFormat = DeckLinkPixelFormat10BitRGB;
    DeckLinkDisplayMode mDisplayMode;
    int32_t mChannel = 0;
    bool mRestrictedRange = false;
    bool mHdrOn = false;
    bool mPsF = false;
    mutable bool mHdrMetadataSupported = false;
    mutable bool mRec2020Output = false;
    int mEotfIndex = 2;
    int mPrimariesIndex = 1;
    int mMinLuminance = 5;
    int mMaxLuminance = 4000;
    int mMaxCll = 10000;
    int mMaxFall = 400;
};

} // namespace Blackmagic
