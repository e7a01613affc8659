/*
 * Shows a folder tree over a file system model that can be attached and detached at run time, and
 * turns clicks, menu choices and drops into signals for its owner. setRootPath makes the tree
 * visible and sets its root; after that the current index of the view is the single record of the
 * chosen folder, which the menu actions read back through getCurrentFolder. Nothing here opens a
 * folder or transfers a file itself. Since the model may be gone between disconnectModel and the
 * next connectModel, the methods that read paths test it first.
 */
#include "ui/browser/DirectoryBrowserWidget.h"

#include "core/ShowInFolder.h"
#include "ui/project/OpenFolderDialog.h"
#include "ui/bins/LinkOnlyFileSystemModel.h"
#include "ui/browser/FileBrowserCameraDrops.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>

DirectoryBrowserWidget::DirectoryBrowserWidget(boost::shared_ptr<K7QStreamServer::Camera> const& camera,
                                               QWidget* parent)
    : TreeViewWithoutScrollbars(parent), m_camera(camera)
{
    setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    setLineWidth(0);
    setMidLineWidth(0);
    setIndentation(20);
    setRootIsDecorated(true);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAcceptDrops(true);
    setIconSize(QSize(0, 0));
    // The side bar's own font: a fixed point size came out larger than the rows of the sections above it.
    viewport()->installEventFilter(this);
    // The tree stays hidden until setRootPath is called, so an owner that never gives a root shows
    // no empty panel.
    hide();
    connectModel();
    // Only a real click reports a folder. Moving the current index from code, as setCurrentFolder
    // does, emits no directoryChanged, which keeps the owner from being called back for its own
    // change.
    connect(this, &QTreeView::clicked, this,
            qOverload<QModelIndex const&>(&DirectoryBrowserWidget::dirSelected));
}

void DirectoryBrowserWidget::connectModel()
{
    // A second call while a model is attached changes nothing, so root and selection survive it.
    if (m_model)
        return;
    m_model = new LinkOnlyFileSystemModel(this);
    m_model->setReadOnly(true);
    m_model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    setModel(m_model);
    // Column 0 holds the name; the size, type and date columns would not fit a tree without a
    // header.
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
}

void DirectoryBrowserWidget::disconnectModel()
{
    // The view lets go of the model before it is deleted, so no index into it is left in use.
    setModel(nullptr);
    if (m_model) {
        m_model->setParent(nullptr);
        delete m_model;
        m_model = nullptr;
    }
    hide();
    emit currentFolderChanged(tr("Directory"));
}

void DirectoryBrowserWidget::setRootPath(QString const& path)
{
    if (!isVisible())
        show();
    // A missing path still leaves the widget visible: the tree is blanked by hiding its one column
    // and the title says what was not found. The next good path shows the column again.
    if (m_model && QFileInfo::exists(path)) {
        showColumn(0);
        QModelIndex const root = m_model->setRootPath(path);
        setRootIndex(root);
        setCurrentFolder(path);
    } else {
        hideColumn(0);
        emit currentFolderChanged(tr("Could not find %1").arg(folderTitle(path)));
    }
}

QString DirectoryBrowserWidget::folderTitle(QString const& path)
{
    // "/media/card" is titled "card". For "/" the file name is empty, so the path itself is the
    // title.
    QString const name = QFileInfo(path).fileName();
    return name.isEmpty() ? QDir::cleanPath(path) : name;
}

void DirectoryBrowserWidget::setCurrentFolder(QString const& path)
{
    // The title goes out before the model is tested, so it follows the folder even while no tree
    // is attached.
    emit currentFolderChanged(folderTitle(path));
    if (!m_model)
        return;
    QModelIndex const index = m_model->index(path);
    scrollTo(index, QAbstractItemView::EnsureVisible);
    setCurrentIndex(index);
}

QString DirectoryBrowserWidget::getCurrentFolder() const
{
    return m_model ? m_model->filePath(currentIndex()) : QString();
}

void DirectoryBrowserWidget::dirSelected(QModelIndex const& current, QModelIndex const&)
{
    dirSelected(current);
}

void DirectoryBrowserWidget::dirSelected(QModelIndex const& index)
{
    if (!m_model)
        return;
    QString const path = m_model->filePath(index);
    // The player is asked to stop before the folder change is announced, so receivers see the two
    // in that order.
    emit requestStopVideoPlayer();
    emit directoryChanged(path);
}

void DirectoryBrowserWidget::contextShowInFolder()
{
    ShowInFolder::showInFolder(QDir::toNativeSeparators(getCurrentFolder()));
}

void DirectoryBrowserWidget::contextAddToFavorites()
{
    emit addToFavoritesRequested(getCurrentFolder());
}

void DirectoryBrowserWidget::contextOpenInBin()
{
    contextOpenInBin(1);
}

void DirectoryBrowserWidget::contextOpenFolderAndSubfolders()
{
    contextOpenInBin(10);
}

void DirectoryBrowserWidget::contextOpenInBin(int depth)
{
    QString const folder = getCurrentFolder();
    QStringList files;
    // A false result from the scan ends the action without opening a bin.
    if (OpenFolderDialog::scanFolder(depth, folder, files))
        emit openFolderInBinTabRequested(QFileInfo(folder).fileName(), files);
}

bool DirectoryBrowserWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        auto const* mouse = static_cast<QMouseEvent*>(event);
        // For a move event button() is NoButton and only buttons() tells what is held, so both are
        // joined. A Ctrl-click with the right button alone passes through.
        Qt::MouseButtons const buttons = mouse->buttons() | mouse->button();
        // A Ctrl-click neither selects nor starts a drag.
        if ((buttons & (Qt::LeftButton | Qt::MiddleButton)) && (mouse->modifiers() & Qt::ControlModifier))
            return true;
    }
    return TreeViewWithoutScrollbars::eventFilter(watched, event);
}

void DirectoryBrowserWidget::contextMenuEvent(QContextMenuEvent* event)
{
    TovaMenu* menu = TovaWidgetFactory::newMenu(this);
    // popup() returns at once, so the menu must outlive this method; it deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Open in New Bin"), this, qOverload<>(&DirectoryBrowserWidget::contextOpenInBin));
    menu->addAction(tr("Open in New Bin (include subfolders)"), this,
                    &DirectoryBrowserWidget::contextOpenFolderAndSubfolders);
    menu->addAction(tr("Show in Folder"), this, &DirectoryBrowserWidget::contextShowInFolder);
    menu->addSeparator();
    menu->addAction(tr("Add to Folders"), this, &DirectoryBrowserWidget::contextAddToFavorites);
    menu->popup(event->globalPos());
}

bool DirectoryBrowserWidget::acceptsDragFrom(QObject const* source)
{
    return FileBrowserCameraDrops::sourceOf(source) != FileBrowserCameraDrops::Source::None;
}

void DirectoryBrowserWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DirectoryBrowserWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // Only the source decides here, whatever row is under the pointer; the target is looked at in
    // dropFrom.
    if (acceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DirectoryBrowserWidget::dropEvent(QDropEvent* event)
{
    if (dropFrom(event->source(), event->posF()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool DirectoryBrowserWidget::dropFrom(QObject* source, QPointF const& position)
{
    using FileBrowserCameraDrops::Source;
    Source const kind = FileBrowserCameraDrops::sourceOf(source);
    if (kind == Source::None)
        return false;
    QModelIndex const index = indexAt(position.toPoint());
    // A drop below the last row is still accepted, but no transfer is requested.
    if (!m_model || !index.isValid())
        return true;
    // A row that is a file stands for its folder: "/media/a/x.mov" gives "/media/a".
    QString const destination =
        m_model->isDir(index) ? m_model->filePath(index) : m_model->fileInfo(index).absolutePath();
    QWidget* const widget = FileBrowserCameraDrops::signalledWidget(source);
    if (kind == Source::DirectoryTree)
        emit dropEventFromCameraDirectoryTreeOccurred(widget, destination);
    else
        emit dropEventFromCameraFileBrowserOccurred(widget, destination);
    return true;
}

QStringList DirectoryBrowserWidget::selectedSourcePaths() const
{
    return FileBrowserCameraDrops::selectedPaths(
        selectionModel(), [this](QModelIndex const& index) { return m_model ? m_model->filePath(index) : QString(); });
}
