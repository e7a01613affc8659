/*
 * Copies the export preferences between a QSettings store and the object's public fields, inside
 * one settings group. Loading takes numbers and flags through a PreferenceReader with a fallback
 * for each, and the string lists straight from the store. Saving writes the ordinary fields back
 * but leaves the "unsupported" keys alone, so entries made there by hand survive a save. Both
 * methods close the group they open, which gives the caller its QSettings back at the prefix it
 * came with.
 */
#include "prefs/ExportGuiSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"

#include <QSettings>

namespace {

int zeroOrOne(PreferenceReader const& reader, QString const& key)
{
    return reader.readInt(key, 0);
}

} // namespace

ExportGuiSettings::ExportGuiSettings() = default;

void ExportGuiSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(exportGroup);
    PreferenceReader const reader(settings);
    // The key needs its namespace here: inside this method the plain name means the member, which
    // hides the key despite the using directive.
    exportPrompt = reader.readBool(ZarnPreferences::exportPrompt, false);
    fcp7xmlVersion = reader.readInt(ZarnPreferences::fcp7xmlVersion, 5);
    fcpXxmlVersion = reader.readInt(ZarnPreferences::fcpXxmlVersion, 13);
    exportLeftOrRight = reader.readBool(ZarnPreferences::exportLeftOrRight, false);
    colorCompatibleFCPXML = reader.readBool(ZarnPreferences::colorCompatibleFCPXML, false);
    unsupportedDirectAvidCompressionAccess =
        reader.readBool(ZarnPreferences::unsupportedDirectAvidCompressionAccess, false);
    // A missing key gives an invalid QVariant, which converts to an empty list.
    unsupportedCustomDirectAvidCompressionCodecs =
        settings.value(ZarnPreferences::unsupportedCustomDirectAvidCompressionCodecs).toStringList();
    unsupportedCustomDirectAvidCompressionFrameRates =
        settings.value(ZarnPreferences::unsupportedCustomDirectAvidCompressionFrameRates).toStringList();
    unsupportedCustomDirectAvidCompressionSignalRates =
        settings.value(ZarnPreferences::unsupportedCustomDirectAvidCompressionSignalRates).toStringList();
    unsupportedCustomAvidDnxCompressionFrameRates =
        settings.value(ZarnPreferences::unsupportedCustomAvidDnxCompressionFrameRates).toStringList();
    exportTimecode = zeroOrOne(reader, ZarnPreferences::exportTimecode);
    exportTimecodeInt = zeroOrOne(reader, ZarnPreferences::exportTimecodeInt);
    exportReelName = zeroOrOne(reader, ZarnPreferences::exportReelName);
    // Left open, the group would become the prefix of whatever the caller reads next.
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
