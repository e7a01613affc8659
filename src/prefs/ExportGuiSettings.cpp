#include "prefs/ExportGuiSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QSettings>

namespace {

int zeroOrOne(QSettings& settings, QString const& key)
{
    int const value = settings.value(key, 0).toInt();
    return value == 1 ? 1 : 0;
}

} // namespace

ExportGuiSettings::ExportGuiSettings() = default;

void ExportGuiSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(exportGroup);
    exportPrompt = settings.value(ZarnPreferences::exportPrompt, false).toBool();
    fcp7xmlVersion = settings.value(ZarnPreferences::fcp7xmlVersion, 5).toInt();
    fcpXxmlVersion = settings.value(ZarnPreferences::fcpXxmlVersion, 13).toInt();
    exportLeftOrRight = settings.value(ZarnPreferences::exportLeftOrRight, false).toBool();
    colorCompatibleFCPXML = settings.value(ZarnPreferences::colorCompatibleFCPXML, false).toBool();
    unsupportedDirectAvidCompressionAccess =
        settings.value(ZarnPreferences::unsupportedDirectAvidCompressionAccess, false).toBool();
    unsupportedCustomDirectAvidCompressionCodecs =
        settings.value(ZarnPreferences::unsupportedCustomDirectAvidCompressionCodecs).toStringList();
    unsupportedCustomDirectAvidCompressionFrameRates =
        settings.value(ZarnPreferences::unsupportedCustomDirectAvidCompressionFrameRates).toStringList();
    unsupportedCustomDirectAvidCompressionSignalRates =
        settings.value(ZarnPreferences::unsupportedCustomDirectAvidCompressionSignalRates).toStringList();
    unsupportedCustomAvidDnxCompressionFrameRates =
        settings.value(ZarnPreferences::unsupportedCustomAvidDnxCompressionFrameRates).toStringList();
    exportTimecode = zeroOrOne(settings, ZarnPreferences::exportTimecode);
    exportTimecodeInt = zeroOrOne(settings, ZarnPreferences::exportTimecodeInt);
    exportReelName = zeroOrOne(settings, ZarnPreferences::exportReelName);
    settings.endGroup();
}

void ExportGuiSettings::saveSettings(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::exportGroup);
    settings.setValue(ZarnPreferences::exportPrompt, exportPrompt);
    settings.setValue(ZarnPreferences::fcp7xmlVersion, fcp7xmlVersion);
    settings.setValue(ZarnPreferences::fcpXxmlVersion, fcpXxmlVersion);
    settings.setValue(ZarnPreferences::exportLeftOrRight, exportLeftOrRight);
    settings.setValue(ZarnPreferences::colorCompatibleFCPXML, colorCompatibleFCPXML);
    settings.setValue(ZarnPreferences::exportTimecode, exportTimecode);
    settings.setValue(ZarnPreferences::exportTimecodeInt, exportTimecodeInt);
    settings.setValue(ZarnPreferences::exportReelName, exportReelName);
    settings.endGroup();
}
