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

#include <filesystem>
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

} // namespace

QString installedBundlePath()
{
    return QFileInfo(QCoreApplication::applicationDirPath()).absolutePath();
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
    QString const extracted = extractArchive(archivePath);
    if (extracted.isEmpty()) {
        error = QObject::tr("The update could not be unpacked.");
        return false;
    }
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
    if (!copyPathWithAuthentication(newBundle, installedBundle, QStringLiteral("PLXTmp.app"), error))
        return false;
    if (!relaunchTool.isEmpty())
        launchAppBundle(relaunchTool, relaunchProgram);
    return true;
}

QString extractArchive(QString const& archivePath)
{
    PrivateFolder folder(QFileInfo(archivePath).absolutePath(), QStringLiteral("update-"));
    if (!folder.isValid()) {
        Logger::Instance().log(1, "Error unpacking app bundle");
        return {};
    }
    UnzipFile archive(local8(archivePath).toStdString());
    if (!archive.UnzipTo(local8(folder.path()).toStdString() + "/")) {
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
    QFileInfo const target(destination);
    if (!target.exists() && !target.isSymLink()) {
        error = QObject::tr("The installed application was not found at %1.").arg(destination);
        return false;
    }
    QString const folder = target.absolutePath();
    QString const parked = folder + QLatin1Char('/') + temporaryName;
    if (::access(local8(destination).constData(), W_OK) != 0 || ::access(local8(folder).constData(), W_OK) != 0) {
        error = QObject::tr("You may not write to %1, so the update cannot be installed there.").arg(folder);
        Logger::Instance().log(1, "Update not installed: %s is not writable", local8(folder).constData());
        return false;
    }
    std::error_code code;
    if (fs::exists(fs::symlink_status(toPath(parked), code))) {
        error = QObject::tr("%1 is in the way of the installation.").arg(parked);
        return false;
    }
    fs::rename(toPath(destination), toPath(parked), code);
    if (code) {
        error = QObject::tr("The installed application could not be moved aside: %1")
                    .arg(QString::fromStdString(code.message()));
        return false;
    }
    fs::copy(toPath(source), toPath(destination), fs::copy_options::recursive | fs::copy_options::copy_symlinks,
             code);
    if (code) {
        error = QObject::tr("The update could not be copied into place: %1").arg(QString::fromStdString(code.message()));
        std::error_code ignored;
        fs::remove_all(toPath(destination), ignored);
        fs::rename(toPath(parked), toPath(destination), ignored);
        Logger::Instance().log(1, "Error installing new app bundle");
        return false;
    }
    QString trashError;
    if (!MediaHelpers::moveToTrash(parked, trashError))
        Logger::Instance().log(1, "%s cannot be moved to the trash, often a sign of a permissions error: %s",
                               local8(parked).constData(), trashError.toUtf8().constData());
    releaseFromQuarrantine(destination);
    return true;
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
