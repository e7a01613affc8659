/*
 * Counts the colour levels of a decoded frame on a worker thread and turns the counts into
 * drawable histogram and waveform data. A caller sets the image and scale, then starts the thread;
 * run() checks the frame, extract() fills both structures under their mutexes, and two signals
 * hand out pointers to them. The structures are reused by the next run, so receivers must lock
 * them while reading. The image members have no lock, hence setImage() must not be called during a
 * run.
 */
#include "ui/tools/scopes/ImageAnalyzer.h"

#include "core/Logger.h"
#include "core/ThreadName.h"
#include "frames/TovaZarnImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Levels
{
    unsigned r, g, b;
};

// The three 8-bit levels of the pixel at p; false for pixel types the scopes do not read.
inline bool readLevels(ZarnImage::PixelType type, unsigned char const* p, Levels& out)
{
    switch (type) {
    case ZarnImage::RGB16I: {
        std::uint16_t s[3];
        // Copied byte by byte because p need not be aligned for 16-bit access.
        std::memcpy(s, p, sizeof s);
        // Keeps the high byte of each sample, so 0xABCD counts as level 0xAB.
        out = {unsigned(s[0]) >> 8, unsigned(s[1]) >> 8, unsigned(s[2]) >> 8};
        return true;
    }
    case ZarnImage::BGRA8:
    case ZarnImage::BGR8:
        // Blue comes first in memory, so the bytes are picked in reverse order.
        out = {p[2], p[1], p[0]};
        return true;
    case ZarnImage::RGB10:
        // Three 10-bit samples are packed from the top bit down, and the upper eight bits of each
        // are kept. Red is the whole first byte; green joins the low six bits of the second byte
        // with the top two of the third; blue joins the low four bits of the third with the top
        // four of the fourth.
        out = {p[0], unsigned((p[1] & 0x3F) << 2) | unsigned(p[2] >> 6),
               unsigned((p[2] & 0x0F) << 4) | unsigned(p[3] >> 4)};
        return true;
    default:
        return false;
    }
}

} // namespace

ImageAnalyzer::ImageAnalyzer(QObject* parent) : QThread(parent)
{
    // The signals are emitted on the worker thread and queued to GUI objects, which requires their
    // argument types to be registered.
    qRegisterMetaType<HistogramData*>("HistogramData*");
    qRegisterMetaType<WaveformData*>("WaveformData*");
    qRegisterMetaType<HistogramScale>("HistogramScale");
    histogramData.owner = this;
    waveformData.owner = this;
}

ImageAnalyzer::~ImageAnalyzer()
{
    // Signals are blocked first so that a run still ending cannot announce data that is about to
    // be destroyed. wait() then keeps the structures alive until the thread has stopped writing
    // them.
    blockSignals(true);
    cancelRequested = true;
    wait();
}

void ImageAnalyzer::setImage(boost::shared_ptr<TOVA::TovaZarnImage> newImage, bool newSubsample,
                             QSize const& newReferenceSize)
{
    image = std::move(newImage);
    subsample = newSubsample;
    referenceSize = newReferenceSize;
}

void ImageAnalyzer::setHistogramScale(HistogramScale scale)
{
    histogramScale = scale;
}

void ImageAnalyzer::cancel()
{
    cancelRequested = true;
}

int ImageAnalyzer::columnStep(int width, bool subsample)
{
    if (!subsample)
        return 1;
    // A 1920 pixel wide frame takes every 2nd pixel, 3840 every 4th and 4096 every 8th; exactly
    // 1000 still takes each one.
    return width > 4000 ? 8 : width > 2000 ? 4 : width > 1000 ? 2 : 1;
}

// For a 1920x1080 frame of four bytes per pixel in 960 columns, the density is 1, bytes / 4 is
// 2073600, q is about 8.47 and the gain about 3.76. More pixels per column give a lower gain.
float ImageAnalyzer::waveformGain(std::uint64_t bytes, int columns)
{
    // Not monotonic in the column count; kept as the scopes have always drawn it.
    float const density = columns <= 500    ? 2.0f
                          : columns <= 1000 ? 1.0f
                          : columns <= 2000 ? 1.6f
                          : columns <= 3000 ? 1.2f
                          : columns <= 4000 ? 0.8f
                                            : 0.4f;
    float const perDensity = float(bytes / 4) / density;
    float const q = float(double(perDensity) / (double(columns) * 255.0));
    return 255.0f / (8.0f * q);
}

void ImageAnalyzer::run()
{
    VOS::thread_setname("ImageAnalyzer");
    cancelRequested = false;
    // The local reference keeps the frame alive for the whole run.
    boost::shared_ptr<TOVA::TovaZarnImage> const source = image;
    // Leaving here emits no data signals, but QThread still emits finished(), so a caller waiting
    // for that is not stuck.
    if (!source || cancelRequested || source->isDecoding() || !source->isDecodeOk())
        return;
    extract(*source);
    image.reset();
    emit histogramDataReady(&histogramData);
    emit waveformDataReady(&waveformData);
}

void ImageAnalyzer::extract(TOVA::TovaZarnImage& source)
{
    unsigned long bufferSize = 0;
    auto const* buffer = reinterpret_cast<unsigned char const*>(source.getDecodeBuffer(bufferSize));
    ZarnImage::PixelType const type = source.getPixelType();
    int const width = source.getImageWidth();
    int const height = source.getImageHeight();
    if (!buffer || width <= 0 || height <= 0)
        return;
    // 64-bit arithmetic keeps the byte count of large frames from overflowing an int.
    std::uint64_t const bpp = ZarnImage::getBytesPerChannel(type) * ZarnImage::getNumChannels(type);
    std::uint64_t const bytes = std::uint64_t(width) * std::uint64_t(height) * bpp;
    if (bufferSize < bytes) {
        Logger::Instance().log(
            Logger::LevelError,
            "ImageAnalyzer: the %dx%d image needs %llu bytes, its buffer holds %lu; not analysed", width,
            height, static_cast<unsigned long long>(bytes), bufferSize);
        return;
    }

    int const step = columnStep(width, subsample);
    // The remainder is dropped: a width of 1921 with step 2 gives 960 columns.
    int const columns = width / step;
    std::size_t const cells = std::size_t(columns) * 256;
    std::vector<std::uint32_t> columnR(cells, 0), columnG(cells, 0), columnB(cells, 0);
    std::uint32_t wholeR[256] = {}, wholeG[256] = {}, wholeB[256] = {};

    // Both locks are held to the end of the function, so a view cannot read half-updated data.
    // Code that takes both must keep this order to avoid a deadlock.
    QMutexLocker histogramLock(&histogramData.mutex);
    QMutexLocker waveformLock(&waveformData.mutex);

    // The grid depends on the column count alone, so it is rebuilt just when that changes. Both
    // coordinates stay within 0 to 1, with 1 excluded.
    if (waveformData.positions.size() != cells * 2) {
        waveformData.positions.resize(cells * 2);
        waveformData.pointCount = cells;
        float const reciprocal = 1.0f / float(columns);
        for (int level = 0; level < 256; ++level) {
            for (int column = 0; column < columns; ++column) {
                std::size_t const p = std::size_t(level) * std::size_t(columns) + std::size_t(column);
                waveformData.positions[2 * p] = float(column) * reciprocal;
                waveformData.positions[2 * p + 1] = float(level) / 256.0f;
            }
        }
    }
    waveformData.values.resize(waveformData.pointCount * 3);

    // One run of pixels in raster order: the column index wraps per sample, not per row, so a width that
    // is no multiple of the step shifts later rows' samples across the columns.
    Levels levels{};
    std::uint64_t const stride = std::uint64_t(step) * bpp;
    // A zero pixel size would make the stride zero and the loop endless.
    if (bpp > 0) {
        int column = 0;
        for (std::uint64_t offset = 0; offset < bytes; offset += stride) {
            if (readLevels(type, buffer + offset, levels)) {
                ++wholeR[levels.r];
                ++wholeG[levels.g];
                ++wholeB[levels.b];
                std::size_t const base = std::size_t(column) * 256;
                ++columnR[base + levels.r];
                ++columnG[base + levels.g];
                ++columnB[base + levels.b];
            }
            if (++column == columns)
                column = 0;
        }
    }

    waveformData.gain = waveformGain(bytes, columns);
    float* values = waveformData.values.data();
    // Reorders the counts from column by column to level by level, matching the positions. With
    // 960 columns, point 1925 is level 2 of column 5 and reads cell 5 * 256 + 2 = 1282.
    for (std::uint64_t p = 0; p < waveformData.pointCount; ++p) {
        std::size_t const level = std::size_t(p / std::uint64_t(columns));
        std::size_t const cell = std::size_t(p % std::uint64_t(columns)) * 256 + level;
        values[3 * p] = float(columnR[cell]);
        values[3 * p + 1] = float(columnG[cell]);
        values[3 * p + 2] = float(columnB[cell]);
    }

    float normaliser = 0;
    int const scale = histogramScale;
    // The bin sum equals the number of counted samples, so 960x1080 samples give 1036800 / 256 * 4
    // = 16200.
    if (scale == ScaleAverage) {
        float sum = 0;
        for (int bin = 0; bin < 256; ++bin)
            sum = float(sum + (double(wholeR[bin]) + double(wholeG[bin]) + double(wholeB[bin])) / 3.0);
        normaliser = sum * (1.0f / 256.0f) * 4.0f;
    } else if (scale == ScalePeak) {
        std::uint32_t peak = 0;
        for (int bin = 0; bin < 256; ++bin)
            peak = std::max({peak, wholeR[bin], wholeG[bin], wholeB[bin]});
        normaliser = float(peak);
    }
    // Nothing counted (or no known scale): a zero scale, which the views take as nothing to draw.
    histogramData.scale = normaliser > 0 ? 1.0f / normaliser : 0.0f;
    // The points keep raw counts; the views apply the scale when drawing.
    for (int bin = 0; bin < 256; ++bin) {
        histogramData.points[0][bin] = {float(bin), float(wholeR[bin])};
        histogramData.points[1][bin] = {float(bin), float(wholeG[bin])};
        histogramData.points[2][bin] = {float(bin), float(wholeB[bin])};
    }

    if (normaliser > 0) {
        float const sampled = float(std::int64_t(columns) * height);
        // Multiplied as unsigned because the wrap-around of (-1, -1) is then well defined.
        std::int32_t const reference =
            std::int32_t(std::uint32_t(referenceSize.width()) * std::uint32_t(referenceSize.height()));
        // (-1, -1), no clip, gives 1; an empty size would divide by zero and is taken the same way.
        float const share = sampled / float(reference != 0 ? reference : 1);
        // Levels 254 and 255 both count as clipped highlights, but just level 0 as clipped shadow.
        // That makes six bins against three, hence the divisors below, which turn the sums into a
        // mean per bin.
        float const high = float(std::uint64_t(wholeR[254]) + wholeG[254] + wholeB[254] + wholeR[255] +
                                 wholeG[255] + wholeB[255]);
        float const low = float(std::uint64_t(wholeR[0]) + wholeG[0] + wholeB[0]);
        histogramData.highClip = high / 6.0f / normaliser * share;
        histogramData.lowClip = low / 3.0f / normaliser * share;
    } else {
        histogramData.highClip = 0;
        histogramData.lowClip = 0;
    }
}
