/*
 * Stores one property name and emits it at each relay().
 */
#include "ui/widgets/QMLPropertyRelay.h"

QMLPropertyRelay::QMLPropertyRelay(QString const& name, QObject* parent) : QObject(parent), m_name(name) {}

void QMLPropertyRelay::relay()
{
    emit propertyChanged(m_name);
}
