#include "export/writers/stills/StillImageExporter.h"

#include "core/PooledWork.h"

#include "core/Logger.h"
#include "core/MediaHelpers.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/ExportJob.h"
#include "export/jobs/MediaFrame.h"
#include "frames/TovaZarnImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <string>
#include <vector>

StillImageExporter::StillImageExporter(char const* logName) : mLogName(logName)
{
    // A failed run removes the frames after its failure: a frame is skipped only once the run writing it
    // has ended.
    mSkipWaitsForHolder = true;
}

bool StillImageExporter::preProcessing(SettingsGroup& group)
{
    if (!ZarnImageProcessor::preProcessing(group))
        return false;
    if (group.outputOptions) {
        mOutputName = group.outputOptions->name;
        mOutputFolder = group.outputOptions->folder;
    }
    mFramesFailed.store(0);
    {
        QMutexLocker lock(&mFramesMutex);
        mFrames.clear();
        mFirstFailed = std::numeric_limits<std::int64_t>::max();
        mFailuresHeld.clear();
        mFailureTold = false;
        mFrameReasons.clear();
    }
    mStaleRemoved = false;
    return true;
}

bool StillImageExporter::postProcessing(SettingsGroup& group)
{
    bool const done = ZarnImageProcessor::postProcessing(group);
    releaseNameClaims();
    return done;
}

QString StillImageExporter::temporaryInfix() const
{
    return QStringLiteral(".part-");
}

StillImageExporter::FramePath StillImageExporter::framePath(MediaFrame const& frame, std::int64_t nameFrame,
                                                            QString& path)
{
    // A frame after a failed one would leave a hole in the sequence: the run ends with the failure, once the
    // frames before it are done and so which frame it ends at is known. The frame is reported failed, as one
    // an earlier failure removed is, so that every frame is reported once.
    if (anyFrameFailed()) {
        waitUntilFailureReported();
        QMutexLocker lock(&mFramesMutex);
        if (ExportJob* job = exportJob())
            job->processingComplete(int(frame.exportFrameIndex), false);
        return FramePath::Fail;
    }
    bool skipped = false;
    bool waited = false;
    for (;;) {
        path = QDir::toNativeSeparators(
            constructFilename(frame, mOutputFolder, mOutputName, skipped, nameFrame));
        if (heldName().isEmpty())
            break;
        // Its frames are there to skip once it ended with them; a stop while waiting ends the export.
        if (!waited)
            Logger::Instance().log(Logger::LevelSevere,
                                   "Waiting for the run writing %s: its frames are skipped once they are "
                                   "there, and written where that run ends without them",
                                   QDir::toNativeSeparators(heldName()).toLocal8Bit().constData());
        waited = true;
        if (!waitForOtherWriter())
            return FramePath::Fail;
    }
    if (skipped)
        return FramePath::Skip;
    if (path.isEmpty()) {
        setLastError(InvalidOutputPath);
        return FramePath::Fail;
    }
    if (getArbitraryFilename().isEmpty())
        setArbitraryFilename(path);
    {
        QMutexLocker lock(&mFramesMutex);
        mFrames[frame.exportFrameIndex] = Frame{path, false};
    }
    if (!mStaleRemoved)
        removeStaleTemporaries(frame.settings, nameFrame, path);
    return FramePath::Write;
}

void StillImageExporter::removeStaleTemporaries(SettingsGroup const& group, std::int64_t nameFrame,
                                                QString const& path)
{
    mStaleRemoved = true;
    QFileInfo const first(path);
    QString const suffix = getOutputFileSuffix();
    QString const number = frameNumToString(group, nameFrame) + suffix;
    QString const name = first.fileName();
    QString stem = name.left(name.size() - (name.endsWith(number) ? number.size() : suffix.size()));
    // A run that found frames of a killed one takes the next "_S" name; both runs' names are the clip's.
    static QRegularExpression const unique(QStringLiteral("_S\\d{3,}$"));
    stem.remove(unique);
    QRegularExpression const own(
        QStringLiteral("^%1(_S\\d{3,})?(\\.\\d+|[0-9;]+)?%2$")
            .arg(QRegularExpression::escape(stem), QRegularExpression::escape(suffix)));
    MediaHelpers::removeStaleFilesBeside(first.absolutePath(), temporaryInfix(),
                                         [&](QString const& target) { return own.match(target).hasMatch(); });
}

void StillImageExporter::refuseFrameWithoutImage(std::int64_t exportFrameIndex, QString const& path)
{
    {
        QMutexLocker lock(&mFramesMutex);
        mFrames.erase(exportFrameIndex);
    }
    Logger::Instance().log(4, "%s - Frame: %d has an invalid TovaImage!", mLogName, int(exportFrameIndex));
    Logger::Instance().log(9, "%s - Processing FAILED", path.toLocal8Bit().constData());
}

void StillImageExporter::setFrameErrorReason(std::int64_t exportFrameIndex, QString const& reason)
{
    QMutexLocker lock(&mFramesMutex);
    mFrameReasons[exportFrameIndex] = reason;
}

bool StillImageExporter::dropFrameOfStoppedRun(std::int64_t exportFrameIndex, bool reportBuffer)
{
    if (!stopAsked() || anyFrameFailed())
        return false;
    QMutexLocker lock(&mFramesMutex);
    mFrames.erase(exportFrameIndex);
    mFrameReasons.erase(exportFrameIndex);
    Logger::Instance().log(4, "%s - Frame %d not written: the export was stopped", mLogName,
                           int(exportFrameIndex));
    if (ExportJob* const job = exportJob(); job && reportBuffer)
        job->bufferComplete(int(exportFrameIndex), false);
    return true;
}

void StillImageExporter::waitUntilFailureReported()
{
    QMutexLocker lock(&mFramesMutex);
    // The writers holding the frames before it finish them; a cancel drops those not yet taken.
    while (!mFailureTold && !isCancelled())
        mFailureReported.wait(&mFramesMutex, 100);
}

void StillImageExporter::reportFailureWhenSettled(ExportJob* job)
{
    if (mFirstFailed == std::numeric_limits<std::int64_t>::max())
        return;
    if (!mFailureTold && !mFrames.empty() && mFrames.begin()->first < mFirstFailed)
        return;
    mFailureTold = true;
    std::sort(mFailuresHeld.begin(), mFailuresHeld.end());
    if (job)
        for (std::int64_t const frame : mFailuresHeld)
            job->processingComplete(int(frame), false);
    mFailuresHeld.clear();
    mFailureReported.wakeAll();
}

void StillImageExporter::finishFrame(std::int64_t exportFrameIndex, QString const& path,
                                     ProcessingError error, bool reportBuffer)
{
    bool ok = error == NoError;
    QStringList dropped;
    std::vector<std::int64_t> written;
    QMutexLocker lock(&mFramesMutex);
    auto const own = mFrames.find(exportFrameIndex);
    if (ok && exportFrameIndex > mFirstFailed) {
        // Written beside a frame that failed before it: reported failed, so that every frame is reported
        // once, whichever writer finishes first.
        dropped << path;
        mFailuresHeld.push_back(exportFrameIndex);
        ok = false;
        if (own != mFrames.end())
            mFrames.erase(own);
    } else if (ok) {
        if (own != mFrames.end())
            own->second.written = true;
    } else {
        if (exportFrameIndex < mFirstFailed) {
            // The run ends here now: this frame's failure is the one it names.
            mFirstFailed = exportFrameIndex;
            auto const reason = mFrameReasons.find(exportFrameIndex);
            replaceLastError(error, path, reason == mFrameReasons.end() ? QString() : reason->second);
        }
        mFailuresHeld.push_back(exportFrameIndex);
        for (auto it = mFrames.lower_bound(mFirstFailed); it != mFrames.end(); it = mFrames.erase(it))
            if (it->second.written && it->first != exportFrameIndex) {
                dropped << it->second.path;
                mFailuresHeld.push_back(it->first);
            }
    }
    mFrameReasons.erase(exportFrameIndex);
    while (!mFrames.empty() && mFrames.begin()->second.written) {
        written.push_back(mFrames.begin()->first);
        mFrames.erase(mFrames.begin());
    }
    // The sequence ends before the failed frame.
    for (QString const& later : dropped) {
        QFile::remove(later);
        Logger::Instance().log(4, "%s - %s removed: an earlier frame failed", mLogName,
                               later.toLocal8Bit().constData());
    }
    if (ok) {
        Logger::Instance().log(9, "%s", path.toLocal8Bit().constData());
    } else if (error == NoError) {
        // This frame's own write went well; the failure was an earlier frame's.
    } else {
        mFramesFailed.fetch_add(1);
        Logger::Instance().log(1, "%s - Error saving Frame: %d to Filename: %s", mLogName,
                               int(exportFrameIndex), path.toLocal8Bit().constData());
        Logger::Instance().log(3, "%s - %s", mLogName, getErrorString(error).toLatin1().constData());
        Logger::Instance().log(9, "%s - Processing FAILED", path.toLocal8Bit().constData());
    }
    ExportJob* const job = exportJob();
    // Under the lock: the frames are reported in their order, whichever writer finishes them.
    if (job) {
        if (reportBuffer)
            job->bufferComplete(int(exportFrameIndex), ok);
        for (std::int64_t const frame : written)
            job->processingComplete(int(frame), true);
    }
    reportFailureWhenSettled(job);
}

PooledStillExporter::PooledStillExporter(char const* logName) : StillImageExporter(logName)
{
    mWriters.setMaxWriters(mMaxWriters);
}

PooledStillExporter::~PooledStillExporter()
{
    mWriters.waitForDone();
}

bool PooledStillExporter::preProcessing(SettingsGroup& group)
{
    if (!StillImageExporter::preProcessing(group))
        return false;
    mWriters.setMaxWriters(mMaxWriters);
    return true;
}

void PooledStillExporter::cancel()
{
    StillImageExporter::cancel();
    // Tasks are only handed to a free writer, so none waits unstarted.
    mWriters.waitForDone();
}

bool PooledStillExporter::postProcessing(SettingsGroup& group)
{
    mWriters.waitForDone();
    return StillImageExporter::postProcessing(group) && !anyFrameFailed();
}

bool PooledStillExporter::queueFrame(MediaFrame const& frame, std::int64_t nameFrame, bool refuseWithoutImage,
                                     std::function<QRunnable*(QString const&)> const& makeTask)
{
    if (frame.image)
        frame.image->doPostFitBlits();
    QString path;
    FramePath const result = framePath(frame, nameFrame, path);
    if (result != FramePath::Write)
        return result == FramePath::Skip;
    if (refuseWithoutImage && !frame.image) {
        refuseFrameWithoutImage(frame.exportFrameIndex, path);
        return false;
    }
    std::string why;
    if (mWriters.start(makeTask(path), why))
        return true;
    // The system has no room for another thread: the frame fails as a write that found no memory would,
    // and the run ends with the reason.
    setFrameErrorReason(frame.exportFrameIndex,
                        QStringLiteral("no writer thread could start for %1: %2")
                            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(why.c_str())));
    finishFrame(frame.exportFrameIndex, path, OutOfMemory, false);
    waitUntilFailureReported();
    return false;
}

void PooledStillExporter::runWriterTask(char const* logName, StillImageExporter* exporter,
                                        std::atomic<int>& writes, std::int64_t frameIndex, bool hasImage,
                                        QString const& path, bool reportBuffer,
                                        std::function<ProcessingError()> const& write)
{
    // A stopped run begins no more files: under load each frame's write could keep the process for seconds.
    if (hasImage && exporter && exporter->dropFrameOfStoppedRun(frameIndex, reportBuffer))
        return;
    Logger::Instance().log(8, "%s - concurrently Writing: %d files", logName, writes.fetch_add(1) + 1);
    ProcessingError error = InternalError;
    if (hasImage) {
        // On the pool's thread a std::bad_alloc would end the program: the frame fails as one the writer
        // found no memory for.
        if (!PooledWork::ranWhole([&] { error = write(); })) {
            error = OutOfMemory;
            if (exporter)
                exporter->setFrameErrorReason(
                    frameIndex,
                    QStringLiteral("not enough memory for frame %1 in its writer").arg(frameIndex));
        }
    } else
        Logger::Instance().log(4, "%s - Frame %d aborted due to NULL image buffer", logName, int(frameIndex));
    writes.fetch_sub(1);
    if (exporter)
        exporter->finishFrame(frameIndex, path, error, reportBuffer);
}
