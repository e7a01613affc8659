/*
 * Holds the framing of one clip before and after an edit and puts one or the other in place. Undo
 * and redo both end in apply, which decides by the clip shown at that moment, not when the command
 * was made.
 */
#include "ui/tools/framing/FramingSettingsCommand.h"

#include "clip/Clip.h"
#include "decode/ClipFramingSettings.h"
#include "ui/tools/framing/FramingSynchronizer.h"

namespace UndoCommand {

// Both framings are kept as shared pointers, not copies: changing either object later changes what
// undo or redo will apply.
FramingSettingsCommand::FramingSettingsCommand(QString const& text, Clipptr_t const& clip,
                                               FramingSynchronizer* synchronizer,
                                               ClipFramingSettingsPtr const& oldSettings,
                                               ClipFramingSettingsPtr const& newSettings, QUndoCommand* parent)
    : PLXUndoCommand(text, parent), m_clip(clip), m_old(oldSettings), m_new(newSettings),
      m_synchronizer(synchronizer)
{
}

void FramingSettingsCommand::undo()
{
    PLXUndoCommand::undo();
    apply(m_old);
}

void FramingSettingsCommand::redo()
{
    PLXUndoCommand::redo();
    apply(m_new);
}

void FramingSettingsCommand::apply(ClipFramingSettingsPtr const& settings)
{
    // The pointer reads as null once the synchroniser is destroyed, and the clip then takes the
    // framing directly. Null settings change nothing on either route.
    if (m_synchronizer && m_synchronizer->getCurrentClip() == m_clip)
        m_synchronizer->updateCurrentClipFraming(settings);
    else if (m_clip && settings)
        m_clip->setFramingSettings(settings);
}

QUndoCommand* makeFramingSettingsCommand(QString const& text, Clipptr_t const& clip,
                                         FramingSynchronizer* synchronizer,
                                         ClipFramingSettingsPtr const& oldSettings,
                                         ClipFramingSettingsPtr const& newSettings, QUndoCommand* parent)
{
    return new FramingSettingsCommand(text, clip, synchronizer, oldSettings, newSettings, parent);
}

} // namespace UndoCommand
