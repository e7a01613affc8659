#pragma once

#include <QString>
#include <QStringList>

namespace ZarnProject {

// What saves of a project file left beside it when they were killed: their temporary archives
// (".<name>.saving-…") and the ".bak" copies of the file they were to replace. A killed save may have
// completed its archive before it could take the file's name; the next open offers it, the next good save
// removes all of them. Stateless; called on the thread that opens or saves.
class InterruptedSaves
{
public:
    // The name part between the file name and the random characters of a save's temporary archive.
    static QString temporaryInfix();

    // The temporary archives of saves of `target` that no process holds any more.
    static QStringList temporaries(QString const& target);
    // Whether the archive is complete: its directory opens and every entry reads back whole.
    static bool isWhole(QString const& archive);
    // The newest complete temporary archive of `target` that is newer than it (or `target` is gone);
    // empty when there is none.
    static QString newerWholeSave(QString const& target);
    // Puts the archive in the place of `target`, whose old file stays as a backup copy until the next
    // good save; false with `error` set, everything left as it was.
    static bool takeOver(QString const& archive, QString const& target, QString& error);

    // After a save of `target` that kept nothing back: removes the temporary archives and backup copies
    // that killed saves of it left.
    static void removeLeftovers(QString const& target);
    // Before a save of `target`: removes the temporary archives of killed saves that are not complete,
    // which nothing could open; complete ones wait for the save to succeed.
    static void removeUnfinished(QString const& target);
};

} // namespace ZarnProject
