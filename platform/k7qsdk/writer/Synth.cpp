/*
 * Draws test pictures in scene-linear light, converts them to sensor codes and generates a
 * matching test tone. chart(), gradients() and moving() return a new picture, while the bar and
 * the burn-in text are painted over an existing one. undevelop() then samples a picture through
 * the colour filter pattern into the mosaic that a Frame points to. Everything is computed from
 * the arguments alone, so the same input gives the same samples in whatever order frames are made.
 */
#include "platform/k7qsdk/writer/Synth.h"

#include "k7q/ColourModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace k7q::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Glyph
{
    char c;
    uint8_t rows[7];
};

// Five bits per row, the leftmost dot in bit 4.
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
};

// Returns null for a character without a glyph, such as the space; burnIn() then leaves that cell
// blank.
const Glyph* glyphOf(char c)
{
    for (const auto& g : kFont) {
        if (g.c == c) {
            return &g;
        }
    }
    return nullptr;
}

// The right and bottom edges are exclusive. Signed 64-bit corners allow a rectangle to start left
// of or above the picture; clamping comes before the cast to unsigned, and an inverted rectangle
// paints nothing.
void fillRect(SceneImage& img, int64_t x0, int64_t y0, int64_t x1, int64_t y1, const float* rgb)
{
    x0 = std::clamp<int64_t>(x0, 0, img.width);
    x1 = std::clamp<int64_t>(x1, 0, img.width);
    y0 = std::clamp<int64_t>(y0, 0, img.height);
    y1 = std::clamp<int64_t>(y1, 0, img.height);
    for (int64_t y = y0; y < y1; ++y) {
        for (int64_t x = x0; x < x1; ++x) {
            std::copy(rgb, rgb + 3, img.at(uint32_t(x), uint32_t(y)));
        }
    }
}

// Our patch colours in scene-linear ZWG: skin, foliage, sky and saturated primaries and secondaries.
constexpr float kPatches[18][3] = {
    {0.21f, 0.12f, 0.08f}, {0.45f, 0.30f, 0.22f}, {0.10f, 0.14f, 0.24f}, {0.08f, 0.13f, 0.05f},
    {0.16f, 0.16f, 0.32f}, {0.14f, 0.36f, 0.30f}, {0.50f, 0.18f, 0.03f}, {0.06f, 0.08f, 0.30f},
    {0.38f, 0.08f, 0.10f}, {0.07f, 0.03f, 0.11f}, {0.30f, 0.44f, 0.05f}, {0.58f, 0.34f, 0.02f},
    {0.02f, 0.03f, 0.20f}, {0.06f, 0.22f, 0.05f}, {0.28f, 0.03f, 0.03f}, {0.66f, 0.56f, 0.02f},
    {0.34f, 0.07f, 0.22f}, {0.02f, 0.14f, 0.27f},
};
constexpr float kGreys[6] = {0.03f, 0.06f, 0.12f, 0.24f, 0.48f, 0.72f};

// Deterministic noise: a hash of (seed, frame, sample) to two uniforms, summed (triangular, unit sd).
inline double noiseAt(uint64_t seed, uint64_t frame, uint64_t i)
{
    uint64_t z =
        seed * 0x9E3779B97F4A7C15ull ^ (frame + 1) * 0xBF58476D1CE4E5B9ull ^ i * 0x94D049BB133111EBull;
    // Multiplying and shifting spread each input bit over the whole word, so neighbouring samples
    // get unrelated values and the two 32-bit halves can serve as separate uniforms.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const double a = double(z & 0xFFFFFFFFu) / 4294967296.0;
    const double b = double(z >> 32) / 4294967296.0;
    // Each uniform has variance 1/12 and their sum 1/6, so the factor sqrt(6) brings the deviation
    // to 1. Values stay within about -2.45 to 2.45.
    return (a + b - 1.0) * 2.449489742783178; // sqrt(6): unit standard deviation
}

// Colour channel (0 R, 1 G, 2 B) at a CFA site.
int channelAt(Cfa cfa, uint32_t x, uint32_t y)
{
    // Numbers the sites of a 2 x 2 tile row by row: x = 1, y = 0 is site 1 and x = 1, y = 1 is
    // site 3. In the first pattern these are green and blue. Mono has no pattern here, and
    // undevelop() handles it separately.
    const unsigned site = (y & 1) * 2 + (x & 1);
    static constexpr int kPattern[4][4] = {{0, 1, 1, 2}, {1, 0, 2, 1}, {1, 2, 0, 1}, {2, 1, 1, 0}};
    return kPattern[unsigned(cfa) & 3][site];
}

} // namespace

SceneImage chart(uint32_t width, uint32_t height)
{
    SceneImage img(width, height, 0.02f);
    const uint32_t cols = 6, rows = 4;
    // The grid takes at most 80 percent of either side. For 1920 x 1080 the limits are 256 and
    // 216, so cells are 216 pixels with a gap of 21, and the first patch covers x from 333 up to
    // 507.
    const uint32_t cell = std::max<uint32_t>(1, std::min(width * 8 / 10 / cols, height * 8 / 10 / rows));
    const uint32_t gap = cell / 10;
    const uint32_t x0 = (width - cell * cols) / 2, y0 = (height - cell * rows) / 2;
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            // The first three rows come from kPatches, the fourth from the six greys.
            const float* rgb = r < 3 ? kPatches[r * cols + c] : nullptr;
            const float grey[3] = {kGreys[c], kGreys[c], kGreys[c]};
            fillRect(img, x0 + c * cell + gap, y0 + r * cell + gap, x0 + (c + 1) * cell - gap,
                     y0 + (r + 1) * cell - gap, rgb ? rgb : grey);
        }
    }
    return img;
}

SceneImage gradients(uint32_t width, uint32_t height)
{
    SceneImage img(width, height, 0.0f);
    const uint32_t band = std::max<uint32_t>(1, height / 6);
    for (uint32_t y = 0; y < height; ++y) {
        // The rows left over when the height is not a multiple of 6 join the last band: with 1084
        // rows a band has 180, and rows 1080 to 1083 stay in band 5.
        const uint32_t b = std::min<uint32_t>(y / band, 5);
        for (uint32_t x = 0; x < width; ++x) {
            const float t = width > 1 ? float(x) / float(width - 1) : 0.0f;
            float* p = img.at(x, y);
            if (b == 0) { // log ramp, -8 to +6 stops around grey
                // Runs from 0.18 / 256, about 0.0007, at the left edge to 0.18 x 64 = 11.52 at the
                // right, well above 1.0.
                const float v = 0.18f * std::exp2(-8.0f + 14.0f * t);
                p[0] = p[1] = p[2] = v;
            } else if (b <= 3) {
                // Bands 1 to 3 ramp red, green and blue in turn, leaving the other two channels at
                // 0.
                p[b - 1] = t;
            } else if (b == 4) {
                p[0] = p[1] = p[2] = t;
            } else { // zone plate
                const double cx = x - width / 2.0, cy = y - (height - band * 5) / 2.0 - band * 5;
                const double r2 = cx * cx + cy * cy;
                // The rings get finer with distance. Half a picture width from the centre the
                // phase moves by a quarter turn per pixel, a period of four pixels, which the
                // pixel grid still resolves. Values lie between 0 and 0.18.
                const float v = float(0.09 * (1.0 + std::cos(kPi * r2 / (2.0 * width))));
                p[0] = p[1] = p[2] = v;
            }
        }
    }
    return img;
}

void drawRotatingBar(SceneImage& img, uint64_t frame)
{
    // One turn takes 120 frames, 3 degrees each, so frame 30 stands at 90 degrees. The remainder
    // is taken on the integer, which keeps the angle exact for large frame numbers.
    const double angle = double(frame % 120) * (2.0 * kPi / 120.0);
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double cx = img.width / 2.0, cy = img.height / 2.0;
    // Both are half measures from the centre: at 1920 x 1080 the bar is 972 pixels long and 24
    // thick.
    const double half = std::min(img.width, img.height) * 0.45, thick = std::max(2.0, img.height / 90.0);
    for (uint32_t y = 0; y < img.height; ++y) {
        for (uint32_t x = 0; x < img.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Turns the pixel centre into the bar's own axes, so the test is a simple box check at
            // any angle.
            const double along = dx * ca + dy * sa, across = -dx * sa + dy * ca;
            if (std::abs(along) <= half && std::abs(across) <= thick) {
                float* p = img.at(x, y);
                p[0] = 0.9f;
                p[1] = 0.85f;
                p[2] = 0.8f;
            }
        }
    }
}

SceneImage moving(uint32_t width, uint32_t height, uint64_t frame)
{
    SceneImage img(width, height, 0.0f);
    const uint64_t shift = frame * 8;
    for (uint32_t y = 0; y < height; ++y) {
        // The wedge: squares shrink from left to right.
        for (uint32_t x = 0; x < width; ++x) {
            // The side of a square depends on the column: 8 pixels at the left edge and 63 at the
            // right of a 1920-pixel row. The shift of 8 pixels per frame is added to x only for
            // the pattern, so the sizes stay in place while the squares move.
            const uint64_t size = 8 + (uint64_t(x) * 56) / std::max<uint32_t>(1, width);
            const bool on = (((x + shift) / size) + (y / size)) % 2 == 0;
            float* p = img.at(x, y);
            p[0] = p[1] = p[2] = on ? 0.36f : 0.04f;
        }
    }
    drawRotatingBar(img, frame);
    return img;
}

void burnIn(SceneImage& img, const std::string& text, uint32_t x, uint32_t y, uint32_t scale, float level)
{
    scale = std::max<uint32_t>(1, scale);
    const float box[3] = {0.005f, 0.005f, 0.005f};
    const float ink[3] = {level, level, level};
    // Each character takes a cell of 6 x scale, five dots and one blank. The box starts one dot
    // outside the text, and the signed arithmetic lets it begin at -scale when the text is at 0.
    fillRect(img, int64_t(x) - scale, int64_t(y) - scale, x + int64_t(text.size()) * 6 * scale, y + 8 * scale,
             box);
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyphOf(text[i]);
        if (!g) {
            continue;
        }
        for (uint32_t r = 0; r < 7; ++r) {
            for (uint32_t c = 0; c < 5; ++c) {
                // Bit 4 is the leftmost dot, so the mask moves right with the column; a row of
                // 0x04 lights only column 2.
                if (g->rows[r] & (0x10 >> c)) {
                    const int64_t px = x + int64_t(i) * 6 * scale + c * scale, py = y + r * scale;
                    fillRect(img, px, py, px + scale, py + scale, ink);
                }
            }
        }
    }
}

void burnInFrame(SceneImage& img, uint64_t frame, const std::string& timecode)
{
    char text[64];
    std::snprintf(text, sizeof text, "FRAME %06llu %s", (unsigned long long)frame, timecode.c_str());
    // At 1080 rows the scale is 4 and the text starts at row 1040, which leaves room for its 28
    // rows and the box below. Pictures too low for that get the text at the top.
    const uint32_t scale = std::max<uint32_t>(1, img.height / 270);
    const uint32_t y = img.height > 10 * scale ? img.height - 10 * scale : 0;
    burnIn(img, text, 2 * scale, y, scale);
}

std::vector<uint16_t> undevelop(const SceneImage& img, const ClipSpec& spec, const SensorModel& sensor,
                                uint64_t frame)
{
    // Starts at black level, so sites beyond the edge of a smaller picture read as black.
    std::vector<uint16_t> mosaic(size_t(spec.width) * spec.height, uint16_t(spec.blackLevel));
    const Vec3 w = colour::whiteBalance(sensor.kelvin, sensor.tint);
    const double exposure = sensor.isoCalibration / sensor.iso / sensor.saturationLinear;
    double gain[3];
    for (int c = 0; c < 3; ++c) {
        // Combines response, white balance and exposure once per channel, so the inner loop needs
        // one multiplication per colour site. A result of 1.0 stands for the white level.
        gain[c] = sensor.response[c] * w[c] * exposure;
    }
    const Vec3 luma = colour::zwgLuma();
    const double range = double(spec.whiteLevel) - spec.blackLevel;
    const uint32_t maxValue = (1u << spec.bitDepth) - 1;
    const bool mono = spec.cfa == Cfa::Mono;
    for (uint32_t y = 0; y < spec.height && y < img.height; ++y) {
        for (uint32_t x = 0; x < spec.width && x < img.width; ++x) {
            const float* p = img.at(x, y);
            double v;
            if (mono) {
                v = (luma[0] * p[0] * gain[0] + luma[1] * p[1] * gain[1] + luma[2] * p[2] * gain[2]);
            } else {
                const int c = channelAt(spec.cfa, x, y);
                v = p[c] * gain[c];
            }
            const size_t i = size_t(y) * spec.width + x;
            if (sensor.noise > 0) {
                // Added before the clamp, so noise cannot push a code below black or above white.
                // The sample index uses the mosaic's width, which gives each site its own value.
                v += sensor.noise * noiseAt(sensor.seed, frame, i);
            }
            // With a black level of 256 and a white level of 4095, v = 0.5 gives 2175.5, which is
            // rounded to 2176. The next line caps the code at what bitDepth can hold.
            const double code = spec.blackLevel + std::clamp(v, 0.0, 1.0) * range;
            mosaic[i] = uint16_t(std::min<double>(maxValue, std::lround(code)));
        }
    }
    return mosaic;
}

// The caller provides room for frames x channels values. Phase comes from the absolute sample
// number, so blocks join without a click when firstSample continues from the previous block.
void audioTone(int32_t* out, uint64_t firstSample, uint32_t frames, const ClipSpec& spec)
{
    const unsigned channels = spec.audioTrack.channels;
    const double rate = spec.audioTrack.sampleRate;
    // A level of -18 dB relative to 24-bit full scale, a peak of about 1.056 million.
    const double amplitude = std::pow(10.0, -18.0 / 20.0) * 8388607.0;
    const double fps = spec.framerate();
    // A time-code second holds a whole number of frames, so 23.976 is rounded to 24. The lower
    // bound of 1 keeps the fmod divisor above zero.
    const double tcRate = std::max(1.0, std::round(spec.effectiveTimecodeRate()));
    for (uint32_t i = 0; i < frames; ++i) {
        const uint64_t n = firstSample + i;
        const double t = double(n) / rate;
        // Position inside the current time-code second, in seconds of picture time.
        const double tcFrames = double(spec.absTimecodeStart) + t * fps;
        // The remainder is in frames, and dividing by fps turns it into time. Starting at frame 12
        // with 24 fps, the first pip comes half a second in.
        const double intoSecond = std::fmod(tcFrames, tcRate) / fps;
        const bool pip = intoSecond < 0.010;
        const double pipValue = pip ? std::sin(2.0 * kPi * 2000.0 * t) : 0.0;
        for (unsigned c = 0; c < channels; ++c) {
            double v = 0.0;
            if (c == 0) {
                v = std::sin(2.0 * kPi * 1000.0 * t);
            } else if (c == 1) {
                v = std::sin(2.0 * kPi * 440.0 * t);
            }
            // For the first 10 ms of each time-code second the 2 kHz pip replaces the steady tone
            // on the first two channels; at 48000 samples per second that is 480 samples. Further
            // channels stay silent.
            if (c < 2 && pip) {
                v = pipValue;
            }
            out[size_t(i) * channels + c] = int32_t(std::lround(v * amplitude));
        }
    }
}

} // namespace k7q::synth
