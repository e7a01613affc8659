#include "ui/prefs/DownloadDialog.h"

#include "core/ZarnZipFile.h"
#include "prefs/LogCapture.h"
#include "ui/prefs/UpdateUiFixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;
using pellix::test::readFile;
using pellix::test::writeFile;

namespace {

class DownloadDialogTest : public UpdateUiFixture
{
public:
    DownloadDialogTest()
    {
        fs::create_directories(installed);
        writeFile(installed + "/old.txt", "old");
        std::string const archive = home.file("Pellix.zip");
        {
            ZarnZipFile zip(QString::fromStdString(archive), ZarnZipFile::OpenMode::CreateNew);
            zip.AddFile(QByteArray("new"), "Pellix/new.txt");
            zip.close();
        }
        package = readFile(archive);
        signature = key.sign(package);
    }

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
        return QTest::qWaitFor([&] { return dialog.installButton()->isEnabled() || rejected.count() > 0; }, 5000);
    }

    std::string const installed = home.file("apps/Pellix");
    std::string package;
    std::string signature;
};

} // namespace

TEST_F(DownloadDialogTest, ARedirectedSignedArchiveIsInstalledWhenTheButtonIsPressed)
{
    pellix::test::HttpTestServer::Reply slow;
    slow.pieces = {package.substr(0, 40), package.substr(40)};
    slow.pieceDelayMs = 200;
    server.redirect("/dl/Pellix.zip", "/real/Pellix.zip");
    server.route("/real/Pellix.zip", slow);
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
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), 0);

    QTest::mouseClick(dialog.installButton(), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(readFile(installed + "/new.txt"), "new");
    EXPECT_EQ(readFile(home.file("home/.local/share/Trash/files/PLXTmp.app/old.txt")), "old");
}

TEST_F(DownloadDialogTest, UncheckedDownloadsInstallNothingAndSayWhy)
{
    std::string flipped = package;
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
        pellix::test::HttpTestServer local;
        local.route("/dl/Pellix.zip", 200, c.body);
        if (c.signed_)
            local.route("/dl/Pellix.zip.sig", 200, signature);
        AppVersion v;
        v.downloadUrl = QUrl(QString::fromStdString(local.url("/dl/Pellix.zip")));
        DownloadDialog dialog(v);
        dialog.setInstallTarget(QString::fromStdString(installed), QString());
        QSignalSpy rejected(&dialog, &QDialog::rejected);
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
    server.route("/dl/missing.zip", 404, "a body that is no update");
    server.redirect("/dl/tofile.zip", "file:///etc/hostname");
    for (char const* path : {"/dl/missing.zip", "/dl/tofile.zip", "/dl/"}) {
        SCOPED_TRACE(path);
        DownloadDialog dialog(version(path));
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return rejected.count() > 0; }, 5000));
        EXPECT_FALSE(dialog.installButton()->isEnabled());
    }
}

TEST_F(DownloadDialogTest, APackageIsCheckedThenHandedToTheOpener)
{
    server.route("/dl/Pellix.pkg", 200, package);
    server.route("/dl/Pellix.pkg.sig", 200, signature);
    DownloadDialog dialog(version("/dl/Pellix.pkg"));
    EXPECT_EQ(dialog.installButton()->text(), "Quit && Install");
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    ASSERT_TRUE(downloaded(dialog, rejected));
    LogCapture log;
    QTest::mouseClick(dialog.installButton(), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(log.count("Pellix.pkg handed over; it is not run on this system", 2), 1);
}
