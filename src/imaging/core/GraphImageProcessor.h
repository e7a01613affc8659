#pragma once

#include "imaging/core/GraphProcessor.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <map>
#include <string>

namespace ZarnImageProcessing {

class ImageProcessingComponent;

// The graph processor that runs image components: per node it runs the first image component and
// hands that component's results to every image component of the node's children.
class GraphImageProcessor : public GraphProcessor
{
public:
    // Average durations per component class, in microseconds.
    class TimeLogCollector
    {
    public:
        void log(const boost::posix_time::ptime& start, const boost::posix_time::ptime& end,
                 const std::string& name);
        std::map<std::string, double> snapshot() const;

    private:
        std::map<std::string, double> averages;
        mutable boost::mutex mutex;
    };

    GraphImageProcessor(bool step, boost::shared_ptr<TimeLogCollector> timeLogCollector);

    int processNode(boost::shared_ptr<GraphNode> node, bool isRoot,
                    boost::shared_ptr<ResourceList> runResources, ResourceList& nodeResources,
                    const char* name) override;
    virtual bool beginAsyncTasks(const boost::shared_ptr<GraphNode>& node);

    // "Error: " key friendlyName " - " details, and ", major:minor" when a status code was set.
    static std::string errorText(ImageProcessingComponent& component);

private:
    boost::shared_ptr<TimeLogCollector> timeLog;
};

} // namespace ZarnImageProcessing
