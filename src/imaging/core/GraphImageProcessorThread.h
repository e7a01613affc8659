#pragma once

#include "imaging/core/Resource.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <memory>
#include <string>
#include <vector>

class AsyncOperation;

namespace ZarnImageProcessing {

class GraphNode;

// A pool of worker threads that run whole graphs: each worker owns one GraphImageProcessor and takes
// queued runs in arrival order; the outcome of a run is the state of its AsyncOperation.
class GraphImageProcessorThread
{
public:
    // A pool asked for fewer than one worker gets one.
    explicit GraphImageProcessorThread(int threadCount);
    GraphImageProcessorThread(const GraphImageProcessorThread&) = delete;
    GraphImageProcessorThread& operator=(const GraphImageProcessorThread&) = delete;
    virtual ~GraphImageProcessorThread();

    void setInitThreadFunction(boost::function<void()> function);
    void start();
    void setNumThreads(int threadCount);
    void shutdown();
    int numThreads() const;

    // Queues one run and returns at once; the operation reads InProgress until a worker has run it.
    void process(const boost::shared_ptr<GraphNode>& root, const boost::shared_ptr<AsyncOperation>& operation,
                 boost::shared_ptr<ResourceList> resources,
                 const std::vector<boost::signals2::connection>& connections);

    void nodeStartedCallback(const boost::shared_ptr<GraphNode>& node);
    void nodeFinishedCallback(const boost::shared_ptr<GraphNode>& node);
    void threadErrorHandler(const std::string& error);

    boost::signals2::signal<void(const boost::shared_ptr<GraphNode>&)> nodeStartedSignal;
    boost::signals2::signal<void(const boost::shared_ptr<GraphNode>&)> nodeFinishedSignal;
    boost::signals2::signal<void(const std::string&)> errorSignal;

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace ZarnImageProcessing
