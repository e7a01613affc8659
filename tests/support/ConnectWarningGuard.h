// Fails the running test on any warning of a string connection that found no signal or slot.
#pragma once

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

class ConnectWarningGuard
{
public:
    ConnectWarningGuard() : m_previous(qInstallMessageHandler(&ConnectWarningGuard::handle)) {}
    ~ConnectWarningGuard() { qInstallMessageHandler(m_previous); }
    ConnectWarningGuard(ConnectWarningGuard const&) = delete;
    ConnectWarningGuard& operator=(ConnectWarningGuard const&) = delete;

private:
    static void handle(QtMsgType type, QMessageLogContext const&, QString const& message)
    {
        if (message.contains(QLatin1String("No such signal")) || message.contains(QLatin1String("No such slot")))
            ADD_FAILURE() << message.toStdString();
        if (type == QtFatalMsg)
            abort();
    }
    QtMessageHandler m_previous;
};
