// Synthetic scenes and sound for fixtures and the sample clip: scene-linear ZWG images "un-developed"
// into a sensor mosaic by the decoder's sensor model (with seeded noise), a burn-in of frame number and
// time code in a built-in 5×7 font, and a tone with pips on each time-code second.
#pragma once

#include "platform/k7qsdk/writer/ClipSpec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace k7q::synth {

struct SceneImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<float> rgb; // 3 floats per pixel, scene-linear ZWG

    SceneImage() = default;
    SceneImage(uint32_t w, uint32_t h, float fill = 0.0f) : width(w), height(h), rgb(size_t(w) * h * 3, fill)
    {
    }
    float* at(uint32_t x, uint32_t y) { return rgb.data() + (size_t(y) * width + x) * 3; }
    const float* at(uint32_t x, uint32_t y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
};

// 6×4 patches (our own colour values; the last row a grey ramp 0.03 to 0.72) on a dark surround.
SceneImage chart(uint32_t width, uint32_t height);
// A log ramp of -8 to +6 stops around grey, R/G/B/grey linear ramps and a zone plate.
SceneImage gradients(uint32_t width, uint32_t height);
// A checker wedge that moves 8 px per frame and a rotating bar.
SceneImage moving(uint32_t width, uint32_t height, uint64_t frame);
// The rotating bar alone, drawn over any scene (the default sample's moving part).
void drawRotatingBar(SceneImage& image, uint64_t frame);
// Text in the built-in 5×7 font on a dark box; `scale` pixels per font dot. Unknown characters are blank.
void burnIn(SceneImage& image, const std::string& text, uint32_t x, uint32_t y, uint32_t scale,
            float level = 0.72f);
// "FRAME 000123 10:00:05:03" in the bottom-left corner, sized to the image.
void burnInFrame(SceneImage& image, uint64_t frame, const std::string& timecode);

struct SensorModel
{
    float response[3] = {0.55f, 1.0f, 0.75f}; // sensor_response
    double kelvin = 5600;                     // as-shot white
    double tint = 0;
    double iso = 800; // as-shot ISO
    double isoCalibration = 800;
    double saturationLinear = 16; // k_sat
    double noise = 0.002;         // standard deviation, fraction of the white-black range
    uint64_t seed = 1;
};

// The mosaic of `image` as the sensor of `spec` records it (levels, bit depth, CFA), frame-seeded noise.
std::vector<uint16_t> undevelop(const SceneImage& image, const ClipSpec& spec, const SensorModel& sensor,
                                uint64_t frame);

// Interleaved 24-bit samples for `frames` sample frames from `firstSample`: channel 1 1 kHz at -18 dBFS,
// channel 2 440 Hz, a 10 ms 2 kHz pip on every time-code second; further channels silent.
void audioTone(int32_t* out, uint64_t firstSample, uint32_t frames, const ClipSpec& spec);

} // namespace k7q::synth
