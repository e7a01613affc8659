#pragma once
// The output device every card back-end implements; one object per card found at start-up.
#include "frames/sdi/SDIOutputTypes.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

class DeviceSettings;

// The members every card back-end declares alike: return type, name, parameters and qualifier. The
// devices expand them with SDI_OUTPUT_DEVICE_OVERRIDE.
#define SDI_OUTPUT_DEVICE_FORMAT_MEMBERS(X)                                                                  \
    X(bool, supportsVideoFormat, (ZarnSDI::OutputFormat format, ZarnSDI::PixelType pixelType, bool psf), )   \
    X(ZarnSDI::PixelType, pixelFormat, (), const)                                                            \
    X(void, setPixelFormat, (ZarnSDI::PixelType pixelType), )                                                \
    X(ZarnSDI::OutputFormat, videoFormat, (), const)                                                         \
    X(void, setVideoFormat, (ZarnSDI::OutputFormat format), )                                                \
    X(int32_t, channel, (), const)                                                                           \
    X(void, setChannel, (int32_t index), )

// Range, PsF and HDR; setHdrFormat sends the stored HDR values to the card.
#define SDI_OUTPUT_DEVICE_SIGNAL_MEMBERS(X)                                                                  \
    X(bool, smpteRestrictedRange, (), const)                                                                 \
    X(bool, usePsF, (), const)                                                                               \
    X(bool, useHdr, (), const)                                                                               \
    X(bool, isHdrAvailable, (), const)                                                                       \
    X(void, setUsePsF, (bool psf), )                                                                         \
    X(void, setHdrEnabled, (bool enabled), )                                                                 \
    X(void, setHdrFormat, (), const)                                                                         \
    X(void, setHdrEotfIndex, (int value), )                                                                  \
    X(void, setHdrPrimariesIndex, (int value), )                                                             \
    X(void, setHdrMinLumaAmount, (int value), )                                                              \
    X(void, setHdrMaxLumaAmount, (int value), )                                                              \
    X(void, setHdrMaxCllAmount, (int value), )                                                               \
    X(void, setHdrMaxFallAmount, (int value), )                                                              \
    X(int, getHdrEotfIndex, (), const)                                                                       \
    X(int, getHdrPrimariesIndex, (), const)                                                                  \
    X(int, getHdrMinLumaAmount, (), const)                                                                   \
    X(int, getHdrMaxLumaAmount, (), const)                                                                   \
    X(int, getHdrMaxCllAmount, (), const)                                                                    \
    X(int, getHdrMaxFallAmount, (), const)

#define SDI_OUTPUT_DEVICE_DECLARE(Type, name, parameters, qualifier)                                         \
    virtual Type name parameters qualifier = 0;
#define SDI_OUTPUT_DEVICE_OVERRIDE(Type, name, parameters, qualifier) Type name parameters qualifier override;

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
    SDI_OUTPUT_DEVICE_FORMAT_MEMBERS(SDI_OUTPUT_DEVICE_DECLARE)
    // Sends or queues one frame in the current pixel type and format; the time code is four numbers
    // split by single characters ("00:00:00:00"). False when the frame was refused.
    virtual bool displayFrame(uint32_t frameNumber, void const* bytes, uint32_t size,
                              std::string const& timecode) = 0;
    virtual std::string productName() = 0;
    // The key of the device's saved settings.
    virtual std::string productSerial() = 0;
    SDI_OUTPUT_DEVICE_SIGNAL_MEMBERS(SDI_OUTPUT_DEVICE_DECLARE)
    virtual int numberOfOutputChannels() const = 0;
};

} // namespace ZarnSDI
