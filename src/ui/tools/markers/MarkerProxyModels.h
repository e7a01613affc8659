#pragma once

#include "ui/tools/framing/FramingTypes.h"

#include <QSortFilterProxyModel>

// Rows of equal value keep the model's order in either sort order. The views are told of a change by
// the rows it touched, and each such row is placed among the others by this order alone: as a full sort
// keeps equal rows in the model's order, so does a row placed after an edit.
class MarkerSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit MarkerSortProxy(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}

protected:
    bool lessThan(QModelIndex const& left, QModelIndex const& right) const override;
};

// The table's rows: the markers of the viewer clip only.
class QSFProxyModelList : public MarkerSortProxy
{
    Q_OBJECT
public:
    explicit QSFProxyModelList(QObject* parent = nullptr) : MarkerSortProxy(parent) {}
    // Takes effect at the next refreshFilter.
    void setViewerClip(Clipptr_t const& clip) { m_viewerClip = clip; }
    void refreshFilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const override;

private:
    Clipptr_t m_viewerClip;
};

// The thumbnails' rows: every marker the timeline shows.
class QSFProxyModelThumbnail : public MarkerSortProxy
{
    Q_OBJECT
public:
    explicit QSFProxyModelThumbnail(QObject* parent = nullptr) : MarkerSortProxy(parent) {}
    void refreshFilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const override;
};
