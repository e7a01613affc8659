#pragma once

#include <QList>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// Turns the lazy clips of a user's selection into loaded clips, one at a time on the global thread pool,
// behind a window-modal progress dialog the user can cancel.
class LazyClipGuiLoader
{
public:
    // GUI thread only. The clips that loaded, in input order; empty when the user cancelled.
    static QList<boost::shared_ptr<TOVA::Clip>>
    loadClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
};
