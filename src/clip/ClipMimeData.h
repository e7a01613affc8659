#pragma once

#include <QList>
#include <QMimeData>
#include <QModelIndex>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// The drag-and-drop payload that carries clips between the browser, the bins, the timeline and the viewer.
class ClipMimeData : public QMimeData
{
    Q_OBJECT

public:
    void setClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips) { m_clips = clips; }
    void addClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips) { m_clips.append(clips); }
    QList<boost::shared_ptr<TOVA::LazyClip>> getClips() const { return m_clips; }
    bool hasClips() const { return !m_clips.isEmpty(); }
    void setIndexes(QList<QModelIndex> const& indexes) { m_indexes = indexes; }
    QList<QModelIndex> getIndexes() const { return m_indexes; }

private:
    QList<boost::shared_ptr<TOVA::LazyClip>> m_clips;
    QList<QModelIndex> m_indexes;
};
