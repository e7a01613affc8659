#include "export/writers/avid/ZarnImageExporterToAvidDNX.h"

#include "audio/AudioFrameRate.h"
#include "audio/AudioStreamBuilder.h"
#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/ClipMetadataStore.h"
#include "clip/TovaZarnImage.h"
#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "export/formats/AleWriter.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/ExportJob.h"
#include "export/jobs/MediaFrame.h"
#include "export/writers/TimelineTrackAudio.h"
#include "export/writers/avid/AvidEventNotifier.h"
#include "platform/avid/ChainManager.h"
#include "timeline/FrameSampleRule.h"
#include "timeline/TimeCode.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <boost/make_shared.hpp>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

namespace aviddnx {

namespace {

std::atomic<bool> avidEnabled{false};

constexpr char const* kClass = "ZarnImageExporterToAvidDNX";

void logPath(int level, char const* format, QString const& path)
{
    Logger::Instance().log(level, format, QDir::toNativeSeparators(path).toLocal8Bit().constData());
}

// A property's text read as a number: 0 when it is empty or no number, with the message the format asks.
double numberProperty(ExportFormatExporterData const& data, QString const& key, bool isInteger)
{
    QString const text = data.getProperty(key).toString().trimmed();
    bool ok = false;
    double const value = isInteger ? double(text.toULong(&ok)) : text.toDouble(&ok);
    if (text.isEmpty() || !ok) {
        Logger::Instance().log(3, "Error determining Avid DNxHR properties.");
        return 0;
    }
    return value;
}

} // namespace

ZarnImageExporterToAvidDNX::ZarnImageExporterToAvidDNX() = default;

ZarnImageExporterToAvidDNX::~ZarnImageExporterToAvidDNX()
{
    ZarnImageProcessor::cancel();
    stopAll();
}

bool ZarnImageExporterToAvidDNX::EnableAvid()
{
    // The templates are found beside the program, so the working folder stays as it is.
    avidEnabled = true;
    return true;
}

QString ZarnImageExporterToAvidDNX::templatePath()
{
    return ZarnApplication::appResourcesPath() + QStringLiteral("/avid/avidTemplate.xml");
}

unsigned long ZarnImageExporterToAvidDNX::getCodecType(QString const& exporterData)
{
    ExportFormatExporterData data(QStringLiteral("AVIDDNX"));
    if (!data.setContent(exporterData))
        return 0;
    bool ok = false;
    unsigned long const codec = data.getProperty(QStringLiteral("Codec")).toString().trimmed().toULong(&ok);
    return ok ? codec : 0;
}

ZarnImageExporterToAvidDNX::EditRate ZarnImageExporterToAvidDNX::editRateFor(float r)
{
    if (r < 24)
        return {"24000", "1001"};
    if (r < 25)
        return {"24000", "1000"};
    if (r < 29.8f)
        return {"25000", "1000"};
    if (r < 30)
        return {"30000", "1001"};
    if (r < 50)
        return {"30000", "1000"};
    // 59.94 is its own rate, not 50.
    if (r < 59.9f)
        return {"50000", "1000"};
    if (r < 60)
        return {"60000", "1001"};
    return {"60000", "1000"};
}

bool ZarnImageExporterToAvidDNX::codecLayout(unsigned long codec, unsigned width, unsigned height,
                                             CodecLayout& layout)
{
    bool const hd = width == 1920 && height == 1080;
    switch (codec) {
    // The 1920 x 1080 444 ID has no encoder here: the encoder node writes 1270 frames at that size too.
    case 1270: layout = {1270, "RGB", 10, 4}; break;
    case 1271: layout = {hd ? 1235ul : 1271ul, "YUV", 10, 2}; break;
    case 1272: layout = {hd ? 1238ul : 1272ul, "YUV", 8, 2}; break;
    case 1273: layout = {hd ? 1237ul : 1273ul, "YUV", 8, 2}; break;
    case 1274: layout = {hd ? 1253ul : 1274ul, "YUV", 8, 2}; break;
    default: return false;
    }
    return true;
}

QString ZarnImageExporterToAvidDNX::soundTrackDescription()
{
    return QStringLiteral("    <mpmad:SoundTrack>\n"
                          "        <mpmad:EditRate>\n"
                          "          <mpct:Numerator>FRAME_RATE_N</mpct:Numerator>\n"
                          "          <mpct:Denominator>FRAME_RATE_D</mpct:Denominator>\n"
                          "        </mpmad:EditRate>\n"
                          "        <mpmad:SampleRate>\n"
                          "          <mpct:Numerator>SAMPLE_RATE</mpct:Numerator>\n"
                          "          <mpct:Denominator>1</mpct:Denominator>\n"
                          "        </mpmad:SampleRate>\n"
                          "        <mpmad:SoundEssenceEncoding>Uncompressed</mpmad:SoundEssenceEncoding>\n"
                          "        <mpmad:SoundEssenceWrapping>Wave ST 382</mpmad:SoundEssenceWrapping>\n"
                          "        <mpmad:AudioSamplingRate>\n"
                          "          <mpct:Numerator>SAMPLE_RATE</mpct:Numerator>\n"
                          "          <mpct:Denominator>1</mpct:Denominator>\n"
                          "        </mpmad:AudioSamplingRate>\n"
                          "        <mpmad:ChannelCount>1</mpmad:ChannelCount>\n"
                          "        <mpmad:QuantizationBits>SAMPLE_SIZE</mpmad:QuantizationBits>\n"
                          "        <mpmad:AudioRefLevel>0</mpmad:AudioRefLevel>\n"
                          "      </mpmad:SoundTrack>\n"
                          "        ");
}

QByteArray ZarnImageExporterToAvidDNX::generateMAD(QString const& path, CodecLayout const& layout,
                                                   QString const& timecode, EditRate const& rate,
                                                   unsigned long width, unsigned long height, QString const& reel,
                                                   int soundTracks, unsigned sampleRate, int sampleSize)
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
    QString sound;
    if (soundTracks > 0) {
        QString one = soundTrackDescription();
        one.replace(QLatin1String("SAMPLE_RATE"), QString::number(sampleRate));
        one.replace(QLatin1String("SAMPLE_SIZE"), QString::number(sampleSize));
        one.replace(QLatin1String("FRAME_RATE_N"), rate.numerator);
        one.replace(QLatin1String("FRAME_RATE_D"), rate.denominator);
        sound = one.repeated(soundTracks);
    }
    QString text = QString::fromLatin1(bytes);
    std::pair<char const*, QString> const replacements[] = {
        {"ENCODING", QStringLiteral("VC-3 %1").arg(layout.identifier)},
        {"COLOR_MODEL", QString::fromLatin1(layout.colorModel)},
        {"COMPONENT_DEPTH", QString::number(layout.componentDepth)},
        {"HORZ_SUBSAMPLING", QString::number(layout.subsampling)},
        {"VERT_SUBSAMPLING", QString::number(layout.subsampling)},
        {"TIME_CODE", timecode},
        {"FRAME_RATE_N", rate.numerator},
        {"FRAME_RATE_D", rate.denominator},
        {"IMAGE_HEIGHT", QString::number(height)},
        {"IMAGE_WIDTH", QString::number(width)},
        {"TAPE_NAME", reel.toHtmlEscaped()},
        {"SOUND_ATTRIBUTES", sound},
        {"EXTENDED_ATTRIBUTES", QString()},
    };
    for (auto const& [placeholder, value] : replacements)
        text.replace(QLatin1String(placeholder), value);
    return text.toLatin1();
}

void ZarnImageExporterToAvidDNX::setDesiredSize(unsigned width, unsigned height)
{
    mDesiredWidth = width;
    mDesiredHeight = height;
}

void ZarnImageExporterToAvidDNX::setAudioChannelMask(int mask)
{
    mChannelMask = mask;
    long const tracks = mTimeline ? mTimeline->numExportAudioTracks() : 0;
    mChannelCount = int(TIMELINE::CountChannelsByMask(std::uint32_t(mask), std::uint64_t(std::clamp<long>(tracks, 0, 64))));
}

void ZarnImageExporterToAvidDNX::setInAndOut(std::int32_t in, std::int32_t out)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ZarnImageProcessor::setInAndOut(in, out);
        mNextFrame = in;
        mInOutSet = true;
    }
    mArrival.notify_all();
}

bool ZarnImageExporterToAvidDNX::removeOutputFiles(QString const& folder, QString const& name, QString const& suffix)
{
    Logger::Instance().log(11, "ZarnImageExporterToAvidDNX::removeOutputFiles(%s, %s, %s)",
                           folder.toLocal8Bit().constData(), name.toLocal8Bit().constData(),
                           suffix.toLocal8Bit().constData());
    // The media land in the MXF folder, where they replace older files of their names; a folder named
    // like the output holds nothing of ours and is left alone.
    return true;
}

QString ZarnImageExporterToAvidDNX::mediaFolder() const
{
    return mChain ? QString::fromStdString(mChain->mediaFolder()) : QString();
}

bool ZarnImageExporterToAvidDNX::preProcessing(SettingsGroup& group)
{
    if (!ZarnImageProcessor::preProcessing(group))
        return false;
    mFirstFrame = true;
    if (!mAudioOnly) {
        mWriter = std::thread([this] { run(); });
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

bool ZarnImageExporterToAvidDNX::firstPassTasks(MediaFrame const& frame, std::int64_t clipFrame, unsigned width,
                                                unsigned height)
{
    ExportFormatExporterData data(QStringLiteral("AVIDDNX"));
    unsigned long codec = 0;
    double rate = 0;
    if (data.setContent(mExporterData)) {
        codec = (unsigned long)numberProperty(data, QStringLiteral("Codec"), true);
        rate = numberProperty(data, QStringLiteral("Framerate"), false);
    }
    if (codec == 0) {
        Logger::Instance().log(4, "Avid::firstPassTasks - Exporter Data is not valid - Invalid Avid Codec");
        return false;
    }
    if (rate == 0) {
        Logger::Instance().log(4, "Avid::firstPassTasks - Exporter Data is not valid - Invalid Avid Framerate");
        return false;
    }

    ExportOutputOptions const options = frame.settings.outputOptions ? *frame.settings.outputOptions
                                                                     : ExportOutputOptions();
    bool skipped = false;
    QString const base =
        QDir::toNativeSeparators(constructFilename(frame, options.folder, options.name.toLower(), skipped, -1));
    if (skipped) {
        setLastError(SkippingFile);
        return false;
    }
    if (base.isEmpty()) {
        setLastError(InvalidOutputPath);
        return false;
    }
    setArbitraryFilename(base);
    logPath(5, "Avid Output Filename: %s", base);

    auto const clip = mTimeline ? mTimeline->getFirstClip() : nullptr;
    QString reel, timecode;
    float clipRate = 0;
    if (clip) {
        if (auto const store = clip->getMetadata()) {
            reel = store->getItem(options.reelIdFormat != 0 ? ClipMetadata::ReelId8Character : ClipMetadata::ReelIdFull)
                       .value.toString();
            clipRate = store->getItem(ClipMetadata::Framerate).value.toFloat();
        }
        TimeCode code;
        if (clip->getAbsoluteTimeCode(code, long(clipFrame)))
            timecode = code.toString();
    }
    if (!avidEnabled) {
        Logger::Instance().log(4, "Avid::firstPassTasks - Avid exporting has not been enabled or is not available");
        setLastError(InternalError);
        return false;
    }
    CodecLayout layout;
    if (!codecLayout(codec, width, height, layout)) {
        Logger::Instance().log(1, "Avid DNX Error: Unknown compression type.");
        return false;
    }
    unsigned const sampleRate = mTimeline ? unsigned(mTimeline->getSampleRate()) : 48000;
    mJobDescription = generateMAD(templatePath(), layout, timecode, editRateFor(clipRate), width, height, reel,
                                  mChannelCount, sampleRate, 24);
    Logger::Instance().log(11, "Avid::firstPassTasks - Compressed Media File: %s", mJobDescription.constData());
    Logger::Instance().log(11, "Avid::firstPassTasks - Output file base name: %s", base.toUtf8().constData());

    try {
        MediaProcessor::ProductVersion const version(6, 0, 0, 0, 1);
        MediaProcessor::UserProductInfo const product{L"Pellix", L"Pellix Pro", L"Release", version,
                                                      L"6f1c2b8e-4d3a-4c7e-9a51-2e8b7d0c9f34"};
        mJob = std::make_unique<MediaProcessor::JobDefinition>();
        mInput = mJob->setupSampleBasedPushInput(mJobDescription.constData(), std::size_t(mJobDescription.size()));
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
        setLastError(InvalidSetting);
        return false;
    } catch (std::exception const& e) {
        Logger::Instance().log(4, "Avid::firstPassTasks - CreateAmtFile Exception! %s", e.what());
        setLastError(InvalidSetting);
        return false;
    }
    auto const chain = mChain;
    mChainThread = std::thread([this, chain] {
        try {
            chain->processing();
        } catch (MediaProcessor::Exception const& e) {
            Logger::Instance().log(4, "Avid::firstPassTasks - CreateAmtFile Exception! %ls", e.message().c_str());
            setLastError(InvalidSetting);
            // Nothing reads the tracks any more: writing to them fails from now on.
            chain->stop();
        } catch (std::exception const& e) {
            Logger::Instance().log(4, "Avid::firstPassTasks - CreateAmtFile Exception! %s", e.what());
            setLastError(InvalidSetting);
            chain->stop();
        }
    });
    mOutputBase = base;
    return true;
}

bool ZarnImageExporterToAvidDNX::process(MediaFrame const& frame)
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

void ZarnImageExporterToAvidDNX::run()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mArrival.wait(lock, [this] { return mInOutSet || mStop; });
    mNextFrame = mInPoint;
    while (mNextFrame <= mOutPoint && !mStop) {
        auto const found = std::find_if(mPending.begin(), mPending.end(), [this](ImageProcessingData const& r) {
            return r.frameNumber == mNextFrame && !r.inUse;
        });
        if (found == mPending.end()) {
            // Every frame is written exactly once: the writer waits as long as the frame takes.
            mArrival.wait_for(lock, std::chrono::milliseconds(500));
            continue;
        }
        found->inUse = true;
        ++mNextFrame;
        std::int64_t const number = found->frameNumber;
        lock.unlock();
        bool const ok = processFrame(*found);
        lock.lock();
        mPending.erase(found);
        if (ok)
            ++mFramesWritten;
        mRoom.notify_all();
        lock.unlock();
        if (ok)
            Logger::Instance().log(9, "%s : %d", mOutputBase.toLocal8Bit().constData(), int(number));
        else
            Logger::Instance().log(9, "%s : %d - Processing FAILED", mOutputBase.toLocal8Bit().constData(), int(number));
        if (ExportJob* job = exportJob()) {
            job->bufferComplete(int(number), ok);
            job->processingComplete(int(number), ok);
        }
        lock.lock();
        if (!ok) {
            mStop = true;
            setLastError(InternalError);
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

bool ZarnImageExporterToAvidDNX::processFrame(ImageProcessingData& record)
{
    try {
        auto const size = std::size_t(record.image ? record.image->getImageBufferSize() : 0);
        auto const* pixels = record.image ? record.image->getImageBuffer() : nullptr;
        if (!pixels || size == 0)
            throw std::runtime_error("frame without an encoded picture");
        auto holder = std::make_shared<MediaProcessor::DataIO::MPBufferHolder>(size, 16);
        std::memcpy(holder->data(), pixels, size);
        mInput->track(0).writeSample(MediaProcessor::DataIO::MPElementUnit(holder));
    } catch (MediaProcessor::Exception const& e) {
        Logger::Instance().log(4, "Avid::ProcessFrame - WriteAmtTrackSample Exception! %s", e.what());
        setLastError(InvalidSetting);
        return false;
    } catch (std::exception const& e) {
        Logger::Instance().log(4, "Avid::ProcessFrame - WriteAmtTrackSample Exception! %s", e.what());
        setLastError(InvalidSetting);
        return false;
    }
    record.image.reset();
    return true;
}

bool ZarnImageExporterToAvidDNX::exportAudioTimeline()
{
    if (!mTimeline || mChannelCount == 0 || mTimeline->Total() == 0)
        return true;
    std::uint64_t const sampleRate = mTimeline->getSampleRate();
    TIMELINE::FrameRate const rate = audioFrameRate(mTimeline->getFrameRateEx());
    if (std::fabs(rate.toDouble()) <= 1e-12 || !rate.isValid()) {
        Logger::Instance().log(3, "ExportAudioTimeline: Unable to export timeline - Invalid Timeline Framerate");
        return true;
    }
    auto const total = std::int64_t(mTimeline->Total());
    QList<TIMELINE::TrackPtr> const tracks = mTimeline->getTracks();
    int const audioIndex = std::max(0, mTimeline->audioTrackIdx());
    std::uint64_t read = 0, written = 0;
    std::vector<unsigned char> samples, packed;
    std::size_t trackNumber = 0;
    try {
        for (int t = audioIndex; t < tracks.size(); ++t) {
            if (!(std::uint32_t(mChannelMask) & (1u << ((t - audioIndex) % 32))))
                continue;
            ++trackNumber;
            AudioStreamBuilder builder;
            for (std::int64_t j = 0; j < total; ++j) {
                // Each frame holds the frame rule's samples, so the sound keeps to the picture.
                auto const count = std::uint64_t(TIMELINE::samplesInFrame(j, sampleRate, rate));
                samples.assign(count * 4, 0);
                builder.startSetup(AudioStreamBuilder::Format24BEIn32, sampleRate, 1);
                addTimelineTrackSource(builder, *tracks[t], j, 1, sampleRate, rate);
                if (builder.finalizeSetup() && builder.LoadBufferFromSource())
                    builder.copyToCharBuffer(samples.data(), samples.size());
                read += count;
                // Four bytes, most significant first, become three, least significant first.
                packed.resize(count * 3);
                for (std::uint64_t i = 0; i < count; ++i) {
                    packed[3 * i] = samples[4 * i + 2];
                    packed[3 * i + 1] = samples[4 * i + 1];
                    packed[3 * i + 2] = samples[4 * i];
                }
                auto holder = std::make_shared<MediaProcessor::DataIO::MPBufferHolder>(packed.size(), 16);
                std::memcpy(holder->data(), packed.data(), packed.size());
                mInput->track(trackNumber).writeSample(MediaProcessor::DataIO::MPElementUnit(holder));
                written += count;
            }
        }
    } catch (std::exception const& e) {
        Logger::Instance().log(4, "Avid::exportAudio - WriteAmtTrackSample Exception! %s", e.what());
        setLastError(InvalidSetting);
        return false;
    }
    Logger::Instance().log(4,
                           "Avid Exporter::exportAudio - Samples Read: %d Samples Written: %d /NumAudioChan = %d "
                           "Expected Samples: %d",
                           int(read), int(written), int(written / std::uint64_t(mChannelCount)),
                           int(TIMELINE::sampleOfFrame(mOutPoint + 1, sampleRate, rate) -
                               TIMELINE::sampleOfFrame(mInPoint, sampleRate, rate)));
    try {
        for (std::size_t k = 1; k <= trackNumber; ++k)
            mInput->track(k).end();
    } catch (std::exception const& e) {
        Logger::Instance().log(4, "Avid::exportAudio - ClostAmtTrack Exception! %s", e.what());
        setLastError(InvalidSetting);
        return false;
    }
    return true;
}

void ZarnImageExporterToAvidDNX::finishChain()
{
    if (mInput) {
        // Every track ends, so the chain finishes its files even when the sound did not all arrive.
        for (std::size_t t = 0; t < mInput->trackCount(); ++t)
            mInput->track(t).end();
    }
    if (mChainThread.joinable())
        mChainThread.join();
}

void ZarnImageExporterToAvidDNX::stopAll()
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

void ZarnImageExporterToAvidDNX::cancel()
{
    ZarnImageProcessor::cancel();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mRoom.notify_all();
    mArrival.notify_all();
}

bool ZarnImageExporterToAvidDNX::postProcessing(SettingsGroup& group)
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
        exportAudioTimeline();
        finishChain();
    } catch (std::exception const& e) {
        Logger::Instance().log(4, "Avid::postProcessing - exportAudio Exception! %s", e.what());
        setLastError(InvalidSetting);
        finishChain();
        return false;
    }
    return buildFolders(group);
}

bool ZarnImageExporterToAvidDNX::buildFolders(SettingsGroup const& group)
{
    QString const source = mediaFolder();
    if (source.isEmpty() || !QFileInfo(source).isDir()) {
        Logger::Instance().log(4, "%s::postProcessing - Could not create Avid Media File Structure - Source folder not "
                                  "present.", kClass);
        return false;
    }
    QString const parent = QFileInfo(mOutputBase).absolutePath();
    ExportOutputOptions const options = group.outputOptions ? *group.outputOptions : ExportOutputOptions();
    QString const name = options.name.toLower();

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
        float const rate = mTimeline->getFrameRate();
        if (auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip); stereo && clip->getClipType() == 3)
            Avid::saveAle3D(ale, stereo, aleOptions, channels, mExternalAudio, mask, rate);
        else
            Avid::saveAle(ale, clip, clip->getIn(), clip->getOut(), clip->frame_count(), clip->getMetadata(),
                          aleOptions, QString(), channels, mExternalAudio, mask, rate);
    }

    QString const mxf = QDir(parent).filePath(QStringLiteral("MXF"));
    if (!QDir().mkpath(mxf)) {
        Logger::Instance().log(4, "%s::postProcessing - Could not create output MXF folder.", kClass);
        return false;
    }
    for (QFileInfo const& file : QDir(source).entryInfoList({QStringLiteral("*.mxf")}, QDir::Files | QDir::NoSymLinks)) {
        QString const target = QDir(mxf).filePath(file.fileName());
        if (QFileInfo::exists(target) && !QFile::remove(target)) {
            logPath(4, "ZarnImageExporterToAvidDNX::postProcessing - remove old mxf Failed %s.", target);
            return false;
        }
        if (QFile::rename(file.absoluteFilePath(), target))
            continue;
        if (!QFile::copy(file.absoluteFilePath(), target)) {
            Logger::Instance().log(4, "%s::postProcessing - Copy Failed %s to %s.", kClass,
                                   file.absoluteFilePath().toLocal8Bit().constData(), target.toLocal8Bit().constData());
            return false;
        }
        if (!QFile::remove(file.absoluteFilePath())) {
            logPath(4, "ZarnImageExporterToAvidDNX::postProcessing - remove Failed %s.", file.absoluteFilePath());
            return false;
        }
    }

    // No composition is written here; one that is there goes to the AAF folder.
    QString const aafFile = QDir(source).filePath(QStringLiteral("%1.AAF").arg(name));
    if (QFileInfo::exists(aafFile)) {
        QString const aaf = QDir(parent).filePath(QStringLiteral("AAF"));
        if (!QDir().mkpath(aaf)) {
            Logger::Instance().log(4, "%s::postProcessing - Could not create output AAF folder.", kClass);
            return false;
        }
        QString const target = QDir(aaf).filePath(QStringLiteral("%1.AAF").arg(name));
        if (QFileInfo::exists(target) && !QFile::remove(target)) {
            logPath(4, "ZarnImageExporterToAvidDNX::postProcessing - remove old aaf file Failed %s.", target);
            return false;
        }
        if (!QFile::rename(aafFile, target) && QFile::copy(aafFile, target))
            QFile::remove(aafFile);
    }

    QFile::remove(QDir(source).filePath(QStringLiteral("%1.XML").arg(name)));
    // The folder is the one the library made for this export; links in it are removed, not followed.
    if (!QDir(source).removeRecursively()) {
        Logger::Instance().log(4, "%s::postProcessing - Could not delete temporary folder.", kClass);
        return false;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mReady = false;
    mFinished = true;
    return true;
}

} // namespace aviddnx
