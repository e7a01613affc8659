#include "prefs/update/UpdateInstaller.h"

#include "core/ZarnZipFile.h"
#include "core/WidgetApplication.h"
#include "prefs/LogCapture.h"
#include "prefs/UpdateTestSettings.h"
#include "support/SigningKey.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
using pellix::test::readFile;
using pellix::test::writeFile;

namespace {

class UpdateInstallerTest : public ::testing::Test
{
public:
    UpdateInstallerTest() : settings(dir.file("prefs.ini"))
    {
        testapplication::shared<QCoreApplication>("test_prefs_update");
        QCoreApplication::setApplicationVersion("60.24");
        dir.redirectHome();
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
        ASSERT_TRUE(zip.close());
        if (sign)
            key.signFile(archive);
    }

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
        EXPECT_FALSE(fs::exists(dir.file("x")));
        // The unpacked copy never stays behind.
        std::vector<std::string> left;
        for (auto const& item : fs::directory_iterator(downloads))
            left.push_back(item.path().filename().string());
        std::sort(left.begin(), left.end());
        for (auto const& name : left)
            EXPECT_TRUE(name == "Pellix.zip" || name == "Pellix.zip.sig") << name;
    }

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
    makeArchive({{"Pellix/VERSION", "61.0\n"}, {"Pellix/new.txt", "new"}, {"Pellix/bin/prog", "new program"}});
    QString error;
    ASSERT_TRUE(install(error)) << error.toStdString();
    EXPECT_EQ(readFile(installed + "/new.txt"), "new");
    EXPECT_EQ(readFile(installed + "/bin/prog"), "new program");
    EXPECT_FALSE(fs::exists(installed + "/old.txt"));
    EXPECT_FALSE(fs::exists(dir.file("apps/PLXTmp.app")));
    std::string const trashed = dir.file("home/.local/share/Trash/files/PLXTmp.app/old.txt");
    EXPECT_EQ(readFile(trashed), "old");
    std::vector<std::string> left;
    for (auto const& item : fs::directory_iterator(downloads))
        left.push_back(item.path().filename().string());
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
    std::vector<Case> const cases = {
        {"flipped byte",
         [](UpdateInstallerTest& t) {
             t.makeArchive({{"Pellix/new.txt", "new"}});
             std::string data = readFile(t.archive);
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
    for (char const* offered : {"60.24", "59.99", "60.2", ""}) {
        SCOPED_TRACE(offered);
        fs::remove(archive + ".sig");
        makeArchive({{"Pellix/VERSION", offered}, {"Pellix/new.txt", "new"}});
        LogCapture log;
        QString error;
        EXPECT_FALSE(install(error, offered));
        EXPECT_EQ(error.toStdString(), "Version " + std::string(*offered ? offered : "(none)")
                                           + " is not newer than the running version 60.24, so it was not installed.");
        EXPECT_EQ(log.count("refused: Version", 1), 1);
        expectUntouched();
    }
    fs::remove(archive + ".sig");
    makeArchive({{"Pellix/VERSION", "60.25"}, {"Pellix/new.txt", "new"}});
    QString error;
    EXPECT_TRUE(install(error, "60.25")) << error.toStdString();
}

TEST_F(UpdateInstallerTest, AFolderTheUserMayNotWriteIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write everywhere";
    makeArchive({{"Pellix/VERSION", "61.0"}, {"Pellix/new.txt", "new"}});
    fs::permissions(dir.file("apps"), fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    QString error;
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
    EXPECT_EQ(readFile(installed + "/old.txt"), "old");
}

TEST_F(UpdateInstallerTest, TheRelaunchToolStartsTheProgramOnceTheProcessHasEnded)
{
    std::string const marker = dir.file("started");
    std::string const program = dir.file("program.sh");
    writeFile(program, "#!/bin/sh\necho started > '" + marker + "'\n");
    fs::permissions(program, fs::perms::owner_all);

    QString const copy = UpdateInstaller::copyRelaunchTool(RELAUNCH_TOOL);
    ASSERT_FALSE(copy.isEmpty());
    QString const folder = QFileInfo(copy).absolutePath();
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    QProcess waited;
    waited.start("sleep", {"30"});
    ASSERT_TRUE(waited.waitForStarted(5000));
    QProcess relaunch;
    relaunch.start(copy, {QString::fromStdString(program), QString::number(waited.processId())});
    ASSERT_TRUE(relaunch.waitForStarted(5000));
    // The private copy removes itself once running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(folder); }, 5000));
    QTest::qWait(300);
    EXPECT_FALSE(fs::exists(marker));
    waited.kill();
    waited.waitForFinished(5000);
    ASSERT_TRUE(relaunch.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(marker); }, 5000));
}

TEST_F(UpdateInstallerTest, TheRelaunchToolRefusesBadArguments)
{
    for (QStringList const& arguments :
         {QStringList{}, QStringList{"/bin/true"}, QStringList{"/bin/true", "12x"}, QStringList{"/bin/true", "-4"}}) {
        QProcess relaunch;
        relaunch.start(RELAUNCH_TOOL, arguments);
        ASSERT_TRUE(relaunch.waitForFinished(5000));
        EXPECT_EQ(relaunch.exitCode(), 2) << arguments.join(' ').toStdString();
    }
}
