#include "export/catcher/kinds/ExportJobTimeLine.h"

#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/LookLutProblems.h"
#include "clip/SyncedSoundFault.h"
#include "clip/kinds/Clip3d.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/ThreadName.h"
#include "decode/ClipFramingSettings.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/catcher/kinds/UnhonouredChoices.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/formats/ExportPreset.h"
#include "export/formats/tokens/MetadataStringBuilder.h"
#include "export/jobs/MediaFrame.h"
#include "export/jobs/ZarnImageProcessorList.h"
#include "export/writers/avid/ZarnImageExporterToAvidDNX.h"
#include "export/writers/encode/AvidDNXEncoder_Component.h"
#include "export/writers/encode/ProResEncoderComponent.h"
#include "frames/FrameRequest.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/cpu/blit/BurnIn_Settings.h"
#include "imaging/cpu/blit/Watermark_Settings.h"
#include "look/ClipLookSettings.h"
#include "lut/TableHold.h"
#include "project/XmlUtilities.h"
#include "timeline/ExportContext.h"
#include "timeline/FrameListBuilder.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"

#include <QFile>
#include <QFileInfo>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::uint64_t kBytesPerFrame = 150994944ull;

ZarnImageProcessing::Context* renderProcessingContext()
{
    auto const context = TimelineContext::shared();
    return context ? context->imageProcessingContext.get() : nullptr;
}

ZarnImageProcessing::CpuMemoryPool* cpuPool()
{
    ZarnImageProcessing::Context* const processing = renderProcessingContext();
    return processing ? processing->memoryPool.get() : nullptr;
}

std::uint64_t poolBytes()
{
    auto* const pool = cpuPool();
    return pool ? pool->maxSize() : ZarnImageProcessing::Context::kInitialMemory;
}

void releaseIdleMemory(bool hostCache)
{
    if (auto const context = TimelineContext::shared())
        context->releaseIdleMemory(hostCache);
}

OutputTransformSettings::OutputTransformSettings_t plainTransform(OutputTransformSettings const& settings)
{
    OutputTransformSettings::OutputTransformSettings_t values;
    values.enabled = settings.getOutputTransformEnabled();
    values.colorSpace = int(settings.getColorSpace());
    values.gamma = int(settings.getGamma());
    values.midGreyPercent = settings.getMidGreyNitsPercent();
    values.hdrPeakNits = settings.getHdrPeakNits();
    return values;
}

Blit::BlitColor blitColor(QColor const& color)
{
    return {float(color.alphaF()), float(color.redF()), float(color.greenF()), float(color.blueF())};
}

// The grade an OpenEXR export leaves out: a linear curve and the default tone and colour controls.
void resetForOpenExr(ClipLookSettings& look)
{
    look.GammaCurve().set(ClipLookTypes::GammaCurveType(0));
    using Property = ClipLookProperty::Property;
    for (Property* property :
         std::initializer_list<Property*>{&look.Shadow(),          &look.Contrast(),
                                          &look.Brightness(),      &look.LiftRed(),
                                          &look.LiftGreen(),       &look.LiftBlue(),
                                          &look.GammaRed(),        &look.GammaGreen(),
                                          &look.GammaBlue(),       &look.LGGainRed(),
                                          &look.LGGainGreen(),     &look.LGGainBlue(),
                                          &look.LumaCurve(),       &look.RedCurve(),
                                          &look.GreenCurve(),      &look.BlueCurve(),
                                          &look.GainRed(),         &look.GainGreen(),
                                          &look.GainBlue(),        &look.RestrictColorRange(),
                                          &look.PDLogBlackPoint(), &look.PDLogWhitePoint(),
                                          &look.PDLogGamma()})
        property->setToDefault();
}

// What the system says of a folder that is gone or is no folder now.
QString folderProblem(QString const& folder)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromLocal8Bit(std::strerror(ENOTDIR));
}

// Whether DNx codes RGB (its 444 flavour), whose samples it takes as they come.
bool dnxRgb(int kind, int pixelType)
{
    return kind == ExportFormat::AvidDNX &&
           TIMELINE::FrameListBuilder::pixelTypeCode(ZarnImage::PixelType(pixelType)) ==
               ZarnImageProcessing::PixelType_RB6I;
}

// Whether the frames are squeezed into video range before they reach the writer. A Y'CbCr movie gets video
// range from its encoder's matrix, so squeezing first would do it twice: the box is for RGB outputs, DNx's
// RGB among them.
bool restrictedRange(int kind, int pixelType, bool asked)
{
    if (kind != ExportFormat::AppleProRes && kind != ExportFormat::AvidDNX)
        return asked;
    return dnxRgb(kind, pixelType) && asked;
}

// The clip frame `at` shows and that clip's own frame there; no clip in a gap, which burns nothing of one.
struct ShownClip
{
    boost::shared_ptr<TOVA::Clip> clip;
    unsigned long frame = 0;
};

ShownClip shownClip(TIMELINE::frame_t const& at)
{
    CLIP::frame_t const shown = at.source->getVideoClipFrame(long(at.frame));
    if (!shown.source || shown.source == at.source->getBlackClip())
        return {};
    return {shown.source, static_cast<unsigned long>(std::max<std::int64_t>(0, shown.clipFrame))};
}

// Frame `at`'s burn-in from the patterns (lower left, upper left, lower right, upper right): its clip's
// values at its clip frame, and that clip's in and out points for the frames it shows on.
void fillBurnIn(Blit::BurnIn_Settings& burnIn, QStringList const& patterns, TIMELINE::frame_t const& at)
{
    ShownClip const shown = shownClip(at);
    unsigned long const in = shown.clip ? static_cast<unsigned long>(std::max(0L, shown.clip->getIn())) : 0;
    unsigned long const out =
        shown.clip ? static_cast<unsigned long>(std::max(long(in), shown.clip->getOut())) : 0;
    auto const expand = [&](int k) {
        return MetadataStringBuilder::expandString(patterns.value(k), at, shown.clip, shown.frame, in,
                                                   shown.clip ? out - in + 1 : 0)
            .toStdString();
    };
    burnIn.bottomLeftText = expand(0);
    burnIn.topLeftText = expand(1);
    burnIn.bottomRightText = expand(2);
    burnIn.topRightText = expand(3);
    burnIn.currentFrame = shown.frame;
    burnIn.firstFrame = in;
    burnIn.lastFrame = out;
}

void fillWatermark(Blit::Watermark_Settings& watermark, QString const& pattern, TIMELINE::frame_t const& at)
{
    ShownClip const shown = shownClip(at);
    watermark.text =
        MetadataStringBuilder::expandString(pattern, at, shown.clip, shown.frame, 0, 0).toStdString();
}

} // namespace

// What the run changes on the timeline's clips (the OpenEXR look, the stereo eyes), made on each clip before
// its first frame is asked for and undone when the run ends, so the user's clips keep their grade and eyes.
class ExportJobTimeLine::ClipAdjustments
{
public:
    ClipAdjustments(bool openExr, int export3dMode) : mOpenExr(openExr), mMode(export3dMode) {}
    ~ClipAdjustments()
    {
        for (auto it = mKept.rbegin(); it != mKept.rend(); ++it) {
            // The eye first: a stereo clip's look belongs to its active eye.
            if (auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(it->clip)) {
                if (stereo->isLeftActive() != it->leftActive)
                    stereo->setLeftActive(it->leftActive);
                stereo->setLeftEnabled(it->leftEnabled);
                stereo->setRightEnabled(it->rightEnabled);
            }
            if (it->look)
                it->clip->setLookSettings(it->look);
        }
    }
    ClipAdjustments(ClipAdjustments const&) = delete;
    ClipAdjustments& operator=(ClipAdjustments const&) = delete;

    // True for a 3D clip whose frames are both eyes in one image.
    bool combinedStereo(TOVA::Clip const& clip) const
    {
        return mMode != 0 && !ExportJobCatcher::keepsEyesApart(mMode) && clip.getClipType() == 3;
    }

    void prepare(boost::shared_ptr<TOVA::Clip> const& clip)
    {
        if (!clip || !mSeen.insert(clip.get()).second)
            return;
        Kept kept;
        kept.clip = clip;
        auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
        if (stereo) {
            kept.leftActive = stereo->isLeftActive();
            kept.leftEnabled = stereo->isLeftEnabled();
            kept.rightEnabled = stereo->isRightEnabled();
        }
        // Each eye of a pair is graded for the file, not only the active one: a layout takes both, an eye
        // alone (Right Eye Only above all) may be the one that is not active.
        bool const eyesApart = mOpenExr && stereo;
        if (mOpenExr && !eyesApart)
            kept.look = gradeForOpenExr(*clip);
        mKept.push_back(kept);
        if (eyesApart) {
            for (boost::shared_ptr<TOVA::Clip> const& eye : {stereo->getLeftClip(), stereo->getRightClip()}) {
                if (!eye || !mSeen.insert(eye.get()).second)
                    continue;
                Kept eyeKept;
                eyeKept.clip = eye;
                eyeKept.look = gradeForOpenExr(*eye);
                mKept.push_back(eyeKept);
            }
        }
        // An eye alone is the active one for the run, so that its file's metadata and look are those of
        // the eye it shows.
        if (stereo && mMode == Export3dLeftEyeOnly && !stereo->isLeftActive())
            stereo->setLeftActive(true);
        else if (stereo && mMode == Export3dRightEyeOnly && stereo->isLeftActive())
            stereo->setRightActive(true);
        if (stereo && ExportJobCatcher::keepsEyesApart(mMode))
            stereo->setActiveEyeEnabledOnly();
        else if (stereo && combinedStereo(*clip))
            stereo->setLeftActive(true);
    }

private:
    // The export grades a copy; the user's look object, returned here, goes back when the run ends.
    static boost::shared_ptr<ClipLookSettings> gradeForOpenExr(TOVA::Clip& clip)
    {
        boost::shared_ptr<ClipLookSettings> const look = clip.getLookSettings();
        boost::shared_ptr<ClipLookSettings> const reset = look ? look->copy() : nullptr;
        if (!reset)
            return nullptr;
        resetForOpenExr(*reset);
        clip.setLookSettings(reset);
        return look;
    }

    struct Kept
    {
        boost::shared_ptr<TOVA::Clip> clip;
        boost::shared_ptr<ClipLookSettings> look;
        bool leftActive = true;
        bool leftEnabled = true;
        bool rightEnabled = true;
    };
    bool mOpenExr;
    int mMode;
    std::unordered_set<TOVA::Clip const*> mSeen;
    std::vector<Kept> mKept;
};

boost::shared_ptr<ExportContext> ExportJobTimeLine::createEncoderContext(ExportFormat const& format,
                                                                         int width, int height,
                                                                         int& pixelType, QString& failed)
{
    failed.clear();
    int const kind = int(format.formatType);
    if (kind != ExportFormat::AppleProRes && kind != ExportFormat::AvidDNX)
        return {};
    std::uint32_t code =
        std::uint32_t(TIMELINE::FrameListBuilder::pixelTypeCode(ZarnImage::PixelType(pixelType)));
    std::uint32_t const asked = code;
    OutputTransformSettings::OtsColorSpace const space = format.outputTransform.getColorSpace();
    OutputTransformSettings::OtsGamma const gamma = format.outputTransform.getGamma();
    boost::shared_ptr<ExportContext> context;
    if (kind == ExportFormat::AppleProRes) {
        context = ZarnImageProcessing::ProResEncoderComponent::createContext(
            static_cast<unsigned long>(format.proResCodecType), code, space, gamma);
    } else {
        unsigned long const codec = aviddnx::ZarnImageExporterToAvidDNX::getCodecType(format.exporterData);
        bool noMemory = false;
        context = ZarnImageProcessing::AvidDNXEncoder_Component::createContext(codec, width, height, code,
                                                                               space, gamma, &noMemory);
        if (!context)
            failed = noMemory
                         ? QStringLiteral("not enough memory for frame 0: the DNx encoder for %1\u00d7%2 "
                                          "frames could not be set up")
                               .arg(width)
                               .arg(height)
                         : QStringLiteral("the DNx encoder for %1\u00d7%2 frames could not be set up")
                               .arg(width)
                               .arg(height);
    }
    // An unknown ProRes codec leaves the type as asked; the exporter refuses its first frame.
    if (context && code != asked)
        pixelType = int(TIMELINE::FrameListBuilder::imagePixelType(ZarnImageProcessing::PixelType(code)));
    return context;
}

bool TimelineBrontalAKBCallback(void* data, K7QSDK::Clip*, unsigned long, unsigned long done,
                                unsigned long total)
{
    auto* const job = static_cast<ExportJobTimeLine*>(data);
    job->setDebayerProgress(float(double(done) / (double(total) + 2.0)));
    return !job->shouldAbort();
}

ExportJobTimeLine::ExportJobTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                                     boost::shared_ptr<ExportTimelineJobDescription> description)
    : mFramesAhead(framesAhead(poolBytes(), false, 0)), mTimeline(timeline),
      mDescription(std::move(description))
{
}

ExportJobTimeLine::~ExportJobTimeLine()
{
    stopThread();
}

std::uint64_t ExportJobTimeLine::framesAhead(std::uint64_t poolBytes, bool stillSequence, int formatKind,
                                             int encoderSlots)
{
    std::uint64_t const c =
        std::max<std::uint64_t>(std::uint64_t(double(poolBytes) * 0.5) / kBytesPerFrame, 2);
    std::uint64_t const m = std::min<std::uint64_t>(c, 64);
    if (stillSequence)
        return m > 4 ? 12 : c;
    if (formatKind == ExportFormat::ExternalPlugin)
        return std::min<std::uint64_t>(m, 2);
    // Half the pool may hold fewer frames than the graphs encode at once, which leaves encoders idle: then
    // a frame for every slot and one more, as far as the whole pool holds them.
    if (encoderSlots > 0) {
        std::uint64_t const busy = std::uint64_t(encoderSlots) + 1;
        return std::max(m, std::min(busy, poolBytes / kBytesPerFrame));
    }
    return m;
}

TOVA::FrameList ExportJobTimeLine::requestFrameList(TIMELINE::frame_t const& frame)
{
    return frame.getFrameList();
}

void ExportJobTimeLine::processingComplete(int frame, bool ok)
{
    // A failed write is no cancel by the user: the run stops at its next step and says what failed.
    if (!ok)
        mWriterFailed.store(true);
    else if (mWritersReport.load()) {
        std::uint64_t const written = mFramesWritten.fetch_add(1) + 1;
        std::uint64_t const length = mRunLength.load();
        double const progress = length ? double(std::min(written, length)) / double(length) : 0.0;
        Logger::Instance().log(9, "Export Job frame complete. %lu %f", static_cast<unsigned long>(frame),
                               progress);
    }
}

bool ExportJobTimeLine::endOnWriterFailure(ZarnImageProcessorList& chain)
{
    ZarnImageProcessor::ProcessingError const error = chain.getLastError();
    // A file that took the name while the run wrote is the one "skip existing" keeps.
    if (error == ZarnImageProcessor::SkippingFile) {
        Logger::Instance().log(1, "%s", chain.getLastErrorText().toLocal8Bit().constData());
        abortJob();
        setProgress(1.0f);
        return finishRun(Finished, ZarnImageProcessor::getErrorString(error), true);
    }
    auto* const pool = cpuPool();
    // A writer that failed without a reason of its own after the pool refused memory found none either.
    bool const noMemory = pool && pool->refusals() != mRefusedAtStart.load();
    QString const text = error != ZarnImageProcessor::NoError ? chain.getLastErrorText()
                         : noMemory ? QStringLiteral("not enough memory to finish the export")
                                    : QStringLiteral("Exporter finalize tasks failed!");
    Logger::Instance().log(9, "Error: %s", text.toLocal8Bit().constData());
    abortJob();
    return finishRun(FinishedWithError, text, false);
}

void ExportJobTimeLine::bufferComplete(int, bool)
{
    mOutstanding.fetch_sub(1);
}

void ExportJobTimeLine::dropPrefetch()
{
    std::map<std::uint64_t, TOVA::FrameList> dropped;
    {
        QMutexLocker lock(&mFrameListMutex);
        dropped.swap(mPrefetch);
    }
    // Frames still decoding give up at once: a stop would otherwise wait for each of them to be made.
    for (auto const& [frame, list] : dropped)
        abortDecodes(list);
}

void ExportJobTimeLine::abortDecodes(TOVA::FrameList const& list)
{
    for (auto const& entry : list)
        if (entry.image && entry.image->isDecoding())
            entry.image->abortDecode();
}

void ExportJobTimeLine::onPause()
{
    {
        QMutexLocker lock(&mTimeMutex);
        if (mSegment.isValid()) {
            mAccumulated += int(mSegment.elapsed());
            mSegment.invalidate();
        }
    }
    dropPrefetch();
    releaseIdleMemory(false);
}

void ExportJobTimeLine::onResume()
{
    releaseIdleMemory(true);
    QMutexLocker lock(&mTimeMutex);
    mSegment.start();
}

void ExportJobTimeLine::abortJob()
{
    {
        QMutexLocker lock(&mFrameListMutex);
        releaseIdleMemory(false);
    }
    // Outside the frame-list lock: a pausing job holds the pause lock and waits for the frame-list lock.
    ExportJob::abortJob();
    QMutexLocker lock(&mEncoderMutex);
    if (mEncoderContext)
        mEncoderContext->stop();
}

void ExportJobTimeLine::exportClipFinished()
{
    setPausable(false);
    ExportJob::exportClipFinished();
    {
        QMutexLocker lock(&mEncoderMutex);
        mEncoderContext.reset();
    }
    mDescription.reset();
    mTimeline.reset();
}

int ExportJobTimeLine::getElapsedTime() const
{
    QMutexLocker lock(&mTimeMutex);
    return mAccumulated + (mSegment.isValid() ? int(mSegment.elapsed()) : 0);
}

bool ExportJobTimeLine::finishRun(JobStatus status, QString const& description, bool result, bool pauseFirst)
{
    if (!description.isEmpty())
        setDescription(description);
    if (pauseFirst)
        onPause();
    exportClipFinished();
    setStatus(status);
    return result;
}

bool ExportJobTimeLine::handOverFrame(ZarnImageProcessorList& chain, MediaFrame const& frame,
                                      std::uint64_t length, bool debayerProgress, bool& result)
{
    auto const i = std::uint64_t(frame.exportFrameIndex);
    Logger::Instance().log(11, "Export Job: process Frame: %d", int(i));
    // A destination removed under a running export: a movie's temporary would take the frames on to
    // the end and fail only there. The run ends at the next frame, naming the folder.
    QString const folder = frame.settings.outputOptions ? frame.settings.outputOptions->folder : QString();
    if (!folder.isEmpty()) {
        if (QFileInfo(folder).isDir()) {
            mFolderSeen = true;
        } else if (mFolderSeen) {
            processingComplete(int(i), false);
            abortJob();
            QString const text = ZarnImageProcessor::errorText(ZarnImageProcessor::UnableToSave, folder) +
                                 QStringLiteral(" (%1)").arg(folderProblem(folder));
            Logger::Instance().log(9, "Error: %s", text.toLocal8Bit().constData());
            result = finishRun(FinishedWithError, text, false);
            return false;
        }
    }
    if (chain.process(frame)) {
        mOutstanding.fetch_add(1);
        if (chain.getLastError() == ZarnImageProcessor::EffectNotSupported)
            setDescription(QStringLiteral("Effect Not Supported!"));
        // Counted with this frame, so the last frame's figure is 1.
        if (!debayerProgress)
            setProgress(length ? float(i + 1) / float(length) : 0.0f);
        // Writers that report their frames say so once the file is written (processingComplete).
        if (!mWritersReport.load())
            Logger::Instance().log(9, "Export Job frame complete. %lu %f", static_cast<unsigned long>(i),
                                   double(getProgress()));
        return true;
    }
    std::int32_t const error = chain.getLastError();
    // A writer that gave up on the frame because the export was stopped (one waiting for another run's
    // name) failed nothing: the export ends as stopped.
    bool const stopped = error == ZarnImageProcessor::NoError && shouldAbort();
    processingComplete(int(i), error == ZarnImageProcessor::SkippingFile);
    abortJob();
    if (stopped) {
        result = finishRun(Aborted, QString(), true);
        return false;
    }
    if (error == ZarnImageProcessor::SkippingFile) {
        Logger::Instance().log(1, "%s", chain.getLastErrorText().toLocal8Bit().constData());
        setProgress(1.0f);
        result = finishRun(Finished, ZarnImageProcessor::getErrorString(error), true);
        return false;
    }
    QString const text = error == ZarnImageProcessor::NoError
                             ? QStringLiteral("Error processing image for frame: %1").arg(i)
                             : chain.getLastErrorText();
    Logger::Instance().log(9, error == ZarnImageProcessor::NoError ? "%s" : "Error: %s",
                           text.toLocal8Bit().constData());
    result = finishRun(FinishedWithError, text, false);
    return false;
}

bool ExportJobTimeLine::startJob()
{
    VOS::thread_setname("ExportJobTimeLine");
    ZarnImageProcessorList* const chain = exportStack();
    if (!chain || !mTimeline || !mDescription)
        return false;
    mWriterFailed.store(false);
    mWritersReport.store(chain->reportsFramesWritten());
    mFolderSeen = false;
    releaseIdleMemory(true);
    // Keeps the clips open while frames are read from them.
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline = mTimeline;
    BoostConnectionList veto;
    veto.add(timeline->aboutToClose.connect(TOVA::DenyClipClose(QStringLiteral("ExportJobTimeline"))));

    boost::shared_ptr<ExportPreset> const presetSource = mDescription->getPreset();
    if (!presetSource || presetSource->formats.isEmpty())
        return false;
    // A look whose LUT cannot be read would give frames that read as finished and are not graded: the job
    // fails before any file is written, naming the clip, the file and why. The tables the check reads are
    // those every frame applies, whatever becomes of their files during the run.
    boost::shared_ptr<LUTLoader::TableHold> lutTables = mDescription->takeLutTables();
    if (!lutTables)
        lutTables = boost::make_shared<LUTLoader::TableHold>(renderProcessingContext());
    for (boost::shared_ptr<TOVA::Clip> const& clip : timeline->getAllClips()) {
        QString const fault =
            clip ? TOVA::lookFault(*clip, *lutTables, presetSource->formats.front()->export3dMode)
                 : QString();
        if (!fault.isEmpty()) {
            Logger::Instance().log(1, "Export: %s", fault.toLocal8Bit().constData());
            return finishRun(FinishedWithError, fault, false, false);
        }
    }
    // The job adjusts its own copy; the user's preset keeps its values.
    auto const preset = boost::make_shared<ExportPreset>(*presetSource);
    // What the preset asks and the render does not do is said in the job's row, not left unsaid.
    if (QStringList const notes =
            UnhonouredChoices::of(*preset, double(timeline->getFrameRate()),
                                  timeline->getAllClips().size() == 1 ? QStringLiteral("the clip's")
                                                                      : QStringLiteral("the sequence's"),
                                  listsByProject);
        !notes.isEmpty()) {
        for (QString const& note : notes)
            Logger::Instance().log(4, "Export: %s", note.toLocal8Bit().constData());
        QString const said = notes.join(QStringLiteral("; "));
        setDescription(getDescription().isEmpty() ? said : getDescription() + QStringLiteral(": ") + said);
    }
    ExportFormatPtr const format = preset->formats.front();
    OutputTransformSettings& own = format->outputTransform;
    auto const first = timeline->getFirstClip();
    // "Primary Development Only", named by the format, else by the preset (a renderer's preset may leave the
    // transform on), or a transform switched off: a second-generation clip then writes its primary
    // development, the wide-gamut log plate, and its movie carries no display colour tags.
    QString const pipeline = format->imagePipeline.isEmpty() ? preset->imagePipeline : format->imagePipeline;
    if (pipeline.compare(QLatin1String("Primary"), Qt::CaseInsensitive) == 0 ||
        pipeline == QLatin1String("0"))
        own.setOutputTransformEnabled(false);
    if (!own.getOutputTransformEnabled() && first && first->getColorVersion() >= 3) {
        own.setColorSpace(OutputTransformSettings::OtsColorSpace(1003));
        own.setGamma(OutputTransformSettings::OtsGamma(1007));
    }
    // A format without a transform of its own (-1, none; the wrapper's) shows the look's picture in the
    // look's colour space and gamma, and its movie is tagged with them.
    if (own.getColorSpace() == -1 || own.getGamma() == -1) {
        auto const look = first ? first->getLookSettings() : nullptr;
        if (look && own.getColorSpace() == -1)
            own.setColorSpace(OutputTransformSettings::OtsColorSpace(look->ColorSpace().get()));
        if (look && own.getGamma() == -1)
            own.setGamma(OutputTransformSettings::OtsGamma(look->GammaCurve().get()));
    }
    auto const clipDescription = boost::dynamic_pointer_cast<ExportClipJobDescription>(mDescription);
    boost::shared_ptr<TOVA::Clip> const describedClip =
        clipDescription ? clipDescription->getClip() : nullptr;
    if (format->rotateClip && describedClip) {
        if (auto const framing = describedClip->getFramingSettings()) {
            if (std::fabs(std::fmod(framing->getRotation(), 180.0f)) == 90.0f)
                std::swap(format->width, format->height);
        }
    }

    auto const options = boost::make_shared<ExportOutputOptions>();
    QFileInfo const named(getName());
    ExportJobDescription::FilenamePtr const filename = mDescription->getFilename();
    if (named.path() != QLatin1String(".")) {
        options->name = named.fileName();
        options->folder = named.path();
    } else if (filename) {
        options->name = filename->name;
        options->folder = filename->folder;
    }
    options->marker = filename ? filename->marker : 0;
    options->typedName = filename && filename->typed;
    options->reelIdFormat = preset->reelIdFormat;
    options->renumberEnabled = preset->renumberEnabled;
    options->renumberOffset = preset->renumberOffset;
    options->fileCreationMode = preset->fileCreationMode;
    options->outputFolderSelMode = preset->outputFolderSelMode;
    options->subFolderCreationMode = preset->subFolderCreationMode;
    options->useEdgeCode = preset->useEdgeCode;
    options->width = outputWidth;
    options->height = outputHeight;
    options->exportPixelType = exportPixelType;
    options->export3dMode = format->export3dMode;
    options->timelineXml = QString::fromUtf8(XmlUtilities::saveTimelineToXml(timeline));
    options->presetXml = QString::fromUtf8(XmlUtilities::saveExportPresetToXml(preset));
    options->sourceFrameOffset = describedClip ? std::int32_t(describedClip->getIn()) : 0;

    {
        QMutexLocker lock(&mTimeMutex);
        mSegment.start();
        mAccumulated = 0;
    }
    boost::shared_ptr<TOVA::Clip> const firstClip = timeline->getFirstClip();
    if (!firstClip)
        return false;
    SettingsGroup group{options, firstClip->getMetadata(), {}};

    if (format->audioOnly) {
        if (!chain->preProcessing(group)) {
            abortJob();
            setStatus(FinishedWithError);
            return finishRun(FinishedWithError, QStringLiteral("Exporter setup task failed!"), false);
        }
        if (!chain->postProcessing(group)) {
            abortJob();
            return finishRun(FinishedWithError, QStringLiteral("Exporter finalize tasks failed!"), false);
        }
        pauseLogic();
        setProgress(1.0f);
        onPause();
        exportClipFinished();
        return true;
    }
    unsigned long const rate = timeline->getSampleRate();
    if (rate != 48000)
        setDescription(QStringLiteral("Quicktime: External audio sample rate is %1 instead of 48000,\n"
                                      "sound at another rate than the export's is resampled.")
                           .arg(rate));
    if (!chain->preProcessing(group)) {
        QString const error = chain->getLastErrorText();
        Logger::Instance().log(9, "Error: %s", error.toLocal8Bit().constData());
        abortJob();
        return finishRun(FinishedWithError, error, false);
    }
    for (auto const& exporter : chain->processors()) {
        if (!exporter->getLogFile().isEmpty())
            setLogFile(exporter->getLogFile());
    }
    std::uint64_t const length = timeline->Total();
    std::uint64_t const last = length ? length - 1 : 0;
    mFramesWritten.store(0);
    mRunLength.store(length);
    chain->setInAndOut(0, std::int32_t(last));
    chain->setTimeLine(timeline);
    chain->addReadClips(timeline->getAllClips());

    int const kind = int(format->formatType);
    int pixelType = exportPixelType;
    QString encoderFailed;
    boost::shared_ptr<ExportContext> const encoder =
        createEncoderContext(*format, outputWidth, outputHeight, pixelType, encoderFailed);
    if (!encoderFailed.isEmpty())
        return finishRun(FinishedWithError, encoderFailed, false, false);
    {
        QMutexLocker lock(&mEncoderMutex);
        mEncoderContext = encoder;
    }
    // A stop that came before the context was known reaches it too.
    if (encoder && shouldAbort())
        encoder->stop();
    // The Y'CbCr flavours are video range by their matrix; RGB keeps what the box says.
    if (kind == ExportFormat::AvidDNX && !dnxRgb(kind, pixelType))
        preset->restrictColorRange = 1;
    bool const restricted = restrictedRange(kind, pixelType, preset->restrictColorRange != 0);
    // Before the first frame: a writer whose file states the range reads it from there.
    options->videoRange = restricted;
    bool const openExr = kind == ExportFormat::OpenEXR || kind == ExportFormat::ExternalOpenEXR;
    bool const shared = kind == ExportFormat::Quicktime || kind == ExportFormat::AVID ||
                        kind == ExportFormat::ExternalQuicktime || kind == ExportFormat::ExternalAVID ||
                        kind == ExportFormat::ExternalQuicktimeExperimental || kind == ExportFormat::AVI ||
                        kind == ExportFormat::ExternalAVI;
    bool const plugin = kind == ExportFormat::ExternalPlugin;
    OutputTransformSettings::OutputTransformSettings_t const transform =
        plainTransform(format->outputTransform);
    std::vector<TOVA::frame_type> types(1);
    types[0].pixelType = ZarnImage::PixelType(pixelType);
    types[0].width = format->width;
    types[0].height = format->height;
    types[0].colorSpace.gamut = pixel::ColorSpaceGamut(4);
    types[0].colorSpace.gamma = pixel::ColorSpaceGamma(10);
    types[0].outputTransform = transform;
    // A multi-view file holds each eye of a pair whole: the frame stacks them, the left above the right.
    if (format->export3dMode == Export3dMultiView && ExportJobCatcher::holdsPair(*timeline))
        types[0].height = 2 * format->height;
    TOVA::frame_spec spec(TOVA::ModeCustom, types, shared ? TOVA::RequestExportShared : TOVA::RequestExport,
                          nullptr, 0, false, true, restricted, openExr && preset->enablePPPScalar,
                          preset->enableSoftClamp, true,
                          Effect::ResizeFilter::Type(preset->softwareZoomFilterType), format->export3dMode,
                          plugin, plugin, format->akbEnabled, encoder);
    spec.lutTables = lutTables;
    bool const debayerProgress = preset->markersOnly || preset->stillsOnly;
    if (debayerProgress) {
        spec.rawFrameCallback = &TimelineBrontalAKBCallback;
        spec.rawFrameCallbackData = this;
    }
    TIMELINE::frame_t reference(spec, timeline, 0);
    setPausable(true);
    int const encoderSlots = kind == ExportFormat::AppleProRes && encoder
                                 ? ZarnImageProcessing::ProResEncoderComponent::encoderSlots()
                                 : 0;
    mFramesAhead = framesAhead(poolBytes(), firstClip->getClipType() == 10, kind, encoderSlots);

    boost::shared_ptr<Blit::BurnIn_Settings> burnIn;
    if (mBurnInEnabled) {
        burnIn = boost::make_shared<Blit::BurnIn_Settings>();
        burnIn->displayMode = mBurnInOnFrames;
        burnIn->displayFrameCount = mBurnInOnFramesCount;
        burnIn->font = mBurnInFont;
        burnIn->boxColor = blitColor(mBurnInBoxColor);
        burnIn->textColor = blitColor(mBurnInTextColor);
        burnIn->location = mBurnInLocation;
        burnIn->height = mBurnInHeight;
        timeline->setBurnInSettings(burnIn);
    }

    boost::shared_ptr<Blit::Watermark_Settings> watermark;
    if (format->watermarkEnabled) {
        watermark = boost::make_shared<Blit::Watermark_Settings>();
        watermark->font = format->watermarkFont;
        watermark->textColor = blitColor(format->watermarkTextColor);
        watermark->locationY = format->watermarkLocation;
        watermark->height = format->watermarkHeight;
        watermark->locationX = format->watermarkLocationX;
        timeline->setWatermarkSettings(watermark);
    }

    QStringList const burnInPatterns = burnInTexts();
    ClipAdjustments adjustments(openExr, int(format->export3dMode));
    auto const clipAt = [&timeline](std::uint64_t frame) {
        return timeline->getVideoClipFrame(long(frame)).source;
    };
    boost::shared_ptr<TOVA::Clip> previousClip;
    // Refusals of the pool from here on: a frame that fails after one found no memory to be made in.
    auto* const pool = cpuPool();
    unsigned long const refusedAtStart = pool ? pool->refusals() : 0;
    mRefusedAtStart.store(refusedAtStart);
    std::uint64_t const offset = std::uint64_t(std::max(0, options->sourceFrameOffset));
    // The rate the record time codes count at, which the frames' headers state beside them.
    TOVA::framerate_t const timelineRate = timeline->getFrameRateEx();
    for (std::uint64_t i = 0; i <= last; ++i) {
        Logger::Instance().log(11, "Export Job: Starting Frame: %d", int(i));
        boost::shared_ptr<TOVA::Clip> const clip = clipAt(i);
        if (!clip)
            break;
        if (clip != previousClip) {
            options->clipIn = std::int32_t(clip->getIn());
            options->clipOut = std::int32_t(clip->getOut());
            previousClip = clip;
        }
        adjustments.prepare(clip);
        Logger::Instance().log(11, "Export Job: Before Pause Frame: %d", int(i));
        pauseLogic();
        Logger::Instance().log(11, "Export Job: After Pause Frame: %d", int(i));
        if (mWriterFailed.load())
            return endOnWriterFailure(*chain);
        if (shouldAbort())
            return finishRun(Aborted, QString(), true);

        Logger::Instance().log(11, "+++ Export Job: Get Tova Image Frame: %d", int(i));
        std::uint64_t const ahead = std::min<std::uint64_t>(last - i + 1, mFramesAhead);
        std::size_t queued = 0;
        {
            QMutexLocker lock(&mFrameListMutex);
            queued = mPrefetch.size();
        }
        // A clip's frames decode with its export look and eyes from the first one asked for; the clips are
        // changed outside the lock, as their change signals may reach other code.
        for (std::uint64_t j = i + queued; j < i + ahead; ++j)
            adjustments.prepare(clipAt(j));
        TOVA::FrameList list;
        {
            QMutexLocker lock(&mFrameListMutex);
            while (mPrefetch.size() < ahead) {
                std::uint64_t const j = i + mPrefetch.size();
                reference.frame = j;
                // The graph takes the texts as the frame's list is built: they are frame j's own.
                if (burnIn)
                    fillBurnIn(*burnIn, burnInPatterns, reference);
                if (watermark)
                    fillWatermark(*watermark, format->watermarkText, reference);
                mPrefetch.emplace(j, requestFrameList(reference));
            }
            auto const found = mPrefetch.find(i);
            if (found == mPrefetch.end()) {
                lock.unlock();
                Logger::Instance().log(3, "Current Frame is not in cache map already! %d", int(i));
                return finishRun(Error, QString(), true);
            }
            list = found->second;
            mPrefetch.erase(found);
        }
        // Waits in slices so an abort is seen while a frame still decodes.
        for (auto const& entry : list) {
            while (entry.image && !entry.image->waitForAsync(100) && !shouldAbort() &&
                   !mWriterFailed.load()) {
            }
        }
        if (mWriterFailed.load() || shouldAbort())
            abortDecodes(list);
        if (mWriterFailed.load())
            return endOnWriterFailure(*chain);
        if (shouldAbort())
            return finishRun(Aborted, QString(), true);
        boost::shared_ptr<TOVA::TovaZarnImage> image = list.isEmpty() ? nullptr : list.front().image;
        if (!image) {
            // A clip that refuses to make its frame (a colour conversion it lacks) says so, named.
            QString const refused = clip->frameError();
            if (!refused.isEmpty()) {
                chain->finishHandedFrames();
                processingComplete(int(i), false);
                abortJob();
                QString const text =
                    QStringLiteral("frame %1 could not be made: %2: %3").arg(i).arg(clip->name(), refused);
                Logger::Instance().log(9, "Error: %s", text.toLocal8Bit().constData());
                return finishRun(FinishedWithError, text, false);
            }
            return finishRun(Error, QStringLiteral("Invalid memory buffer :%1").arg(i), false);
        }
        if (image->isDecoding() || !image->isDecodeOk()) {
            // A frame that could not be made fails the run: no earlier frame stands in for it in a movie,
            // and a sequence keeps no gap. The writers first finish the frames handed to them, all before
            // this one: one of those that failed is where the run ends.
            chain->finishHandedFrames();
            bool const writerFailed = mWriterFailed.load();
            processingComplete(int(i), false);
            abortJob();
            QString const text =
                writerFailed ? chain->getLastErrorText() : unmadeFrame(i, *image, refusedAtStart);
            Logger::Instance().log(9, "Error: %s", text.toLocal8Bit().constData());
            return finishRun(FinishedWithError, text, false);
        }
        if (adjustments.combinedStereo(*clip))
            options->stereoPair = true;
        if (chain->needsTempBuffer()) {
            Logger::Instance().log(11, "Export Job: Getting temp buffer Frame: %d", int(i));
            if (!image->temp_bits()) {
                processingComplete(int(i), false);
                abortJob();
                return finishRun(
                    FinishedWithError,
                    QStringLiteral("Error allocating required temp buffer for image processing: frame: %1")
                        .arg(i),
                    false);
            }
        }
        SettingsGroup const frameGroup{options, clip->getMetadata(), {}};
        // A timeline counts one record time code across its cuts; a clip export keeps the clip's own.
        std::optional<TimeCode> const record =
            describedClip ? std::nullopt : std::optional<TimeCode>(timeline->recordTimeCode(i));
        bool result = false;
        if (!handOverFrame(*chain,
                           make_mediaframe(clip, frameGroup, image, std::int64_t(i), std::int64_t(i + offset),
                                           transform, record, timelineRate),
                           length, debayerProgress, result))
            return result;
    }

    setPausable(false);
    if (!chain->postProcessing(group) || mWriterFailed.load())
        return endOnWriterFailure(*chain);
    pauseLogic();
    for (auto const& exporter : chain->processors()) {
        if (!exporter->getArbitraryFilename().isEmpty())
            setFolder(exporter->getArbitraryFilename());
    }
    double const seconds = std::max(1, getElapsedTime()) / 1000.0;
    double const frames = double(last + 1);
    setProgress(1.0f);
    int const maxAhead = int(std::min<std::uint64_t>(mFramesAhead, last));
    // Frames decoded per frame written while waiting: how far decoding kept ahead of the writer.
    double const decodeFactor = double(std::min<std::uint64_t>(mFramesAhead, last + 1));
    double const bytes = double(std::max(1, outputWidth)) * double(std::max(1, outputHeight)) * 8.0;
    double const transfer = frames * bytes / seconds / 1048576.0;
    char const* const summary =
        maxAhead < 16 ? "Export Summary: FPS: %0.2f Decode Factor: %0.1f (Max: %d) Estimated Decode Transfer "
                        "Rate: %0.2fMB/s"
        : decodeFactor >= 2.1
            ? "Export Summary: Encoding and or Disk write speed was the limiting factor. FPS: %0.2f Decode "
              "Factor: %0.1f (Max: %d) Estimated Decode Transfer Rate: %0.2fMB/s"
            : "Export Summary: Disk read, Decode speed, Effects processing, or Decode transfer bandwidth was "
              "the "
              "limiting factor. FPS: %0.2f Decode Factor: %0.1f (Max: %d) Estimated Decode Transfer Rate: "
              "%0.2fMB/s";
    Logger::Instance().log(8, summary, frames / seconds, decodeFactor, maxAhead, transfer);
    onPause();
    exportClipFinished();
    return true;
}

QString ExportJobTimeLine::unmadeFrame(std::uint64_t frame, TOVA::TovaZarnImage const& image,
                                       unsigned long refusedAtStart)
{
    auto* const pool = cpuPool();
    if (pool && pool->refusals() != refusedAtStart)
        return ZarnImageProcessor::notEnoughMemoryText(std::int64_t(frame), image);
    QString const why = image.isDecoding() ? QStringLiteral("its decode did not end") : image.getErrorText();
    return QStringLiteral("frame %1 could not be made%2%3")
        .arg(frame)
        .arg(why.isEmpty() ? QString() : QStringLiteral(": "), why);
}
