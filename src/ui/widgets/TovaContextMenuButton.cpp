/*
 * Builds a ready-made push button of fixed size that carries an icon and the caller's menu.
 */
#include "ui/widgets/TovaContextMenuButton.h"

#include "ui/widgets/PixmapCache.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QIcon>

TovaPushButton* TovaContextMenuButton::create(QMenu* menu, QWidget* parent)
{
    TovaPushButton* button = TovaWidgetFactory::newPushButton(parent);
    button->setFixedSize(40, 22);
    button->setIcon(
        QIcon(PixmapCache::get(QStringLiteral(":/images/file_browser/emblem_system"), QString())));
    button->setObjectName(QStringLiteral("contextMenuButton"));
    // A click leaves the keyboard focus in the widget that has it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMenu(menu);
    button->setCheckable(false);
    return button;
}
