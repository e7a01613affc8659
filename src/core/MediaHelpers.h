#pragma once

#include <QByteArray>
#include <QString>

class QPixmap;

// File and volume services for the browser, presets and preferences.
namespace MediaHelpers {

// Copies through a temporary file beside the destination, so a failed copy leaves the old destination.
bool copyFile(QString const& source, QString const& destination, QString& error);
bool moveFile(QString const& source, QString const& destination, QString& error);
bool moveToTrash(QString const& path, QString& error);
bool deleteRecursive(QString const& path);
bool eject(QString const& path);
bool isEjectable(QString const& path);
bool isBootVolume(QString const& mountPath);
QByteArray getVolumeIcon(QString const& path);
bool setSystemIconForPath(QString const& path, QPixmap const& picture);

} // namespace MediaHelpers
