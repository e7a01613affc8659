#include "export/writers/stills/StillImageExporter.h"

#include "core/Logger.h"
#include "core/MediaHelpers.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/ExportJob.h"
#include "export/jobs/MediaFrame.h"
#include "frames/TovaZarnImage.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>

StillImageExporter::StillImageExporter(char const* logName) : mLogName(logName) {}

bool StillImageExporter::preProcessing(SettingsGroup& group)
{
    if (!ZarnImageProcessor::preProcessing(group))
        return false;
    if (group.outputOptions) {
        mOutputName = group.outputOptions->name;
        mOutputFolder = group.outputOptions->folder;
    }
    mFramesFailed.store(0);
    mStaleRemoved = false;
    return true;
}

QString StillImageExporter::temporaryInfix() const
{
    return QStringLiteral(".part-");
}

StillImageExporter::FramePath StillImageExporter::framePath(MediaFrame const& frame, std::int64_t nameFrame,
                                                            QString& path)
{
    bool skipped = false;
    path = QDir::toNativeSeparators(constructFilename(frame, mOutputFolder, mOutputName, skipped, nameFrame));
    if (skipped)
        return FramePath::Skip;
    if (path.isEmpty()) {
        setLastError(InvalidOutputPath);
        return FramePath::Fail;
    }
    if (getArbitraryFilename().isEmpty())
        setArbitraryFilename(path);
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

void StillImageExporter::logFrameWithoutImage(std::int64_t exportFrameIndex, QString const& path) const
{
    Logger::Instance().log(4, "%s - Frame: %d has an invalid TovaImage!", mLogName, int(exportFrameIndex));
    Logger::Instance().log(9, "%s - Processing FAILED", path.toLocal8Bit().constData());
}

void StillImageExporter::finishFrame(std::int64_t exportFrameIndex, QString const& path,
                                     ProcessingError error, bool reportBuffer)
{
    bool const ok = error == NoError;
    if (ok) {
        Logger::Instance().log(9, "%s", path.toLocal8Bit().constData());
    } else {
        mFramesFailed.fetch_add(1);
        setLastError(error);
        Logger::Instance().log(1, "%s - Error saving Frame: %d to Filename: %s", mLogName,
                               int(exportFrameIndex), path.toLocal8Bit().constData());
        Logger::Instance().log(3, "%s - %s", mLogName, getErrorString(error).toLatin1().constData());
        Logger::Instance().log(9, "%s - Processing FAILED", path.toLocal8Bit().constData());
    }
    if (ExportJob* job = exportJob()) {
        if (reportBuffer)
            job->bufferComplete(int(exportFrameIndex), ok);
        job->processingComplete(int(exportFrameIndex), ok);
    }
}

PooledStillExporter::PooledStillExporter(char const* logName, int offerSleepMicroseconds)
    : StillImageExporter(logName), mOfferSleep(offerSleepMicroseconds)
{
}

PooledStillExporter::~PooledStillExporter()
{
    mWriterPool.waitForDone();
}

bool PooledStillExporter::preProcessing(SettingsGroup& group)
{
    if (!StillImageExporter::preProcessing(group))
        return false;
    mWriterPool.setMaxThreadCount(mMaxWriters);
    return true;
}

void PooledStillExporter::cancel()
{
    StillImageExporter::cancel();
    // Tasks are only handed to a free writer, so none waits unstarted.
    mWriterPool.waitForDone();
}

bool PooledStillExporter::postProcessing(SettingsGroup& group)
{
    mWriterPool.waitForDone();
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
        logFrameWithoutImage(frame.exportFrameIndex, path);
        return false;
    }
    QRunnable* task = makeTask(path);
    while (!mWriterPool.tryStart(task))
        QThread::usleep(unsigned(mOfferSleep));
    return true;
}

void PooledStillExporter::runWriterTask(char const* logName, StillImageExporter* exporter,
                                        std::atomic<int>& writes, std::int64_t frameIndex, bool hasImage,
                                        QString const& path, bool reportBuffer,
                                        std::function<ProcessingError()> const& write)
{
    Logger::Instance().log(8, "%s - concurrently Writing: %d files", logName, writes.fetch_add(1) + 1);
    ProcessingError error = InternalError;
    if (hasImage)
        error = write();
    else
        Logger::Instance().log(4, "%s - Frame %d aborted due to NULL image buffer", logName, int(frameIndex));
    writes.fetch_sub(1);
    if (exporter)
        exporter->finishFrame(frameIndex, path, error, reportBuffer);
}
