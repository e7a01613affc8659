/*
 * Presents the library entries to Qt's item views as a read-only table and packs dragged entries
 * into an EffectsMimeData. getItem is the common way in: the other lookups go through its bounds
 * check and treat a null item as nothing to show or drag. An entry whose effect could not be made
 * stays in the list, but greyed and inert.
 */
#include "ui/effects/EffectsLibraryModel.h"

#include "ui/effects/EffectsMimeData.h"

#include <QColor>

EffectsLibraryModel::EffectsLibraryModel(QObject* parent) : QAbstractTableModel(parent) {}

EffectsLibraryList::ItemPtr EffectsLibraryModel::getItem(QModelIndex const& index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_list.items().size())
        return {};
    return m_list.items().at(index.row());
}

ZarnImageEffectPtr EffectsLibraryModel::getEffect(QModelIndex const& index) const
{
    EffectsLibraryList::ItemPtr const item = getItem(index);
    return item ? item->effect : ZarnImageEffectPtr();
}

int EffectsLibraryModel::rowCount(QModelIndex const& parent) const
{
    // The list is flat: the row count belongs to the invisible root, and a valid parent, being an
    // entry, has no children.
    return parent.isValid() ? 0 : m_list.items().size();
}

int EffectsLibraryModel::columnCount(QModelIndex const&) const
{
    return 1;
}

QVariant EffectsLibraryModel::data(QModelIndex const& index, int role) const
{
    EffectsLibraryList::ItemPtr const item = getItem(index);
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(item->name) : QVariant();
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(item->icon) : QVariant();
    case Qt::ForegroundRole:
        // An invalid QVariant leaves the text colour to the view; the translucent grey marks an
        // entry without an effect.
        return item->effect ? QVariant() : QVariant(QColor(80, 80, 80, 120));
    default:
        return QVariant();
    }
}

bool EffectsLibraryModel::setData(QModelIndex const&, QVariant const&, int)
{
    return false;
}

Qt::ItemFlags EffectsLibraryModel::flags(QModelIndex const& index) const
{
    EffectsLibraryList::ItemPtr const item = getItem(index);
    // Without flags the row can be neither selected nor dragged, so a view starts no drag from an
    // entry that has no effect.
    if (!item || !item->effect)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QVariant EffectsLibraryModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

QStringList EffectsLibraryModel::mimeTypes() const
{
    return {EffectsMimeData::MimeType};
}

QMimeData* EffectsLibraryModel::mimeData(QModelIndexList const& indexes) const
{
    QList<ZarnImageEffectPtr> effects;
    for (QModelIndex const& index : indexes) {
        EffectsLibraryList::ItemPtr const item = getItem(index);
        // An index without an item, or an entry without an effect, adds a null pointer, so the
        // list keeps one element per index.
        effects << (item ? item->createEffect() : ZarnImageEffectPtr());
    }
    return new EffectsMimeData(effects, EffectsMimeData::Library);
}
