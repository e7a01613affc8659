#pragma once

#include "look/PLXUndoCommand.h"
#include "ui/tools/framing/FramingTypes.h"

#include <QPointer>

class FramingSynchronizer;

namespace UndoCommand {

// One framing edit of one clip. While the clip is the one in the viewer the synchroniser takes the framing
// (so the tool and the overlay follow); otherwise the clip takes it itself. Framing commands never merge.
class FramingSettingsCommand : public PLXUndoCommand
{
public:
    FramingSettingsCommand(QString const& text, Clipptr_t const& clip, FramingSynchronizer* synchronizer,
                           ClipFramingSettingsPtr const& oldSettings, ClipFramingSettingsPtr const& newSettings,
                           QUndoCommand* parent);

    void undo() override;
    void redo() override;
    Clipptr_t clip() const override { return m_clip; }

private:
    void apply(ClipFramingSettingsPtr const& settings);

    Clipptr_t m_clip;
    ClipFramingSettingsPtr m_old;
    ClipFramingSettingsPtr m_new;
    // The synchroniser may go before the undo history does.
    QPointer<FramingSynchronizer> m_synchronizer;
};

// A new command; with a parent the parent owns it, without one the caller does until it hands the command
// to Application::executeCommand.
QUndoCommand* makeFramingSettingsCommand(QString const& text, Clipptr_t const& clip,
                                         FramingSynchronizer* synchronizer,
                                         ClipFramingSettingsPtr const& oldSettings,
                                         ClipFramingSettingsPtr const& newSettings,
                                         QUndoCommand* parent = nullptr);

} // namespace UndoCommand
