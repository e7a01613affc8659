// Decoding of one frame for the entries: from the clip (or an image block in memory) through the
// developer into the caller's job, and the raw hand-off of the asynchronous decoders.
#pragma once

#include "ClipHandle.h"
#include "common/SettingsRecord.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/ColourPipeline.h"
#include "k7q/MetadataSet.h"

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace k7qlib {

// The record's honoured fields, with this library's LUT handles; unknown colour spaces and gamma curves
// fall back to the defaults (logged once).
k7q::DevelopSettings developSettingsOf(const K7QSDK::ImageProcessingSettings& s);
void noteUnknownSetting(const char* what, int value);

// Defaults, then the as-shot items of `items`; the camera LUT when it is enabled and found in `folder`
// (never without a folder: the current directory is not the clip's).
void asShotSettings(const k7q::MetadataSet& items, const std::string& folder,
                    K7QSDK::ImageProcessingSettings& out);

int decodeFrame(const ClipHandle& clip, unsigned long track, unsigned long frame,
                const K7QSDK::VideoDecodeJob* job);
int decodeBuffer(const void* block, unsigned long size, const K7QSDK::VideoDecodeJob* job);

// A frame of track 0 as the development sees it: the mosaic with the clip's pixel masks applied, its
// levels and sensor model. `samples` owns the values `view` points at.
struct MaskedMosaic
{
    std::vector<uint16_t> samples;
    k7q::MosaicView view;
    k7q::SensorModel sensor;
};
int readMaskedMosaic(const ClipHandle& clip, unsigned long frame, MaskedMosaic& out);

uint64_t rawHandoffSize(const ClipHandle& clip);
// The masked mosaic of a frame as RW6P into the job's buffer; the frame's metadata when asked.
int decodeRawHandoff(const ClipHandle& clip, unsigned long track, unsigned long frame, void* buffer,
                     unsigned long long bufferSize, void* metadata);

// No exception may cross the C boundary: memory answers 7, anything else 8.
inline int guardedDecode(const std::function<int()>& decode)
{
    try {
        return decode();
    } catch (const std::bad_alloc&) {
        return K7QSDK::DecodeOutOfMemory;
    } catch (...) {
        return K7QSDK::DecodeUnknownError;
    }
}

} // namespace k7qlib
