/*
 * Puts a widget above a new resize handle in a container without margins; the container becomes
 * the parent of both and belongs to the caller.
 */
#include "ui/lut/LutManagerResizeHandle.h"

#include <QVBoxLayout>

QWidget* LutManagerResizeHandle::createResizableWidgetFrom(QWidget* widget, LutManagerResizeHandle** handle)
{
    auto* made = new LutManagerResizeHandle;
    if (handle) {
        *handle = made;
    }
    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    layout->addWidget(made);
    made->constrainTo(container);
    return container;
}
