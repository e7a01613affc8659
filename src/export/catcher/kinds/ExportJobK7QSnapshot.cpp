/*
 * Has the K7Q SDK save one frame of the source as a new file, opens that file as a clip and gives
 * it the source's look, framing and handles. The order matters: the settings go onto the opened
 * snapshot, and the sidecar is saved last so that it includes them. A failure up to opening the
 * snapshot ends the job with an error, while a failed sidecar save is only logged.
 */
#include "export/catcher/kinds/ExportJobK7QSnapshot.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/K7QClip.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/ThreadName.h"
#include "decode/ClipFramingSettings.h"
#include "decode/sdk/Clip.h"
#include "export/catcher/kinds/FramePath.h"
#include "export/catcher/kinds/K7QCreateStatus.h"
#include "export/jobs/ZarnImageProcessor.h"
#include "look/ClipLookSettings.h"

ExportJobK7QSnapshot::~ExportJobK7QSnapshot()
{
    stopThread();
}

QString ExportJobK7QSnapshot::constructRawFilename(QString const& folder, QString const& name)
{
    return QStringLiteral("%1%2%3").arg(folder, ZarnImageProcessor::cleanedFileName(name),
                                        QStringLiteral(".K7Q"));
}

void ExportJobK7QSnapshot::run()
{
    VOS::thread_setname("ExportJobK7QSnapshot");
    mTimer.start();
    BoostConnectionList veto;
    if (mClip)
        veto.add(mClip->aboutToClose.connect(TOVA::DenyClipClose(QStringLiteral("ExportJobK7QSnapshot"))));
    auto const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(mClip);
    if (!raw) {
        Logger::Instance().log(1, "Not an K7Q clip type. Aborting.");
        finish(FinishedWithError);
        return;
    }
    K7QSDK::Clip* const handle = raw->getClip();
    if (!handle) {
        Logger::Instance().log(1, "Failed to get K7QSDK clip type. Aborting.");
        finish(FinishedWithError);
        return;
    }
    QString const path = uniqueFramePath(getFolder(), getName(), mFrame, QStringLiteral(".K7Q"));
    // Replaces the job's folder with the full path of the new file, so the path has to be built
    // from getFolder() first.
    setFolder(path);
    // The end status comes straight back from this call, with no callback, so the bar moves only
    // once, to 1 at the end.
    K7QSDK::CreateStatus const status =
        K7QSDK::Clip::CreateSnapshotFrom(*handle, path.toUtf8().constData(), mFrame);
    if (status != K7QSDK::CreateDone) {
        Logger::Instance().log(1, "K7Q Snapshot error: %s",
                               getStringFromCreateStatus(int(status)).toLocal8Bit().constData());
        finish(FinishedWithError);
        return;
    }
    boost::shared_ptr<TOVA::Clip> const snapshot = ClipFactory::clip(path, 0);
    if (!snapshot) {
        Logger::Instance().log(1, "K7Q Snapshot error: Unable to save VMK");
        finish(FinishedWithError);
        return;
    }
    // Copies taken now: later edits of the source never reach the snapshot.
    if (auto const look = mClip->getLookSettings())
        snapshot->setLookSettings(look->copy());
    if (auto const framing = mClip->getFramingSettings())
        snapshot->setFramingSettings(framing->copy());
    // Clamped before the cast: a handle size of -1 would otherwise wrap to a huge unsigned number.
    snapshot->setHandleInSize(static_cast<unsigned long>(std::max(0L, mClip->getHandleInSize())));
    snapshot->setHandleOutSize(static_cast<unsigned long>(std::max(0L, mClip->getHandleOutSize())));
    // Cuts the four characters of ".K7Q", so "/out/A.K7Q" gets its sidecar at "/out/A.VMK".
    QString const sidecar = path.left(path.size() - 4) + QStringLiteral(".VMK");
    if (!snapshot->saveToVmk(sidecar))
        Logger::Instance().log(1, "Unable to save VMK file for K7Q Snapshot Export.");
    Logger::Instance().log(5, "ExportJobK7QSnapshot complete and successful.");
    setProgress(1.0f);
    mElapsed.store(int(mTimer.elapsed()));
    finish(Finished);
}
