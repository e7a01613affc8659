/*
 * Writes a shell script that renders a list of clips with the command-line renderer, instead of
 * running the renderer itself. The job's thread settles the output folder and script name, saves
 * one sidecar per distinct clip beside the script, and then writes the render lines, which look
 * those sidecars up in mLooks. The sidecars therefore have to exist before the first line is
 * built. The script appears under its name only on commit, and a guard object deletes the sidecars
 * on any return before that. Folder patterns are filled in per clip, once for the script's own
 * folder and again for each render's output folder.
 */
#include "export/catcher/kinds/ExportJobVoltrunScript.h"

#include "clip/Clip.h"
#include "clip/ClipPath.h"
#include "clip/SyncedSoundFault.h"
#include "clip/kinds/Clip3d.h"
#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "core/ThreadName.h"
#include "export/catcher/kinds/ExportJobVoltrun.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ZarnImageProcessor.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

ExportJobVoltrunScript::ExportJobVoltrunScript(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                                               boost::shared_ptr<ExportPreset> const& preset)
    : mClips(clips), mPreset(preset)
{
}

ExportJobVoltrunScript::~ExportJobVoltrunScript()
{
    // Called in this body, while mClips and mLooks still exist, because run() works on them.
    stopThread();
}

ExportJobVoltrunScript::SidecarsWritten::~SidecarsWritten()
{
    // keep() is called only once the script is committed; from then on its lines depend on these
    // files.
    if (mKept)
        return;
    // A pair's sidecar is a path combined from two files, so left and right are removed instead; a
    // single clip has an empty left, which selects the sidecar itself.
    for (Look const& look : mLooks)
        for (QString const& file : {look.left, look.right, look.left.isEmpty() ? look.sidecar : QString()})
            if (!file.isEmpty())
                QFile::remove(file);
    mLooks.clear();
}

void ExportJobVoltrunScript::run()
{
    // The renderer job's name: both kinds are the renderer's work in the batch list.
    VOS::thread_setname("ExportJobVoltrun");
    mClock.start();
    // Counts null entries too, matching updateProgress(), which is called once per list entry
    // whether or not it holds a clip.
    mClipCount = std::uint64_t(mClips.size());
    if (doClipListBatchList(mClips)) {
        Logger::Instance().log(8, "ExportJobVoltrunScript complete and successful.");
        setStatus(Finished);
    } else {
        setStatus(FinishedWithError);
    }
    setProgress(1.0f);
    mElapsed = int(mClock.elapsed());
    exportClipFinished();
}

// Makes one double-quoted shell word. Inside double quotes sh still interprets backslash, quote,
// dollar and backtick, so each gets a backslash: a$b"c becomes "a\$b\"c". Spaces need nothing more
// than the quotes.
QString ExportJobVoltrunScript::quoted(QString const& text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('"');
    for (QChar const c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$') || c == QLatin1Char('`'))
            result += QLatin1Char('\\');
        result += c;
    }
    result += QLatin1Char('"');
    return result;
}

// Joins folder and name without adding a separator, so the folder has to bring its own trailing
// slash.
QString ExportJobVoltrunScript::constructRawFilename(QString const& folder, QString const& name)
{
    return folder + ZarnImageProcessor::cleanedFileName(name) + QStringLiteral(".batch");
}

QString ExportJobVoltrunScript::scriptPath(QString const& folder, QString const& name, int mode)
{
    QString const plain = constructRawFilename(folder, name);
    bool const exists = QFileInfo::exists(plain);
    // The existing script's name is reused, and the commit then replaces that file.
    if (exists && mode == 1)
        return QDir::toNativeSeparators(plain);
    // The empty path tells doClipListBatchList() to fail the job with the reason that existing
    // files are skipped.
    if (exists && mode == 2)
        return QString();
    if (!exists && mode == 0)
        return QDir::toNativeSeparators(plain);
    // Tries _S000, _S001 and so on until a name is free; the number is padded to three digits but
    // grows past 999. The test reserves nothing, so a file created between this check and the
    // commit is not noticed here.
    for (int n = 0;; ++n) {
        QString const candidate =
            constructRawFilename(folder, QStringLiteral("%1_S%2").arg(name).arg(n, 3, 10, QLatin1Char('0')));
        if (n > 0)
            Logger::Instance().log(11, "Unique name? %s", candidate.toLocal8Bit().constData());
        if (!QFileInfo::exists(candidate))
            return QDir::toNativeSeparators(candidate);
    }
}

bool ExportJobVoltrunScript::doClipListBatchList(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
{
    // Every way the script is not written says why in the job's row.
    auto const fail = [this](QString const& why) {
        Logger::Instance().log(1, "ExportJobVoltrunScript: %s", why.toLocal8Bit().constData());
        setDescription(why);
        return false;
    };
    // The first clip that is not null supplies the values for the script's folder pattern, since
    // one script serves the whole list. With no such clip the pattern is used unexpanded.
    boost::shared_ptr<TOVA::Clip> first;
    for (auto const& clip : clips)
        if ((first = clip))
            break;
    QString const folder = expandedFolder(getFolder(), first);
    // Only a pattern that expanded to nothing is an error; a folder that was empty from the start
    // passes through.
    if (folder.isEmpty() && !getFolder().isEmpty())
        return fail(QStringLiteral("the folder pattern %1 names no folder for %2")
                        .arg(getFolder(), first ? first->base_name() : QString()));
    // A dynamic folder is the preset's to make, as the frame exports make theirs.
    bool const dynamic =
        mPreset && mPreset->outputFolderSelMode == 1 && !mPreset->dynamicOutputFolder.isEmpty();
    if (dynamic && !QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(QStringLiteral("Unable to create the output folder %1").arg(folder));
    // Settled before anything is written, because the sidecar names are built on this path and the
    // loop below renames the job away from the getName() used here.
    QString const path = scriptPath(folder, getName(), mPreset ? mPreset->fileCreationMode : 0);
    if (path.isEmpty())
        return fail(QStringLiteral("%1 exists and the preset skips existing files")
                        .arg(QDir::toNativeSeparators(constructRawFilename(folder, getName()))));
    // Written aside and renamed at the end, so a failed run never leaves half a script under the name.
    AtomicSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        Logger::Instance().log(1, "Unable to open file for writing. Error %d. %s: %s", int(file.error()),
                               path.toUtf8().constData(), file.errorString().toUtf8().constData());
        setDescription(QStringLiteral("Unable to open %1 for writing: %2").arg(path, file.errorString()));
        setStatus(FinishedWithError);
        exportClipFinished();
        return false;
    }
    // Each clip's look as the window shows it (a slug's own grade, range and rate), in a sidecar beside the
    // script that its lines hand the renderer: a look on disk may be another. One that cannot be written
    // or carried fails the script, and no sidecar of it stays.
    mLooks.clear();
    // Declared before the first save, so every early return below removes the sidecars written so
    // far and empties mLooks.
    SidecarsWritten written(mLooks);
    int n = 0;
    for (auto const& clip : clips) {
        ++n;
        // Looks are keyed by clip pointer, so a clip listed twice shares one sidecar. The counter
        // still advances for skipped entries: a clip first met in third place gets the suffix
        // .3.VMK, or .3.L.VMK and .3.R.VMK for a pair.
        if (!clip || mLooks.contains(clip.get()))
            continue;
        // Checked before saving, so that a look that did not read completely fails the script
        // rather than being rendered without the part that is lacking. The sidecar's fault is
        // reported ahead of the sound's.
        QString fault = TOVA::sidecarFault(*clip);
        if (fault.isEmpty())
            fault = TOVA::syncedSoundFault(*clip);
        if (!fault.isEmpty())
            return fail(QStringLiteral("the look of %1 cannot be carried by the script: %2")
                            .arg(clip->name(), fault));
        QString const stem = path + QStringLiteral(".%1").arg(n);
        Look look;
        if (clip->getClipType() == 3) {
            look.left = stem + QStringLiteral(".L.VMK");
            look.right = stem + QStringLiteral(".R.VMK");
            look.sidecar = TOVA::ClipPath::make3dPath(look.left, look.right, 0);
        } else {
            look.sidecar = stem + QStringLiteral(".VMK");
        }
        // Entered before the save, so that a file left half written by a failed save is among
        // those the guard removes.
        mLooks.insert(clip.get(), look);
        if (!clip->saveToVmk(look.sidecar)) {
            QString const why = clip->getVmkErrorMessage();
            return fail(QStringLiteral("the look of %1 cannot be written to %2%3")
                            .arg(clip->name(), QDir::toNativeSeparators(look.sidecar),
                                 why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        }
    }
    QTextStream out(&file);
    // The script stops at the first render that fails: its status is that render's, not the last one's.
    out << "#!/bin/sh" << '\n' << "set -e" << '\n' << '\n';
    int i = 0;
    for (auto const& clip : clips) {
        ++i;
        if (clip) {
            setName(clip->base_name());
            setDescription(QStringLiteral("VOLTRun Script: Clip %1 of %2").arg(i).arg(mClipCount));
            appendClipToFile(out, clip);
        }
        updateProgress();
    }
    // Pushes the stream's buffered text into the file before the commit; without it the end of the
    // script could be lost and a late write error would not show in the status.
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        Logger::Instance().log(1, "Unable to write file. Error %d. %s: %s", int(file.error()),
                               path.toUtf8().constData(), file.errorString().toUtf8().constData());
        setDescription(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
        setStatus(FinishedWithError);
        exportClipFinished();
        return false;
    }
    // Done after the commit, when the file stands under its final name. A failure is only logged:
    // the script is complete and can still be passed to sh by hand.
    if (!QFile::setPermissions(path,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        Logger::Instance().log(1, "Unable to set permissions for file. Error %d.",
                               int(QFileDevice::PermissionsError));
    written.keep();
    return true;
}

// With frame-only rendering each frame gets a renderer run of its own: in 10 and out 12 give three
// lines, -s 10 -e 10 up to -s 12 -e 12. Otherwise one line covers 10 to 12. Both ends are
// included.
bool ExportJobVoltrunScript::appendClipToFile(QTextStream& out, boost::shared_ptr<TOVA::Clip> const& clip)
{
    long const in = clip->getIn();
    long const last = clip->getOut();
    if (mPreset && mPreset->useVoltrunFrameOnly) {
        for (long f = in; f <= last; ++f)
            out << getCommandString(clip, static_cast<unsigned long>(f), static_cast<unsigned long>(f))
                << " ; " << '\n';
    } else {
        out << getCommandString(clip, static_cast<unsigned long>(in), static_cast<unsigned long>(last))
            << " ; " << '\n';
    }
    return true;
}

QString ExportJobVoltrunScript::getCommandString(boost::shared_ptr<TOVA::Clip> const& clip,
                                                 unsigned long first, unsigned long last) const
{
    ExportPreset const empty;
    ExportPreset const& preset = mPreset ? *mPreset : empty;
    // The renderer's folder is resolved now and written into the line, so the script keeps using
    // it wherever it is started from.
    QString line = quoted(ExportJobVoltrun::rendererFolder() + QStringLiteral("/VOLTRun"));
    line += QStringLiteral(" --exportPreset ") + quoted(preset.name) + QLatin1Char(' ');
    auto const stereo = clip->getClipType() == 3 ? boost::dynamic_pointer_cast<TOVA::Clip3d>(clip)
                                                 : boost::shared_ptr<TOVA::Clip3d>();
    // A pair that lacks either eye falls back to --i with the clip's own path.
    if (stereo && stereo->getLeftClip() && stereo->getRightClip())
        line += QStringLiteral("--i3d ") + quoted(stereo->getLeftClip()->path()) + QLatin1Char(' ') +
                quoted(stereo->getRightClip()->path());
    else
        line += QStringLiteral("--i ") + quoted(clip->path());
    line += QStringLiteral(" --outDir ") + quoted(outputFolder(*clip, preset));
    line += QStringLiteral(" --useTLQ 2");
    // The look the script wrote for the clip; a line made without one names the master sidecar folder.
    auto const look = mLooks.constFind(clip.get());
    if (look != mLooks.constEnd())
        line += QStringLiteral(" --loadVMK ") + quoted(look->sidecar);
    else
        line += QStringLiteral(" --masterVMKFolder ") + quoted(preset.voltrunVmkPath);
    line += QStringLiteral(" -s ") + QString::number(first);
    line += QStringLiteral(" -e ") + QString::number(last);
    return line;
}

// Picks the folder in order: the user's choice in mode 2, then the preset's folder with its
// dynamic part if mode 1 has one, then the folder of the clip's source file.
QString ExportJobVoltrunScript::outputFolder(TOVA::Clip const& clip, ExportPreset const& preset) const
{
    // "Ask for Output Filename": the folder the user chose for the script.
    if (preset.outputFolderSelMode == 2)
        return QDir::cleanPath(QDir::fromNativeSeparators(getFolder()));
    if (!preset.outputFolder.isEmpty()) {
        if (preset.outputFolderSelMode != 1 || preset.dynamicOutputFolder.isEmpty())
            return preset.outputFolder;
        // The renderer writes into the folder it is given: the dynamic part is filled here, for this clip.
        QString const base = preset.outputFolder.endsWith(QLatin1Char('/'))
                                 ? preset.outputFolder
                                 : preset.outputFolder + QLatin1Char('/');
        // The expansion takes a shared pointer, so the clip must already be owned by one;
        // shared_from_this() throws otherwise. The const is cast away only to fit the parameter
        // type.
        QString const filled =
            QDir::cleanPath(expandedFolder(base + preset.dynamicOutputFolder,
                                           boost::const_pointer_cast<TOVA::Clip>(clip.shared_from_this())));
        return filled.isEmpty() ? preset.outputFolder : filled;
    }
    // Without a folder of the preset's, beside the clip (the left eye's for a pair), as the clip list's
    // exports to the clip folder write: an empty folder would fail every line.
    TOVA::Clip const* source = &clip;
    if (clip.getClipType() == 3)
        if (auto const* stereo = dynamic_cast<TOVA::Clip3d const*>(&clip); stereo && stereo->getLeftClip())
            source = stereo->getLeftClip().get();
    // For a source at /media/a/b.mov this gives /media/a.
    return QFileInfo(source->path()).absolutePath();
}

QString ExportJobVoltrunScript::expandedFolder(QString const& pattern,
                                               boost::shared_ptr<TOVA::Clip> const& clip) const
{
    if (!clip || !mNames.tokenInFilename(pattern))
        return pattern;
    // A negative in point is raised to 0 first, since the cast to unsigned would turn it into a
    // huge frame number.
    return mNames.expandFilename(pattern, clip, static_cast<unsigned long>(std::max(0L, clip->getIn())));
}

void ExportJobVoltrunScript::updateProgress()
{
    // Reports the share before counting the current entry, so four clips show 0, 0.25, 0.5 and
    // 0.75, and run() sets the final 1. A count of zero gives 0 instead of a division by zero.
    setProgress(mClipCount ? float(mClipsDone) / float(mClipCount) : 0.0f);
    ++mClipsDone;
    mElapsed = int(mClock.elapsed());
}
