/*
 * Runs a writer in a forked child whose disk fails, and reports the outcome as an exit code.
 * runOnFailingDisk prepares the child and runs the body, which calls startFailing once its old
 * files are written; failedSaveKeepsOld is such a body.
 */
#include "support/FailingDisk.h"
#include "support/QuietFork.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pellix::test {
namespace {

// Fills the folder's file system until a write fails.
void fill(std::string const& folder)
{
    int const fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    static char const block[4096] = {};
    // A write that only partly fits still returns more than zero, so the loop ends at the first
    // one that stores nothing.
    while (::write(fd, block, sizeof block) > 0) {
    }
    // The last partial block too.
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);
}

} // namespace

void startFailing(FailingDisk kind, std::string const& folder)
{
    if (kind == FailingDisk::FullTmpfs) {
        fill(folder);
        return;
    }
    // By default this signal kills the process; ignored, it lets the write fail with an error
    // instead. The limit of 64 bytes holds for every file the child writes, so shorter content
    // would still be saved.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit const limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

int runOnFailingDisk(FailingDisk kind, std::string const& folder, std::function<int()> const& body,
                     char const* size)
{
    pid_t const child = quietFork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (kind == FailingDisk::FullTmpfs) {
            // The private remount keeps the tmpfs from spreading to the parent's namespace.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0)
                ::_exit(77);
        }
        int const code = body();
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int failedSaveKeepsOld(FailingDisk kind, std::string const& folder, QByteArray const& old,
                       std::function<bool(QString const&)> const& save, QStringList const& mayStay)
{
    QString const dir = QString::fromStdString(folder);
    QString const existing = dir + "/existing";
    {
        // The scope closes the file, and so flushes it, before writes begin to fail.
        QFile file(existing);
        if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size())
            return OldFileNotWritten;
    }
    startFailing(kind, folder);
    if (save(dir + "/new") || save(existing))
        return SaveSucceeded;
    if (QFile::exists(dir + "/new"))
        return NewFileLeft;
    QFile file(existing);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != old)
        return OldFileChanged;
    QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (QString const& name : mayStay)
        left.removeAll(name);
    // entryList sorts by name, so "existing" comes before "filler".
    QStringList const expected =
        kind == FailingDisk::FullTmpfs ? QStringList{"existing", "filler"} : QStringList{"existing"};
    return left == expected ? SaveHeld : TemporaryLeft;
}

} // namespace pellix::test
