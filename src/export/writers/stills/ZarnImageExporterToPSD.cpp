/*
 * Gives the shared planar still writer the 40-byte big-endian header and the limits of this
 * format. process() passes queueFrame a factory for PSDWriterThread tasks, and each task runs
 * writePlanarStill with kPSDFormat inside runWriterTask. Tasks share the image they write and hold
 * a bare pointer to the exporter, which must outlive them.
 */
#include "export/writers/stills/ZarnImageExporterToPSD.h"

#include "export/jobs/MediaFrame.h"
#include "export/writers/stills/PlanarStillWriter.h"
#include "export/writers/stills/StillWriterSettings.h"
#include "frames/TovaZarnImage.h"

#include <QtEndian>

#include <cstring>
#include <vector>

std::atomic<int> PSDWriterThread::mCurrentWrites{0};

ZarnImageExporterToPSD::ZarnImageExporterToPSD() : PooledStillExporter("ZarnImageExporterToPSD") {}

ZarnImageExporterToPSD::~ZarnImageExporterToPSD()
{
    // Waits here, while the derived object is still whole, because tasks reach the exporter
    // through a bare pointer.
    waitForWriters();
}

void ZarnImageExporterToPSD::setExporterData(QString const& data)
{
    StillWriterSettings const settings(QStringLiteral("PSD"), data);
    mMaxWriters = settings.clamped(QStringLiteral("MaxWriters"), 16, 1, 16);
    mWriteXmp = settings.integer(QStringLiteral("WriteXMP"), 0) != 0;
}

bool ZarnImageExporterToPSD::process(MediaFrame const& frame)
{
    return queueFrame(frame, frame.exportFrameIndex, true, [&](QString const& path) {
        return new PSDWriterThread(this, frame.exportFrameIndex, frame.image, path);
    });
}

PSDWriterThread::PSDWriterThread(StillImageExporter* exporter, std::int64_t exportFrameIndex,
                                 boost::shared_ptr<TOVA::TovaZarnImage> image, QString const& path)
    : mExporter(exporter), mExportFrameIndex(exportFrameIndex), mImage(std::move(image)), mPath(path)
{
}

namespace {

PlanarStillFormat const kPSDFormat{"ZarnImageExporterToPSD", ZarnImageExporterToPSD::MaxSide, false,
                                   [](int w, int h) {
                                       // 26 header bytes, three 4-byte lengths and a 2-byte
                                       // compression code make 40. The vector starts zeroed, so
                                       // the reserved bytes 6 to 11 need no store.
                                       std::vector<unsigned char> header(40);
                                       std::memcpy(header.data(), "8BPS", 4);
                                       qToBigEndian<quint16>(1, header.data() + 4);
                                       qToBigEndian<quint16>(3, header.data() + 12);
                                       // Rows precede columns here although the arguments arrive
                                       // width first: 1920 by 1080 puts 1080 at byte 14 and 1920
                                       // at byte 18.
                                       qToBigEndian<quint32>(quint32(h), header.data() + 14);
                                       qToBigEndian<quint32>(quint32(w), header.data() + 18);
                                       qToBigEndian<quint16>(16, header.data() + 22);
                                       qToBigEndian<quint16>(3, header.data() + 24);
                                       // Bytes 26 to 39: the three empty section lengths and raw compression,
                                       // all zero.
                                       return header;
                                   }};

} // namespace

void PSDWriterThread::run()
{
    PooledStillExporter::runWriterTask(
        "ZarnImageExporterToPSD", mExporter, mCurrentWrites, mExportFrameIndex, bool(mImage), mPath, true,
        [this] { return writePlanarStill(kPSDFormat, *mImage, mPath, int(mExportFrameIndex)); });
    // Gives up this task's share of the pixels at once, not when the task object is destroyed.
    mImage.reset();
}
