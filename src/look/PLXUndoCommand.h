#pragma once

#include <QDateTime>
#include <QUndoCommand>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
} // namespace TOVA

namespace UndoCommand {

// The base of every undoable edit: it remembers when it was made, merges a run of quick edits of one kind
// into one step, and counts each undo and redo under its text. Commands live on the GUI thread.
class PLXUndoCommand : public QUndoCommand
{
public:
    using Clock = boost::function<QDateTime()>;

    // Two commands of one kind made at most this far apart merge.
    static constexpr qint64 MergeWindowMs = 1000;

    explicit PLXUndoCommand(QString const& text, QUndoCommand* parent = nullptr);
    // The clock gives the creation time (tests pass their own).
    PLXUndoCommand(QString const& text, QUndoCommand* parent, Clock const& clock);

    void undo() override;
    void redo() override;
    // Kind and time decide; the command's copyData takes the other's final state.
    bool mergeWith(QUndoCommand const* other) override;
    virtual boost::shared_ptr<TOVA::Clip> clip() const { return {}; }
    virtual bool copyData(PLXUndoCommand const* other);

    bool withinTimeLmit(PLXUndoCommand const* other) const;
    QDateTime creationTime() const { return m_creationTime; }

private:
    QDateTime m_creationTime;
};

} // namespace UndoCommand
