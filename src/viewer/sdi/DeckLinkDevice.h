#pragma once
// The SDI output device of a DeckLink card: every frame is shown synchronously through one reused frame,
// wrapped with HDR metadata that the card reads on every display.
#include "platform/sdi/decklink/DeckLinkInterfaces.h"
#include "timeline/sdi/SDIOutputDevice.h"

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
    bool supportsVideoFormat(ZarnSDI::OutputFormat format, ZarnSDI::PixelType pixelType, bool psf) override;
    ZarnSDI::PixelType pixelFormat() const override;
    void setPixelFormat(ZarnSDI::PixelType pixelType) override;
    ZarnSDI::OutputFormat videoFormat() const override;
    void setVideoFormat(ZarnSDI::OutputFormat format) override;
    int32_t channel() const override;
    void setChannel(int32_t index) override;
    // Refuses a buffer that is not exactly one frame (row bytes × height) and any frame before the first
    // successful set-up.
    bool displayFrame(uint32_t frameNumber, void const* bytes, uint32_t size,
                      std::string const& timecode) override;
    std::string productName() override { return mName; }
    // The decimal text of a hash of the display name: cards of one name share it.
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
