#pragma once

#include <QTabBar>
#include <QTabWidget>

#include <QMimeData>

// A tab bar that takes drops: a drag over a tab makes it current, a drop on one is reported with its index.
class BinBrowserTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit BinBrowserTabBar(QWidget* parent = nullptr);

signals:
    // The data lives only while the signal is delivered.
    void clipsDropped(int binIndex, QMimeData const* mimeData);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Tabs for bin browsers, one per tab: drops and context menus per tab are reported to the owner, and a
// disabled empty tab can stand in while there is nothing to show.
class BinBrowserTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit BinBrowserTabWidget(QWidget* parent = nullptr);

    void setTabButton(int index, QWidget* button);
    void addEmptyTab();
    BinBrowserTabBar* binTabBar() const { return m_tabBar; }

signals:
    void tabContextMenuRequested(int tabIndex);
    void clipsDropped(int binIndex, QMimeData const* mimeData);

public slots:
    void handleContextMenu(QPoint const& position);

private:
    BinBrowserTabBar* m_tabBar;
};
