#include "prefs/PluginManager.h"

#include "core/DynamicLibrary.h"
#include "prefs/LogCapture.h"
#include "prefs/ZarnPluginInfo.h"
#include "prefs/plugins/PluginFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

class PluginManagerTest : public PluginFixture
{
protected:
    PluginManager manager;
    std::string const plugins = dir.file("plugins");

    void SetUp() override { fs::create_directories(plugins); }

    static int liveObjects(PluginData const& data)
    {
        std::string error;
        auto const live = reinterpret_cast<int (*)()>(data.library->getSymbol("TestLiveObjects", error));
        return live ? live() : -1;
    }
};

} // namespace

TEST_F(PluginManagerTest, LoaderOutcomesByApiVersionAndLayout)
{
    fs::create_directories(plugins + "/Dir.zarnplugin/MacOS/Dir");
    fs::create_directories(plugins + "/Empty.zarnplugin");
    pellix::test::writeFile(plugins + "/File.zarnplugin", "x");
    fs::create_directories(plugins + "/Junk.zarnplugin/MacOS");
    pellix::test::writeFile(plugins + "/Junk.zarnplugin/MacOS/Junk", "not a library");

    struct Case
    {
        std::string path;    // a variant name made into a plug-in folder, or a path below the plug-ins folder
        bool variant;
        bool loads;
        char const* error;   // null: the loader's own message
        bool newer;
        bool update;
    };
    Case const cases[] = {
        {"api14", true, true, "", false, false},
        {"api09", true, true, "", false, false},
        {"api15", true, false, "Plugin requires a newer version of this application.", true, false},
        {"api20", true, false, "Plugin requires a newer version of this application.", true, false},
        {"api10", true, false, "Plugin needs to be updated to work this application.", false, true},
        {"api13", true, false, "Plugin needs to be updated to work this application.", false, true},
        {"noDestroyProcessor", true, false, "Invalid plugin library.", false, false},
        {"createFails", true, false, "Plugin failed to initialize itself.", false, false},
        {"/Dir.zarnplugin", false, false, "The plugin file is directory, not a plugin library.", false, false},
        {"/Empty.zarnplugin", false, false, "The plugin library file was not found.", false, false},
        {"/File.zarnplugin", false, false, "invalid plugin folder.", false, false},
        {"/Missing.zarnplugin", false, false, "Unknown plugin format", false, false},
        {"/plain-folder", false, false, "Path is not a .zarnplugin", false, false},
        {"/Junk.zarnplugin", false, false, nullptr, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        std::string const path = c.variant ? makePlugin(plugins + "/" + c.path, "Alpha", c.path) : plugins + c.path;
        PluginManager fresh;
        std::string error = "stale";
        bool newer = false;
        bool update = false;
        EXPECT_EQ(fresh.loadPlugin(path, error, newer, update), c.loads);
        if (c.error) {
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_FALSE(error.empty());
        }
        EXPECT_EQ(newer, c.newer);
        EXPECT_EQ(update, c.update);
        EXPECT_EQ(fresh.getPluginData("com.test.alpha") != nullptr, c.loads);
    }
}

TEST_F(PluginManagerTest, PluginsOthersMayChangeAreRefused)
{
    struct Case
    {
        char const* what;
        std::string (*target)(std::string const& folder);
        mode_t mode;
    };
    Case const cases[] = {
        {"library writable by all", [](std::string const& f) { return f + "/MacOS/Alpha"; }, 0777},
        {"library writable by the group", [](std::string const& f) { return f + "/MacOS/Alpha"; }, 0775},
        {"folder writable by all", [](std::string const& f) { return f; }, 0777},
        {"MacOS folder writable by all", [](std::string const& f) { return f + "/MacOS"; }, 0777},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const folder = makePlugin(dir.file(c.what), "Alpha", "api14");
        ::chmod(c.target(folder).c_str(), c.mode);
        PluginManager fresh;
        std::string error;
        bool newer = false;
        bool update = false;
        EXPECT_FALSE(fresh.loadPlugin(folder, error, newer, update));
        EXPECT_EQ(error, "The plugin files are writable by other users or owned by another user.");
    }
}

TEST_F(PluginManagerTest, LoadAllWalksInPathOrderAndTheLaterOfTwoIdsWins)
{
    makePlugin(plugins, "A1", "api14");
    makePlugin(plugins, "A2", "api14");
    makePlugin(plugins, "Beta", "beta");
    pellix::test::writeFile(plugins + "/.hidden", "");
    LogCapture log;
    bool newer = false;
    bool update = false;
    ASSERT_TRUE(manager.loadAll(plugins, newer, update));
    EXPECT_EQ(manager.getPluginFilename("com.test.alpha"), plugins + "/A2.zarnplugin/MacOS/A2");
    std::vector<std::string> ids;
    manager.getPluginIds(ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"com.test.alpha", "com.test.beta"}));
    EXPECT_EQ(log.count("Path is not a .zarnplugin", 4), 1);
    // Only encoder plug-ins are listed as installed.
    auto const installed = manager.getInstalledPlugins();
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0]->plugin->getId(), "com.test.alpha");

    EXPECT_TRUE(manager.loadAll(dir.file("nowhere"), newer, update));
    EXPECT_FALSE(newer || update);
}

TEST_F(PluginManagerTest, FlagsCollectOverSeveralFolders)
{
    makePlugin(dir.file("one"), "Alpha", "api15");
    makePlugin(dir.file("two"), "Alpha", "api10");
    bool newer = false;
    bool update = false;
    EXPECT_TRUE(manager.loadAll(dir.file("one"), newer, update));
    EXPECT_TRUE(manager.loadAll(dir.file("two"), newer, update));
    EXPECT_TRUE(newer);
    EXPECT_TRUE(update);
}

TEST_F(PluginManagerTest, ProcessorsAndTasksExcludeEachOther)
{
    std::string error;
    bool newer = false;
    bool update = false;
    ASSERT_TRUE(manager.loadPlugin(makePlugin(plugins, "Alpha", "api14"), error, newer, update));
    EXPECT_EQ(manager.createExportProcessor("com.test.none"), nullptr);

    ZARN::IExportProcessor* processor = manager.createExportProcessor("com.test.alpha");
    ASSERT_NE(processor, nullptr);
    EXPECT_FALSE(manager.addActivePlugin("com.test.alpha"));
    manager.destroyExportProcessor("com.test.alpha", processor);
    ASSERT_TRUE(manager.addActivePlugin("com.test.alpha"));
    EXPECT_FALSE(manager.addActivePlugin("com.test.alpha"));
    EXPECT_EQ(manager.createExportProcessor("com.test.alpha"), nullptr);
    manager.removeActivePlugin("com.test.alpha");
    processor = manager.createExportProcessor("com.test.alpha");
    ASSERT_NE(processor, nullptr);
    manager.destroyExportProcessor("com.test.alpha", processor);
}

TEST_F(PluginManagerTest, AProcessorOutlivingItsPluginDiesThroughItsOwnLibrary)
{
    manager.setPluginInstallFolder(installFolder);
    std::string error;
    bool newer = false;
    bool update = false;
    ASSERT_TRUE(manager.loadPlugin(makePlugin(installFolder, "Alpha", "api14"), error, newer, update));
    std::shared_ptr<PluginData> data = manager.getPluginData("com.test.alpha");
    std::shared_ptr<DynamicLibrary> const library = data->library;
    auto const live = reinterpret_cast<int (*)()>(library->getSymbol("TestLiveObjects", error));
    ZARN::IExportProcessor* const processor = manager.createExportProcessor("com.test.alpha");
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(live(), 2);

    EXPECT_TRUE(manager.unloadPlugin(data, error));
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(manager.getPluginData("com.test.alpha"), nullptr);
    manager.destroyExportProcessor("com.test.alpha", processor);
    EXPECT_EQ(live(), 0);
    EXPECT_TRUE(manager.addActivePlugin("com.test.alpha"));
}

TEST_F(PluginManagerTest, UnloadingDeletesOnlyAPluginFolderOfTheInstallFolder)
{
    manager.setPluginInstallFolder(installFolder);
    std::string error;
    bool newer = false;
    bool update = false;

    std::string const inside = makePlugin(installFolder, "Alpha", "api14");
    pellix::test::writeFile(inside + "/extra.txt", "x");
    ASSERT_TRUE(manager.loadPlugin(inside, error, newer, update));
    EXPECT_TRUE(manager.unloadPlugin(manager.getPluginData("com.test.alpha"), error));
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_TRUE(fs::is_directory(installFolder));

    std::string const outside = makePlugin(plugins, "Alpha", "api14");
    ASSERT_TRUE(manager.loadPlugin(outside, error, newer, update));
    EXPECT_FALSE(manager.unloadPlugin(manager.getPluginData("com.test.alpha"), error));
    EXPECT_TRUE(fs::exists(outside + "/MacOS/Alpha"));
    EXPECT_EQ(manager.getPluginData("com.test.alpha"), nullptr);

    auto odd = std::make_shared<PluginData>();
    odd->filename = installFolder + "Alpha.zarnplugin/elsewhere/lib";
    std::string const kept = makePlugin(installFolder, "Alpha", "api14");
    EXPECT_FALSE(manager.unloadPlugin(odd, error));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(manager.unloadPlugin(nullptr, error));
}

TEST_F(PluginManagerTest, TheCatalogueTakesItsVersionFromTheWebService)
{
    auto const offline = manager.getAllPluginInformation();
    ASSERT_EQ(offline.size(), 1u);
    EXPECT_EQ(offline[0]->getId(), "com.zarn.pellix.plugin.GLEncode");
    EXPECT_EQ(offline[0]->getName(), "GLencode");
    EXPECT_EQ(offline[0]->getDescription(), "GLencode Plugin");
    EXPECT_EQ(offline[0]->getVersion().major, 1u);
    EXPECT_EQ(offline[0]->getVersion().minor, 0u);

    UpdateTestSettings::set(ZarnPreferences::encoderPluginGuid_key, "0A1B2C3D-0000-1111-2222-333344445555");
    UpdateTestSettings::set(ZarnPreferences::makerName_key, "Maker");
    server.route("/api/software/0A1B2C3D-0000-1111-2222-333344445555", 200,
                 R"({"software": {"guid": "g", "name": "Encoder", "description": "Encodes",)"
                 R"( "release_notes": "notes", "current_version": "1.7"}})");
    manager.setSiteManager(client());
    auto const online = manager.getAllPluginInformation();
    ASSERT_EQ(online.size(), 1u);
    EXPECT_EQ(online[0]->getName(), "Encoder");
    EXPECT_EQ(online[0]->getAuthor(), "Maker");
    EXPECT_EQ(online[0]->getAdditionalNotes(), "notes");
    EXPECT_EQ(online[0]->getVersion().minor, 7u);
    EXPECT_EQ(online[0]->getMinAPIVersion().minor, 7u);

    server.route("/api/software/0A1B2C3D-0000-1111-2222-333344445555", 500, "");
    auto const failed = manager.getAllPluginInformation();
    EXPECT_EQ(failed[0]->getVersion().major, 1u);
    EXPECT_EQ(failed[0]->getVersion().minor, 0u);
    EXPECT_EQ(failed[0]->getName(), "GLencode");
}

TEST_F(PluginManagerTest, ProcessorsOnManyThreadsAgainstTasks)
{
    manager.setPluginInstallFolder(installFolder);
    std::string error;
    bool newer = false;
    bool update = false;
    ASSERT_TRUE(manager.loadPlugin(makePlugin(installFolder, "Alpha", "api14"), error, newer, update));
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> tasksActive{0};
    std::vector<std::thread> exporters;
    for (int t = 0; t < 4; ++t) {
        // Tasks may hold the plug-in the whole time on a busy machine; once they end a processor is made.
        exporters.emplace_back([&] {
            while (!stop || made == 0) {
                if (ZARN::IExportProcessor* processor = manager.createExportProcessor("com.test.alpha")) {
                    if (tasksActive > 0)
                        ++overlaps;
                    ++made;
                    manager.destroyExportProcessor("com.test.alpha", processor);
                }
            }
        });
    }
    std::thread tasks([&] {
        for (int i = 0; i < 2000; ++i) {
            if (manager.addActivePlugin("com.test.alpha")) {
                ++tasksActive;
                std::vector<std::string> ids;
                manager.getPluginIds(ids);
                --tasksActive;
                manager.removeActivePlugin("com.test.alpha");
            }
        }
    });
    // Real tasks too: update tasks (which end at once without a web service) on their own threads.
    std::atomic<int> reports{0};
    boost::signals2::scoped_connection const counting =
        manager.statusSignal().connect([&](StatusUpdateInfo) { ++reports; });
    int started = 0;
    for (int i = 0; i < 200; ++i)
        started += manager.updatePlugin(manager.getPluginData("com.test.alpha")) ? 1 : 0;
    tasks.join();
    manager.waitForThreadsToComplete(0);
    EXPECT_EQ(reports, 2 * started);
    stop = true;
    for (auto& thread : exporters)
        thread.join();
    EXPECT_GT(made, 0);
    EXPECT_EQ(overlaps, 0);
    EXPECT_TRUE(manager.addActivePlugin("com.test.alpha"));
}
