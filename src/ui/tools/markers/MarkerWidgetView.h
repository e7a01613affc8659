#pragma once

#include <QItemSelection>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

class MarkerListView;
class MarkerThumbnailView;
class MarkerWidget;
class QAbstractItemModel;
class QItemSelectionModel;
class QKeyEvent;
class QShortcutEvent;

// The keys of one marker view: digits rate, Delete and Backspace remove, Return and Enter open. A key with
// a modifier held is left alone, and a handled key wins over an application shortcut.
class MarkerWidgetEventFilter : public QObject
{
    Q_OBJECT
public:
    explicit MarkerWidgetEventFilter(QObject* parent = nullptr) : QObject(parent) {}
    void setWidget(QWidget* widget) { m_widget = widget; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool onKeyEvent(QKeyEvent* event, bool act);
    bool onShortcutEvent(QShortcutEvent* event);
    bool onKeyPress(int key, QString const& text, bool act);

signals:
    void openRequested();
    void deleteRequested();
    void ratingRequested(int rating);

private:
    QWidget* m_widget = nullptr;
};

// Holds the marker table and the thumbnail grid, relays what they report, and replaces the selection of
// one of them without the change coming back.
class MarkerWidgetView : public QWidget
{
    Q_OBJECT
public:
    MarkerWidgetView(MarkerWidget* tool, QWidget* parent = nullptr);
    ~MarkerWidgetView() override;

    void setModel(QAbstractItemModel* listModel, QAbstractItemModel* thumbnailModel);
    MarkerWidget* tool() const { return m_tool; }
    MarkerListView* listView() const { return m_list; }
    MarkerThumbnailView* thumbnailView() const;
    QItemSelectionModel* selectionModelList() const;
    QItemSelectionModel* selectionModelThumbnail() const;

    void selectListItems(QList<QModelIndex> const& indexes);
    void selectThumbnailItems(QList<QModelIndex> const& indexes);
    void connectListSelection();
    void disconnectListSelection();
    void connectThumbnailSelection();
    void disconnectThumbnailSelection();
    int getSortColumnList() const;
    Qt::SortOrder getSortOrderList() const;

signals:
    void deleteRequestedList();
    void deleteRequestedThumbnail();
    void openRequested();
    void ratingRequested(int rating);
    void clickedMarkerList(QModelIndex const& index);
    void doubleClickedMarkerList(QModelIndex const& index);
    void selectionChangedList(QItemSelection selected, QItemSelection deselected);
    void clickedMarkerThumbnail(QModelIndex const& index);
    void doubleClickedMarkerThumbnail(QModelIndex const& index);
    void selectionChangedThumbnail(QItemSelection selected, QItemSelection deselected);
    void snapshotMarkersRequestedThumbnail();
    void exportSnapshotMarkersRequestedThumbnail();
    void addMarkerRequested(int rating);
    void removeSelectedMarkersRequested();

private:
    static void select(QItemSelectionModel* selection, QList<QModelIndex> const& indexes);

    MarkerWidget* m_tool;
    MarkerListView* m_list;
    // Shown by another panel, which may own it.
    QPointer<MarkerThumbnailView> m_thumbnails;
};
