#include "ui/mainwindow/SidecarsChangedOnDisk.h"

#include "look/PLXUndoCommand.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QDir>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVariant>

namespace {

constexpr int NamedFiles = 10;

// Whether the step, or a command inside it, edits the clip.
bool editsClip(QUndoCommand const* command, boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (auto const* own = dynamic_cast<UndoCommand::PLXUndoCommand const*>(command))
        if (own->clip() == clip)
            return true;
    for (int i = 0; i < command->childCount(); ++i)
        if (editsClip(command->child(i), clip))
            return true;
    return false;
}

// The stack passes an obsolete step without running it: the let-go steps next to the stack's place go at
// once, so that each Ctrl+Z and Ctrl+Shift+Z still undoes or redoes a step that is there.
void dropLetGoStepsBeside(QUndoStack* stack)
{
    while (stack->index() > 0 && stack->command(stack->index() - 1)->isObsolete())
        stack->undo();
    while (stack->index() < stack->count() && stack->command(stack->index())->isObsolete())
        stack->redo();
}

char const* const kWatched = "pellixDropsLetGoSteps";

} // namespace

void letGoStepsOfClipThatTookItsSidecarIn(QUndoGroup* group, boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!group || !clip)
        return;
    for (QUndoStack* stack : group->stacks()) {
        bool any = false;
        for (int i = 0; i < stack->count(); ++i) {
            if (!editsClip(stack->command(i), clip))
                continue;
            // The stack's own commands: only it reads the flag, and it deletes the step.
            const_cast<QUndoCommand*>(stack->command(i))->setObsolete(true);
            any = true;
        }
        if (!any)
            continue;
        dropLetGoStepsBeside(stack);
        if (!stack->property(kWatched).toBool()) {
            stack->setProperty(kWatched, true);
            // Queued: the stack is still inside its own undo or redo when it tells its new place.
            QObject::connect(
                stack, &QUndoStack::indexChanged, stack, [stack] { dropLetGoStepsBeside(stack); },
                Qt::QueuedConnection);
        }
    }
}

QString listedSidecars(QStringList const& lines)
{
    QStringList named;
    for (QString const& line : lines.mid(0, NamedFiles))
        named << QDir::toNativeSeparators(line);
    if (lines.size() > NamedFiles)
        named << QStringLiteral("and %1 more").arg(lines.size() - NamedFiles);
    return named.join(QLatin1Char('\n'));
}

void sayKeptSidecarsDoNotRead(QStringList const& unread)
{
    QString const text =
        QStringLiteral("A sidecar file another program changed cannot be read, so its clip did not take it "
                       "in:\n%1\n\nThe file is left as it is and the clip keeps what it held here. The "
                       "clip's next edit asks again before anything is written over the file.")
            .arg(listedSidecars(unread));
    TovaMessageBox box(text, QStringLiteral("Sidecar Not Read"), nullptr);
    box.exec();
}

bool overwriteSidecarsChangedOnDisk(QStringList const& sidecars)
{
    QStringList named;
    for (QString const& path : sidecars.mid(0, NamedFiles))
        named << QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path));
    if (sidecars.size() > NamedFiles)
        named << QStringLiteral("and %1 more").arg(sidecars.size() - NamedFiles);
    QString const text =
        sidecars.size() == 1
            ? QStringLiteral(
                  "The sidecar file %1 was changed on disk after this window read it, by another "
                  "program.\n\nOverwrite it with this window's clip, losing those changes, or keep "
                  "it and take it into the clip, losing the changes made here?")
                  .arg(named.first())
            : QStringLiteral("%1 sidecar files were changed on disk after this window read them, by another "
                             "program:\n%2\n\nOverwrite them with this window's clips, losing those changes, "
                             "or keep them and take them into their clips, losing the changes made here?")
                  .arg(sidecars.size())
                  .arg(named.join(QLatin1Char('\n')));
    TovaTwoButtonMessageBox box(text, QStringLiteral("Sidecar Changed on Disk"), QStringLiteral("Overwrite"),
                                QStringLiteral("Keep and Take In"), nullptr);
    // Return keeps the other program's file, as Escape does.
    box.makeSecondDefault();
    return box.exec() == 1;
}
