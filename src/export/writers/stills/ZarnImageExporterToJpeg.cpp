/*
 * Encodes frames with libjpeg on the writer threads of mWriterQueue. process() names the file and
 * queues a job that carries its own copy of the settings; writeFrame() encodes it and reports the
 * result through finishFrame(). Encoder holds everything one compression needs, so the writers
 * share no libjpeg state. A library error leaves compress() by longjmp, lands in guardedCompress()
 * and comes back from encode() as false. Each job holds a plain pointer to the exporter, so the
 * queue must be finished before the exporter goes.
 */
#include "export/writers/stills/ZarnImageExporterToJpeg.h"

#include "core/Logger.h"
#include "export/writers/stills/StillFileOutput.h"
#include "export/writers/stills/StillWriterSettings.h"
#include "frames/TovaZarnImage.h"

#include <QFile>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {

// libjpeg's own error handler ends the process; this one returns to the writer, which drops the file.
struct ErrorManager
{
    // Must stay the first member: libjpeg knows only this part, and errorExit casts its address
    // back to the whole ErrorManager.
    jpeg_error_mgr standard;
    std::jmp_buf back;
};

// libjpeg does not expect this call to return. The message is logged before the jump, which makes
// setjmp in guardedCompress give 1.
[[noreturn]] void errorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, message);
    Logger::Instance().log(4, "ZarnImageExporterToJpeg - %s", message);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->back, 1);
}

// Drops the library's messages, which its default handler prints to stderr.
void outputMessage(j_common_ptr) {}

// The compressed bytes go through the still file, which sees every failed write.
struct Destination
{
    // First member for the same reason as in ErrorManager: the callbacks cast info->dest back to
    // Destination.
    jpeg_destination_mgr manager;
    StillFileOutput* output;
    std::vector<JOCTET> buffer;
};

void initDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    d->manager.next_output_byte = d->buffer.data();
    d->manager.free_in_buffer = d->buffer.size();
}

boolean emptyOutputBuffer(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    // The buffer is full at this call, so all of it goes out; free_in_buffer is not consulted, as
    // the library need not have brought it up to date.
    if (!d->output->write(d->buffer.data(), d->buffer.size()))
        ERREXIT(info, JERR_FILE_WRITE);
    initDestination(info);
    return TRUE;
}

void termDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    // Only the filled part is left to write: with 60000 of 65536 bytes free, 5536 go out.
    std::size_t const used = d->buffer.size() - d->manager.free_in_buffer;
    if (used > 0 && !d->output->write(d->buffer.data(), used))
        ERREXIT(info, JERR_FILE_WRITE);
}

struct Encoder
{
    jpeg_compress_struct info{};
    ErrorManager errors{};
    Destination destination{};
    std::vector<JSAMPLE> row;
};

// Borrows the samples and the profile, which must outlive the call to encode. Rows follow each
// other without padding.
struct Picture
{
    std::uint16_t const* samples;
    int width;
    int height;
    int components;
    int quality;
    QByteArray const* profile;
};

void writeIccChunks(jpeg_compress_struct& info, QByteArray const& profile)
{
    int const chunkBytes = ZarnImageExporterToJpeg::IccChunkBytes;
    // Rounds up: a profile of 65520 bytes takes two chunks, of 65519 bytes and 1 byte. The chunk's
    // number, from 1, and the count each go into one byte, so the caller must keep to
    // MaxIccChunks.
    int const chunks = (int(profile.size()) + chunkBytes - 1) / chunkBytes;
    // Eleven characters and the terminating zero make the 12 bytes.
    static char const signature[12] = "ICC_PROFILE";
    std::vector<JOCTET> marker;
    for (int i = 0; i < chunks; ++i) {
        int const start = i * chunkBytes;
        int const size = std::min(chunkBytes, int(profile.size()) - start);
        auto const* bytes = reinterpret_cast<JOCTET const*>(profile.constData()) + start;
        marker.assign(reinterpret_cast<JOCTET const*>(signature),
                      reinterpret_cast<JOCTET const*>(signature) + 12);
        marker.push_back(JOCTET(i + 1));
        marker.push_back(JOCTET(chunks));
        marker.insert(marker.end(), bytes, bytes + size);
        jpeg_write_marker(&info, JPEG_APP0 + 2, marker.data(), unsigned(marker.size()));
    }
}

void compress(Encoder& e, Picture const& p)
{
    jpeg_create_compress(&e.info);
    e.destination.manager.init_destination = initDestination;
    e.destination.manager.empty_output_buffer = emptyOutputBuffer;
    e.destination.manager.term_destination = termDestination;
    e.info.dest = &e.destination.manager;
    e.info.image_width = JDIMENSION(p.width);
    e.info.image_height = JDIMENSION(p.height);
    e.info.input_components = p.components;
    e.info.in_color_space = p.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // Needs in_color_space set before it, and sets a default quality itself, so the wanted quality
    // comes after.
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, p.quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    // Markers can be written only between the start of the compression and the first row.
    if (!p.profile->isEmpty())
        writeIccChunks(e.info, *p.profile);
    std::size_t const rowSamples = std::size_t(p.width) * std::size_t(p.components);
    e.row.resize(rowSamples);
    while (e.info.next_scanline < e.info.image_height) {
        std::uint16_t const* source = p.samples + std::size_t(e.info.next_scanline) * rowSamples;
        // Keeps the high byte without rounding: 65535 gives 255, 33023 gives 128 and 255 gives 0.
        for (std::size_t i = 0; i < rowSamples; ++i)
            e.row[i] = JSAMPLE(source[i] >> 8);
        JSAMPROW rows[1] = {e.row.data()};
        jpeg_write_scanlines(&e.info, rows, 1);
    }
    jpeg_finish_compress(&e.info);
}

// Kept apart so that nothing set after setjmp lives in its frame.
bool guardedCompress(Encoder& e, Picture const& p)
{
    if (setjmp(e.errors.back))
        return false;
    compress(e, p);
    return true;
}

// Encodes the samples into the output; false when libjpeg reported an error.
bool encode(StillFileOutput& output, Picture const& picture)
{
    Encoder e;
    // The error manager goes in before jpeg_create_compress, which can already report an error.
    e.info.err = jpeg_std_error(&e.errors.standard);
    e.errors.standard.error_exit = errorExit;
    e.errors.standard.output_message = outputMessage;
    e.destination.output = &output;
    e.destination.buffer.resize(1 << 16);
    bool const ok = guardedCompress(e, picture);
    // Reached with and without an error, so the library's memory is released either way.
    jpeg_destroy_compress(&e.info);
    return ok;
}

} // namespace

ZarnImageExporterToJpeg::ZarnImageExporterToJpeg()
    : StillImageExporter("ZarnImageExporterToJpeg"),
      mWriterQueue(
          &ZarnImageExporterToJpeg::writeFrame, [] {}, 10, "JPEG Writer")
{
    mWriterQueue.start();
}

ZarnImageExporterToJpeg::~ZarnImageExporterToJpeg()
{
    finishQueuedWrites(mWriterQueue, false);
}

void ZarnImageExporterToJpeg::setExporterData(QString const& data)
{
    StillWriterSettings const settings(QStringLiteral("JPEG"), data);
    mMaxWriters = settings.clamped(QStringLiteral("MaxWriters"), 16, 1, 16);
    mQuality = settings.clamped(QStringLiteral("Quality"), 100, 1, 100);
    mIccProfilePath = settings.text(QStringLiteral("ProfilePath"));
    mWriteXmp = settings.integer(QStringLiteral("WriteXMP"), 0) != 0;
    // The thread count is changed only while the writers are stopped.
    if (mMaxWriters != mWriterQueue.getThreadCount()) {
        mWriterQueue.endAndWait();
        mWriterQueue.setThreadCount(mMaxWriters);
        mWriterQueue.start();
    }
}

bool ZarnImageExporterToJpeg::preProcessing(SettingsGroup& group)
{
    if (!StillImageExporter::preProcessing(group))
        return false;
    if (!mIccProfilePath.isEmpty()) {
        QFile file(mIccProfilePath);
        if (file.open(QIODevice::ReadOnly))
            mIccProfile = file.readAll();
        else
            Logger::Instance().log(11, "ZarnImageExporterToJpeg - Unable to open ICC profile %s",
                                   mIccProfilePath.toLocal8Bit().constData());
    }
    // The limit is 255 * 65519 = 16707345 bytes; a larger profile costs the files their profile,
    // not the run.
    if (mIccProfile.size() > qsizetype(MaxIccChunks) * IccChunkBytes) {
        Logger::Instance().log(3,
                               "ZarnImageExporterToJpeg - ICC profile %s of %lld bytes needs more than 255 "
                               "chunks; the files are written without it",
                               mIccProfilePath.toLocal8Bit().constData(),
                               static_cast<long long>(mIccProfile.size()));
        mIccProfile.clear();
    }
    return true;
}

bool ZarnImageExporterToJpeg::process(MediaFrame const& frame)
{
    QString path;
    FramePath const result = framePath(frame, frame.clipFrame, path);
    // A skipped frame counts as processed; a failed one gives false.
    if (result != FramePath::Write)
        return result == FramePath::Skip;
    if (!frame.image) {
        refuseFrameWithoutImage(frame.exportFrameIndex, path);
        return false;
    }
    auto job = boost::make_shared<JPEGExportData>();
    job->frame = frame;
    job->filePath = path;
    job->quality = mQuality;
    job->writeXmp = mWriteXmp;
    job->iccProfile = mIccProfile;
    job->exportJob = exportJob();
    job->exporter = this;
    // The writers stopped by a cancel start again here; otherwise this does nothing.
    mWriterQueue.start();
    mWriterQueue.addJob(job);
    return true;
}

void ZarnImageExporterToJpeg::cancel()
{
    StillImageExporter::cancel();
    dropQueuedWrites(mWriterQueue);
}

void ZarnImageExporterToJpeg::finishHandedFrames()
{
    finishQueuedWrites(mWriterQueue, true);
}

bool ZarnImageExporterToJpeg::postProcessing(SettingsGroup& group)
{
    // The writers must be done before the base class lets the frame names go, since finishFrame
    // still needs them, and before anyFrameFailed can give its final answer.
    finishQueuedWrites(mWriterQueue, true);
    return StillImageExporter::postProcessing(group) && !anyFrameFailed();
}

void ZarnImageExporterToJpeg::writeFrame(boost::shared_ptr<JPEGExportData> const& job, int)
{
    if (job->exporter->dropFrameOfStoppedRun(job->frame.exportFrameIndex, true))
        return;
    TOVA::TovaZarnImage& image = *job->frame.image;
    image.doPostFitBlits();
    // Stands when the image is not readable as 16-bit RGB, in which case no file is opened.
    ProcessingError error = InternalError;
    int const height = image.getImageHeight();
    if (stillImageReadable(image, ZarnImage::RGB16I, 6, std::uint64_t(height))) {
        StillFileOutput output(job->filePath);
        if (!output.isOpen()) {
            Logger::Instance().log(
                1, "ZarnImageExporterToJpeg - Unable to open file for writing. Frame: %d Filename: %s",
                int(job->frame.exportFrameIndex), job->filePath.toLocal8Bit().constData());
        } else if (!encode(output, Picture{image.getImageBuffer(), image.getImageWidth(), height, 3,
                                           job->quality, &job->iccProfile})) {
            // libjpeg can fail without a failed write, so the output has to be told before commit.
            output.fail(EIO);
        }
        error = output.commit() ? NoError : output.error();
    }
    job->exporter->finishFrame(job->frame.exportFrameIndex, job->filePath, error, true);
}

// Encodes on the calling thread, without the queue or a run; null samples give false before any
// file is made.
bool ZarnImageExporterToJpeg::saveJpeg(QByteArray const& path, std::uint16_t const* samples, int width,
                                       int height, int components)
{
    if (!samples)
        return false;
    StillFileOutput output(QFile::decodeName(path));
    if (!output.isOpen())
        return false;
    QByteArray const noProfile;
    if (!encode(output, Picture{samples, width, height, components, 100, &noProfile}))
        output.fail(EIO);
    return output.commit();
}
