/*
 * Averages a small patch of a frame into camera RGB and turns it either into a kelvin and tint
 * pair or into gains that bring several clips to one colour. pick() samples the patch, applies the
 * sensor response and gains, and hands the red and blue ratios to solve(), which searches for the
 * light that produces them. match() samples each listed clip and sets its gains relative to the
 * first entry. No state is kept between calls. Settings and clips are written after the last
 * check, so an error status leaves them unchanged.
 */
#include "WhiteBalancePicker.h"

#include "FrameDecode.h"
#include "k7q/Demosaic.h"
#include "k7q/PixelPacker.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace k7qlib {

namespace {

using L = K7QSDK::ImageProcessingLimits;

// Mired is a million divided by kelvin, so the limits swap: the highest kelvin gives the lowest
// mired. For example, 10000 K is 100 mired and 2000 K is 500.
constexpr double kMiredMin = 1.0e6 / L::KelvinMax;
constexpr double kMiredMax = 1.0e6 / L::KelvinMin;
// A patch darker than this (of the black-to-white range) in any channel has no colour to read.
constexpr float kMinimumSignal = 1.0e-3f;

// Squared distance between the wanted ratios and those of a candidate light. Working in logs makes
// a ratio twice too large count as much as one half too small.
double mismatch(const double logRatio[2], double mired, double tint)
{
    const k7q::Vec3 w = k7q::colour::whiteBalance(1.0e6 / mired, tint);
    // A zero, negative or NaN value has no usable log. HUGE_VAL can't pass the strict "less than
    // best" tests in solve(), so such a light is skipped.
    if (!(w[0] > 0.0f) || !(w[2] > 0.0f))
        return HUGE_VAL;
    const double dr = logRatio[0] - std::log(double(w[0]));
    const double db = logRatio[1] - std::log(double(w[2]));
    return dr * dr + db * db;
}

} // namespace

int WhiteBalancePicker::samplePatch(const ClipHandle& clip, unsigned long frame, float x, float y,
                                    k7q::Vec3& mean, k7q::Vec3* response)
{
    // std::clamp lets NaN through, and converting NaN to int is undefined, so this test must come
    // before the patch position is computed.
    if (!std::isfinite(x) || !std::isfinite(y))
        return K7QSDK::DecodeInvalidParameter;
    MaskedMosaic m;
    if (const int st = readMaskedMosaic(clip, frame, m))
        return st;
    const k7q::Demosaic quarter(m.view, k7q::DemosaicMethod::Superpixel, 2);
    const int w = quarter.outputWidth(), h = quarter.outputHeight();
    if (w <= 0 || h <= 0)
        return K7QSDK::DecodeInvalidParameter;
    // Shrinking the patch to a tiny image keeps w - size and h - size from going negative, which
    // std::clamp needs for its upper bound.
    const int size = std::min({kPatch, w, h});
    // Centres the patch, then pushes it back inside. With w = 480 and size 9, x = 0.5 gives 240 -
    // 4 = 236, while x = 1 gives 476, which is clamped to 471.
    const int x0 = std::clamp(int(std::floor(std::clamp(x, 0.0f, 1.0f) * float(w))) - size / 2, 0, w - size);
    const int y0 = std::clamp(int(std::floor(std::clamp(y, 0.0f, 1.0f) * float(h))) - size / 2, 0, h - size);
    // Rows are developed at full width, so the sum below offsets columns by x0 but counts rows
    // from 0, as y0 is the first row in the buffer.
    std::vector<float> rows(size_t(size) * size_t(w) * 3);
    quarter.developRows(y0, y0 + size, rows.data());
    double sum[3] = {0, 0, 0};
    for (int r = 0; r < size; ++r)
        for (int c = x0; c < x0 + size; ++c)
            for (int k = 0; k < 3; ++k)
                sum[k] += rows[(size_t(r) * size_t(w) + size_t(c)) * 3 + size_t(k)];
    const double n = double(size) * size;
    mean = {float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)};
    if (response)
        *response = m.sensor.response;
    return K7QSDK::DecodeOK;
}

// Reads only the red and blue ratios, green being the unit. kelvin and tint stay untouched when it
// returns false.
bool WhiteBalancePicker::solve(const k7q::Vec3& ratio, float& kelvin, float& tint)
{
    if (!(ratio[0] > 0.0f) || !(ratio[2] > 0.0f) || !std::isfinite(ratio[0]) || !std::isfinite(ratio[2]))
        return false;
    const double logRatio[2] = {std::log(double(ratio[0])), std::log(double(ratio[2]))};
    // A coarse grid in mired and tint (even steps of perceived colour), then finer grids around the best.
    double bestM = kMiredMin, bestT = 0, best = HUGE_VAL;
    constexpr double kStepM = 4, kStepT = 4;
    for (double m = kMiredMin; m <= kMiredMax; m += kStepM)
        for (double t = L::TintMin; t <= L::TintMax; t += kStepT)
            if (const double e = mismatch(logRatio, m, t); e < best)
                best = e, bestM = m, bestT = t;
    // Each round tries 9 by 9 points across plus and minus one span, at first 1 mired apart. The
    // span then shrinks by 3 while the points lie a quarter span apart, so the next round still
    // reaches past the neighbours of the best point.
    double spanM = kStepM, spanT = kStepT;
    for (int round = 0; round < 8; ++round) {
        // The centre is copied because bestM and bestT can move while the round is running.
        const double cm = bestM, ct = bestT;
        for (int i = -4; i <= 4; ++i)
            for (int j = -4; j <= 4; ++j) {
                const double m = std::clamp(cm + spanM * i / 4, kMiredMin, kMiredMax);
                const double t = std::clamp(ct + spanT * j / 4, double(L::TintMin), double(L::TintMax));
                if (const double e = mismatch(logRatio, m, t); e < best)
                    best = e, bestM = m, bestT = t;
            }
        spanM /= 3;
        spanT /= 3;
    }
    // best is still infinite only when no point tried had a usable white balance.
    if (!std::isfinite(best))
        return false;
    // Going to mired and back, and down to float, can land a hair outside the limits.
    kelvin = std::clamp(float(1.0e6 / bestM), L::KelvinMin, L::KelvinMax);
    tint = std::clamp(float(bestT), L::TintMin, L::TintMax);
    return true;
}

int WhiteBalancePicker::pick(const ClipHandle& clip, K7QSDK::ImageProcessingSettings& settings,
                             unsigned long frame, float x, float y)
{
    if (!clip.isOpen())
        return K7QSDK::DecodeClipNotOpen;
    // A monochrome sensor has no colour to balance.
    if (clip.reader().imageTrack(0).cfa == uint8_t(k7q::Cfa::Mono))
        return K7QSDK::DecodeUnsupported;
    k7q::Vec3 patch;
    k7q::Vec3 response;
    if (const int st = samplePatch(clip, frame, x, y, patch, &response))
        return st;
    // The light that makes the patch neutral after the whole of step 1: sensor response, the look's
    // gains and the clip's match gains.
    const k7q::Vec3 gains{settings.GainR, settings.GainG, settings.GainB};
    const k7q::Vec3 match = clip.matchGains();
    k7q::Vec3 q;
    for (int c = 0; c < 3; ++c) {
        // Written as a negated comparison so that NaN fails too.
        if (!(patch[c] > kMinimumSignal) || !(response[c] > 0.0f))
            return K7QSDK::DecodeInvalidParameter;
        q[c] = patch[c] / response[c] * gains[c] * match[c];
    }
    // The gains come from the settings and may be zero or negative, and green is the divisor
    // below. solve() makes the same test for red and blue.
    if (!(q[1] > 0.0f))
        return K7QSDK::DecodeInvalidParameter;
    float kelvin = 0, tint = 0;
    // For example, q = (0.4, 0.5, 0.25) is passed on as (0.8, 1, 0.5).
    if (!solve({q[0] / q[1], 1.0f, q[2] / q[1]}, kelvin, tint))
        return K7QSDK::DecodeInvalidParameter;
    settings.Kelvin = kelvin;
    settings.Tint = tint;
    return K7QSDK::DecodeOK;
}

int WhiteBalancePicker::match(const K7QSDK::ClipMatchSettings* list, unsigned long count)
{
    if (!list || count == 0)
        return K7QSDK::DecodeInvalidParameter;
    std::vector<std::pair<ClipHandle*, k7q::Vec3>> patches;
    for (unsigned long i = 0; i < count; ++i) {
        auto* clip = ClipHandle::from(K7QSDK::ClipHandleOf(list[i].clip));
        if (!clip || !clip->isOpen())
            return K7QSDK::DecodeClipNotOpen;
        const float w = float(clip->reader().width()), h = float(clip->reader().height());
        k7q::Vec3 mean;
        // List positions are in pixels of the full frame, while samplePatch() takes fractions: 960
        // in a clip 1920 wide becomes 0.5.
        if (const int st = samplePatch(*clip, list[i].frame, list[i].x / w, list[i].y / h, mean))
            return st;
        // Each channel is a divisor in the gains below, so one that is nearly black would give a
        // huge gain.
        for (float v : mean)
            if (!(v > kMinimumSignal))
                return K7QSDK::DecodeInvalidParameter;
        patches.emplace_back(clip, mean);
    }
    // Every gain is known before any clip changes, so a failure leaves all of them as they were.
    const k7q::Vec3& reference = patches.front().second;
    for (auto& [clip, mean] : patches) {
        K7QSDK::ClipMatchData data;
        // A reference red of 0.3 against a mean of 0.2 gives a gain of 1.5.
        data.gainR = reference[0] / mean[0];
        data.gainG = reference[1] / mean[1];
        data.gainB = reference[2] / mean[2];
        data.tag = k7q::fourcc("K7MD");
        clip->setMatchData(data);
    }
    return K7QSDK::DecodeOK;
}

} // namespace k7qlib
