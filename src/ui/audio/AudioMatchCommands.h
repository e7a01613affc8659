#pragma once

#include "audio/ClipBaseAudio.h"
#include "look/PLXUndoCommand.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>

class ClipExternalAudio;
class TovaProgressDialog;

namespace TOVA {
class Clip;
}

// The undo commands of audio matching: every change matching makes to a clip's external audio.
namespace AudioMatchCommands {

typedef boost::shared_ptr<TOVA::Clip> ClipPtr;

// The state of one clip's external audio, saved for undo.
struct MatchInfo
{
    QString fileName;
    QString fileId;
    int32_t slatePosition = 0;
    int32_t audioOffset = 0;
    int32_t audioTCFrequencyOverride = 0;
    ClipBaseAudio::MatchRecord record;
    bool isSaved = false;
};

// The window-modal dialog of matching, shown after 100 ms; polled between files and clips.
std::unique_ptr<TovaProgressDialog> newProgressDialog(QString const& title, QString const& label,
                                                      int maximum);

void saveMatchInfo(MatchInfo& info, ClipExternalAudio& audio);
void restoreMatchInfo(MatchInfo const& info, ClipExternalAudio& audio);
// The clip's external audio, or null for a missing clip, a clip without audio or with in-camera audio.
boost::shared_ptr<ClipExternalAudio> externalAudioOf(ClipPtr const& clip);

class AttachAudioCommand : public UndoCommand::PLXUndoCommand
{
public:
    AttachAudioCommand(ClipPtr const& clip, QString const& path, int32_t rateOverride, QUndoCommand* parent);
    void redo() override;
    void undo() override;
    ClipPtr clip() const override { return m_clip; }

private:
    ClipPtr m_clip;
    int32_t m_rateOverride;
    QString m_path;
    MatchInfo m_info;
};

class AutoMatchCommand : public UndoCommand::PLXUndoCommand
{
public:
    struct ClipData
    {
        ClipPtr clip;
        MatchInfo info;
    };

    AutoMatchCommand(QList<ClipPtr> const& clips, QStringList const& files, int32_t rateOverride,
                     bool override, QUndoCommand* parent);
    void redo() override;
    void undo() override;
    int clipCount() const { return m_clips.size(); }

    // Matches at once, before the command goes onto the stack: the stack's first redo then keeps the
    // result. Says whether any clip took a file.
    bool matchNow();
    // What the last match found.
    int matchedClips() const { return m_matched; }
    int validFiles() const { return m_validFiles; }
    bool anyTimeReference() const { return m_anyTimeReference; }
    bool wasCancelled() const { return m_cancelled; }

private:
    void match();

    QList<boost::shared_ptr<ClipData>> m_clips;
    QStringList m_files;
    int32_t m_rateOverride;
    bool m_matchedAhead = false;
    int m_matched = 0;
    int m_validFiles = 0;
    bool m_anyTimeReference = false;
    bool m_cancelled = false;
};

class ClearAudioCommand : public UndoCommand::PLXUndoCommand
{
public:
    struct ClipData
    {
        ClipPtr clip;
        MatchInfo info;
    };

    ClearAudioCommand(QList<ClipPtr> const& clips, QUndoCommand* parent);
    void redo() override;
    void undo() override;
    int clipCount() const { return m_clips.size(); }

private:
    QList<boost::shared_ptr<ClipData>> m_clips;
};

// A command that sets one value of a clip's external audio and gives the old value back on undo.
template <typename Value> class ClipAudioValueCommand : public UndoCommand::PLXUndoCommand
{
public:
    ClipPtr clip() const override { return m_clip; }

protected:
    ClipAudioValueCommand(QString const& text, ClipPtr const& clip, Value value, QUndoCommand* parent)
        : PLXUndoCommand(text, parent), m_clip(clip), m_new(value)
    {
    }

    ClipPtr m_clip;
    Value m_new;
    Value m_old = 0;
};

class SetAudioSlatePointCommand : public ClipAudioValueCommand<int32_t>
{
public:
    SetAudioSlatePointCommand(ClipPtr const& clip, int32_t position, QUndoCommand* parent);
    void redo() override;
    void undo() override;
};

class SetVideoSlatePointCommand : public ClipAudioValueCommand<int64_t>
{
public:
    SetVideoSlatePointCommand(ClipPtr const& clip, int64_t frame, QUndoCommand* parent);
    void redo() override;
    void undo() override;
};

class SetAudioTCRateOverrideCommand : public ClipAudioValueCommand<int32_t>
{
public:
    SetAudioTCRateOverrideCommand(ClipPtr const& clip, int32_t rate, QUndoCommand* parent);
    void redo() override;
    void undo() override;
};

QUndoCommand* makeAttachAudioCommand(ClipPtr const& clip, QString const& path, int32_t rateOverride,
                                     QUndoCommand* parent = nullptr);
AutoMatchCommand* makeAutoMatchCommand(QList<ClipPtr> const& clips, QStringList const& files,
                                       int32_t rateOverride, bool override, QUndoCommand* parent = nullptr);
QUndoCommand* makeClearAudioCommand(ClipPtr const& clip, QUndoCommand* parent = nullptr);
QUndoCommand* makeClearAudioCommand(QList<ClipPtr> const& clips, QUndoCommand* parent = nullptr);
QUndoCommand* makeSetAudioSlatePointCommand(ClipPtr const& clip, int32_t position,
                                            QUndoCommand* parent = nullptr);
QUndoCommand* makeSetVideoSlatePointCommand(ClipPtr const& clip, int64_t frame,
                                            QUndoCommand* parent = nullptr);
QUndoCommand* makeSetAudioTCRateOverrideCommand(ClipPtr const& clip, int32_t rate,
                                                QUndoCommand* parent = nullptr);

} // namespace AudioMatchCommands
