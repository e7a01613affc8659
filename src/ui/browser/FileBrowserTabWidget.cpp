/*
 * Passes tab bar clicks on to the owner as signals; no tab is created or closed here.
 */
#include "ui/browser/FileBrowserTabWidget.h"

#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

FileBrowserTabBar::FileBrowserTabBar(QWidget* parent)
    : QTabBar(parent), m_addButton(TovaWidgetFactory::newPushButton(QStringLiteral("+"), this))
{
    m_addButton->setFixedSize(16, 16);
    connect(m_addButton, &QAbstractButton::clicked, this, &FileBrowserTabBar::addTabRequested);
}

// There is a single button, so calling this again moves it to another tab.
void FileBrowserTabBar::setAddTabButton(int index)
{
    setTabButton(index, QTabBar::LeftSide, m_addButton);
    setTabButton(index, QTabBar::RightSide, nullptr);
}

FileBrowserTabWidget::FileBrowserTabWidget(QWidget* parent)
    : QTabWidget(parent), m_bar(new FileBrowserTabBar(this))
{
    // Qt requires a custom tab bar to be set before any tab is added.
    setTabBar(m_bar);
    // Without this policy the bar would not emit customContextMenuRequested.
    m_bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_bar, &QWidget::customContextMenuRequested, this, &FileBrowserTabWidget::handleContextMenu);
    connect(m_bar, &FileBrowserTabBar::addTabRequested, this, &FileBrowserTabWidget::addTabRequested);
}

void FileBrowserTabWidget::setAddTabButton(int index)
{
    m_bar->setAddTabButton(index);
}

void FileBrowserTabWidget::handleContextMenu(QPoint const& point)
{
    // The point is in the bar's coordinates, and tabAt() gives -1 beside the tabs, where no menu
    // is requested.
    int const index = m_bar->tabAt(point);
    if (index >= 0)
        emit tabContextMenuRequested(index);
}
