#pragma once

#include <QModelIndex>
#include <QObject>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// The right-click menu of a bin. For now only its entry point: the views call exec, which returns once the
// menu closes; the entries come with the bin panel.
class BinContextMenu : public QObject
{
    Q_OBJECT
public:
    explicit BinContextMenu(QObject* parent = nullptr) : QObject(parent) {}

    virtual void exec(boost::shared_ptr<TOVA::LazyClip> const& item, QModelIndex const& index, int selectedCount)
    {
        (void)item;
        (void)index;
        (void)selectedCount;
    }
};
