#include "core/ShowInFolder.h"

#include "core/DetachedProcess.h"
#include "core/Logger.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace ShowInFolder {

void showInFolder(QString const& path)
{
    QByteArray const local = path.toLocal8Bit();
    Logger::Instance().log(11, "ShowInFolder: %s", local.constData());
    QFileInfo const info(path);
    bool started = false;
    if (!path.isEmpty() && info.exists()) {
        QString const uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
        QString const dbusSend = QStandardPaths::findExecutable("dbus-send");
        // Arguments go to the programs as they are, never through a shell.
        if (!dbusSend.isEmpty())
            started = DetachedProcess::start(
                dbusSend, {"--session", "--dest=org.freedesktop.FileManager1", "--type=method_call",
                           "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                           "array:string:" + uri, "string:"});
        QString const xdgOpen = QStandardPaths::findExecutable("xdg-open");
        if (!started && !xdgOpen.isEmpty())
            started = DetachedProcess::start(xdgOpen, {info.absolutePath()});
    }
    if (!started)
        Logger::Instance().log(11, "File manager failed to select file %s", local.constData());
}

} // namespace ShowInFolder
