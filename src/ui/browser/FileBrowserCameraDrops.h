#pragma once

#include <functional>

class QDropEvent;
class QItemSelectionModel;
class QModelIndex;
class QStringList;
class QObject;
class QString;
class QWidget;

// The tethered camera's file panel is a drag source for the browser's views. Its classes live in the tether
// module, which this one does not link, so they are known by class name. Its widgets are plain QWidget
// subclasses, so the source widget itself is what the drop signals carry.
namespace FileBrowserCameraDrops {

enum class Source
{
    None,
    DirectoryTree, // a camera folder
    FileView,      // camera files, from the list or the icon view of a camera file browser
};

Source sourceOf(QObject const* dragSource);
// The paths of the selection's column-0 cells in selection order: what a drag onto the camera panel carries.
QStringList selectedPaths(QItemSelectionModel const* selection, std::function<QString(QModelIndex const&)> const& pathOf);
// The widget a drop signal carries: the tree itself, or the file browser holding the dragged file view.
QWidget* signalledWidget(QObject* dragSource);
// Accepts a drag from the camera file panel and ignores any other (enter and move alike).
void acceptOrIgnore(QDropEvent* event, QObject* dragSource);

// Where a drop on a view's item lands: in the folder when the item is a folder's row (its path ends with
// ".folder"), else in the view's own folder.
QString dropFolder(QString const& itemPath, QString const& viewFolder);

// Emits a view's drop signal for a drop from the camera file panel with the folder it lands in, and accepts
// the drop; ignores any other drop.
template <typename View>
void drop(View* view, QDropEvent* event, QObject* dragSource, QString const& directory);

// Calls the camera files panel's slot (its name and the pointer type it takes) with the widget of a drop.
bool deliver(QObject* cameraFiles, char const* slot, char const* type, QWidget* source,
             QString const& directory);

// Hands a view's camera drops to the camera files panel's slots.
template <typename View> void connectToCameraFiles(View* view, QObject* cameraFiles);

} // namespace FileBrowserCameraDrops

#include <QDropEvent>
#include <QPointer>
#include <QString>

template <typename View> void FileBrowserCameraDrops::connectToCameraFiles(View* view, QObject* cameraFiles)
{
    QPointer<QObject> const target(cameraFiles);
    QObject::connect(view, &View::dropEventFromCameraDirectoryTreeOccurred, cameraFiles,
                     [target](QWidget* tree, QString const& directory) {
                         deliver(target, "onDropEventFromCameraDirectoryTreeOccurred", "CameraDirectoryTree*", tree,
                                 directory);
                     });
    QObject::connect(view, &View::dropEventFromCameraFileBrowserOccurred, cameraFiles,
                     [target](QWidget* browser, QString const& directory) {
                         deliver(target, "onDropEventFromCameraFileBrowserOccurred", "CameraFileBrowser*", browser,
                                 directory);
                     });
}

template <typename View>
void FileBrowserCameraDrops::drop(View* view, QDropEvent* event, QObject* dragSource,
                                  QString const& directory)
{
    QWidget* const widget = signalledWidget(dragSource);
    switch (sourceOf(dragSource)) {
    case Source::DirectoryTree:
        emit view->dropEventFromCameraDirectoryTreeOccurred(widget, directory);
        break;
    case Source::FileView:
        emit view->dropEventFromCameraFileBrowserOccurred(widget, directory);
        break;
    case Source::None:
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}
