#include "imaging/cpu/LUT3D_Component.h"

#include "core/Logger.h"
#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/LutComponentSupport.h"
#include "imaging/cpu/SampleConversion.h"

#include <algorithm>
#include <xmmintrin.h>

namespace ZarnImageProcessing {

LUT3D_Component::LUT3D_Component(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

LUT3D_Component::~LUT3D_Component() = default;

void LUT3D_Component::setup(boost::shared_ptr<void> lattice, unsigned long edgeLength)
{
    table = std::move(lattice);
    edge = edgeLength;
    valid = table && edge > 0;
    // Each point padded to four floats, so the interpolation reads a point with one vector load.
    padded.clear();
    if (valid) {
        const float* points = static_cast<const float*>(table.get());
        const std::size_t count = edge * edge * edge;
        padded.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            padded[i] = {{points[3 * i], points[3 * i + 1], points[3 * i + 2], 0.0f}};
    }
    SoftwareComponent::setup();
}

bool LUT3D_Component::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    const int skipped = input->numChannels == 4 ? 1 : 0;
    return lut::run(*this, input, output, success, valid, skipped, "3D LUT Applied Image");
}

namespace {

constexpr int kBlock = 64;

// The lattice cell of a block of pixels, worked out in loops that vectorise: per pixel the lower corner,
// the steps to the upper corner along each axis and the eight trilinear weights, with the clamping and
// weights of formulas::latticeAxis and formulas::lut3DValue.
struct CellBlock
{
    alignas(16) std::int32_t corner[kBlock];
    alignas(16) std::int32_t step[3][kBlock];
    alignas(16) float weight[8][kBlock];
};

template <typename T>
void cellsOf(const T* source, const std::uint64_t* first, int n, float fullScale, const int channel[3],
             int edge, CellBlock& cells)
{
    const int last = edge - 1;
    const std::int32_t stride[3] = {1, edge, edge * edge};
    alignas(16) float fraction[3][kBlock];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < n; ++k) {
            float p = sample::toFloat(source[first[k] + channel[c]]) / fullScale * static_cast<float>(last);
            p = p >= 0.0f ? p : 0.0f; // NaN too
            p = p > static_cast<float>(last) ? static_cast<float>(last) : p;
            const std::int32_t lower = static_cast<std::int32_t>(p);
            fraction[c][k] = p - static_cast<float>(lower);
            cells.step[c][k] = lower < last ? stride[c] : 0;
            if (c == 0)
                cells.corner[k] = lower;
            else
                cells.corner[k] += lower * stride[c];
        }
    for (int k = 0; k < n; ++k) {
        const float fr = fraction[0][k], fg = fraction[1][k], fb = fraction[2][k];
        cells.weight[0][k] = (1.0f - fr) * (1.0f - fg) * (1.0f - fb);
        cells.weight[1][k] = fr * (1.0f - fg) * (1.0f - fb);
        cells.weight[2][k] = (1.0f - fr) * fg * (1.0f - fb);
        cells.weight[3][k] = (1.0f - fr) * (1.0f - fg) * fb;
        cells.weight[4][k] = fr * (1.0f - fg) * fb;
        cells.weight[5][k] = (1.0f - fr) * fg * fb;
        cells.weight[6][k] = fr * fg * (1.0f - fb);
        cells.weight[7][k] = fr * fg * fb;
    }
}

} // namespace

template <typename T>
void LUT3D_Component::applyLut(int index, int count, float fullScale, int r, int g, int b)
{
    const T* source = static_cast<const T*>(input->buffer.get());
    T* destination = static_cast<T*>(output->buffer.get());
    const PaddedPoint* lattice = padded.data();
    const int m = static_cast<int>(edge);
    const int channel[3] = {r, g, b};
    const std::uint64_t width = input->width;
    const std::uint64_t channels = input->numChannels;
    CellBlock cells;
    alignas(16) std::uint64_t first[kBlock];
    alignas(16) float value[3][kBlock];
    grading::forEachLine(index, count, input->height, [&](int y) {
        const std::uint64_t row = static_cast<std::uint64_t>(y) * width * channels;
        for (std::uint64_t x0 = 0; x0 < width; x0 += kBlock) {
            const int n = static_cast<int>(std::min<std::uint64_t>(kBlock, width - x0));
            for (int k = 0; k < n; ++k)
                first[k] = row + (x0 + static_cast<std::uint64_t>(k)) * channels;
            cellsOf(source, first, n, fullScale, channel, m, cells);
            // The eight corners in the order of formulas::lut3DValue, each one vector load, summed on
            // all three channels at once: the same operations, so the same bits.
            for (int k = 0; k < n; ++k) {
                const std::int32_t c000 = cells.corner[k];
                const std::int32_t dr = cells.step[0][k], dg = cells.step[1][k], db = cells.step[2][k];
                auto term = [&](std::int32_t i, int w) {
                    return _mm_mul_ps(_mm_load_ps(lattice[i].v), _mm_set1_ps(cells.weight[w][k]));
                };
                __m128 v = term(c000, 0);
                v = _mm_add_ps(v, term(c000 + dr, 1));
                v = _mm_add_ps(v, term(c000 + dg, 2));
                v = _mm_add_ps(v, term(c000 + db, 3));
                v = _mm_add_ps(v, term(c000 + dr + db, 4));
                v = _mm_add_ps(v, term(c000 + dg + db, 5));
                v = _mm_add_ps(v, term(c000 + dr + dg, 6));
                v = _mm_add_ps(v, term(c000 + dr + dg + db, 7));
                alignas(16) float lanes[4];
                _mm_store_ps(lanes, v);
                for (int c = 0; c < 3; ++c)
                    value[c][k] = lanes[c];
            }
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < n; ++k)
                    destination[first[k] + channel[c]] = lut::store<T>(value[c][k] * fullScale, fullScale);
        }
    });
}

void LUT3D_Component::doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex)
{
    const int skipped = input->numChannels == 4 ? 1 : 0;
    if (!grading::withRgbLayout(input->pixelType, skipped,
                                [&](auto tag, float fullScale, int r, int g, int b) {
                                    applyLut<decltype(tag)>(index, count, fullScale, r, g, b);
                                })) {
        Logger::Instance().log(3, "Invalid pixel type for 3D LUT.");
        success = false;
    }
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
