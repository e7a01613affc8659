#include "ui/mainwindow/RightPanel.h"

#include "ui/grading/panel/ClipSettingsPanel.h"
#include "ui/grading/panel/WholePanel.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/PixmapCache.h"
#include "ui/widgets/ZarnWorkspaceMainWindow.h"

#include <QVBoxLayout>

RightPanel::RightPanel(ClipSettingsPanel* clipSettingsPanel, ZarnWorkspace::DockPanel* rightDock, QWidget* parent)
    : QWidget(parent), clipSettingsPanel(clipSettingsPanel), rightDock(rightDock)
{
    if (rightDock != nullptr) {
        int const width = ZarnWorkspace::MainWindow::sideWidth(390);
        rightDock->setMinimumSize(width, 10);
        rightDock->setMinimumWidth(width);
        // The side's panes ask for 375 of the dock's 390, one more than its 16-pixel bar leaves them: at
        // its least width the dock would lay them one pixel over its edge.
        WholePanel* const side =
            clipSettingsPanel != nullptr ? clipSettingsPanel->wholePanel(AccordionSidePanel::Right) : nullptr;
        int const room = width - rightDock->collapseBar()->minimumWidth();
        if (side != nullptr && side->scrollPane() != nullptr && side->scrollPane()->minimumWidth() > room)
            side->scrollPane()->setMinimumWidth(room);
    }
    collapseBar = new ZarnWorkspace::SimpleCollapseBar(
        PixmapCache::get(QStringLiteral(":/images/window/collapse-arrow-down"), QString()),
        PixmapCache::get(QStringLiteral(":/images/window/collapse-arrow-up"), QString()), this);
    collapseBar->setFixedHeight(16);
    connect(collapseBar, qOverload<>(&ZarnWorkspace::SimpleCollapseBar::clicked), this,
            &RightPanel::onCollapseBarClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (clipSettingsPanel != nullptr && clipSettingsPanel->getRightPanel() != nullptr)
        layout->addWidget(clipSettingsPanel->getRightPanel());
    layout->addWidget(collapseBar);
}

void RightPanel::onCollapseBarClicked()
{
    // The bar signals before it flips, so an open bar asks for the corner.
    emit setBottomRightAsCornerRequested(!collapseBar->isCollapsed());
}

void RightPanel::onBottomRightAsCornerUpdated(bool corner)
{
    collapseBar->setCollapsedWithoutUpdate(corner);
}

void RightPanel::setModeRightPanel(ModeSettings const&)
{
}
