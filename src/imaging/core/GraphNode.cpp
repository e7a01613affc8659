/*
 * Keeps a node's components and children in order and carries its abort flag and failure text.
 * Entries of both lists are compared by pointer, and the lists have no lock. The failure text is
 * guarded by a mutex and the flag is atomic, so those two can be used across threads.
 */
#include "imaging/core/GraphNode.h"

#include <algorithm>

namespace ZarnImageProcessing {

void GraphNode::addComponent(boost::shared_ptr<Component> component)
{
    components.push_back(std::move(component));
}

void GraphNode::setFailure(std::string text)
{
    std::lock_guard<std::mutex> lock(m_failureMutex);
    m_failure = std::move(text);
}

std::string GraphNode::failure() const
{
    std::lock_guard<std::mutex> lock(m_failureMutex);
    return m_failure;
}

void GraphNode::addChild(boost::shared_ptr<GraphNode> child)
{
    children.push_back(std::move(child));
}

void GraphNode::removeChild(const boost::shared_ptr<GraphNode>& child)
{
    // Removes every occurrence of the child, since addChild() does not reject duplicates.
    children.erase(
        std::remove_if(children.begin(), children.end(),
                       [&](const boost::shared_ptr<GraphNode>& c) { return c.get() == child.get(); }),
        children.end());
}

bool GraphNode::hasChild(const boost::shared_ptr<GraphNode>& child) const
{
    return std::any_of(children.begin(), children.end(),
                       [&](const boost::shared_ptr<GraphNode>& c) { return c.get() == child.get(); });
}

bool GraphNode::hasComponent(const boost::shared_ptr<Component>& component) const
{
    return std::any_of(components.begin(), components.end(),
                       [&](const boost::shared_ptr<Component>& c) { return c.get() == component.get(); });
}

void GraphNode::abort()
{
    // Set before the signal, so a slot already sees the node as aborted. Components are not
    // touched here; processGraph() reads the root's flag before each node and then aborts them.
    aborted = true;
    abortSignal(this);
}

} // namespace ZarnImageProcessing
