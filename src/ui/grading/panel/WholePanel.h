#pragma once

#include "ui/widgets/AccordionPanel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class PanelStateTracker;
class SettingsPanelPresetWidget;

// One side of the main window: the layout-preset strip above a scroll pane of that side's panels. It only
// reads the side's panel list; the clip settings panel decides what stands on it.
class WholePanel : public QObject
{
    Q_OBJECT
public:
    WholePanel(QList<AccordionSidePanel*>* panels, PanelStateTracker* tracker, AccordionSidePanel::PanelSide side,
               QString const& name);
    ~WholePanel() override;

    QWidget* panelContainer() const { return m_panelContainer; }
    SettingsPanelPresetWidget* presetWidget() const { return m_presetWidget; }
    AccordionScrollPane* scrollPane() const { return m_scrollPane; }
    QWidget* outerWidget() const { return m_outerWidget; }
    AccordionSidePanel::PanelSide side() const { return m_side; }
    QString name() const { return m_name; }

signals:
    void visibilityOfPanelsChanged();
    void tabChanged();

public slots:
    void showAll();
    void hideAll();
    void expandAll();
    void collapseAll();

private slots:
    void showOnlyThisPanel(bool active);

private:
    QList<AccordionSidePanel*>* m_panels;
    AccordionSidePanel::PanelSide m_side;
    QString m_name;
    // The window that docks it may delete it first.
    QPointer<QWidget> m_outerWidget;
    QWidget* m_panelContainer;
    SettingsPanelPresetWidget* m_presetWidget;
    AccordionScrollPane* m_scrollPane;
};
