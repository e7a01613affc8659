/*
 * Copies four transcode options between the fields and one group of the caller's store. Loading
 * and saving share the key constants below, so a changed key text orphans the values users have
 * already stored.
 */
#include "prefs/TranscodeGuiSettings.h"

#include "prefs/reader/PreferenceReader.h"

#include <QSettings>

namespace {
QString const transcodeGroup = QStringLiteral("transcode");
QString const handlesKey = QStringLiteral("transcode_handles");
QString const maxExportJobsKey = QStringLiteral("transcode_max_export_jobs");
QString const promptKey = QStringLiteral("transcode_prompt");
QString const renderImmediatelyKey = QStringLiteral("render_immediately");
} // namespace

TranscodeGuiSettings::TranscodeGuiSettings() = default;

void TranscodeGuiSettings::loadSettings(QSettings& settings)
{
    settings.beginGroup(transcodeGroup);
    PreferenceReader const reader(settings);
    // A missing key resets the field to the default given here rather than keeping its current
    // value; the four defaults match the initial values in the class.
    transcodeHandles = reader.readInt(handlesKey, 0);
    maxExportJobs = reader.readInt(maxExportJobsKey, 1);
    transcodePrompt = reader.readBool(promptKey, false);
    renderImmediately = reader.readBool(renderImmediatelyKey, true);
    settings.endGroup();
}

void TranscodeGuiSettings::saveSettings(QSettings& settings)
{
    settings.beginGroup(transcodeGroup);
    settings.setValue(handlesKey, transcodeHandles);
    settings.setValue(maxExportJobsKey, maxExportJobs);
    settings.setValue(promptKey, transcodePrompt);
    settings.setValue(renderImmediatelyKey, renderImmediately);
    settings.endGroup();
}
