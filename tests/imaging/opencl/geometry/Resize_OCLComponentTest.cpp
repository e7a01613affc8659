// The OpenCL resize: scaler choice, pass-through, borderless canvas, the generated scaler kernels and
// agreement with the CPU resize on the same frames.
#include "GeometryFixture.h"
#include "LogCapture.h"

#include "imaging/cpu/Resize_SoftwareComponent.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/ResizeScalersOCL.h"
#include "imaging/opencl/Resize_OCLComponent.h"

#include <Imath/half.h>

#include <cmath>

using namespace geometrytest;

namespace {

// Builds settings in which the source, the clip source and the crop all cover the whole srcW x
// srcH frame, so a test that needs a partial crop must change the crop fields before calling
// setup. Fields not set here, such as borderlessResize and PPPEnabled, keep their defaults.
Resize_Component_NEW::Settings settingsFor(int srcW, int srcH, std::uint64_t w, std::uint64_t h, int fitMode,
                                           int filter)
{
    Resize_Component_NEW::Settings s;
    s.filter = filter;
    s.width = w;
    s.height = h;
    s.sourceWidth = s.clipSourceWidth = s.cropWidth = srcW;
    s.sourceHeight = s.clipSourceHeight = s.cropHeight = srcH;
    s.fitMode = fitMode;
    return s;
}

// Checks the scaler picked from the filter number. Both constructor arguments are null, so setup
// has to work without a processing context or a device.
TEST(Resize_OCLComponentTest, FilterTypeChoosesTheScaler)
{
    struct Case
    {
        int filter;
        Resize_Component_NEW::ScalerType given;
        int kind;
        // Differs from kind in one row: filter 6 given Nearest runs the Filter kernels on the GPU,
        // yet the stored settings still say Nearest. Filters 0 and 12 overwrite the stored scaler
        // with Bilinear and Nearest.
        Resize_Component_NEW::ScalerType kept;
    };
    using R = Resize_Component_NEW;
    for (const Case c :
         {Case{0, R::Filter, R::Bilinear, R::Bilinear}, Case{12, R::Bilinear, R::Nearest, R::Nearest},
          Case{6, R::Nearest, R::Filter, R::Nearest}, Case{42, R::Filter, R::Filter, R::Filter},
          Case{43, R::Filter, R::Filter, R::Filter}}) {
        Resize_OCLComponent resize(nullptr, nullptr);
        auto settings = settingsFor(8, 8, 4, 4, 3, c.filter);
        settings.scaler = c.given;
        // Turned on here so that the check below proves setup clears it in the stored copy of the
        // settings.
        settings.smpteRestricted = true;
        resize.setup(false, PixelType_BGR8, settings);
        EXPECT_EQ(resize.gpuScalerKind, c.kind) << c.filter;
        EXPECT_EQ(resize.m_settings.scaler, c.kept) << c.filter;
        EXPECT_FALSE(resize.m_settings.smpteRestricted);
    }
}

// Kernel names act as keys into the store, so a changed name means another kernel. The first
// argument is the unroll and the second the tap count, then come the PPP and reducing flags.
// Enlarging adds Up to the name. Reducing adds a suffix for the unroll: -1 gives fullUnroll and 4
// gives unroll4.
TEST(ResizeScalersOCLTest, GeneratedNamesFollowTapsPppAndUnroll)
{
    EXPECT_EQ(Resize_filterScalarX_kernel_function_name<unsigned char>(0, 7, false, false),
              "resize_filterUpScalarX_w7_kernel_unsigned_char");
    EXPECT_EQ(Resize_filterScalarY_kernel_function_name<Imath::half>(0, 7, true, false),
              "resize_filterUpScalarY_w7_PPP_kernel_half");
    EXPECT_EQ(Resize_filterScalarX_kernel_function_name<unsigned short>(-1, 5, false, true),
              "resize_filterScalarX_w5_kernel_unsigned_short_fullUnroll");
    EXPECT_EQ(Resize_filterScalarY_kernel_function_name<float>(4, 13, false, true),
              "resize_filterScalarY_w13_kernel_float_unroll4");

    OpenCL::CLStore store(0x5A);
    std::vector<std::string> names;
    names.clear(); // getKernelNames appends
    store.getKernelNames(names);
    // The baseline is taken before any name is requested, so later counts show just what the
    // kernel_name calls add to this store.
    const std::size_t builtin = names.size();
    // Reducing at unroll 0: the built-in looping kernels, nothing generated.
    EXPECT_EQ(Resize_filterScalarX_kernel_name<unsigned char>(store, 0, 23, true, true),
              "resize_filterScalarX_PPP_kernel_unsigned_char");
    // The tap count is absent from these names: one looping kernel serves 9 taps as well as 23,
    // whereas generated kernels carry their count as w7 or w13.
    EXPECT_EQ(Resize_filterScalarY_kernel_name<unsigned short>(store, 0, 9, false, true),
              "resize_filterScalarY_kernel_unsigned_short");
    names.clear(); // getKernelNames appends
    store.getKernelNames(names);
    EXPECT_EQ(names.size(), builtin);

    // Unlike the function_name helpers above, which take no store, this call also generates the
    // source and puts it in the store under the returned name, where get finds it.
    const std::string x = Resize_filterScalarX_kernel_name<Imath::half>(store, 0, 7, true, false);
    EXPECT_EQ(x, "resize_filterUpScalarX_w7_PPP_kernel_half");
    const std::string text = store.get(x);
    // rfind with position 0 can match at index 0 alone, so a result of 0 means the text starts
    // with the sampler declaration.
    EXPECT_EQ(text.rfind("__constant sampler_t sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_NONE | "
                         "CLK_FILTER_NEAREST;",
                         0),
              0u);
    EXPECT_NE(text.find("__kernel void " + x + "("), std::string::npos);
    // Seven taps are numbered 0 to 6. Index 6 must therefore appear in the source and index 7 must
    // not, which catches a generator that emits one tap too many or too few.
    EXPECT_NE(text.find("(int2)(6, x - offset)"), std::string::npos);
    EXPECT_EQ(text.find("(int2)(7, x - offset)"), std::string::npos);
    EXPECT_NE(text.find("vload_half(s, srcBuffer)"), std::string::npos);
    // This kernel was requested with PPP on, and its source has to contain this power-of-ten step.
    EXPECT_NE(text.find("native_powr(10.0f, acc) - 0.0108f"), std::string::npos);
    const std::string y = Resize_filterScalarY_kernel_name<unsigned char>(store, 0, 7, false, false);
    EXPECT_NE(store.get(y).find("(unsigned char)(acc.x)"), std::string::npos);

    // Asking again adds nothing.
    names.clear(); // getKernelNames appends
    store.getKernelNames(names);
    const std::size_t count = names.size();
    // Two more than the baseline: the half X kernel and the unsigned char Y kernel. The reducing
    // requests added none.
    EXPECT_EQ(count, builtin + 2);
    Resize_filterScalarX_kernel_name<Imath::half>(store, 0, 7, true, false);
    Resize_filterScalarY_kernel_name<unsigned char>(store, 0, 7, false, false);
    names.clear(); // getKernelNames appends
    store.getKernelNames(names);
    // Repeating both requests with identical arguments must find the stored entries, otherwise the
    // store would grow with every frame that is resized.
    EXPECT_EQ(names.size(), count);
}

// Shares one OpenCL context among the tests that need a device. The fixture borrows the pointer
// and never frees it. A skip raised in SetUp keeps the test body from running, so the bodies can
// use cl without a null check.
class ResizeOCLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cl = pellix::test::sharedOpenCLContext();
        if (!cl)
            GTEST_SKIP() << "no OpenCL device";
    }
    Context processing{2};
    OpenCL::Context* cl = nullptr;
};

// Target size equals source size and fit mode 2 asks for nothing more, so the result must be the
// very same object: comparing shared pointers compares addresses, not pixels.
TEST_F(ResizeOCLTest, NothingAskedHandsTheInputOn)
{
    const auto input = image(PixelType_BGR8, 8, 6, 3, ramp<std::uint8_t>(8 * 6 * 3, 1, 256));
    Resize_OCLComponent same(&processing, cl);
    same.setup(false, PixelType_BGR8, settingsFor(8, 6, 8, 6, 2, 6));
    const Outcome passed = run(same, *cl, input);
    ASSERT_TRUE(passed.ok);
    ASSERT_EQ(passed.results.size(), 1u);
    EXPECT_EQ(passed.results.front(), input);

    // Fit mode 4 asks for a change: the scaler runs.
    Resize_OCLComponent scaled(&processing, cl);
    // Only the fit mode differs from the first setup, so the new image on the output is due to
    // mode 4 alone.
    scaled.setup(false, PixelType_BGR8, settingsFor(8, 6, 8, 6, 4, 6));
    const Outcome out = run(scaled, *cl, input);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.device()->name, "Resized Image");
}

// Scaling 20 x 10 to 50 x 25 enlarges both axes 2.5 times, and radius 3 gives 2 * 3 + 1 = 7 taps,
// hence w7 in both names. The second run uses the same component and frame and must add neither
// source text to the store nor kernels to the context.
TEST_F(ResizeOCLTest, EnlargingGeneratesItsKernelsOnceForAStreamOfFrames)
{
    // Lanczos (radius 3) enlarging both axes: 7-tap generated passes of 8-bit samples.
    const auto input = image(PixelType_BGR8, 20, 10, 3, ramp<std::uint8_t>(20 * 10 * 3, 4, 256));
    Resize_OCLComponent resize(&processing, cl);
    resize.setup(false, PixelType_BGR8, settingsFor(20, 10, 50, 25, 3, 2));
    ASSERT_TRUE(run(resize, *cl, input).ok);
    OpenCL::CLStore& store = *cl->store();
    EXPECT_FALSE(store.get("resize_filterUpScalarX_w7_kernel_unsigned_char").empty());
    EXPECT_FALSE(store.get("resize_filterUpScalarY_w7_kernel_unsigned_char").empty());
    std::vector<std::string> before, after;
    store.getKernelNames(before);
    // Counted after the first run, which is allowed to create kernels. The store holds source text
    // and the context counts kernels, so the two are checked separately.
    const std::size_t kernels = cl->kernelCount();
    ASSERT_TRUE(run(resize, *cl, input).ok);
    store.getKernelNames(after);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(cl->kernelCount(), kernels);
}

// Fitting 180 rows into 135 is a scale of 0.75, which makes the picture 240 * 0.75 = 180 wide.
// Borderless output takes that width instead of the requested 240. With three 16-bit samples a row
// is 180 * 6 = 1080 bytes, without padding.
TEST_F(ResizeOCLTest, BorderlessCanvasHasThePictureSize)
{
    // A 4:3 picture fitted to the height of a 16:9 canvas: 1440 x 1080 of 1920 x 1080, scaled down 1/8.
    const auto input = image(PixelType_RB6I, 240, 180, 3, ramp<std::uint16_t>(240 * 180 * 3, 2, 65536));
    auto settings = settingsFor(240, 180, 240, 135, 2, 0);
    settings.borderlessResize = true;
    Resize_OCLComponent resize(&processing, cl);
    resize.setup(false, PixelType_RB6I, settings);
    const Outcome out = run(resize, *cl, input);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.device()->width, 180u);
    EXPECT_EQ(out.device()->height, 135u);
    EXPECT_EQ(out.device()->stride, 180u * 6);
    EXPECT_EQ(out.device()->bufferSize, 180u * 6 * 135);
}

TEST_F(ResizeOCLTest, RefusesOtherBitDepthsAndCropsOutsideTheImage)
{
    // Must exist before the run whose message it is to capture.
    pellix::test::LogCapture log;
    auto packed = image<std::uint32_t>(PixelType_r210, 4, 4, 1, std::vector<std::uint32_t>(16));
    // A packed pixel is one 32-bit word, so the image is built with one channel and then
    // relabelled as three channels of 10 bits.
    packed->bitDepth = 10;
    packed->numChannels = 3;
    Resize_OCLComponent resize(&processing, cl);
    resize.setup(false, PixelType_r210, settingsFor(4, 4, 2, 2, 3, 0));
    EXPECT_FALSE(run(resize, *cl, packed).ok);
    EXPECT_TRUE(log.contains("unsupported bit depth 10"));

    auto settings = settingsFor(8, 8, 4, 4, 3, 6);
    // Columns 6 to 9 are asked of an image 8 wide: 6 + 4 = 10 runs past the right edge, though the
    // crop width alone would fit.
    settings.cropX = 6;
    settings.cropWidth = 4;
    Resize_OCLComponent cropped(&processing, cl);
    cropped.setup(false, PixelType_BGR8, settings);
    EXPECT_FALSE(run(cropped, *cl, image(PixelType_BGR8, 8, 8, 3, std::vector<std::uint8_t>(192))).ok);
}

TEST_F(ResizeOCLTest, ExecutorsPutAlphaFirstAndKeepRestrictedLevels)
{
    // The executors write alpha first for a four-channel destination, border pixels included.
    const auto input = image<std::uint8_t>(PixelType_BGR8, 2, 1, 3, {10, 20, 30, 40, 50, 60});
    // The nearest executor driven directly on the device frame of a resize run.
    Resize_OCLComponent resize(&processing, cl);
    resize.setup(false, PixelType_BGR8, settingsFor(2, 1, 4, 1, 1, 12));
    resize.addParameters({input});
    ResourceList available, produced;
    // Called directly instead of through run, because the test goes on to use the device image in
    // results.front() as the source for the executors.
    ASSERT_TRUE(resize.process(available, produced));
    const auto source = boost::dynamic_pointer_cast<CLMemImageParameter>(resize.results.front());
    cl_int status = CL_SUCCESS;
    // Room for 4 x 3 pixels of four 8-bit channels, 48 bytes. The bilinear call further down
    // reuses the buffer and needs just the first 12.
    const auto destination = cl->createBuffer(CL_MEM_READ_WRITE, 4 * 3 * 4, nullptr, resize.streamId, status);
    ASSERT_EQ(status, CL_SUCCESS);
    const cl_mem from = source->buffer->clMem(), to = destination->clMem();
    // A 4 x 3 canvas with the 4 x 1 picture in the middle row: rows 0 and 2 are borders.
    ASSERT_EQ(Resize_executeScalerOCL<unsigned char>(
                  resize.streamId, cl, *cl->store(), Resize_Component_NEW::Nearest, from, 0, to, 4, 1, 4, 3,
                  3, 4, 1, 3, 3, 4, 1, 0, 1, 0, 1, 0.0f, 0.0f, 1.0f, 1.0f, true),
              0);
    std::vector<std::uint8_t> got(48);
    cl->readBuffer(destination, got.data(), got.size(), resize.streamId);
    // Pixels are numbered across rows: x is row 0, 4 + x the picture row and 8 + x row 2. For x =
    // 3 in row 2 that is pixel 11, so its alpha lies at byte 44 and its colours at 45 to 47.
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(got[x * 4], 255);
        EXPECT_EQ(got[(8 + x) * 4], 255);
        EXPECT_EQ(got[x * 4 + 1], 16) << "restricted border black";
        EXPECT_EQ(got[(4 + x) * 4], 255);
    }
    // Bilinear at scale 1 with restricted levels: the picture is limited to [16, 235].
    ASSERT_EQ(Resize_executeScalerOCL<unsigned char>(
                  resize.streamId, cl, *cl->store(), Resize_Component_NEW::Bilinear, from, 0, to, 4, 1, 4, 1,
                  3, 3, 1, 3, 3, 4, 1, 0, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f, true),
              0);
    std::vector<std::uint8_t> picture(12);
    cl->readBuffer(destination, picture.data(), picture.size(), resize.streamId);
    for (std::uint8_t v : picture) {
        EXPECT_GE(v, 16);
        EXPECT_LE(v, 235);
    }
    // The first source sample is 10, which limiting raises to 16. Rescaling the range would give
    // about 10 * 219 / 255 + 16 = 24.6, so this value tells the two apart.
    EXPECT_EQ(picture[0], 16);
    // Release comes last because the second executor call still reads the device frame made by
    // process.
    for (auto& r : produced)
        r->release();
}

// One resize to be run on both the CPU and the GPU. The width w and height h are the requested
// canvas, and type also decides how samples are generated and compared.
struct ResizeTwinCase
{
    PixelType type;
    int srcW, srcH;
    std::uint64_t w, h;
    int fitMode, filter;
    bool ppp;
};

class ResizeTwinTest : public ::testing::TestWithParam<ResizeTwinCase>
{
};

// Reads sample i, not byte i, of type T from raw bytes. The memcpy avoids an aliased or misaligned
// read. Going through float lets one template serve halves too and loses nothing for 8-bit, 16-bit
// or half values.
template <typename T> double sampleAt(const std::vector<std::uint8_t>& bytes, std::size_t i)
{
    T v;
    std::memcpy(&v, bytes.data() + i * sizeof(T), sizeof(T));
    return static_cast<double>(static_cast<float>(v));
}

// Gives one input and one settings object to both implementations and compares the results sample
// by sample. The sizes are asserted first because the loop indexes both buffers with the CPU
// dimensions and takes rows as packed, three samples to a pixel.
TEST_P(ResizeTwinTest, AgreesWithTheCpuResize)
{
    OpenCL::Context* cl = pellix::test::sharedOpenCLContext();
    if (!cl)
        GTEST_SKIP() << "no OpenCL device";
    const ResizeTwinCase c = GetParam();
    Context processing{2};
    const std::size_t n = static_cast<std::size_t>(c.srcW) * c.srcH * 3;
    boost::shared_ptr<HostImageParameter> input;
    if (c.type == PixelType_BGR8)
        input = image(c.type, c.srcW, c.srcH, 3, ramp<std::uint8_t>(n, 11, 256));
    else if (c.type == PixelType_RB6I)
        input = image(c.type, c.srcW, c.srcH, 3, ramp<std::uint16_t>(n, 12, 65536));
    else {
        // Positive enough that no filter lobe takes a sum below zero (the CPU keeps negative halves).
        std::vector<Imath::half> halves;
        for (std::uint16_t v : ramp<std::uint16_t>(n, 13, 900))
            halves.emplace_back(0.3f + v / 1000.0f);
        input = image(c.type, c.srcW, c.srcH, 3, halves);
    }
    auto settings = settingsFor(c.srcW, c.srcH, c.w, c.h, c.fitMode, c.filter);
    settings.PPPEnabled = c.ppp;

    auto cpu = boost::make_shared<Resize_SoftwareComponent>(&processing);
    cpu->setup(settings);
    cpu->addParameter(input);
    ASSERT_TRUE(cpu->process());
    auto expected = boost::dynamic_pointer_cast<HostImageParameter>(cpu->results.front());

    Resize_OCLComponent gpu(&processing, cl);
    gpu.setup(false, c.type, settings);
    const Outcome out = run(gpu, *cl, input);
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.device()->width, expected->width);
    ASSERT_EQ(out.device()->height, expected->height);
    const std::size_t count = expected->width * expected->height * 3;
    std::vector<std::uint8_t> want(static_cast<std::uint8_t*>(expected->buffer.get()),
                                   static_cast<std::uint8_t*>(expected->buffer.get()) + expected->bufferSize);
    for (std::size_t i = 0; i < count; ++i) {
        // Integer samples may differ by one code value, which leaves room for rounding. Halves get
        // 0.2 percent of the CPU value but at least 0.001: a value of 1.0 allows 0.002, while 0.3
        // would allow 0.0006 and gets 0.001. The floor applies below 0.5.
        double a, b, tolerance = 1.0;
        if (c.type == PixelType_BGR8) {
            a = sampleAt<std::uint8_t>(want, i);
            b = sampleAt<std::uint8_t>(out.bytes[0], i);
        } else if (c.type == PixelType_RB6I) {
            a = sampleAt<std::uint16_t>(want, i);
            b = sampleAt<std::uint16_t>(out.bytes[0], i);
        } else {
            a = sampleAt<Imath::half>(want, i);
            b = sampleAt<Imath::half>(out.bytes[0], i);
            tolerance = std::max(std::abs(a) * 2e-3, 1e-3);
        }
        ASSERT_LE(std::abs(a - b), tolerance)
            << "sample " << i << " of " << expected->width << "x" << expected->height;
    }
}

// Most sizes give ratios that are not whole numbers, so sample positions fall between source
// pixels. The 40 x 30 rows keep one axis at scale 1: the first keeps its height and the second its
// width.
INSTANTIATE_TEST_SUITE_P(
    Scalers, ResizeTwinTest,
    ::testing::Values(
        // Bilinear and nearest, enlarging and reducing, with letterbox rows and pillarbox columns.
        ResizeTwinCase{PixelType_BGR8, 37, 21, 64, 48, 1, 0, false},
        ResizeTwinCase{PixelType_RB6I, 64, 40, 23, 17, 2, 0, false},
        ResizeTwinCase{PixelType_RBHF, 37, 21, 50, 30, 3, 12, false},
        ResizeTwinCase{PixelType_BGR8, 64, 40, 23, 17, 3, 12, false},
        // Separable filters: enlarging (generated kernels), reducing (built-in loops), PPP, one axis
        // unscaled.
        ResizeTwinCase{PixelType_BGR8, 37, 21, 64, 48, 1, 6, false},
        ResizeTwinCase{PixelType_RB6I, 37, 21, 81, 45, 3, 2, true},
        ResizeTwinCase{PixelType_RBHF, 37, 21, 64, 36, 3, 5, false},
        ResizeTwinCase{PixelType_BGR8, 96, 60, 31, 22, 3, 6, true},
        ResizeTwinCase{PixelType_RB6I, 96, 60, 40, 25, 1, 2, false},
        ResizeTwinCase{PixelType_RBHF, 96, 60, 37, 20, 3, 7, false},
        ResizeTwinCase{PixelType_BGR8, 40, 30, 80, 30, 3, 6, false},
        ResizeTwinCase{PixelType_RB6I, 40, 30, 40, 17, 3, 4, false}));

} // namespace
