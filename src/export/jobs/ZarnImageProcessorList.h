#pragma once

#include <boost/shared_ptr.hpp>

#include <vector>

class ExportJob;
class ZarnImageProcessor;

// The frame-exporter chain of a job, in the order the frames pass through it.
class ZarnImageProcessorList
{
public:
    ZarnImageProcessorList();
    virtual ~ZarnImageProcessorList();

    void addImageProcessor(boost::shared_ptr<ZarnImageProcessor> processor);
    void setExportJob(ExportJob* job);
    void cancel();

    std::vector<boost::shared_ptr<ZarnImageProcessor>> const& processors() const { return mProcessors; }

private:
    std::vector<boost::shared_ptr<ZarnImageProcessor>> mProcessors;
};
