#include "k7q/R1Codec.h"

#include "k7q/ByteOrder.h"

#include <algorithm>
#include <cpuid.h>
#include <cstring>
#include <type_traits>

namespace k7q {

namespace {

constexpr unsigned kEscapeZeros = 24;
constexpr uint32_t kMaxDimension = 32768;

// CFA site (x, y) of each plane, in plane order.
constexpr unsigned kSiteX[4] = {0, 1, 0, 1};
constexpr unsigned kSiteY[4] = {0, 0, 1, 1};

// The adaptive Rice state of one slice.
struct RiceState
{
    uint32_t a;
    uint32_t n = 1;

    explicit RiceState(unsigned bits) : a(std::max<uint32_t>(2, ((1u << bits) + 32) >> 6)) {}

    // Least k with n·2^k ≥ a. n·2^d, with d the distance of the leading bits, has a's leading bit, so k
    // is d, or d + 1 when n·2^d is still short of a.
    // Every error is below 2^16 (a sample and its prediction are both in range), so a stays below 2^22
    // (1024 + 63 errors before the first halving, at most 2^21 + 32 errors after) and k at most 22: a
    // value's bits never outgrow what the reader's fast path holds.
    unsigned k() const
    {
        if (a <= n) {
            return 0;
        }
        const unsigned d = unsigned(__builtin_clz(n) - __builtin_clz(a));
        return d + unsigned((uint64_t(n) << d) < a);
    }
    // With the error's magnitude.
    void update(uint32_t magnitude)
    {
        a += magnitude;
        if (++n == 64) {
            a >>= 1;
            n >>= 1;
        }
    }
};

// The median edge predictor, as selects: which case holds depends on the picture and mispredicts as a
// branch.
inline int32_t medianEdge(int32_t a, int32_t b, int32_t c)
{
    // The lesser and greater of a and b from one comparison, two conditional moves (the mask form costs
    // more instructions, and as std::min and std::max the compiler may branch on one of them).
    const bool less = a < b;
    const int32_t lo = less ? a : b;
    const int32_t hi = less ? b : a;
    int32_t p = a + b - c;
    p = c <= lo ? hi : p;
    p = c >= hi ? lo : p;
    return p;
}

// Samples of a plane row coded between checks for the end of the stream.
constexpr uint32_t kRunSamples = 64;

// Samples [x, end) of a plane row after its first, with the row above: `a` and `c` carry the left and
// upper-left neighbours from sample to sample. Sample x of a row is row[x * step].
template <size_t step, typename Checked, typename Code>
[[gnu::always_inline]] inline bool codeRun(Checked checked, const uint16_t* up, uint16_t* cur, uint32_t x,
                                           uint32_t end, int32_t& a, int32_t& c, Code& code)
{
    for (; x < end; ++x) {
        const int32_t b = up[x * step];
        if (!code(checked, medianEdge(a, b, c), cur[x * step])) {
            return false;
        }
        a = cur[x * step];
        c = b;
    }
    return true;
}

// Walks `rows` plane rows of `pw` samples from `first`, rows `pitch` samples apart, in coding order, and
// hands each sample's prediction to `code`, which answers the sample (the encoder reads it, the decoder
// reconstructs it). `room(n)` tells whether the next n samples may be coded without checking for the end
// of the stream; `code` takes that as a std::bool_constant. Returns false when `code` does.
template <size_t step, typename Code, typename Room>
[[gnu::always_inline]] inline bool walkRows(uint16_t* first, size_t pitch, uint32_t pw, uint32_t rows,
                                            int32_t start, Code& code, Room& room)
{
    constexpr std::true_type checked{};
    uint16_t* cur = first;
    int32_t left = start;
    for (uint32_t x = 0; x < pw; ++x) {
        if (!code(checked, left, cur[x * step])) {
            return false;
        }
        left = cur[x * step];
    }
    for (uint32_t y = 1; y < rows; ++y) {
        const uint16_t* up = cur;
        cur += pitch;
        if (!code(checked, int32_t(up[0]), cur[0])) {
            return false;
        }
        int32_t a = cur[0], c = up[0];
        // In runs, so that all but a stream's last bytes are read without a check per sample.
        for (uint32_t x = 1; x < pw;) {
            const uint32_t end = std::min(pw, x + kRunSamples);
            const bool ok = room(end - x) ? codeRun<step>(std::false_type{}, up, cur, x, end, a, c, code)
                                          : codeRun<step>(checked, up, cur, x, end, a, c, code);
            if (!ok) {
                return false;
            }
            x = end;
        }
    }
    return true;
}

// One slice of one plane; the step between a plane's samples is a constant of each form, so that the
// walk addresses them from one index.
template <typename Code, typename Room>
[[gnu::always_inline]] inline bool walkSlice(const MosaicGeometry& g, unsigned plane, uint32_t slice,
                                             uint16_t* mosaic, Code&& code, Room&& room)
{
    const uint32_t pw = g.planeWidth();
    const uint32_t row0 = slice * g.sliceRows;
    const uint32_t rows = std::min<uint32_t>(g.sliceRows, g.planeHeight() - row0);
    const int32_t start = int32_t(1u << (g.bitDepth - 1));
    if (g.planeCount() == 1) {
        return walkRows<1>(mosaic + size_t(row0) * g.width, g.width, pw, rows, start, code, room);
    }
    uint16_t* const first = mosaic + size_t(row0 * 2 + kSiteY[plane]) * g.width + kSiteX[plane];
    return walkRows<2>(first, 2 * size_t(g.width), pw, rows, start, code, room);
}

class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(uint32_t value, unsigned count) // count <= 32
    {
        acc_ = (acc_ << count) | (count == 32 ? value : (value & ((1u << count) - 1)));
        bits_ += count;
        while (bits_ >= 8) {
            bits_ -= 8;
            out_.push_back(uint8_t(acc_ >> bits_));
        }
    }
    void zeros(unsigned count)
    {
        while (count > 24) {
            put(0, 24);
            count -= 24;
        }
        put(0, count);
    }
    // Flushes the last byte and pads the stream to 4 bytes.
    void finish()
    {
        if (bits_ > 0) {
            out_.push_back(uint8_t(acc_ << (8 - bits_)));
            bits_ = 0;
        }
        while (out_.size() % 4 != 0) {
            out_.push_back(0);
        }
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    unsigned bits_ = 0;
};

// The stream's next bits sit at the top of a 64-bit word, `count_` of them valid. While eight bytes remain,
// every value first tops the word up from one unaligned load without a branch (the bits it loads below the
// valid ones are the stream's own, so loading them again changes nothing); the last bytes go one by one.
class BitReader
{
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Reads zeros up to `limit`. Fewer than `limit`: the terminating one is consumed too. False when the
    // stream runs out.
    bool zeroRun(unsigned limit, unsigned& run)
    {
        run = 0;
        for (;;) {
            if (count_ == 0 && !fill(1)) {
                return false;
            }
            const unsigned zeros = buf_ == 0 ? 64u : unsigned(__builtin_clzll(buf_));
            const unsigned lead = std::min(zeros, count_);
            const unsigned want = limit - run;
            if (lead >= want) {
                consume(want);
                run = limit;
                return true;
            }
            run += lead;
            const bool found = zeros < count_;
            consume(lead);
            if (found) {
                consume(1);
                return true;
            }
        }
    }
    // One Rice-coded value with parameter k (k <= 24): a run of q zeros, a one and k low bits give
    // (q << k) | low; a run of kEscapeZeros zeros is followed by `escapeBits` bits of the value itself.
    // Most values take the first branch: one refill, one look at the word, no loop. Unchecked, the caller
    // has made sure (holds) that the refill's eight bytes are there.
    template <bool checked = true>
    [[gnu::always_inline]] bool rice(unsigned k, unsigned escapeBits, uint32_t& u)
    {
        if (!checked || pos_ + 8 <= size_) [[likely]] {
            refillFast();
            // At least 56 bits are valid now, and a value of this branch takes at most 24 + 1 + 24.
            // An empty word counts 64 zeros, as the processor's count gives them (an OR that spares
            // the zero would stand on the chain from one value to the next).
            const unsigned lead = buf_ == 0 ? 64u : unsigned(__builtin_clzll(buf_));
            if (lead < kEscapeZeros) [[likely]] {
                const uint64_t rest = buf_ << lead << 1;
                // Two shifts, so that k = 0 gives 0 without a branch.
                const uint32_t low = uint32_t((rest >> 32) >> (32 - k));
                u = (uint32_t(lead) << k) | low;
                const unsigned n = lead + 1 + k;
                buf_ <<= n;
                count_ -= n;
                return true;
            }
        }
        // On copies, so that no pointer to this reader or to the caller's value escapes the loop and both
        // stay in registers.
        BitReader slow = *this;
        uint32_t value = 0;
        const bool ok = slow.riceSlow(k, escapeBits, value);
        *this = slow;
        u = value;
        return ok;
    }
    // Whether n more values, each at most 49 bits (a run under kEscapeZeros, a one and k <= 24 bits, or an
    // escape), leave the eight bytes the fast path loads inside the stream.
    bool holds(uint32_t n) const { return pos_ + 16 + (size_t(n) * 49 + 7) / 8 <= size_; }
    // Escapes, long runs and the last bytes of the stream.
    [[gnu::noinline]] bool riceSlow(unsigned k, unsigned escapeBits, uint32_t& u)
    {
        unsigned q;
        if (!zeroRun(kEscapeZeros, q)) {
            return false;
        }
        if (q >= kEscapeZeros) {
            return get(escapeBits, u);
        }
        uint32_t low;
        if (!get(k, low)) {
            return false;
        }
        u = (uint32_t(q) << k) | low;
        return true;
    }
    bool get(unsigned count, uint32_t& value) // count <= 32
    {
        if (count == 0) {
            value = 0;
            return true;
        }
        if (!fill(count)) {
            return false;
        }
        value = uint32_t(buf_ >> (64 - count));
        consume(count);
        return true;
    }

private:
    void consume(unsigned n)
    {
        buf_ = n < 64 ? buf_ << n : 0;
        count_ -= n;
    }
    // Needs eight bytes left; leaves 56 to 63 bits valid.
    void refillFast()
    {
        uint64_t word;
        std::memcpy(&word, data_ + pos_, sizeof word);
        buf_ |= __builtin_bswap64(word) >> count_;
        pos_ += (63 - count_) >> 3;
        count_ |= 56;
    }
    bool fill(unsigned need)
    {
        if (count_ >= need) {
            return true;
        }
        if (pos_ + 8 <= size_) {
            refillFast();
        } else {
            while (count_ <= 56 && pos_ < size_) {
                buf_ |= uint64_t(data_[pos_++]) << (56 - count_);
                count_ += 8;
            }
        }
        return count_ >= need;
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    uint64_t buf_ = 0;
    unsigned count_ = 0;
};

} // namespace

bool MosaicGeometry::valid() const
{
    return width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0 && width <= kMaxDimension &&
           height <= kMaxDimension && bitDepth >= 12 && bitDepth <= 16 && cfa <= 4 && sliceRows > 0;
}

uint32_t MosaicGeometry::sliceCount() const
{
    return (planeHeight() + sliceRows - 1) / sliceRows;
}

std::vector<uint8_t> encodePlain(const uint16_t* mosaic, const MosaicGeometry& g)
{
    std::vector<uint8_t> out(g.sampleCount() * 2);
    for (size_t i = 0; i < g.sampleCount(); ++i) {
        writeBe16(out.data() + 2 * i, mosaic[i]);
    }
    return out;
}

DecodeStatus decodePlain(const uint8_t* payload, size_t length, const MosaicGeometry& g, uint16_t* mosaic)
{
    if (!g.valid() || length < g.sampleCount() * 2) {
        return DecodeStatus::Corrupt;
    }
    for (size_t i = 0; i < g.sampleCount(); ++i) {
        mosaic[i] = readBe16(payload + 2 * i);
    }
    return DecodeStatus::Ok;
}

std::vector<uint8_t> encodeR1(const uint16_t* mosaic, const MosaicGeometry& g)
{
    if (!g.valid()) {
        return {};
    }
    const uint32_t slices = g.sliceCount();
    const size_t n = size_t(g.planeCount()) * slices;
    const uint16_t maxValue = uint16_t((1u << g.bitDepth) - 1);
    // The walk reads samples through a mutable pointer; code from a clamped copy.
    std::vector<uint16_t> source(mosaic, mosaic + g.sampleCount());
    for (auto& s : source) {
        s = std::min(s, maxValue);
    }
    std::vector<uint8_t> streams;
    std::vector<uint32_t> offsets;
    offsets.reserve(n + 1);
    for (unsigned plane = 0; plane < g.planeCount(); ++plane) {
        for (uint32_t slice = 0; slice < slices; ++slice) {
            offsets.push_back(uint32_t(streams.size()));
            BitWriter w(streams);
            RiceState rice(g.bitDepth);
            const auto code = [&](auto, int32_t pred, uint16_t& sample) {
                const int32_t e = int32_t(sample) - pred;
                const uint32_t u = e >= 0 ? uint32_t(e) << 1 : (uint32_t(-e) << 1) - 1;
                const unsigned k = rice.k();
                const uint32_t q = u >> k;
                if (q >= kEscapeZeros) {
                    w.zeros(kEscapeZeros);
                    w.put(u, g.bitDepth + 1);
                } else {
                    w.zeros(q);
                    w.put(1, 1);
                    w.put(u, k);
                }
                rice.update(uint32_t(e < 0 ? -e : e));
                return true;
            };
            walkSlice(g, plane, slice, source.data(), code, [](uint32_t) { return true; });
            w.finish();
        }
    }
    offsets.push_back(uint32_t(streams.size()));
    std::vector<uint8_t> out(4 + 4 * offsets.size() + streams.size());
    writeBe32(out.data(), uint32_t(n));
    for (size_t i = 0; i < offsets.size(); ++i) {
        writeBe32(out.data() + 4 + 4 * i, offsets[i]);
    }
    std::copy(streams.begin(), streams.end(), out.begin() + 4 + 4 * offsets.size());
    return out;
}

DecodeStatus R1Decoder::init(const uint8_t* payload, size_t length, const MosaicGeometry& g)
{
    jobs_ = 0;
    if (!payload || !g.valid() || length < 4) {
        return DecodeStatus::Corrupt;
    }
    const size_t n = readBe32(payload);
    if (n != size_t(g.planeCount()) * g.sliceCount()) {
        return DecodeStatus::Corrupt;
    }
    const size_t base = 4 + 4 * (n + 1);
    if (base > length) {
        return DecodeStatus::Corrupt;
    }
    uint32_t previous = 0;
    for (size_t i = 0; i <= n; ++i) {
        const uint32_t off = readBe32(payload + 4 + 4 * i);
        if (off < previous || off % 4 != 0 || base + off > length) {
            return DecodeStatus::Corrupt;
        }
        previous = off;
    }
    payload_ = payload;
    length_ = length;
    g_ = g;
    jobs_ = n;
    streamBase_ = base;
    return DecodeStatus::Ok;
}

namespace {

// One slice of one plane from its stream. `depth` is the bit depth when the caller knows it (16, the
// usual depth, whose bounds are then constants and leave the loop a register), 0 otherwise.
template <unsigned depth>
[[gnu::always_inline]] inline bool decodeSliceOf(const uint8_t* stream, size_t size, const MosaicGeometry& g,
                                                 unsigned plane, uint32_t slice, uint16_t* mosaic)
{
    const unsigned bits = depth ? depth : g.bitDepth;
    BitReader r(stream, size);
    RiceState rice(bits);
    const int32_t maxValue = int32_t((1u << bits) - 1);
    const unsigned escapeBits = bits + 1u;
    // Inlined into the walk, so the reader and the Rice state stay in registers.
    const auto code = [&](auto checked, int32_t pred, uint16_t& sample) __attribute__((always_inline))
    {
        const unsigned k = rice.k();
        uint32_t u;
        if (!r.template rice<decltype(checked)::value>(k, escapeBits, u)) {
            return false;
        }
        // Odd u is -(u + 1) / 2, even u is u / 2: as bit work, since the sign follows the noise and
        // mispredicts as a branch.
        const int32_t e = int32_t(u >> 1) ^ -int32_t(u & 1);
        const int32_t v = pred + e;
        if (uint32_t(v) > uint32_t(maxValue)) {
            return false;
        }
        sample = uint16_t(v);
        // |e| straight from u, (u + 1) / 2 either way: two steps on the chain from one value's k to the
        // next one's, where the sign and its negation take four.
        rice.update((u + 1) >> 1);
        return true;
    };
    return walkSlice(g, plane, slice, mosaic, code, [&](uint32_t n) { return r.holds(n); });
}

bool decodeSlicePlain(const uint8_t* stream, size_t size, const MosaicGeometry& g, unsigned plane,
                      uint32_t slice, uint16_t* mosaic)
{
    return decodeSliceOf<0>(stream, size, g, plane, slice, mosaic);
}

// With a leading-zero count of one cycle and shifts by any register, which the per-value bit work is
// made of.
[[gnu::target("bmi,bmi2,lzcnt")]] bool decodeSliceBmi2(const uint8_t* stream, size_t size,
                                                       const MosaicGeometry& g, unsigned plane,
                                                       uint32_t slice, uint16_t* mosaic)
{
    return g.bitDepth == 16 ? decodeSliceOf<16>(stream, size, g, plane, slice, mosaic)
                            : decodeSliceOf<0>(stream, size, g, plane, slice, mosaic);
}

bool hasBmi2AndLzcnt()
{
    unsigned a, b, c, d;
    const bool bmi2 = __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_BMI2) && (b & bit_BMI);
    const bool lzcnt = __get_cpuid(0x80000001, &a, &b, &c, &d) && (c & bit_LZCNT);
    return bmi2 && lzcnt;
}

} // namespace

DecodeStatus R1Decoder::decodeJob(size_t job, uint16_t* mosaic) const
{
    if (job >= jobs_ || !mosaic) {
        return DecodeStatus::InvalidParameter;
    }
    const uint32_t slices = g_.sliceCount();
    const uint32_t begin = readBe32(payload_ + 4 + 4 * job);
    const uint32_t end = readBe32(payload_ + 4 + 4 * (job + 1));
    static const bool bmi2 = hasBmi2AndLzcnt();
    const bool ok =
        (bmi2 ? decodeSliceBmi2 : decodeSlicePlain)(payload_ + streamBase_ + begin, end - begin, g_,
                                                    unsigned(job / slices), uint32_t(job % slices), mosaic);
    return ok ? DecodeStatus::Ok : DecodeStatus::Corrupt;
}

DecodeStatus R1Decoder::decodeSlice(uint32_t slice, uint16_t* mosaic) const
{
    if (slice >= sliceCount()) {
        return DecodeStatus::InvalidParameter;
    }
    for (size_t plane = 0; plane < g_.planeCount(); ++plane) {
        if (const DecodeStatus s = decodeJob(plane * g_.sliceCount() + slice, mosaic);
            s != DecodeStatus::Ok) {
            return s;
        }
    }
    return DecodeStatus::Ok;
}

DecodeStatus R1Decoder::decodeAll(uint16_t* mosaic) const
{
    for (size_t i = 0; i < jobs_; ++i) {
        const DecodeStatus s = decodeJob(i, mosaic);
        if (s != DecodeStatus::Ok) {
            return s;
        }
    }
    return DecodeStatus::Ok;
}

} // namespace k7q
