/*
 * Ties the marker model, its two proxies and the view with table and grid into one widget. Many
 * slots come in pairs, one for the table and one for the grid, and hand over to private methods
 * that take a Side. Stills and snapshot exports are not made here but requested through signals,
 * and button states leave as signals too. connectTo supplies the frame source, setClipList then
 * fills the model, setClipViewer changes the viewer clip, and updateTlFrameNum keeps the position
 * from which nextMarker and previousMarker step.
 */
#pragma once

#include "ui/tools/framing/FramingTypes.h"

#include <QItemSelection>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPair>
#include <QWidget>

#include <cstdint>

class MarkerListModel;
class MarkerWidgetView;
class QSFProxyModelList;
class QSFProxyModelThumbnail;
class ThumbnailRenderQueue;
class TovaFrameNumberSource;
class TovaPushButton;

// The marker tool: the markers of the viewer's clips in a table (the viewer clip's) and as thumbnails
// (every marker the timeline shows), with adding, rating, editing, removing, navigation, reloading from
// the raw file, stills and snapshot exports. Markers live in the clips; every change is an undo command,
// except rating an existing marker with a digit key in the viewer.
class MarkerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MarkerWidget(QWidget* parent = nullptr);
    ~MarkerWidget() override;

    // Before the first setClipList.
    void connectTo(TovaFrameNumberSource* source, ThumbnailRenderQueue* queue);
    QWidget* getThumbnailView() const;
    void enableButtons();
    QPair<int, Qt::SortOrder> getMarkerThumbnailSortOrder() const { return {m_thumbnailSortColumn, m_thumbnailSortOrder}; }
    void setMarkerThumbnailSortOrder(int column, Qt::SortOrder order);

    // The objects behind these pointers belong to this widget and are destroyed with it.
    MarkerListModel* model() const { return m_model; }
    MarkerWidgetView* view() const { return m_view; }
    QSFProxyModelList* listProxy() const { return m_listProxy; }
    QSFProxyModelThumbnail* thumbnailProxy() const { return m_thumbnailProxy; }
    TovaPushButton* resetButton() const { return m_resetButton; }

    // Each mapping takes an index of the model it starts from. The list forms keep the order and
    // the invalid results, so result i always belongs to input i.
    QModelIndex mapToSourceList(QModelIndex const& index) const;
    QList<QModelIndex> mapToSourceList(QList<QModelIndex> const& indexes) const;
    QModelIndex mapToSourceThumbnail(QModelIndex const& index) const;
    QList<QModelIndex> mapToSourceThumbnail(QList<QModelIndex> const& indexes) const;
    QModelIndex mapFromSourceList(QModelIndex const& index) const;
    QList<QModelIndex> mapFromSourceList(QList<QModelIndex> const& indexes) const;
    QModelIndex mapFromSourceThumbnail(QModelIndex const& index) const;
    QList<QModelIndex> mapFromSourceThumbnail(QList<QModelIndex> const& indexes) const;

signals:
    void addStillsRequested(QMap<Clipptr_t, QList<nframe_t>> clipStillsMap);
    // Emitted once per marker, so several selected markers give several signals.
    void exportSnapshotRequested(Clipptr_t clip, nframe_t frameNumber);
    void enableAddButtonList(bool enabled);
    void enableRemoveButtonList(bool enabled);
    void enableEditButtonList(bool enabled);
    void enableSnapshotButtonList(bool enabled);
    void enableExportButtonList(bool enabled);
    void enableAddButtonThumbnail(bool enabled);
    void enableRemoveButtonThumbnail(bool enabled);
    void enableEditButtonThumbnail(bool enabled);
    void enableSnapshotButtonThumbnail(bool enabled);
    void enableExportButtonThumbnail(bool enabled);
    void enableResetK7QMarkersButton(bool enabled);
    // Carries the same text that enableButtons sets on the reset button.
    void setMarkerButtonToolTip(QString const& toolTipText);

public slots:
    void setClipList(Clipptr_t const& viewerClip, ClipptrList const& clips);
    void setClipViewer(Clipptr_t const& clip);
    // Takes a frame of the timeline, not of the clip.
    void updateTlFrameNum(int const& frame);
    void nextMarker();
    void previousMarker();
    // Adds without checking whether the frame already has a marker; addMarkerInPlayer checks
    // first.
    void addMarker(int rating);
    void openSelectedMarker();
    // Works on the grid's selection, not the table's.
    void rateSelectedMarkers(int rating);
    void stillSnapshotMarkersList();
    void exportSnapshotMarkersList();
    void openMarkerList(QModelIndex const& index);
    void editMarkerList(QModelIndex const& index);
    void editSelectedMarkersList();
    void removeSelectedMarkersList();
    void stillSnapshotMarkersThumbnail();
    void exportSnapshotMarkersThumbnail();
    void openMarkerThumbnail(QModelIndex const& index);
    void editMarkerThumbnail(QModelIndex const& index);
    void editSelectedMarkersThumbnail();
    void removeSelectedMarkersThumbnail();
    void addMarkerInPlayerSlot();
    void addMarkerInPlayer(int rating);
    void resetK7QMarkers();
    void contextEditMarker();
    void onSelectionChangedList(QItemSelection selected, QItemSelection deselected);
    void onSelectionChangedThumbnail(QItemSelection selected, QItemSelection deselected);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Says whose selection and proxy an action reads. An index of one side must not be mapped
    // through the other side's proxy.
    enum class Side
    {
        List,
        Thumbnail
    };
    bool addingAllowed() const;
    void refilterList();
    void refilterThumbnails();
    // Both calls return indexes of the model, column 0. They differ when nothing is selected: this
    // one returns an empty list, actionModelRows all rows shown.
    QList<QModelIndex> selectedModelRows(Side side) const;
    QList<QModelIndex> actionModelRows(Side side) const;
    void openMarker(QModelIndex const& viewIndex, Side side);
    void editMarkerAt(QModelIndex const& modelIndex);
    void editFirstSelected(Side side);
    void stillsFrom(Side side);
    void exportsFrom(Side side);
    void stepMarker(bool forward);

    // Not owned, and null until connectTo, so each use tests it.
    TovaFrameNumberSource* m_source = nullptr;
    QSFProxyModelList* m_listProxy;
    QSFProxyModelThumbnail* m_thumbnailProxy;
    MarkerListModel* m_model;
    MarkerWidgetView* m_view;
    // The constructor sets the button pointers in its body, before its first enableButtons.
    TovaPushButton* m_addButton;
    TovaPushButton* m_removeButton;
    TovaPushButton* m_editButton;
    TovaPushButton* m_stillsButton;
    TovaPushButton* m_exportButton;
    TovaPushButton* m_resetButton;
    // The playhead on the timeline as last reported, 0 before the first report.
    nframe_t m_timelineFrame = 0;
    // Starts as the timeline frame column, set by the constructor.
    int m_thumbnailSortColumn;
    Qt::SortOrder m_thumbnailSortOrder = Qt::AscendingOrder;
};
