#include "tools/headless-export/HeadlessExport.h"

#include "clip/Clip.h"
#include "clip/LookLutProblems.h"
#include "clip/SyncedSoundFault.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/catcher/kinds/ExportClipDesc.h"
#include "export/catcher/kinds/ExportClipListDesc.h"
#include "export/formats/ExportFormatTable.h"
#include "export/formats/ExportPreset.h"
#include "export/formats/ExportPresetXmlHooks.h"
#include "export/jobs/BatchListModel.h"
#include "export/jobs/ExportJob.h"
#include "frames/TimelineContext.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "lut/TableHold.h"
#include "timeline/TimeLine_Core.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <boost/make_shared.hpp>
#include <boost/thread/exceptions.hpp>

#include <exception>
#include <system_error>
#include <vector>

HeadlessExport::HeadlessExport(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline,
                               boost::shared_ptr<ExportPreset> preset, QString name, QString folder)
    : mTimeline(std::move(timeline)), mPreset(std::move(preset)), mName(std::move(name)),
      mFolder(std::move(folder))
{
}

HeadlessExport::~HeadlessExport() = default;

HeadlessExport::Start HeadlessExport::initialise(QString* why)
{
    auto fail = [why](Start start, QString const& reason) {
        if (why)
            *why = reason;
        return start;
    };
    ExportPresetXmlHooks::install();
    if (K7QSDK::InitializeSdk(QCoreApplication::applicationDirPath().toLocal8Bit().constData(),
                              K7QSDK::ApplicationOptions) != 0)
        return fail(Start::LibraryNotLoaded, QStringLiteral("the raw-clip library did not load"));
    // The shared context the timeline's frames decode and process in, on the CPU.
    ZarnImageProcessing::ContextOptions processing;
    processing.simultaneousRenders = 2;
    processing.maxMemory = 1ull << 30;
    processing.maxGpuMemory = 0;
    K7Q::ContextOptions decode;
    decode.asyncDecodeCount = 2;
    decode.openCLEnabled = false;
    OpenCL::ContextOptions openCL;
    Metal::ContextOptions metal;
    std::vector<OpenCLDeviceInfo> openCLSelection;
    std::vector<MetalDeviceInfo> metalSelection;
    // A process without room for the context's threads or memory ends with that reason, not an abort.
    try {
        if (!TimelineContext::shared()->init(&processing, &decode, &openCL, openCLSelection, &metal,
                                             metalSelection))
            return fail(Start::ContextNotStarted,
                        QStringLiteral("the decoders could not start their threads"));
    } catch (boost::thread_resource_error const& e) {
        return fail(Start::ContextNotStarted,
                    QStringLiteral("a thread of the render's context could not start: %1")
                        .arg(QString::fromLocal8Bit(e.what())));
    } catch (std::system_error const& e) {
        return fail(Start::ContextNotStarted,
                    QStringLiteral("a thread of the render's context could not start: %1")
                        .arg(QString::fromLocal8Bit(e.what())));
    } catch (std::exception const& e) {
        return fail(
            Start::ContextNotStarted,
            QStringLiteral("the render's context could not start: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    return Start::Ready;
}

void HeadlessExport::finish()
{
    TimelineContext::shared()->shutdown();
}

BatchJob::JobStatus HeadlessExport::run()
{
    if (!mTimeline || !mPreset || mPreset->formats.isEmpty())
        return BatchJob::Error;
    auto const preset = boost::make_shared<ExportPreset>(*mPreset);
    auto const format = preset->formats.front();
    mDescription = ExportJobCatcher::refusalOf(*preset);
    if (!mDescription.isEmpty())
        return BatchJob::FinishedWithError;
    // Frames without the look they were given would read as a finished render. The job's frames apply the
    // tables read here.
    boost::shared_ptr<LUTLoader::TableHold> const tables =
        mLutTables ? mLutTables
                   : boost::make_shared<LUTLoader::TableHold>(
                         TimelineContext::shared()->imageProcessingContext.get());
    for (boost::shared_ptr<TOVA::Clip> const& clip : mTimeline->getAllClips()) {
        mDescription = clip ? TOVA::lookFault(*clip, *tables, format->export3dMode) : QString();
        if (!mDescription.isEmpty()) {
            mLookNotApplied = true;
            mSidecarNotRead = !TOVA::unreadOwnSidecar(*clip).path.isEmpty();
            return BatchJob::FinishedWithError;
        }
    }
    QString kind;
    boost::shared_ptr<ExportJob> const job = frameJob(preset, kind, tables);
    if (!job)
        return BatchJob::Error;
    job->setName(mName);
    job->setFolder(mFolder);
    job->setPresetName(preset->name);
    // Named as the catcher names its jobs, so that its row and its batch log line read alike.
    job->setDescription(kind);
    {
        QMutexLocker lock(&mJobMutex);
        if (mAborted)
            return BatchJob::Aborted;
        mJob = job;
    }
    // The export queue runs the job on its thread and records its end, as for the window's batch list;
    // this thread follows it in an event loop of its own.
    BatchListModel queue;
    QEventLoop loop;
    QObject::connect(&queue,
                     QOverload<BatchJobPtr, BatchJob::JobStatus, BatchJob::JobStatus>::of(
                         &BatchListModel::jobStatusChanged),
                     &loop, [&loop](BatchJobPtr const&, BatchJob::JobStatus, BatchJob::JobStatus now) {
                         if (now >= BatchJob::Aborted)
                             loop.quit();
                     });
    queue.appendBatchJob(job);
    // Now rather than at the queue's first tick.
    queue.jobUpdateTimeout();
    while (queue.getBatchJobIndex(job->getJobId()).isValid())
        loop.exec();
    // A failing job reports its error before its thread has wound down.
    job->wait();
    mOutput = job->getFolder();
    QString const said = job->getDescription();
    mDescription = said == kind ? QString() : said;
    BatchJob::JobStatus const status = job->getStatus();
    QMutexLocker lock(&mJobMutex);
    mJob.reset();
    return status;
}

boost::shared_ptr<ExportJob>
HeadlessExport::frameJob(boost::shared_ptr<ExportPreset> const& preset, QString& kind,
                         boost::shared_ptr<LUTLoader::TableHold> const& lutTables)
{
    auto const format = preset->formats.front();
    // This program is the render tool, so the preset's hand-over to it does not apply here. A format without
    // a size renders at the clip's, as the job catcher prepares it.
    preset->useVoltrun = false;
    preset->useVoltrunFrameOnly = false;
    preset->generateVoltrunBatchScript = false;
    auto filename = boost::make_shared<ExportJobDescription::Filename>();
    filename->name = mName;
    filename->folder = mFolder;
    // The window's job catcher builds the job, so every setting it reads is read here too: a BWF preset's
    // sound as the batch list writes one clip's, any other as a timeline export.
    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    BatchJobPtr made;
    QObject::connect(&catcher, &ExportJobCatcher::addBatchJob, &catcher,
                     [&made](BatchJobPtr job) { made = std::move(job); });
    if (int(format->formatType) == ExportFormat::BWF) {
        catcher.exportJobs(
            boost::make_shared<ExportClipListDesc>(preset, filename, mTimeline->getFirstClip()));
    } else {
        auto const description = boost::make_shared<ExportClipDesc>(preset, filename, mTimeline);
        description->setLutTables(lutTables);
        catcher.exportJobs(description);
    }
    auto job = boost::dynamic_pointer_cast<ExportJob>(made);
    if (!job) {
        mDescription = QStringLiteral("the renderer does not write the format %1")
                           .arg(ExportFormatTable::jobDescription(std::int32_t(format->formatType)));
        return {};
    }
    kind = job->getDescription();
    return job;
}

void HeadlessExport::abort()
{
    QMutexLocker lock(&mJobMutex);
    mAborted = true;
    if (mJob)
        mJob->abortJob();
}
