#pragma once

#include "ui/tools/framing/FramingTypes.h"

#include <QSortFilterProxyModel>

// The table's rows: the markers of the viewer clip only.
class QSFProxyModelList : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit QSFProxyModelList(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}
    // Takes effect at the next refreshFilter.
    void setViewerClip(Clipptr_t const& clip) { m_viewerClip = clip; }
    void refreshFilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const override;

private:
    Clipptr_t m_viewerClip;
};

// The thumbnails' rows: every marker the timeline shows.
class QSFProxyModelThumbnail : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit QSFProxyModelThumbnail(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}
    void refreshFilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const override;
};
