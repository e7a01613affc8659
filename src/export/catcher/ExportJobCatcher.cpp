/*
 * Turns an export request into batch jobs and hands each to the queue through the addBatchJob
 * signal. exportJobs finds the kind of description by casts, narrows a timeline to marked frames
 * or stills where the preset asks, and calls the method for that kind. Those methods check their
 * input, prompt for a file name and build the job, which leaves by way of queue or, for timeline
 * renders, queueTimelineJob. mStartCheck lives for one exportJobs call and is copied into the jobs
 * made during it. Missing input just ends a request, while a refused preset becomes a job that
 * carries the reason.
 */
#include "export/catcher/ExportJobCatcher.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "export/catcher/kinds/ExportJobBrontalAKB.h"
#include "export/catcher/kinds/ExportJobK7QSnapshot.h"
#include "export/catcher/kinds/ExportJobK7QTrim.h"
#include "export/catcher/kinds/ExportJobProject.h"
#include "export/catcher/kinds/ExportJobQTWrapper.h"
#include "export/catcher/kinds/ExportJobRefused.h"
#include "export/catcher/kinds/ExportJobTimeLine.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportFormatTable.h"
#include "export/formats/ExportPreset.h"
#include "export/formats/PresetValueRanges.h"
#include "export/jobs/ExportJobBWF.h"
#include "export/jobs/ZarnImageProcessorList.h"
#include "export/writers/quicktime/QuicktimeUtils.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace {

// A creative LUT revised on disk since the look read it is read again before the job is made, here on the
// GUI thread: the render's frames copy the look's block as they are made.
QList<boost::shared_ptr<TOVA::Clip>> clipsOf(ExportJobDescriptionPtr const& description)
{
    QList<boost::shared_ptr<TOVA::Clip>> clips;
    if (auto const timeline = boost::dynamic_pointer_cast<ExportTimelineJobDescription>(description)) {
        if (timeline->getTimeline())
            for (auto const& clip : timeline->getTimeline()->getAllClips())
                clips << clip;
    } else if (auto const list = boost::dynamic_pointer_cast<ExportClipListJobDescription>(description)) {
        clips = list->getClipList();
    }
    return clips;
}

// A job made while the question about a sidecar changed on disk is open holds the window's look: it does
// not start if the answer took that sidecar in.
std::function<QString()> startCheckOf(ExportJobDescriptionPtr const& description)
{
    if (!AutoSaveVmkManager::Instance() || !AutoSaveVmkManager::Instance()->isAsking())
        return {};
    // A project's clips are not known here: any file taken in stops it.
    QStringList const sidecars = boost::dynamic_pointer_cast<ExportProjectJobDescription>(description)
                                     ? QStringList()
                                     : AutoSaveVmkManager::sidecarsOf(clipsOf(description));
    // Taken now and captured by value, so the job can ask later, when the description may be gone,
    // what has happened since this moment.
    AutoSaveVmkManager::JobLookCheck const check = AutoSaveVmkManager::jobLookCheck(sidecars);
    return [check] { return AutoSaveVmkManager::lookLetGoSince(check); };
}

char const* trueFalse(bool value)
{
    return value ? "True" : "False";
}

QByteArray local(QString const& text)
{
    return text.toLocal8Bit();
}

bool isTimelineQuicktimeKind(int type)
{
    return type == ExportFormat::Quicktime || type == ExportFormat::AVID ||
           type == ExportFormat::ExternalQuicktime || type == ExportFormat::ExternalAVID;
}

QString formatName(ExportFormat& format)
{
    format.setupFormatNameMap();
    return format.formatNameMap.value(std::int32_t(format.formatType));
}

// The label of the "Export Started" event; empty means no event for a QuickTime format whose settings
// do not read.
std::optional<std::string> startedLabel(ExportFormat& format)
{
    int const type = int(format.formatType);
    auto readData = [&format](ExportFormatExporterData& data) {
        return data.setContent(format.exporterData);
    };
    if (type == ExportFormat::Quicktime || type == ExportFormat::ExternalQuicktime) {
        ExportFormatExporterData data(QStringLiteral("QuickTime"));
        // Only this family gives up the event on unreadable settings; the AVID and AVI branches
        // fall back to the format's name.
        if (!readData(data))
            return std::nullopt;
        QByteArray const atoms = data.getBinaryProperty(QStringLiteral("QtData"));
        std::uint32_t code = 0;
        // Having no atoms, or atoms that yield no codec code, is not a failure: the label is then
        // the format's plain name.
        if (!atoms.isEmpty() &&
            QuicktimeUtils::fourCCfromAtomContainer(atoms.constData(), atoms.size(), code)) {
            char text[5] = {};
            QuicktimeUtils::fourCCtoStr(code, text);
            return "Quicktime " + QuicktimeUtils::codecNameFromFourCC(text);
        }
        return local(formatName(format)).toStdString();
    }
    if (type == ExportFormat::AVID || type == ExportFormat::ExternalAVID) {
        ExportFormatExporterData data(QStringLiteral("AVID"));
        if (!readData(data))
            return local(formatName(format)).toStdString();
        // With a BitRate of 145 and a BitWidth of 8 this reads AVID DNxHD 145 8-bit; an attribute
        // that is no number counts as 0.
        return QStringLiteral("AVID DNxHD %1 %2-bit")
            .arg(data.getAttribute(QStringLiteral("BitRate")).toInt())
            .arg(data.getAttribute(QStringLiteral("BitWidth")).toInt())
            .toStdString();
    }
    // An unknown codec gives a present but empty label here, so the event is still sent, unlike
    // after the nullopt above.
    if (type == ExportFormat::AppleProRes)
        return ExportJobCatcher::proResName(format.proResCodecType).toStdString();
    if (type == ExportFormat::AVI || type == ExportFormat::ExternalAVI) {
        ExportFormatExporterData data(QStringLiteral("Export"));
        if (!readData(data))
            return local(formatName(format)).toStdString();
        return data.getAttribute(QStringLiteral("Name")).toStdString();
    }
    return local(formatName(format)).toStdString();
}

} // namespace

ExportJobCatcher::ExportJobCatcher(boost::shared_ptr<PluginManager> pluginManager, QObject* parent)
    : QObject(parent), mPluginManager(std::move(pluginManager))
{
}

ExportJobCatcher::~ExportJobCatcher() = default;

// Codec values are four ASCII characters packed with the first in the highest byte: 0x61706368 is
// 61 70 63 68, or a p c h. Any code not listed gives a null name, which startedLabel passes on as
// an empty label.
QString ExportJobCatcher::proResName(std::uint32_t codec)
{
    switch (codec) {
    case 0x61706368u: // apch
        return QStringLiteral("Apple ProRes 422 HQ");
    case 0x6170636eu: // apcn
        return QStringLiteral("Apple ProRes 422");
    case 0x6170636fu: // apco
        return QStringLiteral("Apple ProRes 422 Proxy");
    case 0x61706373u: // apcs
        return QStringLiteral("Apple ProRes 422 LT");
    case 0x61703468u: // ap4h
        return QStringLiteral("Apple ProRes 4444");
    case 0x61703478u: // ap4x
        return QStringLiteral("Apple ProRes 4444 XQ");
    default:
        return QString();
    }
}

void ExportJobCatcher::setUsageSink(UsageSink sink)
{
    mUsageSink = std::move(sink);
}

void ExportJobCatcher::submitUsage(std::string const& action, std::string const& label) const
{
    if (mUsageSink)
        mUsageSink(action, label);
    else
        Logger::Instance().submitEvent(AnalyticsEventCategory::Export, action, label, 0);
}

// Fills in the job and emits it last, because a slot may take it the moment the signal fires. A
// null name leaves the job's name alone, which exportFolderKind makes use of; an empty but
// non-null name would be set. The start check is that of the exportJobs call in progress, so a
// call made outside one attaches an empty check.
void ExportJobCatcher::queue(BatchJobPtr const& job, QString const& name, QString const& description,
                             QString const& folder, int mode, QString const& presetName)
{
    if (!name.isNull())
        job->setName(name);
    job->setDescription(description);
    job->setFolder(folder);
    job->setMode(BatchJob::JobMode(mode));
    job->setPresetName(presetName);
    job->setStartCheck(mStartCheck);
    emit addBatchJob(job);
}

// Runs one request from start to end. The kinds are tried in order and the first cast that
// succeeds decides, so a description that matches two kinds goes to the earlier one; snapshots are
// also timeline descriptions and therefore have to be tried before them.
void ExportJobCatcher::exportJobs(ExportJobDescriptionPtr jobDescription)
{
    AutoSaveVmkManager::readFilesAsTheyStand(clipsOf(jobDescription));
    mStartCheck = startCheckOf(jobDescription);
    struct EndsWithTheCall
    {
        // A reference to mStartCheck, cleared by the destructor on every way out, the early
        // snapshot return and exceptions included. Without it the check would stay in the member
        // and reach jobs queued outside this call.
        std::function<QString()>& check;
        ~EndsWithTheCall() { check = {}; }
    } const endsWithTheCall{mStartCheck};
    if (auto const snapshot = boost::dynamic_pointer_cast<ExportSnapshotJobDescription>(jobDescription)) {
        // True means the snapshot was dealt with, and exportJobAdded is not emitted then. False
        // lets it go on to the timeline branch below.
        if (exportSnapshot(snapshot))
            return;
    }
    if (auto const timeline = boost::dynamic_pointer_cast<ExportTimelineJobDescription>(jobDescription)) {
        // The narrowed timeline is written back to the description because exportTimeline and the
        // job read it from there. With both flags set, stills are taken from what the marked
        // frames left, and the timeline is tested again in case that step gave null.
        if (PresetPtr const preset = timeline->getPreset()) {
            if (preset->markersOnly && timeline->getTimeline())
                timeline->setTimeline(timeline->getTimeline()->getMarkedFramesAsTimeline());
            if (preset->stillsOnly && timeline->getTimeline())
                timeline->setTimeline(timeline->getTimeline()->getStillClipsAsTimeline());
        }
        exportTimeline(timeline);
    } else if (auto const trim =
                   boost::dynamic_pointer_cast<ExportK7QTimelineJobDescription>(jobDescription)) {
        exportK7QTrimTimeline(trim);
    } else if (boost::dynamic_pointer_cast<ExportOS2EncodeTimelineJobDescription>(jobDescription)) {
        Logger::Instance().log(1, "OS2 encoding is not enabled, aborting.");
    } else if (auto const bwf =
                   boost::dynamic_pointer_cast<ExportBWFTimelineJobDescription>(jobDescription)) {
        exportBWFTimeline(bwf);
    } else if (auto const wrappers =
                   boost::dynamic_pointer_cast<ExportQTWrappersTimelineJobDescription>(jobDescription)) {
        exportQTWrapperTimeline(wrappers);
    } else if (auto const quicktime =
                   boost::dynamic_pointer_cast<ExportQuicktimeTimelineJobDescription>(jobDescription)) {
        exportQuicktimeTimeline(quicktime);
    } else if (auto const project =
                   boost::dynamic_pointer_cast<ExportProjectJobDescription>(jobDescription)) {
        exportProject(project);
    } else if (auto const list = boost::dynamic_pointer_cast<ExportClipListJobDescription>(jobDescription)) {
        exportClipList(list);
    }
    // Emitted after any of these branches, also when it queued nothing, so it marks the end of the
    // request and does not prove that a job exists.
    emit exportJobAdded();
}

// Returns whether the request is finished, not whether a job came of it: a cancelled prompt or a
// missing eye also gives true. False, for a preset without a format or for the two-eye mode on a
// clip that is no pair, sends the caller on to treat the description as a plain timeline.
bool ExportJobCatcher::exportSnapshot(boost::shared_ptr<ExportSnapshotJobDescription> const& description)
{
    PresetPtr const preset = description->getPreset();
    FormatPtr const format = preset && !preset->formats.isEmpty() ? preset->formats.first() : FormatPtr();
    if (!format)
        return false;
    auto const n = std::int64_t(description->getFrameNum());
    if (int(format->export3dMode) == 10) {
        auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(description->getClip());
        if (!stereo)
            return false;
        // A declined prompt ends the request; asking again as a timeline export would be a second dialog
        // for one answer.
        if (!description->promptForFilename())
            return true;
        // The offset is added to just one eye, so neither frame number drops below the asked one.
        // For frame 100 an offset of 3 gives left 103 and right 100; an offset of -2 gives left
        // 100 and right 102.
        int const offset = stereo->getOffsetBetweenEyes();
        auto const leftFrame = static_cast<unsigned long>(n + std::max(offset, 0));
        auto const rightFrame = static_cast<unsigned long>(n + std::max(-offset, 0));
        ClipPtr const left = stereo->getLeftClip();
        ClipPtr const right = stereo->getRightClip();
        if (!left || !right)
            return true;
        left->setIn(leftFrame);
        left->setOut(leftFrame);
        right->setIn(rightFrame);
        right->setOut(rightFrame);
        left->setFramingSettings(stereo->getAdjustedLeftFramingSettings());
        right->setFramingSettings(stereo->getAdjustedRightFramingSettings());
        auto const leftDescription = convertJobDescriptionPtr(left, description, 0);
        auto const rightDescription = convertJobDescriptionPtr(right, description, 1);
        // Done before either export, so that both jobs are made with the shared tables already in
        // place.
        shareLutTables(leftDescription, rightDescription);
        if (leftDescription)
            exportTimeline(leftDescription);
        if (rightDescription)
            exportTimeline(rightDescription);
        return true;
    }
    if (int(format->formatType) == ExportFormat::AKBSnapshot) {
        exportAKBStill(description);
        return true;
    }
    // Has to be caught here, because exportTimeline drops this format type without making a job.
    if (int(format->formatType) == ExportFormat::K7QTrim) {
        exportK7QTrim(description);
        return true;
    }
    // The same narrowing as in exportJobs, needed again because returning true keeps the
    // description from getting there.
    if (preset->markersOnly && description->getTimeline())
        description->setTimeline(description->getTimeline()->getMarkedFramesAsTimeline());
    if (preset->stillsOnly && description->getTimeline())
        description->setTimeline(description->getTimeline()->getStillClipsAsTimeline());
    exportTimeline(description);
    return true;
}

// Queues a K7Q still of the timeline's first clip at the description's frame number. The prompt
// stands last in the condition so that no dialog opens for a request lacking a clip or preset, and
// the file name is read only after it, when the answer is in.
void ExportJobCatcher::exportK7QTrim(boost::shared_ptr<ExportSnapshotJobDescription> const& description)
{
    TimelinePtr const timeline = description->getTimeline();
    ClipPtr const clip = timeline ? timeline->getFirstClip() : ClipPtr();
    PresetPtr const preset = description->getPreset();
    if (!clip || !preset || !description->promptForFilename())
        return;
    ExportJobDescription::FilenamePtr const filename = description->getFilename();
    if (!filename)
        return;
    auto job = boost::make_shared<ExportJobK7QSnapshot>(clip, preset, description->getFrameNum());
    queue(job, filename->name, QStringLiteral("K7Q Snapshot"), filename->folder, 0, preset->name);
}

void ExportJobCatcher::exportAKBStill(boost::shared_ptr<ExportSnapshotJobDescription> const& description)
{
    TimelinePtr const timeline = description->getTimeline();
    ClipPtr const clip = timeline ? timeline->getFirstClip() : ClipPtr();
    PresetPtr const preset = description->getPreset();
    if (!clip || !preset || !description->promptForFilename())
        return;
    ExportJobDescription::FilenamePtr const filename = description->getFilename();
    if (!filename)
        return;
    auto job = boost::make_shared<ExportJobBrontalAKB>(clip, preset, description->getFrameNum());
    // A file name of shot and frame 120 give the job name shot.120, so stills of different frames
    // under one name can be told apart.
    queue(job, QStringLiteral("%1.%2").arg(filename->name).arg(description->getFrameNum()),
          QStringLiteral("Brontal A.K.B. (TIFF)"), filename->folder, 0, preset->name);
}

void ExportJobCatcher::logSettings(ExportPreset const& preset, ExportFormat const& format)
{
    Logger& log = Logger::Instance();
    int const type = int(format.formatType);
    log.log(8, "%s", kSettingsRule);
    log.log(8, "Export with preset %s", local(preset.name).constData());
    log.log(8, "Format: %d", type);
    log.log(8, "Output Dimensions: %dx%d", format.width, format.height);
    log.log(8, "Fit Type: %d", format.fitStyle);
    log.log(8, "Use BurnIn: %s", trueFalse(format.burnInEnabled));
    log.log(8, "BurnIn Font: %d", format.burnInFont);
    log.log(8, "BurnIn Display Rules: %d", format.displayOnFrames);
    log.log(8, "BurnIn Height: %f", double(format.burnInHeight));
    log.log(8, "BurnIn Location: %f", double(format.burnInLocation));
    log.log(8, "BurnIn Positions: LL: %s LR: %s UL: %s UR: %s", local(format.lowerLeftPattern).constData(),
            local(format.lowerRightPattern).constData(), local(format.upperLeftPattern).constData(),
            local(format.upperRightPattern).constData());
    log.log(8, "Use External Audio: %s", trueFalse(format.useExtAudio));
    log.log(8, "Image Pipeline: %s", local(format.imagePipeline).constData());
    OutputTransformSettings const& transform = format.outputTransform;
    log.log(8, "Output Transform Settings: Enabled: %s",
            transform.getOutputTransformEnabled() ? "True" : "False (Primary Development)");
    // Pixel types 7 and 8 override what the transform settings say: 8 is logged as ACES AP0 with a
    // linear curve, 7 as the chosen color space with a linear curve, and the others as the
    // settings have them.
    if (format.pixelType == 8)
        log.log(8, "Output Transform Settings: ColorSpace: ACES AP0");
    else
        log.log(8, "Output Transform Settings: ColorSpace: %s",
                local(transform.getColorSpaceName()).constData());
    if (format.pixelType == 7 || format.pixelType == 8)
        log.log(8, "Output Transform Settings: Gamma Curve: Linear");
    else
        log.log(8, "Output Transform Settings: Gamma Curve: %s", local(transform.getGammaName()).constData());
    log.log(8, "Output Transform Settings: Hdr Peak Nits: %d", transform.getHdrPeakNits());
    log.log(8, "Output Transform Settings: Mid Gray Nits Percent: %d", transform.getMidGreyNitsPercent());
    if (isTimelineQuicktimeKind(type)) {
        // left takes an int, so a stored size beyond INT32_MAX is capped before the cast, which
        // would otherwise turn it negative; a size beyond the data just gives all of it.
        QByteArray const block =
            format.qtData.left(int(std::min<std::uint64_t>(format.qtDataSize, INT32_MAX)));
        log.log(8, "Format Data: %s", block.toBase64().constData());
    }
}

QString ExportJobCatcher::refusalOf(ExportFormat const& format)
{
    // The QuickTime format's codecs are those of the system's QuickTime, which this system does not have.
    if (int(format.formatType) == ExportFormat::Quicktime)
        return QStringLiteral("QuickTime export is not available on this system: it has no QuickTime codecs. "
                              "Choose Apple ProRes to write a QuickTime movie.");
    return {};
}

// The format's refusal comes first, then the values of the preset itself; the first reason found
// is the only one reported. A preset without formats skips the first test, and an empty result
// means no objection.
QString ExportJobCatcher::refusalOf(ExportPreset const& preset)
{
    if (QString const why = preset.formats.isEmpty() ? QString() : refusalOf(*preset.formats.first());
        !why.isEmpty())
        return why;
    // A value edited into the preset's file that no choice of the dialogs gives would not be honoured.
    QString const held = PresetValueRanges::fault(preset);
    return held.isEmpty()
               ? QString()
               : QStringLiteral("The export preset \"%1\" cannot be used: %2.").arg(preset.name, held);
}

// Gives a refused preset a job that holds the reason, so the refusal travels by the same signal as
// a real export. True tells the caller to stop there. A missing preset or format gives false,
// which does not mean that the export can go ahead.
bool ExportJobCatcher::queueRefusal(ExportJobDescriptionPtr const& description, TimelinePtr const& timeline)
{
    PresetPtr const preset = description ? description->getPreset() : PresetPtr();
    if (!preset || preset->formats.isEmpty())
        return false;
    QString const why = refusalOf(*preset);
    if (why.isEmpty())
        return false;
    ClipPtr const first = timeline ? timeline->getFirstClip() : ClipPtr();
    QString const kind = ExportFormatTable::jobDescription(std::int32_t(preset->formats.first()->formatType));
    queue(boost::make_shared<ExportJobRefused>(why), first ? first->base_name() : QString(), kind, QString(),
          0, preset->name);
    return true;
}

bool ExportJobCatcher::keepsEyesApart(int mode)
{
    return mode == Export3dSeparateEyes || mode == Export3dLeftEyeOnly || mode == Export3dRightEyeOnly;
}

// One pair is enough, so a timeline mixing pairs with ordinary clips counts too; eyeTimeline
// leaves the ordinary clips as they are, and they appear in both renders.
bool ExportJobCatcher::holdsPair(TIMELINE::TimeLine_Core& timeline)
{
    for (ClipPtr const& clip : timeline.getAllClips())
        if (boost::dynamic_pointer_cast<TOVA::Clip3d>(clip))
            return true;
    return false;
}

namespace {

// A timeline render the catcher names itself: it never prompts.
class NamedTimelineDescription : public ExportTimelineJobDescription
{
public:
    NamedTimelineDescription(ExportJobCatcher::PresetPtr preset, FilenamePtr filename,
                             ExportJobCatcher::TimelinePtr timeline)
        : mPreset(std::move(preset)), mFilename(std::move(filename)), mTimeline(std::move(timeline))
    {
    }
    boost::shared_ptr<ExportPreset> getPreset() const override { return mPreset; }
    // True without asking: the name was settled when the object was built, and a false here would
    // read as a cancelled prompt.
    bool promptForFilename() override { return true; }
    FilenamePtr getFilename() const override { return mFilename; }
    void setFilename(FilenamePtr filename) override { mFilename = std::move(filename); }
    ExportJobCatcher::TimelinePtr getTimeline() const override { return mTimeline; }
    void setTimeline(ExportJobCatcher::TimelinePtr timeline) override { mTimeline = std::move(timeline); }

private:
    ExportJobCatcher::PresetPtr mPreset;
    FilenamePtr mFilename;
    ExportJobCatcher::TimelinePtr mTimeline;
};

} // namespace

// Switches the eye on the timeline that copy returns, so that the left and right renders each hold
// a timeline object of their own. A null timeline gives null.
ExportJobCatcher::TimelinePtr ExportJobCatcher::eyeTimeline(TimelinePtr const& timeline, bool rightEye)
{
    if (!timeline)
        return {};
    TimelinePtr const copy = timeline->copy(false, false);
    for (ClipPtr const& clip : copy->getAllClips())
        if (auto const pair = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip)) {
            if (rightEye)
                pair->setRightActive(true);
            else
                pair->setLeftActive(true);
        }
    return copy;
}

// Decides whether a timeline render may go ahead, then passes it to queueTimelineJob, once or once
// per eye. The order matters: the silent and logged rejections come first, then the refusal job,
// and the prompt last, so that the user is asked only for exports that got this far.
void ExportJobCatcher::exportTimeline(boost::shared_ptr<ExportTimelineJobDescription> const& description)
{
    if (!description)
        return;
    TimelinePtr const timeline = description->getTimeline();
    PresetPtr const preset = description->getPreset();
    if (!timeline || !preset || preset->formats.isEmpty())
        return;
    FormatPtr const format = preset->formats.first();
    int const type = int(format->formatType);
    if (type == ExportFormat::QuicktimeWrapper || type == ExportFormat::K7QTrim ||
        type == ExportFormat::K7QCopy || type == ExportFormat::OS2Encode)
        return;
    if ((type == ExportFormat::AVID || type == ExportFormat::ExternalAVID) && format->avidAleOnly) {
        Logger::Instance().log(1, "Cannot export Timeline (all clips) for Avid ALE-only");
        return;
    }
    if (preset->useVoltrun || timeline->Total() == 0)
        return;
    // Refused before the user is asked for a file name that nothing would be written to.
    if (queueRefusal(description, timeline) || !description->promptForFilename())
        return;
    // Separate Eyes over a timeline of pairs renders each eye, named as a pair's own eyes are; a description
    // of one clip (an eye of a pair, a snapshot) names what it takes already.
    if (format->export3dMode == Export3dSeparateEyes &&
        !boost::dynamic_pointer_cast<ExportClipJobDescription>(description) && holdsPair(*timeline)) {
        // Read after the prompt, so it holds the user's answer. Each eye gets its own copy to
        // rename, which keeps one eye's name from landing on the other.
        ExportJobDescription::FilenamePtr const named = description->getFilename();
        std::array<boost::shared_ptr<ExportTimelineJobDescription>, 2> eyes;
        for (bool const right : {false, true}) {
            auto filename = named ? boost::make_shared<ExportJobDescription::Filename>(*named)
                                  : boost::make_shared<ExportJobDescription::Filename>();
            filename->name = ExportJobDescription::eyeName(filename->name, right);
            eyes[right] = boost::make_shared<NamedTimelineDescription>(
                boost::make_shared<ExportPreset>(*preset), filename, eyeTimeline(timeline, right));
        }
        // Tables already held for this description are passed to both eyes; otherwise the two are
        // set to share. Either way it is done before the first eye is queued.
        if (boost::shared_ptr<LUTLoader::TableHold> const tables = description->takeLutTables())
            for (auto const& eye : eyes)
                eye->setLutTables(tables);
        else
            shareLutTables(eyes[0], eyes[1]);
        // Goes to queueTimelineJob and not back through exportTimeline: the checks and the prompt
        // are done and must not run twice.
        for (auto const& eye : eyes)
            queueTimelineJob(eye);
        return;
    }
    queueTimelineJob(description);
}

// Builds and emits one render job. The caller must have made sure of a timeline, a preset and at
// least one format, as exportTimeline does, since none is tested here. The steps that can end the
// export come before the job is created, so an early return sends no signal.
void ExportJobCatcher::queueTimelineJob(boost::shared_ptr<ExportTimelineJobDescription> const& description)
{
    TimelinePtr const timeline = description->getTimeline();
    PresetPtr const preset = description->getPreset();
    FormatPtr const format = preset->formats.first();
    int const type = int(format->formatType);
    logSettings(*preset, *format);
    ClipPtr const first = timeline->getFirstClip();
    if (format->akbEnabled) {
        // The width of the first clip picks the debayer setting to look at, with 0 standing in
        // when there is no clip. Anything but 1 there ends the export before the usage events, so
        // it is not counted as started.
        int const sizeClass = sizeClassOf(first ? first->source_size().width() : 0);
        if (preset->debayerSettings[std::size_t(sizeClass)] != 1) {
            Logger::Instance().log(1, "A.K.B. can only be used with Full debayer.");
            return;
        }
    }
    if (std::optional<std::string> const label = startedLabel(*format))
        submitUsage("Export Started", *label);
    QSize size(format->width, format->height);
    // Zero by zero stands for the clip's own frame size, but only in this report; the job below is
    // given the format's 0 as it is. A size with one zero, such as 1920x0, is reported unchanged.
    if (size.width() == 0 && size.height() == 0 && first)
        size = first->frame_size();
    submitUsage("Export Output Dimensions",
                QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    Logger::Instance().log(8, "A.K.B: %s", format->akbEnabled ? "enabled" : "disabled");
    if (format->akbEnabled) {
        submitUsage("AKB Export", local(formatName(*format)).toStdString());
        if (!format->akbUsmDisabled)
            Logger::Instance().log(8, "A.K.B. USM: %.1f %.3f %.2f", double(format->akbUsmAmount),
                                   double(format->akbUsmRadius), double(format->akbUsmThreshold));
    }
    Logger::Instance().log(5, "%s", kSettingsRule);

    // Handed by pointer to makeImageProcessor and then prepareTimeline, either of which may
    // replace it, so the job must take its value after the two calls.
    auto pixelType = ZarnImage::PixelType(format->pixelType);
    std::string exporterName;
    boost::shared_ptr<ZarnImageProcessor> const exporter =
        makeImageProcessor(format, timeline, &pixelType, exporterName, mPluginManager);
    if (!exporter) {
        if (type != ExportFormat::ExternalPlugin)
            Logger::Instance().log(1, "Cannot export selected format: %d - Not Supported", type);
        return;
    }
    if (!prepareTimeline(timeline, preset, &pixelType))
        return;

    // The unique_ptr frees the list if making the job throws; release then gives the pointer over
    // to the job.
    auto stack = std::make_unique<ZarnImageProcessorList>();
    stack->addImageProcessor(exporter);
    auto job = boost::make_shared<ExportJobTimeLine>(timeline, description);
    job->outputWidth = format->width;
    job->outputHeight = format->height;
    job->exportPixelType = int(pixelType);
    job->setExportStack(stack.release());

    ExportJobDescription::FilenamePtr const filename = description->getFilename();
    QString const name = filename ? filename->name : QString();
    // With the name shot and frame 120 a snapshot is listed as Snapshot: shot.120 and set to
    // Sequential; other renders keep the mode the job came with.
    if (auto const snapshot = boost::dynamic_pointer_cast<ExportSnapshotJobDescription>(description)) {
        job->setName(QStringLiteral("Snapshot: %1.%2").arg(name).arg(snapshot->getFrameNum()));
        job->setMode(BatchJob::Sequential);
    } else {
        job->setName(name);
    }
    job->setDescription(QString::fromStdString(exporterName));
    job->setFolder(filename ? filename->folder : QString());
    job->setPresetName(preset->name);
    job->setOpenInMode(preset->openInMode);
    // Asked for again and not taken from first, because prepareTimeline has run since that was
    // read.
    ClipPtr const firstNow = timeline->getFirstClip();
    job->setLookPresetName(firstNow ? firstNow->getLookPresetName() : QString());
    job->setFitType(ZarnImage::FitType(format->fitStyle));
    if (format->cropEnabled)
        job->enableCrop(format->cropOriginX, format->cropOriginY, format->cropSourceResX,
                        format->cropSourceResY, format->cropX, format->cropY);
    // Height and location are kept as percentages and passed as fractions, 5 becoming 0.05. Mind
    // the order of the patterns: lower left, upper left, lower right, upper right, which is not
    // the order logSettings prints them in.
    if (format->burnInEnabled)
        job->enableBurnIn(format->displayOnFrames, std::uint64_t(format->displayOnFramesCount),
                          format->burnInHeight / 100.0f, format->burnInLocation / 100.0f, format->textColor,
                          format->boxColor, format->burnInFont, format->lowerLeftPattern,
                          format->upperLeftPattern, format->lowerRightPattern, format->upperRightPattern);
    // This method does not go through queue, so it attaches the check and emits the job itself.
    job->setStartCheck(mStartCheck);
    emit addBatchJob(job);
}

namespace {

// The timeline the trim and QuickTime kinds export: marked frames and stills taken on a local copy of
// the reference, never on the description.
ExportJobCatcher::TimelinePtr narrowed(ExportJobCatcher::TimelinePtr timeline, ExportPreset const& preset)
{
    if (timeline && preset.markersOnly)
        timeline = timeline->getMarkedFramesAsTimeline();
    if (timeline && preset.stillsOnly)
        timeline = timeline->getStillClipsAsTimeline();
    return timeline;
}

} // namespace

// The common path of the exports that write into a folder. make is called near the end but before
// this returns, with the timeline as narrowed and prepared, so it gets two non-null pointers and
// may capture the caller's this. narrow applies the preset's marked-frames and stills flags;
// prepare runs prepareTimeline, whose failure ends the request.
void ExportJobCatcher::exportFolderKind(
    boost::shared_ptr<ExportFolderTimelineJobDescription> const& description, QString const& kind,
    bool narrow, bool prepare, TimelineJobMaker const& make)
{
    PresetPtr const preset = description->getPreset();
    TimelinePtr timeline = description->getTimeline();
    if (!timeline || !preset || !description->promptForFilename() || !description->getFilename())
        return;
    if (narrow) {
        timeline = narrowed(timeline, *preset);
        if (!timeline || timeline->Total() == 0)
            return;
    }
    auto pixelType = ZarnImage::PixelType(6);
    if (prepare && !prepareTimeline(timeline, preset, &pixelType))
        return;
    // Of the prompted file name only the folder is used; the null name leaves the job's own in
    // place.
    queue(make(timeline, preset), QString(), kind, description->getFilename()->folder, 0, preset->name);
}

void ExportJobCatcher::exportK7QTrimTimeline(
    boost::shared_ptr<ExportK7QTimelineJobDescription> const& description)
{
    exportFolderKind(description, QStringLiteral("K7Q Trim"), true, false,
                     [](TimelinePtr const& timeline, PresetPtr const& preset) -> BatchJobPtr {
                         return boost::make_shared<ExportJobK7QTrim>(timeline, preset);
                     });
}

// Neither narrowed nor prepared, so a preset's marked-frames and stills flags have no effect here;
// the QT wrapper export does the same.
void ExportJobCatcher::exportBWFTimeline(
    boost::shared_ptr<ExportBWFTimelineJobDescription> const& description)
{
    exportFolderKind(description, QStringLiteral("BWF"), false, false,
                     [](TimelinePtr const& timeline, PresetPtr const& preset) -> BatchJobPtr {
                         return boost::make_shared<ExportJobBWF>(timeline, preset);
                     });
}

void ExportJobCatcher::exportQTWrapperTimeline(
    boost::shared_ptr<ExportQTWrappersTimelineJobDescription> const& description)
{
    exportFolderKind(description, QStringLiteral("QT Wrappers"), false, false,
                     [](TimelinePtr const& timeline, PresetPtr const& preset) -> BatchJobPtr {
                         return boost::make_shared<ExportJobQTWrapper>(timeline, preset);
                     });
}

void ExportJobCatcher::exportQuicktimeTimeline(
    boost::shared_ptr<ExportQuicktimeTimelineJobDescription> const& description)
{
    // Has to come first, as exportFolderKind prompts and does not look for a refusal itself.
    if (queueRefusal(description, description->getTimeline()))
        return;
    // The movie is a project job over one sequence clip of the timeline.
    exportFolderKind(description, QStringLiteral("QuickTime"), true, true,
                     [this](TimelinePtr const& timeline, PresetPtr const& preset) -> BatchJobPtr {
                         // The whole timeline becomes one SequenceClip inside one LazyClip, so a
                         // timeline of twenty clips reaches ExportJobProject as a list of one.
                         QList<boost::shared_ptr<TOVA::LazyClip>> clips;
                         clips.append(boost::make_shared<TOVA::LazyClip>(
                             boost::make_shared<TOVA::SequenceClip>(timeline), 0));
                         return boost::make_shared<ExportJobProject>(clips, preset, mPluginManager);
                     });
}
