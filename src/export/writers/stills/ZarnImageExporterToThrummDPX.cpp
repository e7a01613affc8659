#include "export/writers/stills/ZarnImageExporterToThrummDPX.h"

#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/TovaZarnImage.h"
#include "core/Logger.h"
#include "export/formats/DPXWriteComps.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/MediaFrame.h"
#include "export/writers/stills/StillFileOutput.h"
#include "export/writers/stills/StillWriterSettings.h"
#include "look/ClipLookSettings.h"

#include <QDateTime>

std::atomic<int> DPXWriterThread::mCurrentDPXWrites{0};

ZarnImageExporterToThrummDPX::ZarnImageExporterToThrummDPX()
    : StillImageExporter("ZarnImageExporterToThrummDPX")
{
}

ZarnImageExporterToThrummDPX::~ZarnImageExporterToThrummDPX()
{
    mWriterPool.waitForDone();
}

void ZarnImageExporterToThrummDPX::setExporterData(QString const& data)
{
    StillWriterSettings const settings(QStringLiteral("DPXS"), data);
    int const depth = settings.integer(QStringLiteral("BitDepth"), 10);
    mOutputDepth = mSourceDepth = depth == 16 ? 16 : 10;
    mBigEndian = settings.integer(QStringLiteral("Endianness"), 0) == 1;
    mMaxWriters = settings.clamped(QStringLiteral("MaxWriters"), 16, 1, 64);
}

void ZarnImageExporterToThrummDPX::setSourcePixelType(int pixelType)
{
    mSourceDepth = pixelType == 3 ? 10 : pixelType == 0 ? 16 : mOutputDepth;
}

int ZarnImageExporterToThrummDPX::getDPXTransferCharacteristic(int gammaCurve)
{
    switch (gammaCurve) {
    case 0:
        return 2;
    case 1:
    case 2:
        return 6;
    case 3:
    case 4:
    case 6:
    case 7:
        return 3;
    case 5:
        return 1;
    default:
        return 0;
    }
}

bool ZarnImageExporterToThrummDPX::preProcessing(SettingsGroup& group)
{
    if (!StillImageExporter::preProcessing(group))
        return false;
    Logger::Instance().log(11, "Using ThrummDPX Exporter");
    mWriterPool.setMaxThreadCount(mMaxWriters);
    return canExportWithPixelType(group.outputOptions ? unsigned(group.outputOptions->exportPixelType) : 0u);
}

bool ZarnImageExporterToThrummDPX::process(MediaFrame const& frame)
{
    if (frame.image)
        frame.image->doPostFitBlits();
    QString path;
    FramePath const result = framePath(frame, frame.clipFrame, path);
    if (result != FramePath::Write)
        return result == FramePath::Skip;
    DPXWriterThread::Header header;
    header.creationTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd:hh:mm:ss"));
    header.timecode = frame.timecode;
    SettingsGroup const& group = frame.settings;
    if (group.clipMetadata) {
        bool const fullReel = group.outputOptions && group.outputOptions->reelIdFormat == 0;
        header.reel =
            group.clipMetadata->getItem(fullReel ? ClipMetadata::ReelIdFull : ClipMetadata::ReelId8Character)
                .value.toString();
        bool ok = false;
        header.frameRate = group.clipMetadata->getItem(ClipMetadata::Framerate).value.toFloat(&ok);
        if (!ok)
            header.frameRate = 0;
    }
    if (frame.clip)
        if (auto const look = frame.clip->getLookSettings())
            header.transfer = getDPXTransferCharacteristic(int(look->GammaCurve().get()));
    startWhenFree(mWriterPool,
                  new DPXWriterThread(this, frame.image, path, std::uint64_t(frame.exportFrameIndex),
                                      mSourceDepth, mOutputDepth, mBigEndian, header),
                  50000);
    return true;
}

bool ZarnImageExporterToThrummDPX::postProcessing(SettingsGroup& group)
{
    mWriterPool.waitForDone();
    return StillImageExporter::postProcessing(group) && !anyFrameFailed();
}

DPXWriterThread::DPXWriterThread(StillImageExporter* exporter, boost::shared_ptr<TOVA::TovaZarnImage> image,
                                 QString const& path, std::uint64_t frameIndex, std::int32_t sourceDepth,
                                 std::int32_t outputDepth, bool bigEndian, Header const& header)
    : mExporter(exporter), mHeight(image ? image->getImageHeight() : 0),
      mWidth(image ? image->getImageWidth() : 0), mSourceDepth(sourceDepth), mOutputDepth(outputDepth),
      mBigEndian(bigEndian), mImage(std::move(image)), mPath(path), mHeader(header), mFrameIndex(frameIndex)
{
}

void DPXWriterThread::run()
{
    int const writing = mCurrentDPXWrites.fetch_add(1) + 1;
    Logger::Instance().log(8, "ZarnImageExporterToThrummDPX - concurrently Writing: %d files", writing);
    ZarnImageProcessor::ProcessingError error = ZarnImageProcessor::InternalError;
    bool const packed = mSourceDepth == 10;
    if (!mImage) {
        Logger::Instance().log(4, "ZarnImageExporterToThrummDPX - Frame %d aborted due to NULL image buffer",
                               int(mFrameIndex));
    } else if (stillImageReadable(*mImage, packed ? ZarnImage::RGB10 : ZarnImage::RGB16I, packed ? 4 : 6,
                                  std::uint64_t(mHeight))) {
        QByteArray const time = mHeader.creationTime.toUtf8();
        int const result =
            DPXWriteComps(static_cast<unsigned long>(mHeight), static_cast<unsigned long>(mWidth),
                          reinterpret_cast<unsigned char const*>(mImage->getImageBuffer()), mPath, mBigEndian,
                          time.constData(), time.constData(), mHeader.timecode.toUtf8().constData(),
                          mHeader.reel.toUtf8().constData(), mHeader.frameRate, mHeader.transfer,
                          mSourceDepth, mOutputDepth);
        error = result == 0   ? ZarnImageProcessor::NoError
                : result == 2 ? ZarnImageProcessor::DiskFull
                              : ZarnImageProcessor::UnableToSave;
    }
    mImage.reset();
    mCurrentDPXWrites.fetch_sub(1);
    mExporter->finishFrame(std::int64_t(mFrameIndex), mPath, error, false);
}
