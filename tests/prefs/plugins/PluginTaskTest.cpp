/*
 * Checks that plug-in installs, updates and uninstalls run as background tasks of the plug-in
 * manager, against packages offered by a local test server. A test first serves a package and a
 * software record, then asks the manager for a task, waits for its threads and reads what was
 * reported. The manager's return value says just whether a task was started; how it went comes
 * through the status signal, which the fixture records under a mutex. The recorded statuses are
 * then compared with the files in the install folder and with the plug-in that is loaded.
 */
#include "prefs/PluginManager.h"

#include "prefs/LogCapture.h"
#include "prefs/ZarnPluginInfo.h"
#include "prefs/plugins/PluginFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

class PluginTaskTest : public PluginFixture
{
protected:
    // The slot is connected before a test can start a task, so the first report is recorded too.
    // It takes the mutex because reports can arrive while the test thread is running.
    PluginTaskTest()
    {
        manager.setSiteManager(client());
        manager.setPluginInstallFolder(installFolder);
        connection = manager.statusSignal().connect([this](StatusUpdateInfo info) {
            std::lock_guard<std::mutex> const lock(mutex);
            reports.push_back(info);
        });
    }

    // Describes a plug-in as a plug-in list would, with no library behind it. The defaults match
    // the name and id of the plug-in that loadInstalled puts in place, so a test changes just the
    // part it is about.
    static std::shared_ptr<ZARN::IZARNPlugin> entry(std::string const& name = "Alpha",
                                                    std::string const& id = "com.test.alpha")
    {
        return std::make_shared<ZarnPluginInfo>(id, "d", name, "a", "", ZARN::PlaybackFormatEncoder,
                                                ZARN::PluginVersion{1, 0}, ZARN::PluginVersion{1, 4});
    }

    // The statuses of the progress reports other than download progress, then the end report.
    std::vector<PluginStatus> statuses()
    {
        std::lock_guard<std::mutex> const lock(mutex);
        std::vector<PluginStatus> result;
        // A report that carries download progress, say 0.4, is dropped because the number of such
        // reports depends on how the bytes arrive. With them left out, the sequence can be
        // compared exactly.
        for (auto const& report : reports)
            if (report.kind != StatusUpdateInfo::Progress || report.progress == 0.0)
                result.push_back(report.status);
        return result;
    }
    StatusUpdateInfo last()
    {
        std::lock_guard<std::mutex> const lock(mutex);
        return reports.empty() ? StatusUpdateInfo{} : reports.back();
    }

    // A library in use is never written over: that would change the code of the loaded plug-in.
    void loadInstalled(std::string const& variant)
    {
        // The test with several failing updates calls this once per case. After the first case the
        // old plug-in is expected to be loaded still, so later calls return here and leave its
        // file alone.
        if (manager.getPluginData("com.test.alpha"))
            return;
        std::string error;
        bool newer = false;
        bool update = false;
        // A failed ASSERT leaves just this helper, not the test that called it; the test then goes
        // on without the plug-in.
        ASSERT_TRUE(manager.loadPlugin(makePlugin(installFolder, "Alpha", variant), error, newer, update)) << error;
    }
    std::uint64_t loadedMajor()
    {
        auto const data = manager.getPluginData("com.test.alpha");
        // Zero stands for "nothing loaded", which no expected version equals: the tests look for
        // major version 1 or 2.
        return data && data->plugin ? data->plugin->getVersion().major : 0;
    }

    PluginManager manager;
    boost::signals2::scoped_connection connection;
    std::mutex mutex;
    std::vector<StatusUpdateInfo> reports;
};

using Status = std::vector<PluginStatus>;

} // namespace

TEST_F(PluginTaskTest, AnInstallDownloadsChecksUnpacksAndLoads)
{
    servePackage("alpha.zip", "Alpha", "api14");
    serveSoftware("com.test.alpha", "1.0", "alpha.zip");
    ASSERT_TRUE(manager.installPlugin(entry()));
    manager.waitForThreadsToComplete(0);
    // A task that succeeds ends with 6 and one that fails ends with 7. The numbers before the last
    // one show how far it got.
    EXPECT_EQ(statuses(), (Status{0, 1, 3, 2, 6}));
    EXPECT_EQ(last().kind, StatusUpdateInfo::InstallEnd);
    EXPECT_EQ(last().result, StatusUpdateInfo::NoError);
    // The install folder is joined without a slash, so its path has to end with one.
    EXPECT_EQ(manager.getPluginFilename("com.test.alpha"), installFolder + "Alpha.zarnplugin/MacOS/Alpha");
    // Nothing of the attempt is left beside the plug-in.
    std::vector<std::string> left;
    for (auto const& item : fs::directory_iterator(installFolder))
        left.push_back(item.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Alpha.zarnplugin"});
    {
        std::lock_guard<std::mutex> const lock(mutex);
        // The statuses helper leaves out progress above zero, so a separate look at the raw
        // reports is needed to see that the download reported any.
        bool sawProgress = false;
        for (auto const& report : reports)
            sawProgress = sawProgress || (report.kind == StatusUpdateInfo::Progress && report.progress > 0.0);
        EXPECT_TRUE(sawProgress);
    }
}

TEST_F(PluginTaskTest, AnUpdateReplacesTheLoadedPlugin)
{
    loadInstalled("api14");
    servePackage("alpha20.zip", "Alpha", "alpha20");
    serveSoftware("com.test.alpha", "2.0", "alpha20.zip");
    ASSERT_TRUE(manager.updatePlugin(manager.getPluginData("com.test.alpha")));
    manager.waitForThreadsToComplete(0);
    EXPECT_EQ(statuses(), (Status{0, 1, 3, 2, 6}));
    EXPECT_EQ(last().kind, StatusUpdateInfo::UpdateEnd);
    // The major version is asked of the loaded library itself. Getting 2 after starting from 1
    // shows that the new code is running, not merely that new files were written.
    EXPECT_EQ(loadedMajor(), 2u);
}

TEST_F(PluginTaskTest, AnUpdateToTheSameVersionStopsAfterItsFirstReport)
{
    loadInstalled("api14");
    servePackage("alpha.zip", "Alpha", "api14");
    serveSoftware("com.test.alpha", "1.0", "alpha.zip");
    ASSERT_TRUE(manager.updatePlugin(manager.getPluginData("com.test.alpha")));
    manager.waitForThreadsToComplete(0);
    // The offered 1.0 equals the loaded version, so the task ends with 7 straight after its first
    // report. The hit count of zero confirms that the package was not fetched.
    EXPECT_EQ(statuses(), (Status{0, 7}));
    EXPECT_EQ(server.hits("/pkg/alpha.zip"), 0);
}

TEST_F(PluginTaskTest, FailedUpdatesKeepTheOldPlugin)
{
    struct Case
    {
        char const* what;
        std::function<void(PluginTaskTest&)> serve;
        Status statuses;
        std::int32_t result;
    };
    // The status lists place each failure in the sequence: a missing package or signature stops
    // after 1, a wrong signature after 3, and a package whose content does not fit after 2. The
    // result separates the reasons further: 16 when the application is too old for the plug-in, 15
    // when the plug-in is too old, 13 for the others.
    std::vector<Case> const cases = {
        {"no package address", [](PluginTaskTest& t) { t.serveSoftware("com.test.alpha", "2.0", ""); },
         Status{0, 7}, 13},
        {"package not found", [](PluginTaskTest& t) { t.serveSoftware("com.test.alpha", "2.0", "gone.zip"); },
         Status{0, 1, 7}, 13},
        {"unsigned package",
         [](PluginTaskTest& t) {
             t.servePackage("unsigned.zip", "Alpha", "alpha20", false);
             t.serveSoftware("com.test.alpha", "2.0", "unsigned.zip");
         },
         Status{0, 1, 7}, 13},
        {"badly signed package",
         [](PluginTaskTest& t) {
             t.servePackage("bad.zip", "Alpha", "alpha20");
             // A signature that exists but cannot match takes the update one report further than a
             // missing one: 0, 1, 3, 7 against 0, 1, 7.
             t.server.route("/pkg/bad.zip.sig", 200, std::string(64, 'x'));
             t.serveSoftware("com.test.alpha", "2.0", "bad.zip");
         },
         Status{0, 1, 3, 7}, 13},
        {"package of another name",
         [](PluginTaskTest& t) {
             t.servePackage("other.zip", "Other", "alpha20");
             t.serveSoftware("com.test.alpha", "2.0", "other.zip");
         },
         Status{0, 1, 3, 2, 7}, 13},
        {"package needing a newer application",
         [](PluginTaskTest& t) {
             t.servePackage("api15.zip", "Alpha", "api15");
             t.serveSoftware("com.test.alpha", "2.0", "api15.zip");
         },
         Status{0, 1, 3, 2, 7}, 16},
        {"package needing an update itself",
         [](PluginTaskTest& t) {
             t.servePackage("api10.zip", "Alpha", "api10");
             t.serveSoftware("com.test.alpha", "2.0", "api10.zip");
         },
         Status{0, 1, 3, 2, 7}, 15},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The cases share one manager and one list of reports, so the list is emptied first or
            // the statuses of the previous case would be counted again.
            std::lock_guard<std::mutex> const lock(mutex);
            reports.clear();
        }
        loadInstalled("api14");
        c.serve(*this);
        LogCapture log;
        ASSERT_TRUE(manager.updatePlugin(manager.getPluginData("com.test.alpha")));
        manager.waitForThreadsToComplete(0);
        EXPECT_EQ(statuses(), c.statuses);
        EXPECT_EQ(last().result, c.result);
        EXPECT_EQ(loadedMajor(), 1u);
        EXPECT_TRUE(fs::exists(installFolder + "Alpha.zarnplugin/MacOS/Alpha"));
        // The package named Other is unpacked before its name is compared, so this checks that its
        // folder did not reach the install folder.
        EXPECT_FALSE(fs::exists(installFolder + "Other.zarnplugin"));
        // Comparing as std::string compares the text; two char pointers would compare addresses.
        if (std::string(c.what) == "package of another name") {
            EXPECT_EQ(log.count("Error: Plugin name from plugin list does not match the .zarnplugin folder base name!", 11),
                      1);
        }
    }
}

TEST_F(PluginTaskTest, InstallFailures)
{
    struct Case
    {
        char const* what;
        std::string name;
        bool withClient;
    };
    Case const cases[] = {
        {"a name with a slash", "../Alpha", true},
        {"a dot name", "..", true},
        {"an empty name", "", true},
        {"no web service", "Alpha", false},
    };
    // The offer is a good one, so a case can fail just through its name or the lack of a web
    // service.
    servePackage("alpha.zip", "Alpha", "api14");
    serveSoftware("com.test.alpha", "1.0", "alpha.zip");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager per case has no web service until one is set, which the fixture's manager
        // already has.
        PluginManager fresh;
        fresh.setPluginInstallFolder(installFolder);
        if (c.withClient)
            fresh.setSiteManager(client());
        std::vector<StatusUpdateInfo> seen;
        std::mutex seenMutex;
        // Declared after the list and the mutex, the connection is destroyed before them, so the
        // slot cannot run on destroyed objects.
        boost::signals2::scoped_connection const watch = fresh.statusSignal().connect([&](StatusUpdateInfo info) {
            std::lock_guard<std::mutex> const lock(seenMutex);
            seen.push_back(info);
        });
        // Even a bad name is accepted here; the refusal comes later as an end report with status
        // 7.
        ASSERT_TRUE(fresh.installPlugin(entry(c.name)));
        fresh.waitForThreadsToComplete(0);
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // reported.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().status, 7);
        EXPECT_EQ(seen.back().kind, StatusUpdateInfo::InstallEnd);
        EXPECT_EQ(server.hits("/pkg/alpha.zip"), 0);
    }
    EXPECT_TRUE(fs::is_empty(installFolder));
    // Joined to the install folder, "../Alpha" would lead one level up, to this path.
    EXPECT_FALSE(fs::exists(dir.file("Alpha.zarnplugin")));
}

TEST_F(PluginTaskTest, TasksAreRefusedWhileThePluginIsBusy)
{
    loadInstalled("api14");
    ZARN::IExportProcessor* const processor = manager.createExportProcessor("com.test.alpha");
    ASSERT_NE(processor, nullptr);
    // A living export processor runs code of the library, so neither replacing nor removing it may
    // start until the processor is destroyed.
    EXPECT_FALSE(manager.updatePlugin(manager.getPluginData("com.test.alpha")));
    EXPECT_FALSE(manager.uninstallPlugin(manager.getPluginData("com.test.alpha")));
    manager.destroyExportProcessor("com.test.alpha", processor);
    // A refused request sends no report at all, unlike a task that starts and fails.
    EXPECT_TRUE(reports.empty());

    // A slow package keeps the first install running while the second is asked for.
    servePackage("alpha.zip", "Alpha", "api14");
    pellix::test::HttpTestServer::Reply slow;
    slow.pieces = {"x", "y"};
    slow.pieceDelayMs = 500;
    server.route("/pkg/slow.zip", slow);
    serveSoftware("com.test.alpha", "1.0", "slow.zip");
    EXPECT_FALSE(manager.installPlugin(nullptr));
    ASSERT_TRUE(manager.installPlugin(entry()));
    EXPECT_FALSE(manager.installPlugin(entry()));
    // The exclusion works in the other direction too: while a task for the plug-in runs, no new
    // processor is handed out.
    EXPECT_EQ(manager.createExportProcessor("com.test.alpha"), nullptr);
    manager.waitForThreadsToComplete(0);
    // The two slow pieces are "x" and "y", which make no valid package, so the install fails and
    // version 1 stays loaded.
    EXPECT_EQ(last().status, 7);
    EXPECT_EQ(loadedMajor(), 1u);
}

TEST_F(PluginTaskTest, UninstallRemovesOnlyAPluginFolderOfTheInstallFolder)
{
    loadInstalled("api14");
    ASSERT_TRUE(manager.uninstallPlugin(manager.getPluginData("com.test.alpha")));
    manager.waitForThreadsToComplete(0);
    EXPECT_EQ(statuses(), (Status{6}));
    EXPECT_EQ(last().kind, StatusUpdateInfo::UninstallEnd);
    EXPECT_EQ(last().result, 0);
    EXPECT_FALSE(fs::exists(installFolder + "Alpha.zarnplugin"));

    std::string const folder = makePlugin(installFolder, "Alpha", "api14");
    // This record is made by hand: its file name lies in the install folder but not inside a
    // .zarnplugin folder. The task starts, ends with 7, and the real Alpha folder beside it stays.
    auto record = std::make_shared<PluginData>();
    record->plugin = entry();
    record->filename = installFolder + "Alpha/lib";
    ASSERT_TRUE(manager.uninstallPlugin(record));
    manager.waitForThreadsToComplete(0);
    EXPECT_EQ(last().status, 7);
    EXPECT_TRUE(fs::exists(folder + "/MacOS/Alpha"));
}
