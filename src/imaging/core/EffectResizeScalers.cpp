// The two CPU scalers behind Effect::Resize::applyCPU, for each channel type.
#include "core/Logger.h"
#include "imaging/core/BilinearScaler.h"
#include "imaging/core/EffectCaches.h"
#include "imaging/core/EffectContext.h"
#include "imaging/core/EffectResize.h"
#include "imaging/core/EffectUtils.h"
#include "imaging/core/EffectWorkerThreads.h"
#include "imaging/core/FilterRows.h"

#include <Imath/half.h>
#include <algorithm>
#include <boost/function.hpp>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <type_traits>
#include <vector>
#include <xmmintrin.h>

namespace Effect {

namespace {

// The largest finite value of a 16-bit half; anything clamped to it stays finite when it is
// stored.
constexpr float kHalfMax = 65504.0f;
// Added before taking log10 and subtracted after the power, so a sample of zero has a finite
// logarithm. With weights that sum to 1, all-zero taps come back as zero.
constexpr float kLogOffset = 0.0108f;

// How each channel type reads into float, where its output range lies, and how it stores.
template <typename T> struct Pixel
{
    // True when one element holds the whole pixel. Such a type has no separate alpha element, and
    // copying a pixel means copying one element instead of three.
    static constexpr bool packed = false;
    // The three colours are taken from consecutive elements, and a fourth element is never
    // touched.
    static void read(const T* p, float* v)
    {
        for (int c = 0; c < 3; ++c)
            v[c] = static_cast<float>(p[c]);
    }
    // Only declared here: the limits and the opaque value come from the specialisations below, so
    // a new channel type has to supply its own.
    static float lowest(bool restricted);
    static float highest(bool restricted);
    // The cast truncates (200.9 is stored as 200 in a byte) and checks no range. Callers clamp
    // first, because converting a float outside the integer type's range is undefined.
    static void store(T* p, const float* v)
    {
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<T>(v[c]);
    }
    // The three channels as lanes 0 to 2 of a vector, and back.
    static __m128 lanes(const T* p)
    {
        float v[3];
        read(p, v);
        return _mm_set_ps(0.0f, v[2], v[1], v[0]);
    }
    // The same lanes from a load that may read one element past the pixel.
    static __m128 wideLanes(const T* p) { return lanes(p); }
    // Goes through an aligned array because _mm_store_ps requires 16-byte alignment; lane 3 is
    // dropped by store.
    static void storeLanes(T* p, __m128 v)
    {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        store(p, f);
    }
    // Black is the bottom of the output range, for example 16 for restricted bytes. The two float
    // types override this, since their lowest is a large negative number.
    static T blackSample(bool restricted) { return static_cast<T>(lowest(restricted)); }
    static void storeBlack(T* p, bool restricted)
    {
        for (int c = 0; c < 3; ++c)
            p[c] = blackSample(restricted);
    }
    static T opaque();
};

// The most negative finite float, so clamping to this range changes only infinities. FLT_MIN would
// be wrong here, as it is a small positive number.
template <> float Pixel<float>::lowest(bool)
{
    return -FLT_MAX;
}
template <> float Pixel<float>::highest(bool)
{
    return FLT_MAX;
}
// Lane 3 receives whatever follows the pixel, so four elements must be readable from p; scaleRow
// checks this before choosing the wide load.
template <> __m128 Pixel<float>::wideLanes(const float* p)
{
    return _mm_loadu_ps(p);
}
template <> float Pixel<float>::opaque()
{
    return 1.0f;
}
template <> Imath::half Pixel<Imath::half>::blackSample(bool)
{
    return Imath::half(0.0f);
}
template <> float Pixel<float>::blackSample(bool)
{
    return 0.0f;
}
template <> float Pixel<Imath::half>::lowest(bool)
{
    return -kHalfMax;
}
template <> float Pixel<Imath::half>::highest(bool)
{
    return kHalfMax;
}
template <> Imath::half Pixel<Imath::half>::opaque()
{
    return Imath::half(1.0f);
}
template <> void Pixel<Imath::half>::store(Imath::half* p, const float* v)
{
    for (int c = 0; c < 3; ++c)
        p[c] = Imath::half(v[c]); // round to nearest, ties to even
}
template <> float Pixel<unsigned char>::lowest(bool restricted)
{
    return restricted ? 16.0f : 0.0f;
}
template <> float Pixel<unsigned char>::highest(bool restricted)
{
    return restricted ? 235.0f : 255.0f;
}
template <> unsigned char Pixel<unsigned char>::opaque()
{
    return 255;
}
// The byte limits multiplied by 257, the factor that takes 255 to 65535: 16 * 257 = 4112 and 235 *
// 257 = 60395.
template <> float Pixel<unsigned short>::lowest(bool restricted)
{
    return restricted ? 4112.0f : 0.0f;
}
template <> float Pixel<unsigned short>::highest(bool restricted)
{
    return restricted ? 60395.0f : 65535.0f;
}
template <> unsigned short Pixel<unsigned short>::opaque()
{
    return 65535;
}
template <> __m128 Pixel<unsigned short>::lanes(const unsigned short* p)
{
    // Red and green in one 32-bit load, blue inserted: no read past the pixel.
    std::uint32_t redGreen;
    // memcpy because p is only aligned for 16-bit access. Red lands in the low half and so ends up
    // in lane 0.
    std::memcpy(&redGreen, p, sizeof redGreen);
    const __m128i samples = _mm_insert_epi16(_mm_cvtsi32_si128(static_cast<int>(redGreen)), p[2], 2);
    // Interleaving with zeros widens without a sign, so 65535 stays 65535 and does not turn into
    // -1.
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(samples, _mm_setzero_si128()));
}
template <> __m128 Pixel<unsigned short>::wideLanes(const unsigned short* p)
{
    // Loads eight bytes, which is one element more than the three colours; lane 3 then holds that
    // fourth element.
    const __m128i samples = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(samples, _mm_setzero_si128()));
}
template <> void Pixel<unsigned short>::storeLanes(unsigned short* p, __m128 v)
{
    // Truncates as the scalar cast does, keeping the low 16 bits of each integer (so even a NaN lands
    // where the cast puts it). The unsigned values are packed with the signed pack about a bias of 32768
    // (no unsigned 32-to-16 pack before SSE4.1), then written as 4 + 2 bytes, never past the pixel.
    const __m128i low16 = _mm_and_si128(_mm_cvttps_epi32(v), _mm_set1_epi32(0xFFFF));
    const __m128i bias = _mm_set1_epi32(32768);
    // Traced for the extremes: 65535 - 32768 = 32767 fits the signed pack, and flipping the top
    // bit gives 65535 again; 0 becomes -32768 and flips back to 0. Without the bias the signed
    // pack would saturate everything above 32767.
    const __m128i packed = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(low16, bias), bias),
                                         _mm_set1_epi16(static_cast<short>(0x8000)));
    const std::uint32_t redGreen = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
    std::memcpy(p, &redGreen, sizeof redGreen);
    p[2] = static_cast<unsigned short>(_mm_extract_epi16(packed, 2));
}

// One big-endian word of three 10-bit components per pixel, handled on the 16-bit scale.
template <> struct Pixel<unsigned int>
{
    static constexpr bool packed = true;
    // Shifting by 6 puts a 10-bit code on the 16-bit scale, so 1023 reads as 65472 and the filters
    // can use the same limits as for unsigned short.
    static void read(const unsigned int* p, float* v)
    {
        std::uint32_t r, g, b;
        Utils::unpackRGB10(*p, r, g, b);
        v[0] = static_cast<float>(r << 6);
        v[1] = static_cast<float>(g << 6);
        v[2] = static_cast<float>(b << 6);
    }
    static float lowest(bool restricted) { return restricted ? 4112.0f : 0.0f; }
    static float highest(bool restricted) { return restricted ? 60395.0f : 65535.0f; }
    // Drops the six low bits that read added: 65535 >> 6 is 1023. The values must already be
    // clamped, since a larger one would no longer fit ten bits.
    static void store(unsigned int* p, const float* v)
    {
        *p = Utils::packRGB10(static_cast<std::uint32_t>(v[0]) >> 6, static_cast<std::uint32_t>(v[1]) >> 6,
                              static_cast<std::uint32_t>(v[2]) >> 6);
    }
    // Code 64 is what store makes of the restricted lower limit, 4112 >> 6 = 64, so borders match
    // the darkest picture value.
    static void storeBlack(unsigned int* p, bool restricted)
    {
        *p = restricted ? Utils::packRGB10(64, 64, 64) : 0u;
    }
    static __m128 lanes(const unsigned int* p)
    {
        float v[3];
        read(p, v);
        return _mm_set_ps(0.0f, v[2], v[1], v[0]);
    }
    static __m128 wideLanes(const unsigned int* p) { return lanes(p); }
    static void storeLanes(unsigned int* p, __m128 v)
    {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        store(p, f);
    }
    static unsigned int opaque() { return 65535u; }
};

// Selects the arithmetic of a filter pass and, for the float types, its clamping. Plain sums
// channel by channel and obeys the separate PPP flag; SSE never does the log-domain repair; PPPSSE
// has it on whatever the flag says.
enum class Variant
{
    Plain,
    SSE,
    PPPSSE
};

// The horizontal copy's range: nothing below 0, nothing above the type's highest.
template <typename T> void copyClamp(float* v, bool restricted)
{
    float lo = Pixel<T>::lowest(restricted);
    float hi = Pixel<T>::highest(restricted);
    // The integer types already have a lower limit of 0 or above. The float types would otherwise
    // let negatives through, as their lowest is the negative maximum.
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, Imath::half>)
        lo = 0.0f;
    // std::clamp returns a NaN unchanged, because both of its comparisons are false.
    for (int c = 0; c < 3; ++c)
        v[c] = std::clamp(v[c], lo, hi);
}

// The vertical pass's range, which for the float types depends on the pass variant.
template <typename T> void verticalClamp(float* v, Variant variant, bool ppp, bool restricted)
{
    float lo = Pixel<T>::lowest(restricted);
    float hi = Pixel<T>::highest(restricted);
    // Float output is left as summed in the vector variants, negatives included. The plain variant
    // clamps, but without PPP that only replaces infinities with the largest finite values.
    if constexpr (std::is_same_v<T, float>) {
        if (variant != Variant::Plain)
            return;
        if (ppp)
            lo = 0.0f;
    } else if constexpr (std::is_same_v<T, Imath::half>) {
        // Half keeps negative results unless the log-domain repair is active. In the other cases
        // only the finite range of the type applies.
        if ((variant == Variant::Plain && ppp) || variant == Variant::PPPSSE)
            lo = 0.0f;
    }
    for (int c = 0; c < 3; ++c)
        v[c] = std::clamp(v[c], lo, hi);
}

// The single place that decides on the repair, used by both passes so that they agree for a given
// variant and flag.
bool usesLogDomain(Variant variant, bool ppp)
{
    return variant == Variant::PPPSSE || (variant == Variant::Plain && ppp);
}

// One output sample of a filter pass: the weighted sum over the taps, redone in the log domain when
// it went negative and the log-domain repair is on. The vector variants sum the three channels as one
// four-lane vector (lane 3 is ignored); without fused multiply-add both give the same values.
// Taps of sources shorter than the filter's reach are held to the last sample, so no tap reads outside.
template <typename Read, typename Load>
void filterSample(const ResizeFilter::WEIGHTS& weights, int row, Variant variant, bool logDomain,
                  std::int32_t lastOffset, Read readTap, Load loadLanes, float* s)
{
    const std::int32_t* offsets = weights.indexRows[row];
    const float* w = weights.weightRows[row];
    // The table may name samples beyond the picture. With ten pixels at stride 4, lastOffset is
    // 36, so a tap at offset 40 reads pixel 9 again and one at -4 reads pixel 0. lastOffset must
    // not be negative, so the cropped frame needs at least one sample on this axis.
    auto offset = [&](int j) { return std::clamp(offsets[j], 0, lastOffset); };
    float p[3];
    if (variant == Variant::Plain) {
        s[0] = s[1] = s[2] = 0.0f;
        for (int j = 0; j < weights.taps; ++j) {
            readTap(offset(j), p);
            for (int c = 0; c < 3; ++c)
                s[c] += w[j] * p[c];
        }
    } else {
        __m128 sum = _mm_setzero_ps();
        // Multiply and add stay separate and run in tap order, as in the scalar branch, which is
        // what keeps the rounding of both branches the same.
        for (int j = 0; j < weights.taps; ++j)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w[j]), loadLanes(offset(j))));
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, sum);
        std::copy(lanes, lanes + 3, s);
    }
    // One negative channel is enough to recompute all three, so the colours of a pixel always come
    // from the same formula.
    if (logDomain && (s[0] < 0.0f || s[1] < 0.0f || s[2] < 0.0f)) {
        float l[3] = {0.0f, 0.0f, 0.0f};
        for (int j = 0; j < weights.taps; ++j) {
            readTap(offset(j), p);
            // Negative taps are raised to zero first, which keeps the argument of log10 at
            // kLogOffset or above.
            for (int c = 0; c < 3; ++c)
                l[c] += w[j] * std::log10(std::max(p[c], 0.0f) + kLogOffset);
        }
        // The power is never negative, so the result cannot fall below -kLogOffset. It can still
        // be slightly under zero, and the callers' clamping deals with that.
        for (int c = 0; c < 3; ++c)
            s[c] = std::pow(10.0f, l[c]) - kLogOffset;
    }
}

// Counts in elements of T and assumes rows without padding between them. The widening to long long
// comes before the multiplication, so the offset of a large image does not overflow int.
template <typename T> T* destinationPixel(const ImageBufferSettings& b, T* dst, int x, int y)
{
    return dst + static_cast<long long>(y) * b.dstWidth * b.dstPixelStride +
           static_cast<long long>(x) * b.dstPixelStride;
}

// Alpha is written only for four-channel destinations, at three channel strides from the pixel.
// Source alpha is not carried over; the scaled picture and its borders are both opaque.
template <typename T> void writeOpaque(const ImageBufferSettings& b, T* pixel)
{
    if constexpr (!Pixel<T>::packed) {
        if (b.dstChannels == 4)
            pixel[3 * b.dstChannelStride] = Pixel<T>::opaque();
    }
}

template <typename T> void writeBlack(const ImageBufferSettings& b, T* pixel, bool restricted)
{
    Pixel<T>::storeBlack(pixel, restricted);
    writeOpaque(b, pixel);
}

template <typename T> void writeColour(const ImageBufferSettings& b, T* pixel, const float* v)
{
    Pixel<T>::store(pixel, v);
    writeOpaque(b, pixel);
}

// x and y count from the corner of the crop. With a source 100 wide, stride 4 and a crop at (2,
// 1), pixel (0, 0) is at element (1 * 100 + 2) * 4 = 408.
template <typename T> const T* sourcePixel(const ImageBufferSettings& b, const T* src, int x, int y)
{
    return src + ((static_cast<long long>(b.cropY) + y) * b.srcWidth + b.cropX + x) * b.srcPixelStride;
}

// Runs every record's worker on the threads the context's caches keep, the first on the caller.
template <typename Record> void runWorkers(const Context& context, std::vector<Record>& records,
                                           void (*worker)(Record*))
{
    // The task refers to the caller's records and does not copy them, so they have to stay alive
    // and must not be resized until the run is over.
    const auto task = [&](int k) { worker(&records[static_cast<std::size_t>(k)]); };
    if (context.caches) {
        context.caches->workerThreads().run(static_cast<int>(records.size()), task);
        return;
    }
    // A context without caches gets a set of threads that lasts for this one call.
    WorkerThreads threads;
    threads.run(static_cast<int>(records.size()), task);
}

template <typename T> void horizontalPass(Resize::FilterScalarThreadData* d, Variant variant)
{
    const ImageBufferSettings& b = d->context->bufferSettings;
    const T* src = static_cast<const T*>(b.srcBuffer(-1));
    const bool logDomain = usesLogDomain(variant, d->pppEnabled);
    // offsetX is negative when the scaled picture is wider than the destination and overhangs on
    // the left; output then starts at column 0, part of the way into the table.
    const int first = std::max(d->offsetX, 0);
    const int last = b.dstWidth - d->padX;
    // Thread k takes rows k, k + n, k + 2n and so on. The threads therefore never write the same
    // intermediate pixel and need no lock.
    for (int r = d->threadIndex; r < d->frameHeightCrop; r += d->threadCount) {
        const T* row = sourcePixel(b, src, 0, r);
        for (int i = first; i < last; ++i) {
            float s[3] = {0.0f, 0.0f, 0.0f};
            // The row of the weight table for this column. With offsetX = -20, destination column
            // 0 uses table row 20; with offsetX = 100, column 100 uses row 0.
            const int w = i - d->offsetX;
            if (d->weights->taps > 0 && w >= 0 && w < d->weights->count)
                filterSample(
                    *d->weights, w, variant, logDomain, (d->frameWidthCrop - 1) * b.srcPixelStride,
                    [row](std::int32_t o, float* p) { Pixel<T>::read(row + o, p); },
                    [row](std::int32_t o) {
                        // Reads just the three colours, as a four-element load could run past the
                        // end of the source at its last pixel.
                        float p[3];
                        Pixel<T>::read(row + o, p);
                        return _mm_set_ps(0.0f, p[2], p[1], p[0]);
                    },
                    s);
            // Stored transposed: the pixels of one destination column lie next to each other,
            // frameHeightCrop of them. The vertical pass can then walk a column through
            // consecutive memory.
            float* out = d->intermediate +
                         (static_cast<long long>(i) * d->frameHeightCrop + r) * d->intermediateStride;
            // Undershoot from negative filter weights is cut here, but overshoot is kept until the
            // vertical step applies the upper limit.
            for (int c = 0; c < 3; ++c)
                out[c] = std::max(s[c], 0.0f);
        }
    }
}

template <typename T> void verticalPass(Resize::FilterScalarThreadData* d, Variant variant)
{
    const ImageBufferSettings& b = d->context->bufferSettings;
    T* dst = static_cast<T*>(b.dstBuffer(-1));
    const bool restricted = d->context->isSMPTERestricted;
    const bool logDomain = usesLogDomain(variant, d->pppEnabled);
    // Float slots from one destination column to the next, matching the layout that the horizontal
    // step writes.
    const long long columnLength = static_cast<long long>(d->intermediateStride) * d->frameHeightCrop;
    // Columns are dealt out in turn, so each destination pixel has exactly one writer. A column
    // needs the intermediate pixels of all cropped rows, which is why the horizontal step must be
    // finished before any of these threads start.
    for (int t = d->threadIndex; t < b.dstWidth; t += d->threadCount) {
        // The same column range that the horizontal step fills, so border columns of the
        // intermediate, which it leaves unwritten, are not used as picture.
        const bool imageColumn = d->offsetX <= t && t < b.dstWidth - d->padX;
        const float* column = d->intermediate + t * columnLength;
        const int first = std::max(d->offsetY, 0);
        const int last = b.dstHeight - d->padY;
        for (int i = 0; i < b.dstHeight; ++i) {
            T* pixel = destinationPixel(b, dst, t, i);
            const int w = i - d->offsetY;
            // Covers the borders on all four sides as well as rows with no entry in the table.
            // These pixels are still written, so no old content shows through.
            if (!imageColumn || i < first || i >= last || d->weights->taps <= 0 || w < 0 ||
                w >= d->weights->count) {
                writeBlack(b, pixel, restricted);
                continue;
            }
            float s[3];
            // The intermediate's slack makes a four-float load at its last pixel safe.
            filterSample(
                *d->weights, w, variant, logDomain, (d->frameHeightCrop - 1) * d->intermediateStride,
                [column](std::int32_t o, float* p) { std::copy(column + o, column + o + 3, p); },
                [column](std::int32_t o) { return _mm_loadu_ps(column + o); }, s);
            // Has to come before writeColour, because the integer stores cast without a range
            // check.
            verticalClamp<T>(s, variant, d->pppEnabled, restricted);
            writeColour(b, pixel, s);
        }
    }
}

// The filter scaler along rows, for both axes filtered without the log-domain repair: each band of
// output rows filters its source rows into a ring of row-major float rows per worker and sums them down
// at once. Same sums as the passes above.
struct RowPassData
{
    // One record per worker. The tap tables, the context and the band split are shared by pointer;
    // only self differs, and it selects the worker's part of rings.
    const Context* context;
    const FilterRows::Taps* across;
    const FilterRows::Taps* down;
    float* rings;       // ringRows rows of rowStride floats for each worker
    int ringRows;
    long long rowStride; // floats per intermediate row
    int frameWidthCrop, frameHeightCrop;
    int padX, padY, offsetX, offsetY;
    Variant variant;
    FilterRows::BandSplit* bands;
    int self; // the worker
};

// Rows in one unit of work. The number of bands is derived from it by rounding up, so the last
// band may be shorter.
constexpr int kFusedBandRows = 8;

// A row of n samples as float, as Pixel<T>::read gives each.
template <typename T> void readRow(const T* in, int n, float* out)
{
    // n counts samples and not pixels, so callers pass three times the width, and the samples must
    // be contiguous.
    if constexpr (std::is_same_v<T, unsigned short>)
        FilterRows::readUnsigned16(in, n, out);
    else
        for (int e = 0; e < n; ++e)
            out[e] = static_cast<float>(in[e]);
}

// A row of n clamped samples stored as verticalClamp and Pixel<T>::store do one pixel at a time.
template <typename T> void storeRow(float* sums, int n, bool restricted, Variant variant, T* out)
{
    if constexpr (std::is_same_v<T, unsigned short>) {
        FilterRows::storeUnsigned16(sums, n, Pixel<T>::lowest(restricted), Pixel<T>::highest(restricted), out);
    } else {
        // Three samples at a time, because clamping and storing work on whole pixels. The PPP
        // argument is fixed to false, since this route is taken only with PPP off.
        for (int e = 0; e + 3 <= n; e += 3) {
            verticalClamp<T>(sums + e, variant, false, restricted);
            Pixel<T>::store(out + e, sums + e);
        }
    }
}

template <typename T> void fusedRowPass(RowPassData* d)
{
    const ImageBufferSettings& b = d->context->bufferSettings;
    const T* src = static_cast<const T*>(b.srcBuffer(-1));
    T* dst = static_cast<T*>(b.dstBuffer(-1));
    const bool restricted = d->context->isSMPTERestricted;
    const int firstColumn = std::max(d->offsetX, 0);
    // Held to at least firstColumn, so padding wider than the destination gives an empty range and
    // not a negative element count.
    const int lastColumn = std::max(firstColumn, b.dstWidth - d->padX);
    // The output columns whose sample lies in the table; the others of [first, last) hold zero.
    const int filteredBegin = std::clamp(d->offsetX, firstColumn, lastColumn);
    // With offsetX 100, a table of 1720 samples and lastColumn 1820, the filtered range is 100 to
    // 1820. A shorter table ends it earlier, and the columns left over are zeroed below.
    const int filteredEnd = std::clamp(d->offsetX + d->across->count, filteredBegin, lastColumn);
    const int firstRow = std::max(d->offsetY, 0), lastRow = b.dstHeight - d->padY;
    const int elements = 3 * (lastColumn - firstColumn);
    // The extra float leaves room for a four-float load at the last pixel, which starts three
    // floats before the end of the samples.
    std::vector<float> row(static_cast<std::size_t>(d->frameWidthCrop) * 3 + 1, 0.0f);
    std::vector<float> sums(static_cast<std::size_t>(elements) + 1);
    // Each worker owns ringRows consecutive rows: with seven rows per ring, worker 2 starts at row
    // 14 of the shared block. Nothing in a ring is seen by another worker, so filtered rows need
    // no locking.
    const FilterRows::Ring ring{d->rings + static_cast<long long>(d->self) * d->ringRows * d->rowStride,
                                d->ringRows, d->rowStride};
    // Produces one intermediate row from one cropped source row. Positions in out are absolute
    // destination columns times three, so emit can address a row without knowing the offset.
    const auto filter = [&](int r, float* out) {
        const T* in = sourcePixel(b, src, 0, r);
        // Tightly packed RGB is converted as one run of samples. With a wider stride the colours
        // are gathered pixel by pixel, which leaves alpha out of the float row.
        if (b.srcPixelStride == 3)
            readRow(in, 3 * d->frameWidthCrop, row.data());
        else
            for (int x = 0; x < d->frameWidthCrop; ++x)
                Pixel<T>::read(in + static_cast<long long>(x) * b.srcPixelStride, row.data() + 3 * x);
        // max(0, v) as std::max(v, 0.0f): a NaN stays.
        FilterRows::horizontal(row.data(), *d->across, filteredBegin - d->offsetX, filteredEnd - d->offsetX,
                               out + 3 * filteredBegin, [](__m128 v) { return _mm_max_ps(_mm_setzero_ps(), v); });
        // After the samples: the last one wrote a float into the column that follows it.
        std::fill(out + 3 * firstColumn, out + 3 * filteredBegin, 0.0f);
        // Clears the columns without a table entry. Ring rows are reused, so these would otherwise
        // show values from an earlier row. The spare floats in rowStride take the extra write when
        // filteredEnd is the destination's right edge.
        std::fill(out + 3 * filteredEnd, out + 3 * lastColumn, 0.0f);
    };
    const auto emit = [&](int i, const FilterRows::Ring* rows) {
        auto pixel = [&](int t) { return destinationPixel(b, dst, t, i); };
        // A null ring marks a row above or below the picture, which becomes black over its full
        // width.
        if (!rows) {
            for (int t = 0; t < b.dstWidth; ++t)
                writeBlack(b, pixel(t), restricted);
            return;
        }
        for (int t = 0; t < firstColumn; ++t)
            writeBlack(b, pixel(t), restricted);
        for (int t = lastColumn; t < b.dstWidth; ++t)
            writeBlack(b, pixel(t), restricted);
        // Sums the source rows for the whole picture width at once. The row pointers are moved to
        // firstColumn, so sums starts with the first picture column and not with column 0.
        FilterRows::vertical([&](int r) { return rows->row(r) + 3 * firstColumn; }, *d->down, i - d->offsetY,
                             elements, sums.data());
        // Whole-row storing is only possible when pixels are contiguous and have no alpha;
        // otherwise the loop below places them one at a time and adds the opaque value.
        if (b.dstPixelStride == 3 && b.dstChannels == 3) {
            storeRow(sums.data(), elements, restricted, d->variant, pixel(firstColumn));
            return;
        }
        for (int t = firstColumn; t < lastColumn; ++t) {
            float* s = sums.data() + 3 * (t - firstColumn);
            verticalClamp<T>(s, d->variant, false, restricted);
            writeColour(b, pixel(t), s);
        }
    };
    FilterRows::fusedBands(*d->bands, d->self, kFusedBandRows, b.dstHeight, firstRow, lastRow, d->offsetY,
                           *d->down, ring, filter, emit);
}

// The unfiltered axes: copies on the calling thread.
template <typename T>
void horizontalCopy(const Resize& effect, const Context& context, float* intermediate, int stride)
{
    const ImageBufferSettings& b = context.bufferSettings;
    const T* src = static_cast<const T*>(b.srcBuffer(-1));
    // Used when the cropped width equals the scaled width, so a column maps to exactly one source
    // column. The result has the same transposed layout as the filtered pass, and either vertical
    // step can follow.
    for (int r = 0; r < effect.FrameHeightCrop; ++r) {
        for (int i = std::max(effect.OffsetX, 0); i < b.dstWidth - effect.PadX; ++i) {
            const int x = i - effect.OffsetX;
            if (x < 0 || x >= effect.FrameWidthCrop)
                continue;
            float v[3];
            Pixel<T>::read(sourcePixel(b, src, x, r), v);
            // The limits apply even though nothing is scaled on this axis: with a restricted range
            // a byte of 250 goes on as 235 and one of 5 as 16.
            copyClamp<T>(v, context.isSMPTERestricted);
            std::copy(v, v + 3,
                      intermediate + (static_cast<long long>(i) * effect.FrameHeightCrop + r) * stride);
        }
    }
}

// Counterpart for an unchanged height: intermediate row i - OffsetY goes straight to destination
// row i, and pixels outside the picture become black.
template <typename T>
void verticalCopy(const Resize& effect, const Context& context, const float* intermediate, int stride)
{
    const ImageBufferSettings& b = context.bufferSettings;
    T* dst = static_cast<T*>(b.dstBuffer(-1));
    const bool restricted = context.isSMPTERestricted;
    for (int t = 0; t < b.dstWidth; ++t) {
        const bool imageColumn = effect.OffsetX <= t && t < b.dstWidth - effect.PadX;
        for (int i = 0; i < b.dstHeight; ++i) {
            T* pixel = destinationPixel(b, dst, t, i);
            const int row = i - effect.OffsetY;
            if (!imageColumn || i < std::max(effect.OffsetY, 0) || i >= b.dstHeight - effect.PadY ||
                row < 0 || row >= effect.FrameHeightCrop) {
                writeBlack(b, pixel, restricted);
                continue;
            }
            float v[3];
            const float* in =
                intermediate + (static_cast<long long>(t) * effect.FrameHeightCrop + row) * stride;
            std::copy(in, in + 3, v);
            // Still needed after a filtered horizontal pass, which cuts only negatives. An
            // overshoot of 260 must come down to 255 before it is cast to a byte.
            copyClamp<T>(v, restricted);
            writeColour(b, pixel, v);
        }
    }
}

} // namespace

// Works out the two source columns and their weights for every picture column once, since they are
// the same for all rows. After construction the scaler is only read, which lets several threads
// share it.
template <typename T> BilinearScaler<T>::BilinearScaler(const BilinearScalerSetup& setup) : s(setup)
{
    firstColumn = std::max(s.offsetX, 0);
    // Never below firstColumn, because the difference becomes the size of the tables.
    lastColumn = std::max(firstColumn, s.destinationWidth - s.padX);
    const int columns = lastColumn - firstColumn;
    left.resize(static_cast<std::size_t>(columns));
    right.resize(left.size());
    weightLeft.resize(left.size());
    weightRight.resize(left.size());
    for (int k = 0; k < columns; ++k) {
        // With the offsets from executeBilinearScalerCPU this equals (column - offset + 0.5) *
        // scale - 0.5, which lines up pixel centres. At scale 2 and offset 0, column 0 gives 0.5,
        // halfway between samples 0 and 1; at scale 0.5, column 1 gives 0.25 and weights of 0.75
        // and 0.25.
        const float u = (static_cast<float>(firstColumn + k) + s.wOffsetX) * s.scaleX;
        const int x0 = std::clamp(static_cast<int>(u), 0, s.frameWidthCrop - 1);
        // At the last sample both neighbours are the same pixel. The weights sum to 1, so the edge
        // keeps its value and nothing outside the crop is read.
        const int x1 = std::min(x0 + 1, s.frameWidthCrop - 1);
        const float fx = u - static_cast<float>(x0);
        // Element offsets from the start of a row, so scaleRow can add them directly to its row
        // pointers.
        left[k] = static_cast<long long>(x0) * s.sourcePixelStride;
        right[k] = static_cast<long long>(x1) * s.sourcePixelStride;
        weightRight[k] = fx;
        weightLeft[k] = 1 - fx;
    }
}

// Both ends are cut to the destination, so the last band may reach past the bottom row.
template <typename T> void BilinearScaler<T>::scaleRows(int begin, int end) const
{
    for (int row = std::max(begin, 0); row < std::min(end, s.destinationHeight); ++row)
        scaleRow(row);
}

template <typename T> void BilinearScaler<T>::scaleBands(std::atomic<int>& nextBand) const
{
    for (;;) {
        // fetch_add hands every band to one thread only. Relaxed order is enough, because the
        // counter passes on no other data and different bands write different rows.
        const int begin = kBandRows * nextBand.fetch_add(1, std::memory_order_relaxed);
        // Each thread leaves after drawing one band beyond the end, so the counter finishes higher
        // than the number of bands and must start from zero for another run.
        if (begin >= s.destinationHeight)
            return;
        scaleRows(begin, begin + kBandRows);
    }
}

template <typename T> void BilinearScaler<T>::scaleRow(int t) const
{
    const T* src = static_cast<const T*>(s.source);
    T* const rowPixels = static_cast<T*>(s.destination) +
                         static_cast<long long>(t) * s.destinationWidth * s.destinationPixelStride;
    const auto pixelAt = [&](int x) { return rowPixels + static_cast<long long>(x) * s.destinationPixelStride; };
    const auto opaque = [&](T* pixel) {
        if constexpr (!Pixel<T>::packed) {
            if (s.destinationChannels == 4)
                pixel[3 * s.destinationChannelStride] = Pixel<T>::opaque();
        }
    };
    const auto black = [&](T* pixel) {
        Pixel<T>::storeBlack(pixel, s.restricted);
        opaque(pixel);
    };
    const bool imageRow = s.offsetY <= t && t < s.destinationHeight - s.padY;
    // Rows above and below the picture return here, before a source position is computed for them.
    if (!imageRow) {
        for (int i = 0; i < s.destinationWidth; ++i)
            black(pixelAt(i));
        return;
    }
    for (int i = 0; i < firstColumn; ++i)
        black(pixelAt(i));
    for (int i = lastColumn; i < s.destinationWidth; ++i)
        black(pixelAt(i));

    const float v = (static_cast<float>(t) + s.wOffsetY) * s.scaleY;
    // The row pair is chosen as the columns are: held inside the crop, with the last row serving
    // as both neighbours at the bottom edge.
    const int y0 = std::clamp(static_cast<int>(v), 0, s.frameHeightCrop - 1);
    const int y1 = std::min(y0 + 1, s.frameHeightCrop - 1);
    const float fy = v - static_cast<float>(y0);
    const T* const top = src + static_cast<long long>(y0) * s.sourceRowStride;
    const T* const bottom = src + static_cast<long long>(y1) * s.sourceRowStride;
    const int columns = lastColumn - firstColumn;
    T* pixel = pixelAt(firstColumn);
    // Takes the sample at the truncated position and not the closest one: a position of 2.7 uses
    // sample 2. Values are copied as they are, so neither the restricted range nor any clamping
    // applies.
    if (s.nearest) {
        for (int k = 0; k < columns; ++k, pixel += s.destinationPixelStride) {
            const T* p = top + left[k];
            std::copy(p, p + (Pixel<T>::packed ? 1 : 3), pixel);
            opaque(pixel);
        }
        return;
    }
    const float lo = Pixel<T>::lowest(s.restricted), hi = Pixel<T>::highest(s.restricted);
    const __m128 low = _mm_set1_ps(lo), high = _mm_set1_ps(hi);
    const __m128 wy0 = _mm_set1_ps(1 - fy), wy1 = _mm_set1_ps(fy);
    // The three channels of a pixel go as one four-lane vector (lane 3 is ignored): the same products in
    // the same order as the formula per channel, so the same bits. Where a four-element load stays inside
    // the source the wide load reads the pixel at once.
    const bool wide = columns > 0 && (bottom - src) + right[columns - 1] + 4 <= s.sourceElements;
    // The loader is a parameter so that the choice between wide and exact reads is made once per
    // row and not inside the pixel loop.
    const auto run = [&](auto load) {
        for (int k = 0; k < columns; ++k, pixel += s.destinationPixelStride) {
            const __m128 wx0 = _mm_set1_ps(weightLeft[k]), wx1 = _mm_set1_ps(weightRight[k]);
            // The two weights are multiplied first and then applied to the sample. Regrouping
            // these products could change the last bits of the result.
            __m128 value = _mm_mul_ps(_mm_mul_ps(wx0, wy0), load(top + left[k]));
            value = _mm_add_ps(value, _mm_mul_ps(_mm_mul_ps(wx1, wy0), load(top + right[k])));
            value = _mm_add_ps(value, _mm_mul_ps(_mm_mul_ps(wx0, wy1), load(bottom + left[k])));
            value = _mm_add_ps(value, _mm_mul_ps(_mm_mul_ps(wx1, wy1), load(bottom + right[k])));
            // max(low, v) then min(high, ·) keep a NaN as std::clamp does.
            value = _mm_min_ps(high, _mm_max_ps(low, value));
            // The value is already inside the type's range here, as the integer stores require.
            Pixel<T>::storeLanes(pixel, value);
            opaque(pixel);
        }
    };
    // The test looks at the bottom row's rightmost pixel, the furthest one read. With three
    // elements per pixel, the last pixel of the buffer starts at N - 3 and a four-element load
    // would end at N + 1, so that row takes the exact loads.
    if (wide)
        run([](const T* p) { return Pixel<T>::wideLanes(p); });
    else
        run([](const T* p) { return Pixel<T>::lanes(p); });
}

// The scaler comes as a void pointer, so T has to be the type it was built with; nothing checks
// this at run time.
template <typename T> void Resize::bilinearScalarThread(BilinearScalarThreadData* d)
{
    static_cast<const BilinearScaler<T>*>(d->scaler)->scaleBands(*d->nextBand);
}

// The six entry points below differ only in pass and variant. They exist as plain function
// pointers of one type, so the caller can choose one at run time.
template <typename T> void Resize::filterScalarXThreadRGB(FilterScalarThreadData* d)
{
    horizontalPass<T>(d, Variant::Plain);
}
template <typename T> void Resize::filterScalarXThreadRGBSSE(FilterScalarThreadData* d)
{
    horizontalPass<T>(d, Variant::SSE);
}
template <typename T> void Resize::filterPPPScalarXThreadRGBSSE(FilterScalarThreadData* d)
{
    horizontalPass<T>(d, Variant::PPPSSE);
}
template <typename T> void Resize::filterScalarYThreadRGB(FilterScalarThreadData* d)
{
    verticalPass<T>(d, Variant::Plain);
}
template <typename T> void Resize::filterScalarYThreadRGBSSE(FilterScalarThreadData* d)
{
    verticalPass<T>(d, Variant::SSE);
}
template <typename T> void Resize::filterPPPScalarYThreadRGBSSE(FilterScalarThreadData* d)
{
    verticalPass<T>(d, Variant::PPPSSE);
}

// Translates the context's buffers and the fit results into a setup, then lets the threads draw
// bands until the rows run out. Every destination pixel is written, borders included.
template <typename T> int Resize::executeBilinearScalerCPU(const Context& context)
{
    const ImageBufferSettings& b = context.bufferSettings;
    BilinearScalerSetup setup;
    const T* src = static_cast<const T*>(b.srcBuffer(-1));
    const long long origin = (static_cast<long long>(b.cropY) * b.srcWidth + b.cropX) * b.srcPixelStride;
    setup.source = src + origin;
    setup.sourceRowStride = static_cast<long long>(b.srcWidth) * b.srcPixelStride;
    // Elements from the crop's corner to the end of the whole source, the bound for wide loads.
    // For a 100 by 50 source at stride 3 with a crop at (10, 5), that is 15000 - 1530 = 13470.
    setup.sourceElements = static_cast<long long>(b.srcWidth) * b.srcHeight * b.srcPixelStride - origin;
    setup.sourcePixelStride = b.srcPixelStride;
    setup.destination = b.dstBuffer(-1);
    setup.destinationWidth = b.dstWidth;
    setup.destinationHeight = b.dstHeight;
    setup.destinationPixelStride = b.dstPixelStride;
    setup.destinationChannelStride = b.dstChannelStride;
    setup.destinationChannels = b.dstChannels;
    setup.frameWidthCrop = FrameWidthCrop;
    setup.frameHeightCrop = FrameHeightCrop;
    setup.padX = PadX;
    setup.padY = PadY;
    setup.offsetX = OffsetX;
    setup.offsetY = OffsetY;
    // Source samples per destination pixel: above 1 shrinks the picture, below 1 enlarges it. Both
    // divide in the phase below, so neither may be zero.
    setup.scaleX = ScaleX;
    setup.scaleY = ScaleY;
    // The phase follows the final offsets (an enlarged crop moves them after the fit).
    setup.wOffsetX = 0.5f - 0.5f / ScaleX - static_cast<float>(OffsetX);
    setup.wOffsetY = 0.5f - 0.5f / ScaleY - static_cast<float>(OffsetY);
    setup.restricted = context.isSMPTERestricted;
    const BilinearScaler<T> scaler(setup);
    const int n = std::max(1, context.noOfThreads());
    std::vector<BilinearScalarThreadData> records(static_cast<std::size_t>(n));
    // Lives on this stack frame, as do the scaler and the records, so the workers must be finished
    // before the function returns.
    std::atomic<int> nextBand{0};
    for (int k = 0; k < n; ++k)
        records[k] = BilinearScalarThreadData{k, n, &scaler, &nextBand};
    runWorkers(context, records, &Resize::bilinearScalarThread<T>);
    return 0;
}

// Chooses between two routes. With both axes scaled, PPP off and an unpacked type, rows are
// filtered and summed band by band through small rings. Otherwise a full transposed intermediate
// is filled first and then read column by column, with a plain copy for an axis whose size does
// not change. All memory and weights are obtained before the first destination write, so a failure
// leaves the destination as it was.
template <typename T> int Resize::executeFilterScalerCPU(const Context& context)
{
    Logger& logger = Logger::Instance();
    const ImageBufferSettings& b = context.bufferSettings;
    // Three float slots per pixel at least: the packed type has one element per pixel but three colours.
    const int stride = Pixel<T>::packed ? 3 : std::max(b.srcPixelStride, 3);
    // 64-bit, so that the pixel count of the intermediate is not computed in int.
    const auto columns = static_cast<std::uint64_t>(b.dstWidth);
    // Both axes filtered without the log-domain repair run along rows through a row-major intermediate.
    const bool alongRows =
        !Pixel<T>::packed && !PPPEnabled && FrameWidthCrop != ScaledWidth && FrameHeightCrop != ScaledHeight;
    // Three floats per destination column, plus four spare ones for vector writes that go past the
    // last pixel.
    const long long rowStride = 3 * static_cast<long long>(b.dstWidth) + 4;
    const int n = std::max(1, context.noOfThreads());
    boost::shared_array<float> intermediate;
    // Held for the run: the cache may drop them meanwhile for other crops.
    std::shared_ptr<const ResizeFilter::WEIGHTS> horizontal, vertical;
    bool ok = context.caches != nullptr;
    try {
        if (ok && !alongRows)
            intermediate = context.caches->getAutoSSE<float>(columns * FrameHeightCrop, stride);
        ok = ok && (alongRows || intermediate);
        // Weights are fetched only for an axis that changes size. A null pointer later on
        // therefore means "copy this axis", not a failure, because failures are caught through ok.
        if (ok && FrameWidthCrop != ScaledWidth) {
            // The stride given here must be that of the data the taps index: source elements for
            // this axis, float slots of the intermediate for the vertical one.
            horizontal = context.caches->heldWeights(FilterType, FilterParam, ScaledWidth, FrameWidthCrop,
                                                     b.srcPixelStride, CropWOffsetX);
            ok = horizontal != nullptr;
        }
        if (ok && FrameHeightCrop != ScaledHeight) {
            vertical = context.caches->heldWeights(FilterType, FilterParam, ScaledHeight, FrameHeightCrop,
                                                   stride, CropWOffsetY);
            ok = vertical != nullptr;
        }
    } catch (const boost::bad_function_call&) {
        ok = false; // caches without a bound memory pool
    }
    // No caches, no memory and no weights all end here, before a worker has started.
    if (!ok) {
        logger.log(Logger::LevelError, "=== Insufficient memory for resizeEffect");
        return 1;
    }

    const bool sse = useSSE();
    if (alongRows) {
        // Both weight pointers are set on this route, since it requires both sizes to differ and
        // ok covers the null results.
        const FilterRows::Taps across(horizontal->count, horizontal->taps, horizontal->indexRows,
                                      horizontal->weightRows, b.srcPixelStride, FrameWidthCrop - 1);
        const FilterRows::Taps down(vertical->count, vertical->taps, vertical->indexRows, vertical->weightRows,
                                    stride, FrameHeightCrop - 1);
        const int ringRows = FilterRows::Ring::rowsFor(down);
        try {
            // One block for all workers, with ringRows rows for each. It depends on the thread
            // count and the filter's reach, not on the height of the picture.
            intermediate = context.caches->getAutoSSE<float>(static_cast<std::uint64_t>(n) * ringRows, rowStride);
        } catch (const boost::bad_function_call&) {
        }
        if (!intermediate) {
            logger.log(Logger::LevelError, "=== Insufficient memory for resizeEffect");
            return 1;
        }
        // Rounded up so that leftover rows get a band: 1080 rows make 135 bands and 1081 make 136.
        FilterRows::BandSplit bands((b.dstHeight + kFusedBandRows - 1) / kFusedBandRows, n);
        RowPassData data{.context = &context,
                         .across = &across,
                         .down = &down,
                         .rings = intermediate.get(),
                         .ringRows = ringRows,
                         .rowStride = rowStride,
                         .frameWidthCrop = FrameWidthCrop,
                         .frameHeightCrop = FrameHeightCrop,
                         .padX = PadX,
                         .padY = PadY,
                         .offsetX = OffsetX,
                         .offsetY = OffsetY,
                         .variant = sse ? Variant::SSE : Variant::Plain,
                         .bands = &bands,
                         .self = 0};
        std::vector<RowPassData> records(static_cast<std::size_t>(n), data);
        // The records start as copies of data; without its own index each worker would write into
        // the first ring.
        for (int k = 0; k < n; ++k)
            records[static_cast<std::size_t>(k)].self = k;
        runWorkers(context, records, &fusedRowPass<T>);
        return 0;
    }
    // Without SSE the PPP flag is not looked at here, because the plain passes read it from their
    // record.
    auto pick = [&](auto plain, auto vector, auto logDomain) {
        return sse ? (PPPEnabled ? logDomain : vector) : plain;
    };
    // The horizontal pass gets no vertical padding or offset, as it filters all cropped rows and
    // leaves their placement to the vertical pass. The horizontal values go to both, since the
    // vertical pass needs them to tell picture columns from borders.
    auto makeRecords = [&](const ResizeFilter::WEIGHTS* weights, bool horizontalPass) {
        std::vector<FilterScalarThreadData> records(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            records[k] = FilterScalarThreadData{k,
                                                n,
                                                &context,
                                                weights,
                                                FrameWidthCrop,
                                                FrameHeightCrop,
                                                PadX,
                                                horizontalPass ? 0 : PadY,
                                                OffsetX,
                                                horizontalPass ? 0 : OffsetY,
                                                PPPEnabled,
                                                intermediate.get(),
                                                stride};
        return records;
    };

    // This step has to be complete before the vertical one begins, as both use the same
    // intermediate.
    if (horizontal) {
        auto records = makeRecords(horizontal.get(), true);
        runWorkers(context, records, pick(&Resize::filterScalarXThreadRGB<T>, &Resize::filterScalarXThreadRGBSSE<T>,
                                 &Resize::filterPPPScalarXThreadRGBSSE<T>));
    } else {
        horizontalCopy<T>(*this, context, intermediate.get(), stride);
    }
    if (vertical) {
        auto records = makeRecords(vertical.get(), false);
        runWorkers(context, records, pick(&Resize::filterScalarYThreadRGB<T>, &Resize::filterScalarYThreadRGBSSE<T>,
                                 &Resize::filterPPPScalarYThreadRGBSSE<T>));
    } else {
        verticalCopy<T>(*this, context, intermediate.get(), stride);
    }
    return 0;
}

// The template bodies are in a .cpp file, so other translation units can link only against the
// types instantiated here. The thread functions and passes are instantiated through their use in
// the two scalers.
#define PELLIX_RESIZE_SCALERS(T)                                                                             \
    template class BilinearScaler<T>;                                                                        \
    template int Resize::executeBilinearScalerCPU<T>(const Context&);                                        \
    template int Resize::executeFilterScalerCPU<T>(const Context&);

PELLIX_RESIZE_SCALERS(float)
PELLIX_RESIZE_SCALERS(Imath::half)
PELLIX_RESIZE_SCALERS(unsigned char)
PELLIX_RESIZE_SCALERS(unsigned short)
PELLIX_RESIZE_SCALERS(unsigned int)
#undef PELLIX_RESIZE_SCALERS

} // namespace Effect
