/*
 * Finds new files for media references whose recorded paths no longer hold, and offers old and new
 * path as a two-column table. A load method fills the rows, then folder searches and the user's
 * own choices set the new paths, and updateFileReferences writes them into the references at the
 * end. Searches gather files whose name equals the recorded one and share them out together by how
 * well the folders fit. A file the user chose is settled, and searches leave it alone, though its
 * row still counts when files are shared out.
 */
#include "ui/tools/relink/ClipRelinkingModel.h"

#include "core/Logger.h"
#include "interchange/EditEntry.h"
#include "project/RelinkItemFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QRegularExpression>

#include <boost/make_shared.hpp>

QString const ClipRelinkingModel::NoFileSelected =
    QStringLiteral("No file selected. Double click to browse ...");

namespace {

bool isMediaFile(QString const& path)
{
    // TIFF needs its own entry: a name ending in "tiff" does not end in "tif".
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

// How many folders above the two files carry the same names, from the innermost outward: how well a found
// file fits a recorded path when the tree around it moved.
int trailingFoldersInCommon(QString const& recorded, QString const& found)
{
    // Both separators count on any platform, so a path recorded with backslashes also splits where
    // the slash is used.
    static QRegularExpression const separators(QStringLiteral("[/\\\\]"));
    QStringList const a = recorded.split(separators, Qt::SkipEmptyParts);
    QStringList const b = QDir::cleanPath(found).split(separators, Qt::SkipEmptyParts);
    // Recorded D:\Show\Day1\a.tif and found /mnt/show/day1/a.tif give 2: Day1 and Show match, D:
    // and mnt do not. A bare recorded name has no folders and gives 0 for any file.
    int common = 0;
    // The last parts are the file names, which match already.
    for (int i = a.size() - 2, j = b.size() - 2; i >= 0 && j >= 0; --i, --j, ++common)
        if (a.at(i).compare(b.at(j), Qt::CaseInsensitive) != 0)
            break;
    return common;
}

// Rows whose recorded paths differ just in case or in parts like "./" count as the same reference,
// and so may share one file.
QString referenceKey(QString const& recorded)
{
    return QDir::cleanPath(recorded).toLower();
}

} // namespace

ClipRelinkingModel::ClipRelinkingModel(QObject* parent) : QAbstractTableModel(parent) {}

ClipRelinkingModel::~ClipRelinkingModel() = default;

// Opens a model reset that endRows closes. The rows may be filled without further signals between
// the two, and a loader must call both.
void ClipRelinkingModel::beginRows()
{
    beginResetModel();
    m_rows.clear();
}

bool ClipRelinkingModel::endRows(SourceKind kind)
{
    endResetModel();
    // False tells the caller that there is nothing to relink. m_kind then keeps its former value,
    // which has no effect while there are no rows.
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
        // A resource that is already linked needs no row, and one without a name gives the search
        // nothing to look for.
        if (!resource || resource->linked || name.isEmpty())
            return;
        // The name stands in as the recorded path, for the search compares file names with it. It
        // is set before the relink item is made from the resource.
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
            // An edit named by a reel or a name of no camera clip is found by hand, as a missing clip is.
            addRow(entry, entry->file, entry->name.isEmpty() ? entry->listName : entry->name, 0);
            // An entry can give two rows, one per resource; eye 1 later leads updateEditEntryList
            // back to rightFile.
            addRow(entry, entry->rightFile, entry->rightName, 1);
        }
    return endRows(SourceImport);
}

void ClipRelinkingModel::relinkFrom(QStringList const& folders)
{
    // The exact finds are shared out once the whole search has met them.
    ++m_searching;
    // Depth 1 is the search folder itself.
    for (QString const& folder : folders)
        relinkFrom(folder, 1);
    // Sharing out after the first folder could give a row a file that a later folder beats or ties
    // with.
    if (--m_searching == 0 && m_exactFindsPending)
        assignExactFinds();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 1), index(m_rows.size() - 1, 1));
}

// Depth counts levels from 1, and 0 stands for no limit and is handed down unchanged. Without a
// camera folder, level 10 is still read and level 11 is not.
void ClipRelinkingModel::relinkFrom(QString const& folder, int depth)
{
    // Comes before the depth check, so a camera folder found at level 11 is still searched.
    // cleanPath drops a trailing slash that would hide the ending.
    if (isCameraFolder(QDir::cleanPath(folder)))
        depth = 0;
    if (depth > MaxSearchDepth)
        return;
    QDir const dir(folder);
    // Subfolders wait until the folder's own files are done: the first partly matching name wins,
    // so a file higher up goes before a deeper one. Symbolic links are left out, which keeps the
    // recursion from running in circles.
    QStringList subfolders;
    for (QFileInfo const& entry : dir.entryInfoList(
             QDir::Files | QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (entry.isDir())
            subfolders << entry.absoluteFilePath();
        else if (isMediaFile(entry.absoluteFilePath()))
            relinkFile(entry.absoluteFilePath());
    }
    for (QString const& subfolder : subfolders)
        relinkFrom(subfolder, depth > 0 ? depth + 1 : 0);
}

// Offers one file to all rows. An equal name is noted in exactFinds and decided later; a name that
// merely contains the recorded one, as copy_a.tif does a.tif, is taken at once if the row has
// nothing yet.
void ClipRelinkingModel::relinkFile(QString const& path)
{
    QString const found = QFileInfo(path).fileName();
    bool exact = false;
    for (boost::shared_ptr<ModelRowEntry> const& row : m_rows) {
        if (!row->item)
            continue;
        QString const recorded = row->item->getPath();
        if (recorded.isEmpty())
            continue;
        // A recorded folder path has no file name, and the empty name is in every found name.
        QString const recordedName = QFileInfo(recorded).fileName();
        if (recordedName.isEmpty())
            continue;
        if (found.compare(recordedName, Qt::CaseInsensitive) == 0) {
            // Kept for every row, the chosen ones too: they hold a claim on the files that fit them best.
            if (!row->exactFinds.contains(QDir::cleanPath(path))) {
                // The cleaned path is kept once. Overlapping search folders meet the same file
                // twice, and a second entry would look like a tie.
                row->exactFinds << QDir::cleanPath(path);
                exact = true;
            }
        } else if (!row->settled && !row->relinked && row->exactFinds.isEmpty() &&
                   found.contains(recordedName, Qt::CaseInsensitive)) {
            row->newPath = path;
            row->relinked = true;
        }
    }
    if (exact) {
        m_exactFindsPending = true;
        // Outside a search over a list of folders nobody else would share the finds out, so it
        // happens at once.
        if (m_searching == 0)
            assignExactFinds();
    }
}

// Each open row takes the exact find that fits its recorded folders best, unless another find fits as well,
// or another reference (a different recorded path) fits that file at least as well: such a row stays open
// for the user rather than taking a file that may be another clip's.
void ClipRelinkingModel::assignExactFinds()
{
    m_exactFindsPending = false;
    QHash<QString, QList<QPair<QString, int>>> claims; // found path: (reference, fit) of every row
    for (boost::shared_ptr<ModelRowEntry> const& row : m_rows) {
        if (row->exactFinds.isEmpty())
            continue;
        // The item is there without a check: relinkFile adds finds only to rows that have one.
        QString const recorded = row->item->getPath();
        for (QString const& path : row->exactFinds)
            claims[path] << qMakePair(referenceKey(recorded), trailingFoldersInCommon(recorded, path));
    }
    // Runs anew over all finds gathered since the rows were loaded. A later search can thus
    // improve a row, replace a partial match, or open a row again when a new find ties.
    for (boost::shared_ptr<ModelRowEntry> const& row : m_rows) {
        if (row->settled || row->exactFinds.isEmpty())
            continue;
        QString const recorded = row->item->getPath();
        QString const self = referenceKey(recorded);
        QString best;
        // Below any real fit, so that a find with no folder in common can still be taken.
        int bestFit = -1;
        int tiedFinds = 1;
        for (QString const& path : row->exactFinds) {
            int const fit = trailingFoldersInCommon(recorded, path);
            if (fit > bestFit) {
                best = path;
                bestFit = fit;
                // Ties with a weaker find no longer matter: fits of 1, 1 and 2 end with a count of
                // 1.
                tiedFinds = 1;
            } else if (fit == bestFit) {
                ++tiedFinds;
            }
        }
        // With /a/x/c.tif and /a/y/c.tif recorded and just /b/x/c.tif found, the first fits by 1
        // and the second by 0. The first row takes the file; the second sees a claim of 1 against
        // its 0 and stays open.
        QString otherReference;
        for (QPair<QString, int> const& claim : claims.value(best))
            if (claim.first != self && claim.second >= bestFit)
                otherReference = claim.first;
        QString const name = QFileInfo(recorded).fileName();
        if (tiedFinds > 1) {
            row->newPath = NoFileSelected;
            row->relinked = false;
            row->openReason =
                tr("%1 files named %2 fit the recorded folders equally well; choose the right one.")
                    .arg(tiedFinds)
                    .arg(name);
        } else if (!otherReference.isEmpty()) {
            row->newPath = NoFileSelected;
            row->relinked = false;
            row->openReason = tr("The file found, %1, fits another clip of the same name at least as well; "
                                 "choose the right one.")
                                  .arg(QDir::toNativeSeparators(best));
        } else {
            row->newPath = best;
            row->relinked = true;
            row->openReason.clear();
        }
    }
}

int ClipRelinkingModel::updateFileReferences()
{
    if (m_kind == SourceProject)
        return updateProjectFileMap();
    if (m_kind == SourceImport)
        return updateEditEntryList();
    return 0;
}

int ClipRelinkingModel::updateProjectFileMap()
{
    int written = 0;
    for (boost::shared_ptr<ModelRowEntry> const& row : m_rows)
        if (row->relinked && row->item) {
            row->item->setPath(row->newPath);
            ++written;
        }
    return written;
}

int ClipRelinkingModel::updateEditEntryList()
{
    int written = 0;
    for (boost::shared_ptr<ModelRowEntry> const& row : m_rows) {
        if (!row->relinked || !row->item)
            continue;
        row->item->setPath(row->newPath);
        ++written;
        if (!row->entry)
            continue;
        // The eye stored with the row picks the resource that the row was made from.
        boost::shared_ptr<import::ImporterFileResource> const& resource =
            row->eye == 1 ? row->entry->rightFile : row->entry->file;
        // Marks the resource as done, so that loading the same entries again gives it no row.
        if (resource)
            resource->linked = true;
    }
    return written;
}

QStringList ClipRelinkingModel::resultNotes() const
{
    QStringList notes;
    for (boost::shared_ptr<ModelRowEntry> const& row : m_rows)
        // Each slug of a clip says the same of it: it is said once.
        if (row->relinked && row->item && !row->item->resultNote().isEmpty() &&
            !notes.contains(row->item->resultNote()))
            notes << row->item->resultNote();
    return notes;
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
    // The path is tested as well because a choice by the user leaves openReason as it was; the old
    // reason must not show beside a chosen file.
    bool const saysWhyOpen =
        index.column() == 1 && row.newPath == NoFileSelected && !row.openReason.isEmpty();
    if (role == Qt::ToolTipRole && saysWhyOpen)
        return row.openReason;
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return row.item ? row.item->getPath() : QString();
    return saysWhyOpen ? row.newPath + QLatin1Char(' ') + row.openReason : row.newPath;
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
    // Without this flag the view would open no editor in the column of new paths.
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

// Takes the user's choice for one row, then searches around that file for the others. A blank name
// or a missing file is logged and leaves the row as it was.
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
    // canonicalFilePath follows symbolic links, absoluteFilePath keeps them. The former is empty
    // for a missing file, which the check above has ruled out.
    entry.newPath = resolveLinks ? file.canonicalFilePath() : file.absoluteFilePath();
    entry.relinked = true;
    // Set before the search below, which could otherwise replace the choice.
    entry.settled = true;
    if (m_rows.size() > 1) {
        // For a clip in /m/A.vdf the search starts at /m, so that clip folders next to it are
        // reached too.
        QDir folder = file.absoluteDir();
        if (folder.path().endsWith(QLatin1String(".vdf"), Qt::CaseInsensitive))
            folder.cdUp();
        relinkFrom(QStringList{folder.absolutePath()});
    }
    // With a single row no search has run, and this is the signal that refreshes the cell.
    emit dataChanged(index(row, 1), index(row, 1));
}
