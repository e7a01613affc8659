#pragma once

#include "ui/widgets/DrawerPanel.h"

#include <QFrame>
#include <QList>

class DrawerVerticalResizeWidget;
class TabStripTitleBarTab;
class TovaCollapseButtonVertical;

// A drawer panel whose title bar is a strip of tabs, one per tab panel; a grip at its foot sets the height
// of the window that holds it.
class TabStripTitleBar : public FoldingTitleBar
{
    Q_OBJECT
public:
    explicit TabStripTitleBar(QWidget* parent = nullptr);

    TabStripTitleBarTab* addTab(QString const& text);
    QList<TabStripTitleBarTab*> tabs() const { return m_tabs; }
    QVBoxLayout* tabColumn() const { return m_tabColumn; }
    void setSizeGripParent(QWidget* window);
    void setSizeGripMinimumHeight(int height);

    void setTitleText(QString const&) override {}
    void addWidgetToCorner(QWidget*) override {}
    void addSpacingToCorner(int) override {}
    void insertWidget(int, QWidget*) override {}
    void insertSpacing(int, int) override {}
    void setCollapseButtonVisible(bool) override {}
    void setSuperior(int size) override;
    int getSuperior() const override { return m_width; }
    void setInferiorMargin(int margin) override;

public slots:
    void onCollapsed(bool) {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool overChild(QMouseEvent* event) const;

    QList<TabStripTitleBarTab*> m_tabs;
    QVBoxLayout* m_tabColumn;
    int m_width = 25;
    DrawerVerticalResizeWidget* m_sizeGrip;
};

// One tab: a turned label over a collapse button; a release anywhere on it toggles its panel.
class TabStripTitleBarTab : public QWidget
{
    Q_OBJECT
public:
    explicit TabStripTitleBarTab(QWidget* parent = nullptr);
    void setText(QString const& text);
    void toggleCollapsed();
    TovaCollapseButtonVertical* button() const { return m_button; }

signals:
    void collapsed(bool collapsed);

public slots:
    // Follows the panel without emitting collapsed().
    void onPanelCollapsed(bool collapsed);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DrawerTitleBarLabel* m_label;
    TovaCollapseButtonVertical* m_button;
};

// The space above a tab; a left click on it toggles the tab.
class TabStripTitleBarSpacer : public QFrame
{
    Q_OBJECT
public:
    explicit TabStripTitleBarSpacer(TabStripTitleBarTab* tab, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TabStripTitleBarTab* m_tab;
};

// A panel of a tab strip: folds at once, without animation, and shows its title bar only when expanded.
class TabStripTab : public DrawerPanel
{
    Q_OBJECT
public:
    explicit TabStripTab(QWidget* parent = nullptr) : DrawerPanel(parent) {}
    void setCollapsed(bool collapsed) override;
    void setCollapsedWithoutAnimation(bool collapsed) override;
};

class TabStrip : public DrawerPanel
{
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);
    // Adds the panel's tab; the caller adds the panel itself to the strip's body.
    void addTab(TabStripTab* tab);
    // The least height the size grip sets (the strip's own minimum height is unchanged).
    void setMinimumHeight(int height);
    TabStripTitleBar* stripTitleBar() const { return m_titleBar; }

private:
    TabStripTitleBar* m_titleBar;
};

// A tab strip as a floating tool window, moved by dragging an empty part of its strip.
class TabStripWindow : public TabStrip
{
    Q_OBJECT
public:
    explicit TabStripWindow(QWidget* parent = nullptr);
};
