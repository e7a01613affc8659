/*
 * Presents the looks of one clip as a flat, one-column list and turns the user's edits into undo
 * commands. Rows are read from the clip on demand, so the clip's list stays the only copy of the
 * data. An edit makes a round trip: a public method builds a command, execute hands it to the
 * application, and the command calls back into the internal methods, which change the clip between
 * Qt's begin and end calls. The two request signals then tell the panel what to select and whom to
 * update.
 */
#include "ui/tools/look/LookManagerTableModel.h"

#include "clip/Clip.h"
#include "core/Application.h"
#include "core/LookMimeData.h"
#include "core/Logger.h"
#include "look/ClipLookPreset.h"
#include "ui/tools/look/LookManagerCommands.h"

#include <QUndoCommand>

#include <boost/make_shared.hpp>

namespace {

// The last number getNextLookName tries, in keeping with its two-digit names.
constexpr int MaxLookNumber = 99;

} // namespace

LookManagerTableModel::LookManagerTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    FramingTypes::registerMetaTypes();
    qRegisterMetaType<ClipLookSettingsPtr>("ClipLookSettingsPtr");
}

// Clip and version change inside the reset, so listeners to modelReset already see the new state.
// It resets even for the clip already shown, which is how a reload refreshes the rows. A null clip
// leaves no rows and version 0.
void LookManagerTableModel::setClip(Clipptr_t const& clip)
{
    beginResetModel();
    m_clip = clip;
    m_clipColorVersion = clip ? clip->getColorVersion() : 0;
    endResetModel();
}

int LookManagerTableModel::currentColorVersion() const
{
    return m_clip ? m_clip->getColorVersion() : 0;
}

ClipLookSettingsPtr LookManagerTableModel::getLookAt(int row) const
{
    if (!m_clip)
        return {};
    QList<ClipLookSettingsPtr> const looks = m_clip->getLooks();
    return row >= 0 && row < looks.size() ? looks.at(row) : ClipLookSettingsPtr();
}

// The look itself is searched for, not its name, so looks with equal names keep their own rows.
int LookManagerTableModel::rowOfLook(ClipLookSettingsPtr const& look) const
{
    return m_clip ? int(m_clip->getLooks().indexOf(look)) : -1;
}

QModelIndex LookManagerTableModel::indexOfLook(ClipLookSettingsPtr const& look) const
{
    int const row = rowOfLook(look);
    return row >= 0 ? index(row, 0) : QModelIndex();
}

QModelIndex LookManagerTableModel::indexOfCurrentLook() const
{
    return m_clip ? indexOfLook(m_clip->getLookSettings()) : QModelIndex();
}

// A fallback of 0 stands for the shown clip's present version, so a caller cannot ask for a
// literal 0 while a clip is set.
int LookManagerTableModel::getListItemsColorVersion(ClipLookSettingsPtr const& look, int fallback) const
{
    return LookManagerCommands::getListItemsColorVersion(look, fallback == 0 ? currentColorVersion() : fallback);
}

int LookManagerTableModel::getListItemsColorVersion(QModelIndex const& index, int fallback) const
{
    return getListItemsColorVersion(getLookAt(index.isValid() ? index.row() : -1), fallback);
}

int LookManagerTableModel::getListItemsColorVersion(int row, int fallback) const
{
    return getListItemsColorVersion(getLookAt(row), fallback);
}

// Without a clip nothing matches. With one, a null look does match, because its version falls back
// to the clip's own; check for null first where that matters.
bool LookManagerTableModel::clipsColorVersionMatchesLooksColorVersion(ClipLookSettingsPtr const& look) const
{
    return m_clip && currentColorVersion() == getListItemsColorVersion(look, 0);
}

bool LookManagerTableModel::clipsColorVersionMatchesLooksColorVersion(QModelIndex const& index) const
{
    return clipsColorVersionMatchesLooksColorVersion(getLookAt(index.isValid() ? index.row() : -1));
}

// The prefix is tested on a trimmed, lower-case copy but cut from the original, so " QLM2: Night "
// becomes "Night" with its case kept. Only the first colon counts: "Legacy:A:B" becomes "A:B". A
// name without a prefix is returned as it is, spaces included.
QString LookManagerTableModel::getLooksRootName(QString const& name)
{
    if (name.isEmpty())
        return QStringLiteral("Look 01");
    QString const lowered = name.toLower().trimmed();
    if (lowered.startsWith(QLatin1String("qlm2:")) || lowered.startsWith(QLatin1String("legacy:")))
        return name.mid(name.indexOf(QLatin1Char(':')) + 1).trimmed();
    return name;
}

// Returns the lowest free number among looks of the clip's colour version: with "Look 01" and
// "Look 03" present it gives "Look 02". Looks of another version do not block a number. The result
// is empty without a clip or when 1 to 99 are taken.
QString LookManagerTableModel::getNextLookName(ClipLookSettingsPtr const& look) const
{
    if (!m_clip)
        return {};
    QString const first = QStringLiteral("Look 01");
    QList<ClipLookSettingsPtr> const looks = m_clip->getLooks();
    for (int number = 1; number <= MaxLookNumber; ++number) {
        QString const candidate = QStringLiteral("Look %1").arg(number, 2, 10, QLatin1Char('0'));
        bool taken = false;
        for (ClipLookSettingsPtr const& scanned : looks) {
            if (!scanned || !clipsColorVersionMatchesLooksColorVersion(scanned))
                continue;
            QString name = scanned->Name().get();
            if (name.isEmpty()) {
                // Unnamed looks count as "Look 01", but the look being named must not block
                // itself. With two unnamed looks, the first gets "Look 01"; for the second, the
                // first one holds that name, so it gets "Look 02".
                if (candidate == first && scanned == look)
                    return candidate;
                name = first;
            }
            if (name == candidate) {
                taken = true;
                break;
            }
        }
        if (!taken)
            return candidate;
    }
    return {};
}

// The stored name is stripped before a prefix is added, so a prefix cannot appear twice. In a clip
// at version 3, a look at version 2 named "Night" shows as "Legacy:Night", and one at version 3 as
// plain "Night".
QString LookManagerTableModel::getLooksDecoratedName(ClipLookSettingsPtr const& look) const
{
    if (!look)
        return {};
    QString name = look->Name().get();
    if (name.isEmpty())
        name = getNextLookName(look);
    // An unnamed look without a free name stays unnamed rather than taking the root default.
    if (!name.isEmpty())
        name = getLooksRootName(name);
    int const current = currentColorVersion();
    int const version = LookManagerCommands::getListItemsColorVersion(look, current);
    if (version != current)
        name.prepend(LookManagerCommands::colorVersionName(version) + QLatin1Char(':'));
    return name;
}

QString LookManagerTableModel::getLooksDecoratedName(QModelIndex const& index) const
{
    return getLooksDecoratedName(getLookAt(index.isValid() ? index.row() : -1));
}

QString LookManagerTableModel::getLooksDecoratedName(int row) const
{
    return getLooksDecoratedName(getLookAt(row));
}

// Takes over the command: the application receives it, or it is deleted unrun when there is none.
// Callers must not touch it afterwards.
void LookManagerTableModel::execute(QUndoCommand* command)
{
    if (Application* app = Application::get()) {
        app->executeCommand(command);
        return;
    }
    Logger::Instance().log(4, "No application");
    delete command;
}

void LookManagerTableModel::addNewLook()
{
    if (m_clip)
        execute(LookManagerCommands::makeAddNewLookCommand(this, m_clip, nullptr));
}

// The copy is made once, before the command runs, so undo and redo move that same copy out of and
// into the list. A look found here also means that m_clip is set.
void LookManagerTableModel::copyLook(QModelIndex const& index)
{
    ClipLookSettingsPtr const look = getLookAt(index.isValid() ? index.row() : -1);
    if (look)
        execute(LookManagerCommands::makeAddLookCommand(this, m_clip, look->copy(), nullptr));
}

void LookManagerTableModel::removeLook(QModelIndex const& index)
{
    ClipLookSettingsPtr const look = getLookAt(index.isValid() ? index.row() : -1);
    if (look)
        execute(LookManagerCommands::makeRemoveLookCommand(this, m_clip, look, nullptr));
}

void LookManagerTableModel::setCurrentLook(QModelIndex const& index)
{
    if (!m_clip)
        return;
    ClipLookSettingsPtr const look = getLookAt(index.isValid() ? index.row() : -1);
    // No look at the index: there is nothing to activate, and an empty entry would only clutter the history.
    if (!look || look == m_clip->getLookSettings())
        return;
    int const current = currentColorVersion();
    int const version = getListItemsColorVersion(look, 0);
    if (version == current) {
        execute(LookManagerCommands::makeSetLookCommand(this, m_clip, look, nullptr));
        return;
    }
    // These arrays own the characters the log call points into, so they have to live until it
    // returns.
    QByteArray const lookKind = LookManagerCommands::colorVersionName(version).toLatin1();
    QByteArray const clipKind = LookManagerCommands::colorVersionName(current).toLatin1();
    Logger::Instance().log(4, "Cannot apply %s Look's settings to %s clips.", lookKind.constData(),
                           clipKind.constData());
}

// The count before the insertion is the new look's row, which relies on the clip adding at the
// end. Since rowCount reads the clip directly, the clip may change only between the begin and end
// calls, or views would see a count that does not fit.
ClipLookSettingsPtr LookManagerTableModel::internalAddNewLook()
{
    int const row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    ClipLookSettingsPtr const look = m_clip->addNewLook(true);
    endInsertRows();
    return look;
}

void LookManagerTableModel::internalAddLook(ClipLookSettingsPtr const& look)
{
    int const row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    look->Name().set(m_clip->constructNewLookName());
    m_clip->addLook(look);
    endInsertRows();
}

// Returns the look that should take over. With A, B, C, removing B returns C, now in row 1;
// removing C moves row 2 back to 1 and returns B. Removing the only look ends at row -1 and
// returns null. An unknown look leaves before beginRemoveRows, so no removal is announced.
ClipLookSettingsPtr LookManagerTableModel::internalRemoveLook(ClipLookSettingsPtr const& look)
{
    int row = rowOfLook(look);
    if (!m_clip || row < 0)
        return {};
    beginRemoveRows(QModelIndex(), row, row);
    m_clip->removeLook(look);
    endRemoveRows();
    if (row >= rowCount())
        row = rowCount() - 1;
    return getLookAt(row);
}

void LookManagerTableModel::internalNotifyRenamed(ClipLookSettingsPtr const& look)
{
    QModelIndex const at = indexOfLook(look);
    if (look && at.isValid())
        emit dataChanged(at, at);
}

void LookManagerTableModel::internalRequestSetLook(ClipLookSettingsPtr const& look)
{
    emit setLookRequested(look);
}

void LookManagerTableModel::internalRequestUpdateClients()
{
    emit updateClientsRequested(m_clip);
}

int LookManagerTableModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() || !m_clip ? 0 : int(m_clip->getLooks().size());
}

int LookManagerTableModel::columnCount(QModelIndex const&) const
{
    return 1;
}

QVariant LookManagerTableModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    ClipLookSettingsPtr const look = getLookAt(index.row());
    return look ? QVariant(getLooksDecoratedName(look)) : QVariant();
}

// Root names are compared, so retyping the same name, with or without a version prefix, adds
// nothing to the history. Empty input becomes "Look 01". The view learns of the change from the
// command, through internalNotifyRenamed, not from here.
bool LookManagerTableModel::setData(QModelIndex const& index, QVariant const& value, int)
{
    if (!m_clip || !index.isValid() || index.column() != 0)
        return false;
    ClipLookSettingsPtr const look = getLookAt(index.row());
    if (!look)
        return false;
    QString const newRoot = getLooksRootName(value.toString());
    if (newRoot == getLooksRootName(look->Name().get()))
        return false;
    execute(LookManagerCommands::makeRenameLookCommand(this, m_clip, look, newRoot, nullptr));
    return true;
}

QVariant LookManagerTableModel::headerData(int, Qt::Orientation, int) const
{
    return {};
}

// A look of another version gets no flags, so it cannot be selected, edited or dragged. The
// comparison uses the version noted at setClip, so a changed clip version needs a new setClip.
Qt::ItemFlags LookManagerTableModel::flags(QModelIndex const& index) const
{
    if (!index.isValid() || index.column() != 0 || !getLookAt(index.row()) ||
        getListItemsColorVersion(index.row(), 0) != m_clipColorVersion)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QStringList LookManagerTableModel::mimeTypes() const
{
    return {QString::fromLatin1(LookMimeType)};
}

// Only the first index is used, which fits the panel's single selection. Null means there is
// nothing to drag; otherwise Qt's caller owns the returned object.
QMimeData* LookManagerTableModel::mimeData(QModelIndexList const& indexes) const
{
    if (!m_clip || indexes.isEmpty())
        return nullptr;
    ClipLookSettingsPtr const look = getLookAt(indexes.first().row());
    if (!look)
        return nullptr;
    auto* payload = new LookMimeData;
    payload->setLook(boost::make_shared<ClipLookPreset>(look));
    return payload;
}
