/*
 * Finds, loads, hands out and removes plug-in libraries, and tracks which plug-in ids are busy.
 * loadAll passes each path of a folder through loadPlugin down to loadLibrary, which enters the
 * plug-in in m_plugins under the id it reports. Export processors are recorded with the exports
 * and library that made them, so they can still be destroyed after their plug-in is unloaded.
 * m_mapMutex guards the plug-in map, m_usageMutex the busy ids and processors, and m_folderMutex
 * the install folder. Shutdown joins the running tasks before it lets go of the plug-ins.
 */
#include "prefs/PluginManager.h"

#include "core/DynamicLibrary.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "prefs/ZarnPluginInfo.h"
#include "prefs/ZarnWebSiteHandler.h"
#include "prefs/keys/ZarnPreferenceKeys.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string const pluginExtension = ".zarnplugin";

// Cuts at the first ".zarnplugin" and keeps the last path component before it:
// "/p/Foo.zarnplugin/MacOS/Foo" gives "Foo". A path without the extension gives its plain file
// name.
std::string baseNameOf(std::string const& path)
{
    std::size_t const at = path.find(pluginExtension);
    std::string const head = at == std::string::npos ? path : path.substr(0, at);
    return fs::path(head).filename().string();
}

// Plug-in code is loaded only from files this user (or the system) owns and no one else may change.
bool isTrustedPath(std::string const& path)
{
    // stat follows symbolic links, so the owner and mode tested are those of the target. A path
    // that cannot be examined is refused.
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    bool const owner = status.st_uid == ::geteuid() || status.st_uid == 0;
    return owner && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Reads one value of the update group through a settings object of its own; a missing key gives an
// empty string.
std::string settingText(QString const& key)
{
    TovaSettings settings;
    settings.beginGroup(ZarnPreferences::updateGroup);
    std::string const value = settings.value(key).toString().trimmed().toStdString();
    settings.endGroup();
    return value;
}

} // namespace

PluginManager::PluginManager() = default;

PluginManager::~PluginManager()
{
    shutdown();
}

void PluginManager::setSiteManager(std::shared_ptr<ZarnWebSiteHandler> siteManager)
{
    m_siteManager = std::move(siteManager);
}

void PluginManager::setPluginInstallFolder(std::string const& folder)
{
    // Errors from creating the folder are not reported, and the path is stored either way. The
    // disk work is done before the lock is taken, so readers of the folder do not wait for it.
    std::error_code error;
    if (!fs::is_directory(folder, error))
        fs::create_directories(folder, error);
    std::lock_guard<std::mutex> lock(m_folderMutex);
    m_installFolder = folder;
}

std::string PluginManager::pluginInstallFolder() const
{
    std::lock_guard<std::mutex> lock(m_folderMutex);
    return m_installFolder;
}

// Returns false only for a file system exception. A plug-in that fails to load is logged and the
// search goes on. The two flags are set to true when a plug-in asks for it and never cleared, so
// the caller initialises them.
bool PluginManager::loadAll(std::string const& folder, bool& newerApplication, bool& needsUpdate)
{
    Logger& logger = Logger::Instance();
    logger.log(11, "Searching %s for plugins.", folder.c_str());
    std::string current;
    try {
        // A missing folder means there are no plug-ins, not a failure.
        if (!fs::is_directory(folder))
            return true;
        std::vector<std::string> paths;
        for (auto const& entry : fs::directory_iterator(folder))
            paths.push_back(entry.path().string());
        // Directory order is unspecified. Sorting fixes the load order, and with it which of two
        // plug-ins with the same id remains: the later path.
        std::sort(paths.begin(), paths.end());
        for (std::string const& path : paths) {
            current = path;
            std::string error;
            logger.log(11, "  Attempting to load plugin from folder %s.", path.c_str());
            if (!loadPlugin(path, error, newerApplication, needsUpdate))
                logger.log(4, "Error, unable to load plugin from folder %s, %s", path.c_str(), error.c_str());
        }
    } catch (fs::filesystem_error const&) {
        // The name is still empty if the exception came from listing the folder, before any
        // plug-in was tried.
        if (!current.empty())
            logger.log(4, "Error, file system exception while attempting to load plugin from folder %s",
                       current.c_str());
        else
            logger.log(4, "Error, file system exception while attempting to find plugins in folder %s",
                       folder.c_str());
        return false;
    }
    return true;
}

bool PluginManager::loadPlugin(std::string const& path, std::string& error, bool& newerApplication,
                               bool& needsUpdate)
{
    if (path.find(pluginExtension) == std::string::npos) {
        error = "Path is not a .zarnplugin";
        return false;
    }
    // These file tests can throw; loadAll catches that and ends its search.
    if (fs::is_regular_file(path))
        return loadPluginFromPluginFile(path, error);
    if (fs::is_directory(path))
        return loadPluginFromPluginDirectory(path, error, newerApplication, needsUpdate);
    error = "Unknown plugin format";
    return false;
}

bool PluginManager::loadPluginFromPluginDirectory(std::string const& folder, std::string& error,
                                                  bool& newerApplication, bool& needsUpdate)
{
    Logger& logger = Logger::Instance();
    // For "/p/Foo.zarnplugin" the library is "/p/Foo.zarnplugin/MacOS/Foo". unloadPlugin later
    // checks for this same layout before it deletes.
    std::string const library = folder + "/MacOS/" + baseNameOf(folder);
    std::error_code code;
    if (fs::is_regular_file(library, code)) {
        // The two directories count as much as the library: whoever may write to a directory can
        // replace the files in it.
        if (!isTrustedPath(folder) || !isTrustedPath(folder + "/MacOS") || !isTrustedPath(library)) {
            logger.log(4, "    Refusing plugin library %s: writable by others or owned by another user.",
                       library.c_str());
            error = "The plugin files are writable by other users or owned by another user.";
            return false;
        }
        logger.log(11, "    Attempting to load plugin library %s.", library.c_str());
        return loadLibrary(library, error, newerApplication, needsUpdate);
    }
    if (fs::is_directory(library, code)) {
        logger.log(11, "    Error Unable to load directory %s as a plugin library.", library.c_str());
        error = "The plugin file is directory, not a plugin library.";
        return false;
    }
    logger.log(11, "    Error plugin library %s, not found.", library.c_str());
    error = "The plugin library file was not found.";
    return false;
}

// A plug-in has to be a directory; a single file with the extension is refused without being
// opened.
bool PluginManager::loadPluginFromPluginFile(std::string const&, std::string& error)
{
    error = "invalid plugin folder.";
    return false;
}

void PluginManager::destroyPluginInstance(std::shared_ptr<PluginExports> const& exports, ZARN::IZARNPlugin* plugin)
{
    if (exports && exports->destroyPlugin && plugin)
        exports->destroyPlugin(plugin);
}

bool PluginManager::loadLibrary(std::string const& path, std::string& error, bool& newerApplication,
                                bool& needsUpdate)
{
    // The caller passes an empty error text, because any text in it after this call counts as a
    // failure.
    std::shared_ptr<DynamicLibrary> library = DynamicLibrary::load(path, error);
    if (!error.empty() || !library->handle())
        return false;
    // Set in advance for the early return below, when one of the four entry points is missing.
    // Lookup messages go to scratch so that they do not replace it.
    error = "Invalid plugin library.";
    std::string scratch;
    auto exports = std::make_shared<PluginExports>();
    exports->createPlugin = reinterpret_cast<ZarnCreatePluginFunction>(library->getSymbol("CreatePlugin", scratch));
    exports->destroyPlugin = reinterpret_cast<ZarnDestroyPluginFunction>(library->getSymbol("DestroyPlugin", scratch));
    exports->createExportProcessor =
        reinterpret_cast<ZarnCreateExportProcessorFunction>(library->getSymbol("CreateExportProcessor", scratch));
    exports->destroyExportProcessor =
        reinterpret_cast<ZarnDestroyExportProcessorFunction>(library->getSymbol("DestroyExportProcessor", scratch));
    if (!exports->createPlugin || !exports->destroyPlugin || !exports->createExportProcessor
        || !exports->destroyExportProcessor)
        return false;
    ZARN::IZARNPlugin* const raw = exports->createPlugin();
    if (!raw) {
        error = "Plugin failed to initialize itself.";
        return false;
    }
    error.clear();
    // The deleter holds its own references to the exports and the library, so the plug-in's code
    // is still loaded when destroyPlugin runs, even if PluginData has dropped both. From here on,
    // each early return destroys the plug-in through it.
    std::shared_ptr<ZARN::IZARNPlugin> plugin(raw, [exports, library](ZARN::IZARNPlugin* object) {
        destroyPluginInstance(exports, object);
    });
    ZARN::PluginVersion const required = plugin->getMinAPIVersion();
    // Within one major version only an equal minor version is accepted: a higher one asks for a
    // newer application, a lower one for a plug-in update.
    if (required.major > apiMajor || (required.major == apiMajor && required.minor > apiMinor)) {
        error = "Plugin requires a newer version of this application.";
        newerApplication = true;
        return false;
    }
    if (required.major == apiMajor && required.minor < apiMinor) {
        error = "Plugin needs to be updated to work this application.";
        needsUpdate = true;
        return false;
    }
    auto data = std::make_shared<PluginData>();
    data->library = library;
    data->exports = exports;
    data->plugin = plugin;
    data->filename = path;
    data->name = plugin->getName();
    std::string const id = plugin->getId();
    std::lock_guard<std::mutex> lock(m_mapMutex);
    // A plug-in with the same id replaces the earlier entry.
    m_plugins[id] = data;
    return true;
}

std::string PluginManager::pluginFolderOf(std::string const& libraryPath)
{
    std::size_t const at = libraryPath.find(pluginExtension);
    if (at == std::string::npos)
        return {};
    // Rebuilds the library path from the folder and compares it whole, so a path with any other
    // layout gives an empty result.
    std::string const folder = libraryPath.substr(0, at + pluginExtension.size());
    if (libraryPath != folder + "/MacOS/" + baseNameOf(folder))
        return {};
    return folder;
}

bool PluginManager::isInsideInstallFolder(std::string const& folder) const
{
    std::string const install = pluginInstallFolder();
    if (install.empty())
        return false;
    std::error_code code;
    // Resolving both paths first lets different spellings of one directory compare equal. The
    // parent must be the install folder itself; a plug-in nested deeper does not match.
    fs::path const parent = fs::weakly_canonical(fs::path(folder).parent_path(), code);
    fs::path const root = fs::weakly_canonical(install, code);
    return !code && parent == root;
}

// Takes the plug-in out of use first and then deletes its folder. A false result concerns the
// deletion alone: by then the plug-in is already out of the map and its references are dropped.
// Null data counts as done.
bool PluginManager::unloadPlugin(std::shared_ptr<PluginData> data, std::string&)
{
    if (!data)
        return true;
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        if (data->plugin) {
            auto const found = m_plugins.find(data->plugin->getId());
            // Another plug-in may have taken over the id since; its entry has to stay.
            if (found != m_plugins.end() && found->second == data)
                m_plugins.erase(found);
        }
        // Others may still share these objects, for example a live export processor, and they then
        // last until that holder lets go.
        data->exports.reset();
        data->plugin.reset();
        data->library.reset();
    }
    // Only a plug-in folder of the install folder, laid out as one, is ever deleted.
    std::string const folder = pluginFolderOf(data->filename);
    if (folder.empty() || !isInsideInstallFolder(folder)) {
        Logger::Instance().log(4, "Not deleting %s: not a plugin folder inside the install folder",
                               data->filename.c_str());
        return false;
    }
    std::error_code code;
    fs::remove_all(folder, code);
    return !code;
}

// The result shares ownership, so it remains valid after the entry leaves the map.
std::shared_ptr<PluginData> PluginManager::getPluginData(std::string const& id)
{
    std::lock_guard<std::mutex> lock(m_mapMutex);
    auto const found = m_plugins.find(id);
    return found == m_plugins.end() ? nullptr : found->second;
}

void PluginManager::getPluginIds(std::vector<std::string>& ids)
{
    ids.clear();
    std::lock_guard<std::mutex> lock(m_mapMutex);
    for (auto const& [id, data] : m_plugins)
        ids.push_back(data->plugin ? data->plugin->getId() : id);
}

std::string PluginManager::getPluginFilename(std::string const& id)
{
    std::shared_ptr<PluginData> const data = getPluginData(id);
    return data ? data->filename : std::string();
}

std::vector<std::shared_ptr<PluginData>> PluginManager::getInstalledPlugins()
{
    std::vector<std::shared_ptr<PluginData>> installed;
    std::lock_guard<std::mutex> lock(m_mapMutex);
    for (auto const& [id, data] : m_plugins)
        if (data->plugin && data->plugin->getType() == ZARN::PlaybackFormatEncoder)
            installed.push_back(data);
    return installed;
}

std::vector<std::shared_ptr<ZARN::IZARNPlugin>> PluginManager::getAllPluginInformation()
{
    plugin_info info;
    info.name = "GLencode";
    info.description = "GLencode Plugin";
    // Version 1.0 stands unless the site handler answers with 0, its success value here. Without a
    // site handler the entry is built from the local texts alone.
    ZARN::PluginVersion version{1, 0};
    if (m_siteManager && m_siteManager->get_plugin_info(settingText(ZarnPreferences::encoderPluginGuid_key), info) == 0)
        version = {info.major_version, info.minor_version};
    auto entry = std::make_shared<ZarnPluginInfo>("com.zarn.pellix.plugin.GLEncode", info.description, info.name,
                                                  settingText(ZarnPreferences::makerName_key), info.release_notes,
                                                  ZARN::PlaybackFormatEncoder, version, version);
    return {entry};
}

// Returns null for an unknown id, an unloaded plug-in, an id marked active or a factory that makes
// nothing. The result goes back through destroyExportProcessor.
ZARN::IExportProcessor* PluginManager::createExportProcessor(std::string const& id)
{
    std::shared_ptr<PluginData> const data = getPluginData(id);
    if (!data)
        return nullptr;
    // This copy keeps the factory functions and the library alive for as long as the processor is
    // recorded.
    ProcessorOwner owner{id, data->exports, data->library};
    if (!owner.exports || !owner.library)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(m_usageMutex);
        if (m_activeIds.count(id))
            return nullptr;
        // The id is marked before the factory runs, so addActivePlugin refuses it meanwhile. The
        // lock is released for the call itself, as plug-in code could take long.
        m_inUseIds.insert(id);
    }
    ZARN::IExportProcessor* const processor = owner.exports->createExportProcessor();
    std::lock_guard<std::mutex> lock(m_usageMutex);
    if (!processor) {
        // Takes back the one mark made above; erasing by iterator leaves other entries alone.
        m_inUseIds.erase(m_inUseIds.find(id));
        return nullptr;
    }
    m_processors[processor] = std::move(owner);
    return processor;
}

// The processor's own record decides which id is released and which library destroys it; the id
// passed in is only compared for the log. A processor without a record, such as one already
// destroyed, is ignored.
void PluginManager::destroyExportProcessor(std::string const& id, ZARN::IExportProcessor* processor)
{
    ProcessorOwner owner;
    {
        std::lock_guard<std::mutex> lock(m_usageMutex);
        auto const found = m_processors.find(processor);
        if (found == m_processors.end())
            return;
        owner = std::move(found->second);
        m_processors.erase(found);
        auto const entry = m_inUseIds.find(owner.id);
        if (entry != m_inUseIds.end())
            m_inUseIds.erase(entry);
    }
    if (owner.id != id)
        Logger::Instance().log(4, "Export processor of %s handed back as one of %s", owner.id.c_str(), id.c_str());
    // The library that made the processor destroys it, whatever became of the plug-in since.
    owner.exports->destroyExportProcessor(processor);
}

// Active and in use exclude each other: an id with live export processors cannot become active,
// and createExportProcessor refuses an active id. A false result also means the id was active
// already.
bool PluginManager::addActivePlugin(std::string const& id)
{
    std::lock_guard<std::mutex> lock(m_usageMutex);
    if (m_inUseIds.count(id) || m_activeIds.count(id))
        return false;
    m_activeIds.insert(id);
    return true;
}

void PluginManager::removeActivePlugin(std::string const& id)
{
    std::lock_guard<std::mutex> lock(m_usageMutex);
    m_activeIds.erase(id);
}

// Zero waits without limit. Any other value applies to each thread in turn, so three tasks with
// 500 ms can take up to 1500 ms.
bool PluginManager::waitForThreadsToComplete(std::uint64_t milliseconds)
{
    bool allEnded = true;
    for (auto const& task : m_tasks) {
        if (milliseconds == 0) {
            if (task->m_thread.joinable())
                task->m_thread.join();
        } else if (task->m_thread.joinable()) {
            // The join stands before the &&, so a thread is still waited for after an earlier one
            // has timed out.
            allEnded = task->m_thread.try_join_for(boost::chrono::milliseconds(milliseconds)) && allEnded;
        }
        // A task's references are dropped here so that they do not keep its plug-in alive.
        task->m_plugin.reset();
        task->m_data.reset();
    }
    m_tasks.clear();
    return allEnded;
}

// Can run more than once, as the destructor calls it again; with no tasks and an empty map it does
// nothing.
void PluginManager::shutdown()
{
    waitForThreadsToComplete(0);
    std::lock_guard<std::mutex> lock(m_mapMutex);
    // Resetting the plug-in inside each record releases it even where someone else still holds the
    // PluginData.
    for (auto& [id, data] : m_plugins)
        data->plugin.reset();
    m_plugins.clear();
}
