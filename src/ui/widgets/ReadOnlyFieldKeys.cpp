/*
 * Consumes a field's typing keys while it is read-only, which is tested at each key press, so the
 * field may switch modes freely.
 */
#include "ui/widgets/ReadOnlyFieldKeys.h"

#include "ui/widgets/TovaSpinBox.h"

#include <QKeyEvent>
#include <QLineEdit>

void ReadOnlyFieldKeys::install(QLineEdit* field)
{
    // The filter is a direct child of its field, so a second install() finds it and adds nothing.
    if (field && !field->findChild<ReadOnlyFieldKeys*>(QString(), Qt::FindDirectChildrenOnly))
        new ReadOnlyFieldKeys(field);
}

ReadOnlyFieldKeys::ReadOnlyFieldKeys(QLineEdit* field) : QObject(field), m_field(field)
{
    field->installEventFilter(this);
}

bool ReadOnlyFieldKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress || !m_field->isReadOnly() ||
        !SpinBoxEventFilter::typesText(static_cast<QKeyEvent*>(event)))
        return false;
    event->accept();
    return true;
}
