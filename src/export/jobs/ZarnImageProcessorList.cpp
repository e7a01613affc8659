#include "export/jobs/ZarnImageProcessorList.h"

#include "export/jobs/ZarnImageProcessor.h"

#include <utility>

ZarnImageProcessorList::ZarnImageProcessorList() = default;
ZarnImageProcessorList::~ZarnImageProcessorList() = default;

void ZarnImageProcessorList::addImageProcessor(boost::shared_ptr<ZarnImageProcessor> processor)
{
    if (processor)
        mProcessors.push_back(std::move(processor));
}

void ZarnImageProcessorList::setExportJob(ExportJob* job)
{
    for (auto const& processor : mProcessors)
        processor->setExportJob(job);
}

void ZarnImageProcessorList::cancel()
{
    for (auto const& processor : mProcessors)
        processor->cancel();
}
