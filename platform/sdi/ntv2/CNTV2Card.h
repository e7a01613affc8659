#pragma once
// One NTV2 card, opened by its index in the scanner's list. Every call answers false while the card is
// not open. Open and Close belong to the owner's thread; the other calls may come from any thread.
#include "platform/sdi/ntv2/AutoCirculateRecords.h"
#include "platform/sdi/ntv2/NTV2Enums.h"
#include "platform/sdi/ntv2/NTV2HDRValues.h"

#include <cstdint>
#include <memory>
#include <string>

namespace SdiSim {
class SimCard;
}

class CNTV2Card
{
public:
    CNTV2Card();
    ~CNTV2Card();
    CNTV2Card(CNTV2Card const&) = delete;
    CNTV2Card& operator=(CNTV2Card const&) = delete;

    bool Open(uint32_t deviceIndex);
    bool Close();
    bool IsOpen() const;

    std::string GetDriverVersionString();
    std::string GetDisplayName();
    bool GetSerialNumberString(std::string& serial);
    NTV2DeviceID GetDeviceID();

    bool GetEveryFrameServices(NTV2TaskMode& mode);
    bool SetEveryFrameServices(NTV2TaskMode mode);
    // The output stream belongs to one application (a four-character code) and process at a time.
    bool AcquireStreamForApplication(uint32_t applicationCode, int32_t processId);
    bool ReleaseStreamForApplication(uint32_t applicationCode, int32_t processId);

    bool SetMode(NTV2Channel channel, NTV2Mode mode, bool retail = true);
    // The video format is the card's; the channel names where it is applied from.
    bool SetVideoFormat(NTV2VideoFormat format, bool retail = true, bool keepVanc = false,
                        NTV2Channel channel = NTV2_CHANNEL1);
    bool SetFrameBufferFormat(NTV2Channel channel, NTV2FrameBufferFormat format, bool retail = true,
                              uint32_t hdrTransfer = 0, uint32_t colorimetry = 0);
    bool SetStandard(NTV2Standard standard, NTV2Channel channel = NTV2_CHANNEL1);
    bool SetSDIOutputStandard(uint32_t output, NTV2Standard standard);
    bool IsProgressiveStandard(bool& progressive, NTV2Channel channel = NTV2_CHANNEL1);
    bool SetRegisterWriteMode(NTV2RegisterWriteMode mode, NTV2Channel channel = NTV2_CHANNEL1);
    bool SetPCIAccessFrame(NTV2Channel channel, uint32_t frame, bool wait = true);
    bool SetOutputFrame(NTV2Channel channel, uint32_t frame);
    bool SetAudioRate(NTV2AudioRate rate, NTV2AudioSystem system = NTV2_AUDIOSYSTEM_1);
    bool SetNumberAudioChannels(uint32_t channels, NTV2AudioSystem system = NTV2_AUDIOSYSTEM_1);
    bool SetRP188Mode(NTV2Channel channel, NTV2RP188Mode mode);

    // Autocirculate output: the host transfers frames into the card's buffers, and from the start on the
    // card plays one buffered frame per vertical interrupt.
    bool AutoCirculateInitForOutput(NTV2Channel channel, uint32_t frameCount = 0,
                                    NTV2AudioSystem audioSystem = NTV2_AUDIOSYSTEM_INVALID,
                                    uint32_t optionFlags = 0, uint32_t channelCount = 1,
                                    uint32_t startFrame = 0, uint32_t endFrame = 0);
    bool AutoCirculateStart(NTV2Channel channel);
    bool AutoCirculateStop(NTV2Channel channel, bool abort = false);
    bool AutoCirculateGetStatus(NTV2Channel channel, AUTOCIRCULATE_STATUS& status);
    bool AutoCirculateTransfer(NTV2Channel channel, AUTOCIRCULATE_TRANSFER& transfer);
    // False when the interrupts did not come within the card's time-out.
    bool WaitForOutputVerticalInterrupt(NTV2Channel channel = NTV2_CHANNEL1, uint32_t count = 1);

    bool EnableHDMIHDR(bool enable);
    bool SetHDRData(NTV2HDRValues const& values);
    bool SetHDMIHDRConstantLuminance(bool enable);

private:
    template <typename Change> bool change(char const* call, std::string arguments, Change&& apply);

    std::shared_ptr<SdiSim::SimCard> mCard;
};
