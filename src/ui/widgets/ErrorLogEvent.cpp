/*
 * Keeps the message beside the base event, whose arguments other than the type are fixed.
 */
#include "ui/widgets/ErrorLogEvent.h"

ErrorLogEvent::ErrorLogEvent(int type, QString const& message)
    : PLXActionEvent(type, 0, 0.0, false), m_message(message)
{
}

QString ErrorLogEvent::getMessage() const
{
    return m_message;
}
