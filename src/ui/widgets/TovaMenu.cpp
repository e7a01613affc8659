/*
 * Gives menus and trees the shared platform style while they are being constructed; menus call
 * ensureApplied() before that.
 */
#include "ui/widgets/TovaMenu.h"

#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaPlatformStyle.h"

namespace {

void applyPlatformStyle(QWidget* widget)
{
    if (QStyle* style = TovaPlatformStyle::get()) {
        // setStyle() takes no ownership, so one style object serves many widgets; when get() gives
        // null, the widget stays with the style it has.
        widget->setStyle(style);
    }
}

} // namespace

TovaMenu::TovaMenu(QWidget* parent) : QMenu(parent)
{
    TovaApplicationStyle::ensureApplied();
    applyPlatformStyle(this);
}

TovaMenu::TovaMenu(QString const& title, QWidget* parent) : QMenu(title, parent)
{
    TovaApplicationStyle::ensureApplied();
    applyPlatformStyle(this);
}

void TovaMenu::init()
{
    applyPlatformStyle(this);
}

TovaTreeView::TovaTreeView(QWidget* parent) : QTreeView(parent)
{
    applyPlatformStyle(this);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

TovaTreeWidget::TovaTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    applyPlatformStyle(this);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}
