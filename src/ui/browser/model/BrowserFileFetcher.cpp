/*
 * Scans a path for files while a window-modal dialog is up, and hands the scan a callback that
 * polls the dialog for cancelling.
 */
#include "ui/browser/model/BrowserFileFetcher.h"

#include "clip/scan/FileFetcher.h"
#include "ui/browser/model/BrowserUiSettings.h"
#include "ui/widgets/TovaProgressDialog.h"

#include <QCoreApplication>

QStringList BrowserFileFetcher::fetch(QString const& path)
{
    TovaProgressDialog dialog;
    dialog.setWindowTitle(QCoreApplication::translate("BrowserFileFetcher", "Finding Clips"));
    dialog.setLabelText(QCoreApplication::translate("BrowserFileFetcher", "Searching %1...").arg(path));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(100);
    dialog.setRange(0, 1);
    dialog.setValue(0);
    // Equal ends turn the bar into a busy indicator, as the scan is given no way to report a
    // count.
    dialog.setRange(0, 0);
    int const depth = BrowserUiSettings::Instance().scanDepth();
    return FileFetcher::fetch(path, depth, [&dialog] { return dialog.wasCanceled(); });
}
