#pragma once

#include <QItemDelegate>
#include <QWidget>

#include <boost/shared_ptr.hpp>

class ClipLookSettings;
class EffectsStackModel;
class ListViewWithoutScrollbars;

// Every effect row of the compact effects list is 100 by 16.
class EffectItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;
};

// The compact list of the current look's effects with a check box each, growing to fit its rows. It shows
// the look's own effect objects, so a check box changes the look's effect.
class EffectsManagerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit EffectsManagerWidget(QWidget* parent = nullptr);

    // allowAll lets every effect through; otherwise a look of colour version 3 shows only what it can use.
    void setLook(boost::shared_ptr<ClipLookSettings> const& look, bool allowAll);
    void onListSizeChanged();
    EffectsStackModel* model() const { return m_model; }
    ListViewWithoutScrollbars* list() const { return m_list; }

public slots:
    void onDataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight);

signals:
    void effectsChanged();
    void batchUpdateRequested();

private:
    EffectsStackModel* m_model;
    ListViewWithoutScrollbars* m_list;
};
