/*
 * Serves a tree of presets and folders to item views and carries edits over to the files beneath
 * it. A job in the thread pool reads the tree, and setRoot swaps the result in with a model reset.
 * Model indexes carry a bare node pointer, which getNodePtr turns back into a PresetTreeNodePtr
 * through the parent's child list. New rows pass through resolveParent and appendRow, drops
 * through moveRowTo, and both also update the index files that list a folder's children. The
 * factory path should be set before the root folder, since the factory install runs just ahead of
 * each load.
 */
#include "ui/presets/PresetTreeModel.h"

#include "core/Logger.h"
#include "core/MediaHelpers.h"
#include "core/ZarnUnzipFile.h"
#include "core/ZarnZipFile.h"
#include "sidecar/PresetBundleCheck.h"
#include "sidecar/PresetFactoryInstaller.h"
#include "sidecar/PresetFileDataPersister.h"
#include "sidecar/PresetIndexFile.h"
#include "sidecar/PresetLegacyDataConverter.h"
#include "sidecar/PresetLegacyLoadJob.h"
#include "sidecar/PresetLoadJob.h"
#include "sidecar/PresetTreeNodeFactory.h"
#include "ui/presets/PresetInternalMimeData.h"
#include "ui/widgets/NoMemoryNotice.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QSettings>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QByteArray localText(QString const& text)
{
    return text.toLocal8Bit();
}

// Deletes what is below the path and the path itself; links are never followed.
void removeDirectoryRecursive(QString const& path, bool& failed)
{
    QDir const dir(path);
    // Hidden and system entries are listed too, since one left behind would keep rmdir from
    // working.
    QFileInfoList const entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QFileInfoList folders;
    for (QFileInfo const& entry : entries) {
        if (entry.isSymLink() || !entry.isWritable())
            continue;
        if (entry.isDir())
            folders.append(entry);
        else if (!QFile::remove(entry.absoluteFilePath()))
            failed = true;
    }
    // Subfolders go before the folder itself because rmdir takes only an empty one. An entry
    // skipped above therefore makes rmdir fail here and in each folder up to the starting path,
    // and failed reports it.
    for (QFileInfo const& folder : folders)
        removeDirectoryRecursive(folder.absoluteFilePath(), failed);
    if (!QDir().rmdir(path))
        failed = true;
}

// The entry for a preset in the index file of its folder. Name and date stand here because a
// preset has no index file of its own.
PresetIndexFile::Keys presetSection(PresetTreeNodePtr const& node)
{
    return {{QStringLiteral("type"), QStringLiteral("preset")},
            {QStringLiteral("name"), node->getName()},
            {QStringLiteral("creation_date"), node->getCreationDate()}};
}

// Only the type is given: a folder's name, date and expanded state are kept in the index file
// inside that folder.
PresetIndexFile::Keys folderSection()
{
    return {{QStringLiteral("type"), QStringLiteral("folder")}};
}

} // namespace

PresetTreeModel::PresetTreeModel(QString const& kind, QObject* parent)
    : QAbstractItemModel(parent), m_kind(kind), m_mimeType(QStringLiteral("application/tova/preset/") + kind)
{
    QPixmap const folder(QStringLiteral(":/images/palette/folder"));
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
        m_folderIcon.addPixmap(folder, mode, QIcon::Off);
    // Gives the model a working payload maker from the start; mimeTypes and mimeData call it
    // without testing it.
    m_createMimeData = [this](QModelIndexList const& indexes) {
        return createDefaultMimeDataFunction(indexes);
    };
    // Queued signals copy their arguments through the meta-type system, so the node pointer sent
    // by the load jobs has to be registered.
    qRegisterMetaType<PresetTreeNodePtr>("PresetTreeNodePtr");
    qRegisterMetaType<QModelIndexList>("QModelIndexList");
}

PresetTreeModel::~PresetTreeModel() = default;

// --- The tree on disk -------------------------------------------------------------------------------

void PresetTreeModel::setRootFolder(QString const& path)
{
    m_rootFolder = path;
    // Cleared so that a later reload by importBundle doesn't decorate the names with an earlier
    // root's decorator.
    m_nameDecorator = nullptr;
    setupFactoryPresets();
    startLoad(path, nullptr);
}

void PresetTreeModel::setRootFolderNameDecorator(PresetFileNameDecorator* decorator, QString const& path)
{
    m_rootFolder = path;
    // Kept beyond this load, because importBundle passes it on again when it reloads the tree.
    m_nameDecorator = decorator;
    setupFactoryPresets();
    startLoad(path, decorator);
}

void PresetTreeModel::setFactoryPresetPath(QString const& path)
{
    // Takes effect at the next setupFactoryPresets, which comes with a new root folder or an
    // import; nothing is installed here.
    m_factoryPath = path;
}

void PresetTreeModel::setupFactoryPresets()
{
    PresetFactoryInstaller::install(m_rootFolder, m_factoryPath);
}

// True only while the root folder has no index file and the older file is there. Once an index
// file has been written, the answer is false even if the older file remains.
bool PresetTreeModel::needsInitFromLegacy(QString const& rootFolder, QString const& legacyFile)
{
    return !QFileInfo::exists(PresetIndexFile::pathIn(rootFolder)) && QFileInfo::exists(legacyFile);
}

// Does the work of setRootFolder with a converting job in place of the plain one. Both kinds of
// job draw from the same generation counter, so whichever was started last wins.
void PresetTreeModel::initFromLegacyBundle(QString const& rootFolder, PresetTreeDataPtr const& root,
                                           boost::shared_ptr<PresetLegacyDataConverter> const& converter)
{
    m_rootFolder = rootFolder;
    setupFactoryPresets();
    auto* const job = new PresetLegacyLoadJob(rootFolder, root, converter);
    job->setGeneration(++m_loadGeneration);
    connect(job, &PresetLegacyLoadJob::presetsLoaded, this, &PresetTreeModel::onPresetsLoaded,
            Qt::QueuedConnection);
    connect(job, &PresetLegacyLoadJob::foundNoMemory, this, &PresetTreeModel::onLoadFoundNoMemory,
            Qt::QueuedConnection);
    QThreadPool::globalInstance()->start(job);
}

void PresetTreeModel::startLoad(QString const& path, PresetFileNameDecorator* decorator)
{
    auto* const job = new PresetLoadJob(path, decorator, m_namePrefixes);
    // Numbers the load so that its answer can be told from that of a later one. If loads 4 and 5
    // are both running, the counter stands at 5 and the result of 4 is dropped, even when it
    // arrives last.
    job->setGeneration(++m_loadGeneration);
    // Queued, so the slot runs in the model's thread and not in the pool thread that does the
    // loading. The connections must stand before the job starts, or a quick job could finish
    // unheard.
    connect(job, &PresetLoadJob::presetsLoaded, this, &PresetTreeModel::onPresetsLoaded,
            Qt::QueuedConnection);
    connect(job, &PresetLoadJob::foundNoMemory, this, &PresetTreeModel::onLoadFoundNoMemory,
            Qt::QueuedConnection);
    QThreadPool::globalInstance()->start(job);
}

void PresetTreeModel::onPresetsLoaded(PresetTreeNodePtr const& node, quint64 generation)
{
    // A load overtaken by a newer one would show an old tree.
    if (generation != m_loadGeneration)
        return;
    setRoot(node);
}

void PresetTreeModel::onLoadFoundNoMemory(quint64 generation)
{
    // The tree shown stays as it was.
    if (generation == m_loadGeneration)
        tellNoMemory(QStringLiteral("load the presets"));
}

// A reset invalidates each index the views hold. That is needed here, since those indexes point at
// nodes of the old tree.
void PresetTreeModel::setRoot(PresetTreeNodePtr const& node)
{
    beginResetModel();
    m_root = node;
    endResetModel();
}

// --- Nodes -----------------------------------------------------------------------------------------

PresetTreeNode* PresetTreeModel::getNode(QModelIndex const& index) const
{
    // The pointer is the one given to createIndex and doesn't keep the node alive, so an index
    // held across a reset or a removal must not be passed in.
    return index.isValid() ? static_cast<PresetTreeNode*>(index.internalPointer()) : nullptr;
}

// Finds the node by the index's row in its parent, not by the stored pointer, so the row must
// still be current. dropMimeData resolves all its indexes before the first move for this reason.
PresetTreeNodePtr PresetTreeModel::getNodePtr(QModelIndex const& index) const
{
    PresetTreeNode* const node = getNode(index);
    if (!node)
        return PresetTreeNodePtr();
    PresetTreeNodePtr parent = node->getParent();
    if (!parent)
        parent = m_root;
    return parent ? parent->getChildAt(index.row()) : PresetTreeNodePtr();
}

// Finds the nearest place that can take children: the node itself or the closest folder above it
// that isn't read-only. An invalid index starts at the root. The result is null when nothing up to
// the root will do.
PresetTreeNodePtr PresetTreeModel::getViableParent(QModelIndex const& index, QModelIndex& parentIndex) const
{
    PresetTreeNodePtr node = getNodePtr(index);
    // index is not read after this line, so a caller may pass one object for both arguments, as
    // resolveParent does.
    parentIndex = index;
    if (!node) {
        node = m_root;
        parentIndex = QModelIndex();
    }
    while (node && (!node->canHaveChildren() || node->isReadOnly())) {
        node = node->getParent();
        // Node and index climb together. From a top-level node the step leads to the root, and its
        // index is the invalid one, as parent() gives it.
        parentIndex = parentIndex.parent();
    }
    return node;
}

bool PresetTreeModel::canHaveChildren(QModelIndex const& index) const
{
    PresetTreeNode* const node = getNode(index);
    return node && node->canHaveChildren();
}

bool PresetTreeModel::isTemporary(QModelIndex const& index) const
{
    PresetTreeNode* const node = getNode(index);
    return node && node->isTemporary();
}

bool PresetTreeModel::isReadOnly(QModelIndex const& index) const
{
    PresetTreeNode* const node = getNode(index);
    return node && node->isReadOnly();
}

QString PresetTreeModel::getName(QModelIndex const& index) const
{
    PresetTreeNode* const node = getNode(index);
    return node ? node->getName() : QString();
}

QString PresetTreeModel::getDataFile(QModelIndex const& index) const
{
    PresetTreeNode* const node = getNode(index);
    return node ? node->getDataFile() : QString();
}

void PresetTreeModel::setName(QModelIndex const& index, QString const& name)
{
    // Goes to column 0 whichever cell was given, because setData refuses the other columns.
    setData(index.sibling(index.row(), 0), name, Qt::EditRole);
}

// Walks down from index and asks the view to open each folder that is marked expanded. The parent
// is asked for before its children.
void PresetTreeModel::restoreExpandedNodes(QModelIndex const& index)
{
    PresetTreeNode* const node = index.isValid() ? getNode(index) : m_root.get();
    if (!node || !node->canHaveChildren())
        return;
    if (index.isValid() && node->isExpanded())
        emit requestExpand(index);
    // Nothing below a closed folder is visited. The root has no row to open, so its children are
    // visited whatever its own flag says.
    if (!node->isExpanded() && index.isValid())
        return;
    for (int row = 0; row < rowCount(index); ++row)
        restoreExpandedNodes(this->index(row, 0, index));
}

// The reverse of getNode. The root gives an invalid index, which is also how the model names the
// root; a node that isn't in its parent's list gives one too.
QModelIndex PresetTreeModel::indexOfNode(PresetTreeNodePtr const& node, int column) const
{
    if (!node || node == m_root)
        return QModelIndex();
    PresetTreeNodePtr parent = node->getParent();
    if (!parent)
        return QModelIndex();
    int const row = parent->getIndexOf(node.get());
    return row < 0 ? QModelIndex() : createIndex(row, column, node.get());
}

QModelIndex PresetTreeModel::index(int row, int column, QModelIndex const& parent) const
{
    // hasIndex checks row and column against rowCount and columnCount, so getChildAt below gets a
    // row within range.
    if (!m_root || !hasIndex(row, column, parent))
        return QModelIndex();
    PresetTreeNode* const parentNode = parent.isValid() ? getNode(parent) : m_root.get();
    if (!parentNode)
        return QModelIndex();
    PresetTreeNodePtr const child = parentNode->getChildAt(row);
    return child ? createIndex(row, column, child.get()) : QModelIndex();
}

QModelIndex PresetTreeModel::parent(QModelIndex const& index) const
{
    PresetTreeNode* const node = getNode(index);
    if (!node)
        return QModelIndex();
    PresetTreeNodePtr const parent = node->getParent();
    // The root is never shown as a row: its children are the top level and have an invalid parent.
    if (!parent || parent == m_root)
        return QModelIndex();
    PresetTreeNodePtr const grandParent = parent->getParent();
    int const row = grandParent ? grandParent->getIndexOf(parent.get()) : 0;
    // Parents are always given in column 0, to match rowCount, which reports children under that
    // column alone.
    return createIndex(std::max(row, 0), 0, parent.get());
}

int PresetTreeModel::rowCount(QModelIndex const& parent) const
{
    if (parent.isValid()) {
        if (parent.column() != 0)
            return 0;
        PresetTreeNode* const node = getNode(parent);
        return node ? node->getChildCount() : 0;
    }
    return m_root ? m_root->getChildCount() : 0;
}

int PresetTreeModel::columnCount(QModelIndex const&) const
{
    return 3;
}

QVariant PresetTreeModel::data(QModelIndex const& index, int role) const
{
    PresetTreeNode* const node = getNode(index);
    if (!node)
        return QVariant();
    if (role == Qt::DecorationRole && index.column() == 0 && node->canHaveChildren())
        return m_folderIcon;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (index.column()) {
    case 0:
        return node->getName();
    case 1:
        return node->getCreationDate();
    case 2:
        return node->getId();
    default:
        return QVariant();
    }
}

// Renames a node; the role is ignored and only column 0 is accepted. The file or folder on disk is
// named by the node's id, so a rename changes index files and moves nothing.
bool PresetTreeModel::setData(QModelIndex const& index, QVariant const& value, int)
{
    PresetTreeNodePtr const node = getNodePtr(index);
    if (!node || index.column() != 0)
        return false;
    QString const name = value.toString();
    node->setName(name);
    if (!node->isTemporary()) {
        // A folder's name goes into the index file in its own directory. A preset's goes into its
        // entry in the index file of the folder that holds it, which is what getDirectory returns
        // for a preset.
        if (node->canHaveChildren())
            PresetIndexFile::writeKeys(node->getDirectory(), {{QStringLiteral("name"), name}});
        else
            PresetIndexFile::writeChildKey(node->getDirectory(), node->getId(), QStringLiteral("name"), name);
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags PresetTreeModel::flags(QModelIndex const& index) const
{
    // The invalid index stands for the empty area of the view, so a drop there goes to the root.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    PresetTreeNode* const node = getNode(index);
    if (!node) {
        if (index.column() == 0)
            result |= Qt::ItemIsEditable;
        return result;
    }
    // A temporary node has no file and a read-only one must stay where it is, so neither can be
    // renamed or dragged.
    bool const fixed = node->isTemporary() || node->isReadOnly();
    if (index.column() == 0 && !fixed)
        result |= Qt::ItemIsEditable;
    if (node->canHaveChildren() && !node->isReadOnly())
        result |= Qt::ItemIsDropEnabled;
    if (!fixed)
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QVariant PresetTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return QStringLiteral("Name");
    case 1:
        return QStringLiteral("Date");
    case 2:
        return QStringLiteral("Id");
    default:
        return QString();
    }
}

void PresetTreeModel::onExpanded(QModelIndex const& index)
{
    setExpandedFlag(index, true);
}

void PresetTreeModel::onCollapsed(QModelIndex const& index)
{
    setExpandedFlag(index, false);
}

void PresetTreeModel::setExpandedFlag(QModelIndex const& index, bool expanded)
{
    PresetTreeNode* const node = getNode(index);
    if (!node)
        return;
    // Kept in the node and on disk, so that restoreExpandedNodes finds the same state after a
    // reload.
    node->setExpanded(expanded);
    PresetIndexFile::writeKeys(node->getDirectory(), {{QStringLiteral("expanded"), expanded}});
}

// --- Names -----------------------------------------------------------------------------------------

QString PresetTreeModel::getUndecoratedName(QString const& name, bool prefixIgnoresCase) const
{
    return getUndecoratedName(m_namePrefixes, name, prefixIgnoresCase);
}

// Cuts the first prefix that fits and trims the rest: with the prefix "Std", "Std Warm" becomes
// "Warm". Only one prefix is removed, so their order matters when one begins another. A name
// without a prefix comes back unchanged.
QString PresetTreeModel::getUndecoratedName(QStringList const& prefixes, QString const& name,
                                            bool prefixIgnoresCase)
{
    Qt::CaseSensitivity const sensitivity = prefixIgnoresCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (QString const& prefix : prefixes)
        if (name.startsWith(prefix, sensitivity))
            return name.mid(prefix.size()).trimmed();
    return name;
}

// Looks through the whole subtree of parent, or the whole tree for an invalid index; the parent's
// own name isn't compared. Unless compareAsStored is set, prefixes are ignored on both sides, so
// "Std Warm" and "Warm" count as the same name.
bool PresetTreeModel::nameExists(QModelIndex const& parent, QString const& name, bool ignoreCase,
                                 bool compareAsStored) const
{
    PresetTreeNodePtr node = getNodePtr(parent);
    if (!node)
        node = m_root;
    if (!node)
        return false;
    QString const wanted = compareAsStored ? name : getUndecoratedName(name, true);
    return nameExistsBelow(node, wanted, ignoreCase, compareAsStored);
}

// name must already be undecorated when compareAsStored is false: only the children's names are
// stripped here, and nameExists has done the other side once for all levels.
bool PresetTreeModel::nameExistsBelow(PresetTreeNodePtr const& node, QString const& name, bool ignoreCase,
                                      bool compareAsStored) const
{
    Qt::CaseSensitivity const sensitivity = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < node->getChildCount(); ++row) {
        PresetTreeNodePtr const child = node->getChildAt(row);
        QString const shown = compareAsStored ? child->getName() : getUndecoratedName(child->getName(), true);
        if (shown.compare(name, sensitivity) == 0)
            return true;
        if (child->getChildCount() > 0 && nameExistsBelow(child, name, ignoreCase, compareAsStored))
            return true;
    }
    return false;
}

// Counts up until the name is free anywhere in the tree. With the counter at 4 and "Folder 05"
// taken, it tries 05, returns "Folder 06" and leaves the counter at 6. Numbers have at least two
// digits, so 100 follows 99. Without a counter the preset counter is used.
QString PresetTreeModel::getNextName(int* counter, QString const& base)
{
    QString const stem = base.isEmpty() ? m_kind : base;
    int* const number = counter ? counter : &m_presetNameCounter;
    for (;;) {
        ++*number;
        QString const candidate =
            stem + QLatin1Char(' ') + QStringLiteral("%1").arg(*number, 2, 10, QLatin1Char('0'));
        if (!nameExists(QModelIndex(), candidate, false, false))
            return candidate;
    }
}

// --- Editing ---------------------------------------------------------------------------------------

PresetTreeNodePtr PresetTreeModel::resolveParent(QModelIndex const& parent, QModelIndex& folderIndex) const
{
    // Before the first load has arrived there is no root, and the adding methods then give an
    // invalid index.
    if (!m_root)
        return PresetTreeNodePtr();
    PresetTreeNodePtr node = getNodePtr(parent);
    folderIndex = parent;
    if (!node) {
        node = m_root;
        folderIndex = QModelIndex();
    }
    // A preset was named as the parent, so the new item goes to the nearest writable folder above
    // it.
    if (!node->canHaveChildren())
        return getViableParent(folderIndex, folderIndex);
    return node;
}

// folderIndex must be the index of folder, invalid for the root, or the views would be told of a
// row in the wrong place. The node joins the child list between the begin and end calls, as the
// item model demands.
QModelIndex PresetTreeModel::appendRow(PresetTreeNodePtr const& folder, QModelIndex const& folderIndex,
                                       PresetTreeNodePtr const& node)
{
    int const row = folder->getChildCount();
    beginInsertRows(folderIndex, row, row);
    folder->appendChild(node);
    node->setParent(folder);
    endInsertRows();
    return index(row, 0, folderIndex);
}

QModelIndex PresetTreeModel::addNewData(PresetFileDataPersister* persister, QModelIndex const& parent,
                                        QString const& name)
{
    QModelIndex folderIndex;
    PresetTreeNodePtr const folder = resolveParent(parent, folderIndex);
    if (!folder || !persister)
        return QModelIndex();
    PresetTreeNodePtr const node = PresetTreeNodeFactory::makeDataNode();
    node->setName(name.isEmpty() ? getNextName(&m_presetNameCounter, m_kind) : name);
    node->setCreationDate(PresetIndexFile::today());
    node->setDirectory(folder->getDirectory());
    // The file is named by the node's id, so two presets with the same name never share a file
    // because of it.
    node->setDataFile(QDir(node->getDirectory()).filePath(node->getId()));
    // Saved before the tree and the index file are touched, so a failed save leaves no row and no
    // entry behind.
    if (!persister->saveData(node->getDataFile()))
        return QModelIndex();
    QModelIndex const result = appendRow(folder, folderIndex, node);
    PresetIndexFile::insertChild(folder->getDirectory(), -1, node->getId(), presetSection(node));
    return result;
}

QModelIndex PresetTreeModel::addNewFolder(QModelIndex const& parent)
{
    QModelIndex folderIndex;
    PresetTreeNodePtr const folder = resolveParent(parent, folderIndex);
    if (!folder)
        return QModelIndex();
    PresetTreeNodePtr const node = PresetTreeNodeFactory::makeFolderNode();
    node->setName(getNextName(&m_folderNameCounter, QStringLiteral("Folder")));
    node->setCreationDate(PresetIndexFile::today());
    node->setDirectory(QDir(folder->getDirectory()).filePath(node->getId()));
    QModelIndex const result = appendRow(folder, folderIndex, node);
    // The folder is recorded in two places: the parent's index file lists its id and type, and its
    // own holds its name, date and state.
    PresetIndexFile::insertChild(folder->getDirectory(), -1, node->getId(), folderSection());
    PresetIndexFile::writeKeys(node->getDirectory(),
                               {{QStringLiteral("name"), node->getName()},
                                {QStringLiteral("creation_date"), node->getCreationDate()},
                                {QStringLiteral("expanded"), false}});
    return result;
}

QModelIndex PresetTreeModel::addDummyData(QString const& name, QModelIndex const& parent)
{
    QModelIndex folderIndex;
    PresetTreeNodePtr const folder = resolveParent(parent, folderIndex);
    if (!folder)
        return QModelIndex();
    PresetTreeNodePtr const node = PresetTreeNodeFactory::makeDataNode();
    node->setName(name);
    // Temporary nodes live in memory alone: no file or index entry is written here, and renaming,
    // removing and exporting all skip the disk for them.
    node->setTemporary(true);
    return appendRow(folder, folderIndex, node);
}

bool PresetTreeModel::loadData(PresetFileDataPersister* persister, QModelIndex const& index)
{
    PresetTreeNode* const node = getNode(index);
    return node && persister && persister->loadData(node->getDataFile());
}

// Saves the persister's present data over the file of an existing preset; its id, name, date and
// index entry stay as they were.
bool PresetTreeModel::refreshData(PresetFileDataPersister* persister, QModelIndex const& index)
{
    PresetTreeNode* const node = getNode(index);
    return node && persister && persister->saveData(node->getDataFile());
}

// Takes the row out of the model first, then deletes the files, then the entry in the parent's
// index file. A failed deletion is only logged, and the entry is removed all the same.
void PresetTreeModel::removeData(QModelIndex const& index)
{
    // Fetched before the removal, since the node's paths and id are still needed once it has left
    // the tree.
    PresetTreeNodePtr const node = getNodePtr(index);
    if (!node)
        return;
    PresetTreeNodePtr parent = node->getParent();
    // A node without a parent pointer is taken as a child of the root, just as getNodePtr does.
    if (!parent)
        parent = m_root;
    if (!parent)
        return;
    beginRemoveRows(index.parent(), index.row(), index.row());
    parent->removeChild(node);
    endRemoveRows();
    if (node->isTemporary())
        return;
    if (node->canHaveChildren()) {
        bool failed = false;
        removeDirectoryRecursive(node->getDirectory(), failed);
        if (failed)
            Logger::Instance().log(1, "Error removing preset folder %s",
                                   localText(node->getDirectory()).constData());
    } else if (!QFile::remove(node->getDataFile())) {
        Logger::Instance().log(1, "Error removing preset file %s",
                               localText(node->getDataFile()).constData());
    }
    PresetIndexFile::removeChild(parent->getDirectory(), node->getId());
}

// --- Bundles and the older single-file trees --------------------------------------------------------

bool PresetTreeModel::exportBundle(QString const& path)
{
    // Written beside the target and renamed over it only when complete: a failed export keeps the old
    // bundle.
    QString temporary;
    int const fd = MediaHelpers::createFileBeside(path, QStringLiteral(".export-"), temporary);
    if (fd < 0) {
        Logger::Instance().log(1, "Error exporting the preset bundle %s: %s", localText(path).constData(),
                               std::strerror(errno));
        return false;
    }
    ::close(fd);
    bool written = false;
    {
        ZarnZipFile zip(temporary, ZarnZipFile::OpenMode::CreateNew);
        zip.SetUseCompression(false);
        // Without a root the bundle is closed with no entries, and that counts as success.
        written = zip.isOpen() && (!m_root || addBundleEntries(zip, m_root, m_root->getDirectory()));
        // close stands first so that it runs even when adding entries failed; its own failure
        // fails the export as well.
        written = zip.close() && written;
    }
    // The rename is tried only after a complete write. The temporary file lies beside the target,
    // so both are in one folder and rename can replace the old bundle in a single step.
    if (!written ||
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        Logger::Instance().log(1, "Error exporting the preset bundle %s", localText(path).constData());
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// Adds a node and all that is below it, and stops at the first failure. Entry names are relative
// to base, so the bundle can be unpacked in any folder: with base "/p", the file "/p/a/b" is
// stored as "a/b".
bool PresetTreeModel::addBundleEntries(ZarnZipFile& zip, PresetTreeNodePtr const& node,
                                       QString const& base) const
{
    if (node->isTemporary())
        return true;
    QDir const baseDir(base);
    if (!node->canHaveChildren())
        return zip.AddFile(node->getDataFile(), baseDir.relativeFilePath(node->getDataFile()));
    // Each folder brings its index file along, as the names and dates of its presets are found
    // only there.
    QString const index = PresetIndexFile::pathIn(node->getDirectory());
    if (!zip.AddFile(index, baseDir.relativeFilePath(index)))
        return false;
    for (int row = 0; row < node->getChildCount(); ++row) {
        if (!addBundleEntries(zip, node->getChildAt(row), base))
            return false;
    }
    return true;
}

// Unpacks a bundle into a new top-level folder and starts a reload. True means that the files are
// in place; the tree shows them only when the load job reports back.
bool PresetTreeModel::importBundle(QString const& path)
{
    QString refusal;
    if (!PresetBundleCheck::check(path, m_maxBundleSize, refusal)) {
        Logger::Instance().log(1, "Refusing the preset bundle %s: %s", localText(path).constData(),
                               localText(refusal).constData());
        return false;
    }
    QModelIndex const folderIndex = addNewFolder(QModelIndex());
    PresetTreeNodePtr const folder = getNodePtr(folderIndex);
    if (!folder)
        return false;
    ZarnUnzipFile unzip(path);
    unzip.setMaxEntrySize(m_maxBundleSize);
    // The size is measured again after unpacking, on the files themselves. Should either step
    // fail, removeData takes the new folder out of the tree, the disk and the index file.
    if (!unzip.isOpen() || !unzip.UnzipTo(folder->getDirectory()) ||
        PresetBundleCheck::sizeOnDisk(folder->getDirectory()) > m_maxBundleSize) {
        Logger::Instance().log(1, "Error extracting the preset bundle %s", localText(path).constData());
        removeData(folderIndex);
        return false;
    }
    // Named only after unpacking, because an exported bundle carries its root's index file for the
    // very place where this folder keeps its own. "warm.v2.zip" gives the name "warm.v2".
    setData(folderIndex, QFileInfo(path).completeBaseName(), Qt::EditRole);
    // The reload shows the names as the tree showed them, decorated when it was.
    setupFactoryPresets();
    // The unpacked files have no nodes yet, so the tree is read again from disk.
    startLoad(m_rootFolder, m_nameDecorator);
    return true;
}

// Builds nodes and files directly from the older tree, so no reload follows. The older root itself
// gets no node; its children go into the new folder. Without a root that folder stays empty.
void PresetTreeModel::importLegacyBundle(QString const& name, PresetTreeDataPtr const& root,
                                         boost::shared_ptr<PresetLegacyDataConverter> const& converter)
{
    QModelIndex const folderIndex = addNewFolder(QModelIndex());
    PresetTreeNodePtr const folder = getNodePtr(folderIndex);
    if (!folder)
        return;
    setData(folderIndex, name, Qt::EditRole);
    if (!root)
        return;
    for (PresetTreeDataPtr const& child : root->children)
        importLegacyItem(folder, folderIndex, child, converter.get());
}

// Copies one older item, and for a folder all below it, under new ids. The older id serves only to
// ask the converter for the data.
void PresetTreeModel::importLegacyItem(PresetTreeNodePtr const& folder, QModelIndex const& folderIndex,
                                       PresetTreeDataPtr const& data, PresetLegacyDataConverter* converter)
{
    if (!data)
        return;
    if (!data->folder) {
        PresetTreeNodePtr const node = PresetTreeNodeFactory::makeDataNode();
        node->setName(data->name);
        node->setCreationDate(data->creationDate);
        node->setDirectory(folder->getDirectory());
        node->setDataFile(QDir(node->getDirectory()).filePath(node->getId()));
        if (!converter || !converter->saveData(data->id, node->getDataFile()))
            Logger::Instance().log(1, "Error saving preset %s", localText(node->getName()).constData());
        appendRow(folder, folderIndex, node);
        PresetIndexFile::insertChild(folder->getDirectory(), -1, node->getId(), presetSection(node));
        return;
    }
    PresetTreeNodePtr const node = PresetTreeNodeFactory::makeFolderNode();
    node->setName(data->name);
    node->setCreationDate(data->creationDate);
    node->setExpanded(data->expanded);
    node->setDirectory(QDir(folder->getDirectory()).filePath(node->getId()));
    // Made before the children are visited, as their files are saved in this directory.
    if (!QDir().mkpath(node->getDirectory()))
        Logger::Instance().log(1, "Error creating directory %s", localText(node->getDirectory()).constData());
    // The folder needs its row first, because the children's rows are inserted under nodeIndex.
    QModelIndex const nodeIndex = appendRow(folder, folderIndex, node);
    for (PresetTreeDataPtr const& child : data->children)
        importLegacyItem(node, nodeIndex, child, converter);
    PresetIndexFile::insertChild(folder->getDirectory(), -1, node->getId(), folderSection());
    PresetIndexFile::writeKeys(node->getDirectory(),
                               {{QStringLiteral("name"), node->getName()},
                                {QStringLiteral("creation_date"), node->getCreationDate()},
                                {QStringLiteral("expanded"), node->isExpanded()}});
}

// --- Dragging --------------------------------------------------------------------------------------

void PresetTreeModel::setCreateMimeDataFunction(CreateMimeDataFunction const& function)
{
    // The maker must never be empty.
    if (function)
        m_createMimeData = function;
}

void PresetTreeModel::setHandleCustomDropFunction(HandleCustomDropFunction const& function)
{
    // May be empty; dropMimeData then turns down data that isn't a preset payload.
    m_customDrop = function;
}

PresetInternalMimeData* PresetTreeModel::createDefaultMimeDataFunction(QModelIndexList const& indexes) const
{
    return new DefaultPresetInternalMimeData(indexes, m_mimeType);
}

QStringList PresetTreeModel::mimeTypes() const
{
    // The type is known only to the payload, so an empty one is made just to ask it. A custom
    // maker must therefore cope with an empty index list.
    PresetInternalMimeData* const probe = m_createMimeData(QModelIndexList());
    QString const type = probe ? probe->getMimeType() : QString();
    delete probe;
    return type.isEmpty() ? QStringList() : QStringList{type};
}

QMimeData* PresetTreeModel::mimeData(QModelIndexList const& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // A view hands over one index for each selected cell, so a selected row may come once per
    // column. Keeping column 0 counts each node once.
    QModelIndexList firstColumn;
    for (QModelIndex const& index : indexes)
        if (index.column() == 0)
            firstColumn.append(index);
    PresetInternalMimeData* const payload = m_createMimeData(firstColumn);
    if (!payload)
        return nullptr;
    // Set again here, so the payload carries these indexes even if a custom maker left them out.
    payload->setIndexList(firstColumn);
    // Qt needs a QMimeData, which PresetInternalMimeData is not by itself. A payload that doesn't
    // derive from both is deleted here, and no drag takes place.
    auto* const mime = dynamic_cast<QMimeData*>(payload);
    if (!mime)
        delete payload;
    return mime;
}

// Moves dragged presets and folders into the folder at the drop point, or passes foreign data to
// the custom handler. A drop on a preset goes to the nearest writable folder above it.
bool PresetTreeModel::dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int,
                                   QModelIndex const& parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data)
        return false;
    QModelIndex targetIndex;
    PresetTreeNodePtr const target = getViableParent(parent, targetIndex);
    if (!target) {
        Logger::Instance().log(4, "PresetTreeModel::dropMimeData() - No parent node");
        return false;
    }
    auto const* const payload = dynamic_cast<PresetInternalMimeData const*>(data);
    if (!payload)
        return m_customDrop ? m_customDrop(data, row, targetIndex) : false;

    QModelIndexList indexes = payload->indexList();
    // Sorted by row so that the nodes keep their order in the new place, whatever order they were
    // selected in.
    std::sort(indexes.begin(), indexes.end());
    // Nodes are collected before anything moves, since each move shifts rows and makes the
    // payload's indexes out of date.
    QList<PresetTreeNodePtr> nodes;
    for (QModelIndex const& index : indexes) {
        PresetTreeNodePtr const node = getNodePtr(index);
        if (!node || !node->getParent())
            continue;
        // A folder can't be dropped into itself; this is found before the first node has moved.
        if (node == target)
            return false;
        nodes.append(node);
    }
    // A row below 0 means the drop was on the item and not between rows, so the nodes go to the
    // end.
    int destination = row < 0 ? target->getChildCount() : row;
    // Last node first, each put in front of the one before. Dragging A and B from A B C D to row 3
    // gives A C B D with destination 2, then C A B D with destination 1.
    for (int i = nodes.size() - 1; i >= 0; --i)
        if (!moveRowTo(nodes.at(i), target, targetIndex, destination))
            return false;

    // destination is now the row of the first moved node, and the others follow it without a gap.
    QModelIndexList selection;
    for (int r = destination + nodes.size() - 1; r >= destination; --r)
        selection.append(index(r, 0, targetIndex));
    emit selectItems(selection);
    return true;
}

// Moves one node on disk, in the tree and in the index files. destination is a row counted before
// the move, and comes back as the row where the node ended up.
bool PresetTreeModel::moveRowTo(PresetTreeNodePtr const& node, PresetTreeNodePtr const& target,
                                QModelIndex const& targetIndex, int& destination)
{
    QModelIndex const source = indexOfNode(node);
    if (!source.isValid()) {
        Logger::Instance().log(4, "PresetTreeModel::dropMimeData() - No source node");
        return false;
    }
    PresetTreeNodePtr const sourceParent = node->getParent();
    if (!sourceParent) {
        Logger::Instance().log(4, "PresetTreeModel::dropMimeData() - No source parent node");
        return false;
    }
    QModelIndex const sourceParentIndex = source.parent();
    int const sourceRow = source.row();

    // The checks the item model makes when a move begins, made before anything moves on disk.
    bool refused = sourceParent == target && (destination == sourceRow || destination == sourceRow + 1);
    // Climbs from the target to the top level. Meeting the node on the way means that the target
    // lies inside it, and a folder can't move into its own subtree.
    for (QModelIndex up = targetIndex; up.isValid() && !refused; up = up.parent())
        refused = getNode(up) == node.get();
    if (refused) {
        Logger::Instance().log(4, "PresetTreeModel::dropMimeData() - Error moving rows");
        return false;
    }

    // Disk first: the views hear of the move only once the files are where the tree says.
    QString const oldPath = node->canHaveChildren() ? node->getDirectory() : node->getDataFile();
    QString const newPath = QDir(target->getDirectory()).filePath(node->getId());
    QString error;
    // Within one folder the path stays the same, as files are named by id, so only the order
    // changes and nothing is moved on disk.
    if (oldPath != newPath && !MediaHelpers::moveFile(oldPath, newPath, error)) {
        Logger::Instance().log(4, "PresetTreeModel::dropMimeData() - error moving %s to %s: %s",
                               localText(oldPath).constData(), localText(newPath).constData(),
                               localText(error).constData());
        return false;
    }
    if (!beginMoveRows(sourceParentIndex, sourceRow, sourceRow, targetIndex, destination)) {
        // The model turned the move down after the files had gone, so they are moved back to match
        // the unchanged tree.
        if (oldPath != newPath)
            MediaHelpers::moveFile(newPath, oldPath, error);
        Logger::Instance().log(4, "PresetTreeModel::dropMimeData() - Error moving rows");
        return false;
    }
    if (node->canHaveChildren()) {
        node->setDirectory(newPath);
        // Moving the directory took its contents along, so the paths held by the nodes below it
        // have to follow.
        updateChildDirectories(node);
    } else {
        node->setDataFile(newPath);
        node->setDirectory(target->getDirectory());
    }
    // beginMoveRows counts the target row with the node still in its old place, insertChild
    // without it. Moving row 1 to 3 in the same folder therefore inserts at 2.
    if (sourceRow < destination && destination > 0 && sourceParent == target)
        --destination;
    sourceParent->removeChild(node);
    target->insertChild(destination, node);
    node->setParent(target);
    endMoveRows();

    // Removed before it is inserted, so that within one folder the position is counted without the
    // old entry, just as in the child list above.
    PresetIndexFile::removeChild(sourceParent->getDirectory(), node->getId());
    PresetIndexFile::insertChild(target->getDirectory(), destination, node->getId(),
                                 node->canHaveChildren() ? folderSection() : presetSection(node));
    return true;
}

// Rebuilds the paths below folder from its directory and the children's ids. The folder's own
// directory must be set first, and each subfolder is updated before the walk enters it.
void PresetTreeModel::updateChildDirectories(PresetTreeNodePtr const& folder)
{
    for (int row = 0; row < folder->getChildCount(); ++row) {
        PresetTreeNodePtr const child = folder->getChildAt(row);
        QString const path = QDir(folder->getDirectory()).filePath(child->getId());
        if (child->canHaveChildren()) {
            child->setDirectory(path);
            updateChildDirectories(child);
        } else {
            child->setDirectory(folder->getDirectory());
            child->setDataFile(path);
        }
    }
}
