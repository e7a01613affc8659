// How far a look's paste onto many clips is, and its undo and redo: a window-modal progress dialog that lets
// the window repaint and answer between the steps. Made by whoever builds the paste's batch command, on the
// window's thread; the batch keeps what it needs for its undo and redo.
#pragma once

#include <QString>

#include <memory>

class QUndoCommand;
class TovaProgressDialog;

class PasteProgress
{
public:
    // From this many clips a paste shows its progress.
    static constexpr int FromClips = 100;

    // A paste of `clips` clips into `batch`, a batch of the grading controller, under the step's text.
    PasteProgress(QString const& text, int clips, QUndoCommand* batch);
    ~PasteProgress();
    PasteProgress(PasteProgress const&) = delete;
    PasteProgress& operator=(PasteProgress const&) = delete;

    // One more clip of the paste has its step in the batch.
    void prepared(int done);

    // The dialog of one run over `total` steps, shown only for a run that lasts.
    class Steps
    {
    public:
        explicit Steps(QString text);
        ~Steps();
        void step(int done, int total);

    private:
        QString m_text;
        std::unique_ptr<TovaProgressDialog> m_dialog;
    };

private:
    int m_clips;
    std::unique_ptr<Steps> m_preparing;
};
