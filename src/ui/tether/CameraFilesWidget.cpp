/*
 * Browses a camera's folders in a tree and a file view, and moves files both ways between the
 * camera and this computer. Folders are listed by asynchronous walks: getKFTPList asks for one
 * folder, onCamKFTPListUpdated stores the answer in m_model and asks for its subfolders, and the
 * views are refreshed once no answer is outstanding. Files to send wait in m_pendingFiles until
 * their target folders have been listed again for name conflicts, while files to retrieve are
 * checked against the local disk at once. Session reports may come on other threads and are passed
 * through this class's own signals, so the slots run on the panel's thread.
 */
#include "ui/tether/CameraFilesWidget.h"

#include "camera/protocol/cList.h"
#include "camera/stream/Camera.h"
#include "ui/tether/CameraControl.h"
#include "ui/tether/CameraDirectoryTree.h"
#include "ui/tether/CameraFileItems.h"
#include "ui/tether/CameraFilesPathSource.h"
#include "ui/tether/FileTransfersWidget.h"
#include "core/Logger.h"
#include "ui/widgets/FixedSizeSplitter.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QDir>
#include <QProgressBar>
#include <QSet>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

using namespace K7QStreamServer;

namespace {

// Deeper camera folders are shown but not listed, so a camera that lists a folder inside itself cannot
// keep the walk going for ever.
constexpr int MaxListingDepth = 32;

QByteArray utf8Bytes(const QString& text)
{
    // The result is usually a temporary: a constData pointer taken from it in a log call lives to
    // the end of that statement, so it must not be kept beyond it.
    return text.toUtf8();
}

QString nameFromPath(const QString& path)
{
    // "/luts/a.cube" gives "a.cube", a path without a slash is returned whole, and "/" gives an
    // empty name, which is what the root item gets.
    int const slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString childPath(const QString& folder, const QString& name)
{
    // Only the root path ends with a slash, so "/" and "luts" give "/luts" rather than "//luts".
    // Paths are compared as plain text throughout, so one folder must have one spelling.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A listed name that would change what its path points to is not a camera entry.
bool isPlainEntryName(const QString& name)
{
    // An accepted name becomes part of the camera path and, on retrieval, of the local path as
    // well. With ".." or a name holding a slash, either path would lead somewhere other than the
    // folder that was listed.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The path with every link resolved as far as the path exists; the rest is appended as it stands.
QString resolvedPath(const QString& path)
{
    // A file about to be retrieved usually does not exist yet, and canonicalFilePath returns an
    // empty string for such a path. So the loop strips trailing parts until something exists. If
    // "/home/a" links to "/data/a" and holds no "new", then "/home/a/new/x" splits into "/home/a"
    // and "/new/x" and ends up as "/data/a/new/x".
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    while (!QFileInfo::exists(existing)) {
        int const slash = existing.lastIndexOf(QLatin1Char('/'));
        // No parent is left to try, so the path is returned cleaned but without any links
        // resolved.
        if (slash <= 0)
            return QDir::cleanPath(path);
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}

// Compares both paths after resolving links, so a link below the folder that points elsewhere does
// not count as inside.
bool liesInside(const QString& path, const QString& folder)
{
    QString const inside = resolvedPath(folder);
    QString const resolved = resolvedPath(path);
    // The closing slash keeps "/data/ab" from passing as inside "/data/a". The folder itself does
    // not count as inside either.
    return resolved.startsWith(inside.endsWith(QLatin1Char('/')) ? inside : inside + QLatin1Char('/'));
}

// The clip a retrieved file belongs to: the clip folder it lies in, else the file itself; its name as
// shown, and its local path, which tells apart clips of one name.
QString clipOfRetrieval(const generic_file_transfer_info& t, bool& isClip, QString& where)
{
    QFileInfo const local(QString::fromStdString(t.localPath));
    QString const folder = local.absoluteDir().dirName();
    // A file in ".../A001.VDF/" belongs to clip "A001": the four characters cut off below are the
    // ".VDF" suffix, matched in either case. All files of that folder get the same "where", so
    // they are counted as one clip.
    isClip = folder.endsWith(QLatin1String(".VDF"), Qt::CaseInsensitive);
    where = isClip ? local.absolutePath() : local.absoluteFilePath();
    return isClip ? folder.left(folder.size() - 4) : local.fileName();
}

// The session reports its queue as a std::vector, while the panel's signal and slot take a QList.
QList<generic_file_transfer_info> transferList(const std::vector<generic_file_transfer_info>& queue)
{
    QList<generic_file_transfer_info> list;
    list.reserve(int(queue.size()));
    for (const generic_file_transfer_info& t : queue)
        list.append(t);
    return list;
}

} // namespace

CameraFilesWidget::CameraFilesWidget(boost::shared_ptr<Camera> camera, QWidget* parent)
    : QWidget(parent), m_camera(std::move(camera)), m_link(std::make_shared<CameraControlLink>())
{
    m_toolbar = new CameraFilesToolbar(nullptr);
    m_directoryTree = new CameraDirectoryTree(nullptr);
    m_fileBrowser = new CameraFileBrowser(nullptr);
    m_transfersWidget = new FileTransfersWidget(nullptr);
    m_stackedWidget = new QStackedWidget(nullptr);
    m_progressBar = new QProgressBar(nullptr);
    m_model = std::make_unique<QStandardItemModel>();

    // Flag bit 1 marks a folder and bit 2 an entry that may be retrieved, so 3 sets both. This
    // item stays at row 0 for the panel's whole life, as cameraRoot expects; a lost connection
    // removes just what is below it.
    createChildItem(m_model->invisibleRootItem(), QStringLiteral("/"), 3, QStringLiteral("/"));

    m_progressBar->setRange(0, 100);
    m_progressBar->setOrientation(Qt::Horizontal);
    m_progressBar->setTextVisible(true);
    m_progressBar->hide();

    // The page order matters: the rest of the class uses index 0 for the file view and index 1 for
    // the transfers list.
    m_stackedWidget->addWidget(m_fileBrowser);
    m_stackedWidget->addWidget(m_transfersWidget);
    m_fileBrowser->setViewMode(CAMERA_FILE_BROWSER_VIEW_MODE_ICON);
    m_fileBrowser->sendModelStatusUpdate();
    m_stackedWidget->setCurrentIndex(0);

    // Signals emitted on a session thread reach the slots as queued calls, and Qt has to know an
    // argument's type to queue it. The types are therefore registered before the session is
    // connected.
    registerCameraFileMetaTypes();
    connectSession();

    // The panel connects its own signals to its own slots. Qt compares the emitting thread with
    // the panel's thread at each emit, so the same connection calls directly on the panel's thread
    // and queues from a session thread.
    connect(this, &CameraFilesWidget::camConnectionStateChanged, this, &CameraFilesWidget::onCamConnectionStateChanged);
    connect(this, &CameraFilesWidget::camKFTPTransferStatusUpdated, this,
            &CameraFilesWidget::onCamKFTPTransferStatusUpdated);
    connect(this, &CameraFilesWidget::camKFTPAbortStatusUpdated, this, &CameraFilesWidget::onCamKFTPAbortStatusUpdated);
    connect(this, &CameraFilesWidget::camKFTPDeleteStatusUpdated, this,
            &CameraFilesWidget::onCamKFTPDeleteStatusUpdated);
    connect(this, &CameraFilesWidget::camKFTPListUpdated, this, &CameraFilesWidget::onCamKFTPListUpdated);
    connect(this, &CameraFilesWidget::camKFTPTransferQueueUpdated, this,
            &CameraFilesWidget::onCamKFTPTransferQueueUpdated);
    connect(this, &CameraFilesWidget::camKFTPTransferStateUpdated, this,
            &CameraFilesWidget::onCamKFTPTransferStateUpdated);
    connect(m_toolbar, &CameraFilesToolbar::viewModeToggled, this, &CameraFilesWidget::onViewModeToggled);
    connect(m_toolbar, &CameraFilesToolbar::navigateUpClicked, this, &CameraFilesWidget::onNavigateUp);
    connect(m_toolbar, &CameraFilesToolbar::navigateBackClicked, this, &CameraFilesWidget::onNavigateBack);
    connect(m_toolbar, &CameraFilesToolbar::navigateForwardClicked, this, &CameraFilesWidget::onNavigateForward);
    connect(m_directoryTree, &CameraDirectoryTree::directoryTreeItemSelected, this,
            &CameraFilesWidget::onDirectoryTreeItemSelected);
    connect(m_directoryTree, &CameraDirectoryTree::dropEventFromPathSourceOccurred, this,
            &CameraFilesWidget::onDropEventFromPathSourceOccurred);
    connect(m_fileBrowser, &CameraFileBrowser::directoryActivated, this,
            &CameraFilesWidget::onFileBrowserDirectoryActivated);
    connect(m_fileBrowser, &CameraFileBrowser::modelStatusUpdated, m_toolbar, &CameraFilesToolbar::onModelStatusUpdated);
    connect(m_fileBrowser, &CameraFileBrowser::dropEventFromPathSourceOccurred, this,
            &CameraFilesWidget::onDropEventFromPathSourceOccurred);
    connect(m_transfersWidget, &FileTransfersWidget::modelStatusUpdated, m_toolbar,
            &CameraFilesToolbar::onModelStatusUpdated);
    connect(m_transfersWidget, &FileTransfersWidget::transferCancellationRequested, this,
            &CameraFilesWidget::onTransferCancellationRequested);
    connect(m_transfersWidget, &FileTransfersWidget::clearTransferQueueRequested, this,
            &CameraFilesWidget::onClearTransferQueueRequested);

    // The child widgets were made without a parent; putting them into the layout and the splitter
    // gives them one, and with it an owner that deletes them.
    createLayout();
}

CameraFilesWidget::~CameraFilesWidget()
{
    {
        // Taking the lock waits for a report that a session thread is just passing on. A thread
        // that gets the lock afterwards finds alive false and drops its report.
        std::lock_guard<std::recursive_mutex> guard(m_link->mutex);
        m_link->alive = false;
    }
    // Disconnecting does not wait for a slot already running on another thread, so it cannot
    // replace the alive flag; it stops later signals from calling in. It is done after the lock is
    // released.
    for (boost::signals2::connection& c : m_sessionConnections)
        c.disconnect();
}

void CameraFilesWidget::connectSession()
{
    // Reports from the session's threads are queued to the panel's thread; once the panel is going none
    // gets through. Reports raised on the panel's own thread run at once, without the link's lock, so a
    // slot that calls back into the session cannot wait on a session thread that waits on the lock.
    auto link = m_link;
    // The lambda holds its own shared pointer to the link, so the mutex still exists for a report
    // that arrives while the panel is being destroyed. On a session thread the report just posts a
    // queued call, so the lock is held for the posting and not for the slot's work.
    auto deliver = [this, link](auto report) {
        if (QThread::currentThread() == thread()) {
            report();
            return;
        }
        std::lock_guard<std::recursive_mutex> guard(link->mutex);
        if (link->alive)
            report();
    };
    Camera& camera = *m_camera;
    // Each inner lambda captures by reference, which works because deliver runs it before
    // returning or drops it. The arguments must not be kept past that point; a queued signal takes
    // its own copies.
    m_sessionConnections.push_back(camera.connectionStateChanged.connect(
        [this, deliver](bool connected) { deliver([&] { emit camConnectionStateChanged(connected); }); }));
    m_sessionConnections.push_back(
        camera.kftpTransferStatusUpdated.connect([this, deliver](const kftp_transfer_status_info_t& status) {
            deliver([&] { emit camKFTPTransferStatusUpdated(status); });
        }));
    m_sessionConnections.push_back(camera.kftpAbortStatusUpdated.connect(
        [this, deliver](const std::string& uuid, const std::string& path, kftp_error_t error, kftp_type_t type) {
            deliver([&] {
                emit camKFTPAbortStatusUpdated(QString::fromStdString(uuid), QString::fromStdString(path), error,
                                               type);
            });
        }));
    m_sessionConnections.push_back(camera.kftpDeleteStatusUpdated.connect(
        [this, deliver](const std::string& uuid, const std::string& path, kftp_error_t error) {
            deliver([&] {
                emit camKFTPDeleteStatusUpdated(QString::fromStdString(uuid), QString::fromStdString(path), error);
            });
        }));
    m_sessionConnections.push_back(camera.kftpListUpdated.connect(
        [this, deliver](const std::string& uuid, const std::string& path, const std::string& listing,
                        kftp_error_t error) {
            deliver([&] {
                emit camKFTPListUpdated(QString::fromStdString(uuid), QString::fromStdString(path),
                                        QString::fromStdString(listing), error);
            });
        }));
    m_sessionConnections.push_back(camera.kftpTransferQueueUpdated.connect(
        [this, deliver](const std::vector<generic_file_transfer_info>& queue) {
            deliver([&] { emit camKFTPTransferQueueUpdated(transferList(queue)); });
        }));
    m_sessionConnections.push_back(
        camera.kftpTransferStateUpdated.connect([this, deliver](const generic_file_transfer_info& transfer) {
            deliver([&] { emit camKFTPTransferStateUpdated(transfer); });
        }));
}

void CameraFilesWidget::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 10, 0);
    m_toolbar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_toolbar, 1);
    auto* splitter = new FixedSizeSplitter(Qt::Horizontal);
    splitter->addWidget(m_directoryTree);
    splitter->addWidget(m_stackedWidget);
    // Extra width goes to the file and transfers pages, while the directory tree starts at 180
    // pixels.
    splitter->setStretchFactor(1, 1);
    splitter->init();
    splitter->setFirstSize(180);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_progressBar, 0);
}

// Items.

void CameraFilesWidget::createChildItem(QStandardItem* parent, const QString& name, int flags, const QString& path)
{
    // A listing can arrive for a folder that has no item in the model, such as one asked for in a
    // conflict check. Its entries are then logged and not stored, while the conflict flags are
    // still set by the caller.
    if (!parent) {
        Logger::Instance().log(8, "ERROR: Parent item is NULL. Unable to create child item \"%s\"",
                               utf8Bytes(name).constData());
        return;
    }
    auto* item = new QStandardItem(name);
    item->setData(flags, CameraFileFlagsRole);
    item->setData(path, CameraFilePathRole);
    // The name role is taken from the path and not from the display text, so the root shows "/"
    // but has an empty name. Retrieving the root therefore puts its content straight into the
    // chosen folder.
    item->setData(nameFromPath(path), CameraFileNameRole);
    parent->appendRow(item);
}

bool CameraFilesWidget::getInfoForItem(const QStandardItem* item, QString* path, QString* name, int* flags)
{
    if (!item) {
        Logger::Instance().log(8, "ERROR: Unable to get info for NULL standard item");
        return false;
    }
    return CameraFileItems::readInfo(item->data(CameraFileFlagsRole), item->data(CameraFilePathRole),
                                     item->data(CameraFileNameRole), path, name, flags,
                                     "ERROR: Unable to get permission info for standard item");
}

QStandardItem* CameraFilesWidget::cameraRoot() const
{
    // Null when the model has no top row; callers check for that.
    return m_model->invisibleRootItem()->child(0);
}

// Depth-first search for the item with exactly this path, below start or, when start is null, in
// the whole model. Start itself is not compared. Items are deleted whenever a folder is listed
// again, so callers look them up by path each time and keep no pointers.
QStandardItem* CameraFilesWidget::itemForPath(const QString& path, const QStandardItem* start) const
{
    if (!start) {
        start = m_model->invisibleRootItem();
        if (!start) {
            Logger::Instance().log(8,
                                   "ERROR: Camera files widget model root item is NULL. Unable to get item for path "
                                   "\"%s\"",
                                   utf8Bytes(path).constData());
            return nullptr;
        }
    }
    for (int r = 0; r < start->rowCount(); ++r) {
        QStandardItem* child = start->child(r);
        if (!child)
            continue;
        if (child->data(CameraFilePathRole).toString() == path)
            return child;
        if (QStandardItem* found = itemForPath(path, child))
            return found;
    }
    return nullptr;
}

void CameraFilesWidget::removeItems(QStandardItem* item) const
{
    // Null means the camera root: its content goes, but the "/" item stays so that the next
    // connection can start its walk from it.
    if (!item) {
        item = cameraRoot();
        if (!item) {
            Logger::Instance().log(8, "ERROR: Camera files widget model root item is NULL or not configured "
                                      "correctly. Unable to remove items");
            return;
        }
    }
    // removeRows deletes the children and everything below them.
    item->removeRows(0, item->rowCount());
}

// Listings.

void CameraFilesWidget::getKFTPList(const QString& path, bool newTraversal)
{
    // An entry stays until the whole walk is finished, not just until its own answer arrives, so a
    // folder is asked for at most once in a walk. The walk depends on the entries being cleared at
    // its end and on disconnection; otherwise the next refresh of the same path would be refused
    // here.
    if (m_listTraversalEntries.contains(path)) {
        Logger::Instance().log(8,
                               "ERROR: Not requesting list for \"%s\" because there is already a list traversal "
                               "entry for that path",
                               utf8Bytes(path).constData());
        return;
    }
    // Only the first request of a walk names the root, which decides what the views are refreshed
    // from at the end. Requests for subfolders and for conflict checks pass false and leave it as
    // it is.
    if (newTraversal) {
        m_traversalRoot = path;
        Logger::Instance().log(8, "Beginning list traversal for \"%s\"", utf8Bytes(path).constData());
    }
    if (!m_camera->getKFTPList(utf8Bytes(path).toStdString()))
        return;
    // False means asked for but not answered. A request the camera object turned down gets no
    // entry, as the walk would otherwise wait for an answer that does not come.
    m_listTraversalEntries.insert(path, false);
}

void CameraFilesWidget::onCamKFTPListUpdated(const QString&, const QString& camDirectoryPath,
                                             const QString& mvnListString, kftp_error_t error)
{
    // Drops answers nobody waits for, such as one that arrives after a disconnection has cleared
    // the entries.
    if (!m_listTraversalEntries.contains(camDirectoryPath)) {
        Logger::Instance().log(8, "ERROR: Not handling list update. There is no list traversal entry for \"%s\"",
                               utf8Bytes(camDirectoryPath).constData());
        return;
    }
    // The old children go before the new ones are added, so a refresh replaces entries instead of
    // doubling them. This also happens when the answer is an error, and the folder is then shown
    // empty.
    QStandardItem* folderItem = itemForPath(camDirectoryPath, nullptr);
    if (folderItem)
        removeItems(folderItem);
    // Marked before the subfolders are asked for below. Each of those adds an entry set to false,
    // so the completion test further down cannot succeed while a newly found folder is still
    // unanswered.
    m_listTraversalEntries[camDirectoryPath] = true;
    bool const isConflictFolder = m_conflictCheckFolders.contains(camDirectoryPath);

    if (error != KFTP_ERROR_NONE) {
        Logger::Instance().log(8, "ERROR: KFTP error %d occurred in response to the directory listing for \"%s\"",
                               int(error), utf8Bytes(camDirectoryPath).constData());
        // With an error, the listing text carries the reason if there is one.
        QString const why = mvnListString.isEmpty()
                                ? QStringLiteral("the camera answered with error %1").arg(int(error))
                                : mvnListString;
        // Both texts go into one arg call, which fills the markers in a single pass, so a percent
        // sign and digit in a folder name is not taken for a marker.
        m_unreadFolders << QStringLiteral("%1: %2").arg(camDirectoryPath, why);
    } else {
        cList list;
        QByteArray const text = utf8Bytes(mvnListString);
        if (list.importStringList(text.constData()) != C_LIST_OK) {
            Logger::Instance().log(8, "ERROR: Unable to import directory list \"%s\" for path \"%s\"",
                                   text.constData(), utf8Bytes(camDirectoryPath).constData());
        } else {
            // The depth of the entries in this folder: those in "/" have depth 1, those in "/a/b"
            // depth 3. Folders at depth 32 are still listed; those at depth 33 are shown but not
            // opened.
            int const depth = camDirectoryPath.split(QLatin1Char('/'), Qt::SkipEmptyParts).size() + 1;
            for (unsigned i = 0; i < list.length(); ++i) {
                cList::Entry entry;
                if (list.getData(i, entry) != C_LIST_OK) {
                    Logger::Instance().log(8, "ERROR: Unable to get data for entry %u in list for \"%s\"", i,
                                           utf8Bytes(camDirectoryPath).constData());
                    continue;
                }
                QString const name = QString::fromUtf8(entry.str);
                // These names are hidden at the top level alone; the same names deeper down are
                // shown.
                if (camDirectoryPath == QLatin1String("/") &&
                    (name.startsWith(QLatin1String("force")) || name == QLatin1String("thumbnails")))
                    continue;
                if (!isPlainEntryName(name)) {
                    Logger::Instance().log(8, "ERROR: Skipping the entry \"%s\" in the listing for \"%s\"",
                                           entry.str, utf8Bytes(camDirectoryPath).constData());
                    continue;
                }
                QString const path = childPath(camDirectoryPath, name);
                // Marks the waiting files whose target name is already taken on the camera, and
                // whether a folder or a file has it. A file can be overwritten after asking; a
                // folder cannot, so such a file is left out later.
                if (isConflictFolder)
                    for (file_transfer_info& pending : m_pendingFiles)
                        if (pending.camFilePath == path)
                            (entry.num & 1 ? pending.folderInTheWay : pending.fileExists) = true;
                createChildItem(folderItem, name, entry.num, path);
                if (entry.num & 1) {
                    if (depth <= MaxListingDepth)
                        getKFTPList(path, false);
                    else
                        Logger::Instance().log(8, "ERROR: Not listing \"%s\". The camera folders go deeper than %d",
                                               utf8Bytes(path).constData(), MaxListingDepth);
                }
            }
        }
    }

    // Traversal completion.
    bool allReceived = true;
    // The walk is finished when each folder asked for has been answered, in whatever order the
    // answers came.
    for (bool received : std::as_const(m_listTraversalEntries))
        allReceived = allReceived && received;
    if (allReceived) {
        // Must come before the history is used below, since the walk may have removed folders that
        // the history still names.
        validateNavigationStack();
        // A conflict check names no root, so unless another walk is under way the views are not
        // refreshed for it.
        if (!m_traversalRoot.isEmpty()) {
            QStandardItem* rootItem = itemForPath(m_traversalRoot, nullptr);
            m_directoryTree->updateModelFromStandardItem(rootItem);
            m_directoryTree->setEnabled(true);
            // The file view is refilled here only if the folder it shows is the root of this walk.
            if (m_navigationPosition >= 0 && m_navigationPosition < m_navigationHistory.size() &&
                m_navigationHistory[m_navigationPosition] == m_traversalRoot) {
                m_fileBrowser->updateModelFromStandardItem(rootItem);
                // The transfers page writes to the same item count label, so the file count is
                // sent only while the file view is in front.
                if (m_stackedWidget->currentIndex() == 0)
                    m_fileBrowser->sendModelStatusUpdate();
            }
            Logger::Instance().log(8, "KFTP list traversal complete for \"%s\"", utf8Bytes(m_traversalRoot).constData());
            // An empty history means this is the first walk since connecting: the root becomes the
            // first history entry and is opened in both views.
            if (m_navigationHistory.isEmpty()) {
                pushItemOnNavigationStack(m_traversalRoot);
                m_directoryTree->setItemExpanded(m_traversalRoot);
            }
            m_traversalRoot.clear();
        }
        // From here on the same folders can be asked for again.
        m_listTraversalEntries.clear();
        if (!m_unreadFolders.isEmpty()) {
            // Shown on the window, as a fetch that ended short is: the walk ends without the user's hand.
            QString const text =
                QStringLiteral("%1 of the camera's folders could not be read; what %2 is not shown:\n\n%3")
                    .arg(m_unreadFolders.size())
                    .arg(QLatin1String(m_unreadFolders.size() == 1 ? "it holds" : "they hold"),
                         m_unreadFolders.join(QLatin1Char('\n')));
            // Emptied once the text is built, so the next walk reports just its own unread
            // folders.
            m_unreadFolders.clear();
            auto* box = new TovaMessageBox(text, QStringLiteral("Camera Files"), window());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
    }

    // Conflict-check completion.
    if (isConflictFolder) {
        // Separate from the walk above: the files can go as soon as each target folder has been
        // answered, even if subfolders of those are still being listed.
        m_conflictCheckFolders[camDirectoryPath] = true;
        bool allChecked = true;
        for (bool received : std::as_const(m_conflictCheckFolders))
            allChecked = allChecked && received;
        if (allChecked) {
            // The dialogs below run their own event loop, so more listings can be handled while
            // they are open. With the map already empty, none of those can start this step a
            // second time.
            m_conflictCheckFolders.clear();
            m_filesLeftOut.clear();
            int count = 0;
            for (const file_transfer_info& pending : std::as_const(m_pendingFiles)) {
                QString const folder = pending.camFilePath.left(pending.camFilePath.lastIndexOf('/'));
                if (pending.folderInTheWay)
                    m_filesLeftOut << QStringLiteral("%1: the camera has a folder of that name in %2")
                                          .arg(nameFromPath(pending.camFilePath), folder);
                else
                    count += pending.fileExists;
            }
            // Files with a folder in the way are still in m_pendingFiles, so its size is already
            // the full total. On retrieval they are kept apart and must be added.
            tellFilesLeftOut(QStringLiteral("camera"), int(m_pendingFiles.size()));
            // The answers are 0 for move nothing, 1 for move everything and overwrite, and 2 for
            // skip files that exist. Without conflicts there is nothing to ask and 1 is taken.
            int const answer = count == 0 ? 1 : askAboutExistingFiles(count, QStringLiteral("camera"));
            if (answer != 0)
                sendPendingFiles(answer);
        }
    }
}

void CameraFilesWidget::onRefreshCurrentDirectory()
{
    // Walks the selected folder and all below it again; getKFTPList ignores the request if that
    // folder is part of a walk still running.
    getKFTPList(m_directoryTree->selectedDirectoryPath(), true);
}

// Connection.

void CameraFilesWidget::onCamConnectionStateChanged(bool connected)
{
    if (connected) {
        QString rootPath;
        if (!cameraRoot() || !getInfoForItem(cameraRoot(), &rootPath, nullptr, nullptr)) {
            Logger::Instance().log(
                8, "ERROR: Unable to get the root directory listing. The model root item has not been set up correctly.");
        } else {
            m_toolbar->setItemCountLabelText(QStringLiteral("Loading camera tree..."));
            // The tree stays disabled until the walk ends, when onCamKFTPListUpdated enables it
            // again.
            m_directoryTree->setEnabled(false);
            getKFTPList(rootPath, true);
        }
    } else {
        m_toolbar->setItemCountLabelText(QString());
        m_toolbar->updateButtonStatuses(false, false, false);
        m_progressBar->hide();
        // All state tied to this connection is dropped. A leftover "/" entry would make
        // getKFTPList refuse the first walk after reconnecting, and a leftover history would keep
        // that walk from opening the root.
        removeItems(nullptr);
        m_listTraversalEntries.clear();
        m_traversalRoot.clear();
        m_navigationHistory.clear();
        m_navigationPosition = -1;
        m_pendingFiles.clear();
        m_conflictCheckFolders.clear();
        m_unreadFolders.clear();
    }
    m_directoryTree->updateConnectionStatus(connected);
    m_fileBrowser->updateConnectionStatus(connected);
}

// Navigation.

void CameraFilesWidget::pushItemOnNavigationStack(const QString& path)
{
    // A new step discards the entries ahead of the current one, as in a web browser. With "/",
    // "/a", "/b" and position 1, pushing "/c" leaves "/", "/a", "/c" and position 2. An empty
    // history has position -1, so its first entry lands at 0.
    while (m_navigationHistory.size() > m_navigationPosition + 1)
        m_navigationHistory.removeLast();
    m_navigationHistory.append(path);
    navigateToIndex(m_navigationPosition + 1);
}

void CameraFilesWidget::navigateToIndex(int index)
{
    if (index < 0 || index >= m_navigationHistory.size()) {
        m_toolbar->updateButtonStatuses(false, false, false);
        return;
    }
    // A folder that is not in the model leaves the position and the views as they were.
    QStandardItem* item = itemForPath(m_navigationHistory[index], nullptr);
    if (!item)
        return;
    camera_file_browser_view_mode_t const mode = m_fileBrowser->getViewMode();
    // Set before the tree selection changes. If selecting the item reports back to
    // onDirectoryTreeItemSelected, the path is then already the current one and is not pushed
    // again.
    m_navigationPosition = index;
    // QStandardItem::parent returns null for a top-level item, so Up is disabled at "/".
    bool const hasParent = item->parent() && item->parent() != m_model->invisibleRootItem();
    m_toolbar->updateButtonStatuses(index > 0, index < m_navigationHistory.size() - 1, hasParent);
    m_directoryTree->selectItem(m_navigationHistory[index]);
    m_fileBrowser->updateModelFromStandardItem(item);
    if (mode == CAMERA_FILE_BROWSER_VIEW_MODE_ICON || mode == CAMERA_FILE_BROWSER_VIEW_MODE_TABLE) {
        // Going to a folder also leaves the transfers list. The cast needs the icon and table
        // values of the browser's enum to equal the icon and list values of the toolbar's;
        // onViewModeToggled casts the other way. If the mode was already set, setViewMode returns
        // false and the new folder's item count is sent from here.
        if (!m_toolbar->setViewMode(camera_files_toolbar_view_mode_t(mode)))
            m_fileBrowser->sendModelStatusUpdate();
    }
}

void CameraFilesWidget::onNavigateBack()
{
    navigateToIndex(m_navigationPosition - 1);
}

void CameraFilesWidget::onNavigateForward()
{
    navigateToIndex(m_navigationPosition + 1);
}

void CameraFilesWidget::onNavigateUp()
{
    if (m_navigationPosition < 0 || m_navigationPosition >= m_navigationHistory.size()) {
        Logger::Instance().log(8, "ERROR: The navigation stack index is invalid. Unable to navigate up");
        return;
    }
    QStandardItem* item = itemForPath(m_navigationHistory[m_navigationPosition], nullptr);
    QString parentPath;
    // Going up is a new history step, not a step back, so Back returns to the folder just left. At
    // "/" there is no parent and nothing happens.
    if (item && item->parent() && getInfoForItem(item->parent(), &parentPath, nullptr, nullptr))
        pushItemOnNavigationStack(parentPath);
}

void CameraFilesWidget::onDirectoryTreeItemSelected(const QString& fullPath)
{
    camera_file_browser_view_mode_t const mode = m_fileBrowser->getViewMode();
    if (m_camera->isConnected()) {
        // Selecting the folder already shown must not push it again, as that would add a duplicate
        // and discard the entries ahead.
        if (m_navigationPosition < 0 || m_navigationPosition >= m_navigationHistory.size() ||
            m_navigationHistory[m_navigationPosition] != fullPath)
            pushItemOnNavigationStack(fullPath);
    }
    // Done even when the folder has not changed, so a click in the tree brings the file view back
    // from the transfers list.
    if (mode == CAMERA_FILE_BROWSER_VIEW_MODE_ICON || mode == CAMERA_FILE_BROWSER_VIEW_MODE_TABLE)
        m_toolbar->setViewMode(camera_files_toolbar_view_mode_t(mode));
}

void CameraFilesWidget::onFileBrowserDirectoryActivated(const QString& fullPath)
{
    pushItemOnNavigationStack(fullPath);
}

void CameraFilesWidget::validateNavigationStack()
{
    // The index moves on only when an entry is kept, since removal shifts the next one into its
    // place. With "/", "/a", "/b", position 2 and "/a" gone, the history becomes "/", "/b" and the
    // position 1, which is still "/b". An emptied history ends at position -1.
    for (int i = 0; i < m_navigationHistory.size();) {
        if (itemForPath(m_navigationHistory[i], nullptr)) {
            ++i;
            continue;
        }
        m_navigationHistory.removeAt(i);
        if (m_navigationPosition >= m_navigationHistory.size())
            --m_navigationPosition;
    }
}

void CameraFilesWidget::onViewModeToggled(camera_files_toolbar_view_mode_t viewMode)
{
    if (viewMode == CAMERA_FILES_TOOLBAR_VIEW_MODE_ICONS || viewMode == CAMERA_FILES_TOOLBAR_VIEW_MODE_LIST) {
        m_fileBrowser->setViewMode(camera_file_browser_view_mode_t(viewMode));
        m_fileBrowser->sendModelStatusUpdate();
        if (m_stackedWidget->currentIndex() != 0)
            m_stackedWidget->setCurrentIndex(0);
    } else if (viewMode == CAMERA_FILES_TOOLBAR_VIEW_MODE_TRANSFERS) {
        // The count is sent only on a real change of page; a mode report while the list is already
        // in front changes nothing.
        if (m_stackedWidget->currentIndex() != 1) {
            m_stackedWidget->setCurrentIndex(1);
            m_transfersWidget->sendModelStatusUpdate();
        }
    }
}

// Sending.

void CameraFilesWidget::onDropEventFromPathSourceOccurred(const CameraFilesPathSource* source)
{
    if (!source)
        return;
    QList<QFileInfo> files;
    bool const fileView = source->pathSourceKind() == CameraFilesPathSource::FileView;
    for (QString path : source->selectedSourcePaths()) {
        // Paths from the file view carry a marker after the real name, which is cut off here:
        // "/x/a.cube.file" becomes "/x/a.cube". Paths from other sources are used as they are.
        if (fileView) {
            int const folder = path.lastIndexOf(QLatin1String(".folder"));
            int const file = path.lastIndexOf(QLatin1String(".file"));
            if (folder >= 0)
                path.truncate(folder);
            else if (file >= 0)
                path.truncate(file);
        }
        files.append(QFileInfo(path));
    }
    populateFilesToSend(files);
    requestFileConflictLists();
}

void CameraFilesWidget::populateFilesToSend(const QList<QFileInfo>& files)
{
    // A new drop replaces one whose conflict check has not finished.
    m_pendingFiles.clear();
    m_conflictCheckFolders.clear();
    // NoDotAndDotDot is essential: with "." or ".." among the entries, the walk below would enter
    // the same folders over and over.
    QDir::Filters const filters = QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot;
    for (const QFileInfo& info : files) {
        if (!info.isDir()) {
            addFileToSend(info);
            continue;
        }
        // Depth first without recursion: each folder with the index of its next entry.
        std::vector<std::pair<QFileInfoList, int>> stack;
        stack.emplace_back(QDir(info.absoluteFilePath()).entryInfoList(filters, QDir::NoSort), 0);
        while (!stack.empty()) {
            auto& [entries, next] = stack.back();
            if (next >= entries.size()) {
                stack.pop_back();
                continue;
            }
            // The entry is copied and the index advanced before anything is pushed. emplace_back
            // may move the stack's storage, after which the references entries and next would no
            // longer be valid.
            QFileInfo const entry = entries[next++];
            if (entry.isDir())
                stack.emplace_back(QDir(entry.absoluteFilePath()).entryInfoList(filters, QDir::NoSort), 0);
            else
                addFileToSend(entry);
        }
    }
}

void CameraFilesWidget::addFileToSend(const QFileInfo& info)
{
    QString const path = info.absoluteFilePath();
    QString const name = info.fileName();
    QString folder;
    // The ending, matched with its case, decides the camera folder. The local folder structure is
    // not kept: "/x/y/a.cube" goes to "/luts/a.cube". Files with another ending are logged and
    // skipped.
    if (path.endsWith(QLatin1String(".preset")))
        folder = QStringLiteral("/presets");
    else if (path.endsWith(QLatin1String(".VMK")))
        folder = QStringLiteral("/looks");
    else if (path.endsWith(QLatin1String(".overlay")))
        folder = QStringLiteral("/overlays");
    else if (path.endsWith(QLatin1String(".cube")) || path.endsWith(QLatin1String(".cms")))
        folder = QStringLiteral("/luts");
    if (folder.isEmpty()) {
        Logger::Instance().log(8, "WARNING: \"%s\" cannot be sent to the camera", utf8Bytes(path).constData());
        return;
    }
    // Many files may share a target folder; the map holds it once, so it is listed once.
    m_conflictCheckFolders.insert(folder, false);
    m_pendingFiles.append({path, folder + QLatin1Char('/') + name, false});
}

void CameraFilesWidget::requestFileConflictLists()
{
    // keys returns a separate list, so the loop does not depend on the map staying unchanged while
    // the requests go out.
    for (const QString& folder : m_conflictCheckFolders.keys())
        getKFTPList(folder, false);
}

void CameraFilesWidget::sendPendingFiles(int answer)
{
    std::vector<kftp_queued_transfer_info_t> requests;
    // The answer decides which files go; the last field passes on whether the camera already has a
    // file of that name.
    for (const file_transfer_info& pending : filesToMove(answer))
        requests.push_back({utf8Bytes(pending.camFilePath).toStdString(), utf8Bytes(pending.localFilePath).toStdString(),
                            KFTP_TYPE_STORE, pending.fileExists});
    // Reached when each file was skipped or left out, and also when the camera was lost while a
    // dialog was open, since disconnecting empties m_pendingFiles.
    if (requests.empty())
        return;
    m_camera->queueFileTransfers(requests);
    m_camera->startFileTransfers();
}

QList<CameraFilesWidget::file_transfer_info> CameraFilesWidget::filesToMove(int answer) const
{
    QList<file_transfer_info> files;
    // With three waiting files, one of which exists and one of which has a folder in the way,
    // answer 1 gives two files and answer 2 gives one. A folder in the way rules a file out
    // whatever the answer.
    for (const file_transfer_info& pending : m_pendingFiles)
        if (!pending.folderInTheWay && !(answer == 2 && pending.fileExists))
            files.append(pending);
    return files;
}

int CameraFilesWidget::askAboutExistingFiles(int count, const QString& location)
{
    QString title, text;
    getFileConflictNotificationText(count, location, title, text);
    TovaThreeButtonMessageBox question(text, title, QStringLiteral("Yes"), QStringLiteral("No"),
                                       QStringLiteral("Skip Existing"), this);
    // Blocks until a button is pressed. Callers read 0 as move nothing, 1 as overwrite and 2 as
    // skip existing files, so the box's results must keep those meanings.
    return question.exec();
}

void CameraFilesWidget::tellFilesLeftOut(const QString& location, int total)
{
    if (m_filesLeftOut.isEmpty())
        return;
    // The location word also selects the direction: "computer" words the message for retrieval,
    // anything else for sending. One file left out of three to send reads "1 of 3 files is not
    // sent to the camera:".
    bool const fetch = location == QLatin1String("computer");
    QString const head = QStringLiteral("%1 of %2 %3 %4 not %5 the camera:")
                             .arg(m_filesLeftOut.size())
                             .arg(total)
                             .arg(QLatin1String(total == 1 ? "file" : "files"),
                                  QLatin1String(m_filesLeftOut.size() == 1 ? "is" : "are"),
                                  QLatin1String(fetch ? "retrieved from" : "sent to"));
    Logger::Instance().log(8, "ERROR: %s %s", utf8Bytes(head).constData(),
                           utf8Bytes(m_filesLeftOut.join(QStringLiteral("; "))).constData());
    TovaMessageBox box(head + QStringLiteral("\n\n") + m_filesLeftOut.join(QLatin1Char('\n')),
                       fetch ? QStringLiteral("Not Retrieved") : QStringLiteral("Not Sent"), this);
    box.exec();
}

// Fetching.

void CameraFilesWidget::onDropEventFromCameraDirectoryTreeOccurred(CameraDirectoryTree* cameraDirectoryTree,
                                                                   const QString& destinationDirectory)
{
    if (!cameraDirectoryTree)
        return;
    QStringList paths;
    // The tree has its own items, so the selection is handed on as paths and looked up again in
    // m_model, where the children and flags are read.
    for (const QTreeWidgetItem* selected : cameraDirectoryTree->selectedItems()) {
        QString path;
        if (CameraDirectoryTree::getInfoForItem(selected, &path, nullptr, nullptr))
            paths << path;
    }
    retrieveCameraPaths(paths, destinationDirectory);
}

void CameraFilesWidget::onDropEventFromCameraFileBrowserOccurred(CameraFileBrowser* cameraFileBrowser,
                                                                 const QString& destinationDirectory)
{
    if (!cameraFileBrowser)
        return;
    QStringList paths;
    for (const QStandardItem* selected : cameraFileBrowser->selectedItems()) {
        QString path;
        if (getInfoForItem(selected, &path, nullptr, nullptr))
            paths << path;
    }
    retrieveCameraPaths(paths, destinationDirectory);
}

void CameraFilesWidget::retrieveCameraPaths(const QStringList& cameraPaths, const QString& destinationDirectory)
{
    m_pendingFiles.clear();
    m_filesLeftOut.clear();
    if (destinationDirectory.isEmpty()) {
        QString const why =
            QStringLiteral("Nothing was retrieved from the camera: no folder is chosen in the File "
                           "Browser. Choose the folder to retrieve into there, then drop the camera "
                           "files on it.");
        Logger::Instance().log(8, "ERROR: %s", utf8Bytes(why).constData());
        TovaMessageBox box(why, QStringLiteral("Not Retrieved"), this);
        box.exec();
        return;
    }
    // Must be set before the files are gathered, because addFileToRetrieve tests each local path
    // against it.
    m_retrieveFolder = destinationDirectory;
    for (const QString& path : cameraPaths)
        populateFilesToRetrieve(itemForPath(path, nullptr), destinationDirectory);
    // Files left out never entered m_pendingFiles, so the total is the sum of both lists.
    tellFilesLeftOut(QStringLiteral("computer"), int(m_pendingFiles.size() + m_filesLeftOut.size()));
    retrievePendingFiles();
}

void CameraFilesWidget::populateFilesToRetrieve(const QStandardItem* item, const QString& destination)
{
    QString path, name;
    int flags = 0;
    // An entry without flag bit 2 is skipped, and if it is a folder, so is everything below it.
    if (!item || !getInfoForItem(item, &path, &name, &flags) || !(flags & 2))
        return;
    QString const separator = QDir::separator();
    if (flags & 1) {
        // The camera's folder structure is rebuilt below the destination: folder "media" dropped
        // on "/tmp" puts its file "a" at "/tmp/media/a". The children come from the model, so an
        // empty or unread folder adds nothing.
        QString const folder = (destination.endsWith(separator) ? destination : destination + separator) + name;
        for (int r = 0; r < item->rowCount(); ++r)
            populateFilesToRetrieve(item->child(r), folder);
        return;
    }
    addFileToRetrieve(path, QStringLiteral("%1%2%3").arg(destination, separator, name));
}

void CameraFilesWidget::addFileToRetrieve(const QString& camFilePath, const QString& localFilePath)
{
    QString const name = nameFromPath(camFilePath);
    // Checked for each file and not once for the drop, since a link deeper in the destination can
    // lead out of it.
    if (!liesInside(localFilePath, m_retrieveFolder)) {
        Logger::Instance().log(8, "ERROR: Not retrieving \"%s\". Its local path \"%s\" lies outside \"%s\"",
                               utf8Bytes(camFilePath).constData(), utf8Bytes(localFilePath).constData(),
                               utf8Bytes(m_retrieveFolder).constData());
        m_filesLeftOut << QStringLiteral("%1: it would land in %2, outside %3")
                              .arg(name, resolvedPath(localFilePath), m_retrieveFolder);
        return;
    }
    QFileInfo const there(localFilePath);
    // A folder in its place is not a file to overwrite.
    if (there.exists() && !there.isFile()) {
        m_filesLeftOut << QStringLiteral("%1: %2 is a folder").arg(name, localFilePath);
        return;
    }
    // Whatever exists at this point is a file, so the flag means that retrieving would overwrite
    // it.
    m_pendingFiles.append({localFilePath, camFilePath, there.exists()});
}

void CameraFilesWidget::retrievePendingFiles()
{
    int count = 0;
    for (const file_transfer_info& pending : std::as_const(m_pendingFiles))
        count += pending.fileExists;
    // Local conflicts are known from the disk, so the question comes at once, without the listing
    // round that sending needs.
    int const answer = count == 0 ? 1 : askAboutExistingFiles(count, QStringLiteral("computer"));
    if (answer == 0)
        return;
    std::vector<kftp_queued_transfer_info_t> requests;
    for (const file_transfer_info& pending : filesToMove(answer))
        requests.push_back({utf8Bytes(pending.camFilePath).toStdString(), utf8Bytes(pending.localFilePath).toStdString(),
                            KFTP_TYPE_RETRIEVE, false});
    if (requests.empty())
        return;
    m_camera->queueFileTransfers(requests);
    m_camera->startFileTransfers();
}

void CameraFilesWidget::getFileConflictNotificationText(int count, const QString& location, QString& title,
                                                        QString& text)
{
    if (count == 1) {
        title = QStringLiteral("Overwrite File");
        text = QStringLiteral("There is a file with a duplicate name on the %1. Do you want to overwrite it?")
                   .arg(location);
    } else {
        title = QStringLiteral("Overwrite Files");
        text = QStringLiteral("There are %1 files with duplicate names on the %2. Do you want to overwrite them?")
                   .arg(count)
                   .arg(location);
    }
}

// Transfers.

void CameraFilesWidget::onCamKFTPTransferStatusUpdated(const kftp_transfer_status_info_t& status)
{
    // Codes 0 and 1 alone go on to the display. The cast turns a negative code into a very large
    // number, so that is dropped too.
    if (unsigned(status.error) > 1u)
        return;
    m_transfersWidget->updateTransferProgress(QString::fromStdString(status.uuid), status.percent);
    // The file in progress is counted as well: with 2 of 5 finished the bar reads "3 of 5". The
    // file name goes in last, so a marker-like text in it is not filled by a later arg.
    m_progressBar->setFormat(QStringLiteral("%1 of %2: %3")
                                 .arg(status.finishedCount + 1)
                                 .arg(status.totalCount)
                                 .arg(QString::fromStdString(status.fileName)));
    m_progressBar->setValue(status.percent);
    m_progressBar->show();
}

void CameraFilesWidget::refreshFolderOf(const QString& camFilePath)
{
    int const slash = camFilePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        Logger::Instance().log(8, "ERROR: The file \"%s\" has an invalid path. Unable to refresh its directory.",
                               utf8Bytes(camFilePath).constData());
        return;
    }
    // For "/luts/a.cube" this starts a walk at "/luts", so just that part of the tree is read
    // again.
    getKFTPList(camFilePath.left(slash), true);
}

void CameraFilesWidget::onCamKFTPTransferStateUpdated(const generic_file_transfer_info& transfer)
{
    m_transfersWidget->updateTransferState(transfer);
    if (m_camera->allQueuedFileTransfersComplete())
        m_progressBar->hide();
    // Only a finished store changes what the camera holds; a retrieval needs no new listing.
    if (transfer.type == KFTP_TYPE_STORE && transfer.state == TRANSFER_COMPLETE)
        refreshFolderOf(QString::fromStdString(transfer.cameraPath));
    // A batch can end only with one of these three states, so the queue is not examined on each
    // step of progress.
    if (transfer.state == TRANSFER_ERROR || transfer.state == TRANSFER_CANCELED ||
        transfer.state == TRANSFER_COMPLETE)
        reportRetrievalsEndedShort();
}

void CameraFilesWidget::reportRetrievalsEndedShort()
{
    if (!m_camera->allQueuedFileTransfersComplete())
        return;
    // The session's own queue, not the reports still on their way: a lost camera ends every record at once.
    std::vector<generic_file_transfer_info> const queue = m_camera->fileTransfers();
    for (const generic_file_transfer_info& t : queue)
        if (t.state == TRANSFER_PENDING || t.state == TRANSFER_IN_PROGRESS)
            return;
    // m_transfersAccounted is how many records from the front of the queue earlier reports have
    // covered. With 5 covered and 3 added, the loop looks at records 5 to 7. A queue shorter than
    // that must be a new one, so counting starts over.
    if (int(queue.size()) < m_transfersAccounted)
        m_transfersAccounted = 0;
    QStringList clips; // by local path, in queue order
    QMap<QString, QString> names;
    QMap<QString, QString> reasons;
    QSet<QString> failed;
    bool allClips = true;
    bool anyError = false;
    for (size_t i = size_t(m_transfersAccounted); i < queue.size(); ++i) {
        const generic_file_transfer_info& t = queue[i];
        if (t.type != KFTP_TYPE_RETRIEVE)
            continue;
        bool isClip = false;
        QString clip;
        QString const name = clipOfRetrieval(t, isClip, clip);
        // A clip is entered once, at its first file, under its local path; two clips of one name
        // in different folders stay apart.
        if (!names.contains(clip)) {
            clips << clip;
            names.insert(clip, name);
            allClips = allClips && isClip;
        }
        if (t.state == TRANSFER_COMPLETE)
            continue;
        // One failed or canceled file makes the whole clip count as not retrieved, and the set
        // counts it once however many of its files failed.
        failed.insert(clip);
        anyError = anyError || t.state == TRANSFER_ERROR;
        // A clip's first failure says why; a canceled file only when nothing failed.
        QString const why = t.state == TRANSFER_ERROR
                                ? (t.reason.empty() ? QStringLiteral("it ended with an error")
                                                    : QString::fromStdString(t.reason))
                                : QStringLiteral("canceled");
        // The first error is kept, and a "canceled" noted earlier gives way to it. For a clip
        // whose files end as canceled, error A and error B, the line shows error A.
        if (!reasons.contains(clip) ||
            (reasons[clip] == QLatin1String("canceled") && t.state == TRANSFER_ERROR))
            reasons[clip] = why;
    }
    // Set before the early return, so a batch that was merely canceled is not brought up by a
    // later report. Further state reports for the same batch find no new records and end here too.
    m_transfersAccounted = int(queue.size());
    // Cancellations alone need no message; once something has failed, canceled files are listed
    // along with it.
    if (!anyError)
        return;
    QStringList lines;
    for (const QString& clip : std::as_const(clips))
        if (failed.contains(clip))
            lines << QStringLiteral("%1: %2").arg(names.value(clip), reasons.value(clip));
    // The message speaks of clips only if everything in the batch is one; a mixed batch is counted
    // in files. The plural follows the total and the verb the failures: "1 of 3 clips was not
    // retrieved".
    QString unit = allClips ? QStringLiteral("clip") : QStringLiteral("file");
    if (clips.size() != 1)
        unit += QLatin1Char('s');
    QString const head = QStringLiteral("%1 of %2 %3 %4 not retrieved from the camera:")
                             .arg(failed.size())
                             .arg(clips.size())
                             .arg(unit, QLatin1String(failed.size() == 1 ? "was" : "were"));
    Logger::Instance().log(8, "ERROR: %s %s", utf8Bytes(head).constData(),
                           utf8Bytes(lines.join(QStringLiteral("; "))).constData());
    QString const text = head + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    // Shown on the window, not the panel: the panel may be gone from view with the camera.
    auto* box = new TovaMessageBox(text, QStringLiteral("Retrieval Incomplete"), window());
    // open returns at once, so the box outlives this method and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void CameraFilesWidget::onCamKFTPTransferQueueUpdated(const QList<generic_file_transfer_info>& transferQueue)
{
    // A cleared queue could grow back to its former length before the next report, and the length
    // test there would not notice, so the count is reset here.
    if (transferQueue.isEmpty())
        m_transfersAccounted = 0;
    m_transfersWidget->updateModel(transferQueue);
    // Any change of the queue brings the transfers list to the front, so new transfers are seen as
    // soon as they are queued.
    m_toolbar->setViewMode(CAMERA_FILES_TOOLBAR_VIEW_MODE_TRANSFERS);
}

void CameraFilesWidget::onCamKFTPDeleteStatusUpdated(const QString&, const QString& camFilePath, kftp_error_t error)
{
    if (error != KFTP_ERROR_NONE) {
        Logger::Instance().log(8, "ERROR: MVN error %d occurred when trying to delete \"%s\"", int(error),
                               utf8Bytes(camFilePath).constData());
        return;
    }
    Logger::Instance().log(8, "Deleted \"%s\" from camera", utf8Bytes(camFilePath).constData());
    // The item is not removed by hand; the folder is listed again, so the view shows what the
    // camera now reports.
    refreshFolderOf(camFilePath);
}

void CameraFilesWidget::onCamKFTPAbortStatusUpdated(const QString&, const QString&, kftp_error_t, kftp_type_t)
{
}

void CameraFilesWidget::onTransferCancellationRequested(const generic_file_transfer_info& transfer)
{
    // The list is not changed here. Its rows follow the session's state and queue reports, so it
    // shows what the session did and not what was asked for.
    m_camera->cancelFileTransfer(transfer);
}

void CameraFilesWidget::onClearTransferQueueRequested()
{
    // The count of covered transfers is not reset here but in onCamKFTPTransferQueueUpdated, when
    // the session reports an empty queue.
    m_camera->clearFileTransferQueue();
}
