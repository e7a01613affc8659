#pragma once

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QSize>

#include <memory>

class FoldingPanel;

// A 3-pixel bar after a widget in a small container: dragging it resizes the container along one axis,
// within the container's limits. Left button only, on global positions rounded to whole pixels.
class FoldingResizeHandle : public QFrame
{
    Q_OBJECT
public:
    FoldingResizeHandle(QCursor const& cursor, QWidget* parent = nullptr);
    void constrainTo(QWidget* widget) { m_constraining = widget; }

    virtual int superiorSizeOf(QWidget* widget) const = 0;
    virtual int superiorCoordinateOf(QPoint const& point) const = 0;
    virtual int superiorSizeOf(QRect const& rect) const = 0;
    virtual void setSuperiorSizeOf(QWidget* widget, int size) const = 0;
    virtual int maxSuperiorSizeOf(QWidget* widget) const = 0;
    virtual int minSuperiorSizeOf(QWidget* widget) const = 0;

signals:
    void panelResized();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void applyOffset(int offset);
    int coordinateOf(QMouseEvent* event) const;

    bool m_dragging = false;
    int m_pressCoordinate = 0;
    QWidget* m_constraining = nullptr;
    int m_startSize = 0;
};

// Resizes its container's height.
class AccordionResizeHandle : public FoldingResizeHandle
{
    Q_OBJECT
public:
    explicit AccordionResizeHandle(QWidget* parent = nullptr);
    // A container holding the widget and a handle below it; the handle is stored through handle when given.
    static QWidget* createResizableWidgetFrom(QWidget* widget, AccordionResizeHandle** handle = nullptr);

    int superiorSizeOf(QWidget* widget) const override { return widget->height(); }
    int superiorCoordinateOf(QPoint const& point) const override { return point.y(); }
    int superiorSizeOf(QRect const& rect) const override { return rect.height(); }
    void setSuperiorSizeOf(QWidget* widget, int size) const override
    {
        widget->resize(widget->width(), size);
    }
    int maxSuperiorSizeOf(QWidget* widget) const override { return widget->maximumHeight(); }
    int minSuperiorSizeOf(QWidget* widget) const override { return widget->minimumHeight(); }
};

// Resizes its container's width.
class DrawerResizeHandle : public FoldingResizeHandle
{
    Q_OBJECT
public:
    explicit DrawerResizeHandle(QWidget* parent = nullptr);
    static QWidget* createResizableWidgetFrom(QWidget* widget, DrawerResizeHandle** handle = nullptr);

    int superiorSizeOf(QWidget* widget) const override { return widget->width(); }
    int superiorCoordinateOf(QPoint const& point) const override { return point.x(); }
    int superiorSizeOf(QRect const& rect) const override { return rect.width(); }
    void setSuperiorSizeOf(QWidget* widget, int size) const override
    {
        widget->resize(size, widget->height());
    }
    int maxSuperiorSizeOf(QWidget* widget) const override { return widget->maximumWidth(); }
    int minSuperiorSizeOf(QWidget* widget) const override { return widget->minimumWidth(); }
};

// The 14 x 14 grip in the bottom-right corner of a folding panel: dragging it fixes the panel's width or
// height, or resizes the last visible of a set of sibling widgets on an axis that is not fixed.
class FoldingPanelResizeWidget : public QWidget
{
    Q_OBJECT
public:
    struct Sibling
    {
        QSize startingSize{-1, -1};
        QWidget* widget = nullptr;
        FoldingPanel* panel = nullptr;
    };

    explicit FoldingPanelResizeWidget(QWidget* parent = nullptr);
    void setParentWindow(FoldingPanel* panel, bool fixedWidth, bool fixedHeight);
    void trackSibling(QWidget* widget, FoldingPanel* panel);
    // The lower limits of a drag (not the grip's own minimum size).
    void setMinimumSize(QSize const& size) { m_minimumSize = size; }
    int originalSiblingWidth() const;
    int originalSiblingHeight() const;
    void handleParentResizeEvent(QResizeEvent* event);
    void resizeParent(QPoint const& offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void onParentCollapsed(bool collapsed);

private:
    void moveToCorner(QSize const& panelSize);
    Sibling* siblingToResize();

    QPoint m_pressPosition;
    bool m_dragging = false;
    QSize m_startSize{0, 0};
    QSize m_minimumSize{-1, -1};
    bool m_fixedWidth = false;
    bool m_fixedHeight = false;
    FoldingPanel* m_panel = nullptr;
    QList<std::shared_ptr<Sibling>> m_siblings;
};

// A grip that fixes a window's height while dragged.
class DrawerVerticalResizeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DrawerVerticalResizeWidget(QWidget* parent = nullptr);
    void setParentWindow(QWidget* window) { m_window = window; }
    // The lower limit of a drag (not the grip's own minimum height).
    void setMinimumHeight(int height) { m_minimumHeight = height; }
    void resizeParent(int offset);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_pressY = 0;
    bool m_dragging = false;
    int m_startHeight = 0;
    int m_minimumHeight = 0;
    QWidget* m_window = nullptr;
};
