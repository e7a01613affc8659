/*
 * Recognises drags from the camera panel by the class names in Qt's meta-object chain, and passes
 * drops on by calling a slot by name. A drop is first classified by sourceOf, then signalledWidget
 * picks the widget to report, and deliver finally hands that widget and the target folder to the
 * panel. No state is kept between calls.
 */
#include "ui/browser/FileBrowserCameraDrops.h"

#include <QItemSelectionModel>
#include <QStringList>

#include <QDropEvent>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QWidget>

namespace {

// By class name, namespace aside.
bool inheritsClassNamed(QObject const* object, QLatin1String name)
{
    // Starts at the object's own class and climbs to QObject, so subclasses of a camera widget
    // match too. The object must not be null, which sourceOf checks first.
    for (QMetaObject const* meta = object->metaObject(); meta; meta = meta->superClass()) {
        QString const full = QString::fromLatin1(meta->className());
        // For "A::CameraDirectoryTree" the last colon is at 3 - 1 = 2, so the text from 3 on is
        // compared. Without a colon, -1 + 1 = 0 keeps the whole name.
        if (full.mid(full.lastIndexOf(QLatin1Char(':')) + 1) == name)
            return true;
    }
    return false;
}

} // namespace

namespace FileBrowserCameraDrops {

Source sourceOf(QObject const* dragSource)
{
    if (!dragSource)
        return Source::None;
    if (inheritsClassNamed(dragSource, QLatin1String("CameraDirectoryTree")))
        return Source::DirectoryTree;
    if (inheritsClassNamed(dragSource, QLatin1String("CameraFileBrowserTableView")) ||
        inheritsClassNamed(dragSource, QLatin1String("CameraFileBrowserIconView")))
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

QString dropFolder(QString const& itemPath, QString const& viewFolder)
{
    // "/card/a.folder" loses its 7-character suffix and gives "/card/a"; "/card/b.mov" gives
    // viewFolder.
    QLatin1String const folderRow(".folder");
    return itemPath.endsWith(folderRow) ? itemPath.chopped(folderRow.size()) : viewFolder;
}

bool deliver(QObject* cameraFiles, char const* slot, char const* type, QWidget* source, QString const& directory)
{
    // The connected lambdas pass a QPointer, which reads as null once the panel has been
    // destroyed.
    if (!cameraFiles)
        return false;
    // The slot takes the panel's own pointer type; the widget pointer is that same object.
    return QMetaObject::invokeMethod(cameraFiles, slot, QGenericArgument(type, &source),
                                     Q_ARG(QString, directory));
}

} // namespace FileBrowserCameraDrops

QStringList FileBrowserCameraDrops::selectedPaths(QItemSelectionModel const* selection,
                                                   std::function<QString(QModelIndex const&)> const& pathOf)
{
    QStringList paths;
    if (!selection)
        return paths;
    for (QModelIndex const& index : selection->selectedIndexes()) {
        // The selection lists every selected cell, so without this check a row selected across
        // several columns would repeat its path.
        if (index.column() != 0)
            continue;
        QString const path = pathOf(index);
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}
