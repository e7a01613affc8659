/*
 * Writes each frame as a half-float RGB OpenEXR file on the writers of mWriterQueue. process()
 * finishes and names the frame, copies the settings into an EXRExportData, has startWriters() see
 * that the threads run, and queues it. exrProcessFunction() then calls writeExr(), which throws on
 * failure and leaves the kind of failure in an out parameter, and turns both into one
 * finishFrame() report. The writers are stopped between runs and by setExporterData(), and start
 * with the next frame. The CPUs are split between these writers and the library's own thread pool.
 */
#include "export/writers/stills/ZarnImageExporterToOpenEXR.h"

#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "core/Logger.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/writers/stills/OpenEXRHeaderMetadata.h"
#include "export/writers/stills/StillFileOutput.h"
#include "export/writers/stills/StillWriterSettings.h"
#include "frames/TovaZarnImage.h"
#include "look/ClipLookSettings.h"
#include "platform/os/UsableCpuCount.h"
#include "time/TimeCode.h"

#include <QDateTime>
#include <QDir>

#include <boost/make_shared.hpp>

#include <Iex.h>
#include <IlmThreadPool.h>
#include <ImfChannelList.h>
#include <ImfFloatAttribute.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfIntAttribute.h>
#include <ImfOutputFile.h>
#include <ImfStandardAttributes.h>
#include <ImfThreading.h>
#include <half.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The file's bytes go through the still file, so a failed write throws here and no partial file stays.
class StillFileStream : public Imf::OStream
{
public:
    explicit StillFileStream(StillFileOutput& output) : Imf::OStream("exr"), mOutput(output) {}

    void write(char const c[], int n) override
    {
        if (!mOutput.write(c, std::size_t(n)))
            throw std::runtime_error("write failed");
        mPosition += std::uint64_t(n);
    }
    std::uint64_t tellp() override { return mPosition; }
    void seekp(std::uint64_t position) override
    {
        // The library goes back to fill in the line offset table after the pixels, so the stream
        // must move in the real file and not just count bytes.
        if (::lseek(mOutput.descriptor(), off_t(position), SEEK_SET) < 0)
            throw std::runtime_error("seek failed");
        mPosition = position;
    }

private:
    StillFileOutput& mOutput;
    std::uint64_t mPosition = 0;
};

// Declares three half channels and points their slices into interleaved pixels: 2 bytes per
// sample, 6 per pixel, 6 * width per row. At width 1920 a row takes 11520 bytes, and the green of
// the second pixel lies at byte 2 + 6 = 8. The pixels are not copied, so they must last until they
// are written.
void addChannels(Imf::Header& header, Imf::FrameBuffer& buffer, char const* prefix, char* pixels, int width)
{
    char const* const names[] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c) {
        std::string const name = std::string(prefix) + names[c];
        header.channels().insert(name, Imf::Channel(Imf::HALF, 1, 1, false));
        buffer.insert(
            name, Imf::Slice(Imf::HALF, pixels + 2 * c, 6, std::size_t(6) * std::size_t(width), 1, 1, 0.0));
    }
}

// The colour space the frame's pixels were rendered into: the output transform's when it applies, else the
// clip look's.
int pixelSpace(MediaFrame const& frame)
{
    if (frame.outputTransform.enabled)
        return frame.outputTransform.colorSpace;
    if (frame.clip)
        if (auto const look = frame.clip->getLookSettings())
            return int(look->ColorSpace().get());
    return -1;
}

// The primaries and white that the header gives for a space. DCIP3 and DCIP3D65 share their
// primaries and differ only in the white. A space without a case, such as the -1 of pixelSpace,
// gets the Rec. 709 primaries with D65.
Imf::Chromaticities chromaticitiesOf(int space)
{
    using V = Imath::V2f;
    V const d65(0.3127f, 0.3290f);
    switch (space) {
    case ClipLookTypes::ColorSpaceRec2020:
        return {V(0.708f, 0.292f), V(0.170f, 0.797f), V(0.131f, 0.046f), d65};
    case ClipLookTypes::ColorSpaceAdobe1998:
        return {V(0.64f, 0.33f), V(0.21f, 0.71f), V(0.15f, 0.06f), d65};
    case ClipLookTypes::ColorSpaceDCIP3:
        return {V(0.680f, 0.320f), V(0.265f, 0.690f), V(0.150f, 0.060f), V(0.314f, 0.351f)};
    case ClipLookTypes::ColorSpaceDCIP3D65:
        return {V(0.680f, 0.320f), V(0.265f, 0.690f), V(0.150f, 0.060f), d65};
    default:
        return {V(0.64f, 0.33f), V(0.30f, 0.60f), V(0.15f, 0.06f), d65};
    }
}

Imf::TimeCode frameTimeCode(EXRExportData const& data)
{
    // A record time code wins over the clip's; with neither, the default-constructed code is
    // stamped.
    TimeCode code;
    if (data.frame.recordTimeCode) {
        code = *data.frame.recordTimeCode;
    } else if (data.frame.clip) {
        auto const& options = data.frame.settings.outputOptions;
        if (options && options->useEdgeCode >= 1)
            data.frame.clip->getEdgeTimeCode(code, long(data.frame.clipFrame));
        else
            data.frame.clip->getAbsoluteTimeCode(code, long(data.frame.clipFrame));
    }
    Imf::TimeCode stamped(code.hours, code.minutes, code.seconds, code.frames);
    // Above 30 frames per second the frames count in pairs: the second of a pair carries the field mark,
    // as the DPX writer marks it, so that no two frames share one time code.
    if (code.doubleRate)
        stamped.setFieldPhase(code.field == 1);
    return stamped;
}

// On failure `failure` says why before the exception leaves.
void writeExr(EXRExportData const& data, ZarnImageProcessor::ProcessingError& failure)
{
    // Holds until the output is opened: what throws before that, lack of memory aside, counts as a
    // picture or setting the writer refuses.
    failure = ZarnImageProcessor::InvalidSetting;
    ClipMetadataStore const* store = data.frame.settings.clipMetadata.get();
    // A missing store gives an empty QVariant, which reads as 0 or as empty text below.
    auto item = [store](int key) {
        return store ? store->getItem(ClipMetadata::Key(key)).value : QVariant();
    };
    std::string const capDate =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd hh:mm:ss")).toStdString();
    QString const exposureText = item(ClipMetadata::ExposureTime).toString();
    // The division turns microseconds into the seconds the header wants: "20000" gives 0.02.
    float const exposure = exposureText.isEmpty() ? 0.0f : exposureText.toFloat() / 1000000.0f;
    float const iso = item(ClipMetadata::Iso).toFloat();
    // The rate the frame's time code counts at: a timeline's for its record time code, else the clip's.
    bool const atRecordRate = data.frame.recordTimeCode && data.frame.recordRate.numerator != 0 &&
                              data.frame.recordRate.denominator != 0;
    int const rateNumerator =
        atRecordRate ? int(data.frame.recordRate.numerator) : item(ClipMetadata::FramerateNumerator).toInt();
    int const rateDenominator = atRecordRate ? int(data.frame.recordRate.denominator)
                                             : item(ClipMetadata::FramerateDenominator).toInt();
    bool const stereoPair =
        data.frame.settings.outputOptions && data.frame.settings.outputOptions->stereoPair;

    TOVA::TovaZarnImage& image = *data.frame.image;
    int const width = image.getImageWidth();
    int const fullHeight = image.getImageHeight();
    int const type = image.getPixelType();
    bool const wholeNumbers = type == ZarnImage::RGB16I;
    // 16-bit integers and RGBHalfACES are checked as themselves; any other type is held against
    // RGBHalf.
    if (!stillImageReadable(image, wholeNumbers || type == ZarnImage::RGBHalfACES ? type : ZarnImage::RGBHalf,
                            6, std::uint64_t(fullHeight)))
        throw std::invalid_argument(wholeNumbers ? "the image is not 16-bit RGB of its full size"
                                                 : "the image is not half-float RGB of its full size");
    // The setting is read without bounds, so it is checked before the cast to the library's
    // enumeration.
    if (data.compression < 0 || data.compression >= Imf::NUM_COMPRESSION_METHODS)
        throw std::invalid_argument("unknown compression " + std::to_string(data.compression));
    bool const twoViews = stereoPair && data.multiView;
    // Two views need both the stereo output and the MultiView setting. They lie one above the
    // other in the image, left on top: a height of 2160 gives two views of 1080 rows.
    int const height = twoViews ? fullHeight / 2 : fullHeight;
    auto* pixels = reinterpret_cast<char*>(image.getImageBuffer());
    // A picture of whole numbers (a still sequence's) goes into the file as the half floats it stands for.
    std::vector<half> converted;
    if (wholeNumbers) {
        auto const* samples = reinterpret_cast<std::uint16_t const*>(pixels);
        converted.resize(std::size_t(width) * std::size_t(fullHeight) * 3);
        for (std::size_t i = 0; i < converted.size(); ++i)
            converted[i] = half(float(samples[i]) / 65535.0f);
        // The frame buffer will point into this vector, which is declared outside the block so
        // that it lasts until writePixels is done.
        pixels = reinterpret_cast<char*>(converted.data());
    }

    Imf::Header header(width, height, 1.0f, Imath::V2f(0, 0), 1.0f, Imf::INCREASING_Y,
                       Imf::Compression(data.compression));
    // Without the max, a denominator of -1 would turn into 4294967295.
    Imf::addFramesPerSecond(header, Imf::Rational(rateNumerator, unsigned(std::max(rateDenominator, 0))));
    Imf::addTimeCode(header, frameTimeCode(data));
    Imf::addIsoSpeed(header, iso);
    Imf::addCapDate(header, capDate);
    Imf::addExpTime(header, exposure);
    header.insert("dwaCompressionLevel", Imf::FloatAttribute(float(data.dwaCompressionLevel)));
    header.dwaCompressionLevel() = float(data.dwaCompressionLevel);
    if (data.useAces) {
        // ACES files carry the fixed primaries and white of the ACES container, so the frame's own
        // space is not asked for.
        Imf::addChromaticities(
            header, Imf::Chromaticities(Imath::V2f(0.7347f, 0.2653f), Imath::V2f(0.0f, 1.0f),
                                        Imath::V2f(0.0001f, -0.077f), Imath::V2f(0.32168f, 0.33767f)));
        Imf::addAdoptedNeutral(header, Imath::V2f(0.32168f, 0.33767f));
        header.insert("acesImageContainerFlag", Imf::IntAttribute(1));
    } else {
        Imf::Chromaticities const chromaticities = chromaticitiesOf(pixelSpace(data.frame));
        Imf::addChromaticities(header, chromaticities);
        Imf::addAdoptedNeutral(header, chromaticities.white);
    }
    insertCustomMetadata(header, data.frame);
    // Channels go into header and buffer under the same names, which is how the library matches
    // them. The header must be complete before the OutputFile is made, as its constructor writes
    // it.
    Imf::FrameBuffer buffer;
    addChannels(header, buffer, "", pixels, width);
    if (twoViews) {
        // The first view named is the default one, whose channels have no prefix; those of the
        // second carry "right.".
        Imf::addMultiView(header, Imf::StringVector{"left", "right"});
        // The right view starts below the left one: with 1920 x 1080 per view, 1920 * 1080 * 6 =
        // 12441600 bytes in.
        addChannels(header, buffer, "right.", pixels + std::size_t(width) * std::size_t(height) * 6, width);
    }

    StillFileOutput output(data.fileName);
    // From here a failure is the file's: the error met on opening, or UnableToSave.
    failure =
        output.error() != ZarnImageProcessor::NoError ? output.error() : ZarnImageProcessor::UnableToSave;
    if (!output.isOpen())
        throw std::runtime_error("the file could not be created");
    try {
        // Declared before the file, so that it outlives it: the OutputFile destructor still writes
        // the line offsets through the stream.
        StillFileStream stream(output);
        Imf::OutputFile file(stream, header, Imf::globalThreadCount());
        file.setFrameBuffer(buffer);
        file.writePixels(height);
    } catch (std::bad_alloc const&) {
        // The file goes; what failed is the memory, not the disk.
        output.fail(ENOMEM);
        failure = ZarnImageProcessor::OutOfMemory;
        throw;
    } catch (...) {
        output.fail(EIO);
        failure = output.error();
        throw;
    }
    // The OutputFile destructor lets no exception out, so a write that failed there is noticed
    // only at commit.
    if (!output.commit()) {
        failure = output.error();
        throw std::runtime_error("the file could not be completed");
    }
}

} // namespace

void exrThreadStartedFunc() {}

// Runs on a writer thread. A frame dropped with a stopped run ends at the first return; any other
// goes on to a single finishFrame, with the standard exceptions of writeExr turned into an error
// code.
void exrProcessFunction(boost::shared_ptr<EXRExportData> const& data, int)
{
    if (data->frame.image && data->exporter->dropFrameOfStoppedRun(data->frame.exportFrameIndex, true))
        return;
    ZarnImageProcessor::ProcessingError error = ZarnImageProcessor::NoError;
    if (!data->frame.image) {
        Logger::Instance().log(4, "ZarnImageExporterToOpenEXR - Frame: %d has an invalid TovaImage!",
                               int(data->frame.exportFrameIndex));
        error = ZarnImageProcessor::InternalError;
    } else {
        ZarnImageProcessor::ProcessingError failure = ZarnImageProcessor::NoError;
        try {
            writeExr(*data, failure);
        } catch (std::bad_alloc const& e) {
            error = ZarnImageProcessor::OutOfMemory;
            // The reason has to be there before the finishFrame below, which may end the run with
            // it.
            data->exporter->setFrameErrorReason(
                data->frame.exportFrameIndex,
                ZarnImageProcessor::notEnoughMemoryText(data->frame.exportFrameIndex, *data->frame.image,
                                                        QStringLiteral("its file %1 could not be written")
                                                            .arg(QDir::toNativeSeparators(data->fileName))));
            Logger::Instance().log(4, "Exception text: %s", e.what());
        } catch (std::exception const& e) {
            error = failure;
            // A picture or setting the writer refuses: its own reason reaches the job's row, after the
            // error and the file (a disk's error says enough with the file).
            if (failure == ZarnImageProcessor::InvalidSetting)
                data->exporter->setFrameErrorReason(data->frame.exportFrameIndex,
                                                    ZarnImageProcessor::errorText(failure, data->fileName) +
                                                        QStringLiteral(": ") +
                                                        QString::fromLocal8Bit(e.what()));
            Logger::Instance().log(4, "Exception text: %s", e.what());
        }
    }
    data->exporter->finishFrame(data->frame.exportFrameIndex, data->fileName, error, true);
}

ZarnImageExporterToOpenEXR::ZarnImageExporterToOpenEXR()
    : StillImageExporter("ZarnImageExporterToOpenEXR"),
      mWriterQueue(&exrProcessFunction, &exrThreadStartedFunc, 10, "EXR Writer")
{
}

ZarnImageExporterToOpenEXR::~ZarnImageExporterToOpenEXR()
{
    finishQueuedWrites(mWriterQueue, false);
}

void ZarnImageExporterToOpenEXR::setExporterData(QString const& data)
{
    StillWriterSettings const settings(QStringLiteral("OEXR"), data);
    mMaxWriters = settings.clamped(QStringLiteral("MaxWriters"), 16, 1, 64);
    mCompression = settings.integer(QStringLiteral("Compression"), 0);
    mDwaCompressionLevel = settings.integer(QStringLiteral("dwaCompressionLevel"), 45);
    // Only 1 turns this on, while any number but 0 turns on ACES.
    mMultiView = settings.integer(QStringLiteral("MultiView"), 0) == 1;
    mUseAces = settings.integer(QStringLiteral("ACES"), 0) != 0;
    // The thread count is changed with the writers stopped. They are not started here:
    // startWriters does it at the next frame.
    mWriterQueue.endAndWait();
    mWriterQueue.setThreadCount(writerThreads());
}

int ZarnImageExporterToOpenEXR::writerThreads() const
{
    // Each writer holds a frame and its thread's heap: more writers than CPUs only hold more memory.
    return std::min(mMaxWriters, int(zarn::os::usableCpuCount()));
}

bool ZarnImageExporterToOpenEXR::preProcessing(SettingsGroup& group)
{
    if (!StillImageExporter::preProcessing(group))
        return false;
    // The settings may have changed the number of writers, so the library's pool is sized again
    // when the run first needs its writers.
    mLibraryPoolSized = false;
    return true;
}

// Called for each frame about to be queued, and returns early once the pool is sized and the
// writers run. On false, `why` holds a text for the log and the frame's error.
bool ZarnImageExporterToOpenEXR::startWriters(QString& why)
{
    if (!mLibraryPoolSized) {
        // The library's pool compresses the line blocks of the frames the writers hold: it takes only the
        // CPUs the writers leave, so that where there is a writer for each CPU the writers do it themselves.
        int const cpus = int(zarn::os::usableCpuCount());
        try {
            // With 16 CPUs and 10 writers the library gets 6 threads; with 8 CPUs and 16 writers
            // asked for, writerThreads gives 8 and the library gets 0.
            Imf::setGlobalThreadCount(std::max(0, cpus - writerThreads()));
        } catch (std::exception const& e) {
            why = QStringLiteral("the OpenEXR library's threads could not start (%1)")
                      .arg(QString::fromLocal8Bit(e.what()));
            return false;
        }
        // Set only after success, so a failed sizing is tried again at the next call.
        mLibraryPoolSized = true;
    }
    if (mWriterQueue.workerCount() > 0)
        return true;
    mWriterQueue.setThreadCount(writerThreads());
    // The queue starts with as many writers as find room, and throws only when none does.
    try {
        mWriterQueue.start();
    } catch (std::exception const& e) {
        why = QStringLiteral("no writer thread could start (%1)").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

bool ZarnImageExporterToOpenEXR::process(MediaFrame const& frame)
{
    // Done before the hand-over, since writeExr reads the image buffer without doing it.
    if (frame.image)
        frame.image->doPostFitBlits();
    QString path;
    FramePath const result = framePath(frame, frame.clipFrame, path);
    if (result != FramePath::Write)
        return result == FramePath::Skip;
    auto data = boost::make_shared<EXRExportData>();
    data->frame = frame;
    data->fileName = path;
    data->compression = mCompression;
    data->dwaCompressionLevel = mDwaCompressionLevel;
    data->multiView = mMultiView;
    data->useAces = mUseAces;
    data->exportJob = exportJob();
    data->exporter = this;
    // The writers start with the run's first frame, and again after a cancel stopped them.
    QString why;
    if (!startWriters(why)) {
        Logger::Instance().log(1, "%s - %s", logName(), why.toLocal8Bit().constData());
        if (frame.image)
            setFrameErrorReason(frame.exportFrameIndex,
                                notEnoughMemoryText(frame.exportFrameIndex, *frame.image, why));
        // framePath has already named this frame and no writer will take it, so its failure must
        // be reported here or it would stay outstanding.
        finishFrame(frame.exportFrameIndex, path, OutOfMemory, false);
        // Frames handed over earlier may still be outstanding, and the job hears of the failure
        // only after them.
        waitUntilFailureReported();
        return false;
    }
    mWriterQueue.addJob(data);
    return true;
}

void ZarnImageExporterToOpenEXR::cancel()
{
    StillImageExporter::cancel();
    dropQueuedWrites(mWriterQueue);
}

void ZarnImageExporterToOpenEXR::finishHandedFrames()
{
    // The writers start again with the next frame handed over (startWriters).
    finishQueuedWrites(mWriterQueue, false);
}

bool ZarnImageExporterToOpenEXR::postProcessing(SettingsGroup& group)
{
    // The writers end with the run: their threads and heaps are not held between runs.
    finishQueuedWrites(mWriterQueue, false);
    // The base class comes first in the condition, so it ends the run even when a frame failed.
    // The writers have ended by now, so no finishFrame can come in between.
    return StillImageExporter::postProcessing(group) && !anyFrameFailed();
}
