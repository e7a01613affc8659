#pragma once

#include <QEvent>
#include <QFrame>
#include <QList>
#include <QPoint>

#include <functional>

class QCloseEvent;
class QTimeLine;
class FoldingTitleBar;

// A framed panel with a title bar and a body that it stacks itself along one axis, without a Qt layout.
// Clicking the title folds the body away in 150 ms. The "superior" axis is the stacking axis, the
// "inferior" axis the cross axis; the concrete orientations map them to width and height.
class FoldingPanel : public QFrame
{
    Q_OBJECT
public:
    // Posted to a panel to have the panel that holds it lay out again.
    static QEvent::Type const s_layoutEvent;

    explicit FoldingPanel(QWidget* parent = nullptr);

    void addWidget(QWidget* widget, bool relayout = true);
    void addWidgets(QList<QWidget*> const& widgets, bool relayout = true);
    void insertWidget(int index, QWidget* widget, bool relayout = true);
    void removeWidget(QWidget* widget, bool relayout = true);
    void removeWidgets(QList<QWidget*> const& widgets, bool relayout = true);
    void removeAllWidgets(bool relayout = true);
    void sortWidgetsByProperty(QString const& property);
    QList<QWidget*> getWidgets() const { return m_widgets; }
    bool containsWidget(QWidget* widget) const { return m_widgets.contains(widget); }
    void setWidgetsVisible(bool visible);
    void setWidgetsUpdatesEnabled(bool enabled);
    void setWidgetAlignment(Qt::Alignment alignment) { m_widgetAlignment = alignment; }
    void setWidgetMargin(int margin) { m_widgetMargin = margin; }
    void layoutWidgets();
    void onWidgetResize(QResizeEvent* event);

    void setWindowTitle(QString const& title);
    void refreshWindowTitle();
    void setTitleBar(FoldingTitleBar* titleBar);
    FoldingTitleBar* titleBar() const { return m_titleBar; }
    int titleBarSuperior() const;
    void setTitleBarEnabled(bool enabled);
    void addTitleBarWidget(QWidget* widget);
    void insertTitleBarWidget(int index, QWidget* widget);
    void setTitleBarCollapsedButtonDarker();

    bool isCollapsed() const { return m_collapsed; }
    bool isActive() const { return m_active; }
    bool isAvailable() const { return m_available; }
    bool isPanelVisible() const;
    void hideWhenUnavailable(bool hide) { m_hideWhenUnavailable = hide; }
    void setPanelAvailable(bool const& available);
    QString symbolicName() const { return m_symbolicName; }
    void setSymbolicName(QString const& name) { m_symbolicName = name; }
    int totalSize() const { return m_totalSize; }
    // The cross-axis size that shows every body widget whole where the layout places it: each plain
    // widget's position and least size, and each visible nested panel's own need.
    int requiredInferior() const;

    virtual void setCollapsedWithoutAnimation(bool collapsed);
    virtual void setSuperior(int size);
    virtual int superior() const;
    virtual int inferior() const;
    virtual void setFixedInferiorOf(QWidget* widget, int size) = 0;
    virtual void setMaximumInferiorOf(QWidget* widget, int size) = 0;
    virtual void moveWidgetTo(QWidget* widget, int superiorPosition, int inferiorPosition) = 0;
    virtual int inferiorMarginSize() const = 0;
    virtual int inferiorMargin() const;
    virtual void setInferiorMargin(int margin);
    virtual int inferiorOf(QWidget const* widget) const = 0;
    virtual int superiorOf(QWidget const* widget) const = 0;
    virtual void setInferiorOf(QWidget* widget, int size) = 0;
    virtual void setSuperiorOf(QWidget* widget, int size) = 0;
    // The least cross-axis size the widget's own layout asks for (0 without one).
    virtual int minimumInferiorOf(QWidget const* widget) const = 0;

signals:
    void collapsed(bool collapsed);
    void finishedExpanding();
    void activeStateChanged(bool active);
    void totalHeightChanged(int size);

public slots:
    virtual void setCollapsed(bool collapsed);
    void setActive(bool active);
    void toggleCollapsed();
    void collapse(double progress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onTitleBarClicked();
    void finishExpanding();
    void finishCollapsing();

private:
    void adopt(QWidget* widget);
    void release(QWidget* widget);
    void postLayoutRequest();
    int widgetPosition(QWidget const* widget, int crossSize) const;

    QList<QWidget*> m_widgets;
    FoldingTitleBar* m_titleBar = nullptr;
    QString m_title;
    bool m_collapsed = false;
    QTimeLine* m_timeLine;
    int m_totalSize = 0;
    int m_inferiorMargin = 0;
    Qt::Alignment m_widgetAlignment = Qt::AlignHCenter;
    int m_widgetMargin = 0;
    bool m_active = true;
    QString m_symbolicName;
    bool m_available = true;
    bool m_hideWhenUnavailable = true;
    bool m_wasShown = false;
};

// The title bar's content members that each orientation lays out its own way: name and parameters.
// The orientations expand them with FOLDING_TITLE_BAR_OVERRIDE.
#define FOLDING_TITLE_BAR_CONTENT_MEMBERS(X)                                                                 \
    X(setTitleText, (QString const& text))                                                                   \
    X(addWidgetToCorner, (QWidget * widget))                                                                 \
    X(addSpacingToCorner, (int size))                                                                        \
    X(insertWidget, (int index, QWidget* widget))                                                            \
    X(insertSpacing, (int index, int size))                                                                  \
    X(setCollapseButtonVisible, (bool visible))

#define FOLDING_TITLE_BAR_DECLARE(name, parameters) virtual void name parameters = 0;
#define FOLDING_TITLE_BAR_OVERRIDE(name, parameters) void name parameters override;

// The title bar of a folding panel. A press and release in its left half is a click (which folds the
// panel) unless the bar is movable; a movable bar drags its window instead.
class FoldingTitleBar : public QFrame
{
    Q_OBJECT
public:
    class FoldingWindowMover;

    explicit FoldingTitleBar(QWidget* parent = nullptr);

    FOLDING_TITLE_BAR_CONTENT_MEMBERS(FOLDING_TITLE_BAR_DECLARE)
    virtual void setCollapseButtonDarker() {}
    virtual void setMovable(bool movable);
    virtual void setClickToCollapseEnabled(bool enabled) { m_clickToCollapse = enabled; }
    virtual void setSuperior(int size) = 0;
    virtual int getSuperior() const = 0;
    virtual void setInferiorMargin(int margin) = 0;

    bool isMovable() const { return m_mover != nullptr; }

signals:
    void clicked();
    void rightClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    FoldingWindowMover* m_mover = nullptr;
    bool m_clickToCollapse = true;
    bool m_pressed = false;
};

// Drags the title bar's window by the global mouse movement, once it adds up to 5 pixels.
class FoldingTitleBar::FoldingWindowMover : public QObject
{
    Q_OBJECT
public:
    explicit FoldingWindowMover(QWidget* titleBar);
    void press(QMouseEvent* event);
    void move(QMouseEvent* event);
    void stop() { m_dragging = false; }

private:
    QWidget* m_titleBar;
    bool m_dragging = false;
    QPoint m_lastGlobal;
    QPoint m_windowPosition;
};

// Turns a folding panel into a floating frameless window.
namespace FoldingPanelWindowUtilities {
Qt::WindowFlags getWindowFlags();
// Gives a floating window the application's window behaviour (re-shown when the application is activated
// again); the application layer registers it at start-up, as that filter lives above this library.
void setAttributes(QWidget* window);
void setAttributesHook(std::function<void(QWidget*)> hook);
void addCloseButton(FoldingPanel* panel);
void handleCloseEvent(FoldingPanel* panel, QCloseEvent* event);
} // namespace FoldingPanelWindowUtilities
