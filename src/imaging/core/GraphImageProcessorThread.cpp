/*
 * Runs queued graphs on a pool of worker threads. process() wraps a run in an Item and hands it to
 * the JobQueue; a worker passes it to the GraphImageProcessor at its own index, then records the
 * outcome in the run's AsyncOperation. Start, finish and error notices travel from Private through
 * the outer class's callbacks to its public signals, on the worker's thread. Processors are built
 * before the queue starts and dropped after it has stopped, because workers read that list without
 * a lock.
 */
#include "imaging/core/GraphImageProcessorThread.h"

#include "platform/os/WorkerPriority.h"

#include "imaging/core/AsyncOperation.h"
#include "imaging/core/GraphImageProcessor.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/JobQueue.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <new>

namespace ZarnImageProcessing {

class GraphImageProcessorThread::Private
{
public:
    // One queued run; it cuts its connections when it goes, before its members are released.
    struct Item
    {
        ~Item()
        {
            for (auto& connection : connections)
                connection.disconnect();
        }
        boost::shared_ptr<AsyncOperation> operation;
        boost::shared_ptr<GraphNode> node;
        std::vector<boost::signals2::connection> connections;
        boost::shared_ptr<ResourceList> resources;
    };
    using ItemPtr = boost::shared_ptr<Item>;

    // The callbacks use members that are constructed after jobQueue, so no worker may run before
    // start().
    explicit Private(int threadCount)
        : jobQueue([this](const ItemPtr& item, int index) { process(item, index); }, [this] { init(); },
                   threadCount, "GraphImageProcessorThread"),
          numThreads(threadCount)
    {
    }

    ~Private()
    {
        // Workers first, so no run is still using a processor or an item when they go.
        jobQueue.endAndWait();
        processors.clear();
    }

    void createProcessors()
    {
        processors.clear();
        for (int i = 0; i < numThreads; ++i) {
            // No step mode and no time log: a worker runs each graph straight through and keeps no
            // average durations.
            auto processor = boost::make_shared<GraphImageProcessor>(false, nullptr);
            processor->errorSignal.connect([this](const std::string& error) { threadErrorHandler(error); });
            processors.push_back(processor);
        }
    }

    void start()
    {
        createProcessors();
        jobQueue.start();
    }

    // The worker count and the processor list must change together while no worker runs, since
    // process() looks up a processor by worker index. The queue is started at the end even if
    // start() was not called before.
    void setNumThreads(int threadCount)
    {
        jobQueue.endAndWait();
        processors.clear();
        numThreads = threadCount;
        createProcessors();
        jobQueue.setThreadCount(threadCount);
        jobQueue.start();
    }

    void shutdown()
    {
        jobQueue.endAndWait();
        processors.clear();
    }

    void addToQueue(const boost::shared_ptr<GraphNode>& root,
                    const boost::shared_ptr<AsyncOperation>& operation,
                    boost::shared_ptr<ResourceList> resources,
                    const std::vector<boost::signals2::connection>& connections)
    {
        // Must come before addJob(): a worker may take the item at once, and process() skips an
        // operation that is not InProgress.
        if (operation)
            operation->setQueued();
        auto item = boost::make_shared<Item>();
        item->operation = operation;
        item->node = root;
        item->connections = connections;
        item->resources = std::move(resources);
        jobQueue.addJob(item);
    }

    void process(const ItemPtr& item, int index)
    {
        // An operation that left InProgress while it waited, or a missing one, is skipped without
        // start or finish notices.
        if (!item->operation || item->operation->currentState() != AsyncOperation::InProgress)
            return;
        GraphImageProcessor& processor = *processors.at(static_cast<std::size_t>(index));
        bool finished = false;
        // A run that finds no memory is aborted like any failed run; the queue's thread goes on.
        try {
            const std::string name = GraphProcessor::newRunName();
            if (nodeStartedFunction)
                nodeStartedFunction(item->node);
            // Set for every run, as the processor would otherwise keep the previous run's list.
            // processGraph() empties this list when its walk ends, so the caller cannot read the
            // run's resources from it afterwards.
            processor.resources = item->resources;
            finished = processor.processGraph(item->node, name.c_str());
        } catch (const std::bad_alloc&) {
            processor.abortGraph(item->node.get());
        }
        if (finished)
            item->operation->finish(AsyncOperation::Finished);
        else
            item->operation->abort();
        // Called after the operation has its outcome, so a listener can read it.
        if (nodeFinishedFunction)
            nodeFinishedFunction(item->node);
    }

    void init()
    {
        zarn::os::lowerCurrentThreadToWorkerPriority();
        if (initThreadFunction)
            initThreadFunction();
    }

    void threadErrorHandler(const std::string& error) { errorSignal(error); }

    boost::function<void(const boost::shared_ptr<GraphNode>&)> nodeStartedFunction;
    boost::function<void(const boost::shared_ptr<GraphNode>&)> nodeFinishedFunction;
    boost::signals2::signal<void(const std::string&)> errorSignal;
    // Destroyed after the members declared below it, which the workers use; ~Private() therefore
    // has to stop the workers itself.
    JobQueue<ItemPtr> jobQueue;
    int numThreads;
    std::vector<boost::shared_ptr<GraphImageProcessor>> processors;
    boost::function<void()> initThreadFunction;
};

GraphImageProcessorThread::GraphImageProcessorThread(int threadCount)
    : d(std::make_unique<Private>(std::max(1, threadCount)))
{
    d->nodeStartedFunction = [this](const boost::shared_ptr<GraphNode>& node) { nodeStartedCallback(node); };
    d->nodeFinishedFunction = [this](const boost::shared_ptr<GraphNode>& node) {
        nodeFinishedCallback(node);
    };
    d->errorSignal.connect([this](const std::string& error) { threadErrorHandler(error); });
}

// d is the last member, so it is destroyed first: its destructor waits for the workers while the
// signals they emit still exist.
GraphImageProcessorThread::~GraphImageProcessorThread() = default;

void GraphImageProcessorThread::setInitThreadFunction(boost::function<void()> function)
{
    // Set this before start(), since init() reads it on a worker without a lock.
    d->initThreadFunction = std::move(function);
}

void GraphImageProcessorThread::start()
{
    d->start();
}

void GraphImageProcessorThread::setNumThreads(int threadCount)
{
    d->setNumThreads(std::max(1, threadCount));
}

void GraphImageProcessorThread::shutdown()
{
    d->shutdown();
}

int GraphImageProcessorThread::numThreads() const
{
    return d->numThreads;
}

void GraphImageProcessorThread::process(const boost::shared_ptr<GraphNode>& root,
                                        const boost::shared_ptr<AsyncOperation>& operation,
                                        boost::shared_ptr<ResourceList> resources,
                                        const std::vector<boost::signals2::connection>& connections)
{
    d->addToQueue(root, operation, std::move(resources), connections);
}

void GraphImageProcessorThread::nodeStartedCallback(const boost::shared_ptr<GraphNode>& node)
{
    nodeStartedSignal(node);
}

void GraphImageProcessorThread::nodeFinishedCallback(const boost::shared_ptr<GraphNode>& node)
{
    nodeFinishedSignal(node);
}

void GraphImageProcessorThread::threadErrorHandler(const std::string& error)
{
    errorSignal(error);
}

} // namespace ZarnImageProcessing
