/*
 * Resizes three-channel host images on several threads and also holds a scaler for film grain
 * fields. process() fits the geometry, allocates the output and then takes one of three routes:
 * bilinear or nearest sampling in bands, a fused filter that keeps just a few rows per job, or two
 * full passes through a transposed intermediate image. Sub-tasks receive nothing but their index
 * and count; the images, weights, pass number and success flag are members, which have to be set
 * before parallelProcess starts. The filter routes take their weight tables from the context's
 * cache, and an axis without a size change needs none.
 */
#include "imaging/cpu/Resize_SoftwareComponent.h"

#include "core/Logger.h"
#include "imaging/core/BilinearScaler.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/FilterRows.h"
#include "imaging/cpu/FilmGrain_SoftwareComponent.h"
#include "imaging/cpu/ResizeFormulas.h"
#include "imaging/cpu/SampleTraits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace ZarnImageProcessing {

namespace {

// True when the whole product fits in 64 bits. On failure the output argument holds a wrapped
// value that must not be used.
bool multiplies(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& product)
{
    return !__builtin_mul_overflow(a, b, &product) && !__builtin_mul_overflow(product, c, &product);
}

// The taps of output sample k over three channels; read(i) is the element at offset i.
template <typename Read> void filterTaps(const WEIGHTS& weights, int k, bool ppp, Read read, float v[3])
{
    // Cleared before the range check, so a sample outside the weight table comes out as black
    // instead of keeping old data.
    v[0] = v[1] = v[2] = 0.0f;
    if (k < 0 || k >= weights.count || weights.taps < 1)
        return;
    // Index rows hold element offsets, not pixel numbers: a tap on pixel 7 of three-channel data
    // has index 21 and reads elements 21, 22 and 23. The vertical passes can use the same scheme
    // because their intermediate keeps each column contiguous.
    const std::int32_t* idx = weights.indexRows[k];
    formulas::filterTapSum<3>(
        weights.weightRows[k], weights.taps, ppp, [&](int j, int c) { return read(idx[j] + c); }, v);
}

template <typename T> void fillPad(T* pixel)
{
    pixel[0] = pixel[1] = pixel[2] = T(0);
}

void logUnsupported()
{
    Logger::Instance().log(Logger::LevelWarning, "Unsupported pixel type to image.");
}

void logNoMemory()
{
    Logger::Instance().log(Logger::LevelError, "=== Insufficient memory for resize");
}

} // namespace

Resize_SoftwareComponent::Resize_SoftwareComponent(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

Resize_SoftwareComponent::~Resize_SoftwareComponent() = default;

// The order matters: the base setup replaces m_settings, the scaler is then derived from the
// filter number, and the fit comes last because it depends on the scaler.
void Resize_SoftwareComponent::setup(const Resize_Component_NEW::Settings& settings)
{
    Resize_Component_NEW::setup(settings);
    SoftwareComponent::setup();
    // The scaler passed in by the caller is overwritten. Filter 0 selects bilinear and 12 nearest,
    // neither of which uses weights; any other number, such as 4, goes through the weight tables.
    if (m_settings.filter == 0)
        m_settings.scaler = Bilinear;
    else if (m_settings.filter == 12)
        m_settings.scaler = Nearest;
    else
        m_settings.scaler = Filter;
    m_settings.smpteRestricted = false;
    computeFitParameters(m_settings);
}

// The passes step three elements per pixel, so another channel count is refused. A buffer size of
// 0 counts as not stated and is accepted; a stated one must cover the whole image.
bool Resize_SoftwareComponent::geometryFits(const HostImageParameter& image) const
{
    std::uint64_t inputBytes = 0;
    return fitsSource(image.width, image.height) && image.numChannels == 3 &&
           multiplies(image.width, image.height, image.pixelSize, inputBytes) &&
           (image.bufferSize == 0 || image.bufferSize >= inputBytes);
}

bool Resize_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;

    // Fitted again on each run, so the geometry matches m_settings as they are now.
    bool fitted = computeFitParameters(m_settings);
    if (fitted && m_settings.borderlessResize) {
        // Trims the target to the scaled picture. A 1920-wide target holding a 1440-wide picture
        // becomes 1440 wide. A negative scaled size is raised to 0 before the cast, which would
        // otherwise make it huge, and geometryFits then refuses the empty target.
        m_settings.width =
            std::min<std::uint64_t>(m_settings.width, static_cast<std::uint64_t>(std::max(ScaledWidth, 0)));
        m_settings.height =
            std::min<std::uint64_t>(m_settings.height, static_cast<std::uint64_t>(std::max(ScaledHeight, 0)));
        // Pads and offsets were computed for the larger target, so the fit is repeated for the
        // reduced one.
        fitted = computeFitParameters(m_settings);
    }
    if (!fitted || !geometryFits(*input)) {
        Logger::Instance().log(Logger::LevelError, "=== Resize of a %llux%llu image refused: %s",
                               static_cast<unsigned long long>(input->width),
                               static_cast<unsigned long long>(input->height), _details().c_str());
        return false;
    }

    std::uint64_t bytes = 0;
    // The second test matters where unsigned long is narrower than 64 bits.
    if (!multiplies(m_settings.width, m_settings.height, input->pixelSize, bytes) ||
        bytes > std::numeric_limits<unsigned long>::max()) {
        logNoMemory();
        return false;
    }
    output = boost::shared_ptr<HostImageParameter>(new HostImageParameter(input->name));
    // Without a context or a memory pool the buffer stays empty and the run ends as an allocation
    // failure. The code below can therefore use the pool without testing for it again.
    output->buffer =
        context && context->memoryPool ? context->memoryPool->getAuto(bytes, 16) : boost::shared_ptr<void>();
    if (!output->buffer) {
        logNoMemory();
        output.reset();
        return false;
    }
    output->numChannels = input->numChannels;
    output->bitDepth = input->bitDepth;
    output->pixelType = input->pixelType;
    output->pixelSize = input->pixelSize;
    output->width = m_settings.width;
    output->height = m_settings.height;
    output->bufferSize = bytes;
    // Rows are packed without gaps; the passes find a row from the width alone.
    output->stride = m_settings.width * input->pixelSize;

    if (m_settings.scaler == Bilinear || m_settings.scaler == Nearest) {
        // Both are reset before the threads start: a sub-task can only lower the flag, and the
        // bands are handed out by counting up from nextBand.
        result = true;
        nextBand = 0;
        parallelProcess(0, true);
    } else {
        auto* cache = context ? context->demosaicCache.get() : nullptr;
        const auto filter = static_cast<EffectsUtilities::Type>(m_settings.filter);
        const int channels = static_cast<int>(input->numChannels);
        // When the cropped and scaled sizes agree, the axis maps sample to sample. Its weights
        // stay null, so the passes test these flags before they touch a table.
        identityX = FrameWidthCrop == ScaledWidth;
        identityY = FrameHeightCrop == ScaledHeight;
        weightsX.reset();
        weightsY.reset();
        // A missing cache is an error only if an axis really needs weights; with both sizes
        // unchanged the run goes on without one.
        if (!identityX && !(cache && (weightsX = cache->get(filter, m_settings.filterParam, ScaledWidth,
                                                            FrameWidthCrop, channels, CropWOffsetX)))) {
            output.reset();
            return false;
        }
        if (!identityY && !(cache && (weightsY = cache->get(filter, m_settings.filterParam, ScaledHeight,
                                                            FrameHeightCrop, channels, CropWOffsetY)))) {
            output.reset();
            return false;
        }
        // The fused route has no copy step for an unchanged axis and no log-domain sum, so either
        // case takes the two full passes.
        alongRows = !identityX && !identityY && !m_settings.PPPEnabled;
        // Three floats per pixel plus four spare ones, since the four-float writes of the
        // horizontal filter run past the last pixel. A width of 1920 gives 5764 floats.
        rowStride = 3 * static_cast<long long>(m_settings.width) + 4;
        // At least one job, because the count also sizes the ring memory and the band split.
        const int jobs = std::max(1, getAvailableJobs());
        std::uint64_t floats = 0;
        if (alongRows) {
            across = std::make_unique<Effect::FilterRows::Taps>(weightsX->count, weightsX->taps, weightsX->indexRows,
                                                                weightsX->weightRows, 3, FrameWidthCrop - 1);
            down = std::make_unique<Effect::FilterRows::Taps>(weightsY->count, weightsY->taps, weightsY->indexRows,
                                                              weightsY->weightRows, 3, FrameHeightCrop - 1);
            ringRows = Effect::FilterRows::Ring::rowsFor(*down);
            // Rounds up so that a partly filled last band still counts: 1080 rows in bands of 16
            // would make 68 bands, the last with 8 rows.
            bands = std::make_unique<Effect::FilterRows::BandSplit>(
                (static_cast<int>(m_settings.height) + kBandRows - 1) / kBandRows, jobs);
        }
        // The fused route needs one ring of rows per job; the two-pass route needs the full output
        // width for every cropped source row. For 1080 rows and 1920 columns that is 6,220,800
        // floats. The limit is divided by the size of a float so that the byte count below cannot
        // wrap, and a size beyond it leaves the buffer empty, which is reported as lack of memory.
        if (alongRows ? multiplies(static_cast<std::uint64_t>(jobs) * ringRows, rowStride, 1, floats)
                      : multiplies(FrameHeightCrop, m_settings.width, input->numChannels, floats);
            floats <= std::numeric_limits<unsigned long>::max() / sizeof(float))
            intermediate = context->memoryPool->getAuto(floats * sizeof(float), 16);
        if (!intermediate) {
            logNoMemory();
            output.reset();
            return false;
        }
        result = true;
        pass = 0;
        nextBand = 0;
        parallelProcess(jobs, true);
        if (!alongRows) {
            // Each output column reads results from all cropped rows, so the first pass must be
            // complete before the pass number changes.
            pass = 1;
            parallelProcess(jobs, true);
        }
        intermediate.reset();
    }

    // An unsupported pixel type leaves the output unwritten: it is not handed on.
    if (!result) {
        output.reset();
        return false;
    }
    results.push_back(output);
    return true;
}

// Selects the sample type once per sub-task so that the pixel loops are compiled for it. A type
// without a case clears the flag that process() tests afterwards. The base class call follows in
// either case.
void Resize_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex)
{
    switch (input ? input->pixelType : PixelType(0)) {
    case PixelType_BGR8:
        runSubtask<std::uint8_t>(index, count);
        break;
    case PixelType_RB6I:
        runSubtask<std::uint16_t>(index, count);
        break;
    case PixelType_RBHA:
    case PixelType_RBHF:
        runSubtask<Imath::half>(index, count);
        break;
    default:
        logUnsupported();
        result = false;
        break;
    }
    SoftwareComponent::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

// The scaler is tested first because alongRows and pass are set on the filter route alone and may
// still hold values from an earlier image.
template <typename T> void Resize_SoftwareComponent::runSubtask(int index, int count)
{
    if (m_settings.scaler == Nearest)
        bilinearPass<T>(true);
    else if (m_settings.scaler == Bilinear)
        bilinearPass<T>(false);
    else if (alongRows)
        fusedRows<T>(index);
    else if (pass == 0)
        horizontalPass<T>(index, count);
    else
        verticalPass<T>(index, count);
}

template <typename T> void Resize_SoftwareComponent::bilinearPass(bool nearest)
{
    Effect::BilinearScalerSetup setup;
    // Element offset of the first cropped pixel. With a 1920-wide source, cropX 10 and cropY 2 it
    // is (3840 + 10) * 3 = 11550. The element count below is reduced by the same amount, so it
    // ends at the end of the image and not beyond.
    const long long origin =
        (static_cast<long long>(m_settings.cropY) * input->width + m_settings.cropX) * 3;
    setup.source = static_cast<const T*>(input->buffer.get()) + origin;
    setup.sourceRowStride = static_cast<long long>(input->width) * 3;
    setup.sourceElements = static_cast<long long>(input->width) * input->height * 3 - origin;
    setup.destination = output->buffer.get();
    setup.destinationWidth = static_cast<int>(output->width);
    setup.destinationHeight = static_cast<int>(output->height);
    setup.frameWidthCrop = FrameWidthCrop;
    setup.frameHeightCrop = FrameHeightCrop;
    setup.padX = PadX;
    setup.padY = PadY;
    setup.offsetX = OffsetX;
    setup.offsetY = OffsetY;
    setup.scaleX = ScaleX;
    setup.scaleY = ScaleY;
    setup.wOffsetX = WOffsetX;
    setup.wOffsetY = WOffsetY;
    setup.nearest = nearest;
    // Each sub-task builds its own column tables (a few microseconds) and takes bands with the others.
    Effect::BilinearScaler<T>(setup).scaleBands(nextBand);
}

// Filters cropped source rows to the output width. A sub-task takes every count-th row: index 1 of
// 4 handles rows 1, 5, 9 and so on. Padding columns are left unwritten in the intermediate, and
// verticalPass never reads them.
template <typename T> void Resize_SoftwareComponent::horizontalPass(int index, int count)
{
    using Traits = SampleTraits<T>;
    const T* src = static_cast<const T*>(input->buffer.get());
    float* inter = static_cast<float*>(intermediate.get());
    const std::size_t inWidth = input->width;
    const int W = static_cast<int>(output->width);
    const int x0 = std::max(OffsetX, 0), x1 = W - PadX;
    const bool ppp = m_settings.PPPEnabled;
    for (int y = index; y < FrameHeightCrop; y += count) {
        const T* row =
            src + ((static_cast<std::size_t>(m_settings.cropY) + y) * inWidth + m_settings.cropX) * 3;
        for (int x = x0; x < x1; ++x) {
            // Stored transposed, with the samples of one output column next to each other, so that
            // verticalPass reads its taps from contiguous memory.
            float* out = inter + (static_cast<std::size_t>(x) * FrameHeightCrop + y) * 3;
            // Position within the scaled picture. With an offset of 240, output column 240 is
            // sample 0; with an offset of -40, column 0 is sample 40 and the first 40 are cut off.
            const int k = x - OffsetX;
            if (identityX) {
                for (int c = 0; c < 3; ++c)
                    out[c] = formulas::horizontalCopyResult(Traits::read(row[k * 3 + c]), Traits::white);
                continue;
            }
            float v[3];
            filterTaps(
                *weightsX, k, ppp, [row](int i) { return Traits::read(row[i]); }, v);
            for (int c = 0; c < 3; ++c)
                out[c] = formulas::horizontalFilterResult(v[c]);
        }
    }
}

// Turns the intermediate columns into output pixels, striped by column. It covers the full output
// width and height, since the padding has to be written here as well.
template <typename T> void Resize_SoftwareComponent::verticalPass(int index, int count)
{
    using Traits = SampleTraits<T>;
    const float* inter = static_cast<const float*>(intermediate.get());
    T* dst = static_cast<T*>(output->buffer.get());
    const int W = static_cast<int>(output->width), H = static_cast<int>(output->height);
    const int x0 = std::max(OffsetX, 0), x1 = W - PadX, y0 = std::max(OffsetY, 0), y1 = H - PadY;
    const bool ppp = m_settings.PPPEnabled;
    // Only half floats can keep a filter's undershoot, and only when this axis is filtered without
    // the log-domain sum. In the other cases the lower limit is 0.
    const float low = formulas::verticalLowest(Traits::isHalf ? -Traits::white : 0.0f, identityY, ppp);
    for (int x = index; x < W; x += count) {
        const bool padColumn = x < x0 || x >= x1;
        const float* column = inter + static_cast<std::size_t>(x) * FrameHeightCrop * 3;
        for (int y = 0; y < H; ++y) {
            T* out = dst + (static_cast<std::size_t>(y) * W + x) * 3;
            if (padColumn || y < y0 || y >= y1) {
                fillPad(out);
                continue;
            }
            const int k = y - OffsetY;
            float v[3];
            if (identityY) {
                for (int c = 0; c < 3; ++c)
                    v[c] = column[k * 3 + c];
            } else {
                filterTaps(
                    *weightsY, k, ppp, [column](int i) { return column[i]; }, v);
            }
            for (int c = 0; c < 3; ++c)
                out[c] = Traits::store(v[c], low, Traits::white);
        }
    }
}

// Filters both axes in one go, holding a few horizontally filtered rows at a time instead of an
// intermediate image. The filter step fills a ring row from a cropped source row, and the emit
// step combines ring rows into one output line; fusedBands is given both and works through the
// bands.
template <typename T> void Resize_SoftwareComponent::fusedRows(int index)
{
    using Traits = SampleTraits<T>;
    const T* src = static_cast<const T*>(input->buffer.get());
    T* dst = static_cast<T*>(output->buffer.get());
    const std::size_t inWidth = input->width;
    const int W = static_cast<int>(output->width), H = static_cast<int>(output->height);
    // The right edge is kept at or beyond the left one, so the element count below cannot become
    // negative.
    const int x0 = std::max(OffsetX, 0), x1 = std::max(x0, W - PadX), y0 = std::max(OffsetY, 0), y1 = H - PadY;
    // The part of the line that has weights, kept inside the unpadded columns. With an offset of
    // 240 and 1440 weights in a 1920-wide output it runs from 240 up to 1680. A table without taps
    // gives an empty range, and the whole line is then filled with zeros.
    const int filteredBegin = std::clamp(OffsetX, x0, x1);
    const int filteredEnd = std::clamp(OffsetX + (across->taps > 0 ? across->count : 0), filteredBegin, x1);
    const float low = formulas::verticalLowest(Traits::isHalf ? -Traits::white : 0.0f, false, false);
    const int elements = 3 * (x1 - x0);
    // The extra element leaves room for a four-float load at the last three-channel pixel. For
    // 1920 pixels the buffer has 5761 floats, and element 5760 stays 0.
    std::vector<float> row(static_cast<std::size_t>(FrameWidthCrop) * 3 + 1, 0.0f);
    std::vector<float> sums(static_cast<std::size_t>(elements) + 1);
    // Each sub-task owns a separate stretch of the shared buffer. With 8 ring rows of 5764 floats,
    // index 2 starts at float 92224. The index must stay below the job count that sized the
    // buffer.
    const Effect::FilterRows::Ring ring{static_cast<float*>(intermediate.get()) +
                                            static_cast<long long>(index) * ringRows * rowStride,
                                        ringRows, rowStride};
    // Here y counts rows of the crop, so cropY is added to reach the source row.
    const auto filter = [&](int y, float* out) {
        const T* in = src + ((static_cast<std::size_t>(m_settings.cropY) + y) * inWidth + m_settings.cropX) * 3;
        if constexpr (std::is_same_v<T, std::uint16_t>)
            Effect::FilterRows::readUnsigned16(in, 3 * FrameWidthCrop, row.data());
        else
            for (int e = 0; e < 3 * FrameWidthCrop; ++e)
                row[e] = Traits::read(in[e]);
        // max(0, v) as horizontalFilterResult: a NaN becomes 0.
        Effect::FilterRows::horizontal(row.data(), *across, filteredBegin - OffsetX, filteredEnd - OffsetX,
                                       out + 3 * filteredBegin,
                                       [](__m128 v) { return _mm_max_ps(v, _mm_setzero_ps()); });
        // After the samples: the last one wrote a float into the column that follows it.
        std::fill(out + 3 * x0, out + 3 * filteredBegin, 0.0f);
        std::fill(out + 3 * filteredEnd, out + 3 * x1, 0.0f);
    };
    const auto emit = [&](int y, const Effect::FilterRows::Ring* rows) {
        T* line = dst + static_cast<std::size_t>(y) * W * 3;
        if (!rows) {
            // Outside the weights the sum is zero, stored as the pads are.
            std::fill(line, line + 3 * W, T(0));
            return;
        }
        std::fill(line, line + 3 * x0, T(0));
        std::fill(line + 3 * x1, line + 3 * W, T(0));
        // Ring rows start at output column 0, so they are shifted by the left edge to line up with
        // the sums, which cover the unpadded columns alone. The weight row is counted from the top
        // of the scaled picture, hence the subtraction of OffsetY.
        Effect::FilterRows::vertical([&](int r) { return rows->row(r) + 3 * x0; }, *down, y - OffsetY, elements,
                                     sums.data());
        T* out = line + 3 * x0;
        if constexpr (std::is_same_v<T, std::uint16_t>) {
            Effect::FilterRows::storeUnsigned16(sums.data(), elements, low, Traits::white, out);
            return;
        }
        for (int e = 0; e < elements; ++e)
            out[e] = Traits::store(sums[e], low, Traits::white);
    };
    Effect::FilterRows::fusedBands(*bands, index, kBandRows, H, y0, y1, OffsetY, *down, ring, filter, emit);
}

// Prepares weights and working memory for one grain field of interleaved three-channel floats. The
// field pointers are stored without taking ownership, so both fields must stay alive until run()
// has finished.
bool Resize_SoftwareComponent::FilmGrainScaler::setup(Context* context, float grainSize,
                                                      const float* sourceField, float* destinationField,
                                                      int srcWidth, int srcHeight, int dstWidth,
                                                      int dstHeight)
{
    if (!context || !context->demosaicCache || !context->memoryPool || srcWidth <= 0 || srcHeight <= 0 ||
        dstWidth <= 0 || dstHeight <= 0)
        return false;
    // The width alone decides between the two grain filters, and the vertical axis uses the same
    // choice even if its own size changes the other way.
    const bool enlarging = srcWidth < dstWidth;
    sigma = FilmGrain_SoftwareComponent::filterParameter(enlarging, grainSize);
    const auto filter = enlarging ? EffectsUtilities::FilmGrainUpscale : EffectsUtilities::FilmGrainDownscale;
    weightsX = context->demosaicCache->get(filter, &sigma, dstWidth, srcWidth, 3, 0.0f);
    if (!weightsX)
        return false;
    weightsY = context->demosaicCache->get(filter, &sigma, dstHeight, srcHeight, 3, 0.0f);
    if (!weightsY)
        return false;
    // One float triple for every output column and source row, plus 16 spare bytes: 1920 columns
    // and 540 rows need 12,441,616 bytes. The first operand is widened so that the product is not
    // computed in int.
    const std::size_t bytes = static_cast<std::size_t>(dstWidth) * srcHeight * 3 * sizeof(float) + 16;
    intermediate = context->memoryPool->getAuto(bytes, 16);
    if (!intermediate)
        return false;
    source = sourceField;
    destination = destinationField;
    sourceWidth = srcWidth;
    sourceHeight = srcHeight;
    destinationWidth = dstWidth;
    destinationHeight = dstHeight;
    return true;
}

// Filters the rows into a transposed intermediate, then its columns into the destination. A single
// call with start 0 and step 1 covers the whole field.
void Resize_SoftwareComponent::FilmGrainScaler::run(int start, int step)
{
    // Without working memory there is nothing to run on, and a step below 1 would keep the loops
    // from moving forward.
    if (!intermediate || step < 1)
        return;
    float* inter = static_cast<float*>(intermediate.get());
    for (int y = start; y < sourceHeight; y += step) {
        const float* row = source + static_cast<std::size_t>(y) * sourceWidth * 3;
        for (int x = 0; x < destinationWidth; ++x) {
            float v[3];
            filterTaps(
                *weightsX, x, false, [row](int i) { return row[i]; }, v);
            float* out = inter + (static_cast<std::size_t>(x) * sourceHeight + y) * 3;
            for (int c = 0; c < 3; ++c)
                out[c] = formulas::horizontalFilterResult(v[c]);
        }
    }
    for (int x = start; x < destinationWidth; x += step) {
        const float* column = inter + static_cast<std::size_t>(x) * sourceHeight * 3;
        for (int r = 0; r < destinationHeight; ++r) {
            float v[3];
            filterTaps(
                *weightsY, r, false, [column](int i) { return column[i]; }, v);
            float* out = destination + (static_cast<std::size_t>(r) * destinationWidth + x) * 3;
            // Unlike the first pass, the second stores its sums unclamped, so negative grain
            // values from the filter's undershoot reach the destination.
            for (int c = 0; c < 3; ++c)
                out[c] = v[c];
        }
    }
}

} // namespace ZarnImageProcessing
