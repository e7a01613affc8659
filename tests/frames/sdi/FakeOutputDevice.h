/*
 * Replaces a real output device with one that needs no hardware. Setup, switching the video output
 * on or off and each displayed frame are appended as text to a public list, so a test can check
 * both the calls and their order. The other setters discard their value, and the getters return
 * constants whatever was set before.
 */
#pragma once
// An output device that records what it is asked, for the model's tests.
#include "frames/sdi/SDIOutputDevice.h"

#include <string>
#include <vector>

namespace sditest {

class FakeOutputDevice : public ZarnSDI::SDIOutputDevice
{
public:
    // The serial also becomes part of the product name, so a test with several devices can give
    // each its own.
    explicit FakeOutputDevice(std::string serial = "FAKE") : mSerial(std::move(serial)) {}

    void setupDevice(boost::shared_ptr<DeviceSettings> const&) override { calls.push_back("setupDevice"); }
    void enableVideoOut() override { calls.push_back("enableVideoOut"); }
    void disableVideoOut() override { calls.push_back("disableVideoOut"); }
    int deviceType() const override { return 0; }
    bool supportsVideoFormat(ZarnSDI::OutputFormat, ZarnSDI::PixelType, bool) override { return true; }
    ZarnSDI::PixelType pixelFormat() const override { return ZarnSDI::PixelRgb10Bit; }
    void setPixelFormat(ZarnSDI::PixelType) override {}
    ZarnSDI::OutputFormat videoFormat() const override { return ZarnSDI::Format1080p2398; }
    void setVideoFormat(ZarnSDI::OutputFormat) override {}
    int32_t channel() const override { return 0; }
    void setChannel(int32_t) override {}
    bool displayFrame(uint32_t frameNumber, void const*, uint32_t size, std::string const& timecode) override
    {
        // Frame 7 with 24 bytes and timecode "01:00:00:00" is noted as "displayFrame 7 24
        // 01:00:00:00". The pixel pointer is never read, so it may be null.
        calls.push_back("displayFrame " + std::to_string(frameNumber) + " " + std::to_string(size) + " " +
                        timecode);
        return accept;
    }
    std::string productName() override { return "Fake " + mSerial; }
    std::string productSerial() override { return mSerial; }
    bool smpteRestrictedRange() const override { return false; }
    bool usePsF() const override { return false; }
    bool useHdr() const override { return false; }
    bool isHdrAvailable() const override { return false; }
    void setUsePsF(bool) override {}
    void setHdrEnabled(bool) override {}
    void setHdrFormat() const override {}
    void setHdrEotfIndex(int) override {}
    void setHdrPrimariesIndex(int) override {}
    void setHdrMinLumaAmount(int) override {}
    void setHdrMaxLumaAmount(int) override {}
    void setHdrMaxCllAmount(int) override {}
    void setHdrMaxFallAmount(int) override {}
    // The HDR values differ from one another, so a mix-up between two of them can be noticed.
    int getHdrEotfIndex() const override { return 2; }
    int getHdrPrimariesIndex() const override { return 1; }
    int getHdrMinLumaAmount() const override { return 5; }
    int getHdrMaxLumaAmount() const override { return 4000; }
    int getHdrMaxCllAmount() const override { return 10000; }
    int getHdrMaxFallAmount() const override { return 400; }
    int numberOfOutputChannels() const override { return 1; }

    std::vector<std::string> calls;
    // The answer displayFrame returns. Set to false, it plays a device that refuses frames, though
    // the call is still recorded.
    bool accept = true;

private:
    std::string mSerial;
};

} // namespace sditest
