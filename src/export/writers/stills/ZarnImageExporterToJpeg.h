#pragma once

#include "export/jobs/MediaFrame.h"
#include "export/writers/stills/StillImageExporter.h"
#include "imaging/core/JobQueue.h"

#include <QByteArray>

#include <boost/shared_ptr.hpp>

#include <cstdint>

class ZarnImageExporterToJpeg;

// One frame waiting for a JPEG writer.
struct JPEGExportData
{
    MediaFrame frame;
    QString filePath;
    std::int32_t quality = 100;
    bool writeXmp = false;
    QByteArray iccProfile;
    ExportJob* exportJob = nullptr;
    ZarnImageExporterToJpeg* exporter = nullptr;
};

// Writes each frame as a baseline JPEG with an optional ICC profile, encoded on a pool of writer threads
// while the job renders the next frames.
class ZarnImageExporterToJpeg : public StillImageExporter
{
public:
    // The most ICC chunks a marker's one-byte count can number.
    static constexpr int MaxIccChunks = 255;
    static constexpr int IccChunkBytes = 65519;

    ZarnImageExporterToJpeg();
    ~ZarnImageExporterToJpeg() override;

    void setExporterData(QString const& data);
    bool preProcessing(SettingsGroup& group) override;
    bool process(MediaFrame const& frame) override;
    // Waits until every queued frame is written; false when one of them failed.
    bool postProcessing(SettingsGroup& group) override;
    // Drops the queued frames and returns once the writes under way are done.
    void cancel() override;
    void finishHandedFrames() override;
    QString getOutputFileSuffix() override { return QStringLiteral(".jpg"); }

    // Writes one JPEG at quality 100 from 16-bit samples, keeping their high bytes.
    static bool saveJpeg(QByteArray const& path, std::uint16_t const* samples, int width, int height,
                         int components);

    int maxWriters() const { return mMaxWriters; }
    int quality() const { return mQuality; }
    bool writeXmp() const { return mWriteXmp; }
    int writerThreads() const { return mWriterQueue.getThreadCount(); }

private:
    static void writeFrame(boost::shared_ptr<JPEGExportData> const& job, int writer);

    std::int32_t mMaxWriters = 10;
    std::int32_t mQuality = 100;
    bool mWriteXmp = false;
    QString mIccProfilePath;
    QByteArray mIccProfile;
    ZarnImageProcessing::BlockingJobQueue<boost::shared_ptr<JPEGExportData>> mWriterQueue;
};
