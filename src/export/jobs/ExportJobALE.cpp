/*
 * Saves one clip's entry to an ALE list on the job's thread, without touching an image chain.
 * run() wraps writeList(), which works out the path, gathers the preset's values into an options
 * record and picks the mono or the stereo writer. The job's name may carry a folder, so path and
 * options both go through baseFolder(). The clip is released before an end status is set, which
 * makes a job good for one run.
 */
#include "export/jobs/ExportJobALE.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/kinds/Clip3d.h"
#include "core/Logger.h"
#include "core/PooledWork.h"
#include "core/ThreadName.h"
#include "export/formats/AleWriter.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ZarnImageProcessor.h"
#include "platform/os/VOSFile.h"

#include <QDir>
#include <QFileInfo>

#include <boost/make_shared.hpp>

#include <bitset>

ExportJobALE::ExportJobALE(boost::shared_ptr<TOVA::Clip> const& clip,
                           boost::shared_ptr<ExportPreset> const& preset)
    : mClip(clip), mPreset(preset)
{
}

ExportJobALE::~ExportJobALE()
{
    // Stopped here and not left to a base destructor: that one runs after mClip, mPreset and
    // mTimer are destroyed, and writeList() uses all three.
    stopThread();
}

void ExportJobALE::setStatus(JobStatus status)
{
    BatchJob::setStatus(status == Paused ? Running : status);
}

QString ExportJobALE::baseFolder(QString* name) const
{
    // The name may be a bare name or a full path. "A001" has the path ".", so the job's own folder
    // applies and the name is kept whole. "/out/A001.v2.ale" gives the folder "/out" and the name
    // "A001", because baseName() stops at the first dot.
    QFileInfo const info(getName());
    if (info.path() == QLatin1String(".")) {
        if (name)
            *name = getName();
        return getFolder();
    }
    if (name)
        *name = info.baseName();
    return info.path();
}

QString ExportJobALE::alePath() const
{
    QDir base(baseFolder(nullptr));
    ExportFormatPtr const format =
        mPreset && !mPreset->formats.isEmpty() ? mPreset->formats.first() : ExportFormatPtr();
    QString const ale = format ? format->avidAleFilename : QString();
    if (ale.isEmpty())
        return VOS::mk_filename(base, QStringLiteral("AvidExport.ale"));
    // A leading slash or a drive such as "C:" marks an absolute path, which replaces the job's
    // folder. Any other name is joined to that folder.
    if (ale.startsWith(QLatin1Char('/')) || (ale.size() > 1 && ale.at(1) == QLatin1Char(':')))
        return ale;
    return VOS::mk_filename(base, ale);
}

int ExportJobALE::audioChannelCount(TOVA::Clip const& clip, std::uint64_t cameraMask, std::uint64_t extMask)
{
    // Masks are counted in their low 32 bits. With a camera mask of 0111 and a clip mask of 0011,
    // two channels are selected; a clip that reports one channel cuts that to 1. A base audio mask
    // of 0011 with an external mask of 0001 then adds 1, for a total of 2. The cap comes first, so
    // it does not limit the base audio.
    auto count = int(std::bitset<32>(std::uint32_t(clip.audio_channel_mask() & cameraMask)).count());
    if (clip.audio_channel_count() < unsigned(count))
        count = int(clip.audio_channel_count());
    if (auto const base = clip.getBaseAudio())
        count += int(std::bitset<32>(std::uint32_t(base->audio_channel_mask() & extMask)).count());
    return count;
}

void ExportJobALE::run()
{
    VOS::thread_setname("ExportJobALE");
    if (PooledWork::ranWhole([this] { writeList(); }))
        return;
    // A job that finds no memory ends with that reason; the program and the other jobs go on. The list is
    // saved whole or not at all.
    Logger::Instance().log(3, "ExportJobALE: out of memory");
    mClip.reset();
    setDescription(ZarnImageProcessor::getErrorString(ZarnImageProcessor::OutOfMemory));
    setStatus(FinishedWithError);
    // Comes after the status, since the base decides by an aborted or failed status whether to
    // cancel the chain.
    exportClipFinished();
}

void ExportJobALE::writeList()
{
    mTimer.start();
    ExportFormatPtr const format =
        mPreset && !mPreset->formats.isEmpty() ? mPreset->formats.first() : ExportFormatPtr();
    // A preset without formats, or whose first format is null, ends here like a missing clip. Past
    // this point mPreset, format and mClip are all non-null and are used without further tests.
    if (!mClip || !format) {
        setDescription(QStringLiteral("Nothing to export."));
        setStatus(FinishedWithError);
        exportClipFinished();
        return;
    }
    auto options = boost::make_shared<ExportOutputOptions>();
    // Fills both fields: the folder is returned, the name is written through the pointer.
    options->folder = baseFolder(&options->name);
    options->reelIdFormat = mPreset->reelIdFormat;
    options->renumberEnabled = mPreset->renumberEnabled;
    options->renumberOffset = mPreset->renumberOffset;
    options->fileCreationMode = mPreset->fileCreationMode;
    options->outputFolderSelMode = mPreset->outputFolderSelMode;
    options->width = format->width;
    options->height = format->height;
    options->useEdgeCode = mPreset->useEdgeCode;
    options->export3dMode = std::int32_t(format->export3dMode);
    auto const metadata = mClip->getMetadata();

    QString const path = alePath();
    Logger::Instance().log(5, "Saving Ale: %s", path.toLocal8Bit().constData());
    int const channels = audioChannelCount(*mClip, format->cameraAudioMask, format->extAudioMask);
    auto const extMask = static_cast<unsigned int>(format->extAudioMask & 0xFFFFFFFFu);
    float const rate = float(mClip->frame_rate().fps);

    bool written = false;
    Avid::AleRowResult row;
    // The cast can still yield null for type 3, so the branch below tests the pointer and not the
    // type.
    auto const stereo = mClip->getClipType() == 3 ? boost::dynamic_pointer_cast<TOVA::Clip3d>(mClip)
                                                  : boost::shared_ptr<TOVA::Clip3d>();
    // The stereo writer needs both a 3D mode in the format and a stereo clip. A stereo clip with
    // mode 0 is listed by the plain writer, with its in and out points.
    if (int(format->export3dMode) != 0 && stereo) {
        written = Avid::saveAle3D(path, stereo, options, channels, format->useExtAudio, extMask, rate,
                                  QString(), &row);
    } else {
        written = Avid::saveAle(path, mClip, mClip->getIn(), mClip->getOut(), mClip->frame_count(), metadata,
                                options, QString(), channels, format->useExtAudio, extMask, rate, &row);
    }
    setProgress(1.0f);
    mElapsed.store(int(mTimer.elapsed()));
    mClip.reset();
    if (written) {
        // A row of another rate than the file's went into a list of its own, which the row names.
        if (!row.otherRate.isEmpty())
            setDescription(QStringLiteral("Saved to %1: %2").arg(row.path, row.otherRate));
        setStatus(Finished);
    } else {
        // The writer's reason is optional; without one the message ends after the path.
        QString const why = row.refusal.isEmpty() ? QString() : QStringLiteral(": ") + row.refusal;
        setDescription(QStringLiteral("Unable to save to location: %1%2").arg(path, why));
        setStatus(FinishedWithError);
    }
    exportClipFinished();
}
