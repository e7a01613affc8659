// Runs a writer where writes fail as on a full disk: inside a private 1 MiB tmpfs filled to the brim, or
// under a file-size limit. The writer and its checks run in a child process (the mount lives in its own
// namespace); the child's exit code carries the outcome.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace pellix::test {

enum class FailingDisk
{
    FullTmpfs,
    FileSizeLimit
};

// The exit code of `body`, run in a child; for FullTmpfs `folder` is a fresh private tmpfs of `size` bytes
// there ("1m", "20m"). 77 when the child could not mount it (no rights), -1 when it died.
int runOnFailingDisk(FailingDisk kind, std::string const& folder, std::function<int()> const& body,
                     char const* size = "1m");

// Called by the body once its old files are in place: from now on writes in `folder` fail.
void startFailing(FailingDisk kind, std::string const& folder);

// Exit codes of a child running failedSaveKeepsOld: 0 all held, otherwise the first check that failed.
enum FailedSaveOutcome
{
    SaveHeld = 0,
    OldFileNotWritten = 2,
    SaveSucceeded = 10,
    NewFileLeft = 11,
    OldFileChanged = 12,
    TemporaryLeft = 13
};

// Run inside runOnFailingDisk: puts `old` in `folder`/"existing", starts failing, then calls `save` for a
// new file and over the old one. Both must fail, leave no new file and no temporary one, and keep `old`;
// of the other files only those in `mayStay` (a backup the saver keeps on purpose) may be there.
int failedSaveKeepsOld(FailingDisk kind, std::string const& folder, QByteArray const& old,
                       std::function<bool(QString const&)> const& save, QStringList const& mayStay = {});

} // namespace pellix::test
