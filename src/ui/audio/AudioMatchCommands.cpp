/*
 * Implements the undoable changes to a clip's external audio: attaching, matching many files to
 * many clips, clearing, and setting slate points or the time-code rate. The commands that replace
 * or drop a file first copy the clip's audio state into a MatchInfo, and undo rebuilds the audio
 * from it; the value commands keep just the old number. Constructors only collect their targets,
 * and the clips are changed in redo. Matching can also run ahead of the undo stack through
 * matchNow, after which the first redo does nothing. The factories at the end hand the commands
 * out, owned by the given parent if there is one.
 */
#include "ui/audio/AudioMatchCommands.h"

#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "clip/Clip.h"
#include "core/Logger.h"
#include "ui/widgets/TovaProgressDialog.h"

#include <boost/make_shared.hpp>

namespace AudioMatchCommands {

namespace {

// The log takes printf-style arguments, so callers pass constData() of this array. The temporary
// lives until the end of the log call, which is just long enough; the pointer must not be kept.
QByteArray pathOf(ClipPtr const& clip)
{
    return clip->path().toLocal8Bit();
}

} // namespace

// The caller owns the dialog, which has no parent widget. Since it is modal,
// QProgressDialog::setValue processes events while it is visible, and that is how a click on
// Cancel gets through during the loops below.
std::unique_ptr<TovaProgressDialog> newProgressDialog(QString const& title, QString const& label, int maximum)
{
    auto dialog = std::make_unique<TovaProgressDialog>(nullptr);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(100);
    dialog->setLabelText(label);
    dialog->setRange(0, maximum);
    return dialog;
}

boost::shared_ptr<ClipExternalAudio> externalAudioOf(ClipPtr const& clip)
{
    // A clip whose base audio is null also ends up as null here, because casting an empty pointer
    // gives an empty pointer.
    return clip ? boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio()) : nullptr;
}

// This has to run before initAudioData, which drops what is being saved.
void saveMatchInfo(MatchInfo& info, ClipExternalAudio& audio)
{
    if (boost::shared_ptr<AudioClipData> const file = audio.getAudioClip()) {
        info.fileName = file->GetFileName();
        info.fileId = file->GetId();
        info.slatePosition = int32_t(file->GetSlatePosition());
        info.audioOffset = int32_t(file->GetOffset());
        info.audioTCFrequencyOverride = audio.getAudioTCFrequencyOverride();
    } else {
        // The empty name is the mark for "had no file": restoreMatchInfo then leaves the clip
        // empty and does not look at the id, position, offset and rate, which may be left from an
        // earlier save.
        info.fileName.clear();
    }
    info.record = audio.matchRecord();
    info.isSaved = true;
}

void restoreMatchInfo(MatchInfo const& info, ClipExternalAudio& audio)
{
    // A clip that redo never reached has nothing saved. Going on would wipe audio that the command
    // did not touch.
    if (!info.isSaved)
        return;
    audio.initAudioData();
    if (!info.fileName.isEmpty())
        audio.setExternalAudioFile(info.fileName, info.fileId, info.slatePosition, info.audioOffset,
                                   info.audioTCFrequencyOverride);
    // The record is put back after the file, so it ends as saved whatever the calls above did to
    // it.
    audio.setMatchRecord(info.record);
    // Tells listeners such as the control panel, which re-reads its fields from the clip.
    audio.audioChanged();
}

// ---- attach

AttachAudioCommand::AttachAudioCommand(ClipPtr const& clip, QString const& path, int32_t rateOverride,
                                       QUndoCommand* parent)
    : PLXUndoCommand(QObject::tr("Attach Audio"), parent), m_clip(clip), m_rateOverride(rateOverride),
      m_path(path)
{
}

void AttachAudioCommand::redo()
{
    if (auto const audio = externalAudioOf(m_clip)) {
        // The state is saved on each redo and not in the constructor, so undo returns to what the
        // clip had just before this run, including changes made after the command was created.
        saveMatchInfo(m_info, *audio);
        audio->initAudioData();
        audio->setExternalAudioFile(m_path, QString(), 0, 0, m_rateOverride);
    }
}

void AttachAudioCommand::undo()
{
    if (auto const audio = externalAudioOf(m_clip))
        restoreMatchInfo(m_info, *audio);
}

// ---- auto match

AutoMatchCommand::AutoMatchCommand(QList<ClipPtr> const& clips, QStringList const& files,
                                   int32_t rateOverride, bool override, QUndoCommand* parent)
    : PLXUndoCommand(QObject::tr("Auto Match Audio"), parent), m_files(files), m_rateOverride(rateOverride)
{
    // A clip listed twice would be saved a second time with its newly matched file, and undo,
    // which goes through the list in order, would end on that second state instead of the original
    // one.
    QList<ClipPtr> seen;
    for (ClipPtr const& clip : clips) {
        if (!clip) {
            Logger::Instance().log(Logger::LevelWarning, "A null clip was passed to AutoMatchCommand");
            continue;
        }
        if (seen.contains(clip))
            continue;
        seen.append(clip);
        boost::shared_ptr<ClipBaseAudio> const base = clip->getBaseAudio();
        if (!base)
            continue;
        auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(base);
        if (!audio) {
            Logger::Instance().log(Logger::LevelCaution,
                                   "The clip \"%s\" is not capable of having audio, ignoring for auto match.",
                                   pathOf(clip).constData());
            continue;
        }
        boost::shared_ptr<AudioClipData> const file = audio->getAudioClip();
        // Without override a clip keeps a file that is readable; one whose file is invalid is
        // matched again. For the list A, A, null, B, where B has a valid file, only A is kept
        // without override, and A and B with it.
        if (!override && file && file->isValid()) {
            Logger::Instance().log(Logger::LevelCaution,
                                   "The clip \"%s\" already has external audio. Ignoring for auto match.",
                                   pathOf(clip).constData());
            continue;
        }
        auto data = boost::make_shared<ClipData>();
        data->clip = clip;
        m_clips.append(data);
    }
}

// If this returns false the clips have still been emptied, so the caller has to call undo to give
// them their former audio back.
bool AutoMatchCommand::matchNow()
{
    match();
    m_matchedAhead = true;
    return m_matched > 0;
}

void AutoMatchCommand::redo()
{
    // The flag is good for one redo. After an undo, the next redo matches again and reads the
    // files from disk anew, so its result follows what the files contain by then.
    if (m_matchedAhead) {
        m_matchedAhead = false;
        return;
    }
    match();
}

// Works in two passes: load the files and drop the invalid ones, then offer each remaining file to
// each clip. The result counters are reset first because the command may run more than once.
void AutoMatchCommand::match()
{
    m_matched = 0;
    m_validFiles = 0;
    m_anyTimeReference = false;
    m_cancelled = false;
    // Files and clips share one scale: 4 files and 3 clips give a range of 0 to 7, with steps 0 to
    // 6. The maximum is not reached in the loops, so the dialog does not reset itself before the
    // work is done.
    auto const dialog =
        newProgressDialog(QObject::tr("Auto Matching Clips"), QObject::tr("Loading audio files..."),
                          int(m_files.size() + m_clips.size()));
    int step = 0;
    QList<boost::shared_ptr<AudioClipData>> loaded;
    for (QString const& path : m_files) {
        if (dialog->wasCanceled()) {
            Logger::Instance().log(Logger::LevelCaution, "Auto matching canceled -- no files matched!");
            // No clip has been touched at this point, so there is nothing to take back.
            m_cancelled = true;
            return;
        }
        dialog->setValue(step);
        auto const file = boost::make_shared<AudioClipData>(path, QString());
        if (file->isValid())
            loaded.append(file);
        else
            Logger::Instance().log(Logger::LevelCaution,
                                   "Audio file \"%s\" is not a valid BWF file, ignoring for auto match.",
                                   path.toLocal8Bit().constData());
        ++step;
    }
    // Flags of an earlier run are cleared for the whole list before the first clip is changed. If
    // the user cancels after 2 of 5 clips, the other 3 stay unsaved and undo passes over them.
    for (boost::shared_ptr<ClipData> const& data : m_clips)
        data->info.isSaved = false;
    dialog->setLabelText(QObject::tr("Matching audio files to video clips..."));
    for (boost::shared_ptr<ClipData> const& data : m_clips) {
        if (dialog->wasCanceled()) {
            Logger::Instance().log(Logger::LevelCaution,
                                   "Auto matching canceled -- some files were not matched!");
            m_cancelled = true;
            // Clips matched before the cancel keep their files and m_matched counts them, so
            // matchNow can return true for a cancelled run.
            break;
        }
        dialog->setValue(step);
        ++step;
        if (data->clip->getClipType() == 4)
            continue; // an audio file used as a clip keeps its own audio
        auto const audio = externalAudioOf(data->clip);
        if (!audio)
            continue;
        saveMatchInfo(data->info, *audio);
        audio->initAudioData();
        // Each request compares its own files afresh, not against what the clip once had.
        audio->setMatchRecord({});
        // The loop does not stop at the first hit: 4 loaded files and 3 clips make up to 12
        // checks, and checkAudioFileForMatch decides what the clip ends up with.
        for (boost::shared_ptr<AudioClipData> const& file : loaded) {
            // A reference of 0 is a recorder that set none, not midnight.
            bool const referenced =
                file->isBWF() && (file->GetTimeCodeHigh() != 0 || file->GetTimeCodeLow() != 0);
            if (audio->checkAudioFileForMatch(file->copy(), m_rateOverride) != 0 && referenced)
                m_anyTimeReference = true;
        }
        // This count relies on initAudioData above: the clip was emptied first, so a file found
        // here was attached by this run.
        if (audio->getAudioClip())
            ++m_matched;
    }
    m_validFiles = int(loaded.size());
    dialog->close();
}

void AutoMatchCommand::undo()
{
    auto const dialog =
        newProgressDialog(QObject::tr("Auto Matching Clips"),
                          QObject::tr("Matching audio files to video clips..."), int(m_clips.size()));
    for (int i = 0; i < m_clips.size(); ++i) {
        if (dialog->wasCanceled()) {
            Logger::Instance().log(Logger::LevelCaution,
                                   "Auto matching canceled -- some files were not matched!");
            break;
        }
        dialog->setValue(i);
        // The clip's audio is looked up again instead of being held since redo. Clips that match
        // skipped have isSaved false and are left alone.
        if (auto const audio = externalAudioOf(m_clips[i]->clip))
            restoreMatchInfo(m_clips[i]->info, *audio);
    }
    dialog->close();
}

// ---- clear

ClearAudioCommand::ClearAudioCommand(QList<ClipPtr> const& clips, QUndoCommand* parent)
    : PLXUndoCommand(QObject::tr("Clear Audio"), parent)
{
    for (ClipPtr const& clip : clips) {
        if (!clip) {
            Logger::Instance().log(Logger::LevelWarning, "A null clip was passed to ClearAudioCommand");
            continue;
        }
        // Only clips without any audio object are dropped here. One whose audio is of another kind
        // stays in the list and counts in clipCount, but redo and undo find no external audio on
        // it and skip it.
        if (!clip->getBaseAudio()) {
            Logger::Instance().log(Logger::LevelCaution,
                                   "The clip \"%s\" does not have attached audio, ignoring for clear command",
                                   pathOf(clip).constData());
            continue;
        }
        auto data = boost::make_shared<ClipData>();
        data->clip = clip;
        m_clips.append(data);
    }
}

void ClearAudioCommand::redo()
{
    for (boost::shared_ptr<ClipData> const& data : m_clips)
        data->info.isSaved = false;
    for (boost::shared_ptr<ClipData> const& data : m_clips) {
        if (auto const audio = externalAudioOf(data->clip)) {
            // The order matters: save, then drop, then notify, so that listeners already see the
            // empty audio.
            saveMatchInfo(data->info, *audio);
            audio->initAudioData();
            audio->audioChanged();
        }
    }
}

void ClearAudioCommand::undo()
{
    for (boost::shared_ptr<ClipData> const& data : m_clips)
        if (auto const audio = externalAudioOf(data->clip))
            restoreMatchInfo(data->info, *audio);
}

// ---- slate points and rate

SetAudioSlatePointCommand::SetAudioSlatePointCommand(ClipPtr const& clip, int32_t position,
                                                     QUndoCommand* parent)
    : ClipAudioValueCommand(QObject::tr("Set Audio Slate Position"), clip, position, parent)
{
}

void SetAudioSlatePointCommand::redo()
{
    auto const audio = externalAudioOf(m_clip);
    boost::shared_ptr<AudioClipData> const file = audio ? audio->getAudioClip() : nullptr;
    if (!file)
        return;
    // The old position is read at redo time, right before it is overwritten. With no file attached
    // there is no position to read, and the command does nothing.
    m_old = int32_t(file->GetSlatePosition());
    audio->setAudioSlatePosition(m_new);
}

void SetAudioSlatePointCommand::undo()
{
    auto const audio = externalAudioOf(m_clip);
    if (audio && audio->getAudioClip())
        audio->setAudioSlatePosition(m_old);
}

SetVideoSlatePointCommand::SetVideoSlatePointCommand(ClipPtr const& clip, int64_t frame, QUndoCommand* parent)
    : ClipAudioValueCommand(QObject::tr("Set Video Slate Position"), clip, frame, parent)
{
}

void SetVideoSlatePointCommand::redo()
{
    // Unlike the audio slate point, the video slate frame is stored on the clip's audio object and
    // not on the file, so it can be set with no file attached.
    if (auto const audio = externalAudioOf(m_clip)) {
        m_old = audio->getVideoSlateFrame();
        audio->setVideoSlateFrame(long(m_new));
    }
}

void SetVideoSlatePointCommand::undo()
{
    if (auto const audio = externalAudioOf(m_clip))
        audio->setVideoSlateFrame(long(m_old));
}

SetAudioTCRateOverrideCommand::SetAudioTCRateOverrideCommand(ClipPtr const& clip, int32_t rate,
                                                             QUndoCommand* parent)
    : ClipAudioValueCommand(QObject::tr("Set Audio TC Rate Override"), clip, rate, parent)
{
}

void SetAudioTCRateOverrideCommand::redo()
{
    auto const audio = externalAudioOf(m_clip);
    if (!audio || !audio->getAudioClip())
        return;
    m_old = audio->getAudioTCFrequencyOverride();
    // Clamping comes before the cast, because a negative number cast to unsigned long turns into a
    // huge rate. So -1 is applied as 0, the value for no override, while 48000 passes unchanged.
    audio->setAudioTCFrequencyOverride(static_cast<unsigned long>(std::max(m_new, 0)));
}

void SetAudioTCRateOverrideCommand::undo()
{
    auto const audio = externalAudioOf(m_clip);
    if (audio && audio->getAudioClip())
        audio->setAudioTCFrequencyOverride(static_cast<unsigned long>(std::max(m_old, 0)));
}

// ---- factories

QUndoCommand* makeAttachAudioCommand(ClipPtr const& clip, QString const& path, int32_t rateOverride,
                                     QUndoCommand* parent)
{
    // With a parent, QUndoCommand makes the new command a child that the parent runs and deletes,
    // so the result may be ignored. With a null parent the caller owns it.
    return new AttachAudioCommand(clip, path, rateOverride, parent);
}

// Returns the concrete type because the caller needs matchNow and the result counters, which
// QUndoCommand does not have.
AutoMatchCommand* makeAutoMatchCommand(QList<ClipPtr> const& clips, QStringList const& files,
                                       int32_t rateOverride, bool override, QUndoCommand* parent)
{
    return new AutoMatchCommand(clips, files, rateOverride, override, parent);
}

QUndoCommand* makeClearAudioCommand(ClipPtr const& clip, QUndoCommand* parent)
{
    // A null clip is let through to the constructor, which logs it and leaves a command with an
    // empty list that changes nothing.
    return new ClearAudioCommand(QList<ClipPtr>() << clip, parent);
}

QUndoCommand* makeClearAudioCommand(QList<ClipPtr> const& clips, QUndoCommand* parent)
{
    return new ClearAudioCommand(clips, parent);
}

QUndoCommand* makeSetAudioSlatePointCommand(ClipPtr const& clip, int32_t position, QUndoCommand* parent)
{
    return new SetAudioSlatePointCommand(clip, position, parent);
}

QUndoCommand* makeSetVideoSlatePointCommand(ClipPtr const& clip, int64_t frame, QUndoCommand* parent)
{
    return new SetVideoSlatePointCommand(clip, frame, parent);
}

QUndoCommand* makeSetAudioTCRateOverrideCommand(ClipPtr const& clip, int32_t rate, QUndoCommand* parent)
{
    return new SetAudioTCRateOverrideCommand(clip, rate, parent);
}

} // namespace AudioMatchCommands
