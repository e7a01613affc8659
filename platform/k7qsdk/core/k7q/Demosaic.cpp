#include "k7q/Demosaic.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace k7q {

namespace {

// Site colours in the order (0,0), (1,0), (0,1), (1,1).
constexpr int kPatterns[5][4] = {
    {0, 1, 1, 2}, // RGGB
    {1, 0, 2, 1}, // GRBG
    {1, 2, 0, 1}, // GBRG
    {2, 1, 1, 0}, // BGGR
    {1, 1, 1, 1}, // mono
};

// Mirrors an index into [0, n) without repeating the edge, which keeps the CFA parity.
inline int reflect(int i, int n)
{
    if (i < 0)
        i = -i;
    if (i >= n)
        i = 2 * (n - 1) - i;
    return std::clamp(i, 0, n - 1);
}

constexpr int kPad = 2;

// The band of the full demosaic holds each padded row split into its even and its odd sites, so that
// every neighbour a site reads is a contiguous run for the vector loops rather than every other value.
// A site's taps on rows y - 2 ... y + 2: s[k][i] is the site's own column (its parity), t[k][i] and
// t[k][i + 1] the columns just left and right of it (the other parity).
struct Taps
{
    const float* s[5];
    const float* t[5];
};

// The taps of the sites of one parity of a row, from the split rows y - 2 ... y + 2 (padded by kPad).
// Padded index 2j is even[j] and 2j + 1 is odd[j]; site x sits at padded index x + kPad.
template <int Parity> Taps tapsOf(const float* const even[5], const float* const odd[5])
{
    Taps taps;
    for (int k = 0; k < 5; ++k) {
        taps.s[k] = (Parity == 0 ? even[k] : odd[k]) + 1;
        taps.t[k] = (Parity == 0 ? odd[k] : even[k]) + Parity;
    }
    return taps;
}

// The two kinds of site of the full demosaic, writing pixel x of three planes from the taps of its pair
// index i. In a row whose red or blue sites have colour C, `same` is plane C, `green` plane 1 and `other`
// plane 2 - C. The sums run in the order up, down, left, right, so the values are those of the plain
// 5x5 kernels.
template <bool Gradient>
[[gnu::always_inline]] inline void colourSite(const Taps& p, int i, float* same, float* green, float* other,
                                              int x)
{
    const float c = p.s[2][i];
    const float cross = p.s[1][i] + p.s[3][i] + p.t[2][i] + p.t[2][i + 1];
    const float diag = p.t[1][i] + p.t[1][i + 1] + p.t[3][i] + p.t[3][i + 1];
    same[x] = c;
    if constexpr (Gradient) {
        const float far = p.s[0][i] + p.s[4][i] + p.s[2][i - 1] + p.s[2][i + 1];
        green[x] = (4.0f * c + 2.0f * cross - far) * 0.125f;
        other[x] = (6.0f * c + 2.0f * diag - 1.5f * far) * 0.125f;
    } else {
        green[x] = cross * 0.25f;
        other[x] = diag * 0.25f;
    }
}

// A green site: its left and right neighbours have the row's colour, those above and below the other.
template <bool Gradient>
[[gnu::always_inline]] inline void greenSite(const Taps& p, int i, float* same, float* green, float* other,
                                             int x)
{
    const float c = p.s[2][i];
    const float we = p.t[2][i] + p.t[2][i + 1];
    const float ns = p.s[1][i] + p.s[3][i];
    green[x] = c;
    if constexpr (Gradient) {
        const float diag = p.t[1][i] + p.t[1][i + 1] + p.t[3][i] + p.t[3][i + 1];
        const float farWe = p.s[2][i - 1] + p.s[2][i + 1];
        const float farNs = p.s[0][i] + p.s[4][i];
        same[x] = (5.0f * c + 4.0f * we - farWe - diag + 0.5f * farNs) * 0.125f;
        other[x] = (5.0f * c + 4.0f * ns - farNs - diag + 0.5f * farWe) * 0.125f;
    } else {
        same[x] = we * 0.5f;
        other[x] = ns * 0.5f;
    }
}

// One row into three planes. The colours of its even and odd sites are fixed, so the loop walks pairs of
// sites, never branches on the filter and vectorises.
template <bool Gradient, bool GreenFirst>
[[gnu::always_inline]] inline void fullRowPairs(const float* const even[5], const float* const odd[5], int w,
                                                float* __restrict same, float* __restrict green,
                                                float* __restrict other)
{
    const Taps e = tapsOf<0>(even, odd);
    const Taps o = tapsOf<1>(even, odd);
    const int pairs = w / 2;
    for (int i = 0; i < pairs; ++i) {
        if constexpr (GreenFirst) {
            greenSite<Gradient>(e, i, same, green, other, 2 * i);
            colourSite<Gradient>(o, i, same, green, other, 2 * i + 1);
        } else {
            colourSite<Gradient>(e, i, same, green, other, 2 * i);
            greenSite<Gradient>(o, i, same, green, other, 2 * i + 1);
        }
    }
    if (w % 2) {
        if constexpr (GreenFirst)
            greenSite<Gradient>(e, pairs, same, green, other, w - 1);
        else
            colourSite<Gradient>(e, pairs, same, green, other, w - 1);
    }
}

template <bool Gradient>
[[gnu::always_inline]] inline void fullRow(const float* const even[5], const float* const odd[5], int w,
                                           int evenColour, int oddColour, float* const planes[3])
{
    const bool greenFirst = evenColour == 1;
    const int colour = greenFirst ? oddColour : evenColour;
    if (greenFirst)
        fullRowPairs<Gradient, true>(even, odd, w, planes[colour], planes[1], planes[2 - colour]);
    else
        fullRowPairs<Gradient, false>(even, odd, w, planes[colour], planes[1], planes[2 - colour]);
}

// Planes of rows [0, rows) of width w, one row after another, to interleaved RGB and back.
void interleave(const float* const planes[3], size_t pitch, int rows, int w, float* out)
{
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out[(size_t(y) * w + x) * 3 + c] = planes[c][size_t(y) * pitch + x];
}

void deinterleave(const float* in, int rows, int w, float* const planes[3], size_t pitch)
{
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                planes[c][size_t(y) * pitch + x] = in[(size_t(y) * w + x) * 3 + c];
}

// Scratch of one call, never cleared. Not thread-local: in a loaded library a thread's first use of one
// ends the process where memory is short, where a failed allocation here fails only the frame; the heap
// hands the same block back on the next call.
using Scratch = std::unique_ptr<float[]>;

float* scratch(Scratch& buffer, size_t n)
{
    buffer.reset(new float[n]);
    return buffer.get();
}

} // namespace

int cfaColourAt(Cfa cfa, int x, int y)
{
    return kPatterns[int(cfa)][((y & 1) << 1) | (x & 1)];
}

Demosaic::Demosaic(const MosaicView& mosaic, DemosaicMethod method, int reduction)
    : mosaic_(mosaic), method_(method), reduction_(std::clamp(reduction, 0, 4)),
      outWidth_(mosaic.width >> reduction_), outHeight_(mosaic.height >> reduction_),
      scale_(mosaic.white > mosaic.black ? 1.0f / (mosaic.white - mosaic.black) : 1.0f)
{
    if (mosaic_.cfa == Cfa::Mono)
        return;
    // Superpixel needs at least one quad per output pixel; reduction 0 always demosaics in full.
    if (reduction_ == 0 && method_ == DemosaicMethod::Superpixel)
        method_ = DemosaicMethod::GradientCorrected;
}

float Demosaic::sample(int x, int y) const
{
    const size_t i = size_t(y) * mosaic_.stride + size_t(x);
    if (mosaic_.normalised)
        return mosaic_.normalised[i];
    return (float(mosaic_.samples[i]) - mosaic_.black) * scale_;
}

void Demosaic::developRows(int y0, int y1, float* out) const
{
    y1 = std::min(y1, outHeight_);
    if (y0 >= y1)
        return;
    if (mosaic_.cfa == Cfa::Mono) {
        monoRows(y0, y1, out);
        return;
    }
    if (method_ == DemosaicMethod::Superpixel) {
        superpixelRows(y0, y1, out);
        return;
    }
    if (reduction_ == 0) {
        fullRows(y0, y1, out);
        return;
    }
    // Full demosaic of the covered rows, then a box of 2^r x 2^r.
    const int box = 1 << reduction_;
    const int fullWidth = mosaic_.width;
    std::vector<float> full(size_t(box) * size_t(fullWidth) * 3);
    const float norm = 1.0f / float(box * box);
    for (int y = y0; y < y1; ++y) {
        fullRows(y * box, y * box + box, full.data());
        float* o = out + size_t(y - y0) * size_t(outWidth_) * 3;
        for (int x = 0; x < outWidth_; ++x) {
            float acc[3] = {0, 0, 0};
            for (int by = 0; by < box; ++by) {
                const float* row = full.data() + (size_t(by) * fullWidth + size_t(x) * box) * 3;
                for (int bx = 0; bx < box; ++bx)
                    for (int c = 0; c < 3; ++c)
                        acc[c] += row[bx * 3 + c];
            }
            for (int c = 0; c < 3; ++c)
                o[x * 3 + c] = acc[c] * norm;
        }
    }
}

// The normalised rows with a mirrored border of two sites, so the kernels need no bounds checks, and
// one padded row before it is split. The rows are made as the kernels reach them, into a ring of kRing
// that stays in cache however tall the band.
constexpr int kRing = 8;

// Built for plain x86-64 and for AVX2, picked when the library loads.
[[gnu::target_clones("avx2", "default")]] void Demosaic::fullRowsPlanarInto(int fy0, int fy1,
                                                                          float* const planes[3],
                                                                          size_t pitch, const RowSink* sink,
                                                                          float* band, float* dst) const
{
    const int w = mosaic_.width;
    const int h = mosaic_.height;
    const int pw = w + 2 * kPad;
    const int half = pw / 2 + 2;
    const size_t rowPitch = 2 * size_t(half);
    const auto slot = [&](int r) { return band + size_t(r % kRing) * rowPitch; };
    const auto prepare = [&](int r) {
        const int sy = reflect(fy0 - kPad + r, h);
        float* const even = slot(r);
        float* const odd = even + half;
        // Padded index i is even[i / 2] or odd[i / 2]; site x sits at i = x + kPad, an even number, so
        // site 2j is even[j + 1] and site 2j + 1 odd[j + 1].
        const int pairs = w / 2;
        if (mosaic_.normalised) {
            std::copy_n(mosaic_.normalised + size_t(sy) * mosaic_.stride, w, dst + kPad);
            for (int j = 0; j < pairs; ++j) {
                even[j + 1] = dst[kPad + 2 * j];
                odd[j + 1] = dst[kPad + 2 * j + 1];
            }
        } else {
            // Normalised straight into the split row: 16-bit samples in pairs, one pass.
            const uint16_t* src = mosaic_.samples + size_t(sy) * mosaic_.stride;
            const float black = mosaic_.black, scale = scale_;
            for (int j = 0; j < pairs; ++j) {
                even[j + 1] = (float(src[2 * j]) - black) * scale;
                odd[j + 1] = (float(src[2 * j + 1]) - black) * scale;
            }
            if (w % 2)
                dst[kPad + w - 1] = (float(src[w - 1]) - black) * scale;
        }
        const auto at = [&](int i) -> float& { return i % 2 ? odd[i / 2] : even[i / 2]; };
        if (w % 2)
            at(kPad + w - 1) = dst[kPad + w - 1];
        for (int k = 1; k <= kPad; ++k) {
            at(kPad - k) = at(kPad + reflect(-k, w));
            at(kPad + w - 1 + k) = at(kPad + reflect(w - 1 + k, w));
        }
        // Beyond the padding only the unused spare pair reads; keep it defined.
        for (int i = pw; i < 2 * half; ++i)
            at(i) = 0.0f;
    };
    const int* pattern = kPatterns[int(mosaic_.cfa)];
    int prepared = 0;
    for (int y = fy0; y < fy1; ++y) {
        // Output row y reads padded rows y - fy0 ... y - fy0 + 4.
        for (; prepared <= y - fy0 + 2 * kPad; ++prepared)
            prepare(prepared);
        const float* even[5];
        const float* odd[5];
        for (int k = 0; k < 5; ++k) {
            even[k] = slot(y - fy0 + k);
            odd[k] = even[k] + half;
        }
        const size_t row = sink ? 0 : size_t(y - fy0) * pitch;
        float* const o[3] = {planes[0] + row, planes[1] + row, planes[2] + row};
        const int evenColour = pattern[(y & 1) << 1];
        const int oddColour = pattern[((y & 1) << 1) | 1];
        if (method_ == DemosaicMethod::GradientCorrected)
            fullRow<true>(even, odd, w, evenColour, oddColour, o);
        else
            fullRow<false>(even, odd, w, evenColour, oddColour, o);
        if (sink)
            (*sink)(y, o);
    }
}

void Demosaic::fullRowsPlanar(int fy0, int fy1, float* const planes[3], size_t pitch, const RowSink* sink) const
{
    // Each padded row split into its even and odd sites, with room for the pair after the last.
    const size_t half = size_t(mosaic_.width + 2 * kPad) / 2 + 2;
    Scratch bandBuffer;
    Scratch rowBuffer;
    float* const band = scratch(bandBuffer, 2 * half * size_t(kRing));
    float* const dst = scratch(rowBuffer, 2 * half);
    fullRowsPlanarInto(fy0, fy1, planes, pitch, sink, band, dst);
}

void Demosaic::fullRows(int fy0, int fy1, float* out) const
{
    const int w = mosaic_.width;
    const size_t plane = size_t(w) * size_t(fy1 - fy0);
    Scratch buffer;
    float* const base = scratch(buffer, 3 * plane);
    float* const planes[3] = {base, base + plane, base + 2 * plane};
    fullRowsPlanar(fy0, fy1, planes, size_t(w));
    interleave(planes, size_t(w), fy1 - fy0, w, out);
}

void Demosaic::developRowsPlanar(int y0, int y1, float* const planes[3], size_t pitch) const
{
    y1 = std::min(y1, outHeight_);
    if (y0 >= y1)
        return;
    if (mosaic_.cfa != Cfa::Mono && method_ != DemosaicMethod::Superpixel && reduction_ == 0) {
        fullRowsPlanar(y0, y1, planes, pitch);
        return;
    }
    Scratch buffer;
    float* const rgb = scratch(buffer, size_t(outWidth_) * size_t(y1 - y0) * 3);
    developRows(y0, y1, rgb);
    deinterleave(rgb, y1 - y0, outWidth_, planes, pitch);
}

void Demosaic::developRowsEach(int y0, int y1, const RowSink& sink) const
{
    y1 = std::min(y1, outHeight_);
    if (y0 >= y1)
        return;
    const size_t w = size_t(outWidth_);
    Scratch buffer;
    if (mosaic_.cfa != Cfa::Mono && method_ != DemosaicMethod::Superpixel && reduction_ == 0) {
        float* const row = scratch(buffer, 3 * w);
        float* const planes[3] = {row, row + w, row + 2 * w};
        fullRowsPlanar(y0, y1, planes, w, &sink);
        return;
    }
    const size_t plane = w * size_t(y1 - y0);
    float* const base = scratch(buffer, 3 * plane);
    float* const planes[3] = {base, base + plane, base + 2 * plane};
    developRowsPlanar(y0, y1, planes, w);
    for (int y = y0; y < y1; ++y) {
        const size_t offset = size_t(y - y0) * w;
        const float* const row[3] = {planes[0] + offset, planes[1] + offset, planes[2] + offset};
        sink(y, row);
    }
}

void Demosaic::mosaicRowsOf(int y0, int y1, int& m0, int& m1) const
{
    // An output row covers 2^r mosaic rows; the full-size kernels reach kPad rows further (mirrored
    // inside the image at its edges).
    const int reach = mosaic_.cfa == Cfa::Mono || method_ == DemosaicMethod::Superpixel ? 0 : kPad;
    m0 = std::clamp((y0 << reduction_) - reach, 0, mosaic_.height);
    m1 = std::clamp((y1 << reduction_) + reach, m0, mosaic_.height);
}

void Demosaic::superpixelRows(int y0, int y1, float* out) const
{
    const int box = 1 << (reduction_ - 1); // quads per output pixel along each axis
    const int* pattern = kPatterns[int(mosaic_.cfa)];
    const float norm = 1.0f / float(box * box);
    for (int y = y0; y < y1; ++y) {
        float* o = out + size_t(y - y0) * size_t(outWidth_) * 3;
        for (int x = 0; x < outWidth_; ++x) {
            float acc[3] = {0, 0, 0};
            for (int qy = 0; qy < box; ++qy) {
                const int sy = (y * box + qy) * 2;
                for (int qx = 0; qx < box; ++qx) {
                    const int sx = (x * box + qx) * 2;
                    for (int k = 0; k < 4; ++k) {
                        const float v = sample(sx + (k & 1), sy + (k >> 1));
                        acc[pattern[k]] += pattern[k] == 1 ? 0.5f * v : v;
                    }
                }
            }
            for (int c = 0; c < 3; ++c)
                o[x * 3 + c] = acc[c] * norm;
        }
    }
}

void Demosaic::monoRows(int y0, int y1, float* out) const
{
    const int box = 1 << reduction_;
    const float norm = 1.0f / float(box * box);
    for (int y = y0; y < y1; ++y) {
        float* o = out + size_t(y - y0) * size_t(outWidth_) * 3;
        for (int x = 0; x < outWidth_; ++x) {
            float acc = 0;
            for (int by = 0; by < box; ++by)
                for (int bx = 0; bx < box; ++bx)
                    acc += sample(x * box + bx, y * box + by);
            o[x * 3 + 0] = o[x * 3 + 1] = o[x * 3 + 2] = acc * norm;
        }
    }
}

void applyPixelMasks(uint16_t* samples, int width, int height, size_t stride,
                     std::span<const MaskedSite> sites)
{
    auto key = [width](int x, int y) { return int64_t(y) * width + x; };
    std::unordered_set<int64_t> masked;
    for (const auto& s : sites)
        if (s.x >= 0 && s.y >= 0 && s.x < width && s.y < height)
            masked.insert(key(s.x, s.y));
    // Means come from the original values, so the result does not depend on the order of the list.
    std::vector<std::pair<int64_t, uint16_t>> fixes;
    fixes.reserve(masked.size());
    for (int64_t k : masked) {
        const int x = int(k % width);
        const int y = int(k / width);
        uint32_t sum = 0;
        int n = 0;
        for (int dy = -2; dy <= 2; dy += 2)
            for (int dx = -2; dx <= 2; dx += 2) {
                const int nx = x + dx;
                const int ny = y + dy;
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height)
                    continue;
                if (masked.count(key(nx, ny)))
                    continue;
                sum += samples[size_t(ny) * stride + size_t(nx)];
                ++n;
            }
        if (n > 0)
            fixes.emplace_back(k, uint16_t((sum + n / 2) / n));
    }
    for (const auto& [k, v] : fixes)
        samples[size_t(k / width) * stride + size_t(k % width)] = v;
}

} // namespace k7q
