#pragma once

#include "look/OutputTransformSettings.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>

class QSettings;

// The first preference group: logging, clip sidecars, player and interface options, the colour-pipeline
// versions, the current and the named saved monitor transforms, developer switches and the analytics
// consent. Several setters act at once on the logger and the clip layer.
class ZarnTovaGeneralSettings : public QObject
{
    Q_OBJECT
public:
    enum NewProjectsColorVersion
    {
        NewProjectsQlm2 = 0,
        NewProjectsLegacy = 1
    };
    enum UpgradeProjectsColorVersion
    {
        UpgradePrompt = 0,
        UpgradeAlways = 1,
        UpgradeLeaveAsIs = 2
    };
    enum LoadClipAsColorVersion
    {
        LoadClipByMetadata = 0,
        LoadClipLegacy = 1,
        LoadClipQlm2 = 2
    };

    // The owner re-emits the four signals below through signals of the same signature; it does not own
    // this object.
    explicit ZarnTovaGeneralSettings(QObject* owner = nullptr);
    ~ZarnTovaGeneralSettings() override;

    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

    // Logging
    void setVerboseLoggingEnabled(bool on);
    bool isVerboseLoggingEnabled() const { return m_verboseLogging; }
    void addLogSectionFlags(int flags);
    void setLogSectionFlags(int flags);
    void removeLogSectionFlags(int flags);
    void clearLogSectionFlags(int ignored);
    void setAutoFlushLoggingEnabled(bool on);
    bool isAutoFlushLoggingEnabled() const { return m_autoFlushLogging; }

    // Sidecars
    void setAutoSaveVmkFilesEnabled(bool on);
    bool isAutoSaveVmkFilesEnabled() const { return m_autoSaveVmkFiles; }
    void setVMKMasterDirectory(QString const& directory);
    QString getVMKMasterDirectory() const { return m_vmkMasterDirectory; }

    // Player and interface
    bool isShowInstantaneousFrameRateEnabled() const { return m_showInstantaneousFrameRate; }
    void setShowInstantaneousFrameRateEnabled(bool on);
    bool isShowAdvancedControlsEnabled() const { return m_showAdvancedControls; }
    void setShowAdvancedControlsEnabled(bool on);
    bool isUpdateScopesRealTimeEnabled() const { return m_updateScopesRealTime; }
    void setUpdateScopesRealTimeEnabled(bool on);
    int getSecondMonitorIndex() const { return m_secondMonitorIndex; }
    void setSecondMonitorIndex(int index);
    // Stores the index without announcing it.
    void updateSecondMonitorIndex(int index) { m_secondMonitorIndex = index; }
    bool isPromptForSaveOnExitEnabled() const { return m_promptForSaveOnExit; }
    void setPromptForSaveOnExitEnabled(bool on) { m_promptForSaveOnExit = on; }
    bool dataCollectionAllowed() const { return m_dataCollectionAllowed; }
    void setDataCollectionAllowed(bool allowed) { m_dataCollectionAllowed = allowed; }
    int getMaxColorCorrectionDisplayUpdatesPerSecond() const { return m_maxColorCorrectionDisplayUpdates; }
    std::uint64_t getGPUMemoryPerFrame() const { return m_gpuMemoryPerFrame; }
    bool isDecodeSpeedTestEnabled() const { return m_decodeSpeedTest; }
    bool forceVideoPlayerSimpleMode() const { return m_forceSimplePlayerMode; }

    // Emits the four signals with the current values, changed or not.
    void triggerSignals();

    // Colour versions; the setters only store.
    int getNewProjectsColorVersion() const { return m_newProjectsColorVersion; }
    void setNewProjectsColorVersion(int version) { m_newProjectsColorVersion = version; }
    int getUpgradeProjectsColorVersion() const { return m_upgradeProjectsColorVersion; }
    void setUpgradeProjectsColorVersion(int choice) { m_upgradeProjectsColorVersion = choice; }
    int getLoadClipAsColorVersion() const { return m_loadClipAsColorVersion; }
    void setLoadClipAsColorVersion(int version) { m_loadClipAsColorVersion = version; }

    // Monitor transforms
    OutputTransformSettings* getMonitorTransformSettings() { return &m_monitorTransform; }
    OutputTransformSettings const* getMonitorTransformSettings() const { return &m_monitorTransform; }
    void setMonitorTransformSettings(OutputTransformSettings const* settings);
    // The saved transforms belong to this object: they stay valid until the map is replaced or this object
    // goes. An empty map first gets a default transform named "Default".
    QMap<QString, OutputTransformSettings*> getMonitorTransformSettingsMap();
    // Keeps copies of the given transforms and frees the ones it held; the caller keeps its own.
    void setMonitorTransformSettingsMap(QMap<QString, OutputTransformSettings*> map);
    // The transforms' own names, in key order, joined with ",".
    QString getMonitorTransformSettingsMapEntryNames() const;
    static void loadMonitorSetting(QSettings& settings, OutputTransformSettings* transform);
    static void saveMonitorSetting(QSettings& settings, OutputTransformSettings* transform);
    void loadMonitorSettings(QSettings& settings, QString names);
    void saveMonitorSettings(QSettings& settings);

signals:
    void setPlayerInstantaneousFrameRateEnabled(bool enabled);
    void showAdvancedControlsRequested(bool show);
    void updateScopesRealTimeEnabled(bool enabled);
    void secondMonitorIndexChanged(int index);

private:
    void clearSavedTransforms();
    // Where the store holds an interface key of the general group, the older groups included.
    static QString generalKeyPath(QSettings const& settings, QString const& key);

    QString m_vmkMasterDirectory;
    bool m_verboseLogging = false;
    bool m_autoFlushLogging = false;
    bool m_autoSaveVmkFiles = true;
    bool m_showInstantaneousFrameRate = false;
    bool m_showAdvancedControls = false;
    bool m_updateScopesRealTime = false;
    bool m_promptForSaveOnExit = true;
    int m_secondMonitorIndex = 1;
    std::uint64_t m_gpuMemoryPerFrame = 1342177280ull;
    bool m_decodeSpeedTest = false;
    bool m_forceSimplePlayerMode = false;
    int m_maxColorCorrectionDisplayUpdates = 0;
    int m_newProjectsColorVersion = NewProjectsQlm2;
    int m_upgradeProjectsColorVersion = UpgradePrompt;
    int m_loadClipAsColorVersion = LoadClipQlm2;
    QMap<QString, OutputTransformSettings*> m_savedMonitorTransforms;
    OutputTransformSettings m_monitorTransform{QString(), 1, 1005, 18, 10000, true};
    bool m_dataCollectionAllowed = false;
};
