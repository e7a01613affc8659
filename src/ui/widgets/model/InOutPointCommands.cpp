/*
 * Makes changes of a clip's in and out points undoable. The commands that set one point read the
 * old value when built; their announce serves both directions, passing the new frame for redo and
 * the old one for undo, and then calls boundsChanged. Clearing works differently: it reads both
 * points at redo and sets them to the clip's first and last frame. With a null clip, only the base
 * class's step runs.
 */
#include "ui/widgets/model/InOutPointCommands.h"

#include "clip/Clip.h"

#include <boost/make_shared.hpp>

InOutPointCommands::SetInPointCommand::SetInPointCommand(boost::shared_ptr<TOVA::Clip> const& clip,
                                                         std::int64_t in, bool first, bool clearing,
                                                         QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Set In Point"), parent), m_clip(clip),
      m_clips(boost::make_shared<QMap<boost::shared_ptr<TOVA::Clip>, long>>()),
      m_slugs(boost::make_shared<QMap<boost::shared_ptr<TIMELINE::Slug>, long>>()), m_newIn(in), m_first(first),
      m_clearing(clearing)
{
    // Read once, at construction, so the command must be built before the clip's in point is
    // changed; otherwise undo would go back to the changed value.
    if (m_clip)
        m_oldIn = m_clip->getIn();
}

InOutPointCommands::SetInPointCommand::~SetInPointCommand() = default;

void InOutPointCommands::SetInPointCommand::announce(bool undoing, std::int64_t frame)
{
    if (!m_clip)
        return;
    // For an old in of 100 and a new one of 120, redo passes false with 120 and undo true with
    // 100. The two maps start empty and live as long as the command, so each call gets the same
    // pair.
    m_clip->setInGroupAbsAndShift(m_clearing, m_first, undoing, long(frame), m_clips, m_slugs);
    m_clip->boundsChanged();
}

void InOutPointCommands::SetInPointCommand::redo()
{
    PLXUndoCommand::redo();
    announce(false, m_newIn);
}

void InOutPointCommands::SetInPointCommand::undo()
{
    PLXUndoCommand::undo();
    announce(true, m_oldIn);
}

InOutPointCommands::SetOutPointCommand::SetOutPointCommand(boost::shared_ptr<TOVA::Clip> const& clip,
                                                           std::int64_t out, bool clearing, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Set Out Point"), parent), m_clip(clip),
      m_clips(boost::make_shared<QMap<boost::shared_ptr<TOVA::Clip>, long>>()),
      m_slugs(boost::make_shared<QMap<boost::shared_ptr<TIMELINE::Slug>, long>>()), m_newOut(out),
      m_clearing(clearing)
{
    // As with the in point, this is the value undo goes back to, however often the command is
    // redone.
    if (m_clip)
        m_oldOut = m_clip->getOut();
}

InOutPointCommands::SetOutPointCommand::~SetOutPointCommand() = default;

void InOutPointCommands::SetOutPointCommand::announce(bool undoing, std::int64_t frame)
{
    if (!m_clip)
        return;
    // The group call for the out point takes no first flag; otherwise the calls run as for the in
    // point.
    m_clip->setOutGroupAbs(m_clearing, undoing, long(frame), m_clips, m_slugs);
    m_clip->boundsChanged();
}

void InOutPointCommands::SetOutPointCommand::redo()
{
    PLXUndoCommand::redo();
    announce(false, m_newOut);
}

void InOutPointCommands::SetOutPointCommand::undo()
{
    PLXUndoCommand::undo();
    announce(true, m_oldOut);
}

// The clip is not changed here: the new point takes effect when redo runs.
InOutPointCommands::SetInPointCommand*
InOutPointCommands::makeSetInPointCommand(boost::shared_ptr<TOVA::Clip> const& clip, std::int64_t frame,
                                          bool const& first, bool const& clearing, QUndoCommand* parent)
{
    return new SetInPointCommand(clip, frame, first, clearing, parent);
}

InOutPointCommands::SetOutPointCommand*
InOutPointCommands::makeSetOutPointCommand(boost::shared_ptr<TOVA::Clip> const& clip, std::int64_t frame,
                                           bool const& clearing, QUndoCommand* parent)
{
    return new SetOutPointCommand(clip, frame, clearing, parent);
}

// No points are read yet, so undo relies on a redo having run before it.
InOutPointCommands::ClearInOutPointsCommand::ClearInOutPointsCommand(boost::shared_ptr<TOVA::Clip> const& clip,
                                                                     QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Clear In Out Points"), parent), m_clip(clip)
{
}

void InOutPointCommands::ClearInOutPointsCommand::redo()
{
    PLXUndoCommand::redo();
    if (!m_clip)
        return;
    // Taken at redo: an edit made between an undo and this redo is what undo must restore.
    m_in = m_clip->getIn();
    m_out = m_clip->getOut();
    // Must follow the two reads, as it overwrites both points. For a clip of frames 0 to 99 with
    // in 10 and out 50, redo keeps 10 and 50 and sets 0 and 99; undo sets 10 and 50 again.
    m_clip->setInAndOut(m_clip->getFirstFrame(), m_clip->getLastFrame());
}

void InOutPointCommands::ClearInOutPointsCommand::undo()
{
    PLXUndoCommand::undo();
    if (m_clip)
        m_clip->setInAndOut(m_in, m_out);
}

InOutPointCommands::ClearInOutPointsCommand*
InOutPointCommands::makeClearInOutPointsCommand(boost::shared_ptr<TOVA::Clip> const& clip, QUndoCommand* parent)
{
    return new ClearInOutPointsCommand(clip, parent);
}
