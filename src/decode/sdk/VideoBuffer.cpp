/*
 * Forwards each request on a raw frame in memory to an entry of the clip table and answers
 * DecodeUnsupported when that entry is not bound.
 */
#include "decode/sdk/VideoBuffer.h"

#include "decode/sdk/DynamicApi.h"
#include "decode/sdk/Forward.h"
#include "decode/sdk/Metadata.h"

namespace K7QSDK {

int GetVideoBufferMetadata(void const* frame, unsigned long size, Metadata& metadata)
{
    return forwardOr<int>(DecodeUnsupported, entryOf(g_clip, &ClipApi::SAA), frame, size, metadata.handle());
}

int GetVideoBufferImageProcessingSettings(void const* frame, unsigned long size,
                                          ImageProcessingSettings& settings)
{
    return forwardOr<int>(DecodeUnsupported, entryOf(g_clip, &ClipApi::SAE), frame, size, &settings);
}

int GetVideoBufferDimensions(void const* frame, unsigned long size, unsigned int& width, unsigned int& height)
{
    return forwardOr<int>(DecodeUnsupported, entryOf(g_clip, &ClipApi::SAF), frame, size, &width, &height);
}

DecodeStatus DecodeVideoBuffer(void const* frame, unsigned long size, VideoDecodeJob const& job)
{
    // The library expects its own metadata handle in the job and not the caller's object, so the
    // field is replaced in a copy; the caller's const job stays as it was.
    VideoDecodeJob copy = job;
    copy.metadata = static_cast<Metadata*>(MetadataHandleOf(job.metadata));
    return DecodeStatus(
        forwardOr<int>(DecodeUnsupported, entryOf(g_clip, &ClipApi::SAB), frame, size, &copy));
}

} // namespace K7QSDK
