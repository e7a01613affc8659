/*
 * Exports sound to a WAV file inside a newly made folder, from a clip or a timeline depending on
 * the constructor used. run() guards writeSound(), which checks the synced sound, prepares the
 * folder and turns the result code of the clip or timeline export into a job status. Both exports
 * end in save(), which reads mTimeline, so the clip export first wraps its clip in a timeline.
 * While the file is written, updateProgress() is the callback that moves the progress and the
 * elapsed time.
 */
#include "export/jobs/ExportJobBWF.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/SyncedSoundFault.h"
#include "clip/kinds/AudioClip.h"
#include "core/Logger.h"
#include "core/PooledWork.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ZarnImageProcessor.h"
#include "playback/BWFWriter.h"
#include "time/TimeCode.h"
#include "timeline/TimeLine_Core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

namespace {

QString constructRawFilename(QString const& folder, QString const& name)
{
    return folder + name + QStringLiteral(".VDF");
}

// The first synced sound of the clips that cannot be read, as the renders name it; empty when none.
QString soundFault(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
{
    // A null clip counts as having no fault, so the list may hold one; writeSound() passes mClip
    // here untested.
    for (auto const& clip : clips)
        if (QString const fault = clip ? TOVA::syncedSoundFault(*clip) : QString(); !fault.isEmpty())
            return fault;
    return {};
}

std::uint64_t trackMask(boost::shared_ptr<ExportPreset> const& preset)
{
    // No preset, no format and no selected track all read as 0, which exportBWFClip() reports as
    // -2.
    if (!preset || preset->formats.isEmpty() || !preset->formats.first())
        return 0;
    return preset->formats.first()->trackAudioMask;
}

} // namespace

ExportJobBWF::ExportJobBWF(boost::shared_ptr<TOVA::Clip> const& clip,
                           boost::shared_ptr<ExportPreset> const& preset)
    : mClip(clip), mTimelineMode(false), mPreset(preset)
{
}

ExportJobBWF::ExportJobBWF(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                           boost::shared_ptr<ExportPreset> const& preset)
    : mTimeline(timeline), mTimelineMode(true), mPreset(preset)
{
}

ExportJobBWF::~ExportJobBWF()
{
    // The thread has to end while the members of this class still exist, since writeSound() and
    // the progress callback use them.
    stopThread();
}

void ExportJobBWF::setStatus(JobStatus status)
{
    BatchJob::setStatus(status == Paused ? Running : status);
}

QString ExportJobBWF::constructFolder(QString const& folder, QString const& name)
{
    // Folder and name are joined without a separator, so the folder must end in "/": "/out/" and
    // "A001" give "/out/A001.VDF".
    QString path = constructRawFilename(folder, name);
    if (QFileInfo(path).isDir()) {
        // Tries numbers until no folder has the name. If "A001.VDF" and "A001_S000.VDF" exist, the
        // result is "A001_S001.VDF".
        for (int k = 0;; ++k) {
            QString const candidate = QStringLiteral("%1_S%2").arg(name).arg(k, 3, 10, QLatin1Char('0'));
            path = constructRawFilename(folder, candidate);
            if (k >= 1)
                Logger::Instance().log(11, "Unique name? %s", path.toLocal8Bit().constData());
            if (!QFileInfo(path).isDir())
                break;
        }
    }
    // The search above looks at folders only, so a plain file with the chosen name gets this far
    // and is refused here.
    if (QFileInfo(path).exists() || !QDir().mkpath(path)) {
        Logger::Instance().log(1, "ExportJobBWF: unable to create the folder %s",
                               path.toLocal8Bit().constData());
        return QString();
    }
    return path;
}

void ExportJobBWF::run()
{
    if (PooledWork::ranWhole([this] { writeSound(); }))
        return;
    // A job that finds no memory ends with that reason; the program and the other jobs go on. The writer
    // drops an unfinished file with its temporary.
    Logger::Instance().log(3, "ExportJobBWF: out of memory");
    mClip.reset();
    mTimeline.reset();
    setDescription(ZarnImageProcessor::getErrorString(ZarnImageProcessor::OutOfMemory));
    setStatus(FinishedWithError);
    exportClipFinished();
}

void ExportJobBWF::writeSound()
{
    mTimer.start();
    // Starts as a failure, so a path that sets no result cannot end as finished.
    int result = -3;
    bool folderFailed = false;
    // Without the synced sound the file would hold the camera's channels only, as if complete: the job
    // fails before any folder or file is made.
    QString const unread = soundFault(
        mTimelineMode ? (mTimeline ? mTimeline->getAllClips() : QList<boost::shared_ptr<TOVA::Clip>>())
                      : QList<boost::shared_ptr<TOVA::Clip>>{mClip});
    if (!unread.isEmpty()) {
        Logger::Instance().log(1, "ExportJobBWF: %s", unread.toLocal8Bit().constData());
        setDescription(unread);
        // The flag covers any failure that already has its description, not just a folder's: it
        // leads straight to the error status and keeps the text.
        folderFailed = true;
    } else if (!mTimelineMode) {
        QString const folder = constructFolder(getFolder(), getName());
        if (folder.isEmpty()) {
            folderFailed = true;
            setDescription(QStringLiteral("Unable to create folder: %1")
                               .arg(constructRawFilename(getFolder(), getName())));
        } else {
            // From here on getFolder() names the new ".VDF" folder. It has no trailing slash,
            // which is why exportBWFClip() adds one.
            setFolder(folder);
            // Must be set before the export starts, as updateProgress() divides by it. In point
            // 100 and out point 340 give 240.
            mFramesTotal.store(mClip ? std::uint64_t(mClip->getOut() - mClip->getIn()) : 0);
            result = exportBWFClip(mClip, folder, getName(), false);
        }
    } else {
        setName(QStringLiteral("-"));
        mFramesTotal.store(mTimeline ? std::uint64_t(mTimeline->TotalAudio()) : 0);
        result = exportBWFTimeline();
        // Only -4 is a folder failure. The timeline's other codes are 0 and -3, handled below.
        folderFailed = result == -4;
    }

    if (folderFailed) {
        setStatus(FinishedWithError);
    } else if (result == 0) {
        Logger::Instance().log(8, "ExportJobBWF complete and successful.");
        setStatus(Finished);
    } else if (result == -1) {
        // Nothing to write counts as aborted, not as an error. A null clip also returns -1 and
        // shows the same text.
        setStatus(Aborted);
        setDescription(QStringLiteral("Specified clip has no audio."));
    } else if (result == -2) {
        setStatus(Aborted);
        setDescription(QStringLiteral("No audio channels selected."));
    } else {
        setStatus(FinishedWithError);
    }
    setProgress(1.0f);
    mElapsed.store(int(mTimer.elapsed()));
    mClip.reset();
    // In clip mode this is the timeline exportBWFClip() made around the clip; it holds on to
    // memory until released here.
    mTimeline.reset();
    exportClipFinished();
}

int ExportJobBWF::exportBWFClip(boost::shared_ptr<TOVA::Clip> clip, QString const& folder,
                                QString const& name, bool const& checkAudio)
{
    if (!clip)
        return -1;
    // The scoped connection lasts until the function returns by any path, so the denial of a close
    // request covers the whole write.
    boost::signals2::scoped_connection const veto =
        clip->aboutToClose.connect(TOVA::DenyClipClose(QStringLiteral("ExportJobBWF")));
    QString const path = folder + QLatin1Char('/') + name + QStringLiteral(".wav");
    TimeCode start;
    // The file's start time is the time code of the in point, not of the clip's first frame.
    clip->getAbsoluteTimeCode(start, clip->getIn());
    if (boost::dynamic_pointer_cast<TOVA::AudioClip>(clip)) {
        if (auto const base = clip->getBaseAudio()) {
            // writeSound() passes false, so an audio clip's base audio has its playback mask
            // cleared. With true the mask stays, and a clip whose own mask is 0 ends with -1.
            if (!checkAudio) {
                base->setPlaybackAudioChannelMask(0);
            } else if (clip->audio_channel_mask() == 0) {
                Logger::Instance().log(2, "Specified clip has no audio. Aborting.");
                return -1;
            }
        }
    }
    std::uint64_t const mask = trackMask(mPreset);
    if (mask == 0) {
        Logger::Instance().log(2, "No audio channels selected for export. Aborting.");
        return -2;
    }
    // Kept in the member because save() takes its timeline from there.
    mTimeline = boost::make_shared<TIMELINE::TimeLine_Core>(clip, true);
    if (!save(path, start, mask)) {
        Logger::Instance().log(11, "Failed to save BWF file.");
        setDescription(QStringLiteral("Unable to save %1").arg(path));
        return -3;
    }
    return 0;
}

int ExportJobBWF::exportBWFTimeline()
{
    if (!mTimeline)
        return -3;
    boost::signals2::scoped_connection const veto =
        mTimeline->aboutToClose.connect(TOVA::DenyClipClose(QStringLiteral("ExportJobBWF")));
    // The folder name is fixed, so a second export to the same place goes to
    // "Timeline_Audio_BWF_S000.VDF".
    QString const folder = constructFolder(getFolder(), QStringLiteral("Timeline_Audio_BWF"));
    if (folder.isEmpty()) {
        setDescription(QStringLiteral("Unable to create folder: %1")
                           .arg(constructRawFilename(getFolder(), QStringLiteral("Timeline_Audio_BWF"))));
        return -4;
    }
    QString const path = folder + QStringLiteral("/timeline_audio.wav");
    // Shown while the write runs; a failure replaces the description below.
    setDescription(QStringLiteral("BWF Timeline Export"));
    setName(QStringLiteral("BWF Timeline"));
    if (!save(path, TimeCode(), trackMask(mPreset))) {
        Logger::Instance().log(1, "ExportJobBWF:: Timeline BWF Export Failed");
        setDescription(QStringLiteral("Unable to save %1").arg(path));
        return -3;
    }
    return 0;
}

bool ExportJobBWF::save(QString const& path, TimeCode const& start, std::uint64_t mask)
{
    // Needs a non-null mTimeline, which both callers ensure. The last argument is the index of the
    // last frame: a total of 240 gives the range 0 to 239.
    bool const written =
        bwf::save_bwf_file(path, mTimeline, start, static_cast<unsigned long>(mask), true,
                           boost::bind(&ExportJobBWF::updateProgress, this), 0, long(mTimeline->Total()) - 1);
    // Nothing half-written may stay behind as if it were the file.
    if (!written)
        QFile::remove(path);
    return written;
}

void ExportJobBWF::updateProgress()
{
    std::uint64_t const total = mFramesTotal.load();
    // fetch_add() returns the count before this call. With a total of 240 the first call shows 0
    // and the 121st shows 0.5; writeSound() sets 1 at the end.
    std::uint64_t const done = mFramesDone.fetch_add(1);
    // No frames to count: nothing shows until the job ends.
    setProgress(total == 0 ? 0.0f : float(done) / float(total));
    mElapsed.store(int(mTimer.elapsed()));
}
