#include "core/Logger.h"
#include "prefs/PluginManager.h"
#include "prefs/UnzipFile.h"
#include "prefs/ZarnWebSiteHandler.h"
#include "prefs/ZarnWebsiteDownloaderToFile.h"
#include "prefs/update/PrivateFolder.h"
#include "prefs/update/UpdateSignature.h"

#include <QFile>
#include <QString>

#include <filesystem>

namespace fs = std::filesystem;

bool PluginManager::installPlugin(std::shared_ptr<ZARN::IZARNPlugin> plugin)
{
    return startTask(TaskKind::Install, std::move(plugin), nullptr);
}

bool PluginManager::updatePlugin(std::shared_ptr<PluginData> data)
{
    return startTask(TaskKind::Update, nullptr, std::move(data));
}

bool PluginManager::uninstallPlugin(std::shared_ptr<PluginData> data)
{
    return startTask(TaskKind::Uninstall, nullptr, std::move(data));
}

void PluginManager::downloadProgressUpdated(std::string const& id, double percentage)
{
    m_statusSignal(StatusUpdateInfo{id, StatusUpdateInfo::Progress, PluginStatusValue::Downloading,
                                    StatusUpdateInfo::NoError, percentage});
}

bool PluginManager::startTask(TaskKind kind, std::shared_ptr<ZARN::IZARNPlugin> plugin,
                              std::shared_ptr<PluginData> data)
{
    std::shared_ptr<ZARN::IZARNPlugin> const object = kind == TaskKind::Install ? plugin : data ? data->plugin : nullptr;
    if (!object)
        return false;
    std::string const id = object->getId();
    if (!addActivePlugin(id))
        return false;
    auto task = std::make_shared<PluginTask>(this, id, std::move(plugin), std::move(data), m_siteManager);
    task->m_thread = boost::thread([task, kind] {
        switch (kind) {
        case TaskKind::Install: task->installPluginAsync(); break;
        case TaskKind::Update: task->updatePluginAsync(); break;
        case TaskKind::Uninstall: task->uninstallPluginAsync(); break;
        }
    });
    m_tasks.push_back(std::move(task));
    return true;
}

PluginManager::PluginTask::PluginTask(PluginManager* manager, std::string id, std::shared_ptr<ZARN::IZARNPlugin> plugin,
                                      std::shared_ptr<PluginData> data,
                                      std::shared_ptr<ZarnWebSiteHandler> siteManager)
    : m_plugin(std::move(plugin)), m_data(std::move(data)), m_id(std::move(id)), m_manager(manager),
      m_siteManager(std::move(siteManager))
{
}

PluginManager::PluginTask::~PluginTask()
{
    if (m_thread.joinable())
        m_thread.detach();
}

void PluginManager::PluginTask::statusUpdate(PluginStatus status)
{
    m_manager->m_statusSignal(StatusUpdateInfo{m_id, StatusUpdateInfo::Progress, status, StatusUpdateInfo::NoError, 0.0});
}

void PluginManager::PluginTask::installPluginAsync()
{
    PluginStatus status = PluginStatusValue::Started;
    std::int32_t result = StatusUpdateInfo::NoError;
    updatePluginUtil(m_plugin, status, result, true);
    m_manager->m_statusSignal(StatusUpdateInfo{m_id, StatusUpdateInfo::InstallEnd, status, result, 0.0});
    m_manager->removeActivePlugin(m_id);
}

void PluginManager::PluginTask::updatePluginAsync()
{
    PluginStatus status = PluginStatusValue::Started;
    std::int32_t result = StatusUpdateInfo::NoError;
    updatePluginUtil(m_data ? m_data->plugin : nullptr, status, result, false);
    m_manager->m_statusSignal(StatusUpdateInfo{m_id, StatusUpdateInfo::UpdateEnd, status, result, 0.0});
    m_manager->removeActivePlugin(m_id);
}

void PluginManager::PluginTask::uninstallPluginAsync()
{
    std::string error;
    bool const removed = m_manager->unloadPlugin(m_data, error);
    m_manager->m_statusSignal(StatusUpdateInfo{m_id, StatusUpdateInfo::UninstallEnd,
                                               removed ? PluginStatusValue::Finished : PluginStatusValue::Failed, 0, 0.0});
    m_manager->removeActivePlugin(m_id);
}

namespace {

// A signature is 64 bytes, raw or as Base64 text.
constexpr std::uint64_t maxSignatureSize = 4096;

// A download that fails, or grows past its limit, leaves no partial file.
bool download(ZarnWebSiteHandler& client, std::string const& address, std::string const& file, std::string const& id,
              PluginManager* manager, bool withProgress, std::uint64_t maxSize)
{
    std::error_code code;
    fs::remove(file, code);
    auto sink = std::make_unique<ZarnWebsiteDownloaderToFile>(file, id, maxSize);
    boost::signals2::scoped_connection connection;
    if (withProgress)
        connection = sink->progressSignal.connect(
            [manager](std::string const& pluginId, double percentage) { manager->downloadProgressUpdated(pluginId, percentage); });
    int const result = client.get_file(address, sink.get());
    if (result != 0) {
        fs::remove(file, code);
        Logger::Instance().log(4, "Plugin download %s failed (%d)", address.c_str(), result);
    }
    return result == 0;
}

} // namespace

void PluginManager::PluginTask::updatePluginUtil(std::shared_ptr<ZARN::IZARNPlugin> plugin, PluginStatus& status,
                                                 std::int32_t& result, bool force)
{
    using namespace PluginStatusValue;
    Logger& logger = Logger::Instance();
    status = Started;
    statusUpdate(status);
    if (!m_siteManager) {
        status = Failed;
        return;
    }
    if (!plugin && m_data)
        plugin = m_data->plugin;
    if (!plugin) {
        status = Failed;
        return;
    }
    std::string const id = plugin->getId();
    std::string const name = plugin->getName();
    // The name becomes a folder name inside the install folder.
    if (!isPlainName(QString::fromStdString(name))) {
        logger.log(4, "Plugin %s has no usable folder name: \"%s\"", id.c_str(), name.c_str());
        status = Failed;
        return;
    }
    plugin_info info;
    if (m_siteManager->get_plugin_info(id, info) != 0) {
        status = Failed;
        return;
    }
    std::int32_t const newestMajor = std::int32_t(info.major_version);
    std::int32_t const newestMinor = std::int32_t(info.minor_version);
    ZARN::PluginVersion const installed = plugin->getVersion();
    if (!force) {
        bool const newer = std::int64_t(installed.major) < newestMajor
            || (std::int64_t(installed.major) == newestMajor && std::int64_t(installed.minor) < newestMinor);
        if (!newer) {
            status = Failed;
            return;
        }
    }
    if (info.download_url.empty()) {
        status = Failed;
        return;
    }
    result = StatusUpdateInfo::NoError;
    status = Downloading;
    statusUpdate(status);

    try {
        std::string const installFolder = m_manager->pluginInstallFolder();
        std::string const target = installFolder + name + ".zarnplugin";
        // Everything of this attempt stays in a private folder beside the plug-ins until it has been
        // checked; the folder goes when the task ends.
        PrivateFolder staging(QString::fromStdString(installFolder), QStringLiteral(".staging-"));
        if (!staging.isValid()) {
            status = Failed;
            return;
        }
        std::string const stagingPath = QFile::encodeName(staging.path()).toStdString();
        std::string const package = stagingPath + "/package.zip";
        std::string const signature = package + ".sig";
        if (!download(*m_siteManager, info.download_url, package, id, m_manager, true,
                      ZarnWebsiteDownloaderToFile::DefaultMaxSize)
            || !download(*m_siteManager, info.download_url + ".sig", signature, id, m_manager, false,
                         maxSignatureSize)) {
            status = Failed;
            return;
        }
        status = Downloaded;
        statusUpdate(status);
        plugin.reset();

        QString signatureError;
        if (!UpdateSignature::verifyFile(QString::fromStdString(package), QString::fromStdString(signature),
                                         signatureError)) {
            logger.log(4, "Plugin package of %s refused: %s", id.c_str(), signatureError.toUtf8().constData());
            status = Failed;
            return;
        }
        status = Installing;
        statusUpdate(status);
        std::string const unpacked = stagingPath + "/unpacked/";
        fs::create_directories(unpacked);
        bool unzipped = false;
        {
            UnzipFile archive(package);
            unzipped = archive.UnzipTo(unpacked);
        }
        fs::remove(package);
        if (!unzipped) {
            status = Failed;
            return;
        }
        std::string const staged = unpacked + name + ".zarnplugin";
        if (!fs::is_regular_file(staged + "/MacOS/" + name)) {
            logger.log(11, "Error: Plugin name from plugin list does not match the .zarnplugin folder base name!");
            status = Failed;
            return;
        }

        // The old plug-in stays on disk, aside, until the new one has loaded.
        std::string const aside = stagingPath + "/previous.zarnplugin";
        std::string const oldFolder = m_data ? pluginFolderOf(m_data->filename) : std::string();
        bool const parked = fs::exists(fs::symlink_status(target));
        if (parked)
            fs::rename(target, aside);
        bool unloaded = false;
        auto restore = [&] {
            std::error_code ignored;
            fs::remove_all(target, ignored);
            if (parked)
                fs::rename(aside, target, ignored);
            if (unloaded && !oldFolder.empty() && fs::is_directory(oldFolder, ignored)) {
                std::string error;
                bool newer = false;
                bool update = false;
                m_manager->loadPluginFromPluginDirectory(oldFolder, error, newer, update);
            }
        };
        std::string error;
        if (!m_manager->unloadPlugin(m_data, error)) {
            unloaded = true;
            restore();
            status = Failed;
            return;
        }
        unloaded = m_data != nullptr;
        fs::rename(staged, target);
        bool newerApplication = false;
        bool needsUpdate = false;
        if (m_manager->loadPluginFromPluginDirectory(target, error, newerApplication, needsUpdate)) {
            status = Finished;
            return;
        }
        if (needsUpdate)
            result = StatusUpdateInfo::PluginNeedsUpdate;
        if (newerApplication)
            result = StatusUpdateInfo::NeedsNewerApplication;
        logger.log(4, "The new plugin %s did not load: %s", id.c_str(), error.c_str());
        restore();
        status = Failed;
    } catch (fs::filesystem_error const& e) {
        logger.log(4, "Plugin %s: file system error %s", id.c_str(), e.what());
        status = Failed;
    }
}
