#pragma once

#include "imaging/core/GraphNode.h"
#include "imaging/core/Resource.h"

#include <boost/signals2/signal.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <string>

namespace ZarnImageProcessing {

// Walks a graph root first and depth first, one node step at a time, and releases the run's
// resources at its end. The node step (processNode) steers the walk: 0 = go on into the node's
// children, 1 = leave the node's subtree out, 2 = failure, abort the whole graph.
class GraphProcessor
{
public:
    enum NodeOutcome : int
    {
        NodeDone = 0,
        NodeNotRun = 1,
        NodeFailed = 2
    };

    explicit GraphProcessor(bool step);
    GraphProcessor(const GraphProcessor&) = delete;
    GraphProcessor& operator=(const GraphProcessor&) = delete;
    virtual ~GraphProcessor();

    // True when the walk ran to its end; false for an empty root, a graph with a cycle, an abort or a
    // failure.
    virtual bool processGraph(boost::shared_ptr<GraphNode> root, const char* name);
    virtual int processNode(boost::shared_ptr<GraphNode> node, bool isRoot,
                            boost::shared_ptr<ResourceList> runResources, ResourceList& nodeResources,
                            const char* name);

    // Aborts every component of the node and of all nodes below it; may be called from any thread.
    void abortGraph(GraphNode* node);
    void nextStep();

    static void releaseResourceList(ResourceList& list);
    static void appendResourcesToList(ResourceList& to, const ResourceList& from);
    static bool hasCycle(const GraphNode* root);
    static std::string newRunName();

    boost::signals2::signal<void(const std::string&)> errorSignal;
    boost::shared_ptr<ResourceList> resources;

protected:
    bool stepMode = false;
    boost::mutex abortMutex;
    boost::mutex stepMutex;
    boost::condition_variable stepCondition;

private:
    bool endRun(ResourceList& list, bool result);
    static void abortComponents(GraphNode* node);
    static void abortWithoutMemory(GraphNode* node);
};

} // namespace ZarnImageProcessing
