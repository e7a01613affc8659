/*
 * Helpers for bin dialogs that make a fixed-size default button and bind the accept and cancel
 * keys.
 */
#include "ui/bins/BinDialogButtons.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QPushButton>
#include <QShortcut>

QPushButton* createButton(QString const& caption)
{
    auto* button = new QPushButton(caption);
    button->setDefault(true);
    button->setFixedSize(90, 28);
    return button;
}

void createOkCancelShortcuts(QWidget* dialog)
{
    TovaWidgetFactory::newOkCancelShortcuts(dialog);
    // Qt reports the keypad's Enter as Key_Enter, apart from Key_Return, so it needs its own
    // shortcut.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Enter), dialog);
    enter->setContext(Qt::WindowShortcut);
    // The slot is looked up by name at run time, so the widget must have accept(), as a QDialog
    // does.
    QObject::connect(enter, SIGNAL(activated()), dialog, SLOT(accept()));
}
