#include "platform/avid/MediaProcessor.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>

namespace MediaProcessor {
namespace {
std::atomic<bool> initialized{false};
}

void initialize(IHost*)
{
    // The encoders and muxers the exporters use must be present in this FFmpeg.
    initialized = avcodec_find_encoder(AV_CODEC_ID_DNXHD) != nullptr;
}

bool isInitialized()
{
    return initialized;
}

} // namespace MediaProcessor
