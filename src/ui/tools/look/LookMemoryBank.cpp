/*
 * Holds the look memories and pastes them onto clips. The storeLook overloads narrow down to the
 * one that takes a preset, which checks it, copies it into the slot and then signals. loadLook
 * goes the other way: it takes the clips of the focused view, gathers one command for each clip of
 * matching color version into a batch, and gives that batch to the application to execute. Slot
 * numbers are checked on the way in, so a bad one is ignored quietly.
 */
#include "ui/tools/look/LookMemoryBank.h"

#include "clip/Clip.h"
#include "core/Application.h"
#include "core/Logger.h"
#include "grading/ColorCorrection.h"
#include "grading/GradingUndoCommands.h"
#include "ui/tools/look/LookClipSource.h"
#include "ui/tools/look/PasteProgress.h"
#include "ui/widgets/NoMemoryNotice.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QAction>
#include <QUndoCommand>

#include <boost/make_shared.hpp>

#include <memory>
#include <new>

namespace {

// Words the target for the undo text and the log: 3 clips from the bin give "3 Bin Clips", 1 from
// the timeline gives "1 Timeline Clip". The viewer is named without its count.
QString pasteTarget(LookClipSource::Source source, int count)
{
    QString const suffix = count > 1 ? QStringLiteral("s") : QString();
    switch (source) {
    case LookClipSource::Bin:
        return QStringLiteral("%1 Bin Clip%2").arg(count).arg(suffix);
    case LookClipSource::Timeline:
        return QStringLiteral("%1 Timeline Clip%2").arg(count).arg(suffix);
    case LookClipSource::Stills:
        return QStringLiteral("%1 Still%2").arg(count).arg(suffix);
    case LookClipSource::Viewer:
        return QStringLiteral("the Viewer");
    default:
        return QString();
    }
}

// A damaged preset is refused with a message that names it; true when it is whole.
bool wholeOrTold(ClipLookPresetPtr const& preset, QString const& what)
{
    // The second argument is a bare verb, "store" or "paste", because it is set into both the log
    // line and the box.
    QString const damage = preset->documentError();
    if (damage.isEmpty())
        return true;
    QString const name = preset->getName().isEmpty()
                             ? QStringLiteral("look preset")
                             : QStringLiteral("look preset \"%1\"").arg(preset->getName());
    Logger::Instance().log(2, "Unable to %s the %s: %s", what.toUtf8().constData(), name.toUtf8().constData(),
                           damage.toUtf8().constData());
    // All three values go in with one arg call, so a percent sign in the name or the damage text
    // is not taken for a placeholder.
    TovaMessageBox(QStringLiteral("Unable to %1 the %2.\n%3").arg(what, name, damage),
                   QStringLiteral("Look Memory"))
        .exec();
    return false;
}

} // namespace

LookMemoryBank::LookMemoryBank(ColorCorrection* controller, LookClipSource* clipSource, QObject* parent)
    : QObject(parent), m_controller(controller), m_clipSource(clipSource), m_slots(SlotCount)
{
}

ClipLookPresetPtr LookMemoryBank::lookAt(int slot) const
{
    // Null stands for an empty slot and for a number out of range alike.
    return inRange(slot) ? m_slots[std::size_t(slot)] : ClipLookPresetPtr();
}

void LookMemoryBank::storeLook(int slot)
{
    if (!inRange(slot) || !m_controller)
        return;
    storeLook(slot, m_controller->getLookSettings());
}

void LookMemoryBank::storeLook(int slot, const ClipLookSettingsPtr& look)
{
    if (!inRange(slot) || !look)
        return;
    storeLook(slot, boost::make_shared<ClipLookPreset>(look));
}

void LookMemoryBank::storeLook(int slot, const ClipLookPresetPtr& preset)
{
    // A refused preset leaves the slot's earlier look in place and sends no signal.
    if (!inRange(slot) || !preset || !wholeOrTold(preset, QStringLiteral("store")))
        return;
    Logger::Instance().log(11, "Storing look in memory bank at index %d", slot);
    auto const stored = boost::make_shared<ClipLookPreset>(*preset);
    // Slot 0 is named "Memory 1". This name later shows up in the undo text of a paste.
    stored->setName(QStringLiteral("Memory %1").arg(slot + 1));
    m_slots[std::size_t(slot)] = stored;
    // Signalled last, because listeners call lookAt for the new look at once.
    lookStored(slot);
}

void LookMemoryBank::clearLook(int slot)
{
    if (!inRange(slot))
        return;
    m_slots[std::size_t(slot)].reset();
    // Sent even if the slot was already empty.
    lookCleared(slot);
}

void LookMemoryBank::storeLookFromAction()
{
    // The action must carry its slot as data: an action without any reads as 0, which is the first
    // memory.
    if (auto* const action = qobject_cast<QAction*>(sender()))
        storeLook(action->data().toInt());
}

void LookMemoryBank::loadLookFromAction()
{
    if (auto* const action = qobject_cast<QAction*>(sender()))
        loadLook(action->data().toInt());
}

void LookMemoryBank::loadLook(int slot)
{
    // This local pointer keeps the preset alive for the whole paste, even if the slot is cleared
    // or refilled meanwhile.
    ClipLookPresetPtr const preset = lookAt(slot);
    if (!preset || !wholeOrTold(preset, QStringLiteral("paste")))
        return;
    Logger::Instance().log(11, "Loading look in memory bank at index %d", slot);
    QString const name = preset->getName();
    // The trailing space belongs to the name, so that an unnamed look gives "Paste Look onto the
    // Viewer" with single spaces.
    QString const namePart = name.isEmpty() ? QString() : QStringLiteral("\"%1\" ").arg(name);
    LookClipSource::Source source = LookClipSource::NoSource;
    ClipptrList const clips = m_clipSource ? m_clipSource->getClipsFromFocusedView(&source) : ClipptrList();
    if (clips.isEmpty())
        return;
    QString const target = pasteTarget(source, int(clips.size()));
    // One pass, so that a percent sign in the name stays as it is.
    QString const text = QStringLiteral("Paste Look %1onto %2").arg(namePart, target);
    // Declared outside the try so that the catch can free it. The progress object, which holds the
    // bare pointer, is destroyed first on every way out.
    std::unique_ptr<QUndoCommand> batch;
    try {
        batch.reset(UndoCommand::makeBatchCommand(text, m_controller, nullptr));
        PasteProgress progress(text, int(clips.size()), batch.get());
        int counted = 0;
        int done = 0;
        for (Clipptr_t const& clip : clips) {
            // Skipped clips count as well, so the progress reaches the full number of clips.
            progress.prepared(++done);
            // A look fits only clips of its own color version; others are passed over and the
            // paste goes on.
            if (!clip || preset->getColorVersion() != clip->getColorVersion())
                continue;
            UndoCommand::makeLookPresetCommand(QString(), clip, m_controller, preset, batch.get());
            ++counted;
        }
        // Named so that the bytes outlive the log calls that point into them.
        QByteArray const localName = namePart.toLocal8Bit();
        QByteArray const localTarget = target.toLocal8Bit();
        if (counted == 0) {
            Logger::Instance().log(2, "Incompatible Image Pipeline mode.  Unable to apply Look %sonto %s.",
                                   localName.constData(), localTarget.constData());
            return;
        }
        // A partial paste still goes ahead. With 2 of 3 bin clips matching, the log says "onto 2
        // out of 3 Bin Clips".
        if (counted < clips.size())
            Logger::Instance().log(
                2, "Incompatible Image Pipeline modes.  Only able to apply Look %sonto %d out of %s.",
                localName.constData(), counted, localTarget.constData());
        Application* const app = Application::get();
        if (!app) {
            Logger::Instance().log(4, "Unable to execute the command '%s', no Application.",
                                   batch->text().toLocal8Bit().constData());
            return;
        }
        // A step that finds no memory takes back what the batch made, and the stack does not keep it.
        app->executeCommand(batch.get());
        // Ownership is given up only after executeCommand returns; if it throws, the batch is
        // still held here and the catch frees it.
        batch.release();
    } catch (std::bad_alloc const&) {
        // What the paste made goes before the box, which needs memory of its own.
        batch.reset();
        tellNoMemory(QStringLiteral("paste the look onto %1").arg(target));
    }
}
