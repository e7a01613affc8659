#include "ui/widgets/TovaDialog.h"

#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QFontMetrics>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

TovaDialog::TovaDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent ? parent : TovaWidgetFactory::getAppWidget(), flags)
{
    TovaApplicationStyle::ensureApplied();
}

void TovaDialog::setFixedSize()
{
    adjustSize();
    QSize const natural = size();
    setMinimumSize(natural);
    setMaximumSize(natural);
}

void TovaDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!isWindow() || event->spontaneous() || windowTitle().isEmpty())
        return;
    // The window manager cuts a title wider than the window: open wide enough for the title in a bold
    // face, the window's icon and its three buttons.
    QFont bold = font();
    bold.setBold(true);
    QFontMetrics const metrics(bold);
    int const button = metrics.height() + 8;
    int needed = metrics.horizontalAdvance(windowTitle()) + 4 * button + 2 * metrics.height();
    if (QScreen const* const shown = screen())
        needed = std::min(needed, shown->availableGeometry().width());
    if (width() >= needed)
        return;
    if (maximumWidth() < needed) {
        bool const fixed = minimumWidth() == maximumWidth();
        setMaximumWidth(needed);
        if (fixed)
            setMinimumWidth(needed);
    }
    resize(needed, height());
}
