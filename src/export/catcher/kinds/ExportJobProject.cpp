/*
 * Exports a list of clips, bins and sequences one clip after another, running a child job on this
 * job's own thread for the formats that need one. run reads the preset's flags, exportProject
 * counts the clips and then walks the same tree again to export them, and the project-wide lists
 * come last, built from the paths gathered on the way. A clip that fails ends the walk. mChildLock
 * guards mChild and mChildRunning, because pause, abort, status and progress calls can arrive from
 * other threads while a child runs.
 */
#include "export/catcher/kinds/ExportJobProject.h"

#include "clip/Clip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/LazyClip.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/ThreadName.h"
#include "decode/ClipFramingSettings.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/catcher/kinds/ExportClipDesc.h"
#include "export/catcher/kinds/ExportJobK7QTrim.h"
#include "export/catcher/kinds/ExportJobQTWrapper.h"
#include "export/catcher/kinds/ExportJobTimeLine.h"
#include "export/catcher/kinds/ExportJobVoltrunScript.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportFormatTable.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportJobALE.h"
#include "export/jobs/ExportJobBWF.h"
#include "export/jobs/ZarnImageProcessorList.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <boost/make_shared.hpp>

#include <cmath>
#include <memory>

namespace {

char const* const kProjectJobName = "ExportJobProject";

// Quicktime and AppleProRes are regular kinds as well: renderRegularClip makes their files, and
// writeInterchange then links them through encodeQuicktimes or useQuicktimes.
bool isQuicktimeKind(int kind)
{
    return kind == ExportFormat::Quicktime || kind == ExportFormat::ExternalQuicktime ||
           kind == ExportFormat::AppleProRes;
}

// Two of the tests are ranges and so depend on the order of the enum: a value inserted between DPX
// and PSD, or between Quicktime and NvidiaH264, becomes a regular kind without any change here.
bool isRegularKind(int kind)
{
    return (kind >= ExportFormat::DPX && kind <= ExportFormat::PSD) ||
           (kind >= ExportFormat::Quicktime && kind <= ExportFormat::NvidiaH264) ||
           kind == ExportFormat::Plugin || kind == ExportFormat::ExternalPlugin ||
           kind == ExportFormat::Glimmet || kind == ExportFormat::AppleProRes ||
           kind == ExportFormat::AvidDNX;
}

} // namespace

ExportJobProject::ExportJobProject(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips,
                                   boost::shared_ptr<ExportPreset> const& preset,
                                   boost::shared_ptr<PluginManager> plugins)
    : mItems(clips), mPreset(preset), mPlugins(std::move(plugins))
{
    setPausable(true);
}

ExportJobProject::~ExportJobProject()
{
    // Has to happen in this destructor: run uses mChild, mItems and the lock, which are destroyed
    // before any base class destructor begins.
    stopThread();
}

// The kind decides which root element the text must have. A kind without a root, or text that
// setContent refuses, gives the default flags, so a preset without exporter data is no error.
ExportJobProject::Flags ExportJobProject::getExporterData(QString const& text, int kind)
{
    Flags flags;
    char const* root = nullptr;
    if (kind == ExportFormat::QuicktimeWrapper)
        root = "QTWrappers";
    else if (isQuicktimeKind(kind))
        root = "QuickTime";
    else if (kind == ExportFormat::K7QTrim)
        root = "TRIM";
    else if (kind == ExportFormat::OS2Encode)
        root = "OS2ENCODE";
    else if (kind == ExportFormat::AVI || kind == ExportFormat::ExternalAVI)
        root = "AVI";
    if (!root)
        return flags;
    ExportFormatExporterData data{QString::fromLatin1(root)};
    if (!data.setContent(text))
        return flags;
    auto read = [&data](char const* key, bool* present) {
        return data.getProperty(QString::fromLatin1(key)).toInt(present);
    };
    // A missing or non-numeric property reads as false and any number but 0 as true, so "2" sets
    // the flag.
    auto flag = [&read](char const* key) {
        bool ok = false;
        int const value = read(key, &ok);
        return ok && value != 0;
    };
    // Keeps the number itself and tells a missing value from zero: no WrapperLink gives 1, while
    // an explicit 0 stays 0.
    auto link = [&read] {
        bool ok = false;
        int const value = read("WrapperLink", &ok);
        return ok ? value : 1;
    };
    if (kind == ExportFormat::QuicktimeWrapper) {
        flags.fcpWrappers = flag("FCPXML");
        flags.fcpxWrappers = flag("FCPX_XML");
        flags.wrapperLink = link();
    } else if (isQuicktimeKind(kind)) {
        flags.fcpQuicktime = flag("FCPXML");
        flags.fcpxQuicktime = flag("FCPX_XML");
    } else if (kind == ExportFormat::K7QTrim) {
        flags.fcpTrims = flag("FCPXML");
        flags.fcpxTrims = flag("FCPX_XML");
        flags.wrapperLink = link();
        bool ok = false;
        int const linkTo = read("LinkTo", &ok);
        // Linking is on by default, so only a readable 0 turns it off; a missing or garbled LinkTo
        // leaves it true.
        flags.trimLinkToWrappers = !(ok && linkTo == 0);
    } else {
        return flags;
    }
    flags.framing = flag("Framing");
    flags.sendToFcp = flag("SendToFcp");
    return flags;
}

QString ExportJobProject::getFormatDescription(ExportPreset const& preset)
{
    // Tested before the format, because a script export replaces the rendering whatever format the
    // preset holds.
    if (preset.generateVoltrunBatchScript)
        return QStringLiteral("VOLTRun Batch Script");
    // A preset without formats is described as kind -1 instead of reading the front of an empty
    // list.
    int const kind = preset.formats.isEmpty() ? -1 : int(preset.formats.front()->formatType);
    return ExportFormatTable::jobDescription(kind);
}

// The outcome is settled in steps: first the result of the walk, then the state of the last child,
// then a pending abort. A missing preset, an empty format list or a refused format never reaches
// exportProject and ends as FinishedWithError.
void ExportJobProject::run()
{
    VOS::thread_setname(kProjectJobName);
    mClock.start();
    bool ok = false;
    if (mPreset && !mPreset->formats.isEmpty()) {
        auto const format = mPreset->formats.front();
        mKind = int(format->formatType);
        // mKind and mFlags have to be set before exportProject, which picks the export path and
        // the lists from them.
        mFlags = getExporterData(format->exporterData, mKind);
        QString const refused = ExportJobCatcher::refusalOf(*format);
        if (refused.isEmpty())
            ok = exportProject();
        else
            setDescription(refused);
    }
    JobStatus status = ok ? Finished : FinishedWithError;
    {
        QReadLocker lock(&mChildLock);
        if (mChild) {
            // The child's own end state is more exact than ok, since it tells an aborted child
            // from a failed one.
            status = mChild->getStatus();
            // A walk that failed after its last child finished did not finish.
            if (!ok && status == Finished)
                status = FinishedWithError;
        }
    }
    // An abort seen between clips ends the job as aborted, not as its last child ended.
    if (!ok && shouldAbort())
        status = Aborted;
    // Comes after the lock scope above, because setStatus takes mChildLock itself; it also hands
    // the final status to the last child.
    setStatus(status);
    setProgress(1.0f);
    // The wall time of the whole run replaces the sum of child times, and mRunEnded then keeps
    // getElapsedTime from adding the last child on top.
    mElapsed = int(mClock.elapsed());
    mRunEnded = true;
    // Drops the job's references to the items; it has to wait until here because both walks and
    // writeInterchange read the list.
    mItems.clear();
    exportClipFinished();
}

// The abort flag is read after pauseLogic, so an abort that arrives while the job is held there is
// seen before the next clip starts.
bool ExportJobProject::stepAllowed()
{
    pauseLogic();
    return !shouldAbort();
}

bool ExportJobProject::exportProject()
{
    // The count must be complete before the first export, since it is the divisor for the progress
    // and the total in "Clip 1 of 8". Plain items are counted without calling getClip.
    for (auto const& item : mItems) {
        if (!stepAllowed())
            return false;
        if (!item)
            continue;
        if (auto const bin = item->toBinClip())
            countBin(*bin);
        else if (auto const sequence = item->toSequenceClip())
            countSequence(*sequence);
        else
            ++mTotal;
    }
    for (auto const& item : mItems) {
        if (!stepAllowed())
            return false;
        if (!item)
            continue;
        bool ok = true;
        if (auto const bin = item->toBinClip()) {
            ok = exportBin(*bin);
        } else if (auto const sequence = item->toSequenceClip()) {
            ok = exportSequence(*sequence);
        } else if (auto const clip = item->getClip()) {
            // A plain item whose getClip gives null is passed over as a success although it was
            // counted, so mExported can end below mTotal; run sets the progress to 1 in any case.
            ok = exportClip(clip);
        }
        if (!ok)
            return false;
    }
    // In script mode exportClip only collects the clips, and this single child then writes one
    // script for all of them.
    if (mPreset->generateVoltrunBatchScript &&
        !exportVoltrunScript(mScriptClips, getFolder(), QStringLiteral("voltrun")))
        return false;
    setName(QStringLiteral("-"));
    // Takes the handles off both ends of each exported clip's range before the lists are written:
    // in 100 and out 199 with handles of 10 become 110 and 189. The map holds a clip once, so a
    // clip used several times is narrowed once.
    for (auto const& [clip, path] : mExportedFiles)
        clip->setInAndOut(clip->getIn() + clip->getHandleInSize(), clip->getOut() - clip->getHandleOutSize());
    // A list that could not be written fails the job even though the clips themselves were
    // exported; the reasons become the job's description.
    if (QStringList const failed = writeInterchange(); !failed.isEmpty()) {
        QString const said = failed.join(QLatin1Char(' '));
        Logger::Instance().log(1, "ExportJobProject: %s", said.toLocal8Bit().constData());
        setDescription(said);
        return false;
    }
    return true;
}

// Both lists are tried even if the first fails, and the result holds one reason for each failure.
// The flags come from getExporterData, which sets those of the current kind alone, so kinds
// without lists return at once with nothing.
QStringList ExportJobProject::writeInterchange()
{
    QStringList failed;
    auto const format = mPreset->formats.front();
    QSize const size(format->width, format->height);
    QString const folder = getFolder();
    bool const wrappers = mKind == ExportFormat::QuicktimeWrapper;
    bool const trims = mKind == ExportFormat::K7QTrim;
    if (mFlags.fcpQuicktime || mFlags.fcpWrappers || mFlags.fcpTrims) {
        fileexport::XMLFileExporter xml({}, mItems);
        xml.setBasePath(folder);
        if (isQuicktimeKind(mKind)) {
            xml.sendToFcp(mFlags.sendToFcp);
            xml.encodeQuicktimes(mExportedFiles, size);
            xml.includeFraming(mFlags.framing);
        } else if (wrappers) {
            xml.sendToFcp(mFlags.sendToFcp);
            xml.encodeQTProxies(mExportedFiles, mFlags.wrapperLink);
            xml.includeFraming(mFlags.framing);
        } else if (trims) {
            // With linking off the trims get no wrapper references; the send and framing options
            // still apply.
            if (mFlags.trimLinkToWrappers)
                xml.encodeQTProxies(mExportedFiles, mFlags.wrapperLink);
            xml.sendToFcp(mFlags.sendToFcp);
            xml.includeFraming(mFlags.framing);
        }
        failed << fileexport::saveOrSayWhy(xml, folder + QStringLiteral("project.xml"));
    }
    if (mFlags.fcpxQuicktime || mFlags.fcpxWrappers || mFlags.fcpxTrims) {
        fileexport::FcpXmlFileExporter fcpx;
        fcpx.setClips(mItems);
        if (isQuicktimeKind(mKind)) {
            fcpx.setBasePath(folder);
            fcpx.useQuicktimes(mExportedFiles, size);
        } else if (wrappers) {
            fcpx.setBasePath(folder);
            fcpx.useQtWrappers(mExportedFiles, mFlags.wrapperLink);
        } else if (trims && mFlags.trimLinkToWrappers) {
            fcpx.useQtWrappers(mExportedFiles, mFlags.wrapperLink);
        }
        failed << fileexport::saveOrSayWhy(fcpx, folder + QStringLiteral("project.fcpxml"));
    }
    // A successful save adds an empty string. Qt compares null and empty strings as equal, so this
    // removes both and leaves the real reasons.
    failed.removeAll(QString());
    return failed;
}

// Goes down into nested bins and has no result to return: on an abort it just stops, and the next
// stepAllowed in exportProject ends the job.
void ExportJobProject::countBin(TOVA::BinClip& bin)
{
    pauseLogic();
    if (shouldAbort())
        return;
    for (auto const& item : bin.getContents()) {
        if (!item)
            continue;
        if (auto const inner = item->toBinClip())
            countBin(*inner);
        else if (auto const sequence = item->toSequenceClip())
            countSequence(*sequence);
        else
            ++mTotal;
    }
}

void ExportJobProject::countSequence(TOVA::SequenceClip& sequence)
{
    pauseLogic();
    auto const timeline = sequence.getSequence();
    if (shouldAbort() || !timeline)
        return;
    for (auto const& track : timeline->getTracks())
        for (unsigned long i = 0; i < track->numSlugs(); ++i) {
            auto const slug = track->getSlug(i);
            auto const clip = slug ? slug->getClip() : boost::shared_ptr<TOVA::Clip>();
            // Must stay the same test as in exportSequence; if the two differed, the clip numbers
            // and the progress would no longer match the total.
            if (clip && clip->getClipType() != 4)
                ++mTotal;
        }
}

// Recurses in the same order as countBin. The first failure is passed straight up through every
// level, so nothing after the failed clip is exported.
bool ExportJobProject::exportBin(TOVA::BinClip& bin)
{
    if (!stepAllowed())
        return false;
    for (auto const& item : bin.getContents()) {
        bool ok = true;
        // A null entry is sent on so that exportClip logs the skip; countBin left it out of the
        // total, and exportClip does not add it to mExported either.
        if (!item)
            ok = exportClip(boost::shared_ptr<TOVA::Clip>());
        else if (auto const inner = item->toBinClip())
            ok = exportBin(*inner);
        else if (auto const sequence = item->toSequenceClip())
            ok = exportSequence(*sequence);
        else
            ok = exportClip(item->getClip());
        if (!ok)
            return false;
    }
    return true;
}

bool ExportJobProject::exportSequence(TOVA::SequenceClip& sequence)
{
    if (!stepAllowed())
        return false;
    auto const timeline = sequence.getSequence();
    // countSequence merely counts nothing for a sequence without a timeline, but here it is a
    // failure and ends the project.
    if (!timeline)
        return false;
    for (auto const& track : timeline->getTracks())
        for (unsigned long i = 0; i < track->numSlugs(); ++i) {
            auto const slug = track->getSlug(i);
            auto const clip = slug ? slug->getClip() : boost::shared_ptr<TOVA::Clip>();
            if (clip && clip->getClipType() == 4)
                continue;
            if (!exportClip(clip))
                return false;
        }
    return true;
}

// Wraps the export of one clip in the bookkeeping: name and description before, path, count and
// progress after. A null clip is logged and counts as success, so gaps in a track do not stop the
// project.
bool ExportJobProject::exportClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!stepAllowed())
        return false;
    if (!clip) {
        Logger::Instance().log(11, "ExportJobProject::exportClip() - Skipping null clip");
        return true;
    }
    QString const name = clip->base_name();
    QString const format = getFormatDescription(*mPreset);
    setName(name);
    setDescription(QStringLiteral("Clip %1 of %2 - %3").arg(mExported + 1).arg(mTotal.load()).arg(format));
    QString path;
    auto const first = mPreset->formats.front();
    bool ok = true;
    // Here and in script mode path stays empty, yet the clip still enters mExportedFiles and the
    // count below.
    if ((mKind == ExportFormat::AVID || mKind == ExportFormat::ExternalAVID) && first->avidAleOnly)
        ok = exportAvidALE(clip, getFolder(), name);
    else if (mPreset->generateVoltrunBatchScript)
        mScriptClips << clip;
    else
        ok = exportClip(clip, getFolder(), name, path);
    if (!ok) {
        setDescription(
            QStringLiteral("Clip %1 of %2 failed - %3").arg(mExported + 1).arg(mTotal.load()).arg(format));
        return false;
    }
    // Keyed by clip, so a clip exported twice keeps the later path, while mExported goes up both
    // times.
    mExportedFiles[clip] = path;
    ++mExported;
    // After 3 of 8 clips this gives 0.375. The test for a zero total avoids a division by zero,
    // and the cap holds the value at 1.
    setProgress(mTotal ? std::min(1.0f, float(mExported) / float(mTotal.load())) : 1.0f);
    // Adding the child's time and clearing mChildRunning have to be one step for readers: with 30
    // stored and a child at 12, getElapsedTime gives 42 before and after, never 54 or 30.
    QWriteLocker lock(&mChildLock);
    if (mChild && mChildRunning) {
        mElapsed += mChild->getElapsedTime();
        mChildRunning = false;
    }
    return true;
}

// Picks the exporter by kind; path is filled by the exporter chosen and holds what the lists later
// link to.
bool ExportJobProject::exportClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                                  QString const& name, QString& path)
{
    if (!stepAllowed())
        return false;
    // veto has to remain a local of this method, so that it lasts through the whole child run
    // below, which happens before the method returns.
    BoostConnectionList veto;
    veto.add(clip->aboutToClose.connect(TOVA::DenyClipClose(QString::fromLatin1(kProjectJobName))));
    if (isRegularKind(mKind))
        return exportRegularClip(clip, folder, name, path);
    switch (mKind) {
    case ExportFormat::QuicktimeWrapper:
        return exportQtWrapperClip(clip, folder, name, path);
    case ExportFormat::K7QTrim:
        return exportK7QTrimClip(clip, folder, name, path);
    // Raw copy and raw re-encode are not built.
    case ExportFormat::K7QCopy:
    case ExportFormat::OS2Encode:
        return false;
    case ExportFormat::BWF:
        return exportBWFClip(clip, folder, name, path);
    default:
        Logger::Instance().log(1, "Unsupported format in ExportJobProject::exportClip: %d", mKind);
        return false;
    }
}

// An ordinary clip, or a pair whose mode does not keep the eyes apart, is rendered once under the
// given name. Otherwise the loop renders left, then right, and path ends up as that of the last
// eye rendered.
bool ExportJobProject::exportRegularClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                                         QString const& name, QString& path)
{
    auto const pair = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
    int const mode = int(mPreset->formats.front()->export3dMode);
    if (!pair || !ExportJobCatcher::keepsEyesApart(mode))
        return renderRegularClip(clip, folder, name, path);
    // A pair's eyes apart render as the pair's own export renders them: the files of each eye the mode
    // takes, named by that eye, from a copy showing it.
    for (bool const right : {false, true}) {
        // Left-eye-only skips the right pass and right-eye-only the left; any other mode that gets
        // here renders both.
        if ((right && mode == Export3dLeftEyeOnly) || (!right && mode == Export3dRightEyeOnly))
            continue;
        // Works on a copy because the active eye is switched below, which must not change the clip
        // the project holds.
        auto const eye = boost::dynamic_pointer_cast<TOVA::Clip3d>(pair->copy(false, true));
        boost::shared_ptr<TOVA::Clip> const own = !eye    ? nullptr
                                                  : right ? eye->getRightClip()
                                                          : eye->getLeftClip();
        // Covers both a copy that is not a 3D clip and a pair lacking this eye; either one fails
        // the whole clip.
        if (!own)
            return false;
        if (right)
            eye->setRightActive(true);
        else
            eye->setLeftActive(true);
        QString const eyeName =
            mode == Export3dSeparateEyes ? ExportJobDescription::eyeName(own->name(), right) : own->name();
        if (!renderRegularClip(eye, folder, eyeName, path))
            return false;
    }
    return true;
}

// Builds a timeline holding just this clip, an image processor for the format and a child job that
// joins them, then runs the child to its end.
bool ExportJobProject::renderRegularClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                                         QString const& name, QString& path)
{
    auto const copy = boost::make_shared<ExportPreset>(*mPreset);
    auto const format = copy->formats.front();
    auto pixelType = ZarnImage::PixelType(format->pixelType);
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clip, true);
    std::string error;
    // pixelType goes in by address and may come back changed, so the clip and the child are given
    // it only after this call.
    auto const exporter = ExportJobCatcher::makeImageProcessor(format, timeline, &pixelType, error, mPlugins);
    if (!exporter) {
        if (mKind != ExportFormat::Plugin && mKind != ExportFormat::ExternalPlugin)
            Logger::Instance().log(1, "Unsupported format in ExportJobProject::exportClip: %d", mKind);
        return false;
    }
    clip->setPixelType(pixelType);
    // Owned here until release hands the list to the child, so leaving early before that point
    // still frees it.
    auto stack = std::make_unique<ZarnImageProcessorList>();
    stack->addImageProcessor(exporter);
    auto filename = boost::make_shared<ExportJobDescription::Filename>();
    filename->name = name;
    filename->folder = folder;
    filename->marker = 7;
    auto const description = boost::make_shared<ExportClipDesc>(copy, filename, timeline);
    auto const child = boost::make_shared<ExportJobTimeLine>(timeline, description);

    int width = format->width, height = format->height;
    QSize const source = clip->source_size();
    // The three tests run in order and the last one set wins: quarter beats half, half beats full,
    // and with none set the preset's own size stays. Integer division rounds down, so a width of
    // 4095 halves to 2047.
    if (format->useClipResolution)
        width = source.width(), height = source.height();
    if (format->useHalfClipResolution)
        width = source.width() / 2, height = source.height() / 2;
    if (format->useQuarterClipResolution)
        width = source.width() / 4, height = source.height() / 4;
    auto const framing = clip->getFramingSettings();
    // A quarter turn swaps the sides: 90, 270 and -90 all leave 90 after fmod and fabs, while 180
    // leaves 0. 480 by 270 then becomes 270 by 480. The comparison is exact, so 89.9 swaps
    // nothing.
    if (framing && std::fabs(std::fmod(framing->getRotation(), 180.0f)) == 90.0f)
        std::swap(width, height);
    child->outputWidth = width;
    child->outputHeight = height;
    child->exportPixelType = int(pixelType);
    // The project writes its lists once for all clips in writeInterchange.
    child->listsByProject = true;
    child->setName(name);
    child->setFolder(folder);
    child->setExportStack(stack.release());
    child->setFitType(ZarnImage::FitType(format->fitStyle));
    if (format->cropEnabled)
        child->enableCrop(format->cropOriginX, format->cropOriginY, format->cropSourceResX,
                          format->cropSourceResY, format->cropX, format->cropY);
    // Height and location are percentages in the preset and fractions in the child, so 5 becomes
    // 0.05.
    if (format->burnInEnabled)
        child->enableBurnIn(format->displayOnFrames, std::uint64_t(format->displayOnFramesCount),
                            format->burnInHeight / 100.0f, format->burnInLocation / 100.0f, format->textColor,
                            format->boxColor, format->burnInFont, format->lowerLeftPattern,
                            format->upperLeftPattern, format->lowerRightPattern, format->upperRightPattern);
    if (!runChildExportJob(child))
        return false;
    // Read from the child after its run, not taken from folder, so a folder the child changed is
    // the one recorded.
    path = child->getFolder();
    return true;
}

// Goes through a static helper with a one-clip timeline instead of runChildExportJob, and passes
// this job along; the helper fills path itself.
bool ExportJobProject::exportQtWrapperClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                                           QString const& name, QString& path)
{
    auto const single = boost::make_shared<TIMELINE::TimeLine_Core>(clip, true);
    QString log;
    return ExportJobQTWrapper::exportWrappers(name, folder, mPreset, single, path, log, this);
}

// Shared by the children that need only a name and a folder. These are set before the run, and
// path is written only on success; callers with no file to link pass null.
bool ExportJobProject::runPlainChild(boost::shared_ptr<ExportJob> const& child, QString const& folder,
                                     QString const& name, QString* path)
{
    child->setName(name);
    child->setFolder(folder);
    child->setMode(Sequential);
    if (!runChildExportJob(child))
        return false;
    if (path)
        *path = child->getFolder();
    return true;
}

bool ExportJobProject::exportK7QTrimClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                                         QString const& name, QString& path)
{
    return runPlainChild(boost::make_shared<ExportJobK7QTrim>(clip, mPreset), folder, name, &path);
}

bool ExportJobProject::exportBWFClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                                     QString const& name, QString& path)
{
    return runPlainChild(boost::make_shared<ExportJobBWF>(clip, mPreset), folder, name, &path);
}

bool ExportJobProject::exportAvidALE(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                                     QString const& name)
{
    return runPlainChild(boost::make_shared<ExportJobALE>(clip, mPreset), folder, name, nullptr);
}

// Takes the whole list at once, unlike the other exporters, because exportProject calls it a
// single time after the walk.
bool ExportJobProject::exportVoltrunScript(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                                           QString const& folder, QString const& name)
{
    return runPlainChild(boost::make_shared<ExportJobVoltrunScript>(clips, mPreset), folder, name, nullptr);
}

// Publishes the child under the write lock, then runs it to the end. mChild is kept afterwards, so
// run can read its final status; mChildRunning is what tells whether its time and progress still
// count.
bool ExportJobProject::runChildExportJob(boost::shared_ptr<ExportJob> const& child)
{
    {
        QWriteLocker lock(&mChildLock);
        mChild = child;
        mChildRunning = true;
    }
    // On this thread and without the lock, so pause and abort reach the child while it works.
    child->setStatus(Queued);
    child->setStatus(Running);
    child->run();
    // run returns nothing, so the child's status is the only sign of success; aborted counts as
    // failure here.
    return child->getStatus() == Finished;
}

// Passes the status to the current child too, so callers must not hold mChildLock. A child that
// cannot pause may turn Paused into Running for itself while this job still shows Paused.
void ExportJobProject::setStatus(JobStatus status)
{
    {
        QReadLocker lock(&mChildLock);
        if (mChild)
            mChild->setStatus(status);
    }
    ExportJob::setStatus(status);
}

void ExportJobProject::pause()
{
    {
        QReadLocker lock(&mChildLock);
        if (mChild) {
            // Calls the base version, because this class's setStatus would take mChildLock a
            // second time and push the status into the child, which gets its own pause call
            // instead.
            ExportJob::setStatus(Paused);
            mChild->pause();
        }
    }
    BatchJob::pause();
}

// Mirrors pause step by step: status, child, then the batch job once the lock is released.
void ExportJobProject::unpause()
{
    {
        QReadLocker lock(&mChildLock);
        if (mChild) {
            ExportJob::setStatus(Running);
            mChild->unpause();
        }
    }
    BatchJob::unpause();
}

// Once a first child exists its answer replaces this job's own, even between clips, since mChild
// stays set after a child ends.
bool ExportJobProject::shouldPause() const
{
    QReadLocker lock(&mChildLock);
    return mChild ? mChild->shouldPause() : ExportJob::shouldPause();
}

void ExportJobProject::onPause()
{
    QReadLocker lock(&mChildLock);
    if (mChild)
        mChild->onPause();
}

// Aborts the child first, so the clip in work can stop, then this job, so stepAllowed refuses the
// next clip. With no child yet, only the second part applies.
void ExportJobProject::abortJob()
{
    Logger::Instance().log(11, "ExportJobProject::abortJob()");
    {
        QReadLocker lock(&mChildLock);
        if (mChild) {
            Logger::Instance().log(11, "ExportJobProject::abortJob() - aborting");
            mChild->abortJob();
        }
    }
    ExportJob::abortJob();
}

// Adds the running child's share to the finished clips: one of four done gives 0.25, and a child
// halfway through adds 0.5 / 4, making 0.375.
float ExportJobProject::getProgress() const
{
    QReadLocker lock(&mChildLock);
    float progress = ExportJob::getProgress();
    // mChildRunning keeps a finished child from being counted again on top of the progress
    // exportClip stored; mTotal is still 0 before the count and must not divide.
    if (mChild && mChildRunning && mTotal)
        progress += mChild->getProgress() / float(mTotal.load());
    return std::min(progress, 1.0f);
}

int ExportJobProject::getElapsedTime() const
{
    QReadLocker lock(&mChildLock);
    int elapsed = mElapsed.load();
    // While the job runs, mElapsed holds the time of the finished children, so the current one is
    // added; after the run it is already the full time.
    if (!mRunEnded && mChild && mChildRunning)
        elapsed += mChild->getElapsedTime();
    return elapsed;
}
