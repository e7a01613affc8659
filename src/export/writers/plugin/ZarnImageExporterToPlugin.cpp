/*
 * Drives an export plug-in through one export. preProcessing describes the job and its tracks to
 * the plug-in and then starts a worker thread; process queues frames by export index, and the
 * worker takes them out by rising index, prepares each one's audio and makes the plug-in calls.
 * postProcessing lets the queue run empty before it finishes the export, while cancel and the
 * destructor stop the worker and leave queued frames undelivered. The queue and its flags are
 * shared under mQueueMutex; the plug-in's frame calls run with that mutex released.
 */
#include "export/writers/plugin/ZarnImageExporterToPlugin.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "core/Logger.h"
#include "core/XmlNesting.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/formats/tokens/MetadataStringBuilder.h"
#include "export/jobs/ExportJob.h"
#include "export/writers/TimelineTrackAudio.h"
#include "frames/TovaZarnImage.h"
#include "playback/AudioFrameRate.h"
#include "playback/AudioStreamBuilder.h"
#include "prefs/PluginManager.h"
#include "time/FrameSampleRule.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace {

std::string localPluginDirectory()
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/Plugins/")).toStdString();
}

std::string systemPluginDirectory()
{
    return (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Plugins/"))
        .toStdString();
}

} // namespace

// Called by the plug-in through the callback given in the export description. The path down to the
// exporter takes no queue lock, so the plug-in may call it from inside a frame call.
std::string ZarnImageExporterToPlugin::PluginExportUtils::getMetadata(std::string const& token, std::int64_t frame)
{
    return mExporter->getMetadata(token, frame);
}

ZarnImageExporterToPlugin::ZarnImageExporterToPlugin(std::string const& pluginId, std::shared_ptr<PluginManager> manager)
    : mManager(std::move(manager)), mUtils(std::make_unique<PluginExportUtils>(this))
{
    // A manager passed in is used as it stands, with no folders loaded here. Otherwise the local
    // folder is loaded before the system one, and the system folder becomes the install folder.
    if (!mManager) {
        mManager = std::make_shared<PluginManager>();
        bool newer = false, update = false;
        mManager->loadAll(localPluginDirectory(), newer, update);
        mManager->loadAll(systemPluginDirectory(), newer, update);
        mManager->setPluginInstallFolder(systemPluginDirectory());
    }
    std::vector<std::string> ids;
    mManager->getPluginIds(ids);
    for (std::string const& id : ids) {
        if (id != pluginId)
            continue;
        mFound = true;
        mPluginId = id;
        // mFound only says that the id is known. The pointer is not tested here, so the later
        // steps check both mFound and mProcessor.
        mProcessor = mManager->createExportProcessor(id);
        break;
    }
}

ZarnImageExporterToPlugin::~ZarnImageExporterToPlugin()
{
    // The worker has to be joined before the processor is destroyed, since it may be in the middle
    // of a plug-in call. mUtils, which the plug-in holds as its callback, is a member and so
    // outlives this body.
    stopWorker();
    if (mProcessor)
        mManager->destroyExportProcessor(mPluginId, mProcessor);
}

void ZarnImageExporterToPlugin::setAudioChannelMask(std::uint64_t mask)
{
    mAudioTrackMask = mask;
    long const tracks = mTimeline ? mTimeline->numExportAudioTracks() : 0;
    mChannelCount = TIMELINE::CountChannelsByMask(mask, std::uint64_t(std::clamp<long>(tracks, 0, 64)));
}

std::string ZarnImageExporterToPlugin::getPluginName() const
{
    auto const data = mManager ? mManager->getPluginData(mPluginId) : nullptr;
    return data ? data->name : std::string();
}

// Gives an empty string when there is no timeline or no clip at that frame. The timeline frame is
// turned into the clip's own frame first, and a negative clip frame is read as 0.
std::string ZarnImageExporterToPlugin::getMetadata(std::string const& token, std::int64_t frame) const
{
    if (!mTimeline)
        return {};
    // The clip shown there, read at its own frame.
    CLIP::frame_t const shown = mTimeline->getVideoClipFrame(long(frame));
    auto const& clip = shown.source;
    if (!clip)
        return {};
    // The black clip gets a fixed answer for these two tokens; its other tokens go through the
    // builder like those of any clip.
    if (clip == mTimeline->getBlackClip() && (token == "|image color space|" || token == "|image gamma space|"))
        return "REC 709";
    return MetadataStringBuilder::expandString2(
        token, clip, static_cast<unsigned long>(std::max<std::int64_t>(0, shown.clipFrame)), 0, 0);
}

// Looks at all clips of the timeline, not just those on tracks chosen by the mask. A clip of type
// 4 without base audio counts as a mismatch, and having no timeline counts as a match.
bool ZarnImageExporterToPlugin::checkAudioSampleRate(std::uint64_t rate) const
{
    if (!mTimeline)
        return true;
    for (auto const& clip : mTimeline->getAllClips()) {
        if (!clip || clip->getClipType() != 4)
            continue;
        auto const audio = clip->getBaseAudio();
        if (!audio || audio->audio_sample_rate() != rate)
            return false;
    }
    return true;
}

void ZarnImageExporterToPlugin::readExporterData()
{
    QDomDocument document;
    if (!XmlNesting::setContent(document, QString::fromStdString(mExporterData), false)) {
        Logger::Instance().log(11, "Error loading xml document");
        return;
    }
    QDomElement const fields = document.documentElement().firstChildElement(QStringLiteral("Fields"));
    for (QDomElement field = fields.firstChildElement(QStringLiteral("Field")); !field.isNull();
         field = field.nextSiblingElement(QStringLiteral("Field"))) {
        // The option is stored the other way round: "true" means uncompressed, and any other text,
        // or a missing Value, means compressed. With no such field, or with XML that cannot be
        // read, mCompressedAudio keeps the value it had.
        if (field.firstChildElement(QStringLiteral("Name")).text() == QLatin1String("uncompressedOption"))
            mCompressedAudio = field.firstChildElement(QStringLiteral("Value")).text() != QLatin1String("true");
    }
}

bool ZarnImageExporterToPlugin::preProcessing(SettingsGroup& group)
{
    if (!mFound || !mProcessor || !ZarnImageProcessor::preProcessing(group))
        return false;
    // Has to come before the audio set-up below, because mCompressedAudio decides both the sample
    // format and the bytes per sample.
    readExporterData();
    ExportOutputOptions const options = group.outputOptions ? *group.outputOptions : ExportOutputOptions();
    QString name;
    QString folder = constructFolder(options.folder, options.name, name);
    if (folder.isEmpty()) {
        Logger::Instance().log(1, "%s", "Unable to create output directory.");
        setLastError(InvalidOutputPath);
        return false;
    }
    folder = QDir::toNativeSeparators(folder) + QLatin1Char('/');
    Logger::Instance().log(11, "Exporting to: %s", folder.toLocal8Bit().constData());

    // The sign-extended format takes 4 bytes a sample and the plain one 3. The same choice is made
    // again for the buffer size here and in prepareAudioBuffer, so the three must change together.
    mAudioFormat = mCompressedAudio ? AudioStreamBuilder::Format24LESignExtended : AudioStreamBuilder::Format24LE;
    if (mTimeline) {
        TIMELINE::FrameRate const rate = audioFrameRate(mTimeline->getFrameRateEx());
        mFrameRate = rate.toDouble();
        // The most samples any frame holds; each frame holds the frame rule's own count.
        mSamplesPerFrame = mFrameRate > 0 ? std::uint64_t(std::ceil(double(kSampleRate) / mFrameRate)) : 0;
        // For example, 30000/1001 frames a second gives 1601.6 samples, rounded up to 1602; with
        // two channels that is 9612 bytes at 3 bytes a sample, or 12816 at 4.
        mAudioBufferSize = mChannelCount * mSamplesPerFrame * (mCompressedAudio ? 4 : 3);
        mAudioBuffer.assign(mAudioBufferSize, 0);
        mAudioBuilder = std::make_unique<AudioStreamBuilder>();
    }

    ZARN::PluginExportDescription description;
    description.outputFolder = folder.toStdString();
    description.outputName = name.toStdString();
    description.settings = mExporterData;
    description.settingsLength = mExporterData.size();
    description.frameRate = float(mFrameRate);
    description.callback = mUtils.get();
    std::int32_t status = 1;
    try {
        status = mProcessor->initializeExport(description);
        if (status != 0) {
            Logger::Instance().log(1, "Error initializing export: %d", int(status));
            if (ExportJob* job = exportJob())
                job->setDescription(QStringLiteral("Error initializing export: %1").arg(status));
            return false;
        }
        // With no channels the plug-in gets no audio track, and the sample rates of the clips are
        // not checked.
        if (mChannelCount != 0) {
            if (!checkAudioSampleRate(kSampleRate)) {
                Logger::Instance().log(1, "Audio sample rate mismatch.");
                setLastError(InvalidAudioSampleRate);
                return false;
            }
            ZARN::PluginAudioTrackDescription audio;
            audio.samplesPerFrame = mSamplesPerFrame;
            audio.channelCount = mChannelCount;
            audio.compressed = mCompressedAudio;
            status = mProcessor->addAudioTrack(audio);
            if (status != 0) {
                Logger::Instance().log(1, "Error adding Audio Track: %d", int(status));
                // Only statuses 3 and 2 are turned into an error of their own; any other failure
                // is just logged.
                if (status == 3)
                    setLastError(InvalidAudioSampleRate);
                else if (status == 2)
                    setLastError(InvalidChannelCount);
                return false;
            }
        }
        auto const type = ZarnImage::PixelType(options.exportPixelType);
        mVideo = ZARN::PluginVideoTrackDescription();
        mVideo.width = options.width;
        mVideo.height = options.height;
        mVideo.channels = std::int32_t(ZarnImage::getNumChannels(type));
        mVideo.bytesPerChannel = std::int32_t(ZarnImage::getBytesPerChannel(type));
        // The cast on the first factor makes the whole product 64-bit. Four channels of 4 bytes at
        // 16384 by 8640 come to 2264924160 bytes, more than a 32-bit int can hold.
        mVideo.frameBytes = std::int64_t(mVideo.channels) * mVideo.bytesPerChannel * mVideo.width * mVideo.height;
        status = mProcessor->addVideoTrack(mVideo);
        if (status != 0) {
            Logger::Instance().log(1, "Error adding Video Track: %d", int(status));
            if (ExportJob* job = exportJob())
                job->setDescription(QStringLiteral("Error adding Video Track: %1").arg(status));
            return false;
        }
    } catch (...) {
        // A plug-in's failure ends its export, never the program.
        Logger::Instance().log(1, "Error initializing export: plug-in %s failed", mPluginId.c_str());
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        mStop = false;
        mEndOfInput = false;
        mFailed = false;
        // Delivery starts at export index 0, so indices have to count up from 0. A gap holds back
        // the frames after it until the end of input is announced.
        mNextFrame = 0;
        mQueue.clear();
    }
    // Started last, so that none of the failure returns above leaves a thread running. The thread
    // uses this object and must be joined before the object goes away.
    mWorker = std::thread([this] { PluginProcessThread(); });
    return true;
}

// True means queued, not processed. A plug-in failure shows up as false from a later call, or from
// postProcessing.
bool ZarnImageExporterToPlugin::process(MediaFrame const& frame)
{
    if (!mFound || !mProcessor)
        return false;
    if (frame.image)
        frame.image->doPostFitBlits();
    std::unique_lock<std::mutex> lock(mQueueMutex);
    // Holds the caller back while more than kQueueLimit frames are queued. A failure or a stop
    // also ends the wait, so a blocked caller is let go when the worker gives up or the export is
    // cancelled.
    mDone.wait(lock, [this] { return std::int64_t(mQueue.size()) <= kQueueLimit || mFailed || mStop; });
    if (mFailed || mStop)
        return false;
    // The map sorts by index, so frames may arrive out of order. A second frame with an index
    // still in the queue is dropped and the first one kept.
    mQueue.emplace(frame.exportFrameIndex, frame);
    mQueued.notify_all();
    return true;
}

void ZarnImageExporterToPlugin::PluginProcessThread()
{
    std::unique_lock<std::mutex> lock(mQueueMutex);
    while (!mStop) {
        auto next = mQueue.find(mNextFrame);
        // Once no more frames come, a missing index is passed over: what is queued goes on in order.
        if (next == mQueue.end() && mEndOfInput && !mQueue.empty())
            next = mQueue.begin();
        // Example: with 5 and 7 queued and input ended, 5 goes out, 6 is passed over, 7 follows
        // and mNextFrame becomes 8. The loop ends when the queue is empty too.
        if (next == mQueue.end()) {
            if (mEndOfInput) {
                mStop = true;
                break;
            }
            mQueued.wait(lock, [this] { return mStop || mEndOfInput || mQueue.count(mNextFrame) > 0; });
            continue;
        }
        // The frame is copied out because its queue entry is erased before the lock is released.
        // Callers can then add frames during the slow plug-in call.
        MediaFrame const frame = next->second;
        mNextFrame = next->first + 1;
        mQueue.erase(next);
        lock.unlock();
        bool const ok = plugin_process(frame);
        lock.lock();
        if (!ok) {
            mFailed = true;
            Logger::Instance().log(4, "Plugin %s failed to process frame %d", mPluginId.c_str(),
                                   int(frame.exportFrameIndex));
            mStop = true;
        }
        mDone.notify_all();
    }
    mDone.notify_all();
}

// Runs on the worker without the queue lock. mAudioBuffer and mAudioBuilder need no lock, since
// after preProcessing only this thread uses them.
bool ZarnImageExporterToPlugin::plugin_process(MediaFrame const& frame)
{
    std::int64_t const index = frame.exportFrameIndex;
    auto tell = [this, index](bool ok) {
        if (ExportJob* job = exportJob()) {
            job->bufferComplete(int(index), ok);
            job->processingComplete(int(index), ok);
        }
    };
    // The plug-in reads frameBytes from the pixels: a smaller image is not handed over.
    if (!frame.image || !frame.image->getImageBuffer() ||
        std::int64_t(frame.image->getImageBufferSize()) < mVideo.frameBytes) {
        Logger::Instance().log(4, "ZarnImageExporterToPlugin - Frame: %d has an invalid TovaImage!", int(index));
        Logger::Instance().log(9, "%s - Processing FAILED", mPluginId.c_str());
        tell(false);
        return false;
    }
    std::uint64_t audioBytes = 0;
    bool const audio = mTimeline && mAudioBuilder && mChannelCount != 0 && prepareAudioBuffer(index, audioBytes);
    ZARN::PluginFrameRecord record;
    // sourceFrame is the frame number within the clip, while audioPosition is counted in samples
    // from the export index.
    record.sourceFrame = frame.clipFrame;
    record.pixels = frame.image->getImageBuffer();
    record.audioPosition = TIMELINE::sampleOfFrame(index, kSampleRate, TIMELINE::FrameRate::fromFloat(float(mFrameRate)));
    // Points into mAudioBuffer, which the next frame overwrites, so the plug-in has to copy any
    // sound it wants to keep longer.
    record.audioData = audio ? mAudioBuffer.data() : nullptr;
    record.audioBytes = audio ? std::int64_t(audioBytes) : 0;
    // Names the call under way for the log line in the catch block; submitAudio is logged under
    // "process".
    char const* step = "beginFrame";
    try {
        if (mProcessor->beginFrame(index) != 0) {
            Logger::Instance().log(3, "Unhandle exception in ZarnImageExporterToPlugin::beginFrame. %s", mPluginId.c_str());
            tell(false);
            return false;
        }
        step = "submitVideo";
        if (mProcessor->submitVideo(record, 0) != 0) {
            Logger::Instance().log(3, "Unhandle exception in ZarnImageExporterToPlugin::submitVideo. %s", mPluginId.c_str());
            tell(false);
            return false;
        }
        step = "process";
        // Once an audio track exists this is called for every frame that gets this far, with a
        // null pointer and 0 bytes when no audio could be prepared.
        if (mChannelCount != 0)
            mProcessor->submitAudio(record.audioPosition, record.audioData, record.audioBytes, 0);
        std::int32_t const status = mProcessor->process();
        tell(true);
        return status == 0;
    } catch (...) {
        Logger::Instance().log(3, "Unhandle exception in ZarnImageExporterToPlugin::%s. %s", step, mPluginId.c_str());
        tell(false);
        return false;
    }
}

bool ZarnImageExporterToPlugin::prepareAudioBuffer(std::int64_t frame, std::uint64_t& bytes)
{
    TIMELINE::FrameRate const rate = audioFrameRate(mTimeline->getFrameRateEx());
    // Returning false does not fail the frame: its picture still goes to the plug-in, without
    // sound.
    if (std::fabs(rate.toDouble()) <= 1e-12 || !rate.isValid()) {
        Logger::Instance().log(3, "ExportAudioTimeline: Unable to export timeline - Invalid Timeline Framerate");
        return false;
    }
    // Each frame holds the frame rule's samples, so the sound keeps to the picture.
    auto const samples = std::uint64_t(TIMELINE::samplesInFrame(frame, kSampleRate, rate));
    // The sample count can differ from frame to frame, so the size is worked out anew and held to
    // the buffer. A frame of 1601 samples in two channels at 3 bytes uses 9606 of 9612 bytes.
    bytes = std::min<std::uint64_t>(samples * mChannelCount * (mCompressedAudio ? 4 : 3), mAudioBuffer.size());
    std::fill(mAudioBuffer.begin(), mAudioBuffer.end(), 0);
    mAudioBuilder->startSetup(AudioStreamBuilder::AudioBufferFormat(mAudioFormat), kSampleRate, mChannelCount);
    QList<TIMELINE::TrackPtr> const tracks = mTimeline->getTracks();
    int const audioIndex = std::max(0, mTimeline->audioTrackIdx());
    // Mask bit 0 stands for the first audio track. With audioIndex 3 and mask 5, tracks 3 and 5
    // are added. The limit of 64 keeps the shift within the mask's width.
    for (int t = audioIndex; t < tracks.size() && t - audioIndex < 64; ++t) {
        if (mAudioTrackMask & (std::uint64_t(1) << (t - audioIndex)))
            addTimelineTrackSource(*mAudioBuilder, *tracks[t], frame, 1, kSampleRate, rate);
    }
    // If the builder fails, the zeros filled in above stay, so the frame goes out as silence and
    // still counts as prepared.
    if (mAudioBuilder->finalizeSetup() && mAudioBuilder->LoadBufferFromSource())
        mAudioBuilder->copyToCharBuffer(mAudioBuffer.data(), bytes);
    return true;
}

// A frame already with the plug-in is finished first, as the join waits for it. Can be called
// again or with no worker running, but not from the worker itself, which cannot join itself.
void ZarnImageExporterToPlugin::stopWorker()
{
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        mStop = true;
        mEndOfInput = true;
    }
    mQueued.notify_all();
    mDone.notify_all();
    if (mWorker.joinable())
        mWorker.join();
}

bool ZarnImageExporterToPlugin::postProcessing(SettingsGroup& group)
{
    if (!mFound || !mProcessor || !ZarnImageProcessor::postProcessing(group))
        return false;
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        // Only the end of input is set, not mStop, so the worker still delivers what is queued.
        // finishExport must wait for the join, or frames could reach the plug-in after it.
        mEndOfInput = true;
    }
    mQueued.notify_all();
    if (mWorker.joinable())
        mWorker.join();
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        if (mFailed)
            return false;
    }
    std::map<std::string, std::string> settings;
    for (auto const& [key, value] : group.extraSettings)
        settings.emplace(key.toStdString(), value.toStdString());
    try {
        std::int32_t const status = mProcessor->finishExport(settings);
        if (status == 0)
            return true;
        Logger::Instance().log(3, "Error in finishExport ZarnImageExporterToPlugin::postProcessing. %d, %s", int(status),
                               mPluginId.c_str());
    } catch (...) {
        Logger::Instance().log(3, "Unhandle exception in ZarnImageExporterToPlugin::postProcessing. %s", mPluginId.c_str());
    }
    return false;
}

// The worker is joined before cancelExport, so the plug-in is not told to cancel while a frame
// call is running. An exception from the plug-in is logged and goes no further.
void ZarnImageExporterToPlugin::cancel()
{
    ZarnImageProcessor::cancel();
    stopWorker();
    if (mProcessor) {
        try {
            mProcessor->cancelExport();
        } catch (...) {
            Logger::Instance().log(3, "Unhandle exception in ZarnImageExporterToPlugin::cancel. %s", mPluginId.c_str());
        }
    }
}
