#pragma once

#include <QString>
#include <QtGlobal>

// Passes Qt's messages to the log at level 8, collapsing a run of identical messages into one summary
// line while the application asks for it.
void qDebugOutputHandler(QtMsgType type, QMessageLogContext const& context, QString const& message);
