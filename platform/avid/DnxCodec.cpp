/*
 * Codes single video frames as VC-3 through FFmpeg's DNxHD encoder, behind a C-style interface
 * that reports failures as result codes. A compression ID is looked up in a fixed table whose row
 * gives the pixel format and either a bit rate or a profile, and these set up one codec context
 * per encoder. For each frame the caller's packed samples are spread into the planes of the
 * encoder's own AVFrame, sent to the codec, and the resulting packet is copied into the caller's
 * buffer. DNX_Initialize has to succeed before DNX_CreateEncoder will work. An encoder reuses its
 * frame and packet from call to call, so two calls on the same one must not overlap.
 */
#include "platform/avid/DnxCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Only DNX_CreateEncoder looks at this count, so encoders that already exist go on working after
// the last DNX_Finalize.
std::atomic<int> users{0};

// A row sets either `profile` or `bitRate`, since DNX_CreateEncoder hands the codec just one of
// them: a new row needs the one that selects its ID.
struct Compression
{
    std::uint32_t id;
    char const* profile;      // DNxHR profile, or null for a DNxHD ID chosen by bit rate
    std::int64_t bitRate;     // DNxHD only
    // Zero makes DNX_GetCompressedBufferSize reckon a bound from the picture size instead. For
    // 1256 the coded packet must have exactly this length.
    std::uint32_t frameBytes; // DNxHD only: the ID's fixed frame size
    std::uint32_t component;  // the uncompressed layout it takes
    AVPixelFormat format;
};

// DNxHD IDs are 1920 x 1080 only; FFmpeg picks the ID from size, depth and bit rate.
constexpr Compression kCompressions[] = {
    {1235, nullptr, 185000000, 917504, kDNXComponent_YCbCr10_v210, AV_PIX_FMT_YUV422P10},
    {1237, nullptr, 145000000, 606208, kDNXComponent_YCbCr8, AV_PIX_FMT_YUV422P},
    {1238, nullptr, 220000000, 917504, kDNXComponent_YCbCr8, AV_PIX_FMT_YUV422P},
    {1253, nullptr, 36000000, 188416, kDNXComponent_YCbCr8, AV_PIX_FMT_YUV422P},
    // FFmpeg codes no 1256 itself; its DNxHR 444 frame of 1920 x 1080 has the same tables, macroblocks
    // and size, so it is coded as that and given the DNxHD header of 1256 (see headerOf1256).
    {1256, "dnxhr_444", 0, 1835008, kDNXComponent_RGB16, AV_PIX_FMT_GBRP10},
    {1270, "dnxhr_444", 0, 0, kDNXComponent_RGB16, AV_PIX_FMT_GBRP10},
    {1271, "dnxhr_hqx", 0, 0, kDNXComponent_YCbCr10_v210, AV_PIX_FMT_YUV422P10},
    {1272, "dnxhr_hq", 0, 0, kDNXComponent_YCbCr8, AV_PIX_FMT_YUV422P},
    {1273, "dnxhr_sq", 0, 0, kDNXComponent_YCbCr8, AV_PIX_FMT_YUV422P},
    {1274, "dnxhr_lb", 0, 0, kDNXComponent_YCbCr8, AV_PIX_FMT_YUV422P},
};

// The result points into the constant table, so an encoder can keep it for its whole life; null
// means the ID is unknown.
Compression const* compressionOf(std::uint32_t id)
{
    for (Compression const& c : kCompressions)
        if (c.id == id)
            return &c;
    return nullptr;
}

std::uint64_t packedRowBytes(std::uint32_t component, std::uint32_t width)
{
    // The v210 case is the default: 48 pixels fill 128 bytes and a started group counts whole, so
    // 1920 pixels take 40 groups or 5120 bytes, and 1280 take 27 groups or 3456 bytes. The sums
    // are in 64 bits so that a large width cannot wrap.
    switch (component) {
    case kDNXComponent_RGB16: return std::uint64_t(width) * 6;
    case kDNXComponent_ARGB16: return std::uint64_t(width) * 8;
    case kDNXComponent_YCbCr8: return std::uint64_t(width) * 2;
    default: return (std::uint64_t(width) + 47) / 48 * 128;
    }
}

std::uint32_t le32(std::uint8_t const* p)
{
    // Built byte by byte, so neither the host's byte order nor the pointer's alignment matters.
    // Each byte is widened to unsigned before its shift, which keeps the top one out of an int's
    // sign bit.
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// A codec's failure as this layer reports it: no memory, or else the encode failed. At set-up a thread of
// the codec that could not start (EAGAIN) found no memory either.
int failureOf(int rc, bool settingUp = false)
{
    // EAGAIN counts as lack of memory at set-up only; while a frame is coded it is reported as a
    // failed encode.
    bool const noMemory = rc == AVERROR(ENOMEM) || (settingUp && rc == AVERROR(EAGAIN));
    return noMemory ? kDNXOutOfMemoryErr : kDNXEncodeErr;
}

bool isRgb(std::uint32_t component)
{
    return component == kDNXComponent_RGB16 || component == kDNXComponent_ARGB16;
}

// RGB is coded full range, as every reader of VC-3 RGB takes it. Input whose black sits at 64 of 1023
// holds video-range samples (white at 940): they are stretched back from their 16 bits.
std::uint16_t codedRgb(std::uint16_t sample, bool videoRange)
{
    // Keeps the upper 10 of 16 bits: 65535 becomes 1023.
    if (!videoRange)
        return std::uint16_t(sample >> 6);
    constexpr int black = 64 << 6;
    constexpr int span = (940 - 64) << 6;
    // Half the span is added to round to nearest. With black at 4096 and a span of 56064, an input
    // of 60160 (940 << 6) gives 1023 and 32128 (502 << 6) gives 512. The largest product, 61439 *
    // 1023, still fits an int. Samples below black or above white fall outside 0 to 1023, hence
    // the clamp.
    int const value = ((int(sample) - black) * 1023 + span / 2) / span;
    return std::uint16_t(std::clamp(value, 0, 1023));
}

// The DNxHR 444 header of a 1920 x 1080 frame turned into the DNxHD one of 1256: the header prefix and
// the ID are all that differ.
void headerOf1256(std::uint8_t* frame)
{
    frame[4] = 0x01;
    // These four bytes hold the ID with its high byte first: 0x000004E8 is 1256.
    frame[0x28] = 0x00;
    frame[0x29] = 0x00;
    frame[0x2A] = 0x04;
    frame[0x2B] = 0xE8;
}

} // namespace

struct DNXEncoder
{
    Compression const* compression = nullptr;
    std::uint32_t component = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t rowBytes = 0;
    bool videoRange = false; // RGB input with its black at 64
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    // The FFmpeg free functions accept members that are still null, so DNX_CreateEncoder can
    // delete an encoder that is only partly built.
    ~DNXEncoder()
    {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    void fill(std::uint8_t const* input);
};

// Expects `input` to hold the bytes DNX_EncodeFrame has checked for, and the frame to be writable.
// Input rows are `rowBytes` apart while plane rows follow the frame's own line sizes, so each
// row's start is worked out for both sides.
void DNXEncoder::fill(std::uint8_t const* input)
{
    int const w = int(width);
    for (int row = 0; row < int(height); ++row) {
        std::uint8_t const* in = input + std::size_t(row) * rowBytes;
        // FFmpeg gives line sizes in bytes, also for planes of 16-bit samples, so the offset is
        // added before the pointer is cast.
        auto plane = [&](int k) { return frame->data[k] + std::size_t(row) * std::size_t(frame->linesize[k]); };
        if (isRgb(component)) {
            // Planes of 10 bits in the order G, B, R; the alpha of A R G B is not coded.
            auto* g = reinterpret_cast<std::uint16_t*>(plane(0));
            auto* b = reinterpret_cast<std::uint16_t*>(plane(1));
            auto* r = reinterpret_cast<std::uint16_t*>(plane(2));
            auto const* px = reinterpret_cast<std::uint16_t const*>(in);
            // `first` steps over the alpha: the red of pixel 2 is at px[9] in A R G B and at px[6]
            // in RGB.
            int const step = component == kDNXComponent_ARGB16 ? 4 : 3;
            int const first = component == kDNXComponent_ARGB16 ? 1 : 0;
            for (int x = 0; x < w; ++x) {
                r[x] = codedRgb(px[step * x + first], videoRange);
                g[x] = codedRgb(px[step * x + first + 1], videoRange);
                b[x] = codedRgb(px[step * x + first + 2], videoRange);
            }
        } else if (component == kDNXComponent_YCbCr8) {
            std::uint8_t *y = plane(0), *u = plane(1), *v = plane(2);
            // Two pixels share four bytes and one chroma pair: x = 4 reads from byte 8 and writes
            // chroma sample 2.
            for (int x = 0; x + 1 < w; x += 2) {
                std::uint8_t const* q = in + std::size_t(x) * 2;
                u[x / 2] = q[0], y[x] = q[1], v[x / 2] = q[2], y[x + 1] = q[3];
            }
        } else {
            auto* y = reinterpret_cast<std::uint16_t*>(plane(0));
            auto* u = reinterpret_cast<std::uint16_t*>(plane(1));
            auto* v = reinterpret_cast<std::uint16_t*>(plane(2));
            // Six pixels in every four little-endian words: Cb Y Cr | Y Cb Y | Cr Y Cb | Y Cr Y.
            for (int x = 0; x < w; x += 6) {
                // Six pixels take 16 bytes, so the group for x = 12 begins at byte 32.
                std::uint8_t const* g = in + std::size_t(x / 6) * 16;
                std::uint16_t s[12];
                // The first sample of a word sits in its lowest 10 bits and the top two bits are
                // dropped. Unpacked in this order, `s` repeats Cb Y Cr Y, which is why pair 1
                // starts at s[4].
                for (int k = 0; k < 4; ++k)
                    for (int slot = 0; slot < 3; ++slot)
                        s[k * 3 + slot] = std::uint16_t(le32(g + 4 * k) >> (10 * slot) & 0x3FF);
                // The last group of a row may be partly used: at a width of 1280 it starts at x =
                // 1278 and only its first pair is written, so nothing goes past the picture's
                // width.
                for (int pair = 0; pair < 3 && x + 2 * pair < w; ++pair) {
                    u[x / 2 + pair] = s[pair * 4];
                    y[x + 2 * pair] = s[pair * 4 + 1];
                    v[x / 2 + pair] = s[pair * 4 + 2];
                    if (x + 2 * pair + 1 < w)
                        y[x + 2 * pair + 1] = s[pair * 4 + 3];
                }
            }
        }
    }
}

int DNX_Initialize()
{
    // A failed call does not raise the count, so it needs no DNX_Finalize.
    if (!avcodec_find_encoder(AV_CODEC_ID_DNXHD))
        return kDNXNotInitializedErr;
    users.fetch_add(1);
    return kDNXNoErr;
}

void DNX_Finalize()
{
    // The exchange loop stops at zero, so a surplus call changes nothing. A plain decrement could
    // reach -1, and the next DNX_Initialize would then leave the count at 0 and encoders refused.
    // A failed exchange reloads `count`.
    int count = users.load();
    while (count > 0 && !users.compare_exchange_weak(count, count - 1)) {
    }
}

int DNX_CreateEncoder(DNXCompressedParams const* compressed, DNXUncompressedParams const* uncompressed,
                      DNXEncodeOperationParams const* operation, DNXEncoderRef* encoder)
{
    // Cleared before any check, so the caller holds null after every failure below.
    if (encoder)
        *encoder = nullptr;
    if (!compressed || !uncompressed || !operation || !encoder || compressed->width == 0 || compressed->height == 0)
        return kDNXParamErr;
    if (users.load() <= 0)
        return kDNXNotInitializedErr;
    Compression const* compression = compressionOf(compressed->compressionID);
    if (!compression)
        return kDNXUnknownCompressionErr;
    // The table lists only RGB16 for 1270; A R G B is let in here as a second layout, and `fill`
    // leaves out its alpha.
    bool const argb = uncompressed->componentType == kDNXComponent_ARGB16 && compression->id == 1270;
    if (uncompressed->componentType != compression->component && !argb)
        return kDNXUnsupportedFormatErr;
    // The fixed frame size and the rewritten header of 1256 hold for this picture size alone.
    if (compression->id == 1256 && (compressed->width != 1920 || compressed->height != 1080))
        return kDNXUnsupportedFormatErr;
    // Black at 0 (full range) or at 64 (video range) of 10 bits.
    if (uncompressed->blackPoint != 0 && uncompressed->blackPoint != 64)
        return kDNXParamErr;
    std::uint64_t const packed = packedRowBytes(uncompressed->componentType, compressed->width);
    // Zero stands for the packed row; a longer row is taken as padded at its end, a shorter one is
    // refused.
    std::uint64_t const rowBytes = uncompressed->rowBytes ? uncompressed->rowBytes : packed;
    if (rowBytes < packed)
        return kDNXParamErr;

    auto made = new DNXEncoder;
    made->compression = compression;
    made->component = uncompressed->componentType;
    made->width = compressed->width;
    made->height = compressed->height;
    made->rowBytes = rowBytes;
    // The black point has an effect on RGB only; Y'CbCr samples are coded as they come.
    made->videoRange = isRgb(made->component) && uncompressed->blackPoint == 64;
    AVCodec const* codec = avcodec_find_encoder(AV_CODEC_ID_DNXHD);
    made->context = codec ? avcodec_alloc_context3(codec) : nullptr;
    made->frame = av_frame_alloc();
    made->packet = av_packet_alloc();
    if (!made->context || !made->frame || !made->packet) {
        delete made;
        return codec ? kDNXOutOfMemoryErr : kDNXEncodeErr;
    }
    AVCodecContext* c = made->context;
    c->width = int(compressed->width);
    c->height = int(compressed->height);
    c->pix_fmt = compression->format;
    c->time_base = AVRational{1001, 24000};
    c->thread_count = int(std::max<std::uint32_t>(1, operation->threads));
    // Slice threads split the work inside one frame. Frame threads would hold packets back, and
    // DNX_EncodeFrame expects a packet straight after each frame it sends.
    c->thread_type = FF_THREAD_SLICE;
    // Has to precede avcodec_open2, which settles the compression ID from these settings.
    if (compression->profile)
        av_opt_set(c->priv_data, "profile", compression->profile, 0);
    else
        c->bit_rate = compression->bitRate;
    // av_frame_get_buffer sizes the planes from these three fields, so they are set first.
    made->frame->format = c->pix_fmt;
    made->frame->width = c->width;
    made->frame->height = c->height;
    int rc = avcodec_open2(c, codec, nullptr);
    if (rc >= 0)
        rc = av_frame_get_buffer(made->frame, 0);
    if (rc < 0) {
        delete made;
        return failureOf(rc, true);
    }
    *encoder = made;
    return kDNXNoErr;
}

int DNX_DeleteEncoder(DNXEncoderRef encoder)
{
    // Deleting null does nothing, so the result of a failed DNX_CreateEncoder may be passed here.
    delete encoder;
    return kDNXNoErr;
}

void DNX_GetVersion(int* major, int* minor, int* patch, int* build, char* release)
{
    // The major number lies above bit 16 and the other two in one byte each: 0x010203 reads as 1,
    // 2, 3. Null pointers are skipped, and `release` receives a single character without a
    // terminator.
    unsigned const v = avcodec_version();
    if (major)
        *major = int(v >> 16);
    if (minor)
        *minor = int(v >> 8 & 0xFF);
    if (patch)
        *patch = int(v & 0xFF);
    if (build)
        *build = 0;
    if (release)
        *release = 'f';
}

std::uint32_t DNX_GetCompressedBufferSize(DNXCompressedParams const* compressed)
{
    Compression const* compression = compressed ? compressionOf(compressed->compressionID) : nullptr;
    if (!compression || compressed->width == 0 || compressed->height == 0)
        return 0;
    if (compression->frameBytes)
        return compression->frameBytes;
    // DNxHR frames stay below the uncompressed size of their sampling, whole macroblocks counted.
    std::uint64_t const area = std::uint64_t((compressed->width + 15) / 16 * 16) * ((compressed->height + 15) / 16 * 16);
    // With the sides rounded up to 16, 1920 x 1080 counts as 1920 x 1088; at 4 bytes per pixel
    // plus 65536 that makes 8421376 bytes for 1270. The sum is capped to fit the 32-bit result.
    std::uint64_t const perPixel = compression->id == 1270 ? 4 : compression->id == 1271 ? 3 : 2;
    return std::uint32_t(std::min<std::uint64_t>(area * perPixel + 65536, 0xFFFFFFFFu));
}

int DNX_EncodeFrame(DNXEncoderRef encoder, void const* input, void* output, std::uint32_t inputSize,
                    std::uint32_t outputSize, std::uint32_t* written)
{
    if (written)
        *written = 0;
    if (!encoder || !input || !output || !written)
        return kDNXParamErr;
    // The last row needs only its packed bytes.
    std::uint64_t const needed = encoder->rowBytes * (encoder->height - 1) +
                                 packedRowBytes(encoder->component, encoder->width);
    if (inputSize < needed)
        return kDNXParamErr;
    // The codec may still hold a reference to the last frame's planes; in that case the frame gets
    // new ones here, so `fill` does not write over samples still in use.
    if (int const made = av_frame_make_writable(encoder->frame); made < 0)
        return failureOf(made);
    encoder->fill(static_cast<std::uint8_t const*>(input));
    int coded = avcodec_send_frame(encoder->context, encoder->frame);
    if (coded >= 0)
        coded = avcodec_receive_packet(encoder->context, encoder->packet);
    if (coded < 0)
        return failureOf(coded);
    int rc = kDNXNoErr;
    bool const as1256 = encoder->compression->id == 1256;
    // The relabelled header stands for a frame of one fixed size, so a packet of another length is
    // refused before anything reaches the output.
    if (as1256 && std::uint32_t(encoder->packet->size) != encoder->compression->frameBytes)
        rc = kDNXEncodeErr;
    else if (std::uint32_t(encoder->packet->size) > outputSize)
        rc = kDNXBufferTooSmallErr;
    else {
        std::memcpy(output, encoder->packet->data, std::size_t(encoder->packet->size));
        if (as1256)
            headerOf1256(static_cast<std::uint8_t*>(output));
        *written = std::uint32_t(encoder->packet->size);
    }
    // Reached on the refused sizes too, so the packet's bytes are not kept until the next frame.
    av_packet_unref(encoder->packet);
    return rc;
}

void DNX_GetErrorString(int result, char* text)
{
    if (!text)
        return;
    char const* message = "Unknown error";
    switch (result) {
    case kDNXNoErr: message = "No error"; break;
    case kDNXParamErr: message = "Invalid parameter"; break;
    case kDNXUnknownCompressionErr: message = "Unknown compression ID"; break;
    case kDNXUnsupportedFormatErr: message = "Uncompressed format does not match the compression ID"; break;
    case kDNXBufferTooSmallErr: message = "Output buffer too small"; break;
    case kDNXEncodeErr: message = "Encoding failed"; break;
    case kDNXNotInitializedErr: message = "Library not initialized"; break;
    case kDNXOutOfMemoryErr:
        message = "Out of memory";
        break;
    default: break;
    }
    // snprintf cuts at 256 bytes including the terminator. An unlisted result such as -9 reads
    // "Unknown error (-9)".
    std::snprintf(text, 256, "%s (%d)", message, result);
}
