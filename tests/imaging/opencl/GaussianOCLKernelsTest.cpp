/*
 * Checks the OpenCL source text that the blur, filter, sharpening and high-pass generators write,
 * and the names under which a CLStore keeps it. Most tests need no device: they ask a generator
 * for a kernel name, fetch the text from the store by that name and read the loop and tap
 * structure out of it with regular expressions. The name is the key to the store, so whatever
 * changes the text has to show in the name. The last tests compile the fixed and generated texts
 * on the shared context, after the fixed ones have been put into its store.
 */
#include "imaging/opencl/GaussianOCLKernels.h"

#include "OpenCLTestContext.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/FilterOCLKernels.h"
#include "imaging/opencl/FilterSharpen_OCLComponent.h"
#include "imaging/opencl/HighPass_OCLComponent.h"
#include "imaging/opencl/RGBAKernelNames.h"
#include "imaging/opencl/kernels/FilterKernels.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace {

using ZarnImageProcessing::FilterOCLKernels;
using ZarnImageProcessing::FilterSharpen_OCLComponent;
using ZarnImageProcessing::GaussianOCLKernels;
using ZarnImageProcessing::HighPass_OCLComponent;

// Weights fall off with distance from the centre: 5 taps give 1/3, 1/2, 1, 1/2, 1/3. They are not
// normalised, which does no harm here, as the tests look at the text and not at blurred pixels.
std::vector<float> symmetricMask(int taps)
{
    std::vector<float> mask(taps);
    for (int i = 0; i < taps; ++i)
        mask[i] = 1.0f / static_cast<float>(1 + std::abs(i - taps / 2));
    return mask;
}

// The loop head's bound and step ("" when there is no loop) and the distances summed after the loop.
struct TapLayout
{
    // Written as bound/step, so "4/4" stands for a loop with i <= 4 and i += 4.
    std::string loop;
    std::vector<int> remainder;
};

// Depends on the exact spelling and spacing of the generated source, so a change of layout in a
// generator shows up here as a missing loop or remainder.
TapLayout layoutOf(const std::string& text)
{
    TapLayout layout;
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(for \(int i=1; i <= (\d+); i \+= (\d+)\))")))
        layout.loop = m[1].str() + "/" + m[2].str();
    // Matches only a literal distance that ends a line; an index containing the loop variable does
    // not count as remainder. The expression needs a name of its own because the iterator keeps a
    // pointer to it.
    const std::regex single(R"(\* lmask\[(\d+)\];\n)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), single); it != std::sregex_iterator(); ++it)
        layout.remainder.push_back(std::stoi((*it)[1].str()));
    return layout;
}

TEST(GaussianOCLKernelsTest, NamesCarryTapsUnrollAndPrintedSigma)
{
    struct Case
    {
        // -1 unrolls fully, 0 adds no suffix and a positive value is the number of distances per
        // loop step. Sigma enters the name only for -1, with x for the decimal point: 6.027
        // becomes s6x027.
        int unroll, taps;
        float sigma;
        const char* name;
    } cases[] = {
        {4, 15, 6.0f, "gaussianBlur_Blur_kernel_float_w15_unroll4"},
        {-1, 15, 6.027f, "gaussianBlur_Blur_kernel_float_w15_s6x027_fullUnroll"},
        {-1, 5, 1.0f, "gaussianBlur_Blur_kernel_float_w5_s1_fullUnroll"},
        {0, 9, 2.0f, "gaussianBlur_Blur_kernel_float_w9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GaussianOCLKernels::kernel_function_name(c.unroll, c.taps, c.sigma), c.name);
}

TEST(GaussianOCLKernelsTest, UnrolledLoopAndRemainderCoverEveryTapOnce)
{
    struct Case
    {
        int taps, unroll;
        // 15 taps have 7 distances on each side of the centre. With step 4 the loop runs once, for
        // 1 to 4, and leaves 5, 6 and 7. With step 7 one pass covers them all. With step 8, or 5
        // taps and step 4, no full step fits, so the loop is dropped and each distance is written
        // out.
        TapLayout expected;
    } cases[] = {
        {15, 4, {"4/4", {5, 6, 7}}},
        {5, 4, {"", {1, 2}}},
        {15, 7, {"1/7", {}}},
        {15, 8, {"", {1, 2, 3, 4, 5, 6, 7}}},
    };
    for (const Case& c : cases) {
        // A fresh store for each case, so no text from an earlier case can be found under the
        // name.
        OpenCL::CLStore store(0x5A);
        const auto mask = symmetricMask(c.taps);
        const std::string name =
            GaussianOCLKernels::add_gaussianBlur_kernel(store, c.unroll, c.taps, 1.0f, mask.data());
        const TapLayout got = layoutOf(store.get(name));
        EXPECT_EQ(got.loop, c.expected.loop) << c.taps << "/" << c.unroll;
        EXPECT_EQ(got.remainder, c.expected.remainder) << c.taps << "/" << c.unroll;
    }
}

TEST(GaussianOCLKernelsTest, FullUnrollWritesTheWeightsAndTakesNoMask)
{
    OpenCL::CLStore store(0x5A);
    const std::vector<float> mask{0.25f, 0.5f, 0.25f};
    const std::string text =
        store.get(GaussianOCLKernels::add_gaussianBlur_kernel(store, -1, 3, 1.0f, mask.data()));
    // The weights are literals in the text, so the kernel must not declare a mask argument; code
    // that sets the arguments has to leave it out as well.
    EXPECT_EQ(text.find("mask,"), std::string::npos);
    EXPECT_NE(text.find("(x, y)) * 0.5f;"), std::string::npos);
    EXPECT_NE(text.find("(x+1, y))) * 0.25f;"), std::string::npos);

    // A sigma that prints alike finds the first text, with the first weights.
    const std::vector<float> other{0.1f, 0.8f, 0.1f};
    // 1.0000001f is a different float from 1.0f but also prints as 1, so the name is the same and
    // the new weights are ignored. Masks that differ therefore need sigmas that print differently.
    EXPECT_EQ(GaussianOCLKernels::add_gaussianBlur_kernel(store, -1, 3, 1.0000001f, other.data()),
              "gaussianBlur_Blur_kernel_float_w3_s1_fullUnroll");
    EXPECT_EQ(store.get("gaussianBlur_Blur_kernel_float_w3_s1_fullUnroll"), text);
}

TEST(GaussianOCLKernelsTest, KernelNameChoosesBuiltInPasses)
{
    OpenCL::CLStore store(0x5A);
    // One mask for the widest request serves all of them, since the names do not depend on the
    // weights.
    const auto mask = symmetricMask(33);
    EXPECT_EQ(GaussianOCLKernels::kernel_name(store, 0, 3, 0.5f, mask.data()),
              "gaussianBlur_3x3Blur_kernel_float");
    // For 5 taps the built-in pass wins over an unroll of 4, yet the full unroll at the end of
    // this test gets a generated kernel for the same taps.
    EXPECT_EQ(GaussianOCLKernels::kernel_name(store, 4, 5, 1.0f, mask.data()),
              "gaussianBlur_5x5Blur_kernel_float");
    EXPECT_EQ(GaussianOCLKernels::kernel_name(store, 0, 33, 15.0f, mask.data()),
              "gaussianBlur_NxNBlur_kernel_float");
    EXPECT_EQ(GaussianOCLKernels::kernel_name(store, 4, 13, 3.0f, mask.data()),
              "gaussianBlur_Blur_kernel_float_w13_unroll4");
    // Choosing a generated kernel also stores its text, so the name can be used straight away.
    EXPECT_FALSE(store.get("gaussianBlur_Blur_kernel_float_w13_unroll4").empty());
    EXPECT_EQ(GaussianOCLKernels::kernel_name(store, -1, 5, 1.0f, mask.data()),
              "gaussianBlur_Blur_kernel_float_w5_s1_fullUnroll");
}

TEST(GaussianOCLKernelsTest, FilterAndColumnPassesOfTheSharpeningComponents)
{
    OpenCL::CLStore store(0x5A);
    const auto mask7 = symmetricMask(7);
    EXPECT_EQ(FilterOCLKernels::add_filter_kernel(store, 4, 7, mask7.data()),
              "filter_kernel_float_w7_unroll4");
    // The generated name has a small b in blurAndBlendY, while the built-in one checked further
    // down has a capital B. The two differ by more than the suffix.
    EXPECT_EQ(FilterSharpen_OCLComponent::FilterSharpen_kernel_name(store, 4, 7, mask7.data()),
              "filterSharpen_blurAndBlendY_kernel_float_w7_unroll4");
    for (const char* name :
         {"filter_kernel_float_w7_unroll4", "filterSharpen_blurAndBlendY_kernel_float_w7_unroll4"}) {
        const TapLayout got = layoutOf(store.get(name));
        // 7 taps have 3 distances, fewer than the step of 4, so there is no loop.
        EXPECT_EQ(got.loop, "");
        EXPECT_EQ(got.remainder, (std::vector<int>{1, 2, 3}));
    }
    const auto mask21 = symmetricMask(21);
    const TapLayout wide =
        layoutOf(store.get(FilterOCLKernels::add_filter_kernel(store, 4, 21, mask21.data())));
    // 21 taps have 10 distances. The loop starts at 1 and 5 and covers 1 to 8, leaving 9 and 10; a
    // start at 9 would run past the mask, hence the bound 10 - 4 + 1 = 7.
    EXPECT_EQ(wide.loop, "7/4");
    EXPECT_EQ(wide.remainder, (std::vector<int>{9, 10}));
    // Unlike the Gaussian and high-pass names, the fully unrolled filter name carries no sigma.
    EXPECT_EQ(FilterOCLKernels::kernel_function_name(-1, 9), "filter_kernel_float_w9_fullUnroll");
    EXPECT_EQ(FilterSharpen_OCLComponent::FilterSharpen_kernel_name(store, 0, 9, mask21.data()),
              "filterSharpen_BlurAndBlendY_kernel_float");

    const auto mask5 = symmetricMask(5);
    const std::string highPass =
        HighPass_OCLComponent::HighPass_kernel_name(store, 4, 5, 1.1547f, mask5.data());
    // Sigma 1.1547 is missing from the name because the unroll is not full; the full unroll below
    // shows 1.5 as s1x5.
    EXPECT_EQ(highPass, "highPass_blurAndBlendY_kernel_float_w5_unroll4");
    EXPECT_EQ(layoutOf(store.get(highPass)).remainder, (std::vector<int>{1, 2}));
    const auto mask13 = symmetricMask(13);
    const TapLayout thirteen = layoutOf(
        store.get(HighPass_OCLComponent::HighPass_kernel_name(store, 4, 13, 3.4641f, mask13.data())));
    // 13 taps have 6 distances: one pass for 1 to 4, bound 6 - 4 + 1 = 3, then 5 and 6.
    EXPECT_EQ(thirteen.loop, "3/4");
    EXPECT_EQ(thirteen.remainder, (std::vector<int>{5, 6}));
    EXPECT_EQ(HighPass_OCLComponent::HighPass_kernel_name(store, -1, 3, 1.5f, mask5.data()),
              "highPass_blurAndBlendY_kernel_float_w3_s1x5_fullUnroll");

    // A second request finds the text and leaves the store as it was.
    std::vector<std::string> before, after;
    store.getKernelNames(before);
    // The temporary mask lives until the end of the statement, so its pointer stays valid during
    // the call.
    FilterOCLKernels::add_filter_kernel(store, 4, 7, symmetricMask(7).data());
    HighPass_OCLComponent::HighPass_kernel_name(store, 4, 5, 1.1547f, mask5.data());
    store.getKernelNames(after);
    EXPECT_EQ(before, after);
}

TEST(GaussianOCLKernelsTest, RgbaConversionNames)
{
    using namespace Effect::pixel_convert;
    OpenCL::CLStore store(0x5A);
    using List = std::vector<std::string>;
    // The result lists the sources of one program in order, with the colour space helper first and
    // the kernel to run last. The checks below therefore look only at back().
    EXPECT_EQ(RGBtoRGBA_kernel_name<unsigned short>(store, false, 0, false, false, true),
              (List{"no_colorspace_conversion", "RGBtoRGBA_noScale_kernel_unsigned_short"}));
    // The first flag asks for BGR order, but only unsigned char takes it up; unsigned short and
    // half keep RGB in their names.
    EXPECT_EQ(RGBtoRGBA_kernel_name<unsigned short>(store, true, 0, false, false, true).back(),
              "RGBtoRGBA_noScale_kernel_unsigned_short");
    EXPECT_EQ(RGBtoRGBA_kernel_name<unsigned char>(store, true, 0, false, false, true).back(),
              "BGRtoRGBA_noScale_kernel_unsigned_char");
    EXPECT_EQ(RGBtoRGBA_kernel_name<Imath::half>(store, false, 0, true, false, true).back(),
              "RGBTtoRGBA_kernel_half");
    // The two flags after the number add a T to the source and to the target side: both set give
    // BGRT to RGBAT, while the half case above sets only the first.
    EXPECT_EQ(RGBtoRGBA_kernel_name<unsigned char>(store, true, 0, true, true, false).back(),
              "BGRTtoRGBAT_kernel_unsigned_char");
    EXPECT_EQ(RGBfromRGBA_kernel_name<unsigned char>(store, true, 0, true).back(),
              "BGRfromRGBA_noScale_kernel_unsigned_char");
    EXPECT_EQ(RGBfromRGBA_kernel_name<Imath::half>(store, true, 0, false).back(), "RGBfromRGBA_kernel_half");
    EXPECT_EQ(RGBtoInvertedRGBA_kernel_name<unsigned char>(store, true, 0, true).back(),
              "BGRtoInvertedRGBA_noScale_kernel_unsigned_char");
    EXPECT_EQ(RGBtoInvertedRGBA_kernel_name<unsigned short>(store, true, 0, true).back(),
              "RGBtoInvertedRGBA_noScale_kernel_unsigned_short");
}

// Every built-in and generated text of the filters builds on the device.
void expectKernelsBuild(OpenCL::Context* ctx, const std::vector<std::vector<std::string>>& programs)
{
    for (const auto& names : programs) {
        std::int32_t status = 0;
        // The last name in a list is the kernel to create; those before it only supply source. A
        // failure does not end the loop, so one run reports each kernel that does not build, with
        // its status.
        EXPECT_NE(ctx->createKernel(names, names.back(), 0, status), nullptr) << names.back() << " " << status;
    }
}

TEST(GaussianOCLKernelsTest, EveryFixedFilterKernelBuilds)
{
    REQUIRE_OPENCL(ctx);
    OpenCL::CLStore& store = *ctx->store();
    // Has to come before the builds, because createKernel is given only names and not the source
    // itself.
    OpenCL::kernels::ensureFilterKernels(store);
    std::vector<std::vector<std::string>> programs;
    for (const auto& source : OpenCL::kernels::filterKernels()) {
        // These conversion kernels do not build alone: they need the helper's source in the same
        // program, placed first so that their own name stays last.
        const bool conversion = source.name.find("RGBA_noScale") != std::string::npos;
        if (conversion)
            programs.push_back({"no_colorspace_conversion", source.name});
        else
            programs.push_back({source.name});
    }
    expectKernelsBuild(ctx, programs);
}

// The generated kernels, a case for each unrolling and tap count: a cold kernel cache compiles each
// program on its own.
class GeneratedFilterKernelsTest : public ::testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P(GeneratedFilterKernelsTest, EveryGeneratedFilterKernelBuilds)
{
    REQUIRE_OPENCL(ctx);
    OpenCL::CLStore& store = *ctx->store();
    OpenCL::kernels::ensureFilterKernels(store);
    const auto [unroll, taps] = GetParam();
    // 13 weights are enough for the larger tap count, and the cases with 5 taps use the same
    // array.
    const auto mask = symmetricMask(13);
    // Each call stores its text and returns the name, so the four programs are in the store before
    // the first one is built.
    expectKernelsBuild(
        ctx, {{GaussianOCLKernels::add_gaussianBlur_kernel(store, unroll, taps, 2.0f, mask.data())},
              {FilterOCLKernels::add_filter_kernel(store, unroll, taps, mask.data())},
              {FilterSharpen_OCLComponent::FilterSharpen_kernel_name(store, unroll, taps, mask.data())},
              {HighPass_OCLComponent::HighPass_kernel_name(store, unroll, taps, 2.0f, mask.data())}});
}

// With an unroll of 4, 5 taps give a kernel without a loop and 13 taps one with both loop and
// remainder, so both shapes get compiled.
INSTANTIATE_TEST_SUITE_P(UnrollAndTaps, GeneratedFilterKernelsTest,
                         ::testing::Values(std::pair{-1, 5}, std::pair{-1, 13}, std::pair{4, 5}, std::pair{4, 13}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             // googletest accepts only letters, digits and underscores in these
                             // names and wants them unique, so the sign of the unroll value
                             // becomes a word: {4, 13} gives Unrolled13Taps.
                             return (info.param.first < 0 ? std::string("Rolled") : std::string("Unrolled")) +
                                    std::to_string(info.param.second) + "Taps";
                         });

} // namespace
