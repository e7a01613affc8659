#pragma once

#include "ui/widgets/FoldingResizeHandle.h"

// Drags the height of the LUT lists' container.
class LutManagerResizeHandle : public FoldingResizeHandle
{
    Q_OBJECT
public:
    explicit LutManagerResizeHandle(QWidget* parent = nullptr);
    // A container holding the widget above a handle; the handle is stored through handle when given.
    static QWidget* createResizableWidgetFrom(QWidget* widget, LutManagerResizeHandle** handle = nullptr);

    int superiorSizeOf(QWidget* widget) const override { return widget->height(); }
    int superiorCoordinateOf(QPoint const& point) const override { return point.y(); }
    int superiorSizeOf(QRect const& rect) const override { return rect.height(); }
    void setSuperiorSizeOf(QWidget* widget, int size) const override { widget->resize(widget->width(), size); }
    int maxSuperiorSizeOf(QWidget* widget) const override { return widget->maximumHeight(); }
    int minSuperiorSizeOf(QWidget* widget) const override { return widget->minimumHeight(); }
};
