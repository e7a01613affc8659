#include "FrameDecode.h"

#include "LibraryState.h"
#include "MetadataHandle.h"
#include "k7q/ColourPipeline.h"
#include "k7q/Demosaic.h"
#include "k7q/FrameDeveloper.h"
#include "k7q/ImageBlockDecoder.h"
#include "k7q/PixelPacker.h"
#include "k7q/RawHandoff.h"
#include "k7q/WorkerPool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace k7qlib {

namespace {

float floatItem(const k7q::MetadataSet& items, const char* key, float fallback)
{
    const k7q::MetadataItem* it = items.find(key);
    return it ? it->asFloat() : fallback;
}

k7q::SensorModel sensorOf(const k7q::MetadataSet& items)
{
    k7q::SensorModel s;
    s.response = {floatItem(items, "sensor_response_r", 0.55f), floatItem(items, "sensor_response_g", 1.0f),
                  floatItem(items, "sensor_response_b", 0.75f)};
    s.saturationLinear = floatItem(items, "sensor_saturation_linear", 16.0f);
    s.isoCalibration = floatItem(items, "iso_calibration", 800.0f);
    return s;
}

void levelsOf(const k7q::MetadataSet& items, unsigned bitDepth, float& black, float& white)
{
    const k7q::MetadataItem* b = items.find("black_level");
    const k7q::MetadataItem* w = items.find("white_level");
    black = b ? float(b->asUInt()) : 0.0f;
    white = w ? float(w->asUInt()) : float((1u << std::clamp(bitDepth, 8u, 16u)) - 1);
    if (!(white > black))
        white = black + 1.0f;
}

k7q::ParallelFor poolParallelFor()
{
    return [](size_t count, const std::function<void(size_t)>& body) {
        LibraryState::instance().pool().parallelFor(count, 1, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i)
                body(i);
        });
    };
}

void fillMetadata(void* handle, const k7q::MetadataSet& items)
{
    if (handle)
        MetadataHandle::from(handle)->assign(items);
}

// Develops a masked mosaic into the job's output. With `bands`, the mosaic is still to be decoded: each
// band of it is decoded and developed in one pass (no masks then).
int developInto(std::vector<uint16_t>& mosaic, const k7q::MosaicGeometry& g, const k7q::MetadataSet& items,
                const PixelMaskSet* masks, const k7q::Vec3& matchGains, const std::string& folder,
                const K7QSDK::VideoDecodeJob& job, const std::vector<float>* normalised = nullptr,
                k7q::ImageBlockBands* bands = nullptr)
{
    if (masks && !normalised) {
        const auto sites = maskedSites(*masks);
        if (!sites.empty())
            k7q::applyPixelMasks(mosaic.data(), int(g.width), int(g.height), g.width, sites);
    }
    k7q::DevelopJob dj;
    dj.mosaic.samples = mosaic.data();
    dj.mosaic.normalised = normalised ? normalised->data() : nullptr;
    dj.mosaic.width = int(g.width);
    dj.mosaic.height = int(g.height);
    dj.mosaic.stride = g.width;
    dj.mosaic.cfa = k7q::Cfa(g.cfa);
    levelsOf(items, g.bitDepth, dj.mosaic.black, dj.mosaic.white);
    dj.sensor = sensorOf(items);
    K7QSDK::ImageProcessingSettings asShot;
    const K7QSDK::ImageProcessingSettings* ips = job.imageProcessingSettings;
    if (!ips) {
        asShotSettings(items, folder, asShot);
        ips = &asShot;
    }
    dj.settings = developSettingsOf(*ips);
    dj.matchGains = matchGains;
    dj.decodeMode = job.mode;
    dj.out.data = static_cast<uint8_t*>(job.outputBuffer);
    dj.out.size = job.outputBufferSize;
    dj.out.bytesPerRow = job.bytesPerRow;
    dj.out.pixelType = job.pixelType;
    LibraryState& state = LibraryState::instance();
    if (!bands)
        return int(k7q::FrameDeveloper::develop(dj, &state.pool(), state.colourLuts()));
    k7q::MosaicBands source;
    source.count = bands->count();
    source.rows = bands->rows();
    source.fill = [bands](size_t band) { return bands->decode(band); };
    const k7q::DecodeStatus developed =
        k7q::FrameDeveloper::developBands(dj, source, &state.pool(), state.colourLuts());
    if (developed != k7q::DecodeStatus::Ok && developed != k7q::DecodeStatus::Corrupt)
        return int(developed);
    const k7q::DecodeStatus decoded = bands->finish();
    return int(decoded != k7q::DecodeStatus::Ok ? decoded : developed);
}

float smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The Sennavel highlight curve: the identity up to the hand-over `knee`, then the blended range from the knee
// up to 2^stops (the X track's white) compressed into what is left below `white`, the level the picture
// develops as white, so the X track's brightest highlight develops as white. The amount sets the curve's
// slope just above the knee, 2^(2 amount): 0 joins the identity without a kink, 1 spends most of the room on
// the first highlights and squeezes the top hardest, -1 the mildest. Past 2^stops the last slope carries on,
// so samples above the X track's white level still rise.
class HighlightCurve
{
public:
    HighlightCurve(float knee, float white, float stops, float amount)
        : knee_(knee), white_(white), range_(std::exp2(stops) - knee),
          c_((range_ / (white - knee)) * std::exp2(2.0f * amount) - 1.0f)
    {
    }

    float operator()(float v) const
    {
        if (v <= knee_)
            return v;
        const float t = (v - knee_) / range_;
        const float g = t <= 1.0f ? t * (1.0f + c_) / (1.0f + c_ * t) : 1.0f + (t - 1.0f) / (1.0f + c_);
        return knee_ + (white_ - knee_) * g;
    }

private:
    float knee_;
    float white_;
    float range_; // from the knee to the X track's white, at least the room below white as the stops are 0 or
                  // more
    float c_;     // over -1, so the curve rises everywhere
};

// Where the development of a grey reaches this share of its output white, the picture counts as white: its
// roll-off only nears white, so the last codes hold no gradation.
constexpr float kDevelopedWhite = 0.95f;

// The normalised level of each channel at which a grey develops as white under these settings, at most the
// sensor's white (1): the grade's exposure may put white well below the sensor's clip point, and the blended
// highlights must land below that or they show as white as the A frame's. An output without a white (linear
// ACES) or one that never reaches it keeps the sensor's white.
k7q::Vec3 developedWhite(const k7q::DevelopSettings& s, const k7q::SensorModel& sensor,
                         const k7q::Vec3& match, uint32_t pixelType)
{
    const k7q::OutputEncoding enc = k7q::PixelPacker::encodingOf(pixelType);
    k7q::Vec3 white{1.0f, 1.0f, 1.0f};
    if (enc == k7q::OutputEncoding::LinearAp0)
        return white;
    const k7q::Mat3 gains = k7q::ColourPipeline::inputMatrix(s, sensor, match);
    const auto developed = [&](double scene) {
        const float u = k7q::colour::logM4P(float(scene));
        const k7q::Vec3 out = k7q::ColourPipeline::developLog(s, enc, {u, u, u});
        return std::max({out[0], out[1], out[2]});
    };
    // The scene light (ZWG grey) of each channel's sensor white; the highest is the last a grey can reach.
    double top = 0.0;
    for (int c = 0; c < 3; ++c)
        top = std::max(top, gains.m[size_t(c) * 4]);
    if (!(top > 0.0) || !std::isfinite(top) || !(developed(top) >= kDevelopedWhite))
        return white;
    double lo = top * std::exp2(-24.0), hi = top;
    for (int i = 0; i < 48; ++i) {
        const double mid = std::sqrt(lo * hi);
        (developed(mid) >= kDevelopedWhite ? hi : lo) = mid;
    }
    for (int c = 0; c < 3; ++c) {
        const double g = gains.m[size_t(c) * 4];
        white[c] = g > 0.0 ? float(std::clamp(hi / g, 1e-4, 1.0)) : 1.0f;
    }
    return white;
}

// The motion blend of a two-track clip on normalised mosaics: the X track (shorter exposure) scaled by
// 2^hdr_stops_over takes over where the main track nears clipping (the brightest site of each CFA quad),
// then the highlight curve of each site's channel brings the blended range back below the level that
// develops as white (`white`, a channel each); below its hand-over the main track's values pass unchanged,
// so mid-tones and shadows develop as the A frame's.
std::vector<float> blendTracks(const std::vector<uint16_t>& a, const std::vector<uint16_t>& x,
                               const k7q::MosaicGeometry& g, const k7q::MetadataSet& itemsA,
                               const k7q::MetadataSet& itemsX, float stops, float bias,
                               const k7q::Vec3& white)
{
    constexpr float handOver = 0.6f, takenOver = 0.95f;
    float blackA, whiteA, blackX, whiteX;
    levelsOf(itemsA, g.bitDepth, blackA, whiteA);
    levelsOf(itemsX, g.bitDepth, blackX, whiteX);
    const float over = std::clamp(std::isfinite(stops) ? stops : 0.0f, 0.0f, 16.0f);
    const float scaleA = 1.0f / (whiteA - blackA);
    const float scaleX = std::exp2(over) / (whiteX - blackX);
    const float amount = std::clamp(std::isfinite(bias) ? bias : 0.0f, -1.0f, 1.0f);
    const std::array<HighlightCurve, 3> curves = {
        HighlightCurve(handOver * white[0], white[0], over, amount),
        HighlightCurve(handOver * white[1], white[1], over, amount),
        HighlightCurve(handOver * white[2], white[2], over, amount)};
    const k7q::Cfa cfa = k7q::Cfa(g.cfa);
    const bool mono = cfa == k7q::Cfa::Mono;
    std::vector<float> out(a.size());
    const uint32_t w = g.width;
    for (uint32_t y = 0; y < g.height; ++y)
        for (uint32_t c = 0; c < w; ++c) {
            const size_t i = size_t(y) * w + c;
            const size_t q = size_t(y & ~1u) * w + (c & ~1u); // the quad's first site
            float m = 0.0f;
            for (size_t k : {q, q + 1, q + w, q + w + 1})
                if (k < a.size())
                    m = std::max(m, (float(a[k]) - blackA) * scaleA);
            const float wx = smoothstep(handOver, takenOver, m);
            const float v = std::max(0.0f, (1.0f - wx) * (float(a[i]) - blackA) * scaleA +
                                               wx * (float(x[i]) - blackX) * scaleX);
            // A mono sensor's sites all develop as grey, whose white the green channel holds.
            out[i] = curves[mono ? 1 : size_t(k7q::cfaColourAt(cfa, int(c), int(y)))](v);
        }
    return out;
}

// The checks every decode makes before reading anything.
int checkJob(const K7QSDK::VideoDecodeJob* job, uint32_t width, uint32_t height)
{
    if (!job || job->size < sizeof(K7QSDK::VideoDecodeJob))
        return K7QSDK::DecodeInvalidParameter;
    k7q::OutputBuffer out;
    out.data = static_cast<uint8_t*>(job->outputBuffer);
    out.size = job->outputBufferSize;
    out.bytesPerRow = job->bytesPerRow;
    out.pixelType = job->pixelType;
    k7q::FrameDeveloper::outputSize(job->mode, int(width), int(height), out.width, out.height);
    return int(k7q::PixelPacker::check(out));
}

bool allocate(std::vector<uint16_t>& v, size_t n)
{
    try {
        v.resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Reads and checks the frame's block, then sizes the mosaic from a block that holds it, never from the
// header alone.
int readBlock(const k7q::ClipReader& reader, unsigned long track, unsigned long frame,
              std::vector<uint8_t>& block, std::vector<uint16_t>& mosaic, const k7q::ParallelFor* parallel,
              k7q::DecodedBlockInfo& info)
{
    if (const auto st = reader.readFrameBlock(unsigned(track), frame, block, info, parallel);
        st != k7q::DecodeStatus::Ok)
        return int(st);
    return allocate(mosaic, info.geometry.sampleCount()) ? K7QSDK::DecodeOK : K7QSDK::DecodeOutOfMemory;
}

// A frame whose picture data fails its check is damaged: the clip says so from then on.
int notingDamage(const k7q::ClipReader& reader, unsigned long track, unsigned long frame, int status)
{
    if (status == int(k7q::DecodeStatus::Corrupt))
        reader.noteDamagedFrame(unsigned(track), frame,
                                "its picture data is damaged; the frame cannot be decoded");
    return status;
}

int decodeMosaic(const k7q::ClipReader& reader, unsigned long track, unsigned long frame,
                 std::vector<uint16_t>& mosaic, const k7q::ParallelFor* parallel, k7q::DecodedBlockInfo& info)
{
    k7q::BufferPool<uint8_t>::Lease block(LibraryState::instance().blockBuffers());
    if (const int st = readBlock(reader, track, frame, *block, mosaic, parallel, info))
        return st;
    return notingDamage(reader, track, frame,
                        int(k7q::decodeImageBlock(block->data(), block->size(), mosaic.data(), mosaic.size(),
                                                  &info, parallel)));
}

int checkFrame(const k7q::ClipReader& reader, unsigned long track, unsigned long frame)
{
    if (!reader.isOpen())
        return K7QSDK::DecodeClipNotOpen;
    if (track > 1)
        return K7QSDK::DecodeInvalidParameter;
    if (track == 1 && reader.imageTrackCount() < 2)
        return K7QSDK::DecodeNotDuospanClip;
    if (frame >= reader.frameCount())
        return K7QSDK::DecodeOutOfRange;
    return K7QSDK::DecodeOK;
}

// The reader of an open clip that holds that frame of that track, taken before the checks so that it stays
// while the frame is read; null, with the decode status, otherwise.
std::shared_ptr<const k7q::ClipReader> frameReader(const ClipHandle& clip, unsigned long track,
                                                   unsigned long frame, int& status)
{
    auto reader = clip.readerRef();
    status = reader ? checkFrame(*reader, track, frame) : int(K7QSDK::DecodeClipNotOpen);
    return status == K7QSDK::DecodeOK ? reader : nullptr;
}

// A two-track frame with the motion blend: both mosaics decoded and masked, blended, then developed.
int decodeBlended(const k7q::ClipReader& reader, unsigned long frame, std::vector<uint16_t>& mosaic,
                  const k7q::ParallelFor& parallel, const PixelMaskSet& masks, const ClipHandle& clip,
                  const K7QSDK::VideoDecodeJob& job)
{
    k7q::DecodedBlockInfo block;
    if (const int st = decodeMosaic(reader, 0, frame, mosaic, &parallel, block))
        return st;
    k7q::MetadataSet items;
    if (const auto st = reader.frameMetadata(0, frame, items); st != k7q::DecodeStatus::Ok)
        return int(st);
    fillMetadata(job.metadata, items);
    k7q::BufferPool<uint16_t>::Lease extraLease(LibraryState::instance().mosaicBuffers());
    std::vector<uint16_t>& extra = *extraLease;
    k7q::DecodedBlockInfo blockX;
    if (const int st = decodeMosaic(reader, 1, frame, extra, &parallel, blockX))
        return st;
    const k7q::MosaicGeometry& g = block.geometry;
    if (blockX.geometry.width != g.width || blockX.geometry.height != g.height)
        return K7QSDK::DecodeFailed;
    k7q::MetadataSet itemsX;
    if (const auto st = reader.frameMetadata(1, frame, itemsX); st != k7q::DecodeStatus::Ok)
        return int(st);
    const auto sites = maskedSites(masks);
    if (!sites.empty()) {
        k7q::applyPixelMasks(mosaic.data(), int(g.width), int(g.height), g.width, sites);
        k7q::applyPixelMasks(extra.data(), int(g.width), int(g.height), g.width, sites);
    }
    const float stops = floatItem(reader.clipMetadata(), "hdr_stops_over", 0.0f);
    K7QSDK::ImageProcessingSettings asShot;
    const K7QSDK::ImageProcessingSettings* ips = job.imageProcessingSettings;
    if (!ips) {
        asShotSettings(items, clip.folder(), asShot);
        ips = &asShot;
    }
    const k7q::Vec3 white =
        developedWhite(developSettingsOf(*ips), sensorOf(items), clip.matchGains(), job.pixelType);
    const std::vector<float> blended =
        blendTracks(mosaic, extra, g, items, itemsX, stops, job.hdrProcessingSettings->Bias, white);
    return developInto(mosaic, g, items, nullptr, clip.matchGains(), clip.folder(), job, &blended);
}

} // namespace

k7q::DevelopSettings developSettingsOf(const K7QSDK::ImageProcessingSettings& s)
{
    // Only handles this library gave out are followed; anything else is ignored rather than read.
    const bool ours = s.Creative3DLut && LibraryState::instance().luts().contains(s.Creative3DLut);
    return developSettingsFromRecord(s, ours ? static_cast<const k7q::CubeLut*>(s.Creative3DLut) : nullptr,
                                     noteUnknownSetting);
}

void noteUnknownSetting(const char* what, int value)
{
    LibraryState::instance().noteUnknownSetting(what, value);
}

void asShotSettings(const k7q::MetadataSet& items, const std::string& folder,
                    K7QSDK::ImageProcessingSettings& out)
{
    // Every byte defined: the whole record goes into cache keys.
    std::memset(static_cast<void*>(&out), 0, sizeof out);
    new (&out) K7QSDK::ImageProcessingSettings();
    auto f = [&](const char* key, float& field) {
        if (const k7q::MetadataItem* it = items.find(key))
            field = it->asFloat();
    };
    if (const k7q::MetadataItem* it = items.find("clip_default_color_version"))
        out.ColorVersion = K7QSDK::ColorVersion(std::clamp<int>(int(it->asUInt()), 1, 3));
    f("white_balance_kelvin", out.Kelvin);
    f("white_balance_tint", out.Tint);
    f("exposure_compensation", out.ExposureCompensation);
    f("exposure_adjust", out.ExposureAdjust);
    f("digital_gain_red", out.GainR);
    f("digital_gain_green", out.GainG);
    f("digital_gain_blue", out.GainB);
    f("saturation", out.Saturation);
    f("contrast", out.Contrast);
    f("brightness", out.Brightness);
    if (const k7q::MetadataItem* it = items.find("iso"))
        out.ISO = it->asUInt();
    static const char* const kCurveKeys[10] = {
        "user_curve_black_x", "user_curve_black_y", "user_curve_low_x",  "user_curve_low_y",
        "user_curve_mid_x",   "user_curve_mid_y",   "user_curve_high_x", "user_curve_high_y",
        "user_curve_white_x", "user_curve_white_y"};
    for (int i = 0; i < 10; ++i)
        f(kCurveKeys[i], out.UserCurve[i]);
    if (const k7q::MetadataItem* it = items.find("gamma_curve"))
        out.GammaCurve = K7QSDK::ImageGammaCurve(int(it->asUInt()));
    if (const k7q::MetadataItem* it = items.find("color_space"))
        out.ColorSpace = K7QSDK::ImageColorSpace(int(it->asUInt()));
    const k7q::MetadataItem* enabled = items.find("3d_lut_enabled");
    const k7q::MetadataItem* lut = items.find("3d_lut");
    if (!folder.empty() && enabled && enabled->asUInt() == 1 && lut && !lut->text.empty() &&
        lut->text.find('/') == std::string::npos) {
        std::string error;
        if (const k7q::CubeLut* handle =
                LibraryState::instance().luts().load(folder + "/" + lut->text, error)) {
            out.Creative3DLut = const_cast<k7q::CubeLut*>(handle);
            out.Creative3DLutEnabled = true;
        }
    }
}

int decodeFrame(const ClipHandle& clip, unsigned long track, unsigned long frame,
                const K7QSDK::VideoDecodeJob* job)
{
    int status = K7QSDK::DecodeOK;
    const auto reader = frameReader(clip, track, frame, status);
    if (!reader)
        return status;
    const k7q::ImageTrackInfo& info = reader->imageTrack(unsigned(track));
    if (const int st = checkJob(job, info.width, info.height))
        return st;
    k7q::BufferPool<uint16_t>::Lease lease(LibraryState::instance().mosaicBuffers());
    std::vector<uint16_t>& mosaic = *lease;
    const k7q::ParallelFor parallel = poolParallelFor();
    const auto masks = clip.masks();
    const K7QSDK::HdrProcessingSettings* hdr = job->hdrProcessingSettings;
    if (hdr && hdr->BlendAlgorithm == K7QSDK::HdrMotionBlend && track == 0 && reader->imageTrackCount() > 1)
        return decodeBlended(*reader, frame, mosaic, parallel, *masks, clip, *job);
    k7q::BufferPool<uint8_t>::Lease blockData(LibraryState::instance().blockBuffers());
    k7q::DecodedBlockInfo block;
    if (const int st = readBlock(*reader, track, frame, *blockData, mosaic, &parallel, block))
        return st;
    // An R1 frame with no masked sites is decoded and developed band by band in one pass; masks need the
    // whole mosaic first.
    k7q::ImageBlockBands bands;
    const bool fused = maskedSites(*masks).empty() && bands.init(blockData->data(), block, mosaic.data(),
                                                                 mosaic.size()) == k7q::DecodeStatus::Ok;
    if (!fused) {
        if (const auto st = k7q::decodeImageBlock(blockData->data(), blockData->size(), mosaic.data(),
                                                  mosaic.size(), &block, &parallel);
            st != k7q::DecodeStatus::Ok)
            return notingDamage(*reader, track, frame, int(st));
    }
    k7q::MetadataSet items;
    if (const auto st = reader->frameMetadata(unsigned(track), frame, items); st != k7q::DecodeStatus::Ok)
        return int(st);
    if (!fused) {
        fillMetadata(job->metadata, items);
        return developInto(mosaic, block.geometry, items, masks.get(), clip.matchGains(), clip.folder(),
                           *job);
    }
    const int st = developInto(mosaic, block.geometry, items, nullptr, clip.matchGains(), clip.folder(), *job,
                               nullptr, &bands);
    if (st == K7QSDK::DecodeOK)
        fillMetadata(job->metadata, items);
    return notingDamage(*reader, track, frame, st);
}

int decodeBuffer(const void* data, unsigned long size, const K7QSDK::VideoDecodeJob* job)
{
    if (!data)
        return K7QSDK::DecodeInvalidBuffer;
    k7q::DecodedBlockInfo block;
    if (const auto st = k7q::inspectImageBlock(data, size, block); st != k7q::DecodeStatus::Ok)
        return int(st);
    if (const int st = checkJob(job, block.geometry.width, block.geometry.height))
        return st;
    k7q::BufferPool<uint16_t>::Lease lease(LibraryState::instance().mosaicBuffers());
    std::vector<uint16_t>& mosaic = *lease;
    if (!allocate(mosaic, size_t(block.geometry.width) * block.geometry.height))
        return K7QSDK::DecodeOutOfMemory;
    // A block in memory has no clip folder, so no camera LUT is looked up for it.
    k7q::ImageBlockBands bands;
    if (bands.init(data, block, mosaic.data(), mosaic.size()) == k7q::DecodeStatus::Ok) {
        const int st = developInto(mosaic, block.geometry, block.header.items, nullptr, {1, 1, 1},
                                   std::string(), *job, nullptr, &bands);
        if (st == K7QSDK::DecodeOK)
            fillMetadata(job->metadata, block.header.items);
        return st;
    }
    const k7q::ParallelFor parallel = poolParallelFor();
    if (const auto st = k7q::decodeImageBlock(data, size, mosaic.data(), mosaic.size(), &block, &parallel);
        st != k7q::DecodeStatus::Ok)
        return int(st);
    fillMetadata(job->metadata, block.header.items);
    return developInto(mosaic, block.geometry, block.header.items, nullptr, {1, 1, 1}, std::string(), *job);
}

int readMaskedMosaic(const ClipHandle& clip, unsigned long frame, MaskedMosaic& out)
{
    int status = K7QSDK::DecodeOK;
    const auto reader = frameReader(clip, 0, frame, status);
    if (!reader)
        return status;
    const k7q::ImageTrackInfo& info = reader->imageTrack(0);
    const k7q::ParallelFor parallel = poolParallelFor();
    k7q::DecodedBlockInfo block;
    if (const int st = decodeMosaic(*reader, 0, frame, out.samples, &parallel, block))
        return st;
    k7q::MetadataSet items;
    if (const auto st = reader->frameMetadata(0, frame, items); st != k7q::DecodeStatus::Ok)
        return int(st);
    const auto sites = maskedSites(*clip.masks());
    if (!sites.empty())
        k7q::applyPixelMasks(out.samples.data(), int(info.width), int(info.height), info.width, sites);
    out.view = {};
    out.view.samples = out.samples.data();
    out.view.width = int(block.geometry.width);
    out.view.height = int(block.geometry.height);
    out.view.stride = block.geometry.width;
    out.view.cfa = k7q::Cfa(block.geometry.cfa);
    levelsOf(items, block.geometry.bitDepth, out.view.black, out.view.white);
    out.sensor = sensorOf(items);
    return K7QSDK::DecodeOK;
}

uint64_t rawHandoffSize(const ClipHandle& clip)
{
    auto reader = clip.readerRef();
    if (!reader)
        return 0;
    return k7q::RawHandoff::sizeFor(reader->width(), reader->height());
}

int decodeRawHandoff(const ClipHandle& clip, unsigned long track, unsigned long frame, void* buffer,
                     unsigned long long bufferSize, void* metadata)
{
    int status = K7QSDK::DecodeOK;
    const auto reader = frameReader(clip, track, frame, status);
    if (!reader)
        return status;
    const k7q::ImageTrackInfo& info = reader->imageTrack(unsigned(track));
    if (!buffer || bufferSize < k7q::RawHandoff::sizeFor(info.width, info.height))
        return K7QSDK::DecodeInvalidBuffer;
    uint16_t* samples = k7q::RawHandoff::samples(buffer);
    k7q::DecodedBlockInfo block;
    // Async workers decode one frame each, so the mosaic is decoded on this thread alone.
    if (const auto st = reader->readMosaic(unsigned(track), frame, samples, size_t(info.width) * info.height,
                                           nullptr, &block);
        st != k7q::DecodeStatus::Ok)
        return int(st);
    k7q::MetadataSet items;
    if (const auto st = reader->frameMetadata(unsigned(track), frame, items); st != k7q::DecodeStatus::Ok)
        return int(st);
    const auto masks = clip.masks();
    const auto sites = maskedSites(*masks);
    if (!sites.empty())
        k7q::applyPixelMasks(samples, int(info.width), int(info.height), info.width, sites);
    k7q::RawHandoffHeader h;
    h.width = block.geometry.width;
    h.height = block.geometry.height;
    h.bitDepth = block.geometry.bitDepth;
    h.cfa = block.geometry.cfa;
    h.mono = block.geometry.cfa == 4;
    levelsOf(items, h.bitDepth, h.black, h.white);
    const k7q::SensorModel sensor = sensorOf(items);
    for (int c = 0; c < 3; ++c)
        h.response[c] = sensor.response[c];
    h.saturationLinear = sensor.saturationLinear;
    h.isoCalibration = sensor.isoCalibration;
    const k7q::Vec3 gains = clip.matchGains();
    for (int c = 0; c < 3; ++c)
        h.matchGains[c] = gains[c];
    h.frame = frame;
    k7q::RawHandoff::writeHeader(buffer, h);
    fillMetadata(metadata, items);
    return K7QSDK::DecodeOK;
}

} // namespace k7qlib
