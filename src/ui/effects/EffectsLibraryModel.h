#pragma once

#include "ui/effects/EffectsLibraryList.h"

#include <QAbstractTableModel>

// The library as a one-column list that drags its entries as effects.
class EffectsLibraryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit EffectsLibraryModel(QObject* parent = nullptr);

    // The entry's own effect; null outside the list.
    ZarnImageEffectPtr getEffect(QModelIndex const& index) const;
    EffectsLibraryList::ItemPtr getItem(QModelIndex const& index) const;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QStringList mimeTypes() const override;
    // Fresh effects of the entries' classes, so that no two stacks share one.
    QMimeData* mimeData(QModelIndexList const& indexes) const override;

private:
    EffectsLibraryList m_list;
};
