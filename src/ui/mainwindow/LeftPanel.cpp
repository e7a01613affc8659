/*
 * Lays out the left column and runs the browser/project view switch as a chain of signals. A
 * request signal clicks one of three hidden, exclusive buttons, the button's toggled signal
 * reaches a slot here, and that slot shows or hides the two areas. setTabState, setModeLeftPanel
 * and the showBoth, showBrowser and showBin slots all enter the chain at the request signal. The
 * two areas hold twin splitters whose sidebar widths are kept equal. Clicks on the collapse bars
 * do not resize anything here: they emit requests, and the outcome comes back through setters that
 * write the bar state.
 */
#include "ui/mainwindow/LeftPanel.h"

#include "ui/bins/BinBrowserToolBar.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowserSidebar.h"
#include "ui/grading/panel/ClipSettingsPanel.h"
#include "ui/grading/panel/WholePanel.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/FixedSizeSplitter.h"
#include "ui/widgets/PixmapCache.h"
#include "ui/widgets/TovaFakeSplitterHandle.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/ZarnWorkspaceMainWindow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Serves as the starting sidebar width, the browser splitter's least first size and the limit
// below which setSidebarWidth ignores a value.
int const kSidebarMinimum = 180;
int const kDockMinimumWidth = 396;

TovaPushButton* makeTabLikeButton(QString const& text, QWidget* parent)
{
    TovaPushButton* const button = TovaWidgetFactory::newCheckablePushButton(text, parent);
    button->setObjectName(QStringLiteral("TabLikeButton"));
    button->setFocusPolicy(Qt::NoFocus);
    // The buttons stay hidden but keep working, because click() on a hidden button still toggles
    // it as long as it is enabled.
    button->setFixedHeight(24);
    button->hide();
    return button;
}

} // namespace

LeftPanel::LeftPanel(BrowserViewAggregate* browserView, ClipSettingsPanel* gradingPanel,
                     ZarnWorkspace::DockPanel* leftDock, QWidget* parent)
    : QWidget(parent), m_browserView(browserView), m_leftDock(leftDock),
      m_areas(new QSplitter(Qt::Vertical, this))
{
    if (leftDock) {
        int const width = ZarnWorkspace::MainWindow::sideWidth(kDockMinimumWidth);
        leftDock->setMinimumWidth(width);
        // A pane wider than the dock leaves it beside its bar would run under the viewer at the dock's least
        // width, the project panel's right part cut off.
        WholePanel* const side =
            gradingPanel != nullptr ? gradingPanel->wholePanel(AccordionSidePanel::Left) : nullptr;
        // With a dock width of 396 and a bar of 16 the room is 380: a pane that insists on 400 is
        // lowered to 380, while one that asks for 300 is left alone.
        int const room = width - leftDock->collapseBar()->minimumWidth();
        if (side != nullptr && side->scrollPane() != nullptr && side->scrollPane()->minimumWidth() > room)
            side->scrollPane()->setMinimumWidth(room);
    }

    m_areas->setChildrenCollapsible(false);
    // The splitter is a child of this panel but never enters its layout. It is the first parent of
    // the two areas, which are reached through browserArea() and projectArea().
    m_areas->hide();
    m_browserArea = makeArea(m_browserSplitter);
    m_projectArea = makeArea(m_projectSplitter);
    m_browserSplitter->setFirstMinSize(kSidebarMinimum);
    // A drag of either handle is copied to the other splitter, so switching views does not make
    // the sidebar jump.
    connect(m_browserSplitter, SIGNAL(handleMoved(int)), m_projectSplitter, SLOT(setFirstSize(int)));
    connect(m_projectSplitter, SIGNAL(handleMoved(int)), m_browserSplitter, SLOT(setFirstSize(int)));

    m_browserButton = makeTabLikeButton(QStringLiteral("Browser"), this);
    m_bothButton = makeTabLikeButton(QStringLiteral("Browser+Project"), this);
    m_projectButton = makeTabLikeButton(QStringLiteral("Project"), this);
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    m_buttons->addButton(m_browserButton);
    m_buttons->addButton(m_projectButton);
    m_buttons->addButton(m_bothButton);
    // Checked before the toggled signals are connected, so no slot runs during construction. The
    // choice matches the initial m_tabState of 0.
    m_bothButton->setChecked(true);
    // Built and kept in step for the saved state; not shown.
    auto* tabRow = new QWidget(this);
    tabRow->hide();
    auto* buttonRow = new QHBoxLayout(tabRow);
    buttonRow->setSpacing(0);
    buttonRow->addWidget(m_browserButton);
    buttonRow->addWidget(m_bothButton);
    buttonRow->addWidget(m_projectButton);

    m_bottomBar = new ZarnWorkspace::SimpleCollapseBar(
        PixmapCache::get(QStringLiteral(":/images/window/collapse-arrow-down"), QString()),
        PixmapCache::get(QStringLiteral(":/images/window/collapse-arrow-up"), QString()), this);
    m_bottomBar->setFixedHeight(16);
    m_rightBar = new ZarnWorkspace::SimpleCollapseBar(
        PixmapCache::get(QStringLiteral(":images/window/collapse-arrow-right"), QString()),
        PixmapCache::get(QStringLiteral(":images/window/collapse-arrow-left"), QString()), this);
    m_rightBar->setFixedWidth(16);
    m_rightBar->hide();

    connect(m_browserButton, SIGNAL(toggled(bool)), this, SLOT(onBrowserToggled(bool)));
    connect(m_bothButton, SIGNAL(toggled(bool)), this, SLOT(onBothToggled(bool)));
    connect(m_projectButton, SIGNAL(toggled(bool)), this, SLOT(onBinToggled(bool)));
    // Requests go through click() so that the exclusive group unchecks the previous button. A
    // request for the view already checked changes nothing and emits no toggled signal.
    connect(this, SIGNAL(showBrowserRequested()), m_browserButton, SLOT(click()));
    connect(this, SIGNAL(showBothRequested()), m_bothButton, SLOT(click()));
    connect(this, SIGNAL(showBinRequested()), m_projectButton, SLOT(click()));
    connect(m_bottomBar, SIGNAL(clicked()), this, SLOT(onCollapseBarClicked()));
    connect(m_rightBar, SIGNAL(clicked(bool)), this, SLOT(onRightExpandBarClicked(bool)));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (gradingPanel && gradingPanel->getLeftPanel())
        column->addWidget(gradingPanel->getLeftPanel());
    column->addWidget(m_bottomBar);
    layout->addLayout(column);
}

// Sets the caller's splitter pointer as well as returning the area, so the constructor can connect
// the splitters only after both calls. The area has no parent until m_areas takes it at the end.
QWidget* LeftPanel::makeArea(FixedSizeSplitter*& splitter)
{
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TovaFakeSplitterHandle(Qt::Horizontal, area));
    splitter = new FixedSizeSplitter(Qt::Horizontal, area);
    splitter->setChildrenCollapsible(false);
    splitter->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // The sidebar pane and the view pane; the handle between them sets the sidebar width.
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    splitter->init();
    splitter->setFirstSize(kSidebarMinimum);
    layout->addWidget(splitter);
    m_areas->addWidget(area);
    return area;
}

bool LeftPanel::isExpanded() const
{
    return m_rightBar->isCollapsed();
}

void LeftPanel::setExpandedWithoutUpdate(bool expanded)
{
    // No dock width was measured for a state set this way, so a later collapse click asks for the
    // dock minimum of 396.
    m_storedWidth = kDockMinimumWidth;
    m_rightBar->setCollapsedWithoutUpdate(expanded);
}

void LeftPanel::setTabState(int state)
{
    // The values are 0 for both areas, 1 for the browser and 2 for the project. Any other value is
    // stored but switches no view.
    m_tabState = state;
    switch (state) {
    case 0:
        emit showBothRequested();
        break;
    case 1:
        emit showBrowserRequested();
        break;
    case 2:
        emit showBinRequested();
        break;
    default:
        break;
    }
}

int LeftPanel::getSidebarWidth() const
{
    // Reads the live sidebar widget, not the splitters, and gives 0 when there is no browser view
    // or sidebar.
    FileBrowserSidebar* const sidebar = m_browserView ? m_browserView->getFileBrowserSidebar() : nullptr;
    return sidebar ? sidebar->width() : 0;
}

void LeftPanel::setSidebarWidth(int width)
{
    // A saved 0 from getSidebarWidth is dropped here and leaves the current width in place, while
    // 240 goes to both splitters.
    if (width < kSidebarMinimum)
        return;
    m_browserSplitter->setFirstSize(width);
    m_projectSplitter->setFirstSize(width);
}

void LeftPanel::onBrowserToggled(bool checked)
{
    // One switch makes two buttons emit toggled; the one being unchecked must not touch the areas.
    if (!checked)
        return;
    m_browserArea->show();
    m_projectArea->hide();
}

void LeftPanel::onBinToggled(bool checked)
{
    if (!checked)
        return;
    m_browserArea->hide();
    m_projectArea->show();
}

void LeftPanel::onBothToggled(bool checked)
{
    if (!checked)
        return;
    m_browserArea->show();
    m_projectArea->show();
}

void LeftPanel::showBoth()
{
    emit showBothRequested();
}

void LeftPanel::showBrowser()
{
    emit showBrowserRequested();
}

void LeftPanel::showBin()
{
    emit showBinRequested();
}

void LeftPanel::onCollapseBarClicked()
{
    // Asks for the opposite of the bar's present state. onBottomLeftAsCornerUpdated later writes
    // the state that was really applied, without going through this slot.
    emit setBottomLeftAsCornerRequested(!m_bottomBar->isCollapsed());
}

void LeftPanel::onRightExpandBarClicked(bool expanded)
{
    if (expanded) {
        // The width has to be read before maximizeRequested goes out, since a directly connected
        // receiver may resize the dock at once. A dock 450 wide is then asked back to 450 on
        // collapse.
        m_storedWidth = m_leftDock ? m_leftDock->width() : 0;
        emit maximizeRequested();
    } else {
        emit setWidthRequested(m_storedWidth);
    }
}

void LeftPanel::onBottomLeftAsCornerUpdated(bool bottomLeftAsCorner)
{
    m_bottomBar->setCollapsedWithoutUpdate(bottomLeftAsCorner);
}

void LeftPanel::showBinToolBarButton()
{
    BinBrowserWidget* const bins = m_browserView ? m_browserView->getBinBrowserWidget() : nullptr;
    if (bins && bins->getToolBar())
        bins->getToolBar()->setShowButtonVisible(true);
}

void LeftPanel::setModeLeftPanel(ModeSettings const& mode)
{
    // The tab state is stored before each signal so that a receiver calling getTabState sees the
    // new value. Modes not listed keep the current view.
    switch (int(mode)) {
    case ModeMotion:
        showBinToolBarButton();
        m_tabState = 2;
        emit showBinRequested();
        break;
    case ModeStillsImport:
        showBinToolBarButton();
        m_tabState = 1;
        emit showBrowserRequested();
        break;
    case ModeStillsColor:
        m_tabState = 2;
        emit showBinRequested();
        break;
    default:
        break;
    }
}
