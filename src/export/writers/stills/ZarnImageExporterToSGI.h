#pragma once

#include "export/writers/stills/StillImageExporter.h"

#include <QRunnable>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace TOVA {
class TovaZarnImage;
} // namespace TOVA

// Writes each frame as an SGI image of three uncompressed 16-bit planes, rows bottom first, one writer
// task per frame on a pool of its own.
class ZarnImageExporterToSGI : public PooledStillExporter
{
public:
    // The header holds 16-bit sizes.
    static constexpr int MaxSide = 65535;

    ZarnImageExporterToSGI();
    ~ZarnImageExporterToSGI() override;

    void setExporterData(QString const& data);
    bool process(MediaFrame const& frame) override;
    QString getOutputFileSuffix() override { return QStringLiteral(".rgb"); }

private:
};

class SGIWriterThread : public QRunnable
{
public:
    SGIWriterThread(StillImageExporter* exporter, std::int64_t exportFrameIndex,
                    boost::shared_ptr<TOVA::TovaZarnImage> image, QString const& path);
    void run() override;

    static std::atomic<int> mCurrentWrites;

private:
    StillImageExporter* mExporter;
    std::int64_t mExportFrameIndex;
    boost::shared_ptr<TOVA::TovaZarnImage> mImage;
    QString mPath;
};
