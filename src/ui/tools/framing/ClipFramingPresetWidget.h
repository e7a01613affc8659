/*
 * Pairs a tree view and model of stored framings with a target list and buttons, and reaches the
 * rest of the program through signals. The current framing comes in through the ClipFramingSource
 * passed to the constructor; a framing goes out by shared pointer, with one signal for each
 * target. Preview has its own start and end slots, beside push and pop requests that carry no
 * framing.
 */
#pragma once

#include "ui/tools/framing/FramingTypes.h"

#include <QModelIndex>
#include <QWidget>

class ClipFramingSource;
class PresetTreeModel;
class PresetTreeView;
class QAction;
class TovaDropDown;
class TovaMenu;
class TovaPushButton;

// The library of framing presets: a folder tree on disk, filled once from the legacy framing file, from
// which the framing tool's framing is stored, previewed while Preview is held and applied to one target.
class ClipFramingPresetWidget : public QWidget
{
    Q_OBJECT
public:
    // The apply targets, as stored under "preset/target" in "framing_tool" (not the look panel's codes).
    enum Target
    {
        // The numbers are written to settings, so renumbering or reusing one would change what a
        // stored choice means; a new target needs a fresh number.
        ClipInViewer = 0,
        BinAll = 1,
        BinSelected = 2,
        TimelineAll = 3,
        TimelineSelected = 4,
        Stills = 5,
        StillsSelected = 6,
    };

    ClipFramingPresetWidget(ClipFramingSource* source, QWidget* parent = nullptr);

    static QString getFramingPath();
    static QString getLegacyFramingPath();

    ClipFramingSettingsPtr loadPreset(QModelIndex const& index);
    void logApplyPreset();
    void initFromLegacyBundle();
    void legacyLoad(QString const& path);

    // Both getters hand out the widget's own pointers, so callers work on the same view and model
    // as the panel.
    PresetTreeView* view() const { return m_view; }
    PresetTreeModel* model() const { return m_model; }

signals:
    void applyToBinClicked(const ClipFramingSettingsPtr& framing);
    void applyToBinSelectedClicked(const ClipFramingSettingsPtr& framing);
    void applyToTimelineClicked(const ClipFramingSettingsPtr& framing);
    void applyToTimelineSelectedClicked(const ClipFramingSettingsPtr& framing);
    void applyToStillsRequested(const ClipFramingSettingsPtr& framing);
    void applyToStillsSelectedRequested(const ClipFramingSettingsPtr& framing);
    void applyToViewerRequested(const ClipFramingSettingsPtr& framing);
    void previewFramingInViewer(const ClipFramingSettingsPtr& framing);
    void requestPushFraming();
    void requestPopFraming();

public slots:
    void addPreset();
    void addFolder();
    void removeSelectedPreset();
    void refreshPreset();
    void applyPreset();
    void startPreview();
    void endPreview();
    void loadSettings();
    void onTargetActivated(int index);
    void onRowChanged(QModelIndex current, QModelIndex previous);
    void onModelReset();
    void updateExpandedNodes();
    void contextImport();
    void contextExportSelected();
    void contextExportAll();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int selectedTarget() const;
    QModelIndex currentRow() const;

    // A raw pointer to an interface that is not a QObject, so nothing resets it when the source
    // goes away; the source has to outlive every use made of it here.
    ClipFramingSource* m_source;
    PresetTreeView* m_view;
    PresetTreeModel* m_model;
    TovaDropDown* m_target;
    TovaPushButton* m_preview;
    TovaPushButton* m_apply;
    TovaPushButton* m_remove;
    TovaPushButton* m_replace;
    TovaPushButton* m_edit;
    TovaMenu* m_menu;
    QAction* m_exportSelected;
    QString m_startFolder;
};
