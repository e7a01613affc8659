// Demosaic methods on small synthetic mosaics whose answers are known exactly, and the bilinear one
// against OpenCV's.
#include "k7q/Demosaic.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// A mosaic sampled from a smooth per-channel function f(c, x, y).
template <typename F> std::vector<uint16_t> mosaicOf(k7q::Cfa cfa, int w, int h, F f)
{
    std::vector<uint16_t> m(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m[size_t(y) * w + x] = uint16_t(f(k7q::cfaColourAt(cfa, x, y), x, y));
    return m;
}

k7q::MosaicView view(const std::vector<uint16_t>& m, k7q::Cfa cfa, int w, int h)
{
    k7q::MosaicView v;
    v.samples = m.data();
    v.width = w;
    v.height = h;
    v.stride = size_t(w);
    v.cfa = cfa;
    v.black = 0;
    v.white = 65535;
    return v;
}

std::vector<float> develop(const k7q::Demosaic& d)
{
    std::vector<float> out(size_t(d.outputWidth()) * d.outputHeight() * 3);
    d.developRows(0, d.outputHeight(), out.data());
    return out;
}

const k7q::Cfa kPatterns[] = {k7q::Cfa::RGGB, k7q::Cfa::GRBG, k7q::Cfa::GBRG, k7q::Cfa::BGGR};

} // namespace

TEST(DemosaicTest, FullSizeMethodsReproduceLinearRampsInside)
{
    // Linear ramps per channel: bilinear interpolation is exact on them, and the gradient correction
    // adds nothing (the Laplacian of a plane is zero). The two-site border mirrors, so check inside.
    const int w = 16, h = 12;
    auto f = [](int c, int x, int y) { return 1000 + 300 * c + 97 * x + 41 * y * (c + 1); };
    for (k7q::Cfa cfa : kPatterns)
        for (auto method : {k7q::DemosaicMethod::Bilinear, k7q::DemosaicMethod::GradientCorrected}) {
            SCOPED_TRACE(int(cfa) * 10 + int(method));
            const auto m = mosaicOf(cfa, w, h, f);
            const k7q::Demosaic d(view(m, cfa, w, h), method, 0);
            ASSERT_EQ(d.outputWidth(), w);
            ASSERT_EQ(d.outputHeight(), h);
            const auto out = develop(d);
            for (int y = 2; y < h - 2; ++y)
                for (int x = 2; x < w - 2; ++x)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(out[(size_t(y) * w + x) * 3 + c] * 65535.0f, f(c, x, y), 0.05f)
                            << x << "," << y << " c" << c;
        }
}

TEST(DemosaicTest, FlatFieldStaysFlatEverywhereAtEveryReduction)
{
    const int w = 40, h = 24;
    auto f = [](int c, int, int) { return c == 0 ? 20000 : c == 1 ? 30000 : 10000; };
    for (k7q::Cfa cfa : kPatterns)
        for (int r = 0; r <= 4; ++r)
            for (auto method : {k7q::DemosaicMethod::GradientCorrected, k7q::DemosaicMethod::Superpixel}) {
                const auto m = mosaicOf(cfa, w, h, f);
                const k7q::Demosaic d(view(m, cfa, w, h), method, r);
                EXPECT_EQ(d.outputWidth(), w >> r);
                EXPECT_EQ(d.outputHeight(), h >> r);
                const auto out = develop(d);
                for (size_t i = 0; i < out.size(); ++i)
                    ASSERT_NEAR(out[i] * 65535.0f, f(int(i % 3), 0, 0), 0.05f) << "r" << r << " i" << i;
            }
}

TEST(DemosaicTest, SuperpixelAveragesTheQuadAndBoxesTheQuads)
{
    // RGGB 4x4: quads (R, G1, G2, B) with distinct values; at reduction 2 one pixel boxes all four quads.
    const std::vector<uint16_t> m = {100, 200, 110, 210,  //
                                     300, 400, 310, 410,  //
                                     120, 220, 130, 230,  //
                                     320, 420, 330, 430}; //
    const k7q::Demosaic half(view(m, k7q::Cfa::RGGB, 4, 4), k7q::DemosaicMethod::Superpixel, 1);
    const auto h = develop(half);
    ASSERT_EQ(h.size(), 2u * 2 * 3);
    EXPECT_FLOAT_EQ(h[0] * 65535.0f, 100);
    EXPECT_FLOAT_EQ(h[1] * 65535.0f, 250);
    EXPECT_FLOAT_EQ(h[2] * 65535.0f, 400);
    const k7q::Demosaic quarter(view(m, k7q::Cfa::RGGB, 4, 4), k7q::DemosaicMethod::Superpixel, 2);
    const auto q = develop(quarter);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_NEAR(q[0] * 65535.0f, (100 + 110 + 120 + 130) / 4.0, 1e-3);
    EXPECT_NEAR(q[1] * 65535.0f, (250 + 260 + 270 + 280) / 4.0, 1e-3);
    EXPECT_NEAR(q[2] * 65535.0f, (400 + 410 + 420 + 430) / 4.0, 1e-3);
}

TEST(DemosaicTest, MonoGivesGreyAndBlackLevelIsRemoved)
{
    const std::vector<uint16_t> m = {2048, 4096, 6144, 8192};
    k7q::MosaicView v = view(m, k7q::Cfa::Mono, 2, 2);
    v.black = 2048;
    v.white = 10240;
    const auto full = develop(k7q::Demosaic(v, k7q::DemosaicMethod::GradientCorrected, 0));
    EXPECT_FLOAT_EQ(full[3 * 1 + 0], 0.25f);
    EXPECT_FLOAT_EQ(full[3 * 1 + 1], 0.25f);
    EXPECT_FLOAT_EQ(full[3 * 1 + 2], 0.25f);
    const auto boxed = develop(k7q::Demosaic(v, k7q::DemosaicMethod::Superpixel, 1));
    ASSERT_EQ(boxed.size(), 3u);
    EXPECT_FLOAT_EQ(boxed[0], (0 + 0.25f + 0.5f + 0.75f) / 4);
}

TEST(DemosaicTest, MaskedSitesTakeTheMeanOfTheirSameColourNeighbours)
{
    std::vector<uint16_t> m(8 * 8, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            m[y * 8 + x] = uint16_t(100 * x + y);
    const uint16_t before = m[2 * 8 + 3];
    // (3, 2) and its neighbour (5, 2) are masked: (5, 2) does not count towards (3, 2).
    const k7q::MaskedSite sites[] = {{3, 2}, {5, 2}, {-1, 4}, {100, 100}};
    k7q::applyPixelMasks(m.data(), 8, 8, 8, sites);
    // Neighbours of (3, 2) at ±2: (1,0) (3,0) (5,0) (1,2) (1,4) (3,4) (5,4); their mean.
    const int sum = 100 + 0 + 300 + 0 + 500 + 0 + 100 + 2 + 100 + 4 + 300 + 4 + 500 + 4;
    EXPECT_EQ(m[2 * 8 + 3], uint16_t((sum + 3) / 7));
    EXPECT_NE(m[2 * 8 + 3], 0);
    EXPECT_EQ(before, 302);
    // A corner with only the mirrored-away neighbours outside still has three inside.
    std::vector<uint16_t> c(4 * 4, 1000);
    c[0] = 0;
    const k7q::MaskedSite corner[] = {{0, 0}};
    k7q::applyPixelMasks(c.data(), 4, 4, 4, corner);
    EXPECT_EQ(c[0], 1000);
}

namespace {

// The full-size kernels written out per site from the normalised mosaic, mirrored at the borders without
// repeating the edge: what the band layout and the vector loops of the library must give to the bit.
struct KernelReference
{
    const std::vector<uint16_t>& samples;
    int w, h;
    float black, scale;

    static int reflect(int i, int n)
    {
        if (i < 0)
            i = -i;
        if (i >= n)
            i = 2 * (n - 1) - i;
        return std::clamp(i, 0, n - 1);
    }
    float m(int x, int y) const
    {
        return (float(samples[size_t(reflect(y, h)) * w + reflect(x, w)]) - black) * scale;
    }
    // Sets out[0..2] to R, G, B of site (x, y).
    void site(k7q::Cfa cfa, bool gradient, int x, int y, float out[3]) const
    {
        const float c = m(x, y);
        const float cross = m(x, y - 1) + m(x, y + 1) + m(x - 1, y) + m(x + 1, y);
        const float diag = m(x - 1, y - 1) + m(x + 1, y - 1) + m(x - 1, y + 1) + m(x + 1, y + 1);
        const int colour = k7q::cfaColourAt(cfa, x, y);
        if (colour != 1) {
            const float far = m(x, y - 2) + m(x, y + 2) + m(x - 2, y) + m(x + 2, y);
            out[colour] = c;
            out[1] = gradient ? (4.0f * c + 2.0f * cross - far) * 0.125f : cross * 0.25f;
            out[2 - colour] = gradient ? (6.0f * c + 2.0f * diag - 1.5f * far) * 0.125f : diag * 0.25f;
            return;
        }
        const int rowColour = k7q::cfaColourAt(cfa, x + 1, y);
        const float we = m(x - 1, y) + m(x + 1, y);
        const float ns = m(x, y - 1) + m(x, y + 1);
        const float farWe = m(x - 2, y) + m(x + 2, y);
        const float farNs = m(x, y - 2) + m(x, y + 2);
        out[1] = c;
        out[rowColour] = gradient ? (5.0f * c + 4.0f * we - farWe - diag + 0.5f * farNs) * 0.125f : we * 0.5f;
        out[2 - rowColour] =
            gradient ? (5.0f * c + 4.0f * ns - farNs - diag + 0.5f * farWe) * 0.125f : ns * 0.5f;
    }
};

// Noise on every pattern, an odd width and bands that end inside the image.
TEST(DemosaicTest, FullSizeKernelsEqualTheirSiteFormulasToTheBit)
{
    uint32_t state = 50;
    for (int w : {37, 64}) {
        const int h = 21;
        std::vector<uint16_t> samples(size_t(w) * h);
        for (auto& s : samples) {
            state = state * 1664525u + 1013904223u;
            s = uint16_t(state >> 16);
        }
        for (k7q::Cfa cfa : kPatterns)
            for (bool gradient : {true, false}) {
                k7q::MosaicView v = view(samples, cfa, w, h);
                v.black = 512;
                v.white = 60000;
                const k7q::Demosaic d(
                    v, gradient ? k7q::DemosaicMethod::GradientCorrected : k7q::DemosaicMethod::Bilinear, 0);
                const size_t plane = size_t(w) * h;
                std::vector<float> out(3 * plane);
                float* const planes[3] = {out.data(), out.data() + plane, out.data() + 2 * plane};
                for (int y0 = 0; y0 < h; y0 += 8) {
                    const size_t row = size_t(y0) * w;
                    float* const band[3] = {planes[0] + row, planes[1] + row, planes[2] + row};
                    d.developRowsPlanar(y0, y0 + 8, band, size_t(w));
                }
                const KernelReference ref{samples, w, h, v.black, 1.0f / (v.white - v.black)};
                int mismatches = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        float want[3];
                        ref.site(cfa, gradient, x, y, want);
                        for (int c = 0; c < 3; ++c)
                            mismatches += out[c * plane + size_t(y) * w + x] != want[c];
                    }
                EXPECT_EQ(mismatches, 0)
                    << "width " << w << " pattern " << int(cfa) << " gradient " << gradient;
            }
    }
}

} // namespace

// Rows handed out one at a time are those of the band form, in order and none past the image, on every
// method and reduction (mono and the superpixel take the band path inside).
TEST(DemosaicTest, RowsOneAtATimeEqualTheBandForm)
{
    struct Case
    {
        k7q::Cfa cfa;
        k7q::DemosaicMethod method;
        int reduction;
    };
    const Case cases[] = {
        {k7q::Cfa::RGGB, k7q::DemosaicMethod::GradientCorrected, 0},
        {k7q::Cfa::GBRG, k7q::DemosaicMethod::Bilinear, 0},
        {k7q::Cfa::BGGR, k7q::DemosaicMethod::GradientCorrected, 1},
        {k7q::Cfa::GRBG, k7q::DemosaicMethod::Superpixel, 2},
        {k7q::Cfa::Mono, k7q::DemosaicMethod::GradientCorrected, 1},
    };
    const int w = 38, h = 26;
    uint32_t state = 7;
    std::vector<uint16_t> samples(size_t(w) * h);
    for (auto& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = uint16_t(state >> 16);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cfa) * 100 + int(c.method) * 10 + c.reduction);
        const k7q::Demosaic d(view(samples, c.cfa, w, h), c.method, c.reduction);
        const size_t ow = size_t(d.outputWidth());
        const size_t plane = ow * size_t(d.outputHeight());
        std::vector<float> band(3 * plane), rows(3 * plane, -1.0f);
        float* const planes[3] = {band.data(), band.data() + plane, band.data() + 2 * plane};
        d.developRowsPlanar(0, d.outputHeight(), planes, ow);
        std::vector<int> seen;
        // Bands of 5 rows, the last reaching past the image.
        for (int y0 = 0; y0 < d.outputHeight(); y0 += 5)
            d.developRowsEach(y0, y0 + 5, [&](int y, const float* const row[3]) {
                seen.push_back(y);
                for (int ch = 0; ch < 3; ++ch)
                    std::copy_n(row[ch], ow, rows.begin() + ptrdiff_t(ch * plane + size_t(y) * ow));
            });
        std::vector<int> expected(size_t(d.outputHeight()));
        for (size_t y = 0; y < expected.size(); ++y)
            expected[y] = int(y);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(rows, band);
    }
}

// The bilinear method against OpenCV's bilinear Bayer demosaic of the same noise, taken to our planes as
// a peer would (its 16-bit RGB split and scaled past the black level): inside the two-site border they
// agree to the half code OpenCV rounds its means to, on every pattern, in whole frames and in bands.
TEST(DemosaicTest, BilinearPlanesMatchOpenCvsBayerDemosaic)
{
    // OpenCV names a pattern by the second row's second and third sites.
    const std::pair<k7q::Cfa, int> patterns[] = {{k7q::Cfa::RGGB, cv::COLOR_BayerBG2RGB},
                                                 {k7q::Cfa::GRBG, cv::COLOR_BayerGB2RGB},
                                                 {k7q::Cfa::GBRG, cv::COLOR_BayerGR2RGB},
                                                 {k7q::Cfa::BGGR, cv::COLOR_BayerRG2RGB}};
    const int w = 70, h = 33;
    uint32_t state = 151;
    std::vector<uint16_t> samples(size_t(w) * h);
    for (auto& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = uint16_t(state >> 16);
    }
    const cv::Mat mosaic(h, w, CV_16UC1, samples.data());
    for (const auto& [cfa, code] : patterns)
        for (int bandRows : {h, 7}) {
            SCOPED_TRACE(testing::Message() << "pattern " << int(cfa) << " band " << bandRows);
            k7q::MosaicView v = view(samples, cfa, w, h);
            v.black = 1024;
            v.white = 61000;
            const double scale = 1.0 / (double(v.white) - double(v.black));
            const k7q::Demosaic d(v, k7q::DemosaicMethod::Bilinear, 0);
            const size_t plane = size_t(w) * h;
            std::vector<float> ours(3 * plane), theirs(3 * plane);
            for (int y0 = 0; y0 < h; y0 += bandRows) {
                const size_t row = size_t(y0) * w;
                float* const band[3] = {ours.data() + row, ours.data() + plane + row,
                                        ours.data() + 2 * plane + row};
                d.developRowsPlanar(y0, y0 + bandRows, band, size_t(w));
            }
            cv::Mat rgb;
            cv::cvtColor(mosaic, rgb, code);
            std::vector<cv::Mat> split;
            cv::split(rgb, split);
            for (int c = 0; c < 3; ++c) {
                cv::Mat out(h, w, CV_32F, theirs.data() + c * plane);
                split[c].convertTo(out, CV_32F, scale, -double(v.black) * scale);
            }
            double worst = 0;
            for (int c = 0; c < 3; ++c)
                for (int y = 2; y < h - 2; ++y)
                    for (int x = 2; x < w - 2; ++x) {
                        const size_t i = c * plane + size_t(y) * w + x;
                        worst = std::max(worst, std::abs(double(ours[i]) - double(theirs[i])) / scale);
                    }
            // Half a code, and the float rounding of normalised values near white (a few thousandths).
            EXPECT_LE(worst, 0.52);
            EXPECT_GT(worst, 0.0); // OpenCV rounds, so the noise must show it somewhere
        }
}
