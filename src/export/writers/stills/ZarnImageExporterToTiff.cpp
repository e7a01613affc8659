/*
 * Writes frames as RGB TIFF files of 8 or 16 bits through libtiff, with optional LZW and an
 * embedded colour profile. preProcessing() loads the profile once for the run, and process()
 * copies the settings into a TIFFWriterThread for each frame. In the task, write() opens libtiff
 * on a StillFileOutput by way of the callbacks below, sets the tags, sends the pixels and commits
 * the file last. The tags must be set before the first pixels, and libtiff must be closed before
 * the commit.
 */
#include "export/writers/stills/ZarnImageExporterToTiff.h"

#include "clip/Clip.h"
#include "core/Logger.h"
#include "export/jobs/MediaFrame.h"
#include "export/writers/stills/StillFileOutput.h"
#include "export/writers/stills/StillWriterSettings.h"
#include "frames/TovaZarnImage.h"

#include <QFile>

#include <tiffio.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

std::atomic<int> TIFFWriterThread::mCurrentWrites{0};

ZarnImageExporterToTiff::ZarnImageExporterToTiff() : PooledStillExporter("ZarnImageExporterToTiff") {}

ZarnImageExporterToTiff::~ZarnImageExporterToTiff()
{
    waitForWriters();
}

void ZarnImageExporterToTiff::setExporterData(QString const& data)
{
    StillWriterSettings const settings(QStringLiteral("TIFF"), data);
    int const depth = settings.integer(QStringLiteral("BitDepth"), 16);
    // Any depth but 8 falls back to 16.
    mBitDepth = depth == 8 ? 8 : 16;
    mBigEndian = settings.integer(QStringLiteral("Endianness"), 0) == 1;
    mMaxWriters = settings.clamped(QStringLiteral("MaxWriters"), 16, 1, 16);
    mLzw = settings.integer(QStringLiteral("Compression"), 0) == 1;
    mProfilePath = settings.text(QStringLiteral("ProfilePath"));
    mWriteXmp = settings.integer(QStringLiteral("WriteXMP"), 0) != 0;
}

bool ZarnImageExporterToTiff::preProcessing(SettingsGroup& group)
{
    if (!PooledStillExporter::preProcessing(group))
        return false;
    // Cleared first so that a run without a readable profile cannot embed the one from the run
    // before. Failure to open the file is only logged, and the export goes on without a profile.
    mProfile.clear();
    if (!mProfilePath.isEmpty()) {
        QFile file(mProfilePath);
        if (file.open(QIODevice::ReadOnly))
            mProfile = file.readAll();
        else
            Logger::Instance().log(11, "ZarnImageExporterToTiff - Unable to open profile %s.",
                                   mProfilePath.toLocal8Bit().constData());
    }
    return true;
}

bool ZarnImageExporterToTiff::process(MediaFrame const& frame)
{
    return queueFrame(frame, frame.clipFrame, false, [&](QString const& path) {
        auto* task =
            new TIFFWriterThread(frame.image, path, std::uint64_t(frame.exportFrameIndex), frame.clip,
                                 mBitDepth, mBigEndian, mLzw, mProfile, frame.clipFrame, mWriteXmp);
        // The constructor takes no exporter, so it has to be set before the task is handed over.
        task->setExporter(this);
        return task;
    });
}

// The sizes are read from the image before the pointer is moved, so mHeight and mWidth must be
// declared ahead of mImage. A null image gives 0 by 0.
TIFFWriterThread::TIFFWriterThread(boost::shared_ptr<TOVA::TovaZarnImage> image, QString const& path,
                                   std::uint64_t frameIndex, boost::shared_ptr<TOVA::Clip> clip,
                                   std::int32_t bitDepth, bool bigEndian, bool lzw, QByteArray const& profile,
                                   std::int64_t sourceFrame, bool writeXmp)
    : mHeight(image ? image->getImageHeight() : 0), mWidth(image ? image->getImageWidth() : 0),
      mBitDepth(bitDepth), mBigEndian(bigEndian), mLzw(lzw), mFrameIndex(frameIndex), mClip(std::move(clip)),
      mImage(std::move(image)), mPath(path), mProfile(profile), mSourceFrame(sourceFrame), mWriteXmp(writeXmp)
{
}

namespace {

// libtiff writes through the still file's descriptor, so every failed write is seen and the file is only
// renamed into place when complete.
tsize_t readProc(thandle_t handle, tdata_t data, tsize_t size)
{
    return ::read(static_cast<StillFileOutput*>(handle)->descriptor(), data, std::size_t(size));
}

tsize_t writeProc(thandle_t handle, tdata_t data, tsize_t size)
{
    auto* output = static_cast<StillFileOutput*>(handle);
    // All or nothing: libtiff sees either the full size or -1, never a short count.
    return output->write(data, std::size_t(size)) ? size : tsize_t(-1);
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    off_t const at = ::lseek(static_cast<StillFileOutput*>(handle)->descriptor(), off_t(offset), whence);
    // toff_t is unsigned, so a failed seek is reported as its largest value, which libtiff
    // compares with -1.
    return at < 0 ? toff_t(-1) : toff_t(at);
}

int closeProc(thandle_t)
{
    // Leaves the descriptor open, because write() still has to commit the output after
    // TIFFClose().
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    struct stat info
    {
    };
    return ::fstat(static_cast<StillFileOutput*>(handle)->descriptor(), &info) == 0 ? toff_t(info.st_size)
                                                                                    : 0;
}

int mapProc(thandle_t, tdata_t*, toff_t*)
{
    // Returning 0 says that the file cannot be mapped, so libtiff reads through readProc and
    // unmapProc has nothing to undo.
    return 0;
}

void unmapProc(thandle_t, tdata_t, toff_t) {}

bool writePixels(TIFF* tiff, std::uint16_t const* pixels, int width, int height, int bitDepth, bool bigEndian)
{
    std::size_t const rowSamples = std::size_t(width) * 3;
    if (bitDepth == 8) {
        // Replaces the strip height set by write(): with one row in each strip, the row number y
        // is also the strip number.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        std::vector<std::uint8_t> row(rowSamples);
        for (int y = 0; y < height; ++y) {
            std::uint16_t const* source = pixels + std::size_t(y) * rowSamples;
            // Keeps the high byte and does not round: 65535 gives 255, and 511 gives 1.
            for (std::size_t i = 0; i < rowSamples; ++i)
                row[i] = std::uint8_t(source[i] >> 8);
            if (TIFFWriteEncodedStrip(tiff, tstrip_t(y), row.data(), tsize_t(rowSamples)) < 0)
                return false;
        }
        return true;
    }
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    // When the file's byte order is the machine's own, no swap is needed and the shared buffer
    // goes out as a single strip. At 1920 by 1080 that is 5760 samples times 2 bytes times 1080
    // rows, or 12,441,600 bytes.
    if (bigEndian == (QSysInfo::ByteOrder == QSysInfo::BigEndian))
        return TIFFWriteEncodedStrip(tiff, 0, const_cast<std::uint16_t*>(pixels),
                                     tsize_t(rowSamples * 2 * std::size_t(height))) >= 0;
    // libtiff swaps the samples in the buffer it is given; the image is shared, so each row is copied.
    std::vector<std::uint16_t> row(rowSamples);
    // The rows all belong to one strip, so they have to go out in ascending order, above all under
    // LZW.
    for (int y = 0; y < height; ++y) {
        std::memcpy(row.data(), pixels + std::size_t(y) * rowSamples, rowSamples * 2);
        if (TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) < 0)
            return false;
    }
    return true;
}

} // namespace

ZarnImageProcessor::ProcessingError TIFFWriterThread::write()
{
    QByteArray const localPath = mPath.toLocal8Bit();
    // Checked before the output is created. Rows are found by multiplying with mWidth, so an image
    // whose width has changed since queueing would be read at the wrong offsets.
    if (!stillImageReadable(*mImage, ZarnImage::RGB16I, 6, std::uint64_t(mHeight)) ||
        mImage->getImageWidth() != mWidth)
        return ZarnImageProcessor::InternalError;
    StillFileOutput output(mPath);
    TIFF* tiff = output.isOpen()
                     ? TIFFClientOpen(mPath.toUtf8().constData(), mBigEndian ? "wb" : "wl", &output, readProc,
                                      writeProc, seekProc, closeProc, sizeProc, mapProc, unmapProc)
                     : nullptr;
    if (!tiff) {
        Logger::Instance().log(
            1, "ZarnImageExporterToTiff - Unable to open file for writing. Frame: %d Filename: %s",
            int(mFrameIndex), localPath.constData());
        // Records a failure even when the file itself opened and only libtiff refused it, so that
        // error() has something to return.
        output.fail(EIO);
        return output.error();
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(mWidth));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(mHeight));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, mBitDepth);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, mHeight);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, mLzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (!mProfile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(mProfile.size()), mProfile.constData());
    bool ok = writePixels(tiff, mImage->getImageBuffer(), mWidth, mHeight, mBitDepth, mBigEndian);
    // The flush stands to the left of && so that it runs even after a failed pixel write. Its
    // result must be taken here, since TIFFClose() returns nothing.
    ok = TIFFFlush(tiff) != 0 && ok;
    TIFFClose(tiff);
    // Marking the output as failed before commit() keeps an incomplete file from being renamed
    // into place.
    if (!ok)
        output.fail(EIO);
    return output.commit() ? ZarnImageProcessor::NoError : output.error();
}

void TIFFWriterThread::run()
{
    PooledStillExporter::runWriterTask("ZarnImageExporterToTiff", mExporter, mCurrentWrites,
                                       std::int64_t(mFrameIndex), bool(mImage), mPath, true,
                                       [this] { return write(); });
    // Releases the pixels as soon as the write has ended, whether or not it succeeded.
    mImage.reset();
}
