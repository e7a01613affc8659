/*
 * Renders one frame of a clip through a one-clip timeline and hands the decoded image to a TIFF
 * writer on a thread pool of its own. run() checks the clip type, picks a path, decodes while the
 * callback reports progress, then writes. The callback reaches the job through the raw pointer
 * stored in the frame request. Every exit from run() goes through finish(), which sets the end
 * status and lets the clip go, so mClip must not be used after it.
 */
#include "export/catcher/kinds/ExportJobBrontalAKB.h"

#include "clip/kinds/K7QClip.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/ThreadName.h"
#include "effects/HdrBlendSettings.h"
#include "export/catcher/kinds/FramePath.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ZarnImageProcessor.h"
#include "export/writers/stills/StillWriterSettings.h"
#include "export/writers/stills/ZarnImageExporterToTiff.h"
#include "frames/TovaZarnImage.h"
#include "timeline/TimeLine_Core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <boost/make_shared.hpp>

ExportJobBrontalAKB::~ExportJobBrontalAKB()
{
    // Called in this destructor rather than left to a base one, because run() belongs to this
    // class and works on members that are destroyed soon after.
    stopThread();
}

QString ExportJobBrontalAKB::constructRawFilename(QString const& folder, QString const& name)
{
    // The folder has to bring its own trailing separator: "/out/" and "A" give "/out/A.tif". The
    // three-argument arg() fills all places at once, so a "%1" inside a folder name stays as it
    // is.
    return QStringLiteral("%1%2%3").arg(folder, ZarnImageProcessor::cleanedFileName(name),
                                        QStringLiteral(".tif"));
}

bool ExportJobBrontalAKB::BrontalAKBCallback(void* context, K7QSDK::Clip*, unsigned long, unsigned long done,
                                             unsigned long total)
{
    auto* job = static_cast<ExportJobBrontalAKB*>(context);
    if (!job)
        return true;
    // The added 2 also keeps the divisor above zero when the total is 0. With 100 of 100 done the
    // bar stands at 100 / 102, about 0.98.
    job->setProgress(float(done) / (float(total) + 2.0f));
    job->mElapsed.store(int(job->mTimer.elapsed()));
    return !job->shouldAbort();
}

void ExportJobBrontalAKB::run()
{
    VOS::thread_setname("ExportJobBrontalAKB");
    mTimer.start();
    BoostConnectionList veto;
    if (mClip)
        veto.add(mClip->aboutToClose.connect(TOVA::DenyClipClose(QStringLiteral("ExportJobBrontalAKB"))));
    // Casting a null mClip gives null as well, so a missing clip and one of another kind leave by
    // the same exit.
    auto const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(mClip);
    if (!raw) {
        Logger::Instance().log(1, "Not an K7Q clip type. Aborting");
        finish(FinishedWithError);
        return;
    }
    auto const sequence = boost::make_shared<TIMELINE::TimeLine_Core>(mClip, false);
    mClip->setDefaultFrameMode(TOVA::ModeFull);
    if (!raw->getClip()) {
        Logger::Instance().log(1, "Failed to get K7QSDK clip type. Aborting.");
        finish(FinishedWithError);
        return;
    }
    QString const path =
        QDir::toNativeSeparators(uniqueFramePath(getFolder(), getName(), mFrame, QStringLiteral(".tif")));
    Logger::Instance().log(8, "Outputting file: %s", path.toLocal8Bit().constData());
    // From here on the job's folder holds the full path of the still, so getFolder() has to be
    // read before this line.
    setFolder(path);
    setProgress(0.0f);

    auto const hdr = mClip->getHdrBlendSettings();
    bool const xFrame = hdr && hdr->getHdrSetting() == HdrBlendSettings::XFrame;
    // Falls back to a default format when the preset is null or has no formats, so the size and
    // writer settings below can be read without a null check.
    ExportFormatPtr const format = mPreset && !mPreset->formats.isEmpty()
                                       ? mPreset->formats.first()
                                       : boost::make_shared<ExportFormat>();
    TOVA::frame_spec request(TOVA::ModeCustom, ZarnImage::PixelType(0), format->width, format->height,
                             TOVA::FrameRequestType(3), boost::shared_ptr<TOVA::IImageCache>(),
                             xFrame ? 1 : 0, false, true, false, true, false, false,
                             Effect::ResizeFilter::Type(6), Export3dMode(0), false, false, true,
                             boost::shared_ptr<ExportContext>());
    // The decode gets a bare pointer to the job, so run() must not return while it is going on;
    // waitForAsync() below holds it here.
    request.rawFrameCallback = &ExportJobBrontalAKB::BrontalAKBCallback;
    request.rawFrameCallbackData = this;
    TOVA::FrameList const frames = TIMELINE::frame_t(request, sequence, mFrame).getFrameList();
    boost::shared_ptr<TOVA::TovaZarnImage> const image = frames.isEmpty() ? nullptr : frames.first().image;
    if (image)
        image->waitForAsync(-1);
    // Tested before the decode result: a decode stopped by the callback may not be OK either, and
    // would otherwise end as an error instead of Aborted.
    if (shouldAbort()) {
        Logger::Instance().log(11, "A.K.B. Aborted.");
        finish(Aborted);
        return;
    }
    if (!image || image->isDecoding() || !image->isDecodeOk()) {
        Logger::Instance().log(1, "Brontal A.K.B. Failed: %s",
                               image ? image->getErrorText().toLocal8Bit().constData() : "no image");
        finish(FinishedWithError);
        return;
    }

    StillWriterSettings const settings(QStringLiteral("TIFF"), format->exporterData);
    // Only 8 selects 8 bits; a missing value or another number, such as 12, gives 16.
    int const depth = settings.integer(QStringLiteral("BitDepth"), 16) == 8 ? 8 : 16;
    bool const bigEndian = settings.integer(QStringLiteral("Endianness"), 0) == 1;
    bool const lzw = settings.integer(QStringLiteral("Compression"), 0) == 1;
    bool const xmp = settings.integer(QStringLiteral("WriteXMP"), 0) != 0;
    QByteArray profile;
    QString const profilePath = settings.text(QStringLiteral("ProfilePath"));
    if (!profilePath.isEmpty()) {
        // A profile that can't be opened is logged and left empty; the still is written all the
        // same.
        QFile file(profilePath);
        if (file.open(QIODevice::ReadOnly))
            profile = file.readAll();
        else
            Logger::Instance().log(11, "ZarnImageExporterToTiff - Unable to open profile %s.",
                                   profilePath.toLocal8Bit().constData());
    }
    QThreadPool pool;
    auto* writer = new TIFFWriterThread(image, path, mFrame, mClip, depth, bigEndian, lzw, profile,
                                        std::int64_t(mFrame), xmp);
    // The pool takes over an auto-deleting runnable only when tryStart() succeeds, so a refused
    // writer is still owned here. No file is written then, and the check below ends the job with
    // an error.
    if (!pool.tryStart(writer))
        delete writer;
    pool.waitForDone(-1);
    // The writer commits its file whole or not at all: no file is a failed still.
    if (!QFileInfo::exists(path)) {
        finish(FinishedWithError);
        return;
    }
    setProgress(1.0f);
    mElapsed.store(int(mTimer.elapsed()));
    finish(Finished);
}
