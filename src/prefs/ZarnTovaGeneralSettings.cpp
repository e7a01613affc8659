/*
 * Holds the general preferences, carries them between the store and the fields, and applies those
 * that act on other parts of the program. The logging and vmk setters pass their value straight on
 * to the logger, the auto-save manager or the clip class, and loading goes through them. The
 * player, scope and monitor setters emit a signal on a change, but loading fills their fields
 * silently, so triggerSignals has to follow to announce them. The object owns the saved monitor
 * transforms, a map of heap objects that is freed on replacement and destruction.
 */
#include "prefs/ZarnTovaGeneralSettings.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "core/Logger.h"
#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"

#include <QSettings>
#include <QStringList>

namespace {

constexpr int VerboseLogLevel = Logger::LevelVerbose;
constexpr int NormalLogLevel = Logger::LevelInfo;

// Pairs a store key with its bit in the logger's section mask. The key is a reference, so the
// string must outlive the entry.
struct LogSection
{
    QString const& key;
    int bit;
};

} // namespace

ZarnTovaGeneralSettings::ZarnTovaGeneralSettings(QObject* owner)
{
    // Each signal is chained to the owner's signal of the same name, so listeners need to know
    // only the owner. The SIGNAL texts are matched at run time: renaming a signal on one side
    // still compiles, but the connection then fails. Without an owner nothing is chained.
    if (owner) {
        connect(this, SIGNAL(setPlayerInstantaneousFrameRateEnabled(bool)), owner,
                SIGNAL(setPlayerInstantaneousFrameRateEnabled(bool)));
        connect(this, SIGNAL(showAdvancedControlsRequested(bool)), owner,
                SIGNAL(showAdvancedControlsRequested(bool)));
        connect(this, SIGNAL(updateScopesRealTimeEnabled(bool)), owner,
                SIGNAL(updateScopesRealTimeEnabled(bool)));
        connect(this, SIGNAL(secondMonitorIndexChanged(int)), owner, SIGNAL(secondMonitorIndexChanged(int)));
    }
}

ZarnTovaGeneralSettings::~ZarnTovaGeneralSettings()
{
    clearSavedTransforms();
}

// Frees the transforms and empties the map, so no dangling pointer stays in it. Pointers handed
// out earlier by getMonitorTransformSettingsMap are invalid afterwards.
void ZarnTovaGeneralSettings::clearSavedTransforms()
{
    qDeleteAll(m_savedMonitorTransforms);
    m_savedMonitorTransforms.clear();
}

void ZarnTovaGeneralSettings::setVerboseLoggingEnabled(bool on)
{
    m_verboseLogging = on;
    int const level = on ? VerboseLogLevel : NormalLogLevel;
    Logger& logger = Logger::Instance();
    // The level changes before the message is logged, so the message is already subject to the new
    // level.
    logger.setLogLevel(level);
    logger.log(Logger::LevelVerbose, "Log level set to %d", level);
}

// Adds to the sections already on, whereas setLogSectionFlags replaces the whole mask.
void ZarnTovaGeneralSettings::addLogSectionFlags(int flags)
{
    Logger& logger = Logger::Instance();
    logger.addLogSectionFlags(flags);
    logger.log(Logger::LevelVerbose, "Log section flags set to include %d", flags);
}

void ZarnTovaGeneralSettings::setLogSectionFlags(int flags)
{
    Logger& logger = Logger::Instance();
    logger.setLogSectionFlags(flags);
    logger.log(Logger::LevelVerbose, "Log section flags set to %d", flags);
}

void ZarnTovaGeneralSettings::removeLogSectionFlags(int flags)
{
    Logger& logger = Logger::Instance();
    logger.removeLogSectionFlags(flags);
    logger.log(Logger::LevelVerbose, "Log section flags set to exclude %d", flags);
}

// The argument is ignored: the whole mask becomes 0, whichever bits are passed. Use
// removeLogSectionFlags to switch off single sections.
void ZarnTovaGeneralSettings::clearLogSectionFlags(int)
{
    setLogSectionFlags(0);
}

void ZarnTovaGeneralSettings::setAutoFlushLoggingEnabled(bool on)
{
    m_autoFlushLogging = on;
    Logger& logger = Logger::Instance();
    logger.setAutoFlushLogging(on);
    logger.log(Logger::LevelVerbose, "Auto Flush Logging set to %s", on ? "TRUE" : "FALSE");
}

void ZarnTovaGeneralSettings::setAutoSaveVmkFilesEnabled(bool on)
{
    m_autoSaveVmkFiles = on;
    // The manager's switch is static, so the change takes effect at once and for the whole
    // program.
    AutoSaveVmkManager::setEnabled(on);
    Logger::Instance().log(Logger::LevelVerbose, "Automatically saving vmk files: %d", on ? 1 : 0);
}

void ZarnTovaGeneralSettings::setVMKMasterDirectory(QString const& directory)
{
    m_vmkMasterDirectory = directory;
    // Clips take the path from the class and not from this object, so the field and the static
    // path have to change together.
    TOVA::Clip::SetMasterVMKPath(directory);
}

void ZarnTovaGeneralSettings::setShowInstantaneousFrameRateEnabled(bool on)
{
    // An unchanged value emits nothing, which spares listeners needless work and stops a loop if
    // one of them sets the same value again. The three setters below follow the same rule.
    if (m_showInstantaneousFrameRate == on)
        return;
    m_showInstantaneousFrameRate = on;
    emit setPlayerInstantaneousFrameRateEnabled(on);
}

void ZarnTovaGeneralSettings::setShowAdvancedControlsEnabled(bool on)
{
    if (m_showAdvancedControls == on)
        return;
    m_showAdvancedControls = on;
    emit showAdvancedControlsRequested(on);
}

void ZarnTovaGeneralSettings::setUpdateScopesRealTimeEnabled(bool on)
{
    if (m_updateScopesRealTime == on)
        return;
    m_updateScopesRealTime = on;
    emit updateScopesRealTimeEnabled(on);
}

void ZarnTovaGeneralSettings::setSecondMonitorIndex(int index)
{
    if (m_secondMonitorIndex == index)
        return;
    m_secondMonitorIndex = index;
    emit secondMonitorIndexChanged(index);
}

// Emits the four values whether or not they changed. Needed after loadSettings, which assigns
// these fields without a signal; calling the setters with the loaded values would emit nothing, as
// they would find no difference.
void ZarnTovaGeneralSettings::triggerSignals()
{
    emit setPlayerInstantaneousFrameRateEnabled(m_showInstantaneousFrameRate);
    emit showAdvancedControlsRequested(m_showAdvancedControls);
    emit updateScopesRealTimeEnabled(m_updateScopesRealTime);
    emit secondMonitorIndexChanged(m_secondMonitorIndex);
}

// Copies the values into the object's own transform, so the caller keeps ownership of its
// argument. Null changes nothing.
void ZarnTovaGeneralSettings::setMonitorTransformSettings(OutputTransformSettings const* settings)
{
    if (settings)
        m_monitorTransform.copy(settings);
}

// More than a plain getter: an empty map first receives a default transform under that transform's
// own name, so the result has at least one entry. The returned map is a copy, but its pointers
// still belong to this object and last until the entries are replaced or cleared.
QMap<QString, OutputTransformSettings*> ZarnTovaGeneralSettings::getMonitorTransformSettingsMap()
{
    if (m_savedMonitorTransforms.isEmpty()) {
        auto* const transform = new OutputTransformSettings();
        m_savedMonitorTransforms.insert(transform->getName(), transform);
    }
    return m_savedMonitorTransforms;
}

void ZarnTovaGeneralSettings::setMonitorTransformSettingsMap(QMap<QString, OutputTransformSettings*> map)
{
    // Copies first: the given map may hold the very objects that are freed below.
    QMap<QString, OutputTransformSettings*> copies;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Null entries are dropped, so the code that walks the saved map can use its pointers
        // without a test.
        if (it.value())
            copies.insert(it.key(), new OutputTransformSettings(*it.value()));
    }
    clearSavedTransforms();
    m_savedMonitorTransforms = copies;
}

// Builds the list that loadMonitorSettings later splits at the commas, so a transform's name must
// not contain one. The names come from the transforms themselves, not from the map's keys.
QString ZarnTovaGeneralSettings::getMonitorTransformSettingsMapEntryNames() const
{
    QStringList names;
    for (OutputTransformSettings const* transform : m_savedMonitorTransforms)
        names << transform->getName();
    return names.join(QLatin1Char(','));
}

// Reads from whichever group the caller has opened, which lets the current transform and the saved
// ones share this code. A missing key sets the default given here and does not keep the
// transform's earlier value.
void ZarnTovaGeneralSettings::loadMonitorSetting(QSettings& settings, OutputTransformSettings* transform)
{
    transform->setName(
        settings.value(ZarnPreferences::savedMonitorSettingsName, QStringLiteral("Default")).toString());
    PreferenceReader const reader(settings);
    transform->setColorSpace(reader.readInt(ZarnPreferences::savedMonitorSettingsColorSpace, 1));
    transform->setGamma(reader.readInt(ZarnPreferences::savedMonitorSettingsGamma, 1005));
    transform->setMidGreyNitsPercent(reader.readInt(ZarnPreferences::savedMonitorSettingsMidGreyNitsPercent, 18));
    transform->setHdrPeakNits(reader.readInt(ZarnPreferences::savedMonitorSettingsPeakNits, 10000));
}

void ZarnTovaGeneralSettings::saveMonitorSetting(QSettings& settings, OutputTransformSettings* transform)
{
    settings.setValue(ZarnPreferences::savedMonitorSettingsName, transform->getName());
    settings.setValue(ZarnPreferences::savedMonitorSettingsColorSpace, transform->getColorSpace());
    settings.setValue(ZarnPreferences::savedMonitorSettingsGamma, transform->getGamma());
    settings.setValue(ZarnPreferences::savedMonitorSettingsMidGreyNitsPercent,
                      transform->getMidGreyNitsPercent());
    settings.setValue(ZarnPreferences::savedMonitorSettingsPeakNits, transform->getHdrPeakNits());
}

void ZarnTovaGeneralSettings::loadMonitorSettings(QSettings& settings, QString names)
{
    // Empty parts are skipped: "Day,,Night" loads two transforms. Entries already in the map whose
    // names are not listed stay there.
    for (QString const& name : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        settings.beginGroup(name);
        auto* const transform = new OutputTransformSettings(name, 1, 1005, 18, 10000, true);
        loadMonitorSetting(settings, transform);
        // Inserting under an existing key would overwrite the pointer and leak the old transform,
        // so that one is freed first. For a new name the lookup gives null, which delete accepts.
        delete m_savedMonitorTransforms.value(name, nullptr);
        m_savedMonitorTransforms.insert(name, transform);
        settings.endGroup();
    }
}

// Writes each transform into a group named after it, the same name that goes into the list of
// names. Groups of transforms no longer in the map stay in the store, but loading skips them
// because the list does not mention them.
void ZarnTovaGeneralSettings::saveMonitorSettings(QSettings& settings)
{
    for (OutputTransformSettings* transform : qAsConst(m_savedMonitorTransforms)) {
        settings.beginGroup(transform->getName());
        saveMonitorSetting(settings, transform);
        settings.endGroup();
    }
}

// Finds the path to read an interface key from, trying the current group first. Once a save has
// written the key there, that value wins over an older copy elsewhere. Call it with no group open,
// since QSettings looks keys up relative to the open group.
QString ZarnTovaGeneralSettings::generalKeyPath(QSettings const& settings, QString const& key)
{
    using namespace ZarnPreferences;
    // Stores older than "general_settings" kept the interface keys in "general", read until the first save
    // writes them into the new group. Qt's INI format files a group of that name as "[%General]", read back
    // as "General", and takes a hand-written "[general]" for the keys outside any group.
    QString const groups[] = {generalGroup, oldGeneralGroup, QStringLiteral("General")};
    for (QString const& group : groups) {
        QString const path = group + QLatin1Char('/') + key;
        if (settings.contains(path))
            return path;
    }
    // Last try: the key outside any group.
    if (settings.contains(key))
        return key;
    // Found nowhere: the path in the current group is returned, and reading it yields the caller's
    // default.
    return generalGroup + QLatin1Char('/') + key;
}

void ZarnTovaGeneralSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;

    // The one reader serves all groups below, since it reads through the same settings object and
    // so follows the group that is open at the time.
    PreferenceReader const reader(settings);
    settings.beginGroup(loggingGroup);
    // Goes through the setter, not the field, so that the stored level reaches the logger; the
    // auto-flush and vmk values below do the same.
    setVerboseLoggingEnabled(reader.readBool(logVerbose, false));
    // A section switched off in the store leaves the mask as it is: sections are only ever added here.
    LogSection const sections[] = {{logTether, 0x10000},
                                   {logGMALUTIPS, 0x20000},
                                   {logGraphNodeProcessing, 0x80000},
                                   {logCameraDataStream, 0x40000},
                                   {logRipMemory, 0x100000}};
    // Each section has a bit of its own, so they combine: with only the first and fourth on,
    // 0x10000 and 0x40000 add 0x50000 to the mask.
    for (LogSection const& section : sections) {
        if (reader.readBool(section.key, false))
            addLogSectionFlags(section.bit);
    }
    setAutoFlushLoggingEnabled(reader.readBool(autoFlushLogging, false));
    settings.endGroup();

    settings.beginGroup(vmkGroup);
    setAutoSaveVmkFilesEnabled(reader.readBool(autosaveVmk, true));
    setVMKMasterDirectory(settings.value(vmkMasterDir, QString()).toString());
    settings.endGroup();

    settings.beginGroup(playerGroup);
    // Set directly and without a signal, like the interface values below; triggerSignals announces
    // them.
    m_showInstantaneousFrameRate = reader.readBool(instantaneousFrameRate, false);
    settings.endGroup();

    settings.beginGroup(generalGroup);
    m_maxColorCorrectionDisplayUpdates = reader.readInt(maxColorCorrectionDisplayUpdatesPerSecond, 0);
    settings.endGroup();
    // These four reads come after endGroup because generalKeyPath returns full paths. Inside the
    // group its name would be put in front a second time and the keys would not be found.
    m_showAdvancedControls = reader.readBool(generalKeyPath(settings, advancedControls), false);
    m_updateScopesRealTime = reader.readBool(generalKeyPath(settings, realTimeScopes), false);
    m_promptForSaveOnExit = reader.readBool(generalKeyPath(settings, promptForSaveOnExit), true);
    m_secondMonitorIndex = reader.readInt(generalKeyPath(settings, secondMonitorIndex), 1);

    settings.beginGroup(colorVersionGroup);
    m_newProjectsColorVersion = reader.readInt(colorVersionNewProjectSetting, 0);
    m_upgradeProjectsColorVersion = reader.readInt(colorVersionUpgradeProjectSetting, 0);
    m_loadClipAsColorVersion = reader.readInt(colorVersionLoadClipAsSetting, 2);
    // The monitor groups nest inside the colour version group, so each beginGroup needs its own
    // endGroup before the next group opens; a missing one would shift the path of everything read
    // afterwards.
    settings.beginGroup(monitorSettingsSubGroup);
    loadMonitorSetting(settings, &m_monitorTransform);
    settings.endGroup();
    settings.beginGroup(savedMonitorSettingsSubGroup);
    // A store without a list of names is treated as listing the single name "Default", whose
    // missing values then take the standard ones.
    loadMonitorSettings(settings,
                        settings.value(savedMonitorSettingsNames, QStringLiteral("Default")).toString());
    settings.endGroup();
    settings.endGroup();

    settings.beginGroup(developerGroup);
    // The current value is the fallback, so a missing key leaves it unchanged. saveSettings does
    // not write this group, so these three values have to be put into the store by other means.
    m_gpuMemoryPerFrame = reader.readUInt(gpuMemoryPerFrame, quint32(m_gpuMemoryPerFrame));
    m_decodeSpeedTest = reader.readBool(enableDecodeSpeedTest, false);
    m_forceSimplePlayerMode = reader.readBool(forcePlayerSimpleMode, false);
    settings.endGroup();

    settings.beginGroup(analyticsGroup);
    m_dataCollectionAllowed = reader.readBool(analyticsConsentGiven, true);
    settings.endGroup();
}

// Writes the fields under the groups loadSettings reads. The log sections are not written, so a
// section switched on at run time does not reach the store from here.
void ZarnTovaGeneralSettings::saveSettings(QSettings& settings)
{
    using namespace ZarnPreferences;

    settings.beginGroup(loggingGroup);
    settings.setValue(logVerbose, m_verboseLogging);
    // Auto-flush is a switch for a debugging session: written only while on, so a stored true outlives
    // turning it off in the dialog.
    if (m_autoFlushLogging)
        settings.setValue(autoFlushLogging, true);
    settings.endGroup();

    settings.beginGroup(vmkGroup);
    settings.setValue(autosaveVmk, m_autoSaveVmkFiles);
    settings.setValue(vmkMasterDir, m_vmkMasterDirectory);
    settings.endGroup();

    settings.beginGroup(playerGroup);
    settings.setValue(instantaneousFrameRate, m_showInstantaneousFrameRate);
    settings.endGroup();

    // The interface values go into the current group whichever place they were read from. Older
    // copies are not removed, but generalKeyPath finds the new ones first.
    settings.beginGroup(generalGroup);
    settings.setValue(advancedControls, m_showAdvancedControls);
    settings.setValue(realTimeScopes, m_updateScopesRealTime);
    settings.setValue(promptForSaveOnExit, m_promptForSaveOnExit);
    settings.setValue(maxColorCorrectionDisplayUpdatesPerSecond, m_maxColorCorrectionDisplayUpdates);
    settings.setValue(secondMonitorIndex, m_secondMonitorIndex);
    settings.endGroup();

    settings.beginGroup(colorVersionGroup);
    settings.setValue(colorVersionNewProjectSetting, m_newProjectsColorVersion);
    settings.setValue(colorVersionUpgradeProjectSetting, m_upgradeProjectsColorVersion);
    settings.setValue(colorVersionLoadClipAsSetting, m_loadClipAsColorVersion);
    settings.beginGroup(monitorSettingsSubGroup);
    saveMonitorSetting(settings, &m_monitorTransform);
    settings.endGroup();
    settings.beginGroup(savedMonitorSettingsSubGroup);
    // The list and the groups written next both use the transforms' own names, which is how the
    // next load finds each group.
    settings.setValue(savedMonitorSettingsNames, getMonitorTransformSettingsMapEntryNames());
    saveMonitorSettings(settings);
    settings.endGroup();
    settings.endGroup();

    settings.beginGroup(analyticsGroup);
    settings.setValue(analyticsConsentGiven, m_dataCollectionAllowed);
    settings.endGroup();
}
