#include "core/MediaHelpers.h"

#include "core/Logger.h"
#include "core/RegularFile.h"
#include "platform/os/FSErrorMessage.h"
#include "platform/os/MountTable.h"
#include "platform/os/VOSFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageWriter>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace MediaHelpers {
namespace {

QByteArray local8(QString const& text)
{
    return text.toLocal8Bit();
}

// "description reason", as the error texts of the file services read.
QString errorText(QString const& description, QString const& reason)
{
    return QString("%1 %2").arg(description, reason);
}

// Copies the bytes of source into the open target; false with the error number on failure.
bool copyContents(QString const& source, QFile& out, int& error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = errno ? errno : EIO;
        return false;
    }
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            error = errno ? errno : EIO;
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError || !out.flush()) {
        error = errno ? errno : EIO;
        return false;
    }
    out.setPermissions(in.permissions());
    return true;
}

QString deviceName(QString const& device)
{
    return QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
}

// The device's whole-disk node in sysfs (a partition's parent), empty when unknown.
QString sysBlockPath(QString const& device)
{
    QString const name = deviceName(device);
    if (name.isEmpty())
        return {};
    QString const classPath = QFileInfo("/sys/class/block/" + name).canonicalFilePath();
    if (classPath.isEmpty())
        return {};
    if (QFileInfo::exists(classPath + "/partition"))
        return QFileInfo(classPath).absolutePath();
    return classPath;
}

bool readFlag(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "1";
}

} // namespace

bool copyFile(QString const& source, QString const& destination, QString& error)
{
    QFileInfo const sourceInfo(source);
    QFileInfo const destinationInfo(destination);
    if (!sourceInfo.exists()) {
        error = errorText(QString("The file \"%1\" couldn't be opened because there is no such file.")
                              .arg(sourceInfo.fileName()),
                          VOS::getErrnoMsg(ENOENT));
        return false;
    }
    // Copying a file onto itself would first remove the only copy.
    if (destinationInfo.exists() && sourceInfo.canonicalFilePath() == destinationInfo.canonicalFilePath()) {
        error = errorText(QString("\"%1\" couldn't be copied onto itself.").arg(sourceInfo.fileName()),
                          "Source and destination are the same file.");
        return false;
    }
    QString const folder = destinationInfo.absolutePath();
    QTemporaryFile temporary(folder + "/." + destinationInfo.fileName() + ".XXXXXX");
    int code = 0;
    if (!temporary.open() || !copyContents(source, temporary, code)) {
        error = errorText(QString("\"%1\" couldn't be copied to \"%2\".").arg(sourceInfo.fileName(), folder),
                          VOS::getErrnoMsg(code ? code : (errno ? errno : EIO)));
        return false;
    }
    temporary.close();
    // rename replaces the old destination in one step; on failure the temporary file goes away with its
    // owner.
    if (::rename(QFile::encodeName(temporary.fileName()).constData(),
                 QFile::encodeName(destination).constData()) != 0) {
        error = errorText(QString("\"%1\" couldn't be replaced.").arg(destinationInfo.fileName()),
                          VOS::getErrnoMsg(errno));
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

int fileNameMax(QString const& folder)
{
    long const max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return max > 0 ? int(max) : 255;
}

namespace {

int nameBytes(QString const& name)
{
    return int(QFile::encodeName(name).size());
}

// "." + the target's name + the infix, the start of every name made beside it. Where that and the random
// characters would not fit the file system's longest name, the target's name is cut (at a whole
// character) and marked with "~" and a hash of the whole name, so that each target keeps a stem of its own.
QString stemBeside(QString const& fileName, QString const& infix, int max,
                   int random = FileBesideRandomLength)
{
    QString const whole = QLatin1Char('.') + fileName + infix;
    if (nameBytes(whole) + random <= max)
        return whole;
    QString const mark =
        QLatin1Char('~') +
        QString::fromLatin1(
            QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8)) +
        infix;
    int const room = max - random - 1 - nameBytes(mark);
    QString kept;
    for (QChar const* c = fileName.constBegin(); c != fileName.constEnd(); ++c) {
        int const width = c->isHighSurrogate() && c + 1 != fileName.constEnd() ? 2 : 1;
        QString const next = kept + QString(c, width);
        if (nameBytes(next) > room)
            break;
        kept = next;
        c += width - 1;
    }
    return QLatin1Char('.') + kept + mark;
}

} // namespace

QString hiddenPathBeside(QString const& target, QString const& suffix)
{
    QFileInfo const info(target);
    return info.absolutePath() + QLatin1Char('/') +
           stemBeside(info.fileName(), suffix, fileNameMax(info.absolutePath()), 0);
}

int createFileBeside(QString const& target, QString const& infix, QString& path)
{
    QFileInfo const info(target);
    int const max = fileNameMax(info.absolutePath());
    // A target the file system cannot name could never take the file's place.
    if (nameBytes(info.fileName()) > max) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // The file is renamed over the target: a folder, a FIFO, a device or a socket there (or where a link
    // there leads) is refused, not replaced.
    if (QString const why = RegularFile::refusal(target); !why.isEmpty()) {
        Logger::Instance().log(Logger::LevelWarning, "Not written: %s", why.toUtf8().constData());
        errno = QFileInfo(target).isDir() ? EISDIR : EINVAL;
        return -1;
    }
    QString const stem = info.absolutePath() + QLatin1Char('/') + stemBeside(info.fileName(), infix, max);
    // Made without a name and locked before it takes one, the file is never seen unlocked by a run clearing
    // what killed runs left; a writer killed before the naming leaves nothing.
    int const unnamed =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0) {
        int locked;
        do {
            locked = ::flock(unnamed, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        QByteArray const self = "/proc/self/fd/" + QByteArray::number(unnamed);
        for (int attempt = 0; attempt < 16; ++attempt) {
            QString const candidate =
                stem + QUuid::createUuid().toString(QUuid::WithoutBraces).left(FileBesideRandomLength);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(candidate).constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                path = candidate;
                return unnamed;
            }
            if (errno != EEXIST)
                break;
        }
        int const error = errno;
        ::close(unnamed);
        // Without /proc the file cannot be named: it is then made with its name, below.
        if (error != ENOENT) {
            errno = error;
            return -1;
        }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return -1;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        QString const candidate =
            stem + QUuid::createUuid().toString(QUuid::WithoutBraces).left(FileBesideRandomLength);
        int const fd =
            ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Here, between its making and its lock, a run clearing what killed runs left may take the file
            // for one of theirs: it then holds the lock a moment, unlinks it, and this name is tried again.
            int locked;
            do {
                locked = ::flock(fd, LOCK_EX);
            } while (locked != 0 && errno == EINTR);
            struct stat st
            {
            };
            if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
                ::close(fd);
                errno = EEXIST;
                continue;
            }
            path = candidate;
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    return -1;
}

int commitFileBeside(int fd, QString const& temporary, QString const& target)
{
    // A second descriptor keeps the lock while the first one's close reports any write it held back, until
    // the rename: a closed but not yet renamed file would look like one a killed run left.
    int const held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    int error = held < 0 ? errno : 0;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 &&
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (held >= 0)
        ::close(held);
    return error;
}

qint64 freeBytes(QString const& folder)
{
    struct statvfs disk
    {
    };
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

namespace {

// A size in bytes under a kilobyte, in KB under a megabyte, else in MB, with as many decimals as it takes
// (up to three, then in bytes) to tell it from `other`: the room needed never reads as the room free.
QString sizeText(qint64 bytes, qint64 other)
{
    qint64 constexpr Kilo = 1024;
    auto const text = [](qint64 size, int decimals) {
        if (size < Kilo)
            return size == 1 ? QObject::tr("1 byte") : QObject::tr("%1 bytes").arg(size);
        bool const kilo = size < Kilo * Kilo;
        return QObject::tr(kilo ? "%1 KB" : "%1 MB")
            .arg(double(size) / double(kilo ? Kilo : Kilo * Kilo), 0, 'f', decimals);
    };
    for (int decimals = 1; decimals <= 3; ++decimals)
        if (bytes == other || text(bytes, decimals) != text(other, decimals))
            return text(bytes, decimals);
    return QObject::tr("%1 bytes").arg(bytes);
}

} // namespace

QString notEnoughSpace(QString const& folder, qint64 needed, QString const& what, qint64 free, qint64 written)
{
    if (free < 0)
        free = std::max<qint64>(0, freeBytes(folder));
    needed = std::max<qint64>(0, needed);
    if (written <= 0)
        return QObject::tr("there is not enough space on the disk of %1: %2 needs %3, %4 are free")
            .arg(folder, what, sizeText(needed, free), sizeText(free, needed));
    // The room it had before is no guide: others may have written meanwhile. What was missing is what the
    // disk lacked once it stopped taking it.
    qint64 const missing = std::max<qint64>(0, needed - written - free);
    return QObject::tr("there is not enough space on the disk of %1: %2 needs %3; %4 of it were written when "
                       "the disk was full, %5 free, %6 missing")
        .arg(folder, what, sizeText(needed, written), sizeText(written, needed), sizeText(free, needed),
             sizeText(missing, needed));
}

QString writeFailureReason(QString const& folder, int error, qint64 needed, QString const& what, qint64 free,
                           qint64 written)
{
    QByteArray const name = QFile::encodeName(folder);
    int const access = ::access(name.constData(), W_OK | X_OK) == 0 ? 0 : errno;
    int const cause = access != 0 && access != ENOENT ? access : error;
    if (cause == EROFS)
        return QObject::tr("the folder %1 is on a read-only disk").arg(folder);
    if (cause == EACCES || cause == EPERM)
        return QObject::tr("you have no permission to write in the folder %1").arg(folder);
    qint64 const room = free >= 0 ? free : freeBytes(folder);
    if (cause == ENOSPC || cause == EDQUOT || (room >= 0 && room < needed - written))
        return notEnoughSpace(folder, needed, what, room, written);
    if (access == ENOENT)
        return QObject::tr("the folder %1 does not exist").arg(folder);
    return cause != 0 ? QString::fromLocal8Bit(std::strerror(cause)) : QString();
}

namespace {

// The target's name in a name createFileBeside made with the infix, or an empty string.
QString targetOfFileBeside(QString const& name, QString const& infix)
{
    int const targetLength = int(name.size()) - 1 - int(infix.size()) - FileBesideRandomLength;
    if (targetLength <= 0 || !name.startsWith(QLatin1Char('.')) ||
        name.mid(1 + targetLength, infix.size()) != infix)
        return QString();
    return name.mid(1, targetLength);
}

} // namespace

int removeStaleFilesBeside(QString const& folder, QString const& infix,
                           std::function<bool(QString const& target)> const& own)
{
    QDir const dir(folder);
    int removed = 0;
    for (QString const& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QString const target = targetOfFileBeside(name, infix);
        if (target.isEmpty() || !own(target))
            continue;
        QByteArray const path = QFile::encodeName(dir.filePath(name));
        int const fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0) {
            Logger::Instance().log(11, "Removed the unfinished file %s", path.constData());
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

QStringList unheldFilesBeside(QString const& target, QString const& infix)
{
    QFileInfo const info(target);
    QDir const dir(info.absolutePath());
    QString const stem = stemBeside(info.fileName(), infix, fileNameMax(info.absolutePath()));
    QStringList found;
    for (QString const& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.size() != stem.size() + FileBesideRandomLength || !name.startsWith(stem))
            continue;
        QString const path = dir.filePath(name);
        // A FIFO of that name must not hold the caller: opened without waiting, and passed over.
        int const fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st
        {
        };
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            found << path;
        ::close(fd);
    }
    return found;
}

bool moveFile(QString const& source, QString const& destination, QString& error)
{
    if (::rename(source.toUtf8().constData(), destination.toUtf8().constData()) == 0)
        return true;
    error = VOS::getErrnoMsg(errno);
    return false;
}

bool moveToTrash(QString const& path, QString& error)
{
    QFileInfo const info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        error = "Not a valid path";
        return false;
    }
    // Qt makes the home trash only inside an existing data folder; without one it would put the file
    // in a "files" folder below the current directory.
    QString const data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data)) {
        error = getFSErrorMessage(-35);
        return false;
    }
    errno = 0;
    bool const moved = QFile::moveToTrash(path);
    int const status = moved ? 0 : fsStatusFromErrno(errno ? errno : EIO);
    Logger::Instance().log(11, "MoveToTrash '%s' error code=%d", local8(path).constData(), status);
    if (!moved)
        error = getFSErrorMessage(status);
    return moved;
}

bool deleteRecursive(QString const& path)
{
    QFileInfo const info(path);
    bool removed = false;
    errno = 0;
    if (info.isDir() && !info.isSymLink())
        removed = QDir(path).removeRecursively();
    else
        removed = QFile::remove(path);
    if (!removed) {
        QString const description = QString("\"%1\" couldn't be removed.").arg(info.fileName());
        QString const reason = errno ? VOS::getErrnoMsg(errno) : QString();
        Logger::Instance().log(4, "DeleteRecursive: %s %s", description.toUtf8().constData(),
                               reason.toUtf8().constData());
    }
    return removed;
}

bool eject(QString const& path, EjectOptions const& options)
{
    zarn::os::MountEntry mount;
    QString const absolute = QFileInfo(path).absoluteFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Logger::Instance().log(4, "eject: Couldn't make ref from path %s", local8(path).constData());
        return false;
    }
    if (!zarn::os::findMountFor(absolute, mount, options.mountTable)) {
        Logger::Instance().log(4, "eject: Couldn't get catalog info from %s", local8(path).constData());
        return false;
    }
    int error = 0;
    if (options.unmount)
        error = options.unmount(mount.mountPoint);
    else if (::umount2(mount.mountPoint.toUtf8().constData(), 0) != 0)
        error = errno;
    if (error == 0)
        return true;
    // Desktop media are mounted for the user by the disks service, which also unmounts them for the user.
    QString const udisks = QStandardPaths::findExecutable("udisksctl");
    if ((error == EPERM || error == EACCES) && !udisks.isEmpty() && mount.device.startsWith("/dev/")) {
        QProcess process;
        process.start(udisks, {"unmount", "--block-device", mount.device, "--no-user-interaction"});
        QElapsedTimer waited;
        waited.start();
        bool cancelled = false;
        // Waited in steps, so a quit need not sit out the service's own time limit.
        while (process.state() != QProcess::NotRunning && !process.waitForFinished(50)) {
            cancelled = options.cancel && options.cancel->load();
            if (cancelled || waited.elapsed() >= 30000) {
                process.kill();
                process.waitForFinished(1000);
                break;
            }
        }
        if (cancelled) {
            Logger::Instance().log(4, "eject: Stopped waiting for the unmount of %s",
                                   local8(path).constData());
            return false;
        }
        if (process.error() != QProcess::FailedToStart && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0)
            return true;
        error = EBUSY;
    }
    // Neither call names the process that holds the volume busy.
    Logger::Instance().log(4, "eject: Couldn't eject %s, err=%d, blocked by process=%d",
                           local8(path).constData(), error, 0);
    return false;
}

bool isEjectable(QString const& path)
{
    zarn::os::MountEntry mount;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Logger::Instance().log(4, "isEjectable: Couldn't make ref from path %s", local8(path).constData());
        return false;
    }
    if (!zarn::os::findMountFor(QFileInfo(path).absoluteFilePath(), mount)) {
        Logger::Instance().log(4, "isEjectable: Couldn't get catalog info from %s", local8(path).constData());
        return false;
    }
    QString const block = sysBlockPath(mount.device);
    if (block.isEmpty()) {
        Logger::Instance().log(4, "isEjectable: Couldn't get volume parms from %s", local8(path).constData());
        return false;
    }
    bool const removable = readFlag(block + "/removable");
    bool const external = block.contains("/usb") || block.contains("/firewire") || block.contains("/mmc");
    QByteArray const p = local8(path);
    Logger::Instance().log(11, "isEjectable: %s, isEjectable: %d", p.constData(), int(removable || external));
    Logger::Instance().log(11, "isEjectable: %s, isRemovable: %d", p.constData(), int(removable));
    Logger::Instance().log(
        11, "isEjectable: %s, isAutoMounted: %d", p.constData(),
        int(mount.mountPoint.startsWith("/media/") || mount.mountPoint.startsWith("/run/media/")));
    Logger::Instance().log(11, "isEjectable: %s, isExternal: %d", p.constData(), int(external));
    Logger::Instance().log(11, "isEjectable: %s, isInternal: %d", p.constData(), int(!external));
    return external;
}

bool isBootVolume(QString const& mountPath)
{
    // The root file system is the one the system runs from.
    return !mountPath.isEmpty() && QDir::cleanPath(mountPath) == QLatin1String("/");
}

QByteArray getVolumeIcon(QString const& path)
{
    Logger::Instance().log(11, "MediaHelpers::getVolumeIcon(%s)", local8(path).constData());
    return volumeIconData(isEjectable(path));
}

QByteArray volumeIconData(bool ejectable)
{
    QIcon icon = QIcon::fromTheme(ejectable ? "drive-removable-media" : "drive-harddisk");
    if (icon.isNull()) {
        Logger::Instance().log(4, "MediaHelpers::getVolumeIcon() - null image from the icon theme");
        icon = QIcon::fromTheme("computer");
    }
    QImage image;
    if (!icon.isNull()) {
        QSize const size = icon.actualSize(QSize(256, 256));
        image = icon.pixmap(size).toImage().scaled(size / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        QFile resource(":/images/file_browser/icons/computer");
        if (resource.open(QIODevice::ReadOnly))
            return resource.readAll();
        // Without a theme or the resource: a plain drive shape, so callers always get a picture.
        image = QImage(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setBrush(QColor(150, 150, 150));
        painter.setPen(QColor(90, 90, 90));
        painter.drawRoundedRect(QRect(4, 20, 56, 24), 4, 4);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // TIFF needs Qt's image-format plug-in; PNG is always there.
    QByteArray const format = QImageWriter::supportedImageFormats().contains("tiff") ? "tiff" : "png";
    image.save(&buffer, format.constData());
    return bytes;
}

bool setSystemIconForPath(QString const&, QPixmap const&)
{
    return false;
}

} // namespace MediaHelpers
