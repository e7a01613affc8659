#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// Where opened media goes (the active bin, or a new bin of the active project) and which clips the bin shown
// holds; the bin panel does it.
class ClipSelectionInterface
{
public:
    virtual ~ClipSelectionInterface() = default;
    virtual void addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>> const& clips) = 0;
    // One undoable step with the given text; an empty list adds no bin.
    virtual void openNewBinWithFiles(QString const& binName, QStringList const& files,
                                     QString const& undoText) = 0;
    // The lazy clips of the bin shown in the bin panel; empty when no bin is shown.
    virtual QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinLazyClips() const = 0;
    // The same without the clips the bin's sequences use: what a change of the bin's clips reaches while
    // each cut sequence keeps what it holds.
    virtual QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinClipsOutsideSequences() const
    {
        return getCurrentBinLazyClips();
    }
    // Only the selected rows of that bin; empty when nothing is selected.
    virtual QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinSelectedLazyClips() const = 0;
    // The loaded still clips of that bin; a panel without stills has none.
    virtual QList<boost::shared_ptr<TOVA::Clip>> getCurrentBinStillClips() const { return {}; }
};
