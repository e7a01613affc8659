#include "export/writers/avid/AvidMediaExporter.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/kinds/Clip3d.h"
#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "export/formats/AleWriter.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/ExportJob.h"
#include "export/jobs/MediaFrame.h"
#include "export/writers/avid/AvidEventNotifier.h"
#include "export/writers/quicktime/QuickTimeSampleDescription.h"
#include "frames/TovaZarnImage.h"
#include "platform/avid/ChainManager.h"
#include "time/TimeCode.h"
#include "timeline/TimeLine_Core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>

namespace {

void logPath(int level, char const* format, QString const& path)
{
    Logger::Instance().log(level, format, QDir::toNativeSeparators(path).toLocal8Bit().constData());
}

} // namespace

AvidMediaExporter::AvidMediaExporter(bool givesUpFrames) : mGivesUpFrames(givesUpFrames) {}

AvidMediaExporter::~AvidMediaExporter()
{
    // The threads end before the state they use; media stay unless the export was cancelled.
    stopAll();
}

QString AvidMediaExporter::resourcePath(QString const& name)
{
    // Found beside the program, so the working folder stays as it is.
    return ZarnApplication::appResourcesPath() + QStringLiteral("/avid/") + name;
}

namespace {

// The colour the picture's pixels were rendered into, as code points of the video tags (primaries, transfer,
// the Y'CbCr matrix), added to the picture track of the media asset description for the media's descriptor.
// The frames are made Y'CbCr with the Rec.709 weights in every colour space.
void describeColour(QByteArray& description,
                    OutputTransformSettings::OutputTransformSettings_t const& transform, bool videoRange)
{
    QuickTimeSampleDescription::ColorTags const tags =
        QuickTimeSampleDescription::colorTags(transform.colorSpace, transform.gamma);
    QByteArray const colour =
        "<mpmad:ColorPrimaries>" + QByteArray::number(tags.primaries) +
        "</mpmad:ColorPrimaries><mpmad:TransferCharacteristic>" + QByteArray::number(tags.transfer) +
        "</mpmad:TransferCharacteristic><mpmad:CodingEquations>1</mpmad:CodingEquations>" +
        // Squeezed RGB: the file's reference levels say so, or readers take 64 for a dark grey.
        (videoRange ? QByteArray("<mpmad:BlackRefLevel>64</mpmad:BlackRefLevel>"
                                 "<mpmad:WhiteRefLevel>940</mpmad:WhiteRefLevel>")
                    : QByteArray());
    description.replace("</mpmad:PictureTrack>", colour + "</mpmad:PictureTrack>");
}

} // namespace

QByteArray AvidMediaExporter::fillTemplate(QString const& path, Replacements const& replacements)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    int const zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (bytes.isEmpty())
        return {};
    QString text = QString::fromLatin1(bytes);
    for (auto const& [placeholder, value] : replacements)
        text.replace(QLatin1String(placeholder), value);
    return text.toLatin1();
}

void AvidMediaExporter::pushSample(std::size_t track, void const* bytes, std::size_t size)
{
    auto holder = std::make_shared<MediaProcessor::DataIO::MPBufferHolder>(size, 16);
    std::memcpy(holder->data(), bytes, size);
    mInput->track(track).writeSample(MediaProcessor::DataIO::MPElementUnit(holder));
}

void AvidMediaExporter::endTrack(std::size_t track)
{
    mInput->track(track).end();
}

AvidMediaExporter::EditRate AvidMediaExporter::editRateFor(float r)
{
    // Media take the clip's own rate, so that its sound keeps in step: a rate is never written as a
    // neighbour of it (48 as 30). The rates the MXF media carry, whole or over 1001.
    struct Rate
    {
        int fps;
        bool overThousandOne;
    };
    static Rate const rates[] = {{24, true},  {24, false}, {25, false},  {30, true},
                                 {30, false}, {48, true},  {48, false},  {50, false},
                                 {60, true},  {60, false}, {72, false},  {75, false},
                                 {90, false}, {96, false}, {100, false}, {120, false}};
    for (Rate const& rate : rates) {
        double const exact = rate.overThousandOne ? rate.fps * 1000.0 / 1001.0 : double(rate.fps);
        if (std::fabs(double(r) - exact) < 0.005)
            return {QString::number(rate.fps * 1000),
                    rate.overThousandOne ? QStringLiteral("1001") : QStringLiteral("1000")};
    }
    return {};
}

QString AvidMediaExporter::rateRefusal(float r)
{
    if (!editRateFor(r).numerator.isEmpty())
        return {};
    return QStringLiteral("Avid media cannot be written at %1 frames per second: the MXF media carry 23.976, "
                          "24, 25, 29.97, 30, 47.952, 48, 50, 59.94, 60, 72, 75, 90, 96, 100 and 120")
        .arg(QString::number(double(r), 'g', 6));
}

void AvidMediaExporter::setDesiredSize(unsigned width, unsigned height)
{
    mDesiredWidth = width;
    mDesiredHeight = height;
}

void AvidMediaExporter::setAudioChannelMask(int mask)
{
    mChannelMask = mask;
    long const tracks = mTimeline ? mTimeline->numExportAudioTracks() : 0;
    mChannelCount = int(
        TIMELINE::CountChannelsByMask(std::uint32_t(mask), std::uint64_t(std::clamp<long>(tracks, 0, 64))));
}

void AvidMediaExporter::setInAndOut(std::int32_t in, std::int32_t out)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ZarnImageProcessor::setInAndOut(in, out);
        mNextFrame = in;
        mInOutSet = true;
    }
    mArrival.notify_all();
}

bool AvidMediaExporter::removeOutputFiles(QString const& folder, QString const& name, QString const& suffix)
{
    Logger::Instance().log(11, "AvidMediaExporter::removeOutputFiles(%s, %s, %s)",
                           folder.toLocal8Bit().constData(), name.toLocal8Bit().constData(),
                           suffix.toLocal8Bit().constData());
    // The media land in the MXF folder, where they replace older files of their names; a folder named
    // like the output holds nothing of ours and is left alone.
    return true;
}

QString AvidMediaExporter::mediaUnder(QString const& base)
{
    // The media a finished run leaves: the asset's files in the MXF folder beside it. The working folder
    // of the asset's name is no output, whether a running export's or a killed one's.
    QFileInfo const asset(base);
    QRegularExpression const own(
        QStringLiteral("^%1_(V01|A\\d{2,})\\.mxf$").arg(QRegularExpression::escape(asset.fileName())));
    QDir const mxf(QDir(asset.absolutePath()).filePath(QStringLiteral("MXF")));
    QStringList const found = mxf.entryList(QDir::Files | QDir::System, QDir::Name).filter(own);
    if (found.isEmpty())
        return QString();
    // The picture names the media when there is one.
    auto const picture = std::find_if(found.begin(), found.end(),
                                      [](QString const& f) { return f.endsWith(QLatin1String("_V01.mxf")); });
    return mxf.filePath(picture != found.end() ? *picture : found.first());
}

bool AvidMediaExporter::outputPresent(QString const& base)
{
    mPresentMedia = mediaUnder(base);
    return !mPresentMedia.isEmpty();
}

bool AvidMediaExporter::outputElsewhere(QString const& base)
{
    return !mediaUnder(base).isEmpty();
}

QString AvidMediaExporter::mediaFolder() const
{
    return mChain ? QString::fromStdString(mChain->mediaFolder()) : QString();
}

bool AvidMediaExporter::preProcessing(SettingsGroup& group)
{
    if (!ZarnImageProcessor::preProcessing(group))
        return false;
    mFirstFrame = true;
    if (!mAudioOnly) {
        try {
            mWriter = std::thread([this] { run(); });
        } catch (std::system_error const& e) {
            setLastError(OutOfMemory);
            setLastErrorReason(QStringLiteral("not enough memory to start the media writer (%1)")
                                   .arg(QString::fromLocal8Bit(e.what())));
            return false;
        }
        return true;
    }
    ExportOutputOptions const options = group.outputOptions ? *group.outputOptions : ExportOutputOptions();
    auto const clip = mTimeline ? mTimeline->getFirstClip() : nullptr;
    MediaFrame const frame = make_mediaframe(clip, group, nullptr, 0, clip ? clip->getIn() : 0, {});
    if (!firstPassTasks(frame, frame.clipFrame, unsigned(options.width), unsigned(options.height)))
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    mWriterDone = true;
    mReady = true;
    return true;
}

bool AvidMediaExporter::firstPassTasks(MediaFrame const& frame, std::int64_t clipFrame, unsigned width,
                                       unsigned height)
{
    if (!readExporterData())
        return false;

    ExportOutputOptions const options =
        frame.settings.outputOptions ? *frame.settings.outputOptions : ExportOutputOptions();
    bool skipped = false;
    QString base;
    bool waited = false;
    for (;;) {
        base = QDir::toNativeSeparators(
            constructFilename(frame, options.folder, options.name.toLower(), skipped, -1));
        if (options.fileCreationMode != 2 || skipped || base.isEmpty())
            break;
        // Skipping is for media that are there: a name another run is still writing is waited for, and
        // then skipped if its media came, or written if that run ended without them.
        QFileInfo const asset(base);
        if (!MediaProcessor::mediaFolderHeld(QFile::encodeName(asset.absolutePath()).toStdString(),
                                             QFile::encodeName(asset.fileName()).toStdString()) &&
            holdName(base)) {
            // The other run may have moved its media into place and let go between the look and the claim.
            skipped = outputPresent(base);
            break;
        }
        if (!waited)
            logPath(Logger::LevelSevere,
                    "Waiting for the run writing %s: the name is skipped once its media are there, and "
                    "written if that run ends without them",
                    base);
        waited = true;
        if (!waitForOtherWriter())
            return false;
    }
    if (!skipped && !base.isEmpty()) {
        // A killed export's working folder goes; when only it held the name, the media keep the name asked.
        QFileInfo const chosen(base);
        QString const asked = chosen.fileName().remove(QRegularExpression(QStringLiteral("_S\\d{3,}$")));
        QString const plain = QDir(chosen.absolutePath()).filePath(asked);
        if (MediaProcessor::removeStaleMediaFolders(QFile::encodeName(chosen.absolutePath()).toStdString(),
                                                    QFile::encodeName(asked).toStdString()) > 0 &&
            plain != base && !QFileInfo::exists(plain) && mediaUnder(plain).isEmpty())
            base = plain;
    }
    if (skipped) {
        setLastErrorPath(mPresentMedia);
        setLastError(SkippingFile);
        return false;
    }
    if (base.isEmpty()) {
        setLastError(InvalidOutputPath);
        return false;
    }
    setArbitraryFilename(base);
    mMediaPath = base;
    logPath(5, "Avid Output Filename: %s", base);

    auto const clip = mTimeline ? mTimeline->getFirstClip() : nullptr;
    QString reel, timecode;
    TimeCode startCode;
    float clipRate = 0;
    if (clip) {
        if (auto const store = clip->getMetadata()) {
            reel = store
                       ->getItem(options.reelIdFormat != 0 ? ClipMetadata::ReelId8Character
                                                           : ClipMetadata::ReelIdFull)
                       .value.toString();
            clipRate = store->getItem(ClipMetadata::Framerate).value.toFloat();
        }
        // The writer reads single-frame labels: the display form pairs frames above 30 per second.
        if (clip->getAbsoluteTimeCode(startCode, long(clipFrame)))
            timecode = startCode.toLabelString();
    }
    // A timeline export's media start at the first exported frame's record time code and run at the
    // timeline's rate.
    if (frame.recordTimeCode && mTimeline) {
        startCode =
            mTimeline->recordTimeCode(static_cast<unsigned long>(std::max<std::int64_t>(0, inPoint())));
        timecode = startCode.toLabelString();
        if (float const rate = mTimeline->getFrameRate(); rate > 0.0f)
            clipRate = rate;
    }
    if (!isEnabled()) {
        Logger::Instance().log(
            4, "Avid::firstPassTasks - Avid exporting has not been enabled or is not available");
        setLastError(InternalError);
        return false;
    }
    // A first clip that keeps no rate of its own runs at its timeline's.
    if (clipRate <= 0.0f && mTimeline)
        clipRate = mTimeline->getFrameRate();
    // Another rate would put the picture out of step with the sound and the time code.
    if (QString const refused = rateRefusal(clipRate); !refused.isEmpty()) {
        Logger::Instance().log(4, "Avid::firstPassTasks - %s", refused.toLocal8Bit().constData());
        setLastError(InvalidSetting);
        setLastErrorReason(refused);
        return false;
    }
    if (!describeJob(width, height, timecode, editRateFor(clipRate), reel, mJobDescription))
        return false;
    // What the media are, for their rows in the folder's ALE.
    mMediaRate = clipRate;
    mMediaStartFrame = timecode.isEmpty() ? 0 : startCode.getFrameNum(clipRate);
    describeColour(mJobDescription, frame.outputTransform, options.videoRange);
    Logger::Instance().log(11, "Avid::firstPassTasks - Compressed Media File: %s",
                           mJobDescription.constData());
    Logger::Instance().log(11, "Avid::firstPassTasks - Output file base name: %s", base.toUtf8().constData());

    try {
        MediaProcessor::ProductVersion const version(6, 0, 0, 0, 1);
        MediaProcessor::UserProductInfo const product{L"Pellix", L"Pellix Pro", L"Release", version,
                                                      L"6f1c2b8e-4d3a-4c7e-9a51-2e8b7d0c9f34"};
        mJob = std::make_unique<MediaProcessor::JobDefinition>();
        mInput =
            mJob->setupSampleBasedPushInput(mJobDescription.constData(), std::size_t(mJobDescription.size()));
        auto const target = mJob->setupFileBasedTarget(product);
        target->assetKind(1);
        target->metaFilePath(base.toStdWString());
        target->pushBackMediaFilePath(base.toStdWString());
        auto policy = std::make_shared<MediaProcessor::FileWritingPolicy>();
        policy->setOptimizeForReadWhileWrite(true);
        policy->setEncodeExpectedDuration(true);
        target->setFileWritingPolicy(policy);
        mSession = MediaProcessor::IOFactory::getInstance().createMediaSession(*mJob);
        mChain = MediaProcessor::IOFactory::getInstance().createChainManager(mSession, product.product);
        mNotifier = std::make_unique<MediaProcessor::AvidEventNotifier>();
        mChain->registerEventNotifier(mNotifier.get(), 600000, 1000);
    } catch (MediaProcessor::Exception const& e) {
        Logger::Instance().log(4, "Avid::firstPassTasks - CreateAmtFile Exception! %ls", e.message().c_str());
        keepFirstError(e.diskFull() ? DiskFull : InvalidSetting);
        return false;
    } catch (std::exception const& e) {
        Logger::Instance().log(4, "Avid::firstPassTasks - CreateAmtFile Exception! %s", e.what());
        setLastError(InvalidSetting);
        return false;
    }
    auto const chain = mChain;
    try {
        startChainThread(chain);
    } catch (std::system_error const& e) {
        QString const why =
            QStringLiteral("the MXF writer could not start (%1)").arg(QString::fromLocal8Bit(e.what()));
        setLastError(OutOfMemory);
        setLastErrorReason(frame.image ? notEnoughMemoryText(frame.exportFrameIndex, *frame.image, why)
                                       : QStringLiteral("not enough memory: ") + why);
        return false;
    }
    mOutputBase = base;
    return true;
}

void AvidMediaExporter::startChainThread(
    std::shared_ptr<MediaProcessor::ChainProcessing::ChainManager> const& chain)
{
    mChainThread = std::thread([this, chain] {
        try {
            runChain(*chain);
        } catch (std::bad_alloc const&) {
            // No memory even to tell what failed.
            setLastErrorReason(QStringLiteral("not enough memory to write the MXF media"));
            keepFirstError(OutOfMemory);
            mChainFailed = true;
            chain->stop();
        }
    });
}

void AvidMediaExporter::runChain(MediaProcessor::ChainProcessing::ChainManager& chain)
{
    try {
        chain.processing();
    } catch (MediaProcessor::Exception const& e) {
        Logger::Instance().log(4, "Avid::firstPassTasks - CreateAmtFile Exception! %ls", e.message().c_str());
        keepFirstError(e.diskFull() ? DiskFull : InvalidSetting);
        mChainFailed = true;
        // Nothing reads the tracks any more: writing to them fails from now on.
        chain.stop();
    } catch (std::exception const& e) {
        Logger::Instance().log(4, "Avid::firstPassTasks - CreateAmtFile Exception! %s", e.what());
        ProcessingError const error = failureOf(e);
        if (error == OutOfMemory)
            setLastErrorReason(QStringLiteral("not enough memory to write the MXF media"));
        keepFirstError(error);
        mChainFailed = true;
        chain.stop();
    }
}

bool AvidMediaExporter::process(MediaFrame const& frame)
{
    std::lock_guard<std::mutex> serial(mProcessMutex);
    if (!frame.image)
        return false;
    frame.image->doPostFitBlits();
    if (mFirstFrame) {
        mFirstFrame = false;
        // Frames may come in any order: the time code is the first exported frame's.
        std::int64_t const firstClipFrame = frame.clipFrame - (frame.exportFrameIndex - inPoint());
        bool const ok = firstPassTasks(frame, firstClipFrame, unsigned(frame.image->getImageWidth()),
                                       unsigned(frame.image->getImageHeight()));
        std::lock_guard<std::mutex> lock(mMutex);
        mReady = ok;
        if (!ok)
            return false;
    }
    std::unique_lock<std::mutex> lock(mMutex);
    // At most 25 frames wait; a further one waits for room, or for the export to stop.
    mRoom.wait(lock, [this] { return int(mPending.size()) < kMaxPendingFrames || mStop; });
    // Once stopped nothing reads the queue, so no frame may wait in it.
    if (!mReady || mStop)
        return false;
    ++mFramesSent;
    mPending.push_back({frame.exportFrameIndex, frame.image, false});
    Logger::Instance().log(11, "Avid:: Image Buffer Size: %d", int(mPending.size()));
    mArrival.notify_one();
    return true;
}

void AvidMediaExporter::run()
{
    // The writer's thread ends for want of memory as for any other failure: the export stops and says so.
    try {
        writeFrames();
    } catch (std::bad_alloc const&) {
        setLastErrorReason(QStringLiteral("not enough memory to write the DNx media"));
        keepFirstError(OutOfMemory);
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
        mRoom.notify_all();
        mWriterFinished.notify_all();
    }
}

void AvidMediaExporter::writeFrames()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mArrival.wait(lock, [this] { return mInOutSet || mStop; });
    mNextFrame = mInPoint;
    int timeouts = 0;
    int skipped = 0;
    while (mNextFrame <= mOutPoint && !mStop) {
        auto const found =
            std::find_if(mPending.begin(), mPending.end(), [this](ImageProcessingData const& r) {
                return r.frameNumber == mNextFrame && !r.inUse;
            });
        if (found == mPending.end()) {
            if (mArrival.wait_for(lock, mArrivalWait) == std::cv_status::timeout && mGivesUpFrames &&
                ++timeouts >= kGiveUpWaits) {
                // This frame is replaced by a repetition of the next one written; the next frame gets its
                // own full wait.
                ++mNextFrame;
                ++skipped;
                timeouts = 0;
            }
            continue;
        }
        found->inUse = true;
        ++mNextFrame;
        timeouts = 0;
        std::int64_t const number = found->frameNumber;
        lock.unlock();
        bool ok = true;
        for (int copy = 0; copy <= skipped && ok; ++copy) {
            ok = processFrame(*found, copy == skipped);
            if (ok)
                Logger::Instance().log(9, "%s : %d", mOutputBase.toLocal8Bit().constData(), int(number));
        }
        skipped = 0;
        lock.lock();
        mPending.erase(found);
        if (ok)
            ++mFramesWritten;
        mRoom.notify_all();
        lock.unlock();
        if (!ok)
            Logger::Instance().log(9, "%s : %d - Processing FAILED", mOutputBase.toLocal8Bit().constData(),
                                   int(number));
        if (ExportJob* job = exportJob()) {
            job->bufferComplete(int(number), ok);
            job->processingComplete(int(number), ok);
        }
        lock.lock();
        if (!ok) {
            mStop = true;
            keepFirstError(InternalError);
            mRoom.notify_all();
            mWriterFinished.notify_all();
            return;
        }
    }
    if (mNextFrame > mOutPoint)
        mWriterDone = true;
    mStop = true;
    mRoom.notify_all();
    mWriterFinished.notify_all();
}

ZarnImageProcessor::ProcessingError AvidMediaExporter::failureOf(std::exception const& failure)
{
    if (dynamic_cast<std::bad_alloc const*>(&failure))
        return OutOfMemory;
    auto const* library = dynamic_cast<MediaProcessor::Exception const*>(&failure);
    return library && library->diskFull() ? DiskFull : InvalidSetting;
}

void AvidMediaExporter::keepFirstError(ProcessingError error)
{
    // The writer's and the library's threads fail in turn after one cause: the cause is what counts.
    if (error == DiskFull)
        setLastErrorPath(mMediaPath);
    std::int32_t none = NoError;
    mLastError.compare_exchange_strong(none, error);
}

bool AvidMediaExporter::processFrame(ImageProcessingData& record, bool last)
{
    try {
        auto const size = std::size_t(record.image ? record.image->getImageBufferSize() : 0);
        auto const* pixels = record.image ? record.image->getImageBuffer() : nullptr;
        if (!pixels || size == 0)
            throw std::runtime_error("frame without pixels");
        pushSample(0, pixels, size);
    } catch (MediaProcessor::Exception const& e) {
        Logger::Instance().log(4, "Avid::ProcessFrame - WriteAmtTrackSample Exception! %s", e.what());
        keepFirstError(e.diskFull() ? DiskFull : InvalidSetting);
        return false;
    } catch (std::bad_alloc const&) {
        Logger::Instance().log(4, "Avid::ProcessFrame - no memory for frame %d", int(record.frameNumber));
        if (record.image)
            setLastErrorReason(notEnoughMemoryText(record.frameNumber, *record.image));
        keepFirstError(OutOfMemory);
        return false;
    } catch (std::exception const& e) {
        Logger::Instance().log(4, "Avid::ProcessFrame - WriteAmtTrackSample Exception! %s", e.what());
        keepFirstError(InvalidSetting);
        return false;
    }
    // The pixels may go once their last copy is with the library.
    if (last)
        record.image.reset();
    return true;
}

void AvidMediaExporter::finishChain()
{
    if (mInput) {
        // Every track ends, so the chain finishes its files even when the sound did not all arrive.
        for (std::size_t t = 0; t < mInput->trackCount(); ++t)
            mInput->track(t).end();
    }
    if (mChainThread.joinable())
        mChainThread.join();
}

void AvidMediaExporter::stopAll()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mRoom.notify_all();
    mArrival.notify_all();
    mWriterFinished.notify_all();
    if (mWriter.joinable())
        mWriter.join();
    if (mChain)
        mChain->stop();
    if (mChainThread.joinable())
        mChainThread.join();
    if (isCancelled() && !mFinished) {
        // A cancelled export leaves no partial media; the folder is the library's own.
        QString const folder = mediaFolder();
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }
}

void AvidMediaExporter::cancel()
{
    ZarnImageProcessor::cancel();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mRoom.notify_all();
    mArrival.notify_all();
}

bool AvidMediaExporter::postProcessing(SettingsGroup& group)
{
    ZarnImageProcessor::postProcessing(group);
    mArrival.notify_all();
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mWriterFinished.wait_for(lock, std::chrono::seconds(8), [this] { return mWriterDone || mStop; });
        mStop = true;
    }
    mRoom.notify_all();
    mArrival.notify_all();
    if (mWriter.joinable())
        mWriter.join();
    if (isCancelled()) {
        stopAll();
        return false;
    }
    bool ready = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ready = mReady;
    }
    if (!ready)
        return true;
    try {
        exportAudio();
        finishChain();
    } catch (std::exception const& e) {
        Logger::Instance().log(4, "Avid::postProcessing - exportAudio Exception! %s", e.what());
        keepFirstError(failureOf(e));
        finishChain();
        return false;
    }
    // Media the library could not finish are not passed off as an export.
    if (mChainFailed)
        return false;
    return buildFolders(group);
}

namespace {

// The tracks a media file holds, from the name the library gave it: "_V01" picture, "_A02" the second sound.
QString mediaTracks(QString const& stem)
{
    static QRegularExpression const track(QStringLiteral("_([VA])(\\d+)$"));
    QRegularExpressionMatch const match = track.match(stem);
    if (!match.hasMatch())
        return QStringLiteral("V");
    return match.captured(1) == QLatin1String("V") ? QStringLiteral("V")
                                                    : QStringLiteral("A%1").arg(match.captured(2).toInt());
}

} // namespace

bool AvidMediaExporter::buildFolders(SettingsGroup const& group)
{
    QString const source = mediaFolder();
    if (source.isEmpty() || !QFileInfo(source).isDir()) {
        Logger::Instance().log(
            4,
            "%s::postProcessing - Could not create Avid Media File Structure - Source folder not "
            "present.",
            className());
        return false;
    }
    QString const parent = QFileInfo(mOutputBase).absolutePath();
    ExportOutputOptions const options = group.outputOptions ? *group.outputOptions : ExportOutputOptions();
    QString const name = QFileInfo(mOutputBase).fileName();
    // Media that took a name of their own in the unique mode: their row names them.
    QRegularExpressionMatch const unique = QRegularExpression(QStringLiteral("_S\\d{3,}$")).match(name);
    QString const suffix = unique.hasMatch() ? unique.captured() : QString();

    // Why the media got no row in the folder's ALE file, and that file.
    QString aleRefused, aleFile;
    if (auto const clip = mTimeline ? mTimeline->getFirstClip() : nullptr) {
        QString const ale = QDir(parent).filePath(QStringLiteral("AvidExport.ale"));
        setArbitraryFilename(ale);
        int channels = std::min<int>(std::popcount(std::uint32_t(clip->audio_channel_mask())),
                                     int(clip->audio_channel_count()));
        unsigned mask = 0;
        if (auto const audio = clip->getBaseAudio()) {
            mask = unsigned(audio->getPlaybackAudioChannelMask());
            channels += std::popcount(std::uint32_t(mask));
        }
        auto const aleOptions = boost::make_shared<ExportOutputOptions>(options);
        // The row logs the clip at its own rate, whatever rate the timeline's media run at.
        float const rate = float(clip->frame_rate().fps);
        bool saved = false;
        Avid::AleRowResult row;
        // A link of that name leads to a file that is not the folder's list: no row goes into it.
        if (QFileInfo(ale).isSymLink())
            aleRefused =
                QStringLiteral("%1 is a link, not this folder's ALE file").arg(QDir::toNativeSeparators(ale));
        else if (auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
                 stereo && clip->getClipType() == 3)
            saved =
                Avid::saveAle3D(ale, stereo, aleOptions, channels, mExternalAudio, mask, rate, suffix, &row);
        else {
            // A row for every file written, each of its own track, at the media's rate and from their
            // start: the list describes the media, not the first clip of the timeline they were made of.
            saved = true;
            for (QFileInfo const& file :
                 QDir(source).entryInfoList({QStringLiteral("*.mxf")}, QDir::Files | QDir::NoSymLinks,
                                            QDir::Name)) {
                Avid::MediaFile media;
                media.fileName = file.fileName();
                media.tracks = mediaTracks(file.completeBaseName());
                media.rate = mMediaRate > 0.0f ? mMediaRate : rate;
                media.startFrame = mMediaStartFrame;
                media.frames = std::max<std::int64_t>(0, std::int64_t(outPoint()) - inPoint() + 1);
                if (!Avid::saveMediaAle(ale, clip, clip->getMetadata(), aleOptions, suffix, media,
                                        mExternalAudio, mask, &row)) {
                    saved = false;
                    break;
                }
                if (!row.otherRate.isEmpty())
                    Logger::Instance().log(Logger::LevelSevere, "%s",
                                           QStringLiteral("The media's row went into %1: %2")
                                               .arg(QDir::toNativeSeparators(row.path), row.otherRate)
                                               .toLocal8Bit()
                                               .constData());
                row.otherRate.clear();
            }
        }
        if (!saved && aleRefused.isEmpty())
            aleRefused = row.refusal.isEmpty()
                             ? QStringLiteral("%1 could not be written").arg(QDir::toNativeSeparators(ale))
                             : row.refusal;
        aleFile = row.path.isEmpty() ? ale : row.path;
        if (saved && !row.otherRate.isEmpty())
            Logger::Instance().log(Logger::LevelSevere, "%s",
                                   QStringLiteral("The media's row went into %1: %2")
                                       .arg(QDir::toNativeSeparators(aleFile), row.otherRate)
                                       .toLocal8Bit()
                                       .constData());
    }

    QString const mxf = QDir(parent).filePath(QStringLiteral("MXF"));
    if (!QDir().mkpath(mxf)) {
        Logger::Instance().log(4, "%s::postProcessing - Could not create output MXF folder.", className());
        return false;
    }
    for (QFileInfo const& file :
         QDir(source).entryInfoList({QStringLiteral("*.mxf")}, QDir::Files | QDir::NoSymLinks)) {
        QString const target = QDir(mxf).filePath(file.fileName());
        if (QFileInfo const old(target); old.exists() || old.isSymLink()) {
            if (!QFile::remove(target)) {
                Logger::Instance().log(4, "%s::postProcessing - remove old mxf Failed %s.", className(),
                                       QDir::toNativeSeparators(target).toLocal8Bit().constData());
                return false;
            }
            logPath(Logger::LevelSevere, "Replaced %s: the new media have its name", target);
        }
        if (QFile::rename(file.absoluteFilePath(), target))
            continue;
        if (!QFile::copy(file.absoluteFilePath(), target)) {
            Logger::Instance().log(4, "%s::postProcessing - Copy Failed %s to %s.", className(),
                                   file.absoluteFilePath().toLocal8Bit().constData(),
                                   target.toLocal8Bit().constData());
            return false;
        }
        if (!QFile::remove(file.absoluteFilePath())) {
            Logger::Instance().log(
                4, "%s::postProcessing - remove Failed %s.", className(),
                QDir::toNativeSeparators(file.absoluteFilePath()).toLocal8Bit().constData());
            return false;
        }
    }

    // No composition is written here; one that is there goes to the AAF folder.
    QString const aafFile = QDir(source).filePath(QStringLiteral("%1.AAF").arg(name));
    if (QFileInfo::exists(aafFile)) {
        QString const aaf = QDir(parent).filePath(QStringLiteral("AAF"));
        if (!QDir().mkpath(aaf)) {
            Logger::Instance().log(4, "%s::postProcessing - Could not create output AAF folder.",
                                   className());
            return false;
        }
        QString const target = QDir(aaf).filePath(QStringLiteral("%1.AAF").arg(name));
        if (QFileInfo::exists(target) && !QFile::remove(target)) {
            Logger::Instance().log(4, "%s::postProcessing - remove old aaf file Failed %s.", className(),
                                   QDir::toNativeSeparators(target).toLocal8Bit().constData());
            return false;
        }
        if (!QFile::rename(aafFile, target) && QFile::copy(aafFile, target))
            QFile::remove(aafFile);
    }

    QFile::remove(QDir(source).filePath(QStringLiteral("%1.XML").arg(name)));
    // The folder is the one the library made for this export; links in it are removed, not followed.
    if (!QDir(source).removeRecursively()) {
        Logger::Instance().log(4, "%s::postProcessing - Could not delete temporary folder.", className());
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReady = false;
        mFinished = true;
    }
    if (aleRefused.isEmpty())
        return true;
    // The media are in place but the list that should name them has no row for them: the run says so, and
    // a file that is not ours is left as it is.
    QString const why = QStringLiteral("the media got no row in the ALE: %1; they are in %2")
                            .arg(aleRefused, QDir::toNativeSeparators(mxf));
    Logger::Instance().log(Logger::LevelSevere, "%s", why.toLocal8Bit().constData());
    setLastError(UnableToSave);
    setLastErrorPath(aleFile);
    setLastErrorReason(why);
    return false;
}
