#pragma once

#include "export/jobs/MediaFrame.h"
#include "export/writers/stills/StillImageExporter.h"
#include "imaging/core/JobQueue.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

class ZarnImageExporterToOpenEXR;

// One frame waiting for an OpenEXR writer; it keeps the frame's image alive until the file is written.
struct EXRExportData
{
    MediaFrame frame;
    QString fileName;
    std::int32_t compression = 0;
    std::int32_t dwaCompressionLevel = 45;
    bool multiView = false;
    bool useAces = false;
    ExportJob* exportJob = nullptr;
    ZarnImageExporterToOpenEXR* exporter = nullptr;
};

void exrProcessFunction(boost::shared_ptr<EXRExportData> const& data, int writer);
void exrThreadStartedFunc();

// Writes each frame as a scanline OpenEXR file of half-float RGB with the clip's metadata, on a pool of
// writer threads; a stereo frame can become one two-view file.
class ZarnImageExporterToOpenEXR : public StillImageExporter
{
public:
    ZarnImageExporterToOpenEXR();
    ~ZarnImageExporterToOpenEXR() override;

    void setExporterData(QString const& data);
    bool isMultiView() const { return mMultiView; }
    bool useACES() const { return mUseAces; }
    int getExportPixelType() const { return mUseAces ? 8 : 7; }
    bool preProcessing(SettingsGroup& group) override;
    bool process(MediaFrame const& frame) override;
    // Waits until every queued frame is written; false when one of them failed.
    bool postProcessing(SettingsGroup& group) override;
    // Drops the queued frames and returns once the writes under way are done.
    void cancel() override;
    void finishHandedFrames() override;
    QString getOutputFileSuffix() override { return QStringLiteral(".exr"); }

    int maxWriters() const { return mMaxWriters; }
    int compression() const { return mCompression; }
    int dwaCompressionLevel() const { return mDwaCompressionLevel; }
    // The writers a run starts: the preset's, at most one for each CPU the process may use.
    int writerThreads() const;

private:
    // Sizes the library's pool once a run and starts the writers when none runs; false, saying why, when
    // no thread could start.
    bool startWriters(QString& why);

    std::int32_t mMaxWriters = 10;
    std::int32_t mCompression = 0;
    std::int32_t mDwaCompressionLevel = 45;
    bool mMultiView = false;
    bool mUseAces = false;
    bool mLibraryPoolSized = false;
    ZarnImageProcessing::BlockingJobQueue<boost::shared_ptr<EXRExportData>> mWriterQueue;
};
