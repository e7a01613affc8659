#pragma once

#include "prefs/ZarnPluginInterface.h"

#include <boost/signals2/signal.hpp>
#include <boost/thread/thread.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class DynamicLibrary;
class ZarnWebSiteHandler;

struct PluginExports
{
    ZarnCreatePluginFunction createPlugin = nullptr;
    ZarnDestroyPluginFunction destroyPlugin = nullptr;
    ZarnCreateExportProcessorFunction createExportProcessor = nullptr;
    ZarnDestroyExportProcessorFunction destroyExportProcessor = nullptr;
};

// One loaded plug-in.
struct PluginData
{
    std::shared_ptr<DynamicLibrary> library;
    std::shared_ptr<PluginExports> exports;
    // Destroyed through the library that made it, which stays open while the object lives.
    std::shared_ptr<ZARN::IZARNPlugin> plugin;
    // The library path it was loaded from.
    std::string filename;
    std::string name;
};

using PluginStatus = std::int32_t;

namespace PluginStatusValue {
constexpr PluginStatus Started = 0;
constexpr PluginStatus Downloading = 1;
constexpr PluginStatus Installing = 2;
constexpr PluginStatus Downloaded = 3;
constexpr PluginStatus Finished = 6;
constexpr PluginStatus Failed = 7;
} // namespace PluginStatusValue

struct StatusUpdateInfo
{
    enum Kind : std::int32_t
    {
        InstallEnd = 0,
        UpdateEnd = 1,
        UninstallEnd = 2,
        Progress = 6
    };
    enum Result : std::int32_t
    {
        NoError = 13,
        PluginNeedsUpdate = 15,
        NeedsNewerApplication = 16
    };

    std::string pluginId;
    std::int32_t kind = Progress;
    PluginStatus status = PluginStatusValue::Started;
    std::int32_t result = NoError;
    double progress = 0.0;
};

// Finds, loads and keeps the plug-ins ("<name>.zarnplugin" folders holding "MacOS/<name>"), hands out
// their export processors, and runs the install, update and uninstall tasks on threads of their own.
class PluginManager
{
public:
    // The host's plug-in API version.
    static constexpr std::uint64_t apiMajor = 1;
    static constexpr std::uint64_t apiMinor = 4;

    class PluginTask;

    PluginManager();
    ~PluginManager();
    PluginManager(PluginManager const&) = delete;
    PluginManager& operator=(PluginManager const&) = delete;

    void setSiteManager(std::shared_ptr<ZarnWebSiteHandler> siteManager);
    // The folder ends in "/"; it is made when missing. Only plug-ins inside it are ever deleted.
    void setPluginInstallFolder(std::string const& folder);
    std::string pluginInstallFolder() const;

    bool loadAll(std::string const& folder, bool& newerApplication, bool& needsUpdate);
    bool loadPlugin(std::string const& path, std::string& error, bool& newerApplication, bool& needsUpdate);
    bool loadPluginFromPluginDirectory(std::string const& folder, std::string& error, bool& newerApplication,
                                       bool& needsUpdate);
    bool loadPluginFromPluginFile(std::string const& path, std::string& error);
    bool loadLibrary(std::string const& path, std::string& error, bool& newerApplication, bool& needsUpdate);
    bool unloadPlugin(std::shared_ptr<PluginData> data, std::string& error);

    std::shared_ptr<PluginData> getPluginData(std::string const& id);
    void getPluginIds(std::vector<std::string>& ids);
    std::string getPluginFilename(std::string const& id);
    std::vector<std::shared_ptr<PluginData>> getInstalledPlugins();
    std::vector<std::shared_ptr<ZARN::IZARNPlugin>> getAllPluginInformation();

    ZARN::IExportProcessor* createExportProcessor(std::string const& id);
    void destroyExportProcessor(std::string const& id, ZARN::IExportProcessor* processor);

    bool addActivePlugin(std::string const& id);
    void removeActivePlugin(std::string const& id);
    static void destroyPluginInstance(std::shared_ptr<PluginExports> const& exports, ZARN::IZARNPlugin* plugin);
    bool waitForThreadsToComplete(std::uint64_t milliseconds);
    void shutdown();

    bool installPlugin(std::shared_ptr<ZARN::IZARNPlugin> plugin);
    bool updatePlugin(std::shared_ptr<PluginData> data);
    bool uninstallPlugin(std::shared_ptr<PluginData> data);
    void downloadProgressUpdated(std::string const& id, double percentage);

    // Reports of the tasks, emitted on their threads.
    boost::signals2::signal<void(StatusUpdateInfo)>& statusSignal() { return m_statusSignal; }

private:
    friend class PluginTask;
    enum class TaskKind
    {
        Install,
        Update,
        Uninstall
    };
    bool startTask(TaskKind kind, std::shared_ptr<ZARN::IZARNPlugin> plugin, std::shared_ptr<PluginData> data);
    // The plug-in folder of a library path when it is "<dir>/<base>.zarnplugin/MacOS/<base>"; else empty.
    static std::string pluginFolderOf(std::string const& libraryPath);
    bool isInsideInstallFolder(std::string const& folder) const;

    struct ProcessorOwner
    {
        std::string id;
        std::shared_ptr<PluginExports> exports;
        std::shared_ptr<DynamicLibrary> library;
    };

    boost::signals2::signal<void(StatusUpdateInfo)> m_statusSignal;
    std::mutex m_mapMutex;
    std::map<std::string, std::shared_ptr<PluginData>> m_plugins;
    std::shared_ptr<ZarnWebSiteHandler> m_siteManager;
    mutable std::mutex m_folderMutex;
    std::string m_installFolder;
    std::list<std::shared_ptr<PluginTask>> m_tasks;
    // Active ids and processors in use share one lock: a task and an export cannot both pass their checks.
    std::mutex m_usageMutex;
    std::set<std::string> m_activeIds;
    std::multiset<std::string> m_inUseIds;
    std::map<ZARN::IExportProcessor*, ProcessorOwner> m_processors;
};

class PluginManager::PluginTask
{
public:
    PluginTask(PluginManager* manager, std::string id, std::shared_ptr<ZARN::IZARNPlugin> plugin,
               std::shared_ptr<PluginData> data, std::shared_ptr<ZarnWebSiteHandler> siteManager);
    virtual ~PluginTask();

    void installPluginAsync();
    void updatePluginAsync();
    void uninstallPluginAsync();
    void updatePluginUtil(std::shared_ptr<ZARN::IZARNPlugin> plugin, PluginStatus& status, std::int32_t& result,
                          bool force);
    void statusUpdate(PluginStatus status);

private:
    friend class PluginManager;
    std::shared_ptr<ZARN::IZARNPlugin> m_plugin;
    std::shared_ptr<PluginData> m_data;
    std::string m_id;
    boost::thread m_thread;
    PluginManager* m_manager;
    std::shared_ptr<ZarnWebSiteHandler> m_siteManager;
};
