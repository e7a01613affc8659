/*
 * Checks how a downloaded update is verified, unpacked, copied beside the installed program and
 * swapped in, and what is left when that is refused, killed or runs out of disk space. The fixture
 * builds a small installation and signs archives with a key of its own, all inside a temporary
 * folder. The heavier tests run the installer in forked children, so that it can be killed or
 * limited without harm to the test process, and then start the installed program to see whether it
 * is whole. The last tests cover the helper that restarts the program after an update.
 */
#include "prefs/update/UpdateInstaller.h"

#include "core/WidgetApplication.h"
#include "core/ZarnZipFile.h"
#include "prefs/LogCapture.h"
#include "prefs/UpdateTestSettings.h"
#include "support/FailingDisk.h"
#include "support/QuietFork.h"
#include "support/SigningKey.h"
#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using pellix::test::readFile;
using pellix::test::writeFile;

namespace {

// Holds an old installation in apps/Pellix and an empty downloads folder. Tests put an archive
// into downloads, call install, and compare the installation with what it was before.
class UpdateInstallerTest : public ::testing::Test
{
public:
    UpdateInstallerTest() : settings(dir.file("prefs.ini"))
    {
        testapplication::shared<QCoreApplication>("test_prefs_update");
        // This is the running version that offers are measured against: 60.25 counts as newer,
        // 60.24 does not.
        QCoreApplication::setApplicationVersion("60.24");
        // The replaced installation goes to the trash in the home folder, so home has to point
        // into the temporary folder before anything is installed.
        dir.redirectHome();
        // The installer checks signatures with this public key, so archives signed with the
        // fixture's own key pass.
        UpdateTestSettings::setSigningKey(key.publicKeyBase64());
        fs::create_directories(installed + "/bin");
        writeFile(installed + "/old.txt", "old");
        writeFile(installed + "/bin/prog", "old program");
        fs::create_directories(downloads);
    }

    // A signed archive of the entries (name, bytes).
    void makeArchive(std::vector<std::pair<QString, std::string>> const& entries, bool sign = true)
    {
        ZarnZipFile zip(QString::fromStdString(archive), ZarnZipFile::OpenMode::CreateNew);
        for (auto const& [name, data] : entries)
            zip.AddFile(QByteArray::fromStdString(data), name);
        // The archive is closed before it is signed: closing writes the zip's directory at the end
        // of the file, and the signature has to cover those bytes.
        ASSERT_TRUE(zip.close());
        if (sign)
            key.signFile(archive);
    }

    // Offers the fixture's archive as version 61.0 unless told otherwise. An archive therefore
    // needs a VERSION entry of 61.0 to get through with the default.
    bool install(QString& error, QString const& offered = "61.0")
    {
        return UpdateInstaller::installAppBundle(QString::fromStdString(archive), QString::fromStdString(archive + ".sig"),
                                                 offered, QString::fromStdString(installed), QString(), error);
    }

    void expectUntouched()
    {
        EXPECT_EQ(readFile(installed + "/old.txt"), "old");
        EXPECT_FALSE(fs::exists(installed + "/new.txt"));
        EXPECT_FALSE(fs::exists(dir.file("apps/PLXTmp.app")));
        // An entry named "../../x" would land here if it were unpacked in a folder directly below
        // downloads.
        EXPECT_FALSE(fs::exists(dir.file("x")));
        // The unpacked copy never stays behind.
        std::vector<std::string> left;
        for (auto const& item : fs::directory_iterator(downloads))
            left.push_back(item.path().filename().string());
        std::sort(left.begin(), left.end());
        // Either name may be absent, because the case of an unsigned archive has no signature
        // file.
        for (auto const& name : left)
            EXPECT_TRUE(name == "Pellix.zip" || name == "Pellix.zip.sig") << name;
    }

    // Declared first because the settings file and the three paths below are built from it, and
    // members are initialised in the order of declaration.
    pellix::test::TempDir dir;
    UpdateTestSettings settings;
    pellix::test::SigningKey key;
    std::string const installed = dir.file("apps/Pellix");
    std::string const downloads = dir.file("downloads");
    std::string const archive = downloads + "/Pellix.zip";
};

} // namespace

TEST_F(UpdateInstallerTest, ASignedArchiveReplacesTheInstalledFolderAndTheOldGoesToTheTrash)
{
    // This version record ends with a line break while other tests write it without one; both
    // forms are accepted.
    makeArchive({{"Pellix/VERSION", "61.0\n"}, {"Pellix/new.txt", "new"}, {"Pellix/bin/prog", "new program"}});
    QString error;
    ASSERT_TRUE(install(error)) << error.toStdString();
    EXPECT_EQ(readFile(installed + "/new.txt"), "new");
    EXPECT_EQ(readFile(installed + "/bin/prog"), "new program");
    EXPECT_FALSE(fs::exists(installed + "/old.txt"));
    EXPECT_FALSE(fs::exists(dir.file("apps/PLXTmp.app")));
    // The old folder is moved aside as PLXTmp.app before it is thrown away, so it appears in the
    // trash under that name rather than as Pellix.
    std::string const trashed = dir.file("home/.local/share/Trash/files/PLXTmp.app/old.txt");
    EXPECT_EQ(readFile(trashed), "old");
    std::vector<std::string> left;
    for (auto const& item : fs::directory_iterator(downloads))
        left.push_back(item.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Pellix.zip", "Pellix.zip.sig"}));
}

TEST_F(UpdateInstallerTest, RefusedArchivesChangeNothingAndSayWhy)
{
    struct Case
    {
        char const* what;
        std::function<void(UpdateInstallerTest&)> make;
        char const* message;
    };
    // Several archives break more than one rule, so the messages also fix the order of the checks.
    // The one with Other/new.txt has no version record either, yet the folder name is what gets
    // reported.
    std::vector<Case> const cases = {
        {"flipped byte",
         [](UpdateInstallerTest& t) {
             t.makeArchive({{"Pellix/new.txt", "new"}});
             std::string data = readFile(t.archive);
             // The first "new" in the file is part of the entry's name in its zip header. Flipping
             // the lowest bit of the next letter turns "e" into "d", which changes the content but
             // not the length, after the signature was made.
             data[data.find("new") + 1] ^= 1;
             writeFile(t.archive, data);
         },
         "The download's signature does not match, so it was not installed."},
        {"missing signature", [](UpdateInstallerTest& t) { t.makeArchive({{"Pellix/new.txt", "new"}}, false); },
         "The download is not signed, so it was not installed."},
        {"another folder name", [](UpdateInstallerTest& t) { t.makeArchive({{"Other/new.txt", "new"}}); },
         "The update does not hold Pellix."},
        {"older version record",
         [](UpdateInstallerTest& t) { t.makeArchive({{"Pellix/VERSION", "59.2"}, {"Pellix/new.txt", "new"}}); },
         "The update holds version 59.2, not the version 61.0 it was offered as, so it was not installed."},
        {"no version record", [](UpdateInstallerTest& t) { t.makeArchive({{"Pellix/new.txt", "new"}}); },
         "The update does not say which version it holds, so it was not installed."},
        {"entry leaving the folder",
         [](UpdateInstallerTest& t) { t.makeArchive({{"Pellix/new.txt", "new"}, {"../../x", "evil"}}); },
         "The update could not be unpacked."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The signature of the previous case would otherwise still lie there, and the unsigned
        // case would be refused for a mismatch instead of a missing signature.
        fs::remove(archive + ".sig");
        c.make(*this);
        QString error;
        EXPECT_FALSE(install(error));
        EXPECT_EQ(error.toStdString(), c.message);
        expectUntouched();
    }
}

// A signature covers the bytes, not the version: an old package signed long ago is still correctly signed.
TEST_F(UpdateInstallerTest, AnOfferNotNewerThanTheRunningVersionIsRefused)
{
    // 59.99 has the larger second number but the smaller first one, so it is older than 60.24.
    for (char const* offered : {"60.24", "59.99", "60.2", ""}) {
        SCOPED_TRACE(offered);
        fs::remove(archive + ".sig");
        // The record inside agrees with the offer, so a mismatch between the two cannot be the
        // reason for the refusal.
        makeArchive({{"Pellix/VERSION", offered}, {"Pellix/new.txt", "new"}});
        LogCapture log;
        QString error;
        EXPECT_FALSE(install(error, offered));
        // An offer without a version is named "(none)" in the message, so that the sentence still
        // reads.
        EXPECT_EQ(error.toStdString(), "Version " + std::string(*offered ? offered : "(none)")
                                           + " is not newer than the running version 60.24, so it was not installed.");
        EXPECT_EQ(log.count("refused: Version", 1), 1);
        expectUntouched();
    }
    fs::remove(archive + ".sig");
    // One step above the running version is enough, which shows that the refusals above came from
    // the version alone.
    makeArchive({{"Pellix/VERSION", "60.25"}, {"Pellix/new.txt", "new"}});
    QString error;
    EXPECT_TRUE(install(error, "60.25")) << error.toStdString();
}

TEST_F(UpdateInstallerTest, AFolderTheUserMayNotWriteIsRefused)
{
    // File permissions do not hold the superuser back, so the refusal could not be brought about.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write everywhere";
    makeArchive({{"Pellix/VERSION", "61.0"}, {"Pellix/new.txt", "new"}});
    // Write permission is taken from the parent folder, because replacing the installation means
    // creating and renaming entries there.
    fs::permissions(dir.file("apps"), fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    QString error;
    // An EXPECT lets the test continue on failure, so the permissions are restored in either case
    // and the temporary folder can be cleaned up.
    EXPECT_FALSE(install(error));
    fs::permissions(dir.file("apps"), fs::perms::owner_all);
    EXPECT_EQ(log.count("is not writable", 1), 1);
    expectUntouched();
}

TEST_F(UpdateInstallerTest, ALeftoverParkingFolderStopsTheSwap)
{
    fs::create_directories(dir.file("apps/PLXTmp.app"));
    makeArchive({{"Pellix/VERSION", "61.0"}, {"Pellix/new.txt", "new"}});
    QString error;
    EXPECT_FALSE(install(error));
    // The full check for an untouched installation does not fit here: it demands that PLXTmp.app
    // is absent, and this test created it.
    EXPECT_EQ(readFile(installed + "/old.txt"), "old");
}

namespace {

// A release as a packaging script writes it with python's zipfile: the version record, a program whose entry
// holds permission bits and no file type, `files` small files and, when asked, one large one.
void writeRelease(std::string const& zip, char const* version, char const* said, int files,
                  int largeMegabytes, pellix::test::TempDir const& dir)
{
    // The program in the release prints its word just when VERSION lies beside it, so running it
    // tests more than its own file. The large file is made of random bytes, which do not compress,
    // so it takes about the same space in the archive as unpacked. The seed is fixed, so repeated
    // runs produce the same bytes.
    std::string const script = dir.file("release.py");
    writeFile(script, R"(import sys, zipfile, random
zip, version, said, files, large = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
def add(z, name, data, mode=0o644):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = mode << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    z.writestr(info, data)
random.seed(7)
with zipfile.ZipFile(zip, 'w') as z:
    add(z, 'Pellix/VERSION', version + '\n')
    add(z, 'Pellix/bin/prog', '#!/bin/sh\ntest -f "$(dirname "$0")/../VERSION" && echo ' + said + '\n', 0o755)
    for i in range(files):
        add(z, 'Pellix/share/part%04d.txt' % i, (said + ' %d\n' % i) * 64)
    if large:
        add(z, 'Pellix/lib/libbig.so', random.randbytes(large << 20))
)");
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + zip + "' " + version + " " + said + " " +
                           std::to_string(files) + " " + std::to_string(largeMegabytes))
                              .c_str()),
              0);
}

// What the installed program says when run: "old", "new", or empty when it does not run.
std::string runInstalled(std::string const& installed)
{
    // popen, not QProcess: it also serves in forked children.
    FILE* const program = ::popen(("'" + installed + "/bin/prog' 2>/dev/null").c_str(), "r");
    if (!program)
        return {};
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, program))
        said += buffer;
    int const status = ::pclose(program);
    // The script ends with an error when VERSION is missing, so half an installation gives an
    // empty answer here even if the program file itself is there.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    return said;
}

// Counts folders as well as files, and gives 0 for a folder that does not exist. Errors go into
// the code instead of being thrown, because the tree may be changing under another process; the
// count then ends early.
std::size_t filesBelow(std::string const& folder)
{
    std::error_code code;
    std::size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(folder, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code))
        ++count;
    return count;
}

} // namespace

// The installer is killed at points of its copy and swap: the installation runs after each kill, wholly old
// or wholly new, and what the kill left is finished or undone at the next start, leaving nothing beside the
// installation. An update over what a kill left goes through.
TEST_F(UpdateInstallerTest, AKillAtAnyPointLeavesAnInstallationThatRunsOldOrNew)
{
    // With 300 small files the old tree has 305 entries including its folders, and the new one 307
    // through lib and libbig.so.
    constexpr int files = 300;
    std::string const oldZip = dir.file("old.zip");
    writeRelease(oldZip, "60.24", "old", files, 0, dir);
    writeRelease(archive, "61.0", "new", files, 8, dir);
    key.signFile(archive);
    std::string const apps = dir.file("apps");
    std::string const staged = apps + "/" + UpdateInstaller::stagedBundleName;
    std::string const parked = apps + "/" + UpdateInstaller::parkedBundleName;
    std::string const mark = std::string("/") + UpdateInstaller::stagedCompleteMark;
    auto const freshOld = [&] {
        fs::remove_all(apps);
        fs::create_directories(apps);
        ASSERT_EQ(std::system(("cd '" + apps + "' && unzip -q '" + oldZip + "'").c_str()), 0);
        ASSERT_EQ(runInstalled(installed), "old");
    };
    // Looks at the start, the last small file and the large file, so a mixture of both releases is
    // noticed. The large file exists just in the new release, and part0299 is the last of the 300.
    auto const expectWhole = [&](std::string const& when) {
        SCOPED_TRACE(when);
        std::string const said = runInstalled(installed);
        ASSERT_TRUE(said == "old" || said == "new")
            << "the installation does not run: " << filesBelow(installed) << " files";
        EXPECT_EQ(readFile(installed + "/VERSION"), said == "new" ? "61.0\n" : "60.24\n");
        EXPECT_EQ(readFile(installed + "/share/part0299.txt").substr(0, 3), said);
        EXPECT_EQ(fs::exists(installed + "/lib/libbig.so"), said == "new");
    };
    auto const startInstaller = [&] {
        // The child leaves through _exit, which skips destructors and exit handlers. Otherwise it
        // would clean up the temporary folder that the parent is still using.
        pid_t const child = pellix::test::quietFork();
        if (child == 0) {
            QString error;
            ::_exit(install(error) ? 0 : 1);
        }
        return child;
    };

    // Where to kill: while the copy beside the installation grows, once it is marked whole, once the swap
    // happened, while the old one waits for the trash.
    struct Point
    {
        char const* what;
        std::function<bool()> reached;
    };
    std::size_t before = 0;
    // The count is captured by value because it ends with this call, while "before" is captured by
    // reference because it is measured anew for each point.
    auto const copied = [&](std::size_t count) {
        return [&, count] { return filesBelow(apps) >= before + count; };
    };
    std::vector<Point> const points = {
        {"1 file copied", copied(1)},
        {"60 files copied", copied(60)},
        {"150 files copied", copied(150)},
        {"250 files copied", copied(250)},
        {"all files copied", copied(files + 4)},
        {"staged copy marked whole", [&] { return fs::exists(staged + mark); }},
        {"swapped in", [&] { return fs::exists(installed + mark); }},
        {"old one parked", [&] { return fs::exists(parked); }},
    };
    int killedMidway = 0;
    for (Point const& point : points) {
        SCOPED_TRACE(point.what);
        freshOld();
        // Has to be measured before the child starts, since the child adds to the same folder.
        before = filesBelow(apps);
        pid_t const child = startInstaller();
        ASSERT_GT(child, 0);
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        bool ended = false;
        // Polls without sleeping, because some of these states last a very short time. While the
        // child runs, waitpid returns 0; once it has ended, it is reaped here and the loop stops.
        while (!point.reached() && !(ended = ::waitpid(child, &status, WNOHANG) == child) &&
               clock.elapsed() < 60000) {
        }
        // A child that has ended was already reaped, and its process number may belong to another
        // process by now, so just a running one is killed.
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            // Adds 1 when the signal ended the child and 0 when it finished by itself just before.
            killedMidway += WIFSIGNALED(status);
        }
        // Checked before any recovery, because the program has to run even in the state the kill
        // left.
        expectWhole("just after the kill");
        UpdateInstaller::recoverInterruptedInstall(QString::fromStdString(installed));
        expectWhole("after the next start");
        EXPECT_FALSE(fs::exists(staged));
        EXPECT_FALSE(fs::exists(parked));
        EXPECT_FALSE(fs::exists(installed + mark));
    }
    // Short states can be missed, so not all 8 points have to be hit. Fewer than 5 would mean that
    // the test mostly looked at finished installations.
    EXPECT_GE(killedMidway, 5) << "the kills came after the installation";

    freshOld();
    pid_t const child = startInstaller();
    ASSERT_GT(child, 0);
    QElapsedTimer clock;
    clock.start();
    // A count of 150 entries in the staged folder means the copy is about half made, since the
    // whole has 307. No recovery runs afterwards, so the next install has to cope with the remains
    // itself.
    while (filesBelow(staged) < 150 && clock.elapsed() < 60000) {
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    QString error;
    ASSERT_TRUE(install(error)) << error.toStdString();
    EXPECT_EQ(runInstalled(installed), "new");
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_FALSE(fs::exists(installed + mark));
}

// Every state a cut-off installation can leave, on file systems that exchange two names at once and on
// those that take two renames, and what the next start makes of it.
TEST_F(UpdateInstallerTest, RecoveryFinishesOrUndoesEveryStateACutLeaves)
{
    std::string const apps = dir.file("apps");
    std::string const staged = apps + "/" + UpdateInstaller::stagedBundleName;
    std::string const parked = apps + "/" + UpdateInstaller::parkedBundleName;
    std::string const mark = std::string("/") + UpdateInstaller::stagedCompleteMark;
    // Makes the smallest tree that recovery can tell apart: a file saying which release it is and,
    // if wanted, the mark of a finished copy.
    auto const tree = [](std::string const& at, char const* said, bool marked) {
        fs::create_directories(at + "/bin");
        writeFile(at + "/said.txt", said);
        if (marked)
            writeFile(at + "/" + UpdateInstaller::stagedCompleteMark, "");
    };
    struct Case
    {
        char const* what;
        std::function<void()> leave;
        char const* after;
    };
    // The expected results follow one rule: an installation in its place stays, even beside a
    // finished copy. If there is none, a staged copy with the mark moves in; without the mark, the
    // parked old one goes back.
    Case const cases[] = {
        {"copy half made",
         [&] {
             tree(installed, "old", false);
             tree(staged, "new", false);
         },
         "old"},
        {"copy whole, not swapped",
         [&] {
             tree(installed, "old", false);
             tree(staged, "new", true);
         },
         "old"},
        {"exchanged",
         [&] {
             tree(installed, "new", true);
             tree(staged, "old", false);
         },
         "new"},
        {"old one parked",
         [&] {
             tree(installed, "new", true);
             tree(parked, "old", false);
         },
         "new"},
        {"only the mark left", [&] { tree(installed, "new", true); }, "new"},
        {"moved aside, copy whole",
         [&] {
             tree(parked, "old", false);
             tree(staged, "new", true);
         },
         "new"},
        {"moved aside, copy half made",
         [&] {
             tree(parked, "old", false);
             tree(staged, "new", false);
         },
         "old"},
        {"moved aside, no copy", [&] { tree(parked, "old", false); }, "old"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case and also the tree the fixture made, so that a case holds
        // exactly what it sets up.
        fs::remove_all(apps);
        fs::create_directories(apps);
        c.leave();
        UpdateInstaller::recoverInterruptedInstall(QString::fromStdString(installed));
        EXPECT_EQ(readFile(installed + "/said.txt"), c.after);
        EXPECT_FALSE(fs::exists(installed + mark));
        EXPECT_FALSE(fs::exists(staged));
        EXPECT_FALSE(fs::exists(parked));
    }

    // While another process installs, its copy is left alone and a second installation is refused.
    fs::remove_all(apps);
    tree(installed, "old", false);
    tree(staged, "new", false);
    // The child sends one byte through this pipe after it has asked for the lock. Reading that
    // byte keeps the parent from testing before the folder is held.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child opens the apps folder itself and takes an exclusive lock on it, then sleeps. The
    // lock goes when its process ends, so killing it is enough to release the folder.
    pid_t const holder = pellix::test::quietFork();
    if (holder == 0) {
        ::flock(::open(apps.c_str(), O_RDONLY | O_DIRECTORY), LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(holder, 0);
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    UpdateInstaller::recoverInterruptedInstall(QString::fromStdString(installed));
    // The same state without the lock is the first case above, where recovery removes the staged
    // copy.
    EXPECT_TRUE(fs::exists(staged));
    makeArchive({{"Pellix/VERSION", "61.0"}, {"Pellix/new.txt", "new"}});
    QString error;
    EXPECT_FALSE(install(error));
    EXPECT_EQ(error.toStdString(), "Another update is being installed into " + apps + ".");
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // With the holder gone the installation goes through, although the half-made copy is still
    // there.
    EXPECT_TRUE(install(error)) << error.toStdString();
    EXPECT_EQ(readFile(installed + "/new.txt"), "new");
}

// A disk that cannot take the update is named in words, with what the update needs and what is free, and
// the installation stays as it was and runs. The children run with the small disk as a private tmpfs.
TEST_F(UpdateInstallerTest, AFullDiskIsNamedAndLeavesTheInstallationRunning)
{
    // The children cannot hand their error text back in memory, so they write it to a file. It
    // lies outside the small disk, which is private to the child.
    std::string const result = dir.file("error.txt");
    std::string const small = dir.file("small");
    fs::create_directories(small);
    writeRelease(archive, "61.0", "new", 10, 12, dir);
    key.signFile(archive);
    std::string const oldZip = dir.file("old.zip");
    writeRelease(oldZip, "60.24", "old", 10, 0, dir);

    struct Case
    {
        char const* what;
        bool installationOnSmallDisk;
        char const* size;
        char const* says;
    };
    // 8 MB hold the old installation but not the new one's 12; 20 MB hold the download but not its unpacking.
    Case const cases[] = {
        {"the installation's disk is full", true, "8m",
         "The update could not be copied into place: there is not enough space on the disk of "},
        {"the download's disk is full", false, "20m",
         "The update could not be unpacked: there is not enough space on the disk of "},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(result);
        // The child answers with a number: 0 is the expected refusal, 2 a failed setup, 3 an
        // installation that went through, 4 an old program that no longer runs, and 5 leftovers
        // beside it.
        int const code = pellix::test::runOnFailingDisk(
            pellix::test::FailingDisk::FullTmpfs, small,
            [&]() -> int {
                std::string const apps = c.installationOnSmallDisk ? small : dir.file("apps");
                std::string const here = apps + "/Pellix";
                std::error_code ignored;
                fs::remove_all(here, ignored);
                if (std::system(("cd '" + apps + "' && unzip -q '" + oldZip + "'").c_str()) != 0)
                    return 2;
                std::string zip = archive;
                // The archive takes about 12 MB of the 20, which leaves about 8 for an unpacked
                // copy that needs 12 again.
                if (!c.installationOnSmallDisk) {
                    zip = small + "/Pellix.zip";
                    fs::copy_file(archive, zip, ignored);
                    fs::copy_file(archive + ".sig", zip + ".sig", ignored);
                }
                QString error;
                bool const installed = UpdateInstaller::installAppBundle(
                    QString::fromStdString(zip), QString::fromStdString(zip + ".sig"), "61.0",
                    QString::fromStdString(here), QString(), error);
                // Written before the checks below, so the text is there for the failure message
                // whichever number is returned.
                writeFile(result, error.toStdString());
                if (installed)
                    return 3;
                if (runInstalled(here) != "old")
                    return 4;
                if (fs::exists(apps + "/" + UpdateInstaller::stagedBundleName) ||
                    fs::exists(apps + "/" + UpdateInstaller::parkedBundleName))
                    return 5;
                return 0;
            },
            c.size);
        if (code == 77)
            GTEST_SKIP() << "a private tmpfs cannot be mounted here";
        std::string const said = readFile(result);
        EXPECT_EQ(code, 0) << said;
        // Searching backwards from position 0 can match just at the start, so this tests for a
        // prefix. The figure begins with "12." because the small files add a little to the 12 MB
        // of the large one.
        EXPECT_EQ(said.rfind(c.says + small + ": the update needs 12.", 0), 0u) << said;
        EXPECT_NE(said.find(" are free."), std::string::npos) << said;
    }

    // A file larger than the disk takes says so rather than that the update is damaged.
    fs::remove(result);
    pid_t const child = pellix::test::quietFork();
    if (child == 0) {
        // Going over the file size limit raises this signal, which ends the process by default.
        // When it is ignored, the write fails with an error that the installer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is 1 MiB, far below the 12 MB of libbig.so. It is set in the child, so the
        // parent can still write larger files.
        rlimit const limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        bool const installed = install(error);
        writeFile(result, error.toStdString());
        ::_exit(installed ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(result), "The update could not be unpacked: File too large");
    // The program that runs here was unpacked by the second disk case, whose apps folder is not on
    // the small disk and so outlived that child.
    EXPECT_EQ(runInstalled(installed), "old");
}

TEST_F(UpdateInstallerTest, TheRelaunchToolStartsTheProgramOnceTheProcessHasEnded)
{
    std::string const marker = dir.file("started");
    std::string const program = dir.file("program.sh");
    writeFile(program, "#!/bin/sh\necho started > '" + marker + "'\n");
    fs::permissions(program, fs::perms::owner_all);

    // The tool is started from a copy, since the update may replace the installed one while it
    // waits.
    QString const copy = UpdateInstaller::copyRelaunchTool(RELAUNCH_TOOL);
    ASSERT_FALSE(copy.isEmpty());
    QString const folder = QFileInfo(copy).absolutePath();
    // The folder of the copy must not be readable for the group or for others.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    QProcess waited;
    // This process plays the application that has to end before the new program may start.
    waited.start("sleep", {"30"});
    ASSERT_TRUE(waited.waitForStarted(60000));
    QProcess relaunch;
    relaunch.start(copy, {QString::fromStdString(program), QString::number(waited.processId())});
    ASSERT_TRUE(relaunch.waitForStarted(60000));
    // The private copy removes itself once running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(folder); }, 60000));
    // Gives a tool that does not wait some time to start the program by mistake; the marker would
    // then exist too early.
    QTest::qWait(300);
    EXPECT_FALSE(fs::exists(marker));
    waited.kill();
    // A killed process keeps its number until its parent has collected it, so waiting here is what
    // lets the tool see that it is gone.
    waited.waitForFinished(5000);
    ASSERT_TRUE(relaunch.waitForFinished(600000));
    // The tool may end before the started script has written its file, so the marker is polled
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(marker); }, 60000));
}

TEST_F(UpdateInstallerTest, TheRelaunchToolRefusesBadArguments)
{
    // The cases are no arguments, a missing process number, a number followed by a letter, and a
    // negative one. A conversion that stops at the first letter would take "12x" for 12 and wait
    // for an unrelated process.
    for (QStringList const& arguments :
         {QStringList{}, QStringList{"/bin/true"}, QStringList{"/bin/true", "12x"}, QStringList{"/bin/true", "-4"}}) {
        QProcess relaunch;
        relaunch.start(RELAUNCH_TOOL, arguments);
        ASSERT_TRUE(relaunch.waitForFinished(600000));
        EXPECT_EQ(relaunch.exitCode(), 2) << arguments.join(' ').toStdString();
    }
}
