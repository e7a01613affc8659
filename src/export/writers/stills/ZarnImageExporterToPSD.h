#pragma once

#include "export/writers/stills/StillImageExporter.h"

#include <QRunnable>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace TOVA {
class TovaZarnImage;
} // namespace TOVA

// Writes each frame as an uncompressed 16-bit RGB document of the layered-image format (version 1),
// one writer task per frame on a pool of its own.
class ZarnImageExporterToPSD : public PooledStillExporter
{
public:
    // The format's header holds 30,000 rows and columns at most.
    static constexpr int MaxSide = 30000;

    ZarnImageExporterToPSD();
    ~ZarnImageExporterToPSD() override;

    void setExporterData(QString const& data);
    bool process(MediaFrame const& frame) override;
    QString getOutputFileSuffix() override { return QStringLiteral(".psd"); }

    bool writeXmp() const { return mWriteXmp; }

private:
    bool mWriteXmp = false;
};

class PSDWriterThread : public QRunnable
{
public:
    PSDWriterThread(StillImageExporter* exporter, std::int64_t exportFrameIndex,
                    boost::shared_ptr<TOVA::TovaZarnImage> image, QString const& path);
    void run() override;

    static std::atomic<int> mCurrentWrites;

private:
    StillImageExporter* mExporter;
    std::int64_t mExportFrameIndex;
    boost::shared_ptr<TOVA::TovaZarnImage> mImage;
    QString mPath;
};
