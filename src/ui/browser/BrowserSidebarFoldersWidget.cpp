/*
 * Keeps the user's favourite folders as rows, where the row order is the stored order and the rows
 * are the only copy in memory. Each method that adds, removes or moves a folder ends in
 * saveSettings(), which writes the whole list anew. Folders come in from the settings, a folder
 * dialog or a drop, and all pass through createFolderItem(), which puts the path in Qt::UserRole
 * for the other methods to read. Selecting a row announces its path, and the context menu opens,
 * shows or removes the selected folder.
 */
#include "ui/browser/BrowserSidebarFoldersWidget.h"

#include "clip/ClipMimeData.h"
#include "clip/kinds/FolderClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "core/ShowInFolder.h"
#include "core/TovaSettings.h"
#include "ui/project/OpenFolderDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QColor>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Read by loadSettings() and written by saveSettings(). Under a different key the stored list
// would not be found and the defaults would take its place.
QString const placesKey = QStringLiteral("filebrowser/sidebar/user_places");

} // namespace

BrowserSidebarFoldersWidget::BrowserSidebarFoldersWidget(QWidget* parent)
    : ListWidgetWithoutScrollbars(parent)
{
    QPixmap const folder(QStringLiteral(":/images/file_browser/folder"));
    // The same picture for all three modes keeps Qt from tinting the icon of a selected row.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
        m_folderIcon.addPixmap(folder, mode, QIcon::Off);
    setGridSize(QSize(140, 16));
    setIconSize(QSize(16, 16));
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setItemDelegate(new TovaNoFocusItemDelegate(this));
    connect(this, &QListWidget::itemSelectionChanged, this, &BrowserSidebarFoldersWidget::onSelectionChanged);
    // Comes last, because the entries it creates take m_folderIcon as it is at that moment.
    loadSettings();
}

// Appends to the list without clearing it, so it is meant for an empty one. It also writes back
// through addFavorites(): from "/home/user" and "7", the "7" is logged, one row appears and the
// store then holds only "/home/user".
void BrowserSidebarFoldersWidget::loadSettings()
{
    // Only absolute paths name folders: a damaged entry (a number, a relative name) is left out, and a list
    // of nothing else takes the defaults.
    QStringList places;
    for (QString const& place : TovaSettings().value(placesKey).toStringList()) {
        if (QDir::isAbsolutePath(place))
            places << place;
        else
            Logger::Instance().log(Logger::LevelCaution,
                                   "The stored browser folder '%s' is no path; it is left out.",
                                   place.toUtf8().constData());
    }
    // An empty stored list is treated the same way, so after every folder has been removed the
    // home and desktop folders return at the next start.
    if (places.isEmpty())
        places =
            QStringList{QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)};
    addFavorites(places);
}

void BrowserSidebarFoldersWidget::saveSettings()
{
    TovaSettings settings;
    settings.setValue(placesKey, paths());
}

QStringList BrowserSidebarFoldersWidget::paths() const
{
    QStringList all;
    for (int row = 0; row < count(); ++row)
        all << item(row)->data(Qt::UserRole).toString();
    return all;
}

// The new entry belongs to no list yet; the caller must insert it, which hands over ownership.
// Without the drop flag an entry is no drop target itself, so drops land between rows.
QListWidgetItem* BrowserSidebarFoldersWidget::createFolderItem(QString const& name, QString const& path) const
{
    auto* entry = new QListWidgetItem(name);
    entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    entry->setData(Qt::UserRole, path);
    entry->setData(Qt::UserRole + 1, true);
    entry->setData(Qt::DecorationRole, m_folderIcon);
    markIfMissing(entry);
    return entry;
}

void BrowserSidebarFoldersWidget::markIfMissing(QListWidgetItem* entry)
{
    QString const path = entry->data(Qt::UserRole).toString();
    // A path that now names a file counts as missing too. Missing folders are only greyed; they
    // stay selectable and stored, since a card may come back.
    bool const missing = !QFileInfo(path).isDir();
    // Both values are set in either case, so a folder that has returned loses its tooltip and its
    // grey.
    entry->setToolTip(missing ? tr("%1 is missing").arg(QDir::toNativeSeparators(path)) : QString());
    entry->setData(Qt::ForegroundRole, missing ? QVariant(QColor(Qt::gray)) : QVariant());
}

void BrowserSidebarFoldersWidget::showEvent(QShowEvent* event)
{
    // A card may have come or gone since the list was last shown.
    for (int row = 0; row < count(); ++row)
        markIfMissing(item(row));
    ListWidgetWithoutScrollbars::showEvent(event);
}

QListWidgetItem* BrowserSidebarFoldersWidget::selectedItem() const
{
    QList<QListWidgetItem*> const selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// The name shown is the last part of the path: "/home/user/Shots" gives "Shots". Paths are not
// compared with the rows already there, and the list is saved once for the whole batch.
void BrowserSidebarFoldersWidget::addFavorites(QStringList const& paths)
{
    for (QString const& path : paths)
        addItem(createFolderItem(QFileInfo(path).fileName(), path));
    saveSettings();
}

void BrowserSidebarFoldersWidget::addFavorite(QString const& path)
{
    addFavorites({path});
}

void BrowserSidebarFoldersWidget::createFavorite()
{
    QString const folder = TovaWidgetFactory::getExistingDirectory(tr("Choose Folder"), QDir::homePath(),
                                                                   QFileDialog::Options());
    // A cancelled dialog returns an empty string, and nothing is added.
    if (!folder.isEmpty())
        addFavorite(folder);
}

void BrowserSidebarFoldersWidget::removeFolder()
{
    if (QListWidgetItem* const entry = selectedItem()) {
        // takeItem() hands ownership back, hence the delete. Only the sidebar entry goes; the
        // folder on disk is not touched.
        delete takeItem(row(entry));
        saveSettings();
    }
}

void BrowserSidebarFoldersWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        removeFolder();
    ListWidgetWithoutScrollbars::keyPressEvent(event);
}

// Left empty to switch off Qt's type-ahead, which would change the selection and so send
// folderSelected.
void BrowserSidebarFoldersWidget::keyboardSearch(QString const&) {}

void BrowserSidebarFoldersWidget::onSelectionChanged()
{
    if (QListWidgetItem* const entry = selectedItem()) {
        // Checked again at the click, because the folder may have gone while the list was in view.
        // The path is announced even when it is missing.
        markIfMissing(entry);
        emit folderSelected(entry->data(Qt::UserRole).toString());
    }
}

// Both menu entries end here, with a depth of 1 or 10. Nothing is sent when no row is selected or
// the scan returns false.
void BrowserSidebarFoldersWidget::openFolderInBin(int depth)
{
    QListWidgetItem* const entry = selectedItem();
    if (!entry)
        return;
    QString const path = entry->data(Qt::UserRole).toString();
    QStringList files;
    if (OpenFolderDialog::scanFolder(depth, path, files))
        emit openFilesInBinRequested(QFileInfo(path).fileName(), files);
}

void BrowserSidebarFoldersWidget::openFolderInBin()
{
    openFolderInBin(1);
}

void BrowserSidebarFoldersWidget::openFolderAndSubfoldersInBin()
{
    openFolderInBin(10);
}

void BrowserSidebarFoldersWidget::showFolder()
{
    if (QListWidgetItem* const entry = selectedItem())
        ShowInFolder::showInFolder(entry->data(Qt::UserRole).toString());
}

void BrowserSidebarFoldersWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The open menu runs its own event loop, so the flag keeps a second one from opening on top of
    // it.
    if (m_menuOpen || !itemAt(event->pos()))
        return;
    m_menuOpen = true;
    TovaMenu* menu = TovaWidgetFactory::newMenu();
    // The name is overloaded, so the version without arguments has to be picked; it supplies the
    // depth of 1.
    menu->addAction(tr("Open in New Bin"), this, qOverload<>(&BrowserSidebarFoldersWidget::openFolderInBin));
    menu->addAction(tr("Open in New Bin (include subfolders)"), this,
                    &BrowserSidebarFoldersWidget::openFolderAndSubfoldersInBin);
    menu->addAction(tr("Show Folder"), this, &BrowserSidebarFoldersWidget::showFolder);
    menu->addSeparator();
    menu->addAction(tr("Remove from Sidebar"), this, &BrowserSidebarFoldersWidget::removeFolder);
    menu->exec(event->globalPos());
    menu->deleteLater();
    m_menuOpen = false;
}

QStringList BrowserSidebarFoldersWidget::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("application/tova/browser/cliplist")};
}

QMimeData* BrowserSidebarFoldersWidget::mimeData(QList<QListWidgetItem*> const items) const
{
    // Returning null makes Qt start no drag.
    if (items.isEmpty())
        return nullptr;
    QListWidgetItem* const first = items.first();
    // Carries two things for the first dragged row: its row number, which dropMimeData() uses to
    // move it within the list, and its URL for drops elsewhere.
    auto* data = new InternalMimeData(row(first));
    data->setUrls({QUrl::fromLocalFile(first->data(Qt::UserRole).toString())});
    return data;
}

// Handles three kinds of data: a row of a sidebar list is moved, clips add the folders of their
// folder clips, and anything else adds its local URLs. The class of the data decides, so the two
// special kinds must be tested before the plain URLs.
bool BrowserSidebarFoldersWidget::dropMimeData(int index, QMimeData const* data, Qt::DropAction action)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data)
        return false;
    if (auto const* moved = qobject_cast<InternalMimeData const*>(data)) {
        QListWidgetItem* const entry = takeItem(moved->row());
        // takeItem() gives null for a row that does not exist, and then nothing is inserted.
        // count() is read after the removal; an index outside the remaining rows puts the entry at
        // the end.
        if (entry)
            insertItem(index >= 0 && index < count() ? index : count(), entry);
    } else {
        QStringList dropped;
        if (auto const* clips = qobject_cast<ClipMimeData const*>(data)) {
            for (boost::shared_ptr<TOVA::LazyClip> const& clip : clips->getClips()) {
                if (!clip || !clip->isFolderClip())
                    continue;
                if (boost::shared_ptr<TOVA::FolderClip> const folder = clip->toFolderClip())
                    dropped << folder->getFolderPath();
            }
        } else {
            for (QUrl const& url : data->urls()) {
                // Only local folders can be favourites.
                if (!url.isLocalFile())
                    continue;
                QString path = url.toLocalFile();
                // A trailing slash would leave the row without a name: "/media/user/CARD/" has an
                // empty file name, "/media/user/CARD" gives "CARD". The size test keeps "/" itself
                // from becoming empty.
                if (path.endsWith(QLatin1Char('/')) && path.size() > 1)
                    path.chop(1);
                dropped << path;
            }
        }
        // Qt passes a negative index for a drop that hits no row; such folders go to the end.
        int const at = index < 0 ? count() : index;
        for (QString const& path : dropped)
            insertItem(at, createFolderItem(QFileInfo(path).fileName(), path));
    }
    saveSettings();
    return true;
}

Qt::DropActions BrowserSidebarFoldersWidget::supportedDropActions() const
{
    // Link is included so that a source offering only links can still drop a folder here.
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

void BrowserSidebarFoldersWidget::dropEvent(QDropEvent* event)
{
    if (event->source() != this) {
        ListWidgetWithoutScrollbars::dropEvent(event);
        return;
    }
    // An entry moved within the list is moved by dropMimeData alone: the list's own move would move it a
    // second time, and a drag that ends as a move would remove the source row.
    QListView::dropEvent(event);
    // Set after the base handler, which chooses an action itself; this last value is the one the
    // drag's source gets back.
    if (event->isAccepted())
        event->setDropAction(Qt::CopyAction);
}
