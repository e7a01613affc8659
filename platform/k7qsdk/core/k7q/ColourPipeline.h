// The development of normalised camera RGB into output values, driven by the settings of one decode.
// Per pixel the pipeline runs the channel gains (look gains, exposure, ISO, white balance, match gains),
// the LogM4P shaper, a tetrahedral LUT of the log-domain grading, the output gamut matrix and per-channel
// output tables; the LUT and the tables are baked once per look.
#pragma once

#include "k7q/ColourModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace k7q {

class CubeLut;
struct OutputBuffer;

// What the clip's image blocks say about the sensor.
struct SensorModel
{
    Vec3 response{0.55f, 1.0f, 0.75f};
    float saturationLinear = 16.0f; // k_sat
    float isoCalibration = 800.0f;
};

using Curve = std::array<float, 10>; // five (x, y) points

constexpr Curve kIdentityCurve = {0, 0, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1, 1};

// The fields of the image-processing record that the decoder honours.
struct DevelopSettings
{
    bool restrictColorRange = false;
    float kelvin = 5600, tint = 0, exposureCompensation = 0;
    Vec3 gains{1, 1, 1};
    float saturation = 1, contrast = 0, brightness = 0;
    double iso = 320;
    int gammaCurve = 15, colorSpace = 1;
    double pdLogBlack = 95, pdLogWhite = 685, pdLogGamma = 0.6;
    Curve userCurve = kIdentityCurve;
    int detail = 2;
    float shadow = 0;
    Curve curves[3] = {kIdentityCurve, kIdentityCurve, kIdentityCurve};
    Vec3 lift{0, 0, 0}, gamma{1, 1, 1}, lggGain{1, 1, 1};
    float exposureAdjust = 0;
    float cdlSaturation = 1;
    Vec3 slope{1, 1, 1}, offset{0, 0, 0}, power{1, 1, 1};
    bool cdlEnabled = true;
    const CubeLut* creativeLut = nullptr;
    bool creativeLutEnabled = false;
    int toneMap = 1, rollOff = 3;
    float hdrPeakNits = 10000;
    bool bypassOutputTransform = false;
};

enum class OutputEncoding
{
    Display,          // the output transform, clamped to 0..1
    DisplayUnclamped, // the same without the final clamp (half-float output)
    LinearAp0,        // linear ACES AP0 after the creative LUT, no output transform
};

// What a look bakes into: a 33^3 LUT of the log-domain steps (saturation, contrast, shadow, CDL, creative
// LUT) over LogM4P, then the output transform split into its exact 3x3 gamut matrix on linear values and
// one 1D table per channel for the per-channel rest (tone map, roll-off, encoding, curves, lift/gamma/gain).
// A lattice point padded to four floats, so one aligned 16-byte load reads it.
struct alignas(16) LatticePoint
{
    float v[4];
};

// An output table entry and its step to the next entry.
struct OutputTableEntry
{
    float value;
    float step;
};

struct BakedLook
{
    std::vector<LatticePoint> logLut; // kLutEdge^3, red fastest
    OutputEncoding encoding = OutputEncoding::Display;
    bool bypass = false;
    std::array<float, 9> outputMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Per channel: kNegativeSize + 1 entries over the linear value x in [-kNegativeRange, 0], then
    // kTableOctaves * kOctaveSteps + 1 over x + 1/256 from 2^-8 to 2^(kTableOctaves - 8), spaced evenly
    // within each octave: the entry of a positive value is read off the bits of its float.
    std::array<std::vector<OutputTableEntry>, 3> outputTables;
    // The log-domain grading is the identity (a neutral look), so the LUT is skipped.
    bool neutralGrade = false;
    // Every lattice value is finite and its linear value inside the float's range, so no blend of them
    // (which stays between them) needs the range checks of its inverse log.
    bool latticeInRange = false;
};

// One row of pixels as three planes of R, G and B.
struct PlanarRow
{
    const float* plane[3];
};

class ColourPipeline
{
public:
    static constexpr int kLutEdge = 33;
    static constexpr int kOctaveSteps = 256;
    static constexpr int kTableOctaves = 19; // up to about 2000 (x 0.18 grey: 13 stops over)
    // Out-of-gamut colours go below zero after the gamut matrix; their own table spares the exact path.
    static constexpr int kNegativeSize = 4096;
    static constexpr float kNegativeRange = 64.0f;

    // Step 1: normalised camera RGB to scene-linear ZWG with the look's gains (a diagonal matrix).
    static Mat3 inputMatrix(const DevelopSettings& s, const SensorModel& sensor, const Vec3& matchGains);
    // Steps 2 to 6 for the LogM4P value of step 1's result, exactly (the reference the bake follows).
    static Vec3 developLog(const DevelopSettings& s, OutputEncoding enc, Vec3 u);
    // Step 6 alone (the output transform, clamped) for a graded LogM4P value of ZWG, exactly.
    static Vec3 outputTransform(const DevelopSettings& s, const Vec3& u);

    ColourPipeline(const DevelopSettings& s, const SensorModel& sensor, const Vec3& matchGains,
                   std::shared_ptr<const BakedLook> look);

    static std::shared_ptr<const BakedLook> bake(const DevelopSettings& s, OutputEncoding enc);
    // Key of everything a bake depends on.
    static uint64_t lutKey(const DevelopSettings& s, OutputEncoding enc);

    // n interleaved RGB triples in place.
    void processRow(float* rgb, size_t n) const;
    // n pixels from three planes into interleaved RGB triples.
    void processPlanarRow(const PlanarRow& src, float* rgb, size_t n) const;
    // Output row y of `out` from three planes of out.width pixels, each block of pixels packed as soon as
    // it is developed: the bytes of processPlanarRow and PixelPacker::packRow without the float row.
    void developPlanarRow(const PlanarRow& src, const OutputBuffer& out, int y) const;

private:
    std::array<float, 3> gains_;
    std::shared_ptr<const BakedLook> look_;
    DevelopSettings settings_; // for values outside the tables' range
};

// Baked looks by key, shared by every decode with the same look; bounded so a long grading session does
// not grow it without end.
class ColourLutCache
{
public:
    std::shared_ptr<const BakedLook> get(const DevelopSettings& s, OutputEncoding enc);
    void clear();

private:
    static constexpr size_t kCapacity = 32;
    std::mutex mutex_;
    std::vector<std::pair<uint64_t, std::shared_ptr<const BakedLook>>> entries_; // most recent last
};

} // namespace k7q
