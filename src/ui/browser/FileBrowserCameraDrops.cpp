#include "ui/browser/FileBrowserCameraDrops.h"

#include <QDropEvent>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QWidget>

namespace FileBrowserCameraDrops {

Source sourceOf(QObject const* dragSource)
{
    if (!dragSource)
        return Source::None;
    if (dragSource->inherits("CameraDirectoryTree"))
        return Source::DirectoryTree;
    if (dragSource->inherits("CameraFileBrowserTableView") || dragSource->inherits("CameraFileBrowserIconView"))
        return Source::FileView;
    return Source::None;
}

QWidget* signalledWidget(QObject* dragSource)
{
    auto* const widget = qobject_cast<QWidget*>(dragSource);
    if (!widget)
        return nullptr;
    return sourceOf(dragSource) == Source::FileView ? widget->parentWidget() : widget;
}

void acceptOrIgnore(QDropEvent* event, QObject* dragSource)
{
    if (sourceOf(dragSource) != Source::None)
        event->acceptProposedAction();
    else
        event->ignore();
}

bool deliver(QObject* cameraFiles, char const* slot, char const* type, QWidget* source, QString const& directory)
{
    if (!cameraFiles)
        return false;
    // The slot takes the panel's own pointer type; the widget pointer is that same object.
    return QMetaObject::invokeMethod(cameraFiles, slot, QGenericArgument(type, &source),
                                     Q_ARG(QString, directory));
}

} // namespace FileBrowserCameraDrops
