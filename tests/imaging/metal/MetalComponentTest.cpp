// The component base and the transfer component: stream resources, result destinations, the undecoded
// frame, kernel dispatch helpers, and their failures.
#include "MetalTestSupport.h"
#include "decode/DecodeTestSupport.h"
#include "imaging/metal/MetalTransferComponent.h"
#include "platform/metal/DefaultLibrary.h"
#include "platform/metal/DispatchRecorder.h"

namespace {

using namespace metaltest;

// Records what the base handed it and makes one result.
class ProbeComponent : public MetalComponent
{
public:
    using MetalComponent::MetalComponent;
    // The base calls this once its stream and parameter sets are ready. The probe keeps what it
    // sees in public fields, so that tests can still read it after the base has cleaned up.
    bool processMetal() override
    {
        // Counted first, so a value of 0 proves that the base never got as far as calling this
        // method.
        ++runs;
        streamsSeen.push_back(streamIndex);
        // A copy of its own is needed because the base drops resultBuffer at the end of the run.
        destination = resultBuffer;
        if (!kernelName.empty()) {
            auto commands = metalContext->createCommandBuffer(streamIndex, "probe");
            // With an unknown kernel name control leaves here by an exception, so the commit below
            // is not reached. The base has to deal with the open command buffer, which the
            // missing-kernel test checks.
            KernelHelper(*this, commands, kernelName).setGlobalSize(17, 1).enqueue();
            commands->commit();
        }
        // The input itself is the result, so in a chain the next component receives the same
        // image.
        if (auto input = getOneImageParameter())
            results.push_back(input);
        return !fail;
    }
    int runs = 0;
    bool fail = false;
    std::string kernelName;
    std::vector<std::int64_t> streamsSeen;
    boost::shared_ptr<MetalMemImageParameter> destination;
};

struct MetalComponentFixture : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(e.enabled); }
    Context processing{0};
    EnabledContext e;
};

TEST_F(MetalComponentFixture, OneStreamResourceServesTheWholeRun)
{
    ProbeComponent first(&processing, &e.metal), second(&processing, &e.metal);
    auto image = metalImage(e.metal, PixelType_RB6I, 4, 2, 6, randomBytes(48, 2));
    ParameterSet out;
    ResourceList resources;
    // Passing a list makes the chain's resources visible afterwards. Two components with one entry
    // in the list means the second took over the first one's stream instead of opening another.
    ASSERT_TRUE(runChain({&first, &second}, {image}, out, &resources));
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0]->name(), "MetalStream");
    EXPECT_EQ(first.streamsSeen, second.streamsSeen);
    EXPECT_EQ(first.resource, second.resource);
    // Released once: stream and job slot are back; a second release gives nothing back twice.
    EXPECT_EQ(e.metal.getUsedStream(std::this_thread::get_id()), -1);
    // Read after the chain's own release and before the second one, so the comparison below sees
    // only what the second release does.
    const std::int32_t slots = e.metal.jobSlotCount();
    resources[0]->release();
    EXPECT_EQ(e.metal.jobSlotCount(), slots);
}

TEST_F(MetalComponentFixture, NotReadyOrWithoutAStreamNothingRuns)
{
    ProbeComponent probe(&processing, &e.metal);
    // The first list holds resources offered to the component, the second receives those it makes
    // itself. Whoever calls process() directly must release the second list.
    ResourceList none, made;
    // No parameter has been added yet, which is what makes the component not ready.
    EXPECT_FALSE(probe.process(none, made));
    EXPECT_EQ(probe.runs, 0);
    for (auto& r : made)
        r->release();

    // A context without streams: the resource takes no job slot, and the component does no work.
    e.metal.disable();
    // The input is now present, so the lack of a stream is the one reason left for the run to
    // fail.
    probe.addParameter(metalImage(e.metal, PixelType_RB6I, 1, 1, 6, randomBytes(6, 3)));
    ResourceList produced;
    const std::int32_t slots = e.metal.jobSlotCount();
    EXPECT_FALSE(probe.process(none, produced));
    EXPECT_EQ(e.metal.jobSlotCount(), slots) << "no stream, no job slot";
    EXPECT_EQ(probe.runs, 0);
    // A resource is handed out even though it got no stream, so the caller's duty to release it
    // does not depend on success.
    ASSERT_EQ(produced.size(), 1u);
    produced[0]->release();
}

TEST_F(MetalComponentFixture, AResultBufferParameterBecomesTheDestination)
{
    ProbeComponent probe(&processing, &e.metal);
    auto image = metalImage(e.metal, PixelType_RB6I, 2, 2, 6, randomBytes(24, 4));
    auto destination = metalImage(e.metal, PixelType_RB6I, 2, 2, 6, randomBytes(24, 5));
    // The base recognises a destination by this name alone; under another name the image would be
    // an ordinary input. It is renamed once taken, as checked below.
    destination->name = "result_buffer";
    ParameterSet out;
    ASSERT_TRUE(runChain({&probe}, {image, destination}, out));
    EXPECT_EQ(probe.destination, destination);
    EXPECT_EQ(destination->name, "result");
    EXPECT_FALSE(probe.resultBuffer) << "dropped at the end of the run";
}

TEST_F(MetalComponentFixture, GpuDecodeHandsTheHostFrameOnWithoutUploading)
{
    class Capture : public MetalComponent
    {
    public:
        using MetalComponent::MetalComponent;
        bool processMetal() override
        {
            // Copies the sets while the run is on, as the base prepared them for this component.
            sets = parameterSets;
            results.push_back(sets[0][0]);
            return true;
        }
        std::vector<ParameterSet> sets;
    } capture(&processing, &e.metal);
    // Has to be set before the run, because the base decides while preparing the parameter sets
    // whether a host frame is uploaded.
    capture.useGpuDecode(true);
    auto host = hostImage(PixelType_RW6P, 8, 4, 2, randomBytes(64, 6));
    ParameterSet out;
    ASSERT_TRUE(runChain({&capture}, {host}, out));
    ASSERT_EQ(capture.sets.size(), 1u);
    // The one set holds two entries: the frame as given, and a Metal image that describes it.
    ASSERT_EQ(capture.sets[0].size(), 2u);
    auto undecoded = boost::dynamic_pointer_cast<MetalMemImageParameter>(capture.sets[0][1]);
    ASSERT_TRUE(undecoded);
    EXPECT_FALSE(undecoded->buffer);
    // The Metal image has no device buffer and points at the host frame's own memory. Pointer
    // equality shows that no copy was made; size and type are filled in so that a component can
    // work from the description.
    EXPECT_EQ(undecoded->hostBuffer, host->buffer);
    EXPECT_EQ(undecoded->width, 8u);
    EXPECT_EQ(undecoded->pixelType, PixelType_RW6P);
    EXPECT_EQ(undecoded->bufferSize, 64u);
}

TEST_F(MetalComponentFixture, KernelHelpersRoundSizesAndAMissingKernelFailsTheRun)
{
    // An empty kernel is enough, since the test looks only at the sizes that were dispatched.
    MTL::DefaultLibrary::registerKernel("test_component_nothing", [](const MTL::ThreadgroupContext&) {});
    ProbeComponent probe(&processing, &e.metal);
    probe.kernelName = "test_component_nothing";
    MTL::DispatchRecorder recorder(e.metal.getDevice());
    ParameterSet out;
    ASSERT_TRUE(runChain({&probe}, {metalImage(e.metal, PixelType_RB6I, 1, 1, 6, randomBytes(6, 7))}, out));
    ASSERT_EQ(recorder.dispatches().size(), 1u);
    // The probe asks for 17 × 1 threads. In groups of 16 × 16 that rounds up to 2 × 1 groups.
    EXPECT_EQ(recorder.dispatches()[0].threadgroups, MTL::Size(2, 1, 1));
    EXPECT_EQ(recorder.dispatches()[0].threadsPerThreadgroup, MTL::Size(16, 16, 1));

    // Three dimensions without local sizes: groups of 8 × 8 × 8; threadgroup memory in steps of 16.
    recorder.clear();
    // From here the helpers are called outside a run, so the test makes, commits and awaits the
    // command buffer itself.
    auto commands = e.metal.createCommandBuffer(0, "three");
    auto encoder = probe.getEncoder(commands, "test_component_nothing");
    probe.setKernelThreadGroupArg(encoder, 0, 20);
    // Rounded up to groups of 8 this gives 9 to 2, 8 to 1 and 16 to 2. The exact multiples show
    // that no extra group is added. The 20 bytes of threadgroup memory above become 32.
    const std::uint32_t globals[3] = {9, 8, 16};
    probe.enqueueKernel(encoder, 3, globals, nullptr);
    commands->commit();
    commands->waitUntilCompleted();
    ASSERT_EQ(recorder.dispatches().size(), 1u);
    EXPECT_EQ(recorder.dispatches()[0].threadgroups, MTL::Size(2, 1, 2));
    EXPECT_EQ(recorder.dispatches()[0].threadsPerThreadgroup, MTL::Size(8, 8, 8));
    EXPECT_EQ(recorder.dispatches()[0].arguments.threadgroupMemoryLengths[0], 32u);

    decodetest::LogCapture log;
    ProbeComponent missing(&processing, &e.metal);
    missing.kernelName = "test_component_no_such_kernel";
    // The probe's fail flag stays false, so the failed run can only come from the kernel lookup.
    EXPECT_FALSE(
        runChain({&missing}, {metalImage(e.metal, PixelType_RB6I, 1, 1, 6, randomBytes(6, 8))}, out));
    EXPECT_TRUE(log.contains("Error getting kernel test_component_no_such_kernel"));
    EXPECT_EQ(log.levelOf("Error getting kernel test_component_no_such_kernel"), 1);
    // The failed run's command buffer was committed on the way out: the stream still drains.
    auto after = e.metal.createCommandBuffer(0, "after");
    after->commit();
    after->waitUntilCompleted();
    EXPECT_EQ(after->status(), MTL::CommandBufferStatus::Completed);
}

TEST_F(MetalComponentFixture, TheTransferComponentPassesHostImagesAndHandsMetalImagesOn)
{
    MetalTransferComponent transfer(&processing, &e.metal);
    auto host = hostImage(PixelType_BGR8, 2, 2, 3, randomBytes(12, 9));
    // Driven through process() instead of runChain, so that the component's results and parameter
    // sets can be examined afterwards.
    transfer.addParameters({host});
    ResourceList none;
    ResourceList produced;
    EXPECT_TRUE(transfer.process(none, produced));
    for (auto& r : produced)
        r->release();
    ASSERT_EQ(transfer.results.size(), 1u);
    // The host image comes back as the same object, so nothing was uploaded or copied on the way.
    EXPECT_EQ(transfer.results[0], host);
    EXPECT_EQ(transfer.parameterSets.size(), 1u) << "the sets stay";

    MetalTransferComponent device(&processing, &e.metal);
    auto image = metalImage(e.metal, PixelType_RB6I, 2, 2, 6, randomBytes(24, 10));
    ParameterSet out;
    // The host image and the Metal image go in together, but only the Metal one comes out.
    ASSERT_TRUE(runChain({&device}, {host, image}, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], image) << "without convertResults the Metal image itself";
}

} // namespace
