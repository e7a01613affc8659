#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <memory>
#include <vector>
#include <xmmintrin.h>

// The inner loops of the separable filter scalers, shared by the resize effect and the resize component.
// Both passes run along rows (the first into row-major float rows), and each output sample is
// 0 + w0 p0 + w1 p1 + ... in tap order, single precision: lane for lane what the per-sample loops give.
namespace Effect::FilterRows {

// One axis's taps flattened: output sample k reads the source positions at[k * taps + j] with the weights
// weight[k * taps + j].
struct Taps
{
    int count = 0;
    int taps = 0;
    std::vector<std::int32_t> at;
    std::vector<float> weight;
    std::vector<float> lanes;           // each weight four times over, for the horizontal pass
    std::vector<std::int32_t> elements; // 3 * at: where the horizontal pass reads a 3-channel pixel
    std::vector<unsigned char> runs;    // 1 where sample k reads the neighbouring positions from at[k * taps]

    // From per-sample index and weight rows whose indices are `step` times the position, each held
    // within [0, last] positions.
    template <typename IndexRows, typename WeightRows>
    Taps(int samples, int tapCount, IndexRows indexRows, WeightRows weightRows, int step, int last)
        : count(samples), taps(tapCount), at(static_cast<std::size_t>(samples) * tapCount),
          weight(at.size()), lanes(4 * at.size()), elements(at.size()),
          runs(static_cast<std::size_t>(samples), 1)
    {
        for (int k = 0; k < samples; ++k)
            for (int j = 0; j < tapCount; ++j) {
                const std::size_t n = static_cast<std::size_t>(k) * tapCount + j;
                at[n] = std::clamp(indexRows[k][j] / step, 0, last);
                weight[n] = weightRows[k][j];
                elements[n] = 3 * at[n];
                if (at[n] != at[n - j] + j)
                    runs[static_cast<std::size_t>(k)] = 0;
                std::fill_n(lanes.begin() + 4 * n, 4, weight[n]);
            }
    }
};

// The rows of the float image one output row reads, held in a ring of `rows` slots (a power of two) of
// `stride` floats: source row r sits in slot r mod rows.
struct Ring
{
    float* data = nullptr;
    int rows = 0;
    long long stride = 0;

    float* row(int r) const { return data + static_cast<long long>(r & (rows - 1)) * stride; }

    // The slots a ring for these taps needs: the widest span of source rows one output sample reads,
    // rounded up to a power of two.
    static int rowsFor(const Taps& t)
    {
        int span = 1;
        for (int k = 0; k < t.count && t.taps > 0; ++k) {
            const auto first = t.at.begin() + static_cast<std::ptrdiff_t>(k) * t.taps;
            const auto [lo, hi] = std::minmax_element(first, first + t.taps);
            span = std::max(span, *hi - *lo + 1);
        }
        int rows = 1;
        while (rows < span)
            rows *= 2;
        return rows;
    }
};

// Bands [0, bands) dealt out as one run of neighbouring bands per sub-task. A sub-task takes the bands
// of its own run front to back, so the rows a band shares with the one before are still at hand; once
// its run is done it takes bands from the back of the run with most left, so a sub-task that starts late
// or is held up by the machine leaves no tail.
class BandSplit
{
public:
    BandSplit(int bands, int runs) : count_(std::max(1, runs)), runs_(new Run[static_cast<std::size_t>(count_)])
    {
        for (int i = 0; i < count_; ++i) {
            const auto front = static_cast<std::uint64_t>(static_cast<long long>(bands) * i / count_);
            const auto back = static_cast<std::uint64_t>(static_cast<long long>(bands) * (i + 1) / count_);
            runs_[static_cast<std::size_t>(i)].range.store(front << 32 | back, std::memory_order_relaxed);
        }
    }

    // The next band for sub-task `self`, or -1 when every band is taken.
    int next(int self)
    {
        if (const int band = take(runs_[static_cast<std::size_t>(self % count_)], true); band >= 0)
            return band;
        for (;;) {
            Run* most = nullptr;
            std::uint64_t mostLeft = 0;
            for (int i = 0; i < count_; ++i) {
                const std::uint64_t r = runs_[static_cast<std::size_t>(i)].range.load(std::memory_order_relaxed);
                const std::uint64_t left = (r & 0xffffffffu) - std::min(r >> 32, r & 0xffffffffu);
                if (left > mostLeft) {
                    mostLeft = left;
                    most = &runs_[static_cast<std::size_t>(i)];
                }
            }
            if (!most)
                return -1;
            if (const int band = take(*most, false); band >= 0)
                return band;
        }
    }

private:
    // Each run on its own cache line: the sub-tasks take bands side by side.
    struct alignas(64) Run
    {
        std::atomic<std::uint64_t> range{0}; // front << 32 | back
    };

    static int take(Run& run, bool front)
    {
        std::uint64_t r = run.range.load(std::memory_order_relaxed);
        for (;;) {
            const std::uint64_t first = r >> 32, end = r & 0xffffffffu;
            if (first >= end)
                return -1;
            const std::uint64_t taken = front ? (first + 1) << 32 | end : first << 32 | (end - 1);
            if (run.range.compare_exchange_weak(r, taken, std::memory_order_relaxed))
                return static_cast<int>(front ? first : end - 1);
        }
    }

    int count_;
    std::unique_ptr<Run[]> runs_;
};

// Both passes of each band of `bandRows` output rows that sub-task `self` takes from `split`. Output row
// y is sample y - offset of `down`; rows outside [first, end) or the taps are pads, for which
// emit(y, nullptr) is called. For the others, filter(r, out) first fills source row r of the float image
// into out, each row once while it stays in the ring, and emit(y, &ring) then reads the rows it needs
// through ring.row. The first pass's rows stay in cache instead of going through a whole-frame float
// image; where a band does not follow the one before, it filters the rows they share again, which gives
// the same values, so the bytes do not depend on the bands.
template <typename Filter, typename Emit>
void fusedBands(BandSplit& split, int self, int bandRows, int outputRows, int first, int end, int offset,
                const Taps& down, const Ring& ring, Filter filter, Emit emit)
{
    // Source rows [held, filtered) are in the ring.
    int held = 0, filtered = 0;
    for (int band = split.next(self); band >= 0; band = split.next(self)) {
        const int begin = band * bandRows;
        for (int y = begin; y < std::min(begin + bandRows, outputRows); ++y) {
            const int k = y - offset;
            if (y < first || y >= end || k < 0 || k >= down.count || down.taps < 1) {
                emit(y, static_cast<const Ring*>(nullptr));
                continue;
            }
            const auto taps = down.at.begin() + static_cast<std::ptrdiff_t>(k) * down.taps;
            const auto [lo, hi] = std::minmax_element(taps, taps + down.taps);
            if (*lo < std::max(held, filtered - ring.rows) || *lo > filtered)
                held = filtered = *lo;
            for (; filtered <= *hi; ++filtered)
                filter(filtered, ring.row(filtered));
            emit(y, &ring);
        }
    }
}

// Samples [first, end) of one row of 3-channel pixels: `row` holds 3 floats per source pixel and one more
// float of slack; out receives 3 floats per sample, sample `first` at out[0], and one float past the last
// sample is written too. finish(sums) brings the four lanes of a sample to what is stored. Four samples
// run side by side, each its own chain of sums. Kept out of line: inlined into a caller's band loop it
// runs out of registers.
template <typename Finish>
[[gnu::noinline]] void horizontal(const float* row, const Taps& t, int first, int end, float* out, Finish finish)
{
    const int taps = t.taps;
    const auto tapAt = [&](int k) { return t.elements.data() + static_cast<std::size_t>(k) * taps; };
    const auto weightAt = [&](int k) { return t.lanes.data() + 4 * static_cast<std::size_t>(k) * taps; };
    const auto tap = [&](__m128 sum, const float* w, const std::int32_t* at, int j) {
        return _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(w + 4 * j), _mm_loadu_ps(row + at[j])));
    };
    int k = first;
    for (; k + 4 <= end; k += 4) {
        const std::int32_t *a0 = tapAt(k), *a1 = a0 + taps, *a2 = a1 + taps, *a3 = a2 + taps;
        const float *w0 = weightAt(k), *w1 = w0 + 4 * taps, *w2 = w1 + 4 * taps, *w3 = w2 + 4 * taps;
        __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
        if (t.runs[k] & t.runs[k + 1] & t.runs[k + 2] & t.runs[k + 3]) {
            // Away from the edges each sample reads neighbouring pixels: the same loads without the table.
            const float *r0 = row + a0[0], *r1 = row + a1[0], *r2 = row + a2[0], *r3 = row + a3[0];
            for (int j = 0; j < taps; ++j) {
                s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(w0 + 4 * j), _mm_loadu_ps(r0 + 3 * j)));
                s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(w1 + 4 * j), _mm_loadu_ps(r1 + 3 * j)));
                s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_loadu_ps(w2 + 4 * j), _mm_loadu_ps(r2 + 3 * j)));
                s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_loadu_ps(w3 + 4 * j), _mm_loadu_ps(r3 + 3 * j)));
            }
        } else {
            for (int j = 0; j < taps; ++j) {
                s0 = tap(s0, w0, a0, j);
                s1 = tap(s1, w1, a1, j);
                s2 = tap(s2, w2, a2, j);
                s3 = tap(s3, w3, a3, j);
            }
        }
        float* o = out + 3 * (k - first);
        _mm_storeu_ps(o, finish(s0));
        _mm_storeu_ps(o + 3, finish(s1));
        _mm_storeu_ps(o + 6, finish(s2));
        _mm_storeu_ps(o + 9, finish(s3));
    }
    for (; k < end; ++k) {
        const std::int32_t* a = tapAt(k);
        const float* w = weightAt(k);
        __m128 sum = _mm_setzero_ps();
        for (int j = 0; j < taps; ++j)
            sum = tap(sum, w, a, j);
        _mm_storeu_ps(out + 3 * (k - first), finish(sum));
    }
}

// Output row k of the vertical pass over `elements` floats: rows(i) is source row i of the float image.
template <typename Rows> void vertical(Rows rows, const Taps& t, int k, int elements, float* out)
{
    const std::int32_t* at = t.at.data() + static_cast<std::size_t>(k) * t.taps;
    const float* w = t.weight.data() + static_cast<std::size_t>(k) * t.taps;
    int e = 0;
    for (; e + 16 <= elements; e += 16) {
        __m128 a = _mm_setzero_ps(), b = a, c = a, d = a;
        for (int j = 0; j < t.taps; ++j) {
            const float* r = rows(at[j]) + e;
            const __m128 wj = _mm_set1_ps(w[j]);
            a = _mm_add_ps(a, _mm_mul_ps(wj, _mm_loadu_ps(r)));
            b = _mm_add_ps(b, _mm_mul_ps(wj, _mm_loadu_ps(r + 4)));
            c = _mm_add_ps(c, _mm_mul_ps(wj, _mm_loadu_ps(r + 8)));
            d = _mm_add_ps(d, _mm_mul_ps(wj, _mm_loadu_ps(r + 12)));
        }
        _mm_storeu_ps(out + e, a);
        _mm_storeu_ps(out + e + 4, b);
        _mm_storeu_ps(out + e + 8, c);
        _mm_storeu_ps(out + e + 12, d);
    }
    for (; e + 4 <= elements; e += 4) {
        __m128 a = _mm_setzero_ps();
        for (int j = 0; j < t.taps; ++j)
            a = _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(w[j]), _mm_loadu_ps(rows(at[j]) + e)));
        _mm_storeu_ps(out + e, a);
    }
    for (; e < elements; ++e) {
        float s = 0.0f;
        for (int j = 0; j < t.taps; ++j)
            s += w[j] * rows(at[j])[e];
        out[e] = s;
    }
}

// n 16-bit samples as float.
inline void readUnsigned16(const std::uint16_t* in, int n, float* out)
{
    const __m128i zero = _mm_setzero_si128();
    int e = 0;
    for (; e + 8 <= n; e += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + e));
        _mm_storeu_ps(out + e, _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero)));
        _mm_storeu_ps(out + e + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, zero)));
    }
    for (; e < n; ++e)
        out[e] = static_cast<float>(in[e]);
}

// n sums held to [lo, hi] and truncated to 16 bits, as a cast of the clamped float does (sums of 16-bit
// samples are never NaN).
inline void storeUnsigned16(const float* sums, int n, float lo, float hi, std::uint16_t* out)
{
    const __m128 low = _mm_set1_ps(lo), high = _mm_set1_ps(hi);
    // No unsigned 32-to-16 pack before SSE4.1: the signed pack about a bias of 32768.
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    int e = 0;
    for (; e + 8 <= n; e += 8) {
        const __m128i a = _mm_cvttps_epi32(_mm_min_ps(high, _mm_max_ps(low, _mm_loadu_ps(sums + e))));
        const __m128i b = _mm_cvttps_epi32(_mm_min_ps(high, _mm_max_ps(low, _mm_loadu_ps(sums + e + 4))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + e),
                         _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(a, bias), _mm_sub_epi32(b, bias)), flip));
    }
    for (; e < n; ++e)
        out[e] = static_cast<std::uint16_t>(std::clamp(sums[e], lo, hi));
}

} // namespace Effect::FilterRows
