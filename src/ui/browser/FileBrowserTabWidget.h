#pragma once

#include <QTabBar>
#include <QTabWidget>

class QPushButton;

// A tab bar with a "+" button that asks for a new tab.
class FileBrowserTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit FileBrowserTabBar(QWidget* parent = nullptr);
    // Puts the "+" button on the left of the tab and nothing on its right.
    void setAddTabButton(int index);
    QPushButton* addTabButton() const { return m_addButton; }

signals:
    void addTabRequested();

private:
    QPushButton* m_addButton;
};

// A tab container for browsers, with the "+" request and a context-menu request per tab.
class FileBrowserTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit FileBrowserTabWidget(QWidget* parent = nullptr);
    void setAddTabButton(int index);
    FileBrowserTabBar* fileBrowserTabBar() const { return m_bar; }

signals:
    void tabContextMenuRequested(int index);
    void addTabRequested();

public slots:
    void handleContextMenu(QPoint const& point);

private:
    FileBrowserTabBar* m_bar;
};
