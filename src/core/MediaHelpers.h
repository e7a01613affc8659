#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QPixmap;

// File and volume services for the browser, presets and preferences.
namespace MediaHelpers {

// Copies through a temporary file beside the destination, so a failed copy leaves the old destination.
bool copyFile(QString const& source, QString const& destination, QString& error);
bool moveFile(QString const& source, QString const& destination, QString& error);
// The count of random characters at the end of a name that createFileBeside makes.
constexpr int FileBesideRandomLength = 8;
// Makes a new, empty file beside the target, named "." + its file name + the infix + random characters,
// with the mode any new file gets; a file that is later renamed over the target stays on its file system.
// Where that name would be longer than the file system takes, the target's name in it is cut and marked
// with a hash of the whole name; a target whose own name is too long fails with ENAMETOOLONG, one that is
// or leads to a folder with EISDIR, and one that is or leads to a FIFO, a device or a socket with EINVAL
// (RegularFile::refusal's text goes to the log).
// Returns the open descriptor (the caller closes it) and sets the path, or -1 with errno set. The file is
// locked (flock) until the descriptor closes, which tells it from one a killed process left. Where the file
// system makes unnamed files (O_TMPFILE), the file is locked before it bears its name, so that
// removeStaleFilesBeside never takes it; elsewhere it may take it before the lock, and a new name is made.
int createFileBeside(QString const& target, QString const& infix, QString& path);
// Closes the descriptor createFileBeside gave and renames its file over the target, the file locked until
// it bears the target's name. Returns 0, or the errno of the close or the rename; the file is then left
// under its temporary name for the caller to remove.
int commitFileBeside(int fd, QString const& temporary, QString const& target);
// The path of a hidden file beside the target, "." + its file name + the suffix, cut and marked with a hash
// as createFileBeside's names are where it would be longer than the file system takes.
QString hiddenPathBeside(QString const& target, QString const& suffix);
// Removes, in the folder, the files createFileBeside made with the infix for a target whose name `own`
// accepts, which no process holds any more. Returns how many it removed.
int removeStaleFilesBeside(QString const& folder, QString const& infix,
                           std::function<bool(QString const& target)> const& own);
// The files createFileBeside made with the infix for exactly this target that no process holds any more.
QStringList unheldFilesBeside(QString const& target, QString const& infix);
// The longest file name, in bytes, that the folder's file system takes (255 when it cannot be asked).
int fileNameMax(QString const& folder);
// The bytes the user may still write on the folder's file system, or -1 when it cannot be asked.
qint64 freeBytes(QString const& folder);
// Why a disk cannot take something, for the user: "there is not enough space on the disk of F: WHAT needs
// N MB, M KB are free", each size in bytes, KB or MB as its size asks. A negative `free` is asked of the
// disk. With `written` bytes of it on the disk when the disk stopped taking it, `free` is the room left
// then and the text says what was missing: "WHAT needs N MB; W MB of it were written when the disk was
// full, F KB free, M MB missing".
QString notEnoughSpace(QString const& folder, qint64 needed, QString const& what, qint64 free = -1,
                       qint64 written = 0);
// Why a file could not be written in the folder, in words: a read-only disk, no permission, a full disk
// (with the room `needed`, what is free and what of it was `written`, as notEnoughSpace), else the error
// number's text. The folder is asked first; the error number the failed call left serves where the folder
// tells nothing.
QString writeFailureReason(QString const& folder, int error, qint64 needed, QString const& what,
                           qint64 free = -1, qint64 written = 0);
bool moveToTrash(QString const& path, QString& error);
bool deleteRecursive(QString const& path);
// Detaches a mount point: 0, or the error number.
using Unmount = std::function<int(QString const& mountPoint)>;
struct EjectOptions
{
    QString mountTable = QStringLiteral("/proc/self/mounts");
    // The system's unmount when empty.
    Unmount unmount;
    // Once set, a wait for the disks service ends with the helper killed and the eject failed.
    std::atomic<bool> const* cancel = nullptr;
};
// Unmounts the volume holding the path and waits for it: seconds on a slow stick, so not for the window's
// thread. True when the volume was unmounted.
bool eject(QString const& path, EjectOptions const& options = {});
bool isEjectable(QString const& path);
bool isBootVolume(QString const& mountPath);
// The encoded picture of a volume's icon. On the GUI thread only: the icon theme and its cache are not
// thread-safe, so a pool thread looks up isEjectable() and hands its answer to volumeIconData().
QByteArray getVolumeIcon(QString const& path);
QByteArray volumeIconData(bool ejectable);
bool setSystemIconForPath(QString const& path, QPixmap const& picture);

} // namespace MediaHelpers
