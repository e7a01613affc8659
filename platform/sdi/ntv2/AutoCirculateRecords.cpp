#include "platform/sdi/ntv2/AutoCirculateRecords.h"

bool AUTOCIRCULATE_TRANSFER::SetBuffers(void const* video, uint32_t videoSize, void const* audio,
                                        uint32_t audioSize, void const* ancillary, uint32_t ancillarySize)
{
    mVideo = video;
    mVideoSize = video ? videoSize : 0;
    mAudio = audio;
    mAudioSize = audio ? audioSize : 0;
    mAncillary = ancillary;
    mAncillarySize = ancillary ? ancillarySize : 0;
    return true;
}

bool AUTOCIRCULATE_TRANSFER::SetVideoBuffer(void const* video, uint32_t size)
{
    mVideo = video;
    mVideoSize = video ? size : 0;
    return true;
}

bool AUTOCIRCULATE_TRANSFER::SetOutputTimeCode(RP188_STRUCT const& timecode, NTV2TCIndex index)
{
    if (index < 0 || index >= NTV2_MAX_NUM_TIMECODE_INDEXES) {
        return false;
    }
    mTimeCodes[static_cast<size_t>(index)] = timecode;
    return true;
}

std::optional<RP188_STRUCT> AUTOCIRCULATE_TRANSFER::outputTimeCode(NTV2TCIndex index) const
{
    if (index < 0 || index >= NTV2_MAX_NUM_TIMECODE_INDEXES) {
        return std::nullopt;
    }
    return mTimeCodes[static_cast<size_t>(index)];
}
