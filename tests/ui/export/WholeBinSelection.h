#pragma once
// A bin whose clips are all selected: what an export started from the bin takes, without a bin window.

#include "clip/kinds/LazyClip.h"
#include "ui/browser/model/ClipSelectionInterface.h"

#include <QList>

#include <boost/shared_ptr.hpp>

namespace exportuitest {

class WholeBinSelection : public ClipSelectionInterface
{
public:
    void addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>> const&) override {}
    void openNewBinWithFiles(QString const&, QStringList const&, QString const&) override {}
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinLazyClips() const override { return all; }
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinSelectedLazyClips() const override { return all; }
    QList<boost::shared_ptr<TOVA::Clip>> getCurrentBinStillClips() const override { return {}; }
    QList<boost::shared_ptr<TOVA::LazyClip>> all;
};

} // namespace exportuitest
