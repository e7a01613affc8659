/*
 * Collects the header values of a DPX frame while the frame is being queued, then leaves the file
 * itself to a pool task. process() fills a Header from the time code, clip metadata, record rate
 * and colour settings, and each DPXWriterThread keeps its own copy beside the image and depths.
 * The task's write() checks the pixel buffer and passes everything to DPXWriteComps. Source and
 * output depth are separate, so the pixels may arrive in one depth and be written in the other.
 */
#include "export/writers/stills/ZarnImageExporterToThrummDPX.h"

#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "core/Logger.h"
#include "export/formats/DPXWriteComps.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/MediaFrame.h"
#include "export/writers/stills/StillFileOutput.h"
#include "export/writers/stills/StillWriterSettings.h"
#include "frames/TovaZarnImage.h"
#include "look/ClipLookSettings.h"

#include <QDateTime>

std::atomic<int> DPXWriterThread::mCurrentDPXWrites{0};

ZarnImageExporterToThrummDPX::ZarnImageExporterToThrummDPX()
    : PooledStillExporter("ZarnImageExporterToThrummDPX")
{
}

ZarnImageExporterToThrummDPX::~ZarnImageExporterToThrummDPX()
{
    waitForWriters();
}

void ZarnImageExporterToThrummDPX::setExporterData(QString const& data)
{
    StillWriterSettings const settings(QStringLiteral("DPXS"), data);
    int const depth = settings.integer(QStringLiteral("BitDepth"), 10);
    // Any depth but 16 becomes 10, so a preset asking for 12 gives 10. Both depths are set here,
    // so setSourcePixelType() has to be called afterwards or its choice is overwritten.
    mOutputDepth = mSourceDepth = depth == 16 ? 16 : 10;
    mBigEndian = settings.integer(QStringLiteral("Endianness"), 0) == 1;
    mMaxWriters = settings.clamped(QStringLiteral("MaxWriters"), 16, 1, 64);
}

void ZarnImageExporterToThrummDPX::setSourcePixelType(int pixelType)
{
    // Types 3 and 0 are the two that canExportWithPixelType() accepts; for another type the source
    // depth follows the output depth.
    mSourceDepth = pixelType == 3 ? 10 : pixelType == 0 ? 16 : mOutputDepth;
}

int ZarnImageExporterToThrummDPX::getDPXTransferCharacteristic(int gammaCurve)
{
    // Several curves share one header code, so the mapping cannot be reversed: 3, 4, 6 and 7 all
    // give 3. A curve outside 0 to 7 gives 0.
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

void ZarnImageExporterToThrummDPX::dpxColourCodes(MediaFrame const& frame, std::int32_t& transfer,
                                                  std::int32_t& colorimetric)
{
    constexpr int Rec709 = 6;
    constexpr int UserDefined = 0;
    colorimetric = 2;
    transfer = 0;
    OutputTransformSettings::OutputTransformSettings_t const& output = frame.outputTransform;
    if (output.enabled) {
        // The picture is in the output transform's space, whatever the clip's own gamma curve.
        bool const rec709Gamma = output.gamma == 1005 || output.gamma == 1;
        // The curve table ends at 7, so without the separate test gamma 1005 would come out as 0
        // instead of 6.
        transfer = rec709Gamma ? Rec709 : getDPXTransferCharacteristic(output.gamma);
        // The header's table names no primaries but Rec. 709's (and video's): others (DCI-P3, Rec. 2020,
        // XYZ) are the user's, not "not applicable", which readers show as linear.
        colorimetric = output.colorSpace == 1 ? Rec709 : UserDefined;
        return;
    }
    // Reached only with no output transform enabled. A frame without a clip, or a clip without
    // look settings, keeps transfer 0 and colorimetric 2.
    if (frame.clip)
        if (auto const look = frame.clip->getLookSettings())
            transfer = getDPXTransferCharacteristic(int(look->GammaCurve().get()));
}

bool ZarnImageExporterToThrummDPX::preProcessing(SettingsGroup& group)
{
    if (!PooledStillExporter::preProcessing(group))
        return false;
    Logger::Instance().log(11, "Using ThrummDPX Exporter");
    // Missing output options count as pixel type 0, which is accepted; a run is refused here only
    // when its options name a type other than 0 or 3.
    return canExportWithPixelType(group.outputOptions ? unsigned(group.outputOptions->exportPixelType) : 0u);
}

bool ZarnImageExporterToThrummDPX::process(MediaFrame const& frame)
{
    DPXWriterThread::Header header;
    // The time is that of queueing, not of writing, and write() passes it for both time arguments.
    header.creationTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd:hh:mm:ss"));
    header.timecode = frame.timecode;
    SettingsGroup const& group = frame.settings;
    if (group.clipMetadata) {
        // The full reel name needs output options with format 0; without options the 8-character
        // one is used.
        bool const fullReel = group.outputOptions && group.outputOptions->reelIdFormat == 0;
        header.reel =
            group.clipMetadata->getItem(fullReel ? ClipMetadata::ReelIdFull : ClipMetadata::ReelId8Character)
                .value.toString();
        // A frame rate that does not convert to a number is stored as 0, the same value a frame
        // without clip metadata starts with.
        bool ok = false;
        header.frameRate = group.clipMetadata->getItem(ClipMetadata::Framerate).value.toFloat(&ok);
        if (!ok)
            header.frameRate = 0;
    }
    // A timeline's record time code counts at the timeline's rate: the header states that rate beside it.
    if (frame.recordTimeCode && frame.recordRate.numerator != 0 && frame.recordRate.denominator != 0)
        header.frameRate = float(double(frame.recordRate.numerator) / double(frame.recordRate.denominator));
    dpxColourCodes(frame, header.transfer, header.colorimetric);
    // The file is queued under the clip's frame number, while the task carries the export index
    // for runWriterTask.
    return queueFrame(frame, frame.clipFrame, false, [&](QString const& path) {
        return new DPXWriterThread(this, frame.image, path, std::uint64_t(frame.exportFrameIndex),
                                   mSourceDepth, mOutputDepth, mBigEndian, header);
    });
}

QString ZarnImageExporterToThrummDPX::temporaryInfix() const
{
    return QLatin1String(DPXTemporaryInfix);
}

// Members are initialised in the order of their declaration, not of this list. mHeight and mWidth
// must stay declared before mImage, because once the pointer is moved from they would both read as
// 0.
DPXWriterThread::DPXWriterThread(StillImageExporter* exporter, boost::shared_ptr<TOVA::TovaZarnImage> image,
                                 QString const& path, std::uint64_t frameIndex, std::int32_t sourceDepth,
                                 std::int32_t outputDepth, bool bigEndian, Header const& header)
    : mExporter(exporter), mHeight(image ? image->getImageHeight() : 0),
      mWidth(image ? image->getImageWidth() : 0), mSourceDepth(sourceDepth), mOutputDepth(outputDepth),
      mBigEndian(bigEndian), mImage(std::move(image)), mPath(path), mHeader(header), mFrameIndex(frameIndex)
{
}

ZarnImageProcessor::ProcessingError DPXWriterThread::write()
{
    // A 10-bit pixel packs its three samples into one 4-byte word; a 16-bit pixel takes 3 times 2,
    // or 6 bytes.
    bool const packed = mSourceDepth == 10;
    if (!stillImageReadable(*mImage, packed ? ZarnImage::RGB10 : ZarnImage::RGB16I, packed ? 4 : 6,
                            std::uint64_t(mHeight)))
        return ZarnImageProcessor::InternalError;
    // Kept in a named variable because its pointer is used twice; the other toUtf8() temporaries
    // live until the call returns.
    QByteArray const time = mHeader.creationTime.toUtf8();
    int const result = DPXWriteComps(
        static_cast<unsigned long>(mHeight), static_cast<unsigned long>(mWidth),
        reinterpret_cast<unsigned char const*>(mImage->getImageBuffer()), mPath, mBigEndian, time.constData(),
        time.constData(), mHeader.timecode.toUtf8().constData(), mHeader.reel.toUtf8().constData(),
        mHeader.frameRate, mHeader.transfer, mSourceDepth, mOutputDepth, mHeader.colorimetric);
    // Only result 2 is reported as a full disk; any other non-zero result becomes a general save
    // error.
    return result == 0   ? ZarnImageProcessor::NoError
           : result == 2 ? ZarnImageProcessor::DiskFull
                         : ZarnImageProcessor::UnableToSave;
}

void DPXWriterThread::run()
{
    PooledStillExporter::runWriterTask("ZarnImageExporterToThrummDPX", mExporter, mCurrentDPXWrites,
                                       std::int64_t(mFrameIndex), bool(mImage), mPath, false,
                                       [this] { return write(); });
    mImage.reset();
}
