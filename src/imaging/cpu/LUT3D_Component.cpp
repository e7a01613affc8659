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

// What the kernel reads of the component and the image.
template <typename T> struct LutRows
{
    const T* source;
    T* destination;
    const float (*lattice)[4]; // each point padded to four floats
    int edge;
    std::uint64_t width, height;
    float fullScale;
    int channel[3]; // sample index of R, G and B within a pixel
    int channels;   // samples per pixel
};

// Rows index, index + count, ... of an image of kChannels samples per pixel (0: in.channels, any number),
// in blocks of kBlock pixels:
// the samples are spread into planes, the lattice cell and the eight trilinear weights of every pixel are
// worked out in loops that vectorise (with the clamping and weights of formulas::latticeAxis and
// formulas::lut3DValue), each corner is then read with one vector load and the eight are summed on all
// three channels at once in the order of formulas::lut3DValue: the same operations, so the same bits.
template <typename T, int kChannels>
[[gnu::always_inline]] inline void lutRows(const LutRows<T>& in, int index, int count)
{
    const int last = in.edge - 1;
    const float scale = static_cast<float>(last);
    const float fullScale = in.fullScale;
    const std::int32_t stride[3] = {1, in.edge, in.edge * in.edge};
    const int channels = kChannels > 0 ? kChannels : in.channels;
    // Every sample of a pixel when their number is known here, so the loads vectorise; else R, G and B.
    constexpr int kPlanes = kChannels > 0 ? kChannels : 3;
    alignas(32) float plane[kPlanes][kBlock];
    const int planeOf[3] = {kChannels > 0 ? in.channel[0] : 0, kChannels > 0 ? in.channel[1] : 1,
                            kChannels > 0 ? in.channel[2] : 2};
    alignas(32) float fraction[3][kBlock];
    alignas(32) std::int32_t corner[kBlock];
    alignas(32) std::int32_t step[3][kBlock];
    alignas(32) float weight[8][kBlock];
    // Interleaved results, one float to spare for the last pixel's fourth lane.
    alignas(32) float staged[3 * kBlock + 1];
    // The rows of grading::forEachLine, as a plain loop: a lambda would be a function of its own, built
    // without the variant's instructions.
    for (std::uint64_t y = static_cast<std::uint64_t>(index); y < in.height;
         y += static_cast<std::uint64_t>(std::max(count, 1))) {
        const std::uint64_t row = y * in.width * static_cast<std::uint64_t>(channels);
        for (std::uint64_t x0 = 0; x0 < in.width; x0 += kBlock) {
            const int n = static_cast<int>(std::min<std::uint64_t>(kBlock, in.width - x0));
            const std::uint64_t first = row + x0 * static_cast<std::uint64_t>(channels);
            const T* px = in.source + first;
            if constexpr (kChannels > 0) {
                for (int k = 0; k < n; ++k)
                    for (int c = 0; c < kChannels; ++c)
                        plane[c][k] = sample::toFloat(px[k * kChannels + c]);
            } else {
                for (int c = 0; c < 3; ++c)
                    for (int k = 0; k < n; ++k)
                        plane[c][k] = sample::toFloat(px[k * channels + in.channel[c]]);
            }
            for (int c = 0; c < 3; ++c) {
                const float* v = plane[planeOf[c]];
                for (int k = 0; k < n; ++k) {
                    float p = v[k] / fullScale * scale;
                    p = p >= 0.0f ? p : 0.0f; // NaN too
                    p = p > scale ? scale : p;
                    const std::int32_t lower = static_cast<std::int32_t>(p);
                    fraction[c][k] = p - static_cast<float>(lower);
                    step[c][k] = lower < last ? stride[c] : 0;
                    corner[k] = (c == 0 ? 0 : corner[k]) + lower * stride[c];
                }
            }
            for (int k = 0; k < n; ++k) {
                const float fr = fraction[0][k], fg = fraction[1][k], fb = fraction[2][k];
                weight[0][k] = (1.0f - fr) * (1.0f - fg) * (1.0f - fb);
                weight[1][k] = fr * (1.0f - fg) * (1.0f - fb);
                weight[2][k] = (1.0f - fr) * fg * (1.0f - fb);
                weight[3][k] = (1.0f - fr) * (1.0f - fg) * fb;
                weight[4][k] = fr * (1.0f - fg) * fb;
                weight[5][k] = (1.0f - fr) * fg * fb;
                weight[6][k] = fr * fg * (1.0f - fb);
                weight[7][k] = fr * fg * fb;
            }
            const bool rgbOrder = kChannels == 3 && in.channel[0] == 0 && in.channel[1] == 1;
            for (int k = 0; k < n; ++k) {
                const std::int32_t c000 = corner[k];
                const std::int32_t dr = step[0][k], dg = step[1][k], db = step[2][k];
                auto term = [&](std::int32_t i, int w) {
                    return _mm_mul_ps(_mm_load_ps(in.lattice[i]), _mm_set1_ps(weight[w][k]));
                };
                __m128 v = term(c000, 0);
                v = _mm_add_ps(v, term(c000 + dr, 1));
                v = _mm_add_ps(v, term(c000 + dg, 2));
                v = _mm_add_ps(v, term(c000 + db, 3));
                v = _mm_add_ps(v, term(c000 + dr + db, 4));
                v = _mm_add_ps(v, term(c000 + dg + db, 5));
                v = _mm_add_ps(v, term(c000 + dr + dg, 6));
                v = _mm_add_ps(v, term(c000 + dr + dg + db, 7));
                // R, G, B in the pixel's sample order when the pixel has just three samples.
                float* out = staged + 3 * k;
                if (rgbOrder) {
                    _mm_storeu_ps(out, v); // the fourth lane is overwritten by the next pixel
                } else {
                    alignas(16) float lanes[4];
                    _mm_store_ps(lanes, v);
                    for (int c = 0; c < 3; ++c)
                        out[kChannels == 3 ? in.channel[c] : c] = lanes[c];
                }
            }
            T* dst = in.destination + first;
            if constexpr (kChannels == 3) {
                for (int i = 0; i < 3 * n; ++i)
                    dst[i] = lut::store<T>(staged[i] * fullScale, fullScale);
            } else {
                for (int k = 0; k < n; ++k)
                    for (int c = 0; c < 3; ++c)
                        dst[k * channels + in.channel[c]] =
                            lut::store<T>(staged[3 * k + c] * fullScale, fullScale);
            }
        }
    }
}

// Built for plain x86-64 and for AVX2, picked when the library loads.
#define PELLIX_LUT3D_ROWS(T)                                                                                 \
    [[gnu::target_clones("avx2", "default")]] void lutRowsOf(const LutRows<T>& in, int channels, int index,  \
                                                             int count)                                      \
    {                                                                                                        \
        if (channels == 3)                                                                                   \
            lutRows<T, 3>(in, index, count);                                                                 \
        else if (channels == 4)                                                                              \
            lutRows<T, 4>(in, index, count);                                                                 \
        else                                                                                                 \
            lutRows<T, 0>(in, index, count);                                                                 \
    }
PELLIX_LUT3D_ROWS(unsigned char)
PELLIX_LUT3D_ROWS(unsigned short)
PELLIX_LUT3D_ROWS(Imath::half)
#undef PELLIX_LUT3D_ROWS

} // namespace

template <typename T>
void LUT3D_Component::applyLut(int index, int count, float fullScale, int r, int g, int b)
{
    const LutRows<T> in{static_cast<const T*>(input->buffer.get()),
                        static_cast<T*>(output->buffer.get()),
                        &padded.data()->v,
                        static_cast<int>(edge),
                        input->width,
                        input->height,
                        fullScale,
                        {r, g, b},
                        static_cast<int>(input->numChannels)};
    lutRowsOf(in, static_cast<int>(input->numChannels), index, count);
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
