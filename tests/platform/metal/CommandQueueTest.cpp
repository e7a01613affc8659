/*
 * Checks the order in which a queue runs its command buffers, how many may be unfinished at once,
 * and how long queues, buffers and resources live. Most ordering tests use a kernel that appends a
 * number to a shared list, so the list tells the execution order afterwards. A second kernel
 * blocks on a global gate, which keeps a queue busy until the test opens it. The fixture builds
 * both kinds of command buffer without enqueuing or committing them, because the moment of those
 * calls is what the tests vary.
 */
#include "MetalTestSupport.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace metaltest;

namespace {

// Appends the value bound at index 1 to the list in buffer 0 ({count, values...}); one thread per dispatch.
const bool appendRegistered =
    MTL::DefaultLibrary::registerThreadKernel("test_append", [](const MTL::ThreadContext& t) {
        // Word 0 is the count and the values follow it: with {1, 7} in the list, the next value
        // goes to word 2 and the count becomes 2. The increment is not atomic, so appending
        // buffers must run one after another.
        auto* list = t.buffer<uint32_t>(0);
        list[1 + list[0]++] = t.value<uint32_t>(1);
    });

// Blocks its thread until the gate opens; lets a test hold a queue busy without timing.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool entered = false;
    std::condition_variable enteredChanged;

    // Must run before the gated work is committed. A gate left open by an earlier use would let
    // the kernel straight through.
    void reset()
    {
        std::lock_guard lock(mutex);
        open = false;
        entered = false;
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    // Returns once the kernel is running, from which point its command buffer stays unfinished
    // until release is called.
    void waitEntered()
    {
        std::unique_lock lock(mutex);
        enteredChanged.wait(lock, [&] { return entered; });
    }
};
// The kernel lambda captures nothing and is registered during static initialisation, so the gate
// is a global, defined ahead of it.
Gate gate;
const bool gateRegistered =
    MTL::DefaultLibrary::registerKernel("test_gate", [](const MTL::ThreadgroupContext&) {
        std::unique_lock lock(gate.mutex);
        gate.entered = true;
        gate.enteredChanged.notify_all();
        // Waiting gives up the mutex, which lets waitEntered see the flag and release open the
        // gate while this thread is blocked.
        gate.opened.wait(lock, [] { return gate.open; });
    });

class CommandQueueTest : public MetalTest
{
protected:
    // Room for one count and 63 values. The initialiser runs right after the base class
    // constructor, so the device must exist by then and not only from SetUp on.
    MTL::BufferPtr list = device->newBuffer(64 * 4, MTL::ResourceStorageModeShared);

    // Returns a finished encoding that has no place in the queue yet. The value is a parameter
    // that is gone before the commit, so this depends on setBytes keeping the bytes and not the
    // pointer.
    MTL::CommandBufferPtr appending(uint32_t value, const std::string& label)
    {
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        commandBuffer->setLabel(label);
        auto encoder = commandBuffer->computeCommandEncoder();
        encoder->setComputePipelineState(pipeline(device, "test_append"));
        encoder->setBuffer(list, 0, 0);
        encoder->setBytes(&value, sizeof value, 1);
        encoder->dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
        encoder->endEncoding();
        return commandBuffer;
    }
    // Valid only after the appending buffers have completed, since the count and the values are
    // read without synchronisation.
    std::vector<uint32_t> appended() const
    {
        const auto* p = static_cast<const uint32_t*>(list->contents());
        return std::vector<uint32_t>(p + 1, p + 1 + p[0]);
    }
    // Closes the gate and encodes one group that will block on it. Whoever commits the result must
    // call release later, or the queue never moves on.
    MTL::CommandBufferPtr gated()
    {
        gate.reset();
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        auto encoder = commandBuffer->computeCommandEncoder();
        encoder->setComputePipelineState(pipeline(device, "test_gate"));
        encoder->dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
        encoder->endEncoding();
        return commandBuffer;
    }
};

TEST_F(CommandQueueTest, BufferEnqueuedFirstButCommittedLastRunsFirst)
{
    MTL::DispatchRecorder recorder(device);
    MTL::CommandBufferPtr first = appending(1, "first");
    MTL::CommandBufferPtr second = appending(2, "second");
    first->enqueue();
    second->enqueue();
    second->commit();
    // The second cannot run while the first holds its place uncommitted.
    EXPECT_EQ(second->status(), MTL::CommandBufferStatus::Committed);
    EXPECT_EQ(first->status(), MTL::CommandBufferStatus::Enqueued);
    first->commit();
    // Waiting for the second is enough, because the queue cannot run it before the first has
    // finished.
    second->waitUntilCompleted();
    EXPECT_EQ(second->status(), MTL::CommandBufferStatus::Completed);
    EXPECT_EQ(first->status(), MTL::CommandBufferStatus::Completed);
    EXPECT_EQ(appended(), (std::vector<uint32_t>{1, 2}));
    const auto records = recorder.dispatches();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].commandBufferLabel, "first");
    EXPECT_EQ(records[1].commandBufferLabel, "second");
}

TEST_F(CommandQueueTest, CommitEnqueuesAndBuffersNeverEnqueuedKeepNoPlace)
{
    // Both are made in one order and committed in the other, with no enqueue. The expected list
    // {2, 1} follows the commits.
    MTL::CommandBufferPtr madeFirst = appending(1, "made first");
    MTL::CommandBufferPtr madeSecond = appending(2, "made second");
    madeSecond->commit();
    madeSecond->waitUntilCompleted();
    madeFirst->commit();
    madeFirst->waitUntilCompleted();
    EXPECT_EQ(appended(), (std::vector<uint32_t>{2, 1}));
}

TEST_F(CommandQueueTest, AbandonedBufferDoesNotStallItsQueue)
{
    MTL::CommandBufferPtr abandoned = appending(1, "abandoned");
    abandoned->enqueue();
    MTL::CommandBufferPtr next = appending(2, "next");
    next->commit();
    // This drops the only reference to a buffer that was enqueued but never committed. Its place
    // ahead of the next one must be given up, or the wait below would never return.
    abandoned.reset();
    next->waitUntilCompleted();
    EXPECT_EQ(next->status(), MTL::CommandBufferStatus::Completed);
    EXPECT_EQ(appended(), (std::vector<uint32_t>{2}));
}

TEST_F(CommandQueueTest, WaitsReturnAtOnceForBuffersNeverCommitted)
{
    MTL::CommandBufferPtr idle = queue->commandBuffer();
    // Nothing will ever complete this buffer, so a wait that blocked here would hang the test. The
    // same holds for the second wait, after enqueue.
    idle->waitUntilCompleted();
    idle->enqueue();
    idle->waitUntilScheduled();
    EXPECT_EQ(idle->status(), MTL::CommandBufferStatus::Enqueued);
}

TEST_F(CommandQueueTest, SecondCommitIsIgnored)
{
    MTL::CommandBufferPtr once = appending(7, "once");
    once->commit();
    // If the second commit ran the buffer again, the list would hold {7, 7}.
    once->commit();
    once->waitUntilCompleted();
    EXPECT_EQ(appended(), (std::vector<uint32_t>{7}));
}

TEST_F(CommandQueueTest, MakingBeyondTheMaximumWaitsUntilABufferCompletes)
{
    MTL::CommandQueuePtr small = device->newCommandQueue(2);
    // gated() takes its buffer from the fixture's queue, so that queue is replaced by the one
    // limited to two.
    queue = small;
    MTL::CommandBufferPtr blocked = gated();
    blocked->commit();
    gate.waitEntered();
    // This buffer is never committed, yet it counts as unfinished while it is held. With the
    // blocked one it fills both places.
    MTL::CommandBufferPtr second = queue->commandBuffer();
    std::atomic<bool> third{false};
    std::thread maker([&] {
        MTL::CommandBufferPtr made = small->commandBuffer();
        third = true;
    });
    // Two buffers are unfinished, so the third cannot be made yet, however long the thread runs.
    std::this_thread::yield();
    EXPECT_FALSE(third);
    // Opening the gate lets the blocked buffer complete, which frees a place and allows the other
    // thread to return from commandBuffer. Without this the join would hang.
    gate.release();
    maker.join();
    EXPECT_TRUE(third);
    EXPECT_EQ(blocked->status(), MTL::CommandBufferStatus::Completed);
}

TEST_F(CommandQueueTest, UnretainedBuffersLeaveResourceLifetimeToTheCaller)
{
    for (bool retained : {true, false}) {
        SCOPED_TRACE(retained ? "retained" : "unretained");
        MTL::BufferPtr resource = device->newBuffer(16, MTL::ResourceStorageModeShared);
        std::weak_ptr<MTL::Buffer> watch = resource;
        MTL::CommandBufferPtr commandBuffer =
            retained ? queue->commandBuffer() : queue->commandBufferWithUnretainedReferences();
        EXPECT_EQ(commandBuffer->retainedReferences(), retained);
        commandBuffer->blitCommandEncoder()->fillBuffer(resource, {0, 16}, 0xAB);
        resource.reset();
        // With the local reference gone, the encoded fill alone decides whether the resource
        // lives: a retaining buffer holds it and an unretained one lets it go.
        EXPECT_EQ(watch.expired(), !retained);
        // Only the retaining buffer is committed. In the other case the encoded fill names a
        // resource that no longer exists.
        if (retained) {
            commandBuffer->commit();
            commandBuffer->waitUntilCompleted();
            EXPECT_TRUE(watch.expired()); // released once it has run
        }
    }
}

TEST_F(CommandQueueTest, CommittedBufferRunsAfterItsQueueAndBufferAreDropped)
{
    // A resource of the buffer tells, when it is released after the run, that the run is over.
    void* sentinelMemory = std::aligned_alloc(4096, 4096);
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    MTL::BufferPtr sentinel = device->newBufferWithBytesNoCopy(
        sentinelMemory, 4096, MTL::ResourceStorageModeShared, [&](void*, uint64_t) {
            // Notifying under the lock keeps the waiting test from going on to destroy the
            // condition variable while notify_all is still running.
            std::lock_guard lock(mutex);
            done = true;
            released.notify_all();
        });
    MTL::CommandBufferPtr last = appending(5, "last");
    // Encoding a command on the sentinel makes the command buffer hold it, so after the reset
    // below the buffer is its sole owner.
    last->blitCommandEncoder()->synchronizeResource(sentinel);
    sentinel.reset();
    std::weak_ptr<MTL::CommandQueue> watch = queue;
    last->commit();
    last.reset();
    queue.reset();
    {
        std::unique_lock lock(mutex);
        // The deallocator refers to locals of this test, so the test must not leave before it has
        // run.
        released.wait(lock, [&] { return done; });
    }
    EXPECT_EQ(appended(), (std::vector<uint32_t>{5}));
    // The worker then drops the last reference to its own queue.
    while (!watch.expired())
        std::this_thread::yield();
    std::free(sentinelMemory);
}

TEST_F(CommandQueueTest, ThreadsSharingAQueueAndThreadsWithQueuesOfTheirOwnAllRun)
{
    constexpr int kThreads = 4;
    constexpr int kBuffers = 25;
    MTL::BufferPtr counts = device->newBuffer(kThreads * 2 * 4, MTL::ResourceStorageModeShared);
    // The static makes the registration happen once, even if the test is repeated in the same
    // process.
    static const bool registered = MTL::DefaultLibrary::registerThreadKernel(
        "test_count", [](const MTL::ThreadContext& t) { ++t.buffer<uint32_t>(0)[t.value<uint32_t>(1)]; });
    ASSERT_TRUE(registered);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            MTL::CommandQueuePtr own = device->newCommandQueue();
            for (int n = 0; n < kBuffers; ++n) {
                // Thread i sends slot 2i through the shared queue and slot 2i + 1 through its own.
                // No two threads share a slot, and each buffer is waited for before the next, so
                // the plain increment in the kernel loses no counts.
                for (uint32_t slot : {uint32_t(2 * i), uint32_t(2 * i + 1)}) {
                    MTL::CommandBufferPtr commandBuffer = (slot % 2 ? own : queue)->commandBuffer();
                    auto encoder = commandBuffer->computeCommandEncoder();
                    encoder->setComputePipelineState(pipeline(device, "test_count"));
                    encoder->setBuffer(counts, 0, 0);
                    encoder->setBytes(&slot, 4, 1);
                    encoder->dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
                    commandBuffer->commit();
                    commandBuffer->waitUntilCompleted();
                }
            }
        });
    for (std::thread& t : threads)
        t.join();
    const auto* p = static_cast<const uint32_t*>(counts->contents());
    for (int i = 0; i < kThreads * 2; ++i)
        EXPECT_EQ(p[i], uint32_t(kBuffers)) << i;
}

TEST_F(CommandQueueTest, LabelsAndDevice)
{
    queue->setLabel("stream 0");
    EXPECT_EQ(queue->label(), "stream 0");
    EXPECT_EQ(queue->device(), device);
    // The limit of a queue made without a count is 1024, while an explicit count of 0 gives no
    // queue.
    EXPECT_EQ(queue->maxCommandBufferCount(), 1024u);
    EXPECT_EQ(device->newCommandQueue(0), nullptr);
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    EXPECT_EQ(commandBuffer->commandQueue(), queue);
    EXPECT_EQ(commandBuffer->device(), device);
    EXPECT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::NotEnqueued);
}

} // namespace
