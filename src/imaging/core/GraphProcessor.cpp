/*
 * Walks a graph depth first from its root and hands each node to the virtual processNode(), whose
 * code decides whether the children follow. processGraph() first rejects cycles, then collects
 * what the nodes produce in one shared resource list, which endRun() releases and empties when the
 * walk completes, fails or is aborted. Failure and abort both go through abortGraph(), which
 * reaches the components of the root and of the nodes below it.
 */
#include "imaging/core/GraphProcessor.h"

#include <boost/make_shared.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <deque>
#include <exception>
#include <unordered_set>

namespace ZarnImageProcessing {

GraphProcessor::GraphProcessor(bool step) : stepMode(step) {}

GraphProcessor::~GraphProcessor()
{
    errorSignal.disconnect_all_slots();
}

std::string GraphProcessor::newRunName()
{
    // A version-4 UUID in its 36-character lower-case text form.
    // Made per call: a thread-local one could end the process at its first use where memory is short.
    boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

// The base version runs nothing, so a plain GraphProcessor visits the root, queues no children and
// still reports success.
int GraphProcessor::processNode(boost::shared_ptr<GraphNode>, bool, boost::shared_ptr<ResourceList>,
                                ResourceList&, const char*)
{
    return NodeNotRun;
}

// A node stays on the path until all its children are done. With A leading to B and C, and both
// leading to D, D is already finished when C reaches it, so the shared child is no cycle. An edge
// from D back to A is one, because A is still on the path.
bool GraphProcessor::hasCycle(const GraphNode* root)
{
    if (!root)
        return false;
    // Iterative colouring walk: a child that is still on the current path closes a cycle.
    std::unordered_set<const GraphNode*> onPath;
    std::unordered_set<const GraphNode*> finished;
    struct Frame
    {
        const GraphNode* node;
        std::size_t next;
    };
    std::vector<Frame> stack{{root, 0}};
    onPath.insert(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.node->children.size()) {
            // next is advanced before the push below, which can move the stack's storage and leave
            // top dangling.
            const GraphNode* child = top.node->children[top.next++].get();
            if (!child || finished.count(child))
                continue;
            if (onPath.count(child))
                return true;
            onPath.insert(child);
            stack.push_back({child, 0});
        } else {
            onPath.erase(top.node);
            finished.insert(top.node);
            stack.pop_back();
        }
    }
    return false;
}

bool GraphProcessor::endRun(ResourceList& list, bool result)
{
    releaseResourceList(list);
    list.clear();
    // Waits for an abort walk that is still going on over this graph.
    boost::unique_lock<boost::mutex> lock(abortMutex);
    return result;
}

bool GraphProcessor::processGraph(boost::shared_ptr<GraphNode> root, const char* name)
{
    if (!root)
        return false;
    // The walk below keeps no set of visited nodes, so a cycle could keep it going forever. For
    // the same reason a node with two parents can run once per path.
    if (hasCycle(root.get())) {
        errorSignal(std::string("Error: the processing graph contains a cycle; it was not run"));
        return false;
    }

    std::string generatedName;
    if (!name || !*name) {
        generatedName = newRunName();
        name = generatedName.c_str();
    }
    if (!resources)
        resources = boost::make_shared<ResourceList>();
    // A share of its own keeps the list alive if resources is replaced during the run.
    const boost::shared_ptr<ResourceList> runResources = resources;

    std::deque<boost::shared_ptr<GraphNode>> pending{root};
    while (!pending.empty()) {
        boost::shared_ptr<GraphNode> node = pending.back();
        pending.pop_back();

        if (stepMode) {
            boost::unique_lock<boost::mutex> lock(stepMutex);
            stepCondition.wait(lock);
        }

        // An abort is noticed between nodes, and only the root's flag is read.
        if (root->aborted) {
            abortGraph(root.get());
            return endRun(*runResources, false);
        }

        ResourceList nodeResources;
        int code = NodeNotRun;
        try {
            code = processNode(node, node == root, runResources, nodeResources, name);
        } catch (const std::exception& error) {
            errorSignal(std::string("Error: a graph node step failed - ") + error.what());
            code = NodeFailed;
        } catch (...) {
            errorSignal(std::string("Error: a graph node step failed"));
            code = NodeFailed;
        }
        appendResourcesToList(*runResources, nodeResources);

        if (code == NodeFailed) {
            if (node != root)
                if (std::string const why = node->failure(); !why.empty())
                    root->setFailure(why);
            pending.clear();
            // The list is emptied right after its release, so endRun() finds nothing to release
            // twice.
            releaseResourceList(*runResources);
            runResources->clear();
            abortGraph(root.get());
            return endRun(*runResources, false);
        }
        // Pushed in reverse because the walk pops from the back: with children B and C, and D
        // below B, the order is B, D, C. NodeNotRun skips only this subtree, and the run can still
        // succeed.
        if (code == NodeDone)
            for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
                pending.push_back(*it);
    }
    return endRun(*runResources, true);
}

void GraphProcessor::abortGraph(GraphNode* node)
{
    // Held for the whole walk. The mutex is not recursive, so a component's abort() must not call
    // back into abortGraph() or endRun() on this processor.
    boost::unique_lock<boost::mutex> lock(abortMutex);
    if (!node)
        return;
    // A node reachable through two parents is aborted once.
    try {
        std::unordered_set<GraphNode*> visited;
        std::vector<GraphNode*> stack{node};
        while (!stack.empty()) {
            GraphNode* current = stack.back();
            stack.pop_back();
            if (!visited.insert(current).second)
                continue;
            abortComponents(current);
            for (auto it = current->children.rbegin(); it != current->children.rend(); ++it)
                if (*it)
                    stack.push_back(it->get());
        }
    } catch (std::bad_alloc const&) {
        // An abort is what a failed allocation ends in: without room for the walk, abort every node on
        // each path to it (a component's abort may be asked twice).
        abortWithoutMemory(node);
    }
}

void GraphProcessor::abortComponents(GraphNode* node)
{
    for (const auto& component : node->components)
        if (component)
            component->abort();
}

// Calls itself without recording visited nodes, so it ends only on a graph without cycles.
void GraphProcessor::abortWithoutMemory(GraphNode* node)
{
    abortComponents(node);
    for (const auto& child : node->children)
        if (child)
            abortWithoutMemory(child.get());
}

void GraphProcessor::nextStep()
{
    boost::unique_lock<boost::mutex> lock(stepMutex);
    stepCondition.notify_one();
}

void GraphProcessor::releaseResourceList(ResourceList& list)
{
    for (const auto& resource : list)
        if (resource)
            resource->release();
}

void GraphProcessor::appendResourcesToList(ResourceList& to, const ResourceList& from)
{
    // The two lists must be different objects, as insert() may not read from the container it
    // grows.
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace ZarnImageProcessing
