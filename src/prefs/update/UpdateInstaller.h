#pragma once

#include <QString>

// Installing a downloaded update: a signed zip archive that holds a new copy of the installed application
// folder under the same name, with its version record, offered as newer than the running version. The new folder takes the old one's place with plain file operations (an
// installation the user may not write is refused), the old one goes to the trash, and the relaunch tool
// starts the new program once this process has ended.
namespace UpdateInstaller {

// The folder the running program is installed in: the parent of the program's own folder.
QString installedBundlePath();

// The text file at the top of an update's application folder that names the version it holds (major.minor).
inline constexpr char versionRecordName[] = "VERSION";

// True when the offered version is newer than the running application's; otherwise false with a message for
// the user. A signature covers an update's bytes, not its version: an older signed update is refused here.
bool isNewerThanRunning(QString const& offeredVersion, QString& error);

// The whole installation of the offered version for the running application.
bool installAppBundle(QString const& archivePath, QString const& signaturePath, QString const& offeredVersion,
                      QString& error);
// The same for a given installed folder; an empty relaunch program starts nothing afterwards.
bool installAppBundle(QString const& archivePath, QString const& signaturePath, QString const& offeredVersion,
                      QString const& installedBundle, QString const& relaunchProgram, QString& error);

// Unpacks the archive into a new private folder beside it; empty when it does not unpack.
QString extractArchive(QString const& archivePath);
// The same, with the reason for the user when it does not unpack (a full disk named, with the room needed).
QString extractArchive(QString const& archivePath, QString& error);

// Why a disk cannot take an update, for the user: "there is not enough space on the disk of F: the update
// needs N MB, M MB are free".
QString notEnoughSpace(QString const& folder, qint64 needed);
// Puts source in place of destination so that a kill at any moment leaves a whole installation, old or
// new: the source is first copied beside the destination under stagedBundleName and marked complete, the
// two are then exchanged by renames, and the old one, parked under the temporary name, goes to the trash.
// A failed copy leaves the destination as it was.
bool copyPathWithAuthentication(QString const& source, QString const& destination, QString const& temporaryName,
                                QString& error);
// The name the old installation is parked under, in its folder, on its way to the trash.
inline constexpr char parkedBundleName[] = "PLXTmp.app";
// The copy of an update being put beside the installation, in the installation's folder.
inline constexpr char stagedBundleName[] = "PLXNew.app";
// The file a staged copy holds once it is whole; it stays in the new installation until the old one is gone.
inline constexpr char stagedCompleteMark[] = ".PLXUpdateComplete";
// Finishes or undoes an installation that was cut off (by a kill or a crash) in the installation's folder:
// a swapped new installation is finished, an unfinished copy removed, a parked one put back. Run at start
// and before every update; does nothing while another process installs there.
void recoverInterruptedInstall(QString const& installedBundle);
void releaseFromQuarrantine(QString const& path);
// The option of removeXAttr that acts on a symbolic link itself.
constexpr int noFollowLinks = 1;
int removeXAttr(char const* name, QString const& path, int options);
// Copies the relaunch tool into a new private folder; the copy's path, or empty.
QString copyRelaunchTool(QString const& toolSource);
// Starts the relaunch tool with the program and this process's id, without waiting; false when the tool
// could not be started.
bool launchAppBundle(QString const& relaunchTool, QString const& program);
bool moveCurrentBundleToTrash(QString const& bundlePath);
bool moveNewBundleToDir(QString const& bundlePath, QString const& destinationFolder);

} // namespace UpdateInstaller
