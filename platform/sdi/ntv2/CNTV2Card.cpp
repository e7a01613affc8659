#include "platform/sdi/ntv2/CNTV2Card.h"

#include "platform/sdi/ntv2/NTV2Formats.h"
#include "platform/sdi/sim/SdiSimulation.h"

#include <algorithm>

using SdiSim::AjaChannelState;
using SdiSim::AjaState;
using SdiSim::callArguments;

namespace {

constexpr int64_t kFailed = 1;

bool validChannel(NTV2Channel channel)
{
    return channel >= NTV2_CHANNEL1 && channel < NTV2_MAX_NUM_CHANNELS;
}

AjaChannelState& channelState(AjaState& state, NTV2Channel channel)
{
    return state.channels[static_cast<size_t>(channel)];
}

SdiSim::PixelLayout ntv2PixelLayout(NTV2FrameBufferFormat format)
{
    switch (format) {
    case NTV2_FBF_10BIT_YCBCR:
        return SdiSim::PixelLayout::V210;
    case NTV2_FBF_8BIT_YCBCR:
        return SdiSim::PixelLayout::Uyvy8;
    case NTV2_FBF_24BIT_BGR:
        return SdiSim::PixelLayout::Bgr8;
    case NTV2_FBF_10BIT_DPX:
        return SdiSim::PixelLayout::Dpx10;
    default:
        return SdiSim::PixelLayout::Unknown;
    }
}

SdiSim::HdrRecord hdrRecord(NTV2HDRValues const& values)
{
    constexpr double step = 0.00002;
    SdiSim::HdrRecord hdr;
    hdr.eotf = values.electroOpticalTransferFunction;
    hdr.redX = values.redPrimaryX * step;
    hdr.redY = values.redPrimaryY * step;
    hdr.greenX = values.greenPrimaryX * step;
    hdr.greenY = values.greenPrimaryY * step;
    hdr.blueX = values.bluePrimaryX * step;
    hdr.blueY = values.bluePrimaryY * step;
    hdr.whiteX = values.whitePointX * step;
    hdr.whiteY = values.whitePointY * step;
    hdr.maxMasteringLuminance = values.maxMasteringLuminance;
    hdr.minMasteringLuminance = values.minMasteringLuminance * 0.0001;
    hdr.maxContentLightLevel = values.maxContentLightLevel;
    hdr.maxFrameAverageLightLevel = values.maxFrameAverageLightLevel;
    return hdr;
}

} // namespace

CNTV2Card::CNTV2Card() = default;

CNTV2Card::~CNTV2Card()
{
    Close();
}

// Runs `apply` on the card state under the card's lock, unless the card is closed or the call is made to
// fail, and records the call with its outcome.
template <typename Change> bool CNTV2Card::change(char const* call, std::string arguments, Change&& apply)
{
    if (!mCard) {
        SdiSim::SdiSimulation::instance().systemLog().record(call, std::move(arguments), false, kFailed);
        return false;
    }
    bool ok = false;
    if (!mCard->log().takeFailure(call)) {
        ok = mCard->withAja([&](AjaState& state) { return apply(state); });
    }
    mCard->log().record(call, std::move(arguments), ok, ok ? 0 : kFailed);
    return ok;
}

bool CNTV2Card::Open(uint32_t deviceIndex)
{
    Close();
    auto& simulation = SdiSim::SdiSimulation::instance();
    auto card = simulation.ajaCardAtIndex(deviceIndex);
    if (!card) {
        simulation.systemLog().record("Open", callArguments(deviceIndex), false, kFailed);
        return false;
    }
    if (card->log().takeFailure("Open")) {
        card->log().record("Open", callArguments(deviceIndex), false, kFailed);
        return false;
    }
    card->withAja([](AjaState& state) { return ++state.openCount; });
    card->log().record("Open", callArguments(deviceIndex), true);
    mCard = std::move(card);
    return true;
}

bool CNTV2Card::Close()
{
    if (!mCard) {
        return false;
    }
    mCard->withAja([](AjaState& state) { return --state.openCount; });
    mCard->log().record("Close", {}, true);
    mCard.reset();
    return true;
}

bool CNTV2Card::IsOpen() const
{
    return mCard != nullptr;
}

std::string CNTV2Card::GetDriverVersionString()
{
    std::string version;
    change("GetDriverVersionString", {}, [&](AjaState&) {
        version = mCard->description().driverVersion;
        return true;
    });
    return version;
}

std::string CNTV2Card::GetDisplayName()
{
    std::string name;
    change("GetDisplayName", {}, [&](AjaState&) {
        name = mCard->description().name;
        return true;
    });
    return name;
}

bool CNTV2Card::GetSerialNumberString(std::string& serial)
{
    return change("GetSerialNumberString", {}, [&](AjaState&) {
        serial = mCard->description().serial;
        return !serial.empty();
    });
}

NTV2DeviceID CNTV2Card::GetDeviceID()
{
    NTV2DeviceID id = 0;
    change("GetDeviceID", {}, [&](AjaState&) {
        id = mCard->deviceId();
        return true;
    });
    return id;
}

bool CNTV2Card::GetEveryFrameServices(NTV2TaskMode& mode)
{
    return change("GetEveryFrameServices", {}, [&](AjaState& state) {
        mode = state.taskMode;
        return true;
    });
}

bool CNTV2Card::SetEveryFrameServices(NTV2TaskMode mode)
{
    return change("SetEveryFrameServices", callArguments(mode), [&](AjaState& state) {
        if (mode < NTV2_DISABLE_TASKS || mode >= NTV2_TASK_MODE_INVALID) {
            return false;
        }
        state.taskMode = mode;
        return true;
    });
}

bool CNTV2Card::AcquireStreamForApplication(uint32_t applicationCode, int32_t processId)
{
    return change("AcquireStreamForApplication", callArguments(applicationCode, processId),
                  [&](AjaState& state) {
                      std::pair const owner{applicationCode, processId};
                      if (state.streamOwner && *state.streamOwner != owner) {
                          return false;
                      }
                      state.streamOwner = owner;
                      return true;
                  });
}

bool CNTV2Card::ReleaseStreamForApplication(uint32_t applicationCode, int32_t processId)
{
    return change("ReleaseStreamForApplication", callArguments(applicationCode, processId),
                  [&](AjaState& state) {
                      std::pair const owner{applicationCode, processId};
                      if (state.streamOwner && *state.streamOwner != owner) {
                          return false;
                      }
                      state.streamOwner.reset();
                      return true;
                  });
}

bool CNTV2Card::SetMode(NTV2Channel channel, NTV2Mode mode, bool retail)
{
    return change("SetMode", callArguments(channel, mode, retail), [&](AjaState& state) {
        if (!validChannel(channel) || mode < NTV2_MODE_DISPLAY || mode >= NTV2_MODE_INVALID) {
            return false;
        }
        channelState(state, channel).mode = mode;
        return true;
    });
}

bool CNTV2Card::SetVideoFormat(NTV2VideoFormat format, bool retail, bool keepVanc, NTV2Channel channel)
{
    return change("SetVideoFormat", callArguments(NTV2VideoFormatName(format), retail, keepVanc, channel),
                  [&](AjaState& state) {
                      if (!validChannel(channel) || !mCard->canDoVideoFormat(format)) {
                          return false;
                      }
                      state.videoFormat = format;
                      state.standard = GetNTV2StandardFromVideoFormat(format);
                      return true;
                  });
}

bool CNTV2Card::SetFrameBufferFormat(NTV2Channel channel, NTV2FrameBufferFormat format, bool retail,
                                     uint32_t hdrTransfer, uint32_t colorimetry)
{
    return change("SetFrameBufferFormat",
                  callArguments(channel, NTV2FrameBufferFormatName(format), retail, hdrTransfer, colorimetry),
                  [&](AjaState& state) {
                      if (!validChannel(channel) || !mCard->canDoFrameBufferFormat(format)) {
                          return false;
                      }
                      channelState(state, channel).frameBufferFormat = format;
                      return true;
                  });
}

bool CNTV2Card::SetStandard(NTV2Standard standard, NTV2Channel channel)
{
    return change("SetStandard", callArguments(standard, channel), [&](AjaState& state) {
        if (!validChannel(channel) || standard < NTV2_STANDARD_720 || standard >= NTV2_STANDARD_INVALID) {
            return false;
        }
        state.standard = standard;
        return true;
    });
}

bool CNTV2Card::SetSDIOutputStandard(uint32_t output, NTV2Standard standard)
{
    return change("SetSDIOutputStandard", callArguments(output, standard), [&](AjaState& state) {
        if (output >= uint32_t(std::max(mCard->description().outputs, 0)) || standard < NTV2_STANDARD_720 ||
            standard >= NTV2_STANDARD_INVALID) {
            return false;
        }
        state.sdiOutputStandards[output] = standard;
        return true;
    });
}

bool CNTV2Card::IsProgressiveStandard(bool& progressive, NTV2Channel channel)
{
    return change("IsProgressiveStandard", callArguments(channel), [&](AjaState& state) {
        if (!validChannel(channel)) {
            return false;
        }
        progressive = state.standard != NTV2_STANDARD_1080;
        return true;
    });
}

bool CNTV2Card::SetRegisterWriteMode(NTV2RegisterWriteMode mode, NTV2Channel channel)
{
    return change("SetRegisterWriteMode", callArguments(mode, channel), [&](AjaState& state) {
        if (!validChannel(channel)) {
            return false;
        }
        channelState(state, channel).registerWriteMode = mode;
        return true;
    });
}

bool CNTV2Card::SetPCIAccessFrame(NTV2Channel channel, uint32_t frame, bool wait)
{
    return change("SetPCIAccessFrame", callArguments(channel, frame, wait), [&](AjaState& state) {
        if (!validChannel(channel) || frame >= mCard->description().frameBuffers) {
            return false;
        }
        channelState(state, channel).pciAccessFrame = frame;
        return true;
    });
}

bool CNTV2Card::SetOutputFrame(NTV2Channel channel, uint32_t frame)
{
    return change("SetOutputFrame", callArguments(channel, frame), [&](AjaState& state) {
        if (!validChannel(channel) || frame >= mCard->description().frameBuffers) {
            return false;
        }
        channelState(state, channel).outputFrame = frame;
        return true;
    });
}

bool CNTV2Card::SetAudioRate(NTV2AudioRate rate, NTV2AudioSystem system)
{
    return change("SetAudioRate", callArguments(rate, system), [&](AjaState& state) {
        if (rate < NTV2_AUDIO_48K || rate >= NTV2_AUDIO_RATE_INVALID || system < NTV2_AUDIOSYSTEM_1 ||
            system >= NTV2_AUDIOSYSTEM_INVALID) {
            return false;
        }
        state.audioRate = rate;
        return true;
    });
}

bool CNTV2Card::SetNumberAudioChannels(uint32_t channels, NTV2AudioSystem system)
{
    return change("SetNumberAudioChannels", callArguments(channels, system), [&](AjaState& state) {
        if (channels < 1 || channels > 16 || system < NTV2_AUDIOSYSTEM_1 ||
            system >= NTV2_AUDIOSYSTEM_INVALID) {
            return false;
        }
        state.audioChannels = channels;
        return true;
    });
}

bool CNTV2Card::SetRP188Mode(NTV2Channel channel, NTV2RP188Mode mode)
{
    return change("SetRP188Mode", callArguments(channel, mode), [&](AjaState& state) {
        if (!validChannel(channel) || mode < NTV2_RP188_INPUT || mode >= NTV2_RP188_INVALID) {
            return false;
        }
        channelState(state, channel).rp188Mode = mode;
        return true;
    });
}

bool CNTV2Card::AutoCirculateInitForOutput(NTV2Channel channel, uint32_t frameCount,
                                           NTV2AudioSystem audioSystem, uint32_t optionFlags,
                                           uint32_t channelCount, uint32_t startFrame, uint32_t endFrame)
{
    return change(
        "AutoCirculateInitForOutput",
        callArguments(channel, frameCount, audioSystem, optionFlags, channelCount, startFrame, endFrame),
        [&](AjaState& state) {
            if (!validChannel(channel) || channelCount < 1) {
                return false;
            }
            auto& circulate = channelState(state, channel);
            // Output needs the channel in display mode and a picture the card can play.
            if (circulate.mode != NTV2_MODE_DISPLAY || !mCard->canDoVideoFormat(state.videoFormat) ||
                !mCard->canDoFrameBufferFormat(circulate.frameBufferFormat)) {
                return false;
            }
            uint32_t const range = endFrame >= startFrame ? endFrame - startFrame + 1 : 0;
            uint32_t const wanted = frameCount > 0 ? frameCount : range;
            circulate.bufferCapacity = std::clamp<uint32_t>(wanted, 1, mCard->description().frameBuffers);
            circulate.autoCirculate = NTV2_AUTOCIRCULATE_INITIALIZING;
            circulate.bufferLevel = 0;
            return true;
        });
}

bool CNTV2Card::AutoCirculateStart(NTV2Channel channel)
{
    return change("AutoCirculateStart", callArguments(channel), [&](AjaState& state) {
        if (!validChannel(channel) ||
            channelState(state, channel).autoCirculate == NTV2_AUTOCIRCULATE_DISABLED) {
            return false;
        }
        channelState(state, channel).autoCirculate = NTV2_AUTOCIRCULATE_RUNNING;
        return true;
    });
}

bool CNTV2Card::AutoCirculateStop(NTV2Channel channel, bool abort)
{
    return change("AutoCirculateStop", callArguments(channel, abort), [&](AjaState& state) {
        if (!validChannel(channel)) {
            return false;
        }
        auto& circulate = channelState(state, channel);
        circulate.autoCirculate = NTV2_AUTOCIRCULATE_DISABLED;
        circulate.bufferLevel = 0;
        return true;
    });
}

bool CNTV2Card::AutoCirculateGetStatus(NTV2Channel channel, AUTOCIRCULATE_STATUS& status)
{
    return change("AutoCirculateGetStatus", callArguments(channel), [&](AjaState& state) {
        if (!validChannel(channel)) {
            return false;
        }
        auto const& circulate = channelState(state, channel);
        status.state = circulate.autoCirculate;
        status.bufferLevel = circulate.bufferLevel;
        status.bufferCapacity = circulate.bufferCapacity;
        status.framesTransferred = circulate.framesTransferred;
        status.framesPlayed = circulate.framesPlayed;
        status.framesRepeated = circulate.framesRepeated;
        return true;
    });
}

bool CNTV2Card::AutoCirculateTransfer(NTV2Channel channel, AUTOCIRCULATE_TRANSFER& transfer)
{
    // The frame is described under the card's lock and its bytes are copied outside it, as a DMA would
    // run beside register writes.
    SdiSim::FrameRecord frame;
    bool const ok = change(
        "AutoCirculateTransfer", callArguments(channel, transfer.videoBufferSize()), [&](AjaState& state) {
            if (!validChannel(channel) || !transfer.videoBuffer() || transfer.videoBufferSize() == 0) {
                return false;
            }
            auto& circulate = channelState(state, channel);
            if (circulate.autoCirculate == NTV2_AUTOCIRCULATE_DISABLED ||
                circulate.bufferLevel >= circulate.bufferCapacity) {
                return false;
            }
            transfer.transferFrame = int32_t(circulate.framesTransferred % circulate.bufferCapacity);
            ++circulate.bufferLevel;
            ++circulate.framesTransferred;
            frame.call = "AutoCirculateTransfer";
            frame.width = GetDisplayWidth(state.videoFormat);
            frame.height = GetDisplayHeight(state.videoFormat);
            frame.rowBytes = SdiSim::ntv2RowBytes(circulate.frameBufferFormat, frame.width);
            frame.format = NTV2FrameBufferFormatName(circulate.frameBufferFormat);
            frame.pixelCode = uint32_t(circulate.frameBufferFormat);
            frame.layout = ntv2PixelLayout(circulate.frameBufferFormat);
            frame.channel = int(channel);
            if (auto const timecode = transfer.outputTimeCode(NTV2ChannelToTimecodeIndex(channel))) {
                frame.timecode = CRP188::decode(*timecode);
            }
            if (state.hdmiHdr && state.hdrValues) {
                frame.hdr = hdrRecord(*state.hdrValues);
            }
            return true;
        });
    if (ok) {
        mCard->recordFrame(std::move(frame), static_cast<uint8_t const*>(transfer.videoBuffer()),
                           transfer.videoBufferSize());
    }
    return ok;
}

bool CNTV2Card::WaitForOutputVerticalInterrupt(NTV2Channel channel, uint32_t count)
{
    if (!mCard) {
        return change("WaitForOutputVerticalInterrupt", callArguments(channel, count),
                      [](AjaState&) { return false; });
    }
    bool ok = false;
    if (!mCard->log().takeFailure("WaitForOutputVerticalInterrupt") && validChannel(channel)) {
        ok = mCard->waitForVerticalInterrupt(count);
    }
    mCard->log().record("WaitForOutputVerticalInterrupt", callArguments(channel, count), ok,
                        ok ? 0 : kFailed);
    return ok;
}

bool CNTV2Card::EnableHDMIHDR(bool enable)
{
    return change("EnableHDMIHDR", callArguments(enable), [&](AjaState& state) {
        if (!mCard->description().hdr) {
            return false;
        }
        state.hdmiHdr = enable;
        return true;
    });
}

bool CNTV2Card::SetHDRData(NTV2HDRValues const& values)
{
    return change("SetHDRData",
                  callArguments(int(values.electroOpticalTransferFunction), values.maxMasteringLuminance,
                                values.minMasteringLuminance, values.maxContentLightLevel,
                                values.maxFrameAverageLightLevel),
                  [&](AjaState& state) {
                      if (!mCard->description().hdr) {
                          return false;
                      }
                      state.hdrValues = values;
                      return true;
                  });
}

bool CNTV2Card::SetHDMIHDRConstantLuminance(bool enable)
{
    return change("SetHDMIHDRConstantLuminance", callArguments(enable), [&](AjaState& state) {
        if (!mCard->description().hdr) {
            return false;
        }
        state.hdmiConstantLuminance = enable;
        return true;
    });
}
