#pragma once

#include "export/jobs/ZarnImageProcessor.h"

#include <boost/shared_ptr.hpp>

#include <vector>

namespace K7QSDK {
class Clip;
} // namespace K7QSDK

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

// The exporter chain of a job: passes every call on to its members in order, so a job drives any number
// of exporters as one. Sizes are maxima, the first failure stops a pass, the first error is the chain's.
class ZarnImageProcessorList : public ZarnImageProcessor
{
public:
    using ProcessorPtr = boost::shared_ptr<ZarnImageProcessor>;

    ZarnImageProcessorList();
    ~ZarnImageProcessorList() override;

    bool canExportWithPixelType(unsigned pixelType) const override;
    void setExportJob(ExportJob* job) override;
    QByteArray getName() const override;
    QByteArray getDescription() const override;
    bool needsTempBuffer() override;
    unsigned getRequiredWidth() override { return mRequiredWidth; }
    unsigned getRequiredHeight() override { return mRequiredHeight; }
    bool preProcessing(SettingsGroup& group) override;
    bool process(MediaFrame const& frame) override;
    bool postProcessing(SettingsGroup& group) override;
    void cancel() override;
    void finishHandedFrames() override;
    ProcessingError getLastError() override;
    // The file of the first processor that failed.
    QString getLastErrorPath() const override;
    QString getLastErrorText() override;
    // Whether one of the processors tells the job of its frames as their files are written.
    bool reportsFramesWritten() const override;
    void setInAndOut(std::int32_t in, std::int32_t out) override;
    virtual void setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline);
    void addReadClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips) override;
    virtual void setClip(K7QSDK::Clip* clip);

    // A null pointer is not added: every pass would call through it.
    void addImageProcessor(ProcessorPtr processor);
    bool insertImageProcessor(ProcessorPtr processor, int index);
    int insertImageProcessors(std::vector<ProcessorPtr> const& processors, int index);
    bool removeImageProcessor(ProcessorPtr const& processor);
    int removeImageProcessors(std::vector<ProcessorPtr> const& processors);
    ProcessorPtr getImageProcessor(int index) const;

    std::vector<ProcessorPtr> const& processors() const { return mProcessors; }

private:
    std::vector<ProcessorPtr> mProcessors;
    unsigned mRequiredWidth = 0;
    unsigned mRequiredHeight = 0;
};
