/*
 * Runs the media, file system and mount helpers against real files in temporary folders and checks
 * both the result and what is left on disk. Several tests follow the way a file is written beside
 * its target: createFileBeside gives an open descriptor and a temporary path, the file counts as
 * held while that descriptor is open, and commitFileBeside brings it to the target's name.
 * Clearing runs may take only files that nobody holds. System inputs such as the mount table and
 * os-release are written by the tests, so the expected values do not depend on the machine.
 */
#include "core/MediaHelpers.h"
#include "core/FileSystemQuery.h"
#include "core/ScopedEnvironment.h"
#include "platform/os/FSErrorMessage.h"
#include "platform/os/ListPaths.h"
#include "platform/os/MacMediaMountManager.h"
#include "platform/os/MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Replaces what the file held before. The ASSERT leaves only this helper: the test is marked
// failed, but its caller goes on.
void writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns a marker text when the file cannot be opened, so a file that is gone is not mistaken for
// an empty one.
QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(MediaHelpersTest, CopyReplacesTheDestinationAndRefusesItself)
{
    QTemporaryDir dir;
    QString const a = dir.filePath("a.cube"), b = dir.filePath("b.cube");
    writeFile(a, "new");
    writeFile(b, "old");
    QString error;
    EXPECT_TRUE(MediaHelpers::copyFile(a, b, error)) << error.toStdString();
    EXPECT_EQ(readFile(b), "new");

    EXPECT_FALSE(MediaHelpers::copyFile(a, a, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(a), "new");
    // Hidden files are listed too, so a temporary file left by either copy would make the count 3.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(MediaHelpersTest, FailedCopyKeepsTheOldDestination)
{
    QTemporaryDir dir;
    QString const b = dir.filePath("b.cube");
    writeFile(b, "old");
    QString error;
    EXPECT_FALSE(MediaHelpers::copyFile(dir.filePath("missing"), b, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(b), "old");
    // A folder as source cannot be read as a file: nothing half-written stays behind.
    QDir(dir.path()).mkdir("folder");
    EXPECT_FALSE(MediaHelpers::copyFile(dir.filePath("folder"), b, error));
    EXPECT_EQ(readFile(b), "old");
    // Only b.cube counts here, as the filter leaves out the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(MediaHelpersTest, MoveTrashAndDelete)
{
    QTemporaryDir dir;
    QString error;
    writeFile(dir.filePath("m"), "x");
    EXPECT_TRUE(MediaHelpers::moveFile(dir.filePath("m"), dir.filePath("n"), error));
    // The source went away with the move just before, so the error is the system's text for a file
    // that does not exist.
    EXPECT_FALSE(MediaHelpers::moveFile(dir.filePath("m"), dir.filePath("o"), error));
    EXPECT_EQ(error.toStdString(), "No such file or directory");

    EXPECT_FALSE(MediaHelpers::moveToTrash(dir.filePath("nothing"), error));
    EXPECT_EQ(error, "Not a valid path");

    QDir(dir.path()).mkpath("tree/sub");
    writeFile(dir.filePath("tree/sub/f"), "x");
    EXPECT_TRUE(MediaHelpers::deleteRecursive(dir.filePath("tree")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("tree")));
    // The tree is already gone, and deleting nothing is reported as false rather than as success.
    EXPECT_FALSE(MediaHelpers::deleteRecursive(dir.filePath("tree")));
    EXPECT_TRUE(MediaHelpers::isBootVolume("/"));
    // A doubled slash still means the root, while an empty path does not.
    EXPECT_TRUE(MediaHelpers::isBootVolume("//"));
    EXPECT_FALSE(MediaHelpers::isBootVolume("/media/u/CARD"));
    EXPECT_FALSE(MediaHelpers::isBootVolume(""));
    EXPECT_FALSE(MediaHelpers::eject(dir.filePath("nothing")));
    EXPECT_FALSE(MediaHelpers::getVolumeIcon("/").isEmpty());
}

TEST(MediaHelpersTest, TrashGoesToTheFreedesktopTrash)
{
    QTemporaryDir home;
    ScopedEnvironment environment;
    // Both variables must be set before the call, so that the trash is the one under this folder
    // and not the user's own. The clip lies in the same folder, hence on the same file system as
    // that trash.
    environment.set("XDG_DATA_HOME", home.filePath("data").toUtf8());
    environment.set("HOME", home.path().toUtf8());
    QString const file = home.filePath("clip.k7q");
    writeFile(file, "x");
    QString error;
    ASSERT_TRUE(MediaHelpers::moveToTrash(file, error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(home.filePath("data/Trash/files/clip.k7q")));
}

// A failed write is told in words from the error the call left, with the folder's own state first: a full
// disk names the room needed and free, as the updater's text does.
TEST(MediaHelpersTest, AWriteFailureIsToldInWords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const folder = dir.path();
    qint64 const mb = 1024 * 1024;
    // The error number, the bytes needed and the bytes free go in; the whole sentence is compared.
    // Rows where room plays no part pass -1 as free.
    struct Case
    {
        int error;
        qint64 needed;
        qint64 free;
        QString said;
    };
    // Sizes use steps of 1024: half a megabyte is 524288 bytes and reads 512.0 KB. In the last row
    // 1 byte is needed and 10 MB are free, so room explains nothing and the system's text for EIO
    // is used.
    for (Case const& c :
         {Case{EROFS, 0, -1, QStringLiteral("the folder %1 is on a read-only disk").arg(folder)},
          Case{EACCES, 0, -1, QStringLiteral("you have no permission to write in the folder %1").arg(folder)},
          Case{ENOSPC, 3 * mb, mb / 2,
               QStringLiteral(
                   "there is not enough space on the disk of %1: the file needs 3.0 MB, 512.0 KB are free")
                   .arg(folder)},
          // No error number, but the room tells.
          Case{0, 12 * mb, 2 * mb,
               QStringLiteral(
                   "there is not enough space on the disk of %1: the file needs 12.0 MB, 2.0 MB are free")
                   .arg(folder)},
          Case{EIO, 1, 10 * mb, QStringLiteral("Input/output error")}}) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(
            MediaHelpers::writeFailureReason(folder, c.error, c.needed, QStringLiteral("the file"), c.free),
            c.said);
    }
    // The folder's absence is told before anything else, although 1 byte would easily fit in the 1
    // MB given as free.
    EXPECT_EQ(MediaHelpers::writeFailureReason(folder + "/gone", ENOENT, 1, QStringLiteral("the file"), mb),
              QStringLiteral("the folder %1/gone does not exist").arg(folder));
}

// The files a killed writer left beside a target: only those of that target that no process holds, and
// never a FIFO that happens to bear such a name, which would hold the caller for good.
// Small sizes keep their own unit, and two sizes that would round alike get the decimals that tell them
// apart: "0.0 MB needed, 0.0 MB free" told the user nothing.
TEST(MediaHelpersTest, TheRoomNeededAndFreeReadApartAtAnySize)
{
    qint64 const kb = 1024;
    qint64 const mb = kb * kb;
    struct Case
    {
        qint64 needed;
        qint64 free;
        char const* said;
    };
    // 2 MB + 1 KB is 2.00098 MB, so one decimal would show 2.0 twice and three decimals give 2.001
    // and 2.000. 1 MB + 10 bytes still reads 1.000 with three decimals, so both sizes fall back to
    // bytes. Sizes that already differ keep one decimal and their own unit, as in 800.0 KB and
    // 12.0 KB.
    for (Case const& c :
         {Case{200, 0, "200 bytes, 0 bytes"}, Case{1, 0, "1 byte, 0 bytes"},
          Case{3 * kb / 2, 100, "1.5 KB, 100 bytes"}, Case{800 * kb, 12 * kb, "800.0 KB, 12.0 KB"},
          Case{2 * mb + kb, 2 * mb, "2.001 MB, 2.000 MB"}, Case{mb + 10, mb, "1048586 bytes, 1048576 bytes"},
          Case{40 * mb, 3 * mb / 2, "40.0 MB, 1.5 MB"}}) {
        SCOPED_TRACE(c.said);
        // The pair of sizes fills one gap in the sentence: "the file needs 200 bytes, 0 bytes are
        // free".
        EXPECT_EQ(
            MediaHelpers::notEnoughSpace(QStringLiteral("/d"), c.needed, QStringLiteral("the file"), c.free),
            QStringLiteral("there is not enough space on the disk of /d: the file needs %1 are free")
                .arg(QString::fromLatin1(c.said)));
    }
}

TEST(MediaHelpersTest, UnheldFilesBesideATargetLeaveOutHeldOnesOthersAndFifos)
{
    QTemporaryDir dir;
    QString const target = dir.filePath(QStringLiteral("P.plx"));
    QString const infix = QStringLiteral(".saving-");
    QString left;
    ::close(MediaHelpers::createFileBeside(target, infix, left)); // its writer ended
    QString held;
    // This descriptor stays open until the check is over, which is what keeps the file held.
    int const holding = MediaHelpers::createFileBeside(target, infix, held);
    ASSERT_GE(holding, 0);
    QString other;
    ::close(MediaHelpers::createFileBeside(dir.filePath(QStringLiteral("Q.plx")), infix, other));
    // The FIFO's name has the same shape as a leftover of P.plx, so only its kind can rule it out.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral(".P.plx.saving-0f1f0f1f"))).constData(), 0600),
        0);

    // Shared with the thread by value: if the call hangs, the test ends while the detached thread
    // still runs, and references to its locals would dangle.
    auto const found = std::make_shared<QStringList>();
    auto const done = std::make_shared<std::atomic<bool>>(false);
    std::thread([=] {
        *found = MediaHelpers::unheldFilesBeside(target, infix);
        // Stored after the result is written, so once the test sees true it can read the list
        // without a race.
        done->store(true);
    }).detach();
    // Waits at least 60 seconds, 6000 times 10 ms, before giving up. Joining the thread instead
    // would hang the whole run if the FIFO blocked it.
    for (int i = 0; i < 6000 && !done->load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(done->load()) << "held by a FIFO";
    // Only the file whose descriptor was closed is left: the held one, the one of Q.plx and the
    // FIFO are not listed.
    EXPECT_EQ(*found, QStringList{left});
    ::close(holding);
}

// Runs writing frames into one folder, others clearing what killed runs left meanwhile: a file still being
// made or committed is never taken for a leftover, and every frame lands whole. More writers than CPUs, so
// that some are held between the steps of making and committing a file. Only a file system that makes
// unnamed files lets a file be locked before any clearing run can see it: elsewhere one may be taken in
// that moment, and its writer makes it again.
TEST(MediaHelpersTest, AClearingRunNeverTakesAFileAnotherRunIsWriting)
{
    QTemporaryDir dir;
    QString const infix = QStringLiteral(".part-");
    // Asks the file system for an unnamed file just to learn whether it can make one. The answer
    // decides whether the count of removed files is checked at the end.
    int const unnamed =
        ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    bool const unseenTillLocked = unnamed >= 0;
    if (unnamed >= 0)
        ::close(unnamed);
    std::atomic<bool> writing{true};
    std::atomic<int> removed{0};
    std::vector<std::thread> clearing;
    for (int c = 0; c < 2; ++c)
        clearing.emplace_back([&] {
            // The predicate says true to every path, so names spare nothing and only being held
            // protects a file.
            while (writing.load())
                removed += MediaHelpers::removeStaleFilesBeside(dir.path(), infix,
                                                                [](QString const&) { return true; });
        });
    // hardware_concurrency may return 0 when the number is not known; the lower bound of 8 covers
    // that as well as small machines.
    int const writers = std::max(8, 2 * int(std::thread::hardware_concurrency()));
    int constexpr frames = 200;
    std::mutex mutex;
    QStringList failed;
    std::vector<std::thread> running;
    for (int w = 0; w < writers; ++w)
        running.emplace_back([&, w] {
            QByteArray const frame(4096, char('a' + w % 26));
            for (int n = 0; n < frames; ++n) {
                // Writer and frame number make each target unique, such as A003.0000017.tif, so
                // writers never compete for a target and a lost frame can only come from the
                // temporary files.
                QString const target = dir.filePath(QStringLiteral("A%1.%2.tif")
                                                        .arg(w, 3, 10, QLatin1Char('0'))
                                                        .arg(n, 7, 10, QLatin1Char('0')));
                QString temporary;
                int const fd = MediaHelpers::createFileBeside(target, infix, temporary);
                // errno is saved at once, before a later call can change it.
                int error = fd < 0 ? errno : 0;
                if (fd >= 0) {
                    error =
                        ::write(fd, frame.constData(), std::size_t(frame.size())) == frame.size() ? 0 : errno;
                    // After a full write the descriptor is handed to commitFileBeside and not
                    // closed here; after a failed write this loop closes it.
                    if (error == 0)
                        error = MediaHelpers::commitFileBeside(fd, temporary, target);
                    else
                        ::close(fd);
                }
                // The size is checked even when no error was reported, which catches a frame that
                // is absent or short at its final name.
                if (error != 0 || QFileInfo(target).size() != frame.size()) {
                    // All writers add to the same list, and QStringList does not lock by itself.
                    std::lock_guard<std::mutex> lock(mutex);
                    failed << QFileInfo(target).fileName() + QStringLiteral(": ") +
                                  QString::fromLocal8Bit(std::strerror(error));
                }
            }
        });
    for (std::thread& t : running)
        t.join();
    // Cleared only after the writers are joined, so the clearing runs stay active for as long as
    // frames are written.
    writing.store(false);
    for (std::thread& t : clearing)
        t.join();
    EXPECT_TRUE(failed.isEmpty()) << failed.size() << " frames lost, first " << failed.value(0).toStdString();
    if (unseenTillLocked) {
        EXPECT_EQ(removed.load(), 0);
    }
    // Hidden files count too, so a temporary file left behind shows up as one too many: 8 writers
    // must leave exactly 1600 files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), writers * frames);
}

// Beside a target whose name leaves no room for the infix and the random characters, the name is cut to
// fit and still tells its target from another with the same start.
TEST(MediaHelpersTest, FilesBesideALongNameFitTheFileSystemAndKeepTheirTarget)
{
    QTemporaryDir dir;
    QString const infix = QStringLiteral(".saving-");
    // The name has 245 bytes. A leading dot and the 8 bytes of the infix make 254, which leaves a
    // single byte for the random part under the limit of 255.
    QString const first = dir.filePath(QString(240, QLatin1Char('a')) + QStringLiteral("1.plx"));
    QString const second = dir.filePath(QString(240, QLatin1Char('a')) + QStringLiteral("2.plx"));
    QString made;
    int const fd = MediaHelpers::createFileBeside(first, infix, made);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    // The limit is in bytes of the encoded name, not in characters.
    EXPECT_LE(QFile::encodeName(QFileInfo(made).fileName()).size(), 255);
    EXPECT_EQ(MediaHelpers::unheldFilesBeside(first, infix), QStringList{made});
    // The two targets differ only in their 241st character, which a plain cut of the name could
    // lose.
    EXPECT_TRUE(MediaHelpers::unheldFilesBeside(second, infix).isEmpty());

    QString none;
    // Reset first, so that a value left by an earlier call cannot satisfy the check below.
    errno = 0;
    // At 256 bytes the target's own name is too long, so no file is made for it and the path stays
    // empty.
    EXPECT_EQ(MediaHelpers::createFileBeside(dir.filePath(QString(256, QLatin1Char('b'))), infix, none), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_TRUE(none.isEmpty());
}

TEST(FSErrorMessageTest, KnownAndFallbackTexts)
{
    // Codes without a text of their own, 0 among them, are reported by number.
    EXPECT_EQ(getFSErrorMessage(0), "Unknown error (Code: 0)");
    EXPECT_EQ(getFSErrorMessage(-9999), "Unknown error (Code: -9999)");
    EXPECT_EQ(getFSErrorMessage(-43), "File or directory not found; incomplete pathname");
    EXPECT_EQ(getFSErrorMessage(-5039), "File ID not found");
    EXPECT_EQ(getFSErrorMessage(-1300), getFSErrorMessage(-5034));
    EXPECT_EQ(getFSErrorMessage(-5063), "Attempt to log on to a server running on the same machine");
}

TEST(FileSystemQueryTest, VolumeFactsOfTheTemporaryFolder)
{
    QTemporaryDir dir;
    // This file is never created: both queries have to answer for a path that does not exist yet,
    // from the folder around it.
    QString const inside = dir.filePath("x");
    EXPECT_FALSE(FileSystemQuery::getFileSystemType(inside).isEmpty());
    struct statvfs s;
    ASSERT_EQ(::statvfs(dir.path().toUtf8().constData(), &s), 0);
    // Widened before multiplying so the product cannot overflow 32 bits; the shift turns bytes
    // into KB: 4096 * 1000 >> 10 is 4000.
    uint64_t const expected = (uint64_t(s.f_frsize) * s.f_bavail) >> 10;
    uint64_t const free = FileSystemQuery::getFreeVolumeSpace(inside);
    // Other processes may write between the two readings, so 1 percent plus 1024 KB of difference
    // is allowed.
    EXPECT_NEAR(double(free), double(expected), double(expected) * 0.01 + 1024);
    EXPECT_EQ(FileSystemQuery::getFreeVolumeSpace(""), 0u);

    QString const release = dir.filePath("os-release");
    writeFile(release, "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
    // The quotes around a value are not part of it, and a key that is not there gives an empty
    // string.
    EXPECT_EQ(FileSystemQuery::osReleaseValue("VERSION_ID", release), "12");
    EXPECT_EQ(FileSystemQuery::osReleaseValue("NAME", release), "Debian GNU/Linux");
    EXPECT_EQ(FileSystemQuery::osReleaseValue("MISSING", release), "");
}

TEST(ListPathsTest, MatchesExtensionsInOneFolderLevel)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("A001.k7q"), "");
    writeFile(dir.filePath("B.cl"), "");
    // A folder with a matching extension, to show that only files are listed.
    QDir(dir.path()).mkpath("sub.k7q");
    QDir(dir.path()).mkpath("deep");
    writeFile(dir.filePath("deep/C.k7q"), "");
    std::string const folder = dir.path().toStdString();
    // The last argument asks for an exact match of case: ".K7Q" finds nothing with true and
    // A001.k7q with false.
    EXPECT_TRUE(zarn::os::listPaths(folder, ".K7Q", true).empty());
    auto const found = zarn::os::listPaths(folder, ".K7Q", false);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].filename().string(), "A001.k7q");
    EXPECT_TRUE(zarn::os::listPaths(folder + "/missing", ".cl", true).empty());
    // B.cl comes before A001.k7q, so the result follows the order of the request and is not sorted
    // by name.
    auto const both = zarn::os::listPaths(std::vector<std::string>{folder, folder + "/deep"},
                                          std::vector<std::string>{".cl", ".k7q"}, true);
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(both[0].filename().string(), "B.cl");
    EXPECT_EQ(both[2].filename().string(), "C.k7q");
    // A folder that does not exist gives an empty list, but a file in the place of a folder
    // throws.
    EXPECT_THROW(zarn::os::listPaths(dir.filePath("B.cl").toStdString(), ".cl", true), std::exception);
}

TEST(MacMediaMountManagerTest, ReportsEachMountThatDisappears)
{
    QTemporaryDir dir;
    QString const table = dir.filePath("mounts");
    // Mount tables write a space as the octal escape \040, so this mount point is "/media/u/CARD
    // A".
    writeFile(table, "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/u/CARD\\040A vfat rw 0 0\n"
                     "/dev/sdc1 /media/u/B exfat rw 0 0\n");
    zarn::os::MountEntry entry;
    // The root entry covers this path as well; the deeper mount point has to win.
    ASSERT_TRUE(zarn::os::findMountFor("/media/u/CARD A/clip.k7q", entry, table));
    EXPECT_EQ(entry.type, "vfat");
    EXPECT_EQ(entry.device, "/dev/sdb1");

    // Built while all three mounts are listed, since it can only report a mount it has known
    // before.
    MacMediaMountManager manager(table);
    QStringList unmounted;
    manager.connect([&](QString const& path) { unmounted << path; });
    writeFile(table, "/dev/sda1 / ext4 rw 0 0\n");
    // Called directly, so the test need not wait for the system to announce a change.
    manager.listener()->onMountsChanged();
    // The paths come sorted, not in table order, where the CARD line stood first.
    EXPECT_EQ(unmounted, (QStringList{"/media/u/B", "/media/u/CARD A"}));
    // The table is unchanged since the last call, so nothing is reported twice.
    manager.listener()->onMountsChanged();
    EXPECT_EQ(unmounted.size(), 2);
}

} // namespace
