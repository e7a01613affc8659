#include "export/catcher/kinds/ExportJobVoltrun.h"

#include "clip/Clip.h"
#include "clip/ClipPath.h"
#include "clip/SyncedSoundFault.h"
#include "clip/kinds/Clip3d.h"
#include "core/Logger.h"
#include "core/ThreadName.h"
#include "export/formats/ExportPreset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <map>
#include <memory>
#include <utility>

namespace {

QMutex gFolderMutex;
QString gRendererFolder;

// The temporary sidecar files of one renderer run, removed when the run ends.
class TemporaryVmkFile
{
public:
    ~TemporaryVmkFile()
    {
        for (QString const& path : {sidecar, left, right})
            if (!path.isEmpty())
                QFile::remove(path);
    }
    QString sidecar, left, right;
};

// The renderer's own lines ("VOLTrun: why"): the last one is the reason a failed run ends with.
class RendererReason
{
public:
    void add(QByteArray const& chunk)
    {
        mPending += chunk;
        int end = 0;
        while ((end = mPending.indexOf('\n')) >= 0) {
            QByteArray const line = mPending.left(end).trimmed();
            mPending.remove(0, end + 1);
            if (line.startsWith(kPrefix))
                mReason = QString::fromLocal8Bit(line.mid(int(sizeof kPrefix) - 1));
        }
    }
    QString reason() const { return mReason; }

private:
    static constexpr char kPrefix[] = "VOLTrun: ";
    QByteArray mPending;
    QString mReason;
};

} // namespace

// The LUT files the job's sidecars name, each copied once into the job's private folder when its first run's
// sidecar names it: every run of the job reads the copies, so that a file revised while the job renders
// frame by frame, one run a frame, changes none of its frames. The copies go with the folder.
class ExportJobVoltrun::HeldLutFiles
{
public:
    explicit HeldLutFiles(QString folder) : mFolder(std::move(folder)) {}

    // Names the copies in the sidecar in place of the files; false when the sidecar cannot be rewritten. A
    // sidecar that was not written names none.
    bool holdIn(QString const& sidecar)
    {
        QFile file(sidecar);
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QString const text = QString::fromUtf8(file.readAll());
        file.close();
        static QRegularExpression const named(QStringLiteral("lut_path=\"([^\"]*)\""));
        QString held;
        int from = 0;
        for (auto it = named.globalMatch(text); it.hasNext();) {
            QRegularExpressionMatch const match = it.next();
            QString const copy = copyOf(unescaped(match.captured(1)));
            held += text.mid(from, match.capturedStart(1) - from);
            held += copy.isEmpty() ? match.captured(1) : copy.toHtmlEscaped();
            from = match.capturedEnd(1);
        }
        held += text.mid(from);
        QSaveFile out(sidecar);
        return out.open(QIODevice::WriteOnly) && out.write(held.toUtf8()) >= 0 && out.commit();
    }

    // The renderer's words with each copy named as the file it holds.
    QString named(QString text) const
    {
        for (auto const& [file, copy] : mCopies)
            if (!copy.isEmpty())
                text.replace(copy, file);
        return text;
    }

private:
    static QString unescaped(QString text)
    {
        text.replace(QLatin1String("&quot;"), QLatin1String("\""));
        text.replace(QLatin1String("&apos;"), QLatin1String("'"));
        text.replace(QLatin1String("&lt;"), QLatin1String("<"));
        text.replace(QLatin1String("&gt;"), QLatin1String(">"));
        return text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    }

    // The copy of a regular file, made at its first sight; empty for a path that names none, which the
    // renderer then names as it is.
    QString copyOf(QString const& file)
    {
        auto const found = mCopies.find(file);
        if (found != mCopies.end())
            return found->second;
        QString copy;
        if (QFileInfo(file).isFile()) {
            QString const where = QStringLiteral("%1/luts/%2").arg(mFolder).arg(mCopies.size());
            copy = where + QLatin1Char('/') + QFileInfo(file).fileName();
            if (!QDir().mkpath(where) || !QFile::copy(file, copy))
                copy.clear();
        }
        return mCopies.emplace(file, copy).first->second;
    }

    QString mFolder;
    std::map<QString, QString> mCopies;
};

ExportJobVoltrun::ExportJobVoltrun(boost::shared_ptr<TOVA::Clip> const& clip,
                                   boost::shared_ptr<ExportPreset> const& preset)
    : mClip(clip), mPreset(preset)
{
}

ExportJobVoltrun::~ExportJobVoltrun()
{
    stopThread();
}

QString ExportJobVoltrun::rendererFolder()
{
    QMutexLocker lock(&gFolderMutex);
    return gRendererFolder.isEmpty() ? QCoreApplication::applicationDirPath() : gRendererFolder;
}

void ExportJobVoltrun::setRendererFolder(QString const& folder)
{
    QMutexLocker lock(&gFolderMutex);
    gRendererFolder = folder;
}

void ExportJobVoltrun::run()
{
    VOS::thread_setname("ExportJobVoltrun");
    mClock.start();
    // Sidecars go into a folder only this user can enter, removed with the job's run.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/voltrun-XXXXXX"));
    mTemporaryFolder = folder.isValid() ? folder.path() : QDir::tempPath();
    long const in = mClip ? mClip->getIn() : 0;
    long const out = mClip ? mClip->getOut() : 0;
    if (!mPreset || !mPreset->useVoltrunFrameOnly) {
        doVoltrun(static_cast<unsigned long>(in), static_cast<unsigned long>(out), true);
    } else {
        // One render of many runs: each reads the LUT files as the first found them.
        HeldLutFiles held(mTemporaryFolder);
        mHeldLuts = &held;
        for (long f = in; f <= out && !mStopped; ++f) {
            doVoltrun(static_cast<unsigned long>(f), static_cast<unsigned long>(f), false);
            setProgress(out == in ? 1.0f : float(f - in) / float(out - in));
            mElapsed = int(mClock.elapsed());
        }
        mHeldLuts = nullptr;
    }
    if (!mStopped) {
        setStatus(Finished);
        exportClipFinished();
    }
    setProgress(1.0f);
    mElapsed = int(mClock.elapsed());
    mClip.reset();
}

QString ExportJobVoltrun::getTemporaryFilename(QString const& tag)
{
    QString const base = mTemporaryFolder.isEmpty() ? QDir::tempPath() : mTemporaryFolder;
    QTemporaryFile file(base + QLatin1Char('/') + tag + QStringLiteral("XXXXXX.VMK"));
    file.open();
    QString const name = file.fileName();
    file.remove();
    return name;
}

QStringList ExportJobVoltrun::arguments(TOVA::Clip const& clip, ExportPreset const& preset,
                                        unsigned long first, unsigned long last, QString const& sidecar)
{
    QStringList args{QStringLiteral("--noThrumm"), QStringLiteral("--gpuPlatform"), QStringLiteral("0"),
                     QStringLiteral("--exportPreset"), preset.name};
    auto const* stereo = clip.getClipType() == 3 ? dynamic_cast<TOVA::Clip3d const*>(&clip) : nullptr;
    if (stereo && stereo->getLeftClip() && stereo->getRightClip())
        args << QStringLiteral("--i3d") << stereo->getLeftClip()->path() << stereo->getRightClip()->path();
    else
        args << QStringLiteral("--i") << clip.path();
    args << QStringLiteral("--outDir") << preset.outputFolder << QStringLiteral("--useTLQ")
         << QStringLiteral("2") << QStringLiteral("-s") << QString::number(first) << QStringLiteral("-e")
         << QString::number(last) << QStringLiteral("--loadVMK") << sidecar << QStringLiteral("--verbose");
    return args;
}

double ExportJobVoltrun::progressOf(QByteArray const& chunk)
{
    static QRegularExpression const pattern(
        QStringLiteral("Export Job frame complete.\\s*\\b(\\d+)\\b\\s*(\\d+\\.\\d{6})"));
    int const zero = chunk.indexOf('\0');
    QString const text = QString::fromLocal8Bit(zero < 0 ? chunk : chunk.left(zero));
    QRegularExpressionMatch const match = pattern.match(text);
    if (!match.hasMatch())
        return -1.0;
    bool ok = false;
    double const progress = match.captured(2).toDouble(&ok);
    return ok ? progress : 0.0;
}

void ExportJobVoltrun::stop(JobStatus status)
{
    setStatus(status);
    mClip.reset();
    exportClipFinished();
    mStopped = true;
}

void ExportJobVoltrun::stopRenderer(QProcess& process)
{
    process.terminate();
    if (process.waitForFinished(mStopDeadlineMs) || process.state() == QProcess::NotRunning)
        return;
    Logger::Instance().log(1, "VOLTRun did not stop within %d ms of the request: it is killed",
                           mStopDeadlineMs);
    process.kill();
    process.waitForFinished(kWaitMs);
}

void ExportJobVoltrun::doVoltrun(unsigned long first, unsigned long last, bool follow)
{
    // The sidecar handed to the renderer names only the sound the clip holds: one it could not read would
    // be left out of the render unsaid, and so would the clip's own sidecar that did not read.
    QString fault = mClip ? TOVA::sidecarFault(*mClip) : QString();
    if (fault.isEmpty() && mClip)
        fault = TOVA::syncedSoundFault(*mClip);
    if (!fault.isEmpty()) {
        Logger::Instance().log(1, "VOLTRun: %s", fault.toLocal8Bit().constData());
        setDescription(QStringLiteral("VOLTRun: ") + fault);
        stop(FinishedWithError);
        return;
    }
    TemporaryVmkFile sidecar;
    if (mClip) {
        if (mClip->getClipType() == 3) {
            sidecar.left = getTemporaryFilename(QStringLiteral("L"));
            sidecar.right = getTemporaryFilename(QStringLiteral("R"));
            sidecar.sidecar = TOVA::ClipPath::make3dPath(sidecar.left, sidecar.right, 0);
        } else {
            sidecar.sidecar = getTemporaryFilename(QStringLiteral("A"));
        }
        bool saved = mClip->saveToVmk(sidecar.sidecar);
        Logger::Instance().log(11, "Saving temporary VMK file to %s, Success=%d",
                               sidecar.sidecar.toLocal8Bit().constData(), saved ? 1 : 0);
        if (saved && mHeldLuts) {
            for (QString const& file : mClip->getClipType() == 3 ? QStringList{sidecar.left, sidecar.right}
                                                                 : QStringList{sidecar.sidecar})
                saved = mHeldLuts->holdIn(file) && saved;
            if (!saved) {
                Logger::Instance().log(1, "VOLTRun: the job's sidecar %s cannot name its held LUT files",
                                       sidecar.sidecar.toLocal8Bit().constData());
                setDescription(
                    QStringLiteral("VOLTRun: the job's sidecar cannot name the LUT files it holds"));
                stop(FinishedWithError);
                return;
            }
        }
    }
    QString const program = rendererFolder() + QStringLiteral("/VOLTrun");
    ExportPreset const empty;
    QStringList const args =
        mClip ? arguments(*mClip, mPreset ? *mPreset : empty, first, last, sidecar.sidecar) : QStringList();
    Logger::Instance().log(8, "%s", program.toLocal8Bit().constData());
    Logger::Instance().log(5, "VOLTRun %s", args.join(QLatin1Char(' ')).toLocal8Bit().constData());

    auto process = std::make_unique<QProcess>();
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setReadChannel(QProcess::StandardError);
    process->start(program, args, QIODevice::ReadOnly);
    if (!process->waitForStarted(kWaitMs)) {
        Logger::Instance().log(1, "%s %d", "Unable to start VOLTRun. Error", int(process->error()));
        stop(Error);
        return;
    }
    RendererReason reason;
    for (;;) {
        // In short slices, so that a stop is passed on at once rather than at the renderer's next line.
        if (process->waitForReadyRead(kStopPollMs)) {
            QByteArray const chunk = process->readAllStandardError();
            reason.add(chunk);
            double const progress = progressOf(chunk);
            if (progress < 0.0)
                continue;
            if (follow) {
                setProgress(float(progress));
                mElapsed = int(mClock.elapsed());
            }
            if (shouldAbort()) {
                stopRenderer(*process);
                stop(Aborted);
                return;
            }
            continue;
        }
        if (process->atEnd() && process->state() == QProcess::NotRunning) {
            process->waitForFinished(kWaitMs);
            break;
        }
        if (process->error() != QProcess::Timedout && process->error() != QProcess::UnknownError) {
            Logger::Instance().log(1, "%s %d", "VOLTRun. Error", int(process->error()));
            stop(FinishedWithError);
            return;
        }
        if (shouldAbort()) {
            stopRenderer(*process);
            stop(Aborted);
            return;
        }
        if (process->state() == QProcess::NotRunning) {
            process->waitForFinished(kWaitMs);
            break;
        }
    }
    // A renderer that ends with a failure of its own failed the job; its exit code tells.
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        reason.add(process->readAllStandardError() + '\n');
        Logger::Instance().log(1, "VOLTRun exited with code %d", process->exitCode());
        if (!reason.reason().isEmpty())
            setDescription(QStringLiteral("VOLTRun: ") +
                           (mHeldLuts ? mHeldLuts->named(reason.reason()) : reason.reason()));
        stop(FinishedWithError);
    }
}
