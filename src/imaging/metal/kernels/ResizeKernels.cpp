// The kernels of the Metal resizer: the one-pass bilinear (and nearest) scaler and the two passes of the
// filter scaler. The tap positions, sums and clamps are the CPU resizer's own (ResizeFormulas.h), so the
// back ends give the same frames.
#include "imaging/cpu/ResizeFormulas.h"
#include "imaging/cpu/SampleTraits.h"
#include "imaging/metal/kernels/KernelSupport.h"
#include "imaging/metal/kernels/MetalKernels.h"
#include "imaging/metal/kernels/ResizeParameterBlocks.h"
#include "platform/metal/DefaultLibrary.h"
#include "platform/metal/Texture.h"

#include <Imath/half.h>

#include <string>

namespace Metal {

namespace {

using namespace ZarnImageProcessing;
using MTL::ThreadgroupContext;

template <typename T> T stored(float v, float low, float high)
{
    return SampleTraits<T>::store(v, low, high);
}

// A pad pixel: black, alpha opaque.
template <typename T, int N> void writeBlack(T* out, float black, float alpha)
{
    // The value is its own lower and upper bound, so the store's limits cannot shift it. Channel 3
    // exists only in the four-channel form.
    for (int c = 0; c < N; ++c) {
        const float v = c == 3 ? alpha : black;
        out[c] = stored<T>(v, v, v);
    }
}

// Calls f.template operator()<N>() for the channel counts the kernels serve.
template <typename F> void byChannels(std::int32_t channels, F&& f)
{
    // The count travels as the argument's type, so a generic lambda reads it back as a constant N
    // that can size arrays and select templates.
    if (channels == 3)
        f(std::integral_constant<int, 3>());
    else if (channels == 4)
        f(std::integral_constant<int, 4>());
    else
        throw MTL::KernelError("the resize kernels take 3 or 4 channels");
}

// A negative size becomes 0 before the unsigned cast, which would otherwise turn it into a huge
// number in the byte checks.
std::uint64_t dimension(std::int32_t v)
{
    return v > 0 ? static_cast<std::uint64_t>(v) : 0;
}

// One row of a weight table: its indices and weights, checked against the buffers and the source extent.
struct TapRow
{
    const std::int32_t* index;
    const float* weight;
};
TapRow tapRow(const ThreadgroupContext& g, std::uint64_t indexBuffer, int row, int taps, int extent)
{
    // Both tables use 4-byte entries, taps of them per row: with 4 taps, row 2 starts at entry 8
    // and needs 48 bytes. A row must not be negative; both filter passes skip the leading pads
    // first, so their k is 0 or above. An index outside [0, extent) throws before a sample is read
    // through it.
    const std::uint64_t end = (static_cast<std::uint64_t>(row) + 1) * static_cast<std::uint64_t>(taps) * 4;
    kernels::requireBytes(g, indexBuffer, end);
    kernels::requireBytes(g, indexBuffer + 1, end);
    const std::uint64_t first = static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(taps);
    TapRow r{g.buffer<std::int32_t>(indexBuffer) + first, g.buffer<float>(indexBuffer + 1) + first};
    for (int j = 0; j < taps; ++j)
        if (r.index[j] < 0 || r.index[j] >= extent)
            throw MTL::KernelError("a resize tap lies outside the source");
    return r;
}

// 0 source, 1 result, 2 the bilinear block. The grid covers the whole output, pads included.
template <typename T> void bilinear(const ThreadgroupContext& g)
{
    const auto b = g.value<kernels::BilinearResizeBlock>(2);
    const std::uint64_t W = dimension(b.width), H = dimension(b.height);
    // An empty crop has no sample to read, so nothing is written, pads included.
    if (b.frameWidthCrop < 1 || b.frameHeightCrop < 1)
        return;
    byChannels(b.channels, [&](auto n) {
        constexpr int N = decltype(n)::value;
        kernels::requireBytes(g, 0, dimension(b.sourceWidth) * dimension(b.sourceHeight) * N * sizeof(T));
        kernels::requireBytes(g, 1, W * H * N * sizeof(T));
        // The crop offset counts samples, channels included, so from here row and column numbers
        // start at the crop's corner.
        const T* src = g.buffer<T>(0) + dimension(b.cropOffset);
        T* dst = g.buffer<T>(1);
        // The picture fills [x0, x1) by [y0, y1) and the rest is pad. Width 100 with offsetX 10
        // and padX 10 leaves columns 10 to 89; a negative offset starts the picture at column 0.
        const int x0 = std::max(b.offsetX, 0), x1 = b.width - b.padX;
        const int y0 = std::max(b.offsetY, 0), y1 = b.height - b.padY;
        // Rows step by the full source width, not the crop's: with sourceWidth 8 and 3 channels,
        // sample(1, 2) is 30 samples in.
        auto sample = [&](int r, int c) {
            return src + (static_cast<std::uint64_t>(r) * dimension(b.sourceWidth) +
                          static_cast<std::uint64_t>(c)) *
                             N;
        };
        kernels::forEachPixel(g, W, H, [&](std::uint64_t px, std::uint64_t py) {
            const int x = static_cast<int>(px), y = static_cast<int>(py);
            T* out = dst + (py * W + px) * N;
            if (x < x0 || x >= x1 || y < y0 || y >= y1)
                return writeBlack<T, N>(out, b.blackPoint, b.alphaPoint);
            const formulas::BilinearTap ty =
                formulas::bilinearTap(y, b.wOffsetY, b.scaleY, b.frameHeightCrop);
            const formulas::BilinearTap tx = formulas::bilinearTap(x, b.wOffsetX, b.scaleX, b.frameWidthCrop);
            const T* p00 = sample(ty.first, tx.first);
            // Nearest copies the first tap's samples as they are, without the minPoint and
            // whitePoint limits of the blend below.
            if (b.scaler == 2) {
                for (int c = 0; c < N; ++c)
                    out[c] = p00[c];
                return;
            }
            const T* p01 = sample(ty.first, tx.second);
            const T* p10 = sample(ty.second, tx.first);
            const T* p11 = sample(ty.second, tx.second);
            using S = SampleTraits<T>;
            for (int c = 0; c < N; ++c)
                out[c] = stored<T>(formulas::bilinearValue(S::read(p00[c]), S::read(p01[c]), S::read(p10[c]),
                                                           S::read(p11[c]), tx.fraction, ty.fraction),
                                   b.minPoint, b.whitePoint);
        });
    });
}

// Both filter passes reach the intermediate through this; they first check for RGBA32Float, so a
// texel is four floats. Three-channel images leave the fourth unused.
float* intermediateTexel(MTL::Texture& texture, std::uint64_t x, std::uint64_t y)
{
    return static_cast<float*>(texture.texel(x, y));
}

// Buffer 0 source, texture 0 the transposed intermediate, buffers 1 and 2 the X indices and weights,
// buffer 3 the horizontal block. Grid (width - padX) x frameHeightCrop; texel (row, column) takes the
// filtered source row at output column `column`.
template <typename T> void filterX(const ThreadgroupContext& g)
{
    const auto b = g.value<kernels::HorizontalFilterBlock>(3);
    MTL::Texture& inter = g.texture(0);
    // The intermediate is transposed, so its width counts source rows and its height output
    // columns: 1080 crop rows scaled to 1280 columns need 1080 x 1280.
    if (inter.pixelFormat() != MTL::PixelFormat::RGBA32Float || inter.width() < dimension(b.rows) ||
        inter.height() < dimension(b.columns))
        throw MTL::KernelError("the resize intermediate is too small");
    byChannels(b.channels, [&](auto n) {
        constexpr int N = decltype(n)::value;
        kernels::requireBytes(
            g, 0, (dimension(b.cropOffset) + dimension(b.rows) * dimension(b.sourceWidth) * N) * sizeof(T));
        const T* src = g.buffer<T>(0) + dimension(b.cropOffset);
        using S = SampleTraits<T>;
        kernels::forEachPixel(
            g, dimension(b.columns), dimension(b.rows), [&](std::uint64_t px, std::uint64_t py) {
                const int x = static_cast<int>(px);
                // Left pad columns stay unwritten here; filterY paints them black without reading
                // their texels.
                if (x < b.firstColumn)
                    return;
                const T* row = src + py * dimension(b.sourceWidth) * N;
                // Column within the scaled picture, also used as the weight table's row. With
                // offsetX = -5 output column 0 gives k = 5, so the cut-off part is skipped.
                const int k = x - b.offsetX;
                float* out = intermediateTexel(inter, py, px);
                if (b.noScale) {
                    if (k >= b.frameWidthCrop)
                        return;
                    for (int c = 0; c < N; ++c)
                        out[c] = formulas::horizontalCopyResult(S::read(row[k * N + c]), b.whitePoint);
                    return;
                }
                // Tap indices count from the crop's left edge, as row does, so frameWidthCrop is
                // their limit.
                const TapRow taps = tapRow(g, 1, k, b.taps, b.frameWidthCrop);
                float v[N];
                formulas::filterTapSum<N>(
                    taps.weight, b.taps, b.ppp != 0,
                    [&](int j, int c) { return S::read(row[taps.index[j] * N + c]); }, v);
                for (int c = 0; c < N; ++c)
                    out[c] = formulas::horizontalFilterResult(v[c]);
            });
    });
}

// Texture 0 the intermediate, buffer 0 the result, buffers 1 and 2 the Y indices and weights, buffer 3 the
// vertical block. Grid (height - padY) x (width - padX): the first axis runs down the output rows.
template <typename T> void filterY(const ThreadgroupContext& g)
{
    const auto b = g.value<kernels::VerticalFilterBlock>(3);
    MTL::Texture& inter = g.texture(0);
    if (inter.pixelFormat() != MTL::PixelFormat::RGBA32Float ||
        inter.width() < dimension(b.frameHeightCrop) || inter.height() < dimension(b.columns))
        throw MTL::KernelError("the resize intermediate is too small");
    byChannels(b.channels, [&](auto n) {
        constexpr int N = decltype(n)::value;
        const std::uint64_t W = dimension(b.width);
        kernels::requireBytes(g, 0, W * dimension(b.height) * N * sizeof(T));
        T* dst = g.buffer<T>(0);
        const int x0 = std::max(b.offsetX, 0);
        const float low = formulas::verticalLowest(b.minPoint, b.noScale != 0, b.ppp != 0);
        // The grid's first axis is the output row, hence py before px, while dst stays row by row.
        // Rows from height - padY on and columns from width - padX on lie outside the grid, so
        // this kernel leaves them untouched.
        kernels::forEachPixel(
            g, dimension(b.rows), dimension(b.columns), [&](std::uint64_t py, std::uint64_t px) {
                const int x = static_cast<int>(px), y = static_cast<int>(py);
                T* out = dst + (py * W + px) * N;
                // Testing the pads first keeps k at 0 or above and avoids the columns that filterX
                // left unwritten.
                if (x < x0 || y < b.firstRow)
                    return writeBlack<T, N>(out, b.blackPoint, b.alphaPoint);
                const int k = y - b.offsetY;
                float v[N];
                if (b.noScale) {
                    // An unscaled picture has no rows past the crop's height, so the remaining
                    // rows become pad.
                    if (k >= b.frameHeightCrop)
                        return writeBlack<T, N>(out, b.blackPoint, b.alphaPoint);
                    const float* texel = intermediateTexel(inter, static_cast<std::uint64_t>(k), px);
                    for (int c = 0; c < N; ++c)
                        v[c] = texel[c];
                } else {
                    // A vertical tap selects a source row, which is the texture's x. The limit
                    // frameHeightCrop matches the texture width checked at the start, so no tap
                    // reads outside it.
                    const TapRow taps = tapRow(g, 1, k, b.taps, b.frameHeightCrop);
                    formulas::filterTapSum<N>(
                        taps.weight, b.taps, b.ppp != 0,
                        [&](int j, int c) {
                            return intermediateTexel(inter, static_cast<std::uint64_t>(taps.index[j]), px)[c];
                        },
                        v);
                }
                // Conversion to the output type waits until here; between the passes samples stay
                // floats.
                for (int c = 0; c < N; ++c)
                    out[c] = stored<T>(v[c], low, b.whitePoint);
            });
    });
}

// Registers five names for three functions per sample type; the suffix must match T, since the
// kernels read and write their buffers as T.
template <typename T> void registerElement(const std::string& suffix)
{
    MTL::DefaultLibrary::registerKernel("bilinear_scalar_kernel_" + suffix, bilinear<T>);
    // The no-scale forms take the same blocks and test their flag.
    for (const char* form : {"filter_scalar_x_kernel_", "filter_scalar_x_noscale_kernel_"})
        MTL::DefaultLibrary::registerKernel(form + suffix, filterX<T>);
    for (const char* form : {"filter_scalar_y_kernel_", "filter_scalar_y_noscale_kernel_"})
        MTL::DefaultLibrary::registerKernel(form + suffix, filterY<T>);
}

} // namespace

void registerResizeKernels()
{
    registerElement<unsigned char>("uchar");
    registerElement<unsigned short>("ushort");
    registerElement<float>("float");
    registerElement<Imath::half>("half");
}

} // namespace Metal
