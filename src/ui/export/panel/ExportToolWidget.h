#pragma once

#include "export/formats/ExportPreset.h"
#include "ui/export/panel/ExportPresetController.h"

#include <QModelIndex>
#include <QStringList>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <string>

class PluginManager;
class PresetTreeModelExport;
class PresetTreeViewExport;
class QAction;
class QBoxLayout;
class QSortFilterProxyModel;
class TovaDropDown;
class TovaPushButton;
enum ModeSettings : int;

// The export presets panel: the tree of preset folders and presets with their summary columns, the
// buttons that create, copy, edit and remove them, the export target chooser and the Export button.
class ExportToolWidget : public QWidget, public ExportPresetController
{
    Q_OBJECT
public:
    // Where the usage events of exports go: action and label (category "Export", value 0).
    using UsageSink = std::function<void(std::string const& action, std::string const& label)>;

    ExportToolWidget(bool targetInButtonRow, boost::shared_ptr<PluginManager> const& plugins,
                     QWidget* parent = nullptr);
    ~ExportToolWidget() override;

    // The chooser's text, usage label and log phrase of a target; empty outside 0 to 8.
    static QString targetText(int target);
    static QString targetLabel(int target);
    static QString targetLogPhrase(int target);

    ExportPresetPtr selectedPreset() override;
    int getCurrentExportTarget() const override { return m_target; }
    void setCurrentExportTarget(int target) override;
    void setCurrentPreset(QModelIndex const& index) override;
    QModelIndex getCurrentPreset() const override;
    void saveCurrentPreset(ExportPresetPtr const& preset) override;
    QModelIndex addNewPreset(ExportPresetPtr const& preset) override;
    void exportCurrentPreset() override { onExport(); }
    PresetTreeModel* getModel() const override;

    void setUsageSink(UsageSink sink) { m_usage = std::move(sink); }
    PresetTreeViewExport* view() const { return m_view; }

signals:
    void exportBin(ExportPresetPtr preset);
    void exportBinSelectedOnly(ExportPresetPtr preset);
    void exportBinStills(ExportPresetPtr preset);
    void exportTimeline(ExportPresetPtr preset);
    void exportTimelineSelected(ExportPresetPtr preset);
    void exportTimelineUnique(ExportPresetPtr preset);
    void exportVideoWindow(ExportPresetPtr preset);
    void exportProject(ExportPresetPtr preset);
    void exportProjectStills(ExportPresetPtr preset);
    void exportStills(ExportPresetPtr preset);
    void exportStillsSelected(ExportPresetPtr preset);
    void returnStillsExportPresetFromFile(ExportPresetPtr preset);
    void updateStillsExportPresetList(QStringList const& presetList);
    void binExportStartedSig();

public slots:
    void getStillsExportPresetFromFile(QString const& presetName);
    void getStillsExportPresetList();
    void deleteStillsExportPresetFromFile(QString const& presetName);
    void saveStillsExportPresetToFile(QString const& presetName, ExportPreset& preset);
    void onStillsExport(int target, ExportPreset& preset);

    void setModeSetting(ModeSettings const& newMode);
    void binExportStarted();
    void onSelectionChanged();
    void onDoubleClicked(QModelIndex const& index);
    void onModelReset();
    void updateExpandedNodes();
    void onExpandAll();
    void onExpanded(QModelIndex const& index);
    void onCollapsed(QModelIndex const& index);
    void loadPreset();
    void savePreset();
    void saveAllPresets();
    void addPreset();
    void addFolder();
    void removePreset();
    void copyPreset();
    void editPreset();
    void onExport();
    void loadSettings();
    void loadExportFormat(QModelIndex const& parentIdx);
    void onTargetActivated(int index);
    void onSelectItems(QModelIndexList const& indexes);
    void expandFolder(QModelIndex const& index);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The target chooser sits in the button row where it shows its items whole there; in a narrow side
    // it takes a row of its own above the buttons.
    void placeTargets(bool ownRow);
    // Tree-model indexes of the selected rows, column 0, in selection order.
    QModelIndexList selectedRows() const;
    QModelIndex toProxy(QModelIndex const& index) const;
    QModelIndex toModel(QModelIndex const& index) const;
    // The item's preset named after the item, or null for a folder or an unreadable file.
    ExportPresetPtr loadItemPreset(QModelIndex const& index) const;
    void loadViewSelection();
    void initFromLegacyBundle();
    void readPresetFile(QString const& path);
    // Opens the preset editor; the new or edited preset on acceptance, null when cancelled.
    bool runPresetDialog(QString const& title, ExportPresetPtr const& preset, bool copyMode, ExportPreset& out);
    void addFromDialog(QString const& title, ExportPresetPtr const& source, bool copyMode);
    QString stillsFile(QString const& name) const;

    PresetTreeViewExport* m_view = nullptr;
    PresetTreeModelExport* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    TovaDropDown* m_targets = nullptr;
    QBoxLayout* m_buttonRow = nullptr;
    QBoxLayout* m_targetRow = nullptr;
    bool m_targetsOwnRow = false;
    TovaPushButton* m_folderButton = nullptr;
    TovaPushButton* m_addButton = nullptr;
    TovaPushButton* m_removeButton = nullptr;
    TovaPushButton* m_editButton = nullptr;
    TovaPushButton* m_copyButton = nullptr;
    TovaPushButton* m_exportButton = nullptr;
    QAction* m_loadAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAllAction = nullptr;
    QAction* m_expandAllAction = nullptr;
    QAction* m_collapseAllAction = nullptr;
    QStringList m_selectionPath;
    boost::shared_ptr<PluginManager> m_plugins;
    int m_target = 0;
    int m_rememberedTarget = 5;
    int m_workspace = 0;
    UsageSink m_usage;
};
