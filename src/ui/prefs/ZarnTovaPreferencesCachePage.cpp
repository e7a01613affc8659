/*
 * Offers one button that deletes the cache folder after a confirmation. clearCache() closes the
 * metadata cache, deletes the folder if isDeletableCacheFolder() accepts it, reopens the cache,
 * and then reports the outcome.
 */
#include "ui/prefs/ZarnTovaPreferencesCachePage.h"

#include "core/Logger.h"
#include "core/MediaHelpers.h"
#include "core/ZarnApplication.h"
#include "ui/browser/model/BrowserMetadataCache.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

ZarnTovaPreferencesCachePage::ZarnTovaPreferencesCachePage(QWidget* parent) : QWidget(parent) {}

void ZarnTovaPreferencesCachePage::createWidgets()
{
    if (areWidgetsCreated())
        return;
    mClear = TovaWidgetFactory::newPushButton(tr("Clear Cache"), this);
    mClear->setFixedSize(90, 28);
    connect(mClear, &QPushButton::clicked, this, &ZarnTovaPreferencesCachePage::clearCache);
    auto* layout = new QVBoxLayout;
    layout->addWidget(mClear);
    layout->addWidget(TovaWidgetFactory::newLabel(tr("This clears the on-disk thumbnail and metadata cache."), this));
    layout->addStretch();
    setLayout(layout);
}

// For "/data/app/Cache/" cleanPath() drops the last slash, the parent is "/data/app" and the
// answer is true. "/data/../Cache" is cleaned to "/Cache", whose parent is the root, so the answer
// is false.
bool ZarnTovaPreferencesCachePage::isDeletableCacheFolder(QString const& folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    // "/Cache" alone would mean a settings folder that resolved to nothing.
    QString const parent = QFileInfo(QDir::cleanPath(folder)).absolutePath();
    return !parent.isEmpty() && !QDir(parent).isRoot();
}

void ZarnTovaPreferencesCachePage::clearCache()
{
    TovaYesNoMessageBox question(tr("Are you sure you want to clear the cache?\nThis operation cannot be undone."),
                                 tr("Clear PELLIX Cache"), this);
    if (question.exec() != 1)
        return;
    QString const settingsFolder = ZarnApplication::appSettingsPath();
    QString const folder = QStringLiteral("%1/Cache").arg(settingsFolder);
    // Stays false when the folder is refused, so a refusal and a failed deletion end in the same
    // message.
    bool cleared = false;
    // Closed before the deletion, so that the cache isn't holding its database open while the
    // files go.
    BrowserMetadataCache::Instance().close();
    // Deleting a whole tree is only safe at a folder we know is ours.
    if (!settingsFolder.isEmpty() && isDeletableCacheFolder(folder)) {
        cleared = MediaHelpers::deleteRecursive(folder);
    } else {
        Logger::Instance().log(Logger::LevelError, "Not clearing the cache at %s: no absolute settings folder",
                               folder.toLocal8Bit().constData());
    }
    // Reopened whether or not anything was deleted, and before the message boxes, whose exec()
    // keeps handling events while they are open.
    BrowserMetadataCache::Instance().open();
    // The deletion may have taken this folder along; mkpath() does no harm if it still exists.
    QDir().mkpath(ZarnApplication::appOpenCLCacheDir());
    if (cleared) {
        TovaMessageBox(tr("The PELLIX cache was cleared successfully."), tr("Cache Cleared"), this).exec();
    } else {
        TovaMessageBox(tr("There was a problem clearing the PELLIX cache.\nYou will need to delete %1 manually.")
                           .arg(folder),
                       tr("Couldn't Clear Cache"), this)
            .exec();
    }
}
