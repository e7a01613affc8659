/*
 * Cuts clips to their in and out points through the K7Q SDK and adds what the preset asks for:
 * sidecars, sound, wrappers and edit lists. run() takes the timeline or the single clip, and both
 * lead to exportTrimClip(), directly or once per eye through exportTrimClip3d(). The SDK reports
 * to TrimCallback() while exportTrimClip() sleeps on mDone until complete() sets the result under
 * mMutex, so trims run one after another. A failed trim comes back as a null clip, with the reason
 * in the job status or in mLastCreateStatus.
 */
#include "export/catcher/kinds/ExportJobK7QTrim.h"

#include "audio/ClipExternalAudio.h"
#include "clip/ClipFactory.h"
#include "clip/ClipPath.h"
#include "clip/ClipStillStore.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/ThreadName.h"
#include "decode/sdk/Clip.h"
#include "export/catcher/kinds/ExportJobQTWrapper.h"
#include "export/catcher/kinds/K7QCreateStatus.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ZarnImageProcessor.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "platform/os/ListPaths.h"
#include "playback/BWFWriter.h"
#include "time/TimeCode.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDir>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace {

char const* const kJobName = "ExportJobK7QTrim";

// Gives an empty text for a null preset or one without formats, so both constructors can parse the
// options in their initialiser lists without checking first.
QString presetExporterData(boost::shared_ptr<ExportPreset> const& preset)
{
    return preset && !preset->formats.isEmpty() ? preset->formats.front()->exporterData : QString();
}

} // namespace

ExportJobK7QTrim::ExportJobK7QTrim(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                                   boost::shared_ptr<ExportPreset> const& preset)
    : mSequence(timeline), mIsSequence(true), mPreset(preset), mOptions(getExporterData(presetExporterData(preset)))
{
}

// mIsSequence, not the pointers, selects the path in run(). A null clip is accepted here and ends
// the run with FinishedWithError.
ExportJobK7QTrim::ExportJobK7QTrim(boost::shared_ptr<TOVA::Clip> const& clip,
                                   boost::shared_ptr<ExportPreset> const& preset)
    : mClip(clip), mIsSequence(false), mPreset(preset), mOptions(getExporterData(presetExporterData(preset)))
{
}

ExportJobK7QTrim::~ExportJobK7QTrim()
{
    // Called here because run() belongs to this class and uses its mutex, wait condition and
    // counters, which are destroyed right after this body.
    stopThread();
}

// Starts from the defaults in Options and overwrites only the values the text holds as whole
// numbers. Text that setContent() refuses gives the defaults throughout.
ExportJobK7QTrim::Options ExportJobK7QTrim::getExporterData(QString const& text)
{
    Options options;
    ExportFormatExporterData data(QStringLiteral("TRIM"));
    if (!data.setContent(text))
        return options;
    // Parses into a local first: toInt() returns 0 for a missing or malformed value, which would
    // otherwise replace the default.
    auto read = [&data](char const* key, int* value) {
        bool ok = false;
        int const parsed = data.getProperty(QString::fromLatin1(key)).toInt(&ok);
        if (ok)
            *value = parsed;
        return ok;
    };
    // Any number but 0 switches the flag on. A word such as "true" is not a number and leaves the
    // default standing.
    auto flag = [&read](char const* key, bool* value) {
        int parsed = 0;
        if (read(key, &parsed))
            *value = parsed != 0;
    };
    flag("VMKSidecar", &options.vmkSidecar);
    flag("QTWrappers", &options.qtWrappers);
    flag("FCPXML", &options.fcpXml);
    flag("FCPX_XML", &options.fcpxXml);
    flag("SendToFcp", &options.sendToFcp);
    flag("Audio", &options.audio);
    read("WrapperLink", &options.wrapperLink);
    flag("LinkTo", &options.linkTo);
    flag("Framing", &options.framing);
    flag("OLPFOverride_Enabled", &options.olpfOverrideEnabled);
    // The value is read only with the override on, so the flag has to be parsed before this line.
    if (options.olpfOverrideEnabled)
        read("OLPFOverride_Value", &options.olpfOverrideValue);
    flag("IgnoreFrameRate", &options.ignoreFrameRate);
    return options;
}

QString ExportJobK7QTrim::constructRawFilename(QString const& folder, QString const& name)
{
    return QStringLiteral("%1%2%3").arg(folder, ZarnImageProcessor::cleanedFileName(name),
                                        QStringLiteral(".VDF"));
}

// Makes a new folder for one trim and returns its path, without a trailing separator. If "A.VDF"
// exists it tries "A_S000.VDF", then "A_S001.VDF" and so on, so an earlier trim is not written
// into.
QString ExportJobK7QTrim::constructFolder(QString const& parent, QString const& name)
{
    QString path = constructRawFilename(parent, name);
    if (!QDir(path).exists()) {
        QDir().mkpath(path);
        return path;
    }
    // Has no upper limit and ends at the first free name. Three digits are the least width, not
    // the most: n = 1000 gives "_S1000".
    for (int n = 0;; ++n) {
        QString const candidate =
            constructRawFilename(parent, QStringLiteral("%1_S%2").arg(name).arg(n, 3, 10, QLatin1Char('0')));
        if (n >= 1)
            Logger::Instance().log(11, "Unique name? %s", candidate.toLocal8Bit().constData());
        if (!QDir(candidate).exists()) {
            path = candidate;
            break;
        }
    }
    QDir().mkpath(path);
    return path;
}

// Runs once per frame the SDK adds and is also the progress function of the sound writer, so both
// feed one counter. The counter is not reset between clips, because mTotal stands for the whole
// run.
void ExportJobK7QTrim::updateProgress()
{
    // fetch_add() returns the count before this frame: with a total of 200, the 100th call shows
    // 99 / 200, or 0.495. The full bar is left to the end of run().
    std::uint64_t const done = mFrameCounter.fetch_add(1);
    // Nothing to count against: progress stays at 0 until the end of the run.
    if (mTotal)
        setProgress(float(done) / float(mTotal));
    mElapsed.store(int(mStart.elapsed()));
}

// Ends the wait in exportTrimClip(). Both flags change under the mutex the waiter holds while it
// tests mCompleted, so the wake-up can't fall between its test and its sleep.
void ExportJobK7QTrim::complete(bool success)
{
    QMutexLocker lock(&mMutex);
    mCompleted = true;
    mSucceeded = success;
    mDone.wakeAll();
}

// Called by the SDK with the job as its data. Returning false asks it to stop; each path that ends
// the trim must call complete(), or exportTrimClip() waits for ever.
bool ExportJobK7QTrim::TrimCallback(K7QSDK::CreateStatus status, void* data, unsigned long, unsigned long)
{
    auto* const job = static_cast<ExportJobK7QTrim*>(data);
    if (status == K7QSDK::CreateDone) {
        job->complete(true);
        return true;
    }
    if (job->shouldAbort()) {
        // Reported as a success on purpose: the waiter then gets past its failure check to its own
        // shouldAbort() test, which removes the folder and sets Aborted instead of an error.
        job->complete(true);
        return false;
    }
    if (status == K7QSDK::CreateFrameAdded) {
        job->updateProgress();
        return true;
    }
    Logger::Instance().log(1, "K7Q Trim Error: %s", getStringFromCreateStatus(int(status)).toLocal8Bit().constData());
    // Whatever is neither done nor an added frame counts as an error here and ends the trim.
    job->complete(false);
    return false;
}

void ExportJobK7QTrim::run()
{
    VOS::thread_setname(kJobName);
    mStart.start();
    if (mIsSequence) {
        // Counted before the first trim starts, since the callback divides by this total.
        mTotal = countTimelineFrames();
        if (exportTrimTimeline()) {
            Logger::Instance().log(5, "ExportJobK7QTrim complete and successful.");
            setStatus(Finished);
        }
    } else if (mClip) {
        QString path;
        boost::shared_ptr<TOVA::Clip> result;
        if (mClip->getClipType() == 3) {
            // Twice the span, because each eye is trimmed on its own: in 10 and out 60 give 100.
            // The clamp keeps a reversed range from wrapping to a huge unsigned total.
            mTotal = std::uint64_t(std::max(0L, 2 * (mClip->getOut() - mClip->getIn())));
            result = exportTrimClip3d(mClip, getFolder(), path);
        } else {
            QString const folder = constructFolder(getFolder(), getName());
            setFolder(folder);
            long const span = std::max(0L, mClip->getOut() - mClip->getIn());
            // Sound adds a second pass that reports through the same counter, so a span of 100
            // counts as 200.
            mTotal = std::uint64_t(mOptions.audio ? 2 * span : span);
            // The closing 0 and -1 are the slug range; -1 as the last slug frame makes
            // writeAudio() use the clip's own sound instead of a timeline's.
            result = exportTrimClip(mClip, folder, getName(), std::uint64_t(std::max(0L, mClip->getIn())),
                                    std::uint64_t(std::max(0L, mClip->getOut())), mOptions.vmkSidecar, path, 0, -1);
        }
        // The job's folder ends up as the path of the trimmed clip's file, for a 3D clip the left
        // eye's, not the directory set above.
        setFolder(path);
        if (result) {
            Logger::Instance().log(5, "ExportJobK7QTrim complete and successful.");
            setStatus(Finished);
        } else if (getStatus() != Aborted && getStatus() != FinishedWithError) {
            // Reached when exportTrimClip() gave no clip and set no status, as when the SDK
            // refuses to start or no file is found. An Aborted or error status set earlier is
            // kept.
            setStatus(FinishedWithError);
        }
    } else {
        setStatus(FinishedWithError);
    }
    setProgress(1.0f);
    mElapsed.store(int(mStart.elapsed()));
    // Both are let go before exportClipFinished(), so the job no longer holds the clip or timeline
    // when it is called.
    mClip.reset();
    mSequence.reset();
    exportClipFinished();
}

// Trims one clip into the folder and blocks until the SDK is done. start and end are frames of the
// source clip, and path receives the first file created. Returns null on failure, at times without
// a status, which leaves the caller to choose between skipping the clip and ending the job. Sound,
// sidecar and wrapper are extras: if one can't be written, that is logged and the trim still
// counts.
boost::shared_ptr<TOVA::Clip> ExportJobK7QTrim::exportTrimClip(boost::shared_ptr<TOVA::Clip> const& clip,
                                                               QString const& folder, QString const& name,
                                                               unsigned long start, unsigned long end, bool sidecar,
                                                               QString& path, long slugFirst, long slugLast)
{
    {
        // Cleared before the SDK starts. Left over from the previous clip, mCompleted would end
        // the next wait at once, with its file still being written.
        QMutexLocker lock(&mMutex);
        mCompleted = false;
        mSucceeded = false;
    }
    BoostConnectionList veto;
    veto.add(clip->aboutToClose.connect(TOVA::DenyClipClose(QString::fromLatin1(kJobName))));
    Logger::Instance().log(8, "K7Q Trim: About to start %s.", clip->path().toLocal8Bit().constData());
    auto const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(clip);
    if (!raw) {
        Logger::Instance().log(1, "Not an K7Q clip type. Aborting.");
        setStatus(FinishedWithError);
        return {};
    }
    K7QSDK::Clip* const handle = raw->getClip();
    if (!handle) {
        Logger::Instance().log(1, "Failed to get K7QSDK clip type. Aborting.");
        setStatus(FinishedWithError);
        return {};
    }
    if (mOptions.olpfOverrideEnabled && handle->QCGOO1() == 0) {
        Logger::Instance().log(1, "Clip was not recorded on a QVTR Swappable OLPF Camera.  Aborting.");
        setStatus(FinishedWithError);
        return {};
    }
    // CreateStarted means the work goes on after this call returns and reports to TrimCallback(),
    // which gets this job as its data. The wait below keeps the job in place meanwhile.
    K7QSDK::CreateStatus const status =
        K7QSDK::Clip::CreateTrimFrom(*handle, folder.toUtf8().constData(), start, end, mOptions.audio, this,
                                     &ExportJobK7QTrim::TrimCallback, K7QSDK::CreateFpsSource, 0);
    // Stored before the check because exportTrimTimeline() reads it after a null result to tell an
    // invalid source clip from other failures.
    mLastCreateStatus = int(status);
    if (status != K7QSDK::CreateStarted) {
        Logger::Instance().log(1, "K7Q Trim error: %s", getStringFromCreateStatus(int(status)).toLocal8Bit().constData());
        // Returns before the wait, as a trim that never started may not call back. No status is
        // set, so a timeline run can pass over the clip, while run() turns it into an error for a
        // single one.
        return {};
    }
    bool succeeded = false;
    {
        QMutexLocker lock(&mMutex);
        // A loop, since a wait may wake without cause and the trim may already be over before this
        // thread gets here.
        while (!mCompleted)
            mDone.wait(&mMutex);
        succeeded = mSucceeded;
    }
    if (!succeeded) {
        Logger::Instance().log(1, "ExportJobK7QTrim finished with error.");
        setStatus(FinishedWithError);
        return {};
    }
    // Comes after the failure check because the callback reports an abort as a success. It also
    // catches an abort asked for just as the last frame was written.
    if (shouldAbort()) {
        Logger::Instance().log(1, "ExportJobK7QTrim aborted.");
        // A stopped trim is not a clip: nothing half-written stays behind as if complete.
        QDir(folder).removeRecursively();
        setStatus(Aborted);
        return {};
    }
    // The SDK was given a folder and not a file name, so the result is found by listing the folder
    // for ".K7Q" files.
    std::vector<boost::filesystem::path> created = zarn::os::listPaths(folder.toStdString(), ".K7Q", true);
    if (created.empty()) {
        Logger::Instance().log(3, "ExportJobK7QTrim unable to find created trim.");
        return {};
    }
    // The listing's order is the file system's; the first part of a clip is its lowest name.
    std::sort(created.begin(), created.end());
    path = QString::fromStdString(created.front().string());
    boost::shared_ptr<TOVA::Clip> const trimmed = ClipFactory::clip(path, 0);
    if (!trimmed || !trimmed->is_loaded()) {
        setStatus(FinishedWithError);
        return {};
    }
    // Switched off before the changes below, so that writing the sidecar stays with the explicit
    // save and the sidecar option.
    trimmed->setAutoSaveEnabled(false);
    trimmed->copyMetadata(clip);
    // Set after copyMetadata(), so the trim's own range has the last word. With frames 0 to 119
    // and handles of 10, in becomes 10 and out 109.
    trimmed->setIn(trimmed->getFirstFrame() + trimmed->getHandleInSize());
    trimmed->setOut(trimmed->getLastFrame() - trimmed->getHandleOutSize());
    // Done before the sidecar is saved, so the link to the new sound file is already on the clip
    // by then.
    if (mOptions.audio)
        writeAudio(clip, trimmed, folder, name, start, slugFirst, slugLast);
    if (sidecar) {
        shiftMarkersAndStills(clip, trimmed, start, end);
        QString const vmk = QStringLiteral("%1.VMK").arg(extractK7QBaseFilename(path));
        if (!trimmed->saveToVmk(vmk))
            Logger::Instance().log(1, "Unable to save VMK file for K7Q Trim Export.");
    }
    if (mOptions.qtWrappers)
        writeWrapper(trimmed, folder, name);
    return trimmed;
}

// Writes the sound for the trimmed range to a WAV beside the clip and attaches it. With slugLast
// at -1 it comes from the source clip alone, otherwise from the job's timeline between the two
// slug frames. If writing fails, the trimmed clip is left without the link.
void ExportJobK7QTrim::writeAudio(boost::shared_ptr<TOVA::Clip> const& source,
                                  boost::shared_ptr<TOVA::Clip> const& trimmed, QString const& folder,
                                  QString const& name, unsigned long start, long slugFirst, long slugLast)
{
    QString const wav = QStringLiteral("%1%2%3%4").arg(folder, QStringLiteral("/"), name, QStringLiteral(".wav"));
    TimeCode startCode;
    // The WAV starts at the time code of the first trimmed frame, not at that of the source's
    // first frame.
    source->getAbsoluteTimeCode(startCode, long(start));
    unsigned long const formatMask = static_cast<unsigned long>(mPreset->formats.front()->trackAudioMask);
    auto progress = [this] { updateProgress(); };
    bool written = false;
    if (slugLast == -1) {
        // Only attached external sound is written here. A clip without it, or with no channels,
        // returns quietly, which is not an error.
        auto const attached = boost::dynamic_pointer_cast<ClipExternalAudio>(source->getBaseAudio());
        if (!attached || attached->audio_channel_count() < 1)
            return;
        auto const single = boost::make_shared<TIMELINE::TimeLine_Core>(source, true);
        // A channel is written only if the timeline has it and the preset selects it: masks 7 and
        // 5 leave 5. The last frame is inclusive, so a total of 100 runs from 0 to 99.
        written = bwf::save_bwf_file(wav, single, startCode, single->getExtAudioChannelMask() & formatMask, true,
                                     progress, 0, long(single->Total()) - 1);
    } else {
        written = bwf::save_bwf_file(wav, mSequence, startCode, mSequence->getExtAudioChannelMask() & formatMask,
                                     true, progress, slugFirst, slugLast);
    }
    if (!written) {
        Logger::Instance().log(1, "K7Q Trim Export - failed to save BWF file.");
        return;
    }
    // The file is attached only once it has been written, so the clip never points at a WAV that
    // failed.
    if (auto const audio = trimmed->getBaseAudio()) {
        audio->initAudioData();
        audio->setExternalAudioFile(wav, QString(), 0, 0, 0);
    }
}

// Renumbers markers and stills to count from the start of the trim and drops those outside it. For
// 100 to 200, frame 150 becomes 50, frames 100 and 200 are kept, and 99 and 201 go. Markers are
// taken from the trimmed clip itself, stills from the source.
void ExportJobK7QTrim::shiftMarkersAndStills(boost::shared_ptr<TOVA::Clip> const& source,
                                             boost::shared_ptr<TOVA::Clip> const& trimmed, unsigned long start,
                                             unsigned long end)
{
    // The list is taken before the markers are removed, and its shared pointers keep them alive
    // until they are added back.
    QList<boost::shared_ptr<K7QMarker>> const markers = trimmed->getMarkers();
    trimmed->removeAllMarkers();
    for (auto const& marker : markers) {
        long const f = marker->getFrameNumber();
        if (f < long(start) || f > long(end))
            continue;
        marker->setFrameNumber(f - long(start));
        trimmed->addMarker(marker);
    }
    auto const target = trimmed->getStillStore();
    auto const from = source->getStillStore();
    if (!target)
        return;
    // Emptied before the source is checked, so a source without a still store leaves the trim with
    // no stills.
    target->removeAllStills();
    if (!from)
        return;
    for (auto const& still : from->getStills()) {
        // A null entry gets -1, which lies below any start the callers pass, since they clamp at
        // 0; it is dropped by the range test.
        long const f = still ? still->getIn() : -1;
        if (f < long(start) || f > long(end))
            continue;
        target->addStill(trimmed, f - long(start));
    }
}

void ExportJobK7QTrim::writeWrapper(boost::shared_ptr<TOVA::Clip> const& trimmed, QString const& folder,
                                    QString const& name)
{
    // A copy: turning the job's own preset into a wrapper preset would change the later clips of a run.
    auto const preset = boost::make_shared<ExportPreset>(*mPreset);
    preset->formats.front()->formatType = ExportFormat::QuicktimeWrapper;
    auto const single = boost::make_shared<TIMELINE::TimeLine_Core>(trimmed, true);
    QString wrapperPath, logPath, why;
    // The folder comes without a trailing separator, so one is added. A failure is logged with its
    // reason and leaves the trimmed clip valid.
    if (!ExportJobQTWrapper::exportWrappers(name, folder + QLatin1Char('/'), preset, single, wrapperPath,
                                            logPath, nullptr, &why))
        Logger::Instance().log(1, "Unable to save QT Wrappers for K7Q Trim Export: %s",
                               why.toLocal8Bit().constData());
}

// Trims each eye as a clip of its own, in its own folder, and joins the two results into a new 3D
// clip. If either eye fails there is no joined clip. path is set only on success.
boost::shared_ptr<TOVA::Clip> ExportJobK7QTrim::exportTrimClip3d(boost::shared_ptr<TOVA::Clip> const& clip,
                                                                 QString const& parent, QString& path)
{
    auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
    if (!stereo) {
        Logger::Instance().log(1, "Not a 3D clip type. Aborting.");
        setStatus(FinishedWithError);
        return {};
    }
    boost::shared_ptr<TOVA::Clip> const left = stereo->getLeftClip();
    if (!left) {
        Logger::Instance().log(1, "Failed to retrieve clip left eye. Aborting.");
        setStatus(FinishedWithError);
        return {};
    }
    boost::shared_ptr<TOVA::Clip> const right = stereo->getRightClip();
    if (!right) {
        Logger::Instance().log(1, "Failed to retrieve clip right eye. Aborting.");
        setStatus(FinishedWithError);
        return {};
    }
    auto trimEye = [&](boost::shared_ptr<TOVA::Clip> const& eye, bool isLeft, QString& eyePath) {
        // Turns a frame of the 3D clip into the matching frame of one eye. Results below 0 become
        // 0, since the trim takes unsigned frames.
        auto map = [&](long frame) {
            return std::uint64_t(std::max<std::int64_t>(
                0, isLeft ? stereo->getLeftClipFrameNum(frame) : stereo->getRightClipFrameNum(frame)));
        };
        QString const folder = constructFolder(parent, eye->base_name());
        setFolder(folder);
        // No sidecar is asked for here: the joined clip gets one below if the option is on. The 0
        // and -1 make each eye use its own sound.
        boost::shared_ptr<TOVA::Clip> const result = exportTrimClip(
            eye, folder, eye->base_name(), map(clip->getIn()), map(clip->getOut()), false, eyePath, 0, -1);
        // After an abort the status is left alone, so Aborted is not overwritten with an error.
        if (!result && !shouldAbort()) {
            Logger::Instance().log(1, isLeft ? "Failed to trim clip left eye. Aborting."
                                             : "Failed to trim clip right eye. Aborting.");
            setStatus(FinishedWithError);
        }
        return result;
    };
    QString leftPath, rightPath;
    boost::shared_ptr<TOVA::Clip> const leftTrim = trimEye(left, true, leftPath);
    if (!leftTrim)
        return {};
    boost::shared_ptr<TOVA::Clip> const rightTrim = trimEye(right, false, rightPath);
    if (!rightTrim)
        return {};
    boost::shared_ptr<TOVA::Clip> const joined = ClipFactory::clip3dWithoutVmk(leftTrim, rightTrim, 0, 0);
    if (!joined) {
        setStatus(FinishedWithError);
        return {};
    }
    joined->setAutoSaveEnabled(false);
    joined->copyMetadata(clip);
    // The joined clip has its own numbering, so the range copied from the source is replaced by
    // its full length less the handles.
    joined->setIn(joined->getFirstFrame() + joined->getHandleInSize());
    joined->setOut(joined->getLastFrame() - joined->getHandleOutSize());
    if (mOptions.vmkSidecar)
        joined->saveToVmk();
    // One path has to stand for the pair, and it is the left eye's file.
    path = leftPath;
    return joined;
}

// Adds up the slug lengths, with a 3D slug counted twice because both eyes are trimmed: 100 flat
// frames and 50 of 3D give 200. Slugs without a clip are logged and add nothing.
std::uint64_t ExportJobK7QTrim::countTimelineFrames() const
{
    std::uint64_t total = 0;
    if (!mSequence)
        return 0;
    for (TIMELINE::TrackPtr const& track : mSequence->getTracks()) {
        for (unsigned long i = 0; i < track->numSlugs(); ++i) {
            TIMELINE::SlugPtr const slug = track->getSlug(i);
            boost::shared_ptr<TOVA::Clip> const clip = slug ? slug->getClip() : nullptr;
            if (!clip) {
                Logger::Instance().log(11, "ExportJobK7QTrim::exportTrimTimeline() - Skipping null clip #%d", int(i));
                continue;
            }
            total += clip->getClipType() == 3 ? 2 * slug->Duration() : slug->Duration();
        }
    }
    return total;
}

// Trims the clips of the timeline one by one, then writes the edit lists over the results. An
// invalid source clip is noted and skipped; other failures and an abort end the run. It can
// therefore return true with clips missing, and their names then go into the job's description.
bool ExportJobK7QTrim::exportTrimTimeline()
{
    mFailureText.clear();
    if (!mSequence)
        return false;
    BoostConnectionList veto;
    veto.add(mSequence->aboutToClose.connect(TOVA::DenyClipClose(QString::fromLatin1(kJobName))));
    // Read once, before the loop: exportTrimClip3d() sets the job's folder to an eye's own folder,
    // and reading it again would nest the next clip inside that one.
    QString const output = getFolder();
    QList<boost::shared_ptr<TOVA::Clip>> trimmedClips;
    std::map<boost::shared_ptr<TOVA::Clip>, QString> paths;
    for (TIMELINE::TrackPtr const& track : mSequence->getTracks()) {
        // Only tracks of type 0 are trimmed.
        if (int(track->trackType()) != 0)
            continue;
        unsigned long const count = track->numSlugs();
        for (unsigned long i = 0; i < count; ++i) {
            TIMELINE::SlugPtr const slug = track->getSlug(i);
            boost::shared_ptr<TOVA::Clip> const clip = slug ? slug->getClip() : nullptr;
            if (!clip) {
                Logger::Instance().log(11, "ExportJobK7QTrim::exportTrimTimeline() - Skipping null clip #%d", int(i));
                continue;
            }
            QString const name = clip->base_name();
            QString path;
            boost::shared_ptr<TOVA::Clip> result;
            if (clip->getClipType() == 3) {
                result = exportTrimClip3d(clip, output, path);
            } else {
                setName(name);
                QString const text = QStringLiteral("K7Q Trim: Clip %1 of %2").arg(i + 1).arg(count);
                Logger::Instance().log(8, "%s", text.toLocal8Bit().constData());
                setDescription(text);
                QString const folder = constructFolder(output, name);
                // The clip's in and out points set what is cut, while the slug's start and end are
                // timeline frames that tell writeAudio() which stretch of the timeline's sound
                // goes with it.
                result = exportTrimClip(clip, folder, name, std::uint64_t(std::max(0L, clip->getIn())),
                                        std::uint64_t(std::max(0L, clip->getOut())), mOptions.vmkSidecar, path,
                                        long(slug->Start()), long(slug->End()));
            }
            if (result) {
                // Keyed by the trimmed clip, not the source, because the edit lists are built from
                // the trimmed clips and look up their files here.
                paths[result] = path;
                trimmedClips << result;
                continue;
            }
            // Tested first, so an abort is not taken for a bad clip and the status set by the trim
            // stays as it is.
            if (shouldAbort())
                return false;
            if (mLastCreateStatus == K7QSDK::CreateInvalidSourceClip) {
                // The opening words are added once, for the first such clip; a text that isn't
                // empty later marks that something was skipped.
                if (mFailureText.isEmpty())
                    mFailureText = QStringLiteral("Clips failed to trim: ");
                mFailureText += name + QStringLiteral(", ");
                continue;
            }
            setStatus(FinishedWithError);
            return false;
        }
    }
    setName(QStringLiteral("-"));
    // Runs after the loop, since a list needs all trimmed clips. A list that can't be saved fails
    // the job even though the clips exist, and the description then names both the skipped clips
    // and the reason.
    if (QStringList const failed = writeEditLists(trimmedClips, paths, output); !failed.isEmpty()) {
        QString const said = failed.join(QLatin1Char(' '));
        Logger::Instance().log(1, "ExportJobK7QTrim: %s", said.toLocal8Bit().constData());
        setDescription(mFailureText.isEmpty() ? said : mFailureText + QLatin1Char(' ') + said);
        setStatus(FinishedWithError);
        return false;
    }
    if (!mFailureText.isEmpty())
        setDescription(mFailureText);
    return true;
}

// Writes the edit lists the options ask for and returns the reasons for those that failed; an
// empty list means nothing went wrong. The two formats are independent, so one failing does not
// hold back the other. The folder needs its trailing separator, as the file name is appended
// directly.
QStringList ExportJobK7QTrim::writeEditLists(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                                             std::map<boost::shared_ptr<TOVA::Clip>, QString> const& paths,
                                             QString const& folder)
{
    // Builds a new timeline for each exporter from the trimmed clips, under the id of the original
    // timeline.
    auto sequence = [&] {
        auto result = boost::make_shared<TIMELINE::TimeLine_Core>(clips, true);
        result->setId(mSequence->getId());
        return result;
    };
    QStringList failed;
    if (mOptions.fcpXml) {
        fileexport::XMLFileExporter xml({sequence()}, {});
        // The link choice, like the other settings, has to be made before the save below, which
        // writes the document.
        if (mOptions.linkTo)
            xml.encodeQTProxies(paths, mOptions.wrapperLink);
        xml.sendToFcp(mOptions.sendToFcp);
        xml.includeFraming(mOptions.framing);
        failed << fileexport::saveOrSayWhy(
            xml, QStringLiteral("%1%2").arg(folder, QStringLiteral("sequence.xml")));
    }
    if (mOptions.fcpxXml) {
        fileexport::FcpXmlFileExporter fcpx;
        fcpx.setSequence(sequence());
        if (mOptions.linkTo)
            fcpx.useQtWrappers(paths, mOptions.wrapperLink);
        failed << fileexport::saveOrSayWhy(
            fcpx, QStringLiteral("%1%2").arg(folder, QStringLiteral("sequence.fcpxml")));
    }
    // saveOrSayWhy() adds an entry for each list, and the empty ones are removed here, so the
    // caller can take any remaining entry as a failure.
    failed.removeAll(QString());
    return failed;
}
