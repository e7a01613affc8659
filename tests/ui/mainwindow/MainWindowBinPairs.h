#pragma once
// 3D clips made in the window's bin as a user makes them: the eyes' rows selected, then Make 3D Clip with its
// dialog accepted.
#include "clip/kinds/Clip3d.h"
#include "support/ModalScript.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"

#include <QItemSelectionModel>
#include <QList>
#include <QModelIndex>

#include <gtest/gtest.h>

namespace mainwindowtest {

// The rows of the bin's clips, bins and sequences aside: its 3D clips, or the others.
inline QList<QModelIndex> clipRows(BinBrowser& bin, bool stereo)
{
    BinTreeModel* const model = bin.getModel();
    QList<QModelIndex> rows;
    for (int row = 0; row < model->rowCount(bin.getRootIndex()); ++row) {
        QModelIndex const index = model->index(row, 0, bin.getRootIndex());
        auto const item = model->getItemPtr(index);
        if (item && !item->isBinClip() && !item->isSequenceClip() && !item->isTranscodeBinClip() &&
            item->is3dClip() == stereo)
            rows << index;
    }
    return rows;
}

// The bin's selection made these rows alone.
inline void selectOnly(BinBrowser& bin, QList<QModelIndex> const& rows)
{
    bin.getSelectionModel()->clearSelection();
    for (QModelIndex const& row : rows)
        bin.getSelectionModel()->select(bin.getSortModel()->mapFromSource(row),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The bin's two clips that are not 3D clips made one with Make 3D Clip, which is then selected alone: the
// pair, or none when the bin does not hold one.
inline boost::shared_ptr<TOVA::Clip3d> make3dClipOfBothEyes(BinBrowser& bin)
{
    QList<QModelIndex> const eyes = clipRows(bin, false);
    EXPECT_EQ(eyes.size(), 2);
    selectOnly(bin, eyes);
    {
        pellix::test::ModalScript script;
        script.then([](QWidget* dialog) {
            if (dialog->windowTitle() != QLatin1String("Make 3d Clip"))
                return false;
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return true;
        });
        bin.getContextMenu()->action(QStringLiteral("Make 3D Clip..."))->trigger();
        EXPECT_TRUE(script.done());
    }
    QList<QModelIndex> const pairs = clipRows(bin, true);
    if (pairs.size() != 1) {
        ADD_FAILURE() << pairs.size() << " 3D clips in the bin";
        return {};
    }
    selectOnly(bin, pairs);
    return bin.getModel()->getItemPtr(pairs.front())->to3dClip();
}

} // namespace mainwindowtest
