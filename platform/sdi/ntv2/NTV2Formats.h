#pragma once
// Format and capability functions of the NTV2 card interface.
#include "platform/sdi/ntv2/NTV2Enums.h"

#include <cstdint>

NTV2Standard GetNTV2StandardFromVideoFormat(NTV2VideoFormat format);
// Width and height of the picture; 0 for a format that names none.
uint32_t GetDisplayWidth(NTV2VideoFormat format);
uint32_t GetDisplayHeight(NTV2VideoFormat format);

NTV2Channel GetNTV2ChannelForIndex(uint32_t index);
uint32_t GetIndexForNTV2Channel(NTV2Channel channel);
NTV2TCIndex NTV2ChannelToTimecodeIndex(NTV2Channel channel, bool embeddedLTC = false, bool field2 = false);

// What the model with the given id can do; a model the simulation does not know can do nothing.
bool NTV2DeviceCanDoFrameBufferFormat(NTV2DeviceID id, NTV2FrameBufferFormat format);
bool NTV2DeviceCanDoVideoFormat(NTV2DeviceID id, NTV2VideoFormat format);
bool NTV2DeviceCanDoHDMIHDROut(NTV2DeviceID id);

namespace SdiSim {

struct FrameRate
{
    uint32_t numerator = 0;
    uint32_t denominator = 1;
};

// Frames per second of a video format; 0 for none.
FrameRate ntv2FrameRate(NTV2VideoFormat format);
bool ntv2IsSegmented(NTV2VideoFormat format);
// Bytes per row of a frame-buffer format at the given width; 0 for an invalid format.
uint32_t ntv2RowBytes(NTV2FrameBufferFormat format, uint32_t width);

} // namespace SdiSim
