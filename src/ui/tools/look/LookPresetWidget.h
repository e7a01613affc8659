#pragma once

#include "core/LookMimeData.h"
#include "look/ClipLookPreset.h"
#include "ui/presets/PresetInternalMimeData.h"
#include "ui/viewer/ModeSettings.h"

#include <QModelIndex>
#include <QWidget>

#include <memory>

class ClipLookSettings;
class LookPresetFileNameDecorator;
class LookSettingsSource;
class PresetTreeModel;
class PresetTreeView;
class QAction;
class QLabel;
class TovaDropDown;
class TovaMenu;
class TovaPushButton;

// A look dragged out of the preset tree: the look of the first dragged preset, and the dragged rows.
class LookPresetMimeData : public LookMimeData, public PresetInternalMimeData
{
    Q_OBJECT
public:
    LookPresetMimeData(QList<QModelIndex> const& indexes, QString const& mimeType,
                       ClipLookPresetPtr const& look);
};

// The library of look presets: a folder tree on disk with read-only factory presets, filled once from the
// legacy look file. Stores the graded look, applies or previews a preset on the chosen target, edits which
// parameters a preset applies, and imports and exports preset files and bundles.
class LookPresetWidget : public QWidget
{
    Q_OBJECT
public:
    // The apply targets, as stored under "preset/target" in "look_tool".
    enum Target
    {
        ClipInViewer = 0,
        BinSelected = 1,
        TimelineSelected = 2,
        TimelineAll = 3,
        BinAll = 4,
        Stills = 5,
        StillsSelected = 6,
    };

    explicit LookPresetWidget(QWidget* parent = nullptr);
    ~LookPresetWidget() override;

    void setSource(LookSettingsSource* source) { m_source = source; }

    static QString getLookPath();
    static QString getLegacyLookPath();

    // The preset of a row; null for the temporary rows and for a file that is not a whole preset, which
    // a message to the user names.
    ClipLookPresetPtr loadLook(QModelIndex const& index);
    PresetInternalMimeData* createMimeData(QList<QModelIndex> const& indexes);
    bool handleCustomDrop(QMimeData const* data, int action, QModelIndex const& parent);
    void logApplyPreset();
    void initFromLegacyBundle();
    void legacyLoad(QString const& path);

    PresetTreeView* view() const { return m_view; }
    PresetTreeModel* model() const { return m_model; }

signals:
    void applyLookToViewer(const ClipLookPresetPtr& look);
    void applyLookToBin(const ClipLookPresetPtr& look);
    void applyLookToBinSelectedOnly(const ClipLookPresetPtr& look);
    void applyLookToTimeline(const ClipLookPresetPtr& look);
    void applyLookToTimelineSelectedOnly(const ClipLookPresetPtr& look);
    void applyLookToStills(const ClipLookPresetPtr& look);
    void applyLookToStillsSelected(const ClipLookPresetPtr& look);
    void previewLookInViewer(const ClipLookPresetPtr& look);
    void requestPushLook();
    void requestPopLook();

public slots:
    void applyLook();
    void addLook();
    void refreshLook();
    void editLook();
    void addFolder();
    void removeSelectedLook();
    void setModeSetting(const ModeSettings& mode);
    void loadSettings();
    void onTargetActivated(int index);
    void startPreview();
    void endPreview();
    void onRowChanged(QModelIndex current, QModelIndex previous);
    void onModelReset();
    void updateExpandedNodes();
    void contextImport();
    void contextExportSelected();
    void contextExportAll();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The code of the selected target entry; 0 with none selected.
    int selectedTarget() const;
    void selectTarget(int code);
    QModelIndex currentRow() const;
    // The graded look, or none without a source.
    boost::shared_ptr<ClipLookSettings> sourceLook() const;

    PresetTreeView* m_view;
    PresetTreeModel* m_model;
    LookSettingsSource* m_source = nullptr;
    TovaDropDown* m_target;
    TovaPushButton* m_remove;
    TovaPushButton* m_edit;
    TovaPushButton* m_preview;
    TovaPushButton* m_apply;
    TovaPushButton* m_replace;
    TovaPushButton* m_folder;
    TovaPushButton* m_add;
    TovaMenu* m_menu;
    QString m_startFolder;
    QAction* m_lookSetup;
    QAction* m_exportSelected;
    QLabel* m_applyTo;
    int m_rememberedTarget = 0;
    int m_lastMode = 0;
    // Used by the tree's load jobs on worker threads; see the destructor.
    std::unique_ptr<LookPresetFileNameDecorator> m_decorator;
};
