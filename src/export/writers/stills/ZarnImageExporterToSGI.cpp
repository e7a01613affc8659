/*
 * Supplies the 512-byte big-endian header and row order with which the shared planar still writer
 * produces SGI files. Each queued frame becomes an SGIWriterThread, whose run() hands
 * runWriterTask a callback around writePlanarStill and kSGIFormat. The exporter must stay alive
 * until its tasks have ended, since they point back to it.
 */
#include "export/writers/stills/ZarnImageExporterToSGI.h"

#include "export/jobs/MediaFrame.h"
#include "export/writers/stills/PlanarStillWriter.h"
#include "export/writers/stills/StillWriterSettings.h"
#include "frames/TovaZarnImage.h"

#include <QtEndian>

#include <vector>

std::atomic<int> SGIWriterThread::mCurrentWrites{0};

ZarnImageExporterToSGI::ZarnImageExporterToSGI() : PooledStillExporter("ZarnImageExporterToSGI") {}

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
    // The lambda captures the frame by reference and is valid only until process() returns; the
    // task takes its own image pointer, index and path.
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

PlanarStillFormat const kSGIFormat{"ZarnImageExporterToSGI", ZarnImageExporterToSGI::MaxSide, true,
                                   [](int w, int h) {
                                       std::vector<unsigned char> header(512);
                                       qToBigEndian<quint16>(474, header.data());
                                       // Storage 0 means uncompressed planes, and 2 is the number
                                       // of bytes in each sample.
                                       header[2] = 0;
                                       header[3] = 2;
                                       qToBigEndian<quint16>(3, header.data() + 4);
                                       // The narrowing is exact up to MaxSide: 65535 still fits,
                                       // while 65536 would wrap to 0.
                                       qToBigEndian<quint16>(quint16(w), header.data() + 6);
                                       qToBigEndian<quint16>(quint16(h), header.data() + 8);
                                       qToBigEndian<quint16>(3, header.data() + 10);
                                       qToBigEndian<quint32>(0, header.data() + 12);
                                       qToBigEndian<quint32>(65535, header.data() + 16);
                                       return header;
                                   }};

} // namespace

void SGIWriterThread::run()
{
    // The callback dereferences mImage without a test, so bool(mImage) tells the wrapper
    // beforehand whether there is an image.
    PooledStillExporter::runWriterTask(
        "ZarnImageExporterToSGI", mExporter, mCurrentWrites, mExportFrameIndex, bool(mImage), mPath, true,
        [this] { return writePlanarStill(kSGIFormat, *mImage, mPath, int(mExportFrameIndex)); });
    mImage.reset();
}
