#pragma once

#include "ui/widgets/AccordionPanel.h"
#include "ui/viewer/ModeSettings.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class PanelStateTracker;
class QAction;
class QActionGroup;
class QContextMenuEvent;
class QMenu;
class QTabBar;
class QTimer;

// The strip of layout tabs above one side of panels. Each tab is a named layout of that side (shown,
// collapsed and sized panels) kept per workspace mode in a folder of its own, seeded from the factory tabs.
class SettingsPanelPresetWidget : public QWidget
{
    Q_OBJECT
public:
    struct Preset
    {
        QString id;
        QString name;
    };

    // The factory tabs are seeded again while the stored version is below this.
    static int const FactoryPresetsVersion = 5;

    SettingsPanelPresetWidget(PanelStateTracker* tracker, QString const& sideName,
                              AccordionSidePanel::PanelSide side, QWidget* parent = nullptr);

    void setModeSetting(ModeSettings const& mode);
    void loadSettings();
    void preloadDefaults(ModeSettings const& mode);
    void preloadDefaults() { preloadDefaults(modeSettings); }
    QString currentTabId() const;

    static QString getPresetName(ModeSettings const& mode);
    QString getBaseLayoutPath(ModeSettings const& mode) const;
    QString getBaseLayoutPath() const { return getBaseLayoutPath(modeSettings); }
    QString getLayoutIniPath(ModeSettings const& mode) const;
    QString getLayoutIniPath() const { return getLayoutIniPath(modeSettings); }
    QString getLayoutFilename(ModeSettings const& mode, QString const& id) const;
    QString getLayoutFilename(QString const& id) const { return getLayoutFilename(modeSettings, id); }

    void deleteTab(int index);
    void addPreset(QString const& name);
    void applyPreset(QString const& id);
    bool eventFilter(QObject* object, QEvent* event) override;

    QList<Preset> const& getPresets() const { return presets; }
    QList<QAction*> const& getPresetActions() const { return presetActions; }
    QTabBar* getTabBar() const { return tabBar; }
    QMenu* getTabMenu() const { return tabMenu; }
    ModeSettings modeSetting() const { return modeSettings; }

signals:
    void panelSettingsLoaded();
    void noPanelsExist();
    void tabChanged();

public slots:
    void loadNonTabRelatedSettings();
    void saveNonTabRelatedSettings();
    void doSaveNonTabRelatedSettings();
    void saveTabPanelSizes();
    void resetPanelsCurrentMode();
    void resetPanelsAllModes();
    void onAboutToShowMenu();
    void onPresetSelected(QAction* action);
    void saveCurrentTabSettings();
    void onTabChanged(int index);
    void onTabMoved(int from, int to);
    void onActionToggled(bool active);
    void promptAndAddPreset();
    void promptAndRename();
    void promptAndRename(int index);
    void promptAndDelete();
    void promptAndDelete(int index);
    void promptAndDeleteCurrentTab();
    void promptAndRenameCurrentTab();
    void importTab();
    void exportTab();

private:
    void onContextMenuEvent(QContextMenuEvent* event);
    // Has the tracker save the flags into the checked tab's layout file; nothing when none is checked.
    void saveIntoCheckedTab(int flags);
    static int senderIndex(QObject* sender);

    PanelStateTracker* tracker;
    QMenu* tabMenu;
    QTabBar* tabBar;
    QList<QAction*> presetActions;
    QActionGroup* actionGroup = nullptr;
    QList<Preset> presets;
    QTimer* saveTimer = nullptr;
    QString lastLayoutFolder;
    ModeSettings modeSettings = ModeMotion;
    QMap<ModeSettings, int> tabIndexByMode;
    QString layoutName;
    AccordionSidePanel::PanelSide panelSide;
};
