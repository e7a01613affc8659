#pragma once
// Whether a control shows whole where the user looks for it: shown, and inside each of its parents up to
// its window, so that no parent's edge (a dock, a scroll pane's view, the window's) cuts it off.

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <QWidget>

#include <string>

namespace pellix::test {

inline std::string rectText(QRect const& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

inline QRect globalRect(QWidget const* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Empty when the widget shows whole; otherwise what hides or cuts it.
inline std::string whereCut(QWidget const* widget)
{
    if (!widget->isVisible())
        return "not shown";
    if (widget->width() <= 0 || widget->height() <= 0)
        return "of no size";
    QRect const whole = globalRect(widget);
    for (QWidget const* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (!globalRect(up).contains(whole)) {
            return rectText(whole) + " cut by " + up->metaObject()->className() + " " +
                   up->objectName().toStdString() + " at " + rectText(globalRect(up));
        }
        if (up->isWindow())
            break;
    }
    return {};
}

// The same for a widget in a scroll area that scrolls it into view up and down: it lies across the area's
// view, and the area shows whole.
inline std::string whereCutBeyondScrolling(QWidget const* widget)
{
    if (!widget->isVisible())
        return "not shown";
    for (QWidget const* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        auto const* const area = qobject_cast<QAbstractScrollArea const*>(up);
        if (area == nullptr)
            continue;
        QRect const inView(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        if (inView.width() <= 0 || inView.left() < 0 || inView.right() >= area->viewport()->width())
            return rectText(inView) + " cut across by a view " + std::to_string(area->viewport()->width()) +
                   " wide";
        return whereCut(area);
    }
    return whereCut(widget);
}

} // namespace pellix::test
