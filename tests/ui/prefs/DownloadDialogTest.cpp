/*
 * Runs the update dialog against a local HTTP server. The dialog starts its download without a
 * further call once events are processed, then either enables its install button or rejects with a
 * reason in its status text. Clicking the button checks the signature, served under the same
 * address with ".sig" added, and the version recorded in the archive; then it installs and
 * accepts, or rejects and leaves the old files alone. The install target and size cap are
 * therefore set right after construction, before the first wait.
 */
#include "ui/prefs/DownloadDialog.h"

#include "core/ZarnZipFile.h"
#include "prefs/LogCapture.h"
#include "support/FailingDisk.h"
#include "ui/prefs/UpdateUiFixture.h"

#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;
using pellix::test::readFile;
using pellix::test::writeFile;

namespace {

// Sets up the ordinary case before each test: an installed folder with an old file, and a signed
// zip that holds a VERSION record and a new file. Tests serve these bytes as they are or spoil
// them in one respect.
class DownloadDialogTest : public UpdateUiFixture
{
public:
    DownloadDialogTest()
    {
        fs::create_directories(installed);
        writeFile(installed + "/old.txt", "old");
        std::string const archive = home.file("Pellix.zip");
        {
            // The inner block and close() make sure the archive is complete on disk before it is
            // read back. The signature covers exactly those bytes.
            ZarnZipFile zip(QString::fromStdString(archive), ZarnZipFile::OpenMode::CreateNew);
            zip.AddFile(QByteArray("61.0\n"), "Pellix/VERSION");
            zip.AddFile(QByteArray("new"), "Pellix/new.txt");
            zip.close();
        }
        package = readFile(archive);
        signature = key.sign(package);
    }

    // The offered version equals the VERSION record in the fixture's archive; a difference between
    // the two makes the dialog refuse the update.
    AppVersion version(std::string const& path)
    {
        AppVersion v;
        v.version = "61.0";
        v.downloadUrl = QUrl(QString::fromStdString(server.url(path)));
        return v;
    }

    // Waits until the download has ended one way or the other.
    static bool downloaded(DownloadDialog& dialog, QSignalSpy& rejected)
    {
        // True for a failed download too, so callers look at the rejected count next. False means
        // neither happened within five seconds.
        return QTest::qWaitFor([&] { return dialog.installButton()->isEnabled() || rejected.count() > 0; }, 5000);
    }

    // A package as a release script makes it: python's zipfile with the build tree's Unix modes, and a raw
    // Ed25519 signature from the openssl tool. Empty when a tool is missing.
    std::string releasePackage(std::string const& version)
    {
        std::string const archive = home.file("release.zip");
        std::string const keyFile = home.file("key.pem");
        writeFile(keyFile, key.privateKeyPem());
        // A zip entry keeps its Unix mode in the upper 16 bits of external_attr, and create_system
        // 3 marks the entry as made on Unix. The program in the package is a shell script that
        // reads its version from the library file next to it, so it can answer correctly only if
        // both were unpacked in their places.
        QString const script = R"(import sys, zipfile
def add(z, name, mode, data=b''):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = mode << 16
    z.writestr(info, data)
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    add(z, 'Pellix/', 0o40755)
    add(z, 'Pellix/VERSION', 0o100644, (sys.argv[2] + '\n').encode())
    add(z, 'Pellix/bin/PellixPro', 0o100755,
        b'#!/bin/sh\n. "$(dirname "$0")/../lib/libpellix.so"\n[ "$1" = --version ] && echo "$version"\n')
    add(z, 'Pellix/lib/libpellix.so', 0o100755, ('version=' + sys.argv[2] + '\n').encode())
    add(z, 'Pellix/share/first-run', 0o100644)
)";
        QProcess python;
        python.start("python3", {"-c", script, QString::fromStdString(archive), QString::fromStdString(version)});
        // waitForFinished() also returns false when the program could not be started, so a missing
        // tool ends here with an empty result and the caller skips its test.
        if (!python.waitForFinished(600000) || python.exitCode() != 0)
            return {};
        QProcess openssl;
        // Ed25519 signs the message itself and not a digest made beforehand, which is what -rawin
        // asks for.
        openssl.start("openssl", {"pkeyutl", "-sign", "-rawin", "-inkey", QString::fromStdString(keyFile), "-in",
                                  QString::fromStdString(archive), "-out", QString::fromStdString(archive + ".sig")});
        if (!openssl.waitForFinished(600000) || openssl.exitCode() != 0)
            return {};
        return archive;
    }

    std::string const installed = home.file("apps/Pellix");
    std::string package;
    std::string signature;
};

} // namespace

// The whole road of a release: served, downloaded, checked, unpacked and swapped in, and the installed program
// then starts and reports the new version.
TEST_F(DownloadDialogTest, AnInstalledReleaseRunsAndKeepsItsEmptyFiles)
{
    fs::create_directories(installed + "/bin");
    writeFile(installed + "/bin/PellixPro", "old");
    std::string const archive = releasePackage("61.0");
    if (archive.empty())
        GTEST_SKIP() << "python3 or openssl is missing";
    server.route("/dl/Pellix.zip", 200, readFile(archive));
    server.route("/dl/Pellix.zip.sig", 200, readFile(archive + ".sig"));
    DownloadDialog dialog(version("/dl/Pellix.zip"));
    dialog.setInstallTarget(QString::fromStdString(installed), QString());
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    ASSERT_TRUE(downloaded(dialog, rejected));
    // The button's click would do nothing useful after a rejection, so the test stops here and
    // prints the dialog's reason.
    ASSERT_EQ(rejected.count(), 0) << dialog.statusText().toStdString();
    QTest::mouseClick(dialog.installButton(), Qt::LeftButton);
    ASSERT_EQ(accepted.count(), 1) << dialog.statusText().toStdString();

    QFileInfo const program(QString::fromStdString(installed + "/bin/PellixPro"));
    // The archive gives the program mode 755, so neither the group nor others may write to it once
    // it is installed.
    EXPECT_EQ(program.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther), 0);
    QProcess run;
    // Running the installed file tests several things at once: its execute bit, its contents, and
    // the library file it reads. The answer has to be the version the package was built with.
    run.start(program.filePath(), {"--version"});
    ASSERT_TRUE(run.waitForFinished(600000)) << run.errorString().toStdString();
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.readAllStandardOutput().trimmed().toStdString(), "61.0");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(installed + "/lib/libpellix.so")).isExecutable());
    // An entry without data still has to become a file; its absence and a wrong size are told
    // apart by the two checks.
    ASSERT_TRUE(fs::is_regular_file(installed + "/share/first-run"));
    EXPECT_EQ(fs::file_size(installed + "/share/first-run"), 0u);
}

// Correctly signed, but not what should replace the running version.
TEST_F(DownloadDialogTest, AnOlderSignedReleaseIsRefusedAndSaysWhy)
{
    fs::create_directories(installed + "/bin");
    writeFile(installed + "/bin/PellixPro", "old");
    std::string const archive = releasePackage("59.2");
    if (archive.empty())
        GTEST_SKIP() << "python3 or openssl is missing";
    server.route("/dl/Pellix.zip", 200, readFile(archive));
    server.route("/dl/Pellix.zip.sig", 200, readFile(archive + ".sig"));

    // Offered as what it is: refused before anything is fetched.
    AppVersion older = version("/dl/Pellix.zip");
    // 59.2 is below the running 60.24, and the offer itself says so, which is why the server must
    // see no request for the archive.
    older.version = "59.2";
    {
        DownloadDialog dialog(older);
        dialog.setInstallTarget(QString::fromStdString(installed), QString());
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return rejected.count() > 0; }, 60000));
        EXPECT_EQ(dialog.statusText(), "Version 59.2 is not newer than the running version 60.24, so it was not installed.");
        EXPECT_EQ(server.hits("/dl/Pellix.zip"), 0);
    }
    // Offered by the feed as a newer version: its own record gives it away.
    DownloadDialog dialog(version("/dl/Pellix.zip"));
    dialog.setInstallTarget(QString::fromStdString(installed), QString());
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    ASSERT_TRUE(downloaded(dialog, rejected));
    QTest::mouseClick(dialog.installButton(), Qt::LeftButton);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(dialog.statusText(),
              "The update holds version 59.2, not the version 61.0 it was offered as, so it was not installed.");
    EXPECT_EQ(readFile(installed + "/bin/PellixPro"), "old");
}

// A bad server must not fill the disk, whether it announces the size or just keeps sending.
TEST_F(DownloadDialogTest, ADownloadPastTheCapStopsAndLeavesNoPartialFile)
{
    // 3 << 20 is 3145728 bytes, three times the cap of 1 << 20 = 1048576 set below.
    std::string const big(3 << 20, 'x');
    pellix::test::HttpTestServer::Reply unannounced;
    unannounced.raw = true;
    // Without a Content-Length the body lasts until the connection closes, so the dialog has to
    // count. The first piece fills the cap exactly, and the rest follows 50 ms later and goes past
    // it.
    unannounced.pieces = {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", big.substr(0, 1 << 20),
                          big.substr(1 << 20)};
    unannounced.pieceDelayMs = 50;
    server.route("/dl/announced.zip", 200, big);
    server.route("/dl/unannounced.zip", unannounced);
    for (char const* path : {"/dl/announced.zip", "/dl/unannounced.zip"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        DownloadDialog dialog(version(path));
        dialog.setMaxDownloadSize(qint64(1) << 20);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return rejected.count() > 0; }, 60000));
        EXPECT_FALSE(dialog.installButton()->isEnabled());
        EXPECT_EQ(dialog.statusText(), "The update is larger than 1.0 MB, so its download was stopped.");
        EXPECT_EQ(log.count("Update not installed: The update is larger than 1.0 MB", 1), 1);
        EXPECT_FALSE(QFileInfo::exists(dialog.getDownloadedFilename()));
    }
}

// A connection that ends before the announced size says how much of it came, and keeps nothing.
TEST_F(DownloadDialogTest, ACutDownloadSaysHowMuchArrived)
{
    pellix::test::HttpTestServer::Reply cut;
    cut.raw = true;
    // Announces 300000 bytes, sends 100000 and closes, so the two numbers in the message can be
    // told apart.
    cut.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 300000\r\nConnection: close\r\n\r\n",
                  std::string(100000, 'x')};
    server.route("/dl/Pellix.zip", cut);
    LogCapture log;
    DownloadDialog dialog(version("/dl/Pellix.zip"));
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rejected.count() > 0; }, 60000));
    EXPECT_FALSE(dialog.installButton()->isEnabled());
    std::string const said = dialog.statusText().toStdString();
    // rfind() with position 0 matches only at the start of the text. The words in the brackets are
    // left open, and the check after this one picks up again behind them.
    EXPECT_EQ(said.rfind("The update's download ended early: 100000 of 300000 bytes arrived (", 0), 0u)
        << said;
    EXPECT_NE(said.find("). Try again later."), std::string::npos) << said;
    EXPECT_EQ(log.count("Update not installed: The update's download ended early", 1), 1);
    EXPECT_FALSE(QFileInfo::exists(dialog.getDownloadedFilename()));
}

// A temporary folder on a disk too small for the update names that disk and the room the update needs,
// whether the server announces the size or not, and keeps no partial file.
TEST_F(DownloadDialogTest, AFullTemporaryDiskIsNamedWithTheRoomNeeded)
{
    std::string const big(3 << 20, 'x');
    pellix::test::HttpTestServer::Reply unannounced;
    unannounced.raw = true;
    unannounced.pieces = {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", big};
    server.route("/dl/announced.zip", 200, big);
    server.route("/dl/unannounced.zip", unannounced);
    std::string const small = home.file("small");
    std::string const result = home.file("said.txt");
    fs::create_directories(small);
    struct Case
    {
        char const* path;
        char const* needed;
    };
    for (Case const& c : {Case{"/dl/announced.zip", "3.0"}, Case{"/dl/unannounced.zip", ""}}) {
        SCOPED_TRACE(c.path);
        // Removed before each round, so a run that writes nothing can't be judged by the text of
        // the round before.
        fs::remove(result);
        // The results come back as an exit code and through a file. That file lies outside the
        // small folder, so writing it doesn't need room on the full disk.
        int const code = pellix::test::runOnFailingDisk(pellix::test::FailingDisk::FullTmpfs, small, [&] {
            // Qt takes its temporary folder from TMPDIR on Unix, so this has to be set before the
            // dialog chooses where to save.
            qputenv("TMPDIR", QByteArray::fromStdString(small));
            DownloadDialog dialog(version(c.path));
            QSignalSpy rejected(&dialog, &QDialog::rejected);
            bool const ended = QTest::qWaitFor([&] { return rejected.count() > 0; }, 10000);
            writeFile(result, dialog.statusText().toStdString());
            // Code 2 means the dialog didn't reject in time or enabled its button, and 3 that a
            // file was left on the small disk. 77 comes from the helper when the disk can't be set
            // up.
            if (!ended || dialog.installButton()->isEnabled())
                return 2;
            std::error_code error;
            for (auto const& item : fs::recursive_directory_iterator(small, error))
                if (item.is_regular_file())
                    return 3;
            return 0;
        });
        if (code == 77)
            GTEST_SKIP() << "a private tmpfs cannot be mounted here";
        std::string const said = readFile(result);
        EXPECT_EQ(code, 0) << said;
        std::string const expected =
            "The update could not be saved: there is not enough space on the disk of " + small +
            ": the update needs " + c.needed;
        // Compares the start of the message. For the announced download this includes the 3.0 that
        // stands for 3 * 1048576 bytes; for the other one the amount is left open.
        EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
        EXPECT_NE(said.find(" are free."), std::string::npos) << said;
    }
}

TEST_F(DownloadDialogTest, ARedirectedSignedArchiveIsInstalledWhenTheButtonIsPressed)
{
    pellix::test::HttpTestServer::Reply slow;
    // The archive arrives in two parts 200 ms apart, so the look at the button after 50 ms falls
    // in the middle of the download.
    slow.pieces = {package.substr(0, 40), package.substr(40)};
    slow.pieceDelayMs = 200;
    server.redirect("/dl/Pellix.zip", "/real/Pellix.zip");
    server.route("/real/Pellix.zip", slow);
    // The signature is served next to the address in the offer, not next to the redirect's target,
    // so the dialog has to build its address from the former.
    server.route("/dl/Pellix.zip.sig", 200, signature);
    DownloadDialog dialog(version("/dl/Pellix.zip"));
    dialog.setInstallTarget(QString::fromStdString(installed), QString());
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    EXPECT_EQ(dialog.installButton()->text(), "Install && Relaunch");
    QTest::qWait(50);
    EXPECT_FALSE(dialog.installButton()->isEnabled());
    ASSERT_TRUE(downloaded(dialog, rejected));
    ASSERT_EQ(rejected.count(), 0);
    EXPECT_EQ(readFile(dialog.getDownloadedFilename().toStdString()), package);
    QString const folder = QFileInfo(dialog.getDownloadedFilename()).absolutePath();
    // The folder that holds the download can't be listed or entered by other users, so they can't
    // exchange the file between download and installation.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), 0);

    QTest::mouseClick(dialog.installButton(), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(readFile(installed + "/new.txt"), "new");
    // The replaced installation is moved to the trash under a temporary name and not deleted, so
    // its old file is still there.
    EXPECT_EQ(readFile(home.file("home/.local/share/Trash/files/PLXTmp.app/old.txt")), "old");
}

TEST_F(DownloadDialogTest, UncheckedDownloadsInstallNothingAndSayWhy)
{
    std::string flipped = package;
    // Changes one bit and keeps the length: the "e" of the first "new" becomes a "d". The
    // signature served with it is still that of the unchanged package.
    flipped[flipped.find("new") + 1] ^= 1;
    struct Case
    {
        char const* what;
        std::string body;
        bool signed_;
        char const* message;
    };
    Case const cases[] = {
        {"flipped byte", flipped, true, "The download's signature does not match, so it was not installed."},
        {"no signature", package, false, "The download is not signed, so it was not installed."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, so the signature served in the first one can't be found in
        // the second.
        pellix::test::HttpTestServer local;
        local.route("/dl/Pellix.zip", 200, c.body);
        if (c.signed_)
            local.route("/dl/Pellix.zip.sig", 200, signature);
        AppVersion v;
        v.version = "61.0";
        v.downloadUrl = QUrl(QString::fromStdString(local.url("/dl/Pellix.zip")));
        DownloadDialog dialog(v);
        dialog.setInstallTarget(QString::fromStdString(installed), QString());
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        // The download itself succeeds in both cases and the button is enabled; the refusal comes
        // with the click.
        ASSERT_TRUE(downloaded(dialog, rejected));
        ASSERT_EQ(rejected.count(), 0);
        QTest::mouseClick(dialog.installButton(), Qt::LeftButton);
        EXPECT_EQ(rejected.count(), 1);
        EXPECT_EQ(dialog.statusText(), c.message);
        EXPECT_EQ(readFile(installed + "/old.txt"), "old");
        EXPECT_FALSE(fs::exists(installed + "/new.txt"));
    }
}

TEST_F(DownloadDialogTest, FailedDownloadsRejectBeforeTheButtonIsEnabled)
{
    // The reply has a body, which must not be kept as if it were the update.
    server.route("/dl/missing.zip", 404, "a body that is no update");
    // A redirect may not lead from the server to a file on the local disk.
    server.redirect("/dl/tofile.zip", "file:///etc/hostname");
    struct Case
    {
        char const* path;
        char const* says;
    };
    // The last address ends in a slash, so no file name can be taken from it. In each case the
    // dialog must reject by itself, without a click.
    for (Case const& c :
         {Case{"/dl/missing.zip", "The update could not be downloaded: the server answered with status 404."},
          Case{"/dl/tofile.zip", "The update download was redirected to a refused address."},
          Case{"/dl/", "The update has no usable file name."}}) {
        SCOPED_TRACE(c.path);
        DownloadDialog dialog(version(c.path));
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return rejected.count() > 0; }, 60000));
        EXPECT_FALSE(dialog.installButton()->isEnabled());
        EXPECT_EQ(dialog.statusText(), c.says);
    }
}

// The ending .pkg changes the last step: the file is handed over and not unpacked, so no install
// target is set and the button has another text. The signature is still required.
TEST_F(DownloadDialogTest, APackageIsCheckedThenHandedToTheOpener)
{
    server.route("/dl/Pellix.pkg", 200, package);
    server.route("/dl/Pellix.pkg.sig", 200, signature);
    DownloadDialog dialog(version("/dl/Pellix.pkg"));
    EXPECT_EQ(dialog.installButton()->text(), "Quit && Install");
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    ASSERT_TRUE(downloaded(dialog, rejected));
    // Starts after the download, so the count covers just what the click writes to the log.
    LogCapture log;
    QTest::mouseClick(dialog.installButton(), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(log.count("Pellix.pkg handed over; it is not run on this system", 2), 1);
}
