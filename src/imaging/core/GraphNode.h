#pragma once

#include "imaging/core/Component.h"

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <mutex>
#include <string>
#include <vector>

namespace ZarnImageProcessing {

// A node of the processing graph: an ordered list of components and of child nodes.
class GraphNode
{
public:
    GraphNode() = default;
    GraphNode(const GraphNode&) = delete;
    GraphNode& operator=(const GraphNode&) = delete;
    virtual ~GraphNode() = default;

    void addComponent(boost::shared_ptr<Component> component);
    void addChild(boost::shared_ptr<GraphNode> child);
    void removeChild(const boost::shared_ptr<GraphNode>& child);
    bool hasChild(const boost::shared_ptr<GraphNode>& child) const;
    bool hasComponent(const boost::shared_ptr<Component>& component) const;

    // Marks the node aborted (may be called from any thread) and emits abortSignal.
    void abort();

    // What made the node's component fail, where it can tell (a file and why it does not read); a run's
    // root takes the text of the node it failed at. Empty otherwise.
    void setFailure(std::string text);
    std::string failure() const;

    boost::signals2::signal<void(GraphNode*)> abortSignal;
    std::vector<boost::shared_ptr<Component>> components;
    std::vector<boost::shared_ptr<GraphNode>> children;
    std::atomic<bool> aborted{false};

private:
    mutable std::mutex m_failureMutex;
    std::string m_failure;
};

} // namespace ZarnImageProcessing
