/*
 * Saves reports, system information and scripts into a temporary home, then reads the results back
 * from disk to compare them. The fixture first redirects the environment variables and only then
 * works out the preferences path, so the order in SetUp matters. Zip contents are checked through
 * minizip and not through the class that wrote them, which keeps the check independent of the
 * writer. Several tests also look for leftovers, since a save must leave no staging folder behind
 * whether it succeeds or fails.
 */
#include "ui/app/ZarnReportSaver.h"
#include "core/AppleScriptExecutor.h"
#include "core/FileOutLogSink.h"
#include "core/Logger.h"
#include "core/ScopedApplicationIdentity.h"
#include "core/ScopedEnvironment.h"
#include "core/ScopedLoggerState.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "core/ZarnZipFile.h"
#include "ui/app/PlxTestApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unzip.h>

#include <boost/make_shared.hpp>

namespace {

// Creates missing parent folders and replaces any earlier content. The assertion returns from this
// helper only, so after a failed open the calling test is marked failed but runs on.
void writeFile(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Entry names and contents of a zip, in archive order.
std::vector<std::pair<QString, QByteArray>> readZip(QString const& path)
{
    std::vector<std::pair<QString, QByteArray>> entries;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    // A zip that is missing or unreadable gives an empty list, which the callers' checks on size
    // or names then report.
    if (!zip)
        return entries;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
        // The buffer takes its size from the entry's header, so the info has to be fetched before
        // the data is read.
        QByteArray data(int(info.uncompressed_size), 0);
        unzOpenCurrentFile(zip);
        unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
        unzCloseCurrentFile(zip);
        entries.emplace_back(QString::fromUtf8(name), data);
    }
    unzClose(zip);
    return entries;
}

// Sorted, so that a comparison does not depend on the order in which entries were added.
QStringList names(std::vector<std::pair<QString, QByteArray>> const& entries)
{
    QStringList out;
    for (auto const& e : entries)
        out << e.first;
    out.sort();
    return out;
}

// A temporary home with the application's identity, so that the data folder lies inside it.
class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(plxApplication(), nullptr);
        // Each variable's name doubles as its folder's name, so HOME points to a folder called
        // HOME inside the temporary directory. This must come before the preferences path is
        // worked out below.
        for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            m_environment.set(name, m_home.filePath(name).toUtf8());
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
    }
    // The path is a static that outlives the fixture. Left alone, it would point later tests into
    // a deleted folder.
    void TearDown() override { TovaSettings::App_Preferences_Path = m_savedPreferencesPath; }

    // Declared first and therefore destroyed last, after the environment and the logger state have
    // been released.
    QTemporaryDir m_home;
    ScopedEnvironment m_environment;
    ScopedApplicationIdentity m_identity{"zarn", "Pellix"};
    ScopedLoggerState m_restore;
    // Copied while the fixture is built, before SetUp overwrites the static.
    QString const m_savedPreferencesPath = TovaSettings::App_Preferences_Path;
};

// Only a lower-case ".zip" counts as the suffix. A trailing dot is absorbed, while any other
// ending, ".ZIP" included, is kept and gets ".zip" added.
TEST_F(ReportTest, SuffixIsNormalisedToZip)
{
    struct Case
    {
        QString in, out;
    };
    for (Case const& c :
         {Case{"notes", "notes.zip"}, Case{"notes.", "notes.zip"}, Case{"notes.zip", "notes.zip"},
          Case{"notes.txt", "notes.txt.zip"}, Case{"notes.ZIP", "notes.ZIP.zip"}})
        EXPECT_EQ(ZarnReportSaver::normalizeSuffix(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(ZarnReportSaver::fileFilter(), "PELLIX Report (*.zip)");
}

TEST_F(ReportTest, ReportHoldsLogsPreferencesWithoutSecretsAndCrashReports)
{
    QString const logs = ZarnApplication::appSettingsPath() + "/Logs";
    QDir().mkpath(logs);
    writeFile(logs + "/PLX-old.log", "older run\r\n");
    writeFile(logs + "/notes.txt", "not a log");
    // This sink's own log lies in the same folder as the older one, so the report must hold both.
    // Its name is chosen at run time and is therefore asked of the logger below.
    Logger::Instance().addFileOutSink(boost::make_shared<FileOutLogSink>(logs.toStdString(), "PLX-"));
    // The password, api_token and ClientSecret lines must be missing from the report, whatever the
    // case of the key. The user name and the section header stay.
    writeFile(ZarnApplication::appPreferencesPath(),
              "[General]\nverbose=true\n[web]\nuser=me\npassword=hunter2\napi_token=abc\nClientSecret=s\n");
    writeFile(ZarnApplication::platformPath("~/Library/Logs/CrashReporter") + "/PellixPro.crash", "crash");

    // Spaces, an apostrophe, a semicolon and double quotes would each be special to a shell. They
    // must reach the entry names unchanged.
    QString const path = m_home.filePath("My Report's; \"x\".zip");
    // The target already exists and is not a zip, so saving has to replace it and not try to
    // append.
    writeFile(path, "an older, unrelated file");
    ASSERT_TRUE(ZarnReportSaver::saveReport(path));
    auto const entries = readZip(path);
    QString const base = "My Report's; \"x\"";
    // The folder inside the zip is the file name without ".zip". notes.txt is not in the list, as
    // being in the log folder is not enough to be taken.
    QStringList const expected{
        base + "/PLX-old.log", base + "/Preferences.ini", base + "/PellixPro.crash",
        base + "/" + QFileInfo(QString::fromStdString(Logger::Instance().getFilename())).fileName()};
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    EXPECT_EQ(names(entries), sortedExpected);
    for (auto const& [name, data] : entries) {
        if (name.endsWith("Preferences.ini")) {
            EXPECT_EQ(data, "[General]\nverbose=true\n[web]\nuser=me\n");
        }
    }
    // The staging folder has a hidden name beside the target, so the search must ask for hidden
    // entries to find one left over.
    EXPECT_EQ(QDir(m_home.path()).entryList({".report-*"}, QDir::Dirs | QDir::Hidden).size(), 0);
}

TEST_F(ReportTest, WithoutFileSinkTheZipHoldsThePreferencesAlone)
{
    writeFile(ZarnApplication::appPreferencesPath(), "[General]\nverbose=false\n");
    QString const path = m_home.filePath("MyReport.zip");
    ASSERT_TRUE(ZarnReportSaver::saveReport(path));
    EXPECT_EQ(names(readZip(path)), QStringList{"MyReport/Preferences.ini"});
    // Saving again replaces the archive instead of adding a second copy of every entry.
    ASSERT_TRUE(ZarnReportSaver::saveReport(path));
    EXPECT_EQ(readZip(path).size(), 1u);
}

TEST_F(ReportTest, SystemInformationZipHoldsTheProfileText)
{
    QString const path = m_home.filePath("System.zip");
    ASSERT_TRUE(ZarnReportSaver::writeSystemInformation(path));
    auto const entries = readZip(path);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].first.startsWith("zarn_sys_profile_"));
    EXPECT_TRUE(entries[0].first.endsWith(".txt"));
    EXPECT_TRUE(entries[0].second.contains("Kernel:"));
    EXPECT_TRUE(entries[0].second.contains("MemTotal"));
    // The text file was written to the system's temporary folder, outside the fixture's home, so
    // it is not removed along with it.
    QFile::remove(QDir::tempPath() + "/" + entries[0].first);

    // A folder that cannot hold the zip: reported, nothing left behind.
    EXPECT_FALSE(ZarnReportSaver::writeSystemInformation(m_home.filePath("missing/System.zip")));
    // The missing parent folder must not be created as a side effect of the failed attempt.
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath("missing")));
}

TEST_F(ReportTest, ZipFileFlattensUnderItsBaseName)
{
    QString const source = m_home.filePath("a.txt");
    writeFile(source, "alpha");
    {
        // The inner block destroys the zip object before the archive is opened for reading.
        ZarnZipFile zip(m_home.filePath("bundle.v2.zip"));
        ASSERT_TRUE(zip.isOpen());
        zip.FlattenPaths();
        EXPECT_TRUE(zip.AddFile(source));
        // A file that cannot be added is refused without spoiling the archive: the next entry
        // still goes in, and two are found in the end.
        EXPECT_FALSE(zip.AddFile(m_home.filePath("missing.txt")));
        EXPECT_TRUE(zip.AddData("empty.txt", QByteArray()));
    }
    auto const entries = readZip(m_home.filePath("bundle.v2.zip"));
    ASSERT_EQ(entries.size(), 2u);
    // Only the last suffix is dropped, so bundle.v2.zip gives the folder bundle.v2, and the
    // source's own folders are left out.
    EXPECT_EQ(entries[0].first, "bundle.v2/a.txt");
    EXPECT_EQ(entries[0].second, "alpha");
    // Empty data still makes an entry of its own.
    EXPECT_EQ(entries[1].first, "bundle.v2/empty.txt");

    ZarnZipFile bad(m_home.filePath("no/such/folder/x.zip"));
    EXPECT_FALSE(bad.isOpen());
    // When the archive could not be opened, adding a file that does exist reports failure too.
    EXPECT_FALSE(bad.AddFile(source));
}

TEST_F(ReportTest, ScriptRunWritesTheTextIntoTheScriptsFolder)
{
    QString const script = "tell application \"Finder\" to activate\n";
    QString const written = AppleScript::AppleScriptExecutor().run(script);
    ASSERT_FALSE(written.isEmpty());
    // run returns the path of the file it wrote, so the test can find the script without knowing
    // how it is named.
    EXPECT_EQ(QFileInfo(written).absolutePath(), ZarnApplication::appScriptsDir());
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), script.toUtf8());
}

TEST_F(ReportTest, ScriptsFolderKeepsOnlyTheNewestScripts)
{
    QDir const folder(ZarnApplication::appScriptsDir());
    QDir().mkpath(ZarnApplication::appOpenCLSrcDir());
    writeFile(folder.filePath("notes.txt"), "not a script");
    QStringList written;
    for (int i = 0; i < 15; ++i)
        written << AppleScript::AppleScriptExecutor().run(QString("say %1").arg(i));
    QStringList kept = folder.entryList({"script-*"}, QDir::Files);
    // The names are sorted as text but compared with the order of writing, so script names must
    // sort in the order they were made, even when written in quick succession.
    kept.sort();
    QStringList newest;
    // If 10 scripts were kept, this would start at 5 and collect the last ten, 5 to 14. The loop
    // above must write at least as many scripts as are kept, or the index would turn negative.
    for (int i = 15 - int(AppleScript::AppleScriptExecutor::KeptScripts); i < 15; ++i)
        newest << QFileInfo(written[i]).fileName();
    EXPECT_EQ(kept, newest);
    // Other entries of the folder are left alone.
    EXPECT_TRUE(QFileInfo(folder.filePath("notes.txt")).isFile());
    EXPECT_TRUE(QFileInfo(ZarnApplication::appOpenCLSrcDir()).isDir());
}

TEST_F(ReportTest, ANewReportReplacesTheOldOneAndAFailedOneKeepsIt)
{
    QString const path = m_home.filePath("report.zip");
    // There is no preferences file yet, and saving still succeeds.
    ASSERT_TRUE(ZarnReportSaver::saveReport(path));
    writeFile(ZarnApplication::appPreferencesPath(), "[General]\nnewer=1\n");
    ASSERT_TRUE(ZarnReportSaver::saveReport(path));
    auto const entries = readZip(path);
    // One entry with the newer text shows that the second save replaced the archive and did not
    // add to it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second, "[General]\nnewer=1\n");

    // A folder in the way: nothing replaces it, and no staging folder is left behind.
    QString const blocked = m_home.filePath("blocked.zip");
    // The folder is given content so that it cannot be swept aside as an empty one, and the check
    // on "inside" proves that it was left whole.
    QDir().mkpath(blocked + "/inside");
    EXPECT_FALSE(ZarnReportSaver::saveReport(blocked));
    EXPECT_TRUE(QFileInfo(blocked + "/inside").isDir());
    EXPECT_EQ(QDir(m_home.path()).entryList({".report-*"}, QDir::Dirs | QDir::Hidden).size(), 0);
}

} // namespace
