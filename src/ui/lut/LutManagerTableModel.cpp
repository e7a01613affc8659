/*
 * Lists the .cube files of one folder as a single-column, sorted table with at most one checked
 * row. Files enter by loading the folder, by addLut with a path, which copies the file in, or by a
 * drop, which takes the same route. Removal by index goes through an undo command that later calls
 * back into the LutEntry overload, where the file and its row are deleted. m_checkedRow is a plain
 * row number, so code that inserts or removes rows must shift it.
 */
#include "ui/lut/LutManagerTableModel.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/RawFileNames.h"
#include "ui/lut/LutManagerCommands.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int TraceLevel = Logger::LevelVerbose;
constexpr int ClearedRole = Qt::UserRole;

// File and line are parameters because the macros have to expand where the error occurred, not
// here.
void logFileError(char const* file, int line, QFile const& f)
{
    Logger::Instance().log(Logger::LevelInfo, "%s, %d, '%s'", file, line, qPrintable(f.errorString()));
}

} // namespace

LutManagerTableModel::LutManagerTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// Rebuilds the list from disk. The check is dropped too, since row numbers from the old list mean
// nothing in the new one; a caller that wants it back must set it again.
void LutManagerTableModel::loadLuts()
{
    beginResetModel();
    m_entries.clear();
    m_checkedRow = -1;
    endResetModel();
    if (m_lutPath.isEmpty())
        return; // no folder yet: an empty path would list the working folder
    QDir const dir(m_lutPath);
    // QDir ignores case in name filters by default, so X.CUBE is listed as well; the lower-casing
    // in the loop further down matches that.
    for (QString const& name : dir.entryList({QStringLiteral("*.cube")}))
    {
        QString const path = QDir::cleanPath(m_lutPath + QLatin1Char('/') + name);
        addLut(LutEntry::fromPath(path));
    }
    // A name that does not decode cannot be reached by its path: it is left out, and the log says so.
    for (RawFileNames::Entry const& entry : RawFileNames::entriesOf(m_lutPath)) {
        QByteArray const& raw = entry.bytes;
        // Names that survive decoding were already handled by the first loop, so just the
        // undecodable .cube files reach the log.
        if (entry.isDir || !raw.toLower().endsWith(".cube") || RawFileNames::roundTrips(raw))
            continue;
        Logger::Instance().log(Logger::LevelWarning,
                               "The LUT file \"%s\" in %s is not listed: its name is not valid UTF-8.",
                               RawFileNames::displayName(raw).toUtf8().constData(), qPrintable(m_lutPath));
    }
}

void LutManagerTableModel::addLut(LutEntry const& entry)
{
    if (!QFileInfo::exists(entry.path))
        return;
    // Finds the place that keeps the list sorted by LutEntry's own ordering. This relies on the
    // list being sorted already, so entries must not be appended elsewhere.
    int const row = static_cast<int>(std::lower_bound(m_entries.begin(), m_entries.end(), entry) - m_entries.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(row, entry);
    // Keeps the check on the same entry: with row 2 checked, inserting at row 1 moves it to 3,
    // while inserting at row 3 leaves it at 2.
    if (m_checkedRow >= row)
        ++m_checkedRow;
    endInsertRows();
}

// Copies a file into the LUT folder, lists it and, if asked, checks it. A file of the same name
// already there is not replaced; it is the one that gets checked.
void LutManagerTableModel::addLut(QString const& file, bool select)
{
    Logger& log = Logger::Instance();
    log.log(TraceLevel, "3DLutManagerTableModel: Adding LUT file %s (select %d)", qPrintable(file), select);
    if (!QFileInfo::exists(file))
    {
        log.log(TraceLevel, "3DLutManagerTableModel: Can't add LUT file %s, it doesn't exist.", qPrintable(file));
        return;
    }
    if (m_lutPath.isEmpty())
    {
        // Without a folder the copy would land in the filesystem root.
        log.log(TraceLevel, "3DLutManagerTableModel: No LUT folder, not adding LUT file %s", qPrintable(file));
        return;
    }
    QString const destination = QDir::cleanPath(m_lutPath + QLatin1Char('/') + QFileInfo(file).fileName());
    log.log(TraceLevel, "3DLutManagerTableModel:   Destination LUT file is %s", qPrintable(destination));
    // The bare file name serves as the key for setCheckedLut, which accepts a name or a path.
    QString const destinationName = QFileInfo(destination).fileName();
    if (QFileInfo::exists(destination))
    {
        log.log(TraceLevel,
                "3DLutManagerTableModel: Not copying LUT file %s to LUT file %s because it already exists.",
                qPrintable(file), qPrintable(destination));
        if (select)
        {
            log.log(TraceLevel, "3DLutManagerTableModel:   Selecting destination LUT file is %s",
                    qPrintable(destination));
            setCheckedLut(destinationName);
        }
        return;
    }
    log.log(TraceLevel, "3DLutManagerTableModel: Copying LUT file %s to LUT file %s", qPrintable(file),
            qPrintable(destination));
    if (!QFile::copy(file, destination))
    {
        log.log(TraceLevel, "3DLutManagerTableModel: Unable to copy LUT file %s to LUT file %s", qPrintable(file),
                qPrintable(destination));
        return;
    }
    log.log(TraceLevel, "3DLutManagerTableModel: Copied LUT file %s to LUT file %s", qPrintable(file),
            qPrintable(destination));
    LutEntry const entry = LutEntry::fromPath(destination);
    log.log(TraceLevel, "3DLutManagerTableModel: Adding entry %s for LUT file %s", qPrintable(entry.name),
            qPrintable(destination));
    // Must follow the copy, because this overload ignores an entry whose file does not exist.
    addLut(entry);
    if (select)
    {
        log.log(TraceLevel, "3DLutManagerTableModel: Checking entry %s (LUT file %s)", qPrintable(entry.name),
                qPrintable(destination));
        setCheckedLut(destinationName);
    }
    log.log(TraceLevel, "3DLutManagerTableModel: Added LUT file %s (select %d)", qPrintable(file), select);
}

// Does not delete directly: RemoveLutCommand first makes its backup in redo and then calls the
// LutEntry overload.
void LutManagerTableModel::removeLut(QModelIndex const& index)
{
    if (!inRange(index.row()))
        return;
    Application* const app = Application::get();
    auto* const command = LutManagerCommands::makeRemoveLutCommand(this, m_entries.at(index.row()), nullptr);
    if (!app)
    {
        Logger::Instance().log(Logger::LevelWarning, "No application");
        // Nothing has taken the command over yet, so it has to be freed here.
        delete command;
        return;
    }
    app->executeCommand(command);
}

void LutManagerTableModel::removeLut(LutEntry const& entry)
{
    // By path: names repeat (X.cube beside X.alt.cube).
    int row = -1;
    for (int i = 0; i < m_entries.size(); ++i)
    {
        if (m_entries.at(i).path == entry.path)
        {
            row = i;
            break;
        }
    }
    removeLut(entry, row);
}

// The file goes first and the row second. If deletion fails, the row stays and the list still
// agrees with the disk.
void LutManagerTableModel::removeLut(LutEntry const& entry, int row)
{
    QFile file(entry.path);
    // Adds owner rights without dropping others, because some platforms refuse to delete a
    // read-only file.
    file.setPermissions(file.permissions() | QFile::ReadOwner | QFile::WriteOwner);
    if (!file.remove())
    {
        logFileError(__FILE__, __LINE__, file);
        return;
    }
    // An entry that is not listed has no row to remove; its file is gone all the same.
    if (!inRange(row))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.removeAt(row);
    // With row 4 checked, removing row 2 moves the check to 3, and removing row 4 clears it.
    if (row == m_checkedRow)
        m_checkedRow = -1;
    else if (row < m_checkedRow)
        --m_checkedRow;
    endRemoveRows();
}

LutEntry LutManagerTableModel::getLut(QModelIndex const& index) const
{
    return inRange(index.row()) ? m_entries.at(index.row()) : LutEntry();
}

void LutManagerTableModel::setChecked(int row)
{
    // Checking the same row again sends no signal.
    if (row == m_checkedRow)
        return;
    m_checkedRow = row;
    QModelIndex const i = index(row, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void LutManagerTableModel::clearChecked()
{
    m_checkedRow = -1;
    // The extra ClearedRole lets a listener tell a cleared check from a newly set one, which names
    // the check role alone.
    emit dataChanged(QModelIndex(), QModelIndex(), {Qt::CheckStateRole, ClearedRole});
}

// Compares the key with both file name and full path, and the first match wins. An empty or
// unknown key clears the check instead of leaving the old one.
void LutManagerTableModel::setCheckedLut(QString const& key)
{
    if (!key.isEmpty())
    {
        for (int row = 0; row < m_entries.size(); ++row)
        {
            QString const& path = m_entries.at(row).path;
            QString const fileName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
            if (fileName == key || path == key)
            {
                setChecked(row);
                return;
            }
        }
    }
    clearChecked();
}

LutEntry LutManagerTableModel::getCheckedLut() const
{
    return inRange(m_checkedRow) ? m_entries.at(m_checkedRow) : LutEntry();
}

// Empties the list but keeps the folder path, so loadLuts can fill it again.
void LutManagerTableModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_checkedRow = -1;
    endResetModel();
}

bool LutManagerTableModel::showsFolderOf(QString const& path) const
{
    // One side is a file, so its folder is taken; the other is already a folder. Cleaning makes
    // spellings equal: /a/luts/x.cube and the folder /a/luts/ both come to /a/luts.
    return !m_lutPath.isEmpty() && QDir::cleanPath(QFileInfo(path).absolutePath()) ==
                                       QDir::cleanPath(QFileInfo(m_lutPath).absoluteFilePath());
}

int LutManagerTableModel::rowCount(QModelIndex const& parent) const
{
    // A valid parent means a view is asking for children of a row, and a flat table has none.
    return parent.isValid() ? 0 : m_entries.size();
}

int LutManagerTableModel::columnCount(QModelIndex const&) const
{
    return 1;
}

QVariant LutManagerTableModel::headerData(int, Qt::Orientation, int) const
{
    return {};
}

QVariant LutManagerTableModel::data(QModelIndex const& index, int role) const
{
    if (index.column() != 0 || !inRange(index.row()))
        return {};
    switch (role)
    {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_entries.at(index.row()).name;
    case Qt::ForegroundRole:
        // The highlight does not depend on m_supportsCheckMarks, so the checked row stands out
        // even in a list without check boxes.
        if (index.row() == m_checkedRow)
            return QBrush(QColor(234, 168, 49, 255));
        return {};
    case Qt::CheckStateRole:
        if (m_supportsCheckMarks)
            return index.row() == m_checkedRow ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool LutManagerTableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (index.column() != 0)
        return false;
    if (role == Qt::CheckStateRole && m_supportsCheckMarks)
    {
        // A single number holds the check, so checking row 3 also unchecks whichever row had it
        // before.
        m_checkedRow = value.toInt() == Qt::Checked ? index.row() : -1;
        emit dataChanged(index, index, {Qt::CheckStateRole});
    }
    return true;
}

Qt::ItemFlags LutManagerTableModel::flags(QModelIndex const& index) const
{
    // An invalid index stands for the empty area of the view; allowing drops there lets a LUT be
    // dropped below the last row.
    if (!index.isValid())
        return QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (m_supportsCheckMarks)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QMimeData* LutManagerTableModel::mimeData(QModelIndexList const& indexes) const
{
    // A drag carries one LUT, the first index. Returning null starts no drag; otherwise the caller
    // owns the new object.
    if (indexes.isEmpty() || !inRange(indexes.first().row()))
        return nullptr;
    return new LutMimeData(m_entries.at(indexes.first().row()));
}

QStringList LutManagerTableModel::mimeTypes() const
{
    return {QString::fromLatin1(LutMimeData::Format)};
}

Qt::DropActions LutManagerTableModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

bool LutManagerTableModel::dropMimeData(QMimeData const* data, Qt::DropAction, int, int, QModelIndex const&)
{
    // Accepts just the LutMimeData object itself, which a drag from another process cannot supply.
    auto const* const lut = qobject_cast<LutMimeData const*>(data);
    if (!lut)
        return false;
    // The drop position is ignored because sorting decides the row. The path overload copies the
    // file into this folder and leaves the check alone.
    addLut(lut->entry().path, false);
    return true;
}
