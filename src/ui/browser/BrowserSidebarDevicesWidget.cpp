/*
 * Lists the mounted volumes as rows, each carrying its path in Qt::UserRole, and turns selecting,
 * dragging, ejecting and opening in a bin into signals or calls that read that path back. The list
 * is rebuilt whole whenever the mount listener reports a change, so anything that must outlast a
 * rebuild is keyed by path, not by entry. An eject runs in two halves: eject() prepares on the
 * window's thread and starts a pool worker, and the worker posts its result back to
 * onEjectEnded(). Both halves share m_ejecting, the set of running unmounts, and m_released, which
 * keeps the directory view off its model until that set is empty.
 */
#include "ui/browser/BrowserSidebarDevicesWidget.h"

#include "clip/kinds/K7QClip.h"
#include "core/MediaHelpers.h"
#include "core/PooledWork.h"
#include "core/ShowInFolder.h"
#include "platform/os/MacMediaMountManager.h"
#include "platform/os/MacRetinaDisplay.h"
#include "platform/os/MountTable.h"
#include "ui/bins/GenericButtonIndexWidget.h"
#include "ui/browser/DirectoryBrowserWidget.h"
#include "ui/browser/model/BrowserSidebarIconSetter.h"
#include "ui/project/OpenFolderDialog.h"
#include "ui/widgets/NoMemoryNotice.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QStorageInfo>
#include <QThreadPool>
#include <QUrl>

namespace {

// Gives the three modes the same picture, because Qt derives a tinted one for a selected row when
// none is set. Disabled is left out, so Qt greys the eject icon itself while its button is
// disabled.
QIcon iconFrom(QString const& resource)
{
    QIcon icon;
    QPixmap const picture(resource);
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
        icon.addPixmap(picture, mode, QIcon::Off);
    return icon;
}

// Media the system mounts for a user: /media/<user>/<volume> and /run/media/<user>/<volume>.
bool isUserMedia(QString const& mountPoint)
{
    // Empty parts are dropped, so "/media/user/STICK" gives 3 parts and "/run/media/user/STICK"
    // gives 4. The exact counts keep out the parents and anything deeper: "/media/user" has 2
    // parts, and "/media/user/STICK/sub" has 4 but does not start with "run".
    QStringList const parts = mountPoint.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() == 3 && parts[0] == QLatin1String("media"))
        return true;
    return parts.size() == 4 && parts[0] == QLatin1String("run") && parts[1] == QLatin1String("media");
}

} // namespace

DisconnectDirBrowserModelTemporarily::DisconnectDirBrowserModelTemporarily(QObject* target, QObject* parent)
    : QObject(parent)
{
    // The connections are made by signal name, so the target can be any QObject that declares the
    // two signals. They must stand before the emit below, or the request to let go would reach
    // nobody.
    connect(this, SIGNAL(connectModel()), target, SIGNAL(connectDirBrowserModel()));
    connect(this, SIGNAL(disconnectModel()), target, SIGNAL(disconnectDirBrowserModel()));
    emit disconnectModel();
}

DisconnectDirBrowserModelTemporarily::~DisconnectDirBrowserModelTemporarily()
{
    // Emitted in the destructor's body, while the connections still exist; QObject's own
    // destructor cuts them.
    emit connectModel();
}

// The listener and refreshDevicesList() get the same mount table path, so the changes announced
// and the rows shown come from one source.
BrowserSidebarDevicesWidget::BrowserSidebarDevicesWidget(QWidget* parent, QString const& mountTable)
    : ListWidgetWithoutScrollbars(parent),
      m_ejectIcon(iconFrom(QStringLiteral(":/images/file_browser/eject"))),
      m_volumeIcon(iconFrom(QStringLiteral(":/images/file_browser/icons/computer"))),
      m_mountTable(mountTable), m_mounts(std::make_unique<MacMediaMountManager>(mountTable)),
      m_ejectPool(std::make_unique<QThreadPool>())
{
    // Each volume's unmount on its own thread: a dead stick must not hold up another's.
    m_ejectPool->setMaxThreadCount(8);
    setGridSize(QSize(140, 16));
    setDragDropMode(QAbstractItemView::DragDrop);
    setItemDelegate(new TovaNoFocusItemDelegate(this));
    if (MacRetinaDisplay::onRetinaDisplay())
        setIconSize(QSize(16, 16));
    // The mount listener drives every later rebuild; the lambda passes an empty string because
    // onVolumesChanged() ignores its argument.
    connect(m_mounts->listener(), &MacMediaMountListener::mountsChanged, this,
            [this] { onVolumesChanged(QString()); });
    // The main application announces volumes that the system is about to unmount.
    if (qApp && qApp->metaObject()->indexOfSignal("mediaAboutToBeUnmounted(QString)") >= 0)
        connect(qApp, SIGNAL(mediaAboutToBeUnmounted(QString)), this,
                SLOT(onMediaAboutToBeUnmounted(QString)));
    // Deselecting also fires this signal; onSelectionChanged() stays silent when no row is
    // selected.
    connect(this, &QListWidget::itemSelectionChanged, this, &BrowserSidebarDevicesWidget::onSelectionChanged);
    refreshDevicesList();
}

BrowserSidebarDevicesWidget::~BrowserSidebarDevicesWidget()
{
    // A quit stops the wait for the disks service; an unmount the system runs ends first. Results posted
    // meanwhile go with this object.
    m_closing = true;
    // The workers hold a pointer to m_closing and post to this object, so none may outlive it. The
    // flag has to be set before the wait, or the wait could not be cut short.
    m_ejectPool->waitForDone();
    // Gives the model back even when the widget goes in the middle of an eject, while this object
    // can still pass the signal on.
    m_released.reset();
}

void BrowserSidebarDevicesWidget::onVolumesChanged(QString const&)
{
    refreshDevicesList();
}

// Clearing deletes the entries and their eject buttons and drops the selection. No QListWidgetItem
// pointer may be kept across a call.
void BrowserSidebarDevicesWidget::refreshDevicesList()
{
    clear();
    QSet<QString> listed;
    for (zarn::os::MountEntry const& mount : zarn::os::readMountTable(m_mountTable)) {
        // Cleaned before it is compared and named: a trailing slash would make the file name empty
        // and let the same mount point through twice.
        QString const path = QDir::cleanPath(mount.mountPoint);
        bool const boot = MediaHelpers::isBootVolume(path);
        // A mount point can stand in the table more than once when one mount covers another; the
        // first one listed gets the row.
        if ((!boot && !isUserMedia(path)) || listed.contains(path))
            continue;
        // The file name of "/" is empty, so the boot volume takes its display name from
        // QStorageInfo.
        QString const name = boot ? QStorageInfo::root().displayName() : QFileInfo(path).fileName();
        QFileInfo const info(path);
        // Hidden entries and mounted files are no volumes to browse.
        if (name.startsWith(QLatin1Char('.')) || (info.exists() && !info.isDir()))
            continue;
        listed.insert(path);
        createDeviceItem(name, path);
    }
}

void BrowserSidebarDevicesWidget::createDeviceItem(QString const& name, QString const& path)
{
    // Backup volumes get no row; the text may stand anywhere in the name.
    if (name.contains(QLatin1String("MobileBackups")) || name.contains(QLatin1String("Time Machine Backups")))
        return;
    auto* entry = new QListWidgetItem(name);
    entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    entry->setData(Qt::UserRole, path);
    entry->setData(Qt::DecorationRole, m_volumeIcon);
    addItem(entry);
    // The entry was just appended, so its row is the last one. It has to be in the list before
    // setItemWidget() can attach a button to it.
    int const row = count() - 1;
    if (!MediaHelpers::isBootVolume(path)) {
        entry->setData(Qt::UserRole + 1, true);
        auto* button = new GenericButtonIndexWidget;
        button->getButton()->setIcon(m_ejectIcon);
        button->getButton()->setToolTip(tr("Eject"));
        // onEjectButton() finds the entry again by this number. It holds as long as rows are only
        // appended and cleared together; inserting or removing a single row would leave the later
        // buttons pointing at the wrong entries.
        button->getButton()->setProperty("index", row);
        connect(button->getButton(), &QAbstractButton::clicked, this,
                &BrowserSidebarDevicesWidget::onEjectButton);
        setItemWidget(entry, button);
    }
    // The icon comes back through onIconChanged() with the row number; until then the row shows
    // the general volume icon set above.
    BrowserSidebarIconSetter::setIcon(row, path, this, SLOT(onIconChanged(QIcon, int)));
    // A rebuild during an unmount makes a fresh row, which has to be greyed and its button
    // disabled again.
    if (isEjecting(path))
        showEjecting(path, true);
}

QListWidgetItem* BrowserSidebarDevicesWidget::selectedItem() const
{
    QList<QListWidgetItem*> const selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void BrowserSidebarDevicesWidget::onSelectionChanged()
{
    if (QListWidgetItem* const entry = selectedItem())
        emit deviceSelected(entry->data(Qt::UserRole).toString());
}

void BrowserSidebarDevicesWidget::onEjectButton()
{
    // sender() is set only while a signal is being delivered, so this slot does nothing when
    // called directly. A row number out of range gives a null entry, which eject() accepts.
    QObject* const button = sender();
    if (button)
        eject(item(button->property("index").toInt()));
}

void BrowserSidebarDevicesWidget::onIconChanged(QIcon const& icon, int row)
{
    // The row may be gone by the time the icon arrives; item() then returns null.
    if (QListWidgetItem* const entry = item(row))
        entry->setData(Qt::DecorationRole, icon);
}

bool BrowserSidebarDevicesWidget::isEjecting(QString const& path) const
{
    // Made absolute in the same way as eject() builds its keys, so that both sides compare equal.
    return m_ejecting.contains(QFileInfo(path).absoluteFilePath());
}

// The order matters: refuse a second eject of the same volume, release the tree's model, have the
// clips let go, and only then unmount. Must run on the window's thread, since it opens boxes and
// changes rows.
void BrowserSidebarDevicesWidget::eject(QListWidgetItem* entry)
{
    if (!entry)
        return;
    // Path and name are copied out first, because a rebuild of the list can delete the entry while
    // a box is open or the worker runs.
    QString const path = QFileInfo(entry->data(Qt::UserRole).toString()).absoluteFilePath();
    QString const name = entry->text();
    if (m_ejecting.contains(path)) {
        TovaWidgetFactory::showMessageBox(
            tr("The drive '%1' is already being ejected.\nPlease wait until it has been ejected.").arg(name),
            tr("Eject"));
        return;
    }
    // One release serves all running ejects; a second volume finds it in place and does not
    // disconnect the model again.
    if (!m_released)
        m_released = std::make_unique<DisconnectDirBrowserModelTemporarily>(this);
    if (!TOVA::K7QClip::eject(path)) {
        QPointer<BrowserSidebarDevicesWidget> const alive(this);
        TovaWidgetFactory::showMessageBox(tr("There are currently clips from drive '%1' being exported.\n"
                                             "Please stop those export jobs and try ejecting again.")
                                              .arg(name),
                                          tr("Eject Failed"));
        // Nothing was started for this volume, so the model goes back, unless another volume's
        // unmount still needs it released. The widget may have been destroyed while the box was
        // open.
        if (alive && m_ejecting.isEmpty())
            m_released.reset();
        return;
    }
    // Entered before the worker starts, so a second click already finds the path and is turned
    // away.
    m_ejecting.insert(path);
    showEjecting(path, true);
    MediaHelpers::EjectOptions options;
    options.mountTable = m_mountTable;
    options.unmount = m_unmount;
    // The worker reads this member through the pointer; it stays valid because the destructor
    // waits for the pool.
    options.cancel = &m_closing;
    m_ejectPool->start([this, path, name, options] {
        bool unmounted = false;
        // The two flags keep three endings apart: unmounted; refused by the system (whole, not
        // unmounted); and broken off for lack of memory (not whole), where unmounted keeps its
        // false.
        bool const whole = PooledWork::ranWhole([&] { unmounted = MediaHelpers::eject(path, options); });
        // Queued: the destructor waits for this worker, and the object's end drops what is still posted.
        QMetaObject::invokeMethod(
            this, [this, path, name, unmounted, whole] { onEjectEnded(path, name, unmounted, whole); },
            Qt::QueuedConnection);
    });
}

void BrowserSidebarDevicesWidget::onEjectEnded(QString const& path, QString const& name, bool unmounted,
                                               bool whole)
{
    // Taken out first, so the test at the end sees only the other volumes. With A and B running,
    // A's end leaves B in the set and the model stays released; B's end empties it and gives the
    // model back.
    m_ejecting.remove(path);
    showEjecting(path, false);
    if (unmounted) {
        // Sent while the model is still released. The row is not removed here; the change in the
        // mount table rebuilds the list.
        emit clearBrowserWindowRequested();
    } else if (!whole) {
        QPointer<BrowserSidebarDevicesWidget> const alive(this);
        tellNoMemory(tr("eject the drive '%1'").arg(name));
        if (!alive)
            return;
    } else {
        QPointer<BrowserSidebarDevicesWidget> const alive(this);
        TovaWidgetFactory::showMessageBox(
            tr("There was a problem ejecting the drive '%1'.\n"
               "Please close all other applications that might be accessing the drive.")
                .arg(name),
            tr("Eject Failed"));
        if (!alive)
            return;
    }
    // Tested after any box has closed, so an eject begun in the meantime keeps the model released.
    if (m_ejecting.isEmpty())
        m_released.reset();
}

void BrowserSidebarDevicesWidget::showEjecting(QString const& path, bool ejecting)
{
    // Searches by path, because the row may have moved or been rebuilt since the eject began. The
    // path passed in must be absolute, or no row matches.
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* const entry = item(row);
        if (QFileInfo(entry->data(Qt::UserRole).toString()).absoluteFilePath() != path)
            continue;
        if (ejecting)
            entry->setData(Qt::ForegroundRole, palette().brush(QPalette::Disabled, QPalette::Text));
        else
            entry->setData(Qt::ForegroundRole, QVariant());
        // The boot volume has no button, so its itemWidget() is null.
        if (QWidget* const button = itemWidget(entry))
            button->setEnabled(!ejecting);
    }
}

// Here the system does the unmounting: only the clips are asked to let go, and no worker starts
// and no row is greyed. A refusal is shown to the user but not reported to the sender.
void BrowserSidebarDevicesWidget::onMediaAboutToBeUnmounted(QString const& volumePath)
{
    if (!TOVA::K7QClip::eject(volumePath))
        TovaWidgetFactory::showMessageBox(tr("There are currently clips from drive '%1' being exported.\n"
                                             "Please stop those export jobs and try ejecting again.")
                                              .arg(volumePath),
                                          tr("Eject Failed"));
}

void BrowserSidebarDevicesWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QListWidgetItem* const under = itemAt(event->pos());
    // exec() below runs its own event loop, so a second request could arrive while a menu is open;
    // the flag turns it away.
    if (m_menuOpen || !under)
        return;
    m_menuOpen = true;
    TovaMenu* menu = TovaWidgetFactory::newMenu();
    menu->addAction(tr("Open in New Bin"), this, &BrowserSidebarDevicesWidget::contextOpenInBin);
    menu->addAction(tr("Open in New Bin (include subfolders)"), this,
                    &BrowserSidebarDevicesWidget::contextOpenInBinWithSubfolders);
    menu->addAction(tr("Show Folder"), this, &BrowserSidebarDevicesWidget::contextShowFolder);
    if (!MediaHelpers::isBootVolume(under->data(Qt::UserRole).toString())) {
        menu->addSeparator();
        menu->addAction(tr("Eject"), this, &BrowserSidebarDevicesWidget::contextEject);
    }
    menu->exec(event->globalPos());
    menu->deleteLater();
    m_menuOpen = false;
}

void BrowserSidebarDevicesWidget::contextShowFolder()
{
    if (QListWidgetItem* const entry = selectedItem())
        ShowInFolder::showInFolder(entry->data(Qt::UserRole).toString());
}

void BrowserSidebarDevicesWidget::contextEject()
{
    eject(selectedItem());
}

void BrowserSidebarDevicesWidget::contextOpenInBin()
{
    openInBin(1);
}

void BrowserSidebarDevicesWidget::contextOpenInBinWithSubfolders()
{
    openInBin(10);
}

void BrowserSidebarDevicesWidget::openInBin(int depth)
{
    QListWidgetItem* const entry = selectedItem();
    if (!entry)
        return;
    QString const path = entry->data(Qt::UserRole).toString();
    QStringList files;
    // The depth is 1 for the plain menu entry and 10 with subfolders. No bin is requested when the
    // scan returns false.
    if (OpenFolderDialog::scanFolder(depth, path, files))
        emit openFilesInBinRequested(DirectoryBrowserWidget::folderTitle(path), files);
}

// Left empty to switch off Qt's type-ahead, which would move the selection and so announce another
// device.
void BrowserSidebarDevicesWidget::keyboardSearch(QString const&) {}

QStringList BrowserSidebarDevicesWidget::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

// Gives one local file URL for each dragged row. The folders list takes such a drop through its
// URL branch, so a volume can be dragged there as a favourite. The caller owns the returned
// object.
QMimeData* BrowserSidebarDevicesWidget::mimeData(QList<QListWidgetItem*> const items) const
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (QListWidgetItem const* entry : items)
        urls << QUrl::fromLocalFile(entry->data(Qt::UserRole).toString());
    data->setUrls(urls);
    return data;
}
