#include "export/writers/quicktime/ZarnImageExporterToProRes.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "core/Logger.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/MediaFrame.h"
#include "export/writers/TimelineTrackAudio.h"
#include "export/writers/quicktime/QuickTimeWriter.h"
#include "frames/TovaZarnImage.h"
#include "playback/AudioFrameRate.h"
#include "playback/AudioStreamBuilder.h"
#include "time/FrameSampleRule.h"
#include "time/TimeCode.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t fourCC(char const (&code)[5])
{
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

// An integer property, or nothing when it is missing or not a number.
bool integerProperty(ExportFormatExporterData const& data, QString const& key, int& value)
{
    QVariant const property = data.getProperty(key);
    if (property.isNull())
        return false;
    bool ok = false;
    value = property.toString().toInt(&ok);
    return ok;
}

// How often a movie's name may turn out taken by another export before the export gives up.
constexpr int kNameTries = 100;

QString metadataText(TOVA::Clip const& clip, ClipMetadata::Key key)
{
    auto const store = clip.getMetadata();
    return store ? store->getItem(key).value.toString() : QString();
}

// The time code `text` at `rate` moved on by `frames`, packed.
timecode_t startTimecode(QString const& text, float rate, std::int64_t frames)
{
    TimeCode code;
    code.parse(rate, text, true);
    code.setFromFrameNum(rate, code.getFrameNum(rate) + std::int32_t(frames));
    timecode_t packed;
    // The movie's time code track counts single frames, also above 30 frames per second.
    TimeCodeToFrame(code.toLabelString(), packed);
    return packed;
}

} // namespace

void TimeCodeToFrame(QString const& text, timecode_t& timecode)
{
    QByteArray const bytes = text.toLatin1();
    if (bytes.size() < 11) {
        timecode = timecode_t();
        return;
    }
    auto pair = [&bytes](int at) {
        return std::uint8_t(std::uint8_t(bytes[at] - 48) * 10 + std::uint8_t(bytes[at + 1] - 48));
    };
    timecode.hours = pair(0);
    timecode.minutes = pair(3);
    timecode.seconds = pair(6);
    timecode.frames = pair(9);
}

ZarnImageExporterToProRes::ZarnImageExporterToProRes() = default;

ZarnImageExporterToProRes::~ZarnImageExporterToProRes() = default;

int ZarnImageExporterToProRes::codecKind(std::uint32_t codec)
{
    switch (codec) {
    case fourCC("ap4h"):
        return 2;
    case fourCC("ap4x"):
        return 3;
    case fourCC("apch"):
        return 4;
    case fourCC("apcn"):
        return 5;
    case fourCC("apcs"):
        return 6;
    case fourCC("apco"):
        return 7;
    default:
        return -1;
    }
}

void ZarnImageExporterToProRes::setExporterData(QString const& data, std::uint32_t codec)
{
    mCodec = codec;
    ExportFormatExporterData settings(QStringLiteral("QuickTime"));
    if (!settings.setContent(data))
        return;
    mQtData = settings.getBinaryProperty(QStringLiteral("QtData"));
    mQtAudioData = settings.getBinaryProperty(QStringLiteral("QtAudioData"));
    int value = 0;
    mFrameRateFlag = integerProperty(settings, QStringLiteral("FrameRate"), value) && value == 2;
    mForceMono = !integerProperty(settings, QStringLiteral("ForceMonoAudioChannels"), value) || value == 1;
    // The movie is tagged with the format's codec, the one the encoder writes its frames with; the
    // exporter data's own "ProResCodecType" could name another.
}

void ZarnImageExporterToProRes::setAudioChannelMask(std::uint32_t mask)
{
    mChannelMask = mask;
    long const tracks = mTimeline ? mTimeline->numExportAudioTracks() : 0;
    mChannelCount =
        std::int32_t(TIMELINE::CountChannelsByMask(mask, std::uint64_t(std::clamp<long>(tracks, 0, 64))));
}

bool ZarnImageExporterToProRes::preProcessing(SettingsGroup& group)
{
    if (!ZarnImageProcessor::preProcessing(group))
        return false;
    mFirstFramePending = true;
    mTimer.start();
    return true;
}

bool ZarnImageExporterToProRes::firstPassTasks(MediaFrame const& frame, std::int64_t sourceFrame)
{
    ExportOutputOptions const options =
        frame.settings.outputOptions ? *frame.settings.outputOptions : ExportOutputOptions();
    bool skipped = false;
    mNamingFrame = frame;
    mNamingFrame.image.reset();
    QString const path =
        QDir::toNativeSeparators(constructFilename(frame, options.folder, options.name, skipped, -1));
    if (skipped) {
        setLastError(SkippingFile);
        return false;
    }
    if (path.isEmpty()) {
        setLastError(InvalidOutputPath);
        return false;
    }
    setArbitraryFilename(path);
    Logger::Instance().log(8, "ProRes Output Filename: %s, Codec: %d", path.toLocal8Bit().constData(),
                           int(mCodec));
    int const kind = codecKind(mCodec);
    if (kind < 0) {
        // The encoder refuses such a codec's pixels; no movie is started for it.
        setLastError(CodecNotFound);
        return false;
    }
    if (!mTimeline) {
        setLastError(InternalError);
        return false;
    }

    mClipIn = options.clipIn;
    mClipOut = options.clipOut;
    mSampleOrigin = std::max(0, options.sourceFrameOffset);
    float const rate = mTimeline->getFrameRate();
    TIMELINE::FrameRate const exact = audioFrameRate(mTimeline->getFrameRateEx());
    std::uint32_t timeScale = exact.num, frameDuration = exact.den;
    QString absolute, edge;
    if (auto const clip = mTimeline->getFirstClip()) {
        absolute = metadataText(*clip, ClipMetadata::AbsoluteTimecodeStart);
        edge = metadataText(*clip, ClipMetadata::EdgeTimecodeStart);
    }
    std::uint32_t const sampleRate = std::uint32_t(mTimeline->getSampleRate());
    Logger::Instance().log(11, "Audio Sample Rate: %d, Number of Channels: %d", int(sampleRate),
                           int(mChannelCount));
    if (mChannelCount > 0 && mAudioChunk <= 0)
        mAudioChunk = rate > 0 ? int(std::ceil(double(rate) * 0.5)) : 10;
    if (mAudioChunk >= 0)
        Logger::Instance().log(11, "Encoding %d audio frames for each chunk", int(mAudioChunk));

    // A timeline export's movie starts at the first frame's record time code, a clip export's at its clip's.
    timecode_t start;
    if (frame.recordTimeCode)
        TimeCodeToFrame(frame.recordTimeCode->toLabelString(), start);
    else
        start = startTimecode(options.useEdgeCode == 0 ? absolute : edge, rate, sourceFrame);
    proxy_rec_info_t info;
    info.outputPath = path.toLocal8Bit().toStdString();
    info.timeScale = timeScale;
    info.frameDuration = frameDuration;
    info.width = std::uint16_t(options.width);
    info.height = std::uint16_t(options.height);
    info.depth = 12;
    info.videoFormat = kind;
    info.soundChannels = std::uint32_t(mChannelCount);
    info.sampleRate = sampleRate;
    info.forceMono = mForceMono;
    info.startTimecode[0] = start.hours;
    info.startTimecode[1] = start.minutes;
    info.startTimecode[2] = start.seconds;
    info.startTimecode[3] = start.frames;
    info.colorSpace = frame.outputTransform.colorSpace;
    info.gamma = frame.outputTransform.gamma;

    // Overwriting replaces whatever has the name; otherwise the name is claimed as the movie is made, and a
    // name another export took meanwhile moves on to the next free one.
    info.claimName = options.fileCreationMode != 1;
    QString written = path;
    bool waited = false;
    for (int tries = 0;; ++tries) {
        mWriter = std::make_unique<QuickTimeWriter>();
        if (mWriter->initialize(info) == 0)
            break;
        bool const taken = mWriter->nameTaken();
        bool const full = mWriter->diskFull();
        mWriter.reset();
        // Skipping is for a movie that is there: a name another run is still writing is waited for, and
        // then skipped if its movie came, or written if that run ended without one.
        if (taken && options.fileCreationMode == 2 && !QFileInfo::exists(written)) {
            if (!waited)
                Logger::Instance().log(
                    Logger::LevelSevere,
                    "Waiting for the run writing %s: the name is skipped once its movie is "
                    "there, and written if that run ends without it",
                    QDir::toNativeSeparators(written).toLocal8Bit().constData());
            waited = true;
            if (!waitForOtherWriter())
                return false;
            continue;
        }
        if (taken && options.fileCreationMode == 0 && tries < kNameTries) {
            // Whoever holds the name writes it without a claim: its file is not there yet.
            passOverName(written);
            written =
                QDir::toNativeSeparators(constructFilename(frame, options.folder, options.name, skipped, -1));
            if (!written.isEmpty()) {
                info.outputPath = written.toLocal8Bit().toStdString();
                setArbitraryFilename(written);
                continue;
            }
        }
        setLastErrorPath(written);
        setLastError(full ? DiskFull : taken && options.fileCreationMode == 2 ? SkippingFile : UnableToSave);
        return false;
    }
    return true;
}

bool ZarnImageExporterToProRes::process(MediaFrame const& frame)
{
    if (frame.image)
        frame.image->doPostFitBlits();
    if (mFirstFramePending) {
        mFirstFramePending = false;
        if (!firstPassTasks(frame, frame.clipFrame))
            return false;
    }
    if (!mWriter) {
        Logger::Instance().log(8, "QuickTimeWriter is null.");
        return false;
    }
    if (mChannelCount > 0 && mAudioChunk > 0 && mFramesWritten % std::uint64_t(mAudioChunk) == 0) {
        Logger::Instance().log(11, "Adding audio samples at frame %u", unsigned(mFramesWritten));
        addAudioSamplesToMoov();
    }
    // The encoder's output: a 32-bit byte count, then the compressed frame.
    auto const* bytes =
        frame.image ? reinterpret_cast<std::uint8_t const*>(frame.image->getImageBuffer()) : nullptr;
    std::uint32_t count = 0;
    if (bytes)
        std::memcpy(&count, bytes, 4);
    if (!bytes || count == 0 || count > frame.image->getImageBufferSize()) {
        Logger::Instance().log(3, "ZarnImageExporterToProRes - Frame: %d holds no encoded picture",
                               int(frame.exportFrameIndex));
        setLastError(InternalError);
        return false;
    }
    // The writer keeps the frame's image, and with it the encoded bytes, until its chunk is written.
    boost::shared_ptr<TOVA::TovaZarnImage> const image = frame.image;
    std::shared_ptr<void const> const buffer(bytes, [image](void const*) {});
    if (mWriter->addVideoFrame(buffer, count) != 0) {
        setLastErrorPath(getArbitraryFilename());
        setLastError(mWriter->diskFull() ? DiskFull : UnableToSave);
        return false;
    }
    ++mFramesWritten;
    return true;
}

void ZarnImageExporterToProRes::addAudioSamplesToMoov()
{
    std::uint64_t const sampleRate = mTimeline->getSampleRate();
    TIMELINE::FrameRate const rate = audioFrameRate(mTimeline->getFrameRateEx());
    std::uint64_t const total = mTimeline->Total();
    std::uint64_t const available = total > mFramesWritten ? total - mFramesWritten : 0;
    std::uint64_t const frames = std::min<std::uint64_t>(std::uint64_t(mAudioChunk), available);
    auto const first = std::int64_t(mFramesWritten);
    // Each frame holds the samples the frame rule gives it, so the sound never drifts from the picture.
    std::int64_t const startSample = sampleFromOrigin(first, sampleRate, rate, mSampleOrigin);
    auto const samples = std::uint64_t(
        sampleFromOrigin(first + std::int64_t(frames), sampleRate, rate, mSampleOrigin) - startSample);
    std::uint64_t const values = std::uint64_t(mChannelCount) * samples;
    Logger::Instance().log(11, "Samples per Frame: %d, Frames to encode: %d, frames available: %d",
                           int(frames ? samples / frames : 0), int(frames), int(available));
    Logger::Instance().log(11, "Total samples for this chunk: %d", int(samples));
    if (samples == 0)
        return;

    AudioStreamBuilder builder;
    QList<TIMELINE::TrackPtr> const tracks = mTimeline->getTracks();
    int const audioIndex = std::max(0, mTimeline->audioTrackIdx());
    for (int t = audioIndex; t < tracks.size(); ++t) {
        if (!(mChannelMask & (1u << ((t - audioIndex) % 32))))
            continue;
        builder.startSetup(AudioStreamBuilder::Format24BEIn32, sampleRate, std::uint64_t(mChannelCount));
        addTimelineTrackSource(builder, *tracks[t], first, std::int64_t(frames), sampleRate, rate,
                               mSampleOrigin);
    }
    if (!builder.finalizeSetup()) {
        Logger::Instance().log(3, "Error finalizing audio setup");
        return;
    }
    if (!builder.LoadBufferFromSource()) {
        Logger::Instance().log(3, "Error loading audio buffer from source");
        return;
    }
    std::vector<unsigned char> buffer(values * 4, 0);
    builder.copyToCharBuffer(buffer.data(), buffer.size());
    if (mWriter->addAudioSamples(buffer.data(), std::uint32_t(buffer.size()), std::uint32_t(samples)) != 0)
        Logger::Instance().log(3, "Error adding audio samples to ProRes");
}

bool ZarnImageExporterToProRes::postProcessing(SettingsGroup& group)
{
    ZarnImageProcessor::postProcessing(group);
    if (!mWriter)
        return false;
    // A cancelled run drops its movie: the writer removes the unfinished file.
    if (isCancelled()) {
        mWriter.reset();
        releaseNameClaims();
        return false;
    }
    int closed = mWriter->close();
    ExportOutputOptions const options = group.outputOptions ? *group.outputOptions : ExportOutputOptions();
    // A name another writer took while the movie was made: a unique name moves on to the next free one, a
    // skipped name drops the movie.
    for (int tries = 0;
         closed != 0 && mWriter->nameTaken() && options.fileCreationMode == 0 && tries < kNameTries;
         ++tries) {
        bool skipped = false;
        QString const next = QDir::toNativeSeparators(
            constructFilename(mNamingFrame, options.folder, options.name, skipped, -1));
        if (next.isEmpty())
            break;
        setArbitraryFilename(next);
        closed = mWriter->commitAs(next.toLocal8Bit().toStdString());
    }
    bool const diskFull = mWriter->diskFull();
    bool const taken = mWriter->nameTaken();
    mWriter.reset();
    // The movie is in place or gone: its name is let go.
    releaseNameClaims();
    if (closed != 0) {
        setLastErrorPath(getArbitraryFilename());
        setLastError(diskFull                                 ? DiskFull
                     : taken && options.fileCreationMode == 2 ? SkippingFile
                                                              : UnableToSave);
        return false;
    }
    Logger::Instance().log(
        8, "Export took %llu ms",
        static_cast<unsigned long long>(mTimer.isValid() ? mTimer.nsecsElapsed() / 1000000 : 0));
    return true;
}
