#include "export/writers/stills/ZarnImageExporterToSGI.h"

#include "core/Logger.h"
#include "export/jobs/MediaFrame.h"
#include "export/writers/stills/StillFileOutput.h"
#include "export/writers/stills/StillWriterSettings.h"
#include "frames/TovaZarnImage.h"

#include <QtEndian>

#include <array>

std::atomic<int> SGIWriterThread::mCurrentWrites{0};

ZarnImageExporterToSGI::ZarnImageExporterToSGI() : PooledStillExporter("ZarnImageExporterToSGI", 50000) {}

ZarnImageExporterToSGI::~ZarnImageExporterToSGI()
{
    waitForWriters();
}

void ZarnImageExporterToSGI::setExporterData(QString const& data)
{
    mMaxWriters =
        StillWriterSettings(QStringLiteral("SGI"), data).clamped(QStringLiteral("MaxWriters"), 16, 1, 16);
}

bool ZarnImageExporterToSGI::process(MediaFrame const& frame)
{
    return queueFrame(frame, frame.exportFrameIndex, true, [&](QString const& path) {
        return new SGIWriterThread(this, frame.exportFrameIndex, frame.image, path);
    });
}

SGIWriterThread::SGIWriterThread(StillImageExporter* exporter, std::int64_t exportFrameIndex,
                                 boost::shared_ptr<TOVA::TovaZarnImage> image, QString const& path)
    : mExporter(exporter), mExportFrameIndex(exportFrameIndex), mImage(std::move(image)), mPath(path)
{
}

namespace {

ZarnImageProcessor::ProcessingError writeSgi(TOVA::TovaZarnImage& image, QString const& path, int frame)
{
    int const w = image.getImageWidth();
    int const h = image.getImageHeight();
    // A larger side would not fit the header while every pixel is still written.
    if (w > ZarnImageExporterToSGI::MaxSide || h > ZarnImageExporterToSGI::MaxSide)
        return ZarnImageProcessor::InvalidSetting;
    if (!stillImageReadable(image, ZarnImage::RGB16I, 6, std::uint64_t(h)))
        return ZarnImageProcessor::InternalError;
    StillFileOutput output(path);
    if (!output.isOpen()) {
        Logger::Instance().log(
            1, "ZarnImageExporterToSGI - Unable to open file for writing. Frame: %d Filename: %s", frame,
            path.toLocal8Bit().constData());
        return output.error();
    }
    std::array<unsigned char, 512> header{};
    qToBigEndian<quint16>(474, header.data());
    header[2] = 0;
    header[3] = 2;
    qToBigEndian<quint16>(3, header.data() + 4);
    qToBigEndian<quint16>(quint16(w), header.data() + 6);
    qToBigEndian<quint16>(quint16(h), header.data() + 8);
    qToBigEndian<quint16>(3, header.data() + 10);
    qToBigEndian<quint32>(0, header.data() + 12);
    qToBigEndian<quint32>(65535, header.data() + 16);
    if (!output.write(header.data(), header.size())) {
        Logger::Instance().log(
            4, "ZarnImageExporterToSGI - Unable to write iamge header. Frame: %d Filename: %s", frame,
            path.toLocal8Bit().constData());
        return output.error();
    }
    if (!writeBigEndianPlanes(output, image.getImageBuffer(), w, h, true) || !output.commit())
        return output.error();
    return ZarnImageProcessor::NoError;
}

} // namespace

void SGIWriterThread::run()
{
    PooledStillExporter::runWriterTask("ZarnImageExporterToSGI", mExporter, mCurrentWrites, mExportFrameIndex,
                                       bool(mImage), mPath, true,
                                       [this] { return writeSgi(*mImage, mPath, int(mExportFrameIndex)); });
    mImage.reset();
}
