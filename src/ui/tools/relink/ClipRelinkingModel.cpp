#include "ui/tools/relink/ClipRelinkingModel.h"

#include "core/Logger.h"
#include "interchange/EditEntry.h"
#include "project/RelinkItemFactory.h"

#include <QDir>
#include <QFileInfo>

#include <boost/make_shared.hpp>

QString const ClipRelinkingModel::NoFileSelected = QStringLiteral("No file selected. Double click to browse ...");

namespace {

bool isMediaFile(QString const& path)
{
    static char const* const endings[] = {"K7Q", "TIF", "TIFF", "DPX", "WAV", "MP3"};
    for (char const* ending : endings)
        if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    return false;
}

// Inside a magazine or clip folder every level below is searched.
bool isCameraFolder(QString const& path)
{
    return path.endsWith(QLatin1String(".VQK"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".VDF"), Qt::CaseInsensitive);
}

} // namespace

ClipRelinkingModel::ClipRelinkingModel(QObject* parent) : QAbstractTableModel(parent) {}

ClipRelinkingModel::~ClipRelinkingModel() = default;

void ClipRelinkingModel::beginRows()
{
    beginResetModel();
    m_rows.clear();
}

bool ClipRelinkingModel::endRows(SourceKind kind)
{
    endResetModel();
    if (m_rows.isEmpty())
        return false;
    m_kind = kind;
    return true;
}

bool ClipRelinkingModel::setProjectFileMap(ZarnProject::RelinkItemList const& items)
{
    beginRows();
    for (boost::shared_ptr<ZarnProject::RelinkItem> const& item : items) {
        auto row = boost::make_shared<ModelRowEntry>();
        row->item = item;
        row->newPath = NoFileSelected;
        m_rows << row;
    }
    return endRows(SourceProject);
}

bool ClipRelinkingModel::setImportEditEntries(QList<boost::shared_ptr<import::EditEntry>>* entries)
{
    beginRows();
    auto addRow = [this](boost::shared_ptr<import::EditEntry> const& entry,
                         boost::shared_ptr<import::ImporterFileResource> const& resource, QString const& name,
                         int eye) {
        if (!resource || resource->linked || name.isEmpty())
            return;
        resource->setPath(name);
        auto row = boost::make_shared<ModelRowEntry>();
        row->item = ZarnProject::RelinkItemFactory::makeLegacyRelinkItem(resource);
        row->newPath = NoFileSelected;
        row->entry = entry;
        row->eye = eye;
        m_rows << row;
    };
    if (entries)
        for (boost::shared_ptr<import::EditEntry> const& entry : *entries) {
            if (!entry)
                continue;
            addRow(entry, entry->file, entry->name, 0);
            addRow(entry, entry->rightFile, entry->rightName, 1);
        }
    return endRows(SourceImport);
}

void ClipRelinkingModel::relinkFrom(QStringList const& folders)
{
    for (QString const& folder : folders)
        relinkFrom(folder, 1);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 1), index(m_rows.size() - 1, 1));
}

void ClipRelinkingModel::relinkFrom(QString const& folder, int depth)
{
    if (isCameraFolder(QDir::cleanPath(folder)))
        depth = 0;
    if (depth > MaxSearchDepth)
        return;
    QDir const dir(folder);
    QStringList subfolders;
    for (QFileInfo const& entry :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                           QDir::Unsorted)) {
        if (entry.isDir())
            subfolders << entry.absoluteFilePath();
        else if (isMediaFile(entry.absoluteFilePath()))
            relinkFile(entry.absoluteFilePath());
    }
    for (QString const& subfolder : subfolders)
        relinkFrom(subfolder, depth > 0 ? depth + 1 : 0);
}

void ClipRelinkingModel::relinkFile(QString const& path)
{
    QString const found = QFileInfo(path).fileName();
    for (boost::shared_ptr<ModelRowEntry> const& row : m_rows) {
        if (row->settled || !row->item)
            continue;
        QString const recorded = row->item->getPath();
        if (recorded.isEmpty())
            continue;
        // A recorded folder path has no file name, and the empty name is in every found name.
        QString const recordedName = QFileInfo(recorded).fileName();
        if (recordedName.isEmpty())
            continue;
        if (found.compare(recordedName, Qt::CaseInsensitive) == 0) {
            row->newPath = path;
            row->relinked = true;
            row->settled = true;
        } else if (!row->relinked && found.contains(recordedName, Qt::CaseInsensitive)) {
            row->newPath = path;
            row->relinked = true;
        }
    }
}

void ClipRelinkingModel::updateFileReferences()
{
    if (m_kind == SourceProject)
        updateProjectFileMap();
    else if (m_kind == SourceImport)
        updateEditEntryList();
}

void ClipRelinkingModel::updateProjectFileMap()
{
    for (boost::shared_ptr<ModelRowEntry> const& row : m_rows)
        if (row->relinked && row->item)
            row->item->setPath(row->newPath);
}

void ClipRelinkingModel::updateEditEntryList()
{
    for (boost::shared_ptr<ModelRowEntry> const& row : m_rows) {
        if (!row->relinked || !row->item)
            continue;
        row->item->setPath(row->newPath);
        if (!row->entry)
            continue;
        boost::shared_ptr<import::ImporterFileResource> const& resource =
            row->eye == 1 ? row->entry->rightFile : row->entry->file;
        if (resource)
            resource->linked = true;
    }
}

int ClipRelinkingModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ClipRelinkingModel::columnCount(QModelIndex const&) const
{
    return 2;
}

QVariant ClipRelinkingModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() > 1)
        return {};
    ModelRowEntry const& row = *m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return row.item ? row.item->getPath() : QString();
    return row.newPath;
}

QVariant ClipRelinkingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return QStringLiteral("Original");
    if (section == 1)
        return QStringLiteral("New");
    return {};
}

bool ClipRelinkingModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (role != Qt::EditRole || index.column() != 1)
        return QAbstractTableModel::setData(index, value, role);
    if (m_kind == SourceImport)
        handleNewFileImportEntry(index.row(), value);
    else if (m_kind == SourceProject)
        handleNewFileProjectEntry(index.row(), value);
    return true;
}

Qt::ItemFlags ClipRelinkingModel::flags(QModelIndex const& index) const
{
    Qt::ItemFlags const base = QAbstractTableModel::flags(index);
    return index.column() == 1 ? base | Qt::ItemIsEditable : base;
}

void ClipRelinkingModel::handleNewFileProjectEntry(int row, QVariant const& value)
{
    handleNewFile(row, value, false);
}

void ClipRelinkingModel::handleNewFileImportEntry(int row, QVariant const& value)
{
    handleNewFile(row, value, true);
}

void ClipRelinkingModel::handleNewFile(int row, QVariant const& value, bool resolveLinks)
{
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row)->item)
        return;
    ModelRowEntry& entry = *m_rows.at(row);
    QString const chosen = value.toString();
    if (chosen.isEmpty()) {
        Logger::Instance().log(1, "Relinking - new filename for %s is blank - aborting",
                               entry.item->getPath().toLocal8Bit().constData());
        return;
    }
    QFileInfo const file(chosen);
    if (!file.exists()) {
        Logger::Instance().log(1, "Relinking - new filename %s does not exist",
                               file.fileName().toLocal8Bit().constData());
        return;
    }
    entry.newPath = resolveLinks ? file.canonicalFilePath() : file.absoluteFilePath();
    entry.relinked = true;
    entry.settled = true;
    if (m_rows.size() > 1) {
        QDir folder = file.absoluteDir();
        if (folder.path().endsWith(QLatin1String(".vdf"), Qt::CaseInsensitive))
            folder.cdUp();
        relinkFrom(QStringList{folder.absolutePath()});
    }
    emit dataChanged(index(row, 1), index(row, 1));
}
