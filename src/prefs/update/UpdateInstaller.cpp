#include "prefs/update/UpdateInstaller.h"

#include "core/DetachedProcess.h"
#include "core/Logger.h"
#include "core/MediaHelpers.h"
#include "prefs/UnzipFile.h"
#include "prefs/VersionParser.h"
#include "prefs/update/PrivateFolder.h"
#include "prefs/update/UpdateSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace UpdateInstaller {

namespace {

QByteArray local8(QString const& text)
{
    return QFile::encodeName(text);
}

fs::path toPath(QString const& text)
{
    return fs::path(local8(text).toStdString());
}

// The unpacked folder's own version record must name the version the feed offered.
bool holdsVersion(QString const& bundle, QString const& offeredVersion, QString& error)
{
    QFile record(bundle + QLatin1Char('/') + QLatin1String(versionRecordName));
    QFileInfo const info(record.fileName());
    if (!info.isFile() || info.isSymLink() || !record.open(QIODevice::ReadOnly)) {
        error = QObject::tr("The update does not say which version it holds, so it was not installed.");
        return false;
    }
    QString const held = QString::fromUtf8(record.read(256)).trimmed();
    using namespace VersionParser;
    if (held.isEmpty() || parseMajorVersion(held) != parseMajorVersion(offeredVersion)
        || parseMinorVersion(held) != parseMinorVersion(offeredVersion)) {
        error = QObject::tr("The update holds version %1, not the version %2 it was offered as, so it was not "
                            "installed.")
                    .arg(held.isEmpty() ? QObject::tr("(none)") : held, offeredVersion);
        return false;
    }
    return true;
}

bool present(fs::path const& path)
{
    std::error_code code;
    return fs::exists(fs::symlink_status(path, code));
}

QString text(fs::path const& path)
{
    return QFile::decodeName(path.c_str());
}

constexpr qint64 diskBlock = 4096;

qint64 roundedToBlocks(qint64 bytes)
{
    return (bytes + diskBlock - 1) / diskBlock * diskBlock;
}

// What a copy of the tree takes on a disk, each file in whole blocks.
qint64 treeSize(fs::path const& root)
{
    std::error_code code;
    qint64 total = diskBlock;
    for (auto it = fs::recursive_directory_iterator(root, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        std::error_code sizeCode;
        bool const file = it->is_regular_file(sizeCode) && !it->is_symlink(sizeCode);
        total += file ? roundedToBlocks(qint64(it->file_size(sizeCode))) : diskBlock;
    }
    return total;
}

bool isFullDiskError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// Holds the installation's folder for one installer at a time, across processes; the system lets go of it
// when the process dies, so a killed installer never blocks the next one.
class FolderLock
{
public:
    explicit FolderLock(QString const& folder)
        : m_fd(::open(local8(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(FolderLock const&) = delete;
    FolderLock& operator=(FolderLock const&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool syncPath(fs::path const& path)
{
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ELOOP;
    bool const synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The staged files reach the disk before the mark says they are whole, so a power cut cannot leave a marked
// copy with missing contents.
bool syncTree(fs::path const& root)
{
    std::error_code code;
    for (auto it = fs::recursive_directory_iterator(root, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        if (!it->is_symlink(code) && !syncPath(it->path()))
            return false;
    }
    return !code && syncPath(root);
}

bool writeMark(fs::path const& tree)
{
    fs::path const mark = tree / stagedCompleteMark;
    int const fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    bool const written = ::fsync(fd) == 0;
    ::close(fd);
    return written && syncPath(tree);
}

// Puts the marked staged tree in the installation's place and the old tree under the parking name. Where
// the file system can exchange two names at once the installation never goes missing; otherwise the two
// renames leave a moment without one, which recovery finishes from the mark.
bool swapIn(fs::path const& staged, fs::path const& installed, fs::path const& parked, std::error_code& code)
{
    code.clear();
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) == 0) {
        syncPath(installed.parent_path());
        if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, parked.c_str(), RENAME_NOREPLACE) != 0)
            Logger::Instance().log(1, "The previous application stays at %s: %s", staged.c_str(),
                                   std::strerror(errno));
        syncPath(installed.parent_path());
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        code = std::error_code(errno, std::generic_category());
        return false;
    }
    if (::renameat2(AT_FDCWD, installed.c_str(), AT_FDCWD, parked.c_str(), RENAME_NOREPLACE) != 0 &&
        ::rename(installed.c_str(), parked.c_str()) != 0) {
        code = std::error_code(errno, std::generic_category());
        return false;
    }
    if (::rename(staged.c_str(), installed.c_str()) != 0) {
        code = std::error_code(errno, std::generic_category());
        std::error_code ignored;
        fs::rename(parked, installed, ignored);
        return false;
    }
    syncPath(installed.parent_path());
    return true;
}

// The new tree is in place: the old one goes to the trash, and only then does the new one lose its mark.
void finishSwap(fs::path const& installed, fs::path const& parked)
{
    if (present(parked)) {
        QString trashError;
        if (!MediaHelpers::moveToTrash(text(parked), trashError))
            Logger::Instance().log(1,
                                   "%s cannot be moved to the trash, often a sign of a permissions error: %s",
                                   parked.c_str(), trashError.toUtf8().constData());
    }
    std::error_code ignored;
    fs::remove(installed / stagedCompleteMark, ignored);
    syncPath(installed);
}

// The states a cut-off installation leaves, told apart by which names exist and where the mark is. The
// caller holds the folder's lock.
void recoverLocked(QString const& installedBundle, QString const& parkingName)
{
    Logger& logger = Logger::Instance();
    fs::path const installed = toPath(installedBundle);
    fs::path const folder = toPath(QFileInfo(installedBundle).absolutePath());
    fs::path const staged = folder / stagedBundleName;
    fs::path const parked = folder / toPath(parkingName);
    std::error_code code;
    if (present(installed) && present(installed / stagedCompleteMark)) {
        // Swapped in: the name of the staged copy now holds the old tree.
        if (present(staged) && (present(parked) || ::rename(staged.c_str(), parked.c_str()) != 0))
            fs::remove_all(staged, code);
        finishSwap(installed, parked);
        logger.log(2, "Finished the interrupted update of %s", installed.c_str());
        return;
    }
    if (!present(installed)) {
        if (present(staged) && present(staged / stagedCompleteMark) &&
            ::rename(staged.c_str(), installed.c_str()) == 0) {
            finishSwap(installed, parked);
            logger.log(2, "Finished the interrupted update of %s", installed.c_str());
            return;
        }
        if (present(parked) && ::rename(parked.c_str(), installed.c_str()) == 0) {
            fs::remove_all(staged, code);
            syncPath(folder);
            logger.log(2, "Put back %s after an interrupted update", installed.c_str());
            return;
        }
        logger.log(1, "%s is missing and no interrupted update can bring it back", installed.c_str());
        return;
    }
    if (present(staged)) {
        fs::remove_all(staged, code);
        syncPath(folder);
        logger.log(2, "Removed the unfinished copy of an interrupted update beside %s", installed.c_str());
    }
}
} // namespace

QString installedBundlePath()
{
    return QFileInfo(QCoreApplication::applicationDirPath()).absolutePath();
}


QString notEnoughSpace(QString const& folder, qint64 needed)
{
    return MediaHelpers::notEnoughSpace(folder, needed, QObject::tr("the update"));
}

bool isNewerThanRunning(QString const& offeredVersion, QString& error)
{
    using namespace VersionParser;
    QString const running = QCoreApplication::applicationVersion();
    if (isNewerVersion(parseMajorVersion(running), parseMinorVersion(running), parseMajorVersion(offeredVersion),
                       parseMinorVersion(offeredVersion)))
        return true;
    error = QObject::tr("Version %1 is not newer than the running version %2, so it was not installed.")
                .arg(offeredVersion.isEmpty() ? QObject::tr("(none)") : offeredVersion, running);
    return false;
}

bool installAppBundle(QString const& archivePath, QString const& signaturePath, QString const& offeredVersion,
                      QString& error)
{
    QString const bundle = installedBundlePath();
    QString const program =
        bundle + QLatin1Char('/') + QDir(bundle).relativeFilePath(QCoreApplication::applicationFilePath());
    return installAppBundle(archivePath, signaturePath, offeredVersion, bundle, program, error);
}

bool installAppBundle(QString const& archivePath, QString const& signaturePath, QString const& offeredVersion,
                      QString const& installedBundle, QString const& relaunchProgram, QString& error)
{
    if (!isNewerThanRunning(offeredVersion, error)) {
        Logger::Instance().log(1, "Update %s refused: %s", local8(archivePath).constData(), error.toUtf8().constData());
        return false;
    }
    if (!UpdateSignature::verifyFile(archivePath, signaturePath, error)) {
        Logger::Instance().log(1, "Update %s refused: %s", local8(archivePath).constData(), error.toUtf8().constData());
        return false;
    }
    QString const extracted = extractArchive(archivePath, error);
    if (extracted.isEmpty())
        return false;
    // The unpacked copy never outlives the installation.
    struct Cleanup
    {
        QString path;
        ~Cleanup() { QDir(path).removeRecursively(); }
    } const cleanup{extracted};

    QString const relaunchTool = relaunchProgram.isEmpty()
        ? QString()
        : copyRelaunchTool(QCoreApplication::applicationDirPath() + QLatin1String("/relaunch"));
    QString const newBundle = extracted + QLatin1Char('/') + QFileInfo(installedBundle).fileName();
    if (!QFileInfo(newBundle).isDir() || QFileInfo(newBundle).isSymLink()) {
        error = QObject::tr("The update does not hold %1.").arg(QFileInfo(installedBundle).fileName());
        Logger::Instance().log(1, "Error installing new app bundle");
        return false;
    }
    if (!holdsVersion(newBundle, offeredVersion, error)) {
        Logger::Instance().log(1, "Update %s refused: %s", local8(archivePath).constData(), error.toUtf8().constData());
        return false;
    }
    if (!copyPathWithAuthentication(newBundle, installedBundle, QString::fromLatin1(parkedBundleName), error))
        return false;
    if (!relaunchTool.isEmpty())
        launchAppBundle(relaunchTool, relaunchProgram);
    return true;
}

QString extractArchive(QString const& archivePath)
{
    QString error;
    return extractArchive(archivePath, error);
}

QString extractArchive(QString const& archivePath, QString& error)
{
    QString const parent = QFileInfo(archivePath).absolutePath();
    PrivateFolder folder(parent, QStringLiteral("update-"));
    if (!folder.isValid()) {
        int const why = errno;
        error =
            isFullDiskError(why)
                ? QObject::tr("The update could not be unpacked: %1.").arg(notEnoughSpace(parent, diskBlock))
                : QObject::tr("The update could not be unpacked: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(why)));
        Logger::Instance().log(1, "Error unpacking app bundle");
        return {};
    }
    UnzipFile archive(local8(archivePath).toStdString());
    // A disk too small for the unpacked update is named before a byte of it is written.
    qint64 const needed = qint64(archive.unpackedSize()) + diskBlock;
    qint64 const available = MediaHelpers::freeBytes(folder.path());
    if (available >= 0 && needed > available) {
        error = QObject::tr("The update could not be unpacked: %1.").arg(notEnoughSpace(parent, needed));
        Logger::Instance().log(1, "Error unpacking app bundle: %s", error.toUtf8().constData());
        return {};
    }
    if (!archive.UnzipTo(local8(folder.path()).toStdString() + "/")) {
        int const why = archive.writeError();
        QDir(folder.path()).removeRecursively();
        if (isFullDiskError(why))
            error = QObject::tr("The update could not be unpacked: %1.").arg(notEnoughSpace(parent, needed));
        else if (why != 0)
            error = QObject::tr("The update could not be unpacked: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(why)));
        else
            error = QObject::tr("The update could not be unpacked.");
        Logger::Instance().log(1, "Error unpacking app bundle");
        return {};
    }
    Logger::Instance().log(11, "Unpacked %s into %s", local8(archivePath).constData(), local8(folder.path()).constData());
    folder.keep();
    return folder.path();
}

bool copyPathWithAuthentication(QString const& source, QString const& destination, QString const& temporaryName,
                                QString& error)
{
    QString const folder = QFileInfo(destination).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        error = QObject::tr("The installed application was not found at %1.").arg(destination);
        return false;
    }
    if (::access(local8(folder).constData(), W_OK) != 0 ||
        (::access(local8(destination).constData(), F_OK) == 0 &&
         ::access(local8(destination).constData(), W_OK) != 0)) {
        error = QObject::tr("You may not write to %1, so the update cannot be installed there.").arg(folder);
        Logger::Instance().log(1, "Update not installed: %s is not writable", local8(folder).constData());
        return false;
    }
    FolderLock const lock(folder);
    if (!lock.held()) {
        error = QObject::tr("Another update is being installed into %1.").arg(folder);
        return false;
    }
    recoverLocked(destination, temporaryName);

    QFileInfo const target(destination);
    if (!target.exists() && !target.isSymLink()) {
        error = QObject::tr("The installed application was not found at %1.").arg(destination);
        return false;
    }
    fs::path const installed = toPath(destination);
    fs::path const parked = toPath(folder) / toPath(temporaryName);
    fs::path const staged = toPath(folder) / stagedBundleName;
    std::error_code code;
    if (present(parked)) {
        error = QObject::tr("%1 is in the way of the installation.").arg(QFile::decodeName(parked.c_str()));
        return false;
    }

    qint64 const needed = treeSize(toPath(source));
    qint64 const available = MediaHelpers::freeBytes(folder);
    if (available >= 0 && needed > available) {
        error =
            QObject::tr("The update could not be copied into place: %1.").arg(notEnoughSpace(folder, needed));
        Logger::Instance().log(1, "Update not installed: %s", error.toUtf8().constData());
        return false;
    }
    // The new tree is whole beside the installation before anything of the old one moves.
    fs::copy(toPath(source), staged, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    if (!code && !syncTree(staged))
        code = std::error_code(errno, std::generic_category());
    if (!code && !writeMark(staged))
        code = std::error_code(errno, std::generic_category());
    if (code) {
        // Some file systems report a full disk as an input or output error: the room left tells.
        bool const full = isFullDiskError(code.value()) || MediaHelpers::freeBytes(folder) < 16 * diskBlock;
        std::error_code ignored;
        fs::remove_all(staged, ignored);
        error = full ? QObject::tr("The update could not be copied into place: %1.")
                           .arg(notEnoughSpace(folder, needed))
                     : QObject::tr("The update could not be copied into place: %1")
                           .arg(QString::fromStdString(code.message()));
        Logger::Instance().log(1, "Error installing new app bundle: %s", error.toUtf8().constData());
        return false;
    }
    if (!swapIn(staged, installed, parked, code)) {
        error = QObject::tr("The update could not be put in place: %1")
                    .arg(QString::fromStdString(code.message()));
        std::error_code ignored;
        fs::remove_all(staged, ignored);
        Logger::Instance().log(1, "Error installing new app bundle");
        return false;
    }
    finishSwap(installed, parked);
    releaseFromQuarrantine(destination);
    return true;
}

void recoverInterruptedInstall(QString const& installedBundle)
{
    QString const folder = QFileInfo(installedBundle).absolutePath();
    fs::path const staged = toPath(folder) / stagedBundleName;
    // Most starts find nothing to do, and an installation the user may not write has nothing of ours.
    if (!present(staged) && !present(toPath(installedBundle) / stagedCompleteMark) &&
        present(toPath(installedBundle)))
        return;
    FolderLock const lock(folder);
    if (!lock.held()) {
        Logger::Instance().log(4, "An update is being installed into %s; it is left to finish",
                               local8(folder).constData());
        return;
    }
    recoverLocked(installedBundle, QString::fromLatin1(parkedBundleName));
}

void releaseFromQuarrantine(QString const& path)
{
    // The mark a download carries; where the file system knows no such attribute its removal fails, which is
    // ignored.
    char const* const attribute = "com.apple.quarantine";
    removeXAttr(attribute, path, noFollowLinks);
    std::error_code code;
    if (!fs::is_directory(fs::symlink_status(toPath(path), code)))
        return;
    for (auto it = fs::recursive_directory_iterator(toPath(path), code); !code && it != fs::recursive_directory_iterator();
         it.increment(code))
        removeXAttr(attribute, QFile::decodeName(it->path().c_str()), noFollowLinks);
}

int removeXAttr(char const* name, QString const& path, int options)
{
    QByteArray const file = local8(path);
    return options & noFollowLinks ? ::lremovexattr(file.constData(), name)
                                          : ::removexattr(file.constData(), name);
}

QString copyRelaunchTool(QString const& toolSource)
{
    PrivateFolder folder(QDir::tempPath(), QStringLiteral("pellix-relaunch-"));
    QString const copy = folder.file(QStringLiteral("relaunch"));
    if (!folder.isValid() || !QFile::copy(toolSource, copy)
        || !QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        Logger::Instance().log(1, "The relaunch tool %s could not be copied", local8(toolSource).constData());
        return {};
    }
    folder.keep();
    return copy;
}

bool launchAppBundle(QString const& relaunchTool, QString const& program)
{
    if (!QFileInfo(relaunchTool).isExecutable())
        return false;
    return DetachedProcess::start(relaunchTool,
                                  {program, QString::number(QCoreApplication::applicationPid())});
}

bool moveCurrentBundleToTrash(QString const& bundlePath)
{
    QString error;
    if (MediaHelpers::moveToTrash(bundlePath, error))
        return true;
    Logger::Instance().log(1, "Could not move app bundle to trash.  This is usually a sign of a permission issue.");
    return false;
}

bool moveNewBundleToDir(QString const& bundlePath, QString const& destinationFolder)
{
    std::error_code code;
    fs::rename(toPath(bundlePath), toPath(destinationFolder) / toPath(bundlePath).filename(), code);
    if (code)
        Logger::Instance().log(1, "Error installing new app bundle");
    return !code;
}

} // namespace UpdateInstaller
