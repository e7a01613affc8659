#pragma once

#include "ui/widgets/AccordionPanel.h"
#include "viewer/window/ModeSettings.h"

#include <QString>
#include <QWidget>

class PanelStateTracker;

// The layout-preset strip above one side. For now it keeps only its side and mode; the tabs join later.
class SettingsPanelPresetWidget : public QWidget
{
    Q_OBJECT
public:
    SettingsPanelPresetWidget(PanelStateTracker* tracker, QString const& sideName, AccordionSidePanel::PanelSide side,
                              QWidget* parent = nullptr);

    void setModeSetting(ModeSettings const& mode) { m_mode = mode; }
    ModeSettings modeSetting() const { return m_mode; }

signals:
    void panelSettingsLoaded();
    void noPanelsExist();
    void tabChanged();

public slots:
    void saveNonTabRelatedSettings() {}
    void saveTabPanelSizes() {}
    void resetPanelsCurrentMode() {}
    void resetPanelsAllModes() {}
    void saveCurrentTabSettings() {}

private:
    PanelStateTracker* m_tracker;
    QString m_layoutName;
    AccordionSidePanel::PanelSide m_side;
    ModeSettings m_mode = ModeMotion;
};
