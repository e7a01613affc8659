/*
 * Lays out one side of the main window, a preset strip above a scroll pane, and switches that
 * side's panels in bulk. The panel list is borrowed and read afresh on each call, so it must stay
 * alive as long as this object is used. Showing or hiding panels here ends in
 * visibilityOfPanelsChanged, which has the strip save the current tab; the strip in turn triggers
 * hideAll through noPanelsExist.
 */
#include "ui/grading/panel/WholePanel.h"

#include "ui/grading/panel/SettingsPanelPresetWidget.h"
#include "ui/widgets/ZarnWorkspaceMainWindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kSideWidth = 375;
}

WholePanel::WholePanel(QList<AccordionSidePanel*>* panels, PanelStateTracker* tracker,
                       AccordionSidePanel::PanelSide side, QString const& name)
    : m_panels(panels), m_side(side), m_name(name)
{
    m_outerWidget = new QWidget;
    m_panelContainer = new QWidget;
    auto* containerLayout = new QVBoxLayout(m_panelContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);

    m_presetWidget = new SettingsPanelPresetWidget(tracker, name, side, nullptr);

    m_scrollPane = new AccordionScrollPane;
    m_scrollPane->setIndentation(0);
    // The right side's grading panels are wider than a laptop screen leaves the side: they scroll across.
    m_scrollPane->setScrollsAcross(side == AccordionSidePanel::Right);
    m_scrollPane->setMinimumWidth(ZarnWorkspace::MainWindow::paneWidth(kSideWidth));
    m_scrollPane->resize(kSideWidth, 1);
    m_scrollPane->fitPanel();
    containerLayout->addWidget(m_scrollPane);

    auto* outer = new QHBoxLayout(m_outerWidget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_presetWidget);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_panelContainer);
    column->addLayout(row);
    // Adding the column to the layout installed on the outer widget makes the strip and the
    // container its children, so deleting the outer widget deletes them too.
    outer->addLayout(column);

    connect(this, &WholePanel::visibilityOfPanelsChanged, m_presetWidget,
            &SettingsPanelPresetWidget::saveCurrentTabSettings);
    connect(m_presetWidget, &SettingsPanelPresetWidget::noPanelsExist, this, &WholePanel::hideAll);
    connect(m_presetWidget, &SettingsPanelPresetWidget::tabChanged, this, &WholePanel::tabChanged);
}

// The outer widget lives with the window that docks it; an undocked one goes with this side.
WholePanel::~WholePanel()
{
    if (m_outerWidget && !m_outerWidget->parent())
        delete m_outerWidget.data();
}

void WholePanel::showAll()
{
    // The loop runs over a copy, so a change to the shared list while a panel is being activated
    // cannot upset the iteration. The signal follows the loop, so the save it asks for sees all
    // panels switched.
    const QList<AccordionSidePanel*> panels = *m_panels;
    for (AccordionSidePanel* panel : panels)
        panel->setActive(true);
    emit visibilityOfPanelsChanged();
}

void WholePanel::hideAll()
{
    const QList<AccordionSidePanel*> panels = *m_panels;
    for (AccordionSidePanel* panel : panels)
        panel->setActive(false);
    emit visibilityOfPanelsChanged();
}

// Expanding and collapsing leave visibility alone, so neither emits visibilityOfPanelsChanged.
void WholePanel::expandAll()
{
    const QList<AccordionSidePanel*> panels = *m_panels;
    for (AccordionSidePanel* panel : panels)
        panel->setCollapsedWithoutAnimation(false);
}

void WholePanel::collapseAll()
{
    const QList<AccordionSidePanel*> panels = *m_panels;
    for (AccordionSidePanel* panel : panels)
        panel->setCollapsedWithoutAnimation(true);
}

// Has to be reached through a signal of the panel that stays, since sender() identifies it. A
// false is ignored, which also drops reports from the other panels as they are switched off.
void WholePanel::showOnlyThisPanel(bool active)
{
    auto* source = qobject_cast<AccordionSidePanel*>(sender());
    if (!active || !source)
        return;
    const QList<AccordionSidePanel*> panels = *m_panels;
    if (!panels.contains(source))
        return;
    for (AccordionSidePanel* panel : panels) {
        if (panel != source)
            panel->setActive(false);
    }
    emit visibilityOfPanelsChanged();
}
