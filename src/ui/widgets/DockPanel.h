#pragma once

#include "ui/widgets/TovaPushButton.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

namespace ZarnWorkspace {

// A two-state bar: a left click (press and release inside) flips it; it paints one arrow per state.
class SimpleCollapseBar : public QWidget
{
    Q_OBJECT
public:
    SimpleCollapseBar(QPixmap const& expandedPixmap, QPixmap const& collapsedPixmap,
                      QWidget* parent = nullptr);

    void toggleCollapsed() { click(); }
    bool isCollapsed() const { return m_collapsed; }
    bool hitBar(QPoint const& point) const;

signals:
    void clicked();
    void clicked(bool collapsed);
    void mouseClickedDockBar();
    void doneClickedDockBar();

public slots:
    virtual void click();
    // Shows a state the owner changed itself: repaints, signals nothing.
    void setCollapsedWithoutUpdate(bool collapsed);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    bool m_pressed = false;
    bool m_collapsed = false;

private:
    QPixmap m_expandedPixmap;
    QPixmap m_collapsedPixmap;
};

// A bar that folds its target and its parent (the dock) down to the bar, and restores them.
class CollapseBar : public SimpleCollapseBar
{
    Q_OBJECT
public:
    CollapseBar(Qt::Orientation orientation, QWidget* target, QPixmap const& expandedPixmap,
                QPixmap const& collapsedPixmap, QWidget* parent = nullptr);

public slots:
    void click() override;

private:
    int extentOf(QSize const& size) const;
    void setExtent(QWidget* widget, int extent) const;

    QWidget* m_target;
    Qt::Orientation m_orientation;
    int m_savedExtent = 0;
    int m_savedMinimum = 0;
    int m_savedMaximum = 0;
};

// A checkable button on a bar that shows and follows a target's visibility.
class CollapseBarButton : public TovaOrientationButton
{
    Q_OBJECT
public:
    CollapseBarButton(QWidget* target, QWidget* parent = nullptr);

public slots:
    void toggleVisibility();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_target;
};

// One content widget beside a 16-pixel collapse bar at the window's outer edge.
class DockPanel : public QWidget
{
    Q_OBJECT
public:
    enum DockPosition
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };

    DockPanel(DockPosition position, QWidget* content, QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    TovaOrientationButton* addCollapseBarButton(QWidget* target);
    TovaOrientationButton* addCollapseBarButton();
    QSize sizeHint() const override { return m_sizeHint; }
    void setSizeHint(QSize const& size) { m_sizeHint = size; }
    void toggleCollapsed();
    void setCollapsed(bool collapsed);
    bool isCollapsed() const;
    CollapseBar* collapseBar() const { return m_collapseBar; }
    QWidget* contentWidget() const { return m_content; }
    DockPosition position() const { return m_position; }

signals:
    void mouseClickedDockBar();
    void doneClickedDockBar();

public slots:
    void showCollapseBar();
    void hideCollapseBar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onCollapsed();

private:
    void layoutWidgets();
    TovaOrientationButton* placeOnBar(TovaOrientationButton* button);

    QWidget* m_content;
    CollapseBar* m_collapseBar;
    QList<QWidget*> m_collapseBarButtons;
    QList<QWidget*> m_laidOutWidgets;
    DockPosition m_position;
    Qt::Orientation m_orientation;
    bool m_inLayout = false;
    QSize m_sizeHint{100, 100};
};

} // namespace ZarnWorkspace
