/*
 * Shows markers as a wrapping grid of thumbnails, with a delegate that paints under each picture
 * and a fixed set of sort columns. The column objects hold no marker data, only names, and are
 * reached through one shared instance with a private constructor. The grid passes requests on as
 * signals, while the model's resets, inserted rows and removed rows come in through slots.
 */
#pragma once

#include "ui/bins/model/BrowserTableColumn.h"
#include "ui/widgets/FlexibleItemDelegate.h"

#include <QListView>
#include <QPointer>

#include <boost/shared_ptr.hpp>

class MarkerWidgetView;
class StarRatingPainter;

// A sort column of the thumbnail grid: only a name.
class MarkerThumbnailViewBrowserTableColumn : public BrowserTableColumn
{
public:
    explicit MarkerThumbnailViewBrowserTableColumn(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    // The name alone decides this: a column with an empty name counts as disabled, and setEnabled
    // cannot change that.
    bool isEnabled() const override { return !m_name.isEmpty(); }
    void setEnabled(bool) override {}
    QVariant data(TOVA::LazyClip&, int) override { return {}; }
    bool setData(TOVA::LazyClip&, QVariant const&, int) override { return true; }
    Qt::ItemFlags flags() const override { return Qt::ItemIsSelectable; }
    bool requiresClip() const override { return false; }

private:
    QString m_name;
};

// The seven sort columns of the grid, position i being column i of the marker model; made once.
class MarkerThumbnailViewBrowserTableColumns : public BrowserTableColumns
{
public:
    static MarkerThumbnailViewBrowserTableColumns const& instance();
    boost::shared_ptr<BrowserTableColumn> get(int position) const override;
    QList<boost::shared_ptr<BrowserTableColumn>> getAll() const override { return m_columns; }
    int size() const override { return m_columns.size(); }

private:
    MarkerThumbnailViewBrowserTableColumns();
    QList<boost::shared_ptr<BrowserTableColumn>> m_columns;
};

// Draws a caption of types and clip frame and the rating stars under each thumbnail.
class MarkerThumbnailItemDelegate : public FlexibleItemDelegate
{
    Q_OBJECT
public:
    explicit MarkerThumbnailItemDelegate(QObject* parent = nullptr);

    static constexpr int CaptionHeight = 15;

protected:
    void drawExtra(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index,
                   QRect const& checkRect, QRect const& decorationRect, QRect const& textRect) const override;

private:
    // A shared_ptr works here with StarRatingPainter only forward declared, because its deleter is
    // fixed where the object is created.
    boost::shared_ptr<StarRatingPainter> m_stars;
};

// The marker thumbnail grid: columns that wrap and scroll sideways.
class MarkerThumbnailView : public QListView
{
    Q_OBJECT
public:
    MarkerThumbnailView(MarkerWidgetView* owner, QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

    void moveToPrevious() { moveToAdjacent(-1); }
    void moveToNext() { moveToAdjacent(1); }
    void moveToAdjacent(int step);

signals:
    void countChanged(int count);
    void snapshotSelectedMarkersRequested();
    // -1 stands for no rating, the value MarkerWidget::addMarkerInPlayer tests to choose between
    // the edit dialog and a direct rating.
    void addMarkerRequested(int rating = -1);
    void removeSelectedMarkersRequested();
    void exportSnapshotSelectedMarkersRequested();

public slots:
    void onModelReset();
    void onRowsInserted(QModelIndex const& parent, int first, int last);
    void onRowsRemoved(QModelIndex const& parent, int first, int last);
    void zoom(int value);
    void sortBy();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void announceCount();

    // Not owned. QPointer turns null when the owner is destroyed, so test it before use.
    QPointer<MarkerWidgetView> m_owner;
    bool m_menuOpen = false;
};
