/*
 * Counts a large paste with two separate Steps objects: one owned here while the clips are
 * prepared, one handed to the batch command for its runs. Each opens its dialog on the first step
 * and drops it on the last, so the same object can serve a run again.
 */
#include "ui/tools/look/PasteProgress.h"

#include "grading/ColorCorrectionCommands.h"
#include "ui/widgets/TovaProgressDialog.h"

PasteProgress::Steps::Steps(QString text) : m_text(std::move(text)) {}

PasteProgress::Steps::~Steps() = default;

void PasteProgress::Steps::step(int done, int total)
{
    if (!m_dialog) {
        m_dialog = std::make_unique<TovaProgressDialog>(m_text, QString(), 0, total);
        m_dialog->setWindowTitle(QStringLiteral("Paste Look"));
        m_dialog->setWindowModality(Qt::WindowModal);
        // A run stopped half way would leave some clips with the look and some without.
        m_dialog->setCancelButton(nullptr);
        m_dialog->setMinimumDuration(200);
        m_dialog->setValue(0);
    }
    m_dialog->setValue(done);
    if (done >= total)
        m_dialog.reset();
}

PasteProgress::PasteProgress(QString const& text, int clips, QUndoCommand* batch) : m_clips(clips)
{
    if (clips < FromClips)
        return;
    m_preparing = std::make_unique<Steps>(text);
    if (auto* const steps = dynamic_cast<UndoCommand::ColorCorrectionBatchCommand*>(batch)) {
        // The callback shares ownership of this counter, so it still works after the PasteProgress
        // itself is gone.
        auto const runs = std::make_shared<Steps>(text);
        steps->setProgress([runs](int done, int total) { runs->step(done, total); });
    }
}

PasteProgress::~PasteProgress() = default;

void PasteProgress::prepared(int done)
{
    // Below FromClips there is no counter, and the call does nothing.
    if (m_preparing)
        m_preparing->step(done, m_clips);
}
