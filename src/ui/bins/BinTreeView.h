/*
 * Presents a model's rows through a proxy as a table and reports the user's keys as signals. Two
 * kinds of index meet here: the view's own rows and signals use proxy indexes, while
 * renameRequested() and onExpandRequested() carry source ones. The view carries out no delete,
 * rename or rating itself; whoever connects to the signals does.
 */
#pragma once

#include "ui/bins/BinView.h"
#include "ui/widgets/TovaMenu.h"

#include <QList>
#include <QStringList>

#include <boost/shared_ptr.hpp>

class BinContextMenu;
class BinTreeModel;
enum ModeSettings : int;
class QAbstractProxyModel;
class QAction;

namespace TOVA {
class LazyClip;
} // namespace TOVA

// The list view of one bin tab: the clip columns of the bin tree through the bin's sort proxy, with star
// ratings, rating, rename, open and delete keys, the bin context menu and the column choice.
class BinTreeView : public TovaTreeView, public BinView
{
    Q_OBJECT
public:
    BinTreeView(BinTreeModel* model, QAbstractProxyModel* proxy, BinContextMenu* menu, QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Left empty so that typing a letter does not jump to a row whose text starts with it.
    void keyboardSearch(QString const&) override {}
    void selectAllClips() override { selectAll(); }

    void zoom(int step);
    int getZoom() const { return m_zoom; }
    void selectClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    int getNumSelectedClips() const;
    void onEnterKeyPressedEvent();
    QStringList getVisibleColumns(bool restricted) const;
    void setVisibleColumns(bool restricted, QStringList const& names);
    void updateColumnVisibility(bool restricted);
    void showHeaderContextMenu(QPoint const& globalPos);
    QAction* editColumnsAction() const { return m_editColumns; }
    bool importBackgroundShown() const { return m_importBackground; }

signals:
    void deleteRequested();
    void renameRequested(QModelIndex const& sourceIndex);
    void ratingRequested(int rating);

public slots:
    void setModeBinTreeView(ModeSettings const& mode);
    void showImportBackground() { showImportBackground(true); }
    void hideImportBackground() { showImportBackground(false); }
    void showImportBackground(bool const& show);
    void onExpanded(QModelIndex const& index);
    void onCollapsed(QModelIndex const& index);
    void onExpandRequested(QModelIndex const& sourceIndex);
    void onSortIndicatorChanged(int column, Qt::SortOrder order);
    void editColumns();
    void toggleColumn(QAction* action);
    // Needs onBigChangePerformed() afterwards, since the view paints nothing until updates are
    // enabled again.
    void onAboutToPerformBigChange() { setUpdatesEnabled(false); }
    void onBigChangePerformed() { setUpdatesEnabled(true); }
    void onClicked(QModelIndex const&) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void widenToCaptions();

    int m_zoom = 0;
    // Plain pointers which the view neither deletes nor clears, so model, proxy and menu must live
    // as long as the view may use them.
    BinTreeModel* m_model;
    QAbstractProxyModel* m_proxy;
    BinContextMenu* m_menu;
    bool m_menuOpen = false;
    QAction* m_editColumns;
    // The last state asked for, kept so that a mode change can apply it again.
    bool m_importBackground = true;
};
