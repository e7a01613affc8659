#pragma once

#include "export/writers/stills/StillImageExporter.h"

#include <QRunnable>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace TOVA {
class TovaZarnImage;
} // namespace TOVA

// Writes each frame as a DPX file of 10-bit packed or 16-bit RGB, in either byte order, through the DPX
// byte writer; one writer task per frame on a pool of its own.
class ZarnImageExporterToThrummDPX : public PooledStillExporter
{
public:
    ZarnImageExporterToThrummDPX();
    ~ZarnImageExporterToThrummDPX() override;

    void setExporterData(QString const& data);
    bool canExportWithPixelType(unsigned pixelType) const override
    {
        return pixelType == 0 || pixelType == 3;
    }
    unsigned getRequiredWidth() override { return unsigned(mRequiredWidth); }
    unsigned getRequiredHeight() override { return unsigned(mRequiredHeight); }
    bool preProcessing(SettingsGroup& group) override;
    bool process(MediaFrame const& frame) override;
    QString getOutputFileSuffix() override { return QStringLiteral(".dpx"); }

    int getExportPixelType() const { return mOutputDepth == 16 ? 0 : 3; }
    void setSourcePixelType(int pixelType);
    static int getDPXTransferCharacteristic(int gammaCurve);
    // The transfer and colorimetric codes of a frame: those of its output transform when one is in force,
    // else the clip's gamma curve with a linear colorimetric code.
    static void dpxColourCodes(MediaFrame const& frame, std::int32_t& transfer, std::int32_t& colorimetric);

    int sourceDepth() const { return mSourceDepth; }
    int outputDepth() const { return mOutputDepth; }
    bool bigEndian() const { return mBigEndian; }

protected:
    QString temporaryInfix() const override;

private:
    std::int32_t mRequiredWidth = 0;
    std::int32_t mRequiredHeight = 0;
    std::int32_t mSourceDepth = 10;
    std::int32_t mOutputDepth = 10;
    bool mBigEndian = false;
};

class DPXWriterThread : public QRunnable
{
public:
    struct Header
    {
        QString creationTime;
        QString timecode;
        QString reel;
        std::int32_t transfer = 0;
        std::int32_t colorimetric = 2;
        float frameRate = 0;
    };

    DPXWriterThread(StillImageExporter* exporter, boost::shared_ptr<TOVA::TovaZarnImage> image,
                    QString const& path, std::uint64_t frameIndex, std::int32_t sourceDepth,
                    std::int32_t outputDepth, bool bigEndian, Header const& header);
    void run() override;

    static std::atomic<int> mCurrentDPXWrites;

private:
    ZarnImageProcessor::ProcessingError write();

    StillImageExporter* mExporter;
    std::int32_t mHeight;
    std::int32_t mWidth;
    std::int32_t mSourceDepth;
    std::int32_t mOutputDepth;
    bool mBigEndian;
    boost::shared_ptr<TOVA::TovaZarnImage> mImage;
    QString mPath;
    Header mHeader;
    std::uint64_t mFrameIndex;
};
