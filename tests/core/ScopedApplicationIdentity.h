#pragma once

#include <QCoreApplication>
#include <QString>

// Gives the application the organisation and name its paths are made from, and puts the earlier ones
// back afterwards.
class ScopedApplicationIdentity
{
public:
    ScopedApplicationIdentity(QString const& organization, QString const& application)
        : m_organization(QCoreApplication::organizationName()),
          m_application(QCoreApplication::applicationName())
    {
        QCoreApplication::setOrganizationName(organization);
        QCoreApplication::setApplicationName(application);
    }
    ~ScopedApplicationIdentity()
    {
        QCoreApplication::setOrganizationName(m_organization);
        QCoreApplication::setApplicationName(m_application);
    }

    ScopedApplicationIdentity(ScopedApplicationIdentity const&) = delete;
    ScopedApplicationIdentity& operator=(ScopedApplicationIdentity const&) = delete;

private:
    QString const m_organization;
    QString const m_application;
};
