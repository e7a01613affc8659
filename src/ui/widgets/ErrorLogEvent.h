#pragma once

#include "core/PLXActionEvent.h"

#include <QString>

// Carries an error or warning text to the main window, which shows it in its error dialog. Made with the
// registry's log-error or log-warning action type.
class ErrorLogEvent : public PLXActionEvent
{
public:
    ErrorLogEvent(int type, QString const& message);

    QString getMessage() const;

private:
    QString m_message;
};
