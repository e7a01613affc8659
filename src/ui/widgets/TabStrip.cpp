/*
 * Ties a column of tabs to folding panels, one tab each, and keeps both in step. A release on a
 * tab or on the spacer above it flips the tab's button; its toggled signal leaves the tab as
 * collapsed() and reaches the panel's setCollapsed(). The panel's own collapsed() signal comes
 * back to onPanelCollapsed(), which sets the button silently, so the round ends there. The title
 * bar hands the base class only mouse events that fall on none of its children.
 */
#include "ui/widgets/TabStrip.h"

#include "ui/widgets/FoldingResizeHandle.h"
#include "ui/widgets/TovaPushButton.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

TabStripTitleBar::TabStripTitleBar(QWidget* parent)
    : FoldingTitleBar(parent), m_tabColumn(new QVBoxLayout), m_sizeGrip(new DrawerVerticalResizeWidget)
{
    setFixedWidth(m_width);
    setClickToCollapseEnabled(false);
    m_tabColumn->setContentsMargins(0, 0, 0, 0);
    m_tabColumn->setSpacing(0);
    // The stretch stays first in the column, so the tabs added after it gather at the foot.
    m_tabColumn->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(m_tabColumn);
    layout->addSpacing(10);
    layout->addWidget(m_sizeGrip);
}

TabStripTitleBarTab* TabStripTitleBar::addTab(QString const& text)
{
    auto* tab = new TabStripTitleBarTab(this);
    tab->setText(text);
    auto* spacer = new TabStripTitleBarSpacer(tab);
    m_tabColumn->addWidget(spacer);
    m_tabColumn->addWidget(tab);
    m_tabColumn->activate();
    m_tabs.append(tab);
    return tab;
}

void TabStripTitleBar::setSizeGripParent(QWidget* window)
{
    m_sizeGrip->setParentWindow(window);
}

void TabStripTitleBar::setSizeGripMinimumHeight(int height)
{
    m_sizeGrip->setMinimumHeight(height);
}

void TabStripTitleBar::setSuperior(int size)
{
    m_width = size;
    setFixedWidth(size);
}

void TabStripTitleBar::setInferiorMargin(int margin)
{
    // A margin of 4 leaves 14 pixels under the last tab, and the outer layout's fixed 10 make it
    // 24 above the grip.
    m_tabColumn->setContentsMargins(0, 0, 0, margin + 10);
    m_tabColumn->activate();
}

bool TabStripTitleBar::overChild(QMouseEvent* event) const
{
    QPoint const at(static_cast<int>(std::lround(event->localPos().x())),
                    static_cast<int>(std::lround(event->localPos().y())));
    // Qt passes a mouse event that a child ignores on to its parent, with the position mapped;
    // this test keeps such events from the base class as well.
    return childAt(at) != nullptr;
}

void TabStripTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (!overChild(event)) {
        FoldingTitleBar::mousePressEvent(event);
    }
}

void TabStripTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!overChild(event)) {
        FoldingTitleBar::mouseMoveEvent(event);
    }
}

void TabStripTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!overChild(event)) {
        FoldingTitleBar::mouseReleaseEvent(event);
    }
}

TabStripTitleBarTab::TabStripTitleBarTab(QWidget* parent)
    : QWidget(parent), m_label(new DrawerTitleBarLabel), m_button(new TovaCollapseButtonVertical)
{
    setFixedSize(25, 100);
    m_button->setChecked(false);
    connect(m_button, &QAbstractButton::toggled, this, &TabStripTitleBarTab::collapsed);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_label);
    column->addSpacing(5);
    column->addWidget(m_button);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addLayout(column);
    row->addStretch(1);
}

void TabStripTitleBarTab::setText(QString const& text)
{
    m_label->setText(text);
}

void TabStripTitleBarTab::toggleCollapsed()
{
    m_button->setChecked(!m_button->isChecked());
}

void TabStripTitleBarTab::onPanelCollapsed(bool collapsed)
{
    // Without the blocker the button's toggled signal would call the panel's setCollapsed() again
    // from within its own change.
    QSignalBlocker const blocker(m_button);
    m_button->setChecked(collapsed);
}

void TabStripTitleBarTab::mouseReleaseEvent(QMouseEvent* event)
{
    toggleCollapsed();
    event->accept();
}

TabStripTitleBarSpacer::TabStripTitleBarSpacer(TabStripTitleBarTab* tab, QWidget* parent)
    : QFrame(parent), m_tab(tab)
{
}

void TabStripTitleBarSpacer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_tab->toggleCollapsed();
    }
}

void TabStripTab::setCollapsed(bool collapsed)
{
    setCollapsedWithoutAnimation(collapsed);
}

void TabStripTab::setCollapsedWithoutAnimation(bool collapsed)
{
    setTitleBarEnabled(!collapsed);
    DrawerPanel::setCollapsedWithoutAnimation(collapsed);
    layoutWidgets();
}

TabStrip::TabStrip(QWidget* parent) : DrawerPanel(new TabStripTitleBar, parent)
{
    // The bar is made in the base-class initialiser, before m_titleBar exists, and is fetched back
    // here; the cast relies on titleBar() returning that same object.
    m_titleBar = static_cast<TabStripTitleBar*>(titleBar());
    m_titleBar->setParent(this);
    m_titleBar->setSizeGripParent(this);
}

void TabStrip::addTab(TabStripTab* tab)
{
    // The text is read once, so the panel needs its window title before this call.
    TabStripTitleBarTab* stripTab = m_titleBar->addTab(tab->windowTitle());
    connect(stripTab, &TabStripTitleBarTab::collapsed, tab, &TabStripTab::setCollapsed);
    connect(tab, &FoldingPanel::collapsed, stripTab, &TabStripTitleBarTab::onPanelCollapsed);
}

// Hides QWidget::setMinimumHeight(), which is not virtual: a call through a QWidget pointer sets
// the strip's own minimum instead.
void TabStrip::setMinimumHeight(int height)
{
    m_titleBar->setSizeGripMinimumHeight(height);
}

TabStripWindow::TabStripWindow(QWidget* parent) : TabStrip(parent)
{
    setWindowFlags(FoldingPanelWindowUtilities::getWindowFlags());
    FoldingPanelWindowUtilities::setAttributes(this);
    stripTitleBar()->setSuperior(25);
    stripTitleBar()->setMovable(true);
}
