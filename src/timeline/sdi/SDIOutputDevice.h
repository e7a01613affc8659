#pragma once
// The output device every card back-end implements; one object per card found at start-up.
#include "timeline/sdi/SDIOutputTypes.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

class DeviceSettings;

namespace ZarnSDI {

class SDIOutputDevice
{
public:
    virtual ~SDIOutputDevice() = default;

    // Applies a saved settings record of the device's own kind.
    virtual void setupDevice(boost::shared_ptr<DeviceSettings> const& settings) = 0;
    virtual void enableVideoOut() = 0;
    virtual void disableVideoOut() = 0;
    // 0 for the AJA family, 1 for DeckLink.
    virtual int deviceType() const = 0;
    virtual bool supportsVideoFormat(OutputFormat format, PixelType pixelType, bool psf) = 0;
    virtual PixelType pixelFormat() const = 0;
    virtual void setPixelFormat(PixelType pixelType) = 0;
    virtual OutputFormat videoFormat() const = 0;
    virtual void setVideoFormat(OutputFormat format) = 0;
    virtual int32_t channel() const = 0;
    virtual void setChannel(int32_t index) = 0;
    // Sends or queues one frame in the current pixel type and format; the time code is four numbers
    // split by single characters ("00:00:00:00"). False when the frame was refused.
    virtual bool displayFrame(uint32_t frameNumber, void const* bytes, uint32_t size,
                              std::string const& timecode) = 0;
    virtual std::string productName() = 0;
    // The key of the device's saved settings.
    virtual std::string productSerial() = 0;
    virtual bool smpteRestrictedRange() const = 0;
    virtual bool usePsF() const = 0;
    virtual bool useHdr() const = 0;
    virtual bool isHdrAvailable() const = 0;
    virtual void setUsePsF(bool psf) = 0;
    virtual void setHdrEnabled(bool enabled) = 0;
    // Sends the stored HDR values to the card.
    virtual void setHdrFormat() const = 0;
    virtual void setHdrEotfIndex(int value) = 0;
    virtual void setHdrPrimariesIndex(int value) = 0;
    virtual void setHdrMinLumaAmount(int value) = 0;
    virtual void setHdrMaxLumaAmount(int value) = 0;
    virtual void setHdrMaxCllAmount(int value) = 0;
    virtual void setHdrMaxFallAmount(int value) = 0;
    virtual int getHdrEotfIndex() const = 0;
    virtual int getHdrPrimariesIndex() const = 0;
    virtual int getHdrMinLumaAmount() const = 0;
    virtual int getHdrMaxLumaAmount() const = 0;
    virtual int getHdrMaxCllAmount() const = 0;
    virtual int getHdrMaxFallAmount() const = 0;
    virtual int numberOfOutputChannels() const = 0;
};

} // namespace ZarnSDI
