#include "prefs/TranscodeGuiSettings.h"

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
    transcodeHandles = settings.value(handlesKey, 0).toInt();
    maxExportJobs = settings.value(maxExportJobsKey, 1).toInt();
    transcodePrompt = settings.value(promptKey, false).toBool();
    renderImmediately = settings.value(renderImmediatelyKey, true).toBool();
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
