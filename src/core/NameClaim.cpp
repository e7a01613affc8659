#include "core/NameClaim.h"

#include "core/MediaHelpers.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString NameClaim::claimFile(QString const& path)
{
    return MediaHelpers::hiddenPathBeside(path, QStringLiteral(".claim"));
}

std::unique_ptr<NameClaim> NameClaim::take(QString const& path, Outcome& outcome)
{
    QString const file = claimFile(path);
    QByteArray const name = QFile::encodeName(file);
    // A holder that lets go removes the file before it unlocks it: one locked after that is no longer the
    // claim, and the open starts again.
    for (int tries = 0; tries < 16; ++tries) {
        int const descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            outcome = Outcome::Failed;
            return {};
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            int const error = errno;
            ::close(descriptor);
            outcome = error == EWOULDBLOCK ? Outcome::Held : Outcome::Failed;
            return {};
        }
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(descriptor, &opened) != 0 || ::stat(name.constData(), &named) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            ::close(descriptor);
            continue;
        }
        // Every holder writes its process number: a file with one and no lock was left by an ended run.
        outcome = opened.st_size > 0 ? Outcome::TakenOver : Outcome::Claimed;
        QByteArray const holder = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(descriptor, 0) != 0 ||
            ::pwrite(descriptor, holder.constData(), std::size_t(holder.size()), 0) != holder.size()) {
            ::unlink(name.constData());
            ::close(descriptor);
            outcome = Outcome::Failed;
            return {};
        }
        return std::unique_ptr<NameClaim>(new NameClaim(descriptor, file));
    }
    outcome = Outcome::Failed;
    return {};
}

NameClaim::NameClaim(int descriptor, QString file) : mDescriptor(descriptor), mFile(std::move(file)) {}

NameClaim::~NameClaim()
{
    ::unlink(QFile::encodeName(mFile).constData());
    ::close(mDescriptor);
}
