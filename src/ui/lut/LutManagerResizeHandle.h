#pragma once

#include "ui/widgets/FoldingResizeHandle.h"

// Drags the height of the LUT lists' container; heights are measured as the accordion's handle does.
class LutManagerResizeHandle : public AccordionResizeHandle
{
    Q_OBJECT
public:
    explicit LutManagerResizeHandle(QWidget* parent = nullptr) : AccordionResizeHandle(parent) {}
    // A container holding the widget above a handle; the handle is stored through handle when given.
    static QWidget* createResizableWidgetFrom(QWidget* widget, LutManagerResizeHandle** handle = nullptr);
};
