// When each item's picture was announced to a model's views (the paint that follows shows it), on one clock,
// and how long after a phase's start the last of a screen's items was announced.
#pragma once

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QHash>
#include <QModelIndex>
#include <QObject>

#include <algorithm>
#include <functional>
#include <vector>

namespace TOVA {
class LazyClip;
} // namespace TOVA

class PictureAnnouncements
{
public:
    // `pictured` names the item of a changed row (column 0 of it) once its picture is there, else none. The
    // clock starts here.
    PictureAnnouncements(QAbstractItemModel* model, QObject* context,
                         std::function<TOVA::LazyClip const*(QModelIndex const&)> pictured)
    {
        QObject::connect(model, &QAbstractItemModel::dataChanged, context,
                         [this, pictured](QModelIndex const& top, QModelIndex const& bottom) {
                             double const now = seconds();
                             for (int row = top.row(); row <= bottom.row(); ++row) {
                                 TOVA::LazyClip const* const clip = pictured(top.sibling(row, 0));
                                 if (clip && !m_announced.contains(clip))
                                     m_announced.insert(clip, now);
                             }
                         });
        m_clock.start();
    }

    bool announced(TOVA::LazyClip const* clip) const { return m_announced.contains(clip); }
    void startPhase() { m_phaseStart = seconds(); }
    // Seconds from the phase's start to the announcement of the last of these items' pictures; items
    // announced before it count as there at its start.
    double lastAnnounced(std::vector<TOVA::LazyClip const*> const& shown) const
    {
        double last = 0.0;
        for (TOVA::LazyClip const* clip : shown)
            last = std::max(last, m_announced.value(clip, m_phaseStart) - m_phaseStart);
        return last;
    }

private:
    double seconds() const { return double(m_clock.nsecsElapsed()) * 1e-9; }

    QElapsedTimer m_clock;
    double m_phaseStart = 0.0;
    QHash<TOVA::LazyClip const*, double> m_announced;
};
