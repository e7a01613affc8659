/*
 * Converts a picture to 10-bit Y'CbCr and compresses it to one ProRes frame with libavcodec's
 * prores_ks encoder. PREncodeFrameCancellable checks its arguments, takes the encoder's mutex,
 * lets prepare open or reuse the codec context, has fill convert the rows in bands on BandWorkers,
 * then sends the frame and copies the packet out. Colour properties set beforehand are read under
 * the same mutex and become part of the Settings that decide whether the context can be reused.
 * The destination gets a whole frame or nothing.
 */
#include "ProResEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Ties a codec tag to the profile name prores_ks takes as an option. `is444` also decides the
// pixel format, whether alpha can be kept and the size bound.
struct Profile
{
    PRCodecType codec;
    char const* name;
    bool is444;
};

constexpr Profile kProfiles[] = {
    {PRFourCC('a', 'p', 'c', 'o'), "proxy", false},    {PRFourCC('a', 'p', 'c', 's'), "lt", false},
    {PRFourCC('a', 'p', 'c', 'n'), "standard", false}, {PRFourCC('a', 'p', 'c', 'h'), "hq", false},
    {PRFourCC('a', 'p', '4', 'h'), "4444", true},      {PRFourCC('a', 'p', '4', 'x'), "4444xq", true},
};

// Null for a tag that is not in the table; callers turn that into kPRUnknownCodecErr or a size of
// 0.
Profile const* profileOf(PRCodecType codec)
{
    for (Profile const& p : kProfiles)
        if (p.codec == codec)
            return &p;
    return nullptr;
}

// What an open codec context was built for. A value that prepare puts into the context belongs
// here too, or a change of it would go on using the old context. The colour default 2 is H.273's
// "unspecified".
struct Settings
{
    PRCodecType codec = 0;
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::uint32_t primaries = 2;
    std::uint32_t transfer = 2;
    std::uint32_t matrix = 2;
    bool operator==(Settings const&) const = default;
};

std::uint16_t be16(std::uint8_t const* p)
{
    return std::uint16_t(p[0] << 8 | p[1]);
}

std::uint32_t be32(std::uint8_t const* p)
{
    // Each byte is widened before its shift: a first byte of 0x80 or more, shifted by 24 as an
    // int, would not fit.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t le32(std::uint8_t const* p)
{
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// Full-range 10-bit RGB to limited-range 10-bit Y'CbCr by the matrix's weights.
struct RgbToYuv
{
    // Weights of red and blue; green gets the rest, 0.7152 for the default pair. Matrix 9 selects
    // the BT.2020 weights, and any other code, "unspecified" included, the BT.709 ones.
    double kr, kb;
    explicit RgbToYuv(std::uint32_t matrix)
        : kr(matrix == 9 ? 0.2627 : 0.2126), kb(matrix == 9 ? 0.0593 : 0.0722)
    {
    }
    // Luma is finished here, but the colour differences stay as fractions from -0.5 to 0.5, so
    // that fillRows can average two pixels before rounding. White (1023, 1023, 1023) gives Y = 1,
    // so y = 940, and cb = cr = 0.
    void operator()(int r, int g, int b, std::uint16_t& y, double& cb, double& cr) const
    {
        double const R = r / 1023.0, G = g / 1023.0, B = b / 1023.0;
        double const Y = kr * R + (1 - kr - kb) * G + kb * B;
        // The 0.5 rounds to nearest when the cast cuts the fraction. Codes 0 to 3 and 1020 to 1023
        // are kept for sync words in 10-bit video, hence the clamp.
        y = std::uint16_t(std::clamp(64 + 876 * Y + 0.5, 4.0, 1019.0));
        cb = (B - Y) / (2 * (1 - kb));
        cr = (R - Y) / (2 * (1 - kr));
    }
    // 0 becomes the neutral 512, -0.5 becomes 64 and 0.5 becomes 960.
    static std::uint16_t chroma(double c)
    {
        return std::uint16_t(std::clamp(512 + 896 * c + 0.5, 4.0, 1019.0));
    }
};

// The helpers that convert bands of a frame's rows with the calling thread. They start once, with the
// first frame, and stay for every later frame. A helper the system cannot start is left out: the bands
// go to those that run, down to the calling thread alone.
class BandWorkers
{
public:
    BandWorkers() = default;
    BandWorkers(BandWorkers const&) = delete;
    BandWorkers& operator=(BandWorkers const&) = delete;
    ~BandWorkers()
    {
        {
            // Set under the mutex, so a helper that has just tested its condition cannot go to
            // sleep and miss the wake-up.
            std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
        }
        mWake.notify_all();
        for (auto& thread : mThreads)
            thread.join();
    }

    // Starts up to `count` helpers the first time; later calls change nothing.
    void start(int count)
    {
        if (mStarted)
            return;
        // Set before the attempt, so a start that failed half-way is not tried again. Helpers that
        // did start stay in mThreads and are joined at the end.
        mStarted = true;
        try {
            mThreads.reserve(std::size_t(std::max(0, count)));
            for (int i = 0; i < count; ++i)
                mThreads.emplace_back([this] { serve(); });
        } catch (std::system_error const&) {
        } catch (std::bad_alloc const&) {
        }
    }

    // Runs `task` for every band from 0 to `bands` - 1 and returns when all are done.
    void run(int bands, std::function<void(int)> const& task)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // Only the address is kept. The task stays alive because run does not return before all
        // its bands are counted as finished.
        mTask = &task;
        mBands = bands;
        mNext = 0;
        mFinished = 0;
        lock.unlock();
        mWake.notify_all();
        lock.lock();
        // The caller takes bands from the same counter as the helpers, so the work gets done even
        // with no helper at all. The counter moves under the lock, which gives each band to one
        // thread.
        while (mNext < mBands) {
            int const band = mNext++;
            lock.unlock();
            task(band);
            lock.lock();
            ++mFinished;
        }
        // No band is left to take, but helpers may still be inside theirs.
        mDone.wait(lock, [this] { return mFinished == mBands; });
        mTask = nullptr;
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            // Between frames mTask is null, and once the last band is taken mNext equals mBands;
            // both put the helper to sleep.
            mWake.wait(lock, [this] { return mStopping || (mTask && mNext < mBands); });
            if (mStopping)
                return;
            int const band = mNext++;
            // Fetched under the lock and used after it is released: run cannot return, and the
            // task cannot go away, until this band is counted below. The task must not throw,
            // since an exception leaving a thread ends the process.
            std::function<void(int)> const& task = *mTask;
            lock.unlock();
            task(band);
            lock.lock();
            if (++mFinished == mBands)
                mDone.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    std::vector<std::thread> mThreads;
    std::function<void(int)> const* mTask = nullptr;
    int mBands = 0;
    int mNext = 0;
    int mFinished = 0;
    bool mStopping = false;
    bool mStarted = false;
};

} // namespace

// The state behind the handle. The mutex is held for a whole frame, so frames on one handle are
// encoded one after another. The colour fields hold what the next frame will use, `open` what the
// present context was opened with.
struct PREncoder
{
    int threads = 1;
    std::mutex mutex;
    std::uint32_t primaries = 2;
    std::uint32_t transfer = 2;
    std::uint32_t matrix = 2;
    Settings open;
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    BandWorkers workers;

    ~PREncoder() { reset(); }
    // Also works on a half-built or empty encoder, as the libav free functions accept null and set
    // the pointers to null. Clearing `open` makes the next prepare build anew.
    void reset()
    {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
        open = Settings{};
    }
    int prepare(Settings const& s);
    // False when the check stopped it before every band was converted.
    bool fill(PRSourceFrame const& source, bool is444, PRCancelCheck cancelled, void const* data);
    void fillRows(PRSourceFrame const& source, bool is444, int first, int last);
};

// Returns at once when the context already fits, else drops it and opens a new one. On failure,
// parts of the new one may be left over; the caller resets them.
int PREncoder::prepare(Settings const& s)
{
    if (context && open == s)
        return kPRNoErr;
    reset();
    AVCodec const* codec = avcodec_find_encoder_by_name("prores_ks");
    Profile const* profile = profileOf(s.codec);
    if (!codec || !profile)
        return kPRUnknownCodecErr;
    context = avcodec_alloc_context3(codec);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!context || !frame || !packet)
        return kPREncodeErr;
    context->width = s.width;
    context->height = s.height;
    // libavcodec wants a time base before it opens a video encoder; the frames sent here carry no
    // timestamps.
    context->time_base = AVRational{1, 24};
    // Alpha is carried by the 4:4:4 profiles alone.
    context->pix_fmt =
        profile->is444 ? (s.alpha ? AV_PIX_FMT_YUVA444P10 : AV_PIX_FMT_YUV444P10) : AV_PIX_FMT_YUV422P10;
    context->color_primaries = AVColorPrimaries(s.primaries);
    context->color_trc = AVColorTransferCharacteristic(s.transfer);
    context->colorspace = AVColorSpace(s.matrix);
    context->thread_count = threads;
    // Threads share the slices of one frame. Frame threading would hold packets back, while the
    // caller expects the packet right after sending its frame.
    context->thread_type = FF_THREAD_SLICE;
    av_opt_set(context->priv_data, "profile", profile->name, 0);
    av_opt_set(context->priv_data, "vendor", "appl", 0);
    if (avcodec_open2(context, codec, nullptr) < 0)
        return kPREncodeErr;
    frame->format = context->pix_fmt;
    frame->width = s.width;
    frame->height = s.height;
    if (av_frame_get_buffer(frame, 0) < 0)
        return kPREncodeErr;
    // Recorded last, so `open` describes only a context that is ready to use.
    open = s;
    return kPRNoErr;
}

// The conversion runs over bands of rows on the encoder's threads; a stop is looked for before each band,
// so there are several bands even for one thread.
bool PREncoder::fill(PRSourceFrame const& source, bool is444, PRCancelCheck cancelled, void const* data)
{
    // One fewer than the thread count, because the calling thread converts bands as well.
    workers.start(threads - 1);
    // At least 8 bands are aimed at, but none much thinner than 16 rows: 1080 rows on 4 threads
    // give min(8, 67) = 8 bands of 135 rows, and 20 rows give one band.
    int const bands = std::max(1, std::min(std::max(threads, 8), source.height / 16));
    std::atomic<bool> stopped{false};
    workers.run(bands, [&](int b) {
        // After a stop the remaining bands are still handed out and return at once, so run's count
        // comes out right. The check can be called from several threads at the same time.
        if (stopped.load() || (cancelled && cancelled(data))) {
            stopped.store(true);
            return;
        }
        // One band's end is computed like the next one's start, so no row is missed or done twice
        // even when the height does not divide evenly.
        fillRows(source, is444, source.height * b / bands, source.height * (b + 1) / bands);
    });
    return !stopped.load();
}

// Converts rows `first` up to but not including `last`. It writes to those rows alone, which lets
// bands run side by side without a lock.
void PREncoder::fillRows(PRSourceFrame const& source, bool is444, int first, int last)
{
    RgbToYuv const toYuv(open.matrix);
    int const w = source.width;
    auto const* base = static_cast<std::uint8_t const*>(source.baseAddr);
    for (int row = first; row < last; ++row) {
        std::uint8_t const* in = base + std::size_t(row) * std::size_t(source.rowBytes);
        auto* y = reinterpret_cast<std::uint16_t*>(frame->data[0] + std::size_t(row) * frame->linesize[0]);
        auto* u = reinterpret_cast<std::uint16_t*>(frame->data[1] + std::size_t(row) * frame->linesize[1]);
        auto* v = reinterpret_cast<std::uint16_t*>(frame->data[2] + std::size_t(row) * frame->linesize[2]);
        auto* a =
            frame->data[3]
                ? reinterpret_cast<std::uint16_t*>(frame->data[3] + std::size_t(row) * frame->linesize[3])
                : nullptr;
        // v210 is already limited-range Y'CbCr, so its samples are moved without the matrix.
        if (source.format == kPRFormat_v210) {
            // Six pixels in every four little-endian words: Cb Y Cr | Y Cb Y | Cr Y Cb | Y Cr Y.
            std::uint16_t ys[6], cbs[3], crs[3];
            for (int x = 0; x < w; x += 6) {
                // Each six pixels take 16 bytes: pixel 12 starts at byte 32.
                std::uint8_t const* g = in + std::size_t(x / 6) * 16;
                std::uint32_t const wd[4] = {le32(g), le32(g + 4), le32(g + 8), le32(g + 12)};
                auto c = [&](int word, int slot) { return std::uint16_t(wd[word] >> (10 * slot) & 0x3FF); };
                cbs[0] = c(0, 0), ys[0] = c(0, 1), crs[0] = c(0, 2);
                ys[1] = c(1, 0), cbs[1] = c(1, 1), ys[2] = c(1, 2);
                crs[1] = c(2, 0), ys[3] = c(2, 1), cbs[2] = c(2, 2);
                ys[4] = c(3, 0), crs[2] = c(3, 1), ys[5] = c(3, 2);
                // The last group may be partly used: at width 1000 it starts at pixel 996 and
                // gives four pixels.
                for (int k = 0; k < 6 && x + k < w; ++k) {
                    y[x + k] = ys[k];
                    // The source has one chroma pair for two pixels, so 4:4:4 output repeats it:
                    // pixels 2 and 3 both take cbs[1].
                    if (is444) {
                        u[x + k] = cbs[k / 2];
                        v[x + k] = crs[k / 2];
                    } else if (k % 2 == 0) {
                        u[(x + k) / 2] = cbs[k / 2];
                        v[(x + k) / 2] = crs[k / 2];
                    }
                }
            }
            // v210 has no alpha, so a plane for it is filled as opaque.
            if (a)
                std::fill(a, a + w, std::uint16_t(1023));
            continue;
        }
        // Chroma of the even pixel, kept until its odd neighbour is converted.
        double cbPrev = 0, crPrev = 0;
        for (int x = 0; x < w; ++x) {
            int r, gr, b, alpha = 1023;
            if (source.format == kPRFormat_r210) {
                std::uint32_t const px = be32(in + std::size_t(x) * 4);
                r = int(px >> 20 & 0x3FF), gr = int(px >> 10 & 0x3FF), b = int(px & 0x3FF);
            } else {
                std::uint8_t const* p = in + std::size_t(x) * 8;
                // Big-endian 16-bit samples, alpha first, cut to their top ten bits: 65535 becomes
                // 1023.
                alpha = be16(p) >> 6, r = be16(p + 2) >> 6, gr = be16(p + 4) >> 6, b = be16(p + 6) >> 6;
            }
            double cb, cr;
            toYuv(r, gr, b, y[x], cb, cr);
            if (is444) {
                u[x] = RgbToYuv::chroma(cb);
                v[x] = RgbToYuv::chroma(cr);
            } else if (x % 2 == 0) {
                cbPrev = cb, crPrev = cr;
                // At an odd width the last pixel has no neighbour and supplies the chroma sample
                // alone: at width 5, pixel 4 writes u[2].
                if (x + 1 == w) {
                    u[x / 2] = RgbToYuv::chroma(cb);
                    v[x / 2] = RgbToYuv::chroma(cr);
                }
            } else {
                u[x / 2] = RgbToYuv::chroma((cb + cbPrev) / 2);
                v[x / 2] = RgbToYuv::chroma((cr + crPrev) / 2);
            }
            if (a)
                a[x] = std::uint16_t(alpha);
        }
    }
}

// No codec is opened yet; that waits for the first frame, when its size and profile are known. A
// thread count below 1 becomes 1.
PREncoderRef PROpenEncoder(int threads, PRThreadStartupCallback /*startup*/)
{
    auto* encoder = new PREncoder;
    encoder->threads = std::max(1, threads);
    return encoder;
}

// Joins the helpers and frees the codec, so no other call may still be using the handle. Null does
// nothing.
void PRCloseEncoder(PREncoderRef encoder)
{
    delete encoder;
}

// Takes a 4-byte code point of at most 255. A new value reaches the codec with the next frame,
// whose Settings then differ and make prepare reopen it.
int PRSetEncoderProperty(PREncoderRef encoder, std::uint32_t property, std::uint32_t size, void const* value)
{
    if (!encoder || !value || size != 4)
        return kPRParamErr;
    std::uint32_t v = 0;
    // Copied by bytes, so `value` needs no alignment.
    std::memcpy(&v, value, 4);
    if (v > 255)
        return kPRParamErr;
    std::lock_guard<std::mutex> lock(encoder->mutex);
    if (property == kPRPropertyColorPrimaries)
        encoder->primaries = v;
    else if (property == kPRPropertyTransferFunction)
        encoder->transfer = v;
    else if (property == kPRPropertyColorMatrix)
        encoder->matrix = v;
    else
        return kPRParamErr;
    return kPRNoErr;
}

// For 1920 by 1080 in a 4:2:2 profile there are 120 * 68 = 8160 macroblocks; the per-block figure
// exceeds the cap of four bytes a pixel less 4, so the answer is 8294396. An unknown codec or an
// empty size gives 0 and leaves `withAlpha` unset.
int PRGetCompressedFrameSize(PRCodecType codec, int alpha, int width, int height, int* withAlpha)
{
    Profile const* profile = profileOf(codec);
    if (!profile || width <= 0 || height <= 0)
        return 0;
    // Rounded up to whole macroblocks, with the bound the encoder keeps its frames under.
    std::int64_t const blocks = std::int64_t((width + 15) / 16) * ((height + 15) / 16);
    std::int64_t const perBlock = profile->is444 ? 9000 : 6000;
    std::int64_t const bound =
        std::min<std::int64_t>(blocks * perBlock + 4096, std::int64_t(width) * height * 4 - 4);
    std::int64_t const alphaBound =
        std::min<std::int64_t>(bound + blocks * 1024, std::int64_t(width) * height * 4 - 4);
    if (withAlpha)
        *withAlpha = int(alphaBound);
    return int(alpha ? alphaBound : bound);
}

int PREncodeFrame(PREncoderRef encoder, PRCodecHeader const* header, PRSourceFrame const* source,
                  void* destination, int destinationSize, int* written, bool progressive)
{
    return PREncodeFrameCancellable(encoder, header, source, destination, destinationSize, written,
                                    progressive, nullptr, nullptr);
}

int PREncodeFrameCancellable(PREncoderRef encoder, PRCodecHeader const* header, PRSourceFrame const* source,
                             void* destination, int destinationSize, int* written, bool /*progressive*/,
                             PRCancelCheck cancelled, void const* data)
{
    // Cleared before the checks, so each later failure leaves a size of 0.
    if (written)
        *written = 0;
    if (!encoder || !header || !source || !source->baseAddr || !destination || !written ||
        source->width <= 0 || source->height <= 0)
        return kPRParamErr;
    Profile const* profile = profileOf(header->codec);
    if (!profile)
        return kPRUnknownCodecErr;
    if (source->format != kPRFormat_b64a && source->format != kPRFormat_r210 &&
        source->format != kPRFormat_v210)
        return kPRUnsupportedFormatErr;
    // The fewest bytes a row can have. For v210 a begun group of six counts whole: 1920 pixels
    // need 320 * 16 = 5120 bytes. Worked out in 64 bits so that a large width cannot overflow.
    std::int64_t const minRow = source->format == kPRFormat_b64a ? std::int64_t(source->width) * 8
                                : source->format == kPRFormat_r210
                                    ? std::int64_t(source->width) * 4
                                    : (std::int64_t(source->width) + 5) / 6 * 16;
    if (source->rowBytes < minRow)
        return kPRParamErr;

    std::lock_guard<std::mutex> lock(encoder->mutex);
    // Asked once the lock is held, as waiting for another frame may have taken long.
    if (cancelled && cancelled(data))
        return kPRCancelledErr;
    Settings const s{
        header->codec,      source->width,     source->height, header->alpha != 0 && profile->is444,
        encoder->primaries, encoder->transfer, encoder->matrix};
    if (int const rc = encoder->prepare(s); rc != kPRNoErr) {
        encoder->reset();
        return rc;
    }
    // The codec may still hold a reference to the last frame's buffers. This can replace the
    // planes, so it must come before fill takes their addresses.
    if (av_frame_make_writable(encoder->frame) < 0)
        return kPREncodeErr;
    // The compression itself runs whole once started: the last look is before it.
    if (!encoder->fill(*source, profile->is444, cancelled, data) || (cancelled && cancelled(data)))
        return kPRCancelledErr;
    // The frame header takes its colour tags from the frame, not from the codec context.
    encoder->frame->color_primaries = AVColorPrimaries(s.primaries);
    encoder->frame->color_trc = AVColorTransferCharacteristic(s.transfer);
    encoder->frame->colorspace = AVColorSpace(s.matrix);
    if (avcodec_send_frame(encoder->context, encoder->frame) < 0 ||
        avcodec_receive_packet(encoder->context, encoder->packet) < 0) {
        // A codec that failed part-way is dropped, and the next frame opens a fresh one.
        encoder->reset();
        return kPREncodeErr;
    }
    int rc = kPRNoErr;
    // The frame is lost but the context stays usable; `written` remains 0.
    if (encoder->packet->size > destinationSize)
        rc = kPRBufferTooSmallErr;
    else {
        std::memcpy(destination, encoder->packet->data, std::size_t(encoder->packet->size));
        *written = encoder->packet->size;
    }
    // Gives the packet's data back and keeps the packet itself for the next frame.
    av_packet_unref(encoder->packet);
    return rc;
}
