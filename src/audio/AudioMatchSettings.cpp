/*
 * Keeps the audio-matching preferences in QSettings, in the groups audio/matching and
 * audio/preferred_matching. One process-wide object holds the values as plain fields;
 * loadSettings() fills them and saveSettings() writes them back. Both go through the key names
 * below, so changing one orphans the values users have stored.
 */
#include "audio/AudioMatchSettings.h"

#include <QSettings>

namespace {
QString const audioGroup = QStringLiteral("audio");
QString const matchingGroup = QStringLiteral("matching");
QString const preferredMatchingGroup = QStringLiteral("preferred_matching");
// Both groups hold a "match_folder"; the group tells them apart.
QString const matchFolderKey = QStringLiteral("match_folder");
QString const matchRateOverrideKey = QStringLiteral("match_rate_override");
QString const matchTargetKey = QStringLiteral("match_target");
QString const copyMetadataKey = QStringLiteral("copy_metadata");
QString const copyMetadataFieldsKey = QStringLiteral("copy_metadata_fields");
QString const enabledKey = QStringLiteral("enabled");
QString const scanDepthKey = QStringLiteral("scan_depth");
} // namespace

AudioMatchSettings& AudioMatchSettings::instance()
{
    // Built on the first call, which C++ makes thread-safe; the fields themselves have no lock.
    static AudioMatchSettings settings;
    return settings;
}

void AudioMatchSettings::loadSettings(QSettings& settings)
{
    // Groups nest, and each beginGroup() needs its endGroup(), or the caller's next keys would
    // land inside these groups.
    settings.beginGroup(audioGroup);
    settings.beginGroup(matchingGroup);
    matchFolder = settings.value(matchFolderKey).toString();
    matchRateOverride = settings.value(matchRateOverrideKey, 0).toInt();
    matchTarget = settings.value(matchTargetKey, 0).toInt();
    copyMetadata = settings.value(copyMetadataKey, false).toBool();
    // The default is the field's present value, 7 before any change, so an absent key leaves it
    // alone.
    copyMetadataFields = settings.value(copyMetadataFieldsKey, copyMetadataFields).toInt();
    settings.endGroup();
    settings.beginGroup(preferredMatchingGroup);
    preferredMatchFolder = settings.value(matchFolderKey).toString();
    preferredMatchingEnabled = settings.value(enabledKey, false).toBool();
    scanDepth = settings.value(scanDepthKey, 1).toInt();
    settings.endGroup();
    settings.endGroup();
}

void AudioMatchSettings::saveSettings(QSettings& settings)
{
    // The groups must match those of loadSettings(), as both folders share one key name.
    settings.beginGroup(audioGroup);
    settings.beginGroup(matchingGroup);
    settings.setValue(matchFolderKey, matchFolder);
    settings.setValue(matchRateOverrideKey, matchRateOverride);
    settings.setValue(matchTargetKey, matchTarget);
    settings.setValue(copyMetadataKey, copyMetadata);
    settings.setValue(copyMetadataFieldsKey, copyMetadataFields);
    settings.endGroup();
    settings.beginGroup(preferredMatchingGroup);
    settings.setValue(matchFolderKey, preferredMatchFolder);
    settings.setValue(enabledKey, preferredMatchingEnabled);
    settings.setValue(scanDepthKey, scanDepth);
    settings.endGroup();
    settings.endGroup();
}
