// Runs a writer where writes fail as on a full disk: inside a private 1 MiB tmpfs filled to the brim, or
// under a file-size limit. The writer and its checks run in a child process (the mount lives in its own
// namespace); the child's exit code carries the outcome.
#pragma once

#include <functional>
#include <string>

namespace exporttest {

enum class FailingDisk
{
    FullTmpfs,
    FileSizeLimit
};

// The exit code of `body`, run in a child; for FullTmpfs `folder` is a fresh private tmpfs there. 77 when
// the child could not mount it (no rights), -1 when it died.
int runOnFailingDisk(FailingDisk kind, std::string const& folder, std::function<int()> const& body);

// Called by the body once its old files are in place: from now on writes in `folder` fail.
void startFailing(FailingDisk kind, std::string const& folder);

} // namespace exporttest
