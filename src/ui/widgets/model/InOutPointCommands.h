#pragma once

#include "look/PLXUndoCommand.h"

#include <QMap>

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace TOVA {
class Clip;
} // namespace TOVA

namespace TIMELINE {
class Slug;
} // namespace TIMELINE

// Undoable edits of a clip's in and out points. Setting a point goes through the clip's group signals, so
// the clip and every slug that shows it change, and change back, together.
class InOutPointCommands
{
public:
    // The maps the slugs note their shifts in; one pair per command, handed on at every step.
    using ClipRecord = boost::shared_ptr<QMap<boost::shared_ptr<TOVA::Clip>, long>>;
    using SlugRecord = boost::shared_ptr<QMap<boost::shared_ptr<TIMELINE::Slug>, long>>;

    class SetInPointCommand : public UndoCommand::PLXUndoCommand
    {
    public:
        SetInPointCommand(boost::shared_ptr<TOVA::Clip> const& clip, std::int64_t in, bool first, bool clearing,
                          QUndoCommand* parent);
        ~SetInPointCommand() override;

        void undo() override;
        void redo() override;
        boost::shared_ptr<TOVA::Clip> clip() const override { return m_clip; }

        std::int64_t newIn() const { return m_newIn; }
        std::int64_t oldIn() const { return m_oldIn; }

    private:
        void announce(bool undoing, std::int64_t frame);

        boost::shared_ptr<TOVA::Clip> m_clip;
        ClipRecord m_clips;
        SlugRecord m_slugs;
        std::int64_t m_newIn;
        std::int64_t m_oldIn = 0;
        bool m_first;
        bool m_clearing;
    };

    class SetOutPointCommand : public UndoCommand::PLXUndoCommand
    {
    public:
        SetOutPointCommand(boost::shared_ptr<TOVA::Clip> const& clip, std::int64_t out, bool clearing,
                           QUndoCommand* parent);
        ~SetOutPointCommand() override;

        void undo() override;
        void redo() override;
        boost::shared_ptr<TOVA::Clip> clip() const override { return m_clip; }

        std::int64_t newOut() const { return m_newOut; }
        std::int64_t oldOut() const { return m_oldOut; }

    private:
        void announce(bool undoing, std::int64_t frame);

        boost::shared_ptr<TOVA::Clip> m_clip;
        ClipRecord m_clips;
        SlugRecord m_slugs;
        std::int64_t m_newOut;
        std::int64_t m_oldOut = 0;
        bool m_clearing;
    };

    // Sets the in and out points to the clip's first and last frame; undo puts back those it had.
    class ClearInOutPointsCommand : public UndoCommand::PLXUndoCommand
    {
    public:
        ClearInOutPointsCommand(boost::shared_ptr<TOVA::Clip> const& clip, QUndoCommand* parent);

        void undo() override;
        void redo() override;
        boost::shared_ptr<TOVA::Clip> clip() const override { return m_clip; }

    private:
        boost::shared_ptr<TOVA::Clip> m_clip;
        long m_in = 0;
        long m_out = 0;
    };

    // Frames stay 64-bit all the way: a cut to 32 bits moved points past 2^31 elsewhere. Owned by the caller, or
    // the parent.
    static SetInPointCommand* makeSetInPointCommand(boost::shared_ptr<TOVA::Clip> const& clip, std::int64_t frame,
                                                    bool const& first, bool const& clearing, QUndoCommand* parent);
    static SetOutPointCommand* makeSetOutPointCommand(boost::shared_ptr<TOVA::Clip> const& clip, std::int64_t frame,
                                                      bool const& clearing, QUndoCommand* parent);
    static ClearInOutPointsCommand* makeClearInOutPointsCommand(boost::shared_ptr<TOVA::Clip> const& clip,
                                                                QUndoCommand* parent);
};
