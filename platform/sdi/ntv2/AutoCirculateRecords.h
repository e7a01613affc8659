#pragma once
// The records of an autocirculate transfer and of its status.
#include "platform/sdi/ntv2/CRP188.h"
#include "platform/sdi/ntv2/NTV2Enums.h"

#include <array>
#include <cstdint>
#include <optional>

class AUTOCIRCULATE_TRANSFER
{
public:
    // Buffers the host hands over; a null buffer or size 0 hands over nothing of that kind.
    bool SetBuffers(void const* video, uint32_t videoSize, void const* audio, uint32_t audioSize,
                    void const* ancillary, uint32_t ancillarySize);
    bool SetVideoBuffer(void const* video, uint32_t size);
    bool SetOutputTimeCode(RP188_STRUCT const& timecode, NTV2TCIndex index);
    void SetFrameRepeatCount(uint16_t count) { mRepeatCount = count; }
    void SetFrameBufferFormat(NTV2FrameBufferFormat format) { mFrameBufferFormat = format; }
    void SetFrameBufferOrientation(int orientation) { mOrientation = orientation; }
    // The card buffer to fill; -1 lets the card take the next one.
    void SetDesiredFrame(int32_t frame) { mDesiredFrame = frame; }

    void const* videoBuffer() const { return mVideo; }
    uint32_t videoBufferSize() const { return mVideoSize; }
    uint32_t audioBufferSize() const { return mAudioSize; }
    uint32_t ancillaryBufferSize() const { return mAncillarySize; }
    std::optional<RP188_STRUCT> outputTimeCode(NTV2TCIndex index) const;
    uint16_t frameRepeatCount() const { return mRepeatCount; }
    NTV2FrameBufferFormat frameBufferFormat() const { return mFrameBufferFormat; }
    int frameBufferOrientation() const { return mOrientation; }
    int32_t desiredFrame() const { return mDesiredFrame; }

    // Filled by the card: the buffer the frame went to.
    int32_t transferFrame = -1;

private:
    void const* mVideo = nullptr;
    uint32_t mVideoSize = 0;
    void const* mAudio = nullptr;
    uint32_t mAudioSize = 0;
    void const* mAncillary = nullptr;
    uint32_t mAncillarySize = 0;
    std::array<std::optional<RP188_STRUCT>, NTV2_MAX_NUM_TIMECODE_INDEXES> mTimeCodes{};
    uint16_t mRepeatCount = 1;
    NTV2FrameBufferFormat mFrameBufferFormat = NTV2_FBF_10BIT_YCBCR;
    int mOrientation = 0;
    int32_t mDesiredFrame = -1;
};

struct AUTOCIRCULATE_STATUS
{
    NTV2AutoCirculateState state = NTV2_AUTOCIRCULATE_DISABLED;
    uint32_t bufferLevel = 0;    // frames transferred and not yet played
    uint32_t bufferCapacity = 0; // frames the channel can hold
    uint64_t framesTransferred = 0;
    uint64_t framesPlayed = 0;
    uint64_t framesRepeated = 0;

    bool IsDisabled() const { return state == NTV2_AUTOCIRCULATE_DISABLED; }
};
