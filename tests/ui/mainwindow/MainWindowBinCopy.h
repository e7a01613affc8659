#pragma once
// What several window cases do the way a user does it: raw clips with sound made on a card, bin rows chosen
// and copied to the timeline with the bin's "Copy to Timeline", and File > Export... of the shown sequence
// with the dialog's defaults.
#include "MainWindowFixture.h"

#include "clip/kinds/K7QClip.h"
#include "export/jobs/BatchJob.h"
#include "export/jobs/BatchListModel.h"
#include "support/FileOpenSink.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/project/ZarnTovaProject.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTimer>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace mainwindowtest {

// Raw clips 1 to `count` of one card in `folder`, `frames` long with two channels of sound, each shaped as
// `shape` makes the fixture's small one; empty after a failure.
inline QList<boost::shared_ptr<TOVA::Clip>>
soundClips(std::string const& folder, unsigned count, uint64_t frames,
           std::function<void(k7q::ClipSpec&, unsigned)> shape = {})
{
    QList<boost::shared_ptr<TOVA::Clip>> clips;
    for (unsigned number = 1; number <= count; ++number) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = number;
        spec.audio = true;
        if (shape)
            shape(spec, number);
        auto const clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(folder, spec, frames)));
        EXPECT_TRUE(clip->is_loaded());
        EXPECT_GT(clip->audio_channel_count(), 0u);
        if (!clip->is_loaded() || clip->audio_channel_count() == 0)
            return {};
        clips << clip;
    }
    return clips;
}

// The active bin's clip rows that `chosen` takes, selected as a click and Ctrl+clicks select them, then the
// bin's "Copy to Timeline".
inline void copyToTimeline(BinBrowserWidget& bins, std::function<bool(TOVA::Clip const&)> const& chosen)
{
    BinBrowser* const bin = bins.getActiveBin();
    ASSERT_NE(bin, nullptr);
    BinTreeModel* const model = bins.getActiveProject()->getModel();
    bin->getSelectionModel()->clearSelection();
    for (int row = 0; row < model->rowCount(bin->getRootIndex()); ++row) {
        QModelIndex const index = model->index(row, 0, bin->getRootIndex());
        auto const item = model->getItemPtr(index);
        if (item && !item->isBinClip() && !item->isSequenceClip() && item->getClip() &&
            chosen(*item->getClip()))
            bin->getSelectionModel()->select(bin->getSortModel()->mapFromSource(index),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    bin->getContextMenu()->action(QStringLiteral("Copy to Timeline"))->trigger();
    QCoreApplication::processEvents();
}

// File > Export... of the shown sequence with the dialog's defaults into `folder`; the job's row, once the
// job has ended.
inline int exportShownSequence(WiredWindow& w, QString const& folder)
{
    BatchListModel* const jobs = Access::exportView(*w.window)->getBatchMonitorWidget()->model();
    int const row = jobs->rowCount();
    QDir().mkpath(folder);
    pellix::test::ModalScript script;
    script
        .then([](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            QAbstractButton* const button = pellix::test::findButton(dialog, QStringLiteral("Export"));
            EXPECT_NE(button, nullptr);
            if (button)
                QTimer::singleShot(0, button, &QAbstractButton::click);
            return true;
        })
        .chooseFile(folder + QStringLiteral("/edit.mov"));
    w.menu()->exportAction->trigger();
    EXPECT_TRUE(pellix::test::processUntil([&] { return script.done(); }, 60000));
    EXPECT_TRUE(pellix::test::processUntil(
        [&] {
            return jobs->rowCount() > row &&
                   jobs->getSelectedBatchJobStatus(jobs->index(row, 0)) >= BatchJob::Aborted;
        },
        600000));
    return row;
}

} // namespace mainwindowtest
