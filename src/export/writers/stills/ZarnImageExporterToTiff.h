#pragma once

#include "export/writers/stills/StillImageExporter.h"

#include <QByteArray>
#include <QRunnable>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace TOVA {
class Clip;
class TovaZarnImage;
} // namespace TOVA

// Writes each frame as an RGB TIFF still of 8 or 16 bits, in either byte order, plain or LZW, with an
// optional ICC profile; one writer task per frame on a pool of its own.
class ZarnImageExporterToTiff : public PooledStillExporter
{
public:
    ZarnImageExporterToTiff();
    ~ZarnImageExporterToTiff() override;

    void setExporterData(QString const& data);
    bool canExportWithPixelType(unsigned pixelType) const override { return pixelType == 0; }
    bool preProcessing(SettingsGroup& group) override;
    bool process(MediaFrame const& frame) override;
    QString getOutputFileSuffix() override { return QStringLiteral(".tif"); }

    int bitDepth() const { return mBitDepth; }
    bool bigEndian() const { return mBigEndian; }
    bool lzw() const { return mLzw; }
    bool writeXmp() const { return mWriteXmp; }
    QString profilePath() const { return mProfilePath; }

private:
    int mBitDepth = 16;
    bool mBigEndian = false;
    bool mLzw = false;
    bool mWriteXmp = false;
    QString mProfilePath;
    QByteArray mProfile;
};

// Writes one TIFF file. Other jobs run it on pools of their own; with an exporter set it reports the
// frame to the exporter's job once the file is written or has failed.
class TIFFWriterThread : public QRunnable
{
public:
    TIFFWriterThread(boost::shared_ptr<TOVA::TovaZarnImage> image, QString const& path,
                     std::uint64_t frameIndex, boost::shared_ptr<TOVA::Clip> clip, std::int32_t bitDepth,
                     bool bigEndian, bool lzw, QByteArray const& profile, std::int64_t sourceFrame,
                     bool writeXmp);
    void setExporter(StillImageExporter* exporter) { mExporter = exporter; }
    void run() override;

    static std::atomic<int> mCurrentWrites;

private:
    ZarnImageProcessor::ProcessingError write();

    std::int32_t mHeight;
    std::int32_t mWidth;
    std::int32_t mBitDepth;
    bool mBigEndian;
    bool mLzw;
    std::uint64_t mFrameIndex;
    boost::shared_ptr<TOVA::Clip> mClip;
    boost::shared_ptr<TOVA::TovaZarnImage> mImage;
    QString mPath;
    QByteArray mProfile;
    std::int64_t mSourceFrame;
    bool mWriteXmp;
    StillImageExporter* mExporter = nullptr;
};
