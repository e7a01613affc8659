/*
 * Runs one node of a graph at a time for the walk in GraphProcessor::processGraph(). The node's
 * first image component processes a copy of the run's resource list; what it produces goes back
 * through nodeResources, and its results become parameters of the children's image components,
 * whose asynchronous work is then started. The returned code steers the walk: NodeDone lets it go
 * on to the children, NodeNotRun leaves them out, and NodeFailed ends the run.
 */
#include "imaging/core/GraphImageProcessor.h"

#include "core/ApplicationStats.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace ZarnImageProcessing {

namespace {

constexpr std::uint64_t kComponentStepStat = 14;

ImageProcessingComponent* asImageComponent(const boost::shared_ptr<Component>& component)
{
    return dynamic_cast<ImageProcessingComponent*>(component.get());
}

} // namespace

void GraphImageProcessor::TimeLogCollector::log(const boost::posix_time::ptime& start,
                                                const boost::posix_time::ptime& end, const std::string& name)
{
    const double duration = static_cast<double>((end - start).total_microseconds());
    // The wall clock can be set back during a step, so a zero or negative duration is dropped.
    if (duration <= 0)
        return;
    boost::unique_lock<boost::mutex> lock(mutex);
    double& average = averages[name];
    // operator[] creates a missing entry as 0, which marks the first sample. Each later sample
    // weighs half: 100, 200 and 400 microseconds give 100, 150, then 275.
    average = average > 0 ? (duration + average) * 0.5 : duration;
}

std::map<std::string, double> GraphImageProcessor::TimeLogCollector::snapshot() const
{
    boost::unique_lock<boost::mutex> lock(mutex);
    return averages;
}

GraphImageProcessor::GraphImageProcessor(bool step, boost::shared_ptr<TimeLogCollector> timeLogCollector)
    : GraphProcessor(step), timeLog(std::move(timeLogCollector))
{
}

std::string GraphImageProcessor::errorText(ImageProcessingComponent& component)
{
    std::string text = "Error: " + component.key + component.friendlyName() + " - " + component.details();
    const int major = component.getStatusMajor();
    const int minor = component.getStatusMinor();
    // One code other than -1 is enough to print the pair.
    if (major != -1 || minor != -1)
        text += ", " + std::to_string(major) + ":" + std::to_string(minor);
    return text;
}

bool GraphImageProcessor::beginAsyncTasks(const boost::shared_ptr<GraphNode>& node)
{
    if (!node)
        return true;
    for (const auto& component : node->components) {
        ImageProcessingComponent* image = asImageComponent(component);
        if (image && image->isReady())
            image->beginAsyncTasks();
    }
    return false;
}

int GraphImageProcessor::processNode(boost::shared_ptr<GraphNode> node, bool isRoot,
                                     boost::shared_ptr<ResourceList> runResources,
                                     ResourceList& nodeResources, const char*)
{
    if (!node)
        return NodeNotRun;
    // No parent runs before the root, so its asynchronous tasks are started here; other nodes get
    // theirs started while their parent is processed.
    if (isRoot)
        beginAsyncTasks(node);
    if (node->components.empty()) {
        for (const auto& child : node->children)
            beginAsyncTasks(child);
        return NodeDone;
    }

    ResourceList inputs = runResources ? *runResources : ResourceList();

    boost::shared_ptr<Component> holder;
    ImageProcessingComponent* component = nullptr;
    for (const auto& candidate : node->components) {
        if ((component = asImageComponent(candidate))) {
            // Shares ownership, so the raw pointer stays valid through process() even if the
            // node's list changes.
            holder = candidate;
            break;
        }
    }
    if (!component)
        return NodeDone;
    // Not a failure: the children are skipped, but the rest of the run goes on.
    if (!component->isReady())
        return NodeNotRun;

    boost::posix_time::ptime start;
    if (timeLog)
        start = boost::posix_time::microsec_clock::universal_time();

    bool ok;
    {
        ZarnPerformanceMonitoring::ContextTimedStat timed(kComponentStepStat);
        ResourceList produced;
        ok = component->process(inputs, produced);
        appendResourcesToList(inputs, produced);
        appendResourcesToList(nodeResources, produced);
        produced.clear();

        if (ok) {
            if (timeLog)
                timeLog->log(start, boost::posix_time::microsec_clock::universal_time(),
                             component->classId());
            component->clearParameters();
            for (const auto& child : node->children) {
                if (!child)
                    continue;
                // Parameters must be in place before the child's asynchronous tasks begin, and
                // clearResults() must wait until every child has been served.
                for (const auto& childComponent : child->components)
                    if (ImageProcessingComponent* target = asImageComponent(childComponent))
                        target->addParameters(component->results);
                beginAsyncTasks(child);
            }
            component->clearResults();
            return NodeDone;
        }
    }

    // An aborted component still returns NodeFailed, but sets no failure text and sends no error.
    if (!component->wasAborted()) {
        if (std::string const why = component->failureReason(); !why.empty())
            node->setFailure(why);
        errorSignal(errorText(*component));
    }
    component->clearParameters();
    component->clearResults();
    return NodeFailed;
}

} // namespace ZarnImageProcessing
