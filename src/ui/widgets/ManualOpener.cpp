/*
 * Walks one folder, without its subfolders, and hands the first matching file to the desktop. The
 * walk ends there whether or not the file opened, so at most one file is tried and at most one box
 * is shown.
 */
#include "ui/widgets/ManualOpener.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QUrl>

void openManualFrom(QString const& folder, QWidget* parent)
{
    QString const title = QCoreApplication::translate("ManualOpener", "PELLIX Manual");
    QDirIterator files(folder, QDir::Files);
    while (files.hasNext()) {
        files.next();
        QFileInfo const info = files.fileInfo();
        // Both comparisons are case-sensitive, and suffix() is what follows the last dot:
        // "PELLIX.v2.pdf" passes, "PELLIX.PDF" does not.
        if (!info.isFile() || info.suffix() != QLatin1String("pdf") ||
            !info.fileName().contains(QLatin1String("PELLIX")))
            continue;
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
            TovaWidgetFactory::showMessageBox(
                QCoreApplication::translate("ManualOpener", "The manual %1 could not be opened: no program "
                                                            "that shows PDF files answered.")
                    .arg(QDir::toNativeSeparators(info.absoluteFilePath())),
                title, parent);
        return;
    }
    TovaWidgetFactory::showMessageBox(
        QCoreApplication::translate("ManualOpener", "No manual was found in %1.")
            .arg(QDir::toNativeSeparators(QDir::cleanPath(folder))),
        title, parent);
}
