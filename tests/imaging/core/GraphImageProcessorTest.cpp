/*
 * Exercises graph runs at three levels: single processNode() calls, whole walks with
 * processGraph(), and runs queued on the worker pool. TestComponent stands in for real image work
 * and records what reaches it, so the tests can follow a result from one node to the components of
 * its children. A processNode() result of 0 means done, 1 not ready and 2 failed. In the pool
 * tests an AsyncOperation carries the outcome back to the caller, and callbacks may run on worker
 * threads, so data they share is atomic, locked or read once the pool has shut down.
 */
#include "imaging/core/GraphImageProcessor.h"
#include "imaging/core/AsyncOperation.h"
#include "imaging/core/GraphImageProcessorThread.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <algorithm>
#include <atomic>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace ZarnImageProcessing;

namespace {

// Succeeds or fails as told, keeps what it received and offers one result parameter.
class TestComponent : public ImageProcessingComponent
{
public:
    // required goes into requiredInputs and decides when the component is ready; succeed becomes
    // the return value of process().
    explicit TestComponent(std::uint64_t required = 0, bool succeed = true)
        : ImageProcessingComponent(nullptr), ok(succeed)
    {
        requiredInputs = required;
    }
    std::string friendlyName() override { return "Test"; }
    std::string details() override { return "detail"; }
    void addParameters(ParameterSet set) override
    {
        // The set is copied before it is moved into the base call; the other way round there would
        // be nothing left to record. The base call is needed for the received inputs to be
        // counted.
        received.insert(received.end(), set.begin(), set.end());
        ImageProcessingComponent::addParameters(std::move(set));
    }
    bool beginAsyncTasks() override
    {
        ++asyncStarts;
        return true;
    }
    bool process() override
    {
        ++runs;
        if (gate)
            gate();
        // The output is published even when the run is about to report failure, which lets a test
        // see that the processor clears the results of a failed component.
        results.push_back(output);
        return ok;
    }
    bool ok;
    int runs = 0;
    int asyncStarts = 0;
    ParameterSet received;
    // One Parameter object per component, so receivers can be checked by pointer rather than by
    // content.
    boost::shared_ptr<Parameter> output = boost::make_shared<Parameter>("out");
    // Runs inside process(), on whichever thread executes the node. Tests use it to hold a worker
    // or to note the order of runs.
    std::function<void()> gate;
};

using NodePtr = boost::shared_ptr<GraphNode>;

NodePtr nodeWith(std::initializer_list<boost::shared_ptr<Component>> components)
{
    auto node = boost::make_shared<GraphNode>();
    for (const auto& c : components)
        node->addComponent(c);
    return node;
}

} // namespace

TEST(GraphImageProcessorTest, ResultsReachEveryImageComponentOfEveryChildShared)
{
    auto source = boost::make_shared<TestComponent>();
    auto root = nodeWith({source});
    std::vector<boost::shared_ptr<TestComponent>> receivers;
    for (int child = 0; child < 2; ++child) {
        auto first = boost::make_shared<TestComponent>(1);
        auto second = boost::make_shared<TestComponent>(1);
        receivers.push_back(first);
        receivers.push_back(second);
        root->addChild(nodeWith({first, second}));
    }
    GraphImageProcessor processor(false, nullptr);
    ResourceList nodeResources;
    // processNode() handles this one node only. The children do not run; they just receive the
    // results and have their asynchronous tasks started.
    EXPECT_EQ(processor.processNode(root, true, nullptr, nodeResources, "n"), 0);
    for (const auto& receiver : receivers) {
        ASSERT_EQ(receiver->received.size(), 1u);
        // Comparing addresses proves that every receiver shares the same Parameter and none got a
        // copy.
        EXPECT_EQ(receiver->received[0].get(), source->output.get());
        EXPECT_EQ(receiver->asyncStarts, 1);
    }
    // Once delivered, the results are removed from the source.
    EXPECT_TRUE(source->results.empty());
    EXPECT_EQ(source->asyncStarts, 1); // the root's own tasks start before it runs
}

TEST(GraphImageProcessorTest, NodesWithoutImageComponentsAndNotReadyComponents)
{
    GraphImageProcessor processor(false, nullptr);
    ResourceList nodeResources;

    auto waiting = boost::make_shared<TestComponent>();
    auto plainChild = nodeWith({waiting});
    // A node whose components include no image component counts as done, but its child gets
    // neither parameters nor an asynchronous start. The node without components further down does
    // start the child's tasks.
    auto plain = nodeWith({boost::make_shared<Component>()});
    plain->addChild(plainChild);
    EXPECT_EQ(processor.processNode(plain, false, nullptr, nodeResources, "n"), 0);
    EXPECT_TRUE(waiting->received.empty());
    EXPECT_EQ(waiting->asyncStarts, 0);

    auto empty = nodeWith({});
    empty->addChild(plainChild);
    EXPECT_EQ(processor.processNode(empty, false, nullptr, nodeResources, "n"), 0);
    EXPECT_EQ(waiting->asyncStarts, 1);

    // One input is required and none has arrived, so the answer is 1 and process() is not called.
    auto notReady = boost::make_shared<TestComponent>(1);
    EXPECT_EQ(processor.processNode(nodeWith({notReady}), false, nullptr, nodeResources, "n"), 1);
    EXPECT_EQ(notReady->runs, 0);
}

TEST(GraphImageProcessorTest, ANodeWithSeveralParentsRunsOnceWithAllTheirResults)
{
    // Three branches of different lengths meet in one node, in every order of the root's children.
    std::vector<int> lengths{1, 2, 3};
    do {
        auto root = nodeWith({boost::make_shared<TestComponent>()});
        // Needs one parameter set from each branch. With one or two sets it is still not ready, so
        // only the third arrival may run it, whichever branch is the longest.
        auto join = boost::make_shared<TestComponent>(3);
        auto joinNode = nodeWith({join});
        auto after = boost::make_shared<TestComponent>(1);
        joinNode->addChild(nodeWith({after}));
        std::vector<boost::shared_ptr<Parameter>> tails;
        for (int length : lengths) {
            // tail moves down the branch as nodes are appended, and last ends as the component
            // whose output must reach the join.
            NodePtr tail = root;
            boost::shared_ptr<TestComponent> last;
            for (int i = 0; i < length; ++i) {
                last = boost::make_shared<TestComponent>(1);
                auto node = nodeWith({last});
                tail->addChild(node);
                tail = node;
            }
            tail->addChild(joinNode);
            tails.push_back(last->output);
        }
        GraphImageProcessor processor(false, nullptr);
        ASSERT_TRUE(processor.processGraph(root, "join"));
        EXPECT_EQ(join->runs, 1) << lengths[0] << lengths[1] << lengths[2];
        ASSERT_EQ(join->received.size(), 3u);
        for (const auto& tail : tails)
            EXPECT_NE(std::find(join->received.begin(), join->received.end(), tail), join->received.end());
        // The node below the join must also run just once, although three paths lead to it.
        EXPECT_EQ(after->runs, 1);
    } while (std::next_permutation(lengths.begin(), lengths.end()));
}

TEST(GraphImageProcessorTest, FailureTextCarriesStatusCodesOnlyWhenSet)
{
    struct Case
    {
        int major, minor;
        const char* text;
    };
    // -1 stands for a status that is not set. The pair 3 and 7 is appended to the text as ", 3:7".
    const Case cases[] = {{-1, -1, "Error: Test - detail"}, {3, 7, "Error: Test - detail, 3:7"}};
    for (const auto& c : cases) {
        auto failing = boost::make_shared<TestComponent>(0, false);
        failing->setStatusMajor(c.major);
        failing->setStatusMinor(c.minor);
        GraphImageProcessor processor(false, nullptr);
        std::vector<std::string> errors;
        processor.errorSignal.connect([&](const std::string& e) { errors.push_back(e); });
        ResourceList nodeResources;
        EXPECT_EQ(processor.processNode(nodeWith({failing}), false, nullptr, nodeResources, "n"), 2);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.text);
        EXPECT_TRUE(failing->results.empty());
    }
    auto aborted = boost::make_shared<TestComponent>(0, false);
    // An aborted component also yields 2, but an abort is not an error, so no text may be emitted.
    aborted->abort();
    GraphImageProcessor processor(false, nullptr);
    int errors = 0;
    processor.errorSignal.connect([&](const std::string&) { ++errors; });
    ResourceList nodeResources;
    EXPECT_EQ(processor.processNode(nodeWith({aborted}), false, nullptr, nodeResources, "n"), 2);
    EXPECT_EQ(errors, 0);
}

TEST(GraphImageProcessorTest, TimeLogAveragesPositiveDurations)
{
    GraphImageProcessor::TimeLogCollector log;
    const auto t0 = boost::posix_time::microsec_clock::universal_time();
    // A duration of zero is dropped. If it counted, the average below would be 400 / 3 = 133.3
    // instead of (100 + 300) / 2 = 200.
    log.log(t0, t0, "a");
    EXPECT_TRUE(log.snapshot().empty());
    log.log(t0, t0 + boost::posix_time::microseconds(100), "a");
    log.log(t0, t0 + boost::posix_time::microseconds(300), "a");
    EXPECT_DOUBLE_EQ(log.snapshot().at("a"), 200.0);
}

namespace {

// Everything one pool run needs: a component, a root node holding it and the operation that
// reports the outcome. Members are initialised in declaration order, so component must stay ahead
// of root, which is built from it.
struct PoolRun
{
    explicit PoolRun(std::uint64_t required = 0, bool ok = true)
        : component(boost::make_shared<TestComponent>(required, ok)), root(nodeWith({component})),
          operation(boost::make_shared<AsyncOperation>())
    {
    }
    boost::shared_ptr<TestComponent> component;
    NodePtr root;
    boost::shared_ptr<AsyncOperation> operation;
};

} // namespace

// The parameter is the requested number of workers. A request for 0 still has to give at least
// one, or queued runs would never end.
class GraphImageProcessorThreadTest : public ::testing::TestWithParam<int>
{
};

TEST_P(GraphImageProcessorThreadTest, RunsGraphsAndReportsTheirOutcome)
{
    GraphImageProcessorThread pool(GetParam());
    EXPECT_GE(pool.numThreads(), 1);
    std::atomic<int> started{0}, finished{0}, initCalls{0};
    // Set before start() so that every worker sees it as it comes up; the count is compared with
    // numThreads() after the shutdown.
    pool.setInitThreadFunction([&] { ++initCalls; });
    pool.start();
    pool.nodeStartedSignal.connect([&](const NodePtr&) { ++started; });
    pool.nodeFinishedSignal.connect([&](const NodePtr&) { ++finished; });
    std::vector<std::string> errors;
    std::mutex errorMutex;
    pool.errorSignal.connect([&](const std::string& e) {
        std::lock_guard<std::mutex> lock(errorMutex);
        errors.push_back(e);
    });

    PoolRun good, bad(0, false);
    // Written without a lock, so it is read only after the operation has ended and the pool has
    // shut down.
    std::vector<AsyncOperation::State> goodStates;
    auto connection =
        good.operation->stateChanged.connect([&](AsyncOperation::State s) { goodStates.push_back(s); });
    int badAborts = 0;
    bad.operation->aborted.connect([&] { ++badAborts; });

    pool.process(good.root, good.operation, nullptr, {connection});
    // The operation has left NotStarted by the time process() returns. That change is not reported
    // through stateChanged, since the listener is expected to see Finished alone.
    EXPECT_NE(good.operation->currentState(), AsyncOperation::NotStarted);
    pool.process(bad.root, bad.operation, nullptr, {});
    EXPECT_EQ(good.operation->waitForEnd(), AsyncOperation::Finished);
    EXPECT_EQ(bad.operation->waitForEnd(), AsyncOperation::Aborted);
    pool.shutdown();

    EXPECT_EQ(goodStates, std::vector<AsyncOperation::State>{AsyncOperation::Finished});
    EXPECT_FALSE(connection.connected()); // cut when the run's item went
    EXPECT_EQ(badAborts, 1);
    // The failing run counts as well: a started node is also reported as finished when it fails.
    EXPECT_EQ(started, 2);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(initCalls, pool.numThreads());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error: Test - detail");
}

INSTANTIATE_TEST_SUITE_P(Workers, GraphImageProcessorThreadTest, ::testing::Values(0, 1, 8));

TEST(GraphImageProcessorThreadPoolTest, AbortedWhileQueuedNeverStarts)
{
    // Held by pointer so that the pool can be destroyed before the last check.
    auto poolHolder = std::make_unique<GraphImageProcessorThread>(1);
    GraphImageProcessorThread& pool = *poolHolder;
    pool.start();
    std::atomic<int> started{0};
    pool.nodeStartedSignal.connect([&](const NodePtr&) { ++started; });

    // Hold the only worker inside a first run so the second stays queued.
    std::mutex gateMutex;
    std::condition_variable gateCondition;
    bool release = false, entered = false;
    PoolRun blocker;
    // Tells the test that the worker has arrived, then blocks until release is set. wait() gives
    // up the mutex while it sleeps, which lets the test take it.
    blocker.component->gate = [&] {
        std::unique_lock<std::mutex> lock(gateMutex);
        entered = true;
        gateCondition.notify_all();
        gateCondition.wait(lock, [&] { return release; });
    };
    PoolRun queued;
    int stateReports = 0;
    auto connection = queued.operation->stateChanged.connect([&](AsyncOperation::State) { ++stateReports; });

    pool.process(blocker.root, blocker.operation, nullptr, {});
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        // Waits until the only worker is occupied; only then is it certain that the next run stays
        // in the queue.
        gateCondition.wait(lock, [&] { return entered; });
    }
    pool.process(queued.root, queued.operation, nullptr, {connection});
    queued.operation->abort();
    // abort() reports on the calling thread, so the count is already 1 while the worker is still
    // held.
    EXPECT_EQ(stateReports, 1);
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        // Set under the mutex so the change cannot slip between the worker's check of the
        // predicate and its sleep.
        release = true;
    }
    gateCondition.notify_all();
    EXPECT_EQ(blocker.operation->waitForEnd(), AsyncOperation::Finished);
    pool.shutdown();
    EXPECT_EQ(queued.component->runs, 0);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(queued.operation->currentState(), AsyncOperation::Aborted);
    // Skipping the queued item must not report Aborted a second time.
    EXPECT_EQ(stateReports, 1);
    poolHolder.reset(); // the skipped item goes at the latest with the pool
    EXPECT_FALSE(connection.connected());
}

TEST(GraphImageProcessorThreadPoolTest, SingleWorkerKeepsOrderAndQueuedRunsSurviveResize)
{
    GraphImageProcessorThread pool(1);
    std::vector<int> order;
    std::mutex orderMutex;
    std::vector<PoolRun> runs(6);
    // i is captured by value because the loop variable is gone by the time a worker calls the
    // gate.
    for (int i = 0; i < 6; ++i)
        runs[i].component->gate = [&, i] {
            std::lock_guard<std::mutex> lock(orderMutex);
            order.push_back(i);
        };
    // Queued before any worker runs; the resize restarts the workers and the runs still complete.
    for (auto& run : runs)
        pool.process(run.root, run.operation, nullptr, {});
    pool.start();
    pool.setNumThreads(1);
    for (auto& run : runs)
        EXPECT_EQ(run.operation->waitForEnd(), AsyncOperation::Finished);
    pool.shutdown();
    // The order is guaranteed only because there is a single worker; with more, the runs could
    // overlap.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(AsyncOperationTest, AbortReportsAfterTheAbortSignalAndDestructionWakesWaiters)
{
    auto operation = boost::make_shared<AsyncOperation>();
    std::vector<std::string> events;
    operation->aborted.connect([&] { events.push_back("aborted"); });
    operation->stateChanged.connect(
        [&](AsyncOperation::State s) { events.push_back(AsyncOperation::stateName(s)); });
    operation->abort();
    // The two entries differ in case: "aborted" comes from the abort signal, "Aborted" from
    // stateName() in the state signal that follows it.
    EXPECT_EQ(events, (std::vector<std::string>{"aborted", "Aborted"}));
    EXPECT_STREQ(AsyncOperation::stateName(AsyncOperation::State(9)), "UnknownState");
}

TEST(GraphImageProcessorThreadPoolTest, AbortDuringARunStopsTheWalk)
{
    GraphImageProcessorThread pool(2);
    pool.start();
    PoolRun run;
    auto child = boost::make_shared<TestComponent>(1);
    run.root->addChild(nodeWith({child}));
    // The caller's wiring: aborting the operation aborts the graph's root.
    run.operation->aborted.connect([root = run.root.get()] { root->abort(); });
    // Reports come from both this thread and a worker, hence the mutex.
    std::vector<AsyncOperation::State> states;
    std::mutex stateMutex;
    run.operation->stateChanged.connect([&](AsyncOperation::State s) {
        std::lock_guard<std::mutex> lock(stateMutex);
        states.push_back(s);
    });
    std::mutex gateMutex;
    std::condition_variable gateCondition;
    bool entered = false, release = false;
    run.component->gate = [&] {
        std::unique_lock<std::mutex> lock(gateMutex);
        entered = true;
        gateCondition.notify_all();
        gateCondition.wait(lock, [&] { return release; });
    };
    pool.process(run.root, run.operation, nullptr, {});
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        gateCondition.wait(lock, [&] { return entered; });
    }
    run.operation->abort();
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        release = true;
    }
    gateCondition.notify_all();
    // The checks below need the walk to be over. The operation has been Aborted since abort(), so
    // its state does not tell when the worker is done.
    pool.shutdown();
    EXPECT_EQ(child->runs, 0);
    // The child was never reached, yet it is aborted along with the rest of the graph.
    EXPECT_TRUE(child->aborted);
    EXPECT_EQ(run.operation->currentState(), AsyncOperation::Aborted);
    // Two reports: one from abort() itself and one when the pool ends the interrupted run. A run
    // aborted while still queued reports only once.
    EXPECT_EQ(states, (std::vector<AsyncOperation::State>{AsyncOperation::Aborted, AsyncOperation::Aborted}));
}
