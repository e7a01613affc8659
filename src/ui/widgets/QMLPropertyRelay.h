#pragma once

#include <QObject>
#include <QString>

// Turns the change notification of one QML property into a signal that names the property, since a
// notify signal does not say which property it belongs to.
class QMLPropertyRelay : public QObject
{
    Q_OBJECT

public:
    QMLPropertyRelay(QString const& name, QObject* parent);

public slots:
    void relay();

signals:
    void propertyChanged(QString const& name);

private:
    QString m_name;
};
