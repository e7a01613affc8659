#pragma once
// The enumerations of the AJA NTV2 card interface that the SDI output device uses. Values are our own,
// except where callers rely on them: video format 0 names no format, time-code formats count 0 to 8 and
// RP188 mode 1 is output.
#include <cstdint>
#include <string>

using NTV2DeviceID = uint32_t;

enum NTV2VideoFormat : int32_t
{
    NTV2_FORMAT_UNKNOWN = 0,
    NTV2_FORMAT_720p_5000,
    NTV2_FORMAT_720p_5994,
    NTV2_FORMAT_720p_6000,
    NTV2_FORMAT_1080p_2398,
    NTV2_FORMAT_1080psf_2398,
    NTV2_FORMAT_1080p_2400,
    NTV2_FORMAT_1080psf_2400,
    NTV2_FORMAT_1080p_2500,
    NTV2_FORMAT_1080psf_2500_2,
    NTV2_FORMAT_1080p_2997,
    NTV2_FORMAT_1080psf_2997_2,
    NTV2_FORMAT_1080p_3000,
    NTV2_FORMAT_1080psf_3000_2,
    NTV2_FORMAT_1080p_5000_B,
    NTV2_FORMAT_1080p_5994_B,
    NTV2_FORMAT_1080p_6000_B,
    NTV2_FORMAT_2K_1500,
    NTV2_FORMAT_2K_2398,
    NTV2_FORMAT_2K_2400,
    NTV2_FORMAT_2K_2500,
    NTV2_FORMAT_4x1920x1080p_2398,
    NTV2_FORMAT_4x1920x1080psf_2398,
    NTV2_FORMAT_4x1920x1080p_2400,
    NTV2_FORMAT_4x1920x1080psf_2400,
    NTV2_FORMAT_4x1920x1080p_2500,
    NTV2_FORMAT_4x1920x1080psf_2500,
    NTV2_FORMAT_4x2048x1080p_2398,
    NTV2_FORMAT_4x2048x1080psf_2398,
    NTV2_FORMAT_4x2048x1080p_2400,
    NTV2_FORMAT_4x2048x1080psf_2400,
    NTV2_FORMAT_4x2048x1080p_2500,
    NTV2_FORMAT_4x2048x1080psf_2500,
    NTV2_MAX_NUM_VIDEO_FORMATS
};

// The four frame-buffer layouts the output device uses.
enum NTV2FrameBufferFormat : int32_t
{
    NTV2_FBF_10BIT_YCBCR = 0, // v210: 48-pixel groups of 128 bytes
    NTV2_FBF_8BIT_YCBCR,      // UYVY, 2 bytes per pixel
    NTV2_FBF_24BIT_BGR,       // B, G, R bytes
    NTV2_FBF_10BIT_DPX,       // R, G, B 10 bits in a big-endian 32-bit word, 2 bits padding at the bottom
    NTV2_FBF_INVALID
};

enum NTV2Standard : int32_t
{
    NTV2_STANDARD_720 = 0,
    NTV2_STANDARD_1080,  // segmented-frame 1080
    NTV2_STANDARD_1080p, // progressive 1080
    NTV2_STANDARD_2K,
    NTV2_STANDARD_3840x2160p,
    NTV2_STANDARD_4096x2160p,
    NTV2_STANDARD_INVALID
};

enum NTV2Channel : int32_t
{
    NTV2_CHANNEL1 = 0,
    NTV2_CHANNEL2,
    NTV2_CHANNEL3,
    NTV2_CHANNEL4,
    NTV2_CHANNEL5,
    NTV2_CHANNEL6,
    NTV2_CHANNEL7,
    NTV2_CHANNEL8,
    NTV2_MAX_NUM_CHANNELS,
    NTV2_CHANNEL_INVALID = NTV2_MAX_NUM_CHANNELS
};

enum NTV2Mode : int32_t
{
    NTV2_MODE_DISPLAY = 0,
    NTV2_MODE_CAPTURE,
    NTV2_MODE_INVALID
};

// What the card's background services do every frame.
enum NTV2TaskMode : int32_t
{
    NTV2_DISABLE_TASKS = 0,
    NTV2_STANDARD_TASKS,
    NTV2_OEM_TASKS,
    NTV2_TASK_MODE_INVALID
};

enum NTV2AudioSystem : int32_t
{
    NTV2_AUDIOSYSTEM_1 = 0,
    NTV2_AUDIOSYSTEM_2,
    NTV2_AUDIOSYSTEM_INVALID
};

enum NTV2AudioRate : int32_t
{
    NTV2_AUDIO_48K = 0,
    NTV2_AUDIO_96K,
    NTV2_AUDIO_RATE_INVALID
};

enum NTV2RegisterWriteMode : int32_t
{
    NTV2_REGWRITE_SYNCTOFIELD = 0,
    NTV2_REGWRITE_SYNCTOFRAME,
    NTV2_REGWRITE_IMMEDIATE
};

enum NTV2RP188Mode : int32_t
{
    NTV2_RP188_INPUT = 0,
    NTV2_RP188_OUTPUT = 1,
    NTV2_RP188_INVALID
};

enum NTV2AutoCirculateState : int32_t
{
    NTV2_AUTOCIRCULATE_DISABLED = 0,
    NTV2_AUTOCIRCULATE_INITIALIZING, // set up, frames may be transferred, not yet playing
    NTV2_AUTOCIRCULATE_RUNNING
};

// Embedded time-code slots of a transfer record, two per channel (video and field 2).
enum NTV2TCIndex : int32_t
{
    NTV2_TCINDEX_SDI1 = 0,
    NTV2_TCINDEX_SDI1_2 = NTV2_TCINDEX_SDI1 + 2 * NTV2_MAX_NUM_CHANNELS,
    NTV2_TCINDEX_LTC1 = NTV2_TCINDEX_SDI1_2 + NTV2_MAX_NUM_CHANNELS,
    NTV2_MAX_NUM_TIMECODE_INDEXES = NTV2_TCINDEX_LTC1 + 2,
    NTV2_TCINDEX_INVALID = NTV2_MAX_NUM_TIMECODE_INDEXES
};

enum TimecodeFormat : int32_t
{
    TimecodeFormatUnknown = 0,
    TimecodeFormat24fps = 1,
    TimecodeFormat25fps = 2,
    TimecodeFormat30fps = 3,
    TimecodeFormat30fpsDF = 4,
    TimecodeFormat48fps = 5,
    TimecodeFormat50fps = 6,
    TimecodeFormat60fps = 7,
    TimecodeFormat60fpsDF = 8
};

// Names as the simulation's settings and records write them: "1080p_2398", "10BIT_DPX".
std::string NTV2VideoFormatName(NTV2VideoFormat format);
std::string NTV2FrameBufferFormatName(NTV2FrameBufferFormat format);
NTV2VideoFormat NTV2VideoFormatFromName(std::string const& name);
NTV2FrameBufferFormat NTV2FrameBufferFormatFromName(std::string const& name);
