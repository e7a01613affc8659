// The Metal burn-in and watermark against the CPU components on the same frames, their display rule,
// pass-throughs and refusals.
#include "../cpu/TwinImages.h"
#include "MetalTestSupport.h"
#include "support/TempDir.h"

#include "imaging/core/LogCapture.h"
#include "imaging/cpu/BurnIn_Component.h"
#include "imaging/cpu/Watermark_Component.h"
#include "imaging/cpu/blit/RegionDrawBurnIn.h"
#include "imaging/metal/components/MetalBurnIn_Component.h"
#include "imaging/metal/components/MetalWatermark_Component.h"
#include "platform/metal/DispatchRecorder.h"

namespace {

using namespace metaltest;

// Stamps text onto frames on the Metal device and compares the bytes with what the CPU components
// draw from the same settings. A test makes a host frame, uploads it with device() and passes it
// to run(), which answers the one resulting Metal image or null. cpuStamp() draws on a host frame
// and returns the expected bytes. A component that has nothing to stamp hands back its input
// object, so pointer equality tells a pass-through from a stamp.
constexpr std::uint64_t kOverlayWidth = 640, kOverlayHeight = 360;

// The four numbers of the box colour all differ, so a mix-up among them would change the stamped
// bytes. Display mode and frame numbers are left as the empty braces set them, and the display
// test fills them in.
Blit::BurnIn_Settings burnIn()
{
    Blit::BurnIn_Settings s{};
    s.font = Blit::AndaleMono;
    s.boxColor = Blit::BlitColor{0.6f, 0.1f, 0.2f, 0.3f};
    s.textColor = Blit::BlitColor{1, 1, 0.5f, 0.25f};
    s.height = 0.05f;
    s.location = 0.025f;
    s.topLeftText = "TOP LEFT";
    s.bottomRightText = "A001C002";
    return s;
}

// Height and location are on another scale than the burn-in's, 8, 40 and 50 here against 0.05 and
// 0.025 there, so values cannot be moved from one to the other.
Blit::Watermark_Settings watermark()
{
    Blit::Watermark_Settings w{};
    w.text = "PREVIEW";
    w.font = Blit::DejaVuSansMono;
    w.textColor = Blit::BlitColor{0.7f, 1, 1, 1};
    w.height = 8.0f;
    w.locationY = 40.0f;
    w.locationX = 50;
    return w;
}

// A random frame of the type: three samples of 8 bits, four for BGRA, halves within 0..1.
boost::shared_ptr<HostImageParameter> frameOf(PixelType type)
{
    // Repeated calls for a type must give the same bytes: the stamping test uploads one frame and
    // gives the CPU component another.
    if (type != PixelType_BRA8)
        return gradingtest::randomImage(type, kOverlayWidth, kOverlayHeight, 3);
    // Four bytes for each of the 640 x 360 pixels, 921,600 in all.
    return gradingtest::image(PixelType_BRA8, kOverlayWidth, kOverlayHeight,
                              randomBytes(kOverlayWidth * kOverlayHeight * 4, 4), 4);
}

struct OverlayFixture : ::testing::Test
{
    void SetUp() override
    {
        // Runs before a test makes its first component, so what a component looks up under the
        // home directory comes from the temporary one.
        home.redirectHome();
        ASSERT_TRUE(e.enabled);
    }

    boost::shared_ptr<MetalMemImageParameter> device(const HostImageParameter& host)
    {
        const auto* p = static_cast<const unsigned char*>(host.buffer.get());
        auto image = metalImage(e.metal, host.pixelType, host.width, host.height, host.pixelSize,
                                std::vector<unsigned char>(p, p + host.bufferSize));
        // metalImage takes no channel count, so it is carried over from the host frame by hand.
        image->numChannels = host.numChannels;
        return image;
    }

    // The one result of a run (null when the run failed), and the dispatches it made.
    boost::shared_ptr<MetalMemImageParameter> run(MetalComponent& component,
                                                  const boost::shared_ptr<MetalMemImageParameter>& input,
                                                  std::vector<MTL::CommandRecord>* dispatches = nullptr)
    {
        MTL::DispatchRecorder recorder(e.metal.getDevice());
        ParameterSet out;
        const bool ok = runChain({&component}, {input}, out);
        // Filled before the checks below, so a caller gets the dispatches of a failed run too.
        if (dispatches)
            *dispatches = recorder.dispatches();
        // A failed chain and an unexpected number of results both come back as null, which is what
        // the refusal tests look for.
        if (!ok || out.size() != 1)
            return {};
        return boost::dynamic_pointer_cast<MetalMemImageParameter>(out[0]);
    }

    template <typename Cpu, typename Settings>
    std::vector<unsigned char> cpuStamp(const Settings& settings,
                                        const boost::shared_ptr<HostImageParameter>& frame)
    {
        auto cpu = boost::make_shared<Cpu>(&processing);
        cpu->setup(settings);
        cpu->addParameter(frame);
        EXPECT_TRUE(cpu->process());
        // If the component left no result, at() throws and the test fails here instead of reading
        // past the end.
        auto out = boost::dynamic_pointer_cast<HostImageParameter>(cpu->results.at(0));
        const auto* p = static_cast<const unsigned char*>(out->buffer.get());
        return std::vector<unsigned char>(p, p + out->bufferSize);
    }

    // Declared first and so destroyed last: the directory outlasts both contexts.
    pellix::test::TempDir home;
    Context processing{2};
    EnabledContext e;
};

TEST_F(OverlayFixture, StampsEqualTheCpuComponentsAndLeaveTheInputAlone)
{
    for (PixelType type : {PixelType_RB6I, PixelType_RBHF, PixelType_BRA8}) {
        SCOPED_TRACE(type);
        auto frame = frameOf(type);
        // Taken before any stamping, as the reference for the input staying unchanged and for the
        // stamp being visible.
        const std::vector<unsigned char> original = bytesOf(frame, frame->bufferSize);
        {
            auto input = device(*frame);
            MetalBurnIn_Component gpu(&processing, &e.metal);
            gpu.setup(burnIn());
            std::vector<MTL::CommandRecord> d;
            auto out = run(gpu, input, &d);
            ASSERT_TRUE(out);
            EXPECT_EQ(out->name, "Applied Burn In");
            EXPECT_NE(out->buffer, input->buffer);
            EXPECT_EQ(bytesOf(input, frame->bufferSize), original) << "the input is not stamped";
            // The CPU component gets a fresh frame, so the shared one stays as it was even if the
            // drawing happens in place.
            const auto want = cpuStamp<BurnIn_Component>(burnIn(), frameOf(type));
            // Without this, two components that both drew nothing would pass the comparison below.
            EXPECT_NE(want, original);
            EXPECT_TRUE(bytesOf(out, frame->bufferSize) == want);
            ASSERT_EQ(d.size(), 1u);
            EXPECT_EQ(d[0].commandBufferLabel, "BurnIn");
            EXPECT_EQ(d[0].function, MetalBurnIn_Component::blit_kernel_name(type));
            // Built from the same settings to learn the position and size of the drawn region,
            // which the kernel's arguments must repeat.
            Blit::RegionDrawBurnIn renderer(kOverlayWidth, kOverlayHeight, burnIn());
            EXPECT_EQ(d[0].argument<std::int32_t>(1), renderer.position.x);
            EXPECT_EQ(d[0].argument<std::int32_t>(2), renderer.position.y);
            EXPECT_EQ(d[0].argument<std::int32_t>(3), std::int32_t(kOverlayWidth));
            EXPECT_EQ(d[0].argument<std::int32_t>(4), std::int32_t(kOverlayHeight));
            // The dispatch covers the drawn region, not the whole frame, in groups of 16 rounded
            // up: a width of 100 would need (100 + 15) / 16 = 7 groups.
            EXPECT_EQ(d[0].threadgroups.width, (std::uint64_t(renderer.size.width) + 15) / 16);
            EXPECT_EQ(d[0].threadgroups.height, (std::uint64_t(renderer.size.height) + 15) / 16);
        }
        {
            // The watermark starts from a new upload of the unstamped frame, so the burn-in above
            // has no part in its result.
            MetalWatermark_Component gpu(&processing, &e.metal);
            gpu.setup(watermark());
            auto out = run(gpu, device(*frame));
            ASSERT_TRUE(out);
            EXPECT_EQ(out->name, "Applied Watermark");
            EXPECT_TRUE(bytesOf(out, frame->bufferSize) ==
                        cpuStamp<Watermark_Component>(watermark(), frameOf(type)));
        }
    }
}

// In these cases mode 1 stamps the first frames of the range, mode 3 the last ones, mode 2 both
// ends, and modes 0 and 4 stamp whatever the count. With a count of 10 over frames 0 to 99, mode 1
// covers 0 to 9, so frame 9 is stamped and 10 is not. Mode 3 covers 90 to 99, so 90 is stamped and
// 89 is not.
TEST_F(OverlayFixture, DisplayRuleIsJudgedInSignedArithmetic)
{
    struct Case
    {
        int mode;
        std::uint64_t count, current, first, last;
        bool stamped;
    } const cases[] = {
        {1, 10, 9, 0, 99, true},
        {1, 10, 10, 0, 99, false},
        {3, 10, 90, 0, 99, true},
        {3, 10, 89, 0, 99, false},
        {2, 10, 5, 0, 99, true},
        {2, 10, 95, 0, 99, true},
        {2, 10, 50, 0, 99, false},
        {0, 0, 50, 0, 99, true},
        {4, 1, 50, 0, 99, true},
        // A count of 0 shows on no frame rather than wrapping to every one.
        {1, 0, 0, 0, 99, false},
        {3, 0, 99, 0, 99, false},
    };
    // One host frame serves all cases, since each case uploads its own copy.
    auto frame = frameOf(PixelType_RB6I);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " frame " + std::to_string(c.current));
        Blit::BurnIn_Settings s = burnIn();
        s.displayMode = c.mode;
        s.displayFrameCount = c.count;
        s.currentFrame = c.current;
        s.firstFrame = c.first;
        s.lastFrame = c.last;
        MetalBurnIn_Component gpu(&processing, &e.metal);
        gpu.setup(s);
        auto input = device(*frame);
        auto out = run(gpu, input);
        ASSERT_TRUE(out);
        // An unstamped frame comes back as the input object itself, a stamped one as a new image.
        EXPECT_EQ(out == input, !c.stamped);
    }
}

TEST_F(OverlayFixture, PassThroughsAndRefusals)
{
    LogCapture log;
    MetalBurnIn_Component burn(&processing, &e.metal);
    burn.setup(burnIn());
    auto bgr = device(*gradingtest::randomImage(PixelType_BGR8, 16, 8, 1));
    // An 8-bit BGR image is handed through untouched and, as the next check shows, without a log
    // line.
    EXPECT_EQ(run(burn, bgr), bgr);
    EXPECT_TRUE(log.lines().empty());

    auto floats = device(*frameOf(PixelType_RB6I));
    // Only the label changes and the bytes stay 16-bit samples. That is enough, because the
    // refusal goes by pixel type.
    floats->pixelType = PixelType_RGBF;
    EXPECT_FALSE(run(burn, floats));
    EXPECT_EQ(log.count("=== BurnIn: Pixel type RGBF not supported by this BGR8 conversion component."), 1);

    MetalWatermark_Component mark(&processing, &e.metal);
    mark.setup(watermark());
    EXPECT_FALSE(run(mark, floats));
    EXPECT_EQ(log.count("=== Watermark: Pixel type RGBF not supported"), 1);

    Blit::BurnIn_Settings s = burnIn();
    s.font = Blit::LetterGothic; // no font file
    MetalBurnIn_Component noFont(&processing, &e.metal);
    noFont.setup(s);
    // Whatever the failing run prints is captured and dropped. Each capture has to be closed by
    // GetCapturedStdout before another can start.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(run(noFont, device(*frameOf(PixelType_RB6I))));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.count("=== BurnIn: Unable to update Burn In frame. Invalid font"), 1);

    // An unsupported type gives an empty kernel name and a log line, not an exception.
    EXPECT_EQ(MetalBurnIn_Component::blit_kernel_name(PixelType_RGBF), "");
    EXPECT_EQ(log.count("=== BurnIn: Unsupported output pixel type!"), 1);
    EXPECT_EQ(MetalWatermark_Component::blit_kernel_name(PixelType_RBHA), "blitHalf_kernel");
    EXPECT_EQ(burn.friendlyName(), "Metal Burn In");
    EXPECT_EQ(mark.friendlyName(), "Metal Watermark");
}

} // namespace
