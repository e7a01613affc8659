/*
 * Carries one export from the dialog to a closing message. The dialog and the exporter share one
 * settings object, so what the user accepts is what the exporter opens and formats by. The names
 * of clips that could not be written are collected, and that list decides which of the two
 * messages appears.
 */
#include "ui/project/MetadataExportHandler.h"

#include "clip/kinds/LazyClip.h"
#include "core/RecentPaths.h"
#include "ui/project/MetadataExportDialog.h"
#include "ui/project/MetadataExporter.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QStringList>

MetadataExportHandler::MetadataExportHandler(QObject* parent) : QObject(parent) {}

void MetadataExportHandler::exportMetadata(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips,
                                           QList<boost::shared_ptr<BrowserTableColumn>> const& columns)
{
    RecentPaths recent(QStringLiteral("metadata"), QString());
    MetadataExportSettingsPtr const settings(new MetadataExportSettings);
    settings->outputPath = recent.getActivePath();
    {
        MetadataExportDialog dialog(settings, nullptr);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // Reached only after the dialog was accepted, so cancelling keeps the path remembered before.
    recent.setActivePath(settings->outputPath);

    MetadataExporter exporter(columns, settings);
    QStringList failed;
    bool const opened = exporter.openFile();
    for (boost::shared_ptr<TOVA::LazyClip> const& clip : clips) {
        if (!clip)
            continue;
        // When the file did not open, the test stops at its first half and the clip is listed as
        // failed without a write attempt.
        if (!opened || !exporter.exportMetadata(clip))
            failed << clip->getName();
    }
    // A write that failed on the way (a full disk, say) leaves the old file and fails every clip.
    if (opened && !exporter.close()) {
        // The list is rebuilt from all clips: exportMetadata may have returned true for them, but
        // without the commit their lines are not in the target file.
        failed.clear();
        for (boost::shared_ptr<TOVA::LazyClip> const& clip : clips) {
            if (clip)
                failed << clip->getName();
        }
    }
    if (failed.isEmpty()) {
        TovaMessageBox box(QStringLiteral("Finished exporting metadata for %1 clip(s) to %2")
                               .arg(clips.size())
                               .arg(settings->outputPath),
                           QStringLiteral("Metadata Exported Successfully"), nullptr);
        box.exec();
    } else {
        TovaMessageBox box(QStringLiteral("Unable to export metadata for the following clips:\n%1")
                               .arg(failed.join(QLatin1Char('\n'))),
                           QStringLiteral("Metadata Export Error"), nullptr);
        box.exec();
    }
}
