#pragma once
// What the export panel suites share: a tool window over the private home's preset folder, ready once its
// tree has loaded, and presets put into it as a user's dialog would.

#include "export/jobs/JobsTestSupport.h"

#include "export/formats/ExportPresetWriter.h"
#include "ui/presets/PresetTreeModel.h"
#include "ui/presets/PresetTreeViewExport.h"
#include "ui/export/panel/ExportPresetFiles.h"
#include "ui/export/panel/ExportToolWidget.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

#include <memory>

class ExportPanelTest : public JobsTest
{
protected:
    // A tool window whose tree has loaded and whose reset work has run.
    std::unique_ptr<ExportToolWidget> makeTool(bool targetInButtonRow = true)
    {
        auto tool = std::make_unique<ExportToolWidget>(targetInButtonRow, boost::shared_ptr<PluginManager>());
        QSignalSpy reset(tool->getModel(), &QAbstractItemModel::modelReset);
        EXPECT_TRUE(reset.count() > 0 || reset.wait(60000));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        tool->setUsageSink([this](std::string const& action, std::string const& label) {
            usage.emplace_back(action, label);
        });
        return tool;
    }

    static ExportPresetPtr named(QString const& name, int type = 0)
    {
        ExportPresetPtr preset = presetOf(type);
        preset->name = name;
        return preset;
    }

    // Adds at the top level, whatever is current.
    static QModelIndex addTopLevel(ExportToolWidget& tool, ExportPresetPtr const& preset)
    {
        tool.setCurrentPreset(QModelIndex());
        return tool.addNewPreset(preset);
    }

    static QModelIndex proxyOf(ExportToolWidget& tool, QModelIndex const& index)
    {
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(tool.view()->model());
        return proxy->mapFromSource(index);
    }

    static void select(ExportToolWidget& tool, QModelIndexList const& items)
    {
        QItemSelectionModel* selection = tool.view()->selectionModel();
        selection->clearSelection();
        for (QModelIndex const& item : items)
            selection->select(proxyOf(tool, item), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!items.isEmpty())
            selection->setCurrentIndex(proxyOf(tool, items.first()), QItemSelectionModel::NoUpdate);
    }

    static bool writePresets(QString const& path, QList<ExportPresetPtr> const& presets,
                             PresetTreeDataPtr const& tree = PresetTreeDataPtr())
    {
        QDir().mkpath(QFileInfo(path).path());
        ExportPresetWriter writer(path);
        writer.addPresets(presets);
        if (tree)
            writer.addPresetTreeData(tree);
        return writer.save();
    }

    std::vector<std::pair<std::string, std::string>> usage;
};
