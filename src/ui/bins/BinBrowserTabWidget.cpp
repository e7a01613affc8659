/*
 * Turns a tab bar into a drop target and reports what happens on a tab by its index. The bar
 * handles the drag events itself; the tab widget installs it, passes its drop signal on unchanged
 * and turns context menu positions into tab indexes.
 */
#include "ui/bins/BinBrowserTabWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>

BinBrowserTabBar::BinBrowserTabBar(QWidget* parent) : QTabBar(parent)
{
    setAcceptDrops(true);
}

void BinBrowserTabBar::dragEnterEvent(QDragEnterEvent* event)
{
    int const tab = tabAt(event->pos());
    // tabAt gives -1 beside the tabs; the current tab then stays as it is.
    if (tab >= 0)
        setCurrentIndex(tab);
    // Accepted even beside the tabs: without an accepted enter event the bar would get no drop at
    // all.
    event->accept();
}

void BinBrowserTabBar::dropEvent(QDropEvent* event)
{
    event->accept();
    int const tab = tabAt(event->pos());
    if (tab >= 0)
        emit clipsDropped(tab, event->mimeData());
}

BinBrowserTabWidget::BinBrowserTabWidget(QWidget* parent)
    : QTabWidget(parent), m_tabBar(new BinBrowserTabBar(this))
{
    m_tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tabBar, &QWidget::customContextMenuRequested, this, &BinBrowserTabWidget::handleContextMenu);
    connect(m_tabBar, &BinBrowserTabBar::clipsDropped, this, &BinBrowserTabWidget::clipsDropped);
    // QTabWidget requires its bar to be set before the first tab is added.
    setTabBar(m_tabBar);
}

void BinBrowserTabWidget::setTabButton(int index, QWidget* button)
{
    m_tabBar->setTabButton(index, QTabBar::LeftSide, button);
}

void BinBrowserTabWidget::addEmptyTab()
{
    // QTabWidget takes the page over.
    int const index = addTab(new QWidget, QString());
    setTabEnabled(index, false);
    // Replacing a tab button hides the old one but does not delete it, so the close button is
    // disposed of first.
    if (QWidget* const right = m_tabBar->tabButton(index, QTabBar::RightSide))
        right->deleteLater();
    m_tabBar->setTabButton(index, QTabBar::RightSide, nullptr);
    setCurrentIndex(index);
}

void BinBrowserTabWidget::handleContextMenu(QPoint const& position)
{
    int const tab = m_tabBar->tabAt(position);
    if (tab >= 0)
        emit tabContextMenuRequested(tab);
}
