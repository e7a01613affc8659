/*
 * Runs small kernels through compute encoders and checks from their output how grids, groups,
 * arguments and threadgroup memory behave. The kernels are registered by name during static
 * initialisation, and the tests look them up through pipeline or dispatchAndWait. Results land in
 * shared buffers that are read after completion, and a recorder shows what was dispatched where
 * the output alone does not tell. The last tests cover the errors a command buffer ends with and
 * calls that come too late to have an effect.
 */
#include "MetalTestSupport.h"

#include <atomic>
#include <vector>

using namespace metaltest;

namespace {

// Every thread adds one to the count of its threadgroup (buffer 0, one counter per group, x fastest) and
// one to the total (buffer 1), whether or not it lies inside the image.
const bool countRegistered =
    MTL::DefaultLibrary::registerThreadKernel("test_count_threads", [](const MTL::ThreadContext& t) {
        const MTL::Size& g = t.threadgroupPositionInGrid();
        const MTL::Size& n = t.group().threadgroupsPerGrid();
        // Groups may run on several threads at once and all of them add to the total, so the
        // counters are raised through atomic references. In a 2 × 1 × 1 grid, group (1, 0, 0) uses
        // counter 1.
        std::atomic_ref<uint32_t>(
            t.buffer<uint32_t>(0)[(g.depth * n.height + g.height) * n.width + g.width])++;
        std::atomic_ref<uint32_t>(*t.buffer<uint32_t>(1))++;
    });

// Writes x + 1000·y for every thread inside the width × height image (bytes 1 and 2) into buffer 0.
const bool indexRegistered =
    MTL::DefaultLibrary::registerThreadKernel("test_index", [](const MTL::ThreadContext& t) {
        const uint32_t width = t.value<uint32_t>(1);
        const uint32_t height = t.value<uint32_t>(2);
        const MTL::Size& p = t.threadPositionInGrid();
        // Grids are rounded up to whole groups, so threads beyond the right or lower edge exist
        // and must not write. In a 33 × 7 image, thread (5, 3) writes 3005 to word 3 · 33 + 5 =
        // 104.
        if (p.width >= width || p.height >= height)
            return;
        t.buffer<uint32_t>(0)[p.height * width + p.width] = uint32_t(p.width + 1000 * p.height);
    });

// Appends its group's linear index to buffer 0 ({count, indices...}); only deterministic when synchronous.
const bool orderRegistered =
    MTL::DefaultLibrary::registerKernel("test_group_order", [](const MTL::ThreadgroupContext& g) {
        auto* list = g.buffer<uint32_t>(0);
        const MTL::Size& p = g.threadgroupPositionInGrid();
        const MTL::Size& n = g.threadgroupsPerGrid();
        // In a 3 × 2 × 2 grid, group (1, 1, 1) appends (1 · 2 + 1) · 3 + 1 = 10. Neither the count
        // nor the list is locked.
        list[1 + list[0]++] = uint32_t((p.depth * n.height + p.height) * n.width + p.width);
    });

// Reports the length and first word of threadgroup memory 0 and fills it, so a second group would see it
// dirty if it were not zeroed.
const bool memoryRegistered =
    MTL::DefaultLibrary::registerKernel("test_threadgroup_memory", [](const MTL::ThreadgroupContext& g) {
        auto* out = g.buffer<uint32_t>(0);
        auto* memory = g.threadgroupMemory<uint32_t>(0);
        const uint64_t group = g.threadgroupPositionInGrid().width;
        // Group g reports in words 2g and 2g + 1 and puts its sum in word 16 + g, so the two areas
        // stay apart for up to 8 groups.
        out[2 * group] = uint32_t(g.threadgroupMemoryLength(0));
        // The first word has to be read before this group writes to the memory, as it shows
        // whether the previous group's contents were cleared.
        out[2 * group + 1] = memory[0];
        // A barrier between two phases: every thread writes, then thread 0 sums what all wrote.
        g.forEachThread([&](const MTL::ThreadContext& t) { memory[1 + t.threadIndexInThreadgroup()] = 1; });
        uint32_t sum = 0;
        for (uint64_t i = 0; i < g.threadsPerThreadgroup().volume(); ++i)
            sum += memory[1 + i];
        // Leaves a nonzero first word behind for the next group that gets the same memory.
        memory[0] = 0xDEAD;
        out[16 + group] = sum;
    });

const bool throwRegistered =
    MTL::DefaultLibrary::registerThreadKernel("test_throw", [](const MTL::ThreadContext& t) {
        // Only thread 3 fails, so a test chooses whether the kernel throws by the width of its
        // group: 8 threads reach it and 1 does not.
        if (t.threadPositionInGrid().width == 3)
            throw MTL::KernelError("thread 3 failed");
    });

using ComputeCommandEncoderTest = MetalTest;

TEST_F(ComputeCommandEncoderTest, GridOf17x1At16x16RunsTwoWholeThreadgroups)
{
    MTL::BufferPtr perGroup = device->newBuffer(16, MTL::ResourceStorageModeShared);
    MTL::BufferPtr total = device->newBuffer(4, MTL::ResourceStorageModeShared);
    MTL::DispatchRecorder recorder(device);
    // (17 + 15) / 16 × (1 + 15) / 16 groups, as the Metal context rounds a 17 × 1 image.
    auto done =
        dispatchAndWait(device, queue, "test_count_threads", {perGroup, total}, {2, 1, 1}, {16, 16, 1});
    EXPECT_EQ(done->status(), MTL::CommandBufferStatus::Completed);
    // Each group runs all of its 16 · 16 = 256 threads although the image has only 17 pixels.
    // Leaving out the threads outside the image is the kernel's task.
    const auto* counts = static_cast<const uint32_t*>(perGroup->contents());
    EXPECT_EQ(counts[0], 256u);
    EXPECT_EQ(counts[1], 256u);
    EXPECT_EQ(*static_cast<const uint32_t*>(total->contents()), 512u);
    const auto records = recorder.dispatches();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].function, "test_count_threads");
    EXPECT_EQ(records[0].threadgroups, MTL::Size(2, 1, 1));
    EXPECT_EQ(records[0].threadsPerThreadgroup, MTL::Size(16, 16, 1));
}

TEST_F(ComputeCommandEncoderTest, ThreadPositionsCoverTheImageIn2DAnd3DGroups)
{
    struct Case
    {
        uint32_t width, height;
        MTL::Size groups, threads;
    };
    // The first case needs 1080 / 16 rounded up to 68 rows of groups, which gives 1088 rows of
    // threads, 8 of them outside the image. The second has groups 8 deep; depth is not part of the
    // kernel's index, so the layers write equal values to the same words. The last uses 1024
    // threads in one group, the most the device allows.
    for (const Case& c : {Case{1920, 1080, {120, 68, 1}, {16, 16, 1}}, Case{33, 7, {5, 1, 1}, {8, 8, 8}},
                          Case{1, 1, {1, 1, 1}, {1, 1, 1}}, Case{100, 3, {1, 3, 1}, {1024, 1, 1}}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        MTL::BufferPtr image =
            device->newBuffer(uint64_t(c.width) * c.height * 4, MTL::ResourceStorageModeShared);
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        auto encoder = commandBuffer->computeCommandEncoder();
        encoder->setComputePipelineState(pipeline(device, "test_index"));
        encoder->setBuffer(image, 0, 0);
        encoder->setBytes(&c.width, 4, 1);
        encoder->setBytes(&c.height, 4, 2);
        encoder->dispatchThreadgroups(c.groups, c.threads);
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        ASSERT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Completed)
            << commandBuffer->error().description;
        const auto* p = static_cast<const uint32_t*>(image->contents());
        // Counting the mismatches gives one failure per case, where a check per pixel could print
        // two million.
        uint64_t wrong = 0;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                wrong += p[y * c.width + x] != x + 1000 * y;
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(ComputeCommandEncoderTest, SynchronousModeRunsGroupsInGridOrderAndCommitReturnsWhenDone)
{
    // In this mode the groups run one after another, which the unlocked list in the kernel depends
    // on, and commit returns after the work is done. That is why the status is checked below
    // without a wait.
    device->setSynchronous(true);
    MTL::BufferPtr list = device->newBuffer(4 * 64, MTL::ResourceStorageModeShared);
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    auto encoder = commandBuffer->computeCommandEncoder();
    encoder->setComputePipelineState(pipeline(device, "test_group_order"));
    encoder->setBuffer(list, 0, 0);
    encoder->dispatchThreadgroups({3, 2, 2}, {4, 1, 1});
    commandBuffer->commit();
    EXPECT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Completed);
    const auto* p = static_cast<const uint32_t*>(list->contents());
    // The grid has 3 · 2 · 2 = 12 groups, and their linear indices must appear as 0 to 11, with x
    // moving fastest and depth slowest.
    ASSERT_EQ(p[0], 12u);
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(p[1 + i], i);
}

TEST_F(ComputeCommandEncoderTest, ThreadgroupMemoryIsRoundedTo16AndZeroedPerGroup)
{
    device->setSynchronous(true); // groups one after another on one thread share its scratch memory
    MTL::BufferPtr out = device->newBuffer(4 * 32, MTL::ResourceStorageModeShared);
    MTL::DispatchRecorder recorder(device);
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    auto encoder = commandBuffer->computeCommandEncoder();
    encoder->setComputePipelineState(pipeline(device, "test_threadgroup_memory"));
    encoder->setBuffer(out, 0, 0);
    encoder->setThreadgroupMemoryLength(20 + 4 * 4, 0); // a word and four thread slots: 36 bytes
    encoder->dispatchThreadgroups({2, 1, 1}, {4, 1, 1});
    commandBuffer->commit();
    ASSERT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Completed)
        << commandBuffer->error().description;
    const auto* p = static_cast<const uint32_t*>(out->contents());
    // The 36 bytes asked for are rounded up to the next multiple of 16, which is 48. Words 0 and 1
    // belong to the first group, 2 and 3 to the second.
    EXPECT_EQ(p[0], 48u);
    EXPECT_EQ(p[1], 0u);
    EXPECT_EQ(p[2], 48u);
    EXPECT_EQ(p[3], 0u);
    // Each group's four threads stored a 1, and the sum is taken after all of them have finished.
    EXPECT_EQ(p[16], 4u);
    EXPECT_EQ(p[17], 4u);
    ASSERT_EQ(recorder.dispatches().size(), 1u);
    // The recorder reports the rounded length as well, so it agrees with what the kernel was told.
    EXPECT_EQ(recorder.dispatches()[0].arguments.threadgroupMemoryLengths[0], 48u);

    // Two words are enough, one for the count and one for the index of the single group.
    MTL::BufferPtr list = device->newBuffer(8, MTL::ResourceStorageModeShared);
    MTL::CommandBufferPtr twenty = queue->commandBuffer();
    auto second = twenty->computeCommandEncoder();
    // The length is set before the pipeline and at another index, and must still reach the
    // dispatch. 20 bytes become 32.
    second->setThreadgroupMemoryLength(20, 1);
    second->setComputePipelineState(pipeline(device, "test_group_order"));
    second->setBuffer(list, 0, 0);
    second->dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
    twenty->commit();
    EXPECT_EQ(recorder.dispatches().back().arguments.threadgroupMemoryLengths[1], 32u);
}

// Each case encodes one mistake, and its command buffer must end in the error state with a
// description that contains the given text. A healthy buffer follows on the same queue to show
// that the failure goes no further.
TEST_F(ComputeCommandEncoderTest, FailuresEndTheBufferWithAnErrorAndLaterBuffersStillRun)
{
    MTL::BufferPtr small = device->newBuffer(16, MTL::ResourceStorageModeShared);
    struct Case
    {
        const char* name;
        std::function<void(MTL::ComputeCommandEncoder&)> encode;
        const char* message;
    };
    const Case cases[] = {
        {"kernel error",
         [&](MTL::ComputeCommandEncoder& e) {
             e.setComputePipelineState(pipeline(device, "test_throw"));
             e.dispatchThreadgroups({1, 1, 1}, {8, 1, 1});
         },
         "thread 3 failed"},
        {"unbound argument",
         [&](MTL::ComputeCommandEncoder& e) {
             // The kernel reads its width from index 1 before it touches anything else, so the
             // message names argument 1 although nothing at all is bound. Reordering the reads in
             // the kernel would change this text.
             e.setComputePipelineState(pipeline(device, "test_index"));
             e.dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
         },
         "argument 1 is not bound"},
        {"short value",
         [&](MTL::ComputeCommandEncoder& e) {
             // Two bytes are bound where the kernel reads a four-byte value. The buffer is bound
             // properly, so the short value is the only mistake.
             const uint16_t two = 2;
             e.setComputePipelineState(pipeline(device, "test_index"));
             e.setBuffer(small, 0, 0);
             e.setBytes(&two, 2, 1);
             e.setBytes(&two, 2, 2);
             e.dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
         },
         "shorter than the value read"},
        {"too many threads",
         [&](MTL::ComputeCommandEncoder& e) {
             e.setComputePipelineState(pipeline(device, "test_throw"));
             // 32 · 33 = 1056 threads, just over the limit. Thread 3 would be among them, so
             // finding the limit in the message shows that the dispatch was refused and not run.
             e.dispatchThreadgroups({1, 1, 1}, {32, 33, 1});
         },
         "exceeds the device's limit of 1024"},
        {"too much threadgroup memory",
         [&](MTL::ComputeCommandEncoder& e) {
             e.setComputePipelineState(pipeline(device, "test_throw"));
             // The limit applies to the sum over all indices, here 40000 bytes.
             e.setThreadgroupMemoryLength(20000, 0);
             e.setThreadgroupMemoryLength(20000, 1);
             e.dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
         },
         "threadgroup memory exceeds"},
        {"no pipeline",
         [&](MTL::ComputeCommandEncoder& e) {
             // No pipeline has been set, so the dispatch has no kernel to run. The two cases after
             // this one do not dispatch at all: a bad offset or index in setBuffer is enough to
             // fail the buffer. With 31 entries the highest valid index is 30.
             e.dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
         },
         "without a compute pipeline state"},
        {"offset beyond the buffer", [&](MTL::ComputeCommandEncoder& e) { e.setBuffer(small, 17, 0); },
         "lies beyond the buffer"},
        {"index beyond the table", [&](MTL::ComputeCommandEncoder& e) { e.setBuffer(small, 0, 31); },
         "beyond the limit of 31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTL::CommandBufferPtr failing = queue->commandBuffer();
        auto encoder = failing->computeCommandEncoder();
        c.encode(*encoder);
        encoder->endEncoding();
        failing->commit();
        // Made after the failing buffer was committed and on the same queue, so it runs behind it.
        // Waiting for this one therefore also means that the failing one is over.
        MTL::CommandBufferPtr after = queue->commandBuffer();
        after->blitCommandEncoder()->fillBuffer(small, {0, 16}, 7);
        after->commit();
        after->waitUntilCompleted();
        EXPECT_EQ(failing->status(), MTL::CommandBufferStatus::Error);
        EXPECT_NE(failing->error().description.find(c.message), std::string::npos)
            << failing->error().description;
        EXPECT_EQ(after->status(), MTL::CommandBufferStatus::Completed);
        EXPECT_EQ(static_cast<const uint8_t*>(small->contents())[15], 7);
        // The error belongs to the buffer that failed; the one behind it must report code 0.
        EXPECT_EQ(after->error().code, 0);
    }
}

TEST_F(ComputeCommandEncoderTest, EachDispatchTakesTheArgumentsAsTheyStoodAndOffsetsApply)
{
    MTL::BufferPtr image = device->newBuffer(64, MTL::ResourceStorageModeShared);
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    auto encoder = commandBuffer->computeCommandEncoder();
    encoder->setComputePipelineState(pipeline(device, "test_index"));
    const uint32_t one = 1, two = 2;
    // The image is 2 × 1 in both dispatches, so each writes the words 0 and 1 relative to the
    // offset in force.
    encoder->setBuffer(image, 0, 0);
    encoder->setBytes(&two, 4, 1);
    encoder->setBytes(&one, 4, 2);
    encoder->dispatchThreadgroups({1, 1, 1}, {2, 1, 1}); // words 0, 1 = 0, 1
    // 32 bytes are 8 words. Only the offset changes, while the buffer and the two sizes stay bound
    // from before.
    encoder->setBufferOffset(32, 0);
    encoder->dispatchThreadgroups({1, 1, 1}, {2, 1, 1}); // words 8, 9 = 0, 1
    // Unbinding the buffer must not affect the two dispatches already encoded. If arguments were
    // looked up when the work runs, both would fail with an unbound argument.
    encoder->setBuffer(nullptr, 0, 0);
    encoder->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    ASSERT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Completed)
        << commandBuffer->error().description;
    const auto* p = static_cast<const uint32_t*>(image->contents());
    EXPECT_EQ(std::vector<uint32_t>(p, p + 10), (std::vector<uint32_t>{0, 1, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(ComputeCommandEncoderTest, EncodingAfterEndOrCommitIsIgnored)
{
    MTL::BufferPtr image = device->newBuffer(16, MTL::ResourceStorageModeShared);
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    auto first = commandBuffer->computeCommandEncoder();
    auto blit = commandBuffer->blitCommandEncoder(); // ends the first
    EXPECT_FALSE(first->isEncoding());
    // The encoder has already ended, so this dispatch must leave no trace. It has 8 threads, and
    // had it been encoded, thread 3 would throw and the buffer would end with an error.
    first->setComputePipelineState(pipeline(device, "test_throw"));
    first->dispatchThreadgroups({1, 1, 1}, {8, 1, 1});
    blit->fillBuffer(image, {0, 16}, 1);
    // Commit ends the encoder that is still open, so the blit encoder needs no endEncoding of its
    // own.
    commandBuffer->commit();
    EXPECT_FALSE(blit->isEncoding());
    // Comes after the commit and is dropped. The bytes must stay 1, and a 2 would mean that the
    // late fill was run.
    blit->fillBuffer(image, {0, 16}, 2);
    commandBuffer->waitUntilCompleted();
    EXPECT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Completed);
    EXPECT_EQ(static_cast<const uint8_t*>(image->contents())[0], 1);
}

} // namespace
