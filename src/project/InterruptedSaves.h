#pragma once

#include <QString>
#include <QStringList>

namespace ZarnProject {

// What saves of a project file left beside it when they were killed: their temporary archives
// (".<name>.saving-…") and, of a save that was to keep the file it replaced, a ".bak" name given to that
// file before the rename. A killed save may have completed its archive before it could take the file's
// name; the next open offers it, the next good save removes the rest. A ".bak" that is a file of its own (a
// damaged project's, kept by its first save) stays until the user removes it. A target that is a link
// stands for the file it leads to, beside which its saves write. Stateless; called on the thread that opens
// or saves.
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
    // Puts the archive in the place of `target`, whose old file is kept as `kept` (empty when there was
    // none), for the caller to remove after its next good save; false with `error` set, everything left as
    // it was.
    static bool takeOver(QString const& archive, QString const& target, QString& kept, QString& error);
    // The free name beside `target` under which a whole archive the user did not open is kept, in sight:
    // "<name>-Interrupted_<when it was written>.<suffix>", counted on with "_1", "_2"… when taken.
    static QString asideName(QString const& archive, QString const& target);
    // Gives the archive that name, never over another file; false with `error` set, the archive left.
    static bool keepAside(QString const& archive, QString const& aside, QString& error);

    // After a save put its archive in the place of `target`: removes the temporary archives killed saves
    // of it left, and the ".bak" names that are the very file the save replaced (device `device`, inode
    // `inode`), which a killed save gave it, but for `kept`, the backup this save keeps.
    static void removeLeftovers(QString const& target, quint64 device, quint64 inode, QString const& kept);
    // Before a save of `target`: removes the temporary archives of killed saves that are not complete,
    // which nothing could open; complete ones wait for the save to succeed.
    static void removeUnfinished(QString const& target);
};

} // namespace ZarnProject
